// Replacing a file whole, through a temporary file in the same directory and a rename.
#include "drawing_file/substitui_arquivo.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int MAX_SALTOS = 40; // links followed before giving up, as the system does

// Closing the window ends the process from the window thread, perhaps in the midst of a
// save: the file being written is then removed, so nothing is left beside the old one.
// The name lives in static storage, since the exit may come after the save's frame is gone.
char nome_pendente[PATH_MAX + 16];
std::atomic<bool> pendente{false};

void remove_pendente() {
    if (pendente.exchange(false)) unlink(nome_pendente);
}

void anota_pendente(const std::string& nome) {
    static bool registrado = at_quick_exit(remove_pendente) == 0;
    if (!registrado || nome.size() >= sizeof nome_pendente) return;
    std::memcpy(nome_pendente, nome.c_str(), nome.size() + 1);
    pendente = true;
}

std::string diretorio_de(const std::string& caminho) {
    std::size_t barra = caminho.rfind('/');
    return barra == std::string::npos ? std::string() : caminho.substr(0, barra + 1);
}

// Where a save through nome lands. A symbolic link is followed to its final target, as
// opening the name for writing would, so the link survives and its target gets the
// drawing. A name that does not exist yet is its own target.
bool resolve_destino(const std::string& nome, std::string* alvo) {
    std::string atual = nome;
    for (int saltos = 0; saltos <= MAX_SALTOS; ++saltos) {
        struct stat st;
        if (lstat(atual.c_str(), &st) != 0) {
            *alvo = atual;
            return errno == ENOENT;
        }
        if (!S_ISLNK(st.st_mode)) {
            *alvo = atual;
            return true;
        }
        char ligacao[PATH_MAX];
        ssize_t n = readlink(atual.c_str(), ligacao, sizeof ligacao - 1);
        if (n < 0) return false;
        ligacao[n] = '\0';
        atual = ligacao[0] == '/' ? std::string(ligacao) : diretorio_de(atual) + ligacao;
    }
    return false;
}

// The permission bits the new file gets: those of the file it replaces, or what creating
// it afresh would give.
bool modo_do_destino(const std::string& destino, mode_t* modo) {
    struct stat st;
    if (stat(destino.c_str(), &st) == 0) {
        // Only a regular file is replaced, and a read-only one stays refused as before.
        if (!S_ISREG(st.st_mode)) return false;
        if (faccessat(AT_FDCWD, destino.c_str(), W_OK, AT_EACCESS) != 0) return false;
        *modo = st.st_mode & 0777;
        return true;
    }
    if (errno != ENOENT) return false;
    mode_t mascara = umask(0);
    umask(mascara);
    *modo = 0666 & ~mascara;
    return true;
}

} // namespace

int abre_substituto(const char* nome, t_substituto* novo) {
    mode_t modo = 0;
    if (!resolve_destino(nome, &novo->destino) || !modo_do_destino(novo->destino, &modo)) return 0;

    novo->temporario = novo->destino + ".tmp-XXXXXX";
    int fd = mkstemp(novo->temporario.data());
    if (fd < 0) return 0;
    anota_pendente(novo->temporario);
    if (fchmod(fd, modo) != 0 || (novo->f = fdopen(fd, "w")) == nullptr) {
        close(fd);
        unlink(novo->temporario.c_str());
        pendente = false;
        return 0;
    }
    return 1;
}

int conclui_substituto(t_substituto* novo) {
    // Synced before the rename, so that a crash leaves the old content or the whole new.
    bool ok = std::fflush(novo->f) == 0 && !std::ferror(novo->f) && fsync(fileno(novo->f)) == 0;
    if (std::fclose(novo->f) != 0) ok = false;
    novo->f = nullptr;
    // Cleared only once the name is gone: an exit in between removes a name that no
    // longer exists, or the whole new file before it took the old one's place.
    if (ok && std::rename(novo->temporario.c_str(), novo->destino.c_str()) != 0) ok = false;
    if (!ok) unlink(novo->temporario.c_str());
    pendente = false;
    return ok ? 1 : 0;
}

void descarta_substituto(t_substituto* novo) {
    if (novo->f != nullptr) std::fclose(novo->f);
    novo->f = nullptr;
    unlink(novo->temporario.c_str());
    pendente = false;
}
