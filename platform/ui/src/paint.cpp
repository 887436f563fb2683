// Painting of windows that keep their own surface.
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "internal.h"

#ifdef PLATFORM_UI_HAVE_GDI
#include <platform/gdi.h>
#include <platform/gdi/qt.h>
#endif

namespace platform::ui::detail {

namespace {

// The painting state of one window. The surface outlives single paints, so drawing done between
// them persists until it is painted over.
struct PaintState {
    QImage surface;
    QRect update;   // the region being painted (bounding rectangle)
    QRect invalid;  // what WM_PAINT must draw again
    bool in_paint = false;
    // Set from BeginPaint to the matching EndPaint; while it is set, both BeginPaint and GetDC
    // refuse another DC.
    HDC paint_dc = nullptr;
    // Open DCs draw straight into the surface, so state_of must not replace the image until this
    // count is back to zero.
    int dcs_open = 0;
};

std::map<const Window*, PaintState>& states()
{
    // Map nodes stay in place when other windows are added, so a PaintState reference holds until
    // its own entry is erased.
    static std::map<const Window*, PaintState> m;
    return m;
}

PaintState& state_of(Window* w)
{
    PaintState& s = states()[w];
    // At least one pixel each way, so that a widget of zero size still gets an image that can be
    // painted on.
    const QSize size = w->widget()->size().expandedTo(QSize(1, 1));
    // A resize met while a DC is open is put off to the first call after its release. The old
    // picture is kept at the top left, and the whole window becomes invalid.
    if (s.surface.size() != size && s.dcs_open == 0) {
        QImage grown(size, QImage::Format_RGB32);
        grown.fill(w->widget()->palette().color(QPalette::Window));
        if (!s.surface.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, s.surface);
        }
        s.surface = std::move(grown);
        s.invalid = QRect(QPoint(0, 0), size);
    }
    return s;
}

}  // namespace

namespace {
std::map<const Window*, HFONT>& fonts()
{
    // The handles are just remembered for font_of; nothing here deletes them.
    static std::map<const Window*, HFONT> m;
    return m;
}
}  // namespace

void paint_forget(const Window* window)
{
    // The keys are plain addresses: an entry left behind would be inherited by a later window
    // allocated at the same place.
    states().erase(window);
    fonts().erase(window);
}

void set_font(Window* window, HFONT font)
{
    // Recorded before the font is examined, so font_of returns what was set even when the handle
    // is null or cannot be read.
    fonts()[window] = font;
#ifdef PLATFORM_UI_HAVE_GDI
    LOGFONTW lf{};
    if (!font || GetObject(font, sizeof lf, &lf) != static_cast<int>(sizeof lf)) return;
    // Starting from the widget's present font lets an empty face name, a zero height or a zero
    // weight leave that property as it was.
    QFont f = window->widget()->font();
    // fromUtf16 is given no length and reads up to a zero, so the last element is forced to be
    // one.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    if (lf.lfFaceName[0]) f.setFamilies({QString::fromUtf16(lf.lfFaceName)});
    // A negative height is the character height, a positive one the cell height, in pixels.
    if (lf.lfHeight != 0) f.setPixelSize(std::max<int>(1, lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight * 4 / 5));
    if (lf.lfWeight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight, 100, 900)));
    f.setItalic(lf.lfItalic);
    f.setUnderline(lf.lfUnderline);
    f.setStrikeOut(lf.lfStrikeOut);
    window->widget()->setFont(f);
#endif
}

HFONT font_of(const Window* window)
{
    auto it = fonts().find(window);
    return it == fonts().end() ? nullptr : it->second;
}

void invalidate(Window* window, const QRect& rect)
{
    if (!window->translate_input()) return;
    // Only the area is noted: the surface is made or resized when something draws on it, so
    // that a window laid out several times before its first paint makes it once, at its last size.
    PaintState& s = states()[window];
    const QRect whole(QPoint(0, 0), window->widget()->size().expandedTo(QSize(1, 1)));
    // Areas merge into one bounding rectangle: 10 by 10 pixels at (0, 0) and again at (90, 90)
    // make 100 by 100. A null rectangle stands for the whole window.
    s.invalid = s.invalid.united(rect.isNull() ? whole : rect);
}

bool paint_event(Window* window, QEvent* event)
{
#ifdef PLATFORM_UI_HAVE_GDI
    auto* pe = static_cast<QPaintEvent*>(event);
    PaintState& s = state_of(window);
    // Only what was invalidated (or newly exposed by a resize) is painted again; drawing made
    // through GetDC stays on the surface until then.
    const QRect dirty = s.invalid.intersected(QRect(QPoint(0, 0), s.surface.size()));
    if (!dirty.isEmpty()) {
        s.update = dirty;
        // Cleared before the dispatch, so an area invalidated by the WM_PAINT handler itself is
        // kept for the next paint.
        s.invalid = QRect();
        s.in_paint = true;
        window->dispatch(WM_PAINT, 0, 0);
        // The handler may have destroyed the window; from here on neither it nor its state may be
        // touched.
        if (!IsWindow(window)) return true;
    }
    PaintState& after = states()[window];
    after.in_paint = false;
    after.update = QRect();
    QPainter p(window->widget());
    // The copy also runs when nothing was dirty: a plain expose is served from the surface without
    // a WM_PAINT.
    p.drawImage(pe->rect(), after.surface, pe->rect());
    return true;
#else
    (void)window, (void)event;
    return false;
#endif
}

