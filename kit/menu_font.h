// The picture menu's text, from the font module (kit/font), which is loaded at the first call:
// a run that never opens the menu never loads FreeType and fontconfig.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MenuText {
    int width = 0, height = 0, baseline = 0;
    std::vector<std::uint8_t> coverage; // width * height, 0..255
};

// UTF-8 text at pixel_size as coverage; false with *why when the module or a font cannot be
// had. One thread at a time: the menu's own worker (kit/menu.cpp), never the window thread,
// since the first call may wait seconds on fontconfig.
bool menu_font_text(const char* utf8, int pixel_size, MenuText* text, std::string* why);
