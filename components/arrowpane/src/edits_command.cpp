// The view's command edits (see view_edits.h).
#include "view_edits.h"

namespace arrowpane {

bool RunCommandEdit(CProjView&, ViewEdit, const ViewEditRequest&)
{
    return false;
}

}  // namespace arrowpane
