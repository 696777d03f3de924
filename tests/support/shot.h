// Pixels as a test sees them (grabbed from a screen or read from a PNG file), and PNG files
// written and read through libpng.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// 0x00RRGGBB, row by row.
struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// Writes the shot as an 8-bit RGB PNG (for a person to look at); false on failure.
bool save_png(const std::string& path, const Shot& shot);
// Reads a PNG of any kind as 8-bit RGB; false (and *why) when it cannot be decoded.
bool load_png(const std::string& path, Shot* shot, std::string* why);
