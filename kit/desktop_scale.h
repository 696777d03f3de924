// The desktop's integer scale, at which the picture is shown: each picture pixel a square of
// scale x scale device pixels, so that it stays crisp on a HiDPI screen. The core's, for every
// window: the X11 window calls it, the window modules reach it through VelmoraCore.
#pragma once

// From VELMORA_SCALE (1 turns the zoom off), else GDK_SCALE, else the X resources' Xft.dpi
// over 96, rounded down (xresources may be null); 1 where none says more. Values that are not
// whole numbers from 1 to 8 are passed over.
int desktop_scale(const char* xresources);
// The largest scale up to `wanted` at which the zoomed picture fits a screen of that size.
int fitting_scale(int wanted, int screen_width, int screen_height);
// The scale VELMORA_SCALE sets, a whole number from 1 to 8; 0 where it sets none.
int own_scale();
// VELMORA_SCALE=1: the picture is shown pixel for pixel whatever the desktop's scale.
inline bool zoom_turned_off() {
    return own_scale() == 1;
}
