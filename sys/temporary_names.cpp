// Temporary names with their maker's process number, and the clearing of those whose maker ended.
#include "sys/temporary_names.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sys/path_names.h"

namespace {

constexpr const char* MARK = ".tmp-";
constexpr std::size_t DRAWN = 6; // letters drawn at random after the process number
const char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Each temporary of this program in dir whose maker has ended, with the name it was beside.
template <typename F> void each_ended(const std::string& dir, F f) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return; // nothing to clear where nothing can be read
    while (const dirent* e = readdir(d)) {
        std::string beside;
        const pid_t maker = maker_of(e->d_name, &beside);
        if (maker != 0 && maker_ended(maker)) f(std::string(e->d_name), beside);
    }
    closedir(d);
}

} // namespace

std::string temporary_name(const std::string& beside) {
    unsigned char drawn[DRAWN] = {};
    if (getrandom(drawn, sizeof drawn, 0) != static_cast<ssize_t>(sizeof drawn))
        for (unsigned char& c : drawn)
            c = static_cast<unsigned char>(std::rand());
    std::string t = beside + MARK + std::to_string(getpid()) + "-";
    for (unsigned char c : drawn)
        t += LETTERS[c % (sizeof LETTERS - 1)];
    return t;
}

pid_t maker_of(const std::string& name, std::string* beside) {
    // beside ".tmp-" digits "-" six letters, the digits a process number without leading zero
    if (name.size() < DRAWN + 1) return 0;
    const std::size_t dash = name.size() - DRAWN - 1;
    if (name[dash] != '-') return 0;
    for (std::size_t i = dash + 1; i < name.size(); ++i)
        if (!letter(name[i])) return 0;
    const std::size_t mark = name.rfind(MARK, dash);
    if (mark == std::string::npos || mark == 0) return 0;
    const std::size_t digits = mark + std::char_traits<char>::length(MARK);
    if (digits == dash || dash - digits > 9 || name[digits] == '0') return 0;
    long pid = 0;
    for (std::size_t i = digits; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    if (beside != nullptr) *beside = name.substr(0, mark);
    return static_cast<pid_t>(pid);
}

bool maker_ended(pid_t pid) {
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

void remove_ended_temporaries(const std::string& dir) {
    each_ended(dir, [&](const std::string& name, const std::string& beside) {
        if (beside.back() == '~') return;
        const std::string path = path_in(dir, name);
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(path.c_str());
    });
}

std::vector<std::string> ended_temporaries_beside(const std::string& dir,
                                                  const std::string& beside) {
    std::vector<std::string> names;
    each_ended(dir, [&](const std::string& name, const std::string& b) {
        if (b == beside) names.push_back(name);
    });
    return names;
}
