// A bare SDL2 program that opens the editor's window the way the kit should: 640 x 480,
// "Windows BGI" at (0, 0), fixed size, painted through the native framebuffer, no GL.
// Plain: prints "shown" once the window is on screen and quits when its standard input ends
// (the start-up baseline).
// --serve: paints a known pattern, prints "press BUTTON X Y" per button press and "key NAME" per
// key press, and ends with status 0 on a close request (the window tests check their harness
// against it).
#include <SDL.h>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "tests/support/console_texts.h"

namespace {

void paint(SDL_Window* window, bool pattern) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s) return;
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
    if (pattern) {
        SDL_Rect dot{10, 20, 1, 1};
        SDL_FillRect(s, &dot, SDL_MapRGB(s->format, 255, 0, 0));
        SDL_Rect bar{50, 100, 10, 1};
        SDL_FillRect(s, &bar, SDL_MapRGB(s->format, 0, 255, 0));
        SDL_Rect corner{639, 479, 1, 1};
        SDL_FillRect(s, &corner, SDL_MapRGB(s->format, 0, 0, 255));
    }
    SDL_UpdateWindowSurface(window);
}

} // namespace

int main(int argc, char** argv) {
    bool serve = argc > 1 && std::strcmp(argv[1], "--serve") == 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1"); // as the kit: a focusing press counts
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Error: %s\n", SDL_GetError());
        return 2;
    }
    SDL_Window* window = SDL_CreateWindow(WINDOW_TITLE.c_str(), 0, 0, 640, 480, SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "Error: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    paint(window, serve);
    std::printf("shown\n");
    std::fflush(stdout);
    if (!serve) {
        char buf[256];
        while (read(0, buf, sizeof buf) > 0) {
        }
    } else {
        SDL_Event e;
        while (SDL_WaitEvent(&e)) {
            // Ends at once, as the kit does: destroying the window here can race SDL's own
            // wake-up message to it, which then fails with BadWindow and exit status 1.
            if (e.type == SDL_QUIT) {
                std::fflush(stdout);
                _exit(0);
            }
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                std::printf("press %d %d %d\n", e.button.button, e.button.x, e.button.y);
                std::fflush(stdout);
            }
            if (e.type == SDL_KEYDOWN) {
                std::printf("key %s\n", SDL_GetKeyName(e.key.keysym.sym));
                std::fflush(stdout);
            }
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED)
                paint(window, true);
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
