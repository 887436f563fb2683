// The print-form view pane: creation and attachment with the printer service swap, the change
// sink and the selection test, the closing notice, tools and system fields, editing commands,
// formatting through the selection record, the graph insertion, showing, the wheel and the focus,
// and the pane without a control. The pane hosts the form library's control as the build
// registered it, showing forms and draw objects of the form library; the pane without a control,
// and the graph insertion without the graph or draw-object library, run on a copy of the build's
// registry store that lacks that class.
#include <platform/com/global.h>
#include <platform/com/guid.h>
#include <platform/registry/registry.h>
#include <platform/testing/temp_folder.h>
#include <platform/ui/clipboard.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QToolBar>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unistd.h>

#include "globals.h"
#include "tablon_faces.h"
#include "printer_service_support.h"
#include "tablon_view.h"
#include "tablon_view_strings.h"
#include "view_fixture.h"

using namespace veltax_test;
using platform::ComPtr;
namespace cmd = veltax::tablon_cmd;

namespace veltax_test {

// An install whose library left one class out: while it lives, the registry's machine store is a
// copy of the build's in which that class is not registered; everything else stays as installed.
class MachineStoreWithout {
public:
    explicit MachineStoreWithout(const CLSID& clsid)
        : saved_(platform::registry_machine_store_path()),
          copy_(folder_.path("machine.db"))
    {
        // The store's write-ahead log goes with it: another test program may hold it open.
        platform::registry_reset_for_tests();
        const auto overwrite = std::filesystem::copy_options::overwrite_existing;
        std::filesystem::copy_file(saved_, copy_, overwrite);
        std::error_code no_log;
        std::filesystem::copy_file(saved_ + "-wal", copy_.string() + "-wal", overwrite, no_log);
        setenv("VELTA_REGISTRY_MACHINE", copy_.c_str(), 1);
        platform::registry_reset_for_tests();
        const std::u16string key = u"CLSID\\" + platform::guid_to_u16string(clsid);
        EXPECT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, key.c_str()), ERROR_SUCCESS);
    }
    ~MachineStoreWithout()
    {
        setenv("VELTA_REGISTRY_MACHINE", saved_.c_str(), 1);
        platform::registry_reset_for_tests();
        std::error_code ignored;
        for (const char* part : {"", "-wal", "-shm"})
            std::filesystem::remove(copy_.string() + part, ignored);
    }
    MachineStoreWithout(const MachineStoreWithout&) = delete;
    MachineStoreWithout& operator=(const MachineStoreWithout&) = delete;

private:
    std::string saved_;
    platform::testing::TempFolder folder_{"veltax-store-without-class"};
    std::filesystem::path copy_;
};

}  // namespace veltax_test

