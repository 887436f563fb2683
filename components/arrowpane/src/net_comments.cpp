// Comments placed from what their trackers leave: a new comment along a row, a moved or copied
// box, a resized edge. Comments never overlap: a move onto another is taken back, a copy there is
// dropped and a resize onto another's body is refused; a comment squeezed to one column goes.
#include <common/rect_tracker.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <schedra/iprojcomment.h>
#include <schedra/iprojlayer.h>
#include <schedra/iqsheetdc.h>

#include "arrowpane_strings.h"
#include "net_edits.h"
#include "proj_view.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

struct CommentsCell {
    // The row starts at -1 so that a cell looked up without a sheet fails the callers' row tests,
    // while its column 0 still clamps cleanly.
    LONG column = 0, offset = 0, row = -1, slot = 0;
    bool ok = false;
};

CommentsCell comments_cell(const CProjView& view, POINT pt)
{
    CommentsCell c;
    if (IQSheetDC* sheet = view.sheet())
        c.ok = SUCCEEDED(sheet->LPtoSH(pt.x, pt.y, &c.column, &c.offset, &c.row, &c.slot, 0));
    return c;
}

// Converts the horizontal position alone, for box edges whose row is already known. Without a
// sheet the answer is column 0.
LONG comments_column_at(const CProjView& view, LONG x)
{
    LONG column = 0, offset = 0;
    if (IQSheetDC* sheet = view.sheet()) sheet->_LPtoSH(0, x, &column, &offset, 0, 0);
    return column;
}

// The layout's own count stands in when there is no sheet to ask.
LONG comments_columns(const CProjView& view)
{
    LONG columns = view.layout().columns;
    if (IQSheetDC* sheet = view.sheet()) sheet->get_Columns(0, &columns);
    return columns;
}

// Without a sheet this is 0, so no row passes the "row < rows" tests.
SHORT comments_rows(const CProjView& view)
{
    SHORT rows = 0;
    if (IQSheetDC* sheet = view.sheet()) sheet->get_ItemCount(&rows);
    return rows;
}

// Takes a comment out of the selection and out of its layer.
void comments_delete(CProjView& view, IProjComment* comment)
{
    // The toggle below would select a comment that is not selected, so membership is checked
    // first. Identities are compared because pointers to different interfaces of one object may
    // differ.
    const auto& selected = view.selection();
    if (std::find(selected.begin(), selected.end(), NetIdentity(comment)) != selected.end())
        view.SelectOne(MK_CONTROL, comment);  // toggles it off
    ComPtr<IUnknown> layer_unknown;
    comment->get_Layer(layer_unknown.put());
    auto layer = layer_unknown.query<IProjLayer>();
    if (!layer) layer = view.CurrentLayer();
    if (layer) layer->DeleteComment(comment, 0);
}

}  // namespace

// Answers false only when there is no current layer. True means the gesture was dealt with, even
// if an overlap was reported or nothing was made, so it does not prove that a comment exists.
bool CreateCommentSpan(CProjView& view, LONG row, LONG start_column, POINT last)
{
    auto layer = view.CurrentLayer();
    if (!layer) return false;
    const POINT end{last.x - 1, last.y - 1};
    const RECT pane = view.NetworkPaneRect();
    int part = -1;
    ComPtr<IUnknown> found;
    if (view.HitTestComment(pane, end, &part, &found)) {
        AfxMessageBox(strings::kCommentsOverlap, MB_OK | MB_ICONERROR);
        return true;
    }
    const LONG end_column = std::clamp(comments_cell(view, end).column, LONG{0}, comments_columns(view));
    if (end_column != start_column) {
        ComPtr<IUnknown> made;
        // The drag may run either way: from column 9 back to column 4 it still adds 4 to 9. Ending
        // in the start column adds nothing.
        if (SUCCEEDED(layer->AddComment(std::min(start_column, end_column), std::max(start_column, end_column),
                                        static_cast<SHORT>(row), made.put())) &&
            made)
            NetNotify(view, 1);
    }
    return true;
}

// Column may equal the column count, as a boundary at the right end, but row must be below the row
// count. The outputs are written only on success; a refused press beeps.
bool CommentSpanStart(const CProjView& view, POINT press, LONG* column, LONG* row)
{
    const CommentsCell c = comments_cell(view, press);
    if (!c.ok || c.column < 0 || c.column > comments_columns(view) || c.row < 0 || c.row >= comments_rows(view)) {
        MessageBeep(0);
        return false;
    }
    *column = c.column;
    *row = c.row;
    return true;
}

