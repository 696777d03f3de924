// A line drawn by a click changes a few hundred pixels; copying and putting the whole 640 x 480
// picture for it would cost a 1.2 MB copy and a full-window put. Only the changed box goes.
// On a HiDPI desktop the surface is the picture zoomed by a whole number: each pixel is copied
// into a square of device pixels, with nothing blended.
#include "kit/sdl/window_sdl_present.h"

#include <cstring>

#include "kit/modules.h"
#include "kit/picture.h"
#include "kit/sdl/window_sdl.h"

namespace {

bool native_layout(Uint32 format) {
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// Surface pixels per picture pixel, each way.
int zoom_of(const SDL_Surface* surface) {
    return SDL_clamp(SDL_min(surface->w / PICTURE_W, surface->h / PICTURE_H), 1, 8);
}

// The box's pixels (rows of PICTURE_W) into the surface, each a zoom x zoom square; black where
// nothing was ever drawn, whose never-touched pages need not be read in. The caller holds the
// picture's lock and the surface's.
void copy_box(SdlWindow& w, const std::uint32_t* pixels, SDL_Surface* surface, const SDL_Rect& r,
              int zoom) {
    const bool drawn_on = w.drawn_on;
    Uint32* wide = w.zoomed_row;
    auto* base = static_cast<Uint8*>(surface->pixels);
    const int bytes = surface->format->BytesPerPixel;
    const Uint32 format = surface->format->format;
    const auto width = static_cast<std::size_t>(r.w) * static_cast<std::size_t>(zoom);
    for (int y = r.y; y < r.y + r.h; ++y) {
        const Uint32* source = pixels + static_cast<std::ptrdiff_t>(y) * PICTURE_W + r.x;
        if (zoom > 1 && drawn_on) {
            for (int x = 0; x < r.w; ++x)
                for (int k = 0; k < zoom; ++k)
                    wide[x * zoom + k] = source[x];
            source = wide;
        }
        for (int k = 0; k < zoom; ++k) {
            Uint8* row = base + static_cast<std::ptrdiff_t>(y * zoom + k) * surface->pitch +
                         static_cast<std::ptrdiff_t>(r.x) * zoom * bytes;
            if (!drawn_on)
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
SDL_Rect lay_menu(SDL_Surface* surface, const VelmoraMenuImage& im, int zoom) {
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

// One present's work under the picture's lock.
struct Paint {
    SdlWindow* w;
    SDL_Surface* surface;
    int zoom;
    bool whole;
    VelmoraMenuImage menu;
    SDL_Rect rects[2];
    int count = 0;
    bool shown = true; // false: the surface could not be locked
};

void paint(void* context, const std::uint32_t* pixels, VelmoraBox box) {
    Paint& p = *static_cast<Paint*>(context);
    SDL_Surface* surface = p.surface;
    if (box.any) p.w->drawn_on = true;
    // The surface is the picture's size times the zoom; one smaller shows what fits.
    const int w = SDL_min(surface->w / p.zoom, PICTURE_W);
    const int h = SDL_min(surface->h / p.zoom, PICTURE_H);
    SDL_Rect r{0, 0, w, h};
    const bool drawn = p.whole || (box.any && box.left < w && box.top < h); // a whole shows it
    if (!drawn && !p.menu.pixels) return;
    if (!p.whole && drawn)
        r = SDL_Rect{box.left, box.top, SDL_min(box.right, w - 1) - box.left + 1,
                     SDL_min(box.bottom, h - 1) - box.top + 1};
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        p.shown = false;
        return;
    }
    if (drawn) {
        copy_box(*p.w, pixels, surface, r, p.zoom);
        p.rects[p.count++] = SDL_Rect{r.x * p.zoom, r.y * p.zoom, r.w * p.zoom, r.h * p.zoom};
    }
    const SDL_Rect menu = lay_menu(surface, p.menu, p.zoom);
    if (menu.w > 0) p.rects[p.count++] = menu;
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

} // namespace

bool present_picture(SdlWindow& w, bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(w.window);
    if (!surface) return false;
    const int zoom = zoom_of(surface);
    if (zoom != w.zoom) {
        w.zoom = zoom;
        w.core->menu_use_zoom(zoom);
    }
    Paint p{&w, surface, zoom, whole, w.core->menu_image(), {}, 0, true};
    w.core->with_picture(paint, &p);
    if (!p.shown) return false;
    if (whole) return SDL_UpdateWindowSurface(w.window) == 0;
    return p.count == 0 || SDL_UpdateWindowSurfaceRects(w.window, p.rects, p.count) == 0;
}
