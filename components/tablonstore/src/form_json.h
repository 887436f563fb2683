#pragma once
// The JSON of a print form beside its stream form: the document object (paper size, meta-class
// object, draw objects), the draw-object object, and the edit snapshot, which adds the host's
// complete state under "doc".
#include <common/json_helpers.h>
#include <tablonstore/iqdrawobj.h>

namespace tablonstore {

// The draw object's JSON, and "doc" the host's answer under "jsonbackup" when it gives one.
common::Json WriteDrawObjectSnapshot(IUnknown* draw_object);
// Reads the draw object back, then hands "doc" to the host's Post under "jsonbackup". False when
// the object does not read or the host refuses its state.
bool ReadDrawObjectSnapshot(IUnknown* draw_object, const common::Json& snapshot);

}  // namespace tablonstore
