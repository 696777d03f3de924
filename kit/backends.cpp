// The core's one way to a window: the backends of a list tried in order until one opens, the
// one that opened shown the picture's changes, and the error box of the first that has one.
#include <atomic>
#include <cstdio>
#include <string>

#include "kit/backend.h"

namespace {

// The backend serving the window; null before an opening.
std::atomic<const VelmoraBackend*> serving{nullptr};

// The list handed down, set before the window opens; the count is stored first and the list
// last, so a list seen has its count.
std::atomic<size_t> listed_count{0};
std::atomic<const VelmoraBackend* const*> listed{nullptr};

// The program's call before a drawing call's own put, and whether this is the thread that asked
// for it: the menu's worker, which asks the window to look at its texts, never calls it.
std::atomic<void (*)()> before_put{nullptr};
thread_local bool asked_before_put = false;

// One backend's failure as a sentence of the error text.
std::string failure_of(const VelmoraBackend& b, const char* why) {
    std::string said =
        std::string(b.name) + ": " + (why[0] ? why : "the window could not be opened");
    if (said.back() != '.') said += '.';
    return said;
}

} // namespace

const VelmoraBackend* backends_open(const VelmoraBackend* const* list, size_t count, int left,
                                    int top, const char* title, bool close_ends_process,
                                    std::string* why) {
    std::string failures, names;
    for (size_t i = 0; i < count; ++i) {
        const VelmoraBackend& b = *list[i];
        if (!names.empty()) names += ", ";
        names += b.name;
        if (b.can_serve && !b.can_serve()) continue;
        char words[1024] = "";
        // 1 is shown; any other answer is a failure, and the next backend is tried.
        if (b.open(left, top, title, close_ends_process ? 1 : 0, words, sizeof words) == 1) {
            serving.store(&b, std::memory_order_release);
            why->clear();
            return &b;
        }
        words[sizeof words - 1] = '\0';
        if (!failures.empty()) failures += ' ';
        failures += failure_of(b, words);
    }
    *why = !failures.empty() ? failures
                             : "No window system is at hand here (" +
                                   (names.empty() ? std::string("no backend") : names) + ").";
    return nullptr;
}

void kit_use_backends(const VelmoraBackend* const* list, size_t count) {
    listed.store(nullptr, std::memory_order_release);
    listed_count.store(count, std::memory_order_release);
    listed.store(list, std::memory_order_release);
}

const VelmoraBackend* kit_open_listed(int left, int top, const char* title, bool close_ends_process,
                                      std::string* why) {
    const VelmoraBackend* const* list = listed.load(std::memory_order_acquire);
    return backends_open(list, list ? listed_count.load(std::memory_order_acquire) : 0, left, top,
                         title, close_ends_process, why);
}

void kit_call_before_put(void (*before)()) {
    asked_before_put = true;
    before_put.store(before, std::memory_order_release);
}

void kit_before_put() {
    if (!asked_before_put) return;
    if (void (*before)() = before_put.load(std::memory_order_acquire)) before();
}

void backend_picture_changed() {
    if (const VelmoraBackend* b = serving.load(std::memory_order_acquire); b && b->present)
        b->present();
}

void backend_error_box(const char* title, const char* text) {
    const VelmoraBackend* const* list = listed.load(std::memory_order_acquire);
    const size_t count = list ? listed_count.load(std::memory_order_acquire) : 0;
    for (size_t i = 0; i < count; ++i) {
        const VelmoraBackend& b = *list[i];
        if (!b.error_box) continue;
        if (b.can_serve && !b.can_serve()) continue;
        // Asked again: a module's table says whether it has a box once can_serve has loaded it.
        if (!b.error_box) continue;
        b.error_box(title, text);
        return;
    }
    std::fflush(stdout); // the console's texts come first
    std::fprintf(stderr, "%s: %s\n", title, text);
}
