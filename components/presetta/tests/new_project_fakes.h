#pragma once
// Stand-ins for the classes the new-project pages and frames create by class identifier but
// that are not built yet: the printer service, the project document and pages of the defaults
// frame. They are registered in this process only, for the life of a ScopedClass.
#include <platform/com/dispatch.h>
#include <platform/com/memory.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/ui/propertypage.h>

#include <gtest/gtest.h>
#include <presetta/ispooleryservice.h>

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

// The printer service with a few logical papers and the user-defined paper last.
class FakeSpooler : public platform::ComObject<FakeSpooler, ISpooleryService> {
public:
    struct Paper {
        std::u16string name;
        LONG width, height;
    };
    static inline std::vector<Paper> papers = {
        {u"A4", 2100, 2970}, {u"A3", 2970, 4200}, {u"", 2570, 3640}, {u"ユーザー定義サイズ", 0, 0}};
    // A paper whose size query fails; -1 for none.
    static inline SHORT failing_size = -1;
    static inline std::vector<LONG> phys_only_calls;

    HRESULT GetLogPaperCount(LONG* pCount) override
    {
        *pCount = static_cast<LONG>(papers.size());
        return S_OK;
    }
    HRESULT GetLogPaperName(SHORT n, BSTR* name) override
    {
        if (n < 0 || n >= static_cast<SHORT>(papers.size())) return E_FAIL;
        *name = SysAllocString(papers[static_cast<std::size_t>(n)].name.c_str());
        return S_OK;
    }
    HRESULT GetLogPaperSize(SHORT n, LONG* cx, LONG* cy) override
    {
        if (n < 0 || n >= static_cast<SHORT>(papers.size()) || n == failing_size) return E_FAIL;
        *cx = papers[static_cast<std::size_t>(n)].width;
        *cy = papers[static_cast<std::size_t>(n)].height;
        return S_OK;
    }
    HRESULT GetLogPaperID(LONG cx, LONG cy, LONG* index) override
    {
        *index = static_cast<LONG>(papers.size()) - 1;
        for (std::size_t i = 0; i + 1 < papers.size(); ++i)
            if (papers[i].width == cx && papers[i].height == cy) *index = static_cast<LONG>(i);
        return S_OK;
    }
    HRESULT put_PhysPaperOnly(LONG v) override
    {
        phys_only_calls.push_back(v);
        return S_OK;
    }

    // Nothing else is asked of the service by the page.
    HRESULT GetDefaultPaperSize(LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetPrinterOffset(LONG*, LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetPhysPaperCount(LONG*) override { return E_NOTIMPL; }
    HRESULT DoPreparePrinting(LONG, LONG, LONG, DVTARGETDEVICE**, LONG*, LONG*, SHORT*, SHORT*, SIZE*, SIZE*) override
    {
        return E_NOTIMPL;
    }
    HRESULT GetPhysPaperName(LONG, LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT get_PhysPaperOnly(LONG*) override { return E_NOTIMPL; }
    HRESULT PaperSizeDialog(HWND, LONG*, LONG*, SHORT*) override { return E_NOTIMPL; }
    HRESULT get_CanPrint(LONG*) override { return E_NOTIMPL; }
    HRESULT GetPhysPaperInfo(LONG, LONG, SHORT*, SHORT*) override { return E_NOTIMPL; }
    HRESULT get_IsCustomSizePaper(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT DoPrintSetup(LONG, LONG, LONG) override { return E_NOTIMPL; }
    HRESULT AdviseNotifySink(IUnknown*, DWORD*) override { return E_NOTIMPL; }
    HRESULT UnadviseNotifySink(DWORD) override { return E_NOTIMPL; }
    HRESULT CreateTargetDevice(DVTARGETDEVICE**) override { return E_NOTIMPL; }
    HRESULT DeleteTargetDevice(DVTARGETDEVICE*) override { return E_NOTIMPL; }
    HRESULT DoPrepareDialog(HWND, LONG, LONG, LONG, DWORD) override { return E_NOTIMPL; }
    HRESULT get_FromPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_FromPage(SHORT) override { return E_NOTIMPL; }
    HRESULT get_ToPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_ToPage(SHORT) override { return E_NOTIMPL; }
    HRESULT get_Copies(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_Copies(SHORT) override { return E_NOTIMPL; }
    HRESULT get_MaxPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_MaxPage(SHORT) override { return E_NOTIMPL; }
    HRESULT get_MinPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT put_MinPage(SHORT) override { return E_NOTIMPL; }
    HRESULT SetAbortProc() override { return E_NOTIMPL; }
    HRESULT ResetAbortProc() override { return E_NOTIMPL; }
    HRESULT get_DeviceName(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_DeviceName(BSTR) override { return E_NOTIMPL; }
    HRESULT get_PortName(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_PortName(BSTR) override { return E_NOTIMPL; }
    HRESULT DoAdvancedPrintSetup(HWND, LONG, SIZE) override { return E_NOTIMPL; }
    HRESULT SelectPrinter(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT DoPreparePrintingSimple(LONG, LONG, LONG) override { return E_NOTIMPL; }
};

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
