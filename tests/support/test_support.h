// Test fixtures shared by the test programs: temporary directories and files, and (from
// process.h) child processes.
#pragma once
#include <string>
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

void write_file(const std::string& path, const std::string& content);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// The names in a directory, sorted: what a save left behind.
std::vector<std::string> names_in(const std::string& dir);
