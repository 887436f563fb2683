// The view's item edits (see view_edits.h).
#include "view_edits.h"

namespace arrowpane {

bool RunItemEdit(CProjView&, ViewEdit, const ViewEditRequest&)
{
    return false;
}

}  // namespace arrowpane
