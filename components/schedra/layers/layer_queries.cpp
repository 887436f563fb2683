// The read-only questions the editors ask a layer for selection and placement: the nodes and
// comments in a rectangle, the activities between chosen nodes, the nodes that stay put, the
// extent of the network and the anchor of a group of comments. Lists are filled for the caller
// with borrowed pointers: the caller empties them without releasing.
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <schedra/iqsheetdc.h>

#include <algorithm>

#include "by_name.h"
#include "layer_network.h"
#include "net_geometry.h"
#include "proj_layer.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Appends a borrowed pointer to a result list.
template <typename List> void lend(List* list, IUnknown* object)
{
    // The reference made by Identity ends with this statement, so none is handed over to the list.
    // The object has to outlive its entry there.
    list->Add(PointerArg(Identity(object).get()));
}

bool routed(IProjAct* act)
{
    SHORT shape = 0;
    act->get_Shape(&shape);
    return shape == 3 || shape == 4;
}

RECT frame_of(IProjComment* comment, LONG bPrint)
{
    // Starts as all zeros, which is_empty treats as empty, so a frame that is not filled in counts
    // for nothing.
    RECT r{};
    comment->GetFrameRect(bPrint, &r.left, &r.top, &r.right, &r.bottom);
    return r;
}

bool is_empty(const RECT& r)
{
    // A rectangle without width or without height is empty too, not only one with its sides
    // swapped.
    return r.right <= r.left || r.bottom <= r.top;
}

