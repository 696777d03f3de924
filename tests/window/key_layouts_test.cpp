// The window's chords on other keyboard layouts, set with setxkbmap while the editor runs: the
// keys at the places of 1, 2 and S print small and medium and save, whatever they type there
// (French AZERTY's top row types & and é, a Cyrillic layout has no S), with Shift too where it
// is the way to the digit. Keys are pressed by their place on the keyboard, as a user does; with
// no window manager, and under each window manager of the suite with the keyboard given to the
// window through it.
#include "tests/support/cups_server.h"
#include "under_window_manager.h"

#include <cmath>
#include <cstring>
#include <regex>

// After gtest, whose names Xlib's macros (None) would break.
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr const char* QUEUE = "velmora-test";
constexpr int WAIT_MS = 20000; // for a job to reach its queue
constexpr int LINE_MS = 5000;  // for the line a key press says on stderr

// A chord pressed by the keys' places (XKB's names: "AE01" is the key of 1 on a US keyboard,
// "AC02" that of S, "LCTL" the left Control) on a layout.
struct LayoutChord {
    const char* layout; // setxkbmap's -layout
    int group;          // the group locked, as a layout switch does
    std::vector<const char*> held;
    const char* key;
    int thirds; // printed at this width; 0: saved
};

const LayoutChord CHORDS[] = {
    {"fr", 0, {"LCTL"}, "AE01", 1},         // &
    {"fr", 0, {"LCTL", "LFSH"}, "AE01", 1}, // Shift+& is 1
    {"fr", 0, {"LCTL"}, "AE02", 2},         // é
    {"fr", 0, {"LCTL", "LFSH"}, "AE02", 2}, // Shift+é is 2
    {"fr", 0, {"LCTL"}, "AC02", 0},         // s
    {"ru", 0, {"LCTL"}, "AE01", 1},         // 1
    {"ru", 0, {"LCTL"}, "AE02", 2},         // 2
    {"ru", 0, {"LCTL"}, "AC02", 0},         // Cyrillic yeru, at the place of S
    {"us,ru", 1, {"LCTL"}, "AC02", 0},      // the same in the second group
    {"us,ru", 1, {"LCTL"}, "AE01", 1},      // a key the second group does not have
};

// The chords' printer, the server's keyboard layouts and the keys pressed by their places: what
// the layouts' tests share, with a window manager or none.
class LayoutChords {
  public:
    // cupsd of the test's own, a queue of the fixture's its default.
    ::testing::AssertionResult printer_ready() {
        std::string why;
        if (!cups_.started()) return ::testing::AssertionFailure() << cups_.failure();
        if (!cups_.add_queue(QUEUE, CUPS_A4, &why) || !cups_.set_default(QUEUE, &why))
            return ::testing::AssertionFailure() << why;
        return ::testing::AssertionSuccess();
    }
    std::vector<std::string> printer_env() const { return cups_.client_env(); }

    // The server's keyboard set to a layout (or a list of them), as a user or a desktop does.
    void set_layout(XServer& x, const std::string& layouts) {
        Child set("setxkbmap", scratch_.path, {x.env()}, {"-layout", layouts});
        ASSERT_EQ(set.wait_exit(5000), 0) << set.err();
        layout_ = layouts;
    }

    // Each chord pressed in turn on its layout, with the keyboard given to the editor's window
    // by give() once, before the first: its print's width or its save's name checked. The
    // keyboard stays with the window through the changes of layout.
    void check(XServer& x, Child& editor, const std::function<void()>& give) {
        ASSERT_NO_FATAL_FAILURE(give());
        int saves = 0;
        for (const LayoutChord& c : CHORDS) {
            std::string chord;
            for (const char* h : c.held)
                chord += std::string(h) + "+";
            SCOPED_TRACE(std::string(c.layout) + ": " + chord + c.key);
            if (layout_ != c.layout) {
                ASSERT_NO_FATAL_FAILURE(set_layout(x, c.layout));
            }
            XkbLockGroup(x.display(), XkbUseCoreKbd, unsigned(c.group));
            XSync(x.display(), False);
            const std::size_t from = editor.err().size();
            std::vector<const char*> keys = c.held;
            keys.push_back(c.key);
            ASSERT_NO_FATAL_FAILURE(press(x, keys));
            const std::string line = next_line(editor, from);
            if (c.thirds == 0) {
                // Built step by step: g++ 12 warns falsely on a + chain here.
                std::string saved = "Picture saved as desenho";
                if (++saves > 1) (saved += '-') += std::to_string(saves);
                saved += ".png\n";
                EXPECT_EQ(line, saved);
            } else {
                EXPECT_EQ(printed_thirds(line), c.thirds) << line;
            }
        }
    }

  private:
    // The keycode of a key by its place; 0 when the keyboard has none.
    static KeyCode place(XServer& x, const char* name) {
        Display* d = x.display();
        XkbDescPtr xkb = XkbGetMap(d, 0, XkbUseCoreKbd);
        KeyCode code = 0;
        if (xkb && XkbGetNames(d, XkbKeyNamesMask, xkb) == Success && xkb->names)
            for (int k = xkb->min_key_code; k <= xkb->max_key_code && !code; ++k)
                if (std::strncmp(xkb->names->keys[k].name, name, XkbKeyNameLength) == 0)
                    code = KeyCode(k);
        if (xkb) XkbFreeKeyboard(xkb, 0, True);
        return code;
    }

