// A key as the core takes it, from xkbcommon's state of the compositor's keymap: its symbols and
// the KEY_* modifiers held.
#pragma once
#include <xkbcommon/xkbcommon.h>

#include "kit/modules.h"

// In the active group at level 1 and at level 2 (Shift), and at level 1 of the first group in
// which the key types a Latin letter (where no group of the keymap types Latin letters, the US
// layout's letter at the key's place); 0 for each it lacks.
VelmoraKey xkb_key(xkb_state* keys, xkb_keycode_t key);
unsigned xkb_modifiers(xkb_state* keys);
