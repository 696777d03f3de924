// Where the picture goes on the page: the width asked of the printable width, the aspect kept,
// at the top centre of the printable area. Plain arithmetic, in PostScript points (1/72 inch)
// from the page's top left corner, as cairo's PDF surface measures.
#pragma once

// A paper size and the margins the printer cannot print in.
struct PageMedia {
    double width = 0, length = 0;
    double left = 0, right = 0, top = 0, bottom = 0;
};

struct PicturePlace {
    double x = 0, y = 0, width = 0, height = 0;
};

// A paper as CUPS describes it (cups_size_t): sizes and margins in hundredths of millimetres.
PageMedia media_from_hundredths_mm(int width, int length, int left, int right, int top, int bottom);

// The picture (picture_w x picture_h pixels) `thirds` (1, 2 or 3) thirds of the printable width
// wide, at the top centre of the printable area. On a paper too short for that width (a
// landscape one), the picture is as tall as the printable area and centred across it instead.
// False where the media leaves no printable area.
bool place_picture(const PageMedia& m, int thirds, int picture_w, int picture_h, PicturePlace* p);
