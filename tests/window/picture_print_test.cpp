// Printing from the real window to a CUPS server of the test's own: each key's width on the
// default paper, one page, the picture at the top centre of the printable area with each picture
// pixel a square of the page; the paper a CUPS-PDF queue reports, or the system's where a queue
// names none; the reason when nothing can be printed, a silent server given up in time; and the
// window going on while a job waits for its server.
#include "editor_window.h"
#include "tests/support/cups_server.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>

// After gtest, whose names Xlib's macros (None) would break.
#include <X11/keysym.h>

namespace {

constexpr const char* QUEUE = "velmora-test";
constexpr int WAIT_MS = 20000;
// The module gives a silent print server 15 s; the line must come before this.
constexpr int SILENT_LIMIT_MS = 20000;
constexpr int PIC_W = 640, PIC_H = 480;

// A tool of poppler's, run to its end; its standard output, or "" with a failure recorded.
std::string poppler(const std::string& tool, const std::vector<std::string>& args,
                    const std::string& cwd) {
    Child c("/usr/bin/" + tool, cwd, {}, args);
    const int status = c.wait_exit(WAIT_MS);
    EXPECT_EQ(status, 0) << tool << ": " << c.err();
    return status == 0 ? c.out() : "";
}

struct Box {
    double x, y, width, height;
};

bool near_colour(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// Where the picture belongs: thirds of the printable width, aspect kept, top centre.
Box expected_place(const CupsPaper& p, int thirds) {
    const double printable = p.width - p.left - p.right;
    const double w = printable * thirds / 3;
    return {p.left + (printable - w) / 2, p.top, w, w * PIC_H / PIC_W};
}

// Checks the kept job: one page of the paper, the picture where it belongs within a point, and
// its pixels those of the window's picture, each channel within `tolerance`. The page is rendered
// at a resolution that makes a picture pixel 4 x 4 device pixels, where poppler draws each as a
// plain square, and read where the picture's pixels have their centres.
void expect_page(const std::string& pdf, const CupsPaper& paper, int thirds, const Shot& shown,
                 const std::string& scratch, int tolerance = 0) {
    const std::string info = poppler("pdfinfo", {pdf}, scratch);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages: +([0-9]+)"))) << info;
    EXPECT_EQ(m[1], "1") << "pages";
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size: +([0-9.]+) x ([0-9.]+) pts")))
        << info;
    EXPECT_NEAR(std::stod(m[1]), paper.width, 1) << "page width";
    EXPECT_NEAR(std::stod(m[2]), paper.length, 1) << "page length";

    const Box want = expected_place(paper, thirds);
    const double dpi = 72.0 * 4 * PIC_W / want.width;
    const double px = dpi / 72; // device pixels a point
    const int cx = int(std::floor((want.x - 4) * px)), cy = int(std::floor((want.y - 4) * px));
    const int cw = int(std::ceil((want.width + 8) * px)),
              ch = int(std::ceil((want.height + 8) * px));
    char r[32];
    std::snprintf(r, sizeof r, "%.6f", dpi);
    poppler("pdftoppm",
            {"-r", r, "-x", std::to_string(cx), "-y", std::to_string(cy), "-W", std::to_string(cw),
             "-H", std::to_string(ch), "-png", "-singlefile", pdf, scratch + "/page"},
            scratch);
    Shot page;
    std::string why;
    ASSERT_TRUE(load_png(scratch + "/page.png", &page, &why)) << why;
    // The picture is everything not white: its edges are black.
    int left = page.width, top = page.height, right = -1, bottom = -1;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y) != 0xFFFFFF) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "nothing printed in the picture's place";
    const Box got = {(cx + left) / px, (cy + top) / px, (right - left + 1) / px,
                     (bottom - top + 1) / px};
    EXPECT_NEAR(got.x, want.x, 1) << "left edge";
    EXPECT_NEAR(got.y, want.y, 1) << "top edge";
    EXPECT_NEAR(got.width, want.width, 1) << "width";
    EXPECT_NEAR(got.height, want.height, 1) << "height";

    const double step_x = (right - left + 1.0) / PIC_W, step_y = (bottom - top + 1.0) / PIC_H;
    int differing = 0;
    std::string first;
    for (int y = 0; y < PIC_H; ++y)
        for (int x = 0; x < PIC_W; ++x) {
            const std::uint32_t on_page =
                page.at(left + int((x + 0.5) * step_x), top + int((y + 0.5) * step_y));
            if (near_colour(on_page, shown.at(x, y), tolerance)) continue;
            if (differing++ == 0) {
                char s[96];
                std::snprintf(s, sizeof s, "(%d, %d): %06X on the page, %06X in the window", x, y,
                              on_page, shown.at(x, y));
                first = s;
            }
        }
    EXPECT_EQ(differing, 0) << "pixels unlike the window's, the first at " << first;
}

