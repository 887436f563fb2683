#pragma once
// CTablonNotifySink (TablonNotifySink): the declared change sink of the form document. Form
// documents tell their listeners through IPropertyNotifySink; this class answers the declared
// face for callers that create it and ignores every notice.
#include <platform/com/object.h>

#include <tablonstore/ids.h>
#include <tablonstore/itablonnotifysink.h>

namespace tablonstore {

class CTablonNotifySink final : public platform::ComObject<CTablonNotifySink, ITablonNotifySink> {
public:
    HRESULT STDMETHODCALLTYPE OnChanged(LONG, IUnknown*) override { return S_OK; }
};

}  // namespace tablonstore
