// The picture menu's rules without a window: where it opens, which entry a point is on, what
// the keys and the pointer do to it, and which keys are its own while it is shut.
#include <gtest/gtest.h>

#include <string>

#include "kit/backend.h"
#include "kit/headless/headless.h"
#include "kit/keys.h"
#include "kit/menu.h"
#include "kit/picture.h"
#include "tests/support/capture.h"

namespace {

// The tests drive a MenuModel by open, key, press and hover, and read the result from two places:
// the Outcome a call returns (entry chosen, menu closed, redraw needed) and the model's own state
// (open, lit entry, corner, width). Entries are numbered 0 to 3, and -1 stands for none. Expected
// positions are computed from the model's own sizes, so they follow a change of row height or
// padding. The last test leaves the model and calls the functions that handle the program's one
// menu.
constexpr int W = 200; // a width the texts could need
const int H = MenuModel::height();

// At (100,100) the menu has room both ways, so its corner is that very point and the tests can
// write positions as 100 plus an offset into the menu.
MenuModel opened(int lit = -1) {
    MenuModel m;
    m.open(100, 100, W, lit);
    return m;
}

struct Place {
    MenuBounds within; // empty: the picture
    int x, y;          // the point it opens at
    int left, top;     // its corner
    const char* what;
};

TEST(PictureMenuModel, OpensRightOfAndBelowThePointElseFlippedElseShiftedWithinItsBounds) {
    const MenuBounds picture{};
    const Place places[] = {
        {picture, 100, 100, 100, 100, "room both ways"},
        {picture, 0, 0, 0, 0, "the picture's corner"},
        {picture, PICTURE_W - W, 10, PICTURE_W - W, 10, "just fits on the right"},
        {picture, PICTURE_W - W + 1, 10, PICTURE_W - 2 * W + 1, 10, "flipped left"},
        {picture, 10, PICTURE_H - H + 1, 10, PICTURE_H - 2 * H + 1, "flipped up"},
        {picture, PICTURE_W - 1, PICTURE_H - 1, PICTURE_W - 1 - W, PICTURE_H - 1 - H,
         "both flipped"},
        {{0, 0, 0, 480}, 600, 10, 600 - W, 10, "bounds of no width: the picture's"},
        // A monitor that reaches beyond the picture on every side, in picture pixels.
        {{-100, -50, 1024, 768}, 500, 400, 500, 400, "beyond the picture, room both ways"},
        {{-100, -50, 1024, 768}, 900, 700, 900 - W, 700 - H, "flipped at the monitor's corner"},
        {{-100, -50, 1024, 768}, -90, -40, -90, -40, "left of and above the picture"},
        // A monitor that ends inside the picture (the window partly off the screen).
        {{0, 0, 500, 330}, 450, 300, 450 - W, 300 - H, "flipped at an edge inside the picture"},
        {{150, 0, 490, 480}, 160, 10, 160, 10, "the monitor starts inside the picture"},
        // Room on neither side: shifted from the point until it fits.
        {{0, 0, 300, 480}, 150, 10, 300 - W, 10, "shifted left"},
        {{0, 0, 640, 150}, 10, 80, 10, 150 - H, "shifted up"},
        {{20, 0, W - 50, 480}, 60, 10, 20, 10, "wider than its bounds: at their left edge"},
        {{0, 20, 640, H - 50}, 60, 30, 60, 20, "taller than its bounds: at their top edge"},
        {{150, 0, 490, 480}, 100, 10, 150, 10, "a point left of its bounds"},
        {{0, 0, 640, 480}, 700, 500, PICTURE_W - W, PICTURE_H - H, "a point past them"},
    };
    for (const Place& p : places) {
        MenuModel m;
        m.open(p.x, p.y, W, -1, p.within);
        EXPECT_TRUE(m.is_open());
        EXPECT_EQ(m.x(), p.left) << p.what;
        EXPECT_EQ(m.y(), p.top) << p.what;
        EXPECT_EQ(m.lit(), -1) << p.what;
    }
    MenuModel m;
    m.open(20, 60, W, 7);
    EXPECT_EQ(m.lit(), -1) << "an entry that is not there is not lit";
    m.open(20, 20, 5000, 0);
    EXPECT_EQ(m.width(), PICTURE_W) << "wider than the picture";
    EXPECT_EQ(m.x(), 0);
    m.open(20, 20, 10, 0);
    EXPECT_EQ(m.width(), MenuModel::MIN_WIDTH);
}

// Wherever it lies, a point is on an entry by the menu's own place: beyond the picture too.
TEST(PictureMenuModel, BeyondThePictureItsEntriesAreWhereItIs) {
    MenuModel m;
    m.open(700, -200, W, -1, {-100, -300, 1024, 768});
    ASSERT_EQ(m.x(), 700);
    ASSERT_EQ(m.y(), -200);
    EXPECT_EQ(m.entry_at(750, -200 + MenuModel::row_top(2) + 3), 2);
    EXPECT_EQ(m.entry_at(699, -200 + MenuModel::row_top(2) + 3), -1);
    const MenuModel::Outcome o = m.press(750, -200 + MenuModel::row_top(3) + 3, true);
    EXPECT_EQ(o.chosen, 3);
}

TEST(PictureMenuModel, APointIsOnAnEntryOnlyWithinItsRow) {
    const MenuModel m = opened();
    // A row takes its first pixel and not the one after its last: entry 0 covers PAD to PAD + ROW
    // - 1. The gap that follows, before row_top(1), belongs to no entry.
    struct Case {
        int dy, entry;
    } cases[] = {
        {-1, -1}, // above
        {0, -1},  // the top padding
        {MenuModel::PAD - 1, -1},
        {MenuModel::PAD, 0},
        {MenuModel::PAD + MenuModel::ROW - 1, 0},
        {MenuModel::PAD + MenuModel::ROW, -1}, // the separator
        {MenuModel::row_top(1) - 1, -1},
        {MenuModel::row_top(1), 1},
        {MenuModel::row_top(2), 2},
        {MenuModel::row_top(3) + MenuModel::ROW - 1, 3},
        {MenuModel::row_top(3) + MenuModel::ROW, -1}, // the bottom padding
        {H, -1},                                      // below
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.entry_at(150, 100 + c.dy), c.entry) << "row " << c.dy;
    }
    // Sideways the same rule holds: x 100 to 299 is on the menu, 300 is not.
    EXPECT_EQ(m.entry_at(99, 100 + MenuModel::PAD), -1) << "left of it";
    EXPECT_EQ(m.entry_at(100, 100 + MenuModel::PAD), 0);
    EXPECT_EQ(m.entry_at(100 + W - 1, 100 + MenuModel::PAD), 0);
    EXPECT_EQ(m.entry_at(100 + W, 100 + MenuModel::PAD), -1) << "right of it";
}

