// The safe file writer. Its steps, each in a function of its own so that another way can take
// its place: where the content is kept unseen (an unnamed file, a named temporary), how it takes
// its name (a rename over the old file, a link under the first free name of a series), and,
// where a rename would change the file's identity, the write in place with the old content
// kept aside; established editors choose between rename and write in place by the same tests.
#include "sys/safe_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "sys/cleanup_registry.h"
#include "sys/path_names.h"
#include "sys/temporary_names.h"

namespace {

constexpr int NAME_ATTEMPTS = 100;
constexpr int LAST_IN_SERIES = 9999;
constexpr mode_t NEW_FILE_BITS = 0666; // less the creation mask, which the kernel takes away
constexpr mode_t PRIVATE_BITS = 0600;  // until a replacement gets the old file's bits

// The reason for an outcome, for a caller that wants one.
struct Reason {
    std::string* why;
    void set(const std::string& what) const {
        if (why != nullptr) *why = what;
    }
    void set(const std::string& what, int error) const { set(what + ": " + std::strerror(error)); }
};

// How one step of a way went: done, not possible here (the next way is taken), every name of
// the series taken, or failed.
enum class Step { done, unavailable, all_taken, failed };

std::string where(const std::string& dir) {
    return dir == "." ? std::string("the working directory") : dir;
}

std::string series_name(const NameSeries& s, int n) {
    return n == 1 ? s.stem + s.ext : s.stem + "-" + std::to_string(n) + s.ext;
}

bool write_all(int fd, std::string_view content, off_t at) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t done = pwrite(fd, data, left, at);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        left -= static_cast<std::size_t>(done);
        at += done;
    }
    return true;
}

bool read_all(int fd, std::string* content) {
    char block[65536];
    for (off_t at = 0;;) {
        const ssize_t got = pread(fd, block, sizeof block, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        content->append(block, static_cast<std::size_t>(got));
        at += got;
    }
}

// The new name is kept across a power loss only once the directory is synced.
void sync_directory(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd); // a filesystem that cannot sync a directory has nothing more to lose
    close(fd);
}

// A file that no name shows yet: unnamed, or under a temporary name that an early end removes.
struct Hidden {
    int fd = -1;
    std::string name; // its temporary name, or "" while it has none
    int place = -1;   // the name's place in the list of temporaries
};

// An unnamed file in dir. It is named later through its /proc entry: linkat's AT_EMPTY_PATH
// would need a privilege the editor does not have.
bool open_unnamed(const std::string& dir, mode_t bits, Hidden* h) {
    if (access("/proc/self/fd", X_OK) != 0) return false;
    h->fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, bits);
    return h->fd >= 0;
}

// A file under a temporary name beside `beside`, noted for removal from before it exists.
// False with errno set.
bool open_named(const std::string& beside, mode_t bits, Hidden* h) {
    for (int i = 0; i < NAME_ATTEMPTS; ++i) {
        const std::string name = temporary_name(beside);
        begin_step();
        const int place = note_temporary(name.c_str());
        int fd = -1;
        int error = name.size() >= PATH_MAX ? ENAMETOOLONG : EBUSY; // a full list: too many saves
        if (place >= 0) {
            fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, bits);
            error = errno;
            if (fd < 0) forget_temporary(place);
        }
        end_step();
        if (fd >= 0) {
            *h = {fd, name, place};
            return true;
        }
        errno = error;
        if (error != EEXIST) return false;
    }
    return false;
}

// Closes the file, and its temporary name goes (the content lives on under a name it took).
void close_hidden(Hidden* h) {
    if (h->fd >= 0) close(h->fd);
    h->fd = -1;
    if (h->name.empty()) return;
    begin_step();
    unlink(h->name.c_str());
    forget_temporary(h->place);
    end_step();
    h->name.clear();
}

// The content, written and synced before any name shows it; *bits are given first, where the
// file must have others than it was made with.
// A filesystem that stores no modes (vfat, exFAT, some FUSE mounts) refuses fchmod; the file has
// the bits it can have there, which is no failure.
bool mode_kept(int fd, mode_t bits) {
    return fchmod(fd, bits) == 0 || errno == ENOSYS || errno == EPERM || errno == EOPNOTSUPP;
}

bool fill(const Hidden& h, std::string_view content, const mode_t* bits, const Reason& reason) {
    if ((bits != nullptr && !mode_kept(h.fd, *bits)) || !write_all(h.fd, content, 0) ||
        fsync(h.fd) != 0) {
        reason.set("cannot write the file", errno);
        return false;
    }
    return true;
}

