// The paint entry of the network view: the off-screen picture, the order and clips of the
// panes, the backgrounds, the two passes over the layers, the marks of the selection and of the
// selected rows, the shading outside the print range and the dimmed copy of a view-only document.
#include "view_paint.h"

#include <platform/com/color.h>
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/text/number.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <penline/iveltadrawhelper.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/iplanwork.h>
#include <schedra/iprintrange.h>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojobject.h>
#include <schedra/iqsheetdc.h>

#include "module_state.h"
#include "proj_view.h"
#include "view_geometry.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

COLOR16 paint_light_shade(BYTE c)
{
    return c > 228 ? COLOR16{0xFF00} : static_cast<COLOR16>(c * 286);
}

COLOR16 paint_dark_shade(BYTE c)
{
    return static_cast<COLOR16>(c * 228);
}

TRIVERTEX paint_vertex(LONG x, LONG y, COLORREF color, bool light)
{
    auto shade = light ? paint_light_shade : paint_dark_shade;
    return TRIVERTEX{x, y, shade(GetRValue(color)), shade(GetGValue(color)), shade(GetBValue(color)), 0};
}

// The layers of the document in collection order, the current one apart.
struct PaintLayers {
    std::vector<ComPtr<IProjLayer>> others;  // every layer but the current one
    ComPtr<IProjLayer> current;
};

PaintLayers paint_layers_of(IPlanwork* plan)
{
    PaintLayers out;
    if (!plan) return out;
    ComPtr<IUnknown> current_unk, layers;
    plan->get_CurrentLayer(current_unk.put());
    if (current_unk) out.current = current_unk.query<IProjLayer>();
    ComPtr<IUnknown> current_id = out.current ? out.current.query<IUnknown>() : ComPtr<IUnknown>();
    if (FAILED(plan->get_Layers(layers.put())) || !layers) return out;
    ForEachMember<IProjLayers>(layers.get(), [&](IUnknown* member) {
        ComPtr<IProjLayer> layer;
        if (FAILED(member->QueryInterface(IID_IProjLayer, layer.put_void()))) return true;
        if (current_id && layer.query<IUnknown>().get() == current_id.get()) return true;
        out.others.push_back(layer);
        return true;
    });
    return out;
}

bool paint_layer_shown(IProjLayer* layer)
{
    LONG shown = 0;
    return layer && SUCCEEDED(layer->get_IsShow(&shown)) && shown != 0;
}

HFONT paint_font_handle(IFontDisp* font)
{
    ComPtr<IFont> face;
    HFONT h = nullptr;
    if (font && SUCCEEDED(font->QueryInterface(IID_IFont, face.put_void()))) face->get_hFont(&h);
    return h;
}

// The common part of two rectangles; false (and an empty out) when they do not meet.
bool paint_intersect(RECT* out, const RECT* a, const RECT* b)
{
    *out = RECT{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom)};
    if (out->left < out->right && out->top < out->bottom) return true;
    *out = RECT{0, 0, 0, 0};
    return false;
}

bool paint_is_empty(const RECT* r)
{
    return r->left >= r->right || r->top >= r->bottom;
}

bool paint_is_display(HDC hdc)
{
    return GetDeviceCaps(hdc, TECHNOLOGY) == DT_RASDISPLAY;
}

// Tells the document's print form the resolution of the display through its "Dpi" property.
void paint_put_form_dpi(IUnknown* form, LONG dpi)
{
    ComPtr<IDispatch> disp;
    if (!form || FAILED(form->QueryInterface(IID_IDispatch, disp.put_void()))) return;
    const char16_t* name = u"Dpi";
    LPOLESTR names[] = {const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(name))};
    DISPID id = 0;
    if (FAILED(disp->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) return;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = dpi;
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{&value, &put, 1, 1};
    disp->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
}

// A work surface of w x h pixels for marks and blends. While painting into the off-screen
// picture the view's own scratch picture serves, which spares a new surface for every marked
// object or row; elsewhere one is made for the caller, who holds it in `own`.
struct PaintWorkSurface {
    platform::GdiOwner<HDC> dc;
    platform::GdiOwner<HBITMAP> bitmap;
    HGDIOBJ before = nullptr;
    PaintWorkSurface() = default;
    PaintWorkSurface(const PaintWorkSurface&) = delete;
    PaintWorkSurface& operator=(const PaintWorkSurface&) = delete;
    ~PaintWorkSurface()
    {
        if (dc && before) SelectObject(dc.get(), before);
    }
};

