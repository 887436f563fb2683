// The left mouse button of the network view: the pane under the press, the network click that
// chooses by input mode, by what lies under the point and by the modifier keys which edit to
// start, the undo step every edit runs in, and the middle-button pan.
#include <platform/gdi/api.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <revertix/revertix.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>

#include "module_state.h"
#include "proj_view.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// The modifier code of the key flags: 1 Ctrl, 2 Shift, 3 both, 0 neither.
int click_modifier(UINT flags)
{
    return ((flags & MK_CONTROL) ? 1 : 0) | ((flags & MK_SHIFT) ? 2 : 0);
}

IUnknown* click_identity(IUnknown* object)
{
    ComPtr<IUnknown> id;
    if (object) object->QueryInterface(IID_IUnknown, id.put_void());
    return id.get();  // the layer keeps the object alive
}

LONG click_node_column(IProjAct* act, bool end)
{
    ComPtr<IUnknown> node;
    LONG column = 0;
    if (act && SUCCEEDED(end ? act->get_EndNode(node.put()) : act->get_StartNode(node.put())) && node) {
        if (auto n = node.query<IProjNode>()) n->get_HorzID(&column);
    }
    return column;
}

void click_notify(IUnknown* document, LONG code)
{
    if (auto plan = ComPtr<IUnknown>(document).query<IPlanwork>()) plan->RequestNotify(nullptr, code);
}

// One undo step of the document around an edit: the guard goes up before it, down when the
// edit completed, and the step is revoked when it was cancelled or refused; then the step is
// closed and the other views are told. A revoked step leaves no undo entry, but the notice still
// goes out, since a cancelled edit may have shown something on the way. The step holds the
// document: an edit that runs its own message loop (a name box) may see the program close the
// document before it returns.
class ClickTransaction {
public:
    ClickTransaction(IUnknown* document)
        : engine_(ComPtr<IUnknown>(document).query<IQCmdProc>()), document_(document)
    {
        if (engine_) engine_->SetSemapho(1);
    }
    void close(bool completed, std::optional<LONG> notice, bool full = false)
    {
        if (engine_) {
            if (completed)
                engine_->SetSemapho(0);
            else
                engine_->Revoke();
            if (full)
                engine_->FullCommit();
            else
                engine_->Commit();
        }
        if (notice) notify(*notice);
    }
    void notify(LONG code) { click_notify(document_.get(), code); }

private:
    ComPtr<IQCmdProc> engine_;
    ComPtr<IUnknown> document_;
};

}  // namespace

void CProjView::ClearHover()
{
    HWND hwnd = control_window();
    if (hover_region_ && IsWindow(hwnd)) {
        HDC dc = GetDC(hwnd);
        HRGN none = nullptr;
        SetHoverRegion(dc, none);
        ReleaseDC(hwnd, dc);
    }
    ReleaseCapture();
    SetCursor(LoadCursor(nullptr, MAKEINTRESOURCEW(IDC_ARROW)));
}

void CProjView::OnLButtonDown(UINT flags, POINT pt)
{
    if (!document_ || view_mode_ == 1) return;
    HWND hwnd = control_window();
    HWND parent = GetParent(hwnd);
    if (parent) SetFocus(parent);
    ClearHover();
    const ViewEditRequest request{pt, flags};
    // Where the mouse is now: a drag may have run since the press.
    const auto cursor_now = [&] {
        POINT now{};
        GetCursorPos(&now);
        ScreenToClient(hwnd, &now);
        return now;
    };
    switch (PaneOf(pt)) {
    case 0:
        if (!RunEdit(ViewEdit::ExpandItems, request)) PostMessage(parent, PVN_ITEM_CLICK, static_cast<WPARAM>(-1), 0);
        break;
    case 3: {
        std::lock_guard lock(ViewLock());
        OnNetworkClick(pt, flags);
    }
        // A click in single input may have set or let go of the start node.
        ShowModeStatus();
        PostMessage(parent, PVN_NETWORK_CLICK, 0, 0);
        break;
    case 2: {
        if (view_mode_ >= 1) break;
        {
            std::lock_guard lock(ViewLock());
            RunEdit(ViewEdit::ItemClick, request);
        }
        const POINT now = cursor_now();
        int row = -1;
        if (sheet_) {
            walk_item_rows([&](SHORT index, LONG top, LONG bottom) {
                if (top > layout_.draw_bottom) return false;
                if (now.x >= 0 && now.x < layout_.item_area_width && now.y > top && now.y <= bottom) {
                    row = index;
                    return false;
                }
                return true;
            });
        }
        PostMessage(parent, PVN_ITEM_CLICK, static_cast<WPARAM>(row), 0);
        break;
    }
    default: {
        if (view_mode_ >= 1) break;
        {
            std::lock_guard lock(ViewLock());
            RunEdit(ViewEdit::HeaderClick, request);
        }
        const POINT now = cursor_now();
        int line = -1;
        if (layout_.row_height > 0 && now.y >= 0 && now.y < layout_.header_height) line = now.y / layout_.row_height;
        PostMessage(parent, PVN_HEADER_CLICK, static_cast<WPARAM>(line), 0);
        break;
    }
    }
}

