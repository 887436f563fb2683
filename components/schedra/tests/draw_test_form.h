#pragma once
// A print form as the sheet drawing reads it, for tests and benchmarks: its schedule area
// (system draw object 0, a rectangle the caller sets) and its resolution.
#include <platform/com/dispatch.h>
#include <platform/com/object.h>

#include <span>

#include "form_area.h"

namespace schedra_test {

// The print form as the drawing reads it: its schedule area (system draw object 0) and Dpi.
PLATFORM_INTERFACE(IDrawTestForm, IDispatch, "5B1E7C20-3D4A-4F6B-9C8D-2E1F0A3B4C48")
{
    virtual HRESULT STDMETHODCALLTYPE FindSysObject(SHORT nID, IUnknown * *ppObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Dpi(SHORT * pVal) = 0;
};
class DrawTestFormArea final : public platform::ComObject<DrawTestFormArea, schedra::ISheetFormObject> {
public:
    HRESULT GetPosition(RECT* prc) override { return *prc = area, S_OK; }
    RECT area{};
};
class DrawTestForm final
    : public platform::ComObject<DrawTestForm, platform::DispatchImpl<DrawTestForm, IDrawTestForm>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IDrawTestForm*)
    {
        using namespace platform;
        static const DispMember table[] = {
            disp_method<&DrawTestForm::FindSysObject>(1, u"FindSysObject"),
            disp_property_get<&DrawTestForm::get_Dpi>(2, u"Dpi", VT_I2),
        };
        return table;
    }
    HRESULT FindSysObject(SHORT nID, IUnknown** ppObj) override
    {
        *ppObj = nullptr;
        if (nID != 0 || !system_object) return S_FALSE;
        return system_object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppObj));
    }
    HRESULT get_Dpi(SHORT* pVal) override { return *pVal = dpi, S_OK; }
    SHORT dpi = 96;
    platform::ComPtr<DrawTestFormArea> system_object = DrawTestFormArea::make();
};

}  // namespace schedra_test