// Whether the picture can be blended over black straight onto the target: a memory context of
// 32-bit colour pixels without a halftone stretch, clipped to one rectangle at most, where the
// blend sets the pixels a work surface would hand on.
bool paint_blend_in_place(HDC target)
{
    if (GetObjectType(target) != OBJ_MEMDC || GetStretchBltMode(target) == HALFTONE) return false;
    BITMAP info{};
    if (GetObjectW(GetCurrentObject(target, OBJ_BITMAP), sizeof info, &info) != static_cast<int>(sizeof info) ||
        info.bmBitsPixel != 32)
        return false;
    platform::GdiOwner<HRGN> clip(CreateRectRgn(0, 0, 0, 0));
    const int clipped = clip ? GetClipRgn(target, clip.get()) : -1;
    RECT box{};
    return clipped == 0 || (clipped == 1 && GetRgnBox(clip.get(), &box) != COMPLEXREGION);
}

// The work context with the scratch picture, of the off-screen picture's size, selected. The
// scratch is made when a paint first needs it: most paints never do, and a full-size picture
// made and cleared with every grown one would cost its memory for nothing.
HDC paint_scratch(ViewPaintState& state)
{
    if (!state.memory_dc || !state.picture || !state.work()) return nullptr;
    if (!state.scratch) {
        platform::GdiOwner<HBITMAP> scratch(
            CreateCompatibleBitmap(state.memory_dc.get(), state.size.cx, state.size.cy));
        if (!scratch) return nullptr;
        state.set_scratch(std::move(scratch));
    }
    return state.work();
}

HDC paint_work_surface(ViewPaintState& state, HDC hdc, LONG w, LONG h, PaintWorkSurface& own)
{
    if (hdc == state.memory_dc.get() && w <= state.size.cx && h <= state.size.cy)
        if (HDC work = paint_scratch(state)) return work;
    own.dc.reset(CreateCompatibleDC(hdc));
    own.bitmap.reset(CreateCompatibleBitmap(hdc, w, h));
    if (!own.dc || !own.bitmap) return nullptr;
    own.before = SelectObject(own.dc.get(), own.bitmap.get());
    return own.dc.get();
}

}  // namespace

COLORREF PaintColour(OLE_COLOR colour)
{
    COLORREF rgb = 0;
    OleTranslateColor(colour, nullptr, &rgb);
    return rgb;
}

void FillGradientRect(HDC hdc, RECT r, COLORREF color, int mode)
{
    if (mode < 0 || mode > 7) return;
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    const bool horizontal = mode >= 4;
    const int kind = mode % 4;
    // Light first for modes 0 and 2, dark first for 1 and 3.
    const bool light_edge = kind == 0 || kind == 2;
    const ULONG direction = horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V;
    if (kind < 2) {
        TRIVERTEX v[2] = {paint_vertex(r.left, r.top, color, light_edge),
                          paint_vertex(r.right, r.bottom, color, !light_edge)};
        GRADIENT_RECT g{0, 1};
        GradientFill(hdc, v, 2, &g, 1, direction);
        return;
    }
    const LONG mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    TRIVERTEX v[4];
    if (horizontal) {
        v[0] = paint_vertex(r.left, r.top, color, light_edge);
        v[1] = paint_vertex(mx, r.bottom, color, !light_edge);
        v[2] = paint_vertex(mx, r.top, color, !light_edge);
        v[3] = paint_vertex(r.right, r.bottom, color, light_edge);
    } else {
        v[0] = paint_vertex(r.left, r.top, color, light_edge);
        v[1] = paint_vertex(r.right, my, color, !light_edge);
        v[2] = paint_vertex(r.left, my, color, !light_edge);
        v[3] = paint_vertex(r.right, r.bottom, color, light_edge);
    }
    GRADIENT_RECT g[2] = {{0, 1}, {2, 3}};
    GradientFill(hdc, v, 4, g, 2, direction);
}

LOGFONTW ScaledLogFont(LOGFONTW lf, int dpi, bool screen, SHORT size, bool vertical)
{
    if (dpi > 0 && dpi != 96) lf.lfHeight = MulDiv(lf.lfHeight, 96, dpi);
    if (screen && !(vertical && (size == -1 || size == 0))) {
        if (size > 0)
            lf.lfHeight = -size;
        else if (size < 0)
            lf.lfHeight = -std::abs(lf.lfHeight / size);
        lf.lfWidth = 0;
    }
    if (vertical) {
        if (lf.lfFaceName[0] != u'@') {
            std::copy_backward(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE - 1, lf.lfFaceName + LF_FACESIZE);
            lf.lfFaceName[0] = u'@';
            lf.lfFaceName[LF_FACESIZE - 1] = 0;
        }
        lf.lfEscapement = 2700;
    }
    return lf;
}

