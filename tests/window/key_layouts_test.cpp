// The window's chords on other keyboard layouts, set with setxkbmap while the editor runs: the
// keys at the places of 1, 2 and S print small and medium and save, whatever they type there
// (French AZERTY's top row types & and é, a Cyrillic layout has no S), with Shift too where it
// is the way to the digit. Keys are pressed by their place on the keyboard, as a user does.
#include "editor_window.h"
#include "tests/support/cups_server.h"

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

class KeyLayouts : public EditorWindow {
  protected:
    // The server's keyboard set to a layout (or a list of them), as a user or a desktop does.
    void set_layout(const std::string& layouts) {
        Child set("setxkbmap", dir.path, {x->env()}, {"-layout", layouts});
        ASSERT_EQ(set.wait_exit(5000), 0) << set.err();
    }

    // The keycode of a key by its place (XKB's name: "AE01" is the key of 1 on a US keyboard,
    // "AC02" that of S, "LCTL" the left Control); 0 when the keyboard has none.
    KeyCode place(const char* name) {
        Display* d = x->display();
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
    void press(const std::vector<const char*>& places) {
        constexpr unsigned long TYPING_MS = 20;
        Display* d = x->display();
        std::vector<KeyCode> codes;
        for (const char* p : places) {
            codes.push_back(place(p));
            ASSERT_NE(codes.back(), 0) << "no key " << p;
        }
        for (KeyCode c : codes)
            XTestFakeKeyEvent(d, c, True, TYPING_MS);
        for (auto c = codes.rbegin(); c != codes.rend(); ++c)
            XTestFakeKeyEvent(d, *c, False, CurrentTime);
        XSync(d, False);
    }

    // The next line on stderr after `from`; "" (with a failure) when none comes.
    std::string next_line(std::size_t from) {
        if (!app->wait_error("\n", LINE_MS, from)) {
            ADD_FAILURE() << "no line on stderr: " << app->err();
            return "";
        }
        return app->err().substr(from);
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
        const std::string pdf = cups.await_job(std::stoi(m[1]), WAIT_MS);
        if (pdf.empty()) {
            ADD_FAILURE() << "job " << m[1] << " never arrived";
            return 0;
        }
        constexpr int DPI = 36;
        Child render("/usr/bin/pdftoppm", scratch.path, {},
                     {"-r", std::to_string(DPI), "-png", "-singlefile", pdf, scratch.file("page")});
        if (render.wait_exit(WAIT_MS) != 0) {
            ADD_FAILURE() << "pdftoppm: " << render.err();
            return 0;
        }
        Shot page;
        std::string why;
        if (!load_png(scratch.file("page.png"), &page, &why)) {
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

    CupsServer cups;
    TempDir scratch;
};

TEST_F(KeyLayouts, TheKeysOfOneTwoAndSPrintAndSaveOnFrenchAndCyrillicLayouts) {
    ASSERT_TRUE(cups.started()) << cups.failure();
    std::string why;
    ASSERT_TRUE(cups.add_queue(QUEUE, CUPS_A4, &why)) << why;
    ASSERT_TRUE(cups.set_default(QUEUE, &why)) << why;
    ASSERT_NO_FATAL_FAILURE(start_server());
    ASSERT_NO_FATAL_FAILURE(set_layout("fr"));
    ASSERT_NO_FATAL_FAILURE(start_editor(cups.client_env()));

    struct Case {
        const char* layout;
        int group; // the group locked, as a layout switch does
        std::vector<const char*> held;
        const char* key;
        int thirds; // printed at this width; 0: saved
    };
    const Case cases[] = {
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
    int saves = 0;
    std::string layout;
    for (const Case& c : cases) {
        std::string chord;
        for (const char* h : c.held)
            chord += std::string(h) + "+";
        SCOPED_TRACE(std::string(c.layout) + ": " + chord + c.key);
        if (layout != c.layout) {
            ASSERT_NO_FATAL_FAILURE(set_layout(c.layout));
            layout = c.layout;
        }
        XkbLockGroup(x->display(), XkbUseCoreKbd, unsigned(c.group));
        XSync(x->display(), False);
        const std::size_t from = app->err().size();
        x->focus(win);
        std::vector<const char*> keys = c.held;
        keys.push_back(c.key);
        press(keys);
        const std::string line = next_line(from);
        if (c.thirds == 0) {
            ++saves;
            EXPECT_EQ(line, "Picture saved as desenho" +
                                (saves == 1 ? std::string() : "-" + std::to_string(saves)) +
                                ".png\n");
        } else {
            EXPECT_EQ(printed_thirds(line), c.thirds) << line;
        }
    }
    EXPECT_EQ(app->out(), START + PROMPT) << "a key reached the console";
}

} // namespace
