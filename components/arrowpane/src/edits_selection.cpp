// The view's selection edits (see view_edits.h).
#include "view_edits.h"

namespace arrowpane {

bool RunSelectionEdit(CProjView&, ViewEdit, const ViewEditRequest&)
{
    return false;
}

}  // namespace arrowpane
