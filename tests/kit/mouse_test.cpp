// Mouse state: the queueing rule, the kinds the kit knows, double clicks, the pointer position.
#include "kit_fixture.h"

namespace {

using MouseTest = KitTest;

TEST_F(MouseTest, OpensWithPositionZeroAndEveryQueueEmpty) {
    EXPECT_EQ(mousex(), 0);
    EXPECT_EQ(mousey(), 0);
    // The kinds are consecutive message numbers, 512 to 522, so counting up from the first to the
    // last visits each queue once.
    for (int kind = WM_MOUSEMOVE; kind <= WM_MOUSEWHEEL; ++kind)
        EXPECT_FALSE(ismouseclick(kind)) << kind;
}

// A second report of a kind replaces the first instead of lining up behind it: after (10, 20) and
// (30, 40) the peek yields (30, 40), and no (10, 20) turns up once that is cleared.
TEST_F(MouseTest, QueueHoldsOnlyTheNewestReportOfItsKind) {
    headless_report(WM_RBUTTONDOWN, 10, 20, 1000);
    headless_report(WM_RBUTTONDOWN, 30, 40, 3000);
    int x = -1, y = -1;
    ASSERT_TRUE(peekmouseclick(WM_RBUTTONDOWN, &x, &y));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_TRUE(ismouseclick(WM_RBUTTONDOWN)) << "peeking removes nothing";
    clearmouseclick(WM_RBUTTONDOWN);
    EXPECT_FALSE(ismouseclick(WM_RBUTTONDOWN)) << "one clear empties the queue";
    EXPECT_FALSE(peekmouseclick(WM_RBUTTONDOWN, &x, &y));
    // The 30 is left from the successful peek above, so callers must test the result before
    // trusting the coordinates.
    EXPECT_EQ(x, 30) << "a failed peek leaves the outputs alone";
}

TEST_F(MouseTest, EachKindHasItsOwnQueue) {
    headless_report(WM_MOUSEMOVE, 5, 6, 100);
    headless_report(WM_MBUTTONDOWN, 7, 8, 200);
    headless_report(WM_MBUTTONUP, 9, 10, 300);
    headless_report(WM_MOUSEWHEEL, 11, 12, 400);
    // Clearing a kind in the middle of the range shows that its neighbours on both sides keep
    // their reports.
    clearmouseclick(WM_MBUTTONDOWN);
    EXPECT_TRUE(ismouseclick(WM_MOUSEMOVE));
    EXPECT_FALSE(ismouseclick(WM_MBUTTONDOWN));
    EXPECT_TRUE(ismouseclick(WM_MBUTTONUP));
    EXPECT_TRUE(ismouseclick(WM_MOUSEWHEEL));
    EXPECT_FALSE(ismouseclick(WM_LBUTTONDOWN));
    int x = 0, y = 0;
    ASSERT_TRUE(peekmouseclick(WM_MOUSEMOVE, &x, &y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(5, 6));
}

TEST_F(MouseTest, KindsOutsideTheRangeAreIgnored) {
    // 511 and 523 sit just outside the range 512 to 522, where an off-by-one in a bounds check
    // would show; the others are far out on either side.
    for (int kind : {511, 523, 0, -1, 100000}) {
        headless_report(kind, 50, 60, 100);
        clearmouseclick(kind);
        EXPECT_FALSE(ismouseclick(kind)) << kind;
        int x = -7;
        // The -7 is a marker that a failed peek must not overwrite, and the null y shows that such
        // a peek does not write through that pointer either.
        EXPECT_FALSE(peekmouseclick(kind, &x, nullptr)) << kind;
        EXPECT_EQ(x, -7);
    }
    EXPECT_EQ(mousex(), 0) << "a report of an unknown kind moves nothing";
}

TEST_F(MouseTest, PositionFollowsReportsAndStaysWhenThePointerLeaves) {
    headless_report(WM_MOUSEMOVE, 639, 479, 10);
    EXPECT_EQ(std::make_pair(mousex(), mousey()), std::make_pair(639, 479));
    headless_report(WM_MOUSEMOVE, 120, 7, 20);
    EXPECT_EQ(std::make_pair(mousex(), mousey()), std::make_pair(120, 7));
    // Beyond the drawing area nothing is reported: the last place inside it stays.
    for (auto [x, y] : {std::pair{-1, 7}, {640, 7}, {120, -1}, {120, 480}, {70000, 70000}}) {
        // The window is 640 by 480, so the last place inside is (639, 479). The first four points
        // each cross one edge by a single pixel, and the fifth is far beyond two of them.
        headless_report(WM_MOUSEMOVE, x, y, 30);
        headless_report(WM_LBUTTONDOWN, x, y, 40);
    }
    EXPECT_EQ(std::make_pair(mousex(), mousey()), std::make_pair(120, 7));
    // A press outside is not queued either; it is dropped whole, not just kept from moving the
    // pointer.
    EXPECT_FALSE(ismouseclick(WM_LBUTTONDOWN));
}

TEST_F(MouseTest, EveryReportMovesThePointerWhateverItsKind) {
    headless_report(WM_RBUTTONUP, 300, 200, 10);
    EXPECT_EQ(std::make_pair(mousex(), mousey()), std::make_pair(300, 200));
    headless_report(WM_MOUSEWHEEL, 1, 2, 20);
    EXPECT_EQ(std::make_pair(mousex(), mousey()), std::make_pair(1, 2));
}

// Reports come in the order the window system sent them, from the one connection: each gives
// the place, whatever its time says (the clock may wrap, or a server stamp it oddly), and its
// point goes into its queue.
TEST_F(MouseTest, EachReportGivesThePlaceInTheOrderHandedIn) {
    struct Case {
        unsigned move_time, press_time;
    };
    for (Case c : {Case{200, 100}, Case{200, 200}, Case{200, 300}, Case{5, 0xFFFFFFF0u},
                   Case{0xFFFFFFF0u, 5}}) {
        headless_report(WM_MOUSEMOVE, 400, 300, c.move_time);
        EXPECT_EQ(std::make_pair(mousex(), mousey()), std::make_pair(400, 300));
        headless_report(WM_LBUTTONDOWN, 10, 20, c.press_time);
        int x = -1, y = -1;
        ASSERT_TRUE(peekmouseclick(WM_LBUTTONDOWN, &x, &y));
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 20)) << c.press_time;
        EXPECT_EQ(std::make_pair(mousex(), mousey()), std::make_pair(10, 20))
            << "move at " << c.move_time << ", press at " << c.press_time;
        headless_reset(); // each case on a window just opened
        ASSERT_EQ(initwindow(640, 480), 0);
    }
}

