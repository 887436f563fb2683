#include "form_area.h"

#include <platform/com/variant.h>

#include "by_name.h"

namespace schedra {

// FindSysObject(id) by name, its object answered as the call's result.
platform::ComPtr<IUnknown> FindFormSysObject(IUnknown* form, SHORT id)
{
    platform::ComPtr<IDispatch> disp;
    if (!form || FAILED(form->QueryInterface(IID_IDispatch, disp.put_void())) || !disp) return {};
    LPOLESTR name = const_cast<LPOLESTR>(u"FindSysObject");
    DISPID dispid = 0;
    if (FAILED(disp->GetIDsOfNames(IID_NULL, &name, 1, 0, &dispid))) return {};
    VARIANT arg = ShortArg(id);
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    platform::ComPtr<IUnknown> object;
    if (SUCCEEDED(disp->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr)) &&
        (result.vt == VT_UNKNOWN || result.vt == VT_DISPATCH) && result.punkVal)
        result.punkVal->QueryInterface(IID_IUnknown, object.put_void());
    VariantClear(&result);
    return object;
}

RECT ReadFormArea(IUnknown* form)
{
    RECT area{};
    const auto object = FindFormSysObject(form, 0);
    platform::ComPtr<ISheetFormObject> face;
    if (object && SUCCEEDED(object->QueryInterface(IID_ISheetFormObject, face.put_void())) && face) {
        RECT rc{};
        if (SUCCEEDED(face->GetPosition(&rc))) area = rc;
    }
    return area;
}

std::optional<LONG> ReadFormLong(IUnknown* form, const char16_t* name)
{
    if (!form) return std::nullopt;
    VARIANT v;
    VariantInit(&v);
    std::optional<LONG> out;
    if (SUCCEEDED(GetByName(form, name, &v)) && SUCCEEDED(VariantChangeType(&v, &v, 0, VT_I4))) out = v.lVal;
    VariantClear(&v);
    return out;
}

}  // namespace schedra
