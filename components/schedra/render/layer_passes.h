#pragma once
// The two layer passes of a sheet drawing (the holiday pass, then the full pass), and the font
// selection for a form whose resolution is not the screen's.
#include <platform/storage/font.h>

#include <vector>

#include "form_draw_state.h"

namespace schedra {

// The layers of a drawing: every shown layer but the current one in collection order, then
// the current layer whether shown or not (last, so that it lies on top).
struct PassLayers {
    std::vector<platform::ComPtr<IProjLayer>> others;  // shown, not current
    platform::ComPtr<IProjLayer> current;
};
PassLayers CollectPassLayers(IUnknown* layer_list, IUnknown* current_layer);

// The holiday pass: with holidays shown, a layer whose HolidayStyle hides holiday parts is drawn
// in mode 1 with a holiday region cut out of the clip (A for arrow layers, B for bar layers);
// other layers only have their page-edge nodes decided.
void DrawLayersFirstPass(HDC dc, const FormDrawState& state, ElementPainter& painter, const PassLayers& layers,
                         const RECT& clip, HRGN region_a, HRGN region_b);
// The full pass in the activity font and colour.
void DrawLayersSecondPass(HDC dc, FormDrawState& state, ElementPainter& painter, const PassLayers& layers,
                          const RECT& clip, IFontDisp* activity_font, COLORREF activity_color);

// Selects the font for the form's resolution: at 96 dpi the font itself, otherwise a copy with
// its height scaled by 96 / dpi kept in state.tempFont. Answers the font it replaced.
HGDIOBJ SelectScaledFont(HDC dc, FormDrawState& state, IFontDisp* font);
// A vertical copy of the font ("@" face, escapement 2700), scaled as above, kept in
// state.tempFont. Answers the font it replaced.
HGDIOBJ SelectVerticalFont(HDC dc, FormDrawState& state, IFontDisp* font);
// The vertical copy of the document's activity font, for a vertical text without a font of its
// own (else the font selected would lie across the text's upright box, all of it clipped away).
// Answers the font it replaced; nothing when the document has no activity font.
HGDIOBJ SelectVerticalActivityFont(HDC dc, FormDrawState& state, IUnknown* document);
// Deletes state.tempFont (after the caller has selected its previous font back).
void ReleaseTempFont(FormDrawState& state);

}  // namespace schedra
