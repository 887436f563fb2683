// The group move and the paste placement (see group_move.h).
#include "group_move.h"

#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <rostelstore/irostel.h>
#include <schedra/ids.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <schedra/iqsheetdc.h>

#include <algorithm>

#include "arrowpane_strings.h"
#include "item_edit_text.h"
#include "proj_view.h"
#include "selection_objects.h"
#include "trackers.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// The program's Undo command (the framework's ID_EDIT_UNDO), sent to the top-level window.
constexpr UINT kUndoCommand = 57643;

// Shift, Ctrl and Alt: held for the click or the key that follows, they do not end the move.
bool modifier_key(WPARAM key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU;
}

template <typename I> ComPtr<I> group_list(IProjLayer* layer, HRESULT (STDMETHODCALLTYPE IProjLayer::*get)(IUnknown**))
{
    ComPtr<IUnknown> list;
    if (layer) (layer->*get)(list.put());
    return list.query<I>();
}

ComPtr<IPlanwork> group_plan(CProjView& view)
{
    return ComPtr<IUnknown>(view.document()).query<IPlanwork>();
}

// Where the mouse was when the message was sent, in the window's client coordinates.
POINT group_cursor(HWND hwnd, const MSG& msg)
{
    POINT pt = msg.pt;
    ScreenToClient(hwnd, &pt);
    return pt;
}

}  // namespace

CProjTracker::CProjTracker(CProjView& view, IProjLayer* target, IProjLayer* source, ComPtr<IQSheetDC> sheet)
    : view_(view), sheet_(std::move(sheet)), source_(source), target_(target)
{
    ComPtr<IUnknown> start;
    if (source) source->get_StartNode(start.put());
    pivot_ = start.query<IProjNode>();
}

BOOL CProjTracker::PrepareExtent()
{
    if (!source_ || !sheet_) return FALSE;
    LONG low_column = 0, high_column = 0;
    SHORT low_row = 0, high_row = 0;
    source_->GetProjectRange(&low_column, &low_row, &high_column, &high_row);
    SHORT items = 0;
    sheet_->get_ItemCount(&items);
    // The rows the group is shown shifted up by, so that its bottom row is the last item row.
    LONG shift = 0;
    RECT r{};
    if (high_row < items) {
        source_->GetProjectRect(0, &r.left, &r.top, &r.right, &r.bottom);
    } else {
        if (high_row - low_row >= items) return FALSE;
        shift = high_row - items + 1;
        sheet_->SHtoLP(low_column, 0, low_row - shift, 1, &r.left, &r.top, 0);
        sheet_->SHtoLP(high_column, 0, high_row - shift, 1, &r.right, &r.bottom, 0);
    }
    POINT reference{0, 0};
    if (pivot_) {
        LONG column = 0, slot = 0;
        SHORT row = 0;
        pivot_->get_HorzID(&column);
        pivot_->get_HeadingPosition(&row);
        pivot_->get_VertID(&slot);
        sheet_->SHtoLP(column, 0, row - shift, slot, &reference.x, &reference.y, 0);
    } else {
        ComPtr<IUnknown> comments;
        source_->get_Comments(comments.put());
        source_->GetPivotCommentPos(comments.get(), &reference.x, &reference.y, 0);
        if (shift) {
            LONG up = 0, down = 0;
            sheet_->_SHtoLP(1, 0, 0, &up, 0);
            sheet_->_SHtoLP(1, static_cast<LONG>(shift), 0, &down, 0);
            reference.y -= down - up;
        }
    }
    m_size = SIZE{r.right - r.left, r.bottom - r.top};
    const POINT from = m_pointer_mode ? m_pt : reference;
    m_offset = SIZE{r.left - from.x, r.top - from.y};
    return TRUE;
}

