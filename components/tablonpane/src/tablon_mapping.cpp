/*
 * Works out how a form lies on a device context and installs the result. map_form picks the case,
 * with printing ahead of whole-page and zoomed viewing, gathers device facts through read_device
 * or paper_device_size, and has one of the *_mapping functions turn them into a Mapping, which
 * apply_mapping writes to the context. Those calculations make no GDI calls. full_page_mapping
 * also writes the resulting zoom into the caller's view. No state is kept here between calls.
 */
#include "tablon_mapping.h"

#include <platform/gdi/api.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace tablonpane {

namespace {

// a × b / c rounded half away from zero, computed in 64 bits; −1 for a zero divisor.
LONG mul_div(LONG a, LONG b, LONG c)
{
    if (c == 0) return -1;
    const long long n = static_cast<long long>(a) * b;
    // Adding half the divisor to the absolute values and restoring the sign afterwards rounds both
    // signs alike: 5 × 1 / 2 gives (5 + 1) / 2 = 3, and −5 gives −3.
    const long long half = std::llabs(static_cast<long long>(c)) / 2;
    const long long q = ((n < 0) != (c < 0)) ? -((std::llabs(n) + half) / std::llabs(static_cast<long long>(c)))
                                             : (std::llabs(n) + half) / std::llabs(static_cast<long long>(c));
    return static_cast<LONG>(q);
}

}  // namespace

DeviceFacts read_device(HDC dc)
{
    DeviceFacts d;
    d.technology = GetDeviceCaps(dc, TECHNOLOGY);
    // The object type tells a recording context apart, since an enhanced metafile context reports
    // the capabilities of its reference device.
    const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(dc));
    d.metafile = type == OBJ_METADC || type == OBJ_ENHMETADC;
    d.physical = {GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT)};
    d.physical_offset = {GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY)};
    return d;
}

SheetWindow sheet_window(const PaperView& view)
{
    if (!view.multi_paper) return {{view.paper_width, view.paper_height}, {0, 0}};
    const SheetLayout& l = view.layout;
    const LONG columns = l.columns > 0 ? l.columns : 1, rows = l.rows > 0 ? l.rows : 1;
    const LONG per_page = columns * rows;
    // Sheets count on through the pages, so the remainder is the tile within one page, numbered
    // row by row. With 2 columns and 2 rows, sheet 7 is tile 3: row 1, column 1. A sheet 2100 wide
    // with an overlap of 100 then starts at x = 2000.
    const LONG d = static_cast<LONG>(view.sheet) % per_page;
    const LONG row = d / columns, column = d % columns;
    LONG w = l.sheet_width, h = l.sheet_height;
    if (l.orientation == 2) std::swap(w, h);
    // The overlap belongs to the form's axes and is not turned with the sheet.
    return {{w, h}, {column * (w - l.overlap_width), row * (h - l.overlap_height)}};
}

std::optional<Mapping> metafile_target_mapping(const PaperView& view, const DeviceFacts& device, const RECT& target)
{
    Mapping m;
    m.window_org = {0, 0};
    m.window_ext = {view.paper_width, view.paper_height};
    const SIZE target_size{target.right - target.left, target.bottom - target.top};
    switch (device.technology) {
    case DT_PLOTTER:
    case DT_RASDISPLAY:
    case DT_RASPRINTER:
        // A display reports no physical page: its recording falls back on the target rectangle,
        // where a zero extent would leave the metafile blank.
        m.viewport_ext = device.physical.cx > 0 && device.physical.cy > 0 ? device.physical : target_size;
        break;
    case DT_METAFILE:
        m.viewport_ext = target_size;
        break;
    default:
        return std::nullopt;
    }
    // A printer's device origin is the corner of its printable area, so the origin moves back by
    // the unprintable margin to reach the paper's corner.
    if (device.technology == DT_PLOTTER || device.technology == DT_RASPRINTER)
        m.viewport_org = {-device.physical_offset.x, -device.physical_offset.y};
    else
        m.viewport_org = {0, 0};
    return m;
}

Mapping sheet_mapping(const PaperView& view, const DeviceFacts& device)
{
    const SheetWindow sheet = sheet_window(view);
    Mapping m;
    // The window origin is the form point that lands on the viewport origin, so each tile's own
    // corner falls on the corner of the paper.
    m.window_org = sheet.offset;
    m.window_ext = sheet.size;
    m.viewport_org = {-device.physical_offset.x, -device.physical_offset.y};
    m.viewport_ext = device.physical;
    return m;
}

