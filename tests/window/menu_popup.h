// The picture menu's popup as the X server has it, and what a stop with it open must leave, for
// the window tests.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include "tests/support/xserver.h"

// The menu's popup: a viewable override-redirect window typed as a popup menu; 0 for none.
Window shown_menu(XServer& x);
// Another client of that server can take the pointer and the keyboard: nobody holds them.
::testing::AssertionResult others_can_grab(Display* d);
// Until the process's state is (or, with false, is no longer) 'T', stopped; false after five
// seconds.
bool await_stopped(pid_t pid, bool stopped);
