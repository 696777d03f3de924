// The printing module: the page as a PDF made by cairo, sent to the default destination by
// libcups. cairo's PDF surface gives an exact vector page: the picture goes in once, as an image
// at an exact scale, drawn with the nearest filter so that each picture pixel is a sharp square
// whatever the printer's resolution; the page size and margins are the destination's own.
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "kit/modules.h"
#include "kit/print/page_layout.h"

namespace {

constexpr const char* TITLE = "Velmora picture";

struct Picture {
    const std::uint32_t* pixels;
    int width, height, stride;
};

// A quarter of an inch, in hundredths of a millimetre: the margins of the paper assumed when the
// destination names none.
constexpr int FALLBACK_MARGIN = 635;

// The user's paper by locale (LC_PAPER), A4 or US Letter, for a destination that tells no
// media of its own.
PageMedia locale_media() {
    int width = 21000, length = 29700;
    if (locale_t l = newlocale(LC_PAPER_MASK, "", locale_t(nullptr))) {
        // glibc hands these numbers back in the pointer itself.
        union {
            const char* string;
            unsigned word;
        } w{nl_langinfo_l(_NL_PAPER_WIDTH, l)}, h{nl_langinfo_l(_NL_PAPER_HEIGHT, l)};
        if (w.word == 216 && h.word == 279) width = 21590, length = 27940;
        freelocale(l);
    }
    return media_from_hundredths_mm(width, length, FALLBACK_MARGIN, FALLBACK_MARGIN,
                                    FALLBACK_MARGIN, FALLBACK_MARGIN);
}

cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length) {
    auto* pdf = static_cast<std::vector<unsigned char>*>(closure);
    try {
        pdf->insert(pdf->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

// One page of the media's size with the picture at `at`; false with *why in cairo's words.
bool make_page(const Picture& pic, const PageMedia& m, const PicturePlace& at,
               std::vector<unsigned char>* pdf, std::string* why) {
    cairo_surface_t* page = cairo_pdf_surface_create_for_stream(collect, pdf, m.width, m.length);
    cairo_pdf_surface_set_metadata(page, CAIRO_PDF_METADATA_TITLE, TITLE);
    cairo_pdf_surface_set_metadata(page, CAIRO_PDF_METADATA_CREATOR, "Velmora");
    // The picture's own memory: 0x00RRGGBB words are cairo's RGB24 pixels.
    cairo_surface_t* image = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(pic.pixels)),
        CAIRO_FORMAT_RGB24, pic.width, pic.height, pic.stride * 4);
    cairo_t* cr = cairo_create(page);
    cairo_translate(cr, at.x, at.y);
    cairo_scale(cr, at.width / pic.width, at.height / pic.height);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, pic.width, pic.height);
    cairo_fill(cr);
    cairo_show_page(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(page);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(page);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(image);
    cairo_surface_destroy(page);
    cairo_surface_destroy(image);
    if (status != CAIRO_STATUS_SUCCESS)
        *why = std::string("the page: ") + cairo_status_to_string(status);
    return status == CAIRO_STATUS_SUCCESS;
}

// Why no default destination was found: CUPS says "not found" both where the server has no
// printer and where no server answers, so the server is asked in person.
std::string no_destination() {
    const std::string words = cupsLastErrorString() ? cupsLastErrorString() : "";
    if (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND && !words.empty()) return words;
    http_t* server = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                  10000, nullptr);
    if (!server) {
        const std::string why = cupsLastErrorString() ? cupsLastErrorString() : "no connection";
        return std::string("the print server ") + cupsServer() + " does not answer (" + why + ")";
    }
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(server, &dests);
    cupsFreeDests(n, dests);
    httpClose(server);
    return n > 0 ? "no default printer is chosen" : "no printer is set up";
}

std::string last_error(const cups_dest_t* dest, const char* step) {
    return std::string(dest->name) + " " + step + ": " +
           (cupsLastErrorString() ? cupsLastErrorString() : "no reason given");
}

// Sends the PDF as a new job; its number, or 0 with *why.
int send(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, const char* media,
         const std::vector<unsigned char>& pdf, std::string* why) {
    cups_option_t* options = nullptr;
    int n = 0;
    if (media) n = cupsAddOption(CUPS_MEDIA, media, n, &options);
    int job = 0;
    const ipp_status_t created = cupsCreateDestJob(http, dest, info, &job, TITLE, n, options);
    cupsFreeOptions(n, options);
    if (created > IPP_STATUS_OK_CONFLICTING || job <= 0) {
        *why = last_error(dest, "refused the job");
        return 0;
    }
    bool sent = cupsStartDestDocument(http, dest, info, job, "picture.pdf", CUPS_FORMAT_PDF, 0,
                                      nullptr, 1) == HTTP_STATUS_CONTINUE &&
                cupsWriteRequestData(http, reinterpret_cast<const char*>(pdf.data()), pdf.size()) ==
                    HTTP_STATUS_CONTINUE;
    // The document is ended in every case, so that the connection is left in order.
    sent = cupsFinishDestDocument(http, dest, info) <= IPP_STATUS_OK_CONFLICTING && sent;
    if (!sent) {
        *why = last_error(dest, "did not take the page");
        cupsCancelDestJob(http, dest, job);
        return 0;
    }
    return job;
}

// The whole print; the outcome line's text.
std::string print(const Picture& pic, int thirds) {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return "Picture not printed: " + no_destination();
    std::string name = dest->name;
    if (dest->instance) name = name + "/" + dest->instance;
    // Through the user's server, as lp sends: CUPS connects to the destination itself where the
    // destination is not the server's.
    http_t* const http = CUPS_HTTP_DEFAULT;
    std::string why;
    int job = 0;
    cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
    if (!info) {
        why = last_error(dest, "tells nothing of itself");
    } else {
        cups_size_t size{};
        const bool has_media =
            cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) != 0;
        const PageMedia media = has_media
                                    ? media_from_hundredths_mm(size.width, size.length, size.left,
                                                               size.right, size.top, size.bottom)
                                    : locale_media();
        PicturePlace at;
        std::vector<unsigned char> pdf;
        if (!place_picture(media, thirds, pic.width, pic.height, &at)) // the printer's own
            why = std::string("the paper ") + size.media + " has no printable area";
        else if (make_page(pic, media, at, &pdf, &why))
            job = send(http, dest, info, has_media ? size.media : nullptr, pdf, &why);
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    if (job > 0) {
        char number[24];
        std::snprintf(number, sizeof number, "%d", job);
        return "Picture sent to " + name + " (job " + number + ")";
    }
    return "Picture not printed: " + why;
}

} // namespace

// The module's one entry, and the table it gives; nothing else leaves the module.
namespace {

void print_picture(const std::uint32_t* pixels, int width, int height, int stride, int thirds,
                   char* line, std::size_t size) {
    std::string outcome;
    try {
        outcome = print({pixels, width, height, stride}, thirds);
    } catch (const std::exception& e) {
        outcome = std::string("Picture not printed: ") + e.what();
    }
    std::snprintf(line, size, "%s", outcome.c_str());
}

const VelmoraPrint TABLE = {print_picture};

} // namespace

extern "C" const VelmoraPrint* velmora_print_entry(unsigned version) {
    return version == VELMORA_MODULE_VERSION ? &TABLE : nullptr;
}
