// The one token reader: whole tokens into bounded buffers, numbers without overflow,
// and a note of whether the current line of the input has been begun.
#include "console/token_reader.h"

#include <cerrno>
#include <climits>

namespace {

// The console's line state: whether bytes of its current line have been taken.
bool linha_comecada = false;
bool antes_do_ultimo = false; // the line state before the last byte taken, for devolve

bool espaco(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

// Whether stdio holds bytes of f read ahead, so that the next one comes without a read that
// could wait. Looked up in glibc's FILE, whose members its header shows; elsewhere none are
// taken to be held, which only flushes more often.
bool bytes_adiante(std::FILE* f) {
#if defined(__GLIBC__)
    return f->_IO_read_ptr < f->_IO_read_end;
#else
    (void)f;
    return false;
#endif
}

// A read interrupted by a signal is taken up again; any other failure ends the input. Before
// a read of the console that may wait, what was written to stdout is put on the console; a
// byte already held needs no flush, so a prompt answered ahead goes out with the next text.
int le_byte(std::FILE* f) {
    for (;;) {
        if (f == stdin && !bytes_adiante(f)) std::fflush(stdout);
        errno = 0;
        int ch = std::getc(f);
        if (ch != EOF || !std::ferror(f) || errno != EINTR) return ch;
        std::clearerr(f);
    }
}

int pega(std::FILE* f) {
    int ch = le_byte(f);
    if (ch != EOF && f == stdin) {
        antes_do_ultimo = linha_comecada;
        linha_comecada = ch != '\n';
    }
    return ch;
}

void devolve(std::FILE* f, int ch) {
    // Only the byte just taken ever goes back, so the line is as begun as before it.
    if (ch != EOF) {
        std::ungetc(ch, f);
        if (f == stdin) linha_comecada = antes_do_ultimo;
    }
}

// The first byte that is not whitespace, or EOF.
int pula_espacos(std::FILE* f) {
    int ch;
    do
        ch = pega(f);
    while (espaco(ch));
    return ch;
}

// The next token into dest; whole (its length returned), or, when it must fit and does not,
// refused at its first byte beyond cap-1.
long token(std::FILE* f, char* dest, std::size_t cap, bool deve_caber) {
    int ch = pula_espacos(f);
    if (ch == EOF) return LEITURA_FIM;
    long tamanho = 0;
    std::size_t guardados = 0;
    while (ch != EOF && !espaco(ch)) {
        if (guardados + 1 < cap) {
            dest[guardados++] = static_cast<char>(ch);
        } else if (deve_caber) {
            if (cap > 0) dest[guardados] = '\0';
            return LEITURA_LONGA;
        }
        if (tamanho < LONG_MAX) ++tamanho;
        ch = pega(f);
    }
    if (cap > 0) dest[guardados] = '\0';
    devolve(f, ch);
    return tamanho;
}

} // namespace

long le_token(std::FILE* f, char* dest, std::size_t cap) {
    return token(f, dest, cap, false);
}

long le_palavra(std::FILE* f, char* dest, std::size_t cap) {
    return token(f, dest, cap, true);
}

int le_inteiro(std::FILE* f, int* valor) {
    int ch = pula_espacos(f);
    if (ch == EOF) return LEITURA_FIM;
    bool negativo = false;
    if (ch == '+' || ch == '-') {
        negativo = ch == '-';
        ch = pega(f);
        if (ch == EOF) return LEITURA_FIM;
    }
    if (ch < '0' || ch > '9') {
        devolve(f, ch);
        return 0;
    }
    // Accumulated as a negative number, whose range holds INT_MIN, then clamped.
    long long v = 0;
    constexpr long long limite = -static_cast<long long>(INT_MAX) - 2;
    while (ch >= '0' && ch <= '9') {
        if (v > limite) v = v * 10 - (ch - '0');
        ch = pega(f);
    }
    devolve(f, ch);
    if (!negativo) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    *valor = static_cast<int>(v);
    return 1;
}

bool linha_iniciada() {
    return linha_comecada;
}

bool descarta_linha(std::FILE* f) {
    int ch;
    do
        ch = pega(f);
    while (ch != EOF && ch != '\n');
    return ch == '\n';
}