class TablonPaneTest : public ViewHostTest {
protected:
    void SetUp() override
    {
        ViewHostTest::SetUp();
    }
    void TearDown() override
    {
        pane_.reset();
        forms_.clear();
        ViewHostTest::TearDown();
        veltax::thePrinterService = nullptr;
        // The installed store comes back once the program has ended.
        store_without_control_.reset();
    }
    // The program started as installed but for the form view control's class, which the
    // registry no longer knows.
    void ready_without_control()
    {
        store_without_control_.emplace(veltax::kTablonViewClass);
        ready(true);
    }
    // The program started (with the sample open when asked) with the print-form libraries as the
    // build registered them: the test's pane makes the form view control itself.
    void ready(bool open)
    {
        if (open)
            open_sample();
        else
            start();
    }
    // The pane's control.
    ITablonView& control()
    {
        ITablonView* made = pane().Control();
        EXPECT_NE(made, nullptr);
        return *made;
    }
    // A draw object of the form library: a box (kind 4) at its place, with text when asked.
    static ComPtr<IQDrawObj> draw_object(bool with_text = true, SHORT kind = 4)
    {
        ComPtr<IQDrawObj> made;
        EXPECT_EQ(CoCreateInstance(veltax::kQDrawObjClass, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj,
                                   made.put_void()),
                  S_OK);
        if (!made) return made;
        made->put_Type(kind);
        RECT at{100, 100, 600, 400};
        made->SetPosition(&at);
        made->put_WithFrame(1);
        made->put_WithFill(1);
        if (with_text) {
            made->put_WithText(1);
            FONTDESC desc{sizeof(FONTDESC), const_cast<LPOLESTR>(u"Noto Sans CJK JP"), {}, 400, 128, FALSE, FALSE, FALSE};
            desc.cySize.int64 = 9 * 10000;
            ComPtr<IFontDisp> font;
            OleCreateFontIndirect(&desc, IID_IFontDisp, font.put_void());
            made->put_TextFont(font.get());
        }
        return made;
    }
    // The control shows a form of the form library holding exactly `objects`, all of them
    // selected (an empty form: nothing selected). The form is kept until the test ends.
    void select_real(std::initializer_list<IQDrawObj*> objects) { select_in(pane(), objects); }
    // The same in the control of another pane (the main frame's own).
    void select_in(veltax::CTablonView& in, std::initializer_list<IQDrawObj*> objects)
    {
        ASSERT_NE(in.Control(), nullptr);
        ITablonView& view = *in.Control();
        ComPtr<ITablonDocument> form;
        ASSERT_EQ(CoCreateInstance(veltax::kTablonDocumentClass, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonDocument,
                                   form.put_void()),
                  S_OK);
        form->put_PaperWidth(2970);
        form->put_PaperHeight(2100);
        for (IQDrawObj* obj : objects) {
            obj->AddRef();  // the form takes a reference
            form->Add(obj);
        }
        ASSERT_EQ(view.Attach(form.get()), S_OK);
        view.put_CanEdit(1);
        // The pane follows the form's notices, as it does the project's.
        in.AdviseDocumentSink();
        view.SelectAll();
        forms_.push_back(form);
    }
    // An element added to the shown form after the selection was made: it stays unselected.
    void add_unselected(IQDrawObj* obj, SHORT at = -1)
    {
        obj->AddRef();  // the form takes a reference
        if (at < 0)
            forms_.back()->Add(obj);
        else
            forms_.back()->Insert(at, obj);
    }
    SHORT elements() const
    {
        SHORT n = 0;
        forms_.back()->GetElemCount(&n);
        return n;
    }
    SHORT index_of(IQDrawObj* obj) const
    {
        SHORT at = -1;
        forms_.back()->GetIndex(obj, &at);
        return at;
    }
    // The form-editing commands on the shown form's elements: for each, a state in which the
    // control refuses it, one in which it allows it, and what running it changed.
    struct EditCase {
        UINT id;
        std::function<void()> refused, allowed, done;
    };
    // `target`: the pane whose control shows the form (the test's or the main frame's own).
    std::vector<EditCase> edit_cases(veltax::CTablonView& target, IQDrawObj* a, IQDrawObj* b)
    {
        ITablonView* view = target.Control();
        const auto empty_clipboard = [] {
            ASSERT_TRUE(OpenClipboard(nullptr));
            EmptyClipboard();
            CloseClipboard();
        };
        const auto none = [this, &target] { select_in(target, {}); };
        const auto one = [this, &target, a] { select_in(target, {a}); };
        const auto one_of_two = [this, &target, a, b] {
            select_in(target, {a});
            add_unselected(b);
        };
        const auto last_of_two = [this, &target, a, b] {
            select_in(target, {a});
            add_unselected(b, 0);
        };
        // One step in the control's history: the first element made bold through the pane.
        const auto bolded = [&target, one, a] {
            one();
            a->put__fontBold(0);
            target.dispatch_own(cmd::kBold, platform::frame::CommandCode::command, nullptr);
        };
        const auto can_undo = [view] {
            LONG can = 0;
            view->get_CanUndo(&can);
            return can;
        };
        const auto position = [](IQDrawObj* obj) {
            RECT r{};
            obj->GetPosition(&r);
            return std::make_tuple(r.left, r.top, r.right, r.bottom);
        };
        const auto placed = std::make_shared<std::tuple<LONG, LONG, LONG, LONG>>();
        return {
            {cmd::kCopy, none, [=] { one(); empty_clipboard(); },
             [] { EXPECT_TRUE(IsClipboardFormatAvailable(veltax::g_cfTablon)); }},
            {cmd::kCut, none, one, [this] { EXPECT_EQ(elements(), 0); }},
            {cmd::kUndo, one, bolded, [=] { EXPECT_EQ(get(a, &IQDrawObj::get__fontBold), 0); }},
            {cmd::kRedo, one, [=] { bolded(); view->Undo(); }, [=] { EXPECT_EQ(can_undo(), 1); }},
            {cmd::kSelectAll, [=] { one_of_two(); view->put_CanEdit(0); }, one_of_two,
             [view] {
                 SHORT n = 0;
                 view->get_SelCount(&n);
                 EXPECT_EQ(n, 2);
             }},
            {cmd::kDelete, none, one, [this] { EXPECT_EQ(elements(), 0); }},
            {cmd::kNavigate, [=] { one(); a->put_WithURL(0); },
             [=] {
                 one();
                 a->put_WithURL(1);
                 platform::Bstr url(u"https://example.invalid/form");
                 a->put_URL(url.get());
             },
             {}},
            {cmd::kFitSize, [this, &target, b] { select_in(target, {b}); },
             [=] {
                 one();
                 platform::Bstr text(u"工程表の書式");
                 a->put_Text(text.get());
                 RECT wide{100, 100, 2000, 1500};
                 a->SetPosition(&wide);
                 *placed = position(a);
             },
             [=] { EXPECT_NE(position(a), *placed); }},
            {cmd::kMoveToFront, one, one_of_two, [=, this] { EXPECT_EQ(index_of(a), 1); }},
            {cmd::kMoveFront, one, one_of_two, [=, this] { EXPECT_EQ(index_of(a), 1); }},
            {cmd::kMoveBack, one_of_two, last_of_two, [=, this] { EXPECT_EQ(index_of(a), 0); }},
            {cmd::kMoveToBack, one_of_two, last_of_two, [=, this] { EXPECT_EQ(index_of(a), 0); }},
        };
    }
    template <typename T> static T get(IQDrawObj* obj, HRESULT (STDMETHODCALLTYPE IQDrawObj::*getter)(T*))
    {
        T value{};
        (obj->*getter)(&value);
        return value;
    }
    template <typename T> T read(HRESULT (STDMETHODCALLTYPE ITablonView::*get)(T*))
    {
        T value{};
        EXPECT_EQ((control().*get)(&value), S_OK);
        return value;
    }
    veltax::CTablonView& pane()
    {
        if (!pane_) {
            pane_ = std::make_unique<veltax::CTablonView>();
            EXPECT_TRUE(pane_->Create(frame_, u"form", 0xE952, platform::frame::DOCK_BOTTOM, {}, false));
            pane_->m_fnRefreshFormControls = [this] { ++refreshes_; };
            // Made hidden, the pane's control waits for its first need: the tests' is now.
            pane_->Control();
        }
        return *pane_;
    }
    void show_pane()
    {
        frame_->main_window()->showNormal();
        frame_->main_window()->resize(900, 700);
        pane().ShowPane(true);
        platform::ui::pump_messages();
    }
    // The update of a command through the pane's own handlers.
    platform::frame::CommandUI update(UINT id)
    {
        platform::frame::CommandUI ui(id);
        pane().dispatch_own(id, platform::frame::CommandCode::update, &ui);
        return ui;
    }
    bool enabled(UINT id)
    {
        const auto ui = update(id);
        return ui.enable_set() && ui.enabled();
    }
    int checked(UINT id) { return update(id).check(); }
    void run(UINT id) { pane().dispatch_own(id, platform::frame::CommandCode::command, nullptr); }

    // A command's update and its run through the main frame's routing.
    platform::frame::CommandUI frame_update(UINT id)
    {
        platform::frame::CommandUI ui(id);
        platform::frame::route_update(*frame_, ui);
        return ui;
    }
    bool frame_enabled(UINT id)
    {
        const auto ui = frame_update(id);
        return ui.enable_set() && ui.enabled();
    }
    void frame_run(UINT id) { frame_->OnCmdMsg(id, platform::frame::CommandCode::command, nullptr); }

    std::vector<ComPtr<ITablonDocument>> forms_;
    std::unique_ptr<veltax::CTablonView> pane_;
    int refreshes_ = 0;
    std::optional<MachineStoreWithout> store_without_control_;
};

// ---- creation and attachment ----

TEST_F(TablonPaneTest, CreationConfiguresTheControlThenAttachesItToTheOpenProjectWithItsPrinterService)
{
    ready(true);
    ASSERT_NE(project(), nullptr);
    veltax::thePrinterService = nullptr;
    ITablonView& view = control();
    EXPECT_EQ(GetDlgItem(pane().hwnd(), veltax::kTablonControlId), pane().m_wndTablonView.hwnd());

    // Attached: editing on.
    EXPECT_EQ(read(&ITablonView::get_CanEdit), 1);
    // The control shows the project's own form.
    ComPtr<IUnknown> shown;
    ASSERT_EQ(view.get_TablonDocument(shown.put()), S_OK);
    ComPtr<ITablonDocument> form;
    ASSERT_EQ(shown->QueryInterface(IID_ITablonDocument, form.put_void()), S_OK);
    ComPtr<ITablonDocument> project_form;
    ASSERT_EQ(project()->QueryInterface(IID_ITablonDocument, project_form.put_void()), S_OK);
    EXPECT_TRUE(platform::same_object(form.get(), project_form.get()));

    // The program-wide printer service is the control's, and every attach takes it again.
    ASSERT_NE(veltax::thePrinterService, nullptr);
    ComPtr<IUnknown> service;
    ASSERT_EQ(view.get_PrintService(service.put()), S_OK);
    EXPECT_TRUE(platform::same_object(veltax::thePrinterService.get(), service.get()));
    veltax::thePrinterService = veltax_test::make_printer_service();
    pane().AttachDocument();
    ComPtr<IUnknown> again;
    ASSERT_EQ(view.get_PrintService(again.put()), S_OK);
    EXPECT_TRUE(platform::same_object(veltax::thePrinterService.get(), again.get()));
}

