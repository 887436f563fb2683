// The form view (see tablonx_view.h): the control's window life and the view's commands.
#include "tablonx_view.h"

#include <platform/com/ole_control.h>
#include <platform/com/runtime.h>
#include <platform/frame/app.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/print_preview.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <platform/gdi/owner.h>
#include <platform/gdi/pdf_memory.h>
#include <platform/text/format.h>
#include <platform/text/number.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>
#include <sysquote/iqsysobj.h>
#include <vector>

#include "child_frame.h"
#include "form_pages.h"
#include "main_frame.h"
#include "paper_dlg.h"
#include "paper_size.h"
#include "tablon_commands.h"
#include "tablon_undo_step.h"
#include "tablon_view_tables.h"
#include "tablonx_app.h"
#include "tablonx_doc.h"
#include "tablonx_ids.h"
#include "tablonx_strings.h"

namespace tablonx {

using platform::ComPtr;
using platform::frame::CommandUI;
using apps_common::TablonFlag;

namespace {

constexpr UINT kControlId = 0xE900;

// Ties a command to the value the control's Tool property takes. The pair is read in both
// directions: OnTool writes the value, and OnUpdateTool compares it with the control's current one
// to set the check mark.
struct ToolRow {
    UINT id;
    int tool;
};
// The tool has to be looked up, since it can't be computed from the id: 32794 lies 11 above the
// first id and is tool 11, but 32796 lies 13 above it and is tool 12, because 32795 is the graph
// command. register_commands binds both handlers for each row, so a row added here is wired
// without further code.
constexpr ToolRow kTools[] = {
    {ID_TOOL_SELECT, 0},    {ID_TOOL_HLINE, 1},    {ID_TOOL_VLINE, 2},    {ID_TOOL_LINE, 3},     {ID_TOOL_RECT, 4},
    {ID_TOOL_ROUNDRECT, 5}, {ID_TOOL_ELLIPSE, 6},  {ID_TOOL_ARC, 7},      {ID_TOOL_TEXT, 8},     {ID_TOOL_DATE, 9},
    {ID_TOOL_OLE, 10},      {ID_TOOL_PICTURE, 11}, {ID_TOOL_SYSTEXT, 12}, {ID_TOOL_SYSDATE, 13},
};

// One choice of a system text or system date: the tool is 12 or 13, and the field is the second
// value, which OnSystemKind writes through put__sysTool.
struct KindRow {
    UINT id;
    int tool;
    int field;
};
// The ids follow no order that matches the fields, so each triple stands by itself: 32852 selects
// tool 12 with field 2, 32830 selects tool 13 with field 4. The two rows with field 0, 32823 and
// 32824, are the ids the constructor takes as the initial choices.
constexpr KindRow kKinds[] = {
    {32823, 12, 0},  {32852, 12, 2},  {32843, 12, 3},  {32849, 12, 7},  {32845, 12, 10},
    {32853, 12, 6},  {32851, 12, 8},  {32854, 12, 11}, {32855, 12, 12}, {32846, 12, 13},
    {32847, 12, 14}, {32848, 12, 15}, {32850, 12, 16}, {32856, 12, 1},  {32824, 13, 0},
    {32830, 13, 4},  {32831, 13, 5},  {32832, 13, 17}, {32833, 13, 18}, {32834, 13, 9},
};

// Maps a gallery position, counted row by row in threes, to the control's alignment code, which
// advances by four per row. Index 4 is row 1, column 1, so 1 * 4 + 1 = 5; index 8 gives 2 * 4 + 2
// = 10. Codes 3 and 7 do not occur.
constexpr int kAlignCodes[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};

// The edit commands on the control; the layout commands (32862, 32864 … 32872) follow them.
using apps_common::TablonEdit;
// register_commands binds each row, and OnEdit translates the id back through the same table, so a
// command bound here always has an edit to run.
constexpr apps_common::EditCommand kEdits[] = {
    {ID_EDIT_COPY, TablonEdit::Copy},
    {ID_EDIT_CUT, TablonEdit::Cut},
    {ID_EDIT_PASTE, TablonEdit::Paste},
    {ID_EDIT_PASTE_SPECIAL, TablonEdit::PasteSpecial},
    {ID_EDIT_SELECT_ALL, TablonEdit::SelectAll},
    {ID_EDIT_UNDO, TablonEdit::Undo},
    {ID_EDIT_REDO, TablonEdit::Redo},
    {ID_EDIT_DELETE, TablonEdit::Delete},
    {ID_MOVE_BACK, TablonEdit::MoveBack},
    {ID_MOVE_FRONT, TablonEdit::MoveFront},
    {ID_MOVE_TOBACK, TablonEdit::MoveToBack},
    {ID_MOVE_TOFRONT, TablonEdit::MoveToFront},
    {ID_OBJECT_GROUP, TablonEdit::Group},
    {ID_OBJECT_UNGROUP, TablonEdit::Ungroup},
    {ID_TEXT_FITSIZE, TablonEdit::FitSize},
    {ID_NAVIGATE, TablonEdit::Navigate},
};
// The layout ids are the even numbers from here to kLayoutLast, six in all. Registration steps by
// two, and OnEdit halves the distance to get the layout number 0 to 5.
constexpr UINT kLayoutFirst = 32862;
constexpr UINT kLayoutLast = 32872;
// The edit commands each enabled by one flag of the control.
constexpr apps_common::FlagCommand kFlagCommands[] = {
    {ID_EDIT_COPY, &ITablonView::get_CanCutCopy},       {ID_EDIT_CUT, &ITablonView::get_CanCutCopy},
    {ID_EDIT_PASTE_SPECIAL, &ITablonView::get_CanPasteSpecial}, {ID_EDIT_UNDO, &ITablonView::get_CanUndo},
    {ID_EDIT_REDO, &ITablonView::get_CanRedo},          {ID_EDIT_DELETE, &ITablonView::get_CanDelete},
    {ID_MOVE_BACK, &ITablonView::get_CanMoveBack},      {ID_MOVE_FRONT, &ITablonView::get_CanMoveFront},
    {ID_MOVE_TOBACK, &ITablonView::get_CanMoveToBack},  {ID_MOVE_TOFRONT, &ITablonView::get_CanMoveToFront},
    {ID_NAVIGATE, &ITablonView::get_CanNavigate},
};
// An id listed here is bound to OnDisplay and OnUpdateDisplay, and both choose by a switch: a new
// entry needs a case in each of them to have an effect and a button state.
constexpr UINT kDisplayCommands[] = {ID_VIEW_FULL,      ID_VIEW_ZOOMIN,     ID_VIEW_ZOOMOUT,
                                     ID_VIEW_GRID,      ID_VIEW_MARGIN,     ID_VIEW_CENTER,
                                     ID_VIEW_CURSORPOS, ID_VIEW_MULTIPAPER, ID_VIEW_EDITLOCK};
constexpr UINT kFormatCommands[] = {
    ID_FORMAT_LINETYPE,  ID_FORMAT_FRAMECOLOR,    ID_FORMAT_FILLCOLOR, ID_FORMAT_LINEWIDTH, ID_FORMAT_FONTNAME,
    ID_FORMAT_FONTSIZE,  ID_FORMAT_BOLD,          ID_FORMAT_ITALIC,    ID_FORMAT_UNDERLINE, ID_FORMAT_STRIKE,
    ID_FORMAT_TEXTCOLOR, ID_FORMAT_ALIGN,         ID_FORMAT_TEXTONLY,  ID_FORMAT_STYLE,     ID_FORMAT_REPAINT,
    ID_FORMAT_REFRESH,   ID_FORMAT_LINEWIDTH_MORE};

// The clipboard content the program's last copy or cut left (the control hands its data over at
// once, so the clipboard no longer names the program as its owner).
const QMimeData*& our_clipboard()
{
    // The pointer serves as a mark of identity only. It is compared with the clipboard's current
    // data and never dereferenced or deleted here, because the clipboard owns that data.
    static const QMimeData* data = nullptr;
    return data;
}

// Has to run straight after a successful copy or cut, while the clipboard still holds what the
// control put there; otherwise another program's data would be remembered as ours.
void remember_clipboard()
{
    QClipboard* board = QGuiApplication::clipboard();
    our_clipboard() = board ? board->mimeData() : nullptr;
}

}  // namespace

// ---- tables ----

std::optional<int> ToolOfCommand(UINT id)
{
    for (const ToolRow& row : kTools)
        if (row.id == id) return row.tool;
    // Tool 0 is a real tool, the selection, so an unknown id is answered with an empty optional
    // and not with a number.
    return std::nullopt;
}

std::optional<SystemKind> SystemKindOfCommand(UINT id)
{
    for (const KindRow& row : kKinds)
        if (row.id == id) return SystemKind{row.tool, row.field};
    return std::nullopt;
}

// Index 0 and whatever lies outside 1 to 8, such as -1, give code 0, so the table is not read out
// of its bounds.
int AlignCodeOfIndex(int index)
{
    return index >= 1 && index <= 8 ? kAlignCodes[index] : 0;
}

// The inverse of AlignCodeOfIndex: code 5 gives index 4, and a code missing from the table, such
// as 3, gives -1. The bound 9 is the table's length and has to change with it.
int AlignIndexOfCode(int code)
{
    for (int i = 0; i < 9; ++i)
        if (kAlignCodes[i] == code) return i;
    return -1;
}

UINT TablonClipboardFormat()
{
    // Registered at the first call and kept for the life of the program, so later calls from the
    // paste button's update cost nothing.
    static const UINT format = RegisterClipboardFormat(strings::kClipboardFormat);
    return format;
}

// ---- window life ----

CTablonXView::CTablonXView()
    : m_MultiSel(apps_common::CMultiSelDrawObj::make(apps_common::MultiSelProgram::form_editor)),
      m_nSystemText(ID_SYSTEXT_NONE), m_nSystemDate(ID_SYSDATE_NONE)
{
    // A gallery index is a standard paper (turned to the form's orientation by the command); -1
    // asks the paper dialog.
    m_choices.paper = [this](int index) {
        // The control's pointer and the window are read when the choice is made, not when this
        // function is stored: during construction neither exists yet.
        return index < 0 ? ChoosePaper(m_pTablonView, hwnd()) : PaperSizeFromKind(index, false);
    };
    // The lists, colours and font boxes are the main frame's command bar's.
    const auto bar = []() -> const platform::frame::CommandBar* {
        // Looked up at each call, so the view can be built without a main frame. The null bar is
        // then passed on to the helper functions that read the choices.
        CMainFrame* main = MainFrame();
        return main ? &main->m_wndRibbonBar : nullptr;
    };
    m_choices.gallery = [bar](UINT id) { return apps_common::BarListChoice(bar(), id); };
    m_choices.color = [bar](UINT id) {
        // The missing colour becomes -1, the value OnFormat takes as "nothing chosen". A colour
        // held in the low 24 bits can't collide with it.
        const auto color = apps_common::BarColor(bar(), id);
        return color ? static_cast<LONG>(*color) : -1L;
    };
    m_choices.font_name = [bar] { return apps_common::BarFontName(bar(), ID_FORMAT_FONTNAME); };
    m_choices.font_size = [bar] { return apps_common::BarFontSize(bar(), ID_FORMAT_FONTSIZE); };
    register_commands();
}

// WM_DESTROY may have released the control already. The members are null by then, so their part of
// the release is skipped on this second run.
CTablonXView::~CTablonXView()
{
    release_control();
}

CTablonXDoc* CTablonXView::GetDocument() const
{
    // The cast gives null for a missing document or one of another class, which is why the callers
    // test the result before they use the form.
    return dynamic_cast<CTablonXDoc*>(View::GetDocument());
}

// Builds the window in steps that depend on each other: the view's own window, the control inside
// it, the control's interface, then ViewInit(0). Success needs all of them; when the control or
// its initialisation fails, everything made so far is released, the window is destroyed and FALSE
// is returned.
BOOL CTablonXView::Create(HWND parent, int id)
{
    if (!View::Create(parent, id)) return FALSE;
    RECT client{};
    GetClientRect(hwnd(), &client);
    constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL;
    // detach hands the reference over to the raw member, so from here the view owns one reference,
    // which release_control gives back with Release.
    if (SUCCEEDED(m_wndControl.CreateControl(apps_common::kTablonViewClass, u"", style, client, hwnd(), kControlId)))
        if (ComPtr<ITablonView> view = m_wndControl.control<ITablonView>()) m_pTablonView = view.detach();
    if (m_pTablonView && SUCCEEDED(m_pTablonView->ViewInit(0))) {
        // The print service is optional. Without it the view is still created, and
        // m_pPrinterService stays null, which disables the print command and makes OnPrint return
        // at once.
        ComPtr<IUnknown> service;
        if (SUCCEEDED(m_pTablonView->get_PrintService(service.put())) && service)
            service->QueryInterface(IID_ISpooleryService, m_pPrinterService.put_void());
        m_MultiSel->SetView(m_pTablonView);
        return TRUE;
    }
    // Without the control the window is no form window.
    release_control();
    ::DestroyWindow(hwnd());
    return FALSE;
}

// Takes down what Create built, in reverse dependency: clipboard data, print service, selection
// helper, control, control window. It runs from a failed Create, from WM_DESTROY and from the
// destructor, so each step has to cope with members that are already empty.
void CTablonXView::release_control()
{
    // Data the program put on the clipboard goes with the window that put it there; what
    // another program put there since stays.
    OleSetClipboard(nullptr);
    OleFlushClipboard();
    if (QClipboard* board = QGuiApplication::clipboard(); board && our_clipboard()) {
        // Clears only while the clipboard still holds the very object remembered at the last copy.
        // The mark is dropped in either case, so a later call does not compare against it again.
        if (board->mimeData() == our_clipboard()) board->clear();
        our_clipboard() = nullptr;
    }
    // The service was obtained from the control, so its reference is given up while the control is
    // still alive.
    m_pPrinterService.reset();
    if (m_MultiSel) {
        // The selection helper was given the control's raw pointer in Create. It has to let go of
        // it before the Release below, or it would keep a pointer to an object that may be gone.
        m_MultiSel->Clear();
        m_MultiSel->SetView(nullptr);
    }
    if (m_pTablonView) {
        // Argument 1 is the counterpart of the ViewInit(0) in Create and needs a live control, so
        // it comes before Release. The null pointer afterwards is what makes a repeated call skip
        // this block.
        m_pTablonView->ViewInit(1);
        m_pTablonView->Release();
        m_pTablonView = nullptr;
    }
    m_wndControl.DestroyWindow();
}

// Connects the finished window to the document: first the main frame's system object goes to the
// control, then the form is attached, then editing is switched on or off and the selection is read
// again. Without a control only the base class's part is done.
void CTablonXView::OnInitialUpdate()
{
    View::OnInitialUpdate();
    if (!m_pTablonView) return;
    if (CMainFrame* main = MainFrame(); main && main->m_pSystem) {
        ComPtr<IUnknown> system;
        main->m_pSystem->QueryInterface(IID_IUnknown, system.put_void());
        m_pTablonView->SetTablonSystemData(system.get());
    }
    // Stays empty when there is no document or no form, and the lines below decide by it alone:
    // attach and allow editing, or detach and forbid it.
    ComPtr<IUnknown> form;
    if (CTablonXDoc* doc = GetDocument(); doc && doc->m_pForm)
        doc->m_pForm->QueryInterface(IID_IUnknown, form.put_void());
    // A document without a form (a file that held none) shows an empty view.
    if (form)
        m_pTablonView->Attach(form.get());
    else
        m_pTablonView->Detach();
    m_pTablonView->put_CanEdit(form ? 1 : 0);
    m_MultiSel->MarkDirty();
    m_MultiSel->UpdateSelection();
    refresh();
}

// The sender and the hint are ignored: whatever changed, the whole control window is repainted.
// The check guards against updates that arrive after the control's window is gone.
void CTablonXView::OnUpdate(platform::frame::View*, LPARAM, void*)
{
    if (IsWindow(m_wndControl.hwnd())) InvalidateRect(m_wndControl.hwnd(), nullptr, TRUE);
}

LRESULT CTablonXView::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_ERASEBKGND:
        // A nonzero answer tells the system that the background is done. The control covers the
        // whole client area, so erasing underneath it would only flicker.
        if (m_pTablonView) return 1;
        break;
    case WM_SIZE:
        // WM_SIZE carries the new client width in the low word and the height in the high word;
        // the control is stretched to fill both.
        if (IsWindow(m_wndControl.hwnd())) MoveWindow(m_wndControl.hwnd(), 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        break;
    case WM_SETFOCUS:
        if (IsWindow(m_wndControl.hwnd())) {
            // The view has no keyboard handling of its own to offer, so the focus goes on to the
            // control; PreTranslateMessage then finds the control as the message's target.
            SetFocus(m_wndControl.hwnd());
            return 0;
        }
        break;
    case WM_MOUSEWHEEL:
        if (m_pTablonView) {
            // The wheel message arrives at the view, so it is handed to the control by a direct
            // call instead of being sent to its window. If the control lacks this interface, the
            // base class gets the message.
            ComPtr<IOleInPlaceObjectWindowless> windowless;
            m_pTablonView->QueryInterface(IID_IOleInPlaceObjectWindowless, windowless.put_void());
            if (windowless) {
                LRESULT result = 0;
                windowless->OnWindowMessage(WM_MOUSEWHEEL, wp, lp, &result);
                m_bWheel = true;
                return 0;
            }
        }
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
        // Right clicks and context menu requests that reach the view end here, so the base class
        // doesn't see them.
        return 0;
    case WM_DESTROY:
        // A parent window receives WM_DESTROY while its children still exist, so the control is
        // shut down here with its window intact, before the base class finishes.
        release_control();
        break;
    default:
        break;
    }
    return View::WindowProc(msg, wp, lp);
}