// The new place is written into the comment first, because the layer's overlap test looks at the
// comment itself; a clash then has to be undone. `frame` must be the box before the drag, in the
// same coordinates as `moved`.
bool PlaceMovedComment(CProjView& view, IProjComment* comment, const RECT& moved, const RECT& frame, LONG grab)
{
    auto layer = view.CurrentLayer();
    if (!layer || !comment) return false;
    const LONG columns = comments_columns(view);
    const RECT r = common::NormalizedRect(moved);
    // The row is the one under the grab point, not under the box's top.
    const CommentsCell at = comments_cell(view, POINT{r.left, r.top + grab});
    const LONG start = std::clamp(at.column, LONG{0}, columns);
    LONG end = std::clamp(comments_column_at(view, r.right), LONG{0}, columns);
    // Below the last row the sheet answers the row count itself: no row either.
    const LONG row = at.row;
    // Collapsing the span sends a drop outside the rows to the deletion branch: 5 to 9 becomes 5
    // to 5. The overlap test still comes first.
    if (row < 0 || row >= comments_rows(view)) end = start;
    comment->put_StartID(start);
    comment->put_HeadingPosition(static_cast<SHORT>(row));
    comment->put_EndID(end);
    if (layer->IsCommentOverlap(comment) == S_OK) {
        // Back where it was.
        const CommentsCell back = comments_cell(view, POINT{frame.left + 1, frame.top + 1 + grab});
        comment->put_StartID(std::max(back.column, LONG{0}));
        comment->put_HeadingPosition(static_cast<SHORT>(back.row));
        comment->put_EndID(std::min(comments_column_at(view, frame.right), columns));
        AfxMessageBox(strings::kCommentsOverlap, MB_OK | MB_ICONERROR);
    } else if (start == end) {
        view.set_drag_state(0);
        AfxMessageBox(strings::kCommentDeleted, MB_OK | MB_ICONINFORMATION);
        comments_delete(view, comment);
        // The comment has just been deleted from its layer, so it must not go on to RecalcDays.
        return true;
    }
    // Reached after a restored move as well as a successful one, since both have rewritten the
    // span.
    comment->RecalcDays();
    return true;
}

// On false the copy was not kept and this function's reference is released on return. No message
// is shown here.
bool KeepCommentCopy(CProjView& view, ComPtr<IProjComment> copy)
{
    auto layer = view.CurrentLayer();
    if (!layer || !copy) return false;
    LONG start = 0, end = 0;
    copy->get_StartID(&start);
    copy->get_EndID(&end);
    if (layer->IsCommentOverlap(copy.get()) == S_OK || start == end) return false;
    if (layer->InsertComment(copy.get()) != S_OK) return false;
    static_cast<void>(copy.detach());  // the layer's comment list took this reference over
    return true;
}

// Edge 0 is the start and edge 1 the end. False means refused; true also covers an unchanged
// column and a comment that was deleted, so the caller must not count on it still being in the
// layer.
bool ResizeCommentTo(CProjView& view, IProjComment* comment, const RECT& tracked, int edge, LONG press_column)
{
    if (!comment || (edge != 0 && edge != 1)) return false;
    const POINT test = edge == 0 ? POINT{tracked.left + 1, tracked.top + 1} : POINT{tracked.right - 1, tracked.bottom - 1};
    int part = -1;
    ComPtr<IUnknown> found;
    // Only part 2 of a different comment blocks the resize. The comment's own body lies under the
    // test point whenever it is made smaller, hence the identity check.
    if (view.HitTestComment(view.NetworkPaneRect(), test, &part, &found) && part == 2 &&
        NetIdentity(found.get()) != NetIdentity(comment)) {
        AfxMessageBox(strings::kCommentsOverlap, MB_OK | MB_ICONERROR);
        view.set_drag_state(0);
        return false;
    }
    const LONG column = std::clamp(comments_cell(view, test).column, LONG{0}, comments_columns(view));
    // Releasing in the column where the press began leaves the comment untouched.
    if (column != press_column) {
        LONG other = 0;
        if (edge == 0)
            comment->get_EndID(&other);
        else
            comment->get_StartID(&other);
        // For a comment from 4 to 9, its right edge dragged to 2 gives 2 to 4, and its left edge
        // dragged to 9 gives 9 to 9, which deletes it.
        const LONG low = std::min(column, other), high = std::max(column, other);
        if (low == high) {
            AfxMessageBox(strings::kCommentDeleted, MB_OK | MB_ICONINFORMATION);
            comments_delete(view, comment);
        } else {
            // A right edge dragged past the left one swaps the two.
            comment->put_StartID(low);
            comment->put_EndID(high);
            comment->RecalcDays();
        }
    }
    view.set_drag_state(0);
    return true;
}

}  // namespace arrowpane
