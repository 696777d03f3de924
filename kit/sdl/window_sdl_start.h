// What SDL's video start-up is spared, for as long as it runs: work for features the editor's
// window never uses. No SDL here; the SDL backend wraps its SDL_Init in a SparedStart.
#pragma once
#include <string>

class SparedStart {
  public:
    SparedStart();  // sets the process environment SDL_Init reads
    ~SparedStart(); // and gives back what was there
    SparedStart(const SparedStart&) = delete;
    SparedStart& operator=(const SparedStart&) = delete;

  private:
    struct Saved {
        const char* name = nullptr; // null: left alone
        bool was_set = false;
        std::string value;
    };
    void set(Saved& s, const char* name, const char* value);
    static void restore(const Saved& s);
    Saved compose_, bus_;
    int compose_fd_ = -1; // the table of no sequences XCOMPOSEFILE names meanwhile
};