void CProjTracker::DrawFeedback(HDC dc, POINT pt)
{
    RECT r{pt.x + m_offset.cx, pt.y + m_offset.cy, pt.x + m_offset.cx + m_size.cx, pt.y + m_offset.cy + m_size.cy};
    // A group smaller than a node still shows an outline around its nodes.
    const LONG grow = view_.layout().node_radius + 1;
    if (m_size.cx < grow) r.left -= grow, r.right += grow;
    if (m_size.cy < grow) r.top -= grow, r.bottom += grow;
    DrawFocusRect(dc, &r);
}

BOOL CProjTracker::Track(HWND hwnd, POINT start, HWND clip)
{
    return run(hwnd, start, clip, false);
}

BOOL CProjTracker::TrackPaste(HWND hwnd, POINT start)
{
    run(hwnd, start, nullptr, true);
    return FALSE;
}

BOOL CProjTracker::run(HWND hwnd, POINT start, HWND clip, bool paste)
{
    m_pt = start;
    if (!IsWindow(hwnd) || !PrepareExtent()) {
        AfxMessageBox(strings::kGroupOutOfSheet, MB_OK | MB_ICONERROR);
        return FALSE;
    }
    auto plan = group_plan(view_);
    ComPtr<IUnknown> source_nodes, source_acts, source_comments, source_start;
    source_->get_Nodes(source_nodes.put());
    source_->get_Activities(source_acts.put());
    source_->get_Comments(source_comments.put());
    source_->get_StartNode(source_start.put());

    const RECT zone = AutoScrollZone(view_);
    // The loop goes on after each placement: the status bar says how it ends.
    if (!paste) view_.ShowStatusText(strings::kGroupMovePrompt);
    SetCapture(hwnd);
    HWND drawn_in = clip ? clip : hwnd;
    bool shown = false, placed = false;
    // The window's device context is taken for each outline only: held through the loop, it kept
    // the view from painting the copies placed meanwhile, which showed only once the loop ended.
    const auto outline = [&](POINT at) {
        if (HDC dc = GetDC(drawn_in)) {
            DrawFeedback(dc, at);
            ReleaseDC(drawn_in, dc);
        }
        shown = !shown;
    };
    outline(m_pt);
    MSG msg{};
    bool quit = false;
    while (GetCapture() == hwnd) {
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            quit = true;
            break;
        }
        // Ctrl+Z ends the move as well; the caller then takes its placements back.
        const bool undo = !paste && msg.message == WM_KEYDOWN && msg.wParam == 'Z' && GetKeyState(VK_CONTROL) < 0;
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN || undo) {
            m_undo_requested = undo;
            if (placed)
                m_final_erase = true;
            else
                m_pt = start;
            break;
        }
        // Any other key ends the move as Escape does and is then handled as pressed after it.
        // Dispatched here, an edit it starts (Delete of the group) ran inside the move's open
        // step: its own commit was held back, and a move without a placement revoked the step,
        // leaving the project changed with no undo step for the change.
        if (!paste && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && !modifier_key(msg.wParam)) {
            if (placed)
                m_final_erase = true;
            else
                m_pt = start;
            PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            break;
        }
        if (msg.message == WM_MOUSEMOVE) {
            const POINT pt = group_cursor(hwnd, msg);
            // Outside the pane's inner zone the view scrolls toward the pointer and the outline
            // stays at the last point inside, drawn again over the repainted view.
            const AutoScrollResult scroll = AutoScrollToward(view_, pt, zone, kScrollBothWays, msg);
            if (scroll.outside) {
                if (scroll.scrolled()) {
                    shown = false;
                    outline(m_pt);
                }
                continue;
            }
            if (pt.x != m_pt.x || pt.y != m_pt.y || !shown) {
                if (shown) outline(m_pt);
                m_pt = pt;
                outline(m_pt);
            }
            continue;
        }
        // A quick second press comes as a double click: it places the group all the same.
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK) {
            const POINT pt = paste ? group_cursor(hwnd, msg)
                                   : POINT{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
            // Only a click on the sheet places. The view holds the mouse, so a click anywhere
            // else in the program (a command, a tab, a pane beside it, the item column or the
            // date header) comes here too, off the sheet: it places nothing, is not passed on,
            // and the group still waits for its place or for Escape.
            if (!InsideZone(pt, zone)) continue;
            const LONG x = pt.x + (m_pointer_mode && !paste ? m_offset.cx : 0);
            const LONG y = pt.y + (m_pointer_mode && !paste ? m_offset.cy : 0);
            if (!plan || plan->CanOffset(source_.get(), x, y, 0) != S_OK) {
                if (paste) MessageBeep(MB_ICONWARNING);
                continue;
            }
            if (shown) outline(m_pt);
            m_pt = pt;
            if (paste) {
                // Each copy is its own step.
                ItemEditStep step(view_.document());
                view_.ResetSelection();
                const HRESULT hr = target_->OffsetMergeProject(source_nodes.get(), source_acts.get(),
                                                               source_comments.get(), source_start.get(), 0, x, y, 0);
                plan->RequestNotify(nullptr, -1);
                step.close(SUCCEEDED(hr));
            } else {
                source_->OffsetNode(source_start.get(), source_nodes.get(), source_acts.get(), source_comments.get(),
                                    x, y, 0);
                placed = true;
                plan->RequestNotify(nullptr, -1);
            }
            continue;
        }
        if (msg.message == WM_LBUTTONUP) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (shown && IsWindow(drawn_in)) outline(m_pt);
    ReleaseCapture();
    m_final_erase = false;
    if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
    if (!placed) m_pt = start;
    if (!paste && m_pt.x == start.x && m_pt.y == start.y && pivot_ && plan) plan->CheckNode(pivot_.get(), 1);
    if (!paste) view_.ShowModeStatus();
    // A placement back on the pressed point has still offset the objects (and may have taken
    // them elsewhere first): it is a move all the same, kept as an undo step.
    return placed ? TRUE : FALSE;
}