// Offers a key in a fixed order: the control, if the message is for it or one of its children,
// then the main frame's accelerators, then the base class. The first taker ends the search, so a
// key the control translates does not also trigger a menu command.
BOOL CTablonXView::PreTranslateMessage(MSG* msg)
{
    if (!msg) return FALSE;
    // The control's own keys only while it has them: a key typed into the command bar's boxes
    // (Enter in the font-size box) stays theirs.
    const HWND control = m_wndControl.hwnd();
    if (m_pTablonView && IsWindow(control) && (msg->hwnd == control || IsChild(control, msg->hwnd))) {
        ComPtr<IOleInPlaceActiveObject> active;
        m_pTablonView->QueryInterface(IID_IOleInPlaceActiveObject, active.put_void());
        if (active && active->TranslateAccelerator(msg) == S_OK) return TRUE;
    }
    if (CMainFrame* main = MainFrame(); main && main->accelerators())
        if (TranslateAccelerator(main->hwnd(), main->accelerators(), msg)) return TRUE;
    return View::PreTranslateMessage(msg);
}

void CTablonXView::refresh()
{
    if (m_pTablonView) m_pTablonView->Refresh();
}

// ---- command table ----

void CTablonXView::register_commands()
{
    for (const ToolRow& row : kTools) {
        // The id is copied into the handler, which lives on after the loop. The update handlers
        // need no copy, since the command object they receive carries the id.
        on_command(row.id, [this, id = row.id] { OnTool(id); });
        on_update(row.id, [this](CommandUI& ui) { OnUpdateTool(ui); });
    }
    for (const KindRow& row : kKinds) {
        on_command(row.id, [this, id = row.id] { OnSystemKind(id); });
        on_update(row.id, [this](CommandUI& ui) { OnUpdateSystemKind(ui); });
    }
    for (UINT id : kDisplayCommands) {
        on_command(id, [this, id] { OnDisplay(id); });
        on_update(id, [this](CommandUI& ui) { OnUpdateDisplay(ui); });
    }
    for (const apps_common::EditCommand& row : kEdits) {
        on_command(row.id, [this, id = row.id] { OnEdit(id); });
        on_update(row.id, [this](CommandUI& ui) { OnUpdateEdit(ui); });
    }
    for (UINT id = kLayoutFirst; id <= kLayoutLast; id += 2) {
        on_command(id, [this, id] { OnEdit(id); });
        on_update(id, [this](CommandUI& ui) { OnUpdateEdit(ui); });
    }
    on_command(ID_EDIT_NOTHING, [] {});
    on_command(ID_INSERT_GRAPH, [this] { OnInsertGraph(); });
    on_update(ID_INSERT_GRAPH, [this](CommandUI& ui) {
        CTablonXDoc* doc = GetDocument();
        ui.Enable(doc && doc->m_pForm && m_pTablonView && TablonFlag(m_pTablonView, &ITablonView::get_CanEdit));
    });
    for (UINT id : kFormatCommands) {
        on_command(id, [this, id] { OnFormat(id); });
        on_update(id, [this](CommandUI& ui) { OnUpdateFormat(ui); });
    }
    for (UINT id : {ID_PAPER_OTHER, ID_PAPER_SIZE, ID_PAPER_ORIENTATION}) {
        on_command(id, [this, id] { OnPaper(id); });
        on_update(id, [this](CommandUI& ui) { ui.Enable(m_pTablonView != nullptr); });
    }
    on_command(ID_FILE_PRINT, [this] { OnPrint(); });
    on_update(ID_FILE_PRINT, [this](CommandUI& ui) {
        // Starts at 0, so a missing service, a failed call and the answer "no" all leave the
        // button disabled.
        LONG can = 0;
        ui.Enable(m_pPrinterService && SUCCEEDED(m_pPrinterService->get_CanPrint(&can)) && can != 0);
    });
    on_command(ID_FILE_PRINT_DIRECT, [this] { OnQuickPrint(); });
    on_update(ID_FILE_PRINT_DIRECT, [this](CommandUI& ui) { ui.Enable(m_pTablonView != nullptr); });
    on_command(ID_FILE_PRINT_PREVIEW, [this] { OnPrintPreview(); });
    // The button stays disabled, as the form editor has always had it; the command itself, from
    // the child frame's keys or a script, shows the preview.
    on_update(ID_FILE_PRINT_PREVIEW, [](CommandUI& ui) { ui.Enable(FALSE); });
}