void CProjView::OnNetworkClick(POINT pt, UINT flags)
{
    auto layer = CurrentLayer();
    if (!layer) return;
    LONG can_edit = 1;
    layer->get_CanEdit(&can_edit);
    if (!can_edit) {
        MessageBeep(0);
        return;
    }
    selected_rows_.clear();
    row_anchor_ = -1;
    layer->put_CurrentActivity(nullptr);
    layer->put_CurrentComment(nullptr);
    // Modes 1 and 2 build on the current node: a chain of nodes goes on from it.
    if (input_mode_ != 1 && input_mode_ != 2) layer->put_CurrentNode(nullptr);

    HWND hwnd = control_window();
    struct ClickDc {
        HWND hwnd;
        HDC dc;
        // A window's surface takes one context at a time: the edits draw and paint through
        // their own, so the click gives its context back before an edit runs.
        void release()
        {
            if (dc) ReleaseDC(hwnd, dc);
            dc = nullptr;
        }
        ~ClickDc() { release(); }
    } window_dc{hwnd, GetDC(hwnd)};
    HDC dc = window_dc.dc;
    const RECT pane = NetworkPaneRect();
    const int modifier = click_modifier(flags);
    const auto edit = [&](ViewEdit what, IUnknown* object = nullptr, RECT rect = {}) {
        window_dc.release();
        return RunEdit(what, ViewEditRequest{pt, flags, object, rect});
    };
    // Runs one edit in its own undo step and tells the views with the code.
    const auto in_step = [&](LONG notice, const auto& body) {
        ClickTransaction step(document_.get());
        step.close(body(), notice);
    };
    const auto current = [&](int kind) {
        ComPtr<IUnknown> object;
        if (kind == 0) layer->get_CurrentNode(object.put());
        if (kind == 1) layer->get_CurrentActivity(object.put());
        if (kind == 2) layer->get_CurrentComment(object.put());
        return object;
    };

    // Outline: two picked nodes make an outline in one step.
    if (input_mode_ == 7) {
        ComPtr<IUnknown> node;
        if (!HitTestNodeCell(dc, pane, pt, &node)) return;
        if (outline_nodes_.empty()) {
            outline_nodes_.push_back(click_identity(node.get()));
            SelectOne(0, node.get());
            return;
        }
        ClickTransaction step(document_.get());
        outline_nodes_.push_back(click_identity(node.get()));
        edit(ViewEdit::OutlineCreate, node.get());
        outline_nodes_.clear();
        ClearSelectionState();
        step.notify(-1);
        step.close(true, std::nullopt, true);
        return;
    }
    // Progress line: only its handles and vertices start a drag.
    if (input_mode_ == 4) {
        ComPtr<IUnknown> act;
        if (!HitProgressHandle(pt, &act)) return;
        auto a = act.query<IProjAct>();
        LONG low = 0, high = layout_.columns;
        if (sheet_) sheet_->get_Columns(0, &high);
        if (a) {
            low = click_node_column(a.get(), false);
            high = click_node_column(a.get(), true);
        }
        ReleaseCapture();
        window_dc.release();
        ClickTransaction step(document_.get());
        ViewEditRequest request{pt, flags, act.get()};
        request.low = low;
        request.high = high;
        step.close(RunEdit(ViewEdit::ProgressTrack, request), std::nullopt);
        return;
    }
    // Comments, in editing mode: their body moves or copies them, their edges resize them.
    {
        int part = -1;
        ComPtr<IUnknown> found;
        ComPtr<IProjComment> comment;
        if (HitTestComment(pane, pt, &part, &found) && view_mode_ == 0 && (comment = found.query<IProjComment>())) {
            const auto redraw_comment = [&] { comment->Invalidate(reinterpret_cast<LONG_PTR>(hwnd)); };
            redraw_comment();
            const bool selected =
                std::find(selection_.begin(), selection_.end(), click_identity(found.get())) != selection_.end();
            if (part == 2 && modifier == 0) {
                SelectOne(0, found.get());
                invalidate(false);
                in_step(1, [&] { return edit(ViewEdit::CommentMove, found.get()); });
                redraw_comment();
            } else if (part == 2 && modifier == 1 && selected) {
                in_step(1, [&] {
                    ClearSelectionState();
                    invalidate(false);
                    const bool copied = edit(ViewEdit::CommentCopy, found.get());
                    SelectOne(0, found.get());
                    return copied;
                });
                redraw_comment();
            } else if (part == 2) {
                SelectOne(flags, found.get());
                invalidate(false);
            } else {
                bool resized = false;
                in_step(1, [&] {
                    SelectOne(flags, found.get());
                    return resized = edit(ViewEdit::CommentResize, found.get());
                });
                if (resized) redraw_comment();
            }
            return;
        }
    }
    // The creating and painting modes.
    const bool editing = view_mode_ == 0;
    // Nothing is made off the sheet: below its last row, right of its last column, under a
    // scroll bar.
    const bool creates = input_mode_ == 1 || input_mode_ == 2 || input_mode_ == 3 || input_mode_ == 8;
    if (editing && creates && !IsSheetPoint(pt)) {
        MessageBeep(0);
        return;
    }
    switch (input_mode_) {
    case 3:
        if (!editing) break;
        in_step(1, [&] {
            const bool made = edit(ViewEdit::CommentCreate);
            if (made) SelectOne(flags, current(2).get());
            return made;
        });
        return;
    case 5: {
        if (!editing) break;
        RECT r{};
        ComPtr<IUnknown> object;
        if (HitActText(dc, pane, pt, &r, &object)) {
            in_step(-1, [&] {
                auto act = current(1).query<IProjAct>();
                return act && SUCCEEDED(act->put_TextFont(selected_font_.get()));
            });
        } else if (HitAct(dc, pane, pt, &object)) {
            in_step(-1, [&] {
                auto act = object.query<IProjAct>();
                return act && SUCCEEDED(act->put_LineStyle(line_style_)) && SUCCEEDED(act->put_Shape(line_shape_));
            });
        } else {
            MessageBeep(0);
        }
        return;
    }
    case 1:
    case 2:
        if (!editing) return;
        in_step(-1, [&] {
            const bool made = edit(input_mode_ == 1 ? ViewEdit::NodeCreate : ViewEdit::ActCreate);
            ComPtr<IUnknown> chosen = current(1);
            if (!chosen && input_mode_ == 2) chosen = current(0);
            SelectOne(flags, chosen.get());
            return made;
        });
        return;
    case 8:
        if (editing) edit(ViewEdit::PeriodicEvent);
        return;
    default:
        break;
    }
    // The selection path: the first thing under the point is selected and dragged.
    const bool moves = input_mode_ == 0;
    RECT r{};
    ComPtr<IUnknown> object;
    if (HitNodeText(dc, pane, pt, &r, &object)) {
        SelectOne(flags, object.get());
        in_step(-1, [&] { return edit(ViewEdit::NodeLabel, object.get(), r); });
    } else if (HitActAnchor(dc, pane, pt, &object)) {
        SelectOne(0, object.get());
        in_step(-1, [&] {
            drag_state_ = 3;
            const bool moved = edit(ViewEdit::GroupMove, object.get());
            drag_state_ = 0;
            return moved;
        });
    } else if (HitActText(dc, pane, pt, &r, &object)) {
        SelectOne(flags, object.get());
        in_step(-1, [&] { return edit(ViewEdit::ActLabel, object.get(), r); });
    } else if (HitActTextHandle(dc, pane, pt, &r)) {
        ClearSelectionState();
        in_step(-1, [&] { return edit(ViewEdit::NameBox, current(1).get(), r); });
    } else if (HitEventNode(dc, pane, pt, &object)) {
        SelectOne(flags, object.get());
        in_step(-1, [&] { return moves && edit(ViewEdit::NodeTime, object.get()); });
    } else if (HitNode(dc, pane, pt, &object)) {
        SelectOne(flags, object.get());
        const ViewEdit drag = modifier == 1   ? ViewEdit::NodeInsert
                              : modifier == 2 ? ViewEdit::NodeSplit
                                              : ViewEdit::NodeMove;
        in_step(-1, [&] { return moves && edit(drag, object.get()); });
    } else if (HitAct(dc, pane, pt, &object)) {
        SelectOne(flags, object.get());
        in_step(-1, [&] { return edit(ViewEdit::ActLineDrag, object.get()); });
    } else {
        // The rubber band and the area zoom leave no undo step of their own.
        if (moves) edit(area_zoom_ ? ViewEdit::AreaZoom : ViewEdit::RubberBand);
        click_notify(document_.get(), 1);
    }
}

void CProjView::OnMButtonDown(POINT pt)
{
    auto layer = CurrentLayer();
    if (!document_ || !sheet_ || !layer) return;
    SHORT style = 0;
    layer->get_ActivityStyle(&style);
    // The header pans across, the item area up and down, the network both ways.
    const int pane = PaneOf(pt);
    ViewEditRequest request{pt};
    request.command = pane == 1 ? 1u : pane == 2 ? 2u : 0u;
    request.low = style;
    RunEdit(ViewEdit::Pan, request);
}

}  // namespace arrowpane
