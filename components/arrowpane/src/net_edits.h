#pragma once
// The network edits of the view: creating and connecting nodes and activities, event nodes,
// outlines and comments, the in-place name box, node and label moves, comment moves, the rubber
// band and the area zoom. The click handling chooses the edit and wraps most of them in one undo
// step; the operations here write through the document's objects and ask for the notices.
#include <platform/com/com_ptr.h>
#include <platform/ui/types.h>

#include <optional>
#include <string>

struct IPlanwork;
struct IProjAct;
struct IProjLayer;
struct IProjNode;
struct IProjComment;
struct IQCmdProc;
struct IQTimeScale;

namespace arrowpane {

class CProjView;

// ---- shared helpers (net_support.cpp) ----
platform::ComPtr<IPlanwork> NetPlan(const CProjView& view);
platform::ComPtr<IQTimeScale> NetTimeScale(const CProjView& view);
// Asks the document to notify every view (no sender).
void NetNotify(const CProjView& view, LONG code);
// The layer's current node (0), activity (1) or comment (2).
platform::ComPtr<IUnknown> NetCurrent(IProjLayer* layer, int kind);
// The view's window, and a window device context for the length of an edit.
HWND NetWindow(const CProjView& view);
// Opens the activity's property pages (through the view's stand-in when one is set).
HRESULT NetShowActProperty(CProjView& view, IUnknown* act);
std::u16string NetText(BSTR text);
// The object's identity (its IUnknown), without a reference: its layer keeps it alive.
IUnknown* NetIdentity(IUnknown* object);
// The node of the current layer under the point, if any.
platform::ComPtr<IUnknown> NetNodeUnder(CProjView& view, POINT pt);

// A window device context for the length of an edit.
struct NetWindowDc {
    explicit NetWindowDc(HWND window);
    ~NetWindowDc();
    NetWindowDc(const NetWindowDc&) = delete;
    NetWindowDc& operator=(const NetWindowDc&) = delete;
    HWND hwnd;
    HDC dc;
};

// One undo step of the document opened by an edit itself: the guard goes up at once; close()
// lowers it (completed) or revokes the step, then commits.
class NetStep {
public:
    explicit NetStep(const CProjView& view);
    void close(bool completed);

private:
    platform::ComPtr<IQCmdProc> engine_;
};

// ---- the in-place name box (net_name_box.cpp) ----
// Names the layer's current activity or node in a box below the rectangle; true when a text was
// accepted, false when cancelled or there is no such object.
bool EditActName(CProjView& view, const RECT& rect, UINT flags);
bool EditNodeName(CProjView& view, const RECT& rect, UINT flags);
// The box's place for a given rectangle: 200 wide, its right edge at the rectangle's, from just
// below the rectangle to 150 below its top, moved into the window when it would start left of or
// above it.
RECT NameBoxRect(const RECT& rect);

// ---- creation (net_create.cpp) ----
// Input mode 1: takes the node under the press or makes one there, and connects it from the
// current node. True when the project changed (a node or an activity made); false when no node
// could be made or the click only started or ended a chain on a node that was there.
bool ConnectByClick(CProjView& view, POINT pt);
// Connects the node from the layer's current node, or makes it the start of a chain; the current
// node itself ends the chain. A node the click `made` goes again when no activity could be made.
// True when the project changed: an activity made, or the `made` node kept as a chain's start.
bool ConnectNode(CProjView& view, IProjLayer* layer, IUnknown* node, bool made);
// Input mode 8: an event node at the press, named, and repeated when asked; runs its own step.
void PeriodicEventClick(CProjView& view, POINT pt, UINT flags);
// The periodic-event dialog for the node and the repetitions it asks for; false when cancelled.
bool CreatePeriodicEvents(CProjView& view, IProjLayer* layer, IProjNode* node);
// Input mode 7: the outline between the two picked nodes; E_INVALIDARG unless exactly two.
HRESULT CreateOutline(CProjView& view);
// The node menu's "定期的なイベントの生成": false without a current node.
bool GenerateEventsAtCurrentNode(CProjView& view);

// ---- node moves (net_nodes.cpp) ----
// Refuses a move of a node on a circular path ("循環工程が存在します"); otherwise clears the
// current activity and moves the node.
bool DragNode(CProjView& view, IUnknown* node);
// Drags the node and then shows what moved (the layer's current activity, or the node), opens
// the activity's pages or name box when the view asks for them, and merges nodes that now share
// a place. True when the node moved.
bool MoveNodeTracked(CProjView& view, IProjNode* node);
// Drags an event node, which moves only in time.
bool DragNodeTime(CProjView& view, IUnknown* node);
// After a node moved: the node keeps a date that lies in its new column, otherwise it takes the
// start of the column.
void RederiveNodeDate(const CProjView& view, IProjNode* node);
// The node menu's "挿入" and "分割" on the current node, and the same for a clicked node: a new
// node inserted (with an activity to it, unless splitting or at an event) and dragged at once,
// in an undo step of its own. True when a node was made.
bool InsertNodeAndDrag(CProjView& view);
bool SplitNodeAndDrag(CProjView& view);
bool InsertNodeAt(CProjView& view, IUnknown* node);
bool SplitNodeAt(CProjView& view, IUnknown* node);

// ---- comments (net_comments.cpp) ----
// The cell a new comment starts in; a press outside the sheet's columns and rows beeps (false).
bool CommentSpanStart(const CProjView& view, POINT press, LONG* column, LONG* row);
// The comment along the row from the start column to the column of the span's last point; a
// span ending on another comment makes none ("注釈が重なっています"), nor one that ends in its
// start column. True: the span ended (with or without a comment).
bool CreateCommentSpan(CProjView& view, LONG row, LONG start_column, POINT last);
// A moved box: the grab offset's row and the box's columns, taken back when the comment would
// overlap another, deleted when it spans no column ("注釈を削除します").
bool PlaceMovedComment(CProjView& view, IProjComment* comment, const RECT& moved, const RECT& frame, LONG grab);
// A copy placed by a move: inserted into the current layer (which takes the reference over)
// unless it overlaps or spans nothing.
bool KeepCommentCopy(CProjView& view, platform::ComPtr<IProjComment> copy);
// A resized edge (0 left, 1 right): refused onto another comment's body, nothing when it ends in
// the press column, the columns swapped when it passes the other edge, deleted when they meet.
bool ResizeCommentTo(CProjView& view, IProjComment* comment, const RECT& tracked, int edge, LONG press_column);

// ---- leader labels (net_labels.cpp) ----
// A node's label dropped at the rectangle: its leader (made on first use with the size of the
// node's text) points from the node's text anchor to the rectangle's centre, level with the
// anchor while the anchor lies inside the rectangle.
bool PlaceNodeLeader(CProjView& view, HDC hdc, IProjNode* node, const RECT& moved);
// An activity's label dropped at the rectangle, kept inside the network pane; nothing to place
// for text style 0. False when the activity's text anchor cannot be found.
bool PlaceActLeader(CProjView& view, HDC hdc, IProjAct* act, const RECT& moved);

// ---- the edits that run a tracker (net_drags.cpp) ----
// Input mode 2: an activity dragged out of the node under the press (made when there is none)
// to the node under the release (made likewise); nothing between two places that are the same.
bool CreateActByDrag(CProjView& view, POINT pt, UINT flags);
// Input mode 3: a comment spanned along the row under the press. True when the span ended.
bool CreateComment(CProjView& view, POINT pt);
// A comment's box moved, copied or one of its edges (0 left, 1 right) dragged, from the press.
bool MoveComment(CProjView& view, POINT pt, IProjComment* comment);
bool CopyComment(CProjView& view, POINT pt, IProjComment* comment);
bool ResizeComment(CProjView& view, POINT pt, IProjComment* comment, int edge);
// An activity's line (or its movable node) moved to another row; nothing unless the pointer
// lies within a row unit of the line.
bool DragActLine(CProjView& view, IUnknown* act);
// The rubber band and the area zoom from the press.
void RubberBandSelect(CProjView& view, UINT flags, POINT pt);
void AreaZoomSelect(CProjView& view, UINT flags, POINT pt);
// A node's or an activity's label box dragged from the press (the pressed object, else the
// layer's current one).
bool DragNodeLeader(CProjView& view, IUnknown* node, const RECT& label, POINT pt);
bool DragActivityLeader(CProjView& view, IUnknown* act, const RECT& label, POINT pt);

// ---- rubber band and area zoom (net_areas.cpp) ----
// The objects of the current layer inside the band selected (added with Ctrl or Shift); a band
// that catches nothing clears the selection unless Ctrl or Shift is down. Leaves no undo step.
void SelectInBand(CProjView& view, UINT flags, const RECT& band);
// The band's columns and rows as the document's view position, and the print page at their
// middle made current; the other views are told (-8).
void ZoomToArea(CProjView& view, const RECT& band);

}  // namespace arrowpane