// One left press, its release, then a second press: what does the second become?
struct SecondPress {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    unsigned after_ms; // time from the first press to the second
    int dx, dy;        // offset of the second press from the first
    bool released;     // the first press was released before the second
    // The kind the second press must be queued as; the test also checks that the other of the two
    // kinds stays empty.
    int expected;
};

class DoubleClickTest : public KitTest, public ::testing::WithParamInterface<SecondPress> {};

// The same rule where the window system's 32-bit millisecond clock wraps between the presses.
TEST_P(DoubleClickTest, SecondPress) {
    const SecondPress& c = GetParam();
    // From the second start the sum t0 + after_ms overflows, which is well defined for unsigned:
    // 200 ms later the clock reads 99. Offsets of 100 ms or less stay just short of the wrap.
    for (const unsigned t0 : {5000u, 0xFFFFFFFFu - 100}) {
        SCOPED_TRACE(t0);
        headless_reset();
        ASSERT_EQ(initwindow(640, 480), 0);
        headless_report(WM_LBUTTONDOWN, 100, 100, t0);
        // In the case SamePlace the second press is stamped t0, one millisecond before this
        // release, and still pairs: the time limit runs from press to press.
        if (c.released) headless_report(WM_LBUTTONUP, 100, 100, t0 + 1);
        // Empties the queue of the first press, so that whatever is found below can only come from
        // the second.
        clearmouseclick(WM_LBUTTONDOWN);
        headless_report(WM_LBUTTONDOWN, 100 + c.dx, 100 + c.dy, t0 + c.after_ms);
        EXPECT_EQ(ismouseclick(WM_LBUTTONDOWN), c.expected == WM_LBUTTONDOWN);
        EXPECT_EQ(ismouseclick(WM_LBUTTONDBLCLK), c.expected == WM_LBUTTONDBLCLK);
        EXPECT_EQ(std::make_pair(mousex(), mousey()), std::make_pair(100 + c.dx, 100 + c.dy));
    }
}

