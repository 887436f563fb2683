#pragma once
// The compact text of a large value written into a buffer sized beforehand: the caller keeps
// the size of its previous text of the same kind, so that a text of megabytes (a whole project,
// written again at every undo step) is not regrown and copied a dozen times on the way. The text
// is exactly JsonToBstr's.
#include <platform/com/types.h>

#include <cstddef>
#include <nlohmann/json_fwd.hpp>

namespace common {

// As JsonToBstr; `size_hint` gives the room to start with and takes the new text's size.
BSTR JsonToBstrSized(const nlohmann::json& value, std::size_t& size_hint);

}  // namespace common
