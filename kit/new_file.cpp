// A new file named without replacing anything: the content goes to an O_TMPFILE file (or one
// under a temporary name), is synced, and link() gives it the first name of its series that
// is free. link() fails on a name that exists, so two savers never take the same name.
#include "kit/new_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int LAST_IN_SERIES = 9999;

// A file under a temporary name would outlive a process that ends during the save (the run
// ending on the main thread while the window thread saves): the name is kept in static
// storage, which outlives the saver's frame, and removed at the exit. One save at a time is
// covered, the window's own.
std::mutex pending_lock;
char pending_name[PATH_MAX + 32]; // guarded by pending_lock, as is pending
bool pending = false;

void remove_pending() {
    const std::lock_guard<std::mutex> g(pending_lock);
    if (pending) unlink(pending_name);
    pending = false;
}

void note_pending(const std::string& name) {
    static const bool registered =
        atexit(remove_pending) == 0 && at_quick_exit(remove_pending) == 0;
    if (!registered || name.size() >= sizeof pending_name) return;
    const std::lock_guard<std::mutex> g(pending_lock);
    std::memcpy(pending_name, name.c_str(), name.size() + 1);
    pending = true;
}

// Called once the name is gone.
void forget_pending(const std::string& name) {
    const std::lock_guard<std::mutex> g(pending_lock);
    if (pending && name == pending_name) pending = false;
}

std::string system_words(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

std::string where(const std::string& dir) {
    return dir == "." ? std::string("the working directory") : dir;
}

std::string path_in(const std::string& dir, const std::string& name) {
    return dir == "." ? name : dir + "/" + name;
}

std::string series_name(const NewFile& nf, int n) {
    return n == 1 ? nf.stem + nf.ext : nf.stem + "-" + std::to_string(n) + nf.ext;
}

// false with errno set, EEXIST when the name is taken.
bool link_as(const NewFile& nf, const std::string& path) {
    if (!nf.temporary.empty()) return link(nf.temporary.c_str(), path.c_str()) == 0;
    // An unnamed file is named through its /proc entry: linkat's AT_EMPTY_PATH would need
    // a privilege the editor does not have.
    const std::string self = "/proc/self/fd/" + std::to_string(fileno(nf.f));
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// The new name is kept across a crash only once the directory is synced.
void sync_directory(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// -1 with errno set; EOPNOTSUPP (or EISDIR on old kernels) when the filesystem has no
// unnamed files.
int open_unnamed(const std::string& dir) {
    if (access("/proc/self/fd", X_OK) != 0) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666); // the umask applies
}

// Created with O_EXCL under a name of this process's own, so that the umask applies as to
// any new file: reading the umask would mean setting it, under the other thread's feet.
int open_named(NewFile* nf) {
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        nf->temporary = path_in(nf->dir, nf->stem + nf->ext + ".tmp-" + std::to_string(getpid()) +
                                             "-" + std::to_string(serial++));
        const int fd = open(nf->temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            note_pending(nf->temporary);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    const int e = errno;
    nf->temporary.clear();
    errno = e;
    return -1;
}

} // namespace

bool new_file_open(const std::string& dir, const std::string& stem, const std::string& ext,
                   NewFile* nf, std::string* why, bool allow_unnamed) {
    nf->dir = dir;
    nf->stem = stem;
    nf->ext = ext;
    nf->temporary.clear();
    int fd = -1;
    if (allow_unnamed) fd = open_unnamed(dir);
    if (fd < 0 && (!allow_unnamed || errno == EOPNOTSUPP || errno == EISDIR)) fd = open_named(nf);
    if (fd < 0) {
        *why = system_words("cannot create a file in " + where(dir));
        return false;
    }
    nf->f = fdopen(fd, "wb");
    if (nf->f == nullptr) {
        *why = system_words("cannot create a file in " + where(dir));
        close(fd);
        if (!nf->temporary.empty()) unlink(nf->temporary.c_str());
        forget_pending(nf->temporary);
        nf->temporary.clear();
        return false;
    }
    return true;
}

bool new_file_publish(NewFile* nf, std::string* name, std::string* why) {
    // Synced before it is named, so that a name never shows less than the whole content.
    if (std::fflush(nf->f) != 0 || std::ferror(nf->f) || fsync(fileno(nf->f)) != 0) {
        *why = system_words("cannot write the file");
        new_file_discard(nf);
        return false;
    }
    for (int n = 1; n <= LAST_IN_SERIES; ++n) {
        const std::string candidate = series_name(*nf, n);
        if (link_as(*nf, path_in(nf->dir, candidate))) {
            *name = candidate;
            new_file_discard(nf); // only the temporary name goes: the file lives on as candidate
            sync_directory(nf->dir);
            return true;
        }
        if (errno != EEXIST) {
            *why = system_words("cannot name the file " + candidate);
            new_file_discard(nf);
            return false;
        }
    }
    *why = "every name from " + series_name(*nf, 1) + " to " + series_name(*nf, LAST_IN_SERIES) +
           " is taken";
    new_file_discard(nf);
    return false;
}

void new_file_discard(NewFile* nf) {
    if (nf->f != nullptr) std::fclose(nf->f);
    nf->f = nullptr;
    if (!nf->temporary.empty()) {
        unlink(nf->temporary.c_str());
        forget_pending(nf->temporary);
    }
    nf->temporary.clear();
}