// false with errno set, EEXIST when the name is taken.
bool link_to(const Hidden& h, const std::string& to) {
    const std::string from =
        h.name.empty() ? "/proc/self/fd/" + std::to_string(h.fd) : h.name; // unnamed: /proc
    return linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// An unnamed file put over path: given a temporary name, then renamed over path, in one step
// that an early end cannot cut: the name is noted before it exists and forgotten once gone.
Step rename_unnamed_over(const Hidden& h, const std::string& path, const Reason& reason) {
    for (int i = 0; i < NAME_ATTEMPTS; ++i) {
        const std::string temporary = temporary_name(path);
        begin_step();
        const int place = note_temporary(temporary.c_str());
        const bool linked = place >= 0 && link_to(h, temporary);
        const int link_error = errno;
        bool renamed = false;
        if (linked) {
            renamed = std::rename(temporary.c_str(), path.c_str()) == 0;
            if (!renamed) {
                reason.set("cannot rename the file to " + path, errno);
                unlink(temporary.c_str());
            }
        }
        forget_temporary(place);
        end_step();
        if (linked) return renamed ? Step::done : Step::failed;
        if (place < 0 || link_error != EEXIST) return Step::unavailable; // a named file, then
    }
    return Step::unavailable;
}

// A named file renamed over path; its name is gone either way.
Step rename_named_over(Hidden* h, const std::string& path, const Reason& reason) {
    begin_step();
    const bool renamed = std::rename(h->name.c_str(), path.c_str()) == 0;
    if (!renamed) {
        reason.set("cannot rename the file to " + path, errno);
        unlink(h->name.c_str());
    }
    forget_temporary(h->place);
    end_step();
    h->name.clear();
    return renamed ? Step::done : Step::failed;
}

// Where the filesystem has no hard links (vfat, exFAT, some FUSE and NFS mounts).
bool no_links(int error) {
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// A named file moved under `to` only where nothing holds that name: by renameat2's no-replace
// where the filesystem has it, else by taking the name first with an empty file of our own
// (O_EXCL), which the rename then replaces. Its temporary name is gone once it is moved.
// false with errno set, EEXIST when the name is taken.
bool move_to_free_name(Hidden* h, const std::string& to) {
    begin_step();
    bool moved = renameat2(AT_FDCWD, h->name.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
    int error = errno;
    if (moved) forget_temporary(h->place);
    end_step();
    if (!moved && (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)) {
        const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, PRIVATE_BITS);
        error = errno;
        if (fd >= 0) {
            close(fd);
            begin_step();
            moved = std::rename(h->name.c_str(), to.c_str()) == 0;
            error = errno;
            if (moved) {
                forget_temporary(h->place);
            } else {
                unlink(to.c_str()); // the empty file of our own
            }
            end_step();
        }
    }
    if (moved) h->name.clear();
    errno = error;
    return moved;
}

// The file named with the first free name of the series. A name that exists, whatever it is (a
// dangling link too), is skipped: neither a link nor a no-replace move ever replaces it.
Step link_in_series(Hidden* h, const NameSeries& s, std::string* name, const Reason& reason) {
    bool linkless = false; // found out at the first name, then kept
    for (int n = 1; n <= LAST_IN_SERIES; ++n) {
        const std::string candidate = series_name(s, n);
        const std::string path = path_in(s.dir, candidate);
        bool named = !linkless && link_to(*h, path);
        if (!named && !linkless && no_links(errno) && !h->name.empty()) {
            linkless = true;
        }
        if (linkless) named = move_to_free_name(h, path);
        if (named) {
            *name = candidate;
            return Step::done;
        }
        if (errno == EEXIST) continue;
        reason.set("cannot name the file " + candidate, errno);
        return h->name.empty() && !linkless ? Step::unavailable : Step::failed;
    }
    reason.set("every name from " + series_name(s, 1) + " to " + series_name(s, LAST_IN_SERIES) +
               " is taken");
    return Step::all_taken;
}

WriteOutcome outcome_of(Step s) {
    return s == Step::done        ? WriteOutcome::written
           : s == Step::all_taken ? WriteOutcome::refused
                                  : WriteOutcome::failed;
}

// The content made unseen in dir beside `beside`, then named by name_it(hidden) -> Step: an
// unnamed file first (unless told otherwise), a named one where that way is unavailable.
template <typename NameIt>
WriteOutcome write_unseen(const std::string& dir, const std::string& beside,
                          std::string_view content, const mode_t* bits, Unseen unseen,
                          const Reason& reason, NameIt name_it) {
    const mode_t made_with = bits != nullptr ? PRIVATE_BITS : NEW_FILE_BITS;
    Step step = Step::unavailable;
    Hidden h;
    if (unseen == Unseen::unnamed_first && open_unnamed(dir, made_with, &h)) {
        step = fill(h, content, bits, reason) ? name_it(&h) : Step::failed;
        close_hidden(&h);
    }
    if (step == Step::unavailable) {
        if (!open_named(beside, made_with, &h)) {
            reason.set("cannot create a file in " + where(dir), errno);
            return WriteOutcome::failed;
        }
        const bool filled = fill(h, content, bits, reason);
        close(h.fd);
        h.fd = -1;
        step = filled ? name_it(&h) : Step::failed;
        close_hidden(&h);
    }
    if (step == Step::done) sync_directory(dir);
    return outcome_of(step);
}

constexpr int MAX_LINKS = 40; // as the kernel follows them

// Where a chain of symbolic links ends: the name that a save through *path replaces, beside its
// target, so that the links stay and the target is replaced whole. It need not exist yet.
bool follow_links(std::string* path, const Reason& reason) {
    const std::string asked = *path;
    for (int hops = 0; hops <= MAX_LINKS; ++hops) {
        struct stat st {};
        if (lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char to[PATH_MAX];
        const ssize_t n = readlink(path->c_str(), to, sizeof to);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof to)) {
            reason.set("cannot open " + asked, n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        const std::string target(to, static_cast<std::size_t>(n));
        *path = target[0] == '/' ? target : path_in(directory_of(*path), target);
    }
    reason.set("cannot open " + asked, ELOOP);
    return false;
}

// How a replacement goes: a new file, a rename over the old one, or in place.
enum class Target { new_file, rename_over, in_place, refused };

// *bits: the permission bits a replacement must have.
Target choose(const std::string& path, mode_t* bits, const Reason& reason) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return Target::new_file;
        reason.set("cannot save to " + path, errno);
        return Target::refused;
    }
    // Only a regular file is replaced, and a read-only one stays refused.
    if (!S_ISREG(st.st_mode)) {
        reason.set("cannot save to " + path + ": not a regular file");
        return Target::refused;
    }
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        reason.set("cannot save to " + path, errno);
        return Target::refused;
    }
    *bits = st.st_mode & 07777;
    const bool same_file_needed =
        st.st_nlink > 1 || st.st_uid != geteuid() || st.st_gid != getegid() ||
        faccessat(AT_FDCWD, directory_of(path).c_str(), W_OK | X_OK, AT_EACCESS) != 0;
    return same_file_needed ? Target::in_place : Target::rename_over;
}

