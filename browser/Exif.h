// The orientation a camera writes into a JPEG's EXIF block: how the stored picture is turned
// and mirrored to stand upright. Anything damaged, cut short or out of range reads as 1 (the
// picture stands as stored): a bad block never keeps a picture from showing.
#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace browser::Exif {

// The orientation (1 to 8) in an APP1 segment's content, starting with "Exif\0\0".
int Orientation(std::string_view app1);

// The orientation of the JPEG file open at its start: the first EXIF segment among the
// markers before the picture data. Reads only those markers; leaves the file anywhere.
int Orientation(std::FILE* file);

// Orientations 5 to 8 stand the picture on its side: upright, width and height trade places.
inline bool Swaps(int orientation) { return orientation >= 5 && orientation <= 8; }
inline QSize Upright(QSize stored, int orientation) { return Swaps(orientation) ? stored.transposed() : stored; }

// Where the pixel at `p` of a stored picture of size `stored` lies in the upright picture.
QPoint ToUpright(QPoint p, QSize stored, int orientation);
// The same for rectangles, and back.
QRect ToUpright(const QRect& r, QSize stored, int orientation);
QRect ToStored(const QRect& r, QSize upright, int orientation);

}  // namespace browser::Exif
