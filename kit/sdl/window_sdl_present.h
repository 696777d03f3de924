// Showing the picture in the SDL window's surface: the whole of it, or only what has changed.
#pragma once

struct SdlWindow;

// Copies the picture into the window surface and presents it: all of it when whole (the window
// was uncovered, shown or its surface made anew), else only the box drawn in since the last
// present, and nothing when nothing was drawn. False when the window has no surface to show.
// The picture menu, while it is open, is laid over the surface's picture and presented with it.
// The menu is told the surface's zoom whenever it changes.
bool present_picture(SdlWindow& w, bool whole);
