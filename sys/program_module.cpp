// Finding a module beside the program, or where the installed program keeps its modules, and
// loading it only where no one but root and this user could have put it there: the file, the
// directory its name is in and, through a link, the file linked to and its directory. These are
// looked at before the file is opened, so that nothing of a refused file runs. The directories
// above are the program's own tree's: whoever could change them could change the program.
#include "sys/program_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <link.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

std::string program_dir() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    // readlink ends nothing with a zero byte, so the string is built from the length n.
    const std::string p(path, std::size_t(n));
    const auto slash = p.rfind('/');
    // A program at "/prog" gives "", which the caller's "/" + file still turns into "/file".
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

std::string dir_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the file's group is its owner's alone: the owner's primary group, with no other user
// in it, listed as a member or having it as their own primary group (the user private groups
// under which a umask of 002 makes files group-writable). As Debian's OpenSSH decides it.
bool owners_own_group(const struct stat& st) {
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* owner = nullptr;
    if (getpwuid_r(st.st_uid, &pw, buffer.data(), buffer.size(), &owner) != 0 || !owner ||
        owner->pw_gid != st.st_gid)
        return false;
    const std::string name = owner->pw_name;
    struct group gr {};
    struct group* g = nullptr;
    if (getgrgid_r(st.st_gid, &gr, buffer.data(), buffer.size(), &g) != 0 || !g) return false;
    for (char** member = g->gr_mem; *member; ++member)
        if (name != *member) return false;
    // The user list is read through one stream for the process: one reader at a time.
    static std::mutex users;
    std::lock_guard<std::mutex> lock(users);
    bool alone = true;
    setpwent();
    while (struct passwd* other = getpwent())
        if (other->pw_gid == st.st_gid && other->pw_uid != st.st_uid) alone = false;
    endpwent();
    return alone;
}

// Why `what` (a file or a directory, as st describes it) may have been written by someone
// else; "" when only root or this user can have.
std::string written_by_others(const std::string& what, const struct stat& st) {
    if (st.st_uid != 0 && st.st_uid != geteuid())
        return what + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !owners_own_group(st)))
        return what + " may be written by other users";
    return "";
}

// The directory's real path, once only root or this user can have written it; "" with *why.
std::string safe_dir(const std::string& path, const std::string& dir, std::string* why) {
    char real[PATH_MAX];
    struct stat st {};
    if (!realpath(dir.c_str(), real) || stat(real, &st) != 0) {
        *why = path + ": " + std::strerror(errno);
        return "";
    }
    if (std::string said = written_by_others(real, st); !said.empty()) {
        *why = path + " is refused: " + said;
        return "";
    }
    return real;
}

// The module's real path, once it, the directory its name is in, and (through a link) the file
// linked to and that file's directory are found safe to load; "" with *why.
std::string safe_module_path(const std::string& path, std::string* why) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        *why = path + ": " + std::strerror(errno);
        return "";
    }
    // Whoever could write where the name is could have put it there, a link as well as a file.
    const std::string named_in = safe_dir(path, dir_of(path), why);
    if (named_in.empty()) return "";
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real) || stat(real, &st) != 0) {
        *why = path + ": " + std::strerror(errno);
        return "";
    }
    if (!S_ISREG(st.st_mode)) {
        *why = path + ": not a regular file";
        return "";
    }
    if (std::string said = written_by_others(real, st); !said.empty()) {
        *why = path + " is refused: " + said;
        return "";
    }
    if (dir_of(real) != named_in && safe_dir(path, dir_of(real), why).empty()) return "";
    return real;
}

// Whether the shared object at real holds all that its segments are mapped from: the loader
// maps them whole, and its first touch of a page past the end of a cut file would be a SIGBUS.
// What is no ELF file of this machine's kind is left to dlopen to name. "" or why not.
std::string cut_short(const std::string& path, const std::string& real) {
    const int fd = open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ""; // dlopen says why it cannot be read
    struct stat st {};
    ElfW(Ehdr) header{};
    std::uint64_t needed = 0;
    if (fstat(fd, &st) == 0 && pread(fd, &header, sizeof header, 0) == ssize_t(sizeof header) &&
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_phentsize == sizeof(ElfW(Phdr))) {
        needed = std::uint64_t(header.e_phoff) + std::uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
        for (unsigned i = 0; i < header.e_phnum; ++i) {
            ElfW(Phdr) segment{};
            if (pread(fd, &segment, sizeof segment, off_t(header.e_phoff + i * sizeof segment)) !=
                ssize_t(sizeof segment))
                break;
            if (segment.p_type == PT_LOAD)
                needed = std::max<std::uint64_t>(needed, std::uint64_t(segment.p_offset) +
                                                             segment.p_filesz);
        }
    }
    close(fd);
    if (needed <= std::uint64_t(st.st_size)) return "";
    return path + " is cut short: it has " + std::to_string(st.st_size) + " bytes of the " +
           std::to_string(needed) + " it is made of";
}

// The symbol from the module at path; nullptr with *why.
void* symbol_at(const std::string& path, const char* symbol, std::string* why) {
    const std::string real = safe_module_path(path, why);
    if (real.empty()) return nullptr;
    if (*why = cut_short(path, real); !why->empty()) return nullptr;
    void* h = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        *why = e ? e : real + ": not loaded";
        return nullptr;
    }
    if (void* s = dlsym(h, symbol)) return s;
    *why = path + " is not one of this program's modules: it has no " + symbol;
    dlclose(h);
    return nullptr;
}

} // namespace

void* program_module_symbol(const char* file, const char* symbol, std::string* why,
                            std::string* path) {
    const std::string beside = program_dir();
    const std::string installed =
        std::filesystem::path(beside + "/" VELMORA_MODULE_DIR).lexically_normal().string();
    why->clear();
    if (path) path->clear();
    for (const std::string& place : {beside, installed}) {
        const std::string at = place + "/" + file;
        struct stat st {};
        if (lstat(at.c_str(), &st) != 0 && errno == ENOENT) continue;
        if (path) *path = at;
        return symbol_at(at, symbol, why);
    }
    *why = std::string(file) + " is missing: it is neither in " + beside + " nor in " + installed;
    return nullptr;
}

void* module_symbol_in(const std::string& dir, const char* file, const char* symbol,
                       std::string* why) {
    why->clear();
    return symbol_at(dir + "/" + file, symbol, why);
}

std::string module_file_of(const char* entry) {
    std::string name(entry);
    const std::string tail = "_entry";
    if (name.size() > tail.size() &&
        name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
        name.erase(name.size() - tail.size());
    for (char& c : name)
        if (c == '_') c = '-';
    return name + ".so";
}
