// Where the desktop says how much bigger it draws, in the order a user's settings win.
#include "kit/desktop_scale.h"

#include <cstdlib>
#include <cstring>

#include "kit/picture.h"

namespace {

constexpr int MAX_SCALE = 8;

// A whole number from 1 to MAX_SCALE, else 0.
int whole_scale(const char* text) {
    if (!text || *text < '1' || *text > '9') return 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    return *end == '\0' && v >= 1 && v <= MAX_SCALE ? static_cast<int>(v) : 0;
}

// Xft.dpi from the resource string, one "name:\tvalue" a line; 0 when it is not there.
double xft_dpi(const char* resources) {
    const char* name = "Xft.dpi:";
    for (const char* line = resources; line && *line;) {
        if (std::strncmp(line, name, std::strlen(name)) == 0)
            return std::strtod(line + std::strlen(name), nullptr);
        line = std::strchr(line, '\n');
        if (line) ++line;
    }
    return 0;
}

} // namespace

int desktop_scale(const char* xresources) {
    if (const int own = own_scale()) return own;
    if (const int gdk = whole_scale(std::getenv("GDK_SCALE"))) return gdk;
    const double dpi = xft_dpi(xresources);
    const int from_dpi = dpi >= 96 ? static_cast<int>(dpi / 96) : 1;
    return from_dpi > MAX_SCALE ? MAX_SCALE : from_dpi;
}

int fitting_scale(int wanted, int screen_width, int screen_height) {
    int s = wanted;
    while (s > 1 && (PICTURE_W * s > screen_width || PICTURE_H * s > screen_height))
        --s;
    return s;
}

int own_scale() {
    return whole_scale(std::getenv("VELMORA_SCALE"));
}
