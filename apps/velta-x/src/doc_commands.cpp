// The document's whole-project commands and the print-form view's display switches (see
// doc_commands.h).
#include "doc_commands.h"

#include <chronoruler/iqtimescale.h>
#include <common/json_face.h>
#include <common/json_helpers.h>
#include <common/text_convert.h>
#include <platform/com/memory.h>
#include <platform/frame/app.h>
#include <platform/frame/command.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/view.h>
#include <platform/storage/font.h>
#include <platform/text/format.h>
#include <platform/ui/service.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <rostelstore/irostel.h>
#include <schedra/schedra.h>

#include <presetta/ispooleryservice.h>

#include <nlohmann/json.hpp>

#include "doc_undo_step.h"
#include "globals.h"
#include "main_frame.h"
#include "small_dialogs.h"
#include "tablon_faces.h"
#include "velta_doc.h"
#include "velta_doc_env.h"
#include "velta_view_panes.h"

namespace veltax {

namespace {

using platform::ComPtr;
using platform::frame::CommandUI;

// Handles the document's menu commands that act on the whole project or on the print-form control,
// and sets when they are enabled and checked. CVeltaXDoc::add_project_commands registers them as
// lambdas that look up the project when they run, ask it to do the work through its COM
// interfaces, and then notify the views where needed. The main frame is reached through a
// replaceable source function, which hands out a short-lived access object for one command at a
// time. Several project edits open a DocUndoStep before their first change. The small dc_ helpers
// turn missing objects into null, 0 or empty text, so handlers and update rules can test results
// instead of error codes.
constexpr char16_t kDcNeedStartNode[] = u"開始結合点を設定してください";
constexpr char16_t kDcCriticalFailed[] = u"クリティカルパス検出に失敗しました<%s>";
// Filled by CriticalPathText with the scaled need, the scaled work, their difference and the unit.
// A need of 40 and a work of 50 in days reads クリティカル(40) 実働(50) フロート(10) [日間]. The last number is
// signed because the work can be less than the need.
constexpr char16_t kDcCriticalText[] = u"クリティカル(%lu) 実働(%lu) フロート(%ld) [%s]";
constexpr char16_t kDcUnitDays[] = u"日間";
constexpr char16_t kDcUnitHours[] = u"時間";
constexpr char16_t kDcUnitMinutes[] = u"分間";
constexpr char16_t kDcAskOptimizeCritical[] = u"最初に最短工程を計算しますか？";
constexpr char16_t kDcAskShowProgressLine[] = u"進捗線を表示しますか";
constexpr char16_t kDcHappyRemoved[] = u"ハッピーマンデーが休日から削除されました";
constexpr char16_t kDcHappyRemoveFailed[] = u"ハッピーマンデーの除去に失敗しました";
constexpr char16_t kDcHappyAdded[] = u"ハッピーマンデーが休日に追加されました";
constexpr char16_t kDcHappyApplyFailed[] = u"ハッピーマンデーの適用に失敗しました";

// Asks an object for another of its interfaces. A null object and an object that does not answer
// both give a null pointer, so callers check only the result. The returned ComPtr holds its own
// reference, which lets calls be nested on temporaries.
template <typename I> ComPtr<I> dc_face(IUnknown* object)
{
    ComPtr<I> out;
    if (object) object->QueryInterface(uuidof<I>(), out.put_void());
    return out;
}

ComPtr<IUnknown> dc_current_layer(IPlanwork* project)
{
    ComPtr<IUnknown> layer;
    if (project) project->get_CurrentLayer(layer.put());
    return layer;
}

// Null while no application runs, before the main window exists, or when the main window is of
// another class.
CMainFrame* dc_main_frame()
{
    platform::frame::Application* app = platform::frame::Application::current();
    return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

HWND dc_main_window()
{
    platform::frame::Application* app = platform::frame::Application::current();
    return app && app->m_pMainWnd ? app->m_pMainWnd->hwnd() : nullptr;
}

// The source sits in a function-local static, so it is set up on first use whatever the order of
// static initialisation. It is returned by reference because SetDocFrameSource replaces it in
// place.
DocFrameSource& dc_frame_source()
{
    static DocFrameSource source = MakeMainFrameAccess;
    return source;
}

// Asks the source anew for each use, so nothing here keeps a main frame pointer between commands.
// The result can be null, and callers test it before use.
std::unique_ptr<DocFrame> dc_frame()
{
    return dc_frame_source()(dc_main_frame());
}

// The property pane follows a layer command to its layer category.
void dc_show_layer_properties()
{
    if (auto frame = dc_frame()) frame->ShowPropertyCategory(doc_cmd::kPropertyCategoryLayer, -1);
}

// The main frame's panes, reached through the panes the network view host uses.
class DcMainFrameAccess final : public DocFrame {
public:
    // The frame is borrowed and not checked again here; MakeMainFrameAccess creates this object
    // only for a non-null frame.
    explicit DcMainFrameAccess(CMainFrame* frame) : frame_(frame) {}
    void ShowPropertyCategory(int category, int index) override
    {
        // The category changes only while the property pane is already showing, so a layer command
        // does not bring up a pane the user has closed.
        if (auto panes = PanesOf(frame_); panes && panes->PropertyPaneShown())
            panes->ShowPropertyCategory(category, index);
    }
    ITablonView* FormControl() override { return frame_->m_wndFormView.Control(); }
    void SetZoom(int percent) override { frame_->SetZoom(percent); }

private:
    CMainFrame* frame_;
};

// One of the print-form control's display flags, and its switch.
struct DcFormFlag {
    // The command, the getter and the setter stay together as member pointers, so one table drives
    // both the toggle handlers and the update rules. A row added to the table gets both.
    UINT id;
    HRESULT (STDMETHODCALLTYPE ITablonView::*get)(LONG*);
    HRESULT (STDMETHODCALLTYPE ITablonView::*put)(LONG);
};
constexpr DcFormFlag kDcFormFlags[] = {
    {doc_cmd::kFormFull, &ITablonView::get_Full, &ITablonView::put_Full},
    {doc_cmd::kFormGrid, &ITablonView::get_Grid, &ITablonView::put_Grid},
    {doc_cmd::kFormMargin, &ITablonView::get_PrinterOffset, &ITablonView::put_PrinterOffset},
    {doc_cmd::kFormCenterLine, &ITablonView::get_CenterLine, &ITablonView::put_CenterLine},
    {doc_cmd::kFormMultiPaper, &ITablonView::get_MultiPaper, &ITablonView::put_MultiPaper},
};

// The view must not be null, unlike the project passed to dc_flag. The value starts at 0, so a
// getter that writes nothing reads as off.
LONG dc_form_flag(ITablonView* view, HRESULT (STDMETHODCALLTYPE ITablonView::*get)(LONG*))
{
    LONG v = 0;
    (view->*get)(&v);
    return v;
}

// The control's scale in percent (0 when it gives none).
int dc_form_scale(ITablonView* view)
{
    SHORT scale = 0;
    view->get_Scale(&scale);
    return scale;
}

// Whether the program's printer service can print now.
bool dc_printer_can_print()
{
    // A missing printer service, or one without this interface, counts as unable to print.
    auto service = dc_face<ISpooleryService>(thePrinterService.get());
    LONG can = 0;
    if (service) service->get_CanPrint(&can);
    return can != 0;
}

platform::frame::View* dc_active_view()
{
    platform::frame::Application* app = platform::frame::Application::current();
    return app && app->m_pMainWnd ? app->m_pMainWnd->GetActiveView() : nullptr;
}

// Reads one on/off property of the project through a member pointer. A null project reads as 0,
// which lets update rules compute a check mark without testing the project first.
LONG dc_flag(IPlanwork* p, HRESULT (STDMETHODCALLTYPE IPlanwork::*get)(LONG*))
{
    LONG v = 0;
    if (p) (p->*get)(&v);
    return v;
}

SHORT dc_view_mode(IPlanwork* p)
{
    // -1 stands for no project. It equals none of the modes the update rules compare with (0 and
    // 2), so those rules turn the command off.
    SHORT mode = -1;
    if (p) p->get_ViewMode(&mode);
    return mode;
}

SHORT dc_layer_count(IPlanwork* p)
{
    ComPtr<IUnknown> layers;
    SHORT count = 0;
    if (p) p->get_Layers(layers.put());
    if (auto l = dc_face<IProjLayers>(layers.get())) l->get_Count(&count);
    return count;
}

bool dc_has_start_node(IPlanwork* p)
{
    // The start node belongs to the current layer, so the answer can change when another layer
    // becomes current.
    auto layer = dc_face<IProjLayer>(dc_current_layer(p).get());
    ComPtr<IUnknown> start;
    if (layer) layer->get_StartNode(start.put());
    return start != nullptr;
}

// The sheet's current page and page count (0 and 0 without a sheet).
std::pair<SHORT, SHORT> dc_pages(IPlanwork* p)
{
    // The sheet is another interface of the project object itself. With 0 and 0 both page rules
    // fail, since 0 > 1 and 0 < 0 are false.
    auto sheet = dc_face<IQSheetDC>(p);
    SHORT current = 0, last = 0;
    if (sheet) {
        sheet->get_CurrentPage(&current);
        sheet->get_MaxPage(&last);
    }
    return {current, last};
}

std::u16string dc_unit_text(SHORT unit)
{
    switch (unit) {
    case 0: return kDcUnitDays;
    case 1: return kDcUnitHours;
    case 2: return kDcUnitMinutes;
    // An unknown unit leaves the brackets in the critical path text empty.
    default: return {};
    }
}

// "face size" of one of the project's fonts; empty without the font.
std::u16string dc_font_text(IPlanwork* p, HRESULT (STDMETHODCALLTYPE IPlanwork::*get)(IFontDisp**))
{
    ComPtr<IFontDisp> disp;
    // The project must not be null here; the screen font handler checks it before calling.
    if (FAILED((p->*get)(disp.put()))) return {};
    auto font = dc_face<IFont>(disp.get());
    if (!font) return {};
    platform::Bstr name;
    CY size{};
    font->get_Name(name.put());
    font->get_Size(&size);
    // CY holds a number multiplied by 10,000, so the factor 0.0001 brings it back to points:
    // 105000 gives 10.5. The width of 4 pads shorter sizes, so 90000 prints as " 9.0".
    return platform::format_checked(u"%s %4.1fポイント", {platform::bstr_view(name.get()),
                                                         static_cast<double>(size.int64) * 0.0001});
}

}  // namespace

std::u16string CriticalPathText(IPlanwork* project, std::u16string_view title)
{
    // Empty text is the normal answer while critical path display is off. The optimize commands
    // write it to the status bar too, which clears an older result.
    if (!project || !dc_flag(project, &IPlanwork::get_IsCritical)) return {};
    auto layer = dc_face<IProjLayer>(dc_current_layer(project).get());
    ComPtr<IUnknown> start;
    if (layer) layer->get_StartNode(start.put());
    // A start node implies a layer, so the layer can be used without a further test below this
    // line.
    if (!start) return kDcNeedStartNode;
    LONG need = 0, work = 0;
    if (FAILED(layer->GetCriticalTerm(start.get(), nullptr, &need, &work)))
        return platform::format_checked(kDcCriticalFailed, {title});
    // Days and a multiplier of 1 apply when the project gives no time scale, so the raw counts are
    // then shown as they are.
    SHORT unit = 0, multiplier = 1;
    ComPtr<IUnknown> scale_unknown;
    project->get_TimeScale(scale_unknown.put());
    if (auto scale = dc_face<IQTimeScale>(scale_unknown.get())) {
        scale->get_TimeUnit(&unit);
        scale->get_TimeScale(&multiplier);
    }
    // Widening before the multiplication keeps large terms from overflowing a 32-bit LONG: 100,000
    // times 30,000 is 3,000,000,000, beyond its maximum of 2,147,483,647. With a multiplier of 2,
    // a need of 20 becomes 40.
    const long long n = static_cast<long long>(need) * multiplier;
    const long long w = static_cast<long long>(work) * multiplier;
    // The unit text is a temporary that lives until the end of this full expression, so the view
    // of it stays valid during the formatting.
    return platform::format_checked(kDcCriticalText, {n, w, w - n, std::u16string_view(dc_unit_text(unit))});
}

void CopyDefaultsToSystem(IPlanwork* project)
{
    // The project answers the same settings interface as the program's system object, so its
    // settings can travel between the two as JSON text.
    auto own = dc_face<IQJson>(dc_face<IVeltaSystem>(project).get());
    IVeltaSystem* system = doc_system();
    auto target = dc_face<IQJson>(system);
    if (!own || !target) return;
    platform::Bstr text;
    if (FAILED(own->GetJson(text.put()))) return;
    // The text is parsed and written out again before it is handed over. Text that does not parse
    // ends the copy here, with the system's settings untouched.
    const auto parsed = common::JsonParse(common::BstrToUtf8(text.get()));
    if (parsed.is_discarded()) return;
    platform::Bstr compact = platform::Bstr::adopt(common::Utf8ToBstr(parsed.dump()));
    target->SetJson(compact.get());
}

std::unique_ptr<DocFrame> MakeMainFrameAccess(CMainFrame* frame)
{
    // Without a main frame there is no access object, which callers of dc_frame treat as nothing
    // to do.
    return frame ? std::make_unique<DcMainFrameAccess>(frame) : nullptr;
}

DocFrameSource SetDocFrameSource(DocFrameSource source)
{
    // The earlier source is returned so that a caller can put it back later. Passing an empty
    // source restores the main frame access, so the stored function is never left empty.
    DocFrameSource before = std::move(dc_frame_source());
    dc_frame_source() = source ? std::move(source) : DocFrameSource(MakeMainFrameAccess);
    return before;
}

void CVeltaXDoc::add_project_commands()
{
    namespace c = doc_cmd;
    // Reads the member each time a handler runs, not at registration, so handlers see the project
    // the document holds at that moment. It captures the document, so the handlers must not
    // outlive it.
    auto project = [this] { return m_pPlanwork.get(); };

    // The project's property dialogs, each with its mode; some tell the views afterwards.
    struct PropertyCommand {
        UINT id;
        SHORT mode;
        bool notify;
    };
    static constexpr PropertyCommand kDcProperties[] = {
        {c::kHolidays, 8, true},          {c::kAnnualHolidays, 8, true}, {c::kLayerSettings, 4, true},
        {c::kPrintOptions, 1, true},      {c::kPrintRange, 5, true},     {c::kProjectProperty, 3, false},
        {c::kSubItems, 3, false},         {c::kPageSetup, 7, false},
    };
    for (const auto& pc : kDcProperties) {
        // The table row is captured by value because the handler runs long after the loop has
        // ended.
        on_command(pc.id, [project, pc] {
            IPlanwork* p = project();
            if (!p) return;
            p->ShowProperty(GetActiveWindow(), pc.mode);
            // The views are told whatever the dialog returned, so a cancelled dialog with this
            // flag also causes a notice.
            if (pc.notify) p->NotifyChanged();
        });
    }
    on_command(c::kOtherInfo, [] {});
    on_command(c::kPaperSize, [] {});
    on_command(c::kWidth, [] {});

    // The dialogs of the active view: without a project or a view the command goes on.
    struct ViewPropertyCommand {
        UINT id;
        SHORT mode;
    };
    static constexpr ViewPropertyCommand kDcViewProperties[] = {
        {c::kPropTerm, 10}, {c::kPropItem, 13}, {c::kPropCalendar, 14}, {c::kPropPrintRange, 5}};
    for (const auto& vc : kDcViewProperties) {
        on_command_ex(vc.id, vc.id, [project, vc](UINT) -> BOOL {
            IPlanwork* p = project();
            platform::frame::View* view = dc_active_view();
            if (!p || !view) return FALSE;
            const HRESULT hr = p->ShowProperty(view->hwnd(), vc.mode);
            // Only an exact S_OK from the calendar dialog copies the project's settings to the
            // system; another success code such as S_FALSE does not.
            if (vc.id == doc_cmd::kPropCalendar && hr == S_OK) CopyDefaultsToSystem(p);
            return TRUE;
        });
    }

    on_command(c::kViewHoliday, [project] {
        if (IPlanwork* p = project()) p->put_IsShowHoliday(dc_flag(p, &IPlanwork::get_IsShowHoliday) ? 0 : 1);
    });

    for (UINT id : {c::kOptimizeCurrent, c::kOptimizeAll}) {
        // Without a project the command still counts as handled, unlike the view dialogs above,
        // which pass it on.
        on_command_ex(id, id, [this, project](UINT which) -> BOOL {
            IPlanwork* p = project();
            if (!p) return TRUE;
            platform::frame::Application* app = platform::frame::Application::current();
            if (app) app->BeginWaitCursor();
            std::u16string text;
            {
                // The inner block ends the undo step before the cursor and status bar are touched.
                // The result text is declared outside the block because it is shown afterwards,
                // but it is built inside, once the optimization has changed the layer.
                DocUndoStep step(p);
                p->OnEditOptimize(which == doc_cmd::kOptimizeAll ? 1 : 0);
                text = CriticalPathText(p, GetTitle());
                SetModifiedFlag(TRUE);
            }
            if (app) app->EndWaitCursor();
            if (CMainFrame* frame = dc_main_frame())
                frame->m_wndStatusBar.SetPaneText(doc_cmd::kStatusResultPane, text);
            return TRUE;
        });
    }

    on_command(c::kCritical, [project] {
        IPlanwork* p = project();
        if (!p) return;
        DocUndoStep step(p);
        const LONG on = dc_flag(p, &IPlanwork::get_IsCritical) ? 0 : 1;
        p->put_IsCritical(on);
        // The question is asked only when the display is being switched on. Both flags are stored
        // before the optimization below runs, so it works with the new choice.
        if (on) p->put_IsOptimizeCritical(AfxMessageBox(kDcAskOptimizeCritical, MB_YESNO | MB_ICONQUESTION) != IDNO);
        p->OnEditOptimize(0);
    });

    on_command(c::kNextPage, [project] {
        IPlanwork* p = project();
        auto sheet = dc_face<IQSheetDC>(p);
        const auto [current, last] = dc_pages(p);
        // Pages count from 1 to the last one: on page 2 of 3 the command goes to 3, and on page 3
        // it does nothing. A missing project or sheet also stops here, before p is used.
        if (!sheet || current >= last) return;
        sheet->put_CurrentPage(static_cast<SHORT>(current + 1));
        p->RequestNotify(nullptr, -1);
    });
    on_command(c::kPrevPage, [project] {
        IPlanwork* p = project();
        auto sheet = dc_face<IQSheetDC>(p);
        const auto [current, last] = dc_pages(p);
        if (!sheet || current <= 1) return;
        sheet->put_CurrentPage(static_cast<SHORT>(current - 1));
        p->RequestNotify(nullptr, -1);
    });

    // The page dialog answers nothing the command uses.
    on_command(c::kPage, [project] {
        IPlanwork* p = project();
        if (!p) return;
        CPageDlg dlg(dc_main_window(), p);
        dlg.DoModal();
    });

    on_command(c::kFontSystem, [project] {
        IPlanwork* p = project();
        if (!p || !doc_system()) return;
        DocUndoStep step(p);
        p->SetSystemDefaultFont();
    });
    on_command(c::kFontFile, [project] {
        IPlanwork* p = project();
        if (!p || !doc_system()) return;
        DocUndoStep step(p);
        p->SetFileDefaultFont();
    });

    // The screen font size: one undo step with a full commit, the size being no edit the steps
    // can replay.
    on_command(c::kScreenFont, [project] {
        IPlanwork* p = project();
        if (!p) return;
        CDispFontDlg dlg;
        p->get_ScreenFontSize(&dlg.m_nScreenFontSize);
        dlg.m_strActivityFont = dc_font_text(p, &IPlanwork::get_ActivityFont);
        dlg.m_strItemFont = dc_font_text(p, &IPlanwork::get_ItemFont);
        dlg.m_strCalFont = dc_font_text(p, &IPlanwork::get_CalFont);
        // Cancelling returns before the undo step is opened, so it leaves neither a change nor a
        // step behind.
        if (dlg.DoModal(dc_main_window()) != IDOK) return;
        DocUndoStep step(p);
        p->put_ScreenFontSize(dlg.m_nScreenFontSize);
        p->NotifyChanged();
        step.close_full();
    });

    // The progress line's properties: a hidden line is shown first when the user agrees.
    on_command(c::kProgressLine, [project] {
        IPlanwork* p = project();
        const ComPtr<IUnknown> current = dc_current_layer(p);
        // The progress line and the layer are two interfaces of the same current layer object, and
        // both are needed. Without a project both are null and the command ends.
        auto line = dc_face<IQThunderLine>(current.get());
        auto layer = dc_face<IProjLayer>(current.get());
        if (!line || !layer) return;
        LONG shown = 0;
        layer->get_IsActualLine(&shown);
        if (!shown) {
            if (AfxMessageBox(kDcAskShowProgressLine, MB_YESNO) != IDYES) return;
            layer->put_IsActualLine(1);
            p->RequestNotify(nullptr, 0);
        }
        line->ShowProperty(dc_main_window());
    });

    on_command(c::kHappyMonday, [project] {
        IPlanwork* p = project();
        if (!p) return;
        // The stored flag picks the direction, and the message reports whether that call
        // succeeded.
        if (dc_flag(p, &IPlanwork::get_IsHappy))
            AfxMessageBox(SUCCEEDED(p->RemoveHappyMonday()) ? kDcHappyRemoved : kDcHappyRemoveFailed, MB_OK);
        else
            AfxMessageBox(SUCCEEDED(p->ApplyHappyMonday()) ? kDcHappyAdded : kDcHappyApplyFailed, MB_OK);
    });

    // ---- layers ----
    auto new_layer = [this, project](bool make_current) -> BOOL {
        IPlanwork* p = project();
        if (!p) return TRUE;
        // These values are used when there is no system object to supply the user's defaults.
        SHORT display = 0, text = 2, format = 7, holiday = 1;
        LONG slant = 1;
        if (IVeltaSystem* s = doc_system()) {
            s->get_DisplayMode(&display);
            s->get_TextMode(&text);
            s->get_TextFormat(&format);
            s->get_HolidayStyle(&holiday);
            s->get_IsSlant(&slant);
        }
        // Display modes 0 and 1 are settled by the slant setting: slanted gives 0, otherwise 1. A
        // stored mode of 1 with slant on becomes 0, while a mode of 2 or more is kept.
        if (display < 2) display = slant ? 0 : 1;
        ComPtr<IUnknown> layer;
        p->AddLayer(display, text, format, holiday, layer.put());
        // The new layer becomes current before the views are notified, so they redraw with the
        // right one selected.
        if (make_current && layer) p->put_CurrentLayer(layer.get());
        p->NotifyChanged();
        dc_show_layer_properties();
        UpdateAllViews(nullptr);
        return TRUE;
    };
    on_command_ex(c::kLayerNew, c::kLayerNew, [new_layer](UINT) { return new_layer(false); });
    on_command_ex(c::kLayerNewCurrent, c::kLayerNewCurrent, [new_layer](UINT) { return new_layer(true); });
    on_command_ex(c::kLayerCopy, c::kLayerCopy, [this, project](UINT) -> BOOL {
        IPlanwork* p = project();
        if (!p) return TRUE;
        auto layer = dc_face<IRostel>(dc_current_layer(p).get());
        if (!layer) return FALSE;
        ComPtr<IUnknown> copy;
        if (FAILED(layer->Clone(copy.put())) || !copy) return FALSE;
        // The copy is given this project as its document before it is inserted among the project's
        // layers.
        if (auto r = dc_face<IRostel>(copy.get())) r->put_Document(p);
        p->InsertLayer(copy.get());
        p->NotifyChanged();
        dc_show_layer_properties();
        UpdateAllViews(nullptr);
        return TRUE;
    });
    // Deleting and aligning act on the current layer; a refusal lets the routing go on.
    auto on_current_layer = [this, project](HRESULT (STDMETHODCALLTYPE IPlanwork::*act)(IUnknown*, LONG)) -> BOOL {
        IPlanwork* p = project();
        if (!p) return TRUE;
        auto layer = dc_face<IProjLayer>(dc_current_layer(p).get());
        if (!layer) return FALSE;
        // The operation is passed in as a member pointer, so deleting and aligning share the same
        // checks and follow-up.
        const HRESULT done = (p->*act)(layer.get(), TRUE);
        dc_show_layer_properties();
        // Any result other than S_OK counts as a refusal, S_FALSE included. The property pane has
        // already been turned to the layer category by then; only the view update is skipped.
        if (done != S_OK) return FALSE;
        UpdateAllViews(nullptr);
        return TRUE;
    };
    on_command_ex(c::kLayerDelete, c::kLayerDelete,
                  [on_current_layer](UINT) { return on_current_layer(&IPlanwork::DeleteLayer); });
    on_command_ex(c::kLayerAlign, c::kLayerAlign,
                  [on_current_layer](UINT) { return on_current_layer(&IPlanwork::SetLayersProperty); });
    on_command_ex(c::kLayerProperty, c::kLayerProperty, [this, project](UINT) -> BOOL {
        IPlanwork* p = project();
        if (!p) return TRUE;
        dc_show_layer_properties();
        p->ShowProperty(dc_main_window(), 12);
        // Runs whatever the dialog returned, so the document takes up the current layer again
        // before the views redraw.
        SetupCurrentLayer();
        UpdateAllViews(nullptr);
        return TRUE;
    });
    on_command_ex(c::kLayerShow, c::kLayerShow, [](UINT) -> BOOL { return FALSE; });
    on_command_ex(c::kLayerShowToggle, c::kLayerShowToggle, [](UINT) -> BOOL { return FALSE; });

    // ---- the print-form view's display ----
    for (const DcFormFlag& flag : kDcFormFlags) {
        on_command(flag.id, [flag] {
            auto frame = dc_frame();
            ITablonView* view = frame ? frame->FormControl() : nullptr;
            if (!view) return;
            (view->*flag.put)(dc_form_flag(view, flag.get) ? 0 : 1);
            // The whole page shown or not: the zoom follows the scale the control chose.
            if (flag.id == doc_cmd::kFormFull) frame->SetZoom(dc_form_scale(view));
        });
    }
    for (const auto& zoom : {std::pair{c::kFormZoomIn, 10}, std::pair{c::kFormZoomOut, -10}}) {
        const int step = zoom.second;  // a named copy: clang 14 refuses to capture a structured binding
        on_command(zoom.first, [step] {
            auto frame = dc_frame();
            ITablonView* view = frame ? frame->FormControl() : nullptr;
            if (!view) return;
            const int scale = dc_form_scale(view);
            if (step > 0 ? scale < 1000 : scale > 10) frame->SetZoom(scale + step);
        });
    }

    // ---- update rules ----
    auto enable_if = [this](UINT id, std::function<bool(IPlanwork*)> rule) {
        // The project is tested before the rule is called, so the rules passed to enable_if can
        // use their pointer without a null check.
        on_update(id, [this, rule](CommandUI& ui) { ui.Enable(m_pPlanwork && rule(m_pPlanwork.get())); });
    };
    enable_if(c::kOptimizeCurrent, [](IPlanwork* p) {
        LONG can = 0;
        p->get_CanOptimize(0, &can);
        return can != 0;
    });
    enable_if(c::kOptimizeAll, [](IPlanwork* p) {
        LONG can = 0;
        p->get_CanOptimize(1, &can);
        return can != 0;
    });
    enable_if(c::kPrevPage, [](IPlanwork* p) { return dc_pages(p).first > 1; });
    enable_if(c::kNextPage, [](IPlanwork* p) {
        const auto [current, last] = dc_pages(p);
        return current < last;
    });
    on_update(c::kCritical, [this](CommandUI& ui) {
        IPlanwork* p = m_pPlanwork.get();
        const SHORT mode = dc_view_mode(p);
        // Critical path display needs view mode 0 or 2 and a start node in the current layer. The
        // check mark also depends on this, so a disabled command shows no check even if the flag
        // is set.
        const bool on = p && (mode == 0 || mode == 2) && dc_has_start_node(p);
        ui.Enable(on);
        ui.SetCheck(on && dc_flag(p, &IPlanwork::get_IsCritical) ? 1 : 0);
    });
    // These commands need nothing beyond an open project, which enable_if already tests, so their
    // rule is simply true.
    for (UINT id : {c::kPage, c::kPageSetup, c::kScreenFont, 40185u, 57603u, 57604u, c::kProgressLine, c::kFontFile})
        enable_if(id, [](IPlanwork*) { return true; });
    // Both need at least two layers, so the last remaining layer cannot be deleted through this
    // command.
    for (UINT id : {c::kLayerDelete, c::kLayerAlign})
        enable_if(id, [](IPlanwork* p) { return dc_view_mode(p) == 0 && dc_layer_count(p) > 1; });
    for (UINT id : {c::kLayerProperty, c::kProjectProperty, c::kLayerNew, c::kLayerCopy, c::kLayerNewCurrent,
                    c::kPrintOptions, c::kHolidays, c::kAnnualHolidays, c::kLayerSettings, c::kPrintRange})
        enable_if(id, [](IPlanwork* p) { return dc_view_mode(p) == 0; });
    on_update(c::kViewHoliday, [this](CommandUI& ui) {
        ui.Enable(m_pPlanwork != nullptr);
        ui.SetCheck(dc_flag(m_pPlanwork.get(), &IPlanwork::get_IsShowHoliday) ? 1 : 0);
    });
    on_update(c::kFontSystem, [this](CommandUI& ui) { ui.Enable(m_pPlanwork && doc_system()); });
    on_update(c::kHappyMonday, [this](CommandUI& ui) {
        ui.Enable(m_pPlanwork != nullptr);
        ui.SetCheck(dc_flag(m_pPlanwork.get(), &IPlanwork::get_IsHappy) ? 1 : 0);
    });
    for (UINT id : {c::kPropTerm, c::kPropItem, c::kPropCalendar, c::kPropPrintRange})
        on_update(id, [this](CommandUI& ui) { ui.Enable(m_pPlanwork && dc_active_view()); });
    on_update(c::kPaperSize, [](CommandUI&) {});

    // The print-form switches need the form pane's control; dividing the print over several
    // papers also needs a printer that can print.
    for (const DcFormFlag& flag : kDcFormFlags) {
        on_update(flag.id, [flag](CommandUI& ui) {
            auto frame = dc_frame();
            ITablonView* view = frame ? frame->FormControl() : nullptr;
            const bool on = view && (flag.id != doc_cmd::kFormMultiPaper || dc_printer_can_print());
            // The check mark follows the control's flag even when the command is disabled, so the
            // multi-paper setting stays visible while the printer cannot print.
            ui.Enable(on);
            ui.SetCheck(view && dc_form_flag(view, flag.get) ? 1 : 0);
        });
    }
    for (const auto& zoom : {std::pair{c::kFormZoomIn, 10}, std::pair{c::kFormZoomOut, -10}}) {
        const int step = zoom.second;
        on_update(zoom.first, [step](CommandUI& ui) {
            auto frame = dc_frame();
            ITablonView* view = frame ? frame->FormControl() : nullptr;
            // Zooming is the user's only while the whole page is not shown.
            const bool free = view && !dc_form_flag(view, &ITablonView::get_Full);
            // The scale is read only when zooming is allowed. Zooming out is offered at 20 percent
            // but not at 10.
            const int scale = free ? dc_form_scale(view) : 0;
            ui.Enable(free && (step > 0 ? scale < 200 : scale > 10));
        });
    }
}

}  // namespace veltax
