// The print-form pane's commands (see tablon_view.h): drawing tools and system fields, editing on
// the control, formatting of the selected elements and the graph insertion.
#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/command_bar.h>
#include <platform/text/number.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <schedra/iplanwork.h>
#include <sysquote/iqsysobj.h>

#include "globals.h"
#include "main_frame.h"
#include "tablon_commands.h"
#include "tablon_undo_step.h"
#include "tablon_view.h"
#include "tablon_view_tables.h"

namespace veltax {

using platform::ComPtr;
using platform::frame::CommandUI;
using namespace tablon_cmd;

namespace {

// The program's select-all shortcut (Ctrl+A), which the pane receives while it has the keys.
constexpr UINT kSelectAllShortcut = 33054;

// The edit commands each enabled by one flag of the control.
constexpr FlagCommand kFlagCommands[] = {
    {kCopy, &ITablonView::get_CanCutCopy},           {kCut, &ITablonView::get_CanCutCopy},
    {kPasteSpecial, &ITablonView::get_CanPasteSpecial}, {kUndo, &ITablonView::get_CanUndo},
    {kRedo, &ITablonView::get_CanRedo},              {kSelectAll, &ITablonView::get_CanEdit},
    {kDelete, &ITablonView::get_CanDelete},          {kNavigate, &ITablonView::get_CanNavigate},
    {kFitSize, &ITablonView::get_CanFitSize},        {kMoveToFront, &ITablonView::get_CanMoveToFront},
    {kMoveFront, &ITablonView::get_CanMoveFront},    {kMoveBack, &ITablonView::get_CanMoveBack},
    {kMoveToBack, &ITablonView::get_CanMoveToBack},
};

// The edits on the control; the edit lock, the graph and the layout commands are the pane's own.
constexpr EditCommand kEdits[] = {
    {kCopy, TablonEdit::Copy},
    {kCut, TablonEdit::Cut},
    {kPaste, TablonEdit::Paste},
    {kPasteSpecial, TablonEdit::PasteSpecial},
    {kUndo, TablonEdit::Undo},
    {kRedo, TablonEdit::Redo},
    {kSelectAll, TablonEdit::SelectAll},
    {kDelete, TablonEdit::Delete},
    {kNavigate, TablonEdit::Navigate},
    {kFitSize, TablonEdit::FitSize},
    {kMoveToFront, TablonEdit::MoveToFront},
    {kMoveFront, TablonEdit::MoveFront},
    {kMoveBack, TablonEdit::MoveBack},
    {kMoveToBack, TablonEdit::MoveToBack},
    {kGroup, TablonEdit::Group},
    {kUngroup, TablonEdit::Ungroup},
};

// Tells which ids go to OnEditCommand. The cases name the same eighteen ids that register_commands
// binds one by one, and the default branch covers the layout range 35042 to 35047. An edit command
// added in one place has to be added in the other, or IsFormCommand and the registered handlers
// disagree.
bool tablon_is_edit_command(UINT id)
{
    switch (id) {
    case kCopy:
    case kCut:
    case kPaste:
    case kPasteSpecial:
    case kUndo:
    case kRedo:
    case kSelectAll:
    case kDelete:
    case kEditLock:
    case kNavigate:
    case kFitSize:
    case kMoveToFront:
    case kMoveFront:
    case kMoveBack:
    case kMoveToBack:
    case kGroup:
    case kUngroup:
    case kGraph:
        return true;
    default:
        return id >= kLayoutFirst && id <= kLayoutLast;
    }
}

// Same role for OnFormat: fourteen single ids, matching the list in register_commands, plus the
// alignment range 35167 to 35175. kFrameWidthLast counts as a format command here although
// OnFormat does nothing for it.
bool tablon_is_format_command(UINT id)
{
    switch (id) {
    case kSample:
    case kTextOnly:
    case kFrameType:
    case kFrameColor:
    case kFillColor:
    case kFrameWidth:
    case kFrameWidthLast:
    case kFontName:
    case kFontSize:
    case kBold:
    case kItalic:
    case kUnderline:
    case kStrike:
    case kFontColor:
        return true;
    default:
        return id >= kAlignFirst && id <= kAlignLast;
    }
}

}  // namespace

// Works from ids alone, so the answer is the same with or without a control. The page and zoom
// commands fall outside every range tested: kWholePage is 35014, just past kSystemDate at 35013.
// The Ctrl+A shortcut id is not covered either, although the pane registers a handler for it.
bool CTablonView::IsFormCommand(UINT id)
{
    return (id >= kSelect && id <= kSystemDate) || (id >= kDateItemFirst && id <= kTextItemLast && id != 35029) ||
           id == kInputModeMenu || id == kSystemDateMenu || id == kSystemTextMenu || tablon_is_edit_command(id) ||
           tablon_is_format_command(id);
}

// Binds each id to its handler and to its update handler. The handlers capture this, so they may
// only run while the pane exists.
void CTablonView::register_commands()
{
    on_command_range(kSelect, kSystemDate, [this](UINT id) { OnTool(id); });
    on_update_range(kSelect, kSystemDate, [this](CommandUI& ui) { OnUpdateTool(ui); });
    on_update(kInputModeMenu, [](CommandUI& ui) { ui.Enable(TRUE); });

    for (UINT id = kTextItemFirst; id <= kTextItemLast; ++id) {
        // An id in the range that IsSystemTextItem rejects gets neither a command nor an update
        // handler from this loop.
        if (!IsSystemTextItem(id)) continue;
        on_command(id, [this, id] { OnSystemText(id); });
        on_update(id, [this](CommandUI& ui) { OnUpdateSystemText(ui); });
    }
    on_update(kSystemTextMenu, [this](CommandUI& ui) { OnUpdateSystemText(ui); });
    on_command_range(kDateItemFirst, kDateItemLast, [this](UINT id) { OnSystemDate(id); });
    on_update_range(kDateItemFirst, kDateItemLast, [this](CommandUI& ui) { OnUpdateSystemDate(ui); });
    // The date menu id is itself a command: it goes through OnSystemDate, which picks a tool and
    // field for it like for an item below it.
    on_command(kSystemDateMenu, [this] { OnSystemDate(kSystemDateMenu); });

    for (UINT id : {kCopy, kCut, kPaste, kPasteSpecial, kUndo, kRedo, kSelectAll, kDelete, kEditLock, kNavigate,
                    kFitSize, kMoveToFront, kMoveFront, kMoveBack, kMoveToBack, kGroup, kUngroup, kGraph}) {
        // The id is captured by value because the loop variable is gone by the time the command
        // runs.
        on_command(id, [this, id] { OnEditCommand(id); });
        on_update(id, [this](CommandUI& ui) { OnUpdateEditCommand(ui); });
    }
    // Ctrl+A pressed in the pane selects the form's elements, not the schedule's.
    on_command(kSelectAllShortcut, [this] { OnEditCommand(kSelectAll); });
    on_command_range(kLayoutFirst, kLayoutLast, [this](UINT id) { OnEditCommand(id); });
    on_update_range(kLayoutFirst, kLayoutLast, [this](CommandUI& ui) { OnUpdateEditCommand(ui); });

    for (UINT id : {kSample, kTextOnly, kFrameType, kFrameColor, kFillColor, kFrameWidth, kFrameWidthLast, kFontName,
                    kFontSize, kBold, kItalic, kUnderline, kStrike, kFontColor})
        on_command(id, [this, id] { OnFormat(id); });
    on_command_range(kAlignFirst, kAlignLast, [this](UINT id) { OnFormat(id); });
    // The seven font ids are left out on purpose: their update goes through the kFontName to
    // kFontColor range below, so OnUpdateFormat is not registered for them.
    for (UINT id : {kSample, kTextOnly, kFrameType, kFrameColor, kFillColor, kFrameWidth, kFrameWidthLast})
        on_update(id, [this](CommandUI& ui) { OnUpdateFormat(ui); });
    on_update_range(kAlignFirst, kAlignLast, [this](CommandUI& ui) { OnUpdateFormat(ui); });
    // The font commands' state is the main frame's while there is a control to format with.
    on_update_range(kFontName, kFontColor, [this](CommandUI& ui) {
        // With a control the update is passed on so that another handler can set the state.
        // Without one it ends here, disabled, which keeps the font commands in line with the
        // pane's other commands.
        if (m_pTablonView)
            ui.ContinueRouting();
        else
            ui.Enable(FALSE);
    });
}

// Builds the readers that take formatting choices from the main frame's command bar. Nothing is
// read here; each reader does its work when a format command calls it.
CTablonView::BarChoices CTablonView::default_choices()
{
    // The bar is looked up anew at each call instead of being stored, so no pointer to it can go
    // stale. It is null when there is no application or the main window is not a CMainFrame, and
    // that null is handed on to the Bar helpers.
    const auto bar = []() -> platform::frame::CommandBar* {
        platform::frame::Application* app = platform::frame::Application::current();
        auto* main = app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
        return main ? &main->m_wndRibbonBar : nullptr;
    };
    BarChoices c;
    c.gallery = [bar](UINT id) { return BarListChoice(bar(), id); };
    c.color = [bar](UINT id) { return BarColor(bar(), id); };
    c.font_name = [bar] { return BarFontName(bar(), kFontName); };
    c.font_size = [bar] { return BarFontSize(bar(), kFontSize); };
    return c;
}

// ---- tools and system fields ----

void CTablonView::OnTool(UINT id)
{
    // Only the tool is set here; unlike the system text and date handlers, no system field is
    // chosen and no last item is remembered.
    if (m_pTablonView) m_pTablonView->put_Tool(static_cast<SHORT>(ToolForCommand(id)));
}

void CTablonView::OnUpdateTool(CommandUI& ui)
{
    SHORT tool = -1;
    // The check mark needs three things: a control, a successful get_Tool, and a tool assigned to
    // this command. If the read fails the item stays enabled but unchecked, so the starting -1 is
    // never compared.
    const bool known = m_pTablonView && SUCCEEDED(m_pTablonView->get_Tool(&tool));
    ui.Enable(m_pTablonView != nullptr);
    const std::optional<int> mine = CheckedToolForCommand(ui.m_nID);
    ui.SetCheck(known && mine && *mine == tool ? 1 : 0);
}

void CTablonView::OnSystemText(UINT id)
{
    if (!m_pTablonView) return;
    // Only a real item is remembered for the check mark; an id that IsSystemTextItem rejects still
    // sets the tool and the field but leaves the earlier mark in place.
    if (IsSystemTextItem(id)) m_nSystemTextItem = id;
    m_pTablonView->put_Tool(static_cast<SHORT>(ToolForCommand(id)));
    m_pTablonView->put__sysTool(static_cast<SHORT>(SystemFieldForCommand(id)));
}

void CTablonView::OnUpdateSystemText(CommandUI& ui)
{
    ui.Enable(m_pTablonView != nullptr);
    // The mark follows the item chosen last in this pane, not the control's current tool, so it
    // stays after another tool is picked. The test against 0 keeps everything unchecked until a
    // first choice.
    ui.SetCheck(m_nSystemTextItem != 0 && ui.m_nID == m_nSystemTextItem ? 1 : 0);
}

void CTablonView::OnSystemDate(UINT id)
{
    if (!m_pTablonView) return;
    // As with system text, the remembered item changes only for a real date item, so choosing
    // through the menu id does not move the mark unless IsSystemDateItem accepts that id.
    if (IsSystemDateItem(id)) m_nSystemDateItem = id;
    m_pTablonView->put_Tool(static_cast<SHORT>(ToolForCommand(id)));
    m_pTablonView->put__sysTool(static_cast<SHORT>(SystemFieldForCommand(id)));
}

void CTablonView::OnUpdateSystemDate(CommandUI& ui)
{
    ui.Enable(m_pTablonView != nullptr);
    ui.SetCheck(m_nSystemDateItem != 0 && ui.m_nID == m_nSystemDateItem ? 1 : 0);
}

// ---- editing on the control ----

void CTablonView::OnEditCommand(UINT id)
{
    ITablonView* view = m_pTablonView;
    if (!view) return;
    if (id >= kLayoutFirst && id <= kLayoutLast) {
        // The layout number is the offset in the range: 35042 gives 0 and 35047 gives 5. The ids
        // must therefore stay consecutive and in the control's order.
        view->DoLayout(static_cast<SHORT>(id - kLayoutFirst));
        return;
    }
    if (id == kEditLock) {
        // The lock is the inverse of the control's CanEdit flag: a nonzero flag becomes 0
        // (locked), and 0 becomes 1 (unlocked).
        view->put_CanEdit(TablonFlag(view, &ITablonView::get_CanEdit) ? 0 : 1);
        invalidate_pane();
        return;
    }
    if (id == kGraph) {
        OnInsertGraph();
        return;
    }
    const TablonEdit edit = EditOfCommand(kEdits, id);
    const HRESULT hr = DoTablonEdit(view, edit);
    if (edit == TablonEdit::Undo || edit == TablonEdit::Redo) {
        // Undo and redo may change what is selected. HasSelectionChanged also re-reads the
        // selection record, so it has to run before the form controls are refreshed from it. A
        // result other than S_OK, S_FALSE included, skips this, but the control is repainted
        // either way.
        if (hr == S_OK && HasSelectionChanged()) refresh_form_controls();
        invalidate_control();
    } else if (TablonEditRearranges(edit)) {
        invalidate_pane();
    }
}

void CTablonView::OnUpdateEditCommand(CommandUI& ui)
{
    ITablonView* view = m_pTablonView;
    const UINT id = ui.m_nID;
    if (!view) {
        ui.Enable(FALSE);
        // Without a control the lock is shown unchecked as well as disabled, so that no mark
        // remains from a control that was let go.
        if (id == kEditLock) ui.SetCheck(0);
        return;
    }
    if (id >= kLayoutFirst && id <= kLayoutLast) {
        ui.Enable(CanTablonLayout(view));
        return;
    }
    // Thirteen commands are settled by a single control flag each. The switch below handles those
    // that need more than that: paste, the lock, group, ungroup and graph.
    if (EnableByFlag(view, kFlagCommands, ui)) return;
    switch (id) {
    case kPaste:
        // The formats are registered before g_cfTablon is read for the paste test on the next
        // line.
        RegisterClipboardFormats();
        ui.Enable(CanTablonPaste(view, hwnd(), g_cfTablon));
        break;
    case kEditLock:
        ui.Enable(TRUE);
        // Checked means locked, that is, CanEdit reads 0. The command itself stays enabled in both
        // states, otherwise a locked form could not be unlocked.
        ui.SetCheck(TablonFlag(view, &ITablonView::get_CanEdit) == 0 ? 1 : 0);
        break;
    case kGroup:
    case kUngroup: {
        const GroupCommandState state = TablonGroupState(view, id == kGroup);
        // An empty text means the caption is left as it is.
        if (!state.text.empty()) ui.SetText(state.text);
        ui.Enable(state.enabled);
        break;
    }
    case kGraph:
        ui.Enable(TablonActiveProject() != nullptr && TablonFlag(view, &ITablonView::get_CanEdit) != 0);
        break;
    default:
        break;
    }
}

// ---- formatting of the selected elements ----

void CTablonView::give_font(IQDrawObj& element)
{
    LONG has_font = 0;
    if (element.get_HasFont(&has_font) == S_OK && has_font) return;
    element.put_WithText(1);
    ComPtr<IFontDisp> font;
    if (m_pTablonView && SUCCEEDED(m_pTablonView->QueryInterface(IID_IFontDisp, font.put_void())) && font)
        element.put_TextFont(font.get());
}

// Applies one change to the element, which may stand for several selected ones. It expects
// OnFormat to have checked the choice: the optionals are dereferenced and the gallery index used
// without a test. A new case that reads a choice needs its check in OnFormat too.
void CTablonView::apply_format(UINT id, IQDrawObj& element)
{
    const GiveFont font = [this](IQDrawObj& e) { give_font(e); };
    switch (id) {
    case kSample:
        ApplySampleStyle(element, SampleStyleTable[static_cast<std::size_t>(m_choices.gallery(kSample))], font);
        break;
    case kTextOnly:
        ApplyTextOnly(element, font);
        break;
    case kFrameType:
        element.put_LineType(static_cast<SHORT>(m_choices.gallery(kFrameType)));
        break;
    case kFrameColor:
        SetFrameColor(element, *m_choices.color(kFrameColor));
        break;
    case kFillColor:
        element.put_BackColor(*m_choices.color(kFillColor));
        break;
    case kFrameWidth:
        element.put_LineWidth(static_cast<SHORT>(*LineWidthForGalleryItem(m_choices.gallery(kFrameWidth))));
        break;
    case kFontName: {
        const std::u16string name = *m_choices.font_name();
        // The string is allocated for the call only; the setter does not take it over, so it is
        // freed right after.
        BSTR text = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
        element.put__fontName(text);
        SysFreeString(text);
        break;
    }
    case kFontSize:
        // _wtoi stops at the first character that is not a digit, so a typed "10.5" sets size 10.
        element.put__fontSize(static_cast<SHORT>(_wtoi(m_choices.font_size().c_str())));
        break;
    case kBold:
        ToggleFontFlag(element, &IQDrawObj::get__fontBold, &IQDrawObj::put__fontBold);
        break;
    case kItalic:
        ToggleFontFlag(element, &IQDrawObj::get__fontItalic, &IQDrawObj::put__fontItalic);
        break;
    case kUnderline:
        ToggleFontFlag(element, &IQDrawObj::get__fontUnderline, &IQDrawObj::put__fontUnderline);
        break;
    case kStrike:
        ToggleFontFlag(element, &IQDrawObj::get__fontStrike, &IQDrawObj::put__fontStrike);
        break;
    case kFontColor:
        element.put_TextColor(*m_choices.color(kFontColor));
        break;
    default:
        if (const std::optional<int> align = TextAlignForCommand(id)) {
            // The font comes first, since alignment is a text setting and the element may have no
            // text yet. An id without an alignment falls through with no change.
            give_font(element);
            element.put_TextAlign(static_cast<SHORT>(*align));
        }
        break;
    }
}

// Runs in a fixed order: check the bar's choice, re-read the selection, apply the change inside a
// recorded step, then repaint. Each early return comes before the recording, so a command that
// cannot act leaves no undo step.
void CTablonView::OnFormat(UINT id)
{
    if (!m_pTablonView || id == kFrameWidthLast) return;
    // A command whose choice on the command bar is missing changes nothing.
    switch (id) {
    case kSample: {
        const int item = m_choices.gallery(kSample);
        if (item < 0 || item >= kSampleStyleCount) return;
        break;
    }
    case kFrameType:
        if (m_choices.gallery(kFrameType) < 0) return;
        break;
    case kFrameWidth:
        if (!LineWidthForGalleryItem(m_choices.gallery(kFrameWidth))) return;
        break;
    case kFrameColor:
    case kFillColor:
    case kFontColor:
        if (!m_choices.color(id)) return;
        break;
    case kFontName:
        if (!m_choices.font_name()) return;
        break;
    case kFontSize:
        // Text that does not start with a number converts to 0, so an empty box or letters are
        // refused here along with zero and negative sizes.
        if (_wtoi(m_choices.font_size().c_str()) <= 0) return;
        break;
    default:
        break;
    }

    // The selection is read again: formatting reaches every element selected now.
    m_MultiSel->MarkDirty();
    m_MultiSel->UpdateSelection();
    ComPtr<IQDrawObj> element;
    if (FAILED(m_MultiSel->QueryDrawObj(element.put())) || !element) return;
    // One undo step records every selected element, not the object that stands for them.
    const bool font_face = id == kFontName || id == kFontSize;
    apps_common::RecordedSelectionChange(m_pTablonView, element.get(), [&] {
        apply_format(id, *element);
        if (font_face) element->UpdateCache();
    });
    if (!font_face && id != kFontColor) element->UpdateCache();
    if (platform::frame::FrameWindow* main =
            platform::frame::Application::current() ? platform::frame::Application::current()->m_pMainWnd : nullptr;
        main && IsWindow(main->hwnd())) {
        InvalidateRect(main->hwnd(), nullptr, TRUE);
        // UpdateWindow paints the invalidated main window at once instead of waiting for the next
        // paint message.
        UpdateWindow(main->hwnd());
    }
    invalidate_pane();
    if (TextAlignForCommand(id) && m_pTablonView) m_pTablonView->Refresh();
}

// Works on the selection record as it stands, without marking it dirty as OnFormat does. Alignment
// items are decided first and return; the other commands also need at least one selected element.
void CTablonView::OnUpdateFormat(CommandUI& ui)
{
    const UINT id = ui.m_nID;
    if (!m_pTablonView) {
        ui.Enable(FALSE);
        return;
    }
    // Stays 0 when the count cannot be read, which disables the commands tested below.
    SHORT selected = 0;
    m_pTablonView->get_SelCount(&selected);
    ComPtr<IQDrawObj> element;
    m_MultiSel->QueryDrawObj(element.put());
    // Counts as false when there is no element, when the getter returns anything but S_OK, or when
    // the value is 0.
    const auto flag = [&](HRESULT (STDMETHODCALLTYPE IQDrawObj::*get)(LONG*)) {
        LONG value = 0;
        return element && (element.get()->*get)(&value) == S_OK && value != 0;
    };
    if (const std::optional<int> align = TextAlignForCommand(id)) {
        if (!element) return;  // nothing selected: the item stays as it is
        SHORT kind = 0;
        // Kind 10 is what InsertGraph gives its draw object, so alignment is disabled for an
        // inserted graph.
        if (element->get_Type(&kind) == S_OK && (kind == 10 || kind == 11)) {
            ui.Enable(FALSE);
        } else {
            LONG has_font = 0;
            const HRESULT hr = element->get_HasFont(&has_font);
            // Disabled only when the element clearly answers that it has no font; if the question
            // itself fails, the item stays available.
            ui.Enable(hr != S_OK || has_font != 0);
        }
        SHORT stored = 0;
        if (element->get_TextAlign(&stored) == S_OK) ui.SetCheck(EffectiveTextAlign(stored) == *align ? 1 : 0);
        return;
    }
    switch (id) {
    case kFrameType:
    case kFrameColor:
    case kFrameWidth:
    case kFrameWidthLast:
        ui.Enable(selected >= 1 && flag(&IQDrawObj::get_WithFrame));
        break;
    case kFillColor:
        // Fill colour needs both flags, so an element with a fill but no frame leaves it disabled.
        ui.Enable(selected >= 1 && flag(&IQDrawObj::get_WithFrame) && flag(&IQDrawObj::get_WithFill));
        break;
    default:
        ui.Enable(selected >= 1 && element != nullptr);
        break;
    }
}

// ---- graph insertion ----

void CTablonView::OnInsertGraph()
{
    IPlanwork* project = TablonActiveProject();
    if (!project || !m_pTablonView) return;
    ComPtr<IUnknown> doc;
    project->QueryInterface(IID_IUnknown, doc.put_void());
    InsertGraph(doc.get(), m_pTablonView);
}

// Uses only its arguments and no pane state. The order is: find the area, add the draw object to
// the form, create and set up the graph, put the graph into the draw object, then notify the form.
void CTablonView::InsertGraph(IUnknown* project, ITablonView* view)
{
    if (!project || !view) return;
    ComPtr<ITablonDocument> form;
    if (FAILED(project->QueryInterface(IID_ITablonDocument, form.put_void())) || !form) return;

    // The graph takes the area in which the form shows the schedule, when it has one.
    RECT area{};
    IUnknown* schedule = nullptr;  // lent by the form
    if (form->FindSysObject(0, &schedule) == S_OK && schedule) {
        ComPtr<IQDrawObj> system;
        if (SUCCEEDED(schedule->QueryInterface(IID_IQDrawObj, system.put_void())) && system) system->GetPosition(&area);
    }

    ComPtr<IQDrawObj> draw;
    if (FAILED(CoCreateInstance(kQDrawObjClass, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, draw.put_void())) ||
        !draw) {
        MessageBeep(MB_OK);
        return;
    }
    draw->put_Type(10);
    draw->put_SysID(1);
    draw->put_WithFrame(0);
    // The form takes over a reference of its own.
    draw->AddRef();
    form->Add(draw.get());
    draw->SetPosition(&area);

    ComPtr<IUnknown> graph;
    ComPtr<IDispatch> graph_face;
    if (FAILED(CoCreateInstance(kQGraphClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, graph.put_void())) ||
        !graph || FAILED(graph->QueryInterface(kIidQGraph, graph_face.put_void())) || !graph_face) {
        // The empty draw object stays in the form.
        MessageBeep(MB_OK);
        return;
    }
    ComPtr<IQSysObj> host;
    // The graph is bound to the project before its properties are set and before it is placed. A
    // graph without this interface is still inserted, just not bound.
    if (SUCCEEDED(graph->QueryInterface(IID_IQSysObj, host.put_void())) && host) host->SetGraphelUnknown(project);
    for (const char16_t* name : {u"IsReferenceProj", u"IsCalOffset", u"IsLinkVelta", u"IsLinkDateLine", u"IsMapped"})
        TablonPutByName(graph_face.get(), name, 1);
    TablonPutByName(graph_face.get(), u"Background", 0);
    TablonPutByName(graph_face.get(), u"IsShowDateLine", 0);

    // The 1 and 0 calls bracket the placing of the graph and name the same draw object. Keep them
    // paired: a return added between them would leave the control in the first state.
    view->put_Semapho(1, draw.get());
    draw->put_Object(graph.get());
    view->put_Semapho(0, draw.get());
    form->OnUpdateTablonObject(0, nullptr);
}

}  // namespace veltax