// The frame's pane, hidden since the start, holds no control, toolbars or printer service while
// nothing needs them; updates of the form commands on the design tab behind pass it over. The
// printer service is a need: the control is made then, bound to the project opened meanwhile.
TEST_F(TablonPaneTest, AHiddenPaneMakesItsControlAtItsFirstNeedOnTheProjectOpenThen)
{
    start();
    veltax::CTablonView& form = frame_->m_wndFormView;
    ASSERT_FALSE(form.IsVisible());
    EXPECT_TRUE(form.ControlDue());
    EXPECT_EQ(form.m_pTablonView, nullptr);
    EXPECT_EQ(form.m_wndFormToolBar.hwnd(), nullptr);
    frame_->OnIdleUpdateCmdUI();
    for (UINT id : {cmd::kSelect, cmd::kCopy, cmd::kFontName, UINT(35014), UINT(35015)}) {
        SCOPED_TRACE(id);
        platform::frame::CommandUI ui(id);
        EXPECT_TRUE(frame_->OnCmdMsg(id, platform::frame::CommandCode::update, &ui));
        EXPECT_TRUE(ui.enable_set());
        EXPECT_FALSE(ui.enabled());
    }
    EXPECT_TRUE(form.ControlDue());

    open_sample();
    EXPECT_TRUE(form.ControlDue());
    EXPECT_EQ(veltax::thePrinterService, nullptr);
    ASSERT_NE(veltax::FormPrinterService(), nullptr);
    EXPECT_FALSE(form.ControlDue());
    ASSERT_NE(form.m_pTablonView, nullptr);
    EXPECT_TRUE(IsWindow(form.m_wndFormToolBar.hwnd()));
    ComPtr<IUnknown> shown;
    ASSERT_EQ(form.m_pTablonView->get_TablonDocument(shown.put()), S_OK);
    ComPtr<ITablonDocument> shown_form, project_form;
    ASSERT_EQ(shown->QueryInterface(IID_ITablonDocument, shown_form.put_void()), S_OK);
    ASSERT_EQ(project()->QueryInterface(IID_ITablonDocument, project_form.put_void()), S_OK);
    EXPECT_TRUE(platform::same_object(shown_form.get(), project_form.get()));
    ComPtr<IUnknown> service;
    ASSERT_EQ(form.m_pTablonView->get_PrintService(service.put()), S_OK);
    EXPECT_TRUE(platform::same_object(veltax::thePrinterService.get(), service.get()));

    // Made once: the design tab in front and its updates reach the same control.
    ITablonView* made = form.m_pTablonView;
    frame_->m_wndRibbonBar.SetActiveCategory(frame_->m_wndRibbonBar.GetCategory(3));
    frame_->OnIdleUpdateCmdUI();
    EXPECT_EQ(form.Control(), made);
}

// The design tab brought to the front shows the form's commands: the next idle update makes the
// hidden pane's control first, and the commands answer from it.
TEST_F(TablonPaneTest, TheDesignTabInFrontMakesTheHiddenPanesControlForItsCommands)
{
    open_sample();
    veltax::CTablonView& form = frame_->m_wndFormView;
    ASSERT_TRUE(form.ControlDue());
    frame_->m_wndRibbonBar.SetActiveCategory(frame_->m_wndRibbonBar.GetCategory(3));
    frame_->OnIdleUpdateCmdUI();
    EXPECT_FALSE(form.ControlDue());
    ASSERT_NE(form.m_pTablonView, nullptr);
    EXPECT_FALSE(form.IsVisible());
    platform::frame::CommandUI ui(cmd::kSelect);
    EXPECT_TRUE(frame_->OnCmdMsg(cmd::kSelect, platform::frame::CommandCode::update, &ui));
    EXPECT_TRUE(ui.enabled());
}

TEST_F(TablonPaneTest, WithoutAProjectNothingIsAttachedAndThePrinterServiceIsLetGo)
{
    ready(false);
    veltax::thePrinterService = veltax_test::make_printer_service();
    ASSERT_NE(veltax::thePrinterService, nullptr);
    // The pane's display: no grid, centre line, cursor position or margins, the sheets shown.
    EXPECT_EQ(read(&ITablonView::get_Grid), 0);
    EXPECT_EQ(read(&ITablonView::get_CenterLine), 0);
    EXPECT_EQ(read(&ITablonView::get_CursorPosition), 0);
    EXPECT_EQ(read(&ITablonView::get_PrinterOffset), 0);
    EXPECT_EQ(read(&ITablonView::get_MultiPaper), 1);
    ComPtr<IUnknown> shown;
    control().get_TablonDocument(shown.put());
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(veltax::thePrinterService, nullptr);
    EXPECT_EQ(pane().m_dwCookie, 0u);
    EXPECT_EQ(pane().AdviseDocumentSink(), S_FALSE);
}

TEST_F(TablonPaneTest, WithoutTheControlThePaneStandsEmptyAndEveryCommandIsDisabled)
{
    ready_without_control();
    // The frame's own pane as the program has it, and one made here.
    EXPECT_TRUE(IsWindow(frame_->m_wndFormView.hwnd()));
    EXPECT_EQ(frame_->m_wndFormView.m_pTablonView, nullptr);
    EXPECT_EQ(pane().m_pTablonView, nullptr);
    EXPECT_FALSE(IsWindow(pane().m_wndTablonView.hwnd()));
    pane().AttachDocument();
    for (UINT id : {cmd::kSelect, cmd::kSystemText, UINT(35030), UINT(35022), cmd::kCopy, cmd::kPaste, cmd::kUndo,
                    cmd::kEditLock, cmd::kGroup, cmd::kLayoutFirst, cmd::kGraph, cmd::kSample, cmd::kFrameColor,
                    cmd::kAlignFirst, cmd::kSystemTextMenu, cmd::kFontName, cmd::kBold, cmd::kFontColor}) {
        EXPECT_FALSE(enabled(id)) << id;
        run(id);
    }
    // The command bar asks the frame's pane: its form commands are off there too.
    for (UINT id : {cmd::kSelect, cmd::kCopy, cmd::kBold, UINT(35030)}) {
        const auto ui = frame_update(id);
        EXPECT_TRUE(ui.enable_set() && !ui.enabled()) << id;
    }
}

// ---- sink and selection ----

TEST_F(TablonPaneTest, NoticesRefreshTheFormControlsOnlyAfterTheSelectionChanged)
{
    ready(false);
    show_pane();
    auto a = draw_object(), b = draw_object(), c = draw_object();
    // The control selects both elements of its form and tells the form, which tells the pane.
    refreshes_ = 0;
    select_real({a.get(), b.get()});
    EXPECT_NE(pane().m_dwCookie, 0u);
    EXPECT_EQ(refreshes_, 1);
    // The same two elements: nothing to refresh, whatever the notice.
    for (DISPID id : {-12, -10, -1, 5})
        pane().m_xPropertyNotifySink.OnChanged(id);
    EXPECT_EQ(refreshes_, 1);
    select_real({a.get(), c.get()});
    EXPECT_EQ(refreshes_, 2);
    EXPECT_EQ(pane().m_MultiSel->count(), 2);
    // Other notices are not the pane's.
    EXPECT_EQ(pane().m_xPropertyNotifySink.OnChanged(7), S_FALSE);
    EXPECT_EQ(pane().m_xPropertyNotifySink.OnRequestEdit(1), S_FALSE);
}

