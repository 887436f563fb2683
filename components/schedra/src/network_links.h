#pragma once
// The generation of the links of every network in the process. It moves on with every change of
// a list of network objects (a layer's nodes or activities, a node's arriving or leaving
// activities), of an activity's ends, of a node's or activity's layer and of a node's shared-node
// group: what is worked out from the links alone (which activities leave which node and where
// they end) may be kept while it stays the same.
//
// Each such change is also told to the layer it concerns, naming the object it touched, so the
// layer's arrays of its last schedule computation (TermNetwork) read that object again instead
// of the whole network.
#include <platform/com/unknown.h>

#include <cstdint>

namespace schedra {

class CProjAct;
class CProjNode;

std::uint64_t NetworkLinksGeneration();
void NoteNetworkLinksChanged();

// How a layer's own list of nodes or activities changed.
enum class ListChange {
    kAdded,    // the member appended at its end
    kRemoved,  // the member taken out (still alive)
    kOther,    // anything else: an insertion, the list emptied or replaced, its layer changed
};
// The node's leaving or arriving activities, its layer (told before it changes) or its group.
void NoteNodeLinksChanged(CProjNode& node);
// The activity's ends or its layer (told before it changes).
void NoteActLinksChanged(CProjAct& act);
// A change of the list `owner` (a layer) holds; `member` for an addition or removal.
void NoteLayerListChanged(IUnknown* owner, IUnknown* member, ListChange change);

}  // namespace schedra
