// The text line of one primitive in the drawing file, formatted without stdio.
#pragma once
#include <cstddef>

#include "editor/primitives.h"

// Longest line: the type code and five 32-bit fields of up to 11 characters, blanks, line end.
constexpr std::size_t TAM_LINHA_MAX = 1 + 5 * (1 + 11) + 1;

// Writes the line of p into out (room for TAM_LINHA_MAX bytes) and returns its length: 0 for a
// record that has no line (a removed one). The bytes are those of "%c %d %d %d %d %d\n" for a
// line or rectangle and "%c %d %d %d %d\n" for a circle.
std::size_t formata_primitiva(char* out, const t_primitivas& p);
