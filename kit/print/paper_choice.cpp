#include "kit/print/paper_choice.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int MM = 100;    // hundredths of a millimetre in a millimetre
constexpr int INCH = 2540; // and in an inch

// libpaper's common papers (its paperspecs), portrait.
struct NamedPaper {
    const char* name;
    int width, length;
};
constexpr NamedPaper PAPERS[] = {
    {"a3", 297 * MM, 420 * MM},
    {"a4", 210 * MM, 297 * MM},
    {"a5", 148 * MM, 210 * MM},
    {"a6", 105 * MM, 148 * MM},
    {"b4", 250 * MM, 353 * MM},
    {"b5", 176 * MM, 250 * MM},
    {"letter", 85 * INCH / 10, 11 * INCH},
    {"note", 85 * INCH / 10, 11 * INCH},
    {"legal", 85 * INCH / 10, 14 * INCH},
    {"executive", 725 * INCH / 100, 105 * INCH / 10},
    {"halfletter", 55 * INCH / 10, 85 * INCH / 10},
    {"statement", 55 * INCH / 10, 85 * INCH / 10},
    {"folio", 85 * INCH / 10, 13 * INCH},
    {"tabloid", 11 * INCH, 17 * INCH},
    {"11x17", 11 * INCH, 17 * INCH},
    {"ledger", 17 * INCH, 11 * INCH},
    {"10x14", 10 * INCH, 14 * INCH},
    {"dl", 110 * MM, 220 * MM},
    {"c5", 162 * MM, 229 * MM},
};

std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// libpaper's papersize file: the first word of the first line that is neither blank nor a comment.
std::string first_paper_word(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = trimmed(text.substr(at, end - at));
        if (!line.empty() && line[0] != '#') return line.substr(0, line.find_first_of(" \t"));
        at = end + 1;
    }
    return "";
}

// The first few kilobytes of a small settings file; "" where it cannot be read.
std::string small_file(const char* path) {
    std::FILE* f = std::fopen(path, "re");
    if (!f) return "";
    char text[4096];
    const std::size_t n = std::fread(text, 1, sizeof text, f);
    std::fclose(f);
    return std::string(text, n);
}

PaperWish by_name(PaperSource from, const std::string& name, bool* known) {
    PaperWish w{from, "", 0, 0};
    *known = paper_by_name(trimmed(name), &w.width, &w.length);
    return w;
}

} // namespace

bool paper_by_name(const std::string& name, int* width, int* length) {
    for (const NamedPaper& p : PAPERS)
        if (strcasecmp(p.name, name.c_str()) == 0) {
            *width = p.width;
            *length = p.length;
            return true;
        }
    return false;
}

std::vector<PaperWish> destination_wishes(const DestinationPaper& d) {
    std::vector<PaperWish> wishes;
    const std::string media = trimmed(d.media.substr(0, d.media.find(',')));
    if (!media.empty()) wishes.push_back({PaperSource::media_option, media, 0, 0});
    const std::string page_size = trimmed(d.page_size);
    if (!page_size.empty()) wishes.push_back({PaperSource::page_size_option, page_size, 0, 0});
    const std::string media_default = trimmed(d.media_default);
    if (!media_default.empty()) wishes.push_back({PaperSource::media_default, media_default, 0, 0});
    if (d.default_width > 0 && d.default_length > 0)
        wishes.push_back({PaperSource::media_col_default, "", d.default_width, d.default_length});
    return wishes;
}

SystemPaper read_system_paper() {
    SystemPaper s;
    if (const char* p = std::getenv("PAPERSIZE")) s.papersize = p;
    const char* conf = std::getenv("PAPERCONF");
    s.papersize_file = small_file(conf && *conf ? conf : "/etc/papersize");
    if (locale_t l = newlocale(LC_PAPER_MASK, "", locale_t(nullptr))) {
        // glibc hands these numbers back in the pointer itself: a word in its first bytes.
        union {
            const char* string;
            unsigned word;
        } w{nl_langinfo_l(_NL_PAPER_WIDTH, l)}, h{nl_langinfo_l(_NL_PAPER_HEIGHT, l)};
        // Millimetres; a locale's paper is no larger than a few metres.
        if (w.word < 10000 && h.word < 10000) {
            s.locale_width = int(w.word);
            s.locale_length = int(h.word);
        }
        freelocale(l);
    }
    return s;
}

PaperWish system_wish(const SystemPaper& s) {
    bool known = false;
    PaperWish w = by_name(PaperSource::papersize_env, s.papersize, &known);
    if (known) return w;
    w = by_name(PaperSource::papersize_file, first_paper_word(s.papersize_file), &known);
    if (known) return w;
    if (s.locale_width > 0 && s.locale_length > 0)
        return {PaperSource::locale, "", s.locale_width * MM, s.locale_length * MM};
    return {PaperSource::fallback, "", 210 * MM, 297 * MM};
}
