// The window thread on Wayland: it connects, finds the globals, gives the surface its toplevel (a
// fixed 640 x 480 content, not resizable) with the compositor's own frame where it offers one
// (xdg-decoration), else with libdecor's, shows the first frame, then sleeps on the
// display's socket and a wake-up descriptor of its own. A close ends the process with status 0;
// a lost connection ends it as an early end, as a lost X display does.
#include "kit/wayland/wayland_window.h"

#include <libdecor.h>
#include <wayland-client.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kit/desktop_scale.h"
#include "kit/opening.h"
#include "kit/picture.h"
#include "kit/wayland/pointer_cursor.h"
#include "kit/wayland/seat_input.h"
#include "kit/wayland/server_frame.h"
#include "kit/wayland/shm_picture.h"
#include "kit/wayland/xdg-shell-client-protocol.h"
#include "sys/early_end.h"

namespace {

// Buffers beyond this scale would cost tens of megabytes for no sharper picture.
constexpr int MAX_SCALE = 4;

struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int scale = 1;
    bool showing = false; // the window is on it
};

// What the window thread serves; the window thread alone touches it.
struct Served {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    bool shell = false; // the compositor offers xdg-shell, which libdecor's frame is made on
    std::vector<Output*> outputs;
    wl_surface* surface = nullptr;
    libdecor* decor = nullptr;
    libdecor_frame* frame = nullptr;
    bool configured = false;
    bool close_ends_process = true;
    int own_scale = 0;   // VELMORA_SCALE's, read once at the opening; 0 where it sets none
    std::string trouble; // what libdecor or the picture's memory said went wrong
};
// Never destroyed: the window thread goes on serving while exit's destructors run.
Served& w = *new Served;

std::atomic<int> wake_fd{-1};
std::atomic<bool> repaint_pending{false};
std::atomic<bool> serving{false};

// libwayland would print its own words on stderr: a display that is not there is no news where
// another window system may answer, and a lost connection is told in the kit's own line.
void drop_message(const char*, va_list) {}

const char* display_name() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name && *name ? name : "wayland-0";
}

// As on X11: one line on stderr, written without waiting for stderr or its lock, the functions
// registered with at_quick_exit run, status 0.
[[noreturn]] void display_lost() {
    say_early("velmora: the connection to the Wayland display ", display_name(), " was lost\n");
    end_early();
}

// The scale VELMORA_SCALE sets, as on X11; else the largest integer scale of the outputs the
// window is on, and before it is on any, of them all.
int wanted_scale() {
    if (w.own_scale > 0) return std::min(w.own_scale, MAX_SCALE);
    int on = 0, any = 1;
    for (const Output* o : w.outputs) {
        any = std::max(any, o->scale);
        if (o->showing) on = std::max(on, o->scale);
    }
    return std::clamp(on > 0 ? on : any, 1, MAX_SCALE);
}

// New buffers when the scale changed; then shows whatever is owed.
void show() {
    if (!w.configured) return;
    const int scale = wanted_scale();
    if (scale != shm_picture_scale()) {
        std::string why;
        if (!shm_picture_make(w.shm, scale, &why) && !shm_picture_make(w.shm, 1, &why)) {
            w.trouble = why;
            return;
        }
        wl_surface_set_buffer_scale(w.surface, shm_picture_scale());
    }
    shm_picture_present(w.surface);
}

