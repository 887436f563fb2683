/*
 * Keeps lists of equally sized pictures and hands them out through handles that are the addresses
 * of the lists themselves. A registry owns the lists, and the functions taking a handle look it up
 * there before they use it. Pictures come from strips cut into cells at once, or from a painter
 * function that runs when a picture is first read. Drawing merges a picture with its overlay and
 * copies it to a device context through a key colour; this and adding from bitmaps need the GDI
 * build. The registry and the late painting change shared state without a lock, so calls must not
 * overlap between threads.
 */
#include <platform/ui/qt.h>

#include <QPainter>

#include <algorithm>
#include <memory>
#include <set>

#include "imagelist_impl.h"

#ifdef PLATFORM_UI_HAVE_GDI
#include <platform/gdi.h>
#include <platform/gdi/qt.h>
#endif

namespace platform::ui {

namespace {

// Each key equals the address its unique_ptr owns, so erasing an entry also destroys the list.
std::map<const ImageList*, std::unique_ptr<ImageList>>& lists()
{
    static std::map<const ImageList*, std::unique_ptr<ImageList>> m;
    return m;
}

// Compares the address only and never reads through it, so a handle already destroyed can be
// passed here.
bool valid_list(HIMAGELIST l)
{
    return l && lists().contains(l);
}

}  // namespace

// Cuts the strip into cells of cx_ columns and returns the index of the first new picture, or -1.
// A strip 50 wide with cx_ 16 gives 3 pictures and its last 2 columns are dropped. One only 10
// wide still gives a single picture, transparent on the right; missing rows stay transparent too.
int ImageList::add(const QImage& strip, const QImage* mask, std::optional<COLORREF> key)
{
    if (strip.isNull() || cx_ <= 0 || cy_ <= 0) return -1;
    // Both are read a scan line at a time: ARGB32 pixels are the QRgb values themselves, RGB32
    // ones carry an opaque alpha that the white test leaves out.
    const QImage src = strip.format() == QImage::Format_ARGB32 ? strip : strip.convertToFormat(QImage::Format_ARGB32);
    const QImage m = !mask || mask->isNull()                  ? QImage()
                     : mask->format() == QImage::Format_RGB32 ? *mask
                                                              : mask->convertToFormat(QImage::Format_RGB32);
    // COLORREF holds red in its lowest byte and QRgb holds blue there, so the key is rebuilt
    // before comparing. Alpha is masked off on both sides.
    const QRgb key_rgb = key ? qRgb(GetRValue(*key), GetGValue(*key), GetBValue(*key)) & 0xFFFFFF : 0;
    const int first = count();
    const int n = std::max(1, src.width() / cx_);
    const int rows = std::min(cy_, src.height());
    images_.reserve(images_.size() + static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        QImage img(cx_, cy_, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        const int left = k * cx_;
        const int columns = std::min(cx_, src.width() - left);
        // The mask covers a part of the image at most: the rest of it goes by the key alone.
        const int mask_columns = m.isNull() ? 0 : std::clamp(m.width() - left, 0, columns);
        const int mask_rows = m.isNull() ? 0 : std::min(rows, m.height());
        for (int y = 0; y < rows; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y)) + left;
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
            // With a mask 20 wide and cx_ 16, picture 0 uses 16 mask columns, picture 1 uses 4 and
            // picture 2 none. The x < mask_columns test below keeps reads inside the mask's row.
            const QRgb* mask_in = y < mask_rows ? reinterpret_cast<const QRgb*>(m.constScanLine(y)) + left : nullptr;
            for (int x = 0; x < columns; ++x) {
                const QRgb p = in[x];
                const bool transparent = (key && (p & 0xFFFFFF) == key_rgb) ||
                                         (mask_in && x < mask_columns && (mask_in[x] & 0xFFFFFF) == 0xFFFFFF);
                out[x] = transparent ? 0 : p;
            }
        }
        images_.push_back({std::move(img), nullptr, 0});
    }
    return first;
}

