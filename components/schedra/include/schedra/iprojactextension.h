#pragma once
// IProjActExtension: an activity's extension text (the free JSON a program keeps with it, which
// its JSON form carries under "extjson") read alone. A reader that needs only the extension of
// every activity (the resource graph) is spared making and reading each activity's whole form.
#include <platform/com/unknown.h>

PLATFORM_INTERFACE(IProjActExtension, IUnknown, "52A01462-5DF6-4029-9022-B3F591D28A0C")
{
    // The extension text as the activity keeps it (UTF-16; JSON, or any text a file brought);
    // S_FALSE and null when it has none, or an empty one, which its JSON form leaves out too.
    virtual HRESULT STDMETHODCALLTYPE GetExtension(BSTR * text) = 0;
};