// ---- tools and system kinds ----

void CTablonXView::OnTool(UINT id)
{
    if (const auto tool = ToolOfCommand(id); tool && m_pTablonView) m_pTablonView->put_Tool(static_cast<SHORT>(*tool));
}

// The button is checked when its table value equals the control's tool. A failed query leaves the
// buttons unchecked, because the value is then not compared at all.
void CTablonXView::OnUpdateTool(CommandUI& ui)
{
    SHORT tool = -1;
    const bool known = m_pTablonView && SUCCEEDED(m_pTablonView->get_Tool(&tool));
    ui.Enable(m_pTablonView != nullptr);
    const auto mine = ToolOfCommand(ui.m_nID);
    ui.SetCheck(known && mine && *mine == tool ? 1 : 0);
}

// Selects the tool first and the field after it, then remembers the id in one of two members: tool
// 12 sets the system text choice, tool 13 the system date choice. For 32830 that means tool 13,
// field 4, and m_nSystemDate = 32830.
void CTablonXView::OnSystemKind(UINT id)
{
    const auto kind = SystemKindOfCommand(id);
    if (!kind || !m_pTablonView) return;
    m_pTablonView->put_Tool(static_cast<SHORT>(kind->tool));
    m_pTablonView->put__sysTool(static_cast<SHORT>(kind->field));
    (kind->tool == 12 ? m_nSystemText : m_nSystemDate) = id;
}

