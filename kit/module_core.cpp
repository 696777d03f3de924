// The core's side of the window modules' interface: each entry of VelmoraCore is the core's own
// call, with C types in and out.
#include "kit/module_core.h"

#include <algorithm>
#include <mutex>

#include "kit/backend.h"
#include "kit/desktop_scale.h"
#include "kit/input.h"
#include "kit/menu.h"
#include "kit/modules.h"
#include "kit/picture.h"
#include "sys/early_end.h"

namespace {

static_assert(int(MenuChange::none) == VELMORA_MENU_NONE &&
              int(MenuChange::opened) == VELMORA_MENU_OPENED &&
              int(MenuChange::redraw) == VELMORA_MENU_REDRAW &&
              int(MenuChange::closed) == VELMORA_MENU_CLOSED);

int pointer_moved(int x, int y, unsigned time_ms) {
    return int(input_pointer_moved(x, y, time_ms));
}

// A number outside InputButton's is a button with no report of its own.
int button(int which, int down, int x, int y, unsigned time_ms, int off_picture) {
    const int b = which >= int(InputButton::left) && which <= int(InputButton::other)
                      ? which
                      : int(InputButton::other);
    return int(input_button(InputButton(b), down != 0, x, y, time_ms, off_picture != 0));
}

int key(const VelmoraKey* k, unsigned modifiers, int x, int y) {
    if (!k) return VELMORA_MENU_NONE;
    return int(input_key(InputKey{k->sym, k->shifted, k->latin}, modifiers, x, y));
}

int focus_lost() {
    return int(input_focus_lost());
}

int menu_ready() {
    return int(input_menu_ready());
}

void with_picture(void (*use)(void* context, const uint32_t* pixels, VelmoraBox changed),
                  void* context) {
    Picture& p = kit_picture();
    std::lock_guard<std::mutex> g(p.lock);
    const PictureBox b = picture_take_changed(p);
    use(context, &p.pixels[0][0], VelmoraBox{b.any ? 1 : 0, b.left, b.top, b.right, b.bottom});
}

VelmoraMenuImage menu_image_now() {
    const MenuImage m = menu_image();
    return VelmoraMenuImage{m.x, m.y, m.width, m.height, m.zoom, m.pixels};
}

void say(const char* first, const char* middle, const char* last) {
    say_early(first ? first : "", middle ? middle : "", last ? last : "");
}

const VelmoraCore CORE = {
    .input_reset = input_reset,
    .picture_coord = input_picture_coord,
    .pointer_moved = pointer_moved,
    .button = button,
    .key = key,
    .focus_lost = focus_lost,
    .menu_ready = menu_ready,
    .with_picture = with_picture,
    .menu_image = menu_image_now,
    .menu_use_zoom = menu_use_zoom,
    .own_scale = own_scale,
    .end_early = end_early,
    .say_early = say,
};

} // namespace

const VelmoraCore* kit_module_core() {
    return &CORE;
}
