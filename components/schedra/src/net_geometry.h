#pragma once
// Where the network objects stand on the sheet: node points (cached per node, one cache for
// the screen and one for print), the end points and anchor of an activity, whether an activity
// shows in a clip rectangle, and how an object finds its project document and time unit.
// Plain functions: every interface they take they let go before they return, except the
// document they hand out.
#include <platform/com/com_ptr.h>
#include <platform/gdi/types.h>

#include <chronoruler/iqtimescale.h>

#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojcomment.h>
#include <schedra/iprojnode.h>
#include <schedra/iqsheetdc.h>

namespace schedra {

// The document of a layer (its IProjLayer's Document); null when any step yields nothing.
platform::ComPtr<IUnknown> GetDocumentFromLayer(IUnknown* layer);
// The document of the object's Layer; null for a null object or when any step yields nothing.
platform::ComPtr<IUnknown> GetDocumentFromNode(IProjNode* node);
platform::ComPtr<IUnknown> GetDocumentFromAct(IProjAct* act);
// The document's time scale, asked through its IPlanwork face (whose answer is one step, where
// the document's own table of faces is long), else through the document itself; null without one.
platform::ComPtr<IQTimeScale> DocumentTimeScale(IUnknown* document);
// The column the node's date falls in on the document's time scale, as the document shows
// holidays; the column is left as it was without a time scale.
HRESULT NodeDateColumn(IUnknown* document, IProjNode* node, LONG* column);
// The same through the document's IPlanwork face already in hand (null: the column is left).
HRESULT NodeDateColumn(IPlanwork* plan, IProjNode* node, LONG* column);
// The document's time unit (0 day, 1 hour, 2 minute); 0 without a document or time scale.
SHORT GetTimeUnitOfNode(IProjNode* node);
// The same for a comment, through the document of its layer.
SHORT GetTimeUnitOfComment(IProjComment* comment);

// The node's point: without `recalc` the node's cache for bPrint; otherwise computed through
// the document's sheet (a row at or past the item count moves the node to the last row and is
// drawn in column 1; an event node that can be one sits half a column right) and cached.
HRESULT CalcNodePoint(IProjNode* node, LONG& x, LONG& y, LONG bPrint, bool recalc);
// The cached points of the activity's start and end node.
HRESULT GetActNodePoints(IProjAct* act, LONG& x1, LONG& y1, LONG& x2, LONG& y2, LONG bPrint);
// The anchor of the activity's line: midway in x; in y by shape (3, 4 its own row, 5 the end
// node, 6 the start node, else midway).
HRESULT CalcActLinePoints(IProjAct* act, LONG& x, LONG& y, LONG bPrint);
// The activity's print end points and whether to draw it in the clip rectangle (`draw`); ends
// outside the rectangle are pulled to 100 units beyond its edge.
HRESULT CalcActDrawGeometry(IProjAct* act, LONG& x1, LONG& y1, LONG& x2, LONG& y2, const RECT* clip, LONG& draw);
// The y of the activity's own row (shapes 3 and 4) on the document's sheet: E_FAIL without a
// document, E_NOINTERFACE when the document has no sheet.
HRESULT ActOwnRowY(IProjAct* act, LONG& y, LONG bPrint);
// The screen point of the activity's movable node (its own row for the shapes 3 and 4).
HRESULT CalcMovableNodePoint(IProjAct* act, LONG& x, LONG& y);

// The point of a node at a sheet position, moved half a column right for an event node.
HRESULT NodePointOnSheet(IUnknown* document, LONG column, SHORT row, LONG sub_line, bool event, LONG bPrint,
                         POINT& point);
// The same on a sheet already in hand (E_NOINTERFACE without one).
HRESULT NodePointOnSheet(IQSheetDC* sheet, LONG column, SHORT row, LONG sub_line, bool event, LONG bPrint,
                         POINT& point);

}  // namespace schedra