void CTablonXView::OnUpdateSystemKind(CommandUI& ui)
{
    ui.Enable(m_pTablonView != nullptr);
    // The text choice and the date choice are remembered separately, so one button of each group
    // is checked at the same time, whichever tool is active in the control.
    ui.SetCheck(ui.m_nID == m_nSystemText || ui.m_nID == m_nSystemDate ? 1 : 0);
}

// ---- display and guides ----

void CTablonXView::OnDisplay(UINT id)
{
    ITablonView* view = m_pTablonView;
    if (!view) return;
    // Reads a flag and writes its opposite as 0 or 1. The two member pointers must name the same
    // property, or one flag would be set from another's state.
    const auto toggle = [&](HRESULT (STDMETHODCALLTYPE ITablonView::*get)(LONG*),
                            HRESULT (STDMETHODCALLTYPE ITablonView::*put)(LONG)) {
        (view->*put)(TablonFlag(view, get) ? 0 : 1);
    };
    // If the control doesn't answer, 100 remains and the zoom commands step from there.
    SHORT scale = 100;
    view->get_Scale(&scale);
    switch (id) {
    case ID_VIEW_FULL:
        toggle(&ITablonView::get_Full, &ITablonView::put_Full);
        break;
    case ID_VIEW_ZOOMIN:
        // The limit is tested before the step: 190 goes to 200, and at 200 the command does
        // nothing. Zooming out mirrors this, from 20 to 10 and no further.
        if (scale < 200) view->put_Scale(static_cast<SHORT>(scale + 10));
        break;
    case ID_VIEW_ZOOMOUT:
        if (scale > 10) view->put_Scale(static_cast<SHORT>(scale - 10));
        break;
    case ID_VIEW_GRID:
        toggle(&ITablonView::get_Grid, &ITablonView::put_Grid);
        break;
    case ID_VIEW_MARGIN:
        toggle(&ITablonView::get_PrinterOffset, &ITablonView::put_PrinterOffset);
        break;
    case ID_VIEW_CENTER:
        toggle(&ITablonView::get_CenterLine, &ITablonView::put_CenterLine);
        break;
    case ID_VIEW_CURSORPOS:
        // The pointer position shows at the next move: no repaint.
        toggle(&ITablonView::get_CursorPosition, &ITablonView::put_CursorPosition);
        return;
    case ID_VIEW_MULTIPAPER:
        if (CTablonXDoc* doc = GetDocument(); doc && doc->m_pForm)
            toggle(&ITablonView::get_MultiPaper, &ITablonView::put_MultiPaper);
        break;
    case ID_VIEW_EDITLOCK:
        toggle(&ITablonView::get_CanEdit, &ITablonView::put_CanEdit);
        break;
    default:
        return;
    }
    refresh();
}

void CTablonXView::OnUpdateDisplay(CommandUI& ui)
{
    ITablonView* view = m_pTablonView;
    if (!view) {
        ui.Enable(FALSE);
        ui.SetCheck(0);
        return;
    }
    SHORT scale = 100;
    view->get_Scale(&scale);
    // In full view both zoom buttons are disabled below, whatever the scale is.
    const bool full = TablonFlag(view, &ITablonView::get_Full) != 0;
    switch (ui.m_nID) {
    case ID_VIEW_FULL:
        ui.Enable(TRUE);
        ui.SetCheck(full ? 1 : 0);
        break;
    case ID_VIEW_ZOOMIN:
        ui.Enable(!full && scale < 200);
        break;
    case ID_VIEW_ZOOMOUT:
        ui.Enable(!full && scale > 10);
        break;
    case ID_VIEW_GRID:
        ui.Enable(TRUE);
        ui.SetCheck(TablonFlag(view, &ITablonView::get_Grid) ? 1 : 0);
        break;
    case ID_VIEW_MARGIN:
        ui.Enable(TRUE);
        ui.SetCheck(TablonFlag(view, &ITablonView::get_PrinterOffset) ? 1 : 0);
        break;
    case ID_VIEW_CENTER:
        ui.Enable(TRUE);
        ui.SetCheck(TablonFlag(view, &ITablonView::get_CenterLine) ? 1 : 0);
        break;
    case ID_VIEW_CURSORPOS:
        ui.Enable(TRUE);
        ui.SetCheck(TablonFlag(view, &ITablonView::get_CursorPosition) ? 1 : 0);
        break;
    // Stricter than the command itself: OnDisplay asks only for a form, while the button also
    // needs a print service that reports it can print.
    case ID_VIEW_MULTIPAPER: {
        LONG can = 0;
        CTablonXDoc* doc = GetDocument();
        ui.Enable(doc && doc->m_pForm && m_pPrinterService && SUCCEEDED(m_pPrinterService->get_CanPrint(&can)) &&
                  can != 0);
        ui.SetCheck(TablonFlag(view, &ITablonView::get_MultiPaper) ? 1 : 0);
        break;
    }
    case ID_VIEW_EDITLOCK:
        ui.Enable(TRUE);
        // The lock is the inverse of CanEdit, so the button is checked when the flag is 0. After
        // OnInitialUpdate without a form it therefore shows as locked.
        ui.SetCheck(TablonFlag(view, &ITablonView::get_CanEdit) == 0 ? 1 : 0);
        break;
    default:
        break;
    }
}

