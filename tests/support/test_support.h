// Test fixtures shared by the test programs: temporary directories and files, and (from
// process.h) child processes.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/process.h"

// A fresh directory under the system's temporary directory, removed with its content.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// The one fixed pause of the tests: between the looks of a poll, and for "nothing more happens".
inline void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// The names in a directory, sorted: what a save left behind.
std::vector<std::string> names_in(const std::string& dir);

// A parameterised case's name, for GoogleTest's name generator: its index, then the letters and
// digits of a text it holds, a sign spelt out and any other bytes between them one '_' ("Blank"
// for a text with none), at most 48 of them. The index keeps apart texts alike in those.
std::string case_name(std::size_t index, const std::string& text);

// A PATH that holds no program: no helper reaches the program under test.
inline const std::string NO_HELPERS = "/nonexistent/no-helpers";
// Changes for a Child's environment that keep the host's desktop from the program under test:
// PATH holds only `bin` (the helpers a case puts there), and no display, session bus, XDG_*
// setting, input method or SDL setting of the host's is passed on. A case adds after these the
// display, the runtime directory and the settings it means.
std::vector<std::string> bare_env(const std::string& bin = NO_HELPERS);
