// The view's network edits (see view_edits.h).
#include "view_edits.h"

namespace arrowpane {

bool RunNetworkEdit(CProjView&, ViewEdit, const ViewEditRequest&)
{
    return false;
}

}  // namespace arrowpane
