// The core's input calls as every backend makes them, with made-up times: which press is a
// report and which the open picture menu takes, what shuts it, the buttons held, the keys, and
// the one rounding from window to picture pixels. The font module is beside this test, so the
// menu really opens: at once where its texts are there for the zoom, else once they have come
// (the headless window is asked to present, and the test, as the window thread, says so).
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "kit/backend.h"
#include "kit/headless/headless.h"
#include "kit/input.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/menu_keysym.h"
#include "kit/mouse.h"
#include "tests/support/test_support.h"

namespace {

constexpr int MX = 100, MY = 100; // where the menu opens: right of and below the point
int entry_y(int e) {
    return MY + MenuModel::row_top(e) + MenuModel::ROW / 2;
}
constexpr int ON_X = MX + 50; // within the menu's width

// An entry chosen saves or prints the picture: in a folder of the test's own, on threads of the
// kit's own that may outlive a test, so the folder stays until the process ends.
void work_in_own_folder() {
    static TempDir* const dir = new TempDir;
    ASSERT_EQ(chdir(dir->path.c_str()), 0);
}

// The headless window serving, as after initwindow: the menu's texts are presented to it.
void headless_serves() {
    static const bool open = [] {
        std::string why;
        return kit_open_listed(0, 0, "t", false, &why) != nullptr;
    }();
    ASSERT_TRUE(open);
}

// As a backend's window thread does once a present it was asked for comes: the menu's texts
// have come, and what they open.
MenuChange texts_come(unsigned presents_before) {
    EXPECT_TRUE(headless_await_present(presents_before, 10000)) << "no texts rendered";
    return input_menu_ready();
}

class Input : public ::testing::Test {
  protected:
    void SetUp() override {
        work_in_own_folder();
        ASSERT_NO_FATAL_FAILURE(headless_serves());
        input_reset();
        // The texts at zoom 1, so that a right press opens the menu at once.
        menu_use_zoom(1);
        const unsigned presents = headless_presents();
        if (input_button(InputButton::right, true, MX, MY, 10) == MenuChange::none) {
            ASSERT_EQ(texts_come(presents), MenuChange::opened);
        }
        input_reset();
        mouse_reset();
    }
    void TearDown() override {
        input_reset();
        menu_use_zoom(1);
    }

