#include "kit/x11/x11_scale.h"

#include "kit/desktop_scale.h"
#include "kit/x11/window_x11.h"

int x11_choose_scale(Display* dpy) {
    const int screen = DefaultScreen(dpy);
    // With several monitors joined in one screen, these sizes span them all.
    return fitting_scale(desktop_scale(x11_resources(dpy)), DisplayWidth(dpy, screen),
                         DisplayHeight(dpy, screen));
}
