// What the program hands a window module at its entry (kit/modules.h's VelmoraCore): the core's
// input calls, the picture, the menu's image, the desktop's scale and the early end.
#pragma once

struct VelmoraCore;

// The one table, filled once; it lives as long as the process.
const VelmoraCore* kit_module_core();
