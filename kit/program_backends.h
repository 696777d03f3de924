// The program's window systems, in the order initwindow tries them: the X11 window, then the
// kit's own Wayland window, then SDL's. The run driver hands them to the kit before anything
// opens.
#pragma once
#include <stddef.h>

struct VelmoraBackend;

const VelmoraBackend* const* program_backends(size_t* count);
void use_program_backends(); // kit_use_backends with the list above
