// The printing module (velmora-print.so): the page made with cairo and sent with libcups, loaded
// by the kit at the first print (kit/print.cpp). It needs nothing of the program: its one entry
// takes a copy of the picture and gives back the line that says what became of it.
#pragma once
#include <cstddef>
#include <cstdint>

extern "C" {
// Prints width x height pixels (0x00RRGGBB, rows top to bottom, `stride` pixels apart) on one
// page of the default destination, `thirds` (1, 2 or 3) thirds of the printable width wide.
// Writes the outcome into line (at most size bytes, ended by a NUL, no newline): "Picture sent
// to <destination> (job <n>)" or "Picture not printed: <reason>".
typedef void VelmoraPrintPicture(const std::uint32_t* pixels, int width, int height, int stride,
                                 int thirds, char* line, std::size_t size);
}

// The module's one exported name.
#define VELMORA_PRINT_PICTURE "velmora_print_picture"
