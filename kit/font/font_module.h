/* The font module (velmora-font.so): text rendered with FreeType in the font fontconfig finds
 * for "DejaVu Sans", else for "sans-serif". Loaded only when the picture menu first opens, so
 * that a run that never opens it never loads FreeType and fontconfig. C linkage, one table. */
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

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

/* The module's one exported name. */
#define VELMORA_FONT_TABLE "velmora_font_table"

#ifdef __cplusplus
}
#endif
