// The view's network edits (see view_edits.h and net_edits.h).
#include "net_edits.h"
#include "proj_view.h"
#include "view_edits.h"

namespace arrowpane {

namespace {

// The node menu's commands on the current node.
constexpr UINT kGenerateEventsCommand = 32780;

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
    case ViewEdit::Command:
        if (request.command == kGenerateEventsCommand) {
            GenerateEventsAtCurrentNode(view);
            return true;
        }
        return false;
    default:
        return false;
    }
}

}  // namespace arrowpane
