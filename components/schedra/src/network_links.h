#pragma once
// The generation of the links of every network in the process. It moves on with every change of
// a list of network objects (a layer's nodes or activities, a node's arriving or leaving
// activities), of an activity's ends, of a node's or activity's layer and of a node's shared-node
// group: what is worked out from the links alone (which activities leave which node and where
// they end) may be kept while it stays the same.
#include <cstdint>

namespace schedra {

std::uint64_t NetworkLinksGeneration();
void NoteNetworkLinksChanged();

}  // namespace schedra
