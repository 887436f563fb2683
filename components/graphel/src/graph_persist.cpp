// The graph's stream form.
#include "q_graph.h"

namespace graphel {

HRESULT CQGraph::load_stream(IStream*)
{
    return E_NOTIMPL;
}

HRESULT CQGraph::save_stream(IStream*, BOOL)
{
    return E_NOTIMPL;
}

}  // namespace graphel
