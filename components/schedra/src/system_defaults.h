#pragma once
// The project defaults that new network objects take from the document's system object.
#include <schedra/iprojleader.h>

namespace schedra {

// Gives a new leader the document's leader defaults (LeaderAlign, LeaderType, LeaderStyle of
// its system object). False when the document has no system object.
bool ApplyLeaderDefaults(IUnknown* document, IProjLeader* leader);

}  // namespace schedra
