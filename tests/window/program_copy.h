// A copy of the program and of its modules in a directory of a case's own, where the copy looks
// for its modules first: for a case to break or replace one, or to put the copy somewhere else.
#pragma once
#include <string>

#include "tests/support/test_support.h"

struct ProgramCopy {
    TempDir dir;
    ProgramCopy(); // the directory of mode 0755
    std::string bin() const { return dir.file("velmora"); }
    std::string module(const std::string& name) const {
        return dir.file("velmora-" + name + ".so");
    }
};