    // The menu opened by a right press and its release, at (MX, MY); the queues emptied after.
    void open_by_right_click() {
        ASSERT_EQ(input_button(InputButton::right, true, MX, MY, 1000), MenuChange::opened);
        ASSERT_EQ(input_button(InputButton::right, false, MX, MY, 1010), MenuChange::none);
        ASSERT_TRUE(menu_is_open());
        mouse_reset();
    }
};

struct Queued {
    int kind;
    bool queued;
    int x, y;
};

::testing::AssertionResult queued_as(const Queued& q) {
    int x = -1, y = -1;
    const bool is = mouse_peek(q.kind, &x, &y);
    if (is != q.queued)
        return ::testing::AssertionFailure()
               << "kind " << q.kind << (is ? " queued" : " not queued");
    if (is && (x != q.x || y != q.y))
        return ::testing::AssertionFailure()
               << "kind " << q.kind << " at (" << x << ", " << y << ")";
    return ::testing::AssertionSuccess();
}

TEST_F(Input, TheOpeningRightPressAndItsReleaseAreReports) {
    EXPECT_EQ(input_button(InputButton::right, true, MX, MY, 1000), MenuChange::opened);
    EXPECT_TRUE(menu_is_open());
    EXPECT_TRUE(queued_as({WM_RBUTTONDOWN, true, MX, MY}));
    EXPECT_TRUE(input_buttons_held());
    // Released over the menu, it is still a report, and the menu stays.
    EXPECT_EQ(input_button(InputButton::right, false, ON_X, entry_y(1), 1100), MenuChange::none);
    EXPECT_TRUE(queued_as({WM_RBUTTONUP, true, ON_X, entry_y(1)}));
    EXPECT_TRUE(menu_is_open());
    EXPECT_FALSE(input_buttons_held());
}

TEST_F(Input, ALeftPressOnAnEntryChoosesItAndNeitherItNorItsReleaseIsAReport) {
    open_by_right_click();
    EXPECT_EQ(input_button(InputButton::left, true, ON_X, entry_y(0), 2000), MenuChange::closed);
    EXPECT_FALSE(menu_is_open());
    EXPECT_TRUE(input_buttons_held()) << "its release is still to come";
    EXPECT_EQ(input_button(InputButton::left, false, ON_X, entry_y(0), 2010), MenuChange::none);
    EXPECT_FALSE(input_buttons_held());
    EXPECT_TRUE(queued_as({WM_LBUTTONDOWN, false, 0, 0}));
    EXPECT_TRUE(queued_as({WM_LBUTTONUP, false, 0, 0}));
    // The menu shut, the next press is a pick's again.
    EXPECT_EQ(input_button(InputButton::left, true, 20, 30, 3000), MenuChange::none);
    EXPECT_TRUE(queued_as({WM_LBUTTONDOWN, true, 20, 30}));
}

// Every press while the menu is open is its own, and so is that press's release, even once
// the press has shut it; only a left press on an entry chooses.
TEST_F(Input, ThePressesOfAnOpenMenuAreItsOwn) {
    const struct {
        InputButton button;
        int x, y;
        bool off_picture;
        MenuChange change;
        const char* what;
    } presses[] = {
        {InputButton::left, 5, 5, false, MenuChange::closed, "left, outside it"},
        {InputButton::middle, 5, 5, false, MenuChange::closed, "middle, outside it"},
        {InputButton::right, 600, 400, false, MenuChange::closed, "right, outside it"},
        {InputButton::left, -3, 50, false, MenuChange::closed, "left of the picture"},
        {InputButton::left, ON_X, entry_y(2), true, MenuChange::closed, "on the window's frame"},
        {InputButton::right, ON_X, entry_y(2), false, MenuChange::none, "right, on an entry"},
        {InputButton::middle, ON_X, entry_y(3), false, MenuChange::none, "middle, on an entry"},
        {InputButton::left, ON_X, MY + 1, false, MenuChange::none, "left, on its padding"},
        {InputButton::left, ON_X, MY + MenuModel::row_top(1) - 2, false, MenuChange::none,
         "left, on the separator"},
        {InputButton::wheel_up, 5, 5, false, MenuChange::none, "the wheel, outside it"},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.what);
        open_by_right_click();
        EXPECT_EQ(input_button(p.button, true, p.x, p.y, 5000, p.off_picture), p.change);
        EXPECT_EQ(menu_is_open(), p.change == MenuChange::none);
        EXPECT_EQ(input_button(p.button, false, p.x, p.y, 5010, p.off_picture), MenuChange::none);
        for (int kind : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_RBUTTONDOWN,
                         WM_RBUTTONUP, WM_MOUSEWHEEL})
            EXPECT_TRUE(queued_as({kind, false, 0, 0}));
        EXPECT_FALSE(input_buttons_held());
        input_reset();
    }
}

TEST_F(Input, APressBeforeTheMenuOpenedKeepsItsReleaseAReport) {
    EXPECT_EQ(input_button(InputButton::left, true, 10, 10, 1000), MenuChange::none);
    EXPECT_EQ(input_button(InputButton::right, true, MX, MY, 1100), MenuChange::opened);
    EXPECT_EQ(input_button(InputButton::left, false, 12, 12, 1200), MenuChange::none);
    EXPECT_TRUE(queued_as({WM_LBUTTONUP, true, 12, 12}));
    EXPECT_TRUE(input_buttons_held()) << "the right button";
    EXPECT_EQ(input_button(InputButton::right, false, MX, MY, 1300), MenuChange::none);
    EXPECT_FALSE(input_buttons_held());
}

