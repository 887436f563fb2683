// After a page applied, the frame tells the edited draw object to rebuild its cache and the
// context document that its objects changed; and a frame without an owner window is owned by
// the active window.
#include <gtest/gtest.h>

#include <sysquote/iqsysobj.h>

#include "frame_support.h"
#include "property_frame.h"
#include "test_objects.h"

using platform::ComPtr;
using namespace stockpage_test;

// The faces the frame calls, declared here with the identifiers of the print-form library.
PLATFORM_INTERFACE(ITestDrawObj, IDispatch, "7598CB8E-E00C-11D2-80C2-00104B115836")
{
    virtual HRESULT UpdateCache() = 0;
};
PLATFORM_INTERFACE(ITestFormDocument, IDispatch, "7598CB74-E00C-11D2-80C2-00104B115836")
{
    virtual HRESULT OnUpdateTablonObject(ULONG change, IUnknown * object) = 0;
};

namespace {

class DrawObj : public platform::ComObject<DrawObj, platform::DispatchImpl<DrawObj, ITestDrawObj>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const ITestDrawObj*)
    {
        static const platform::DispMember table[] = {platform::disp_method<&DrawObj::UpdateCache>(7, u"UpdateCache")};
        return table;
    }
    HRESULT UpdateCache() override { return ++updates, S_OK; }
    int updates = 0;
};

class FormDocument : public platform::ComObject<FormDocument, platform::DispatchImpl<FormDocument, ITestFormDocument>,
                                                IQSysObj> {
public:
    static std::span<const platform::DispMember> dispatch_table(const ITestFormDocument*)
    {
        static const platform::DispMember table[] = {
            platform::disp_method<&FormDocument::OnUpdateTablonObject>(3, u"OnUpdateTablonObject")};
        return table;
    }
    // Answers the form face only when asked to play a form document.
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!is_form && riid == IID_ITestFormDocument) return *ppv = nullptr, E_NOINTERFACE;
        return ComObject::QueryInterface(riid, ppv);
    }
    HRESULT OnUpdateTablonObject(ULONG change, IUnknown* object) override
    {
        form_notices.push_back(change);
        passed_object = object != nullptr;
        return S_OK;
    }
    // The host face: only the change notice is used; it records the field it was told about.
    HRESULT GetSysText(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetSysText(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT GetSysDate(SHORT, DATE*) override { return E_NOTIMPL; }
    HRESULT SetSysDate(SHORT, DATE) override { return E_NOTIMPL; }
    HRESULT GetPage(SHORT*) override { return E_NOTIMPL; }
    HRESULT SetPage(SHORT) override { return E_NOTIMPL; }
    HRESULT GetPageCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT GetSysCount(SHORT*) override { return E_NOTIMPL; }
    HRESULT GetClassInfo(BSTR*, BSTR*, BSTR*) override { return E_NOTIMPL; }
    HRESULT DrawSystem(SHORT, HDC, RECT*, SHORT) override { return E_NOTIMPL; }
    HRESULT GetSysInfo(SHORT, SHORT*, BSTR*, LONG*) override { return E_NOTIMPL; }
    HRESULT GetSysPages(SHORT, CAUUID*, SHORT*) override { return E_NOTIMPL; }
    HRESULT UpdateSystem(SHORT nSysID) override { return host_updates.push_back(nSysID), S_OK; }
    HRESULT GetHostUnknown(IUnknown**) override { return E_NOTIMPL; }
    HRESULT SetGraphelUnknown(IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetSysFormat(SHORT, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetSysFormat(SHORT, BSTR) override { return E_NOTIMPL; }
    HRESULT GetSysVisible(SHORT, LONG*) override { return E_NOTIMPL; }
    HRESULT SetSysVisible(SHORT, LONG) override { return E_NOTIMPL; }
    HRESULT NotifyChanged() override { return E_NOTIMPL; }
    HRESULT LoadPropertyStream(IStream*) override { return E_NOTIMPL; }
    HRESULT SavePropertyStream(IStream*, BOOL) override { return E_NOTIMPL; }

    bool is_form = true;
    bool passed_object = false;
    std::vector<ULONG> form_notices;
    std::vector<SHORT> host_updates;
};

class Refresh : public testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
    RegisteredTestPages registered;
    std::shared_ptr<platform::ui::RecordingUiService> recorder = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService ui{recorder};
};

// Edits the first page, presses Apply, then Cancel.
HRESULT apply_once(IUnknown* object, IUnknown* context, HWND owner = nullptr)
{
    when_shown([](QDialog* d) {
        live_test_pages()[0]->edit(u"適用");
        press(d, 6);
        press(d, IDCANCEL);
    });
    IUnknown* objects[] = {object};
    const CLSID pages[] = {CLSID_TestPageA};
    return stockpage::show_property_frame(owner, u"図形", 1, objects, 1, pages, context, nullptr, nullptr);
}

TEST_F(Refresh, ADrawObjectRebuildsAndTheFormDocumentHearsOfTheChange)
{
    auto draw = DrawObj::make();
    auto form = FormDocument::make();
    EXPECT_EQ(apply_once(draw->controlling_unknown(), form->controlling_unknown()), S_FALSE);
    EXPECT_EQ(draw->updates, 1);
    EXPECT_EQ(form->form_notices, std::vector<ULONG>{0xFFFFFFFFu});
    EXPECT_FALSE(form->passed_object);
    EXPECT_TRUE(form->host_updates.empty()) << "a form document is told once, through its own face";
}

TEST_F(Refresh, AHostDocumentWithoutTheFormFaceIsToldAllItsFieldsChanged)
{
    auto shape = TestShape::make();
    auto host = FormDocument::make();
    host->is_form = false;
    EXPECT_EQ(apply_once(shape->controlling_unknown(), host->controlling_unknown()), S_FALSE);
    EXPECT_TRUE(host->form_notices.empty());
    EXPECT_EQ(host->host_updates, std::vector<SHORT>{-1}) << "every field of the host may have changed";
}

TEST_F(Refresh, WithoutAnOwnerWindowTheActiveWindowOwnsTheFrame)
{
    HWND active = platform::ui::create_window(nullptr, RECT{0, 0, 200, 100}, WS_POPUP, {});
    ASSERT_TRUE(IsWindow(active));
    recorder->active = active;
    QWidget* parent = nullptr;
    when_shown([&](QDialog* d) {
        parent = d->parentWidget();
        press(d, IDCANCEL);
    });
    auto shape = TestShape::make();
    IUnknown* objects[] = {shape->controlling_unknown()};
    const CLSID pages[] = {CLSID_TestPageA};
    EXPECT_EQ(stockpage::show_property_frame(reinterpret_cast<HWND>(&recorder), u"図形", 1, objects, 1, pages, nullptr,
                                             nullptr, nullptr),
              S_FALSE);
    EXPECT_EQ(parent, active->widget());
    DestroyWindow(active);
}

}  // namespace
