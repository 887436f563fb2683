#pragma once
// Test support: a small in-process embeddable class and its registration as insertable in a
// registry of the test's own (a temporary machine store), for the tests of containers and of
// the chooser of insertable classes. Needs platform::storage, platform::gdi and the registry.
#include <platform/com/com_ptr.h>
#include <platform/com/guid.h>
#include <platform/com/object.h>
#include <platform/com/ole_embed.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/registry/registry.h>
#include <platform/storage/storage.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

inline constexpr CLSID CLSID_TestEmbeddable = make_guid("5E1B0A11-0000-4000-8000-00000000E001");
inline constexpr CLSID CLSID_TestPlainClass = make_guid("5E1B0A11-0000-4000-8000-00000000E002");
inline constexpr CLSID CLSID_TestFileTaker = make_guid("5E1B0A11-0000-4000-8000-00000000E003");

// What the embeddable objects were asked, in order, across all of them ("SetHostNames",
// "Advise", "SetAdvise", "Close 0", "DoVerb -2", "Draw", ...).
inline std::vector<std::string>& embeddable_calls()
{
    static std::vector<std::string> calls;
    return calls;
}
// The content extent every new object reports (HIMETRIC); a zero width makes GetExtent fail.
inline SIZEL& embeddable_extent()
{
    static SIZEL extent{5000, 1000};
    return extent;
}

// An embeddable object keeping one number (its value) in the "Contents" stream of its storage;
// it draws itself as a green box.
class TestEmbeddable final
    : public ComObject<TestEmbeddable, IOleObject, IPersistStorage, IViewObject2, IRunnableObject> {
public:
    LONG value = 0;
    bool dirty = false;
    ComPtr<IOleClientSite> site;
    ComPtr<IAdviseSink> sink, view_sink;
    bool running = false;
    // As a container's own object (a view site): its monikers, and those handed to it.
    ComPtr<IMoniker> own_container, own_relative;
    std::vector<ComPtr<IMoniker>> given_monikers;
    // One more face the object answers by handing out another object's (a host face, say).
    IID extra_iid{};
    ComPtr<IUnknown> extra_face;

    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (extra_face && riid == extra_iid) return extra_face->QueryInterface(riid, ppv);
        return E_NOINTERFACE;
    }

    static void log(std::string s) { embeddable_calls().push_back(std::move(s)); }

    // IOleObject
    HRESULT SetClientSite(IOleClientSite* s) override
    {
        site = ComPtr<IOleClientSite>(s);
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** s) override
    {
        *s = site.get();
        if (*s) (*s)->AddRef();
        return S_OK;
    }
    HRESULT SetHostNames(LPCOLESTR app, LPCOLESTR obj) override
    {
        log("SetHostNames " + utf8(app) + " " + utf8(obj));
        return S_OK;
    }
    HRESULT Close(DWORD option) override
    {
        log("Close " + std::to_string(option));
        if (option == 0 && dirty && site) site->SaveObject();
        running = false;
        return S_OK;
    }
    HRESULT SetMoniker(DWORD which, IMoniker* mk) override
    {
        log("SetMoniker " + std::to_string(which));
        given_monikers.emplace_back(mk);
        return S_OK;
    }
    HRESULT GetMoniker(DWORD, DWORD which, IMoniker** p) override
    {
        *p = which == OLEWHICHMK_CONTAINER ? own_container.get()
             : which == OLEWHICHMK_OBJREL  ? own_relative.get()
                                           : nullptr;
        if (!*p) return E_FAIL;
        (*p)->AddRef();
        return S_OK;
    }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND, LPCRECT) override
    {
        log("DoVerb " + std::to_string(verb));
        return S_OK;
    }
    HRESULT EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* c) override
    {
        *c = CLSID_TestEmbeddable;
        return S_OK;
    }
    HRESULT GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT GetExtent(DWORD, SIZEL* s) override
    {
        *s = embeddable_extent();
        return S_OK;
    }
    HRESULT Advise(IAdviseSink* s, DWORD* cookie) override
    {
        log("Advise");
        sink = ComPtr<IAdviseSink>(s);
        *cookie = 7;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        log("Unadvise " + std::to_string(cookie));
        sink.reset();
        return S_OK;
    }
    HRESULT EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD* s) override
    {
        *s = 0;
        return S_OK;
    }
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IPersistStorage
    HRESULT GetClassID(CLSID* c) override
    {
        *c = CLSID_TestEmbeddable;
        return S_OK;
    }
    HRESULT IsDirty() override { return dirty ? S_OK : S_FALSE; }
    HRESULT InitNew(IStorage*) override
    {
        log("InitNew");
        return S_OK;
    }
    HRESULT Load(IStorage* stg) override
    {
        ComPtr<IStream> s;
        HRESULT hr = stg->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, s.put());
        if (FAILED(hr)) return hr;
        ULONG got = 0;
        hr = s->Read(&value, sizeof value, &got);
        return FAILED(hr) ? hr : (got == sizeof value ? S_OK : STG_E_READFAULT);
    }
    HRESULT Save(IStorage* stg, BOOL) override
    {
        ComPtr<IStream> s;
        HRESULT hr = stg->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, s.put());
        if (FAILED(hr)) return hr;
        return s->Write(&value, sizeof value, nullptr);
    }
    HRESULT SaveCompleted(IStorage*) override
    {
        dirty = false;
        return S_OK;
    }
    HRESULT HandsOffStorage() override { return S_OK; }

    // IViewObject2
    HRESULT Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL wbounds, ContinueDrawProc,
                 ULONG_PTR) override
    {
        log(std::string("Draw") +
            (wbounds ? " with window " + std::to_string(wbounds->right) + "x" + std::to_string(wbounds->bottom) : ""));
        HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
        const RECT r{bounds->left, bounds->top, bounds->right, bounds->bottom};
        FillRect(dc, &r, green);
        DeleteObject(reinterpret_cast<HGDIOBJ>(green));
        return S_OK;
    }
    HRESULT GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** p) override
    {
        *p = nullptr;
        return S_FALSE;
    }
    HRESULT Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unfreeze(DWORD) override { return E_NOTIMPL; }
    HRESULT SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* s) override
    {
        log("SetAdvise " + std::to_string(aspects) + " " + std::to_string(advf) + (s ? " sink" : " none"));
        view_sink = ComPtr<IAdviseSink>(s);
        advise_aspects = aspects;
        advise_flags = advf;
        return S_OK;
    }
    HRESULT GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** s) override
    {
        if (aspects) *aspects = advise_aspects;
        if (advf) *advf = advise_flags;
        if (s) {
            *s = view_sink.get();
            if (*s) (*s)->AddRef();
        }
        return S_OK;
    }
    HRESULT GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL s) override
    {
        if (embeddable_extent().cx == 0) return E_FAIL;
        *s = embeddable_extent();
        return S_OK;
    }

    // IRunnableObject
    HRESULT GetRunningClass(CLSID* c) override
    {
        *c = CLSID_TestEmbeddable;
        return S_OK;
    }
    HRESULT Run(IBindCtx*) override
    {
        log("Run");
        running = true;
        return S_OK;
    }
    BOOL IsRunning() override { return running ? TRUE : FALSE; }
    HRESULT LockRunning(BOOL, BOOL) override { return S_OK; }
    HRESULT SetContainedObject(BOOL contained) override
    {
        log(contained ? "contained" : "uncontained");
        return S_OK;
    }

