#include "tests/support/capture.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace {

// What stdio and the iostreams still hold goes to the descriptor before it changes hands.
void flush_all() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

} // namespace

CapturedOutput::CapturedOutput(int fd) : fd_(fd) {
    std::FILE* f = std::tmpfile(); // unnamed where the system allows: nothing left behind
    if (!f) throw std::runtime_error("capture: no temporary file");
    file_ = dup(fileno(f));
    std::fclose(f);
    flush_all();
    saved_ = dup(fd_);
    if (file_ < 0 || saved_ < 0 || dup2(file_, fd_) < 0)
        throw std::runtime_error("capture: cannot redirect the descriptor");
}

CapturedOutput::~CapturedOutput() {
    restore();
}

void CapturedOutput::restore() {
    if (saved_ < 0) return;
    flush_all();
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
}

std::string CapturedOutput::take() {
    restore();
    std::string text;
    if (file_ < 0) return text;
    char buf[4096];
    off_t at = 0;
    for (ssize_t n; (n = pread(file_, buf, sizeof buf, at)) > 0; at += n)
        text.append(buf, static_cast<std::size_t>(n));
    close(file_);
    file_ = -1;
    return text;
}

CapturedStdout::CapturedStdout() : CapturedOutput(STDOUT_FILENO) {}

CapturedStderr::CapturedStderr() : CapturedOutput(STDERR_FILENO) {}