TEST_F(Input, LosingTheKeyboardShutsTheMenu) {
    EXPECT_EQ(input_focus_lost(), MenuChange::none) << "shut already";
    open_by_right_click();
    EXPECT_EQ(input_focus_lost(), MenuChange::closed);
    EXPECT_FALSE(menu_is_open());
    EXPECT_EQ(input_focus_lost(), MenuChange::none);
}

TEST_F(Input, OverAnOpenMenuThePointerLightsEntriesAndIsNoReport) {
    open_by_right_click();
    EXPECT_EQ(input_pointer_moved(ON_X, entry_y(1), 2000), MenuChange::redraw);
    EXPECT_EQ(input_pointer_moved(ON_X + 3, entry_y(1) + 2, 2010), MenuChange::none)
        << "the same entry";
    EXPECT_EQ(input_pointer_moved(5, 5, 2020), MenuChange::redraw) << "off it: none lit";
    EXPECT_TRUE(queued_as({WM_MOUSEMOVE, false, 0, 0}));
    ASSERT_EQ(input_focus_lost(), MenuChange::closed);
    EXPECT_EQ(input_pointer_moved(7, 8, 2030), MenuChange::none);
    EXPECT_TRUE(queued_as({WM_MOUSEMOVE, true, 7, 8}));
}

TEST_F(Input, PressesOffThePictureAreNoReports) {
    EXPECT_EQ(input_button(InputButton::left, true, 10, 10, 1000, true), MenuChange::none);
    EXPECT_EQ(input_button(InputButton::right, true, 10, 10, 1010, true), MenuChange::none);
    EXPECT_FALSE(menu_is_open()) << "a right press on the frame opens nothing";
    EXPECT_EQ(input_button(InputButton::left, false, 10, 10, 1020, true), MenuChange::none);
    EXPECT_TRUE(queued_as({WM_LBUTTONDOWN, false, 0, 0}));
    EXPECT_TRUE(queued_as({WM_RBUTTONDOWN, false, 0, 0}));
    EXPECT_TRUE(queued_as({WM_LBUTTONUP, false, 0, 0}));
    EXPECT_TRUE(input_buttons_held()) << "the right button, down on the frame";
    input_button(InputButton::right, false, 10, 10, 1030, true);
    EXPECT_FALSE(input_buttons_held());
    EXPECT_EQ(input_button(InputButton::wheel_down, true, 30, 40, 1040), MenuChange::none);
    EXPECT_TRUE(queued_as({WM_MOUSEWHEEL, true, 30, 40}));
    EXPECT_FALSE(input_buttons_held()) << "the wheel has no release to wait for";
}

TEST_F(Input, TheButtonsHeldAreThoseToldDownAndNotUp) {
    EXPECT_FALSE(input_buttons_held());
    input_button(InputButton::middle, false, 1, 1, 10); // a release of a press never seen
    EXPECT_FALSE(input_buttons_held());
    input_button(InputButton::left, true, 1, 1, 20);
    input_button(InputButton::middle, true, 1, 1, 30);
    input_button(InputButton::left, false, 1, 1, 40);
    EXPECT_TRUE(input_buttons_held());
    input_button(InputButton::middle, false, 1, 1, 50);
    EXPECT_FALSE(input_buttons_held());
    input_button(InputButton::left, true, 1, 1, 60);
    input_reset();
    EXPECT_FALSE(input_buttons_held()) << "a window just opened";
}

InputKey key(unsigned long sym) {
    return InputKey{sym, 0, 0};
}