private:
    static std::string utf8(LPCOLESTR s)
    {
        std::string out;
        for (; s && *s; ++s)
            out.push_back(*s < 0x80 ? static_cast<char>(*s) : '?');
        return out;
    }
    DWORD advise_aspects = 0, advise_flags = 0;
};

// The file face of an embeddable object that takes in files: Load makes the object's value the
// file's size (and marks it dirty); a file that cannot be read is refused.
class TestFileFace final : public ComObject<TestFileFace, IPersistFile> {
public:
    TestEmbeddable* owner = nullptr;  // the object holds this face, not the other way round

    HRESULT GetClassID(CLSID* c) override
    {
        *c = CLSID_TestFileTaker;
        return S_OK;
    }
    HRESULT IsDirty() override { return owner && owner->dirty ? S_OK : S_FALSE; }
    HRESULT Load(LPCOLESTR name, DWORD) override
    {
        std::string path;
        for (; name && *name; ++name)
            path.push_back(static_cast<char>(*name));  // the tests' paths are ASCII
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        if (error) return STG_E_FILENOTFOUND;
        TestEmbeddable::log("LoadFile " + std::filesystem::path(path).filename().string());
        owner->value = static_cast<LONG>(size);
        owner->dirty = true;
        return S_OK;
    }
    HRESULT Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }
};

