// The keys typed into the window, as a backend reports them; what a key does is decided here.
#pragma once

// The modifiers held with a key.
enum KeyModifier : unsigned { KEY_CTRL = 1, KEY_SHIFT = 2, KEY_ALT = 4, KEY_SUPER = 8 };

enum class KeyAction { none, save_picture, print_small, print_medium, print_large };

// What a press does: key is the lower-case letter or the digit it types, 0 for any other key;
// modifiers are the KEY_* held with it. Control and nothing else, with S, saves the picture;
// with 1, 2 or P it prints the picture small, medium or large (kit/print.h); every other key
// does nothing.
KeyAction key_action(int key, unsigned modifiers);

// A key pressed in the window (a press, not the key's repeat), from the backend: its action is
// done. The picture is saved as a PNG file, or printed, on a thread of the kit's own, one save
// (or print) after another in the order asked, so the caller goes on at once.
void key_report(int key, unsigned modifiers);

// What Ctrl+S does: one more save of the picture asked of the saver thread; returns at once.
void ask_for_save();