class PicturePrint : public EditorWindow {
  protected:
    // A picture with something at every edge's neighbourhood, in several colours.
    void draw() {
        ASSERT_TRUE(insert('L', 0, 479, 639, 0, 15));
        ASSERT_TRUE(say("C\n12\n", "Cor Selecionada: 12\n" + PROMPT));
        ASSERT_TRUE(insert('R', 400, 300, 300, 200, 12));
        ASSERT_TRUE(say("C\n2\n", "Cor Selecionada: 2\n" + PROMPT));
        ASSERT_TRUE(insert('C', 60, 60, 100, 60, 2));
        expect_pixels({{0, 479, rgb_of(15), "line"},
                       {350, 200, rgb_of(12), "rectangle"},
                       {100, 60, rgb_of(2), "circle"}});
    }

    // The job number of the next "Picture sent" line after `from`; 0 (with a failure) if none.
    int sent_job(std::size_t from, const std::string& queue = QUEUE) {
        const std::string prefix = "Picture sent to " + queue + " (job ";
        if (!app->wait_error("\n", WAIT_MS, from)) {
            ADD_FAILURE() << "no line on stderr: " << app->err();
            return 0;
        }
        const std::string line = app->err().substr(from);
        std::smatch m;
        if (!std::regex_match(line, m,
                              std::regex("Picture sent to " + queue + " \\(job ([0-9]+)\\)\n"))) {
            ADD_FAILURE() << "not " << prefix << "<n>): " << line;
            return 0;
        }
        return std::stoi(m[1]);
    }

    // The drawing finished and saved, and the editor ended as a whole run ends.
    void finish() {
        ASSERT_TRUE(say("F\nS\n", PAUSE_PROMPT));
        app->close_input();
        EXPECT_EQ(app->wait_exit(5000), 1) << app->err();
    }

    // The tests' CUPS with one queue, on A4, the default destination.
    void default_queue() {
        ASSERT_TRUE(cups.started()) << cups.failure();
        std::string why;
        ASSERT_TRUE(cups.add_queue(QUEUE, CUPS_A4, &why)) << why;
        ASSERT_TRUE(cups.set_default(QUEUE, &why)) << why;
    }

    // The editor on the tests' CUPS, whose one queue, on A4, is the default destination; the
    // picture drawn.
    void start_printing() {
        ASSERT_NO_FATAL_FAILURE(default_queue());
        ASSERT_NO_FATAL_FAILURE(start(cups.client_env()));
        ASSERT_NO_FATAL_FAILURE(draw());
    }

    // The job that the next line on stderr after `from` names has arrived, and its page is the
    // picture at that width.
    void expect_printed(std::size_t from, const CupsPaper& paper, int thirds, const Shot& shown) {
        const int job = sent_job(from);
        ASSERT_GT(job, 0);
        const std::string pdf = cups.await_job(job, WAIT_MS);
        ASSERT_NE(pdf, "") << "job " << job << " never arrived";
        expect_page(pdf, paper, thirds, shown, scratch.path);
    }

    CupsServer cups;
    TempDir scratch;
};

TEST_F(PicturePrint, EachKeyPrintsItsWidthAtTheTopCentreOfTheDefaultPaper) {
    ASSERT_NO_FATAL_FAILURE(start_printing());
    std::string why;
    const Shot shown = screenshot("-shown");
    const std::string console = app->out();

    struct Case {
        KeySym key;
        int thirds;
        const CupsPaper& paper;
    };
    const Case cases[] = {
        {XK_1, 1, CUPS_A4}, {XK_2, 2, CUPS_A4}, {XK_p, 3, CUPS_A4}, {XK_p, 3, CUPS_LETTER}};
    const CupsPaper* paper = &CUPS_A4;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(XKeysymToString(c.key)) + " on " + c.paper.media);
        if (&c.paper != paper) {
            ASSERT_TRUE(cups.set_paper(QUEUE, c.paper, &why)) << why;
            paper = &c.paper;
        }
        const std::size_t from = app->err().size();
        x->focus(win);
        type_keys({XK_Control_L, c.key});
        ASSERT_NO_FATAL_FAILURE(expect_printed(from, c.paper, c.thirds, shown));
    }
    EXPECT_EQ(app->out(), console) << "printing wrote on the console";
    ASSERT_NO_FATAL_FAILURE(finish());
}

