// A line drawn by a click changes a few hundred pixels; copying and putting the whole 640 x 480
// picture for it would cost a 1.2 MB copy and a full-window put. Only the changed box goes.
// On a HiDPI desktop the surface is the picture zoomed by a whole number: each pixel is copied
// into a square of device pixels, with nothing blended.
#include "kit/sdl/window_sdl_present.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#include "kit/backend.h"
#include "kit/menu.h"
#include "kit/picture.h"

namespace {

bool native_layout(Uint32 format) {
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// The box's pixels into the surface, each a zoom x zoom square; the caller holds the picture's
// lock and the surface's.
void copy_box(const Picture& p, SDL_Surface* surface, const SDL_Rect& r, int zoom) {
    auto* base = static_cast<Uint8*>(surface->pixels);
    const int bytes = surface->format->BytesPerPixel;
    const Uint32 format = surface->format->format;
    const auto width = static_cast<std::size_t>(r.w) * static_cast<std::size_t>(zoom);
    static Uint32 wide[PICTURE_W * 8]; // one zoomed row; window thread only, zoom <= 8
    for (int y = r.y; y < r.y + r.h; ++y) {
        const Uint32* source = &p.pixels[y][r.x];
        if (zoom > 1 && p.drawn_on) {
            for (int x = 0; x < r.w; ++x)
                for (int k = 0; k < zoom; ++k)
                    wide[x * zoom + k] = p.pixels[y][r.x + x];
            source = wide;
        }
        for (int k = 0; k < zoom; ++k) {
            Uint8* row = base + static_cast<std::ptrdiff_t>(y * zoom + k) * surface->pitch +
                         static_cast<std::ptrdiff_t>(r.x) * zoom * bytes;
            if (!p.drawn_on) // all black: its never-touched pages need not be read in
                std::memset(row, 0, width * static_cast<std::size_t>(bytes));
            else if (native_layout(format))
                std::memcpy(row, source, width * 4);
            else
                SDL_ConvertPixels(static_cast<int>(width), 1, SDL_PIXELFORMAT_RGB888, source,
                                  PICTURE_W * 8 * 4, format, row, surface->pitch);
        }
    }
}

// The picture menu's image over the surface, where it is open (SDL2 has no popup windows): it
// is laid over the surface after the picture, never into the picture. Its box on the surface,
// empty when it is shut; the caller holds the surface's lock.
SDL_Rect lay_menu(SDL_Surface* surface, int zoom) {
    const MenuImage im = menu_image();
    if (!im.pixels || im.zoom != zoom) return SDL_Rect{0, 0, 0, 0};
    SDL_Rect r{im.x * zoom, im.y * zoom, im.width, im.height};
    r.w = SDL_min(r.w, surface->w - r.x);
    r.h = SDL_min(r.h, surface->h - r.y);
    if (r.w <= 0 || r.h <= 0) return SDL_Rect{0, 0, 0, 0};
    const int bytes = surface->format->BytesPerPixel;
    for (int y = 0; y < r.h; ++y) {
        const Uint32* source = im.pixels + static_cast<std::ptrdiff_t>(y) * im.width;
        Uint8* row = static_cast<Uint8*>(surface->pixels) +
                     static_cast<std::ptrdiff_t>(r.y + y) * surface->pitch +
                     static_cast<std::ptrdiff_t>(r.x) * bytes;
        if (native_layout(surface->format->format))
            std::memcpy(row, source, static_cast<std::size_t>(r.w) * 4);
        else
            SDL_ConvertPixels(r.w, 1, SDL_PIXELFORMAT_RGB888, source, im.width * 4,
                              surface->format->format, row, surface->pitch);
    }
    return r;
}

} // namespace

int present_zoom(SDL_Window* window) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return 1;
    return SDL_clamp(SDL_min(surface->w / PICTURE_W, surface->h / PICTURE_H), 1, 8);
}

bool present_picture(SDL_Window* window, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    // The surface is the picture's size times the zoom; one smaller shows what fits.
    const int zoom = present_zoom(window);
    const int w = SDL_min(surface->w / zoom, PICTURE_W);
    const int h = SDL_min(surface->h / zoom, PICTURE_H);
    SDL_Rect r{0, 0, w, h};
    SDL_Rect rects[2];
    int count = 0;
    Picture& p = kit_picture();
    {
        std::lock_guard<std::mutex> g(p.lock);
        const PictureBox box = picture_take_changed(p); // a whole present shows it too
        const bool drawn = whole || (box.any && box.left < w && box.top < h);
        if (!drawn && !menu_is_open()) return true;
        if (!whole && drawn)
            r = SDL_Rect{box.left, box.top, SDL_min(box.right, w - 1) - box.left + 1,
                         SDL_min(box.bottom, h - 1) - box.top + 1};
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        if (drawn) {
            copy_box(p, surface, r, zoom);
            rects[count++] = SDL_Rect{r.x * zoom, r.y * zoom, r.w * zoom, r.h * zoom};
        }
        const SDL_Rect menu = lay_menu(surface, zoom);
        if (menu.w > 0) rects[count++] = menu;
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }
    if (whole) return SDL_UpdateWindowSurface(window) == 0;
    return count == 0 || SDL_UpdateWindowSurfaceRects(window, rects, count) == 0;
}