TEST_F(Input, TheMenuKeyAndShiftF10OpenItWithItsFirstEntryLitAndItTakesEveryKey) {
    for (const auto& opening : {std::make_pair(XK_Menu, 0u), std::make_pair(XK_F10, +KEY_SHIFT)}) {
        SCOPED_TRACE(opening.first);
        ASSERT_EQ(input_key(key(opening.first), opening.second, 300, 200), MenuChange::opened);
        EXPECT_EQ(input_key(key(XK_KP_Down), 0, 0, 0), MenuChange::redraw);
        EXPECT_EQ(input_key(key(XK_Up), 0, 0, 0), MenuChange::redraw);
        // Back on the first entry, lit at the opening. The pointer stirring off the menu, as it
        // was, leaves it lit; coming onto another entry, it lights that one.
        EXPECT_EQ(input_pointer_moved(1, 1, 10), MenuChange::none);
        EXPECT_EQ(input_pointer_moved(350, 200 + MenuModel::row_top(2) + 3, 20),
                  MenuChange::redraw);
        EXPECT_EQ(input_key(key('s'), KEY_CTRL, 0, 0), MenuChange::none) << "taken, not saved";
        EXPECT_EQ(input_key(key(XK_Escape), 0, 0, 0), MenuChange::closed);
        EXPECT_FALSE(menu_is_open());
    }
    EXPECT_EQ(input_key(key(XK_F10), 0, 300, 200), MenuChange::none) << "F10 alone";
    EXPECT_EQ(input_key(key(XK_Menu), KEY_CTRL, 300, 200), MenuChange::none);
    EXPECT_FALSE(menu_is_open());
}

// The first opening at a zoom waits for its texts, rendered off the window thread: meanwhile the
// menu is shut and presses are as without it. A right press, or the Menu key, moves it to its
// point; it opens there once they have come.
TEST_F(Input, AMenuWaitingForItsTextsOpensWhereTheLastRightPressOrMenuKeyWas) {
    menu_use_zoom(2); // whose texts are not there yet: only one zoom's are kept
    unsigned presents = headless_presents();
    EXPECT_EQ(input_button(InputButton::right, true, MX, MY, 1000), MenuChange::none);
    EXPECT_FALSE(menu_is_open());
    EXPECT_TRUE(menu_is_pending());
    EXPECT_EQ(input_button(InputButton::right, false, MX, MY, 1010), MenuChange::none);
    EXPECT_EQ(input_button(InputButton::right, true, 200, 150, 1100), MenuChange::none);
    EXPECT_EQ(input_button(InputButton::right, false, 200, 150, 1110), MenuChange::none);
    EXPECT_TRUE(queued_as({WM_RBUTTONDOWN, true, 200, 150})) << "each a report";
    EXPECT_TRUE(queued_as({WM_RBUTTONUP, true, 200, 150}));
    EXPECT_EQ(texts_come(presents), MenuChange::opened);
    EXPECT_TRUE(menu_is_open());
    EXPECT_EQ(menu_image().x, 200);
    EXPECT_EQ(menu_image().y, 150);
    EXPECT_EQ(menu_image().zoom, 2);
    EXPECT_EQ(input_menu_ready(), MenuChange::none) << "opened once";
    input_reset();

    menu_use_zoom(3);
    presents = headless_presents();
    EXPECT_EQ(input_button(InputButton::right, true, MX, MY, 2000), MenuChange::none);
    EXPECT_EQ(input_key(InputKey{XK_Menu, 0, 0}, 0, 300, 60), MenuChange::none) << "taken";
    EXPECT_EQ(texts_come(presents), MenuChange::opened);
    EXPECT_EQ(menu_image().x, 300);
    EXPECT_EQ(input_key(InputKey{XK_Return, 0, 0}, 0, 0, 0), MenuChange::closed)
        << "the first entry lit, as the key opens it";
}

