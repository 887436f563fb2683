#include "form_faces.h"

#include <common/rect_tracker.h>
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace tablonstore {

namespace {

bool contains(const RECT& r, POINT pt)
{
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

RECT square_at(LONG x, LONG y)
{
    return RECT{x - 5, y - 5, x + 5, y + 5};
}

bool in_sloping_band(LONG x1, LONG y1, LONG x2, LONG y2, POINT pt)
{
    const double dx = static_cast<double>(x1) - x2, dy = static_cast<double>(y1) - y2;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Offsets across (g) and along (h) the line, 5 units each, cut toward zero.
    const LONG g = static_cast<LONG>(std::trunc(-5.0 * dy / length));
    const LONG h = static_cast<LONG>(std::trunc(5.0 * dx / length));
    const POINT corners[4] = {
        {x1 + g + h, y1 + h - g},
        {x1 + h - g, y1 - h - g},
        {x2 - h - g, y2 + g - h},
        {x2 + g - h, y2 + g + h},
    };
    platform::GdiOwner<HRGN> band(CreatePolygonRgn(corners, 4, WINDING));
    return band && PtInRegion(band.get(), pt.x, pt.y);
}

// The platform's stock pages, which the stock property frame shows as its own.
constexpr CLSID kStockFontPage = make_guid("7EBDAAE0-8120-11CF-899F-00AA00688B10");
constexpr CLSID kStockColorPage = make_guid("7EBDAAE1-8120-11CF-899F-00AA00688B10");
constexpr CLSID kStockPicturePage = make_guid("7EBDAAE2-8120-11CF-899F-00AA00688B10");

}  // namespace

HRESULT DrawObjBrowsingImpl::MapPropertyToPage(DISPID dispID, CLSID* pClsid)
{
    if (!pClsid) return E_POINTER;
    *pClsid = CLSID{};
    switch (dispID) {
    case 9:   // FrameColor
    case 10:  // BackColor
    case 11:  // TextColor
        *pClsid = kStockColorPage;
        return S_OK;
    case 13:  // TextFont
        *pClsid = kStockFontPage;
        return S_OK;
    case DISPID_PICTURE:
        *pClsid = kStockPicturePage;
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

SHORT LineHitCode(LONG x1, LONG y1, LONG x2, LONG y2, POINT pt)
{
    const bool horizontal = y1 == y2;
    const bool vertical = !horizontal && x1 == x2;
    if (horizontal || vertical) {
        const RECT box{std::min(x1, x2) - 5, std::min(y1, y2) - 5, std::max(x1, x2) + 5, std::max(y1, y2) + 5};
        if (!contains(box, pt)) return -1;
    } else if (!in_sloping_band(x1, y1, x2, y2, pt)) {
        return -1;
    }
    if (contains(square_at(x1, y1), pt)) return horizontal ? 7 : vertical ? 4 : 0;
    if (contains(square_at(x2, y2), pt)) return horizontal ? 5 : vertical ? 6 : 2;
    return 8;
}

SHORT BoxHitCode(const RECT& rect, POINT pt)
{
    constexpr UINT kStyle = common::CAtlRectTracker::hatchedBorder | common::CAtlRectTracker::resizeOutside;
    // Nothing the tracker draws reaches further than its handle size outside the rectangle: a
    // point beyond that is a miss without building the tracker.
    static const int reach = common::CAtlRectTracker(RECT{0, 0, 0, 0}, kStyle).GetHandleSize() + 1;
    const RECT r = common::NormalizedRect(rect);
    if (pt.x < r.left - reach || pt.x > r.right + reach || pt.y < r.top - reach || pt.y > r.bottom + reach) return -1;
    common::CAtlRectTracker tracker(rect, kStyle);
    return static_cast<SHORT>(tracker.HitTestHandles(pt));
}

void ToDevice(HDC hdc, POINT* pts, int count)
{
    if (!hdc || count <= 0) return;
    // The text mapping only shifts the origin: whole units, no rounding to follow.
    if (GetMapMode(hdc) == MM_TEXT) {
        POINT window{}, viewport{};
        GetWindowOrgEx(hdc, &window);
        GetViewportOrgEx(hdc, &viewport);
        for (int i = 0; i < count; ++i)
            pts[i] = POINT{pts[i].x - window.x + viewport.x, pts[i].y - window.y + viewport.y};
        return;
    }
    LPtoDP(hdc, pts, count);
}

SHORT& ModuleDpi()
{
    static SHORT dpi = -1;
    return dpi;
}

IUnknown*& ModuleViewSite()
{
    static IUnknown* site = nullptr;
    return site;
}

DATE LocalNow()
{
    // Every new draw object starts with the time now; a form of a few hundred objects is read
    // within one second, so the local time of that second is worked out once.
    thread_local std::time_t last = -1;
    thread_local DATE last_date = 0;
    const std::time_t now = std::time(nullptr);
    if (now == last) return last_date;
    std::tm local{};
    localtime_r(&now, &local);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(local.tm_year + 1900);
    st.wMonth = static_cast<WORD>(local.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    st.wDay = static_cast<WORD>(local.tm_mday);
    st.wHour = static_cast<WORD>(local.tm_hour);
    st.wMinute = static_cast<WORD>(local.tm_min);
    st.wSecond = static_cast<WORD>(local.tm_sec);
    DATE date = 0;
    SystemTimeToVariantTime(&st, &date);
    last = now;
    last_date = date;
    return date;
}

OLE_COLOR WindowTextColor()
{
    return ole_system_color(COLOR_WINDOWTEXT);
}

OLE_COLOR WindowColor()
{
    return ole_system_color(COLOR_WINDOW);
}

}  // namespace tablonstore
