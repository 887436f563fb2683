/*
 * Answers Win32-style monitor and metric queries from Qt's screen list. A monitor handle is the
 * QScreen pointer itself, so the lookups by point, rectangle and window funnel into one picker,
 * and GetMonitorInfo turns a handle back into a screen by searching the current list.
 * PopupPlaceOnScreen chains the two to keep a popup inside a work area. No screen data is cached
 * between calls. Without a GUI application the list is empty, and the answers become null, zero or
 * fixed numbers.
 */
#include <platform/ui/monitor.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <limits>

#include "internal.h"

namespace platform::ui {

namespace {

QList<QScreen*> screens()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::screens()
                                                                        : QList<QScreen*>();
}

HMONITOR handle(QScreen* s)
{
    return reinterpret_cast<HMONITOR>(s);
}

QScreen* screen_of(HMONITOR m)
{
    // The handle is compared, not dereferenced, so one kept after its screen has left the list
    // gives null.
    for (QScreen* s : screens())
        if (handle(s) == m) return s;
    return nullptr;
}

RECT rect_of(const QRect& r)
{
    // QRect's right and bottom are the last pixels inside, RECT's lie one past them: a 1920-pixel
    // screen at 0 has right() 1919 and gives 1920.
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// The screen containing the rectangle's largest part, or by the fallback rule.
HMONITOR pick(const QRect& r, DWORD flags)
{
    QScreen* best = nullptr;
    long long best_area = 0;
    long long best_distance = std::numeric_limits<long long>::max();
    QScreen* nearest = nullptr;
    // One pass keeps two candidates, the largest overlap and the shortest distance from the
    // rectangle's centre. Both comparisons are strict, so the earlier screen wins a tie.
    for (QScreen* s : screens()) {
        const QRect g = s->geometry();
        // An empty rectangle overlaps nothing, so it counts as the one pixel at its top left
        // corner.
        const QRect common = g.intersected(r.isEmpty() ? QRect(r.topLeft(), QSize(1, 1)) : r);
        const long long area = static_cast<long long>(common.width()) * common.height();
        if (area > best_area) {
            best_area = area;
            best = s;
        }
        const QPoint c = r.center();
        // Distance per axis is zero within the screen's span: a centre at x 2000 beside a right
        // edge of 1919 is 81 away.
        const long long dx = c.x() < g.left() ? g.left() - c.x() : c.x() > g.right() ? c.x() - g.right() : 0;
        const long long dy = c.y() < g.top() ? g.top() - c.y() : c.y() > g.bottom() ? c.y() - g.bottom() : 0;
        if (dx * dx + dy * dy < best_distance) {
            best_distance = dx * dx + dy * dy;
            nearest = s;
        }
    }
    if (best) return handle(best);
    if (flags == MONITOR_DEFAULTTONEAREST) return handle(nearest);
    if (flags == MONITOR_DEFAULTTOPRIMARY && !screens().isEmpty()) return handle(QGuiApplication::primaryScreen());
    return nullptr;
}

}  // namespace

}  // namespace platform::ui

using namespace platform::ui;

HMONITOR MonitorFromPoint(POINT pt, DWORD flags)
{
    return pick(QRect(pt.x, pt.y, 1, 1), flags);
}

HMONITOR MonitorFromRect(const RECT* r, DWORD flags)
{
    if (!r) return nullptr;
    // This QRect constructor takes inclusive corners, hence the minus one: 0 to 100 becomes 0 to
    // 99.
    return pick(QRect(QPoint(r->left, r->top), QPoint(r->right - 1, r->bottom - 1)), flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags)
{
    RECT r{};
    // A window without a rectangle is looked up as the pixel at the origin. MONITOR_DEFAULTTONULL
    // must leave first, because a screen covering the origin would otherwise be returned.
    if (!GetWindowRect(hwnd, &r)) return flags == MONITOR_DEFAULTTONULL ? nullptr : pick(QRect(0, 0, 1, 1), flags);
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info)
{
    QScreen* s = screen_of(monitor);
    if (!s || !info) return FALSE;
    info->rcMonitor = rect_of(s->geometry());
    info->rcWork = rect_of(s->availableGeometry());
    info->dwFlags = s == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return TRUE;
}

POINT platform::ui::PopupPlaceOnScreen(POINT at, SIZE size, int anchor_height)
{
    MONITORINFO info{sizeof(MONITORINFO), {}, {}, 0};
    if (!GetMonitorInfo(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info)) return at;
    const RECT& work = info.rcWork;
    POINT place = at;
    // With a work bottom of 1040, a popup 200 high at y 1000 with an anchor of 20 flips to 780 and
    // ends at 980, clear of the anchor. If that rises past the work top, it rests on the bottom
    // edge instead.
    if (place.y + size.cy > work.bottom) {
        const LONG above = at.y - anchor_height - size.cy;
        place.y = above >= work.top ? above : work.bottom - size.cy;
    }
    if (place.x + size.cx > work.right) place.x = work.right - size.cx;
    // The left and top limits come last, so a popup larger than the work area keeps its top left
    // corner visible.
    place.x = std::max(place.x, work.left);
    place.y = std::max(place.y, work.top);
    return place;
}

BOOL EnumDisplayMonitors(HDC, const RECT*, MONITORENUMPROC proc, LPARAM data)
{
    if (!proc) return FALSE;
    for (QScreen* s : screens()) {
        RECT r = rect_of(s->geometry());
        if (!proc(handle(s), nullptr, &r, data)) break;
    }
    return TRUE;
}

int GetSystemMetrics(int index)
{
    QScreen* primary = screens().isEmpty() ? nullptr : QGuiApplication::primaryScreen();
    // A plain QGuiApplication has screens but no widget style, so the style metrics need this
    // separate check.
    const QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
    switch (index) {
    case SM_CXSCREEN:
        return primary ? primary->geometry().width() : 0;
    case SM_CYSCREEN:
        return primary ? primary->geometry().height() : 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 17;
    case SM_CYCAPTION:
        return style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return style
                   ? style->pixelMetric(QStyle::PM_MenuBarItemSpacing) + QFontMetrics(QApplication::font()).height() + 8
                   : 20;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXDRAG:
    case SM_CYDRAG:
        return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::startDragDistance() : 4;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN: {
        // Screens 1920 wide at -1920 and 0 unite to left -1920 and width 3840; with no screens the
        // empty QRect gives 0 for the four metrics.
        QRect all;
        for (QScreen* s : screens())
            all = all.united(s->geometry());
        return index == SM_XVIRTUALSCREEN    ? all.left()
               : index == SM_YVIRTUALSCREEN  ? all.top()
               : index == SM_CXVIRTUALSCREEN ? all.width()
                                             : all.height();
    }
    case SM_CMONITORS:
        return static_cast<int>(screens().size());
    default:
        return 0;
    }
}