TEST_F(TablonPaneTest, AfterTheClosingNoticeThePaneKeepsItsCommandsOffEvenWhenAProjectIsAttached)
{
    ready(true);
    auto a = draw_object();
    select_real({a.get()});
    ASSERT_NE(pane().m_dwCookie, 0u);
    ASSERT_TRUE(enabled(cmd::kCopy));
    pane().AttachDocument();
    ASSERT_NE(veltax::thePrinterService, nullptr);
    ASSERT_NE(pane().m_dwCookie, 0u);

    // The project's closing notice.
    pane().m_xPropertyNotifySink.OnChanged(-2);
    // The closed project's printer service goes with its control.
    EXPECT_EQ(veltax::thePrinterService, nullptr);
    EXPECT_EQ(pane().m_pTablonView, nullptr);
    EXPECT_EQ(pane().m_dwCookie, 0u);
    EXPECT_EQ(pane().m_MultiSel->view(), nullptr);

    pane().AttachDocument();
    EXPECT_EQ(pane().m_pTablonView, nullptr);
    EXPECT_EQ(veltax::thePrinterService, nullptr);
    EXPECT_FALSE(enabled(cmd::kCopy));
    EXPECT_FALSE(enabled(cmd::kSelect));
}

// ---- tools and system fields ----

TEST_F(TablonPaneTest, ToolsAndSystemFieldsWithTheirCheckMarks)
{
    ready(false);
    const auto tool = [this] { return read(&ITablonView::get_Tool); };
    const auto field = [this] { return read(&ITablonView::get__sysTool); };
    // No item is checked before the first choice.
    EXPECT_EQ(checked(35030), 0);
    EXPECT_EQ(checked(35022), 0);

    run(35001);
    EXPECT_EQ(tool(), 1);
    EXPECT_EQ(checked(35001), 1);
    EXPECT_EQ(checked(cmd::kSelect), 0);
    EXPECT_TRUE(enabled(cmd::kInputModeMenu));

    run(35030);
    EXPECT_EQ(tool(), 12);
    EXPECT_EQ(field(), 10);
    // The toolbar's system text button keeps the field code in force and the item's mark.
    run(cmd::kSystemText);
    EXPECT_EQ(tool(), 12);
    EXPECT_EQ(field(), 10);
    EXPECT_EQ(checked(cmd::kSystemText), 1);
    EXPECT_EQ(checked(35030), 1);
    EXPECT_EQ(checked(35028), 0);
    EXPECT_TRUE(enabled(cmd::kSystemTextMenu));

    run(35024);
    EXPECT_EQ(tool(), 13);
    EXPECT_EQ(field(), 17);
    EXPECT_EQ(checked(35024), 1);
    // The command bar's system date button: the select tool and no field, nothing remembered:
    // the menu's mark stays.
    run(cmd::kSystemDateMenu);
    EXPECT_EQ(tool(), 0);
    EXPECT_EQ(field(), 0);
    EXPECT_EQ(checked(35024), 1);
}

// ---- editing on the control ----

TEST_F(TablonPaneTest, EditingCommandsFollowTheControlsAnswers)
{
    ready(true);
    veltax::RegisterClipboardFormats();
    auto a = draw_object(), b = draw_object(false);
    for (const EditCase& c : edit_cases(pane(), a.get(), b.get())) {
        SCOPED_TRACE(c.id);
        c.refused();
        EXPECT_FALSE(enabled(c.id));
        c.allowed();
        EXPECT_TRUE(enabled(c.id));
        run(c.id);
        if (c.done) c.done();
    }

    // The edit lock is checked while editing is off and toggles it.
    select_real({a.get()});
    EXPECT_EQ(checked(cmd::kEditLock), 0);
    run(cmd::kEditLock);
    EXPECT_EQ(read(&ITablonView::get_CanEdit), 0);
    EXPECT_EQ(checked(cmd::kEditLock), 1);
    EXPECT_TRUE(enabled(cmd::kEditLock));
    EXPECT_FALSE(enabled(cmd::kGraph));
    run(cmd::kEditLock);
    EXPECT_EQ(read(&ITablonView::get_CanEdit), 1);
    EXPECT_TRUE(enabled(cmd::kGraph));

    // Group and ungroup share the control's text: two elements can be grouped, one cannot.
    select_real({a.get(), b.get()});
    EXPECT_TRUE(enabled(cmd::kGroup));
    EXPECT_EQ(update(cmd::kGroup).text().rfind(u"グループ化", 0), 0u);
    EXPECT_FALSE(enabled(cmd::kUngroup));
    select_real({a.get()});
    EXPECT_FALSE(enabled(cmd::kGroup));

    // Aligning needs two or more elements; it is one step of the control.
    EXPECT_FALSE(enabled(cmd::kLayoutFirst));
    select_real({a.get(), b.get()});
    RECT left{100, 100, 300, 200}, right{1000, 500, 1400, 700};
    a->SetPosition(&left);
    b->SetPosition(&right);
    EXPECT_TRUE(enabled(cmd::kLayoutLast));
    ASSERT_EQ(read(&ITablonView::get_CanUndo), 0);
    run(cmd::kLayoutFirst);
    RECT at_a{}, at_b{};
    a->GetPosition(&at_a);
    b->GetPosition(&at_b);
    EXPECT_EQ(at_a.left, at_b.left);
    EXPECT_EQ(read(&ITablonView::get_CanUndo), 1);
}

TEST_F(TablonPaneTest, PasteIsOnWheneverTheClipboardOffersFormElements)
{
    ready(false);
    veltax::RegisterClipboardFormats();
    const auto empty_clipboard = [] {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
    };
    auto a = draw_object();
    select_real({a.get()});
    empty_clipboard();
    EXPECT_FALSE(enabled(cmd::kPaste));
    // A picture: the control can paste it in a form of the user's choice.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    EXPECT_TRUE(enabled(cmd::kPaste));

    // The form's own elements, copied by the control: pasted into the form.
    empty_clipboard();
    run(cmd::kCopy);
    ASSERT_TRUE(IsClipboardFormatAvailable(veltax::g_cfTablon));
    EXPECT_TRUE(enabled(cmd::kPaste));
    run(cmd::kPaste);
    EXPECT_EQ(elements(), 2);
    empty_clipboard();
}

// ---- formatting ----

