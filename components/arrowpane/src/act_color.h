#pragma once
// CActColor (ActColor): the colour chooser: one colour, shown and edited in the stock colour
// page.
#include <platform/com/dispatch.h>
#include <platform/com/object.h>

#include <arrowpane/iactcolor.h>
#include <arrowpane/ids.h>
#include <span>

namespace arrowpane {

class CActColor final : public platform::ComObject<CActColor, platform::DispatchImpl<CActColor, IActColor>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IActColor*);

    HRESULT STDMETHODCALLTYPE get_SelectedColor(OLE_COLOR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SelectedColor(OLE_COLOR newVal) override;
    HRESULT STDMETHODCALLTYPE ShowProperty(HWND hWnd) override;

private:
    OLE_COLOR selected_ = 0;
};

}  // namespace arrowpane
