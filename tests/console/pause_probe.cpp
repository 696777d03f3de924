// A small program around the pause, so tests can drive it from a pipe or a terminal.
//   pause_probe [token] [quit-while-waiting]
// "token" reads one console token first; "quit-while-waiting" ends the process from
// another thread while the pause waits, as a closed graphics window does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "console/pause.h"
#include "console/token_reader.h"

int main(int argc, char** argv) {
    bool token = false, quit = false;
    for (int i = 1; i < argc; ++i) {
        token |= std::strcmp(argv[i], "token") == 0;
        quit |= std::strcmp(argv[i], "quit-while-waiting") == 0;
    }
    if (token) {
        char resp[5];
        if (le_token(stdin, resp, sizeof resp) != LEITURA_FIM) std::printf("[token %s]\n", resp);
    }
    if (quit) {
        std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            std::fflush(stdout);
            std::quick_exit(0);
        }).detach();
    }
    pausa_shell("PAUSE");
    std::printf("[fim]\n");
    return 0;
}
