/* A preloaded library that puts a fault at a chosen step of a process under test.
 *   VELMORA_FAULT="call:n:action[,call:n:action...]"
 * call: pthread_create, open_tmpfile (open with O_TMPFILE), open_excl (O_CREAT|O_EXCL), linkat,
 * rename, renameat2, pwrite, fsync, ftruncate, fchmod, unlink, and three Xlib calls of a window's
 * opening (XOpenDisplay, XCreateWindow, XGetInputFocus); n counts that call's uses from 1; action
 * is an errno name (the call fails with it), "park" (the calling thread waits before the call) or
 * "park-after". A parked thread writes "call kind\n" (kind: reg, dir or -) to the FIFO
 * $VELMORA_FAULT_NOTE, then waits for a byte on the FIFO $VELMORA_FAULT_GO. */
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Each function defined here under a libc or Xlib name takes that function's place in the process,
   counts the use, and then fails it, parks the thread or passes the call on to the next
   definition. The rules come from the environment at the first counted call and stay fixed
   afterwards. before() does the matching and the parking ahead of the call; the open family
   reaches it through open_common(), which picks the rule name from the flags, and the simple calls
   through AROUND. Rules and counters are shared by the threads under one lock, which is released
   before a thread parks, so the others keep running. */
enum { PARK = -1, PARK_AFTER = -2, MAX_RULES = 8 };

struct rule {
    /* Holds the name a wrapper passes to before(), which need not be its own symbol: pwrite64
       counts as "pwrite". */
    char call[32];
    int nth;
    /* Errno values are positive and the two park actions negative, so the sign tells them apart
       and 0 stays free for "no fault". */
    int action; /* an errno value, PARK or PARK_AFTER */
};

static struct rule rules[MAX_RULES];
/* Negative until load_rules() has run; 0 means it ran and found nothing to do. */
static int rule_count = -1;
/* One counter for each rule, not for each call name, so two rules on the same call count its uses
   independently. */
static int seen[MAX_RULES];
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

/* Turns the action word of a rule into its number; a word not in the table becomes EIO, so the
   rule still fails the call. */
