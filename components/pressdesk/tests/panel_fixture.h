#pragma once
// The print panel hosted offscreen in a window of its own, over stand-ins for the project (its
// sheet geometry, system fields, time scale, undo engine and print ranges), its print form and
// the print-form view with its printer service. The stand-ins keep what they are told and log
// it in order; the printers come from a scripted print system.
#include <platform/com.h>
#include <platform/com/connection.h>
#include <platform/com/memory.h>
#include <platform/print/testing/scripted_driver.h>
#include <platform/ui.h>
#include <platform/ui/control.h>
#include <platform/ui/control_site.h>
#include <platform/ui/service.h>

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>
#include <schedra/not_implemented_faces.h>
#include <string>
#include <vector>

#include <common/testing/face_stubs.h>
#include "print_ctrl.h"

namespace pressdesk_test {

using platform::ComPtr;
using namespace pressdesk;

inline std::vector<std::string> g_log;

inline std::string narrow(std::u16string_view s)
{
    return QString::fromStdU16String(std::u16string(s)).toStdString();
}

class FakeRange final : public platform::ComObject<FakeRange, face_stubs::PrintRangeStub> {
public:
    std::u16string name;
    LONG start = 0, end = 0;
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* v) override { return *v = platform::bstr_from(name), S_OK; }
    HRESULT STDMETHODCALLTYPE get_StartID(LONG* v) override { return *v = start, S_OK; }
    HRESULT STDMETHODCALLTYPE get_EndID(LONG* v) override { return *v = end, S_OK; }
};

class FakeRanges final : public platform::ComObject<FakeRanges, face_stubs::PrintRangesStub> {
public:
    std::vector<ComPtr<FakeRange>> list;
    HRESULT STDMETHODCALLTYPE get_Count(SHORT* v) override { return *v = static_cast<SHORT>(list.size()), S_OK; }
    HRESULT STDMETHODCALLTYPE Item(SHORT i, IDispatch** out) override
    {
        if (i < 0 || static_cast<std::size_t>(i) >= list.size()) return E_INVALIDARG;
        return list[static_cast<std::size_t>(i)]->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    }
};

class FakeSchedule final : public platform::ComObject<FakeSchedule, face_stubs::TablonDrawStub> {
public:
    RECT position{100, 100, 1300, 1900};
    HRESULT STDMETHODCALLTYPE GetPosition(RECT* r) override { return *r = position, S_OK; }
    HRESULT STDMETHODCALLTYPE SetPosition(RECT* r) override
    {
        position = *r;
        g_log.push_back("SetPosition " + std::to_string(r->left) + "," + std::to_string(r->right));
        return S_OK;
    }
};

class FakeForm final : public platform::ComObject<FakeForm, face_stubs::TablonFormStub> {
public:
    LONG width = 2970, height = 2100;
    ComPtr<FakeSchedule> schedule = FakeSchedule::make();
    HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG* v) override { return *v = width, S_OK; }
    HRESULT STDMETHODCALLTYPE get_PaperHeight(LONG* v) override { return *v = height, S_OK; }
    HRESULT STDMETHODCALLTYPE SetAspect(LONG cx, LONG cy, LONG fonts) override
    {
        g_log.push_back("SetAspect " + std::to_string(cx) + "," + std::to_string(cy) + "," + std::to_string(fonts));
        width = cx;
        height = cy;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindSysObject(SHORT id, IUnknown** out) override
    {
        // Lent, as the form lends it: without a reference for the caller.
        *out = nullptr;
        if (id != 0 || !schedule) return S_FALSE;
        *out = static_cast<IQDrawObj*>(schedule.get());
        return S_OK;
    }
};