// Anything but a right press or the menu's keys gives a waiting menu up, and goes where it
// would with no menu: the user has gone on, and a menu that came later would take the next
// press. The texts that come then open nothing.
TEST_F(Input, APressEscapeOrTheKeyboardGoingElsewhereGiveAWaitingMenuUp) {
    const struct {
        const char* what;
        int kind; // the report it gives; 0 for none
        MenuChange (*give_up)();
    } cases[] = {
        {"a left press", WM_LBUTTONDOWN,
         [] { return input_button(InputButton::left, true, 20, 30, 3000); }},
        {"a middle press", WM_MBUTTONDOWN,
         [] { return input_button(InputButton::middle, true, 20, 30, 3000); }},
        {"a right press on the frame", 0,
         [] { return input_button(InputButton::right, true, 20, 30, 3000, true); }},
        {"Escape", 0,
         [] {
             return input_key(InputKey{XK_Escape, 0, 0}, 0, 20, 30);
         }},
        {"the keyboard going elsewhere", 0, [] { return input_focus_lost(); }},
    };
    int zoom = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        menu_use_zoom(zoom++); // whose texts are not there yet
        const unsigned presents = headless_presents();
        ASSERT_EQ(input_button(InputButton::right, true, MX, MY, 2000), MenuChange::none);
        ASSERT_EQ(input_button(InputButton::right, false, MX, MY, 2010), MenuChange::none);
        mouse_reset();
        EXPECT_EQ(c.give_up(), MenuChange::none);
        EXPECT_FALSE(menu_is_pending());
        if (c.kind) {
            EXPECT_TRUE(queued_as({c.kind, true, 20, 30})) << "as with no menu";
        }
        EXPECT_EQ(texts_come(presents), MenuChange::none);
        EXPECT_FALSE(menu_is_open());
        input_reset();
    }
}

