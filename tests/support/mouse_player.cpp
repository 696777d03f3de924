// The scripted mouse's thread.
#include "tests/support/mouse_player.h"

#include <chrono>

#include "kit/headless/headless.h"

namespace {
// The console of these sessions is a file, so a session can only be stuck in a pick: after
// this long without one, the player clicks anyway and says so, and the test fails, not hangs.
constexpr auto STUCK = std::chrono::seconds(5);
} // namespace

MousePlayer::MousePlayer(std::vector<Point> picks)
    : picks_(std::move(picks)), thread_([this] { play(); }) {}

MousePlayer::MousePlayer(std::function<Point(std::size_t)> where, bool spin)
    : where_(std::move(where)), spin_(spin), thread_([this] { play(); }) {}

MousePlayer::~MousePlayer() {
    stop();
}

std::vector<std::string> MousePlayer::stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
    return faults_;
}

void MousePlayer::play() {
    std::size_t next = 0;
    auto last_click = std::chrono::steady_clock::now();
    while (!done_) {
        const bool stuck = std::chrono::steady_clock::now() - last_click > STUCK;
        if (!headless_await_pick(spin_ ? 0 : 20) && !stuck) {
            if (spin_) std::this_thread::yield();
            continue;
        }
        if (stuck) faults_.push_back("no pick seen waiting for 5 s");
        if (where_) {
            const Point p = where_(next);
            headless_click(p.x, p.y);
        } else if (next < picks_.size()) {
            headless_click(picks_[next].x, picks_[next].y);
        } else {
            // Keep the session going so that the test reports the fault instead of hanging.
            faults_.push_back("the session asked for a pick the script does not have");
            headless_click(0, 0);
        }
        ++next;
        last_click = std::chrono::steady_clock::now();
    }
    if (!where_ && next < picks_.size())
        faults_.push_back("the session took only " + std::to_string(next) + " of " +
                          std::to_string(picks_.size()) + " scripted picks");
}
