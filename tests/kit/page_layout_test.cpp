// The page's layout, without CUPS: the picture a third, two thirds or the whole of the printable
// width wide, its aspect kept, at the top centre of the printable area, on the papers printers
// name (their sizes and margins as CUPS gives them, in hundredths of a millimetre); and which
// paper a print asks for, from what the destination and the system say.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kit/print/page_layout.h"
#include "kit/print/paper_choice.h"

extern char** environ;

namespace {

struct Paper {
    const char* name;
    int width, length, left, right, top, bottom; // hundredths of a millimetre
};

constexpr double PT = 72.0 / 2540; // points in a hundredth of a millimetre

TEST(PageLayout, TheWidthAskedOfThePrintableWidthAtTheTopCentre) {
    const Paper papers[] = {
        {"A4, quarter-inch margins", 21000, 29700, 635, 635, 635, 635},
        {"US Letter, uneven margins", 21590, 27940, 318, 635, 1270, 423},
        {"A5, borderless", 14800, 21000, 0, 0, 0, 0},
        {"4 x 6 in photo", 10160, 15240, 300, 300, 500, 500},
        {"A3", 29700, 42000, 500, 500, 500, 500},
    };
    for (const Paper& p : papers)
        for (int thirds = 1; thirds <= 3; ++thirds) {
            SCOPED_TRACE(std::string(p.name) + ", thirds " + std::to_string(thirds));
            const PageMedia m =
                media_from_hundredths_mm(p.width, p.length, p.left, p.right, p.top, p.bottom);
            EXPECT_NEAR(m.width, p.width * PT, 1e-9);
            EXPECT_NEAR(m.length, p.length * PT, 1e-9);
            PicturePlace at;
            ASSERT_TRUE(place_picture(m, thirds, 640, 480, &at));
            const double printable = (p.width - p.left - p.right) * PT;
            EXPECT_NEAR(at.width, printable * thirds / 3, 1e-9) << "width";
            EXPECT_NEAR(at.height, at.width * 3 / 4, 1e-9) << "aspect";
            EXPECT_NEAR(at.y, p.top * PT, 1e-9) << "top of the printable area";
            // Centred: as much printable width on either side.
            EXPECT_NEAR(at.x - p.left * PT, (p.width - p.right) * PT - (at.x + at.width), 1e-9);
            EXPECT_LE(at.y + at.height, (p.length - p.bottom) * PT + 1e-9) << "off the page";
        }
}

// Landscape paper is too short for a whole-width picture: it gets the printable height, and
// stays centred across; narrower widths that fit are as asked.
TEST(PageLayout, APictureTallerThanThePrintableAreaIsAsTallAsItCentred) {
    const PageMedia m = media_from_hundredths_mm(29700, 21000, 500, 500, 500, 500);
    const double printable_w = 28700 * PT, printable_h = 20000 * PT;
    PicturePlace at;
    ASSERT_TRUE(place_picture(m, 3, 640, 480, &at));
    EXPECT_NEAR(at.height, printable_h, 1e-9);
    EXPECT_NEAR(at.width, printable_h * 4 / 3, 1e-9);
    EXPECT_NEAR(at.x, 500 * PT + (printable_w - at.width) / 2, 1e-9);
    EXPECT_NEAR(at.y, 500 * PT, 1e-9);
    ASSERT_TRUE(place_picture(m, 2, 640, 480, &at));
    EXPECT_NEAR(at.width, printable_w * 2 / 3, 1e-9) << "two thirds fit as asked";
}

TEST(PageLayout, NoPrintableAreaOrNoSuchWidthPlacesNothing) {
    PicturePlace at{1, 2, 3, 4};
    const PageMedia margins_only = media_from_hundredths_mm(10000, 10000, 5000, 5000, 0, 0);
    const PageMedia no_height = media_from_hundredths_mm(10000, 10000, 0, 0, 6000, 4000);
    const PageMedia a4 = media_from_hundredths_mm(21000, 29700, 635, 635, 635, 635);
    EXPECT_FALSE(place_picture(margins_only, 3, 640, 480, &at));
    EXPECT_FALSE(place_picture(no_height, 3, 640, 480, &at));
    EXPECT_FALSE(place_picture(PageMedia{}, 1, 640, 480, &at));
    EXPECT_FALSE(place_picture(a4, 0, 640, 480, &at));
    EXPECT_FALSE(place_picture(a4, 4, 640, 480, &at));
    EXPECT_FALSE(place_picture(a4, 1, 0, 480, &at));
    EXPECT_EQ(at.x, 1);
    EXPECT_EQ(at.height, 4) << "the place was written though nothing was placed";
}

// --- The paper -------------------------------------------------------------------------------

constexpr int A4_W = 21000, A4_L = 29700, LETTER_W = 21590, LETTER_L = 27940;

std::string said(const PaperWish& w) {
    return std::to_string(int(w.from)) + ":" + w.name + ":" + std::to_string(w.width) + "x" +
           std::to_string(w.length);
}

// Each of the destination's own sources, and what counts first when it names more than one.
TEST(PaperChoice, TheDestinationsOptionsThenItsServersDefaults) {
    using S = PaperSource;
    struct Case {
        const char* what;
        DestinationPaper dest;
        std::vector<PaperWish> wishes;
    };
    const Case cases[] = {
        {"media option first",
         {"iso_a5_148x210mm", "Letter", "iso_a4_210x297mm", A4_W, A4_L},
         {{S::media_option, "iso_a5_148x210mm", 0, 0},
          {S::page_size_option, "Letter", 0, 0},
          {S::media_default, "iso_a4_210x297mm", 0, 0},
          {S::media_col_default, "", A4_W, A4_L}}},
        {"a PageSize option", {"", "A4", "", 0, 0}, {{S::page_size_option, "A4", 0, 0}}},
        {"a media option's paper, not its tray",
         {" a4,tray-1", "", "", 0, 0},
         {{S::media_option, "a4", 0, 0}}},
        {"the server's media-default",
         {"", "", "iso_a4_210x297mm", A4_W, A4_L},
         {{S::media_default, "iso_a4_210x297mm", 0, 0}, {S::media_col_default, "", A4_W, A4_L}}},
        // What cupsd reports for a PPD whose default is Letter among papers of Letter's size.
        {"an empty media-default, a media-col-default",
         {"", "", "", LETTER_W, LETTER_L},
         {{S::media_col_default, "", LETTER_W, LETTER_L}}},
        {"nothing", {"", " ", "", 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<PaperWish> got = destination_wishes(c.dest);
        ASSERT_EQ(got.size(), c.wishes.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(said(got[i]), said(c.wishes[i])) << "wish " << i;
    }
}

// libpaper's order (PAPERSIZE, then its file), then the locale's paper, then A4; a name that is
// no paper is passed over.
TEST(PaperChoice, TheSystemsPaperByLibpapersRulesThenTheLocale) {
    using S = PaperSource;
    struct Case {
        const char* what;
        SystemPaper system;
        PaperWish wish;
    };
    const Case cases[] = {
        {"PAPERSIZE before the file",
         {"letter", "a4\n", 210, 297},
         {S::papersize_env, "", LETTER_W, LETTER_L}},
        {"PAPERSIZE in any case", {" Legal ", "", 0, 0}, {S::papersize_env, "", 21590, 35560}},
        {"PAPERSIZE no paper: the file",
         {"A4-ish", "letter\n", 0, 0},
         {S::papersize_file, "", LETTER_W, LETTER_L}},
        {"the file's first word past comments",
         {"", "# the system's paper\n\n   executive  # US\nletter\n", 0, 0},
         {S::papersize_file, "", 18415, 26670}},
        {"the file naming no paper: the locale",
         {"", "#a5\n", 216, 279},
         {S::locale, "", 21600, 27900}},
        {"no file: the locale", {"", "", 210, 297}, {S::locale, "", A4_W, A4_L}},
        {"nothing at all: A4", {"", "", 0, 0}, {S::fallback, "", A4_W, A4_L}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(said(system_wish(c.system)), said(c.wish));
    }
}

TEST(PaperChoice, LibpapersCommonNames) {
    struct Case {
        const char* name;
        int width, length;
    };
    const Case cases[] = {
        {"a4", A4_W, A4_L},          {"A3", 29700, 42000},           {"a5", 14800, 21000},
        {"b5", 17600, 25000},        {"Letter", LETTER_W, LETTER_L}, {"legal", 21590, 35560},
        {"executive", 18415, 26670}, {"ledger", 43180, 27940},       {"tabloid", 27940, 43180}};
    for (const Case& c : cases) {
        int w = 0, l = 0;
        EXPECT_TRUE(paper_by_name(c.name, &w, &l)) << c.name;
        EXPECT_EQ(w, c.width) << c.name;
        EXPECT_EQ(l, c.length) << c.name;
    }
    int w = 7, l = 7;
    for (const char* no : {"", "a4x", "lettre", "210x297mm"})
        EXPECT_FALSE(paper_by_name(no, &w, &l)) << no;
    EXPECT_EQ(w, 7) << "a size was written for no paper";
}

// The environment as the module reads it: PAPERSIZE, the file PAPERCONF names, and LC_PAPER from
// a locale of the test's own making (a US-Letter one, compiled with localedef into LOCPATH).
class SystemPaperRead : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/velmora-paper-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        for (const char* v : {"PAPERSIZE", "PAPERCONF", "LOCPATH", "LC_ALL", "LC_PAPER", "LANG"}) {
            if (const char* old = std::getenv(v)) saved.emplace_back(v, old);
            unsetenv(v);
        }
    }
    void TearDown() override {
        for (const char* v : {"PAPERSIZE", "PAPERCONF", "LOCPATH", "LC_ALL", "LC_PAPER", "LANG"})
            unsetenv(v);
        for (const auto& [v, old] : saved)
            setenv(v.c_str(), old.c_str(), 1);
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir + "/" + name) << text;
    }
    // A locale whose only category is LC_PAPER, over a plain ASCII character map.
    ::testing::AssertionResult make_letter_locale() {
        std::string charmap = "<code_set_name> VELMORA-ASCII\n<escape_char> /\nCHARMAP\n";
        for (int c = 0; c < 128; ++c) {
            char line[32];
            std::snprintf(line, sizeof line, "<U%04X> /x%02x\n", c, c);
            charmap += line;
        }
        write("charmap", charmap + "END CHARMAP\n");
        write("letter.def", "LC_PAPER\nheight 279\nwidth 216\nEND LC_PAPER\n");
        std::filesystem::create_directory(dir + "/locales");
        std::vector<std::string> args = {"localedef",
                                         "--quiet",
                                         "-c",
                                         "-f",
                                         dir + "/charmap",
                                         "-i",
                                         dir + "/letter.def",
                                         dir + "/locales/xx_LETTER"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, argv.data(), environ) != 0)
            return ::testing::AssertionFailure() << "localedef did not start";
        int status = 0;
        waitpid(pid, &status, 0);
        // localedef -c says 1 for the categories this locale leaves out.
        if (!WIFEXITED(status) || WEXITSTATUS(status) > 1 ||
            !std::filesystem::exists(dir + "/locales/xx_LETTER/LC_PAPER"))
            return ::testing::AssertionFailure() << "localedef made no LC_PAPER";
        return ::testing::AssertionSuccess();
    }

    std::string dir;
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(SystemPaperRead, PapersizeThePaperconfFileAndTheLocalesPaper) {
    ASSERT_TRUE(make_letter_locale());
    write("papersize", "# this system's paper\na5\n");
    setenv("PAPERSIZE", "legal", 1);
    setenv("PAPERCONF", (dir + "/papersize").c_str(), 1);
    setenv("LOCPATH", (dir + "/locales").c_str(), 1);
    setenv("LC_PAPER", "xx_LETTER", 1);
    SystemPaper s = read_system_paper();
    EXPECT_EQ(s.papersize, "legal");
    EXPECT_EQ(s.papersize_file, "# this system's paper\na5\n");
    EXPECT_EQ(s.locale_width, 216);
    EXPECT_EQ(s.locale_length, 279);
    EXPECT_EQ(system_wish(s).from, PaperSource::papersize_env);

    unsetenv("PAPERSIZE");
    EXPECT_EQ(said(system_wish(read_system_paper())),
              said({PaperSource::papersize_file, "", 14800, 21000}));
    setenv("PAPERCONF", (dir + "/no-such-file").c_str(), 1);
    EXPECT_EQ(said(system_wish(read_system_paper())), said({PaperSource::locale, "", 21600, 27900}))
        << "a Letter locale's paper";
    // LC_ALL, where set, is the locale of every category.
    setenv("LC_ALL", "C", 1);
    s = read_system_paper();
    EXPECT_EQ(s.locale_width, 210);
    EXPECT_EQ(s.locale_length, 297);
}

} // namespace
