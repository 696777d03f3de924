// The SDL backend as a module of its own (velmora-sdl.so), loaded only where the X11 backend
// finds no X display: the program does not link SDL2 and its libraries, so a run on X11 never
// loads them. The program's core calls it through this one table.
#pragma once
#include <string>

struct SdlBackend {
    bool (*open)(int left, int top, const char* title, bool close_ends_process, std::string* why);
    void (*error_box)(const char* title, const char* text);
    void (*picture_changed)();
};

// The module's one exported name.
#define VELMORA_SDL_BACKEND "velmora_sdl_backend"