// ---- editing ----

void CTablonXView::OnEdit(UINT id)
{
    ITablonView* view = m_pTablonView;
    if (!view) return;
    // Tested before the table lookup, because the layout ids have no rows in kEdits. The id 32866
    // gives (32866 - 32862) / 2 = 2 as the layout number.
    if (id >= kLayoutFirst && id <= kLayoutLast) {
        view->DoLayout(static_cast<SHORT>((id - kLayoutFirst) / 2));
        return;
    }
    const TablonEdit edit = apps_common::EditOfCommand(kEdits, id);
    const HRESULT hr = apps_common::DoTablonEdit(view, edit);
    switch (edit) {
    case TablonEdit::Copy:
    case TablonEdit::Cut:
        if (SUCCEEDED(hr)) remember_clipboard();
        break;
    case TablonEdit::Undo:
    case TablonEdit::Redo:
        // Compared with S_OK and not merely tested for success: S_FALSE is also a success code,
        // and the selection, the drawing and the property pane are then left as they are.
        if (hr == S_OK) {
            m_MultiSel->MarkDirty();
            m_MultiSel->UpdateSelection();
            refresh();
            // The pane shows the objects' values again, also while it is hidden (the form's own
            // notice of the step rebuilds only a shown pane; the idle check sees only a new
            // selection or position).
            if (CMainFrame* main = MainFrame()) main->m_wndProperties.RebuildPropertyList();
        }
        break;
    default:
        // Copy, cut, undo and redo are handled above; of the other edits, just those the helper
        // classes as rearranging cause a repaint from here.
        if (apps_common::TablonEditRearranges(edit)) refresh();
        break;
    }
}

// Decides in three stages, and the first that knows the id answers: the layout range, the table of
// commands that hang on a single flag, then the cases that need a question of their own.
void CTablonXView::OnUpdateEdit(CommandUI& ui)
{
    ITablonView* view = m_pTablonView;
    const UINT id = ui.m_nID;
    if (!view) {
        ui.Enable(FALSE);
        return;
    }
    if (id >= kLayoutFirst && id <= kLayoutLast) {
        ui.Enable(apps_common::CanTablonLayout(view));
        return;
    }
    if (apps_common::EnableByFlag(view, kFlagCommands, ui)) return;
    switch (id) {
    case ID_EDIT_PASTE:
        ui.Enable(apps_common::CanTablonPaste(view, hwnd(), TablonClipboardFormat()));
        break;
    case ID_EDIT_SELECT_ALL:
        ui.Enable(TRUE);
        break;
    case ID_OBJECT_GROUP:
    case ID_OBJECT_UNGROUP:
        ui.Enable(apps_common::TablonGroupState(view, id == ID_OBJECT_GROUP).enabled);
        break;
    case ID_TEXT_FITSIZE: {
        // The control asks every selected object: asked again only after a change (always
        // without a main frame to count the changes).
        CMainFrame* main = MainFrame();
        // The 0 is never used as a cache key that matters: without a main frame the test below
        // asks the control each time. With one, the stored pair is reused until the count differs
        // from its first half.
        const unsigned changes = main ? main->change_count() : 0;
        if (!main || !m_fitSize || m_fitSize->first != changes)
            m_fitSize = std::pair{changes, TablonFlag(view, &ITablonView::get_CanFitSize) != 0};
        ui.Enable(m_fitSize->second);
        break;
    }
    default:
        break;
    }
}

// ---- format of the edited object ----

ComPtr<IQDrawObj> CTablonXView::edited_object()
{
    ComPtr<IQDrawObj> object;
    if (!m_pTablonView) return object;
    m_MultiSel->MarkDirty();
    m_MultiSel->UpdateSelection();
    // Emptied on failure, so callers can rely on the pointer alone and needn't look at a result
    // code.
    if (FAILED(m_MultiSel->QueryDrawObj(object.put()))) object.reset();
    return object;
}

// The common path of the format commands that change an object: fetch the selection's object, run
// the change inside a recorded step so it can be undone, refresh the control and rebuild the
// property pane. With nothing selected the change is skipped, but the refresh and rebuild still
// take place. The functions passed in refer to the caller's local variables, so they must run
// before this returns.
template <typename Change> void CTablonXView::edit_step(Change&& change, bool update_cache)
{
    if (ComPtr<IQDrawObj> object = edited_object()) {
        apps_common::RecordedSelectionChange(m_pTablonView, object.get(), [&] { change(*object); });
        if (update_cache) object->UpdateCache();
    }
    refresh();
    // The form sends no notice for a change of its objects' properties: the pane shows the
    // values the ribbon wrote.
    if (CMainFrame* main = MainFrame()) main->m_wndProperties.RebuildPropertyList();
}

// Asks the control itself for a font and falls back to the form font of the main frame's system
// object. With neither available the result is empty, and give_font then leaves the object
// untouched.
ComPtr<IFontDisp> NewTextFont(ITablonView* control)
{
    ComPtr<IFontDisp> font;
    if (control && SUCCEEDED(control->QueryInterface(IID_IFontDisp, font.put_void())) && font) return font;
    font.reset();
    if (CMainFrame* frame = MainFrame(); frame && frame->m_pSystem) frame->m_pSystem->get_FormFont(font.put());
    return font;
}

// Leaves an object that already has a font alone, so formatting does not replace a font the user
// chose. Otherwise text is switched on and the default font set; when no font can be had, neither
// happens.
void CTablonXView::give_font(IQDrawObj& object)
{
    LONG has_font = 0;
    if (object.get_HasFont(&has_font) == S_OK && has_font) return;
    ComPtr<IFontDisp> font = NewTextFont(m_pTablonView);
    if (!font) return;
    object.put_WithText(1);
    object.put_TextFont(font.get());
}