// The project: an item field of 200 on a schedule 1200 wide leaves 1000 for the time units.
class FakeProject final
    : public platform::ComObject<FakeProject, platform::DispatchImpl<FakeProject, schedra::PlanworkNotImpl<IPlanwork>>,
                                 schedra::QSheetDCNotImpl<IQSheetDC>, face_stubs::TablonSysObjStub,
                                 face_stubs::QTimeScaleStub, face_stubs::QCmdProcStub,
                                 platform::ConnectionPointContainerImpl<FakeProject>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IPlanwork*) { return {}; }
    std::span<platform::ConnectionPoint* const> connection_points() { return {&point_ptr, 1}; }

    platform::ConnectionPoint point{this, IID_IPropertyNotifySink};
    platform::ConnectionPoint* point_ptr = &point;

    SHORT page_set_mode = 1, view_mode = 0, current_page = 2, pages = 3, time_unit = 0, time_scale = 1;
    LONG unit_per_page = 10, item_field = 200, min_width = 30, screen_columns = 40, print_columns = 25;
    std::u16string name = u"駅前ビル新築工事";
    ComPtr<FakeForm> form = FakeForm::make();
    ComPtr<FakeRanges> ranges = FakeRanges::make();
    ComPtr<IUnknown> current_range;
    bool sheet_page = true;

    // IPlanwork
    HRESULT STDMETHODCALLTYPE RequestNotify(IUnknown* sender, LONG id) override
    {
        g_log.push_back(std::string("RequestNotify ") + (sender ? "panel " : "null ") + std::to_string(id));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Name(BSTR* v) override { return *v = platform::bstr_from(name), S_OK; }
    HRESULT STDMETHODCALLTYPE get_Form(IUnknown** v) override { return form.query<IUnknown>().copy_to(v); }
    HRESULT STDMETHODCALLTYPE get_PrintRanges(IUnknown** v) override { return ranges.query<IUnknown>().copy_to(v); }
    HRESULT STDMETHODCALLTYPE get_CurrentRange(IUnknown** v) override { return current_range.copy_to(v); }
    HRESULT STDMETHODCALLTYPE put_CurrentRange(IUnknown* v) override
    {
        current_range = ComPtr<IUnknown>(v);
        g_log.push_back("CurrentRange");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_ViewMode(SHORT* v) override { return *v = view_mode, S_OK; }
    HRESULT STDMETHODCALLTYPE get_PageSetMode(SHORT* v) override { return *v = page_set_mode, S_OK; }
    HRESULT STDMETHODCALLTYPE put_PageSetMode(SHORT v) override
    {
        page_set_mode = v;
        g_log.push_back("PageSetMode " + std::to_string(v));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ShowProperty(HWND, SHORT mode) override
    {
        g_log.push_back("ShowProperty " + std::to_string(mode));
        return S_OK;
    }

    // IQSheetDC
    HRESULT STDMETHODCALLTYPE get_UnitPerPage(LONG* v) override { return *v = unit_per_page, S_OK; }
    HRESULT STDMETHODCALLTYPE put_UnitPerPage(LONG v) override
    {
        unit_per_page = v;
        g_log.push_back("UnitPerPage " + std::to_string(v));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_rawItemFieldWidth(LONG* v) override { return *v = item_field, S_OK; }
    HRESULT STDMETHODCALLTYPE get_MinColumnUnitWidth(LONG, LONG* v) override { return *v = min_width, S_OK; }
    HRESULT STDMETHODCALLTYPE get_Columns(LONG print, LONG* v) override
    {
        return *v = print ? print_columns : screen_columns, S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_CurrentPage(SHORT* v) override
    {
        if (!sheet_page) return E_FAIL;
        return *v = current_page, S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_CurrentPage(SHORT v) override
    {
        current_page = v;
        g_log.push_back("CurrentPage " + std::to_string(v));
        return S_OK;
    }

    // IQSysObj
    HRESULT STDMETHODCALLTYPE GetPageCount(SHORT* v) override { return *v = pages, S_OK; }

    // IQTimeScale
    HRESULT STDMETHODCALLTYPE get_TimeUnit(SHORT* v) override { return *v = time_unit, S_OK; }
    HRESULT STDMETHODCALLTYPE get_TimeScale(SHORT* v) override { return *v = time_scale, S_OK; }
    using schedra::PlanworkNotImpl<IPlanwork>::get_TimeScale;

    // IQCmdProc
    HRESULT STDMETHODCALLTYPE SetSemapho(LONG v) override
    {
        g_log.push_back("SetSemapho " + std::to_string(v));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Commit() override
    {
        g_log.push_back("Commit");
        return S_OK;
    }

    // Tells the advised views.
    void notify(DISPID id) { platform::fire_on_changed(point, id); }
};

class FakeService final : public platform::ComObject<FakeService, face_stubs::SpooleryServiceStub> {
public:
    HRESULT STDMETHODCALLTYPE SelectPrinter(BSTR driver, BSTR device, BSTR port) override
    {
        g_log.push_back("SelectPrinter " + narrow(platform::bstr_view(driver)) + "|" +
                        narrow(platform::bstr_view(device)) + "|" + narrow(platform::bstr_view(port)));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DoPreparePrintingSimple(LONG cx, LONG cy, LONG multi) override
    {
        g_log.push_back("DoPreparePrintingSimple " + std::to_string(cx) + "," + std::to_string(cy) + "," +
                        std::to_string(multi));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DoAdvancedPrintSetup(HWND, LONG multi, SIZE paper) override
    {
        g_log.push_back("DoAdvancedPrintSetup " + std::to_string(multi) + "," + std::to_string(paper.cx) + "," +
                        std::to_string(paper.cy));
        return S_OK;
    }
};

class FakeView final : public platform::ComObject<FakeView, face_stubs::TablonViewStub, IPropertyNotifySink> {
public:
    LONG multi = 0, is_draw = 0;
    HRESULT print_answer = S_OK;
    ComPtr<FakeService> service = FakeService::make();

    HRESULT STDMETHODCALLTYPE get_MultiPaper(LONG* v) override { return *v = multi, S_OK; }
    HRESULT STDMETHODCALLTYPE put_MultiPaper(LONG v) override
    {
        multi = v;
        g_log.push_back("MultiPaper " + std::to_string(v));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_PaperWidth(LONG* v) override { return *v = 2970, S_OK; }
    HRESULT STDMETHODCALLTYPE get_PaperHeight(LONG* v) override { return *v = 2100, S_OK; }
    HRESULT STDMETHODCALLTYPE get_PrintService(IUnknown** v) override { return service.query<IUnknown>().copy_to(v); }
    HRESULT STDMETHODCALLTYPE get_IsDraw(LONG* v) override { return *v = is_draw, S_OK; }
    HRESULT STDMETHODCALLTYPE put_IsDraw(LONG v) override { return is_draw = v, S_OK; }
    HRESULT STDMETHODCALLTYPE DoPrintEx(BSTR app, BSTR doc, BSTR device, BSTR port, SHORT from, SHORT to,
                                        SHORT copies) override
    {
        g_log.push_back("DoPrintEx " + narrow(platform::bstr_view(app)) + "|" + narrow(platform::bstr_view(doc)) + "|" +
                        narrow(platform::bstr_view(device)) + "|" + narrow(platform::bstr_view(port)) + "|" +
                        std::to_string(from) + "-" + std::to_string(to) + "x" + std::to_string(copies) + " drawing " +
                        std::to_string(is_draw));
        return print_answer;
    }
    HRESULT STDMETHODCALLTYPE OnChanged(DISPID id) override
    {
        g_log.push_back("view OnChanged " + std::to_string(id));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }
};

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        printers_.driver->with_pdf_printer = false;
        printers_.driver->list = {print_test::a4_printer(u"Office", true), print_test::a4_printer(u"Plotter", false)};
        printers_.driver->list[1].port = u"ipp://127.0.0.1/printers/plotter";
        auto factory = platform::ClassFactory::make(&platform::create_class_instance<CVeltaXPrintCtrl>);
        ASSERT_EQ(CoRegisterClassObject(CLSID_VeltaXPrintCtrl, factory.get(), CLSCTX_INPROC_SERVER, 1, &cookie_), S_OK);
        host_ = platform::ui::create_window(nullptr, RECT{0, 0, 320, 620}, WS_POPUP | WS_VISIBLE, {});
        ASSERT_TRUE(host_);
        ASSERT_EQ(site_.CreateControl(CLSID_VeltaXPrintCtrl, u"PrintControl", WS_CHILD | WS_VISIBLE,
                                      RECT{0, 0, 300, 600}, host_, 1),
                  S_OK);
        panel_ = site_.control<IVeltaXPrintCtrl>();
        ASSERT_TRUE(panel_);
        platform::ui::pump_messages();
        ASSERT_TRUE(impl()->panel());
    }
    void TearDown() override
    {
        if (panel_) panel_->Detach();
        panel_.reset();
        site_.DestroyWindow();
        if (host_) DestroyWindow(host_);
        CoRevokeClassObject(cookie_);
        CoUninitialize();
    }

    CVeltaXPrintCtrl* impl() const { return static_cast<CVeltaXPrintCtrl*>(panel_.get()); }
    PanelDialog& dialog() const { return *impl()->panel(); }
    HWND item(int id) const { return dialog().GetDlgItem(id); }
    std::string text(int id) const { return narrow(dialog().GetDlgItemText(id)); }
    bool enabled(int id) const { return IsWindowEnabled(item(id)); }
    bool checked(int id) const { return dialog().IsDlgButtonChecked(id) == BST_CHECKED; }

    // Attaches the project and the view, then forgets what that logged.
    void attach()
    {
        ASSERT_EQ(panel_->SetTablonView(view.query<IUnknown>().get()), S_OK);
        ASSERT_EQ(panel_->Attach(project.query<IUnknown>().get()), S_OK);
        g_log.clear();
    }
    // The user's click on a button, a radio or a check box.
    void click(int id)
    {
        if (id >= kAllPagesRadio && id <= kOnePageRadio) dialog().CheckDlgButton(id, BST_CHECKED);
        SendMessage(dialog().hwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item(id)));
    }
    void type(int id, std::u16string_view value) { dialog().SetDlgItemText(id, value); }
    void choose(int id, int index)
    {
        dialog().SendDlgItemMessage(id, CB_SETCURSEL, static_cast<WPARAM>(index));
        SendMessage(dialog().hwnd(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(item(id)));
    }
    std::vector<std::string> combo_texts(int id) const
    {
        std::vector<std::string> out;
        const auto n = dialog().SendDlgItemMessage(id, CB_GETCOUNT);
        for (int i = 0; i < n; ++i) {
            char16_t buffer[128]{};
            dialog().SendDlgItemMessage(id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            out.push_back(narrow(buffer));
        }
        return out;
    }
    std::vector<std::string> boxes() const
    {
        std::vector<std::string> out;
        for (const auto& b : ui_->boxes)
            out.push_back(narrow(b.text));
        return out;
    }

    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_ui_{ui_};
    print_test::DriverGuard printers_;
    DWORD cookie_ = 0;
    HWND host_ = nullptr;
    platform::ui::ControlWindow site_;
    ComPtr<IVeltaXPrintCtrl> panel_;
    ComPtr<FakeProject> project = FakeProject::make();
    ComPtr<FakeView> view = FakeView::make();
};

}  // namespace pressdesk_test