TEST(PictureMenuModel, TheArrowsGoRoundAndReturnChoosesTheLitEntry) {
    // One key and what it must lead to. The steps of a run share one model, so each starts from
    // the entry the step before left lit.
    struct Step {
        MenuKey key;
        int lit;    // after it
        int chosen; // -1 none
        bool closed;
    };
    // Going round means that down from 3 gives 0 and up from 0 gives 3; from none, down starts at
    // the first entry and up at the last. Return with nothing lit chooses nothing and leaves the
    // menu open.
    const struct {
        int lit_at_opening;
        std::vector<Step> steps;
        const char* what;
    } runs[] = {
        {-1, {{MenuKey::down, 0, -1, false}, {MenuKey::down, 1, -1, false}}, "down from none"},
        {-1, {{MenuKey::up, 3, -1, false}, {MenuKey::up, 2, -1, false}}, "up from none"},
        {3, {{MenuKey::down, 0, -1, false}}, "down from the last"},
        {0, {{MenuKey::up, 3, -1, false}}, "up from the first"},
        {-1, {{MenuKey::choose, -1, -1, false}}, "Return with nothing lit"},
        {0, {{MenuKey::other, 0, -1, false}, {MenuKey::f10, 0, -1, false}}, "other keys"},
        {2, {{MenuKey::choose, 2, 2, true}}, "Return"},
        {1, {{MenuKey::close, 1, -1, true}}, "Escape"},
        {1, {{MenuKey::menu, 1, -1, true}}, "the Menu key again"},
    };
    for (const auto& run : runs) {
        MenuModel m = opened(run.lit_at_opening);
        for (const Step& s : run.steps) {
            const MenuModel::Outcome o = m.key(s.key);
            EXPECT_EQ(o.chosen, s.chosen) << run.what;
            EXPECT_EQ(o.closed, s.closed) << run.what;
            EXPECT_EQ(m.is_open(), !s.closed) << run.what;
            // Which entry is lit matters only while the menu is open, so it is not compared after
            // a closing key.
            if (!s.closed) EXPECT_EQ(m.lit(), s.lit) << run.what;
        }
    }
}

