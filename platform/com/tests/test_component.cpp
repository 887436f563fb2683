// A server library for the runtime tests: one aggregatable class with a dual interface and an
// interface delegated to a member object.
#include "test_component.h"

#include <platform/registry.h>

namespace {

// Builds a small COM server around one creatable class, listed in a table that the macro at the
// end takes together with two registry hooks. The widget implements its dual and worker interfaces
// itself, and passes queries for ITestHelper on to a helper object that it makes in
// final_construct and holds as a member.
class Helper final : public platform::ComObject<Helper, ITestHelper> {
public:
    LONG Twice(LONG v) override { return 2 * v; }
};

class Widget final : public platform::ComObject<Widget, platform::DispatchImpl<Widget, ITestWidget>, ITestWorker> {
public:
    // The thread captures the bare pointer, so the caller must keep the gate alive until pass()
    // has run. S_OK says that the thread was started, not that the gate has been passed.
    HRESULT StartWork(TestGate* gate) override
    {
        if (!gate) return E_POINTER;
        return platform::start_module_thread([gate]() noexcept { gate->pass(); }) ? S_OK : E_FAIL;
    }
    HRESULT final_construct() override
    {
        helper_ = Helper::make();
        return helper_ ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT query_extra_interface(REFIID riid, void** ppv) override
    {
        if (riid == IID_ITestHelper) return platform::delegate_query(helper_.get(), riid, ppv);
        return ComObject::query_extra_interface(riid, ppv);
    }

    HRESULT get_Value(LONG* out) override
    {
        if (!out) return E_POINTER;
        *out = value_;
        return S_OK;
    }
    HRESULT put_Value(LONG v) override
    {
        value_ = v;
        return S_OK;
    }
    HRESULT get_Name(BSTR* out) override
    {
        if (!out) return E_POINTER;
        *out = SysAllocString(u"widget");
        return S_OK;
    }

    // The table is static because the returned span owns nothing and must outlive the call.
    static std::span<const platform::DispMember> dispatch_table(const ITestWidget*)
    {
        static const platform::DispMember table[] = {
            platform::disp_property<&Widget::get_Value, &Widget::put_Value>(1, u"Value", VT_I4),
            platform::disp_property_get<&Widget::get_Name>(2, u"Name", VT_BSTR),
        };
        return table;
    }

private:
    platform::ComPtr<Helper> helper_;
    LONG value_ = 0;
};

const platform::ClassEntry kClasses[] = {
    {&CLSID_TestWidget, u"PlatformTest.Widget.1", u"PlatformTest.Widget", u"Test Widget",
     &platform::create_class_instance<Widget>},
};

// A library's own registration step: a value naming the library, as some servers keep.
HRESULT register_extra(const std::u16string& path)
{
    HKEY k = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\PlatformTest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                       nullptr) != ERROR_SUCCESS)
        return SELFREG_E_CLASS;
    // The size is in bytes and includes the terminator: a path of 10 characters gives (10 + 1) * 2
    // = 22.
    const LSTATUS st = RegSetValueEx(k, u"Widget", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                     static_cast<DWORD>((path.size() + 1) * 2));
    RegCloseKey(k);
    return st == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

HRESULT unregister_extra(const std::u16string&)
{
    const LSTATUS st = RegDeleteTree(HKEY_CURRENT_USER, u"Software\\PlatformTest");
    // A key that is already gone counts as success, so unregistering twice does not fail.
    return st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}

}  // namespace

PLATFORM_COM_SERVER_WITH_HOOKS(kClasses, &register_extra, &unregister_extra)
