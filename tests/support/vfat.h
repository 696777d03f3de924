// A small FAT file system of the test's own, mounted where the machine allows: through the
// kernel's vfat driver on a loop device (as root), else through fusefat where /dev/fuse can be
// used. Neither there: the test skips, with the reason.
#pragma once
#include <string>

class VfatMount {
  public:
    VfatMount();  // makes the image and mounts it; ok() tells whether it went
    ~VfatMount(); // unmounts; the image goes with its directory
    VfatMount(const VfatMount&) = delete;
    VfatMount& operator=(const VfatMount&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& why_not() const { return why_; } // when not ok()
    const std::string& path() const { return path_; }   // the mounted root
    const std::string& how() const { return how_; }     // "kernel vfat" or "fusefat"

  private:
    std::string scratch_, path_, why_, how_;
};

// Whether dir is on a tmpfs.
bool on_tmpfs(const std::string& dir);
