// The printing module: the page as a PDF made by cairo, sent to the default destination by
// libcups. cairo's PDF surface gives an exact vector page: the picture goes in once, as an image
// at an exact scale, drawn with the nearest filter so that each picture pixel is a sharp square
// whatever the printer's resolution. The paper is the destination's default, else the system's
// (paper_choice.h), with the margins the destination gives it.
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <cups/pwg.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "kit/modules.h"
#include "kit/print/page_layout.h"
#include "kit/print/paper_choice.h"

namespace {

constexpr const char* TITLE = "Velmora picture";

struct Picture {
    const std::uint32_t* pixels;
    int width, height, stride;
};

// A quarter of an inch, in hundredths of a millimetre: the margins of a paper the destination
// does not list.
constexpr int FALLBACK_MARGIN = 635;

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

// The whole conversation with the print server is bounded: one connection, made at the start
// and used for the destination, its description and the job, and one deadline for all of it,
// past which each of libcups' waits on that connection gives up. Without it each step could wait
// libcups' own minute, on a connection of its own.
constexpr auto CONVERSATION = std::chrono::seconds(15);
constexpr double WAIT_STEP = 0.25; // seconds libcups waits before it asks whether to wait on

struct Server {
    std::chrono::steady_clock::time_point deadline;
    http_t* http = nullptr;
    bool overdue = false; // a wait gave up at the deadline
};

int wait_on(http_t*, void* data) {
    auto* server = static_cast<Server*>(data);
    if (std::chrono::steady_clock::now() < server->deadline) return 1;
    server->overdue = true;
    return 0;
}

// A print never asks for a password: the console is the editor's, and a prompt has no end.
const char* no_password(const char*, http_t*, const char*, const char*, void*) {
    return nullptr;
}

bool connect_server(Server* server) {
    server->deadline = std::chrono::steady_clock::now() + CONVERSATION;
    const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(CONVERSATION).count());
    server->http =
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, ms, nullptr);
    if (!server->http) return false;
    httpSetTimeout(server->http, WAIT_STEP, wait_on, server);
    return true;
}

// The server CUPS uses, as its user names it: a socket's path, or host:port.
std::string server_name() {
    const std::string host = cupsServer();
    if (host.empty() || host[0] == '/') return host;
    // An IPv6 address in brackets, as CUPS_SERVER writes it.
    const bool bare_ipv6 = host.find(':') != std::string::npos && host[0] != '[';
    const std::string name = bare_ipv6 ? "[" + host + "]" : host;
    return name + ":" + std::to_string(ippPort());
}

// Whether a step failed for want of the server (gone, or silent past the deadline) rather than
// by its answer: the connection itself failed.
bool unanswered(const Server& server) {
    return server.overdue || !server.http || httpError(server.http) != 0;
}

std::string silent_server() {
    return "the print server " + server_name() + " does not answer";
}

// Why a step failed: the server's silence, or the destination's own words.
std::string failure(const Server& server, const cups_dest_t* dest, const char* step) {
    if (unanswered(server)) return silent_server();
    return std::string(dest->name) + " " + step + ": " +
           (cupsLastErrorString() ? cupsLastErrorString() : "no reason given");
}

// Why no default destination was found: CUPS says "not found" both where the server has no
// printer and where it has no default, so the server is asked for its printers.
std::string no_destination(const Server& server) {
    if (unanswered(server)) return silent_server();
    const std::string words = cupsLastErrorString() ? cupsLastErrorString() : "";
    if (cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND && !words.empty()) return words;
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(server.http, &dests);
    cupsFreeDests(n, dests);
    if (n == 0 && unanswered(server)) return silent_server();
    return n > 0 ? "no default printer is chosen" : "no printer is set up";
}

// One of the destination's defaults, as its server reports it; "" where none.
std::string reported_default(const Server& server, cups_dest_t* dest, cups_dinfo_t* info,
                             const char* option) {
    ipp_attribute_t* a = cupsFindDestDefault(server.http, dest, info, option);
    const char* value = a ? ippGetString(a, 0, nullptr) : nullptr;
    return value ? value : "";
}

DestinationPaper destination_paper(const Server& server, cups_dest_t* dest, cups_dinfo_t* info) {
    DestinationPaper d;
    const char* media = cupsGetOption("media", dest->num_options, dest->options);
    const char* page_size = cupsGetOption("PageSize", dest->num_options, dest->options);
    d.media = media ? media : "";
    d.page_size = page_size ? page_size : "";
    d.media_default = reported_default(server, dest, info, "media");
    if (ipp_attribute_t* col = cupsFindDestDefault(server.http, dest, info, "media-col"))
        if (ipp_t* media_col = ippGetCollection(col, 0))
            if (ipp_t* size = ippGetCollection(
                    ippFindAttribute(media_col, "media-size", IPP_TAG_BEGIN_COLLECTION), 0)) {
                d.default_width =
                    ippGetInteger(ippFindAttribute(size, "x-dimension", IPP_TAG_INTEGER), 0);
                d.default_length =
                    ippGetInteger(ippFindAttribute(size, "y-dimension", IPP_TAG_INTEGER), 0);
            }
    return d;
}

