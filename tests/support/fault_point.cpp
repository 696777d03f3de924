// The test's side of the fault library: the FIFOs a parked thread reports on and waits on.
#include "tests/support/fault_point.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

FaultPoint::FaultPoint(const std::string& dir, const std::string& spec)
    : spec_(spec), note_path_(dir + "/.fault-note"), go_path_(dir + "/.fault-go") {
    mkfifo(note_path_.c_str(), 0600);
    mkfifo(go_path_.c_str(), 0600);
    // Our own writer keeps the note FIFO from reading as ended between notes; our own
    // reader-writer on the go FIFO lets the child open it at once and keeps our bytes for it.
    note_ = open(note_path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    note_keep_ = open(note_path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    go_ = open(go_path_.c_str(), O_RDWR | O_CLOEXEC);
}

FaultPoint::~FaultPoint() {
    for (int fd : {note_, note_keep_, go_})
        if (fd >= 0) close(fd);
    unlink(note_path_.c_str());
    unlink(go_path_.c_str());
}

std::vector<std::string> FaultPoint::env() const {
    return {std::string("LD_PRELOAD=") + FAULT_SHIM, "VELMORA_FAULT=" + spec_,
            "VELMORA_FAULT_NOTE=" + note_path_, "VELMORA_FAULT_GO=" + go_path_,
            // AddressSanitizer wants to come first; the library does not allocate.
            "ASAN_OPTIONS=verify_asan_link_order=0"};
}

bool FaultPoint::wait_parked(int timeout_ms, std::string* note) {
    pollfd p{note_, POLLIN, 0};
    int r;
    do
        r = poll(&p, 1, timeout_ms);
    while (r < 0 && errno == EINTR);
    if (r <= 0) return false;
    char buf[128];
    ssize_t n = read(note_, buf, sizeof buf);
    if (n <= 0) return false;
    if (note) note->assign(buf, static_cast<std::size_t>(n));
    return true;
}

void FaultPoint::release() {
    char byte = 'g';
    while (write(go_, &byte, 1) < 0 && errno == EINTR) {
    }
}
