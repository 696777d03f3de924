// The one Xvfb launcher: an X server of the caller's own on a free display number, started with
// -displayfd and stopped when the launcher goes. No window manager runs there.
#pragma once
#include <memory>
#include <string>

class Child;

class Xvfb {
  public:
    // Throws std::runtime_error when the server does not say its display within a few seconds.
    // The root is white, so that a window that is not shown never passes for a black picture.
    // One screen of width x height at depth bits a pixel (24, or 16 as VNC servers give).
    explicit Xvfb(int width = 1024, int height = 768, int depth = 24);
    ~Xvfb(); // asks the server to end, so that it removes its socket and lock file
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& name() const { return name_; }      // ":N"
    std::string env() const { return "DISPLAY=" + name_; } // for a Child's environment
    // Ends the server now: its clients lose their connections, as in a crash.
    void stop();

  private:
    std::unique_ptr<Child> server_;
    std::string name_;
};
