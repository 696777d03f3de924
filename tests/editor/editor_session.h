// Runs the command loop in this process with a scripted console and scripted picks on the
// headless window, and hands back everything it printed.
#pragma once
#include <string>
#include <vector>

#include "tests/support/console_texts.h"
#include "tests/support/mouse_player.h"

struct Session {
    std::string out; // the whole console transcript of the loop
    int result = -1; // what editor_desenho returned
    std::vector<std::string>
        pick_faults; // picks the loop asked for beyond the script, or the reverse
};

// console is the whole standard input; picks are given in turn, each once a pick waits.
Session run_editor(const std::string& console, const std::vector<Point>& picks = {});

// The hint and both echoes of an insertion.
inline std::string picks2(Point a, Point b) {
    return HINT + echo(1, a.x, a.y) + echo(2, b.x, b.y);
}
