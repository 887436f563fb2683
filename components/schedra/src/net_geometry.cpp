/*
 * Turns the logical position of nodes and activities (row, sub line, column) into points on the
 * sheet, and decides whether an activity shows in a clip rectangle. Lookups go from the object to
 * its layer, from the layer to the document, and from there to the document's sheet or time scale.
 * CalcNodePoint is the centre: with recalc it computes a point and stores it in the node, without
 * it it reads the stored one back. The activity functions mostly read those stored points, so the
 * nodes must have been recalculated for the same bPrint beforehand. Nothing is kept here between
 * calls; the caches live in the nodes.
 */
#include "net_geometry.h"
#include "member_access.h"

#include <chronoruler/iqtimescale.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iqsheetdc.h>

namespace schedra {

using platform::ComPtr;

namespace {

// A template so that nodes and activities share the step. The getter's result is dropped: a null
// owner or a getter that yields nothing both come out as a null layer, which GetDocumentFromLayer
// accepts.
template <typename Owner> ComPtr<IUnknown> layer_of(Owner* owner)
{
    ComPtr<IUnknown> layer;
    if (owner) owner->get_Layer(layer.put());
    return layer;
}


// The activity must not be null here or in end_node; the callers check it first. A missing node
// and an object that is no IProjNode both give null.
ComPtr<IProjNode> start_node(IProjAct* act)
{
    ComPtr<IUnknown> unk;
    act->get_StartNode(unk.put());
    return node_of(unk.get());
}
ComPtr<IProjNode> end_node(IProjAct* act)
{
    ComPtr<IUnknown> unk;
    act->get_EndNode(unk.put());
    return node_of(unk.get());
}

// The sheet of the activity's document: E_FAIL without a document, E_NOINTERFACE without a sheet.
HRESULT sheet_of_act(IProjAct* act, ComPtr<IQSheetDC>& sheet)
{
    const ComPtr<IUnknown> doc = GetDocumentFromAct(act);
    if (!doc) return E_FAIL;
    return doc->QueryInterface(IID_IQSheetDC, sheet.put_void());
}

}  // namespace

// A null activity finds no document and ends in E_FAIL inside sheet_of_act, so the getters below
// are reached with a real one. On these early failures y keeps the caller's value, which
// CalcMovableNodePoint relies on.
HRESULT ActOwnRowY(IProjAct* act, LONG& y, LONG bPrint)
{
    ComPtr<IQSheetDC> sheet;
    HRESULT hr = sheet_of_act(act, sheet);
    if (FAILED(hr)) return hr;
    SHORT row = 0;
    LONG sub = 1;
    act->get_HeadingPosition(&row);
    act->get_HeadingPositionY(&sub);
    return sheet->_SHtoLP(1, row, sub, &y, bPrint);
}

namespace {

}  // namespace

ComPtr<IUnknown> GetDocumentFromLayer(IUnknown* layer)
{
    ComPtr<IUnknown> doc;
    if (!layer) return doc;
    ComPtr<IProjLayer> face;
    if (FAILED(layer->QueryInterface(IID_IProjLayer, face.put_void())) || !face) return doc;
    face->get_Document(doc.put());
    return doc;
}

ComPtr<IUnknown> GetDocumentFromNode(IProjNode* node)
{
    // The temporary layer lives until the end of the full expression, so the raw pointer stays
    // valid for the whole call.
    return GetDocumentFromLayer(layer_of(node).get());
}

ComPtr<IUnknown> GetDocumentFromAct(IProjAct* act)
{
    return GetDocumentFromLayer(layer_of(act).get());
}

ComPtr<IQTimeScale> DocumentTimeScale(IUnknown* document)
{
    ComPtr<IQTimeScale> scale;
    if (!document) return scale;
    ComPtr<IPlanwork> plan;
    ComPtr<IUnknown> held;
    if (SUCCEEDED(document->QueryInterface(IID_IPlanwork, plan.put_void())) && plan &&
        SUCCEEDED(plan->get_TimeScale(held.put())) && held &&
        SUCCEEDED(held->QueryInterface(IID_IQTimeScale, scale.put_void())) && scale)
        return scale;
    // The failed attempt may have stopped at any step, so the pointer is emptied before the
    // document itself is asked.
    scale = nullptr;
    document->QueryInterface(IID_IQTimeScale, scale.put_void());
    return scale;
}

// The date is read before the plan is looked at, so a failing date is reported even without a
// plan. Since S_OK can also mean that the column was not written, the caller should set it to a
// usable value first.
HRESULT NodeDateColumn(IPlanwork* plan, IProjNode* node, LONG* column)
{
    if (!node || !column) return E_POINTER;
    DATE d = 0;
    const HRESULT hr = node->get_Date(&d);
    if (FAILED(hr)) return hr;
    if (!plan) return S_OK;
    ComPtr<IQTimeScale> scale;
    ComPtr<IUnknown> held;
    // The same two ways to the time scale as in DocumentTimeScale, but starting from the plan in
    // hand, which saves querying the document for it again.
    if (FAILED(plan->get_TimeScale(held.put())) || !held ||
        FAILED(held->QueryInterface(IID_IQTimeScale, scale.put_void())) || !scale) {
        scale = nullptr;
        plan->QueryInterface(IID_IQTimeScale, scale.put_void());
    }
    if (!scale) return S_OK;
    LONG show = 1;
    plan->get_IsShowHoliday(&show);
    return scale->GetID(d, show, column);
}

HRESULT NodeDateColumn(IUnknown* document, IProjNode* node, LONG* column)
{
    ComPtr<IPlanwork> plan;
    // A document with an IPlanwork face goes through the overload above, which honours its holiday
    // setting. Without that face there is no setting to ask for, so the call at the end passes 1,
    // the same default the overload starts from.
    if (document && SUCCEEDED(document->QueryInterface(IID_IPlanwork, plan.put_void())) && plan)
        return NodeDateColumn(plan.get(), node, column);
    if (!node || !column) return E_POINTER;
    DATE d = 0;
    const HRESULT hr = node->get_Date(&d);
    if (FAILED(hr)) return hr;
    const ComPtr<IQTimeScale> scale = DocumentTimeScale(document);
    if (!scale) return S_OK;
    return scale->GetID(d, 1, column);
}

// Zero is also the value for days, so a caller cannot tell a project in days from a node without a
// document or time scale.
SHORT GetTimeUnitOfNode(IProjNode* node)
{
    const ComPtr<IUnknown> doc = GetDocumentFromNode(node);
    ComPtr<IQTimeScale> scale;
    SHORT unit = 0;
    if (doc && SUCCEEDED(doc->QueryInterface(IID_IQTimeScale, scale.put_void())) && scale) scale->get_TimeUnit(&unit);
    return unit;
}

SHORT GetTimeUnitOfComment(IProjComment* comment)
{
    ComPtr<IUnknown> layer;
    if (!comment || FAILED(comment->get_Layer(layer.put())) || !layer) return 0;
    const ComPtr<IQTimeScale> scale = DocumentTimeScale(GetDocumentFromLayer(layer.get()).get());
    SHORT unit = 0;
    if (scale) scale->get_TimeUnit(&unit);
    return unit;
}

HRESULT NodePointOnSheet(IUnknown* document, LONG column, SHORT row, LONG sub_line, bool event, LONG bPrint,
                         POINT& point)
{
    if (!document) return E_FAIL;
    ComPtr<IQSheetDC> sheet;
    if (FAILED(document->QueryInterface(IID_IQSheetDC, sheet.put_void())) || !sheet) return E_NOINTERFACE;
    return NodePointOnSheet(sheet.get(), column, row, sub_line, event, bPrint, point);
}

HRESULT NodePointOnSheet(IQSheetDC* sheet, LONG column, SHORT row, LONG sub_line, bool event, LONG bPrint,
                         POINT& point)
{
    if (!sheet) return E_NOINTERFACE;
    LONG x = 0, y = 0;
    // The conversion fills locals, so on failure the caller's point is untouched.
    const HRESULT hr = sheet->SHtoLP(column, 0, row, sub_line, &x, &y, bPrint);
    if (FAILED(hr)) return hr;
    if (event) {
        LONG unit = 0;
        sheet->get_ColumnUnitWidth(bPrint, &unit);
        // The width is asked for the same bPrint as the point, so both are in the same scale. The
        // division drops the remainder: x 200 with a width of 25 gives 212.
        x += unit / 2;
    }
    point = {x, y};
    return S_OK;
}

HRESULT CalcNodePoint(IProjNode* node, LONG& x, LONG& y, LONG bPrint, bool recalc)
{
    if (!node) return E_POINTER;
    // The cached path needs neither document nor sheet. It writes x and y even when the getter
    // fails, so the result has to be checked before they are used.
    if (!recalc) {
        POINT cached{};
        const HRESULT hr = node->get__dispPoint(bPrint, &cached);
        x = cached.x;
        y = cached.y;
        return hr;
    }
    const ComPtr<IUnknown> doc = GetDocumentFromNode(node);
    if (!doc) return E_FAIL;
    ComPtr<IQSheetDC> sheet;
    if (FAILED(doc->QueryInterface(IID_IQSheetDC, sheet.put_void())) || !sheet) return E_NOINTERFACE;
    SHORT row = 0, items = 0;
    LONG sub = 1, column = 0, can_event = 0, is_event = 0;
    node->get_HeadingPosition(&row);
    node->get_VertID(&sub);
    node->get_HorzID(&column);
    sheet->get_ItemCount(&items);
    // Rows count from 0, so with 10 items the last is row 9 and a node at row 12 is moved there.
    // The new row is stored in the node, but column 1 serves this calculation alone and the node's
    // HorzID stays as it is.
    if (row >= items) {
        row = static_cast<SHORT>(items - 1);
        node->put_HeadingPosition(row);  // the row beyond the sheet comes back to its last row
        column = 1;
    }
    node->get_CanEvent(&can_event);
    node->get_IsEvent(&is_event);
    POINT p{};
    // The half-column shift needs both flags: a node marked as an event that cannot be one is
    // placed like an ordinary node.
    const HRESULT hr = NodePointOnSheet(doc.get(), column, row, sub, can_event && is_event, bPrint, p);
    if (FAILED(hr)) return hr;
    // Stored after success only, so a failed calculation leaves the earlier cached point in place.
    node->put__dispPoint(bPrint, p);
    x = p.x;
    y = p.y;
    return S_OK;
}

// The start point is written before the end node is fetched, so a failure can leave x1 and y1 set
// and x2 and y2 not.
HRESULT GetActNodePoints(IProjAct* act, LONG& x1, LONG& y1, LONG& x2, LONG& y2, LONG bPrint)
{
    if (!act) return E_POINTER;
    const ComPtr<IProjNode> s = start_node(act);
    if (!s) return E_FAIL;
    HRESULT hr = CalcNodePoint(s.get(), x1, y1, bPrint, false);
    if (FAILED(hr)) return hr;
    const ComPtr<IProjNode> e = end_node(act);
    if (!e) return E_FAIL;
    return CalcNodePoint(e.get(), x2, y2, bPrint, false);
}

HRESULT CalcActLinePoints(IProjAct* act, LONG& x, LONG& y, LONG bPrint)
{
    LONG x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    HRESULT hr = GetActNodePoints(act, x1, y1, x2, y2, bPrint);
    if (FAILED(hr)) return hr;
    x = (x1 + x2) / 2;
    SHORT shape = 0;
    act->get_Shape(&shape);
    // With y1 = 40 and y2 = 90, shape 5 gives 90, shape 6 gives 40 and the default gives 65. For
    // shapes 3 and 4 the nodes' y values play no part, and x is already set if the row lookup
    // fails.
    switch (shape) {
    case 3:
    case 4: return ActOwnRowY(act, y, bPrint);
    case 5: y = y2; break;
    case 6: y = y1; break;
    default: y = (y1 + y2) / 2; break;
    }
    return S_OK;
}

// The result and draw are separate answers: S_FALSE can come with a nonzero draw, so a caller has
// to read draw and not infer it from the result. The points come from the print cache.
HRESULT CalcActDrawGeometry(IProjAct* act, LONG& x1, LONG& y1, LONG& x2, LONG& y2, const RECT* clip, LONG& draw)
{
    draw = 0;
    if (!clip || !act) return S_FALSE;
    const ComPtr<IProjNode> s = start_node(act), e = end_node(act);
    SHORT shape = 0;
    act->get_Shape(&shape);
    if (!s || !e) return E_FAIL;
    HRESULT hr = CalcNodePoint(s.get(), x1, y1, 1, false);
    if (SUCCEEDED(hr)) hr = CalcNodePoint(e.get(), x2, y2, 1, false);
    if (FAILED(hr)) return hr;
    // An activity is dropped when both ends lie beyond the same edge. In x an end exactly on the
    // edge counts as beyond it, in y it does not, so a level line lying on the top or bottom edge
    // is kept.
    if ((x1 >= clip->right && x2 >= clip->right) || (x1 <= clip->left && x2 <= clip->left) ||
        (y1 > clip->bottom && y2 > clip->bottom) || (y1 < clip->top && y2 < clip->top))
        return S_FALSE;
    // Just x1 on the left and x2 on the right are pulled in. With a clip from 0 to 1000, x1 =
    // -5000 becomes -100 and x2 = 9000 becomes 1100.
    if (x1 < clip->left) x1 = clip->left - 100;
    if (x2 > clip->right) x2 = clip->right + 100;
    switch (shape) {
    case 0:
    case 1:
    case 2:
        // A level line lies in one row, so the end node's visibility decides for it. A line
        // between different heights is drawn without asking either node.
        if (y1 == y2) {
            e->get_IsVisible(1, &draw);
            return S_FALSE;
        }
        draw = 1;
        return S_OK;
    case 3:
    case 4: {
        draw = 1;
        ComPtr<IQSheetDC> sheet;
        if (FAILED(hr = sheet_of_act(act, sheet))) return hr;
        SHORT row = 0;
        act->get_HeadingPosition(&row);
        // For these shapes the activity's own row decides, not the row of either node; the sheet's
        // answer replaces the 1 set above.
        sheet->get_ItemVisibility(row, &draw);
        return S_FALSE;
    }
    case 5: e->get_IsVisible(1, &draw); return S_FALSE;
    case 6: s->get_IsVisible(1, &draw); return S_FALSE;
    default: draw = 1; return S_OK;
    }
}

HRESULT CalcMovableNodePoint(IProjAct* act, LONG& x, LONG& y)
{
    x = y = 0;
    if (!act) return E_POINTER;
    ComPtr<IUnknown> unk;
    HRESULT hr = act->get_MovableNode(unk.put());
    if (FAILED(hr)) return hr;
    const ComPtr<IProjNode> node = node_of(unk.get());
    if (!node) return E_FAIL;
    // Recalculates for the screen, so this call also refreshes the node's screen cache and can
    // move a node whose row is past the sheet's last one.
    if (FAILED(hr = CalcNodePoint(node.get(), x, y, 0, true))) return hr;
    SHORT shape = 0;
    act->get_Shape(&shape);
    if (shape == 3 || shape == 4) {
        // A separate variable keeps the node's y if the row lookup fails; the function then still
        // returns S_OK with that y.
        LONG own = y;
        if (SUCCEEDED(ActOwnRowY(act, own, 0))) y = own;
    }
    return S_OK;
}

}  // namespace schedra