// Both limits are inclusive: 500 ms pairs and 501 does not, 2 pixels pair and 3 do not. The
// distance is taken on each axis by itself, since (-2, 2) pairs although it is about 2.8 pixels
// away in a straight line.
INSTANTIATE_TEST_SUITE_P(
    Rule, DoubleClickTest,
    ::testing::Values(SecondPress{"QuickAndClose", 200, 1, -1, true, WM_LBUTTONDBLCLK},
                      SecondPress{"SamePlace", 0, 0, 0, true, WM_LBUTTONDBLCLK},
                      SecondPress{"AtTheTimeLimit", 500, 0, 0, true, WM_LBUTTONDBLCLK},
                      SecondPress{"AtTheDistanceLimit", 100, -2, 2, true, WM_LBUTTONDBLCLK},
                      SecondPress{"Late", 501, 0, 0, true, WM_LBUTTONDOWN},
                      SecondPress{"FarInX", 100, 3, 0, true, WM_LBUTTONDOWN},
                      SecondPress{"FarInY", 100, 0, -3, true, WM_LBUTTONDOWN},
                      SecondPress{"NotReleased", 100, 0, 0, false, WM_LBUTTONDOWN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MouseTest, PressAfterADoubleClickIsAPlainPress) {
    headless_report(WM_LBUTTONDOWN, 10, 10, 1000);
    headless_report(WM_LBUTTONUP, 10, 10, 1050);
    headless_report(WM_LBUTTONDOWN, 10, 10, 1100);
    headless_report(WM_LBUTTONUP, 10, 10, 1150);
    ASSERT_TRUE(ismouseclick(WM_LBUTTONDBLCLK));
    // Both queues hold something here, the press of 1000 and the double click of 1100, and either
    // would blur the checks on the press at 1200.
    clearmouseclick(WM_LBUTTONDOWN);
    clearmouseclick(WM_LBUTTONDBLCLK);
    // Only 100 ms after the double click and at the same point, yet plain: a press that completed
    // a pair does not start another.
    headless_report(WM_LBUTTONDOWN, 10, 10, 1200);
    EXPECT_TRUE(ismouseclick(WM_LBUTTONDOWN));
    EXPECT_FALSE(ismouseclick(WM_LBUTTONDBLCLK));
    // ...and that plain press can itself start the next double click.
    headless_report(WM_LBUTTONUP, 10, 10, 1250);
    // 100 ms and one pixel on each axis from the plain press at 1200, so well within both limits.
    headless_report(WM_LBUTTONDOWN, 11, 9, 1300);
    EXPECT_TRUE(ismouseclick(WM_LBUTTONDBLCLK));
}

TEST_F(MouseTest, DoubleClickLeavesTheLeftPressQueueAlone) {
    headless_report(WM_LBUTTONDOWN, 10, 10, 1000);
    headless_report(WM_LBUTTONUP, 10, 10, 1050);
    // Two pixels off is still a double click, and the differing x tells which press each queue
    // holds. Had the second press gone into both queues, the peek below would yield 12.
    headless_report(WM_LBUTTONDOWN, 12, 10, 1100);
    int x = 0, y = 0;
    ASSERT_TRUE(peekmouseclick(WM_LBUTTONDOWN, &x, &y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(10, 10));
    ASSERT_TRUE(peekmouseclick(WM_LBUTTONDBLCLK, &x, &y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(12, 10));
}

TEST_F(MouseTest, OtherButtonBetweenTwoLeftPressesBreaksThePair) {
    headless_report(WM_LBUTTONDOWN, 10, 10, 1000);
    headless_report(WM_LBUTTONUP, 10, 10, 1010);
    // Without this right click the left presses, 40 ms apart on one spot, would make a double
    // click.
    headless_report(WM_RBUTTONDOWN, 10, 10, 1020);
    headless_report(WM_RBUTTONUP, 10, 10, 1030);
    headless_report(WM_LBUTTONDOWN, 10, 10, 1040);
    EXPECT_FALSE(ismouseclick(WM_LBUTTONDBLCLK));
}

TEST_F(MouseTest, ClockRunningBackwardsIsNoDoubleClick) {
    headless_report(WM_LBUTTONDOWN, 10, 10, 1000);
    headless_report(WM_LBUTTONUP, 10, 10, 1010);
    // The difference 900 - 1000 is 4294967196 as an unsigned number, far over the limit; taken as
    // signed, -100 would slip through a bare test for at most 500.
    headless_report(WM_LBUTTONDOWN, 10, 10, 900);
    EXPECT_FALSE(ismouseclick(WM_LBUTTONDBLCLK));
}

TEST_F(MouseTest, OpeningStartsFromAFreshState) {
    headless_report(WM_LBUTTONDOWN, 10, 10, 1000);
    headless_reset();
    ASSERT_EQ(initwindow(640, 480), 0);
    EXPECT_FALSE(ismouseclick(WM_LBUTTONDOWN));
    EXPECT_EQ(mousex(), 0);
    // The release and the press 20 ms after the old one supply all that a double click needs,
    // except a first press remembered from before the reset.
    headless_report(WM_LBUTTONUP, 10, 10, 1010);
    headless_report(WM_LBUTTONDOWN, 10, 10, 1020);
    EXPECT_FALSE(ismouseclick(WM_LBUTTONDBLCLK)) << "no press from before the opening pairs";
}

} // namespace
