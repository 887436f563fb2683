// The view's item edits (see view_edits.h): texts edited in place, the group move and the
// placing of pasted objects.
#include <schedra/iprojcomment.h>
#include <schedra/iprojlayer.h>
#include <schedra/iqsheetdc.h>

#include "group_move.h"
#include "item_edit_text.h"
#include "proj_view.h"
#include "view_edits.h"

namespace arrowpane {

bool RunItemEdit(CProjView& view, ViewEdit edit, const ViewEditRequest& request)
{
    switch (edit) {
    case ViewEdit::CornerEdit:
        return EditProjectTitle(view);
    case ViewEdit::ItemClick:
        OnItemAreaClick(view, request.pt, request.flags);
        return true;
    case ViewEdit::HeaderClick:
        OnHeaderClick(view, request.pt);
        return true;
    case ViewEdit::ItemEdit:
        OnItemAreaDblClk(view, request.pt);
        return true;
    case ViewEdit::CommentEdit: {
        auto comment = platform::ComPtr<IUnknown>(request.object).query<IProjComment>();
        return comment && EditCommentText(view, comment.get());
    }
    case ViewEdit::GroupMove: {
        const bool moved = MoveSelection(view, request.pt);
        // The layer a rubber band left is of no use once the group has moved.
        view.DiscardSelectionLayer();
        return moved;
    }
    case ViewEdit::PastePlace: {
        // The pasted objects, in a layer of their own, are placed with the mouse.
        auto source = platform::ComPtr<IUnknown>(request.object).query<IProjLayer>();
        auto target = view.CurrentLayer();
        if (!source || !target || !view.sheet()) return false;
        CProjTracker tracker(view, target.get(), source.get(), platform::ComPtr<IQSheetDC>(view.sheet()));
        tracker.TrackPaste(view.control_window(), request.pt);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace arrowpane
