// The window thread's body, started by the opening handshake.
#pragma once
#include <string>

struct Opening;

// Opens the window at (left, top), tells o whether it is shown, and then serves it until the
// process ends; returns only after a failed opening.
void serve_window(Opening* o, int left, int top, const std::string& title, bool close_ends_process);
