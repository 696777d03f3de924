// The command loop through a scripted console and the headless window.
#include "editor_session.h"
#include "kit/graphics.h"
#include "kit/headless/headless.h"
#include "run/run_globals.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Each test hands the command loop a whole console input and a list of picks, then checks the
// printed transcript, the returned record count, the table and sometimes pixels. The loop works on
// the globals TP, MaxPrim and CorPrim, so these must be set before a run and are read after it.
// The fixture gives each test a zeroed table of 100 records and colour 15; a test that runs
// several cases renews by itself whatever an earlier case could have changed. The window is reset
// at the start of a run, not at its end, so pixels can be read until the next run.
constexpr std::uint32_t WHITE_PIXEL = rgb_of(WHITE);
constexpr std::uint32_t BLACK_PIXEL = rgb_of(BLACK);

// True while a record still holds what calloc gave it. The fields are compared one by one, so
// padding bytes do not matter.
bool zero_record(const t_primitivas& p) {
    return p.tipo == 0 && p.x1 == 0 && p.y1 == 0 && p.x2 == 0 && p.y2 == 0 && p.r == 0 && p.c == 0;
}

class CommandLoop : public ::testing::Test {
  protected:
    // A hundred records are more than the tests that keep this table insert, so none of them meets
    // the full-table refusal. Colour 15 is the number at the end of the expected insertion texts.
    void SetUp() override {
        use_table(100);
        CorPrim = 15;
    }
    // The pointer is cleared after the free because the next SetUp frees TP again through
    // use_table; a stale pointer would be freed twice, while freeing null does nothing.
    void TearDown() override {
        std::free(TP);
        TP = nullptr;
    }
    // One zero record lies beyond the table, so that a write past it shows.
    void use_table(int capacity) {
        // Releases the table before it, so a test can call this once per case. TP must be null or
        // come from calloc here.
        std::free(TP);
        MaxPrim = capacity;
        // With capacity 0 there is still one record to read, so TP[0] is valid even when MaxPrim
        // says there is no room.
        TP = static_cast<t_primitivas*>(std::calloc(capacity + 1, sizeof(t_primitivas)));
    }
    // Checks the picks for every run, so a test need not do so itself: a pick missing from the
    // script or left over fails here. EXPECT is used since ASSERT cannot return from a function
    // that gives back a Session.
    Session run(const std::string& console, const std::vector<Point>& picks = {}) {
        Session s = run_editor(console, picks);
        EXPECT_TRUE(s.pick_faults.empty()) << ::testing::PrintToString(s.pick_faults);
        return s;
    }
};

// One dialogue. The transcript is compared as one exact string, so an extra or missing prompt
// fails the case as surely as a wrong answer.
struct ConsoleCase {
    const char* what;
    std::string console;
    std::string out;
    int colour; // CorPrim afterwards
};

