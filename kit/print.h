// Printing the picture through the desktop's printing system, at one of three widths.
#pragma once

enum class PrintWidth { small, medium, large };

// Asks for the picture to be printed at that width; callable from any thread, returns at once.
// One line on stderr says what became of each ask.
void ask_for_print(PrintWidth width);
