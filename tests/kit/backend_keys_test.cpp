// The keys the window modules hand the core: SDL's key codes and xkbcommon's keymaps made into
// keysyms at the levels the core reads (kit/input.h), and their modifiers into KEY_* bits.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <memory>

#include "kit/keys.h"
#include "kit/sdl/window_sdl_keys.h"
#include "kit/wayland/xkb_keys.h"

namespace {

struct SdlCase {
    const char* what;
    SDL_Scancode scancode;
    SDL_Keycode code;
    Uint16 mod;
    unsigned long sym, shifted, latin;
};

TEST(SdlKeys, KeyCodesBecomeKeysymsAtTheirLevels) {
    const SdlCase cases[] = {
        {"a letter", SDL_SCANCODE_S, SDLK_s, 0, XK_s, 0, XK_s},
        {"a digit", SDL_SCANCODE_1, SDLK_1, 0, XK_1, 0, 0},
        {"a Cyrillic letter, Latin by its place", SDL_SCANCODE_S, 0x44B, 0, 0x100044B, 0, XK_s},
        {"a comma where a US keyboard has M", SDL_SCANCODE_M, SDLK_COMMA, 0, XK_comma, 0, 0},
        {"a Latin-1 letter", SDL_SCANCODE_2, 0xE9, 0, XK_eacute, 0, 0},
        {"Return", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, XK_Return, 0, 0},
        {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, XK_Escape, 0, 0},
        {"the Menu key", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0, XK_Menu, 0, 0},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, XK_F10, 0, 0},
        {"the up arrow", SDL_SCANCODE_UP, SDLK_UP, 0, XK_Up, 0, 0},
        {"the keypad's up arrow", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, XK_KP_Up, XK_KP_8, 0},
        {"the keypad's down arrow with NumLock", SDL_SCANCODE_KP_2, SDLK_KP_2, KMOD_NUM, XK_KP_Down,
         XK_KP_2, 0},
        {"the keypad's Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, XK_KP_Enter, 0, 0},
        {"a key SDL names and X11 has no keysym here for", SDL_SCANCODE_AUDIONEXT, SDLK_AUDIONEXT,
         0, 0, 0, 0},
    };
    for (const SdlCase& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Keysym k{};
        k.scancode = c.scancode;
        k.sym = c.code;
        k.mod = c.mod;
        const VelmoraKey key = sdl_key(k);
        EXPECT_EQ(key.sym, c.sym);
        EXPECT_EQ(key.shifted, c.shifted);
        EXPECT_EQ(key.latin, c.latin);
    }
}

TEST(SdlKeys, ModifiersBecomeTheCoresBits) {
    EXPECT_EQ(sdl_modifiers(KMOD_LCTRL | KMOD_RSHIFT), unsigned(KEY_CTRL | KEY_SHIFT));
    EXPECT_EQ(sdl_modifiers(KMOD_RALT | KMOD_LGUI), unsigned(KEY_ALT | KEY_SUPER));
    EXPECT_EQ(sdl_modifiers(KMOD_RCTRL), unsigned(KEY_CTRL));
    EXPECT_EQ(sdl_modifiers(KMOD_NUM | KMOD_CAPS), 0u) << "locks are no modifiers of a chord";
}

// A keymap compiled from the system's xkb data, as a compositor would send it.
struct Keymap {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state{nullptr, xkb_state_unref};

    explicit Keymap(const char* layouts) {
        const xkb_rule_names names{"evdev", "pc105", layouts, "", ""};
        keymap.reset(xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (keymap) state.reset(xkb_state_new(keymap.get()));
    }
    void lock_group(xkb_layout_index_t group) {
        xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, group);
    }
    VelmoraKey key(int evdev) const { return xkb_key(state.get(), xkb_keycode_t(evdev + 8)); }
};

struct XkbCase {
    const char* layouts;
    xkb_layout_index_t group; // the active one
    int evdev;
    unsigned long sym, shifted, latin;
};

TEST(XkbKeys, SymbolsAreReadByGroupAndLevel) {
    const XkbCase cases[] = {
        {"us", 0, KEY_S, XK_s, XK_S, XK_s},
        {"us,ru", 1, KEY_S, XK_Cyrillic_yeru, XK_Cyrillic_YERU, XK_s}, // Ctrl+S in Russian
        {"ru,us", 0, KEY_S, XK_Cyrillic_yeru, XK_Cyrillic_YERU, XK_s}, // the Latin group second
        {"ru", 0, KEY_S, XK_Cyrillic_yeru, XK_Cyrillic_YERU, XK_s},    // none Latin: the US place
        {"ru", 0, KEY_SEMICOLON, XK_Cyrillic_zhe, XK_Cyrillic_ZHE, 0}, // no US letter there
        {"fr", 0, KEY_M, XK_comma, XK_question, 0}, // Latin layouts: their letters, not places
        {"fr", 0, KEY_1, XK_ampersand, XK_1, 0},    // a digit at level 2
        {"fr", 0, KEY_Q, XK_a, XK_A, XK_a},         // where a US keyboard has Q
        {"us", 0, KEY_KP8, XK_KP_Up, XK_KP_8, 0},
        {"us", 0, KEY_F10, XK_F10, XK_F10, 0},
        {"us", 0, KEY_COMPOSE, XK_Menu, 0, 0},
    };
    for (const XkbCase& c : cases) {
        SCOPED_TRACE(std::string(c.layouts) + ", key " + std::to_string(c.evdev));
        Keymap k(c.layouts);
        ASSERT_TRUE(k.state) << "no keymap for " << c.layouts;
        k.lock_group(c.group);
        const VelmoraKey key = k.key(c.evdev);
        EXPECT_EQ(key.sym, c.sym);
        EXPECT_EQ(key.shifted, c.shifted);
        EXPECT_EQ(key.latin, c.latin);
    }
}

TEST(XkbKeys, ModifiersHeldBecomeTheCoresBits) {
    Keymap k("us");
    ASSERT_TRUE(k.state);
    EXPECT_EQ(xkb_modifiers(k.state.get()), 0u);
    xkb_state_update_key(k.state.get(), KEY_LEFTCTRL + 8, XKB_KEY_DOWN);
    xkb_state_update_key(k.state.get(), KEY_LEFTSHIFT + 8, XKB_KEY_DOWN);
    EXPECT_EQ(xkb_modifiers(k.state.get()), unsigned(KEY_CTRL | KEY_SHIFT));
    xkb_state_update_key(k.state.get(), KEY_LEFTCTRL + 8, XKB_KEY_UP);
    xkb_state_update_key(k.state.get(), KEY_LEFTSHIFT + 8, XKB_KEY_UP);
    xkb_state_update_key(k.state.get(), KEY_LEFTALT + 8, XKB_KEY_DOWN);
    xkb_state_update_key(k.state.get(), KEY_LEFTMETA + 8, XKB_KEY_DOWN);
    EXPECT_EQ(xkb_modifiers(k.state.get()), unsigned(KEY_ALT | KEY_SUPER));
    xkb_state_update_key(k.state.get(), KEY_LEFTALT + 8, XKB_KEY_UP);
    xkb_state_update_key(k.state.get(), KEY_LEFTMETA + 8, XKB_KEY_UP);
    xkb_state_update_key(k.state.get(), KEY_CAPSLOCK + 8, XKB_KEY_DOWN);
    EXPECT_EQ(xkb_modifiers(k.state.get()), 0u) << "a lock is no modifier of a chord";
}

} // namespace
