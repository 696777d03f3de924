// Runs the command loop in this process with a scripted console and scripted picks on the
// headless window, and hands back everything it printed.
#pragma once
#include <string>
#include <vector>

struct Point {
    int x, y;
};

struct Session {
    std::string out; // the whole console transcript of the loop
    int result = -1; // what editor_desenho returned
    std::vector<std::string>
        pick_faults; // picks the loop asked for beyond the script, or the reverse
};

// console is the whole standard input; picks are given in turn, each once a pick waits.
Session run_editor(const std::string& console, const std::vector<Point>& picks = {});

// The loop's console texts, to build expected transcripts.
extern const std::string PROMPT, CONFIRM, COLOUR, TYPE, HINT, FULL, REMOVE;
std::string point1(int x, int y);
std::string point2(int x, int y);
std::string picks2(Point a, Point b); // the hint and both echoes of an insertion
