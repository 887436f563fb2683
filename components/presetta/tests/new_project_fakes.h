#pragma once
// Stand-ins for the classes the new-project frames create by class identifier but that these
// tests do not use for real: the project document and pages of the defaults frame. They are
// registered in this process only, for the life of a ScopedClass. The printer service is the
// real one over a scripted print system (platform/print/testing).
#include <platform/com/dispatch.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/ui/propertypage.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace presetta_test {

// A class object registered for the scope.
class ScopedClass {
public:
    ScopedClass(REFCLSID clsid, platform::ClassCreator create)
    {
        auto factory = platform::ClassFactory::make(create);
        EXPECT_EQ(CoRegisterClassObject(clsid, factory.get(), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
                  S_OK);
    }
    ~ScopedClass() { CoRevokeClassObject(cookie_); }
    ScopedClass(const ScopedClass&) = delete;
    ScopedClass& operator=(const ScopedClass&) = delete;

private:
    DWORD cookie_ = 0;
};

// Whether a class can be made here, from the registered libraries or this process.
inline bool creatable(REFCLSID clsid)
{
    platform::ComPtr<IUnknown> made;
    return SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, made.put_void()));
}

// The project document's face as far as the new project needs it.
PLATFORM_INTERFACE(IPlanworkStandIn, IDispatch, "85867893-2870-11D3-A535-00104B115836")
{
    virtual HRESULT STDMETHODCALLTYPE InitOption(IUnknown * pUnk) = 0;
};

// The project document: records what InitOption is handed and answers a set code.
class FakePlanwork : public platform::ComObject<FakePlanwork, platform::DispatchImpl<FakePlanwork, IPlanworkStandIn>> {
public:
    static inline HRESULT answer = S_OK;
    static inline std::vector<IUnknown*> init_option_calls;  // identities, not held
    static inline int alive = 0;

    FakePlanwork() { ++alive; }
    ~FakePlanwork() override { --alive; }

    static std::span<const platform::DispMember> dispatch_table(const IPlanworkStandIn*)
    {
        using platform::disp_method;
        static const platform::DispMember table[] = {disp_method<&FakePlanwork::InitOption>(1, u"InitOption")};
        return table;
    }
    HRESULT InitOption(IUnknown* pUnk) override
    {
        platform::ComPtr<IUnknown> identity;
        if (pUnk) pUnk->QueryInterface(IID_IUnknown, identity.put_void());
        init_option_calls.push_back(identity.get());
        return answer;
    }
};

// A page with nothing on it, standing for a page that is not built here; it keeps the objects
// it was handed.
template <int N> class TrivialPage : public platform::ui::PropertyPageImpl<TrivialPage<N>> {
public:
    static inline std::u16string title = u"page" + std::u16string(1, static_cast<char16_t>(u'0' + N));
    TrivialPage() : platform::ui::PropertyPageImpl<TrivialPage<N>>(page_template(), title) {}

private:
    static platform::ui::DialogTemplate page_template()
    {
        platform::ui::DialogTemplate t;
        t.cx = 100;
        t.cy = 50;
        t.style = WS_CHILD;
        return t;
    }
};

}  // namespace presetta_test
