// What the desktop shows of the window besides its picture, as a test reads it from the server:
// the pointer's image (XFixes) beside libXcursor's own of a theme, and the window's icon.
#pragma once
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

// A cursor's image as the server shows it: size, hot spot and ARGB pixels.
struct CursorLook {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<std::uint32_t> argb;
    bool operator==(const CursorLook&) const = default;
};

std::string told(const CursorLook& c); // its size and hot spot, in words
// The image shown now where the pointer is.
CursorLook shown_cursor(Display* d);
// libXcursor's own left_ptr of a theme, at the size it picks for the size asked.
CursorLook theme_arrow(const char* theme, int size);
// The server tells this connection of each change of the image shown (XFixes' CursorNotify);
// false without XFixes.
bool watch_cursor(Display* d);
// Until the image shown is want (a few seconds at the most), each change told awaited; a failure
// says whether the image shown is still `before`, where one is given.
::testing::AssertionResult shows_cursor(Display* d, const CursorLook& want,
                                        const CursorLook* before = nullptr);
// _NET_WM_ICON's items: each size as width, height and its pixels; none when unset.
std::vector<long> icon_items(Display* d, Window w);
// The icons' sizes in those items, square ones, as far as they are whole.
std::vector<long> icon_sizes(const std::vector<long>& items);
