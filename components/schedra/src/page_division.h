#pragma once
// Dividing the sheet's length along one axis (time units or item rows) into printed pages, and
// keeping the paper within its largest size.
//
// Modes: 0 a fixed page count; 1 a fixed page size; 3 and 4 a fixed page size on a paper that
// grows when the last page would be too full; any other value a page count with pages no
// larger than the given size.
#include <platform/com/types.h>

namespace schedra {

// The largest paper width or height, in the caller's paper unit.
inline constexpr LONG kMaxPaperSize = 32000;

// Rewrites count, size and remainder by the mode; nothing when one of them is missing. In modes
// 3 and 4 a size below 1 gives one page of the whole length.
void SplitLengthIntoPages(SHORT mode, LONG length, LONG* count, LONG* size, LONG* remainder);

// Divides as above; in modes 3 and 4, when the last page would be more than about nine tenths
// full, adds a page and grows the paper in proportion. Then keeps width and height at most
// kMaxPaperSize, telling the user once when either was cut.
void CheckPaperSizeLimit(SHORT mode, LONG length, LONG margin, LONG* count, LONG* size, LONG* remainder, LONG* width,
                         LONG* height);

// Whether CheckPaperSizeLimit would grow the paper: only in modes 3 and 4, which divide as mode
// 3 does (count, size and remainder are rewritten).
BOOL HasLargePageRemainder(SHORT mode, LONG length, LONG margin, LONG* count, LONG* size, LONG* remainder);

}  // namespace schedra
