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

// Window (one per process, 640 x 480: a further call gets -1; closeflag false ignores a close)
int initwindow(int width, int height, const char* title = "Windows BGI", int left = 0, int top = 0,
               bool dbflag = false, bool closeflag = true); // 0, or "Error" box and -1 on failure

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

// Beyond the classic calls: a pick waits without spinning, woken by its own kind alone
void waitmouseclick(int kind);                 // sleeps until a report of that kind is queued
bool peekmouseclick(int kind, int* x, int* y); // the queued report's position, left queued

// The program's output kept in order with the window: before a drawing call made on this thread
// puts its drawing on the screen itself, it calls before() (holding none of the kit's locks). A
// program with a console flushes it there: what it printed before the drawing is out before the
// drawing shows, with no write of its own when the drawing waits for the frame's end. Null:
// nothing is called.
void kit_call_before_put(void (*before)(void));