TEST_F(TablonPaneTest, FormattingChangesEverySelectedElementInOneStep)
{
    ready(false);
    auto a = draw_object(), b = draw_object();
    a->put__fontBold(1);  // a mixed selection: the first element's value decides
    ASSERT_EQ(get(a.get(), &IQDrawObj::get__fontBold), 1);

    select_real({a.get(), b.get()});
    ASSERT_EQ(read(&ITablonView::get_SelCount), 2);
    ASSERT_EQ(read(&ITablonView::get_CanUndo), 0);
    run(cmd::kBold);
    EXPECT_EQ(get(a.get(), &IQDrawObj::get__fontBold), 0);
    EXPECT_EQ(get(b.get(), &IQDrawObj::get__fontBold), 0);
    // Both elements changed in one step of the control: one undo gives both back, and there is
    // nothing before it.
    EXPECT_EQ(read(&ITablonView::get_CanUndo), 1);
    ASSERT_EQ(control().Undo(), S_OK);
    EXPECT_EQ(get(a.get(), &IQDrawObj::get__fontBold), 1);
    EXPECT_EQ(get(b.get(), &IQDrawObj::get__fontBold), 0);
    EXPECT_EQ(read(&ITablonView::get_CanUndo), 0);

    select_real({b.get()});
    run(cmd::kItalic);
    EXPECT_EQ(get(b.get(), &IQDrawObj::get__fontItalic), 1);
    EXPECT_EQ(get(a.get(), &IQDrawObj::get__fontItalic), 0);

    // Nothing selected: nothing happens, not even an undo step.
    select_real({});
    ASSERT_EQ(read(&ITablonView::get_CanUndo), 0);
    run(cmd::kUnderline);
    EXPECT_EQ(read(&ITablonView::get_CanUndo), 0);
    EXPECT_EQ(get(b.get(), &IQDrawObj::get__fontUnderline), 0);
}

TEST_F(TablonPaneTest, SampleStylesFrameColoursAndTheFontStep)
{
    ready(false);
    int gallery = -1;
    std::optional<OLE_COLOR> colour;
    pane().m_choices.gallery = [&](UINT) { return gallery; };
    pane().m_choices.color = [&](UINT) { return colour; };
    auto e = draw_object(false);
    select_real({e.get()});
    IQDrawObj* obj = e.get();

    // No choice on the command bar: nothing changes, not even an undo step.
    run(cmd::kSample);
    run(cmd::kFrameColor);
    EXPECT_EQ(read(&ITablonView::get_CanUndo), 0);

    // Style 14: no fill, a black frame, black text; the element gets text.
    obj->put_FrameColor(0x00FF00);
    obj->put_LineType(5);
    gallery = 14;
    run(cmd::kSample);
    EXPECT_EQ(get(obj, &IQDrawObj::get_WithFill), 0);
    EXPECT_EQ(get(obj, &IQDrawObj::get_WithFrame), 1);
    EXPECT_EQ(get(obj, &IQDrawObj::get_FrameColor), 0u);
    EXPECT_EQ(get(obj, &IQDrawObj::get_LineType), 0);
    EXPECT_EQ(get(obj, &IQDrawObj::get_WithText), 1);
    EXPECT_EQ(get(obj, &IQDrawObj::get_TextColor), 0u);
    EXPECT_EQ(get(obj, &IQDrawObj::get_HasFont), 1);

    // Style 7: black fill, the invisible frame line, white text.
    gallery = 7;
    run(cmd::kSample);
    EXPECT_EQ(get(obj, &IQDrawObj::get_WithFill), 1);
    EXPECT_EQ(get(obj, &IQDrawObj::get_BackColor), 0u);
    EXPECT_EQ(get(obj, &IQDrawObj::get_WithFrame), 1);
    EXPECT_EQ(get(obj, &IQDrawObj::get_LineType), 5);
    EXPECT_EQ(get(obj, &IQDrawObj::get_TextColor), 0xFFFFFFu);

    // A frame colour makes the invisible line a drawn one.
    colour = 0x0000FF;
    run(cmd::kFrameColor);
    EXPECT_EQ(get(obj, &IQDrawObj::get_FrameColor), 0x0000FFu);
    EXPECT_EQ(get(obj, &IQDrawObj::get_LineType), 0);

    gallery = 3;
    run(cmd::kFrameWidth);
    EXPECT_EQ(get(obj, &IQDrawObj::get_LineWidth), 5);
}

TEST_F(TablonPaneTest, TextPositionsAreCheckedByTheirCodeAndOffForObjectsAndPictures)
{
    ready(false);
    auto e = draw_object();
    // Nothing selected: the items are left as they are.
    EXPECT_FALSE(update(cmd::kAlignFirst).enable_set());
    select_real({e.get()});
    e->put_TextAlign(41);  // stored above 35: the centre-middle position
    EXPECT_EQ(checked(35171), 1);
    EXPECT_EQ(checked(35167), 0);
    EXPECT_TRUE(enabled(35171));

    run(35175);
    EXPECT_EQ(get(e.get(), &IQDrawObj::get_TextAlign), 10);

    // An embedded object has no text position; nor has an element without text.
    e->put_Type(11);
    EXPECT_FALSE(enabled(35171));
    e->put_Type(4);
    e->put_WithText(0);
    EXPECT_FALSE(enabled(35171));
}

TEST_F(TablonPaneTest, FrameCommandsNeedASelectedElementWithAFrame)
{
    ready(false);
    auto e = draw_object();
    EXPECT_FALSE(enabled(cmd::kFrameColor));
    select_real({e.get()});
    EXPECT_TRUE(enabled(cmd::kFrameColor));
    EXPECT_TRUE(enabled(cmd::kFillColor));
    e->put_WithFill(0);
    EXPECT_FALSE(enabled(cmd::kFillColor));
    e->put_WithFrame(0);
    EXPECT_FALSE(enabled(cmd::kFrameType));
}

// ---- graph insertion ----