// CUPS-PDF queues with the driver's own PPD, one at its A4 default, one set to US Letter: the page
// is the paper the queue's server reports, and so is the paper the job asks for (a job asking
// for another comes out of the PPD's filters on that one). The PPD's papers are printable to
// their edges: the large picture is as wide as the page. The PPD's filters make the page a
// 300 dpi raster, where a picture pixel is not a whole number of dots: an edge may blend a
// little, far less than two of the palette's colours differ.
TEST_F(PicturePrint, ThePageIsTheCupsPdfQueuesPaper) {
    ASSERT_TRUE(cups.started()) << cups.failure();
    struct Case {
        const char* queue;
        const CupsPaper& paper;
    };
    const Case cases[] = {{"velmora-pdf-a4", CUPS_PDF_A4}, {"velmora-pdf-letter", CUPS_PDF_LETTER}};
    std::string why;
    for (const Case& c : cases)
        ASSERT_TRUE(cups.add_pdf_queue(c.queue, c.paper, &why)) << why;
    ASSERT_NO_FATAL_FAILURE(start(cups.client_env()));
    ASSERT_NO_FATAL_FAILURE(draw());
    const Shot shown = screenshot("-shown");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        ASSERT_TRUE(cups.set_default(c.queue, &why)) << why;
        const std::size_t from = app->err().size();
        x->focus(win);
        type_keys({XK_Control_L, XK_p});
        ASSERT_GT(sent_job(from, c.queue), 0);
        const std::string pdf = cups.await_pdf_page(c.queue, 1, WAIT_MS, &why);
        ASSERT_NE(pdf, "") << why;
        expect_page(pdf, c.paper, 3, shown, scratch.path, 0x28);
    }
}

// A queue whose PPD names no paper: the page is the system's paper as libpaper chooses it
// (PAPERSIZE, else the papersize file), with quarter-inch margins.
TEST_F(PicturePrint, AQueueThatNamesNoPaperPrintsOnTheSystemsPaper) {
    const CupsPaper letter = {"na_letter_8.5x11in", "Letter", 612, 792, 18, 18, 18, 18};
    const CupsPaper a5 = {"iso_a5_148x210mm", "A5", 419.53, 595.28, 18, 18, 18, 18};
    struct Case {
        const char* what;
        const char* papersize; // PAPERSIZE, or none
        const char* file;      // the papersize file
        const CupsPaper& paper;
    };
    const Case cases[] = {
        {"the papersize file", nullptr, "# the paper of this system\n  A5\n", a5},
        {"PAPERSIZE before the file", "letter", "a5\n", letter},
    };
    ASSERT_TRUE(cups.started()) << cups.failure();
    std::string why;
    ASSERT_TRUE(cups.add_paperless_queue(QUEUE, &why)) << why;
    ASSERT_TRUE(cups.set_default(QUEUE, &why)) << why;
    ASSERT_NO_FATAL_FAILURE(start_server());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(cups.papersize_file(), c.file);
        std::vector<std::string> env = cups.client_env();
        if (c.papersize) env.push_back(std::string("PAPERSIZE=") + c.papersize);
        ASSERT_NO_FATAL_FAILURE(start_editor(env));
        const Shot shown = screenshot("-shown"); // all black: the page shows where it went
        x->focus(win);
        type_keys({XK_Control_L, XK_p});
        ASSERT_NO_FATAL_FAILURE(expect_printed(0, c.paper, 3, shown));
        ASSERT_NO_FATAL_FAILURE(finish());
        app.reset();
    }
}

// Control with anything but 1, 2 and P, or 1, 2 and P with more than Control, prints nothing:
// keys are served in order, so once Ctrl+P has answered every chord before it has been seen.
TEST_F(PicturePrint, OnlyControlWithOneTwoOrPPrints) {
    ASSERT_NO_FATAL_FAILURE(default_queue());
    ASSERT_NO_FATAL_FAILURE(start(cups.client_env()));
    x->focus(win);
    type_keys({XK_p});
    type_keys({XK_1});
    type_keys({XK_Control_L, XK_Shift_L, XK_p});
    type_keys({XK_Control_L, XK_Alt_L, XK_1});
    type_keys({XK_Control_L, XK_3});
    type_keys({XK_Control_L, XK_o});
    type_keys({XK_Control_L, XK_p});
    const int job = sent_job(0);
    EXPECT_EQ(app->err().find('\n'), app->err().size() - 1) << "more than one outcome";
    EXPECT_NE(cups.await_job(job, WAIT_MS), "");
    EXPECT_EQ(app->out(), START + PROMPT);
}