namespace {

// Selects the scaled form of the font; during a paint (`kept` set) the font made is one kept
// for the next paints, else the caller's to delete (RestoreFont does).
HGDIOBJ paint_select_font(HDC hdc, IFontDisp* font, SHORT screen_size, bool vertical, ViewPaintState::KeptFonts* kept)
{
    const HFONT handle = paint_font_handle(font);
    if (!handle) return nullptr;
    LOGFONTW lf{};
    if (!GetObjectW(handle, sizeof lf, &lf)) return nullptr;
    const bool display = paint_is_display(hdc);
    const int dpi = display ? GetDeviceCaps(hdc, LOGPIXELSY) : 96;
    const LOGFONTW scaled = ScaledLogFont(lf, dpi, display, screen_size, vertical);
    const HFONT made = kept ? kept->font(scaled) : CreateFontIndirectW(&scaled);
    if (!made) return nullptr;
    return SelectObject(hdc, made);
}

}  // namespace

HFONT ViewPaintState::KeptFonts::font(const LOGFONTW& lf)
{
    for (const Kept& k : fonts)
        if (std::memcmp(&k.lf, &lf, sizeof lf) == 0) return k.font.get();
    platform::GdiOwner<HFONT> made(CreateFontIndirectW(&lf));
    if (!made) return nullptr;
    fonts.push_back(Kept{lf, std::move(made)});
    return fonts.back().font.get();
}

bool ViewPaintState::KeptFonts::holds(HGDIOBJ font) const
{
    for (const Kept& k : fonts)
        if (k.font.get() == font) return true;
    return false;
}

HGDIOBJ CProjView::SelectScaledFont(HDC hdc, IFontDisp* font)
{
    return paint_select_font(hdc, font, screen_font_size_, false,
                             paint_.nodes_seen.active() ? &paint_.kept_fonts : nullptr);
}

HGDIOBJ CProjView::SelectScaledVerticalFont(HDC hdc, IFontDisp* font)
{
    return paint_select_font(hdc, font, screen_font_size_, true,
                             paint_.nodes_seen.active() ? &paint_.kept_fonts : nullptr);
}

HGDIOBJ CProjView::SelectDefaultVerticalFont(HDC hdc)
{
    auto plan = document_.query<IPlanwork>();
    ComPtr<IFontDisp> font;
    if (plan) plan->get_ActivityFont(font.put());
    return SelectScaledVerticalFont(hdc, font.get());
}

void CProjView::RestoreFont(HDC hdc, HGDIOBJ previous)
{
    if (!previous) return;  // the helper selected nothing
    const HGDIOBJ created = SelectObject(hdc, previous);
    if (created && created != previous && !paint_.kept_fonts.holds(created)) DeleteObject(created);
}

RECT CProjView::ClipToPrintRange(const RECT& rect) const
{
    RECT out = rect;
    auto plan = document_.query<IPlanwork>();
    ComPtr<IUnknown> range_unk;
    if (!plan || FAILED(plan->get_CurrentRange(range_unk.put())) || !range_unk) return out;
    auto range = range_unk.query<IPrintRange>();
    RECT r{};
    if (!range || FAILED(range->GetRangeRect(0, &r.left, &r.top, &r.right, &r.bottom))) return out;
    if (!paint_intersect(&out, &rect, &r)) {
        // Callers still learn the range's columns.
        out = RECT{r.left, 0, r.right, 0};
    }
    return out;
}

void CProjView::tell_form_resolution(HDC target)
{
    if (GetDeviceCaps(target, TECHNOLOGY) != DT_RASDISPLAY) return;
    auto plan = document_.query<IPlanwork>();
    ComPtr<IUnknown> form;
    if (plan && SUCCEEDED(plan->get_Form(form.put())) && form)
        paint_put_form_dpi(form.get(), GetDeviceCaps(target, LOGPIXELSY));
}

