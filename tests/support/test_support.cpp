// Temporary directories and file helpers for the tests.
#include "tests/support/test_support.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

// Makes and clears scratch directories, reads and writes whole files, and builds the environment
// changes that shut the host's desktop out of a child. A TempDir owns its directory from
// construction to destruction; the free functions keep no state. Failing to create the directory
// or open a file for writing throws, while reading a missing file gives the same empty string as
// an empty one.
extern char** environ;

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "velmora-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own buffer, and path is set only
    // afterwards.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Tests may leave directories without write permission behind; give it back first.
    for (auto& e : std::filesystem::recursive_directory_iterator(path, ec))
        if (e.is_directory(ec))
            std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    // The walk above covers only what lies below path; the top directory needs its permissions too
    // before its entries can be removed.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool file_exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string case_name(std::size_t index, const std::string& text) {
    std::string words;
    bool gap = false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '-' || c == '+' || std::isalnum(u)) {
            if (gap && !words.empty()) words += '_';
            gap = false;
            words += c == '-' ? "Minus" : c == '+' ? "Plus" : std::string(1, c);
        } else {
            gap = true;
        }
    }
    if (words.empty()) words = "Blank";
    words.resize(std::min<std::size_t>(words.size(), 48));
    if (words.back() == '_') words.pop_back();
    return std::to_string(index) + "_" + words;
}

std::vector<std::string> bare_env(const std::string& bin) {
    std::vector<std::string> env = {"PATH=" + bin, "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                    "DBUS_SESSION_BUS_ADDRESS", "XMODIFIERS", "GTK_IM_MODULE",
                                    "QT_IM_MODULE",
                                    // the desktop's scale is the test's to set
                                    "GDK_SCALE", "VELMORA_SCALE"};
    // Every XDG_* and SDL_* variable the host has, whatever it is called.
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        // Only the name is kept, since a bare name removes the variable:
        // XDG_RUNTIME_DIR=/run/user/1000 becomes XDG_RUNTIME_DIR.
        if (var.rfind("XDG_", 0) == 0 || var.rfind("SDL_", 0) == 0)
            env.push_back(var.substr(0, var.find('=')));
    }
    return env;
}