// The destination's own media and margins for a wish; false where the wish names no paper.
bool look_up(const Server& server, cups_dest_t* dest, cups_dinfo_t* info, const PaperWish& wish,
             cups_size_t* size) {
    int width = wish.width, length = wish.length;
    if (!wish.name.empty()) {
        const char* name = wish.name.c_str();
        if (cupsGetDestMediaByName(server.http, dest, info, name, CUPS_MEDIA_FLAGS_DEFAULT, size))
            return true;
        // A name the destination lists otherwise, PageSize's A4 for its iso_a4_210x297mm.
        const pwg_media_t* pwg = pwgMediaForPWG(name);
        if (!pwg) pwg = pwgMediaForLegacy(name);
        if (!pwg) pwg = pwgMediaForPPD(name);
        if (!pwg) return false;
        width = pwg->width;
        length = pwg->length;
    }
    if (width <= 0 || length <= 0) return false;
    if (cupsGetDestMediaBySize(server.http, dest, info, width, length, CUPS_MEDIA_FLAGS_DEFAULT,
                               size))
        return true;
    // A destination that lists no media (a raw queue): the paper's standard name, and margins
    // most printers can print within.
    const pwg_media_t* pwg = pwgMediaForSize(width, length);
    if (!pwg) return false;
    *size = cups_size_t{};
    std::snprintf(size->media, sizeof size->media, "%s", pwg->pwg);
    size->width = width;
    size->length = length;
    size->left = size->right = size->top = size->bottom = FALLBACK_MARGIN;
    return true;
}

// The paper the page is made for and the job asks for: the destination's default as its server
// reports it, else the system's paper.
cups_size_t choose_media(const Server& server, cups_dest_t* dest, cups_dinfo_t* info) {
    std::vector<PaperWish> wishes = destination_wishes(destination_paper(server, dest, info));
    wishes.push_back(system_wish(read_system_paper()));
    cups_size_t size{};
    for (const PaperWish& wish : wishes)
        if (look_up(server, dest, info, wish, &size)) return size;
    // Only a system paper of no standard size gets here: A4.
    std::snprintf(size.media, sizeof size.media, "iso_a4_210x297mm");
    size.width = 21000;
    size.length = 29700;
    size.left = size.right = size.top = size.bottom = FALLBACK_MARGIN;
    return size;
}

// Sends the PDF as a new job asking for that media; its number, or 0 with *why.
int send(const Server& server, cups_dest_t* dest, cups_dinfo_t* info, const char* media,
         const std::vector<unsigned char>& pdf, std::string* why) {
    http_t* const http = server.http;
    cups_option_t* options = nullptr;
    int n = cupsAddOption(CUPS_MEDIA, media, 0, &options);
    int job = 0;
    const ipp_status_t created = cupsCreateDestJob(http, dest, info, &job, TITLE, n, options);
    cupsFreeOptions(n, options);
    if (created > IPP_STATUS_OK_CONFLICTING || job <= 0) {
        *why = failure(server, dest, "refused the job");
        return 0;
    }
    bool sent = cupsStartDestDocument(http, dest, info, job, "picture.pdf", CUPS_FORMAT_PDF, 0,
                                      nullptr, 1) == HTTP_STATUS_CONTINUE &&
                cupsWriteRequestData(http, reinterpret_cast<const char*>(pdf.data()), pdf.size()) ==
                    HTTP_STATUS_CONTINUE;
    // The document is ended in every case, so that the connection is left in order.
    sent = cupsFinishDestDocument(http, dest, info) <= IPP_STATUS_OK_CONFLICTING && sent;
    if (!sent) {
        *why = failure(server, dest, "did not take the page");
        cupsCancelDestJob(http, dest, job);
        return 0;
    }
    return job;
}

// The print on a connection made: the outcome line's text.
std::string print_on(const Server& server, const Picture& pic, int thirds) {
    cups_dest_t* dest = cupsGetNamedDest(server.http, nullptr, nullptr);
    if (!dest) return "Picture not printed: " + no_destination(server);
    std::string name = dest->name;
    if (dest->instance) name = name + "/" + dest->instance;
    std::string why;
    int job = 0;
    cups_dinfo_t* info = cupsCopyDestInfo(server.http, dest);
    if (!info) {
        why = failure(server, dest, "tells nothing of itself");
    } else {
        const cups_size_t size = choose_media(server, dest, info);
        const PageMedia media = media_from_hundredths_mm(size.width, size.length, size.left,
                                                         size.right, size.top, size.bottom);
        PicturePlace at;
        std::vector<unsigned char> pdf;
        if (!place_picture(media, thirds, pic.width, pic.height, &at)) // the printer's own
            why = std::string("the paper ") + size.media + " has no printable area";
        else if (make_page(pic, media, at, &pdf, &why))
            job = send(server, dest, info, size.media, pdf, &why);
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

// The whole print; the outcome line's text.
std::string print(const Picture& pic, int thirds) {
    cupsSetPasswordCB2(no_password, nullptr);
    Server server;
    if (!connect_server(&server)) return "Picture not printed: " + silent_server();
    std::string line = print_on(server, pic, thirds);
    httpClose(server.http);
    return line;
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
