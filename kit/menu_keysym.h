// The menu's keys from a key symbol, for the backends that name keys by keysyms: X11's and
// xkbcommon's keysyms are the same numbers.
#pragma once
#include <X11/keysym.h>

#include "kit/menu.h"

inline MenuKey menu_key_of_keysym(unsigned long sym) {
    switch (sym) {
    case XK_Up:
    case XK_KP_Up:
        return MenuKey::up;
    case XK_Down:
    case XK_KP_Down:
        return MenuKey::down;
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
        return MenuKey::choose;
    case XK_Escape:
        return MenuKey::close;
    case XK_Menu:
        return MenuKey::menu;
    case XK_F10:
        return MenuKey::f10;
    default:
        return MenuKey::other;
    }
}
