// A small program around the save, so tests can put faults into it and end it at chosen steps.
//   save_probe N [QUIT_FIFO]
// Saves N rectangles "R 100 200 300 400 15" to desenho.txt and ends with status 42. With
// QUIT_FIFO, a byte written there ends the process from another thread, as a closed window does.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "drawing_file/salva_prim.h"
#include "run/run_globals.h"
#include "sys/early_end.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const int n = std::atoi(argv[1]);
    static std::vector<t_primitivas> table(static_cast<std::size_t>(n) + 1,
                                           t_primitivas{'R', 100, 200, 300, 400, 0, 15});
    TP = table.data();
    MaxPrim = n;
    if (argc > 2) {
        // Like the kit's window thread, it takes no signals.
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before);
        std::thread([fifo = std::string(argv[2])] {
            const int fd = open(fifo.c_str(), O_RDONLY);
            char byte;
            if (fd >= 0 && read(fd, &byte, 1) == 1) end_early();
        }).detach();
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    salva_prim(n);
    std::printf("[saved]\n");
    return 42;
}
