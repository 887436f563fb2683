#include "act_color.h"

#include <common/stock_frame.h>
#include <platform/ui/service.h>

#include "arrowpane_strings.h"
#include "property_frame.h"

namespace arrowpane {

std::span<const platform::DispMember> CActColor::dispatch_table(const IActColor*)
{
    using C = CActColor;
    using namespace platform;
    // ShowProperty takes a window handle, which no automation caller can pass: it is not listed.
    static const DispMember table[] = {
        disp_property<&C::get_SelectedColor, &C::put_SelectedColor>(1, u"SelectedColor", VT_UI4, disp_color),
    };
    return table;
}

HRESULT CActColor::get_SelectedColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = selected_;
    return S_OK;
}

HRESULT CActColor::put_SelectedColor(OLE_COLOR newVal)
{
    selected_ = newVal;
    return S_OK;
}

HRESULT CActColor::ShowProperty(HWND hWnd)
{
    // The colour page edits SelectedColor through the object's dispatch face.
    const CLSID pages[] = {common::kStockPageLibraryClass};
    IUnknown* self = controlling_unknown();
    return ShowPropertyFrame(hWnd ? hWnd : GetActiveWindow(), strings::kColorCaption, self, 1, pages, self);
}

}  // namespace arrowpane
