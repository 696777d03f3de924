// SDL's keys as the core takes them: X11 keysym numbers made from SDL's key codes, and the core's
// modifier bits from SDL's.
#pragma once
#include <SDL.h>

#include "kit/modules.h"

VelmoraKey sdl_key(const SDL_Keysym& key);
unsigned sdl_modifiers(Uint16 mod);
