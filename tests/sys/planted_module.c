/* A library someone else put where a module is looked for: its constructor, which runs as soon
 * as it is loaded, writes the file PLANTED_MARKER names. A refusal must come before that. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

__attribute__((constructor)) static void planted(void) {
    const char* marker = getenv("PLANTED_MARKER");
    if (!marker) return;
    const int fd = open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) close(fd);
}

int velmora_print_entry(void);
int velmora_print_entry(void) {
    return 0;
}
