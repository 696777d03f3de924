// Replacing a file whole: the new content goes to a file beside it, which takes the old
// one's place only once it is complete, so a failed save leaves the old file as it was.
#pragma once
#include <cstdio>
#include <string>

struct t_substituto {
    std::FILE* f = nullptr; // the new content is written here
    std::string temporario; // its name, beside the destination
    std::string destino;    // the file it replaces (a symbolic link's final target)
};

// Opens the file that will replace nome. Returns 1, or 0 when nome cannot be replaced
// (not a regular file, not writable, its directory not writable); nothing is left then.
// Until it is concluded or discarded, a quick_exit of the process removes the new file.
int abre_substituto(const char* nome, t_substituto* novo);

// Writes out, syncs and closes the new content and moves it onto the destination.
// Returns 1, or 0 after removing the new file; the destination is untouched then.
int conclui_substituto(t_substituto* novo);

// Gives up the new content: closes and removes it.
void descarta_substituto(t_substituto* novo);
