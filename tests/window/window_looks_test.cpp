// What the desktop shows of the window besides its picture: over the window the pointer is the
// cursor theme's arrow (left_ptr), from the theme and size the environment or the X resources
// name, else the cursor font's arrow; and the window carries Velmora's icon at the sizes panels
// and window switchers use.
#include "editor_window.h"
#include "tests/support/desktop.h"
#include "window_looks.h"

// After gtest, whose names Xlib's macros (None) would break.
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

namespace {

class WindowLooks : public EditorWindow {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(start_server());
        int error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XFixesQueryExtension(x->display(), &fixes_event, &error));
        ASSERT_TRUE(XFixesQueryVersion(x->display(), &major, &minor));
        XFixesSelectCursorInput(x->display(), x->root(), XFixesDisplayCursorNotifyMask);
        x->move_pointer(1000, 700);
        root_cursor = shown_cursor(x->display());
        ASSERT_GT(root_cursor.width, 0) << "no cursor image over the root";
    }

    // The cursor font's arrow, as the server shows a glyph cursor of the "cursor" font in black
    // and white over a window of the test's own. The glyph and its mask come from two loads of
    // the font: a glyph cursor of one cursor font Xlib hands to libXcursor, which themes it.
    CursorLook font_arrow() {
        Display* d = x->display();
        const Font font = XLoadFont(d, "cursor"), mask = XLoadFont(d, "cursor");
        XColor black{}, white{};
        white.red = white.green = white.blue = 0xFFFF;
        const Cursor glyph =
            XCreateGlyphCursor(d, font, mask, XC_left_ptr, XC_left_ptr + 1, &black, &white);
        const Window own = x->cover({900, 600, 100, 100}, 0x808080);
        XDefineCursor(d, own, glyph);
        x->move_pointer(950, 650);
        CursorLook c;
        wait_x(
            d,
            [&] {
                c = shown_cursor(d);
                return !(c == root_cursor);
            },
            5000);
        x->destroy(own);
        XFreeCursor(d, glyph);
        XUnloadFont(d, font);
        XUnloadFont(d, mask);
        x->move_pointer(1000, 700);
        return c;
    }

    ::testing::AssertionResult shows(const CursorLook& want) {
        return shows_cursor(x->display(), want, &root_cursor);
    }

    int fixes_event = 0;
    CursorLook root_cursor;
};

TEST_F(WindowLooks, OverTheWindowThePointerIsTheThemesArrow) {
    struct Case {
        const char* what;
        std::vector<std::string> env;
        const char* resources; // the root's RESOURCE_MANAGER, as xrdb sets it
        const char* theme;     // nullptr: the cursor font's arrow
        int size;
    };
    const std::vector<std::string> unset = {"XCURSOR_THEME", "XCURSOR_SIZE", "XCURSOR_PATH"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> env = unset;
        env.insert(env.end(), more.begin(), more.end());
        return env;
    };
    const Case cases[] = {
        {"XCURSOR_THEME", with({"XCURSOR_THEME=DMZ-White", "XCURSOR_SIZE=32"}), "", "DMZ-White",
         32},
        {"the Xcursor resources", with({}), "Xcursor.theme:\tAdwaita\nXcursor.size:\t48\n",
         "Adwaita", 48},
        {"no theme to be found", with({"XCURSOR_PATH=/nonexistent"}), "", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        x->set_resources(c.resources);
        const CursorLook want = c.theme ? theme_arrow(c.theme, c.size) : font_arrow();
        ASSERT_GT(want.width, 0) << "no arrow to compare with";
        ASSERT_FALSE(want == root_cursor) << "the arrow looks like the root's cursor";
        ASSERT_NO_FATAL_FAILURE(start_editor(c.env));
        x->move_pointer(area.x + 100, area.y + 100);
        EXPECT_TRUE(shows(want));
        x->move_pointer(1000, 700);
    }
}

// The menu opened from the keyboard, the pointer never over the window: the menu's grab shows
// the window's cursor wherever the pointer is, and that is the arrow already.
TEST_F(WindowLooks, TheKeyboardsMenuShowsTheArrow) {
    ASSERT_NO_FATAL_FAILURE(start_editor({"XCURSOR_THEME=DMZ-White", "XCURSOR_SIZE=32"}));
    const CursorLook want = theme_arrow("DMZ-White", 32);
    ASSERT_GT(want.width, 0);
    x->focus(win);
    x->key("Menu");
    EXPECT_TRUE(shows(want));
}

// The icon a panel reads from the window: the sizes panels ask for, each square and exactly as
// long as its size says, with clear corners, Velmora's white shapes on its dark ground, and at
// 64 pixels what the installed 64x64 icon shows.
TEST_F(WindowLooks, TheWindowCarriesItsIconAtThePanelsSizes) {
    ASSERT_NO_FATAL_FAILURE(start_editor());
    XClassHint cls{};
    ASSERT_TRUE(XGetClassHint(x->display(), win, &cls));
    EXPECT_STREQ(cls.res_name, "velmora"); // the desktop entry's and the icon's name
    XFree(cls.res_name);
    XFree(cls.res_class);

    const std::vector<long> items = icon_items(x->display(), win);
    ASSERT_FALSE(items.empty()) << "no _NET_WM_ICON";
    std::vector<int> sizes;
    Shot installed;
    std::string why;
    ASSERT_TRUE(
        load_png(std::string(ICON_DIR) + "/hicolor/64x64/apps/velmora.png", &installed, &why))
        << why;
    for (std::size_t at = 0; at < items.size();) {
        ASSERT_LE(at + 2, items.size()) << "an icon's size cut short at item " << at;
        const long width = items[at], height = items[at + 1];
        ASSERT_GT(width, 0);
        ASSERT_EQ(width, height) << "not square at item " << at;
        ASSERT_LE(at + 2 + std::size_t(width * height), items.size())
            << width << "x" << height << " at item " << at << " cut short";
        const long* argb = &items[at + 2];
        auto alpha = [&](long x, long y) { return (argb[y * width + x] >> 24) & 0xFF; };
        auto rgb = [&](long x, long y) { return std::uint32_t(argb[y * width + x] & 0xFFFFFF); };
        SCOPED_TRACE(std::to_string(width) + " pixels");
        EXPECT_EQ(alpha(0, 0), 0) << "a corner is not clear";
        EXPECT_EQ(alpha(width - 1, height - 1), 0) << "a corner is not clear";
        EXPECT_EQ(alpha(width / 2, height / 2), 0xFF) << "the middle is not opaque";
        int white = 0, dark = 0;
        for (long i = 0; i < width * height; ++i) {
            if (((argb[i] >> 24) & 0xFF) != 0xFF) continue;
            white += (argb[i] & 0xFFFFFF) == 0xFFFFFF;
            dark += (argb[i] & 0xFFFFFF) < 0x404040;
        }
        EXPECT_GT(white, width) << "hardly any white shape";
        EXPECT_GT(dark, width * height / 3) << "hardly any dark ground";
        if (width == installed.width) {
            int differing = 0;
            for (long y = 0; y < height; ++y)
                for (long x = 0; x < width; ++x)
                    differing += alpha(x, y) == 0xFF && rgb(x, y) != installed.at(int(x), int(y));
            EXPECT_EQ(differing, 0) << "opaque pixels unlike the installed icon's";
        }
        sizes.push_back(int(width));
        at += 2 + std::size_t(width * height);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 64}));
}

} // namespace