// No printer, no default printer, no server, a server that has died: the line says why, and the
// editor goes on.
TEST_F(PicturePrint, WithoutADestinationTheReasonIsGivenAndTheEditorGoesOn) {
    ASSERT_TRUE(cups.started()) << cups.failure();
    const std::string nowhere = scratch.file("no-server.sock");
    struct Case {
        const char* what;
        std::string server;
        bool queue;
        bool kill; // the tests' cupsd ends first, as in a crash: its socket stays, unanswered
        std::string line;
    };
    const std::string not_printed = "Picture not printed: ";
    const Case cases[] = {
        {"no printer", "", false, false, not_printed + "no printer is set up\n"},
        {"no default", "", true, false, not_printed + "no default printer is chosen\n"},
        {"no server", nowhere, false, false,
         not_printed + "the print server " + nowhere + " does not answer\n"},
        {"a killed server", "", false, true,
         not_printed + "the print server " + cups.socket() + " does not answer\n"},
    };
    ASSERT_NO_FATAL_FAILURE(start_server());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        if (c.queue) {
            ASSERT_TRUE(cups.add_queue(QUEUE, CUPS_A4, &why)) << why;
        }
        if (c.kill) cups.kill();
        ASSERT_NO_FATAL_FAILURE(start_editor(cups.client_env(c.server)));
        x->focus(win);
        type_keys({XK_Control_L, XK_p});
        ASSERT_TRUE(app->wait_error("\n", WAIT_MS)) << "no line on stderr";
        EXPECT_EQ(app->err(), c.line);
        ASSERT_TRUE(insert('L', 10, 10, 200, 100, 15)) << "the editor stopped after the failure";
        ASSERT_NO_FATAL_FAILURE(finish());
        app.reset();
    }
}

// A job the server refuses is said in its words: the server did answer.
TEST_F(PicturePrint, AJobTheServerRefusesIsSaidInItsWords) {
    ASSERT_NO_FATAL_FAILURE(default_queue());
    std::string why;
    ASSERT_TRUE(cups.refuse_jobs(QUEUE, &why)) << why;
    ASSERT_NO_FATAL_FAILURE(start(cups.client_env()));
    x->focus(win);
    type_keys({XK_Control_L, XK_p});
    ASSERT_TRUE(app->wait_error("\n", WAIT_MS)) << "no line on stderr";
    EXPECT_TRUE(
        std::regex_match(app->err(), std::regex(std::string("Picture not printed: ") + QUEUE +
                                                " refused the job: .*" + QUEUE + ".*\n")))
        << app->err();
}

// A server that takes the connection and never answers: the print gives up within its bound (the
// whole conversation with the server has 15 s), says so naming the server, and the editor's
// picks are answered meanwhile, the print being on the kit's own thread.
TEST_F(PicturePrint, ASilentServerIsGivenUpInTimeAndPicksGoOnMeanwhile) {
    ASSERT_TRUE(cups.started()) << cups.failure();
    const std::string silent = scratch.file("silent.sock");
    HeldSocket held(silent, cups.socket()); // never released: it accepts, and says nothing
    ASSERT_NO_FATAL_FAILURE(start(cups.client_env(silent)));
    x->focus(win);
    const auto asked = std::chrono::steady_clock::now();
    type_keys({XK_Control_L, XK_p});
    ASSERT_TRUE(held.await_client(WAIT_MS)) << "the print never reached its server";

    ASSERT_TRUE(say("C\n14\n", "Cor Selecionada: 14\n" + PROMPT));
    ASSERT_TRUE(insert('R', 500, 400, 600, 450, 14)) << "a pick stalled behind the print";
    expect_pixels({{550, 400, rgb_of(14), "rectangle drawn while the print waits"}});
    EXPECT_EQ(app->err(), "") << "the print gave up before its bound";

    ASSERT_TRUE(app->wait_error("\n", SILENT_LIMIT_MS))
        << "no line within " << SILENT_LIMIT_MS << " ms of the ask";
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - asked);
    RecordProperty("line_after_ms", std::to_string(waited.count()));
    EXPECT_EQ(app->err(), "Picture not printed: the print server " + silent + " does not answer\n");
}

