// Runs a program as the leader of a process group of its own, as a shell runs a job: a stop
// signal sent to the group reaches it alone, and stops it (a group that no shell could continue
// would have the terminal's stops dropped). The program keeps this process's number.
//   own_group PROGRAM [ARGUMENTS...]
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || setpgid(0, 0) != 0) return 125;
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