HDC CProjView::paint_surface(HDC target, const RECT& bounds)
{
    const LONG w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    if (w <= 0 || h <= 0) return nullptr;
    if (!paint_.memory_dc) {
        paint_.memory_dc.reset(CreateCompatibleDC(target));
        if (!paint_.memory_dc) return nullptr;
    }
    // The picture follows the control's size: made again, as large as needed, when it grows.
    if (!paint_.picture || w > paint_.size.cx || h > paint_.size.cy) {
        const SIZE size{std::max(w, paint_.size.cx), std::max(h, paint_.size.cy)};
        platform::GdiOwner<HBITMAP> picture(CreateCompatibleBitmap(target, size.cx, size.cy));
        if (!picture) return paint_.picture ? paint_.memory_dc.get() : nullptr;
        const HGDIOBJ before = SelectObject(paint_.memory_dc.get(), picture.get());
        if (!paint_.picture) paint_.picture_before = before;
        paint_.picture = std::move(picture);
        if (!paint_.work_dc) paint_.work_dc.reset(CreateCompatibleDC(target));
        paint_.set_scratch({});  // made again, at the new size, when a paint needs it
        paint_.size = size;
    }
    return paint_.memory_dc.get();
}

HRESULT CProjView::OnDraw(platform::ui::ATL_DRAWINFO& di)
{
    ++paint_count_;
    HDC target = di.hdcDraw;
    if (!target || !di.prcBounds) return S_OK;
    const RECT bounds{di.prcBounds->left, di.prcBounds->top, di.prcBounds->right, di.prcBounds->bottom};
    if (!document_ || !sheet_ || !field_set_) {
        FillGradientRect(target, bounds, GetSysColor(COLOR_BTNFACE), 1);
        return S_OK;
    }
    tell_form_resolution(target);
    RECT clip{};
    GetClipBox(target, &clip);
    std::lock_guard lock(ViewLock());
    try {
        HDC memory = paint_surface(target, bounds);
        HDC dc = memory ? memory : target;
        if (memory) {
            SetViewportOrgEx(memory, -bounds.left, -bounds.top, nullptr);
            SetBrushOrgEx(memory, bounds.left % 8, bounds.top % 8, nullptr);
            SelectClipRgn(memory, nullptr);
            IntersectClipRect(memory, clip.left, clip.top, clip.right, clip.bottom);
        }
        UpdateLayout();
        {
            // The nodes placed by this paint serve its activities only, also when a painter fails.
            struct Seeing {
                ViewPaintState& state;
                explicit Seeing(ViewPaintState& s) : state(s)
                {
                    state.nodes_seen.begin();
                    ++state.mark_serial;
                    // No kept font is selected between paints: a paint may let them all go.
                    if (state.kept_fonts.fonts.size() > 32) state.kept_fonts.fonts.clear();
                    state.sheet_map_made = false;
                    state.nodes_to_draw.clear();
                    state.acts_seen.clear();
                    state.acts_to_walk.clear();
                    state.walks_to_keep.clear();
                }
                ~Seeing()
                {
                    state.nodes_seen.end();
                    state.placing = nullptr;
                    state.nodes_to_draw.clear();
                    state.acts_seen.clear();
                    state.acts_to_walk.clear();
                    state.walks_to_keep.clear();
                    // The marks' regions this paint did not mark with go: their activities
                    // are out of sight, unmarked or gone.
                    std::erase_if(state.mark_regions,
                                  [&](const auto& kept) { return kept.second.serial != state.mark_serial; });
                }
            } seeing(paint_);
            DrawPanes(dc, bounds);
            keep_walks();
        }
        if (!memory) return S_OK;
        SelectClipRgn(memory, nullptr);
        const LONG w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
        SetViewportOrgEx(target, 0, 0, nullptr);
        SetWindowOrgEx(target, 0, 0, nullptr);
        SetMapMode(target, MM_TEXT);
        if (auto plan = document_.query<IPlanwork>()) plan->get_ViewMode(&view_mode_);
        if (view_mode_ != 0) {
            // A view-only document shows slightly darkened: the picture blended over black, on
            // the target itself where that gives the same pixels.
            // Black and the blend over it in one pass.
            constexpr BYTE kOpacity = 236;
            if (paint_blend_in_place(target)) {
                AlphaBlendOverColor(target, bounds.left, bounds.top, w, h, RGB(0, 0, 0), memory, bounds.left,
                                    bounds.top, kOpacity);
            } else {
                HDC work = paint_scratch(paint_);
                AlphaBlendOverColor(work, 0, 0, w, h, RGB(0, 0, 0), memory, bounds.left, bounds.top, kOpacity);
                BitBlt(target, bounds.left, bounds.top, w, h, work, 0, 0, SRCCOPY);
            }
        } else {
            BitBlt(target, bounds.left, bounds.top, w, h, memory, bounds.left, bounds.top, SRCCOPY);
        }
    } catch (...) {
        // A painter that fails ends the paint; the target keeps what it showed.
    }
    return S_OK;
}

