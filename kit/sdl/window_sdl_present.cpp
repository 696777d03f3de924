// A line drawn by a click changes a few hundred pixels; copying and putting the whole 640 x 480
// picture for it would cost a 1.2 MB copy and a full-window put. Only the changed box goes.
#include "kit/sdl/window_sdl_present.h"

#include <SDL.h>

#include <cstring>
#include <mutex>

#include "kit/backend.h"
#include "kit/picture.h"

namespace {

// The box's pixels into the surface; the caller holds the picture's lock and the surface's.
void copy_box(const Picture& p, SDL_Surface* surface, const SDL_Rect& r) {
    auto* base = static_cast<Uint8*>(surface->pixels);
    const int bytes = surface->format->BytesPerPixel;
    const Uint32 format = surface->format->format;
    for (int y = r.y; y < r.y + r.h; ++y) {
        Uint8* row = base + static_cast<std::ptrdiff_t>(y) * surface->pitch +
                     static_cast<std::ptrdiff_t>(r.x) * bytes;
        const auto width = static_cast<std::size_t>(r.w);
        if (!p.drawn_on) // all black: its never-touched pages need not be read in
            std::memset(row, 0, width * static_cast<std::size_t>(bytes));
        else if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888)
            std::memcpy(row, &p.pixels[y][r.x], width * 4);
        else
            SDL_ConvertPixels(r.w, 1, SDL_PIXELFORMAT_RGB888, &p.pixels[y][r.x], PICTURE_W * 4,
                              format, row, surface->pitch);
    }
}

} // namespace

bool present_picture(SDL_Window* window, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return false;
    const int w = surface->w < PICTURE_W ? surface->w : PICTURE_W;
    const int h = surface->h < PICTURE_H ? surface->h : PICTURE_H;
    SDL_Rect r{0, 0, w, h};
    Picture& p = kit_picture();
    {
        std::lock_guard<std::mutex> g(p.lock);
        const PictureBox box = picture_take_changed(p); // a whole present shows it too
        if (!whole) {
            if (!box.any || box.left >= w || box.top >= h) return true;
            r = SDL_Rect{box.left, box.top, SDL_min(box.right, w - 1) - box.left + 1,
                         SDL_min(box.bottom, h - 1) - box.top + 1};
        }
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        copy_box(p, surface, r);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }
    if (whole) return SDL_UpdateWindowSurface(window) == 0;
    return SDL_UpdateWindowSurfaceRects(window, &r, 1) == 0;
}
