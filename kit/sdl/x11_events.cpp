// The X events of the window that SDL turns into less than they say, read on SDL's own
// connection as SDL_SYSWMEVENT hands them over, and the X errors of a window that is gone.
#include "kit/sdl/x11_events.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "kit/x11/window_x11.h"

namespace {

Window watched = None;     // window thread only, set once
Atom wm_state_atom = None; // _NET_WM_STATE
Atom shaded_state = None;  // WM_STATE, the ICCCM one, which shading and iconifying change

} // namespace

void x11_watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* dpy = info.info.x11.display;
    watched = info.info.x11.window;
    wm_state_atom = XInternAtom(dpy, "_NET_WM_STATE", False);
    shaded_state = XInternAtom(dpy, "WM_STATE", False);
    x11_end_if_destroyed(watched);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

X11Note x11_note(const SDL_SysWMmsg& msg) {
    X11Note note;
    if (msg.subsystem != SDL_SYSWM_X11 || watched == None) return note;
    const XEvent& e = msg.msg.x11.event;
    switch (e.type) {
    case ButtonPress:
    case ButtonRelease:
        if (e.xbutton.window == watched) note = {X11Note::BUTTON, e.xbutton.x, e.xbutton.y};
        break;
    case DestroyNotify:
        if (e.xdestroywindow.window == watched) note.kind = X11Note::DESTROYED;
        break;
    case PropertyNotify:
        if (e.xproperty.window == watched &&
            (e.xproperty.atom == wm_state_atom || e.xproperty.atom == shaded_state))
            note.kind = X11Note::STATE;
        break;
    case MapNotify:
        if (e.xmap.window == watched) note.kind = X11Note::STATE;
        break;
    default:
        break;
    }
    return note;
}