void CProjView::keep_walks()
{
    // A paint that ended drawing leaves each layer's walk with the visibility answer it walked;
    // the next paint that keeps that answer takes the walk too.
    for (IUnknown* layer : paint_.walks_to_keep) {
        const auto answer = paint_.visibilities.find(layer);
        const auto walk = paint_.acts_seen.find(layer);
        if (answer == paint_.visibilities.end() || walk == paint_.acts_seen.end()) continue;
        answer->second.walked = std::move(walk->second);
        paint_.acts_seen.erase(walk);
    }
    paint_.walks_to_keep.clear();
}

void CProjView::draw_side_backgrounds(HDC hdc, const RECT& bounds)
{
    ModuleState& module = StartModule();
    const LONG left = bounds.left, top = bounds.top;
    const RECT strip{left + 1, top + 1, left + layout_.item_area_width - 1, layout_.draw_bottom - 1};
    const RECT header{layout_.item_area_width + 1, top + 1, layout_.draw_right - 1, layout_.header_height - 1};
    SHORT bar1 = 50, bar2 = 50, bar_left = 0, bar_right = 0;
    if (auto attrs = document_.query<IVeltaDrawAttr>()) {
        OLE_COLOR item_colour = 0, calendar_colour = 0;
        attrs->get_ItemArea(&item_colour);
        attrs->get_CalendarArea(&calendar_colour);
        const COLORREF item_rgb = PaintColour(item_colour), calendar_rgb = PaintColour(calendar_colour);
        platform::GdiOwner<HBRUSH> item_brush(CreateSolidBrush(item_rgb));
        SelectObject(hdc, item_brush.get());
        PatBlt(hdc, left, top, layout_.item_area_width, layout_.draw_bottom - top, PATCOPY);
        SelectObject(hdc, module.brushes[6].get());
        FillGradientRect(hdc, strip, item_rgb, 5);
        FillGradientRect(hdc, header, calendar_rgb, 0);
        attrs->get_BarHeight1(&bar1);
        attrs->get_BarHeight2(&bar2);
        attrs->get_BarLeft(&bar_left);
        attrs->get_BarRight(&bar_right);
    } else {
        SelectObject(hdc, module.brushes[3].get());
        FillGradientRect(hdc, strip, GetSysColor(COLOR_BTNFACE), 5);
        FillGradientRect(hdc, header, GetSysColor(COLOR_BTNFACE), 0);
        SelectObject(hdc, module.brushes[6].get());
    }
    if (draw_helper_) {
        draw_helper_->SetHDC(hdc);
        draw_helper_->put_BarHeight1(bar1);
        draw_helper_->put_BarHeight2(bar2);
        draw_helper_->put_LeftLim(bar_left);
        draw_helper_->put_RightLim(bar_right);
    }
    paint_.bar_height1 = MulDiv(layout_.bar_offset, bar1, 100);
    paint_.bar_height2 = MulDiv(layout_.bar_offset, bar2, 100);
}

