// A small program around a new file's save, so tests can put faults into it and end it at
// chosen steps.
//   new_file_probe QUIT_FIFO
// Under the umask 027, saves "whole content" as the first free name of desenho.png,
// desenho-2.png, ... in its working directory, prints the name (or the reason) and ends with
// status 42 (or 1). A byte written to QUIT_FIFO ends the process from another thread: 'e'
// through exit, any other through the early end.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "sys/early_end.h"
#include "sys/safe_file.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    umask(027);
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before); // like the kit's window thread, it takes none
    std::thread([fifo = std::string(argv[1])] {
        const int fd = open(fifo.c_str(), O_RDONLY);
        char byte = 0;
        if (fd < 0 || read(fd, &byte, 1) != 1) return;
        if (byte == 'e') std::exit(0);
        end_early();
    }).detach();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    std::string name, why;
    const bool saved = create_in_series({".", "desenho", ".png"}, "whole content", &name, &why) ==
                       WriteOutcome::written;
    std::printf("%s\n", saved ? name.c_str() : why.c_str());
    return saved ? 42 : 1;
}
