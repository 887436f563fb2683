#pragma once
// A stand-in for an object embedded in the suite's containers (an item, an activity, a node),
// created in process by its own class identifier.
#include <common/stream_io.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <platform/com/ole_embed.h>
#include <platform/storage/storage.h>

#include <algorithm>
#include <string>

namespace common::testing {

inline constexpr CLSID kFakeEmbedClass = make_guid("7E5A0010-0000-4000-8000-0000000000B1");

// An in-process embeddable object: it keeps a text in a "Data" stream, records what its container
// tells it (the monikers it was given are counted) and keeps the sinks it is given, so that a test
// can report changes through them. `fail_save` makes its saves fail; `fail_load` makes every
// instance's load fail; verb 99 is one it refuses.
class FakeEmbed final
    : public platform::ComObject<FakeEmbed, IOleObject, IPersistStorage, IViewObject2, IRunnableObject, IDispatch> {
public:
    static inline bool fail_load = false;
    std::u16string text = u"content";
    platform::ComPtr<IOleClientSite> site;
    platform::ComPtr<IAdviseSink> sink, view_sink;
    std::u16string host_app, host_object;
    bool contained = false, closed = false, dirty = false, fail_save = false;
    DWORD close_option = 99;
    int monikers_set = 0;
    LONG last_verb = 0;

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* s) override
    {
        site = platform::ComPtr<IOleClientSite>(s);
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** out) override { return site.copy_to(out); }
    HRESULT SetHostNames(LPCOLESTR app, LPCOLESTR obj) override
    {
        host_app = app;
        host_object = obj;
        return S_OK;
    }
    HRESULT Close(DWORD option) override
    {
        closed = true;
        close_option = option;
        return S_OK;
    }
    HRESULT SetMoniker(DWORD, IMoniker*) override
    {
        ++monikers_set;
        return S_OK;
    }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, LPCRECT) override
    {
        last_verb = verb;
        return verb == 99 ? E_UNEXPECTED : S_OK;
    }
    HRESULT EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* out) override { return *out = kFakeEmbedClass, S_OK; }
    HRESULT GetUserType(DWORD, LPOLESTR* out) override
    {
        const std::u16string type = u"Fake Object";
        *out = static_cast<LPOLESTR>(CoTaskMemAlloc((type.size() + 1) * sizeof(char16_t)));
        std::copy(type.c_str(), type.c_str() + type.size() + 1, *out);
        return S_OK;
    }
    HRESULT SetExtent(DWORD, SIZEL*) override { return S_OK; }
    HRESULT GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT Advise(IAdviseSink* s, DWORD* cookie) override
    {
        sink = platform::ComPtr<IAdviseSink>(s);
        *cookie = 7;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        if (cookie == 7) sink.reset();
        return S_OK;
    }
    HRESULT EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD* out) override { return *out = 0, S_OK; }
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IPersistStorage
    HRESULT GetClassID(CLSID* out) override { return *out = kFakeEmbedClass, S_OK; }
    HRESULT IsDirty() override { return dirty ? S_OK : S_FALSE; }
    HRESULT InitNew(IStorage*) override { return S_OK; }
    HRESULT Load(IStorage* stg) override
    {
        if (fail_load) return STG_E_READFAULT;
        platform::ComPtr<IStream> data;
        HRESULT hr = stg->OpenStream(u"Data", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, data.put());
        if (FAILED(hr)) return hr;
        std::uint32_t n = 0;
        if (FAILED(common::read_u32(data.get(), n)) || n > 1000) return E_FAIL;
        text.assign(n, u'\0');
        for (auto& c : text) {
            std::uint16_t v = 0;
            if (FAILED(common::read_u16(data.get(), v))) return E_FAIL;
            c = static_cast<char16_t>(v);
        }
        return S_OK;
    }
    HRESULT Save(IStorage* stg, BOOL) override
    {
        if (fail_save) return STG_E_WRITEFAULT;
        platform::ComPtr<IStream> data;
        HRESULT hr = stg->CreateStream(u"Data", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, data.put());
        if (FAILED(hr)) return hr;
        common::write_u32(data.get(), static_cast<std::uint32_t>(text.size()));
        for (char16_t c : text)
            common::write_u16(data.get(), c);
        dirty = false;
        return S_OK;
    }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }

    // IViewObject2
    HRESULT Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECTL, LPCRECTL, ContinueDrawProc,
                 ULONG_PTR) override
    {
        return S_OK;
    }
    HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
    HRESULT Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
    HRESULT SetAdvise(DWORD, DWORD, IAdviseSink* s) override
    {
        view_sink = platform::ComPtr<IAdviseSink>(s);
        return S_OK;
    }
    HRESULT GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** out) override
    {
        if (aspects) *aspects = DVASPECT_CONTENT;
        if (advf) *advf = 0;
        return view_sink.copy_to(out);
    }
    HRESULT GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL) override { return E_NOTIMPL; }

    // IRunnableObject
    HRESULT GetRunningClass(CLSID*) override { return E_NOTIMPL; }
    HRESULT Run(IBindCtx*) override { return S_OK; }
    BOOL IsRunning() override { return TRUE; }
    HRESULT LockRunning(BOOL, BOOL) override { return S_OK; }
    HRESULT SetContainedObject(BOOL c) override
    {
        contained = c != FALSE;
        return S_OK;
    }

    // IDispatch: present so that the object can be handed in as one.
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

}  // namespace common::testing
