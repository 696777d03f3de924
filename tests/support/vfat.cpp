// The FAT image and its mount: mkfs.vfat, then mount -o loop or fusefat, each run as a child.
#include "tests/support/vfat.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

// Builds a FAT image in a scratch directory and mounts it by the first way that works, running the
// system's own tools as children. The constructor tries the kernel driver, then fusefat, and
// checks by the file system type that the mount is really there. It reports failure through why_
// with path_ left empty instead of throwing, so the destructor still runs and clears up whatever
// was made.
constexpr long MSDOS_MAGIC = 0x4d44;
constexpr long FUSE_MAGIC = 0x65735546;
constexpr long TMPFS_MAGIC_NUMBER = 0x01021994;

// The tool under the system directories too, which a normal user's PATH may lack.
std::string tool(const std::string& name) {
    for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
        const std::string path = dir + name;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

// The tool's status; its output goes nowhere (fusefat's daemon keeps what it is given open).
int run(const std::string& exe, const std::vector<std::string>& args) {
    // tool() gives an empty path for a program it did not find, which ends here as -1, like any
    // other failure.
    if (exe.empty()) return -1;
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd)
            dup2(null, fd);
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and stream buffers
        // copied from the test program, which must not run twice.
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A tool killed by a signal also counts as -1, so callers need only compare with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long fs_type(const std::string& dir) {
    struct statfs s {};
    // On failure the 0 matches none of the magic numbers above, so an unreadable directory is
    // simply not of the wanted type.
    return statfs(dir.c_str(), &s) == 0 ? static_cast<long>(s.f_type) : 0;
}

bool kernel_has_vfat() {
    std::ifstream f("/proc/filesystems");
    std::string line;
    while (std::getline(f, line))
        if (line.find("\tvfat") != std::string::npos) return true;
    return false;
}

} // namespace

VfatMount::VfatMount() {
    const std::string mkfs = tool("mkfs.vfat");
    if (mkfs.empty()) {
        why_ = "mkfs.vfat is not installed (dosfstools)";
        return;
    }
    char scratch[] = "/tmp/velmora-vfat-XXXXXX";
    if (!mkdtemp(scratch)) {
        why_ = "no scratch directory";
        return;
    }
    scratch_ = scratch;
    const std::string image = scratch_ + "/fat.img", root = scratch_ + "/root";
    {
        std::ofstream f(image, std::ios::binary);
        // Writing one byte at offset 33554431 makes the file exactly 32 MiB while leaving the rest
        // a hole. The block closes the stream, so the full size is on file before mkfs.vfat looks
        // at it.
        f.seekp(32 * 1024 * 1024 - 1);
        f.put('\0');
    }
    mkdir(root.c_str(), 0700);
    if (run(mkfs, {"-n", "VELMORA", image}) != 0) {
        why_ = "mkfs.vfat failed";
        return;
    }
    const std::string mount = tool("mount"), fusefat = tool("fusefat");
    // The conditions run left to right: mount is started only as root with the driver listed, and
    // the type is checked only after it reports success. If one fails, control goes on to fusefat.
    if (geteuid() == 0 && kernel_has_vfat() && !mount.empty() &&
        run(mount, {"-t", "vfat", "-o", "loop", image, root}) == 0 &&
        fs_type(root) == MSDOS_MAGIC) {
        path_ = root;
        how_ = "kernel vfat";
        return;
    }
    if (fusefat.empty()) {
        why_ = "neither the kernel's vfat driver (as root) nor fusefat is there";
        return;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        why_ = "fusefat is there but /dev/fuse cannot be used, and the kernel's vfat driver is "
               "not (or this is no root)";
        return;
    }
    if (run(fusefat, {"-o", "rw+", image, root}) == 0 && fs_type(root) == FUSE_MAGIC) {
        path_ = root;
        how_ = "fusefat";
        return;
    }
    why_ = "fusefat could not mount the image";
}

VfatMount::~VfatMount() {
    // Unmounting comes first, because the image is in use and root is a mount point until then.
    // rmdir takes only empty directories, so nothing inside a mount that stayed is deleted.
    if (!path_.empty()) {
        if (how_ == "fusefat") {
            if (run(tool("fusermount"), {"-u", path_}) != 0) run(tool("umount"), {path_});
        } else {
            run(tool("umount"), {path_});
        }
    }
    if (!scratch_.empty()) {
        unlink((scratch_ + "/fat.img").c_str());
        rmdir((scratch_ + "/root").c_str());
        rmdir(scratch_.c_str());
    }
}

bool on_tmpfs(const std::string& dir) {
    return fs_type(dir) == TMPFS_MAGIC_NUMBER;
}
