// Replacing a file whole: through a temporary file and a rename, or in place where a rename would
// change the file's identity, as established editors choose between the two.
#include "drawing_file/substitui_arquivo.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "drawing_file/limpeza_salvamento.h"

namespace {

constexpr int TENTATIVAS_DE_NOME = 100;

std::string diretorio_de(const std::string& caminho) {
    const std::size_t barra = caminho.rfind('/');
    if (barra == std::string::npos) return ".";
    return barra == 0 ? "/" : caminho.substr(0, barra);
}

bool escreve_tudo(int fd, const char* dados, std::size_t n, off_t onde) {
    while (n > 0) {
        const ssize_t feito = pwrite(fd, dados, n, onde);
        if (feito < 0 && errno == EINTR) continue;
        if (feito <= 0) return false;
        dados += feito;
        n -= static_cast<std::size_t>(feito);
        onde += feito;
    }
    return true;
}

bool le_tudo(int fd, std::string* conteudo) {
    char bloco[65536];
    for (off_t onde = 0;;) {
        const ssize_t lido = pread(fd, bloco, sizeof bloco, onde);
        if (lido < 0 && errno == EINTR) continue;
        if (lido < 0) return false;
        if (lido == 0) return true;
        conteudo->append(bloco, static_cast<std::size_t>(lido));
        onde += lido;
    }
}

// A name beside the destination that nothing else uses, e.g. "desenho.txt.tmp-a8Zq0c".
std::string nome_temporario(const std::string& nome) {
    static const char letras[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char sorteio[6] = {};
    if (getrandom(sorteio, sizeof sorteio, 0) != static_cast<ssize_t>(sizeof sorteio))
        for (unsigned char& c : sorteio)
            c = static_cast<unsigned char>(std::rand());
    std::string t = nome + ".tmp-";
    for (unsigned char c : sorteio)
        t += letras[c % (sizeof letras - 1)];
    return t;
}

// The process's file-creation mask. Read from /proc where it can be: setting the mask to read it
// would, for a moment, change it for every thread, the window's own file saves among them.
mode_t mascara_de_criacao() {
    if (std::FILE* f = std::fopen("/proc/self/status", "re")) {
        char linha[256];
        unsigned mascara = 0;
        bool achada = false;
        while (!achada && std::fgets(linha, sizeof linha, f))
            achada = std::sscanf(linha, "Umask: %o", &mascara) == 1;
        std::fclose(f);
        if (achada) return static_cast<mode_t>(mascara);
    }
    const mode_t mascara = umask(0);
    umask(mascara);
    return mascara;
}

// Where a rename would change the file: so it is written in place. *modo gets the permission
// bits a replacement must have. False when the name cannot be saved at all.
bool escolhe_caminho(const std::string& nome, bool* no_lugar, mode_t* modo) {
    struct stat st;
    if (lstat(nome.c_str(), &st) != 0) {
        if (errno != ENOENT) return false;
        *modo = 0666 & ~mascara_de_criacao();
        *no_lugar = false;
        return true;
    }
    if (S_ISLNK(st.st_mode)) { // the link stays, and the file it leads to gets the content
        *no_lugar = true;
        return true;
    }
    // Only a regular file is replaced, and a read-only one stays refused.
    if (!S_ISREG(st.st_mode) || faccessat(AT_FDCWD, nome.c_str(), W_OK, AT_EACCESS) != 0)
        return false;
    *modo = st.st_mode & 07777;
    *no_lugar = st.st_nlink > 1 || st.st_uid != geteuid() || st.st_gid != getegid() ||
                faccessat(AT_FDCWD, diretorio_de(nome).c_str(), W_OK | X_OK, AT_EACCESS) != 0;
    return true;
}

// The file itself, for a write in place: a regular file that opening does not block on.
int abre_no_lugar(const std::string& nome) {
    const int fd = open(nome.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Over the old content; on failure the old content goes back. An early end waits for the
// whole step, so it finds the one or the other.
bool escreve_no_lugar(int fd, const char* texto, std::size_t tamanho) {
    std::string antigo;
    if (!le_tudo(fd, &antigo)) return false;
    trecho_inicia();
    const bool ok = escreve_tudo(fd, texto, tamanho, 0) &&
                    ftruncate(fd, static_cast<off_t>(tamanho)) == 0 && fsync(fd) == 0;
    if (!ok) {
        // All that can be tried: the save has failed either way, and says so.
        escreve_tudo(fd, antigo.data(), antigo.size(), 0);
        const bool truncated = ftruncate(fd, static_cast<off_t>(antigo.size())) == 0;
        static_cast<void>(truncated);
        fsync(fd);
    }
    trecho_termina();
    return ok;
}

// Gives fd a name beside the destination and renames it over the destination, in one step that
// an early end cannot cut: the name is noted before it exists and forgotten once it is gone.
// ligar(nome) makes the name; false when it cannot be made.
template <typename Liga> bool nomeia_e_renomeia(const std::string& nome, Liga ligar, bool* ligou) {
    *ligou = false;
    for (int i = 0; i < TENTATIVAS_DE_NOME; ++i) {
        const std::string temporario = nome_temporario(nome);
        trecho_inicia();
        anota_temporario(temporario.c_str());
        bool ok = ligar(temporario);
        const int erro = errno;
        if (ok) {
            *ligou = true;
            ok = std::rename(temporario.c_str(), nome.c_str()) == 0;
            if (!ok) unlink(temporario.c_str());
        }
        esquece_temporario();
        trecho_termina();
        if (*ligou || erro != EEXIST) return ok;
    }
    return false;
}

void sincroniza_diretorio(const std::string& nome) {
    const int d = open(diretorio_de(nome).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return;
    fsync(d); // a filesystem that cannot sync a directory has nothing more to lose
    close(d);
}

// Through an unnamed file, which even a killed process cannot leave behind. False with *tentou
// false where the filesystem has no unnamed files (or they cannot be named).
bool substitui_por_anonimo(const std::string& nome, const char* texto, std::size_t tamanho,
                           mode_t modo, bool* tentou) {
    *tentou = false;
    const int fd = open(diretorio_de(nome).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (fchmod(fd, modo) != 0 || !escreve_tudo(fd, texto, tamanho, 0) || fsync(fd) != 0) {
        *tentou = true;
        close(fd);
        return false;
    }
    const std::string proprio = "/proc/self/fd/" + std::to_string(fd);
    bool ligou = false;
    const bool ok = nomeia_e_renomeia(
        nome,
        [&](const std::string& t) {
            return linkat(AT_FDCWD, proprio.c_str(), AT_FDCWD, t.c_str(), AT_SYMLINK_FOLLOW) == 0;
        },
        &ligou);
    close(fd);
    *tentou = ligou;
    return ok;
}

// Through a named temporary file, noted for removal from before it exists until it is gone.
bool substitui_por_nomeado(const std::string& nome, const char* texto, std::size_t tamanho,
                           mode_t modo) {
    std::string temporario;
    int fd = -1;
    for (int i = 0; i < TENTATIVAS_DE_NOME && fd < 0; ++i) {
        temporario = nome_temporario(nome);
        trecho_inicia();
        anota_temporario(temporario.c_str());
        fd = open(temporario.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const int erro = errno;
        if (fd < 0) esquece_temporario();
        trecho_termina();
        if (fd < 0 && erro != EEXIST) return false;
    }
    if (fd < 0) return false;
    const bool escrito =
        fchmod(fd, modo) == 0 && escreve_tudo(fd, texto, tamanho, 0) && fsync(fd) == 0;
    close(fd);
    trecho_inicia();
    const bool ok = escrito && std::rename(temporario.c_str(), nome.c_str()) == 0;
    if (!ok) unlink(temporario.c_str());
    esquece_temporario();
    trecho_termina();
    return ok;
}

void solta(t_substituto* novo) {
    if (novo->f != nullptr) std::fclose(novo->f);
    novo->f = nullptr;
    std::free(novo->texto);
    novo->texto = nullptr;
    if (novo->fd >= 0) close(novo->fd);
    novo->fd = -1;
    salvamento_termina();
}

} // namespace

int abre_substituto(const char* nome, t_substituto* novo) {
    novo->nome = nome;
    bool no_lugar = false;
    mode_t modo = 0;
    if (!escolhe_caminho(novo->nome, &no_lugar, &modo)) return 0;
    novo->modo = modo;
    if (no_lugar && (novo->fd = abre_no_lugar(novo->nome)) < 0) return 0;
    novo->f = open_memstream(&novo->texto, &novo->tamanho);
    if (novo->f == nullptr) {
        if (novo->fd >= 0) close(novo->fd);
        novo->fd = -1;
        return 0;
    }
    salvamento_inicia();
    return 1;
}

int conclui_substituto(t_substituto* novo) {
    const bool escrito = std::fflush(novo->f) == 0 && !std::ferror(novo->f);
    std::fclose(novo->f);
    novo->f = nullptr;
    bool ok = false;
    if (escrito && novo->fd >= 0) {
        ok = escreve_no_lugar(novo->fd, novo->texto, novo->tamanho);
    } else if (escrito) {
        const mode_t modo = novo->modo;
        bool tentou = false;
        ok = substitui_por_anonimo(novo->nome, novo->texto, novo->tamanho, modo, &tentou);
        if (!ok && !tentou)
            ok = substitui_por_nomeado(novo->nome, novo->texto, novo->tamanho, modo);
        if (ok) sincroniza_diretorio(novo->nome);
    }
    solta(novo);
    return ok ? 1 : 0;
}

void descarta_substituto(t_substituto* novo) {
    solta(novo);
}
