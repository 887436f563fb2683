/*
 * Turns project objects into client pixels for painting and hit testing. End nodes are queried
 * from an activity, their display points read, and the activity's shape then decides whether its
 * route meets a rectangle. Most of this reads the point a node already holds, so positions must
 * have been brought up to date before these tests run. The text helpers work in two stages: an
 * anchor or measured box first, then a shift chosen by the node's alignment. Nothing is kept here
 * between calls.
 */
#include "view_geometry.h"

#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/text/number.h>

#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>

#include "view_layout.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// Gives an empty pointer both for null and for an object without the node interface, so callers
// need just one test.
ComPtr<IProjNode> node_of(IUnknown* unk)
{
    ComPtr<IProjNode> node;
    if (unk) unk->QueryInterface(IID_IProjNode, node.put_void());
    return node;
}

}  // namespace

POINT NodePoint(IProjNode* node, bool recompute)
{
    POINT pt{0, 0};
    if (!node) return pt;
    if (recompute)
        node->RecalcPosition(0, &pt);
    else
        node->get__dispPoint(0, &pt);
    return pt;
}

// The outputs are written only after both nodes are found; on false they keep what the caller had
// in them. Either pointer may be null.
bool ActivityEndPoints(IProjAct* act, POINT* p1, POINT* p2)
{
    if (!act) return false;
    ComPtr<IUnknown> start, end;
    act->get_StartNode(start.put());
    act->get_EndNode(end.put());
    auto n1 = node_of(start.get()), n2 = node_of(end.get());
    if (!n1 || !n2) return false;
    if (p1) *p1 = NodePoint(n1.get(), false);
    if (p2) *p2 = NodePoint(n2.get(), false);
    return true;
}

LONG ActivityHeadingY(IProjAct* act, IQSheetDC* sheet)
{
    if (!act || !sheet) return 0;
    SHORT heading = 0;
    LONG offset = 0, y = 0;
    act->get_HeadingPosition(&heading);
    act->get_HeadingPositionY(&offset);
    sheet->_SHtoLP(1, heading, offset, &y, 0);
    return y;
}

namespace {

// The shape rules of visibility, for an activity neither of whose nodes showed.
bool activity_route_visible_in(IProjAct* act, POINT p1, POINT p2, const RECT& r, IQSheetDC* sheet)
{
    SHORT shape = 0;
    act->get_Shape(&shape);
    switch (shape) {
    case 3:
    case 4: {
        const LONG y = ActivityHeadingY(act, sheet);
        return y >= r.top && y <= r.bottom;
    }
    // One leg stands at the start's x and the other lies at the end's y. With r from 100 to 200
    // both ways, p1 (150, 20) and p2 (400, 300) pass on x = 150.
    case 5:
        return (p1.x >= r.left && p1.x <= r.right) || (p2.y >= r.top && p2.y <= r.bottom);
    case 6:
        return (p1.y >= r.top && p1.y <= r.bottom) || (p2.x >= r.left && p2.x <= r.right);
    case 0:
    case 1:
    case 2:
        return SegmentMeetsRect(p1, p2, r);
    // An unknown shape counts as visible, so it is not dropped from view.
    default:
        return true;
    }
}

bool node_seen(IProjNode* node)
{
    LONG visible = 0;
    return node && SUCCEEDED(node->get_IsVisible(0, &visible)) && visible;
}

}  // namespace

bool ActivityVisibleIn(IProjAct* act, POINT p1, POINT p2, const RECT& r, IQSheetDC* sheet)
{
    if (!act) return false;
    ComPtr<IUnknown> start, end;
    act->get_StartNode(start.put());
    act->get_EndNode(end.put());
    // One visible end settles it without looking at the route. The temporaries from node_of live
    // to the end of the full expression, so the raw pointers stay valid during the calls.
    if (node_seen(node_of(start.get()).get()) || node_seen(node_of(end.get()).get())) return true;
    return activity_route_visible_in(act, p1, p2, r, sheet);
}

bool ActivityEndsIn(IProjAct* act, const RECT& r, IQSheetDC* sheet, POINT* p1, POINT* p2, const NodesSeen* seen)
{
    if (!act) return false;
    ComPtr<IUnknown> start, end;
    act->get_StartNode(start.put());
    act->get_EndNode(end.put());
    // The table is used only when it holds both ends; if either is absent, both are read from the
    // nodes again.
    if (seen && start && end) {
        const NodeSeen* a = seen->find(start.get());
        const NodeSeen* b = a ? seen->find(end.get()) : nullptr;
        if (a && b) {
            *p1 = a->point;
            *p2 = b->point;
            // Unlike ActivityEndPoints, this needs non-null p1 and p2, since the route test reads
            // them back.
            return a->visible || b->visible || activity_route_visible_in(act, *p1, *p2, r, sheet);
        }
    }
    const auto n1 = node_of(start.get()), n2 = node_of(end.get());
    if (!n1 || !n2) return false;
    *p1 = NodePoint(n1.get(), false);
    *p2 = NodePoint(n2.get(), false);
    return node_seen(n1.get()) || node_seen(n2.get()) || activity_route_visible_in(act, *p1, *p2, r, sheet);
}