// A server that dies in the middle of the conversation: once the destination is found, once it
// has described itself, once the job is made. The line says that the server does not answer.
TEST_F(PicturePrint, AServerThatHangsUpMidwayDoesNotAnswer) {
    ASSERT_NO_FATAL_FAILURE(default_queue());
    const std::string path = scratch.file("dying.sock");
    HeldSocket dying(path, cups.socket());
    ASSERT_NO_FATAL_FAILURE(start(cups.client_env(path)));
    // The print's requests: the default destination, its description, the job, the page.
    for (int answered = 1; answered <= 3; ++answered) {
        SCOPED_TRACE("hung up after request " + std::to_string(answered));
        dying.release(answered);
        const std::size_t from = app->err().size();
        x->focus(win);
        type_keys({XK_Control_L, XK_p});
        ASSERT_TRUE(app->wait_error("\n", WAIT_MS, from)) << "no line on stderr";
        EXPECT_EQ(app->err().substr(from),
                  "Picture not printed: the print server " + path + " does not answer\n");
    }
}

// A job whose server has not answered yet stalls neither picks nor repaints; once the server
// answers, the page is the picture as it was when the key was pressed.
TEST_F(PicturePrint, APickEndsWhileAJobWaitsForItsServer) {
    ASSERT_NO_FATAL_FAILURE(default_queue());
    const std::string held_path = scratch.file("held.sock");
    HeldSocket held(held_path, cups.socket());
    ASSERT_NO_FATAL_FAILURE(start(cups.client_env(held_path)));
    ASSERT_NO_FATAL_FAILURE(draw());
    const Shot shown = screenshot("-shown");
    x->focus(win);
    type_keys({XK_Control_L, XK_p});
    ASSERT_TRUE(held.await_client(WAIT_MS)) << "the print never reached its server";

    ASSERT_TRUE(say("C\n14\n", "Cor Selecionada: 14\n" + PROMPT));
    ASSERT_TRUE(insert('R', 500, 400, 600, 450, 14)) << "a pick stalled behind the print";
    expect_pixels({{550, 400, rgb_of(14), "rectangle drawn while the job waits"}});
    EXPECT_EQ(app->err(), "") << "the print ended while its server was held";

    held.release();
    const int job = sent_job(0);
    ASSERT_GT(job, 0);
    const std::string pdf = cups.await_job(job, WAIT_MS);
    ASSERT_NE(pdf, "");
    expect_page(pdf, CUPS_A4, 3, shown, scratch.path);
}

} // namespace

namespace {

constexpr std::uint32_t MENU_BORDER = 0x7A7A7A; // kit/menu.cpp's
constexpr int MENU_ROW_TOP[] = {4, 4 + 22 + 9, 4 + 2 * 22 + 9, 4 + 3 * 22 + 9};

class MenuPrint : public PicturePrint {
  protected:
    // Until the menu's top border shows right of the point its corner is at.
    ::testing::AssertionResult await_menu(int px, int py) {
        for (int i = 0; i < 250; ++i, sleep_ms(20))
            if (x->pixel(sx(px) + 100, sy(py)) == MENU_BORDER) return ::testing::AssertionSuccess();
        screenshot("-no-menu");
        return ::testing::AssertionFailure() << "no menu at (" << px << ", " << py << ")";
    }
};

} // namespace

// Each "Print" entry of the picture menu prints its width, chosen by a left press after a right
// press, and from the keyboard; the menu, drawn over the picture, is not on the page.
TEST_F(MenuPrint, EachPrintEntryPrintsItsWidthAndNotTheMenu) {
    ASSERT_NO_FATAL_FAILURE(start_printing());
    const Shot shown = screenshot("-shown");
    const std::string console = app->out();
    for (int entry = 1; entry <= 3; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry) + " by the pointer");
        const std::size_t from = app->err().size();
        x->click(sx(300), sy(150), 3);
        ASSERT_TRUE(await_menu(300, 150));
        x->click(sx(330), sy(150 + MENU_ROW_TOP[entry] + 11));
        ASSERT_NO_FATAL_FAILURE(expect_printed(from, CUPS_A4, entry, shown));
    }
    // Print large from the keyboard: the Menu key, Up from the first entry round to the last.
    const std::size_t from = app->err().size();
    x->focus(win);
    x->move_pointer(sx(200), sy(100));
    x->key("Menu");
    ASSERT_TRUE(await_menu(200, 100));
    x->key("Up");
    x->key("Return");
    ASSERT_NO_FATAL_FAILURE(expect_printed(from, CUPS_A4, 3, shown));
    EXPECT_EQ(app->out(), console) << "the menu or printing wrote on the console";
}
