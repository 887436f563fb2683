#pragma once
// The embeddable stand-in and a document with monikers of its own, for the embedded objects of
// activities and nodes.
#include <common/stream_io.h>
#include <common/testing/fake_embed.h>
#include <platform/com/ole_embed.h>
#include <platform/storage/storage.h>

#include <string>

#include "fake_network.h"

namespace schedra_test {

using common::testing::FakeEmbed;
using common::testing::kFakeEmbedClass;

// The project document's OLE face: a container moniker "!Project", an object-relative moniker
// when `named`, and the object-relative monikers handed to it.
class MonikerDocument final : public platform::ComObject<MonikerDocument, IOleObject> {
public:
    bool named = true;
    int monikers_set = 0;

    HRESULT SetClientSite(IOleClientSite*) override { return S_OK; }
    HRESULT GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT Close(DWORD) override { return S_OK; }
    HRESULT SetMoniker(DWORD which, IMoniker*) override
    {
        if (which == OLEWHICHMK_OBJREL) ++monikers_set;
        return S_OK;
    }
    HRESULT GetMoniker(DWORD, DWORD which, IMoniker** out) override
    {
        *out = nullptr;
        if (which == OLEWHICHMK_OBJREL && !named) return E_FAIL;
        return CreateItemMoniker(u"!", which == OLEWHICHMK_CONTAINER ? u"Project" : u"Doc", out);
    }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, LPCRECT) override { return E_NOTIMPL; }
    HRESULT EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    HRESULT GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD, SIZEL*) override { return S_OK; }
    HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
};

// The display name of a moniker, as UTF-8.
inline std::string display_name(IMoniker* moniker)
{
    LPOLESTR text = nullptr;
    moniker->GetDisplayName(nullptr, nullptr, &text);
    std::string result = common::ToUtf8(std::u16string_view(text ? text : u""));
    CoTaskMemFree(text);
    return result;
}

// The object an owner holds, as the fake it is.
template <typename Owner> FakeEmbed* held_fake(Owner* owner)
{
    ComPtr<IDispatch> object;
    owner->get_ObjectEx(object.put());
    return static_cast<FakeEmbed*>(object.get());
}

}  // namespace schedra_test
