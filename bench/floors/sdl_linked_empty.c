/* An empty program linked with SDL2's libraries: what loading them costs before main. Prints
   "shown" at once and ends when its standard input ends. */
#include <SDL.h>
#include <stdio.h>
#include <unistd.h>

int main(void) {
    SDL_version v;
    SDL_GetVersion(&v); /* keeps the library needed */
    printf("shown\n");
    fflush(stdout);
    char buf[256];
    while (read(0, buf, sizeof buf) > 0) {
    }
    return v.major == 2 ? 0 : 1;
}