static int errno_named(const char* name) {
    static const struct {
        const char* name;
        int value;
    } known[] = {{"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO},
                 {"EAGAIN", EAGAIN}, {"ENOMEM", ENOMEM}, {"EOPNOTSUPP", EOPNOTSUPP},
                 {"EXDEV", EXDEV},   {"EACCES", EACCES}, {"ENOSYS", ENOSYS},
                 {"EPERM", EPERM},   {"EINVAL", EINVAL}};
    if (strcmp(name, "park") == 0) return PARK;
    if (strcmp(name, "park-after") == 0) return PARK_AFTER;
    for (size_t i = 0; i < sizeof known / sizeof known[0]; ++i)
        if (strcmp(name, known[i].name) == 0) return known[i].value;
    return EIO;
}

/* Runs once, with the lock held by action_for(). */
static void load_rules(void) {
    /* Set before anything can return, so that an unset variable is not looked up again at every
       call. */
    rule_count = 0;
    const char* spec = getenv("VELMORA_FAULT");
    if (!spec) return;
    char copy[512];
    /* strtok_r writes into the string it splits, and getenv's result is the environment itself,
       hence the copy. Text past 511 characters is cut off. */
    snprintf(copy, sizeof copy, "%s", spec);
    char* save = NULL;
    for (char* item = strtok_r(copy, ",", &save); item && rule_count < MAX_RULES;
         item = strtok_r(NULL, ",", &save)) {
        char call[32], action[32];
        int nth;
        /* "fsync:1:park" gives call "fsync", nth 1 and action "park". The widths of 31 leave room
           for the closing zero in the 32-byte buffers. An item without all three fields is skipped
           and takes no slot. */
        if (sscanf(item, "%31[^:]:%d:%31s", call, &nth, action) != 3) continue;
        snprintf(rules[rule_count].call, sizeof rules[rule_count].call, "%s", call);
        rules[rule_count].nth = nth;
        rules[rule_count].action = errno_named(action);
        ++rule_count;
    }
}

/* The action for this use of call, or 0. */
static int action_for(const char* call) {
    int action = 0;
    pthread_mutex_lock(&lock);
    /* Loading lazily under the lock means the first counted call finds the rules ready, whichever
       thread makes it. */
    if (rule_count < 0) load_rules();
    for (int i = 0; i < rule_count; ++i) {
        if (strcmp(rules[i].call, call) != 0) continue;
        /* Every rule for this call advances, whether or not another one fires. With
           "fsync:1:EIO,fsync:2:park" the first fsync brings both counters to 1 and fails; the
           second brings both to 2 and parks. A rule fires once, as its counter then moves past
           nth. If two match the same use, the later one wins. */
        if (++seen[i] == rules[i].nth) action = rules[i].action;
    }
    pthread_mutex_unlock(&lock);
    return action;
}

/* RTLD_NEXT searches the libraries after this one; a plain call by name from a wrapper would come
   back to the wrapper itself. */
static void* real(const char* name) {
    return dlsym(RTLD_NEXT, name);
}

/* Calls that pass -1, having no descriptor to show, are reported as "-", as is a descriptor that
   is neither a regular file nor a directory. */
static const char* kind_of(int fd) {
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return "-";
    return S_ISDIR(st.st_mode) ? "dir" : S_ISREG(st.st_mode) ? "reg" : "-";
}

/* Reports first, then blocks, so a test that has read the note knows the thread has reached its
   step. */
static void park(const char* call, int fd) {
    /* The real open keeps the shim's own FIFO traffic out of its wrappers and counters. */
    int (*real_open)(const char*, int, ...) = real("open");
    ssize_t (*real_write)(int, const void*, size_t) = real("write");
    char note[96];
    int n = snprintf(note, sizeof note, "%s %s\n", call, kind_of(fd));
    const char* note_path = getenv("VELMORA_FAULT_NOTE");
    const char* go_path = getenv("VELMORA_FAULT_GO");
    if (note_path) {
        /* Opening a FIFO for writing blocks until it has a reader; FaultPoint holds the reading
           end open from its constructor on. */
        int f = real_open(note_path, O_WRONLY);
        if (f >= 0) {
            if (real_write(f, note, (size_t)n) < 0) { /* the test sees no note */
            }
            close(f);
        }
    }
    if (go_path) {
        int f = real_open(go_path, O_RDONLY);
        char byte;
        /* One byte lets one thread go. A signal that interrupts the read must not count as the
           release, so the read is repeated. */
        while (f >= 0 && read(f, &byte, 1) < 0 && errno == EINTR) {
        }
        if (f >= 0) close(f);
    } else {
        /* With no FIFO to wait on, the thread stays here for good; pause() returns after a handled
           signal, hence the loop. */
        for (;;)
            pause();
    }
}

/* Runs before the call: 0 to go on, else the errno to fail with. *after is set for park-after. */
static int before(const char* call, int fd, int* after) {
    /* The use is counted before the real call is made, so a use that is made to fail counts too. */
    int action = action_for(call);
    *after = action == PARK_AFTER;
    if (action == PARK) park(call, fd);
    /* After PARK this gives 0, so the released thread goes on to make the real call. */
    return action > 0 ? action : 0;
}

int pthread_create(pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* arg) {
    int after;
    int fail = before("pthread_create", -1, &after);
    /* pthread_create reports failure by its return value and not through errno, so it does not use
       AROUND. */
    if (fail) return fail;
    int (*next)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) =
        real("pthread_create");
    return next(t, a, f, arg);
}

static int open_common(const char* symbol, int at, int dirfd, const char* path, int flags,
                       mode_t mode) {
    /* O_TMPFILE includes the O_DIRECTORY bit, so the whole mask is compared; testing for any bit
       would also catch a plain open of a directory. An open that matches neither form has no name:
       it is not counted and goes straight through. */
    const char* call = (flags & O_TMPFILE) == O_TMPFILE                     ? "open_tmpfile"
                       : (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) ? "open_excl"
                                                                            : NULL;
    int after = 0;
    if (call) {
        int fail = before(call, -1, &after);
        if (fail) {
            errno = fail;
            return -1;
        }
    }
    int r;
    /* symbol is the name the program called, so open64 is passed on to open64 while both share the
       same rule names. */
    if (!at) {
        int (*next)(const char*, int, ...) = real(symbol);
        r = next(path, flags, mode);
    } else {
        int (*next)(int, const char*, int, ...) = real(symbol);
        r = next(dirfd, path, flags, mode);
    }
    if (after) {
        /* Parking opens, reads and closes files, which may change errno; the caller must see the
           value its own call left. */
        int e = errno;
        /* The new descriptor is passed here, so a park after a successful open_excl notes "reg",
           where a park before it notes "-". */
        park(call, r);
        errno = e;
    }
    return r;
}

#define MODE_ARG(flags)                                                                            \
    mode_t mode = 0;                                                                               \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                         \
        va_list ap;                                                                                \
        va_start(ap, flags);                                                                       \
        mode = va_arg(ap, mode_t);                                                                 \
        va_end(ap);                                                                                \
    }