// The file itself, for a write in place: a regular file that opening does not block on.
int open_in_place(const std::string& path) {
    const int fd =
        open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, NEW_FILE_BITS);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The old content goes back over a write in place that failed.
void put_back(int fd, const std::string& old) {
    write_all(fd, old, 0);
    // Best effort: the failure that brought us here is the one reported.
    const bool truncated = ftruncate(fd, static_cast<off_t>(old.size())) == 0;
    static_cast<void>(truncated);
    fsync(fd);
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The old content kept whole while a file is written in place. It is a file under a temporary
// name of ours made beside "desenho.txt~" (the editors' backup), and linked there too where that
// name is free and the filesystem has links: never over a backup the user already has. After a
// kill the old drawing is there whole; the next save of the file takes such a backup over (its
// maker has ended) and removes it once its own content is synced.
struct Backup {
    std::string marker, linked; // our temporary name; the backup name where we linked it
    int marker_place = -1, linked_place = -1;
};

// A killed save's backup, renamed to a temporary name of ours: it holds the drawing to fall back
// on, which the file itself may not hold whole any more. So its names are not noted for an early
// end to remove: whatever ends this run, the backup stays until a save has put a whole drawing
// in place, and a later save takes it over in turn.
bool take_over_backup(const std::string& dir, const std::string& backup, Backup* b) {
    for (const std::string& name : ended_temporaries_beside(dir, name_of(backup))) {
        const std::string theirs = path_in(dir, name);
        const std::string ours = temporary_name(backup);
        const bool linked = same_file(theirs, backup);
        if (std::rename(theirs.c_str(), ours.c_str()) != 0) continue;
        *b = {ours, linked ? backup : "", -1, -1};
        return true;
    }
    return false;
}

bool make_backup(const std::string& backup, const std::string& old, Backup* b) {
    Hidden h;
    if (!open_named(backup, PRIVATE_BITS, &h)) return false;
    const bool kept = write_all(h.fd, old, 0) && fsync(h.fd) == 0;
    close(h.fd);
    if (!kept) {
        close_hidden(&h);
        return false;
    }
    *b = {h.name, "", h.place, -1};
    begin_step();
    const int place = note_temporary(backup.c_str());
    if (place >= 0 && linkat(AT_FDCWD, h.name.c_str(), AT_FDCWD, backup.c_str(), 0) == 0) {
        b->linked = backup;
        b->linked_place = place;
    } else {
        forget_temporary(place); // the user's backup, or no links here: ours alone then
    }
    end_step();
    return true;
}

void remove_backup(Backup* b) {
    begin_step();
    if (!b->linked.empty()) unlink(b->linked.c_str());
    unlink(b->marker.c_str());
    forget_temporary(b->linked_place);
    forget_temporary(b->marker_place);
    end_step();
}

// Once path holds its new content whole: the backups of killed saves of it go, and the backup
// name with them where it is theirs.
void remove_ended_backups(const std::string& path) {
    const std::string dir = directory_of(path), backup = path + "~";
    for (const std::string& name : ended_temporaries_beside(dir, name_of(backup))) {
        const std::string theirs = path_in(dir, name);
        if (same_file(theirs, backup)) unlink(backup.c_str());
        unlink(theirs.c_str());
    }
}

// Over the old content, which is put back if the write fails. Where the directory takes a new
// entry, the old content is kept in a backup first (see Backup); where it takes none, nothing
// better than the write itself is possible. An early end waits for the whole write, so it finds
// the one or the other.
WriteOutcome write_in_place(const std::string& path, std::string_view content,
                            const Reason& reason) {
    const int fd = open_in_place(path);
    if (fd < 0) {
        reason.set("cannot open " + path, errno);
        return WriteOutcome::refused;
    }
    const std::string dir = directory_of(path);
    std::string old;
    bool written = false;
    Backup backup;
    const bool backs_up = faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    bool backed_up = false;
    if (!read_all(fd, &old)) {
        reason.set("cannot read " + path, errno);
    } else if (backs_up && !(backed_up = take_over_backup(dir, path + "~", &backup) ||
                                         make_backup(path + "~", old, &backup))) {
        // A disk too full for the old content is too full for the new: nothing is changed.
        reason.set("cannot keep a backup of " + path, errno);
    } else {
        if (backed_up) sync_directory(dir);
        begin_step();
        written = write_all(fd, content, 0) &&
                  ftruncate(fd, static_cast<off_t>(content.size())) == 0 && fsync(fd) == 0;
        if (!written) {
            reason.set("cannot write the file", errno);
            put_back(fd, old);
        }
        end_step();
    }
    close(fd);
    if (backed_up) {
        remove_backup(&backup);
        sync_directory(dir);
    }
    return written ? WriteOutcome::written : WriteOutcome::failed;
}

} // namespace

