// Velmora's icon, drawn by code at any size: a white line, rectangle and circle, as the editor
// draws them, on a dark rounded square. The build draws it once (icon_tool.cpp): the PNG files
// that are installed, and the window's own copy (icon.h).
#pragma once
#include <cstdint>
#include <vector>

// The icon at size x size pixels, row by row from the top, each 0xAARRGGBB with its alpha not
// premultiplied (as _NET_WM_ICON and PNG take it). None for a size below 1 or above 1024.
std::vector<std::uint32_t> icon_pixels(int size);