void output_geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                     std::int32_t, const char*, const char*, std::int32_t) {}
void output_mode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void output_done(void*, wl_output*) {
    show();
}
void output_scale(void* data, wl_output*, std::int32_t factor) {
    static_cast<Output*>(data)->scale = factor > 0 ? factor : 1;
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

void surface_enter(void*, wl_surface*, wl_output* output) {
    for (Output* o : w.outputs)
        if (o->output == output) o->showing = true;
    show();
}
void surface_leave(void*, wl_surface*, wl_output* output) {
    for (Output* o : w.outputs)
        if (o->output == output) o->showing = false;
    show();
}
const wl_surface_listener surface_listener = {surface_enter, surface_leave};

void global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
    server_frame_global(registry, name, interface, version);
    const std::string is = interface;
    if (is == wl_compositor_interface.name && version >= 4) {
        w.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4)); // damage_buffer
    } else if (is == wl_shm_interface.name) {
        w.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (is == wl_seat_interface.name) {
        seat_input_bind(registry, name, version, &w.surface);
    } else if (is == wl_output_interface.name && version >= 2) {
        auto* o = new Output;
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
                             [&](const Output* o) { return o->name == name; });
    if (gone == w.outputs.end()) return;
    wl_output_release((*gone)->output);
    delete *gone;
    w.outputs.erase(gone);
    show();
}
const wl_registry_listener registry_listener = {global, global_remove};

void decor_error(libdecor*, libdecor_error, const char* message) {
    w.trouble = std::string("The window's frame: ") + (message ? message : "?") + ".";
}
libdecor_interface decor_listener = [] {
    libdecor_interface l{};
    l.error = decor_error;
    return l;
}();

// A configure of the toplevel, whoever draws its frame: the first shows the picture.
void configured() {
    if (!w.configured) {
        w.configured = true;
        show();
    } else {
        wl_surface_commit(w.surface); // the frame's new state takes effect with the surface's
    }
}

void closed() {
    if (w.close_ends_process) end_early();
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
    configured();
}

