// The editor's layer over the kit for its window and its points.
#pragma once

// Opens the 640 x 480 window titled "Windows BGI" at the screen's top-left corner.
void initgraphics();

// One pick: waits for a fresh left press in the drawing area and yields its position.
void read_mouse(int* x, int* y);