int open(const char* path, int flags, ...) {
    MODE_ARG(flags)
    return open_common("open", 0, -1, path, flags, mode);
}
int open64(const char* path, int flags, ...) {
    MODE_ARG(flags)
    return open_common("open64", 0, -1, path, flags, mode);
}
int openat(int dirfd, const char* path, int flags, ...) {
    MODE_ARG(flags)
    return open_common("openat", 1, dirfd, path, flags, mode);
}
int openat64(int dirfd, const char* path, int flags, ...) {
    MODE_ARG(flags)
    return open_common("openat64", 1, dirfd, path, flags, mode);
}

/* The simple calls: fault or park before, the real call, park after. */
#define AROUND(call, fd, failed, invoke)                                                           \
    int after;                                                                                     \
    int fail = before(call, fd, &after);                                                           \
    if (fail) {                                                                                    \
        errno = fail;                                                                              \
        return failed;                                                                             \
    }                                                                                              \
    __typeof__(invoke) r = invoke;                                                                 \
    if (after) {                                                                                   \
        int e = errno;                                                                             \
        park(call, fd);                                                                            \
        errno = e;                                                                                 \
    }                                                                                              \
    return r;

int linkat(int olddir, const char* oldpath, int newdir, const char* newpath, int flags) {
    int (*next)(int, const char*, int, const char*, int) = real("linkat");
    /* The next(...) expression is pasted into the macro and evaluated there once, after the fault
       check, so a failed linkat never touches the file system. */
    AROUND("linkat", -1, -1, next(olddir, oldpath, newdir, newpath, flags))
}

int rename(const char* from, const char* to) {
    int (*next)(const char*, const char*) = real("rename");
    AROUND("rename", -1, -1, next(from, to))
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    ssize_t (*next)(int, const void*, size_t, off_t) = real("pwrite");
    /* Passing fd lets the note say what is being written to. The cast gives the failure value the
       wrapper's own return type. */
    AROUND("pwrite", fd, (ssize_t)-1, next(fd, buf, n, at))
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) {
    ssize_t (*next)(int, const void*, size_t, off_t) = real("pwrite64");
    /* Counted under "pwrite" so that a rule holds whichever variant the program was built to call. */
    AROUND("pwrite", fd, (ssize_t)-1, next(fd, buf, n, at))
}

int fsync(int fd) {
    int (*next)(int) = real("fsync");
    /* The kind in the note matters most here: it tells a sync of a file ("reg") from a sync of its
       directory ("dir"). */
    AROUND("fsync", fd, -1, next(fd))
}

int ftruncate(int fd, off_t size) {
    int (*next)(int, off_t) = real("ftruncate");
    AROUND("ftruncate", fd, -1, next(fd, size))
}

int ftruncate64(int fd, off_t size) {
    int (*next)(int, off_t) = real("ftruncate64");
    /* Shares the name with ftruncate but has counters in the rules alone, so "ftruncate:2:EIO"
       hits the second use of the two functions taken together. */
    AROUND("ftruncate", fd, -1, next(fd, size))
}

int fchmod(int fd, mode_t mode) {
    int (*next)(int, mode_t) = real("fchmod");
    AROUND("fchmod", fd, -1, next(fd, mode))
}

int unlink(const char* path) {
    int (*next)(const char*) = real("unlink");
    /* A park before this call leaves the name in place while the test looks; a park after it shows
       the directory with the name already gone, if the call succeeded. */
    AROUND("unlink", -1, -1, next(path))
}

int renameat2(int olddir, const char* from, int newdir, const char* to, unsigned flags) {
    int (*next)(int, const char*, int, const char*, unsigned) = real("renameat2");
    AROUND("renameat2", -1, -1, next(olddir, from, newdir, to, flags))
}

/* Xlib, with its types as plain words: the library needs no X headers. A fault fails the call as
 * Xlib reports failure (a null display, no window, a zero status). */
void* XOpenDisplay(const char* name) {
    void* (*next)(const char*) = real("XOpenDisplay");
    AROUND("XOpenDisplay", -1, (void*)0, next(name))
}

unsigned long XCreateWindow(void* dpy, unsigned long parent, int x, int y, unsigned w, unsigned h,
                            unsigned border, int depth, unsigned klass, void* visual,
                            unsigned long mask, void* attributes) {
    unsigned long (*next)(void*, unsigned long, int, int, unsigned, unsigned, unsigned, int,
                          unsigned, void*, unsigned long, void*) = real("XCreateWindow");
    /* Xlib buffers requests, so a thread parked after this call holds a window id that the server
       may not have heard of yet. */
    AROUND("XCreateWindow", -1, 0UL,
           next(dpy, parent, x, y, w, h, border, depth, klass, visual, mask, attributes))
}

int XGetInputFocus(void* dpy, unsigned long* focus, int* revert) {
    int (*next)(void*, unsigned long*, int*) = real("XGetInputFocus");
    AROUND("XGetInputFocus", -1, 0, next(dpy, focus, revert))
}