TEST(PictureMenuModel, ALeftPressOnAnEntryChoosesItAndAPressOutsideShutsIt) {
    // Five pixels below the top of entry 2, well inside its row.
    const int row2 = 100 + MenuModel::row_top(2) + 5;
    // Inside the menu only a left press on an entry has an effect; the padding and the separator
    // leave it open. Outside, either kind of press shuts it without a choice, even at points off
    // the picture.
    const struct {
        int x, y;
        bool left;
        bool open_after;
        int chosen;
        const char* what;
    } presses[] = {
        {150, row2, true, false, 2, "left on Print medium"},
        {150, row2, false, true, -1, "another button on an entry"},
        {150, 100 + MenuModel::PAD + MenuModel::ROW + 2, true, true, -1, "on the separator"},
        {150, 101, true, true, -1, "on the padding"},
        {99, row2, true, false, -1, "just left of it"},
        {150, 100 + H, false, false, -1, "just below it, another button"},
        {-30, -30, true, false, -1, "off the picture"},
        {5000, 200, true, false, -1, "far off the picture"},
    };
    for (const auto& p : presses) {
        // Entry 0 is lit at the start, so a chosen 2 proves that the press goes by its position
        // and not by the lit entry.
        MenuModel m = opened(0);
        const MenuModel::Outcome o = m.press(p.x, p.y, p.left);
        EXPECT_EQ(m.is_open(), p.open_after) << p.what;
        EXPECT_EQ(o.closed, !p.open_after) << p.what;
        EXPECT_EQ(o.chosen, p.chosen) << p.what;
    }
}

TEST(PictureMenuModel, HoverLightsTheEntryUnderThePointerAndAShutMenuTakesNothing) {
    MenuModel m = opened();
    // A redraw is asked for only when the lit entry changes: none to 1 here, not within 1, then 1
    // to none, and not from none to none.
    EXPECT_TRUE(m.hover(150, 100 + MenuModel::row_top(1) + 3).redraw);
    EXPECT_EQ(m.lit(), 1);
    EXPECT_FALSE(m.hover(160, 100 + MenuModel::row_top(1) + 8).redraw) << "the same entry";
    EXPECT_TRUE(m.hover(10, 10).redraw) << "off the menu";
    EXPECT_EQ(m.lit(), -1);
    EXPECT_FALSE(m.hover(20, 20).redraw);
    // The pointer lights entry 3, and the up key moves on from there to 2.
    m.hover(150, 100 + MenuModel::row_top(3) + 3);
    m.key(MenuKey::up);
    EXPECT_EQ(m.lit(), 2) << "the keys go on from the lit entry";

    m.close();
    EXPECT_FALSE(m.is_open());
    // These calls would each do something on an open menu; the press, for one, lands on entry 2.
    const MenuModel::Outcome k = m.key(MenuKey::choose);
    const MenuModel::Outcome p = m.press(150, 100 + MenuModel::row_top(2) + 3, true);
    const MenuModel::Outcome h = m.hover(150, 120);
    EXPECT_EQ(k.chosen, -1);
    EXPECT_EQ(p.chosen, -1);
    EXPECT_FALSE(k.closed || p.closed || h.redraw);
}

