// The view's tracker edits (see view_edits.h).
#include "view_edits.h"

namespace arrowpane {

bool RunTrackerEdit(CProjView&, ViewEdit, const ViewEditRequest&)
{
    return false;
}

}  // namespace arrowpane
