// The program and its modules copied from the build tree.
#include "program_copy.h"

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

ProgramCopy::ProgramCopy() {
    const fs::path from = fs::path(VELMORA_BIN).parent_path();
    fs::copy_file(VELMORA_BIN, bin());
    for (const auto& f : fs::directory_iterator(from)) {
        const std::string name = f.path().filename().string();
        if (name.rfind("velmora-", 0) == 0 && f.path().extension() == ".so")
            fs::copy_file(f.path(), dir.file(name));
    }
    chmod(dir.path.c_str(), 0755);
}
