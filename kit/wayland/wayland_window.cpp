// The window thread on Wayland: it connects, finds the globals, gives the surface its toplevel (a
// fixed 640 x 480 content, not resizable) with the compositor's own frame where it offers one
// (xdg-decoration), else with libdecor's, shows the first frame, then serves the display's
// socket and its wake-up in the kit's loop. A close ends the process with status 0; a lost
// connection ends it as an early end, as a lost X display does.
#include "kit/wayland/wayland_window.h"

#include <libdecor.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>

#include "kit/backend.h"
#include "kit/modules.h"
#include "kit/picture.h"
#include "kit/wayland/wayland_state.h"
#include "kit/wayland/xdg-shell-client-protocol.h"
#include "kit/wayland_socket.h"

namespace {

// Buffers beyond this scale would cost tens of megabytes for no sharper picture.
constexpr int MAX_SCALE = 4;

WaylandWindow& w = *new WaylandWindow;

// libwayland would print its own words on stderr: a display that is not there is no news where
// another window system may answer, and a lost connection is told in the kit's own line.
void drop_message(const char*, va_list) {}

const char* display_name() {
    return wayland_display_name();
}

// As on X11: one line on stderr, written without waiting for stderr or its lock, then status 0.
[[noreturn]] void display_lost() {
    w.core->say_early("velmora: the connection to the Wayland display ", display_name(),
                      " was lost\n");
    w.core->end_early();
    std::abort(); // end_early does not return
}

// The scale VELMORA_SCALE sets, as on X11; else the largest integer scale of the outputs the
// window is on, and before it is on any, of them all.
int wanted_scale() {
    if (w.own_scale > 0) return std::min(w.own_scale, MAX_SCALE);
    int on = 0, any = 1;
    for (const WaylandOutput* o : w.outputs) {
        any = std::max(any, o->scale);
        if (o->showing) on = std::max(on, o->scale);
    }
    return std::clamp(on > 0 ? on : any, 1, MAX_SCALE);
}

// Buffers at this scale; the menu is drawn at it.
bool make_buffers(int scale, std::string* why) {
    if (!shm_picture_make(w.picture, w.shm, scale, why)) return false;
    wl_surface_set_buffer_scale(w.surface, scale);
    w.core->menu_use_zoom(scale);
    return true;
}

// New buffers when the scale changed; then shows whatever is owed.
void show() {
    if (!w.configured) return;
    const int scale = wanted_scale();
    if (scale != w.picture.scale) {
        std::string why;
        if (!make_buffers(scale, &why) && !make_buffers(1, &why)) {
            w.trouble = why;
            return;
        }
    }
    shm_picture_present(w.picture, *w.core, w.surface);
}

void output_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, const char*, const char*, std::int32_t) {}
void output_mode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void output_done(void*, wl_output*) {
    show();
}
void output_scale(void* data, wl_output*, std::int32_t factor) {
    static_cast<WaylandOutput*>(data)->scale = factor > 0 ? factor : 1;
}
// Bound at version 2: the events of later versions never come.
const wl_output_listener output_listener = [] {
    wl_output_listener l{};
    l.geometry = output_geometry;
    l.mode = output_mode;
    l.done = output_done;
    l.scale = output_scale;
    return l;
}();

void surface_output(wl_output* output, bool showing) {
    for (WaylandOutput* o : w.outputs)
        if (o->output == output) o->showing = showing;
    show();
}
void surface_enter(void*, wl_surface*, wl_output* output) {
    surface_output(output, true);
}
void surface_leave(void*, wl_surface*, wl_output* output) {
    surface_output(output, false);
}
const wl_surface_listener surface_listener = {surface_enter, surface_leave};

void global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    server_frame_global(w.server_frame, registry, name, interface);
    const std::string is = interface;
    if (is == wl_compositor_interface.name && version >= 4) {
        w.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4)); // damage_buffer
    } else if (is == wl_shm_interface.name) {
        w.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (is == wl_seat_interface.name) {
        seat_input_bind(w, registry, name, version);
    } else if (is == wl_output_interface.name && version >= 2) {
        auto* o = new WaylandOutput;
        o->name = name;
        o->output =
            static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        wl_output_add_listener(o->output, &output_listener, o);
        w.outputs.push_back(o);
    } else if (is == xdg_wm_base_interface.name) {
        w.shell = true;
    }
}

