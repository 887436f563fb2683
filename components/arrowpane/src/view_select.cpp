// The view's geometry of texts and regions, its hit tests of comments and node cells, and the
// two ways its selection list is filled.
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/text/number.h>
#include <platform/ui/types.h>

#include <algorithm>
#include <penline/iqrect2.h>
#include <penline/iveltadrawhelper.h>
#include <schedra/ids.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojleader.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>
#include <schedra/iqsheetdc.h>

#include "proj_view.h"
#include "view_geometry.h"

namespace arrowpane {

using platform::ComPtr;

namespace {

// Reduces any interface pointer to the object's COM identity, so that the selection list can be
// searched by plain pointer comparison. Null stays null.
IUnknown* identity_pointer(IUnknown* object)
{
    ComPtr<IUnknown> id;
    if (object) object->QueryInterface(IID_IUnknown, id.put_void());
    return id.get();  // the layer keeps the object alive; the list holds no reference
}

bool shift_or_control(UINT flags)
{
    return (flags & (MK_SHIFT | MK_CONTROL)) != 0;
}

}  // namespace

RECT CProjView::GetTextRect(HDC hdc, POINT anchor, std::u16string_view text, int code, bool vertical) const
{
    return GetTextRect(anchor, TextExtent(hdc, text), code, vertical);
}

// Horizontal text gets 4 pixels of extra width; vertical text swaps its extents and gets none. One
// pixel is then added on each side, so an extent of 30 by 12 gives a box of 36 by 14 when
// horizontal and 14 by 32 when vertical.
RECT CProjView::GetTextRect(POINT anchor, SIZE ext, int code, bool vertical) const
{
    RECT r = vertical ? PlaceTextBox(anchor, ext.cy, ext.cx, code) : PlaceTextBox(anchor, ext.cx + 4, ext.cy, code);
    r.left -= 1;
    r.top -= 1;
    r.right += 1;
    r.bottom += 1;
    return r;
}

// Offset and size each pack two 16-bit halves. The offset's halves are signed hundredths of a
// column width and a row height; the size's are unsigned pixels. A null leader counts as zero for
// both and gives an empty rectangle.
RECT CProjView::GetLeaderTextRect(IProjLeader* leader, POINT anchor) const
{
    LONG offset = 0, size = 0;
    if (leader) {
        leader->get_Offset(&offset);
        leader->get_Size(&size);
    }
    LONG column_width = layout_.column_width, row_height = layout_.row_height;
    // The sheet's current units are preferred; the figures in layout_ serve when there is no
    // sheet, or when a getter fails without writing.
    if (sheet_) {
        sheet_->get_ColumnUnitWidth(0, &column_width);
        sheet_->get_RowUnitHeight(0, &row_height);
    }
    const int dx = static_cast<short>(LOWORD(offset)), dy = static_cast<short>(HIWORD(offset));
    const LONG w = LOWORD(size), h = HIWORD(size);
    // An offset of 150 with columns of 20 moves the label 30 pixels. MulDiv forms the product in
    // 64 bits and rounds to the nearest whole pixel.
    const LONG x = ClampTextPosition(anchor.x + MulDiv(dx, column_width, 100));
    const LONG y = ClampTextPosition(anchor.y + MulDiv(dy, row_height, 100));
    // The right side is the left side plus w, not the centre plus w / 2, so an odd width is not
    // cut: 15 puts 7 pixels left of x and 8 right of it.
    RECT r{x - w / 2, y, x - w / 2 + w, y + h};
    // A label at or above its anchor ends just below it.
    if (offset < 65536) {
        // The vertical offset is the high half, so a value below 65536 means it is zero or
        // negative. With h 12 and y 100 the box then runs from 89 to 101.
        r.top -= h - 1;
        r.bottom -= h - 1;
    }
    return r;
}

// Horizontally the anchor is the middle of the line. Its height depends on the shape: the
// heading's for 3 and 4, the start point's for 6, and the end point's for the rest and for a null
// act.
POINT CProjView::ActivityLabelAnchor(IProjAct* act)
{
    POINT p1{}, p2{};
    ActivityEndPoints(act, &p1, &p2);
    POINT anchor{(p1.x + p2.x) / 2, p2.y};
    SHORT shape = 0;
    if (act) act->get_Shape(&shape);
    if (shape == 3 || shape == 4)
        anchor.y = ActivityHeadingY(act, sheet_.get());
    else if (shape == 6)
        anchor.y = p1.y;
    return anchor;
}

// Returns false only when both ends share one x, which leaves no width for a text. A shape outside
// 0 to 6 returns true with *out untouched, so the caller must have set the point beforehand.
bool CProjView::GetActivityTextAnchor(IProjAct* act, POINT p1, POINT p2, POINT* out, SHORT act_style, SHORT text_style)
{
    if (p1.x == p2.x) return false;
    SHORT shape = 0;
    if (act) act->get_Shape(&shape);
    if (shape < 0 || shape > 6) return true;
    POINT p{ClampTextPosition((p1.x + p2.x) / 2), ClampTextPosition((p1.y + p2.y) / 2)};
    if (shape == 1 || shape == 2) {
        *out = p;
        return true;
    }
    // The text stands one pixel off the line, or clear of the bar where one is drawn: a node
    // radius of 8 and a bar height of 50 give 24 * 50 / 100 + 1 = 13. Shape 0 takes the bar
    // distance only when its line is level.
    LONG step = 1;
    const bool bars = act_style == 2 || act_style == 3;
    if (bars && (shape >= 3 || (shape == 0 && p1.y == p2.y))) {
        SHORT height = 0;
        if (act) act->get_BarHeight1(&height);
        step = MulDiv(3 * layout_.node_radius, height, 100) + 1;
    }
    if (shape == 3 || shape == 4)
        p.y = ActivityHeadingY(act, sheet_.get());
    else if (shape == 5)
        p.y = p2.y;
    else if (shape == 6)
        p.y = p1.y;
    // Y grows downwards, so style 3 puts the text below the line and the other styles put it
    // above.
    p.y += text_style == 3 ? step : -step;
    *out = p;
    return true;
}

// Builds the region through the shared drawing helper, which works from its own state;
// set_region_line must therefore run before either create call. The caller owns the region and
// deletes it. Null comes back without a helper or act, without end points, or when the helper
// fails. Without a draw attribute the width stays 1.
HRGN CProjView::CreateActivityRegion(HDC hdc, IProjAct* act, SHORT weight)
{
    if (!draw_helper_ || !act) return nullptr;
    POINT p1{}, p2{};
    if (!ActivityEndPoints(act, &p1, &p2)) return nullptr;
    SHORT style = 0, shape = 0, width = 1;
    act->get_LineStyle(&style);
    act->get_Shape(&shape);
    ComPtr<IUnknown> attribute;
    if (SUCCEEDED(act->get_DrawAttribute(0, attribute.put())) && attribute) {
        if (auto box = attribute.query<IQRect2>()) box->get_LineWidth(&width);
    }
    set_region_line(act, p1, p2, style, shape, width);
    HRGN region = nullptr;
    // A negative weight asks for the plain region of the line as the helper's arrow weight draws it.
    const HRESULT made = weight < 0 ? draw_helper_->CreateActivityRgn(hdc, p1, p2, &region)
                                    : draw_helper_->CreateActivityRgnEx(hdc, p1, p2, weight, &region);
    if (FAILED(made)) return nullptr;
    return region;
}

// Needs draw_helper_ to be set, which CreateActivityRegion checks before it calls.
void CProjView::set_region_line(IProjAct* act, POINT p1, POINT p2, SHORT line_style, SHORT shape, SHORT width)
{
    draw_helper_->put_LineStyle(line_style);
    draw_helper_->put_LineShape(shape);
    draw_helper_->put_ArrowWeight(width);
    if (shape == 3 || shape == 4) {
        // ActivityHeadingY below works from the sheet, so it is fetched from the document when the
        // view does not hold it yet. It stays in sheet_, and later calls find it there.
        if (!sheet_ && document_) document_->QueryInterface(IID_IQSheetDC, sheet_.put_void());
        draw_helper_->put_STDx((p1.x + p2.x) / 2);
        draw_helper_->put_STDy(ActivityHeadingY(act, sheet_.get()));
    }
}

// Takes radius and display mode from the helper and not from layout_, so the helper has to be set
// up first, as HitTestNodeCell does. The caller owns the returned region.
HRGN CProjView::CreateNodeRegion(HDC hdc, IProjNode* node, double factor)
{
    if (!draw_helper_ || !node) return nullptr;
    const POINT pt = NodePoint(node, false);
    SHORT radius = 0, mode = 0, style = 0;
    draw_helper_->get_NodeRadius(&radius);
    draw_helper_->get_DispMode(&mode);
    node->get_Style(&style);
    // The scaled radius is cut to a whole number: 5 * 1.5 gives 7.
    if (factor != 1.0) draw_helper_->put_NodeRadius(static_cast<SHORT>(radius * factor));
    HRGN region = nullptr;
    const HRESULT hr = draw_helper_->CreateNodeRgn(hdc, style, pt, mode, &region);
    // The helper is shared with other drawing, so its radius is put back before the result is
    // looked at; a failed call must not leave it scaled.
    if (factor != 1.0) draw_helper_->put_NodeRadius(radius);
    if (FAILED(hr)) return nullptr;
    LONG event = 0, vertical = 0;
    platform::Bstr name;
    node->get_IsEvent(&event);
    node->get_Name(name.put());
    if (region && event && name.get() && *name.get()) {
        // An event node's name belongs to it: its box is centred above the anchor, then placed.
        POINT anchor = pt;
        int code = 14;
        GetNodeTextAnchor(node, anchor, code, radius);
        node->get_IsVert(&vertical);
        const SIZE ext = TextExtent(hdc, name.get());
        const LONG w = vertical ? ext.cy : ext.cx + 4, h = vertical ? ext.cx : ext.cy;
        // Uses the same measures as GetTextRect: 4 pixels added to a horizontal width and one
        // pixel on each side. An extent of 30 by 12 at anchor (100, 50) gives 82, 37, 118, 51
        // before OffsetNodeTextRect places it.
        RECT box{anchor.x - w / 2 - 1, anchor.y - h - 1, anchor.x - w / 2 + w + 1, anchor.y + 1};
        OffsetNodeTextRect(node, box);
        platform::GdiOwner<HRGN> text(CreateRectRgnIndirect(&box));
        // The combined result replaces the node's region under the same handle. The text region is
        // only a source and is deleted by its owner at the end of the block.
        CombineRgn(region, region, text.get(), RGN_OR);
    }
    return region;
}

// Reports which part of a comment lies under the point: 0 for the left edge, 1 for the right edge,
// 2 for the inside, and -1 for none. The first comment hit ends the walk; a member without the
// comment interface or without a frame is passed over.
bool CProjView::HitTestComment(const RECT& pane, POINT pt, int* part, ComPtr<IUnknown>* comment)
{
    if (part) *part = -1;
    auto layer = CurrentLayer();
    if (!layer || pt.x < pane.left || pt.x >= pane.right || pt.y < pane.top || pt.y >= pane.bottom) return false;
    bool hit = false;
    // The layer's comment list (the layer may not answer the collection's face itself).
    ComPtr<IUnknown> comments;
    if (FAILED(layer->get_Comments(comments.put())) || !comments) return false;
    ForEachMember<IProjComments>(comments.get(), [&](IUnknown* member) {
        ComPtr<IProjComment> c;
        if (FAILED(member->QueryInterface(IID_IProjComment, c.put_void()))) return true;
        RECT f{};
        if (FAILED(CommentFrame(c.get(), &f))) return true;
        const bool rows = pt.y >= f.top && pt.y < f.bottom;
        int found = -1;
        // Edges reach 2 pixels either way and are tested before the inside. A frame from 100 to
        // 140 answers 0 at x 98 to 102, 1 at 138 to 142 and 2 at 103 to 137. In a frame of 4
        // pixels or less the two edges overlap and the left one wins.
        if (rows && pt.x >= f.left - 2 && pt.x <= f.left + 2)
            found = 0;
        else if (rows && pt.x >= f.right - 2 && pt.x <= f.right + 2)
            found = 1;
        else if (rows && pt.x >= f.left && pt.x < f.right)
            found = 2;
        if (found < 0) return true;
        if (part) *part = found;
        if (comment) *comment = ComPtr<IUnknown>(member);
        hit = true;
        return false;
    });
    return hit;
}

// Finds the first node under the point by one of two tests, chosen once for the whole walk from
// the column width. The helper is set up before the walk because CreateNodeRegion reads its radius
// and display mode back from it.
bool CProjView::HitTestNodeCell(HDC hdc, const RECT& pane, POINT pt, ComPtr<IUnknown>* node_out)
{
    auto layer = CurrentLayer();
    if (!layer) return false;
    const SHORT r = layout_.node_radius;
    if (draw_helper_) {
        SHORT style = 0;
        layer->get_ActivityStyle(&style);
        draw_helper_->put_DispMode(style);
        draw_helper_->put_PrintImage(0);
        draw_helper_->put_NodeRadius(r);
        draw_helper_->put_BarOffset(static_cast<SHORT>(3 * r));
        draw_helper_->put_ArrowLength(static_cast<SHORT>(3 * r));
        draw_helper_->put_UnitWidth(layout_.column_width);
        draw_helper_->put_UnitHeight(layout_.row_height);
    }
    // Columns narrower than a node are told apart by the node's region, wider ones by its cell.
    const bool narrow = layout_.column_width / 2 < r;
    LONG column = 0, offset = 0, slot = 0;
    LONG row = 0;
    // The conversion runs only for wide columns. If it fails, or there is no sheet, on_sheet stays
    // false and no node is hit.
    const bool on_sheet = !narrow && sheet_ && SUCCEEDED(sheet_->LPtoSH(pt.x, pt.y, &column, &offset, &row, &slot, 0));
    bool hit = false;
    ForEachMember<IProjNodes>(layer.get(), [&](IUnknown* member) {
        // Nodes away from the pane are dropped here, before a region has to be built for them.
        ComPtr<IProjNode> node;
        if (FAILED(member->QueryInterface(IID_IProjNode, node.put_void())) || !NodeNearRect(pane, node.get()))
            return true;
        // With a radius of 8, a column width of 14 gives 7 < 8 and comes here, while 16 gives 8
        // and compares cells. Each region lives for one node only.
        if (narrow) {
            platform::GdiOwner<HRGN> region(CreateNodeRegion(hdc, node.get(), 1.0));
            hit = region && PtInRegion(region.get(), pt.x, pt.y);
        } else if (on_sheet) {
            LONG horz = 0, vert = 0;
            SHORT heading = 0;
            node->get_HorzID(&horz);
            node->get_HeadingPosition(&heading);
            node->get_VertID(&vert);
            // Column, heading row and slot must all agree. The offset LPtoSH also returns is not
            // compared, so the point may lie anywhere along the column.
            hit = horz == column && heading == row && vert == slot;
        }
        if (hit && node_out) *node_out = ComPtr<IUnknown>(member);
        return !hit;
    });
    return hit;
}

// Without Shift or Control the old selection goes first; with either, the found objects are added
// to it. Three temporary collections take what the layer finds, their members' identities move
// into selection_, and the counts are worked out again at the end.
void CProjView::SelectInRect(UINT flags, IProjLayer* layer, const RECT& rect)
{
    if (!shift_or_control(flags)) {
        selection_.clear();
        selected_acts_ = selected_nodes_ = selected_comments_ = 0;
    }
    ComPtr<IUnknown> nodes, acts, comments;
    // A return here or at the null layer below comes after the clearing, so a plain selection is
    // then empty with its counts at zero.
    if (FAILED(CoCreateInstance(CLSID_ProjNodes, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nodes.put_void())) ||
        FAILED(CoCreateInstance(CLSID_ProjActs, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, acts.put_void())) ||
        FAILED(CoCreateInstance(CLSID_ProjComments, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, comments.put_void())))
        return;
    if (!layer) return;
    layer->GetNodeInRect(rect.left, rect.top, rect.right, rect.bottom, 0, nodes.get());
    // The activities are looked up from the nodes just collected, so the node search has to come
    // first.
    layer->GetActInNode(nodes.get(), acts.get());
    layer->GetCommentInRect(rect.left, rect.top, rect.right, rect.bottom, 0, comments.get());
    // An object already selected is not entered twice. Unlike SelectOne this does not toggle:
    // sweeping over a selected object with Control held keeps it selected.
    const auto add = [this](IUnknown* member) {
        IUnknown* id = identity_pointer(member);
        if (id && std::find(selection_.begin(), selection_.end(), id) == selection_.end()) selection_.push_back(id);
        return true;
    };
    ForEachMember<IProjNodes>(nodes.get(), add);
    ForEachMember<IProjActs>(acts.get(), add);
    ForEachMember<IProjComments>(comments.get(), add);
    // The lists only borrowed the layer's objects: they are emptied without releasing them.
    if (auto list = nodes.query<IProjNodes>()) list->RemoveAll(0);
    if (auto list = acts.query<IProjActs>()) list->RemoveAll(0);
    if (auto list = comments.query<IProjComments>()) list->RemoveAll(0);
    _getSelectionCountEx(&selected_acts_, &selected_nodes_, &selected_comments_);
}

// A plain click leaves the object as the whole selection; with Shift or Control the click toggles
// it and keeps the others. A null object, as from a click on empty ground, clears the selection,
// or changes nothing when one of the keys is held.
void CProjView::SelectOne(UINT flags, IUnknown* object)
{
    IUnknown* id = identity_pointer(object);
    if (!id) {
        if (!shift_or_control(flags)) ClearSelectionState();
        return;
    }
    if (shift_or_control(flags)) {
        if (auto at = std::find(selection_.begin(), selection_.end(), id); at != selection_.end())
            selection_.erase(at);
        else
            selection_.push_back(id);
    } else {
        ClearSelectionState();
        selection_.push_back(id);
    }
    _getSelectionCountEx(&selected_acts_, &selected_nodes_, &selected_comments_);
}

}  // namespace arrowpane