// The lit entry follows the pointer only when the pointer comes onto another entry or leaves the
// one it was on; a move that keeps it where it was with respect to the entries (on the same one,
// or off every one) changes nothing, so that an entry lit from the keyboard stays lit.
TEST(PictureMenuModel, TheLitEntryFollowsThePointerOnlyOntoAnotherEntryOrOffOne) {
    struct Move {
        int x, y;
        int lit; // after it
        bool redraw;
        const char* what;
    };
    // A point on entry e of a menu whose corner is at (100, 100).
    auto at = [](int e) { return 100 + MenuModel::row_top(e) + 3; };
    const struct {
        int lit_at_opening;
        MenuBounds within;
        int ox, oy; // where it opened (and the pointer was)
        std::vector<Move> moves;
        const char* what;
    } runs[] = {
        {0,
         {},
         100,
         100,
         {{100, 100, 0, false, "to where it opened"},
          {102, 102, 0, false, "within the padding"},
          {10, 10, 0, false, "off the menu, as it was"},
          {150, at(1), 1, true, "onto another entry"},
          {160, at(1) + 2, 1, false, "on the same entry"},
          {150, 101, -1, true, "off the entry"}},
         "opened from the keyboard at its corner"},
        {-1,
         {},
         100,
         100,
         {{100, 100, -1, false, "to where it opened"},
          {150, at(2), 2, true, "onto an entry"},
          {150, at(0), 0, true, "onto another"},
          {500, 400, -1, true, "off the menu"}},
         "opened by the right button"},
        // Shifted up until it fits, it opens with the point on its second entry.
        {0,
         {0, 0, PICTURE_W, 150},
         150,
         100,
         {{150, 100, 0, false, "on the entry it opened on"},
          {160, 101, 0, false, "still on it"},
          {150, 150 - MenuModel::height() + MenuModel::row_top(2) + 3, 2, true, "onto the next"},
          {150, 100, 1, true, "back onto the one it opened on"}},
         "opened from the keyboard over an entry"},
    };
    for (const auto& run : runs) {
        MenuModel m;
        m.open(run.ox, run.oy, W, run.lit_at_opening, run.within);
        for (const Move& mv : run.moves) {
            const MenuModel::Outcome o = m.hover(mv.x, mv.y);
            EXPECT_EQ(m.lit(), mv.lit) << run.what << ": " << mv.what;
            EXPECT_EQ(o.redraw, mv.redraw) << run.what << ": " << mv.what;
        }
    }
}

// Shut, the menu takes the Menu key (with nothing but Shift) and Shift+F10 alone; here the font
// module is not beside the test, so the opening says why on stderr, from the worker that renders
// the texts before the window is asked to present, and the menu stays shut.
TEST(PictureMenuKeys, ShutItTakesOnlyTheMenuKeyAndShiftF10AndWithoutItsFontSaysWhy) {
    std::string why;
    ASSERT_NE(kit_open_listed(0, 0, "t", false, &why), nullptr) << why;
    const struct {
        MenuKey key;
        unsigned modifiers;
        bool taken;
    } keys[] = {
        {MenuKey::menu, 0, true},
        {MenuKey::menu, KEY_SHIFT, true},
        {MenuKey::menu, KEY_CTRL, false},
        {MenuKey::menu, KEY_ALT, false},
        {MenuKey::f10, KEY_SHIFT, true},
        {MenuKey::f10, 0, false},
        {MenuKey::f10, KEY_SHIFT | KEY_CTRL, false},
        {MenuKey::choose, 0, false},
        {MenuKey::close, 0, false},
        {MenuKey::down, KEY_SHIFT, false},
        {MenuKey::other, KEY_SHIFT, false},
    };
    for (const auto& k : keys) {
        CapturedStderr err;
        MenuChange change = MenuChange::redraw;
        const unsigned presents = headless_presents();
        EXPECT_EQ(menu_take_key(k.key, k.modifiers, 100, 100, &change), k.taken)
            << int(k.key) << " with " << k.modifiers;
        EXPECT_EQ(change, MenuChange::none);
        if (k.taken) {
            EXPECT_TRUE(headless_await_present(presents, 10000)) << "no texts tried";
        }
        EXPECT_EQ(menu_ready(), MenuChange::none);
        EXPECT_FALSE(menu_is_open());
        const std::string said = err.take();
        if (k.taken) {
            EXPECT_EQ(
                said.rfind("Picture menu not shown: the font module could not be loaded: ", 0), 0u)
                << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
    EXPECT_EQ(menu_image().pixels, nullptr);
}

} // namespace
