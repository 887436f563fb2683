// After a page applied, the frame tells the edited draw object to rebuild its cache and the
// context document that its objects changed; and a frame without an owner window is owned by
// the active window.
#include <gtest/gtest.h>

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
PLATFORM_INTERFACE(ITestHostDocument, IUnknown, "ADDF1EA3-5692-11D3-A7A2-00104B115836")
{
    virtual HRESULT M1() = 0;
    virtual HRESULT M2() = 0;
    virtual HRESULT M3() = 0;
    virtual HRESULT M4() = 0;
    virtual HRESULT M5() = 0;
    virtual HRESULT M6() = 0;
    virtual HRESULT M7() = 0;
    virtual HRESULT M8() = 0;
    virtual HRESULT M9() = 0;
    virtual HRESULT M10() = 0;
    virtual HRESULT M11() = 0;
    virtual HRESULT M12() = 0;
    virtual HRESULT RequestRedraw() = 0;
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
                                                ITestHostDocument> {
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
    HRESULT M1() override { return E_NOTIMPL; }
    HRESULT M2() override { return E_NOTIMPL; }
    HRESULT M3() override { return E_NOTIMPL; }
    HRESULT M4() override { return E_NOTIMPL; }
    HRESULT M5() override { return E_NOTIMPL; }
    HRESULT M6() override { return E_NOTIMPL; }
    HRESULT M7() override { return E_NOTIMPL; }
    HRESULT M8() override { return E_NOTIMPL; }
    HRESULT M9() override { return E_NOTIMPL; }
    HRESULT M10() override { return E_NOTIMPL; }
    HRESULT M11() override { return E_NOTIMPL; }
    HRESULT M12() override { return E_NOTIMPL; }
    HRESULT RequestRedraw() override { return ++host_redraws, S_OK; }

    bool is_form = true;
    bool passed_object = false;
    std::vector<ULONG> form_notices;
    int host_redraws = 0;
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
    EXPECT_EQ(form->host_redraws, 0) << "a form document is told once, through its own face";
}

TEST_F(Refresh, AHostDocumentWithoutTheFormFaceIsAskedToRedraw)
{
    auto shape = TestShape::make();
    auto host = FormDocument::make();
    host->is_form = false;
    EXPECT_EQ(apply_once(shape->controlling_unknown(), host->controlling_unknown()), S_FALSE);
    EXPECT_TRUE(host->form_notices.empty());
    EXPECT_EQ(host->host_redraws, 1);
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
