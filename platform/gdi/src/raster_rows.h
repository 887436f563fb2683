// Transfers from a colour source read where its pixels lie, without an image made of them.
#pragma once

#include "internal.h"

namespace platform::gdi {

// A source's rows in memory: the first pixel of the part to transfer and the bytes from one row
// to the next.
struct SourceRows {
    const uchar* first = nullptr;
    qsizetype step = 0;
};

// Copies (SRCCOPY) or inverts by (SRCINVERT) the 32-bit source rows `src`, of `r`'s size, onto
// the device rectangle `r` of a colour raster, as raster_op does with an image of them. False,
// with nothing drawn, for other operations and surfaces: those take the image.
bool raster_op_rows(DcObject& dc, const QRect& r, const SourceRows& src, DWORD rop);

}  // namespace platform::gdi
