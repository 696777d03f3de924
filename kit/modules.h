/* The one interface between the program and its modules (velmora-print.so, velmora-font.so,
 * velmora-wayland.so, velmora-sdl.so), loaded at first use. Only C types cross it. Each module
 * exports exactly one entry, declared here and defined in the module against this declaration,
 * so a change made here fails to build wherever the two disagree; the version, passed at every
 * entry, catches a module built from another tree. velmora-NAME.so's entry is velmora_NAME_entry
 * (the loader finds the file by the entry's name, sys/program_module.h), and the module defines
 * it `extern "C"`: a definition whose parameters differ is then an error, not an overload. */
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "kit/backend.h"

#define VELMORA_MODULE_VERSION 3 /* raised with every change to a table below */

extern "C" {

/* ---- Printing: the page made with cairo and sent with libcups ---- */
struct VelmoraPrint {
    /* Prints width x height pixels (0x00RRGGBB, rows top to bottom, stride pixels apart) on one
     * page of the default destination, thirds (1, 2 or 3) thirds of the printable width wide.
     * Writes the outcome into line (at most size bytes, NUL-ended, no newline): "Picture sent to
     * <destination> (job <n>)" or "Picture not printed: <reason>". */
    void (*print_picture)(const uint32_t* pixels, int width, int height, int stride, int thirds,
                          char* line, size_t size);
};

/* ---- The menu's font: text rendered with FreeType in the font fontconfig finds ---- */
/* A line of text as 8-bit coverage, 0 (none) to 255 (full), row by row: width is the text's
 * advance, height the font's line height at that size, baseline the row the glyphs stand on. */
struct VelmoraText {
    int width, height, baseline;
    unsigned char* coverage; /* width * height bytes, freed with the table's release */
};
struct VelmoraFont {
    /* Renders UTF-8 text at pixel_size (1..512): 1 with *out filled, or 0 with a reason in why
     * (a NUL-terminated line of at most why_size bytes). Safe from one thread at a time. */
    int (*render)(const char* utf8, int pixel_size, struct VelmoraText* out, char* why,
                  size_t why_size);
    void (*release)(struct VelmoraText* text);
};

/* ---- What the program offers a window module ---- */
struct VelmoraBox {
    int any, left, top, right, bottom; /* columns left..right, rows top..bottom; none if !any */
};
struct VelmoraMenuImage {
    int x, y;          /* the box's corner on the picture, in picture pixels */
    int width, height; /* in screen pixels: width / zoom picture pixels */
    int zoom;
    const uint32_t* pixels; /* 0x00RRGGBB, row by row; null while the menu is shut */
};
struct VelmoraKey {
    unsigned long sym, shifted, latin; /* as kit/input.h's InputKey */
};
/* The menu changes the input calls answer, as kit/menu.h's MenuChange. */
enum { VELMORA_MENU_NONE, VELMORA_MENU_OPENED, VELMORA_MENU_REDRAW, VELMORA_MENU_CLOSED };

struct VelmoraCore {
    /* kit/input.h, on the window thread; buttons as InputButton's order. */
    void (*input_reset)(void);
    int (*picture_coord)(int window_pixel, int zoom);
    int (*pointer_moved)(int x, int y, unsigned time_ms);
    int (*button)(int button, int down, int x, int y, unsigned time_ms, int off_picture);
    int (*key)(const struct VelmoraKey* key, unsigned modifiers, int x, int y);
    int (*focus_lost)(void);
    /* When the module presents on its window thread after a present() asked from elsewhere: a
     * menu whose texts have come (they are rendered off the window thread) opens now. */
    int (*menu_ready)(void);
    /* Runs use() under the picture's lock with its 640 x 480 pixels (rows of 640) and the box
     * drawn in since the last call, which it forgets. */
    void (*with_picture)(void (*use)(void* context, const uint32_t* pixels,
                                     struct VelmoraBox changed),
                         void* context);
    struct VelmoraMenuImage (*menu_image)(void);
    void (*menu_use_zoom)(int zoom);
    /* The scale VELMORA_SCALE sets, 1 to 8, 0 where it sets none (kit/desktop_scale.h): the
     * compositors give the window modules the desktop's own. */
    int (*own_scale)(void);
    /* The early end: one line on stderr, then status 0 at once (sys/early_end.h). */
    void (*end_early)(void);
    void (*say_early)(const char* first, const char* middle, const char* last);
};

/* ---- The entries: each returns its table, or null for a version it was not built for ---- */
const struct VelmoraPrint* velmora_print_entry(unsigned version);
const struct VelmoraFont* velmora_font_entry(unsigned version);
const struct VelmoraBackend* velmora_wayland_entry(unsigned version,
                                                   const struct VelmoraCore* core);
const struct VelmoraBackend* velmora_sdl_entry(unsigned version, const struct VelmoraCore* core);
}
