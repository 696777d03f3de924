// Which paper a print is made on, in the order a print server and the system settle it: the
// destination's own default first (its options, then what its server reports of it), else the
// system's paper by libpaper's rules (PAPERSIZE, then the file PAPERCONF names or
// /etc/papersize), then the locale's (LC_PAPER), then A4. Plain text and numbers: the module
// reads the destination through CUPS and looks each wish up against it.
#pragma once
#include <string>
#include <vector>

enum class PaperSource {
    media_option,      // the destination's "media" option (lpoptions, the queue's defaults)
    page_size_option,  // its "PageSize" option
    media_default,     // the media-default its server reports (a PPD's DefaultPageSize)
    media_col_default, // the media-col-default its server reports: a size
    papersize_env,     // PAPERSIZE
    papersize_file,    // the file PAPERCONF names, or /etc/papersize
    locale,            // LC_PAPER's size
    fallback,          // A4, where nothing names a paper
};

// A paper asked for: by a name CUPS knows (PWG's, a PPD's or an older IPP one), or by size.
struct PaperWish {
    PaperSource from = PaperSource::fallback;
    std::string name;          // "" where the wish is a size
    int width = 0, length = 0; // hundredths of a millimetre, where the wish is a size
};

// What a destination tells of its paper; "" or 0 where it tells nothing.
struct DestinationPaper {
    std::string media, page_size;              // its options "media" and "PageSize"
    std::string media_default;                 // its server's media-default
    int default_width = 0, default_length = 0; // its server's media-col-default, hundredths of mm
};

// The destination's wishes, the one that counts first: its options, then its server's defaults.
// A "media" option's first entry is its paper ("a4,tray-1" names a tray besides).
std::vector<PaperWish> destination_wishes(const DestinationPaper& d);

// What the system says of paper, as read; "" or 0 where it says nothing.
struct SystemPaper {
    std::string papersize;                   // PAPERSIZE
    std::string papersize_file;              // the text of PAPERCONF's file or /etc/papersize
    int locale_width = 0, locale_length = 0; // LC_PAPER's, in millimetres
};

// Reads PAPERSIZE, the file PAPERCONF names (else /etc/papersize) and LC_PAPER as the
// environment sets them.
SystemPaper read_system_paper();

// The system's paper, always by size: the first of PAPERSIZE, the file and the locale that names
// a paper this table knows (a name that is not a paper is passed over, as if unset), else A4.
PaperWish system_wish(const SystemPaper& s);

// The size of a paper by its libpaper name (a4, letter, legal, executive, a3, a5, b5 ...; any
// case), in hundredths of a millimetre; false where the name is not a paper.
bool paper_by_name(const std::string& name, int* width, int* length);
