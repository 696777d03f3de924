// Replacing a file whole: the new content is kept aside until it is complete, and the old file
// gives way to it only then, so a failed save leaves the old file as it was.
#pragma once
#include <cstdio>
#include <string>

struct t_substituto {
    std::FILE* f = nullptr; // the new content is written here (held in memory until concluded)
    char* texto = nullptr;
    std::size_t tamanho = 0;
    std::string nome;  // the name saved to, as given
    int fd = -1;       // written in place: the file itself, open for reading and writing
    unsigned modo = 0; // else: the permission bits the replacement gets
};

// Prepares the replacement of nome. Returns 1, or 0 when nome cannot be saved (not a regular
// file, not writable); nothing is changed then. Where a rename would change what the name is
// (a symbolic link, other hard links, another owner or group, a directory that takes no new
// entry) the file is later written in place instead.
int abre_substituto(const char* nome, t_substituto* novo);

// Puts the new content in place: beside the old file (an unnamed file where the filesystem
// allows), synced, renamed over it and the directory synced; or written in place over the old
// content, which is kept and put back if the write fails. Returns 1, or 0 with nome as it was.
// An early end of the process meanwhile leaves the old content or the whole new, and no
// temporary file.
int conclui_substituto(t_substituto* novo);

// Gives up the new content; nome stays as it was.
void descarta_substituto(t_substituto* novo);
