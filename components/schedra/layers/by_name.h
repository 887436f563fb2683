#pragma once
// Properties read and written by name through an object's dispatch interface, and a walk over
// the members of a collection. The layer and the document reach the comments and the progress
// line this way, so that they depend on nothing but the names of those classes' properties.
#include <platform/com/dispatch.h>
#include <platform/com/variant.h>

#include <functional>

namespace schedra {

// Property get by name into `out` (which the caller clears); a failure when the object has no
// dispatch face, no such property or refuses.
HRESULT GetByName(IUnknown* object, const char16_t* name, VARIANT* out);
// Property put by name.
HRESULT PutByName(IUnknown* object, const char16_t* name, const VARIANT& value);
HRESULT PutObjectByName(IUnknown* object, const char16_t* name, IUnknown* value);
// The value of a DATE (or convertible) property; `fallback` when it cannot be read.
DATE DateByName(IUnknown* object, const char16_t* name, DATE fallback = 0);

// Calls `visit` with every member of the collection, in order, through the collection's own
// enumerator (members are borrowed). Nothing happens without a collection or an enumerator.
void ForEachMember(IUnknown* collection, const std::function<void(IUnknown*)>& visit);

}  // namespace schedra
