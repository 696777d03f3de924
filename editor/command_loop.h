// The editing phase: the console command loop over the primitive table.
#pragma once

// Opens the window, runs the commands until the finish is confirmed (or the console
// input ends) and returns the number of records used, removed ones included.
int editor_desenho();
