// The view's network edits (see view_edits.h and net_edits.h).
#include <schedra/iprojcomment.h>

#include "net_edits.h"
#include "proj_view.h"
#include "view_edits.h"

namespace arrowpane {

namespace {

// The node menu's commands on the current node.
constexpr UINT kGenerateEventsCommand = 32780;
constexpr UINT kSplitNodeCommand = 32822;
constexpr UINT kInsertNodeCommand = 32823;

// The result holds its own reference. In the calls below it is a temporary that lives until the
// whole call expression ends, so the raw pointer from get() is good for the length of the edit,
// even a long drag, but not after it.
platform::ComPtr<IProjComment> network_comment(IUnknown* object)
{
    return platform::ComPtr<IUnknown>(object).query<IProjComment>();
}

// Which edge of the comment the press lies on (0 left, 1 right), or -1.
int network_comment_edge(CProjView& view, POINT pt)
{
    int part = -1;
    platform::ComPtr<IUnknown> found;
    // The test looks for whichever comment lies under the point and the object found is dropped,
    // so the edge is not checked against request.object. A hit on another part, say 2, gives -1
    // just as a miss does.
    if (!view.HitTestComment(view.NetworkPaneRect(), pt, &part, &found)) return -1;
    return part == 0 || part == 1 ? part : -1;
}

}  // namespace

// True does not always mean that something changed: the periodic event, rubber band and area zoom
// edits answer true whatever happened, while the others hand back their helper's result.
bool RunNetworkEdit(CProjView& view, ViewEdit edit, const ViewEditRequest& request)
{
    switch (edit) {
    case ViewEdit::NodeCreate:
        return ConnectByClick(view, request.pt);
    case ViewEdit::PeriodicEvent:
        PeriodicEventClick(view, request.pt, request.flags);
        return true;
    case ViewEdit::OutlineCreate:
        // Only S_OK counts as done; another success code such as S_FALSE answers false, like a
        // failure.
        return CreateOutline(view) == S_OK;
    case ViewEdit::ActCreate:
        return CreateActByDrag(view, request.pt, request.flags);
    case ViewEdit::CommentCreate:
        return CreateComment(view, request.pt);
    case ViewEdit::CommentMove:
        return MoveComment(view, request.pt, network_comment(request.object).get());
    case ViewEdit::CommentCopy:
        return CopyComment(view, request.pt, network_comment(request.object).get());
    case ViewEdit::CommentResize:
        // The edge is worked out from the same press point that starts the drag. It may be -1,
        // which is passed on unchecked, so ResizeComment receives that value too.
        return ResizeComment(view, request.pt, network_comment(request.object).get(),
                             network_comment_edge(view, request.pt));
    case ViewEdit::ActLineDrag:
        return DragActLine(view, request.object);
    case ViewEdit::RubberBand:
        RubberBandSelect(view, request.flags, request.pt);
        return true;
    case ViewEdit::AreaZoom:
        AreaZoomSelect(view, request.flags, request.pt);
        return true;
    case ViewEdit::NodeLabel:
        return DragNodeLeader(view, request.object, request.rect, request.pt);
    case ViewEdit::ActLabel:
        return DragActivityLeader(view, request.object, request.rect, request.pt);
    case ViewEdit::NameBox:
        return EditActName(view, request.rect, request.flags);
    case ViewEdit::NodeMove:
        return DragNode(view, request.object);
    case ViewEdit::NodeTime:
        return DragNodeTime(view, request.object);
    case ViewEdit::NodeInsert:
        return InsertNodeAt(view, request.object);
    case ViewEdit::NodeSplit:
        return SplitNodeAt(view, request.object);
    // Each branch of the inner switch returns, so control cannot run on into the outer default.
    // The three ids work on the current node and take nothing else from the request.
    // RunCommandEdit and RunSelectionEdit also have a Command case, and their ids do not overlap
    // with these; a new id should keep it so, since false here only says that the id is not one of
    // these three.
    case ViewEdit::Command:
        switch (request.command) {
        case kGenerateEventsCommand:
            GenerateEventsAtCurrentNode(view);
            return true;
        case kInsertNodeCommand:
            InsertNodeAndDrag(view);
            return true;
        case kSplitNodeCommand:
            SplitNodeAndDrag(view);
            return true;
        default:
            return false;
        }
    default:
        return false;
    }
}

}  // namespace arrowpane