    // Keys held down in this order by their places, then released in the reverse order.
    static void press(XServer& x, const std::vector<const char*>& places) {
        constexpr unsigned long TYPING_MS = 20;
        Display* d = x.display();
        std::vector<KeyCode> codes;
        for (const char* p : places) {
            codes.push_back(place(x, p));
            ASSERT_NE(codes.back(), 0) << "no key " << p;
        }
        for (KeyCode c : codes)
            XTestFakeKeyEvent(d, c, True, TYPING_MS);
        for (auto c = codes.rbegin(); c != codes.rend(); ++c)
            XTestFakeKeyEvent(d, *c, False, CurrentTime);
        XSync(d, False);
    }

    // The next line on stderr after `from`; "" (with a failure) when none comes.
    static std::string next_line(Child& editor, std::size_t from) {
        if (!editor.wait_error("\n", LINE_MS, from)) {
            ADD_FAILURE() << "no line on stderr: " << editor.err();
            return "";
        }
        return editor.err().substr(from);
    }

    // The width the job's picture was printed at, in thirds of the paper's printable width: the
    // black picture is all that is not white on the page.
    int printed_thirds(const std::string& line) {
        std::smatch m;
        if (!std::regex_match(
                line, m,
                std::regex(std::string("Picture sent to ") + QUEUE + " \\(job ([0-9]+)\\)\n"))) {
            ADD_FAILURE() << "not a job sent: " << line;
            return 0;
        }
        const std::string pdf = cups_.await_job(std::stoi(m[1]), WAIT_MS);
        if (pdf.empty()) {
            ADD_FAILURE() << "job " << m[1] << " never arrived";
            return 0;
        }
        constexpr int DPI = 36;
        Child render(
            "/usr/bin/pdftoppm", scratch_.path, {},
            {"-r", std::to_string(DPI), "-png", "-singlefile", pdf, scratch_.file("page")});
        if (render.wait_exit(WAIT_MS) != 0) {
            ADD_FAILURE() << "pdftoppm: " << render.err();
            return 0;
        }
        Shot page;
        std::string why;
        if (!load_png(scratch_.file("page.png"), &page, &why)) {
            ADD_FAILURE() << why;
            return 0;
        }
        int left = page.width, right = -1;
        for (int y = 0; y < page.height; ++y)
            for (int px = 0; px < page.width; ++px)
                if (page.at(px, y) != 0xFFFFFF) {
                    left = std::min(left, px);
                    right = std::max(right, px);
                }
        const double third = (CUPS_A4.width - CUPS_A4.left - CUPS_A4.right) / 3;
        return int(std::lround((right - left + 1) * 72.0 / DPI / third));
    }

    CupsServer cups_;
    TempDir scratch_;
    std::string layout_; // as last set
};

class KeyLayouts : public EditorWindow {
  protected:
    LayoutChords chords;
};

TEST_F(KeyLayouts, TheKeysOfOneTwoAndSPrintAndSaveOnFrenchAndCyrillicLayouts) {
    ASSERT_TRUE(chords.printer_ready());
    ASSERT_NO_FATAL_FAILURE(start_server());
    ASSERT_NO_FATAL_FAILURE(chords.set_layout(*x, "fr"));
    ASSERT_NO_FATAL_FAILURE(start_editor(chords.printer_env()));
    chords.check(*x, *app, [&] { x->focus(win); });
    EXPECT_EQ(app->out(), START + PROMPT) << "a key reached the console";
}

// Under a window manager the console has the keyboard, and the user gives it to the window with
// a click on its title bar.
class KeyLayoutsUnderWindowManager : public UnderWindowManager {
  protected:
    void give_by_the_title_bar() {
        ASSERT_TRUE(await_focus(console)) << "the keyboard is with " << focus_holder();
        x->click(area.x + 200, title_bar_row());
        ASSERT_TRUE(await_focus(win)) << "the keyboard is with " << focus_holder();
        ASSERT_TRUE(synced()); // the window manager is done with the click: no grab is left
        ASSERT_EQ(focused(), win) << "after the click the keyboard went to " << focus_holder();
    }

    LayoutChords chords;
};

TEST_P(KeyLayoutsUnderWindowManager, TheKeysOfOneTwoAndSPrintAndSaveOnFrenchAndCyrillicLayouts) {
    ASSERT_TRUE(chords.printer_ready());
    ASSERT_NO_FATAL_FAILURE(desktop(false));
    ASSERT_NO_FATAL_FAILURE(chords.set_layout(*x, "fr"));
    ASSERT_NO_FATAL_FAILURE(start_editor(chords.printer_env()));
    ASSERT_TRUE(synced());
    ASSERT_LT(frame().y, area.y) << "no title bar";
    chords.check(*x, *app, [&] { give_by_the_title_bar(); });
    EXPECT_EQ(app->out(), START + PROMPT) << "a key reached the console";
}

INSTANTIATE_TEST_SUITE_P(Stock, KeyLayoutsUnderWindowManager,
                         ::testing::Values("openbox", "fluxbox", "icewm", "xfwm4", "metacity",
                                           "mutter", "kwin_x11", "i3"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
