// The pointer's image and the icon as the server has them.
#include "window_looks.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/Xfixes.h>

#include <sstream>

#include "tests/support/desktop.h"

std::string told(const CursorLook& c) {
    std::ostringstream s;
    s << c.width << "x" << c.height << " hot " << c.xhot << "," << c.yhot;
    return s.str();
}

CursorLook shown_cursor(Display* d) {
    CursorLook c;
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    if (!image) return c;
    c = {image->width, image->height, image->xhot, image->yhot, {}};
    for (int i = 0; i < image->width * image->height; ++i)
        c.argb.push_back(std::uint32_t(image->pixels[i]));
    XFree(image);
    return c;
}

CursorLook theme_arrow(const char* theme, int size) {
    CursorLook c;
    XcursorImage* image = XcursorLibraryLoadImage("left_ptr", theme, size);
    if (!image) return c;
    c = {int(image->width), int(image->height), int(image->xhot), int(image->yhot), {}};
    c.argb.assign(image->pixels, image->pixels + std::size_t(image->width) * image->height);
    XcursorImageDestroy(image);
    return c;
}

std::vector<long> icon_items(Display* d, Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> items;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), 0, 1L << 20, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && after == 0) {
        const long* v = reinterpret_cast<const long*>(data);
        items.assign(v, v + count);
    }
    if (data) XFree(data);
    return items;
}

bool watch_cursor(Display* d) {
    int event = 0, error = 0;
    if (!XFixesQueryExtension(d, &event, &error)) return false;
    XFixesSelectCursorInput(d, DefaultRootWindow(d), XFixesDisplayCursorNotifyMask);
    return true;
}

::testing::AssertionResult shows_cursor(Display* d, const CursorLook& want,
                                        const CursorLook* before) {
    CursorLook shown;
    if (wait_x(
            d,
            [&] {
                shown = shown_cursor(d);
                return shown == want;
            },
            5000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "shown " << told(shown) << ", not " << told(want)
                                         << (before && shown == *before ? " (as before)" : "");
}

std::vector<long> icon_sizes(const std::vector<long>& items) {
    std::vector<long> sizes;
    std::size_t at = 0;
    while (at + 2 <= items.size() && items[at] > 0 && items[at] == items[at + 1]) {
        const std::size_t end = at + 2 + std::size_t(items[at] * items[at]);
        if (end > items.size()) break; // cut short
        sizes.push_back(items[at]);
        at = end;
    }
    return sizes;
}
