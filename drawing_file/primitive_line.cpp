// Decimal fields through std::to_chars: the same bytes as printf's "%d", several times faster,
// which is what a large drawing's save spends its time on.
#include "drawing_file/primitive_line.h"

#include <charconv>

namespace {

char* campo(char* out, int valor) {
    *out++ = ' ';
    return std::to_chars(out, out + 11, valor).ptr; // "-2147483648" is the longest
}

} // namespace

std::size_t formata_primitiva(char* out, const t_primitivas& p) {
    const bool dois_pontos = p.tipo == PRIM_LINHA || p.tipo == PRIM_RETANGULO;
    if (!dois_pontos && p.tipo != PRIM_CIRCULO) return 0;
    char* fim = out;
    *fim++ = p.tipo;
    fim = campo(fim, p.x1);
    fim = campo(fim, p.y1);
    if (dois_pontos) {
        fim = campo(fim, p.x2);
        fim = campo(fim, p.y2);
    } else {
        fim = campo(fim, p.r);
    }
    fim = campo(fim, p.c);
    *fim++ = '\n';
    return static_cast<std::size_t>(fim - out);
}
