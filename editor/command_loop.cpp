// The editing phase: the command prompt and its insert, colour, remove and finish commands.
#include "editor/command_loop.h"

#include "console/token_reader.h"
#include "editor/picking.h"
#include "kit/graphics.h"
#include "run/run_globals.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// What a command leaves behind: the loop goes on, or the console input has ended.
enum t_seguimento { SEGUE, FIM_DA_ENTRADA };

constexpr char PISTA_MOUSE[] = "Use o mouse para selecionar os pontos...\n";

// Only the first byte of a token decides; a longer token is consumed whole by the reader,
// so its tail never turns into the next command.
constexpr std::size_t TAM_RESP = 5;

bool letra(const char* resp, char maiuscula) {
    return resp[0] == maiuscula || resp[0] == maiuscula - 'A' + 'a';
}

// The distance between the two points, with the fraction dropped. Squared in 64 bits so
// that no pair of pointer positions can overflow; drawing-area points give the same
// result as 32-bit arithmetic would.
int calcula_raio(int p1x, int p1y, int p2x, int p2y) {
    std::int64_t dx = std::int64_t{p2x} - p1x;
    std::int64_t dy = std::int64_t{p2y} - p1y;
    return static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

t_seguimento comando_cor() {
    int valor = 0;
    std::printf("Cor - Selecione a nova cor das primitivas: ");
    int lido = le_inteiro(stdin, &valor);
    if (lido == LEITURA_FIM) return FIM_DA_ENTRADA;
    // Text that is no number stays in the input and is read as the next command.
    if (lido == 0 || valor < 0 || valor > 255) {
        std::printf(">> Cor invalida!\n");
    } else {
        CorPrim = valor;
        std::printf("Cor Selecionada: %d\n", CorPrim);
    }
    return SEGUE;
}

void comando_remover(int tprim) {
    int p1x = 0, p1y = 0;
    std::printf("Remover\n");
    std::printf("%s", PISTA_MOUSE);
    read_mouse(&p1x, &p1y);
    std::printf("Selecionando ponto1:  X= %d Y= %d\n", p1x, p1y);
    // Every record that starts at the point goes, a removed one included.
    for (int i = 0; i < tprim; ++i) {
        t_primitivas& p = TP[i];
        if (p.x1 != p1x || p.y1 != p1y) continue;
        if (p.tipo == PRIM_CIRCULO)
            std::printf("Removido: %c %d,%d,%d,%d\n", p.tipo, p.x1, p.y1, p.r, p.c);
        else
            std::printf("Removido: %c %d,%d,%d,%d,%d\n", p.tipo, p.x1, p.y1, p.x2, p.y2, p.c);
        p.tipo = PRIM_REMOVIDA;
    }
}

t_seguimento comando_inserir(char* resp, int* tprim) {
    int i = *tprim;
    int p1x = 0, p1y = 0, p2x = 0, p2y = 0;

    std::printf("Inserir - Qual tipo de primitiva (L, R, C): ");
    if (le_token(stdin, resp, TAM_RESP) == LEITURA_FIM) return FIM_DA_ENTRADA;
    char prim = static_cast<char>(std::toupper(static_cast<unsigned char>(resp[0])));

    // The type answer is taken first, so that it never runs as the next command. Removed
    // records keep their slots, so a full table stays full for the whole run.
    if (i >= MaxPrim) {
        std::printf(">> Limite de primitivas atingido!\n");
        return SEGUE;
    }

    std::printf("%s", PISTA_MOUSE);
    read_mouse(&p1x, &p1y);
    std::printf("Selecionando ponto1:  X= %d Y= %d\n", p1x, p1y);
    read_mouse(&p2x, &p2y);
    // Out before the drawing shows (the kit flushes the console before a put it makes at
    // once), else with the next prompt: no write of its own.
    std::printf("Selecionando ponto2:  X= %d Y= %d\n", p2x, p2y);

    if (prim != PRIM_LINHA && prim != PRIM_RETANGULO && prim != PRIM_CIRCULO) return SEGUE;

    int raio = prim == PRIM_CIRCULO ? calcula_raio(p1x, p1y, p2x, p2y) : 0;
    std::printf("Inserido: %c %d,%d,%d,%d,%d\n", prim, p1x, p1y, p2x, p2y, CorPrim);
    setcolor(CorPrim);
    if (prim == PRIM_CIRCULO)
        circle(p1x, p1y, raio);
    else if (prim == PRIM_LINHA)
        line(p1x, p1y, p2x, p2y);
    else
        rectangle(p1x, p1y, p2x, p2y);

    // A line or rectangle keeps the r of 0 that the table was created with.
    t_primitivas& p = TP[i];
    p.tipo = prim;
    p.x1 = p1x;
    p.y1 = p1y;
    p.x2 = p2x;
    p.y2 = p2y;
    if (prim == PRIM_CIRCULO) p.r = raio;
    p.c = CorPrim;
    *tprim = i + 1;
    return SEGUE;
}

} // namespace

int editor_desenho() {
    char resp[TAM_RESP] = "";
    initgraphics();
    int tprim = 0;

    // The end of the console input ends the editing as a confirmed finish would, and the
    // command in progress is dropped.
    for (;;) {
        std::printf("Qual operacao deseha realizar (I,C,R,F): ");
        if (le_token(stdin, resp, sizeof resp) == LEITURA_FIM) return tprim;

        // An answer that is no "yes" goes through the tests below as a command.
        if (letra(resp, 'F')) {
            std::printf("Confirma Fim (S/N)? ");
            if (le_token(stdin, resp, sizeof resp) == LEITURA_FIM) return tprim;
            if (letra(resp, 'S')) return tprim;
        }
        if (letra(resp, 'C') && comando_cor() == FIM_DA_ENTRADA) return tprim;
        if (letra(resp, 'R')) comando_remover(tprim);
        if (letra(resp, 'I') && comando_inserir(resp, &tprim) == FIM_DA_ENTRADA) return tprim;
    }
}
