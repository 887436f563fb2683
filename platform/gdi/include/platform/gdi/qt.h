#pragma once
// Device contexts over Qt paint devices. Only code that owns a widget, image, picture or printer
// includes this header.
#include <platform/gdi/types.h>

#include <functional>
#include <memory>
#include <string>

class QPaintDevice;
class QPainter;
class QImage;
class QPicture;
class QPagedPaintDevice;

namespace platform {

// A DC drawing on `device` (a widget during its paint event, an image, a printer...). The DC
// opens its own painter and closes it in DeleteDC. `technology` is what GetDeviceCaps(TECHNOLOGY)
// answers (DT_RASDISPLAY, DT_RASPRINTER ...).
HDC CreateDCForPaintDevice(QPaintDevice* device, int technology = 1);
// A DC drawing through a painter that the caller has begun and keeps; the painter's state is
// saved and restored around every call.
HDC CreateDCForPainter(QPainter* painter, int technology = 1);

// A printer-like DC over a paged device (a QPrinter or QPdfWriter the caller keeps): the page's
// printable area is the surface, StartPage/EndPage open and turn pages, and the physical page
// size and offsets answer GetDeviceCaps.
HDC CreateDCForPagedDevice(QPagedPaintDevice* device, int technology = 2);

// What a printer job does when its document starts and ends on a paged DC. `start` runs in
// StartDoc before anything is drawn (false fails StartDoc); `end` runs after EndDoc has closed
// the document, or after AbortDoc with `aborted` true (false fails EndDoc). `keep` lives as long
// as the DC.
struct PrintJobHooks {
    std::function<bool(const DOCINFOW& di)> start;
    std::function<bool(bool aborted)> end;
    // The PDF file the document is written to, flushed, asked for once the document is closed
    // and before `end`: EndDoc mends the text it gives back to readers there (empty: nothing).
    std::function<std::u16string()> output;
    std::shared_ptr<void> keep;
};
bool SetPrintJobHooks(HDC hdc, PrintJobHooks hooks);

// Makes Qt's own font matching (widgets, dialogs) use the same installed fonts for the suite's
// Japanese face names as the drawing layer does. Safe to call more than once.
void RegisterFontSubstitutes();

// The raster behind a bitmap handle (nullptr for an invalid handle).
const QImage* BitmapImage(HBITMAP bitmap);
// A new bitmap holding a copy of `image`.
HBITMAP CreateBitmapFromImage(const QImage& image);
// The recording behind a metafile handle (nullptr for an invalid handle).
const QPicture* MetaFilePicture(HENHMETAFILE emf);

}  // namespace platform
