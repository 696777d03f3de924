// The process's footing: standard descriptors that are always open, and no death by SIGPIPE.
#include "run/ambiente_processo.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

void prepara_processo() {
    // In order, so that open's lowest free number is the one that was missing.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int novo = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (novo >= 0 && novo != fd) {
            dup2(novo, fd);
            close(novo);
        }
    }
    std::signal(SIGPIPE, SIG_IGN);
}