void CTablonXView::OnFormat(UINT id)
{
    if (!m_pTablonView) return;
    using apps_common::ToggleFontFlag;
    const apps_common::GiveFont font = [this](IQDrawObj& o) { give_font(o); };
    switch (id) {
    case ID_FORMAT_FRAMECOLOR: {
        // The choice is read before edit_step is entered. A cancelled choice thus returns without
        // an undo step, a refresh or a rebuilt pane; the other choices below that can be missing
        // follow the same order.
        const LONG color = m_choices.color(id);
        if (color == -1) return;
        edit_step([&](IQDrawObj& o) { o.put_FrameColor(static_cast<OLE_COLOR>(color)); });
        break;
    }
    case ID_FORMAT_FILLCOLOR: {
        // The colour is kept; whether the object is filled stays as it was.
        const LONG color = m_choices.color(id);
        if (color == -1) return;
        edit_step([&](IQDrawObj& o) {
            // An object keeps a fill colour only while it is filled: switched on for the
            // moment it is stored.
            LONG with_fill = 0;
            o.get_WithFill(&with_fill);
            // For an unfilled object the sequence is on, store, off; for a filled one only the
            // colour is written. All of it happens in one edit_step and so in one recorded change.
            if (!with_fill) o.put_WithFill(1);
            o.put_BackColor(static_cast<OLE_COLOR>(color));
            if (!with_fill) o.put_WithFill(0);
        });
        break;
    }
    case ID_FORMAT_TEXTCOLOR: {
        const LONG color = m_choices.color(id);
        if (color == -1) return;
        // The false skips UpdateCache, which the other property changes run on the object
        // afterwards.
        edit_step([&](IQDrawObj& o) { o.put_TextColor(static_cast<OLE_COLOR>(color)); }, false);
        break;
    }
    case ID_FORMAT_LINETYPE: {
        const int index = m_choices.gallery(id);
        if (index < 0) return;
        edit_step([&](IQDrawObj& o) { o.put_LineType(static_cast<SHORT>(index)); });
        break;
    }
    case ID_FORMAT_LINEWIDTH: {
        // The gallery's position is not the width itself: the helper translates it, and an empty
        // answer ends the command without a change.
        const auto width = apps_common::LineWidthForGalleryItem(m_choices.gallery(id));
        if (!width) return;
        edit_step([&](IQDrawObj& o) { o.put_LineWidth(static_cast<SHORT>(*width)); });
        break;
    }
    case ID_FORMAT_FONTNAME: {
        const auto name = m_choices.font_name();
        if (!name) return;
        edit_step([&](IQDrawObj& o) { o.put__fontName(platform::Bstr(*name).get()); });
        break;
    }
    case ID_FORMAT_FONTSIZE: {
        const std::u16string text = m_choices.font_size();
        // The conversion reads leading digits and stops at the first other character, so "12.5" is
        // stored as 12.
        const SHORT size = static_cast<SHORT>(_wtoi(text.c_str()));
        edit_step([&](IQDrawObj& o) { o.put__fontSize(size); });
        break;
    }
    case ID_FORMAT_BOLD:
        edit_step([&](IQDrawObj& o) { ToggleFontFlag(o, &IQDrawObj::get__fontBold, &IQDrawObj::put__fontBold); });
        break;
    case ID_FORMAT_ITALIC:
        edit_step([&](IQDrawObj& o) { ToggleFontFlag(o, &IQDrawObj::get__fontItalic, &IQDrawObj::put__fontItalic); });
        break;
    case ID_FORMAT_UNDERLINE:
        edit_step([&](IQDrawObj& o) { ToggleFontFlag(o, &IQDrawObj::get__fontUnderline, &IQDrawObj::put__fontUnderline); });
        break;
    case ID_FORMAT_STRIKE:
        edit_step([&](IQDrawObj& o) { ToggleFontFlag(o, &IQDrawObj::get__fontStrike, &IQDrawObj::put__fontStrike); });
        break;
    case ID_FORMAT_ALIGN: {
        const int code = AlignCodeOfIndex(m_choices.gallery(id));
        edit_step([&](IQDrawObj& o) {
            // Runs inside the same step as the alignment, so an object without a font gets both at
            // once and a single undo takes both back.
            give_font(o);
            o.put_TextAlign(static_cast<SHORT>(code));
        });
        break;
    }
    case ID_FORMAT_TEXTONLY:
        edit_step([&](IQDrawObj& o) { apps_common::ApplyTextOnly(o, font); });
        break;
    case ID_FORMAT_STYLE: {
        const int index = m_choices.gallery(id);
        // Checked before the table is indexed; it also covers the -1 of a gallery without a
        // choice.
        if (index < 0 || index >= apps_common::kSampleStyleCount) return;
        const apps_common::SampleStyle& style = apps_common::SampleStyleTable[static_cast<std::size_t>(index)];
        // The whole style is one undo step.
        edit_step([&](IQDrawObj& o) { apps_common::ApplySampleStyle(o, style, font); });
        break;
    }
    case ID_FORMAT_REPAINT:
        // Repaints the view's window only, while ID_FORMAT_REFRESH below calls the control's own
        // Refresh. Neither goes through edit_step, so no undo step arises.
        if (IsWindow(hwnd())) InvalidateRect(hwnd(), nullptr, TRUE);
        break;
    case ID_FORMAT_REFRESH:
        m_pTablonView->Refresh();
        break;
    default:
        break;
    }
}

// Works in two stages. The first group of commands needs only a selection count above zero and
// returns early; the font and alignment commands go on to fetch the object and ask it about its
// font.
void CTablonXView::OnUpdateFormat(CommandUI& ui)
{
    const UINT id = ui.m_nID;
    if (!m_pTablonView) {
        ui.Enable(FALSE);
        return;
    }
    SHORT selected = 0;
    m_pTablonView->get_SelCount(&selected);
    switch (id) {
    case ID_FORMAT_LINETYPE:
    case ID_FORMAT_FRAMECOLOR:
    case ID_FORMAT_REPAINT:
    case ID_FORMAT_FILLCOLOR:
    case ID_FORMAT_REFRESH:
    case ID_FORMAT_LINEWIDTH:
    case ID_FORMAT_LINEWIDTH_MORE:
    case ID_FORMAT_STYLE:
    case ID_FORMAT_TEXTONLY:
        ui.Enable(selected > 0);
        return;
    default:
        break;
    }
    ComPtr<IQDrawObj> object;
    if (selected >= 1) {
        m_MultiSel->UpdateSelection();
        m_MultiSel->QueryDrawObj(object.put());
    }
    LONG has_font = 0;
    // Without an object the failure code stands in for an answer, so with_font is false and the
    // font buttons are disabled. The code is kept because the alignment case treats "no answer"
    // differently from "has no font".
    const HRESULT font_answer = object ? object->get_HasFont(&has_font) : E_FAIL;
    const bool with_font = object && font_answer == S_OK && has_font != 0;
    // Reads one style flag, but only when the object has a font: the test of with_font comes
    // first, so the object pointer is not followed when it is empty.
    const auto font_flag = [&](HRESULT (STDMETHODCALLTYPE IQDrawObj::*get)(LONG*)) {
        LONG value = 0;
        return with_font && ((*object).*get)(&value) == S_OK && value != 0;
    };
    switch (id) {
    case ID_FORMAT_FONTNAME:
    case ID_FORMAT_FONTSIZE:
    case ID_FORMAT_TEXTCOLOR:
        ui.Enable(with_font);
        break;
    case ID_FORMAT_BOLD:
        ui.Enable(with_font);
        ui.SetCheck(font_flag(&IQDrawObj::get__fontBold) ? 1 : 0);
        break;
    case ID_FORMAT_ITALIC:
        ui.Enable(with_font);
        ui.SetCheck(font_flag(&IQDrawObj::get__fontItalic) ? 1 : 0);
        break;
    case ID_FORMAT_UNDERLINE:
        ui.Enable(with_font);
        ui.SetCheck(font_flag(&IQDrawObj::get__fontUnderline) ? 1 : 0);
        break;
    case ID_FORMAT_STRIKE:
        ui.Enable(with_font);
        ui.SetCheck(font_flag(&IQDrawObj::get__fontStrike) ? 1 : 0);
        break;
    case ID_FORMAT_ALIGN: {
        SHORT kind = 0;
        // The numbers 10 and 11 equal the values of the OLE and picture tools in kTools, and
        // OnInsertGraph creates its object with type 10. Such objects get no alignment.
        const bool embedded = object && object->get_Type(&kind) == S_OK && (kind == 10 || kind == 11);
        // An object that answers "no font" disables the command, whereas one that gives no S_OK
        // answer to the font question keeps it enabled.
        ui.Enable(object && !embedded && (font_answer != S_OK || has_font != 0));
        SHORT align = 0;
        // Checked for code 5 alone, the middle one of the nine positions; the other codes leave
        // the button unchecked.
        ui.SetCheck(object && object->get_TextAlign(&align) == S_OK && align == 5 ? 1 : 0);
        break;
    }
    default:
        break;
    }
}

