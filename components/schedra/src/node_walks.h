#pragma once
// The network walks' shared steps: the two passes of a linked node move, and the runner that
// gives a walk a stack deep enough for a long chain of nodes.
#include <schedra/iprojnode.h>

#include <functional>

namespace schedra {

// Whether every node that has to follow `node` moved by `delta` columns stays within 0 ...
// `largest`; non-zero when it does. Marks what it visits.
LONG CheckLinkedMove(IProjNode* node, LONG& delta, LONG largest);
// Moves `node` and the nodes that follow it, shortening `delta` where a node reaches an edge;
// non-zero when the node was not fixed. Marks what it visits.
LONG ApplyLinkedMove(IProjNode* node, LONG& delta, LONG largest);

// What the critical term reads of an activity: work, term, term without holidays, whether it
// runs across holidays, its line style and whether it is fixed.
struct ActTerms {
    LONG w, t, tw, ah, ls, f;
};

// The days an activity asks of the critical term.
inline LONG CriticalDemand(const ActTerms& v)
{
    const LONG stretched = v.tw - v.t + v.w > 0 ? v.tw - v.t + v.w : 0;
    if (!v.ah) return stretched;
    if (v.ls == 1 || v.ls == 2) return v.f ? stretched : 0;
    return v.w;
}

// Whether the activity's work does not fit its term.
inline bool CriticalOverdrawn(const ActTerms& v)
{
    return v.ah ? v.w > v.tw : v.w > v.t;
}

// Runs a walk. The outermost walk of a thread runs on a large stack of its own, on the same thread
// (the walks recurse once per node along a path, and a layer may chain tens of thousands of
// nodes); walks started from inside a walk run directly.
HRESULT RunWalk(const std::function<HRESULT()>& walk);

}  // namespace schedra
