// The view's network edits (see view_edits.h and net_edits.h).
#include "net_edits.h"
#include "proj_view.h"
#include "view_edits.h"

namespace arrowpane {

namespace {

// The node menu's commands on the current node.
constexpr UINT kGenerateEventsCommand = 32780;
constexpr UINT kSplitNodeCommand = 32822;
constexpr UINT kInsertNodeCommand = 32823;

}  // namespace

bool RunNetworkEdit(CProjView& view, ViewEdit edit, const ViewEditRequest& request)
{
    switch (edit) {
    case ViewEdit::NodeCreate:
        return ConnectByClick(view, request.pt);
    case ViewEdit::PeriodicEvent:
        PeriodicEventClick(view, request.pt, request.flags);
        return true;
    case ViewEdit::OutlineCreate:
        return CreateOutline(view) == S_OK;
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
