// What velmora says at the console and the colours it draws in, as the tests, benchmarks and
// fuzz targets expect them: written once here, so that a changed text is changed in one place.
#pragma once
#include <cstdint>
#include <string>

// The run: banner, configuration, the phases, the endings.
inline const std::string BANNER = ">> Velmora v1.0 <<\n\n";
inline const std::string READING_CONFIG = "Lendo Arquivo de Configuracao...\n";
inline const std::string CONFIG_UNREADABLE = ">> Erro na leitura do arquivo de configuracao!\n\n";
inline const std::string BAD_CAPACITY = ">> Numero de primitivas invalido!\n\n";
inline const std::string NO_MEMORY = ">> Memoria insuficiente para as primitivas!\n\n";
inline const std::string EDITING = "Editando Desenho...\n";
inline const std::string SAVING = "\nSalvando Desenho...\n\n";
inline const std::string WRITE_ERROR = ">> Erro na escrita do arquivo de desenho!\n\n";
inline const std::string ABORTING = "Abortando execucao...\n";
// The pause prints this, waits, then ends the line.
inline const std::string PAUSE_PROMPT = "Pressione qualquer tecla para continuar. . . ";
inline const std::string PAUSE = PAUSE_PROMPT + "\n"; // a pause that has returned

inline std::string capacity_line(int capacity) {
    return "Maximo de Primitivas: " + std::to_string(capacity) + "\n\n";
}

// The command loop.
inline const std::string PROMPT = "Qual operacao deseha realizar (I,C,R,F): ";
inline const std::string CONFIRM = "Confirma Fim (S/N)? ";
inline const std::string COLOUR_PROMPT = "Cor - Selecione a nova cor das primitivas: ";
inline const std::string COLOUR_REFUSED = ">> Cor invalida!\n";
inline const std::string TYPE_PROMPT = "Inserir - Qual tipo de primitiva (L, R, C): ";
inline const std::string HINT = "Use o mouse para selecionar os pontos...\n";
inline const std::string FULL = ">> Limite de primitivas atingido!\n";
inline const std::string REMOVE = "Remover\n";

inline std::string colour_chosen(int colour) {
    return "Cor Selecionada: " + std::to_string(colour) + "\n";
}
// The echo of pick n (1 or 2) of a command.
inline std::string echo(int n, int x, int y) {
    return "Selecionando ponto" + std::to_string(n) + ":  X= " + std::to_string(x) +
           " Y= " + std::to_string(y) + "\n";
}
inline std::string inserted(char type, int x1, int y1, int x2, int y2, int colour) {
    return std::string("Inserido: ") + type + " " + std::to_string(x1) + "," + std::to_string(y1) +
           "," + std::to_string(x2) + "," + std::to_string(y2) + "," + std::to_string(colour) +
           "\n";
}

// The kit's window.
inline const std::string WINDOW_TITLE = "Windows BGI";
inline const std::string NO_WINDOW =
    "Drawing operation was attempted when there was no current window.";

// A configuration that every run-through uses unless it tests the file itself.
inline const std::string CONFIG = "$MAXPRIM 100\n$CORFUNDO 0\n$CORPRIM 15\n";
// What a run with CONFIG prints before its first command prompt.
inline const std::string START = BANNER + READING_CONFIG + capacity_line(100) + EDITING;

// The 0xRRGGBB of a colour number: sixteen standard colours, then shades of red.
inline constexpr std::uint32_t STANDARD_COLOURS[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x8080FF, 0x80FF80, 0x80FFFF, 0xFF8080, 0xFF80FF, 0xFFFF00, 0xFFFFFF,
};
constexpr std::uint32_t rgb_of(int colour) {
    return colour < 16 ? STANDARD_COLOURS[colour] : std::uint32_t(colour) << 16;
}
