// What a backend hands the core, on the thread that serves its window: the pointer moved, a button
// went down or up, a key was pressed, the keyboard went elsewhere. Points are picture pixels,
// made from window pixels by input_picture_coord alone. The core decides what each input means:
// a report into the click queues, a press the picture menu takes, the menu opened or shut,
// Ctrl+S. The backend only shows what the answer says.
#pragma once
#include "kit/keys.h"
#include "kit/menu.h"

// The buttons as every window system has them; the wheel's two ways are one report kind.
enum class InputButton { left, middle, right, wheel_up, wheel_down, other };

// A key as the window system knows it, by X11/xkbcommon keysym numbers (SDL's backend makes
// them from its keycodes). So that a chord works on any layout, the backend gives the key's
// symbol three ways; 0 where it has none.
struct InputKey {
    unsigned long sym;     // in the active group, at level 1 (no Shift)
    unsigned long shifted; // the same key in the active group at level 2 (with Shift)
    // The same key at level 1 of the first group that types a Latin letter there; where no
    // group of the keyboard types Latin letters (a Cyrillic layout alone), the letter of the
    // key's place in the US layout, as Qt does.
    unsigned long latin;
};

// The one rounding rule from a window pixel to a picture pixel: down, by whole zoom steps, so a
// point left of or above the picture stays outside it (-1 and less).
int input_picture_coord(int window_pixel, int zoom);

// The window has just opened, or the process is about to stop with nothing held: no button
// held, the menu shut.
void input_reset();

// Each returns what the picture menu needs from the backend: nothing, to be shown (opened),
// drawn again, or taken away (closed). time_ms is the window system's clock, which may wrap.
MenuChange input_pointer_moved(int x, int y, unsigned time_ms);
// A button at a picture point; off_picture when the pointer is over the window's frame or
// beside the picture (a press there shuts an open menu and is no report).
MenuChange input_button(InputButton button, bool down, int x, int y, unsigned time_ms,
                        bool off_picture = false);
// A key press (not its release, not a repeat), with the KEY_* modifiers held (kit/keys.h) and
// the pointer's picture point as it comes with the key.
MenuChange input_key(const InputKey& key, unsigned modifiers, int x, int y);
// What a key press asks for, as input_key does it when the menu does not take the key: the
// chord by the key's symbol, else by the digit of its Shift level, else by its Latin letter.
KeyAction input_key_action(const InputKey& key, unsigned modifiers);
// The keyboard went to another window outside a grab: an open menu shuts, and one that waits
// for its texts is given up.
MenuChange input_focus_lost();
// The backend was asked to present (from another thread, kit/backend.h), on its window thread:
// a menu whose texts have come opens now where it was asked for (opened), else none.
MenuChange input_menu_ready();
// Some button the core was told of is still down: a backend that holds the pointer for the
// menu lets it go only once the menu is shut and this is false.
bool input_buttons_held();
