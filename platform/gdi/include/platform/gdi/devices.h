#pragma once
// Device contexts the suite creates for itself: PDF pages, an in-memory raster surface and the
// recording context that tests use to compare drawing sequences.
#include <platform/gdi/types.h>

#include <string>

namespace platform {

// A device context drawing PDF pages into `path` (UTF-16). The page size is in 0.1 mm, the
// resolution in dots per inch; StartDoc/StartPage/EndPage/EndDoc work as on a printer.
HDC CreatePdfDC(const std::u16string& path, int pageWidthTenthMm, int pageHeightTenthMm, int dpi = 600);

// A device context that records every call made on it, with its arguments, as one line of text
// each, and also draws into a raster of the given size so that queries answer as on a screen.
// A line reads like `LineTo(30, 40)`; objects are described (`pen style=0x2 width=1
// color=#0000FF`, stock objects by name) and colours are written as the hex COLORREF value
// (#BBGGRR), so RGB(255, 0, 0) reads #0000FF.
HDC CreateRecordingDC(int width = 640, int height = 480, int dpi = 96);
// The lines recorded so far (each ending in '\n'), and clearing them.
std::string GetRecordedCalls(HDC hdc);
void ClearRecordedCalls(HDC hdc);

// Writes a metafile's drawing as an SVG document of its recorded size (UTF-16 path).
bool SaveMetaFileAsSvg(HENHMETAFILE emf, const std::u16string& path);

}  // namespace platform
