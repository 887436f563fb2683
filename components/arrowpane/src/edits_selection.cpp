// The view's selection edits (see view_edits.h): delete, cut, copy and paste of the selection,
// the group move and layer copy and transfer commands, and the end of an item-row range.
#include "proj_view.h"
#include "view_edits.h"

namespace arrowpane {

bool RunSelectionEdit(CProjView& view, ViewEdit edit, const ViewEditRequest& request)
{
    HRESULT hr = S_OK;
    switch (edit) {
    case ViewEdit::SelectedDelete:
        hr = view.SelectedDeleteEdit();
        break;
    case ViewEdit::SelectedCut:
        hr = view.SelectedCutEdit();
        break;
    case ViewEdit::SelectedCopy:
        hr = view.SelectedCopyEdit();
        break;
    case ViewEdit::Paste:
        hr = view.PasteEdit();
        break;
    case ViewEdit::ButtonUp:
        return view.FinishRowRange();
    case ViewEdit::Command:
        if (request.command == 32860)
            hr = view.MoveSelectionCommand();
        else if (request.command == 33000 || request.command == 33001)
            hr = view.TransferSelection(request.command == 33001);
        else
            return false;
        break;
    default:
        return false;
    }
    if (request.result) *request.result = hr;
    return hr == S_OK;
}

}  // namespace arrowpane
