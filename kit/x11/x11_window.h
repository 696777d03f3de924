// The window in plain Xlib, wherever an X display answers: opened on the caller's thread, then
// served by a thread of the kit's own. Its backend table, velmora_x11_backend, is declared in
// kit/x11_backend.h for the program's list; nothing else of it is seen outside kit/x11.
#pragma once