// The union of two rectangles, an empty one counting for nothing.
RECT united(const RECT& a, const RECT& b)
{
    if (is_empty(a)) return is_empty(b) ? RECT{} : b;
    if (is_empty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

HRESULT CProjLayer::GetNodeInRect(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom, LONG bPrint, IUnknown* pUnks)
{
    auto into = Query<IProjNodes>(pUnks);
    if (!into) return E_INVALIDARG;
    each_node([&](IProjNode* node) {
        LONG x = 0, y = 0;
        // A node whose point cannot be worked out is passed over; the search goes on and still
        // ends in S_OK.
        if (FAILED(CalcNodePoint(node, x, y, bPrint, true))) return;
        // The left and top edges belong to the rectangle, the right and bottom ones do not: from 0
        // to 10, x = 0 and x = 9 are in and x = 10 is out. Two rectangles side by side thus never
        // share a node.
        if (nLeft <= x && x < nRight && nTop <= y && y < nBottom) lend(into.get(), node);
    });
    return S_OK;
}

// Walks the outgoing activities of each chosen node and keeps those that end on a chosen node as
// well. With A and B chosen, A to B is listed and B to C is not. Incoming activities are not
// walked, so one between two chosen nodes is not met a second time from its end.
HRESULT CProjLayer::GetActInNode(IUnknown* pNodesUnk, IUnknown* pActsUnk)
{
    auto nodes = Query<IProjNodes>(pNodesUnk);
    auto into = Query<IProjActs>(pActsUnk);
    if (!nodes || !into) return E_INVALIDARG;
    ForEachItem<IProjNode>(nodes.get(), [&](IProjNode* node) {
        ComPtr<IUnknown> next;
        node->get_NextActs(next.put());
        ForEachItem<IProjAct>(Query<IProjActs>(next.get()).get(), [&](IProjAct* act) {
            ComPtr<IUnknown> end;
            act->get_EndNode(end.put());
            SHORT at = -1;
            if (end && nodes->FindIndex(Identity(end.get()).get(), &at) == S_OK && at != -1) lend(into.get(), act);
        });
    });
    return S_OK;
}

HRESULT CProjLayer::GetCommentInRect(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom, LONG bPrint,
                                     IUnknown* pCmtsUnk)
{
    auto into = Query<IProjComments>(pCmtsUnk);
    if (!into) return E_INVALIDARG;
    const RECT area{nLeft, nTop, nRight, nBottom};
    ForEachItem<IProjComment>(Query<IProjComments>(comments_.get()).get(), [&](IProjComment* comment) {
        const RECT f = frame_of(comment, bPrint);
        const RECT cut{std::max(f.left, area.left), std::max(f.top, area.top), std::min(f.right, area.right),
                       std::min(f.bottom, area.bottom)};
        // The intersection equals the frame only when the frame lies wholly inside the area, so a
        // comment that is merely touched is not taken. Shared edges are allowed here, unlike for
        // nodes: a frame ending at 100 fits an area ending at 100.
        const bool whole = cut.left == f.left && cut.top == f.top && cut.right == f.right && cut.bottom == f.bottom;
        if (!is_empty(cut) && whole) lend(into.get(), comment);
    });
    return S_OK;
}

HRESULT CProjLayer::GetStayNode(IUnknown*, IUnknown* pStaysUnk)
{
    auto into = Query<IProjNodes>(pStaysUnk);
    if (!into) return E_INVALIDARG;
    each_node([&](IProjNode* node) {
        // A node whose mark is not written counts as unmarked and so as one that stays.
        LONG mark = 0;
        node->get_IsMark(&mark);
        if (!mark) lend(into.get(), node);
    });
    return S_OK;
}

HRESULT CProjLayer::GetProjectRange(LONG* pnX_Min, SHORT* pnKID_Min, LONG* pnX_Max, SHORT* pnKID_Max)
{
    if (!pnX_Min || !pnKID_Min || !pnX_Max || !pnKID_Max) return E_POINTER;
    // These values come back only when nothing was found; the minimum above the maximum then tells
    // the caller that the range is empty.
    LONG x_min = 32000, x_max = 0;
    SHORT row_min = 32000, row_max = 0;
    bool rows_set = false, columns_set = false;
    const auto take_row = [&](SHORT row) {
        // The first value replaces the default instead of being compared with it. A single node in
        // column 40000 therefore gives a minimum of 40000, not 32000; take_columns does the same.
        row_min = rows_set ? std::min(row_min, row) : row;
        row_max = rows_set ? std::max(row_max, row) : row;
        rows_set = true;
    };
    const auto take_columns = [&](LONG from, LONG to) {
        x_min = columns_set ? std::min(x_min, from) : from;
        x_max = columns_set ? std::max(x_max, to) : to;
        columns_set = true;
    };
    each_node([&](IProjNode* node) {
        LONG column = 0;
        SHORT row = 0;
        node->get_HorzID(&column);
        node->get_HeadingPosition(&row);
        take_columns(column, column);
        take_row(row);
    });
    each_act([&](IProjAct* act) {
        // An activity that is not routed adds nothing here, and a routed one adds its row but no
        // columns.
        if (!routed(act)) return;
        SHORT row = 0;
        act->get_HeadingPosition(&row);
        take_row(row);
    });
    ForEachItem<IProjComment>(Query<IProjComments>(comments_.get()).get(), [&](IProjComment* comment) {
        LONG start = 0, end = 0;
        SHORT row = 0;
        comment->get_StartID(&start);
        comment->get_EndID(&end);
        comment->get_HeadingPosition(&row);
        // The minimum looks at the start only and the maximum at the end only, so this relies on a
        // start that is not after the end.
        take_columns(start, end);
        take_row(row);
    });
    *pnX_Min = x_min, *pnKID_Min = row_min, *pnX_Max = x_max, *pnKID_Max = row_max;
    return S_OK;
}

// Builds the rectangle in three passes whose order matters: the nodes set it, the activities
// mainly stretch it up and down, and the comments join with their whole frames.
HRESULT CProjLayer::GetProjectRect(LONG bPrint, LONG* pnLeft, LONG* pnTop, LONG* pnRight, LONG* pnBottom)
{
    if (!pnLeft || !pnTop || !pnRight || !pnBottom) return E_POINTER;
    RECT r{};
    bool nodes_seen = false, any = false;
    each_node([&](IProjNode* node) {
        LONG x = 0, y = 0;
        CalcNodePoint(node, x, y, bPrint, true);
        if (!nodes_seen) {
            r = {x, y, x, y};
        } else {
            r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
        }
        nodes_seen = any = true;
    });
    each_act([&](IProjAct* act) {
        if (!routed(act)) return;
        LONG x = 0, y = 0;
        CalcActLinePoints(act, x, y, bPrint);
        if (!any) {
            r = {x, y, x, y};
        } else {
            r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
            // Once there are nodes, they alone set the width among nodes and activities. With
            // nodes spanning 10 to 50 across and 10 to 30 down, an activity point at 70, 40 moves
            // the bottom to 40 and leaves the right at 50.
            if (!nodes_seen) r.left = std::min(r.left, x), r.right = std::max(r.right, x);
        }
        any = true;
    });
    bool first_comment = true;
    ForEachItem<IProjComment>(Query<IProjComments>(comments_.get()).get(), [&](IProjComment* comment) {
        const RECT f = frame_of(comment, bPrint);
        // Without nodes the first frame replaces what the activities gave; later frames are joined
        // to it.
        r = first_comment && !nodes_seen ? f : united(r, f);
        first_comment = false;
    });
    *pnLeft = r.left, *pnTop = r.top, *pnRight = r.right, *pnBottom = r.bottom;
    return S_OK;
}

// Finds the leftmost comment start, and the upper one among equals: of (5, 40), (5, 20) and (8, 0)
// it is (5, 20). The result is zeroed first, because offset_merge and OffsetNode read it without
// looking at the return value.
HRESULT CProjLayer::GetPivotCommentPos(IUnknown* pCmtsUnk, LONG* px, LONG* py, LONG bPrint)
{
    if (!px || !py) return E_POINTER;
    *px = *py = 0;
    auto sheet = Query<IQSheetDC>(document_);
    bool found = false;
    ForEachItem<IProjComment>(Query<IProjComments>(pCmtsUnk).get(), [&](IProjComment* comment) {
        if (!sheet) return;
        LONG start = 0, x = 0, y = 0;
        SHORT row = 0;
        comment->get_StartID(&start);
        comment->get_HeadingPosition(&row);
        // The first argument picks the axis: 0 turns a column into x, 1 turns a row into y.
        sheet->_SHtoLP(0, start, 0, &x, bPrint);
        sheet->_SHtoLP(1, row, 1, &y, bPrint);
        if (!found || x < *px || (x == *px && y < *py)) *px = x, *py = y;
        found = true;
    });
    // E_FAIL means that no comment was given or the document has no sheet; the point is then 0, 0.
    return found ? S_OK : E_FAIL;
}

}  // namespace schedra