// Dialogues without picks, each ending by a confirmed finish or by the end of the input.
TEST_F(CommandLoop, ConsoleDialogues) {
    // Prompts count the passes of the loop. In "F c 7 F S" the c answers the confirmation and runs
    // as the colour command with no new PROMPT before COLOUR_PROMPT. In "xxxxC 5 F S" the words
    // xxxxC, 5 and F each take one PROMPT; had the C at the end run, a COLOUR_PROMPT would stand
    // between them. In "C 12abc" the number stops at 12 and abc costs one more PROMPT.
    const ConsoleCase cases[] = {
        {"finish at once", "F\nS\n", PROMPT + CONFIRM, 15},
        {"lower-case finish", "f s", PROMPT + CONFIRM, 15},
        {"a long yes", "F Sim", PROMPT + CONFIRM, 15},
        {"no, then finish", "F N F S", PROMPT + CONFIRM + PROMPT + CONFIRM, 15},
        {"an answer c opens the colour prompt in the same pass", "F c 7 F S",
         PROMPT + CONFIRM + COLOUR_PROMPT + colour_chosen(7) + PROMPT + CONFIRM, 7},
        {"an answer F asks no second confirmation", "F F F S", PROMPT + CONFIRM + PROMPT + CONFIRM,
         15},
        {"cor is the colour command", "cor 200 F S",
         PROMPT + COLOUR_PROMPT + colour_chosen(200) + PROMPT + CONFIRM, 200},
        {"unknown commands", "x ? F S", PROMPT + PROMPT + PROMPT + CONFIRM, 15},
        {"colour 0", "C 0 F S", PROMPT + COLOUR_PROMPT + colour_chosen(0) + PROMPT + CONFIRM, 0},
        {"colour 255", "C 255 F S", PROMPT + COLOUR_PROMPT + colour_chosen(255) + PROMPT + CONFIRM,
         255},
        {"colour 256", "C 9 C 256 F S",
         PROMPT + COLOUR_PROMPT + colour_chosen(9) + PROMPT + COLOUR_PROMPT + COLOUR_REFUSED +
             PROMPT + CONFIRM,
         9},
        {"colour -1", "C -1 F S", PROMPT + COLOUR_PROMPT + COLOUR_REFUSED + PROMPT + CONFIRM, 15},
        {"12abc sets 12, abc is the next command", "C 12abc F S",
         PROMPT + COLOUR_PROMPT + colour_chosen(12) + PROMPT + PROMPT + CONFIRM, 12},
        {"a word is refused and read as the next command", "C 9 C word F S",
         PROMPT + COLOUR_PROMPT + colour_chosen(9) + PROMPT + COLOUR_PROMPT + COLOUR_REFUSED +
             PROMPT + PROMPT + CONFIRM,
         9},
        {"a word that is a command runs next", "C cor 3 F S",
         PROMPT + COLOUR_PROMPT + COLOUR_REFUSED + PROMPT + COLOUR_PROMPT + colour_chosen(3) +
             PROMPT + CONFIRM,
         3},
        {"the tail of a long command never runs", "xxxxC 5 F S", PROMPT + PROMPT + PROMPT + CONFIRM,
         15},
        {"the tail of a long answer never runs", "F NnnnC 5 F S",
         PROMPT + CONFIRM + PROMPT + PROMPT + CONFIRM, 15},
        {"end of input at the command prompt", "", PROMPT, 15},
        {"end of input at the confirmation", "F", PROMPT + CONFIRM, 15},
        {"end of input at the colour prompt", "C  \n", PROMPT + COLOUR_PROMPT, 15},
        {"end of input after a colour", "C 3\n", PROMPT + COLOUR_PROMPT + colour_chosen(3) + PROMPT,
         3},
        {"end of input at the type prompt", "I\n", PROMPT + TYPE_PROMPT, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The colour outlives a run, so without this a case expecting 15 would see the number
        // chosen by the case before.
        CorPrim = 15;
        Session s = run(c.console);
        EXPECT_EQ(s.out, c.out);
        // None of these dialogues inserts anything, so the count is 0 whether the loop ends by a
        // confirmed finish or by the end of the input.
        EXPECT_EQ(s.result, 0);
        EXPECT_EQ(CorPrim, c.colour);
        // The table is shared by all the cases here, so a record written by one of them would also
        // fail those after it.
        EXPECT_TRUE(zero_record(TP[0]));
    }
}

// The second pick lies 30 right of and 40 below the first, which makes the radius 50. The first
// removal turns the type into X and leaves the rest, so the second removal finds the same record
// again at the same starting point.
TEST_F(CommandLoop, CircleInsertedThenRemovedTwice) {
    Session s = run("C 4\nI C\nR\nR\nF S\n", {{200, 150}, {230, 190}, {200, 150}, {200, 150}});
    // The insertion prints both picked points, but the removal of a circle prints its centre and
    // radius: 200,150,50. Once the type is X, the record is printed with its two points again.
    EXPECT_EQ(s.out, PROMPT + COLOUR_PROMPT + colour_chosen(4) + PROMPT + TYPE_PROMPT +
                         picks2({200, 150}, {230, 190}) + "Inserido: C 200,150,230,190,4\n" +
                         PROMPT + REMOVE + HINT + echo(1, 200, 150) + "Removido: C 200,150,50,4\n" +
                         PROMPT + REMOVE + HINT + echo(1, 200, 150) +
                         "Removido: X 200,150,230,190,4\n" + PROMPT + CONFIRM);
    // The removed circle is still counted.
    EXPECT_EQ(s.result, 1);
    const t_primitivas& p = TP[0];
    EXPECT_EQ(p.tipo, 'X');
    EXPECT_EQ(p.x1, 200);
    EXPECT_EQ(p.y1, 150);
    EXPECT_EQ(p.x2, 230);
    EXPECT_EQ(p.y2, 190);
    EXPECT_EQ(p.r, 50);
    EXPECT_EQ(p.c, 4);
    // Drawn in red around the centre and still shown after its removal.
    EXPECT_EQ(headless_pixel(250, 150), rgb_of(RED));
    // The point 50 above the centre; the one before it is 50 to the right.
    EXPECT_EQ(headless_pixel(200, 100), rgb_of(RED));
    // The centre stays black, since the circle is an outline.
    EXPECT_EQ(headless_pixel(200, 150), BLACK_PIXEL);
}

// One insertion by its type letter. The pixel lit must lie on the shape even in the cases that
// store nothing, because there it is checked to be black.
struct TypeCase {
    std::string token;
    Point a, b;
    char stored; // 0: nothing stored or drawn
    int r;
    Point lit; // a pixel the shape covers
};

TEST_F(CommandLoop, TypeLetters) {
    const TypeCase cases[] = {
        {"L", {20, 30}, {60, 90}, 'L', 0, {40, 60}},
        {"l", {20, 30}, {60, 90}, 'L', 0, {60, 90}},
        {"R", {20, 30}, {60, 90}, 'R', 0, {20, 90}},
        {"r", {60, 90}, {20, 30}, 'R', 0, {60, 30}}, // picked right to left, kept as picked
        {"C", {100, 100}, {103, 104}, 'C', 5, {105, 100}},
        {"c", {100, 100}, {100, 100}, 'C', 0, {100, 100}}, // the same point twice
        {"Lxxx", {20, 30}, {60, 90}, 'L', 0, {20, 30}},
        {"LxxxI", {20, 30}, {60, 90}, 'L', 0, {20, 30}}, // the tail is no command
        {"x", {20, 30}, {60, 90}, 0, 0, {20, 30}},
        {"?", {20, 30}, {60, 90}, 0, 0, {60, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        // Records of the case before would otherwise spoil the checks for zero records below.
        use_table(100);
        Session s = run("I " + c.token + " F S", {c.a, c.b});
        // Stays empty for an unknown letter, so the next prompt is then expected right after the
        // second echo.
        std::string inserted;
        if (c.stored)
            inserted = std::string("Inserido: ") + c.stored + " " + std::to_string(c.a.x) + "," +
                       std::to_string(c.a.y) + "," + std::to_string(c.b.x) + "," +
                       std::to_string(c.b.y) + ",15\n";
        EXPECT_EQ(s.out, PROMPT + TYPE_PROMPT + picks2(c.a, c.b) + inserted + PROMPT + CONFIRM);
        if (c.stored) {
            EXPECT_EQ(s.result, 1);
            const t_primitivas& p = TP[0];
            EXPECT_EQ(p.tipo, c.stored);
            EXPECT_EQ(p.x1, c.a.x);
            EXPECT_EQ(p.y1, c.a.y);
            EXPECT_EQ(p.x2, c.b.x);
            EXPECT_EQ(p.y2, c.b.y);
            // Lines and rectangles keep radius 0; circles get the distance between the picks.
            EXPECT_EQ(p.r, c.r);
            EXPECT_EQ(p.c, 15);
            EXPECT_EQ(headless_pixel(c.lit.x, c.lit.y), WHITE_PIXEL);
        } else {
            EXPECT_EQ(s.result, 0);
            EXPECT_TRUE(zero_record(TP[0]));
            EXPECT_EQ(headless_pixel(c.lit.x, c.lit.y), BLACK_PIXEL);
        }
        // One insertion must fill one record and no more.
        EXPECT_TRUE(zero_record(TP[1]));
    }
}

// The fraction is cut off, not rounded: (0,0) to (639,479) is about 798.6 and gives 798, and
// (100,100) to (101,101) is about 1.41 and gives 1. The pick at (90,99) shows that the direction
// does not matter.
TEST_F(CommandLoop, RadiusIsTheDistanceTruncated) {
    struct {
        Point a, b;
        int r;
    } cases[] = {
        {{100, 100}, {103, 104}, 5}, {{100, 100}, {101, 101}, 1}, {{100, 100}, {110, 101}, 10},
        {{100, 100}, {90, 99}, 10},  {{0, 0}, {639, 479}, 798},   {{300, 200}, {300, 199}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y);
        // Two cases in a row expect 10, so a radius left in an old table could pass for a new one.
        use_table(1);
        Session s = run("I C F S", {c.a, c.b});
        EXPECT_EQ(s.result, 1);
        EXPECT_EQ(TP[0].r, c.r);
    }
}

TEST_F(CommandLoop, EachPrimitiveInTheColourOfItsInsertion) {
    // A rectangle in black across a dark red line: only its outline covers the line.
    Session s = run("C 200 I L C 0 I R F S", {{100, 100}, {140, 100}, {110, 90}, {130, 110}});
    EXPECT_EQ(s.result, 2);
    // The line keeps 200 although the colour was set to 0 before the rectangle.
    EXPECT_EQ(TP[0].c, 200);
    EXPECT_EQ(TP[1].c, 0);
    EXPECT_EQ(headless_pixel(100, 100), rgb_of(200));
    // Inside the rectangle, which spans x 110 to 130 here, the line shows through because nothing
    // is filled.
    EXPECT_EQ(headless_pixel(120, 100), rgb_of(200));
    // The left and right sides cross the line at x 110 and 130, and the later shape wins there.
    EXPECT_EQ(headless_pixel(110, 100), BLACK_PIXEL);
    EXPECT_EQ(headless_pixel(130, 100), BLACK_PIXEL);
}

// The pick at (10,10) matches records 0 and 2, and each prints its own line, the lower index
// first. The rectangle between them starts at (300,300) and is left alone.
TEST_F(CommandLoop, OneRemovalTakesEveryRecordStartingThereInTableOrder) {
    Session s = run("I L I R I c R F S",
                    {{10, 10}, {50, 60}, {300, 300}, {320, 330}, {10, 10}, {13, 14}, {10, 10}});
    EXPECT_EQ(s.out, PROMPT + TYPE_PROMPT + picks2({10, 10}, {50, 60}) +
                         "Inserido: L 10,10,50,60,15\n" + PROMPT + TYPE_PROMPT +
                         picks2({300, 300}, {320, 330}) + "Inserido: R 300,300,320,330,15\n" +
                         PROMPT + TYPE_PROMPT + picks2({10, 10}, {13, 14}) +
                         "Inserido: C 10,10,13,14,15\n" + PROMPT + REMOVE + HINT + echo(1, 10, 10) +
                         "Removido: L 10,10,50,60,15\n" + "Removido: C 10,10,5,15\n" + PROMPT +
                         CONFIRM);
    EXPECT_EQ(s.result, 3);
    EXPECT_EQ(TP[0].tipo, 'X');
    EXPECT_EQ(TP[0].r, 0);
    EXPECT_EQ(TP[1].tipo, 'R');
    EXPECT_EQ(TP[2].tipo, 'X');
    // The radius survives the removal, as 3 and 4 apart give 5.
    EXPECT_EQ(TP[2].r, 5);
}

// Removal marks a record in its place: the circle stays at index 2 and the count stays 3. The last
// pick, (7,7), matches no start, so its transcript goes from the echo straight to the next prompt.
TEST_F(CommandLoop, RemovedRecordsStillCount) {
    Session s = run("I L I R I C R R F S",
                    {{1, 2}, {3, 4}, {30, 40}, {50, 60}, {100, 100}, {110, 100}, {30, 40}, {7, 7}});
    EXPECT_EQ(s.out, PROMPT + TYPE_PROMPT + picks2({1, 2}, {3, 4}) + "Inserido: L 1,2,3,4,15\n" +
                         PROMPT + TYPE_PROMPT + picks2({30, 40}, {50, 60}) +
                         "Inserido: R 30,40,50,60,15\n" + PROMPT + TYPE_PROMPT +
                         picks2({100, 100}, {110, 100}) + "Inserido: C 100,100,110,100,15\n" +
                         PROMPT + REMOVE + HINT + echo(1, 30, 40) + "Removido: R 30,40,50,60,15\n" +
                         PROMPT + REMOVE + HINT + echo(1, 7, 7) + PROMPT + CONFIRM);
    EXPECT_EQ(s.result, 3);
    EXPECT_EQ(TP[0].tipo, 'L');
    EXPECT_EQ(TP[1].tipo, 'X');
    EXPECT_EQ(TP[1].x2, 50);
    EXPECT_EQ(TP[2].tipo, 'C');
    EXPECT_EQ(TP[2].r, 10);
    // Neither removal appends a record.
    EXPECT_TRUE(zero_record(TP[3]));
}

// At a full table the insert still takes its type answer, then refuses before any pick: the
// answer never runs as the next command, whether typed ahead on the command's line or on its own.
TEST_F(CommandLoop, FullTableTakesTheTypeAnswerThenRefuses) {
    // The transcript of the one insertion that fills a table of capacity 1.
    const std::string line = picks2({1, 2}, {3, 4}) + "Inserido: L 1,2,3,4,15\n";
    // In "I C 7 F S" with no room, C is used up as the type answer, FULL follows, and 7 is an
    // unknown command that costs one more PROMPT. Had C run as a command, COLOUR_PROMPT would
    // appear and the colour would become 7.
    struct {
        const char* what;
        int capacity;
        std::string console;
        std::vector<Point> picks;
        std::string out;
        char first; // TP[0].tipo afterwards
        int colour; // CorPrim afterwards
    } cases[] = {
        {"no room at all", 0, "I L F S", {}, PROMPT + TYPE_PROMPT + FULL + PROMPT + CONFIRM, 0, 15},
        {"R typed ahead on one line is no removal",
         1,
         "I L I R F S",
         {{1, 2}, {3, 4}},
         PROMPT + TYPE_PROMPT + line + PROMPT + TYPE_PROMPT + FULL + PROMPT + CONFIRM,
         'L',
         15},
        {"R on a line of its own is no removal",
         1,
         "I\nL\nI\nR\nF\nS\n",
         {{1, 2}, {3, 4}},
         PROMPT + TYPE_PROMPT + line + PROMPT + TYPE_PROMPT + FULL + PROMPT + CONFIRM,
         'L',
         15},
        {"C is no colour command, and the number after it no colour",
         0,
         "I C 7 F S",
         {},
         PROMPT + TYPE_PROMPT + FULL + PROMPT + PROMPT + CONFIRM,
         0,
         15},
        {"C across lines likewise",
         0,
         "I\nC\n7\nF\nS\n",
         {},
         PROMPT + TYPE_PROMPT + FULL + PROMPT + PROMPT + CONFIRM,
         0,
         15},
        {"F is no finish",
         0,
         "I F C 3 F S",
         {},
         PROMPT + TYPE_PROMPT + FULL + PROMPT + COLOUR_PROMPT + colour_chosen(3) + PROMPT + CONFIRM,
         0,
         3},
        {"the input ends at the type prompt", 0, "I", {}, PROMPT + TYPE_PROMPT, 0, 15},
        {"a removal makes no room",
         1,
         "I L R I L F S",
         {{1, 2}, {3, 4}, {1, 2}},
         PROMPT + TYPE_PROMPT + line + PROMPT + REMOVE + HINT + echo(1, 1, 2) +
             "Removido: L 1,2,3,4,15\n" + PROMPT + TYPE_PROMPT + FULL + PROMPT + CONFIRM,
         'X',
         15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        use_table(c.capacity);
        CorPrim = 15;
        // Picks are scripted for the insertion that succeeds and for the removal; a refused
        // insertion that waited for the mouse would be reported as a pick fault.
        Session s = run(c.console, c.picks);
        EXPECT_EQ(s.out, c.out);
        // Each case either has no room or fills its single record, so the count equals the
        // capacity, also after the removal.
        EXPECT_EQ(s.result, c.capacity);
        EXPECT_EQ(TP[0].tipo, c.first);
        EXPECT_EQ(CorPrim, c.colour);
        // With capacity 0 this is TP[0] itself, the spare record.
        EXPECT_TRUE(zero_record(TP[c.capacity])) << "written past the table";
    }
}

TEST_F(CommandLoop, EndOfInputKeepsWhatWasDone) {
    // An insertion is finished first, then the input stops at a different prompt in each case.
    // That prompt must appear once: the loop ends there instead of asking again.
    struct {
        const char* what;
        std::string console;
        std::string tail; // after the insertion's own transcript
    } cases[] = {
        {"at the command prompt", "I L", PROMPT},
        {"at the confirmation", "I L F", PROMPT + CONFIRM},
        {"at the colour prompt", "I L C", PROMPT + COLOUR_PROMPT},
        {"at the type prompt", "I L I", PROMPT + TYPE_PROMPT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        use_table(100);
        // Two picks are enough for "I L I" too, as its second insertion ends before it asks for a
        // point.
        Session s = run(c.console, {{5, 6}, {7, 8}});
        EXPECT_EQ(s.out, PROMPT + TYPE_PROMPT + picks2({5, 6}, {7, 8}) +
                             "Inserido: L 5,6,7,8,15\n" + c.tail);
        EXPECT_EQ(s.result, 1);
        EXPECT_EQ(TP[0].tipo, 'L');
        // The insertion cut off at its type prompt leaves no half-made record.
        EXPECT_TRUE(zero_record(TP[1]));
    }
}

} // namespace