void CProjView::DrawPanes(HDC hdc, const RECT& bounds)
{
    ModuleState& module = StartModule();
    const ViewLayout& l = layout_;
    const HGDIOBJ old_pen = GetCurrentObject(hdc, OBJ_PEN);
    const HGDIOBJ old_brush = GetCurrentObject(hdc, OBJ_BRUSH);
    // The network's background with the context's own (white) brush.
    PatBlt(hdc, bounds.left + l.item_area_width, bounds.top + l.header_height,
           l.draw_right - (bounds.left + l.item_area_width), l.draw_bottom - (bounds.top + l.header_height), PATCOPY);
    draw_side_backgrounds(hdc, bounds);
    if (l.draw_right < bounds.right)
        PatBlt(hdc, l.draw_right, bounds.top, bounds.right - l.draw_right, bounds.bottom - bounds.top, PATCOPY);
    if (l.draw_bottom < bounds.bottom)
        PatBlt(hdc, bounds.left, l.draw_bottom, bounds.right - bounds.left, bounds.bottom - l.draw_bottom, PATCOPY);
    SelectObject(hdc, module.pens[2].get());
    MoveToEx(hdc, bounds.left, bounds.top, nullptr);
    LineTo(hdc, l.draw_right, bounds.top);
    MoveToEx(hdc, bounds.left, bounds.top, nullptr);
    LineTo(hdc, bounds.left, l.draw_bottom);
    SelectObject(hdc, module.pens[1].get());
    MoveToEx(hdc, bounds.left, bounds.top + l.header_height - 1, nullptr);
    LineTo(hdc, l.draw_right, bounds.top + l.header_height - 1);
    MoveToEx(hdc, bounds.left + l.item_area_width - 1, bounds.top, nullptr);
    LineTo(hdc, bounds.left + l.item_area_width - 1, l.draw_bottom);
    SelectObject(hdc, old_pen);
    SelectObject(hdc, old_brush);
    const int old_mode = SetBkMode(hdc, TRANSPARENT);

    DrawCorner(hdc, RECT{0, 0, l.item_area_width, l.header_height});
    const RECT network{l.item_area_width, l.header_height, l.draw_right, l.draw_bottom};
    const bool upright = l.draw_right >= l.item_area_width && l.draw_bottom >= bounds.top;
    measure_activity_font(hdc);
    if (upright) {
        SaveDC(hdc);
        IntersectClipRect(hdc, l.item_area_width, bounds.top, l.draw_right, l.draw_bottom);
        const RECT calendar{l.item_area_width, 0, l.draw_right, l.draw_bottom};
        DrawCalendarHolidays(hdc, calendar);
        DrawCalendarHeader(hdc, calendar);
        RestoreDC(hdc, -1);
        SaveDC(hdc);
        IntersectClipRect(hdc, network.left, network.top, network.right, network.bottom);
        DrawLayersHolidayPass(hdc, network);
        if (sheet_) sheet_->_releaseHolidayClip();
        RestoreDC(hdc, -1);
    }
    const bool items_upright = l.draw_right >= bounds.left && l.draw_bottom >= l.header_height;
    SaveDC(hdc);
    if (items_upright) IntersectClipRect(hdc, bounds.left, l.header_height, l.draw_right, l.draw_bottom);
    DrawItemArea(hdc, RECT{0, l.header_height, l.draw_right, l.draw_bottom});
    RestoreDC(hdc, -1);
    SaveDC(hdc);
    if (network.right >= network.left && network.bottom >= network.top)
        IntersectClipRect(hdc, network.left, network.top, network.right, network.bottom);
    DrawLayersMainPass(hdc, network);
    RestoreDC(hdc, -1);

    if (!selected_rows_.empty() && sheet_) {
        const HGDIOBJ before = SelectObject(hdc, brushes_[kRowMarkBrush].get());
        for (IUnknown* row : selected_rows_) {
            const SHORT index = sheet_->FindItemIndex(row);
            if (index >= 0) InvertItemRow(hdc, index, false);
        }
        SelectObject(hdc, before);
    }
    invert_print_range(hdc);
    SetBkMode(hdc, old_mode);
    if (draw_helper_) draw_helper_->SetHDC(nullptr);
}

void CProjView::invert_print_range(HDC hdc)
{
    auto plan = document_.query<IPlanwork>();
    ComPtr<IUnknown> range;
    if (!plan || FAILED(plan->get_CurrentRange(range.put())) || !range) return;
    const ViewLayout& l = layout_;
    const RECT n{l.item_area_width, l.header_height, l.draw_right, l.draw_bottom};
    const RECT r = ClipToPrintRange(n);
    const HGDIOBJ before = SelectObject(hdc, brushes_[1].get());
    auto invert = [&](const RECT& x) { PatBlt(hdc, x.left, x.top, x.right - x.left, x.bottom - x.top, PATINVERT); };
    invert(n);
    if (!paint_is_empty(&r)) invert(r);
    SHORT header = -1, footer = -1;
    plan->get_PrintHeaderPosition(&header);
    plan->get_PrintFooterPosition(&footer);
    LONG header_bottom = l.header_height;
    if (header >= 0 && header < l.rows && sheet_) sheet_->_SHtoLP(1, header + 1, 0, &header_bottom, 0);
    LONG footer_top = l.draw_bottom;
    if (footer >= 0 && footer < l.rows && sheet_) sheet_->_SHtoLP(1, footer, 0, &footer_top, 0);
    RECT band{r.left, l.header_height, r.right, header_bottom}, clipped{};
    if (paint_intersect(&clipped, &band, &n)) {
        clipped.bottom = std::min(clipped.bottom, r.top);
        if (!paint_is_empty(&clipped)) invert(clipped);
    }
    band = RECT{r.left, footer_top, r.right, l.draw_bottom};
    if (paint_intersect(&clipped, &band, &n)) {
        clipped.top = std::max(clipped.top, r.bottom);
        if (!paint_is_empty(&clipped)) invert(clipped);
    }
    SelectObject(hdc, before);
}

