// Reading the node and activity lists of a layer from their JSON arrays: every member is made
// for the list's layer before it reads its element, so that an activity finds its end nodes.
// Each object element is read straight into the new member's reader over its members, without a
// value of the element (see common::JsonMembers); the reader answers what the member's SetJson
// would, an exception included.
#include "member_access.h"
#include "proj_act.h"
#include "proj_acts.h"
#include "proj_node.h"
#include "proj_nodes.h"

namespace schedra {

namespace {

// The member's reader, run as its JSON face runs it; false for a member of another class (the
// lists make only their own).
template <typename T> bool read_own_member(IUnknown* member, const common::JsonMembers& members)
{
    T* const own = OwnObject<T>(member);
    return own && SUCCEEDED(common::JsonGuard([&] { return own->read_json_members(members) ? S_OK : E_FAIL; }));
}

}  // namespace

bool CProjNodes::read_json(const common::Json& j)
{
    common::JsonMembers members(CProjNode::json_member_names());
    return set_items_from_members(j, CLSID_ProjNode, members, read_own_member<CProjNode>,
                                  [this](IUnknown* member) { attach_item(member); });
}

bool CProjActs::read_json(const common::Json& j)
{
    common::JsonMembers members(CProjAct::json_member_names());
    return set_items_from_members(j, CLSID_ProjAct, members, read_own_member<CProjAct>,
                                  [this](IUnknown* member) { attach_item(member); });
}

}  // namespace schedra
