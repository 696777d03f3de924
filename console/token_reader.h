// The one token reader for console and file input: whole tokens, bounded buffers, defined ends.
#pragma once
#include <cstddef>
#include <cstdio>

constexpr int LEITURA_FIM = -1;   // the input has ended (or failed) before anything was read
constexpr int LEITURA_LONGA = -2; // le_palavra: the token does not fit, and was not read to its end

// Skips blanks and line ends, then takes the whole next token (a run of non-whitespace
// bytes). Keeps its first cap-1 bytes in dest, NUL-terminated, and discards the rest.
// Returns the token's whole length (at least 1), or LEITURA_FIM at the end of input;
// dest is left untouched then. A read of stdin that may wait flushes stdout first, so every
// prompt is on the console before the wait.
long le_token(std::FILE* f, char* dest, std::size_t cap);

// The same for a keyword that must fit whole: a token longer than cap-1 bytes is refused once
// cap-1 of its bytes are in dest and one more is seen (LEITURA_LONGA); the rest stays unread, so
// an endless token (a file that is /dev/zero) costs no more than cap bytes.
long le_palavra(std::FILE* f, char* dest, std::size_t cap);

// Skips blanks and line ends, then reads an optionally signed decimal integer; the
// first byte that cannot continue it stays in the input. A value outside the 32-bit
// range is clamped to INT_MIN or INT_MAX (all its digits are taken).
// Returns 1 when a number was read into *valor, 0 when the next byte begins no number
// (a lone sign is taken, like scanf's %d; *valor untouched), LEITURA_FIM at the end.
int le_inteiro(std::FILE* f, int* valor);

// True when the reader has taken bytes of the console's current line (stdin) without
// its line end, so that the rest of that line is still waiting in the input.
bool linha_iniciada();

// Takes the rest of the current line of f, its line end included (a whole line when
// none is begun). Returns false when the input ended before a line end.
bool descarta_linha(std::FILE* f);
