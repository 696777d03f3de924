// xkbcommon's keysyms are X11's numbers, which the core knows: a key's symbols are read from the
// keymap by group and level, whatever modifiers are held, so that a chord works on any layout.
#include "kit/wayland/xkb_keys.h"

#include <cstring>

#include "kit/key_places.h"
#include "kit/keys.h"

namespace {

// The one symbol of a key in a group at a level; 0 where it has none, or more than one.
unsigned long sym_at(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t group,
                     xkb_level_index_t level) {
    const xkb_keysym_t* syms = nullptr;
    return xkb_keymap_key_get_syms_by_level(keymap, key, group, level, &syms) == 1 ? syms[0] : 0;
}

bool latin_letter(unsigned long sym) {
    return (sym >= XKB_KEY_a && sym <= XKB_KEY_z) || (sym >= XKB_KEY_A && sym <= XKB_KEY_Z);
}

// Some key of the keymap types a Latin letter in some group.
bool types_latin(xkb_keymap* keymap) {
    for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap); key <= xkb_keymap_max_keycode(keymap);
         ++key)
        for (xkb_layout_index_t g = 0; g < xkb_keymap_num_layouts_for_key(keymap, key); ++g)
            if (latin_letter(sym_at(keymap, key, g, 0))) return true;
    return false;
}

// xkbcommon's modifiers and the core's.
struct ModifierName {
    const char* xkb;
    unsigned core;
};
constexpr ModifierName MODIFIERS[] = {{XKB_MOD_NAME_CTRL, KEY_CTRL},
                                      {XKB_MOD_NAME_SHIFT, KEY_SHIFT},
                                      {XKB_MOD_NAME_ALT, KEY_ALT},
                                      {XKB_MOD_NAME_LOGO, KEY_SUPER}};

} // namespace

VelmoraKey xkb_key(xkb_state* keys, xkb_keycode_t key) {
    xkb_keymap* keymap = xkb_state_get_keymap(keys);
    VelmoraKey k{};
    const xkb_layout_index_t group = xkb_state_key_get_layout(keys, key);
    if (group != XKB_LAYOUT_INVALID) {
        k.sym = sym_at(keymap, key, group, 0);
        k.shifted = sym_at(keymap, key, group, 1);
    }
    const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, key);
    for (xkb_layout_index_t g = 0; g < groups && k.latin == 0; ++g)
        if (const unsigned long sym = sym_at(keymap, key, g, 0); latin_letter(sym)) k.latin = sym;
    // No layout types Latin letters (a Cyrillic one alone): the US layout's letter at the place.
    if (k.latin == 0 && !latin_letter(k.sym) && !types_latin(keymap))
        if (const char* name = xkb_keymap_key_get_name(keymap, key))
            k.latin = us_letter_at(name, std::strlen(name));
    return k;
}

unsigned xkb_modifiers(xkb_state* keys) {
    unsigned held = 0;
    for (const ModifierName& m : MODIFIERS)
        if (xkb_state_mod_name_is_active(keys, m.xkb, XKB_STATE_MODS_EFFECTIVE) > 0) held |= m.core;
    return held;
}
