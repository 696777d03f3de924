// The picture in two wl_shm buffers at the surface's integer scale: each picture pixel a crisp
// square of scale x scale device pixels. A present copies into a free buffer only what that buffer
// lacks, damages only the box drawn in since the last present, and asks for a frame callback, so
// that no frame is drawn that the compositor would not show. Window thread only.
#pragma once
#include <string>

struct wl_shm;
struct wl_surface;

// Makes the two buffers for this scale, black, in place of any made before; false with *why.
// The next present shows the whole picture.
bool shm_picture_make(wl_shm* shm, int scale, std::string* why);
void shm_picture_drop(); // the buffers and their memory go
int shm_picture_scale(); // the scale of the buffers made, 0 before the first

// Shows what the picture has gained since the last present, the whole of it after a make. When
// the last frame has not been shown yet, or no buffer is free, the present is owed instead:
// shm_picture_owed() says so, and the next present after the frame callback or the release pays
// it. False when the surface has never had a buffer made for it.
// The picture menu, while it is open, is laid over the buffer after the picture: the picture
// itself never has it.
bool shm_picture_present(wl_surface* surface);
// The menu was shown, redrawn or shut: the next present shows it so, and one is owed.
void shm_picture_menu_changed();
bool shm_picture_owed();