TEST_F(TablonPaneTest, AGraphTakesTheScheduleAreaAsOneStepOfTheControl)
{
    ready(false);
    // The form's schedule: its system object 0.
    auto schedule = draw_object(false);
    schedule->put_System(1);
    schedule->put_SysID(0);
    RECT area{100, 200, 2800, 1900};
    schedule->SetPosition(&area);
    select_real({schedule.get()});
    ITablonDocument* form = forms_.back().get();
    control().ClearCommands();
    veltax::CTablonView::InsertGraph(form, &control());

    SHORT count = 0;
    form->GetElemCount(&count);
    ASSERT_EQ(count, 2);
    IUnknown* found = nullptr;  // lent by the form
    ASSERT_EQ(form->FindSysObject(1, &found), S_OK);
    ComPtr<IQDrawObj> added;
    ASSERT_EQ(found->QueryInterface(IID_IQDrawObj, added.put_void()), S_OK);
    EXPECT_EQ(get(added.get(), &IQDrawObj::get_Type), 10);
    EXPECT_EQ(get(added.get(), &IQDrawObj::get_WithFrame), 0);
    RECT at{};
    added->GetPosition(&at);
    EXPECT_EQ(at.left, 100);
    EXPECT_EQ(at.right, 2800);
    ComPtr<IUnknown> object;
    ASSERT_EQ(added->get_Object(object.put()), S_OK);
    ASSERT_NE(object, nullptr);
    ComPtr<IDispatch> graph;
    ASSERT_EQ(object->QueryInterface(veltax::kIidQGraph, graph.put_void()), S_OK);
    const auto property = [&](const char16_t* name) {
        DISPID id = 0;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        EXPECT_EQ(graph->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << QString::fromStdU16String(name).toStdString();
        DISPPARAMS none{};
        VARIANT value;
        VariantInit(&value);
        graph->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
        VariantChangeType(&value, &value, 0, VT_I4);
        return value.lVal;
    };
    EXPECT_NE(property(u"IsReferenceProj"), 0);
    EXPECT_NE(property(u"IsCalOffset"), 0);
    EXPECT_NE(property(u"IsLinkVelta"), 0);
    EXPECT_NE(property(u"IsLinkDateLine"), 0);
    EXPECT_NE(property(u"IsMapped"), 0);
    EXPECT_EQ(property(u"Background"), 0);
    EXPECT_EQ(property(u"IsShowDateLine"), 0);
    // The object was set inside one step of the control.
    EXPECT_EQ(read(&ITablonView::get_CanUndo), 1);
    EXPECT_TRUE(ui_->beeps.empty());
}

TEST_F(TablonPaneTest, AGraphThatCannotBeMadeBeepsAndLeavesTheEmptyObject)
{
    ready(false);
    select_real({});
    ITablonDocument* form = forms_.back().get();
    control().ClearCommands();
    SHORT count = -1;
    {
        // An install without the graph library: the draw object is added, empty.
        MachineStoreWithout no_graphs(veltax::kQGraphClass);
        veltax::CTablonView::InsertGraph(form, &control());
    }
    form->GetElemCount(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ui_->beeps.size(), 1u);
    EXPECT_EQ(read(&ITablonView::get_CanUndo), 0);
    {
        // Without draw objects nothing is added.
        MachineStoreWithout no_objects(veltax::kQDrawObjClass);
        veltax::CTablonView::InsertGraph(form, &control());
    }
    form->GetElemCount(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ui_->beeps.size(), 2u);
}

// ---- showing, layout, wheel, keyboard, focus ----

TEST_F(TablonPaneTest, APaneShownTooLowGrowsTo100AndKeepsItsWidth)
{
    ready(false);
    MoveWindow(pane().hwnd(), 0, 0, 300, 40, TRUE);
    control().put_IsDraw(0);
    pane().OnShowWindow(true);
    RECT r{};
    GetWindowRect(pane().hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 100);
    // The control draws while the pane is shown.
    EXPECT_EQ(read(&ITablonView::get_IsDraw), 1);
    pane().OnShowWindow(false);
    EXPECT_EQ(read(&ITablonView::get_IsDraw), 0);
}

TEST_F(TablonPaneTest, TheControlFillsThePaneBetweenTheToolbars)
{
    ready(false);
    MoveWindow(pane().hwnd(), 0, 0, 400, 300, TRUE);
    pane().OnSize(400, 300);
    const int top = pane().m_wndFormToolBar.CalcFixedHeight();
    const int bottom = pane().m_wndFormStatusBar.CalcFixedHeight();
    ASSERT_GT(top, 0);
    RECT r{};
    GetWindowRect(pane().m_wndTablonView.hwnd(), &r);
    POINT tl{r.left, r.top};
    ScreenToClient(pane().hwnd(), &tl);
    EXPECT_EQ(tl.x, -1);
    EXPECT_EQ(tl.y, top - 1);
    EXPECT_EQ(r.right - r.left, 402);
    EXPECT_EQ(r.bottom - r.top, 300 - top - bottom + 2);
}

TEST_F(TablonPaneTest, TheWheelGoesToTheControlAndKeysToItsAcceleratorsFirst)
{
    ready(false);
    select_real({});
    control().put_Full(0);
    control().put_Scale(100);
    const SHORT scale = read(&ITablonView::get_Scale);
    // Ctrl and the wheel turned up: the control zooms in by a step.
    SendMessage(pane().hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(120)), MAKELPARAM(10, 20));
    EXPECT_EQ(read(&ITablonView::get_Scale), scale + 10);

    MSG msg{};
    msg.hwnd = pane().hwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_DELETE;  // one of the control's keys
    EXPECT_TRUE(pane().PreTranslateMessage(&msg));
    msg.wParam = 'Q';
    EXPECT_FALSE(pane().PreTranslateMessage(&msg));
}

TEST_F(TablonPaneTest, TheFocusShowsTheFormatCategoryWhenAProjectIsOpen)
{
    ready(true);
    log_->categories.clear();
    SendMessage(pane().hwnd(), WM_SETFOCUS, 0, 0);
    ASSERT_FALSE(log_->categories.empty());
    EXPECT_EQ(log_->categories.back(), std::make_pair(1, -1));
    EXPECT_EQ(frame_->m_wndRibbonBar.GetActiveCategory(), frame_->m_wndRibbonBar.GetCategory(3));
}

// The program as installed: the frame's own pane hosts the registered form view control, and the
// form commands the frame gets reach that control, their checks read back from it.
TEST_F(TablonPaneTest, TheMainFrameHandsTheFormCommandsToItsPanesControl)
{
    open_sample();
    ITablonView* control = frame_->m_wndFormView.Control();
    ASSERT_NE(control, nullptr);
    const auto tool = [control] {
        SHORT t = -1, sys = -1;
        control->get_Tool(&t);
        control->get__sysTool(&sys);
        return std::make_pair(t, sys);
    };

    // The palette's tools, and a system text with its field code.
    EXPECT_TRUE(frame_enabled(35001));
    frame_run(35001);
    EXPECT_EQ(tool().first, 1);
    EXPECT_EQ(frame_update(35001).check(), 1);
    EXPECT_EQ(frame_update(cmd::kSelect).check(), 0);
    frame_run(35030);
    EXPECT_EQ(tool(), std::make_pair(SHORT(12), SHORT(10)));
    EXPECT_EQ(frame_update(35030).check(), 1);
    frame_run(cmd::kSelect);
    EXPECT_EQ(tool().first, 0);

    // The edit lock: the attached form takes edits until the lock, and again after it.
    LONG can_edit = -1;
    control->get_CanEdit(&can_edit);
    ASSERT_EQ(can_edit, 1);
    EXPECT_EQ(frame_update(cmd::kEditLock).check(), 0);
    frame_run(cmd::kEditLock);
    control->get_CanEdit(&can_edit);
    EXPECT_EQ(can_edit, 0);
    EXPECT_EQ(frame_update(cmd::kEditLock).check(), 1);
    EXPECT_FALSE(frame_enabled(cmd::kGraph));
    frame_run(cmd::kEditLock);
    control->get_CanEdit(&can_edit);
    EXPECT_EQ(can_edit, 1);

    // The zoom and the 35029 item are not form commands: the frame keeps them.
    EXPECT_FALSE(veltax::CTablonView::IsFormCommand(veltax::tablon_cmd::kZoomIn));
    EXPECT_FALSE(veltax::CTablonView::IsFormCommand(35029));
}

