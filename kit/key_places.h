// The letters of a US keyboard by their keys' places, as XKB names them ("AC02" is the place of
// S), a name X11's XKB and xkbcommon share: where no layout of the keyboard types Latin letters
// (a Cyrillic layout alone), a backend gives a key's Latin letter by its place (kit/input.h's
// InputKey), as Qt matches its shortcuts there. Header only, for the window modules too.
#pragma once
#include <cstddef>

// The keysym of the US layout's letter at the key named so (four characters at most, not
// necessarily NUL-ended); 0 for a key where the US layout has no letter.
inline unsigned long us_letter_at(const char* name, std::size_t length) {
    constexpr struct {
        char row[3];
        const char* letters;
    } ROWS[] = {{"AD", "qwertyuiop"}, {"AC", "asdfghjkl"}, {"AB", "zxcvbnm"}};
    constexpr unsigned long SYM_A = 0x61;
    if (!name || length != 4) return 0;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(name[2]) || !digit(name[3])) return 0;
    const std::size_t n = std::size_t(name[2] - '0') * 10 + std::size_t(name[3] - '0');
    for (const auto& r : ROWS) {
        std::size_t count = 0;
        while (r.letters[count])
            ++count;
        if (name[0] == r.row[0] && name[1] == r.row[1] && n >= 1 && n <= count)
            return SYM_A + static_cast<unsigned long>(r.letters[n - 1] - 'a');
    }
    return 0;
}
