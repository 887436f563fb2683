// Fitting the printed item field to its texts: whether every text of the rows that print fits
// the height of its row, the width in character units a column needs, and the narrowest time
// column a display mode allows.
#include <platform/com/variant.h>

#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <revertix/revertix.h>
#include <string>
#include <utility>
#include <vector>

#include "field_fitting.h"
#include "planwork.h"
#include "render_util.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Each object the field set enumerates, in order; elements without an object are passed over.
// `visit` answers false to stop. False when the set has no enumerator.
template <typename Visit> bool each_enumerated_field(IRostelFieldSet* set, Visit&& visit)
{
    const auto members = render::query<IEnumVARIANT>(set, IID_IEnumVARIANT);
    if (!members) return false;
    members->Reset();
    while (true) {
        VARIANT v;
        VariantInit(&v);
        ULONG got = 0;
        if (members->Next(1, &v, &got) != S_OK || got != 1) break;
        // The set lends its fields: the variant holds no reference and is not cleared.
        IUnknown* object = (v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH) ? v.punkVal : nullptr;
        if (object && !visit(object)) break;
    }
    return true;
}

}  // namespace

int CPlanwork::CheckFieldItemsFit(const RECT& rect)
{
    if (!field_set_) return 0;
    CheckFieldSet();
    LONG x0 = rect.left;
    SHORT column = 0;
    int fits = 1;
    const bool enumerated = each_enumerated_field(field_set_.get(), [&](IUnknown* object) {
        const auto field = render::query<IRostelField>(object, IID_IRostelField);
        if (!field) return fits = 0, false;
        SHORT width = 0;
        field->get_Width(&width);
        const LONG x1 = x0 + width * draw_state_.charWidth;
        if (!CheckColumnTextsFit(RECT{x0, draw_state_.columnHeaderHeight, x1, rect.bottom}, column, field.get()))
            return fits = 0, false;
        x0 = x1;
        return true;
    });
    return enumerated ? fits : 0;
}

int CPlanwork::CheckColumnTextsFit(const RECT&, SHORT& column, IUnknown* field)
{
    // Only the number of lines of each text is measured, against its row's height.
    const ComPtr<IFontDisp> column_font = column != 0 ? item_text_font(nullptr, field) : ComPtr<IFontDisp>();
    if (sheet_.items && sheet_.print_rows) {
        for (const SheetItemRow* row : *sheet_.print_rows) {
            std::u16string text;
            GetStringListAt(*row, column, text);
            const ComPtr<IFontDisp> font = column != 0 ? column_font : item_text_font(row, field);
            if (!TextFitsRow(row->height, draw_state_.rowUnitHeight, draw_state_.charWidth, text,
                             FieldFontPoints(font.get())))
                return 0;
        }
    }
    ++column;
    return 1;
}

LONG CPlanwork::FitFieldWidth(IUnknown* field)
{
    if (!field_set_) return -1;
    CheckFieldSet();
    const auto wanted = render::query<IUnknown>(field, IID_IUnknown);
    SHORT index = 0;
    LONG width = -1;
    each_enumerated_field(field_set_.get(), [&](IUnknown* object) {
        const auto member = render::query<IRostelField>(object, IID_IRostelField);
        if (!member) return false;
        if (render::same_object(member.get(), wanted.get())) {
            width = ComputeFieldWidth(member.get(), index);
            return false;
        }
        ++index;
        return true;
    });
    return width;
}

LONG CPlanwork::ComputeFieldWidth(IUnknown* field, SHORT index)
{
    if (!field || index < 0) return -1;
    const ComPtr<IFontDisp> column_font = index != 0 ? item_text_font(nullptr, field) : ComPtr<IFontDisp>();
    if (!sheet_.items || !sheet_.print_rows || sheet_.print_rows->empty()) return 4;
    std::vector<std::u16string> texts;
    std::vector<LONG> widths;
    texts.reserve(sheet_.print_rows->size());
    for (const SheetItemRow* row : *sheet_.print_rows) {
        std::u16string text;
        GetStringListAt(*row, index, text);
        texts.push_back(std::move(text));
        const ComPtr<IFontDisp> font = index != 0 ? column_font : item_text_font(row, field);
        widths.push_back(FieldFontCharWidth(font.get()));
    }
    std::vector<std::pair<std::u16string_view, LONG>> measured;
    measured.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        measured.emplace_back(texts[i], widths[i]);
    return ColumnWidthFor(measured, draw_state_.charWidth);
}

HRESULT CPlanwork::get_CanPrintFieldItem(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    const RECT area = GetFormAreaRect();
    draw_state_.rect = area;
    CalcItemFieldLayout();
    *pVal = CheckFieldItemsFit(area);
    return S_OK;
}

HRESULT CPlanwork::GetMinUnitWidth(SHORT nDispMode, LONG* pnUnitWidth)
{
    if (!pnUnitWidth) return E_INVALIDARG;
    if (GetTimeUnitFactor(nDispMode) != 0) *pnUnitWidth = GetScaledUnitFactor(nDispMode);
    return S_OK;
}

HRESULT CPlanwork::AutoResizeField(IUnknown* pFieldUnk)
{
    if (!pFieldUnk) return E_INVALIDARG;
    const auto field = render::query<IRostelField>(pFieldUnk, IID_IRostelField);
    if (!field) return E_NOINTERFACE;
    draw_state_.rect = GetFormAreaRect();
    CalcItemFieldLayout();
    const LONG width = FitFieldWidth(field.get());
    if (width < 0) return E_FAIL;
    {
        UndoStep step(cmd_proc_.get());
        // A width the field refuses is the caller's answer, not a change.
        if (const HRESULT hr = field->put_Width(static_cast<SHORT>(width)); FAILED(hr)) {
            step.revoke();
            return hr;
        }
        step.commit();
    }
    return NotifyChanged();
}

}  // namespace schedra
