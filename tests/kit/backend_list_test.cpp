// The backend list with stand-in backends: tried in order, the first that opens serves, one that
// cannot serve here is passed over without a word, each failure's words are joined in order for
// the error box; the one that opened is shown the picture's changes; the error box is the first
// backend's that has one and can serve, else standard error; the program's call before a put.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kit/backend.h"
#include "kit/graphics.h"
#include "tests/support/capture.h"

namespace {

constexpr int STANDS = 4;

// What a stand-in does, and what was asked of it.
struct StandIn {
    bool serves = true;    // can_serve's answer
    int answer = 0;        // open's: 1 shown, else a failure
    std::string words;     // open's words when it fails
    bool has_box = false;  // an error_box in its table
    bool box_known = true; // false: the box is taken away at can_serve, as a module's may be
    int looks = 0, opens_tried = 0, presents = 0;
    std::vector<std::string> boxes;
    int left = 0, top = 0, close_ends_process = -1;
    std::string title;
};
StandIn stand[STANDS];
VelmoraBackend table[STANDS];
std::vector<const VelmoraBackend*> listed; // the list handed to the core

template <int N> int can_serve() {
    ++stand[N].looks;
    if (!stand[N].box_known) table[N].error_box = nullptr;
    return stand[N].serves ? 1 : 0;
}

template <int N>
int open(int left, int top, const char* title, int close_ends_process, char* why, size_t size) {
    StandIn& s = stand[N];
    ++s.opens_tried;
    s.left = left;
    s.top = top;
    s.title = title;
    s.close_ends_process = close_ends_process;
    if (s.answer != 1) std::strncpy(why, s.words.c_str(), size); // at most the buffer, unended
    return s.answer;
}

template <int N> void present() {
    ++stand[N].presents;
}

template <int N> void error_box(const char* title, const char* text) {
    stand[N].boxes.push_back(std::string(title) + ": " + text);
}

template <int N> VelmoraBackend make(const char* name) {
    return {name, can_serve<N>, open<N>, present<N>, stand[N].has_box ? error_box<N> : nullptr};
}

const char* const NAMES[STANDS] = {"A", "B", "C", "D"};

// The stand-ins as set, in the list, in their order.
std::vector<const VelmoraBackend*> make_list(int count) {
    table[0] = make<0>(NAMES[0]);
    table[1] = make<1>(NAMES[1]);
    table[2] = make<2>(NAMES[2]);
    table[3] = make<3>(NAMES[3]);
    std::vector<const VelmoraBackend*> list;
    for (int i = 0; i < count; ++i)
        list.push_back(&table[i]);
    return list;
}

StandIn fails(const char* words) {
    StandIn s;
    s.words = words;
    return s;
}
StandIn opens() {
    StandIn s;
    s.answer = 1;
    return s;
}
StandIn fails_badly(const char* words) {
    StandIn s = fails(words);
    s.answer = -1;
    return s;
}
StandIn absent() {
    StandIn s;
    s.serves = false;
    return s;
}

struct OpenCase {
    const char* name;
    std::vector<StandIn> stands;
    int serving; // the index that opened, -1 for none
    std::string why;
    std::vector<int> opens_tried;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class BackendsOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(BackendsOpen, TriesInOrderAndJoinsTheFailures) {
    const OpenCase& c = GetParam();
    for (std::size_t i = 0; i < c.stands.size(); ++i)
        stand[i] = c.stands[i];
    const auto list = make_list(int(c.stands.size()));
    std::string why = "left over from before";
    const VelmoraBackend* b = backends_open(list.data(), list.size(), 10, 20, "Title", true, &why);
    EXPECT_EQ(b, c.serving < 0 ? nullptr : list[std::size_t(c.serving)]);
    EXPECT_EQ(why, c.why);
    for (std::size_t i = 0; i < c.stands.size(); ++i) {
        SCOPED_TRACE(NAMES[i]);
        EXPECT_EQ(stand[i].opens_tried, c.opens_tried[i]);
        if (stand[i].opens_tried == 0) continue;
        EXPECT_EQ(stand[i].left, 10);
        EXPECT_EQ(stand[i].top, 20);
        EXPECT_EQ(stand[i].title, "Title");
        EXPECT_EQ(stand[i].close_ends_process, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackendsOpen,
    ::testing::Values(
        OpenCase{"TheFirstThatOpensServes", {opens(), opens()}, 0, "", {1, 0}},
        OpenCase{"OneThatCannotServeIsPassedOverWithoutAWord",
                 {absent(), fails("No display."), opens()},
                 2,
                 "",
                 {0, 1, 1}},
        OpenCase{"EachFailureIsToldInOrder",
                 {fails("No X display answers"), absent(), fails("it said no."), fails("")},
                 -1,
                 "A: No X display answers. C: it said no. D: the window could not be opened.",
                 {1, 0, 1, 1}},
        OpenCase{"AnyAnswerButOneIsAFailure",
                 {fails_badly("No thread."), fails("No display.")},
                 -1,
                 "A: No thread. B: No display.",
                 {1, 1}},
        OpenCase{"NoneThatCanServe",
                 {absent(), absent()},
                 -1,
                 "No window system is at hand here (A, B).",
                 {0, 0}},
        OpenCase{"WordsThatFillTheWholeBuffer",
                 {fails(std::string(3000, 'x').c_str())},
                 -1,
                 "A: " + std::string(1023, 'x') + ".",
                 {1}},
        OpenCase{"AnEmptyList", {}, -1, "No window system is at hand here (no backend).", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Drawing before any opening shows nothing; after one, only the backend that opened is shown.
TEST(BackendPictureChanged, GoesToTheBackendThatOpenedAlone) {
    stand[0] = fails("no.");
    stand[1] = opens();
    stand[2] = opens();
    const auto list = make_list(3);
    backend_picture_changed();
    std::string why;
    ASSERT_EQ(backends_open(list.data(), list.size(), 0, 0, "t", false, &why), list[1]) << why;
    EXPECT_EQ(stand[1].close_ends_process, 0);
    backend_picture_changed();
    backend_picture_changed();
    EXPECT_EQ(stand[0].presents, 0);
    EXPECT_EQ(stand[1].presents, 2);
    EXPECT_EQ(stand[2].presents, 0);
}

// The first backend with a box that can serve shows it; one that can serve but has no box, or
// has one and cannot serve, is passed over; one whose box goes at its look (a module that has
// none) too.
TEST(BackendErrorBox, TheFirstBackendWithABoxThatCanServeShowsIt) {
    stand[0].has_box = false;
    stand[1].has_box = true;
    stand[1].serves = false;
    stand[2].has_box = true;
    stand[2].box_known = false;
    stand[3].has_box = true;
    listed = make_list(4);
    kit_use_backends(listed.data(), listed.size());
    CapturedStderr err;
    backend_error_box("Error", "it went wrong");
    EXPECT_EQ(err.take(), "");
    EXPECT_EQ(stand[0].looks, 0) << "no box: no need to look";
    EXPECT_TRUE(stand[1].boxes.empty());
    EXPECT_TRUE(stand[2].boxes.empty());
    EXPECT_EQ(stand[2].looks, 1);
    EXPECT_EQ(stand[3].boxes, std::vector<std::string>{"Error: it went wrong"});
}

TEST(BackendErrorBox, WithoutABoxTheWordsGoToStandardError) {
    stand[0].has_box = false;
    stand[1].has_box = true;
    stand[1].serves = false;
    listed = make_list(2);
    kit_use_backends(listed.data(), listed.size());
    CapturedStderr err;
    backend_error_box("Error", "no window");
    EXPECT_EQ(err.take(), "Error: no window\n");
    EXPECT_TRUE(stand[1].boxes.empty());
}

// The program's call before a drawing call's own put is made on the thread that asked for it,
// each time, and never on another thread (the menu's worker asks the window to look at its texts
// too, and must not flush the program's console); taken back, nothing is called.
TEST(BeforePut, CalledOnTheThreadThatAskedForItAlone) {
    static std::atomic<int> calls{0};
    kit_call_before_put([] { ++calls; });
    kit_before_put();
    kit_before_put();
    EXPECT_EQ(calls.load(), 2);
    std::thread other(kit_before_put);
    other.join();
    EXPECT_EQ(calls.load(), 2);
    kit_call_before_put(nullptr);
    kit_before_put();
    EXPECT_EQ(calls.load(), 2);
}

} // namespace