// Makes an embeddable object that also answers IPersistFile through a TestFileFace.
inline HRESULT create_test_file_taker(IUnknown* outer, REFIID riid, void** ppv)
{
    if (outer) return CLASS_E_NOAGGREGATION;
    auto object = TestEmbeddable::make();
    auto face = TestFileFace::make();
    if (!object || !face) return E_OUTOFMEMORY;
    face->owner = object.get();
    object->extra_iid = IID_IPersistFile;
    object->extra_face = ComPtr<IUnknown>(static_cast<IPersistFile*>(face.get()));
    return object->QueryInterface(riid, ppv);
}

// A class that is created in process but is no embeddable object.
class TestPlainClass final : public ComObject<TestPlainClass, IPersistStream> {
public:
    HRESULT GetClassID(CLSID* c) override
    {
        *c = CLSID_TestPlainClass;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream*) override { return S_OK; }
    HRESULT Save(IStream*, BOOL) override { return S_OK; }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
};

// For its lifetime: a temporary machine and user registry where the embeddable class is marked
// insertable under `name` and the plain class is registered with that mark too (it is not
// embeddable, so no chooser may offer it), with both class objects registered in process.
class InsertableTestClasses {
public:
    explicit InsertableTestClasses(const std::u16string& name = u"テスト部品")
    {
        char tmpl[] = "/tmp/insertable-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        for (const char* var : {"VELTA_REGISTRY_MACHINE", "VELTA_REGISTRY_USER"}) {
            const char* v = std::getenv(var);
            saved_.emplace_back(var, v ? std::optional<std::string>(v) : std::nullopt);
        }
        ::setenv("VELTA_REGISTRY_MACHINE", (dir_ + "/machine.db").c_str(), 1);
        ::setenv("VELTA_REGISTRY_USER", (dir_ + "/user.db").c_str(), 1);
        registry_reset_for_tests();
        mark(CLSID_TestEmbeddable, name);
        mark(CLSID_TestPlainClass, u"部品ではない");
        register_object(&create_class_instance<TestEmbeddable>, CLSID_TestEmbeddable);
        register_object(&create_class_instance<TestPlainClass>, CLSID_TestPlainClass);
        embeddable_calls().clear();
        embeddable_extent() = SIZEL{5000, 1000};
    }
    ~InsertableTestClasses()
    {
        for (DWORD cookie : cookies_)
            CoRevokeClassObject(cookie);
        for (const auto& [var, value] : saved_) {
            if (value)
                ::setenv(var.c_str(), value->c_str(), 1);
            else
                ::unsetenv(var.c_str());
        }
        registry_reset_for_tests();
        std::filesystem::remove_all(dir_);
    }
    InsertableTestClasses(const InsertableTestClasses&) = delete;
    InsertableTestClasses& operator=(const InsertableTestClasses&) = delete;

    // One more insertable class under `name`, made by `create` in process.
    void add(REFCLSID clsid, const std::u16string& name, ClassCreator create)
    {
        mark(clsid, name);
        register_object(create, clsid);
    }
    // One more insertable class under `name`, made by a class object obtained elsewhere (one
    // reached through the registry store the test started with, say).
    void add(REFCLSID clsid, const std::u16string& name, IClassFactory* factory)
    {
        mark(clsid, name);
        DWORD cookie = 0;
        if (SUCCEEDED(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
            cookies_.push_back(cookie);
    }
    // The embeddable class that takes in files (create_test_file_taker), marked insertable.
    void add_file_taker(const std::u16string& name = u"ファイル部品")
    {
        add(CLSID_TestFileTaker, name, &create_test_file_taker);
    }

private:
    static void mark(REFCLSID clsid, const std::u16string& name)
    {
        const std::u16string key = u"CLSID\\" + guid_to_u16string(clsid);
        HKEY k = nullptr;
        if (RegCreateKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) ==
            ERROR_SUCCESS) {
            RegSetValueEx(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                          static_cast<DWORD>((name.size() + 1) * sizeof(char16_t)));
            RegCloseKey(k);
        }
        HKEY mark_key = nullptr;
        if (RegCreateKeyEx(HKEY_CLASSES_ROOT, (key + u"\\Insertable").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           &mark_key, nullptr) == ERROR_SUCCESS)
            RegCloseKey(mark_key);
    }
    void register_object(ClassCreator create, REFCLSID clsid)
    {
        ComPtr<IClassFactory> factory;
        if (FAILED(ClassFactory::create_instance(nullptr, IID_IClassFactory, factory.put_void(), create))) return;
        DWORD cookie = 0;
        if (SUCCEEDED(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
            cookies_.push_back(cookie);
    }
    std::string dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    std::vector<DWORD> cookies_;
};

}  // namespace platform::testing
