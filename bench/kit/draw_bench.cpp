// Lines and circles into the kit's picture, beside SDL2's software renderer drawing the same
// shapes into a 640 x 480 surface of its own.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <random>
#include <vector>

#include "kit/graphics.h"
#include "kit/headless/headless.h"

namespace {

struct Shape {
    int x1, y1, x2, y2, r;
};

// The same shapes for both sides: lines end to end in the picture, circles some of which cross
// an edge.
const std::vector<Shape>& shapes() {
    static const std::vector<Shape> all = [] {
        std::mt19937 rng(20261222);
        std::uniform_int_distribution<int> x(0, 639), y(0, 479), r(1, 200);
        std::vector<Shape> v(1000);
        for (Shape& s : v)
            s = {x(rng), y(rng), x(rng), y(rng), r(rng)};
        return v;
    }();
    return all;
}

void open_window() {
    headless_reset();
    initwindow(640, 480);
    setcolor(LIGHTGREEN);
}

struct SdlCanvas {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SdlCanvas() { SDL_SetRenderDrawColor(renderer, 128, 255, 128, 255); }
    ~SdlCanvas() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
};

void BM_KitLines(benchmark::State& state) {
    open_window();
    for (auto _ : state)
        for (const Shape& s : shapes())
            line(s.x1, s.y1, s.x2, s.y2);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(shapes().size()));
}
BENCHMARK(BM_KitLines);

void BM_SdlLines(benchmark::State& state) {
    SdlCanvas c;
    if (!c.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    for (auto _ : state) {
        for (const Shape& s : shapes())
            SDL_RenderDrawLine(c.renderer, s.x1, s.y1, s.x2, s.y2);
        SDL_RenderFlush(c.renderer); // the renderer batches: make it draw now
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(shapes().size()));
}
BENCHMARK(BM_SdlLines);

void BM_KitCircles(benchmark::State& state) {
    open_window();
    for (auto _ : state)
        for (const Shape& s : shapes())
            circle(s.x1, s.y1, s.r);
    state.SetItemsProcessed(state.iterations() * static_cast<long>(shapes().size()));
}
BENCHMARK(BM_KitCircles);

// SDL2 has no circle call: the midpoint outline's points go to it in one call per circle.
void BM_SdlCircles(benchmark::State& state) {
    SdlCanvas c;
    if (!c.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::vector<SDL_Point> points;
    for (auto _ : state) {
        for (const Shape& s : shapes()) {
            points.clear();
            int u = 0, v = s.r, d = 1 - s.r;
            while (u <= v) {
                const SDL_Point octants[8] = {
                    {s.x1 + u, s.y1 + v}, {s.x1 - u, s.y1 + v}, {s.x1 + u, s.y1 - v},
                    {s.x1 - u, s.y1 - v}, {s.x1 + v, s.y1 + u}, {s.x1 - v, s.y1 + u},
                    {s.x1 + v, s.y1 - u}, {s.x1 - v, s.y1 - u},
                };
                points.insert(points.end(), octants, octants + 8);
                ++u;
                if (d < 0) {
                    d += 2 * u + 1;
                } else {
                    --v;
                    d += 2 * (u - v) + 1;
                }
            }
            SDL_RenderDrawPoints(c.renderer, points.data(), static_cast<int>(points.size()));
        }
        SDL_RenderFlush(c.renderer);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(shapes().size()));
}
BENCHMARK(BM_SdlCircles);

} // namespace
