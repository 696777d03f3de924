// The font module: fontconfig finds the font, FreeType renders each glyph as anti-aliased
// coverage, and the glyphs are laid on one line at their advances and kerning.
#include "kit/modules.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int MAX_WIDTH = 16384; // a line no wider than this is made

// Set once by have_face and kept from then on. The face also carries the current pixel size and
// the one glyph slot, so two renders at once would overwrite each other's state.
FT_Library library = nullptr;
FT_Face face = nullptr;
char failure[512] = ""; // why no face could be had, once tried

void say(char* why, std::size_t size, const char* text) {
    if (why && size > 0) std::snprintf(why, size, "%s", text);
}

// The file fontconfig matches for the names, and the face's index in it; false when none.
bool match_font(std::string* file, int* index) {
    if (!FcInit()) return false;
    FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans,sans-serif"));
    if (!want) return false;
    // Both substitutions have to come before the match: they add the configured aliases and fill
    // in the defaults FcFontMatch relies on.
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, want, &result);
    FcPatternDestroy(want);
    if (!found) return false;
    FcChar8* path = nullptr;
    int at = 0;
    const bool ok = FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path;
    // The path belongs to the found pattern, so it is copied out before that pattern is destroyed.
    if (ok) {
        *file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(found, FC_INDEX, 0, &at) != FcResultMatch) at = 0;
        *index = at;
    }
    FcPatternDestroy(found);
    return ok;
}

// Loads the face on the first call and reuses it later. A failure is remembered too: once its text
// is set, each later call returns false without searching again.
bool have_face() {
    if (face) return true;
    if (failure[0]) return false;
    std::string file;
    int index = 0;
    if (!match_font(&file, &index)) {
        std::snprintf(failure, sizeof failure, "fontconfig finds no font for %s",
                      "\"DejaVu Sans\" or \"sans-serif\"");
        return false;
    }
    if (FT_Init_FreeType(&library) != 0) {
        std::snprintf(failure, sizeof failure, "FreeType could not be started");
        return false;
    }
    if (FT_New_Face(library, file.c_str(), index, &face) != 0) {
        std::snprintf(failure, sizeof failure, "FreeType cannot read the font %s", file.c_str());
        // Null keeps the first test above from taking a failed load for a usable face.
        face = nullptr;
        return false;
    }
    return true;
}

// The next code point of UTF-8 text; a malformed sequence is one U+FFFD for its first byte.
char32_t next_code(const unsigned char*& s) {
    const unsigned char c = *s++;
    if (c < 0x80) return c;
    int more = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (more < 0) return 0xFFFD;
    // The mask keeps the lead byte's payload bits. For E2 82 AC, more is 2 and the mask 0x0F,
    // giving 2, then 0x82, then 0x20AC.
    char32_t code = c & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        // The terminating NUL fails this test as well, so a sequence cut short is not read past
        // the end. s still stands just after the first byte, and decoding resumes there.
        if ((s[i] & 0xC0) != 0x80) return 0xFFFD;
        code = (code << 6) | (s[i] & 0x3F);
    }
    s += more;
    return code;
}

struct Placed {
    FT_UInt glyph;
    long pen; // 26.6, from the line's start
};

// Works in two passes: the first places the glyphs and measures the line, the second draws them
// into a buffer of that size. *out is written only on success.
int render(const char* utf8, int pixel_size, VelmoraText* out, char* why, std::size_t why_size) {
    if (!utf8 || !out || pixel_size < 1 || pixel_size > 512) {
        say(why, why_size, "no text, or a size outside 1..512");
        return 0;
    }
    if (!have_face()) {
        say(why, why_size, failure);
        return 0;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0) {
        char line[64];
        std::snprintf(line, sizeof line, "the font has no size %d", pixel_size);
        say(why, why_size, line);
        return 0;
    }
    const FT_Size_Metrics& m = face->size->metrics;
    // Metrics are 26.6 fixed point, rounded up so no part row is lost: 784 (12.25 pixels) gives
    // 13. The descender is negative below the baseline, hence the sign change.
    const int ascent = static_cast<int>((m.ascender + 63) >> 6);
    const int descent = static_cast<int>((-m.descender + 63) >> 6);
    std::vector<Placed> line;
    long pen = 0;
    FT_UInt previous = 0;
    // next_code moves s on by at least one byte, so the loop advances even when a glyph is
    // skipped.
    for (const auto* s = reinterpret_cast<const unsigned char*>(utf8); *s;) {
        const FT_UInt glyph = FT_Get_Char_Index(face, next_code(s));
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector k{};
            if (FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &k) == 0) pen += k.x;
        }
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) continue;
        line.push_back({glyph, pen});
        pen += face->glyph->advance.x;
        previous = glyph;
    }
    const int width = std::min(static_cast<int>((pen + 63) >> 6), MAX_WIDTH);
    const int height = ascent + descent;
    // Zeroed bytes mean no coverage. The minimum of one byte keeps empty text, of width 0, from
    // looking like a failed allocation.
    auto* coverage = static_cast<unsigned char*>(
        std::calloc(static_cast<std::size_t>(std::max(width, 1)) * std::max(height, 1), 1));
    if (!coverage) {
        say(why, why_size, "no memory for the text");
        return 0;
    }
    for (const Placed& p : line) {
        if (FT_Load_Glyph(face, p.glyph, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& b = g->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        // The pen is rounded to the nearest pixel: 100 (1.56 pixels) gives 2. Glyphs may still
        // overhang the box, so rows and columns are clipped below.
        const int left = static_cast<int>((p.pen + 32) >> 6) + g->bitmap_left;
        const int top = ascent - g->bitmap_top;
        for (int y = 0; y < static_cast<int>(b.rows); ++y) {
            const int row = top + y;
            if (row < 0 || row >= height) continue;
            for (int x = 0; x < static_cast<int>(b.width); ++x) {
                const int col = left + x;
                if (col < 0 || col >= width) continue;
                unsigned char& c = coverage[static_cast<std::size_t>(row) * width + col];
                // Neighbouring glyphs can overlap, so coverage adds up and stops at 255: 200 and
                // 100 give 255, not a wrapped 44.
                c = static_cast<unsigned char>(
                    std::min(255, c + b.buffer[static_cast<std::ptrdiff_t>(y) * b.pitch + x]));
            }
        }
    }
    *out = VelmoraText{width, height, ascent, coverage};
    return 1;
}

// Clearing the pointer makes a second release of the same text harmless.
void release(VelmoraText* text) {
    if (!text) return;
    std::free(text->coverage);
    text->coverage = nullptr;
}

const VelmoraFont TABLE = {render, release};

} // namespace

// The module's one entry; nothing else leaves it.
extern "C" const VelmoraFont* velmora_font_entry(unsigned version) {
    return version == VELMORA_MODULE_VERSION ? &TABLE : nullptr;
}
