// The menu's keys from a key symbol (X11's and xkbcommon's keysyms are the same numbers), by
// the core's one table in kit/input.cpp. For the backends not yet handing keys to input_key.
#pragma once
#include "kit/menu.h"

MenuKey menu_key_of_keysym(unsigned long sym);
