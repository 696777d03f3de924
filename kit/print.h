// Printing the picture through the desktop's printing system (CUPS): one page with the picture
// at the top centre of the printable area, a third, two thirds or the whole of its width wide.
#pragma once

enum class PrintWidth { small, medium, large };

// Prints the picture as the window shows it now: the picture is copied at once, under its lock,
// and the page is made and sent on a thread of the kit's own, one print after another in the
// order asked, so the caller (any thread) goes on at once. Each ask says in one line on stderr
// what became of it: "Picture sent to <destination> (job <n>)" or "Picture not printed:
// <reason>". The printing libraries are loaded at the first print (velmora-print.so), so that a
// run that never prints never loads them.
void ask_for_print(PrintWidth width);
