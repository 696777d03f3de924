// The picture in two wl_shm buffers at the surface's integer scale: each picture pixel a crisp
// square of scale x scale device pixels. A present copies into a free buffer only what that buffer
// lacks, damages only the box drawn in since the last present, and asks for a frame callback, so
// that no frame is drawn that the compositor would not show. Window thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/picture.h"

struct VelmoraCore;
struct wl_buffer;
struct wl_shm;
struct wl_surface;

struct ShmBuffer {
    wl_buffer* buffer = nullptr;
    std::uint32_t* pixels = nullptr;
    bool busy = false; // held by the compositor until its release
    PictureBox stale;  // where it differs from the picture
};

struct ShmPicture {
    int scale = 0; // of the buffers made, 0 before the first
    void* memory = nullptr;
    std::size_t bytes = 0;
    ShmBuffer b[2];
    int next = 0; // the one to try first: the other was committed last
    bool frame_pending = false;
    bool owed = false;
    bool whole = false;    // the next present damages everything
    bool drawn_on = false; // a drawing has been shown: new buffers differ from the picture
    // The picture menu is laid over the buffer presented while it is open, and that buffer
    // then differs from the picture in its box (its stale box says so).
    PictureBox menu_last;      // where the last present laid it
    bool menu_changed = false; // shown, redrawn or shut since
};

// Makes the two buffers for this scale, black, in place of any made before; false with *why.
// The next present shows the whole picture.
bool shm_picture_make(ShmPicture& s, wl_shm* shm, int scale, std::string* why);
void shm_picture_drop(ShmPicture& s); // the buffers and their memory go

// Shows what the picture has gained since the last present, the whole of it after a make. When
// the last frame has not been shown yet, or no buffer is free, the present is owed instead
// (s.owed), and the next present after the frame callback or the release pays it. The picture
// menu, while it is open, is laid over the buffer after the picture: the picture itself never
// has it. False when no buffers have been made.
bool shm_picture_present(ShmPicture& s, const VelmoraCore& core, wl_surface* surface);
// The menu was shown, redrawn or shut: the next present shows it so, and one is owed.
void shm_picture_menu_changed(ShmPicture& s);
