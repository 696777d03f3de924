// Keeping the kit's picture as a PNG image: 640 x 480, 8-bit RGB, the picture's exact pixels,
// under the first name of the series desenho.png, desenho-2.png, ... that no file holds yet.
#pragma once
#include <string>

struct Picture;

// Writes the picture to a new file in dir; true with *name (as seen from dir), false with *why.
bool picture_save_png(Picture& p, const std::string& dir, std::string* name, std::string* why);

// Saves the picture in the working directory and says in one line on stderr under which
// name, or why it could not; nothing goes to stdout, which is the console's.
void picture_keep_as_png(Picture& p);
