// A window module whose code still calls the core by name (mouse_report, menu_*, key_report,
// kit_picture, end_early, the desktop's scale): those calls, defined in the module, answered
// through the VelmoraCore table the program hands its entry. The module links no symbol of
// the program.
#pragma once

struct VelmoraCore;

// From the module's entry, before its table is used.
void core_calls_through(const VelmoraCore* core);
