// The picture menu's popup as the X server has it, and what a stop with it open must leave, for
// the window tests.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include "tests/support/xserver.h"

// The menu's popup: a viewable override-redirect window typed as a popup menu; 0 for none.
Window shown_menu(XServer& x);
// The editor's job (its process group) stopped by sig while its menu is open, then continued:
// the menu holds the pointer and the keyboard before; while the job is stopped another client
// can take both and no menu shows; continued, the job goes on with no menu shown.
::testing::AssertionResult stop_lets_go(Display* d, pid_t group, int sig);
