// Keys, and the saver that keeps the picture as PNG: encoding and syncing a file takes as long as
// the disk wants, and the window thread goes on repainting and reporting meanwhile.
#include "kit/keys.h"

#include <cstdio>
#include <string>

#include "kit/backend.h"
#include "kit/picture_png.h"
#include "kit/print.h"
#include "kit/serial_worker.h"

void ask_for_save() {
    static SerialWorker& saver = *new SerialWorker;
    std::string why;
    if (!saver.ask([] { picture_keep_as_png(kit_picture()); }, &why))
        std::fprintf(stderr, "Picture not saved: %s\n", why.c_str()); // a later press tries again
}

KeyAction key_action(int key, unsigned modifiers) {
    if (modifiers != KEY_CTRL) return KeyAction::none;
    switch (key) {
    case 's':
        return KeyAction::save_picture;
    case '1':
        return KeyAction::print_small;
    case '2':
        return KeyAction::print_medium;
    case 'p':
        return KeyAction::print_large;
    default:
        return KeyAction::none;
    }
}

void key_report(int key, unsigned modifiers) {
    switch (key_action(key, modifiers)) {
    case KeyAction::save_picture:
        return ask_for_save();
    case KeyAction::print_small:
        return ask_for_print(PrintWidth::small);
    case KeyAction::print_medium:
        return ask_for_print(PrintWidth::medium);
    case KeyAction::print_large:
        return ask_for_print(PrintWidth::large);
    case KeyAction::none:
        return;
    }
}