TEST_F(TablonPaneTest, EveryToolbarButtonShowsItsOwnPictureAtItsBarsSizeWithItsLabelAsTooltip)
{
    ready(false);
    struct Bar {
        platform::frame::ToolBar& bar;
        std::span<const veltax::tablon_text::TablonButton> buttons;
        int size;
    };
    const Bar bars[] = {{pane().m_wndFormToolBar, veltax::tablon_text::kToolButtons, 15},
                        {pane().m_wndFormStatusBar, veltax::tablon_text::kStatusButtons, 16}};
    std::vector<QImage> seen;
    for (const Bar& b : bars) {
        ASSERT_NE(b.bar.bar(), nullptr);
        for (const auto& button : b.buttons) {
            if (!button.id) continue;
            SCOPED_TRACE(button.id);
            QAction* action = b.bar.bar()->findChild<QAction*>(QString::number(button.id));
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->toolTip(), QString::fromStdU16String(button.text));
            const QIcon icon = action->icon();
            ASSERT_FALSE(icon.isNull());
            EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(b.size, b.size)});
            const QImage image = icon.pixmap(b.size, b.size).toImage().convertToFormat(QImage::Format_ARGB32);
            // Something is drawn, and no two buttons share a picture.
            bool drawn = false;
            for (int y = 0; y < image.height() && !drawn; ++y)
                for (int x = 0; x < image.width() && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) > 0;
            EXPECT_TRUE(drawn);
            EXPECT_EQ(std::count(seen.begin(), seen.end(), image), 0);
            seen.push_back(image);
        }
    }
    EXPECT_EQ(seen.size(), 22u);
}

// ---- the main frame's font and colour elements ----

TEST_F(TablonPaneTest, TheFramesFontAndColourElementsFollowTheSelectionThePaneReports)
{
    using platform::frame::ColorButtonElement;
    using platform::frame::ComboBoxElement;
    using platform::frame::CommandElement;
    start();
    veltax::CTablonView& form = frame_->m_wndFormView;
    ASSERT_NE(form.Control(), nullptr);
    frame_->main_window()->showNormal();
    frame_->main_window()->resize(900, 700);
    form.ShowPane(true);
    platform::ui::pump_messages();

    auto& bar = frame_->m_wndRibbonBar;
    auto* name = bar.FindByIDAs<ComboBoxElement>(cmd::kFontName);
    auto* size = bar.FindByIDAs<ComboBoxElement>(cmd::kFontSize);
    auto* fill = bar.FindByIDAs<ColorButtonElement>(cmd::kFillColor);
    auto* frame = bar.FindByIDAs<ColorButtonElement>(cmd::kFrameColor);
    CommandElement* bold = bar.FindByID(cmd::kBold);
    CommandElement* italic = bar.FindByID(cmd::kItalic);
    ASSERT_TRUE(name && size && fill && frame && bold && italic && bar.FindByID(cmd::kStrike));
    const auto state = [this](UINT id) {
        platform::frame::CommandUI ui(id);
        platform::frame::route_update(*frame_, ui);
        return std::make_pair(ui.enable_set() && ui.enabled(), ui.check());
    };
    const auto select_and_notify = [&](std::initializer_list<IQDrawObj*> objects) {
        select_in(form, objects);
        const HRESULT hr = form.m_xPropertyNotifySink.OnChanged(-1);
        // The program falls idle after the notice: the bar's handlers run.
        frame_->OnIdleUpdateCmdUI();
        return hr;
    };
    const auto set_font = [](IQDrawObj* obj, const char16_t* face, SHORT points) {
        platform::Bstr text(face);
        obj->put__fontName(text.get());
        obj->put__fontSize(points);
    };

    auto a = draw_object(), b = draw_object(), line = draw_object(false);
    set_font(a.get(), u"Serif", 12);
    a->put__fontBold(1);
    a->put_BackColor(0x00FF00);
    a->put_FrameColor(0x0000FF);
    set_font(b.get(), u"Sans", 12);

    ASSERT_EQ(select_and_notify({a.get()}), S_OK);
    EXPECT_EQ(name->GetEditText(), u"Serif");
    EXPECT_EQ(size->GetEditText(), u"12");
    EXPECT_EQ(bold->GetCheck(), 1);
    EXPECT_EQ(italic->GetCheck(), 0);
    EXPECT_EQ(fill->GetColor(), 0x00FF00u);
    EXPECT_EQ(frame->GetColor(), 0x0000FFu);
    EXPECT_EQ(state(cmd::kBold), std::make_pair(true, 1));
    EXPECT_EQ(state(cmd::kFontName).first, true);
    // The frame's check follows a style changed through the command bar.
    frame_->OnCmdMsg(cmd::kBold, platform::frame::CommandCode::command, nullptr);
    EXPECT_EQ(get(a.get(), &IQDrawObj::get__fontBold), 0);
    EXPECT_EQ(state(cmd::kBold), std::make_pair(true, 0));

    // Two elements: what they share is shown, what they do not is left empty.
    select_and_notify({a.get(), b.get()});
    EXPECT_EQ(name->GetEditText(), u"");
    EXPECT_EQ(size->GetEditText(), u"12");
    EXPECT_EQ(fill->GetColor(), static_cast<COLORREF>(-1));

    // An element without text or fill: no font and no fill colour.
    line->put_WithFill(0);
    line->put_FrameColor(0x123456);
    select_and_notify({line.get()});
    EXPECT_EQ(name->GetEditText(), u"");
    EXPECT_EQ(size->GetEditText(), u"");
    EXPECT_EQ(fill->GetColor(), static_cast<COLORREF>(-1));
    EXPECT_EQ(frame->GetColor(), 0x123456u);

    // Nothing selected: the font elements are cleared and off, the colour buttons off.
    select_and_notify({a.get()});
    select_and_notify({});
    EXPECT_EQ(name->GetEditText(), u"");
    EXPECT_EQ(size->GetEditText(), u"");
    EXPECT_FALSE(name->IsEnabled());
    EXPECT_EQ(bold->GetCheck(), 0);
    EXPECT_FALSE(bold->IsEnabled());
    for (UINT id : {cmd::kFontName, cmd::kFontSize, cmd::kBold, cmd::kStrike, cmd::kFillColor, cmd::kFrameColor})
        EXPECT_EQ(state(id), std::make_pair(false, 0)) << id;
    EXPECT_EQ(fill->GetColor(), 0x00FF00u) << "the colour buttons keep their colours";
}

// ---- the design tab's commands from the main frame ----

class DesignTabTest : public TablonPaneTest {
protected:
    // The program with the form control in the frame's own pane, the sample open, and the
    // keyboard focus in the network view.
    void ready_design()
    {
        open_sample();
        ASSERT_NE(frame_->m_wndFormView.Control(), nullptr);
        SetFocus(view_->hwnd());
    }
    // The design tab shown, and the program idle.
    void idle_on_design_tab()
    {
        frame_->m_wndRibbonBar.SetActiveCategory(frame_->m_wndRibbonBar.GetCategory(3));
        frame_->OnIdleUpdateCmdUI();
    }
};