void CProjView::measure_activity_font(HDC hdc)
{
    paint_.text_char_bound = 0;
    paint_.figure_width = 0;
    auto plan = document_.query<IPlanwork>();
    if (!plan) return;
    ComPtr<IFontDisp> font;
    plan->get_ActivityFont(font.put());
    const HGDIOBJ old_font = SelectScaledFont(hdc, font.get());
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(hdc, &metrics)) {
        // A character drawn from another face stands in an em of the same size: twice the
        // larger of the widest character and the line height bounds every advance.
        paint_.text_char_bound = 2 * std::max<LONG>(metrics.tmMaxCharWidth, metrics.tmHeight);
        for (const char16_t c : std::u16string_view(u"0123456789/-"))
            paint_.figure_width = std::max(paint_.figure_width, TextExtent(hdc, std::u16string_view(&c, 1)).cx);
    }
    if (old_font) RestoreFont(hdc, old_font);
}

void CProjView::DrawLayersHolidayPass(HDC hdc, const RECT& rect)
{
    auto plan = document_.query<IPlanwork>();
    if (!plan) return;
    LONG show_holiday = 0;
    plan->get_IsShowHoliday(&show_holiday);
    const PaintLayers layers = paint_layers_of(plan.get());
    auto one = [&](IProjLayer* layer, bool current) {
        SHORT holiday_style = 0;
        layer->get_HolidayStyle(&holiday_style);
        if (!show_holiday || holiday_style == 3) {
            UpdateNodeVisibility(layer, rect);
            return;
        }
        SHORT style = 0;
        layer->get_ActivityStyle(&style);
        SaveDC(hdc);
        if (sheet_) sheet_->SelectHolidayClip(hdc, style <= 1 ? 1 : 2);
        DrawLayer(hdc, layer, rect, true, current);
        RestoreDC(hdc, -1);
    };
    for (const auto& layer : layers.others)
        if (paint_layer_shown(layer.get())) one(layer.get(), false);
    if (layers.current) one(layers.current.get(), true);
}

void CProjView::DrawLayersMainPass(HDC hdc, const RECT& rect)
{
    auto plan = document_.query<IPlanwork>();
    if (!plan) return;
    ComPtr<IFontDisp> font;
    plan->get_ActivityFont(font.put());
    const HGDIOBJ old_font = SelectScaledFont(hdc, font.get());
    struct MeasuringActivityFont {
        ViewPaintState::TextSizes& kept;
        MeasuringActivityFont(ViewPaintState::TextSizes& k, HDC hdc) : kept(k)
        {
            const HGDIOBJ selected = GetCurrentObject(hdc, OBJ_FONT);
            LOGFONTW now{};
            if (!selected || GetObjectW(selected, sizeof now, &now) != static_cast<int>(sizeof now)) return;
            const int dpi = GetDeviceCaps(hdc, LOGPIXELSY), map_mode = GetMapMode(hdc);
            if (std::memcmp(&now, &kept.font, sizeof now) != 0 || dpi != kept.dpi || map_mode != kept.map_mode ||
                kept.size() > 50000) {
                kept.clear();
                kept.font = now;
                kept.dpi = dpi;
                kept.map_mode = map_mode;
            }
            kept.selected = selected;
        }
        ~MeasuringActivityFont() { kept.selected = nullptr; }
    } measuring(paint_.text_sizes, hdc);
    OLE_COLOR text = 0;
    plan->get_ActivityFontColor(&text);
    const COLORREF text_rgb = PaintColour(text);
    const COLORREF old_colour = SetTextColor(hdc, text_rgb);
    const PaintLayers layers = paint_layers_of(plan.get());
    for (const auto& layer : layers.others)
        if (paint_layer_shown(layer.get())) DrawLayer(hdc, layer.get(), rect, false, false);
    SetTextColor(hdc, text_rgb);
    if (layers.current) DrawLayer(hdc, layers.current.get(), rect, false, true);
    SetTextColor(hdc, old_colour);
    DrawSelectionMarks(hdc);
    if (old_font) RestoreFont(hdc, old_font);
}

