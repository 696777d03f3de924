// Velmora's icon as the window hands it to panels and window switchers: _NET_WM_ICON's items at
// 16, 32, 48 and 64 pixels, each size as its width, its height and its pixels row by row as
// 0xAARRGGBB (alpha not premultiplied), a long each as Xlib takes 32-bit items. Drawn at build
// time (icon_drawing.h), so that the opening only sends it.
#pragma once
#include <cstddef>

extern const long velmora_icon_items[];
extern const std::size_t velmora_icon_item_count;
