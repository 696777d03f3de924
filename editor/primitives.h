// The primitive record: one drawn line, rectangle or circle, as the table keeps it.
#pragma once
#include <cstdint>

// Type codes kept in tipo; a removed record is marked "X" and keeps its other fields.
constexpr char PRIM_LINHA = 'L';
constexpr char PRIM_RETANGULO = 'R';
constexpr char PRIM_CIRCULO = 'C';
constexpr char PRIM_REMOVIDA = 'X';

struct t_primitivas {
    char tipo;       // type code, or 0 in a record not used yet
    std::int32_t x1; // first picked point (a circle's centre)
    std::int32_t y1;
    std::int32_t x2; // second picked point
    std::int32_t y2;
    std::int32_t r; // radius, written for circles only
    std::int32_t c; // colour number 0..255 it was drawn with
};
