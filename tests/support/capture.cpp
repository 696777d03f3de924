// The capture swaps descriptor 1 for a temporary file, after stdio's buffer has gone out.
#include "tests/support/capture.h"

#include <unistd.h>

CapturedStdout::CapturedStdout() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    saved_ = dup(STDOUT_FILENO);
    if (file_ != nullptr && saved_ >= 0) dup2(fileno(file_), STDOUT_FILENO);
}

CapturedStdout::~CapturedStdout() {
    text();
}

// Works once: saved_ becomes -1, so a second call, or the destructor after it, returns an empty
// string.
std::string CapturedStdout::text() {
    std::string caught;
    if (saved_ < 0) return caught;
    // Must precede the dup2, or text still buffered would go to the restored output instead of the
    // file.
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
    if (file_ == nullptr) return caught;
    std::rewind(file_);
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, file_)) > 0;)
        caught.append(block, n);
    std::fclose(file_);
    file_ = nullptr;
    return caught;
}