// The chords on other layouts, as the X11 and Wayland backends give their keys: the symbol of
// the layout in use, then its Shift level, then the first Latin layout's letter (or, where no
// layout types Latin letters, the US layout's at the key's place).
TEST(InputKeys, AChordGoesByTheKeysSymbolItsShiftedDigitOrItsLatinLetter) {
    constexpr unsigned CTRL_SHIFT = KEY_CTRL | KEY_SHIFT;
    const struct {
        const char* layout;
        InputKey key;
        unsigned modifiers;
        KeyAction action;
    } cases[] = {
        {"us: S", {XK_s, XK_S, XK_s}, KEY_CTRL, KeyAction::save_picture},
        {"us: P", {XK_p, XK_P, XK_p}, KEY_CTRL, KeyAction::print_large},
        {"us: 1", {XK_1, XK_exclam, 0}, KEY_CTRL, KeyAction::print_small},
        {"us: 2", {XK_2, XK_at, 0}, KEY_CTRL, KeyAction::print_medium},
        {"us: Shift+1 is !", {XK_1, XK_exclam, 0}, CTRL_SHIFT, KeyAction::none},
        {"us: Shift+S", {XK_s, XK_S, XK_s}, CTRL_SHIFT, KeyAction::none},
        {"fr: & is 1", {XK_ampersand, XK_1, 0}, KEY_CTRL, KeyAction::print_small},
        {"fr: Shift+& is 1", {XK_ampersand, XK_1, 0}, CTRL_SHIFT, KeyAction::print_small},
        {"fr: é is 2", {XK_eacute, XK_2, 0}, KEY_CTRL, KeyAction::print_medium},
        {"fr: Shift+é is 2", {XK_eacute, XK_2, 0}, CTRL_SHIFT, KeyAction::print_medium},
        {"fr: \" is 3", {XK_quotedbl, XK_3, 0}, KEY_CTRL, KeyAction::none},
        {"fr: Alt+&", {XK_ampersand, XK_1, 0}, KEY_CTRL | KEY_ALT, KeyAction::none},
        {"fr: & alone", {XK_ampersand, XK_1, 0}, 0, KeyAction::none},
        {"fr: Shift+& alone", {XK_ampersand, XK_1, 0}, KEY_SHIFT, KeyAction::none},
        {"fr: S", {XK_s, XK_S, XK_s}, KEY_CTRL, KeyAction::save_picture},
        {"fr: Shift+S", {XK_s, XK_S, XK_s}, CTRL_SHIFT, KeyAction::none},
        {"fr: , at us M's place", {XK_comma, XK_question, 0}, KEY_CTRL, KeyAction::none},
        {"ru: Ы is S",
         {XK_Cyrillic_yeru, XK_Cyrillic_YERU, XK_s},
         KEY_CTRL,
         KeyAction::save_picture},
        {"ru: З is P", {XK_Cyrillic_ze, XK_Cyrillic_ZE, XK_p}, KEY_CTRL, KeyAction::print_large},
        {"ru: Shift+Ы", {XK_Cyrillic_yeru, XK_Cyrillic_YERU, XK_s}, CTRL_SHIFT, KeyAction::none},
        {"ru: Ы alone", {XK_Cyrillic_yeru, XK_Cyrillic_YERU, XK_s}, 0, KeyAction::none},
        {"ru: 1", {XK_1, XK_exclam, 0}, KEY_CTRL, KeyAction::print_small},
        {"ru: 2", {XK_2, XK_quotedbl, 0}, KEY_CTRL, KeyAction::print_medium},
        {"ru: Shift+2", {XK_2, XK_quotedbl, 0}, CTRL_SHIFT, KeyAction::none},
        {"ru: Ж, no Latin letter",
         {XK_Cyrillic_zhe, XK_Cyrillic_ZHE, 0},
         KEY_CTRL,
         KeyAction::none},
        {"us+ru in us: S", {XK_s, XK_S, XK_s}, KEY_CTRL, KeyAction::save_picture},
        {"us+ru in ru: Ы is us' S",
         {XK_Cyrillic_yeru, XK_Cyrillic_YERU, XK_s},
         KEY_CTRL,
         KeyAction::save_picture},
        // The layout in use types a Latin letter: it counts, not the first layout's.
        {"us+dvorak in dvorak: O at us' S", {XK_o, XK_O, XK_s}, KEY_CTRL, KeyAction::none},
        {"no symbol", {0, 0, 0}, KEY_CTRL, KeyAction::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(input_key_action(c.key, c.modifiers), c.action) << c.layout;
}

// The one table from keysyms to the menu's keys, which every backend's keys go through: its
// numbers are X11's and xkbcommon's.
TEST(InputKeys, EachKeysymIsTheMenuKeyItNames) {
    const struct {
        unsigned long sym;
        MenuKey key;
    } keys[] = {
        {XK_Up, MenuKey::up},         {XK_KP_Up, MenuKey::up},      {XK_Down, MenuKey::down},
        {XK_KP_Down, MenuKey::down},  {XK_Return, MenuKey::choose}, {XK_KP_Enter, MenuKey::choose},
        {XK_space, MenuKey::choose},  {XK_Escape, MenuKey::close},  {XK_Menu, MenuKey::menu},
        {XK_F10, MenuKey::f10},       {XK_F9, MenuKey::other},      {XK_s, MenuKey::other},
        {XK_KP_Left, MenuKey::other}, {0, MenuKey::other},
    };
    for (const auto& k : keys)
        EXPECT_EQ(menu_key_of_keysym(k.sym), k.key) << std::hex << k.sym;
}

TEST(InputCoord, AWindowPixelRoundsDownToItsPicturePixel) {
    const struct {
        int window, zoom, picture;
    } cases[] = {
        {0, 1, 0},      {639, 1, 639}, {-1, 1, -1}, {5, 2, 2},   {1279, 2, 639},
        {1280, 2, 640}, {-1, 2, -1},   {-2, 2, -1}, {-3, 2, -2}, {-1, 3, -1},
        {8, 3, 2},      {7, 0, 7},     {7, -2, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(input_picture_coord(c.window, c.zoom), c.picture)
            << c.window << " at zoom " << c.zoom;
}

} // namespace