void CProjView::invert_region_mark(HDC hdc, HRGN made, HBRUSH brush, LONG dy)
{
    platform::GdiOwner<HRGN> region(made);
    if (!region) return;
    RECT box{};
    GetRgnBox(region.get(), &box);
    // Only the part that can show is made: a long activity's box reaches far beyond the pane.
    RECT clip{}, shown{};
    const RECT placed{box.left, box.top + dy, box.right, box.bottom + dy};
    if (GetClipBox(hdc, &clip) == NULLREGION || !paint_intersect(&shown, &placed, &clip)) return;
    const LONG w = shown.right - shown.left, h = shown.bottom - shown.top;
    // The mark is made on a work surface so that its pixels invert the target in one step.
    PaintWorkSurface own;
    const HDC work = paint_work_surface(paint_, hdc, w, h, own);
    if (!work) return;
    PatBlt(work, 0, 0, w, h, BLACKNESS);
    OffsetRgn(region.get(), -shown.left, -(shown.top - dy));
    FillRgn(work, region.get(), brush);
    BitBlt(hdc, shown.left, shown.top, w, h, work, 0, 0, SRCINVERT);
}

bool CProjView::mark_inverts_in_place(HDC hdc, HBRUSH brush, POINT* device)
{
    // Where a mark's region lands on the device: a point of it goes to the logical point moved
    // down by dy, as on the work surface; the mapping must only move points for the two to agree.
    POINT moved[2] = {{0, 0}, {1, 1}};
    LPtoDP(hdc, moved, 2);
    LOGBRUSH solid{};
    if (moved[1].x - moved[0].x != 1 || moved[1].y - moved[0].y != 1 || GetDeviceCaps(hdc, BITSPIXEL) != 32 ||
        GetObjectW(brush, sizeof solid, &solid) != static_cast<int>(sizeof solid) || solid.lbStyle != BS_SOLID)
        return false;
    *device = moved[0];
    return true;
}

void CProjView::invert_mark_clipped(HDC hdc, HRGN region, const RECT& box, int kind, HBRUSH brush, LONG dy)
{
    RECT clip{}, shown{};
    const RECT placed{box.left, box.top + dy, box.right, box.bottom + dy};
    if (GetClipBox(hdc, &clip) == NULLREGION || !paint_intersect(&shown, &placed, &clip)) return;
    if (kind == SIMPLEREGION) {
        // The region is its box: the target's own clip cuts the part shown as the region's
        // would, so no clip of the two is made.
        const HGDIOBJ before = SelectObject(hdc, brush);
        PatBlt(hdc, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, PATINVERT);
        SelectObject(hdc, before);
        return;
    }
    SaveDC(hdc);
    ExtSelectClipRgn(hdc, region, RGN_AND);
    SelectObject(hdc, brush);
    PatBlt(hdc, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, PATINVERT);
    RestoreDC(hdc, -1);
}

void CProjView::darken_rect(HDC hdc, const RECT& rect)
{
    const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return;
    PaintWorkSurface own;
    const HDC work = paint_work_surface(paint_, hdc, w, h, own);
    if (!work) return;
    PatBlt(work, 0, 0, w, h, BLACKNESS);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 236, 0};
    AlphaBlend(work, 0, 0, w, h, hdc, rect.left, rect.top, w, h, blend);
    BitBlt(hdc, rect.left, rect.top, w, h, work, 0, 0, SRCCOPY);
}

void CProjView::DrawSelectionMarks(HDC hdc)
{
    if (selection_.empty()) return;
    ComPtr<IUnknown> helper = draw_helper_ ? draw_helper_.query<IUnknown>() : ComPtr<IUnknown>();
    for (IUnknown* object : selection_) {
        ComPtr<IProjObject> face;
        if (!object || FAILED(object->QueryInterface(IID_IProjObject, face.put_void()))) continue;
        // The marks are made from the nodes' points: a selected node, or an end of a selected
        // activity, that this paint did not place is placed now.
        if (auto node = ComPtr<IUnknown>(object).query<IProjNode>()) {
            PlaceNodeOnce(object);
        } else if (auto act = ComPtr<IUnknown>(object).query<IProjAct>()) {
            ComPtr<IUnknown> start, end;
            act->get_StartNode(start.put());
            act->get_EndNode(end.put());
            PlaceNodeOnce(start.get());
            PlaceNodeOnce(end.get());
        }
        HRGN made = nullptr;
        if (SUCCEEDED(face->CreateHitRegion(helper.get(), hdc, 0, &made)) && made)
            invert_region_mark(hdc, made, brushes_[3].get(), 0);
    }
}

}  // namespace arrowpane
