// RandR's requests as the window makes them (kit/x11/x11_randr.h), on a server of the test's
// own beside libXrandr's answers to the same; and an error of RandR's (an output that is gone),
// which neither ends the process nor reaches the program's error handler, while every other
// request's error still does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/x11/x11_randr.h"
#include "tests/support/xserver.h"

#include <X11/Xatom.h> // after gtest: X11 defines None
#include <X11/extensions/Xrandr.h>

namespace {

int errors_seen = 0;
int count_error(Display*, XErrorEvent*) {
    ++errors_seen;
    return 0;
}

// A connection of the test's own to its server, hearing every X error it gets.
class RandrRequests : public ::testing::Test {
  protected:
    void SetUp() override {
        d = XOpenDisplay(x.name().c_str());
        ASSERT_NE(d, nullptr);
        errors_seen = 0;
        before = XSetErrorHandler(count_error);
    }
    void TearDown() override {
        if (d) XCloseDisplay(d);
        XSetErrorHandler(before);
    }

    // A RandR 1.5 monitor, as `xrandr --setmonitor NAME GEOMETRY OUTPUT|none` makes one: over
    // the server's one output, or over none.
    void set_monitor(const char* name, int left, int top, int width, int height, bool primary,
                     bool over_the_output) {
        XRRMonitorInfo* m = XRRAllocateMonitor(d, over_the_output ? 1 : 0);
        if (over_the_output) {
            XRRScreenResources* r = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
            ASSERT_TRUE(r && r->noutput > 0);
            m->outputs[0] = r->outputs[0];
            XRRFreeScreenResources(r);
        }
        m->name = XInternAtom(d, name, False);
        m->primary = primary;
        m->automatic = False;
        m->x = left;
        m->y = top;
        m->width = width;
        m->height = height;
        m->mwidth = width / 4;
        m->mheight = height / 4;
        XRRSetMonitor(d, DefaultRootWindow(d), m);
        XRRFreeMonitors(m);
        XSync(d, False);
    }

    // libXrandr's list, as "WxH+X+Y" and a star for the primary.
    std::vector<std::string> xrandr_monitors() {
        std::vector<std::string> seen;
        int count = 0;
        XRRMonitorInfo* m = XRRGetMonitors(d, DefaultRootWindow(d), True, &count);
        for (int i = 0; m && i < count; ++i)
            seen.push_back(told(m[i].x, m[i].y, m[i].width, m[i].height, m[i].primary));
        if (m) XRRFreeMonitors(m);
        return seen;
    }

    std::vector<std::string> our_monitors() {
        std::vector<X11RandrMonitor> listed;
        EXPECT_TRUE(x11_randr_monitors(d, &listed));
        std::vector<std::string> seen;
        for (const X11RandrMonitor& m : listed)
            seen.push_back(told(m.x, m.y, m.width, m.height, m.primary));
        return seen;
    }

    static std::string told(int left, int top, int width, int height, bool primary) {
        return std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(left) +
               "+" + std::to_string(top) + (primary ? "*" : "");
    }

    XServer x{3840, 1440};
    Display* d = nullptr;
    XErrorHandler before = nullptr;
};

TEST_F(RandrRequests, TheServersOwnMonitorAsLibXrandrHasIt) {
    const std::vector<std::string> expected = xrandr_monitors();
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(our_monitors(), expected);
    EXPECT_EQ(errors_seen, 0);
}

TEST_F(RandrRequests, MonitorsLaidOutAsLibXrandrHasThemInItsOrder) {
    // Each monitor's outputs follow it in the reply: the one over the output comes first.
    set_monitor("left", 0, 416, 1280, 1024, false, true);
    set_monitor("middle", 1280, 0, 1280, 1440, true, false);
    set_monitor("right", 2560, 0, 1280, 720, false, false);
    const std::vector<std::string> expected = xrandr_monitors();
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(our_monitors(), expected);
    EXPECT_EQ(errors_seen, 0);
}

TEST_F(RandrRequests, OutputNamesAsLibXrandrHasThem) {
    std::vector<std::string> expected;
    XRRScreenResources* r = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    ASSERT_NE(r, nullptr);
    for (int i = 0; i < r->noutput; ++i) {
        XRROutputInfo* o = XRRGetOutputInfo(d, r, r->outputs[i]);
        ASSERT_NE(o, nullptr);
        expected.emplace_back(o->name, static_cast<std::size_t>(o->nameLen));
        XRRFreeOutputInfo(o);
    }
    XRRFreeScreenResources(r);
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> names;
    ASSERT_TRUE(x11_randr_output_names(d, &names));
    EXPECT_EQ(names, expected);
}

TEST_F(RandrRequests, AnOutputThatIsGoneIsNoAnswerAndNoErrorWhileOthersErrorsStillCome) {
    std::string name = "as it was";
    EXPECT_FALSE(x11_randr_output_name(d, 0x1ffffff, &name)); // RandR answers BadRROutput
    EXPECT_EQ(name, "as it was");
    EXPECT_EQ(errors_seen, 0);

    // A request of another's that fails as it waits for its reply still reaches the handler.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, 0x1ffffff, XA_WM_NAME, 0, 1, False, AnyPropertyType, &type, &format,
                       &count, &after, &data);
    if (data) XFree(data);
    EXPECT_EQ(errors_seen, 1);

    // And the connection goes on.
    std::vector<std::string> names;
    EXPECT_TRUE(x11_randr_output_names(d, &names));
    EXPECT_FALSE(names.empty());
}

} // namespace
