#pragma once
// The project defaults that new network objects take from the document's system object, and the
// leader labels made with them.
#include <platform/com/com_ptr.h>

#include <schedra/iprojleader.h>

namespace schedra {

// Gives a new leader the document's leader defaults (LeaderAlign, LeaderType, LeaderStyle of
// its system object). False when the document has no system object.
bool ApplyLeaderDefaults(IUnknown* document, IProjLeader* leader);

// A new leader label with the document's defaults in `slot`: S_OK, or S_FALSE when the document
// has no system object (the leader keeps its own defaults). `dirty` is set on S_OK.
HRESULT InitLeaderIn(platform::ComPtr<IProjLeader>& slot, IUnknown* document, bool& dirty);
// The leader of `value` in `slot` (null: none, S_OK); E_NOINTERFACE for something else.
HRESULT PutLeaderIn(platform::ComPtr<IProjLeader>& slot, IUnknown* value, bool& dirty);

}  // namespace schedra
