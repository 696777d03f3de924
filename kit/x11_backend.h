// The X11 window's backend table, linked into the program (kit/x11 defines it): the program's
// list of backends takes it from here without seeing any of kit/x11's headers.
#pragma once
#include "kit/backend.h"

extern "C" const VelmoraBackend velmora_x11_backend;
