// The view's item edits (see view_edits.h): the corner title and item cells edited in place.
#include "item_edit_text.h"
#include "proj_view.h"
#include "view_edits.h"

namespace arrowpane {

bool RunItemEdit(CProjView& view, ViewEdit edit, const ViewEditRequest& request)
{
    switch (edit) {
    case ViewEdit::CornerEdit:
        return EditProjectTitle(view);
    case ViewEdit::ItemEdit:
        OnItemAreaDblClk(view, request.pt);
        return true;
    default:
        return false;
    }
}

}  // namespace arrowpane
