// Helpers of the print-form commands (see tablon_commands.h).
#include "tablon_commands.h"

#include <platform/com/dispatch.h>
#include <platform/com/variant.h>

namespace apps_common {

using platform::frame::ColorButtonElement;
using platform::frame::ComboBoxElement;

LONG TablonFlag(ITablonView* view, HRESULT (STDMETHODCALLTYPE ITablonView::*getter)(LONG*))
{
    LONG value = 0;
    if (!view || FAILED((view->*getter)(&value))) return 0;
    return value;
}

void TablonPutByName(IDispatch* object, const char16_t* name, LONG value)
{
    DISPID id = DISPID_UNKNOWN;
    if (!object || FAILED(platform::dispatch_get_id(object, name, &id))) return;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    platform::dispatch_put_property(object, id, v);
}

int BarListChoice(const platform::frame::CommandBar* bar, UINT id)
{
    return bar ? bar->GetListSelection(id) : -1;
}

std::optional<OLE_COLOR> BarColor(const platform::frame::CommandBar* bar, UINT id)
{
    auto* button = bar ? bar->FindByIDAs<ColorButtonElement>(id) : nullptr;
    if (!button || button->GetColor() == static_cast<COLORREF>(-1)) return std::nullopt;
    return static_cast<OLE_COLOR>(button->GetColor());
}

std::optional<std::u16string> BarFontName(const platform::frame::CommandBar* bar, UINT id)
{
    auto* combo = bar ? bar->FindByIDAs<ComboBoxElement>(id) : nullptr;
    if (!combo) return std::nullopt;
    if (std::u16string typed = combo->GetEditText(); !typed.empty()) return typed;
    if (combo->GetCurSel() < 0) return std::nullopt;
    return combo->GetItem(combo->GetCurSel());
}

std::u16string BarFontSize(const platform::frame::CommandBar* bar, UINT id)
{
    auto* combo = bar ? bar->FindByIDAs<ComboBoxElement>(id) : nullptr;
    return combo ? combo->GetEditText() : std::u16string();
}

void FillFontNameOptions(const platform::frame::CommandBar& bar, UINT id, platform::frame::PropertyGridProperty* prop)
{
    auto* names = bar.FindVisibleByIDAs<ComboBoxElement>(id);
    if (!prop || !names) return;
    for (int i = 0; i < names->GetCount(); ++i)
        prop->AddOption(names->GetItem(i), TRUE);
}

}  // namespace apps_common
