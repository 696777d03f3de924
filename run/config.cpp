// The configuration reader: exactly three keyword and number reads from "editor-cfg.txt".
#include "run/config.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "console/token_reader.h"

namespace {

// A keyword matches only when the whole token is that keyword.
bool e_palavra(const char* cmdlido, long tamanho, const char* palavra) {
    return tamanho == static_cast<long>(std::strlen(palavra)) && std::strcmp(cmdlido, palavra) == 0;
}

} // namespace

int le_arqcfg(int* maxp, int* corf, int* corp) {
    bool OkMax = false, OkCF = false, OkCP = false;

    std::FILE* arqcfg = std::fopen("editor-cfg.txt", "r");
    // A directory of that name opens but cannot be read: it counts as no file.
    struct stat info {};
    if (arqcfg != nullptr && fstat(fileno(arqcfg), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(arqcfg);
        arqcfg = nullptr;
    }
    if (arqcfg == nullptr) {
        std::printf(">> Erro na leitura do arquivo de configuracao!\n\n");
        return 0;
    }

    // What a read does not fill keeps what it held: at the end of the file the previous
    // pair comes again, and a keyword without a number takes the previous number
    // (0 before the first).
    char cmdlido[30] = "";
    long tamanho = 0;
    int valor = 0;
    // A keyword longer than cmdlido holds (29 characters) is refused, and the file is read no
    // further: the reads left find it ended. So an endless file (a link to /dev/zero) ends the
    // reading as an incomplete one does.
    bool recusado = false;
    for (int i = 0; i < 3; ++i) {
        long lido = recusado ? LEITURA_FIM : le_palavra(arqcfg, cmdlido, sizeof cmdlido);
        if (lido == LEITURA_LONGA) {
            recusado = true;
            cmdlido[0] = '\0';
            tamanho = 0;
        } else if (lido != LEITURA_FIM) {
            tamanho = lido;
            le_inteiro(arqcfg, &valor);
        }
        if (e_palavra(cmdlido, tamanho, "$MAXPRIM")) {
            *maxp = valor;
            OkMax = true;
        }
        if (e_palavra(cmdlido, tamanho, "$CORFUNDO")) {
            if (valor >= 0 && valor <= 255) *corf = valor;
            OkCF = true;
        }
        if (e_palavra(cmdlido, tamanho, "$CORPRIM")) {
            if (valor >= 0 && valor <= 255) *corp = valor;
            OkCP = true;
        }
    }
    std::fclose(arqcfg);

    return OkMax && OkCF && OkCP ? 1 : 0;
}
