// SDL's key code for a key that types a character is that character (in lower case for a
// letter), which is its keysym for Latin-1 and Unicode's keysym above; the other keys have codes
// of their own, named here. SDL names a keypad key by its digit whatever NumLock says; as in an
// X11 keymap, its first level is the arrow or the other key printed on it, the digit its second.
#include "kit/sdl/window_sdl_keys.h"

#include <X11/keysym.h>

#include "kit/keys.h"

namespace {

struct KeyName {
    SDL_Keycode sdl;
    unsigned long sym;
};
constexpr KeyName KEYS[] = {
    {SDLK_RETURN, XK_Return},
    {SDLK_ESCAPE, XK_Escape},
    {SDLK_BACKSPACE, XK_BackSpace},
    {SDLK_TAB, XK_Tab},
    {SDLK_DELETE, XK_Delete},
    {SDLK_UP, XK_Up},
    {SDLK_DOWN, XK_Down},
    {SDLK_LEFT, XK_Left},
    {SDLK_RIGHT, XK_Right},
    {SDLK_HOME, XK_Home},
    {SDLK_END, XK_End},
    {SDLK_PAGEUP, XK_Prior},
    {SDLK_PAGEDOWN, XK_Next},
    {SDLK_INSERT, XK_Insert},
    {SDLK_APPLICATION, XK_Menu},
    {SDLK_MENU, XK_Menu},
    {SDLK_F1, XK_F1},
    {SDLK_F2, XK_F2},
    {SDLK_F3, XK_F3},
    {SDLK_F4, XK_F4},
    {SDLK_F5, XK_F5},
    {SDLK_F6, XK_F6},
    {SDLK_F7, XK_F7},
    {SDLK_F8, XK_F8},
    {SDLK_F9, XK_F9},
    {SDLK_F10, XK_F10},
    {SDLK_F11, XK_F11},
    {SDLK_F12, XK_F12},
    {SDLK_KP_ENTER, XK_KP_Enter},
    {SDLK_KP_DIVIDE, XK_KP_Divide},
    {SDLK_KP_MULTIPLY, XK_KP_Multiply},
    {SDLK_KP_MINUS, XK_KP_Subtract},
    {SDLK_KP_PLUS, XK_KP_Add},
    {SDLK_LSHIFT, XK_Shift_L},
    {SDLK_RSHIFT, XK_Shift_R},
    {SDLK_LCTRL, XK_Control_L},
    {SDLK_RCTRL, XK_Control_R},
    {SDLK_LALT, XK_Alt_L},
    {SDLK_RALT, XK_Alt_R},
    {SDLK_LGUI, XK_Super_L},
    {SDLK_RGUI, XK_Super_R},
    {SDLK_CAPSLOCK, XK_Caps_Lock},
    {SDLK_NUMLOCKCLEAR, XK_Num_Lock},
};

struct KeypadKey {
    SDL_Keycode sdl;
    unsigned long first, second; // level 1 (as without NumLock) and level 2 (the digit)
};
constexpr KeypadKey KEYPAD[] = {
    {SDLK_KP_0, XK_KP_Insert, XK_KP_0},
    {SDLK_KP_1, XK_KP_End, XK_KP_1},
    {SDLK_KP_2, XK_KP_Down, XK_KP_2},
    {SDLK_KP_3, XK_KP_Next, XK_KP_3},
    {SDLK_KP_4, XK_KP_Left, XK_KP_4},
    {SDLK_KP_5, XK_KP_Begin, XK_KP_5},
    {SDLK_KP_6, XK_KP_Right, XK_KP_6},
    {SDLK_KP_7, XK_KP_Home, XK_KP_7},
    {SDLK_KP_8, XK_KP_Up, XK_KP_8},
    {SDLK_KP_9, XK_KP_Prior, XK_KP_9},
    {SDLK_KP_PERIOD, XK_KP_Delete, XK_KP_Decimal},
};

struct ModifierBits {
    Uint16 sdl;
    unsigned core;
};
constexpr ModifierBits MODIFIERS[] = {
    {KMOD_CTRL, KEY_CTRL}, {KMOD_SHIFT, KEY_SHIFT}, {KMOD_ALT, KEY_ALT}, {KMOD_GUI, KEY_SUPER}};

// The key's symbol, at its first level.
unsigned long keysym_of(const SDL_Keysym& key) {
    for (const KeyName& k : KEYS)
        if (k.sdl == key.sym) return k.sym;
    for (const KeypadKey& k : KEYPAD)
        if (k.sdl == key.sym) return k.first;
    if (key.sym & SDLK_SCANCODE_MASK) return 0; // a key without a character, not named above
    const auto c = static_cast<unsigned long>(key.sym);
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return c; // Latin-1
    if (c > 0xFF && c <= 0x10FFFF) return 0x01000000UL | c;             // any other character
    return 0;
}

bool latin_letter(unsigned long sym) {
    return (sym >= XK_a && sym <= XK_z) || (sym >= XK_A && sym <= XK_Z);
}

} // namespace

// SDL knows no second level of a key but the keypad's; its scancodes are the places of a US
// keyboard's keys, which give the Latin letter of a key that types a letter of another script.
VelmoraKey sdl_key(const SDL_Keysym& key) {
    VelmoraKey k{};
    k.sym = keysym_of(key);
    for (const KeypadKey& pad : KEYPAD)
        if (pad.sdl == key.sym) k.shifted = pad.second;
    if (latin_letter(k.sym))
        k.latin = k.sym;
    else if (k.sym > 0x01000000UL && key.scancode >= SDL_SCANCODE_A &&
             key.scancode <= SDL_SCANCODE_Z)
        k.latin = XK_a + static_cast<unsigned long>(key.scancode - SDL_SCANCODE_A);
    return k;
}

unsigned sdl_modifiers(Uint16 mod) {
    unsigned held = 0;
    for (const ModifierBits& m : MODIFIERS)
        if (mod & m.sdl) held |= m.core;
    return held;
}
