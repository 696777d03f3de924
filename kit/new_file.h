// A file written unseen and then given the first free name of a series (stem.ext, stem-2.ext,
// stem-3.ext, ...) in one step: no name ever shows a partial file, and no file is replaced.
#pragma once
#include <cstdio>
#include <string>

struct NewFile {
    std::FILE* f = nullptr; // the content is written here
    std::string dir;        // the directory it will be named in
    std::string stem, ext;  // its series of names
    std::string temporary;  // its temporary name, or "" while it has no name at all
};

// Opens an unnamed file in dir where the system allows it, else one under a temporary name
// (always so when allow_unnamed is false). false with *why when dir cannot take a new file.
// Until it is published or discarded, an exit of the process removes a temporary name.
bool new_file_open(const std::string& dir, const std::string& stem, const std::string& ext,
                   NewFile* nf, std::string* why, bool allow_unnamed = true);

// Syncs the content and gives it the first free name of the series; *name is that name as
// seen from dir. false with *why, and nothing left of the file, when it could not be
// written or named.
bool new_file_publish(NewFile* nf, std::string* name, std::string* why);

// Gives the content up: nothing is left of it.
void new_file_discard(NewFile* nf);
