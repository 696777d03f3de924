// Finding a module beside the program, or where the installed program keeps its modules, and
// loading it only where no one but root and this user could have put it there.
#include "sys/program_module.h"

#include <dlfcn.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::string program_dir() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string p(path, std::size_t(n));
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

// Whether the file's group is its owner's own: the owner's primary group, with no other member
// (the user private groups under which a umask of 002 makes files group-writable).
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
    return true;
}

// Why path (a file, or the directory holding one) may have been written by someone else; ""
// when only root or this user can have.
std::string written_by_others(const std::string& path, const struct stat& st) {
    if (st.st_uid != 0 && st.st_uid != geteuid())
        return path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !owners_own_group(st)))
        return path + " may be written by other users";
    return "";
}

// The module's real path, once it and its directory are found to be safe to load; "" with *why.
std::string safe_module_path(const std::string& path, std::string* why) {
    char real[PATH_MAX];
    struct stat st {};
    if (!realpath(path.c_str(), real) || stat(real, &st) != 0) {
        *why = path + ": " + std::strerror(errno);
        return "";
    }
    if (!S_ISREG(st.st_mode)) {
        *why = path + ": not a regular file";
        return "";
    }
    if (*why = written_by_others(real, st); !why->empty()) return "";
    std::string dir(real);
    dir.erase(dir.rfind('/') == 0 ? 1 : dir.rfind('/'));
    struct stat dir_st {};
    if (stat(dir.c_str(), &dir_st) != 0) {
        *why = dir + ": " + std::strerror(errno);
        return "";
    }
    if (*why = written_by_others(dir, dir_st); !why->empty()) return "";
    return real;
}

// The symbol from the module at path; nullptr with *why.
void* symbol_at(const std::string& path, const char* symbol, std::string* why) {
    const std::string real = safe_module_path(path, why);
    if (real.empty()) return nullptr;
    void* h = dlopen(real.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* e = dlerror();
        *why = e ? e : real + ": not loaded";
        return nullptr;
    }
    if (void* s = dlsym(h, symbol)) return s;
    *why = real + ": no " + symbol;
    dlclose(h);
    return nullptr;
}

} // namespace

void* program_module_symbol(const char* file, const char* symbol, std::string* why) {
    const std::string dir = program_dir();
    why->clear();
    for (const std::string& place : {dir, dir + "/" VELMORA_MODULE_DIR}) {
        std::string failure;
        if (void* s = symbol_at(place + "/" + file, symbol, &failure)) {
            why->clear();
            return s;
        }
        if (!why->empty()) *why += "; ";
        *why += failure;
    }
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
