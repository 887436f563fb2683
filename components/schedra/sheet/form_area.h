#pragma once
// What the sheet reads of the project's print form: the paper size and the schedule area (the
// rectangle of the form's system draw object 0). The form is reached through its automation
// names; the draw object's rectangle, which automation cannot carry, through the narrow face
// below.
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/com/types.h>

#include <optional>

namespace schedra {

PLATFORM_INTERFACE(ISheetFormObject, IUnknown, "0D6C3E41-9B7A-4C1E-8F2D-5A0B6C7D8E91")
{
    // The draw object's rectangle on the form, in the form's logical units.
    virtual HRESULT STDMETHODCALLTYPE GetPosition(RECT * prc) = 0;
};

// The form's system draw object with the id (FindSysObject by name); null without a form or such
// an object.
platform::ComPtr<IUnknown> FindFormSysObject(IUnknown* form, SHORT id);
// The rectangle of the form's system draw object 0; empty without a form or such an object.
RECT ReadFormArea(IUnknown* form);
// The paper size the form answers (PaperWidth, PaperHeight); nullopt for a value it does not give.
std::optional<LONG> ReadFormLong(IUnknown* form, const char16_t* name);

}  // namespace schedra