bool erase_background(Window* window, HDC dc)
{
#ifdef PLATFORM_UI_HAVE_GDI
    if (!dc) return false;
    const QColor c = window->widget()->palette().color(QPalette::Window);
    // The same palette colour state_of uses to fill a new surface, so erased and newly grown areas
    // match.
    HBRUSH brush = CreateSolidBrush(RGB(c.red(), c.green(), c.blue()));
    const RECT r{0, 0, window->widget()->width(), window->widget()->height()};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    return true;
#else
    (void)window, (void)dc;
    return false;
#endif
}

}  // namespace platform::ui::detail

using namespace platform::ui;

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
#ifdef PLATFORM_UI_HAVE_GDI
    if (!IsWindow(hwnd) || !ps) return nullptr;
    // Any pending resize happens here, before the DC is bound to the surface and the count pins
    // it.
    auto& s = detail::state_of(hwnd);
    if (s.paint_dc) return nullptr;  // one paint at a time
    HDC dc = platform::CreateDCForPaintDevice(&s.surface);
    if (!dc) return nullptr;
    ++s.dcs_open;
    s.paint_dc = dc;
    // Outside paint_event there is no update area: the DC then stays unclipped and rcPaint is
    // empty.
    const QRect r = s.in_paint ? s.update : QRect();
    // Drawing is limited to the part being painted.
    if (!r.isEmpty()) IntersectClipRect(dc, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    ps->rcPaint = r.isEmpty() ? RECT{0, 0, 0, 0} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    // Sent after the clip is set, so erasing stays within the painted part. A nonzero answer means
    // the background was erased, which leaves fErase FALSE.
    ps->fErase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
#else
    (void)hwnd, (void)ps;
    return nullptr;
#endif
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
#ifdef PLATFORM_UI_HAVE_GDI
    if (!ps || !ps->hdc) return FALSE;
    auto& m = detail::states();
    // Uses find, as indexing would create a fresh entry for a window already forgotten.
    auto it = m.find(hwnd);
    if (it == m.end() || it->second.paint_dc != ps->hdc) return FALSE;
    // The DC goes before the count drops, since a count of zero allows the surface under it to be
    // replaced.
    DeleteDC(ps->hdc);
    it->second.paint_dc = nullptr;
    --it->second.dcs_open;
    return TRUE;
#else
    (void)hwnd, (void)ps;
    return FALSE;
#endif
}

HDC GetDC(HWND hwnd)
{
#ifdef PLATFORM_UI_HAVE_GDI
    if (!hwnd) {
        // DCs without a window share this one-pixel image and are not counted, which is why
        // ReleaseDC returns early for a null window.
        static QImage screen(1, 1, QImage::Format_RGB32);
        return platform::CreateDCForPaintDevice(&screen);
    }
    if (!IsWindow(hwnd)) return nullptr;
    auto& s = detail::state_of(hwnd);
    if (s.paint_dc) return nullptr;  // the surface is being painted
    HDC dc = platform::CreateDCForPaintDevice(&s.surface);
    if (dc) ++s.dcs_open;
    return dc;
#else
    (void)hwnd;
    return nullptr;
#endif
}

int ReleaseDC(HWND hwnd, HDC dc)
{
#ifdef PLATFORM_UI_HAVE_GDI
    if (!dc) return 0;
    // Deleted first, so the DC is freed even if its window or state is already gone.
    DeleteDC(dc);
    if (!hwnd) return 1;
    auto& m = detail::states();
    auto it = m.find(hwnd);
    if (it == m.end()) return 1;
    --it->second.dcs_open;
    // What was drawn shows at once.
    if (IsWindow(hwnd)) hwnd->widget()->update();
    return 1;
#else
    (void)hwnd, (void)dc;
    return 0;
#endif
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags)
{
    if (!IsWindow(hwnd)) return FALSE;
    if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    // repaint() runs the paint before returning, unlike update(), which queues it.
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) && hwnd->widget()->isVisible()) hwnd->widget()->repaint();
    return TRUE;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    if (!IsWindow(hwnd)) return FALSE;
    QWidget* w = hwnd->widget();
    if (!hwnd->translate_input()) {
        w->scroll(dx, dy);
        return TRUE;
    }
    auto& s = detail::state_of(hwnd);
    QRect area = scroll ? QRect(QPoint(scroll->left, scroll->top), QPoint(scroll->right - 1, scroll->bottom - 1))
                        : QRect(QPoint(0, 0), s.surface.size());
    if (clip) area &= QRect(QPoint(clip->left, clip->top), QPoint(clip->right - 1, clip->bottom - 1));
    area &= QRect(QPoint(0, 0), s.surface.size());
    if (area.isEmpty()) return TRUE;
    if (s.dcs_open == 0) {
        // The pixels are copied out first because source and target overlap within the same image.
        const QImage part = s.surface.copy(area);
        QPainter p(&s.surface);
        p.setClipRect(area);
        p.drawImage(area.topLeft() + QPoint(dx, dy), part);
    }
    // What the move uncovered is painted again (everything when the surface was in use).
    const QRegion moved = s.dcs_open == 0 ? QRegion(area.translated(dx, dy) & area) : QRegion();
    // Scrolling a 100 by 100 area by dy -10 exposes rows 90 to 99. A diagonal move exposes an L
    // shape, whose bounding rectangle is the whole area.
    const QRegion exposed = QRegion(area) - moved;
    s.invalid = s.invalid.united(exposed.boundingRect());
    // The whole area is updated, not just the exposed strip, since the moved pixels must reach the
    // screen too.
    w->update(area);
    return TRUE;
}
