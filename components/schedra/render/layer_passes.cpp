// The layer passes of a sheet drawing and the font selection for the form's resolution.
#include "layer_passes.h"

#include <platform/gdi/api.h>
#include <platform/text/number.h>

#include <schedra/iplanwork.h>
#include <schedra/iprojlayers.h>

#include "layer_painter.h"
#include "render_util.h"

namespace schedra {

using platform::ComPtr;
using render::same_object;

namespace {

// The handle stays the property of the font object, so it is only read here and must not be
// deleted. False covers a null font as well as each failed step.
bool font_of(IFontDisp* font, LOGFONTW& lf)
{
    ComPtr<IFont> f;
    HFONT h = nullptr;
    if (!font || FAILED(font->QueryInterface(IID_IFont, f.put_void())) || !f || FAILED(f->get_hFont(&h)) || !h)
        return false;
    return GetObjectW(h, sizeof(lf), &lf) != 0;
}

HGDIOBJ select_temp(HDC dc, FormDrawState& state, const LOGFONTW& lf)
{
    // A state holds one temporary font at a time, so the earlier one is deleted first; it must no
    // longer be selected in a device context by then.
    ReleaseTempFont(state);
    state.tempFont = CreateFontIndirectW(&lf);
    return SelectObject(dc, state.tempFont);
}

}  // namespace

PassLayers CollectPassLayers(IUnknown* layer_list, IUnknown* current_layer)
{
    PassLayers out;
    ComPtr<IProjLayers> list;
    if (layer_list) layer_list->QueryInterface(IID_IProjLayers, list.put_void());
    if (list) {
        SHORT count = 0;
        list->get_Count(&count);
        for (SHORT i = 0; i < count; ++i) {
            ComPtr<IDispatch> disp;
            ComPtr<IProjLayer> layer;
            if (FAILED(list->Item(i, disp.put())) || !disp ||
                FAILED(disp->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer)
                continue;
            // The current layer is recognised before IsShow is asked, which is why it is kept even
            // when hidden.
            if (same_object(layer.get(), current_layer)) {
                out.current = layer;
                continue;
            }
            LONG shown = 1;
            layer->get_IsShow(&shown);
            if (shown) out.others.push_back(layer);
        }
    }
    // A current layer that the list does not hold, or a missing list, still gives a layer to draw.
    if (!out.current && current_layer) current_layer->QueryInterface(IID_IProjLayer, out.current.put_void());
    return out;
}

void DrawLayersFirstPass(HDC dc, const FormDrawState& state, ElementPainter& painter, const PassLayers& layers,
                         const RECT& clip, HRGN region_a, HRGN region_b)
{
    auto pass = [&](IProjLayer* layer) {
        SHORT holiday_style = 3, style = 0;
        layer->get_HolidayStyle(&holiday_style);
        // DrawLayer in mode 1 decides the nodes' visibility itself; a layer that skips it needs
        // the same done here.
        if (!state.showHoliday || holiday_style == 3) {
            UpdateNodePointsInRect(layer, clip);
            return;
        }
        layer->get_ActivityStyle(&style);
        // The cut belongs to this layer alone: restoring the context brings the full clip back for
        // the next one. A null region cuts nothing.
        const int saved = SaveDC(dc);
        if (HRGN cut = style < 2 ? region_a : region_b) ExtSelectClipRgn(dc, cut, RGN_DIFF);
        DrawLayer(dc, state, painter, layer, clip, 1);
        RestoreDC(dc, saved);
    };
    for (const auto& layer : layers.others)
        pass(layer.get());
    if (layers.current) pass(layers.current.get());
}

void DrawLayersSecondPass(HDC dc, FormDrawState& state, ElementPainter& painter, const PassLayers& layers,
                          const RECT& clip, IFontDisp* activity_font, COLORREF activity_color)
{
    HGDIOBJ old_font = SelectScaledFont(dc, state, activity_font);
    const COLORREF old_color = SetTextColor(dc, activity_color);
    for (const auto& layer : layers.others)
        DrawLayer(dc, state, painter, layer.get(), clip, 0);
    // The current layer starts from the activity colour again, whatever text colour the painting
    // of the other layers left.
    SetTextColor(dc, activity_color);
    if (layers.current) DrawLayer(dc, state, painter, layers.current.get(), clip, 0);
    SetTextColor(dc, old_color);
    // The temporary font must be out of the context before it is deleted. When no font was
    // selected above, old_font is null and the stock font takes its place.
    SelectObject(dc, old_font ? old_font : GetStockObject(DEVICE_DEFAULT_FONT));
    ReleaseTempFont(state);
}

HGDIOBJ SelectScaledFont(HDC dc, FormDrawState& state, IFontDisp* font)
{
    LOGFONTW lf{};
    if (!font_of(font, lf)) return nullptr;
    // The font's own handle is selected and not stored in state.tempFont, as ReleaseTempFont would
    // delete a handle that the font object owns.
    if (state.dpi == 96 || state.dpi <= 0) {
        ComPtr<IFont> f;
        HFONT h = nullptr;
        font->QueryInterface(IID_IFont, f.put_void());
        if (f) f->get_hFont(&h);
        return h ? SelectObject(dc, h) : nullptr;
    }
    // The sign of the height is kept: -16 at 192 dpi becomes -8.
    lf.lfHeight = MulDiv(lf.lfHeight, 96, state.dpi);
    return select_temp(dc, state, lf);
}

HGDIOBJ SelectVerticalFont(HDC dc, FormDrawState& state, IFontDisp* font)
{
    LOGFONTW lf{};
    if (!font_of(font, lf)) return nullptr;
    if (state.dpi != 96 && state.dpi > 0) lf.lfHeight = MulDiv(lf.lfHeight, 96, state.dpi);
    if (lf.lfFaceName[0] != u'@') {
        constexpr std::size_t kFace = sizeof(lf.lfFaceName) / sizeof(lf.lfFaceName[0]);
        // Copying runs from the end down, so each character is moved before its place is
        // overwritten: "Arial" becomes "@Arial". A name that fills the array loses its last
        // character to the terminator set below.
        for (std::size_t i = kFace - 1; i > 0; --i)
            lf.lfFaceName[i] = lf.lfFaceName[i - 1];
        lf.lfFaceName[0] = u'@';
        lf.lfFaceName[kFace - 1] = 0;
    }
    // Tenths of a degree, counterclockwise: 270 degrees makes the line run downwards. Unlike
    // SelectScaledFont, this makes a temporary font at 96 dpi too, so the caller has to release
    // it.
    lf.lfEscapement = 2700;
    return select_temp(dc, state, lf);
}

HGDIOBJ SelectVerticalActivityFont(HDC dc, FormDrawState& state, IUnknown* document)
{
    ComPtr<IPlanwork> plan;
    // On a null answer from here or the next check nothing was selected, and the context keeps the
    // font it had.
    if (!document || FAILED(document->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan) return nullptr;
    ComPtr<IFontDisp> font;
    if (FAILED(plan->get_ActivityFont(font.put())) || !font) return nullptr;
    return SelectVerticalFont(dc, state, font.get());
}

void ReleaseTempFont(FormDrawState& state)
{
    if (state.tempFont) DeleteObject(state.tempFont);
    // Clearing the handle makes a second call harmless.
    state.tempFont = nullptr;
}

}  // namespace schedra