HRESULT CommentFrame(IProjComment* comment, RECT* rect)
{
    *rect = RECT{0, 0, 0, 0};
    if (!comment) return E_FAIL;
    return comment->GetFrameRect(0, &rect->left, &rect->top, &rect->right, &rect->bottom);
}

bool NodeNearRect(const RECT& r, IProjNode* node)
{
    const POINT pt = NodePoint(node, false);
    return pt.x >= r.left - 2 && pt.x <= r.right + 2 && pt.y >= r.top - 2 && pt.y <= r.bottom + 2;
}

// Only x is compared: a heading route runs at its own row, so the y of its ends could not rule it
// out.
bool ActivityCrossesSpan(const RECT& r, IProjAct* act)
{
    POINT p1{}, p2{};
    if (!ActivityEndPoints(act, &p1, &p2)) return false;
    if (p1.x == p2.x && p1.y == p2.y) return false;
    if (p1.x < r.left && p2.x < r.left) return false;
    if (p1.x > r.right && p2.x > r.right) return false;
    return true;
}

// On failure, or an alignment outside 0 to 8, point and code stay as passed, so the caller sets a
// default code first. Alignment 4 with radius 6 moves (100, 50) to (106, 50) and gives code 8.
void GetNodeTextAnchor(IProjNode* node, POINT& p, int& code, int r)
{
    SHORT align = -1;
    if (!node || FAILED(node->get_TextAlign(&align))) return;
    struct Placement {
        int dx, dy, code;
    };
    static constexpr Placement kPlacements[] = {
        {-1, -1, 10}, {1, -1, 8}, {-1, 0, 10}, {0, 0, 14}, {1, 0, 8}, {-1, 1, 2}, {0, 1, 6}, {1, 1, 0}, {0, -1, 14},
    };
    if (align < 0 || align > 8) return;
    const Placement& at = kPlacements[align];
    p.x += at.dx * r;
    p.y += at.dy * r;
    code = at.code;
}

void OffsetNodeTextRect(IProjNode* node, RECT& rect)
{
    SHORT align = -1;
    // Alignment 8 is left out because its text stays centred above the anchor, where the box
    // already is.
    if (!node || FAILED(node->get_TextAlign(&align)) || align < 0 || align > 7) return;
    const LONG w = rect.right - rect.left, h = rect.bottom - rect.top;
    // In halves of the width and the height.
    static constexpr int kMoveX[] = {-1, 1, -1, 0, 1, -1, 0, 1};
    static constexpr int kMoveY[] = {0, 0, 1, 1, 1, 2, 2, 2};
    const LONG dx = kMoveX[align] * (w / 2);
    // A full step uses h itself, since twice h / 2 loses a pixel when h is odd: 15 would give 14.
    const LONG dy = kMoveY[align] == 2 ? h : kMoveY[align] * (h / 2);
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

SIZE TextExtent(HDC hdc, std::u16string_view text)
{
    SIZE size{0, 0};
    if (hdc) GetTextExtentPoint32W(hdc, text.data(), static_cast<int>(text.size()), &size);
    return size;
}

RECT GetActivityTextRectAt(HDC hdc, IProjAct* act, POINT p)
{
    platform::Bstr name;
    LONG vertical = 0;
    if (act) {
        act->get_Name(name.put());
        act->get_IsVert(&vertical);
    }
    const SIZE ext = TextExtent(hdc, name.get() ? std::u16string_view(name.get()) : std::u16string_view());
    const LONG w = vertical ? ext.cy : ext.cx, h = vertical ? ext.cx : ext.cy;
    // The far edges add the whole size to the near ones, so odd sizes survive the halving. For w =
    // 41 at x = 100 the box runs from 79 to 122: 41 plus one pixel each side.
    return RECT{p.x - w / 2 - 1, p.y - h / 2 - 1, p.x - w / 2 + w + 1, p.y - h / 2 + h + 1};
}

void ForEachInEnum(IUnknown* enumerator, const std::function<bool(IUnknown*)>& fn)
{
    ComPtr<IEnumVARIANT> items;
    if (!enumerator || FAILED(enumerator->QueryInterface(IID_IEnumVARIANT, items.put_void()))) return;
    items->Reset();
    for (;;) {
        VARIANT v;
        VariantInit(&v);
        // Cleared beforehand so that an untagged result can be told from a slot left unfilled,
        // which reads as null and is skipped.
        v.punkVal = nullptr;
        ULONG fetched = 0;
        if (items->Next(1, &v, &fetched) != S_OK || fetched != 1) break;
        // The network collections lend their members untagged; a tagged object carries a
        // reference of its own, which is given back.
        const bool owned = v.vt == VT_UNKNOWN || v.vt == VT_DISPATCH;
        IUnknown* unk = v.vt == VT_DISPATCH ? v.pdispVal : (owned || v.vt == VT_EMPTY) ? v.punkVal : nullptr;
        const bool more = !unk || fn(unk);
        // Released only after fn returns, so fn must take its own reference to keep a member
        // longer.
        if (owned) VariantClear(&v);
        if (!more) break;
    }
}

}  // namespace arrowpane