void global_remove(void*, wl_registry*, std::uint32_t name) {
    auto gone = std::find_if(w.outputs.begin(), w.outputs.end(),
                             [&](const WaylandOutput* o) { return o->name == name; });
    if (gone == w.outputs.end()) return;
    wl_output_release((*gone)->output);
    delete *gone;
    w.outputs.erase(gone);
    show();
}
const wl_registry_listener registry_listener = {global, global_remove};

// libdecor 0.1 hands its error no context of ours: the one window's state is reached directly.
void decor_error(libdecor*, libdecor_error, const char* message) {
    w.trouble = std::string("The window's frame: ") + (message ? message : "?") + ".";
}
libdecor_interface decor_listener = [] {
    libdecor_interface l{};
    l.error = decor_error;
    return l;
}();

// A configure of the toplevel, whoever draws its frame: the first shows the picture.
void configured(void*) {
    if (!w.configured) {
        w.configured = true;
        show();
    } else {
        wl_surface_commit(w.surface); // the frame's new state takes effect with the surface's
    }
}

void closed(void*) {
    if (w.close_ends_process) w.core->end_early();
}

// The content stays 640 x 480 whatever the compositor proposes; a maximised or fullscreen state
// is undone.
void frame_configure(libdecor_frame* frame, libdecor_configuration* configuration, void*) {
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    if (libdecor_configuration_get_window_state(configuration, &state)) {
        if (state & LIBDECOR_WINDOW_STATE_FULLSCREEN) libdecor_frame_unset_fullscreen(frame);
        if (state & LIBDECOR_WINDOW_STATE_MAXIMIZED) libdecor_frame_unset_maximized(frame);
    }
    libdecor_state* fixed = libdecor_state_new(PICTURE_W, PICTURE_H);
    libdecor_frame_commit(frame, fixed, configuration);
    libdecor_state_free(fixed);
    configured(nullptr);
}

void frame_close(libdecor_frame*, void*) {
    closed(nullptr);
}

void frame_commit(libdecor_frame*, void*) {
    wl_surface_commit(w.surface);
}

void frame_dismiss_popup(libdecor_frame*, const char*, void*) {}

libdecor_frame_interface frame_listener = [] {
    libdecor_frame_interface l{};
    l.configure = frame_configure;
    l.close = frame_close;
    l.commit = frame_commit;
    l.dismiss_popup = frame_dismiss_popup;
    return l;
}();

// Everything made so far goes, so that another backend may be tried.
void give_up() {
    shm_picture_drop(w.picture);
    server_frame_drop(w.server_frame);
    if (w.frame) libdecor_frame_unref(w.frame);
    if (w.decor) libdecor_unref(w.decor);
    if (w.surface) wl_surface_destroy(w.surface);
    if (w.display) wl_display_disconnect(w.display);
    w.frame = nullptr;
    w.decor = nullptr;
    w.surface = nullptr;
    w.display = nullptr;
}

const char* const STOPPED = "The Wayland display stopped answering.";

