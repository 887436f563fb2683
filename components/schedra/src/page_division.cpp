/*
 * Splits a length into equal pages plus a remainder and, in modes 3 and 4, enlarges the paper when
 * too much is left over. Count, size and remainder are both input and output, so what a mode reads
 * must be set before the call. CheckPaperSizeLimit splits first, tests the result, then caps the
 * paper; HasLargePageRemainder makes the same test but leaves the paper alone.
 */
#include "page_division.h"

#include <platform/text/number.h>
#include <platform/ui/service.h>

#include <algorithm>

#include "schedra_strings.h"

namespace schedra {

namespace {

bool grows_paper(SHORT mode)
{
    return mode == 3 || mode == 4;
}

// Mode 3's division: a page size below 1 (no valid input) gives one page of the whole length
// rather than a division by zero.
void split_growing(LONG length, LONG* count, LONG* size, LONG* remainder)
{
    if (*size >= 1) {
        *count = length / *size;
        *remainder = length - *count * *size;
    }
    // Also catches a length shorter than one page: length 50 with size 100 divides to 0 pages and
    // becomes one page of 50.
    if (*size < 1 || *count < 1) {
        *count = 1;
        *size = length;
        *remainder = 0;
    }
}

bool last_page_too_full(LONG length, LONG margin, LONG count, LONG size)
{
    // The tenth is taken of the whole paper, not of one page: with size 100 and no margin, length
    // 230 passes (220 < 230) but length 1090 does not (1100 < 1090).
    return (static_cast<double>(size) * count + margin) * 1.1 < static_cast<double>(length) + margin;
}

}  // namespace

void SplitLengthIntoPages(SHORT mode, LONG length, LONG* count, LONG* size, LONG* remainder)
{
    if (!count || !size || !remainder) return;
    switch (mode) {
    case 0:
        if (*count >= 1) {
            *size = length / *count;
            *remainder = length - *size * *count;
        } else {
            *size = 0;
            *remainder = 0;
        }
        return;
    case 1:
        if (*size >= 1) {
            *count = length / *size;
            *remainder = length - *count * *size;
        } else {
            *size = 0;
            *remainder = 0;
        }
        return;
    case 3:
    case 4:
        split_growing(length, count, size, remainder);
        return;
    default:
        if (*count < 1) {
            *remainder = 0;
            return;
        }
        // Length 100, count 3 and size 40 give 3 pages of 33 and 1 left over; size 20 gives 5
        // pages of 20.
        const LONG s = std::min(length / *count, *size);
        if (s >= 1) {
            *size = s;
            *count = length / s;
            *remainder = length - *count * s;
        }
        return;
    }
}

void CheckPaperSizeLimit(SHORT mode, LONG length, LONG margin, LONG* count, LONG* size, LONG* remainder, LONG* width,
                         LONG* height)
{
    if (!count || !size || !remainder) return;
    SplitLengthIntoPages(mode, length, count, size, remainder);
    if (grows_paper(mode) && last_page_too_full(length, margin, *count, *size)) {
        *count += 1;
        // With length 230, size 100 and no margin, count goes from 2 to 3, s is 315 and a width of
        // 1000 becomes 1370.
        const LONG s = static_cast<LONG>((static_cast<double>(*count) * *size + margin) * 1.05);
        if (width) *width = MulDiv(*width, s, length + margin);
        if (height) *height = MulDiv(*height, s, length + margin);
    }
    bool limited = false;
    for (LONG* side : {width, height}) {
        if (side && *side > kMaxPaperSize) {
            *side = kMaxPaperSize;
            limited = true;
        }
    }
    if (limited) AfxMessageBox(strings::kPaperSizeLimited, MB_OK | MB_ICONINFORMATION);
}

BOOL HasLargePageRemainder(SHORT mode, LONG length, LONG margin, LONG* count, LONG* size, LONG* remainder)
{
    if (!count || !size || !remainder || !grows_paper(mode)) return FALSE;
    split_growing(length, count, size, remainder);
    return last_page_too_full(length, margin, *count, *size) ? TRUE : FALSE;
}

}  // namespace schedra
