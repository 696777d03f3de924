// Velmora's icon, drawn by code at any size: a white line, rectangle and circle, as the editor
// draws them, on a dark rounded square. The window shows it to panels and window switchers, and
// the installed PNG files that desktops find by the program's name are made from it.
#pragma once
#include <cstdint>
#include <vector>

// The icon at size x size pixels, row by row from the top, each 0xAARRGGBB with its alpha not
// premultiplied (as _NET_WM_ICON and PNG take it). None for a size below 1 or above 1024.
std::vector<std::uint32_t> icon_pixels(int size);
