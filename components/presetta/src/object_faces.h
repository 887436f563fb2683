#pragma once
// The property faces the calendar objects answer alike (see common/property_faces.h).
#include <common/property_faces.h>

namespace presetta {

using common::PropertyBrowsingImpl;
using common::PropertyPagesImpl;

}  // namespace presetta
