// Interim: the core's side of the backend list (trying each in order, the present and the error
// box by the backend that serves), until kit/backends.cpp takes its place. The present, the box
// and an empty list are weak: the SDL backend, linked whole into its own test and benchmark as
// it was before it became a module, brings its own present and box.
#include <atomic>
#include <cstdio>

#include "kit/backend.h"

namespace {
std::atomic<const VelmoraBackend*> serving{nullptr};
}

const VelmoraBackend* backends_open(const VelmoraBackend* const* list, size_t count, int left,
                                    int top, const char* title, bool close_ends_process,
                                    std::string* why) {
    why->clear();
    for (size_t i = 0; i < count; ++i) {
        const VelmoraBackend* b = list[i];
        if (!b->can_serve()) continue;
        char reason[1024] = "";
        if (b->open(left, top, title, close_ends_process ? 1 : 0, reason, sizeof reason)) {
            serving.store(b, std::memory_order_release);
            return b;
        }
        if (reason[0]) {
            if (!why->empty()) *why += " ";
            *why += reason;
        }
    }
    return nullptr;
}

__attribute__((weak)) const VelmoraBackend* const* kit_backends(size_t* count) {
    *count = 0;
    return nullptr;
}

__attribute__((weak)) void backend_picture_changed() {
    if (const VelmoraBackend* b = serving.load(std::memory_order_acquire)) b->present();
}

__attribute__((weak)) void backend_error_box(const char* title, const char* text) {
    size_t count = 0;
    const VelmoraBackend* const* list = kit_backends(&count);
    for (size_t i = 0; i < count; ++i)
        if (list[i]->error_box && list[i]->can_serve()) return list[i]->error_box(title, text);
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", title, text);
}