bool MoveSelection(CProjView& view, POINT start)
{
    auto current = view.CurrentLayer();
    if (!current || view.selection().empty() || !view.sheet()) return false;
    ComPtr<IProjLayer> group;
    if (FAILED(CoCreateInstance(CLSID_ProjLayer, nullptr, CLSCTX_INPROC_SERVER, IID_IProjLayer, group.put_void())) ||
        !group)
        return false;
    auto item = group.query<IRostel>();
    if (item) item->put_Document(view.document());
    group->Init(0);
    SHORT value = 0;
    if (SUCCEEDED(current->get_ActivityStyle(&value))) group->put_ActivityStyle(value);
    if (SUCCEEDED(current->get_TextStyle(&value))) group->put_TextStyle(value);
    if (SUCCEEDED(current->get_DateFormat(&value))) group->put_DateFormat(value);
    auto nodes = group_list<IProjNodes>(group.get(), &IProjLayer::get_Nodes);
    auto acts = group_list<IProjActs>(group.get(), &IProjLayer::get_Activities);
    auto comments = group_list<IProjComments>(group.get(), &IProjLayer::get_Comments);

    view.FillFromSelection(nodes.get(), acts.get(), comments.get());
    group->SetPivotNode();

    bool moved = false, undo = false;
    {
        CProjTracker tracker(view, current.get(), group.get(), ComPtr<IQSheetDC>(view.sheet()));
        ItemEditStep step(view.document());
        ReleaseCapture();
        HWND hwnd = view.control_window();
        moved = tracker.Track(hwnd, start, hwnd) != FALSE;
        step.close(moved);
        undo = moved && tracker.m_undo_requested;
    }
    // The objects stay in the current layer: the lists only borrowed them.
    if (acts) acts->RemoveAll(0);
    if (nodes) nodes->RemoveAll(0);
    if (comments) comments->RemoveAll(0);
    group->Init(1);
    if (item) item->put_Document(nullptr);
    // Ctrl+Z during the move: the move's step is taken back through the program's own Undo,
    // which also brings every view and pane up to date.
    if (undo) {
        if (HWND top = GetAncestor(view.control_window(), GA_ROOT))
            PostMessage(top, WM_COMMAND, MAKEWPARAM(kUndoCommand, 0), 0);
    }
    return moved;
}

}  // namespace arrowpane