void frame_close(libdecor_frame*, void*) {
    closed();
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

// Everything made so far goes, so that another way to open the window may be tried.
void give_up() {
    shm_picture_drop();
    server_frame_drop();
    if (w.frame) libdecor_frame_unref(w.frame);
    if (w.decor) libdecor_unref(w.decor);
    if (w.surface) wl_surface_destroy(w.surface);
    if (w.display) wl_display_disconnect(w.display);
    w = Served{};
}

// Connects and shows the first frame; "" when it is shown, else why not.
std::string open_window(const std::string& title) {
    w.display = wl_display_connect(nullptr);
    if (!w.display) return ""; // no Wayland display here: not a failure of this window
    w.own_scale = own_scale();
    w.registry = wl_display_get_registry(w.display);
    wl_registry_add_listener(w.registry, &registry_listener, nullptr);
    // The globals, then the events of those bound: the outputs' scales, the seats' abilities.
    if (wl_display_roundtrip(w.display) < 0 || wl_display_roundtrip(w.display) < 0)
        return "The Wayland display stopped answering.";
    if (!w.compositor || !w.shm || !w.shell)
        return "The Wayland compositor lacks what the window needs (wl_compositor 4, wl_shm, "
               "xdg_wm_base).";
    pointer_cursor_setup(w.compositor, w.shm);
    w.surface = wl_compositor_create_surface(w.compositor);
    wl_surface_add_listener(w.surface, &surface_listener, nullptr);
    std::string why;
    if (!shm_picture_make(w.shm, wanted_scale(), &why)) return why;
    wl_surface_set_buffer_scale(w.surface, shm_picture_scale());
    // The compositor's own frame where it offers one; libdecor draws it otherwise.
    if (server_frame_offered()) {
        switch (server_frame_make(w.display, w.surface, title.c_str(), {configured, closed})) {
        case ServerFrame::shown:
            return wl_display_flush(w.display) < 0 ? "The Wayland display stopped answering." : "";
        case ServerFrame::lost:
            return "The Wayland display stopped answering.";
        case ServerFrame::refused:
            break;
        }
    }
    w.decor = libdecor_new(w.display, &decor_listener);
    if (!w.decor) return "The window's frame could not be made (libdecor).";
    w.frame = libdecor_decorate(w.decor, w.surface, &frame_listener, nullptr);
    if (!w.frame) return "The window's frame could not be made (libdecor).";
    libdecor_frame_set_title(w.frame, title.c_str());
    libdecor_frame_set_app_id(w.frame, "velmora");
    libdecor_frame_set_min_content_size(w.frame, PICTURE_W, PICTURE_H);
    libdecor_frame_set_max_content_size(w.frame, PICTURE_W, PICTURE_H);
    libdecor_frame_unset_capabilities(
        w.frame, libdecor_capabilities(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
    libdecor_frame_map(w.frame);
    while (!w.configured && w.trouble.empty())
        if (wl_display_dispatch(w.display) < 0) return "The Wayland display stopped answering.";
    if (!w.trouble.empty()) return w.trouble;
    if (wl_display_flush(w.display) < 0) return "The Wayland display stopped answering.";
    return "";
}

// Reads what the compositor sent and what the main thread asked for, until the process ends.
[[noreturn]] void serve(int wake) {
    wl_display* d = w.display;
    const int fd = wl_display_get_fd(d);
    for (;;) {
        while (wl_display_prepare_read(d) != 0)
            if (wl_display_dispatch_pending(d) < 0) display_lost();
        const bool flushed = wl_display_flush(d) >= 0;
        if (!flushed && errno != EAGAIN) {
            wl_display_cancel_read(d);
            display_lost();
        }
        pollfd fds[2] = {{fd, short(POLLIN | (flushed ? 0 : POLLOUT)), 0}, {wake, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(d);
            if (errno == EINTR) continue;
            display_lost();
        }
        if (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) {
            if (wl_display_read_events(d) < 0) display_lost();
        } else {
            wl_display_cancel_read(d);
        }
        if (wl_display_dispatch_pending(d) < 0) display_lost();
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            if (read(wake, &count, sizeof count) < 0 && errno != EAGAIN) display_lost();
            repaint_pending.store(false); // drawing from now on asks for a fresh repaint
            show();
        } else if (shm_picture_owed()) {
            show(); // after the frame callback or a buffer's release
        }
        if (!w.trouble.empty()) {
            std::fprintf(stderr, "velmora: %s\n", w.trouble.c_str());
            w.trouble.clear();
        }
    }
}

void window_thread(Opening* o, std::string title, bool close_ends_process) {
    w.close_ends_process = close_ends_process;
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    std::string why = wake < 0 ? std::string("No wake-up descriptor: ") + std::strerror(errno)
                               : open_window(title);
    if (!why.empty() || !w.display) {
        give_up();
        if (wake >= 0) close(wake);
        finish_opening(*o, false, why);
        return;
    }
    wake_fd.store(wake);
    serving.store(true);
    finish_opening(*o, true, "");
    serve(wake);
}

} // namespace

bool wayland_open(const char* title, bool close_ends_process, std::string* why) {
    wl_log_set_handler_client(drop_message);
    static Opening& opening = *new Opening; // outlives exit's destructors, like the thread
    opening.finished = false;
    std::thread t;
    // The window thread takes no signals: they all go to the main thread.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        t = std::thread(window_thread, &opening, std::string(title), close_ends_process);
    } catch (const std::exception& e) {
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        *why = std::string("The window could not be opened: ") + e.what() + ".";
        return false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    std::unique_lock<std::mutex> g(opening.lock);
    opening.done.wait(g, [&] { return opening.finished; });
    if (!opening.opened) {
        *why = opening.why;
        g.unlock();
        t.join();
        return false;
    }
    t.detach(); // serves the window until the process ends
    return true;
}

bool wayland_serving() {
    return serving.load(std::memory_order_acquire);
}

void wayland_picture_changed() {
    const int fd = wake_fd.load();
    if (fd < 0 || repaint_pending.exchange(true)) return;
    const std::uint64_t one = 1;
    if (write(fd, &one, sizeof one) != static_cast<ssize_t>(sizeof one) && errno != EAGAIN)
        repaint_pending.store(false); // not woken: the next drawing asks again
}
