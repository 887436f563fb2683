// Reading the node and activity lists of a layer from their JSON arrays: every member is made
// for the list's layer before it reads its element, so that an activity finds its end nodes.
#include "proj_acts.h"
#include "proj_nodes.h"

namespace schedra {

bool CProjNodes::read_json(const common::Json& j)
{
    return set_items_from_json(j, CLSID_ProjNode, [this](IUnknown* member) { attach_item(member); });
}

bool CProjActs::read_json(const common::Json& j)
{
    return set_items_from_json(j, CLSID_ProjAct, [this](IUnknown* member) { attach_item(member); });
}

}  // namespace schedra
