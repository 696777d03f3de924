// Velmora's graphics kit: one window, one 640 x 480 picture, the pointer and its click queues.
// Every drawing call shows in the window by itself; the window is served by a thread of its own.
#pragma once
#include "kit/report_kinds.h"

// The sixteen standard colour numbers; 16..255 draw as (n, 0, 0).
enum colors {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE
};

// Window
int initwindow(int width, int height, const char* title = "Windows BGI", int left = 0, int top = 0,
               bool dbflag = false, bool closeflag = true); // 0 for the first window, -1 on failure
// Only a 640 x 480 drawing area opens; a failed opening shows an "Error" box first. One window per
// process: a further call returns -1 and the open window stays current. closeflag false: a close
// request is ignored instead of ending the process.

// Drawing (solid, one pixel wide, clipped to the picture)
void setcolor(int color);                                 // colour of the drawing calls that follow
void line(int x1, int y1, int x2, int y2);                // both end points and every pixel between
void rectangle(int left, int top, int right, int bottom); // outline through two corners, any order
void circle(int x, int y, int radius);                    // outline; radius 0 is the centre pixel

// Mouse (kinds outside 512..522 are ignored)
void clearmouseclick(int kind); // drops the queued report of that kind
bool ismouseclick(int kind);    // a report of that kind is queued
int mousex();                   // pointer x, from a signed 16-bit value
int mousey();                   // pointer y, likewise

// Beyond the classic calls: what a pick needs to wait without spinning.
void waitmouseclick(int kind);                 // blocks until a report of that kind is queued;
                                               // no report of another kind wakes it
bool peekmouseclick(int kind, int* x, int* y); // the queued report's position, left queued