// The frame libdecor draws, where the compositor draws none; "" once the first configure came.
std::string decorate() {
    w.decor = libdecor_new(w.display, &decor_listener);
    if (!w.decor) return "The window's frame could not be made (libdecor).";
    w.frame = libdecor_decorate(w.decor, w.surface, &frame_listener, nullptr);
    if (!w.frame) return "The window's frame could not be made (libdecor).";
    libdecor_frame_set_title(w.frame, w.title.c_str());
    libdecor_frame_set_app_id(w.frame, "velmora");
    libdecor_frame_set_min_content_size(w.frame, PICTURE_W, PICTURE_H);
    libdecor_frame_set_max_content_size(w.frame, PICTURE_W, PICTURE_H);
    libdecor_frame_unset_capabilities(
        w.frame, libdecor_capabilities(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
    libdecor_frame_map(w.frame);
    while (!w.configured && w.trouble.empty())
        if (wl_display_dispatch(w.display) < 0) return STOPPED;
    return w.trouble;
}

// Connects and shows the first frame; "" when it is shown, else why not.
std::string open_window() {
    w.core->input_reset();
    w.display = wl_display_connect(nullptr);
    if (!w.display)
        return std::string("The Wayland display ") + display_name() +
               " does not answer: " + std::strerror(errno) + ".";
    w.own_scale = w.core->own_scale();
    w.registry = wl_display_get_registry(w.display);
    wl_registry_add_listener(w.registry, &registry_listener, nullptr);
    // The globals, then the events of those bound: the outputs' scales, the seats' abilities.
    if (wl_display_roundtrip(w.display) < 0 || wl_display_roundtrip(w.display) < 0) return STOPPED;
    if (!w.compositor || !w.shm || !w.shell)
        return "The Wayland compositor lacks what the window needs (wl_compositor 4, wl_shm, "
               "xdg_wm_base).";
    w.cursor.compositor = w.compositor;
    w.cursor.shm = w.shm;
    w.surface = wl_compositor_create_surface(w.compositor);
    wl_surface_add_listener(w.surface, &surface_listener, nullptr);
    std::string why;
    if (!make_buffers(wanted_scale(), &why)) return why;
    // The compositor's own frame where it offers one; libdecor draws it otherwise.
    if (server_frame_offered(w.server_frame)) {
        switch (server_frame_make(w.server_frame, w.display, w.surface, w.title.c_str(),
                                  {nullptr, configured, closed})) {
        case ServerFrameOutcome::shown:
            return wl_display_flush(w.display) < 0 ? STOPPED : "";
        case ServerFrameOutcome::lost:
            return STOPPED;
        case ServerFrameOutcome::refused:
            break;
        }
    }
    why = decorate();
    if (why.empty() && wl_display_flush(w.display) < 0) return STOPPED;
    return why;
}

// The loop's turn before its sleep: everything read is dispatched, everything asked sent.
int before_sleep(void*, short* events) {
    wl_display* d = w.display;
    while (wl_display_prepare_read(d) != 0)
        if (wl_display_dispatch_pending(d) < 0) display_lost();
    const bool flushed = wl_display_flush(d) >= 0;
    if (!flushed && errno != EAGAIN) {
        wl_display_cancel_read(d);
        display_lost();
    }
    *events = short(POLLIN | (flushed ? 0 : POLLOUT));
    return -1;
}

// And after it: what came is read and dispatched; a wake-up or a present owed is shown.
void after_sleep(void*, short revents, bool woken) {
    wl_display* d = w.display;
    if (revents & (POLLIN | POLLERR | POLLHUP)) {
        if (wl_display_read_events(d) < 0) display_lost();
    } else {
        wl_display_cancel_read(d);
    }
    if (wl_display_dispatch_pending(d) < 0) display_lost();
    if (woken) {
        w.repaint_pending.store(false); // drawing from now on asks for a fresh repaint
        // A present asked from elsewhere may bring the menu's texts: it opens now.
        if (w.core->menu_ready() != VELMORA_MENU_NONE) shm_picture_menu_changed(w.picture);
    }
    if (woken || w.picture.owed) show(); // after the frame callback or a buffer's release too
    if (!w.trouble.empty()) {
        std::fprintf(stderr, "velmora: %s\n", w.trouble.c_str());
        w.trouble.clear();
    }
}

void window_thread(void*) {
    const std::string why = open_window();
    if (!why.empty()) {
        give_up();
        finish_opening(w.opening, false, why);
        return;
    }
    finish_opening(w.opening, true, "");
    serve_loop(wl_display_get_fd(w.display), w.wake, {nullptr, before_sleep, after_sleep});
}

} // namespace

void wayland_use_core(const VelmoraCore& core) {
    w.core = &core;
}

int wayland_can_serve() {
    return wayland_socket_named() ? 1 : 0;
}

int wayland_open(int, int, const char* title, int close_ends_process, char* why,
                 std::size_t why_size) {
    wl_log_set_handler_client(drop_message);
    w.title = title;
    w.close_ends_process = close_ends_process != 0;
    std::string words;
    if (wakeup_make(w.wake, &words) &&
        open_on_window_thread(w.opening, window_thread, nullptr, &words))
        return 1;
    wakeup_close(w.wake);
    backend_tell(words, why, why_size);
    return 0;
}

void wayland_present() {
    if (w.wake.fd < 0 || w.repaint_pending.exchange(true)) return;
    wakeup_signal(w.wake);
}