TEST_F(DesignTabTest, EveryCommandOfTheTabReachesTheFormsControlWhileTheNetworkViewHasTheFocus)
{
    ready_design();
    veltax::CTablonView& form = frame_->m_wndFormView;
    ITablonView& control = *form.Control();
    const auto focus_in_network = [this] {
        const HWND focus = GetFocus();
        return (focus == view_->hwnd() || IsChild(view_->hwnd(), focus)) &&
               !IsChild(frame_->m_wndFormView.hwnd(), focus);
    };
    ASSERT_TRUE(focus_in_network());
    veltax::RegisterClipboardFormats();

    // The tab's editing commands, each as the pane's command of the same meaning.
    const std::map<UINT, UINT> tab_ids{{cmd::kCut, 35147},         {cmd::kCopy, 35148},      {cmd::kSelectAll, 35149},
                                       {cmd::kMoveToFront, 35051}, {cmd::kMoveFront, 32919}, {cmd::kMoveBack, 32918},
                                       {cmd::kMoveToBack, 32920},  {cmd::kNavigate, 32829},  {cmd::kDelete, 35052},
                                       {cmd::kFitSize, 32926}};
    auto a = draw_object(), b = draw_object(false);
    std::size_t tried = 0;
    for (const EditCase& c : edit_cases(form, a.get(), b.get())) {
        const auto id = tab_ids.find(c.id);
        if (id == tab_ids.end()) continue;
        SCOPED_TRACE(id->second);
        ++tried;
        c.refused();
        EXPECT_FALSE(frame_enabled(id->second));
        c.allowed();
        EXPECT_TRUE(frame_enabled(id->second));
        frame_run(id->second);
        if (c.done) c.done();
    }
    EXPECT_EQ(tried, tab_ids.size());
    EXPECT_TRUE(focus_in_network());

    // The palette chooses the control's drawing tool.
    const auto tool = [&control] {
        SHORT t = -1;
        control.get_Tool(&t);
        return t;
    };
    const std::pair<UINT, SHORT> tools[] = {{35000, 0}, {35001, 1},  {35002, 2}, {35003, 3}, {35004, 4}, {35005, 8},
                                            {35006, 9}, {35007, 10}, {35008, 5}, {35009, 6}, {35010, 7}, {35011, 11}};
    for (const auto& [id, expected] : tools) {
        frame_run(id);
        EXPECT_EQ(tool(), expected) << id;
    }
    // Passed on to the pane: a system text, a system date and the six alignments, each one step.
    frame_run(35030);
    EXPECT_EQ(tool(), 12);
    frame_run(35022);
    EXPECT_EQ(tool(), 13);
    for (UINT id = 35042; id <= 35047; ++id) {
        SCOPED_TRACE(id);
        select_in(form, {a.get(), b.get()});
        RECT left{100, 100, 300, 200}, right{1000, 500, 1400, 700};
        a->SetPosition(&left);
        b->SetPosition(&right);
        EXPECT_TRUE(frame_enabled(id));
        frame_run(id);
        LONG can_undo = 0;
        control.get_CanUndo(&can_undo);
        EXPECT_EQ(can_undo, 1);
    }

    // 編集 ロック is ticked only while the form refuses edits.
    control.put_CanEdit(1);
    EXPECT_EQ(frame_update(35048).check(), 0);
    frame_run(35048);
    LONG can_edit = -1;
    control.get_CanEdit(&can_edit);
    EXPECT_EQ(can_edit, 0);
    EXPECT_EQ(frame_update(35048).check(), 1);
    EXPECT_TRUE(frame_enabled(35048));

    // 配置 drops the order commands while an element is selected.
    select_in(form, {});
    EXPECT_FALSE(frame_enabled(veltax::tablon_cmd::kArrange));
    select_in(form, {a.get()});
    EXPECT_TRUE(frame_enabled(veltax::tablon_cmd::kArrange));
    auto* arrange = frame_->m_wndRibbonBar.FindByIDAs<platform::frame::MenuButtonElement>(veltax::tablon_cmd::kArrange);
    ASSERT_NE(arrange, nullptr);
    std::vector<UINT> dropped;
    for (const auto& child : arrange->children())
        dropped.push_back(child->GetID());
    EXPECT_EQ(dropped, (std::vector<UINT>{35051, 32919, 32918, 32920}));
}

TEST_F(DesignTabTest, AtIdleTheTabShowsWhatTheSelectedElementsShareAndLeavesUnchangedElementsAlone)
{
    using platform::frame::ComboBoxElement;
    using platform::frame::GalleryElement;
    ready_design();
    veltax::CTablonView& form = frame_->m_wndFormView;
    auto& bar = frame_->m_wndRibbonBar;
    auto* name = bar.FindByIDAs<ComboBoxElement>(cmd::kFontName);
    auto* size = bar.FindByIDAs<ComboBoxElement>(cmd::kFontSize);
    auto* widths = bar.FindByIDAs<GalleryElement>(cmd::kFrameWidth);
    auto* types = bar.FindByIDAs<GalleryElement>(cmd::kFrameType);
    ASSERT_TRUE(name && size && widths && types);

    // Two texts of one face in two sizes: the face is shown, the size is left empty.
    auto a = draw_object(), b = draw_object();
    platform::Bstr face(u"IPAGothic");
    a->put__fontName(face.get());
    b->put__fontName(face.get());
    a->put__fontSize(10);
    b->put__fontSize(14);
    for (IQDrawObj* obj : {a.get(), b.get()}) {
        obj->put_LineWidth(15);
        obj->put_LineType(2);
    }
    select_in(form, {a.get(), b.get()});
    idle_on_design_tab();
    EXPECT_EQ(name->GetEditText(), u"IPAGothic");
    EXPECT_EQ(size->GetCurSel(), -1);
    EXPECT_EQ(size->GetEditText(), u"");
    EXPECT_TRUE(frame_enabled(cmd::kFontName));
    // A width of 1.5 mm is the width list's eighth item; the line type its item.
    EXPECT_EQ(widths->GetSelectedItem(), 7);
    EXPECT_EQ(types->GetSelectedItem(), 2);

    // One text: its size. A width the list does not offer selects nothing.
    a->put_LineWidth(4);
    select_in(form, {a.get()});
    idle_on_design_tab();
    EXPECT_EQ(size->GetEditText(), u"10");
    EXPECT_EQ(widths->GetSelectedItem(), -1);

    // What the user is typing into the size list stays while the selection shows the same.
    auto* edit = static_cast<QComboBox*>(size->widget())->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("1"));
    idle_on_design_tab();
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    // Another size selected replaces it.
    a->put__fontSize(12);
    idle_on_design_tab();
    EXPECT_EQ(edit->text(), QStringLiteral("12"));

    // Nothing selected: the font commands are off, the lists empty.
    select_in(form, {});
    idle_on_design_tab();
    for (UINT id : {cmd::kFontName, cmd::kFontSize, cmd::kBold, cmd::kFontColor})
        EXPECT_FALSE(frame_enabled(id)) << id;
    EXPECT_EQ(name->GetEditText(), u"");
    EXPECT_EQ(widths->GetSelectedItem(), -1);
    EXPECT_EQ(types->GetSelectedItem(), -1);
}
