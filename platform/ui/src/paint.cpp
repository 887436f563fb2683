// Painting of windows that keep their own surface.
#include "internal.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <map>

#ifdef PLATFORM_UI_HAVE_GDI
#include <platform/gdi.h>
#include <platform/gdi/qt.h>
#endif

namespace platform::ui::detail {

namespace {

struct PaintState {
    QImage surface;
    QRect update;        // the region being painted (bounding rectangle)
    QRect invalid;       // what WM_PAINT must draw again
    bool in_paint = false;
    HDC paint_dc = nullptr;
    int dcs_open = 0;
};

std::map<const Window*, PaintState>& states()
{
    static std::map<const Window*, PaintState> m;
    return m;
}

PaintState& state_of(Window* w)
{
    PaintState& s = states()[w];
    const QSize size = w->widget()->size().expandedTo(QSize(1, 1));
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

void paint_forget(const Window* window) { states().erase(window); }

void invalidate(Window* window, const QRect& rect)
{
    if (!window->translate_input()) return;
    PaintState& s = state_of(window);
    s.invalid = s.invalid.united(rect.isNull() ? QRect(QPoint(0, 0), s.surface.size()) : rect);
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
        s.invalid = QRect();
        s.in_paint = true;
        window->dispatch(WM_PAINT, 0, 0);
        if (!IsWindow(window)) return true;
    }
    PaintState& after = states()[window];
    after.in_paint = false;
    after.update = QRect();
    QPainter p(window->widget());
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
    auto& s = detail::state_of(hwnd);
    if (s.paint_dc) return nullptr;  // one paint at a time
    HDC dc = platform::CreateDCForPaintDevice(&s.surface);
    if (!dc) return nullptr;
    ++s.dcs_open;
    s.paint_dc = dc;
    const QRect r = s.in_paint ? s.update : QRect();
    // Drawing is limited to the part being painted.
    if (!r.isEmpty()) IntersectClipRect(dc, r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    ps->rcPaint = r.isEmpty() ? RECT{0, 0, 0, 0} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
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
    auto it = m.find(hwnd);
    if (it == m.end() || it->second.paint_dc != ps->hdc) return FALSE;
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
