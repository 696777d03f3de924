// A path's parts as the ground floor takes them apart and puts them together: the directory a
// name is in, the name itself, and a name in a directory. "." stands for the working directory.
#pragma once
#include <string>

inline std::string directory_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

inline std::string name_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

inline std::string path_in(const std::string& dir, const std::string& name) {
    return dir == "." ? name : dir + "/" + name;
}