// Only reserves the entries; painting waits for image(). The number passed to the painter counts
// within the batch: 3 pictures added to a list of 5 get indexes 5 to 7 but numbers 0 to 2.
int ImageList::add_drawn(int count, std::function<void(QImage&, int)> draw)
{
    if (count <= 0 || !draw) return -1;
    const int first = this->count();
    // One shared copy serves the whole batch. Whatever the function refers to must stay alive
    // until the last picture is painted or removed.
    auto shared = std::make_shared<const std::function<void(QImage&, int)>>(std::move(draw));
    images_.reserve(images_.size() + static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        images_.push_back({QImage(), shared, i});
    return first;
}

// Index -1 empties the list. Removing a single picture moves the later ones down by one, so
// indexes kept by callers shift.
bool ImageList::remove(int index)
{
    if (index == -1) {
        images_.clear();
        return true;
    }
    if (index < 0 || index >= count()) return false;
    images_.erase(images_.begin() + index);
    return true;
}

// The pointer leads into images_, so adding or removing pictures can invalidate it; use it at once
// or copy the picture. An index out of range gives null.
const QImage* ImageList::image(int index) const
{
    if (index < 0 || index >= count()) return nullptr;
    Entry& e = images_[static_cast<size_t>(index)];
    // A set painter marks an entry not painted yet. It is reset only after the picture is stored,
    // so later reads skip this block.
    if (e.draw) {
        // Drawn once; the batch's painter lives until the last of its images is drawn.
        QImage img(cx_, cy_, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        (*e.draw)(img, e.number);
        e.image = std::move(img);
        e.draw.reset();
    }
    return &e.image;
}

QPixmap ImageList::pixmap(int index) const
{
    const QImage* i = image(index);
    return i ? QPixmap::fromImage(*i) : QPixmap();
}

// An unknown overlay number, or one whose picture index is now out of range, gives a null pixmap.
QPixmap ImageList::overlay_pixmap(int overlay) const
{
    auto it = overlays_.find(overlay);
    return it == overlays_.end() ? QPixmap() : pixmap(it->second);
}

// Numbers 1 to 15 fit the four style bits that ImageList_Draw reads, where 0 means no overlay.
// Setting a number again replaces its picture.
bool ImageList::set_overlay(int image, int overlay)
{
    if (overlay < 1 || overlay > 15 || image < 0 || image >= count()) return false;
    overlays_[overlay] = image;
    return true;
}

bool image_list_valid(HIMAGELIST list)
{
    return valid_list(list);
}

const QImage* image_list_image(HIMAGELIST list, int index)
{
    return valid_list(list) ? list->image(index) : nullptr;
}

// CLR_NONE means no key colour, so the strip keeps its own alpha.
int image_list_add(HIMAGELIST list, const QImage& strip, COLORREF key)
{
    if (!valid_list(list)) return -1;
    return list->add(strip, nullptr, key == CLR_NONE ? std::nullopt : std::optional<COLORREF>(key));
}

int image_list_add_drawn(HIMAGELIST list, int count, std::function<void(QImage&, int)> draw)
{
    if (!valid_list(list)) return -1;
    return list->add_drawn(count, std::move(draw));
}

}  // namespace platform::ui

using platform::ui::ImageList;
using platform::ui::lists;
using platform::ui::valid_list;

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int)
{
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
    auto l = std::make_unique<ImageList>(cx, cy, flags);
    // The address is taken before the move, since l is null once the registry owns the list.
    ImageList* raw = l.get();
    lists().emplace(raw, std::move(l));
    return raw;
}

// erase() returns 0 for an unknown handle, so destroying a list twice gives FALSE. Pointers from
// image() end with the list.
BOOL ImageList_Destroy(HIMAGELIST list)
{
    return lists().erase(list) ? TRUE : FALSE;
}

int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask)
{
#ifdef PLATFORM_UI_HAVE_GDI
    if (!valid_list(list)) return -1;
    const QImage* img = platform::BitmapImage(image);
    if (!img) return -1;
    return list->add(*img, platform::BitmapImage(mask), std::nullopt);
#else
    (void)list, (void)image, (void)mask;
    return -1;
#endif
}

int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF key)
{
#ifdef PLATFORM_UI_HAVE_GDI
    if (!valid_list(list)) return -1;
    const QImage* img = platform::BitmapImage(image);
    if (!img) return -1;
    return list->add(*img, nullptr, key == CLR_NONE ? std::nullopt : std::optional<COLORREF>(key));
#else
    (void)list, (void)image, (void)key;
    return -1;
#endif
}

int ImageList_GetImageCount(HIMAGELIST list)
{
    return valid_list(list) ? list->count() : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy)
{
    if (!valid_list(list)) return FALSE;
    if (cx) *cx = list->width();
    if (cy) *cy = list->height();
    return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST list, int index)
{
    return valid_list(list) && list->remove(index) ? TRUE : FALSE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST list, int image, int overlay)
{
    return valid_list(list) && list->set_overlay(image, overlay) ? TRUE : FALSE;
}

BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style)
{
#ifdef PLATFORM_UI_HAVE_GDI
    if (!valid_list(list) || !dc) return FALSE;
    const QImage* img = list->image(index);
    if (!img) return FALSE;
    // QImage shares its pixels until written to, so painting the overlay changes this copy and not
    // the stored picture.
    QImage composed = *img;
    // The overlay number sits in bits 8 to 11 of the style: 0x0200 gives 2.
    if (const int ov = static_cast<int>((style & ILD_OVERLAYMASK) >> 8); ov > 0) {
        const QPixmap o = list->overlay_pixmap(ov);
        if (!o.isNull()) {
            QPainter p(&composed);
            p.drawPixmap(0, 0, o);
        }
    }
    // Transparent pixels take a key colour that TransparentBlt leaves out.
    constexpr COLORREF kKey = RGB(0xFE, 0x01, 0xFD);
    // RGB32 has no alpha, so the picture is painted over a ground of the key colour, which remains
    // wherever the picture is fully transparent.
    QImage keyed(composed.size(), QImage::Format_RGB32);
    keyed.fill(QColor(GetRValue(kKey), GetGValue(kKey), GetBValue(kKey)));
    {
        QPainter p(&keyed);
        p.drawImage(0, 0, composed);
    }
    HBITMAP bmp = platform::CreateBitmapFromImage(keyed);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bmp);
    const BOOL ok =
        TransparentBlt(dc, x, y, list->width(), list->height(), mem, 0, 0, list->width(), list->height(), kKey);
    // The bitmap must leave the device context before it is deleted, as GDI does not delete a
    // selected bitmap.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    return ok;
#else
    (void)list, (void)index, (void)dc, (void)x, (void)y, (void)style;
    return FALSE;
#endif
}