// ---- paper ----

void CTablonXView::OnPaper(UINT id)
{
    ITablonView* view = m_pTablonView;
    if (!view) return;
    LONG width = 0, height = 0;
    view->get_PaperWidth(&width);
    view->get_PaperHeight(&height);
    // A resize_fonts function set in m_choices replaces the message box, so the paper commands can
    // run without a dialog.
    const auto ask_resize = [this] {
        if (m_choices.resize_fonts) return m_choices.resize_fonts();
        return AfxMessageBox(strings::kResizeFonts, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    switch (id) {
    case ID_PAPER_SIZE: {
        const int index = m_choices.gallery(id);
        if (index < 0) return;
        SIZE paper = m_choices.paper(index);
        // A size of 0 by 0 means that no paper was found or chosen, and the form stays as it is.
        if (paper.cx == 0 && paper.cy == 0) return;
        // The chosen paper in the current orientation (landscape when width ≥ height).
        const bool landscape = width >= height;
        // The sides are swapped when the chosen paper lies the other way round: on a form of 2970
        // by 2100, a chosen 2100 by 2970 becomes 2970 by 2100. A square counts as landscape on
        // both sides of the comparison.
        if ((paper.cx >= paper.cy) != landscape) std::swap(paper.cx, paper.cy);
        // Asked only once a usable paper is known, so a cancelled choice doesn't bring up the
        // question about the fonts.
        const bool resize = ask_resize();
        view->SetAspect(paper.cx, paper.cy, resize ? 1 : 0);
        break;
    }
    case ID_PAPER_ORIENTATION: {
        const int index = m_choices.gallery(id);
        if (index != 0 && index != 1) return;
        const bool portrait = width < height;
        // Index 1 stands for portrait and 0 for landscape. Choosing the orientation the form
        // already has returns here, since the swap below would otherwise turn it away from the
        // choice.
        if ((index == 1) == portrait) return;
        // Turning the paper exchanges the two sides and leaves the fonts alone, hence the 0 and no
        // question.
        view->SetAspect(height, width, 0);
        break;
    }
    // Unlike the gallery case, the size is taken exactly as the dialog returned it, without
    // turning it to the current orientation. The fonts question appears only if the size is
    // positive and really differs from the present one.
    case ID_PAPER_OTHER:
        // The paper dialog belongs to the main frame's paper gallery; what it chose arrives as
        // the gallery's paper.
        if (const SIZE paper = m_choices.paper(-1);
            paper.cx > 0 && paper.cy > 0 && (paper.cx != width || paper.cy != height))
            view->SetAspect(paper.cx, paper.cy, ask_resize() ? 1 : 0);
        break;
    default:
        return;
    }
    refresh();
}

// ---- printing ----

void CTablonXView::OnPrint()
{
    if (!m_pTablonView || !m_pPrinterService) return;
    // The service keeps these values between calls, so range, page and copies are set again before
    // each print: the form is one page, and an earlier choice of copies must not carry over.
    m_pPrinterService->put_MinPage(1);
    m_pPrinterService->put_MaxPage(1);
    m_pPrinterService->put_FromPage(1);
    m_pPrinterService->put_ToPage(1);
    m_pPrinterService->put_Copies(1);
    CTablonXDoc* doc = GetDocument();
    const std::u16string path = doc ? doc->GetPathName() : std::u16string();
    // Three outcomes follow: a failure brings up the error message, S_OK the status text, and
    // another success code, such as S_FALSE, passes silently because nothing was reported as
    // printed.
    const HRESULT hr = m_pTablonView->DoPrint(platform::Bstr(strings::kPrintName).get(), platform::Bstr(path).get());
    if (FAILED(hr))
        AfxMessageBox(strings::kPrintFailed, MB_OK | MB_ICONERROR);
    else if (hr == S_OK)
        show_printed();
}

void CTablonXView::OnQuickPrint()
{
    // The form on the current printer: page 1, one copy, no dialog.
    if (!m_pTablonView) return;
    CTablonXDoc* doc = GetDocument();
    const std::u16string path = doc ? doc->GetPathName() : std::u16string();
    if (FAILED(m_pTablonView->DoPrintEx(platform::Bstr(strings::kPrintName).get(), platform::Bstr(path).get(),
                                        platform::Bstr(u"").get(), platform::Bstr(u"").get(), 1, 1, 1)))
        AfxMessageBox(strings::kPrintFailed, MB_OK | MB_ICONERROR);
    else
        show_printed();
}

void CTablonXView::show_printed()
{
    // The printer the job went to (the PDF printer writes a file): the status says where.
    BSTR device = nullptr;
    if (m_pPrinterService) m_pPrinterService->get_DeviceName(&device);
    const std::u16string name = device ? std::u16string(device) : std::u16string();
    // The string handed out by the service belongs to the caller, so it is freed once its text has
    // been copied. The call accepts null, which covers a missing service.
    SysFreeString(device);
    ShowStatus(platform::format_checked(strings::kPrinted, {name}));
}

// Collects what the preview dialog needs: the page count, the paper size and a function that draws
// one page. An empty result means there is no form, control, page source, usable paper or
// recording context, and the command then only beeps.
std::optional<platform::frame::PreviewPages> CTablonXView::FormPreviewPages()
{
    CTablonXDoc* doc = GetDocument();
    if (!doc || !doc->m_pForm || !m_pTablonView) return std::nullopt;
    std::shared_ptr<apps_common::ProjectPages> pages =
        apps_common::FormControlPages(doc->m_pForm.get(), m_pTablonView);
    if (!pages) return std::nullopt;
    platform::frame::PreviewPages preview;
    preview.count = pages->PageCount();
    preview.paper = pages->PaperSize();
    if (preview.paper.cx <= 0 || preview.paper.cy <= 0) return std::nullopt;
    // Each page is recorded against a printer-like context of the form's paper, so that the form
    // draws it as the print job does, and the recording is played over the page's area. (The
    // context keeps its document in memory: no document starts on it, and no file is named.)
    constexpr int kRecordingDpi = 300;
    auto reference = std::make_shared<platform::GdiOwner<HDC>>(
        platform::CreatePdfMemoryDC(preview.paper.cx, preview.paper.cy, kRecordingDpi));
    if (!*reference) return std::nullopt;
    // The page source and the reference context are captured as shared pointers, so they live as
    // long as the preview holds this function, well past the end of this method.
    preview.draw = [pages, reference, paper = preview.paper](HDC dc, int page, const RECT& area) {
        // The paper comes in units of 0.1 mm and the recording's frame is given in 0.01 mm: a
        // width of 2100 becomes 21000.
        const RECT bounds{0, 0, paper.cx * 10, paper.cy * 10};  // 0.01 mm
        HDC recording = CreateEnhMetaFileW(reference->get(), nullptr, &bounds, nullptr);
        if (!recording) return;
        // An inch has 254 tenths of a millimetre, so paper units become dots by * 300 / 254: 2100
        // gives 2480 and 2970 gives 3508, rounded. The dpi must be the one the reference context
        // was made with, or the form would not fill its sheet.
        const RECT sheet{0, 0, MulDiv(paper.cx, kRecordingDpi, 254), MulDiv(paper.cy, kRecordingDpi, 254)};
        pages->DrawPage(recording, page, sheet);
        // Closing ends the recording and invalidates its context, yielding the picture's handle;
        // the owner deletes that picture when the function returns. Playing it into the area
        // scales it, so one recording fits whatever zoom the preview uses.
        platform::GdiOwner<HENHMETAFILE> picture(CloseEnhMetaFile(recording));
        if (picture) PlayEnhMetaFile(dc, picture.get(), &area);
    };
    return preview;
}

void CTablonXView::OnPrintPreview()
{
    std::optional<platform::frame::PreviewPages> shown = FormPreviewPages();
    if (!shown) {
        MessageBeep(MB_OK);
        return;
    }
    // The window's frame knows the preview while it stands: its print keys reach it.
    class FramePreview final : public platform::frame::PrintPreview {
    public:
        FramePreview(CChildFrame* child, platform::frame::PreviewPages pages)
            : PrintPreview(strings::kPreviewTitle, std::move(pages)), child_(child)
        {
        }

    protected:
        BOOL OnInitDialog() override
        {
            // The base class runs first; the frame is then told the dialog's window, which it
            // needs in order to pass print keys on.
            const BOOL answer = PrintPreview::OnInitDialog();
            if (child_) child_->SetPreviewWindow(hwnd());
            return answer;
        }

    private:
        CChildFrame* child_;
    };
    auto* child = dynamic_cast<CChildFrame*>(GetParentFrame());
    CMainFrame* main = MainFrame();
    // The main window owns the dialog where there is one, so the whole program is blocked and not
    // just this view.
    HWND owner = main ? main->hwnd() : hwnd();
    if (child) child->SetPreviewShown(true);
    int answer = IDCANCEL;
    {
        // The preview's pages (and the second control drawing them) end with the preview.
        FramePreview preview(child, std::move(*shown));
        // Returns only when the dialog is closed. The enclosing braces then destroy the preview
        // with its pages before the frame is reset and a print may start.
        answer = preview.DoModal(owner);
    }
    if (child) {
        // Cleared because the window no longer exists; the frame would otherwise direct its print
        // keys to a dead handle.
        child->SetPreviewWindow(nullptr);
        child->SetPreviewShown(false);
    }
    // Printing starts after the dialog is gone and goes through OnPrint, so the print button in
    // the preview follows the same path as the print command.
    if (answer == platform::frame::kPreviewPrint) OnPrint();
}

// ---- the resource graph ----

void CTablonXView::OnInsertGraph()
{
    CTablonXDoc* doc = GetDocument();
    if (!doc || !doc->m_pForm || !m_pTablonView) return;
    ITablonDocument* form = doc->m_pForm.get();
    // Remains an empty rectangle at the origin unless the form has the system object asked for
    // below; the new object then gets that one's position.
    RECT area{};
    IUnknown* schedule = nullptr;  // lent by the form
    if (form->FindSysObject(0, &schedule) == S_OK && schedule) {
        ComPtr<IQDrawObj> system;
        if (SUCCEEDED(schedule->QueryInterface(IID_IQDrawObj, system.put_void())) && system) system->GetPosition(&area);
    }
    ComPtr<IQDrawObj> draw;
    // A failure at this point beeps and returns before the form has been changed in any way.
    if (FAILED(CoCreateInstance(apps_common::kQDrawObjClass, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj,
                                draw.put_void())) ||
        !draw) {
        MessageBeep(MB_OK);
        return;
    }
    draw->put_Type(10);
    draw->put_SysID(1);
    draw->put_WithFrame(0);
    draw->AddRef();  // the form keeps a reference of its own
    form->Add(draw.get());
    draw->SetPosition(&area);
    ComPtr<IUnknown> graph;
    ComPtr<IDispatch> graph_face;
    if (FAILED(CoCreateInstance(apps_common::kQGraphClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                graph.put_void())) ||
        !graph || FAILED(graph->QueryInterface(apps_common::kIidQGraph, graph_face.put_void())) || !graph_face) {
        MessageBeep(MB_OK);
        return;
    }
    // The graph receives the form through its host interface if it offers one; without that
    // interface this step is left out and the graph is still inserted.
    ComPtr<IUnknown> form_unknown;
    form->QueryInterface(IID_IUnknown, form_unknown.put_void());
    ComPtr<IQSysObj> host;
    if (SUCCEEDED(graph->QueryInterface(IID_IQSysObj, host.put_void())) && host)
        host->SetGraphelUnknown(form_unknown.get());
    for (const char16_t* name : {u"IsReferenceProj", u"IsCalOffset", u"IsLinkVelta", u"IsLinkDateLine", u"IsMapped"})
        apps_common::TablonPutByName(graph_face.get(), name, 1);
    apps_common::TablonPutByName(graph_face.get(), u"Background", 0);
    apps_common::TablonPutByName(graph_face.get(), u"IsShowDateLine", 0);
    // The graph goes into its drawing object only after its properties are set, so it is complete
    // when the form is told of the update in the last line.
    draw->put_Object(graph.get());
    form->OnUpdateTablonObject(0, nullptr);
}

}  // namespace tablonx
