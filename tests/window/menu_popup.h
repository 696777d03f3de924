// The picture menu's popup as the X server has it, for the window tests.
#pragma once
#include "tests/support/xserver.h"

// The menu's popup: a viewable override-redirect window typed as a popup menu; 0 for none.
Window shown_menu(XServer& x);