Mapping full_page_mapping(PaperView& view, const RECT& target, SIZE paper_device)
{
    RECT t = target;
    const LONG tw = t.right - t.left, th = t.bottom - t.top;
    // Compares the aspect ratios in whole percent. A 1000 × 500 target gives 200 against 141 for
    // 2970 × 2100 paper, so the sides give way: (1000 − 707) / 2 = 146 each.
    if (mul_div(tw, 100, th) > mul_div(view.paper_width, 100, view.paper_height)) {
        const LONG narrow = (tw - mul_div(th, view.paper_width, view.paper_height)) / 2;
        t.left += narrow;
        t.right -= narrow;
    } else {
        const LONG shorten = (th - mul_div(tw, view.paper_height, view.paper_width)) / 2;
        t.top += shorten;
        t.bottom -= shorten;
    }
    t.left += 10;
    t.top += 10;
    t.right -= 10;
    t.bottom -= 10;
    Mapping m;
    m.window_org = {0, 0};
    m.window_ext = {view.paper_width, view.paper_height};
    m.viewport_org = {t.left, t.top};
    // A window too small for the inset still maps the paper onto at least one pixel.
    m.viewport_ext = {std::max<LONG>(t.right - t.left, 1), std::max<LONG>(t.bottom - t.top, 1)};
    const LONG scale = mul_div(t.right - t.left, 100, paper_device.cx);
    // The old zoom stays when the inset leaves no width, or when paper_device.cx is 0 and mul_div
    // answers −1.
    if (scale > 0) view.scale = static_cast<SHORT>(scale);
    return m;
}

Mapping zoom_mapping(const PaperView& view, SIZE client, SIZE paper_device)
{
    const LONG extent_w = mul_div(paper_device.cx, view.scale, 100);
    const LONG extent_h = mul_div(paper_device.cy, view.scale, 100);
    Mapping m;
    // Each axis decides for itself: 1123 units at 50 % make 562, centred in a client of 800 at
    // 119; at 100 % they exceed it and the scroll position applies.
    m.viewport_org.x = extent_w <= client.cx ? (client.cx - extent_w) / 2 : -view.scroll.x;
    m.viewport_org.y = extent_h <= client.cy ? (client.cy - extent_h) / 2 : -view.scroll.y;
    m.window_org = {0, 0};
    m.window_ext = {view.paper_width, view.paper_height};
    m.viewport_ext = {mul_div(paper_device.cx, view.scale, 100), mul_div(paper_device.cy, view.scale, 100)};
    return m;
}

SIZE paper_device_size(HDC dc, LONG paper_width, LONG paper_height)
{
    const int old_mode = SetMapMode(dc, MM_LOMETRIC);
    // One MM_LOMETRIC unit is 0.1 mm, the form's own unit, so the paper size goes in unconverted.
    // Subtracting the converted origin cancels any origin the context already carries.
    POINT p{paper_width, paper_height};
    POINT origin{0, 0};
    LPtoDP(dc, &p, 1);
    LPtoDP(dc, &origin, 1);
    if (old_mode) SetMapMode(dc, old_mode);
    // Under the metric mapping y grows upwards: the height comes out negative.
    return {p.x - origin.x, -(p.y - origin.y)};
}

SIZE zoomed_extent(HDC dc, const PaperView& view)
{
    const SIZE d = paper_device_size(dc, view.paper_width, view.paper_height);
    // Rounded the same way as the viewport extent in zoom_mapping, so the scroll range agrees with
    // what is drawn.
    return {mul_div(d.cx, view.scale, 100), mul_div(d.cy, view.scale, 100)};
}

void apply_mapping(HDC dc, const Mapping& m)
{
    // The mode comes first because the fixed mapping modes ignore calls that set extents.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, m.window_org.x, m.window_org.y, nullptr);
    SetWindowExtEx(dc, m.window_ext.cx, m.window_ext.cy, nullptr);
    SetViewportOrgEx(dc, m.viewport_org.x, m.viewport_org.y, nullptr);
    SetViewportExtEx(dc, m.viewport_ext.cx, m.viewport_ext.cy, nullptr);
}

bool map_form(HDC dc, PaperView& view, const RECT* target, const RECT& client)
{
    if (view.printing) {
        const DeviceFacts device = read_device(dc);
        if (device.metafile && target) {
            const auto m = metafile_target_mapping(view, device, *target);
            if (!m) {
                SetMapMode(dc, MM_ANISOTROPIC);
                return false;
            }
            apply_mapping(dc, *m);
            return true;
        }
        apply_mapping(dc, sheet_mapping(view, device));
        return true;
    }
    if (view.full) {
        // Measured before the mapping is applied, because measuring switches the map mode and with
        // it the extents.
        const SIZE device = paper_device_size(dc, view.paper_width, view.paper_height);
        apply_mapping(dc, full_page_mapping(view, target ? *target : client, device));
        return true;
    }
    const SIZE device = paper_device_size(dc, view.paper_width, view.paper_height);
    Mapping m = zoom_mapping(view, {client.right - client.left, client.bottom - client.top}, device);
    // zoom_mapping knows just the client's size, so the client's position is added here.
    m.viewport_org.x += client.left;
    m.viewport_org.y += client.top;
    apply_mapping(dc, m);
    return true;
}

}  // namespace tablonpane