WriteOutcome replace_file(const std::string& asked, std::string_view content, std::string* why) {
    const Reason reason{why};
    std::string path = asked;
    if (!follow_links(&path, reason)) return WriteOutcome::refused;
    mode_t bits = 0;
    const Target target = choose(path, &bits, reason);
    if (target == Target::refused) return WriteOutcome::refused;
    take_over_ending_signals();
    remove_ended_temporaries(directory_of(path));
    WriteOutcome outcome = WriteOutcome::failed;
    if (target == Target::in_place) {
        outcome = write_in_place(path, content, reason);
    } else {
        const mode_t* old_bits = target == Target::rename_over ? &bits : nullptr;
        outcome = write_unseen(directory_of(path), path, content, old_bits, Unseen::unnamed_first,
                               reason, [&](Hidden* h) {
                                   return h->name.empty() ? rename_unnamed_over(*h, path, reason)
                                                          : rename_named_over(h, path, reason);
                               });
    }
    if (outcome == WriteOutcome::written) remove_ended_backups(path);
    give_back_ending_signals();
    return outcome;
}

WriteOutcome create_in_series(const NameSeries& series, std::string_view content, std::string* name,
                              std::string* why, Unseen unseen) {
    const Reason reason{why};
    std::string taken;
    remove_ended_temporaries(series.dir);
    const WriteOutcome outcome = write_unseen(
        series.dir, path_in(series.dir, series.stem + series.ext), content, nullptr, unseen, reason,
        [&](Hidden* h) { return link_in_series(h, series, &taken, reason); });
    if (outcome == WriteOutcome::written) *name = taken;
    return outcome;
}
