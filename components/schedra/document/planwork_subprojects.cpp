// Sub-projects and area deletion: the nodes, activities and comments inside a rectangle of the
// current layer (or one activity with its two nodes) are gathered; a sub-project is a
// stand-alone layer, outside the layer list and owned by the caller, that holds copies of them;
// a deletion takes them out of the current layer. The gathered sets also serve the search of
// activities by column range.
#include <schedra/iprojacts.h>
#include <schedra/iprojcomments.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojnodes.h>

#include <vector>

#include "by_name.h"
#include "layer_network.h"
#include "planwork.h"
#include "proj_acts.h"
#include "proj_comments.h"
#include "proj_nodes.h"

namespace schedra {

using platform::ComPtr;

// The three gathered sets; they borrow the current layer's objects and are emptied without
// releasing when they go.
struct GatheredSets {
    ComPtr<IProjNodes> nodes;
    ComPtr<IProjActs> acts;
    ComPtr<IProjComments> comments;

    // Must succeed before the other methods are used: empty() and the gather methods use the three
    // pointers unchecked. After a failure part way the destructor still works, as it tests each
    // pointer.
    HRESULT make()
    {
        HRESULT hr = CProjNodes::create_instance(nullptr, IID_IProjNodes, nodes.put_void());
        if (SUCCEEDED(hr)) hr = CProjActs::create_instance(nullptr, IID_IProjActs, acts.put_void());
        if (SUCCEEDED(hr)) hr = CProjComments::create_instance(nullptr, IID_IProjComments, comments.put_void());
        return hr;
    }
    GatheredSets() = default;
    // Not copyable: a copy would share the same three collections, and the first to be destroyed
    // would empty them under the other.
    GatheredSets(const GatheredSets&) = delete;
    GatheredSets& operator=(const GatheredSets&) = delete;
    ~GatheredSets()
    {
        if (nodes) nodes->RemoveAll(0);
        if (acts) acts->RemoveAll(0);
        if (comments) comments->RemoveAll(0);
    }
    bool empty() const
    {
        SHORT n = 0, a = 0, c = 0;
        nodes->get_Count(&n), acts->get_Count(&a), comments->get_Count(&c);
        return n == 0 && a == 0 && c == 0;
    }
    void gather_rect(IProjLayer* layer, LONG left, LONG top, LONG right, LONG bottom, LONG print)
    {
        layer->GetNodeInRect(left, top, right, bottom, print, nodes.get());
        // Runs after the node search because the activities are chosen from the gathered nodes,
        // not from the rectangle.
        layer->GetActInNode(nodes.get(), acts.get());
        layer->GetCommentInRect(left, top, right, bottom, print, comments.get());
    }
    // An object that is no activity leaves the sets as they are and gives no error. Otherwise the
    // sets get the activity and up to two nodes; a missing start or end node is simply left out.
    void gather_act(IUnknown* act_unk)
    {
        auto act = Query<IProjAct>(act_unk);
        if (!act) return;
        ComPtr<IUnknown> start, end;
        act->get_StartNode(start.put());
        act->get_EndNode(end.put());
        for (IUnknown* node : {start.get(), end.get()})
            if (node) nodes->Add(PointerArg(Identity(node).get()));
        acts->Add(PointerArg(Identity(act.get()).get()));
    }
};

namespace {

// Copies the list into held pointers first, so the delete loops walk a vector of their own and not
// a collection whose members are being destroyed.
template <typename I, typename List> std::vector<ComPtr<I>> members_of(List* list)
{
    std::vector<ComPtr<I>> out;
    ForEachItem<I>(list, [&](I* member) { out.emplace_back(member); });
    return out;
}

}  // namespace

void CPlanwork::delete_gathered(IUnknown* nodes_unk, IUnknown* acts_unk, IUnknown* comments_unk)
{
    auto nodes = Query<IProjNodes>(nodes_unk);
    ComPtr<IUnknown> start;
    current_layer_->get_StartNode(start.put());
    // Opened before the start node is cleared, so that change falls in the same undo step as the
    // deletions.
    UndoStep step(cmd_proc_.get());
    SHORT at = -1;
    // The layer's start node is unset only when it is among the gathered nodes, and ahead of its
    // deletion. Critical marks on show are then cleared as well, and is_critical_ follows.
    if (start && nodes && nodes->FindIndex(Identity(start.get()).get(), &at) == S_OK && at >= 0) {
        current_layer_->put_StartNode(nullptr);
        if (is_critical_) {
            current_layer_->InitCriticalMark();
            is_critical_ = 0;
        }
    }
    // Each object is held while it goes: the sets only borrow them.
    for (const auto& act : members_of<IProjAct>(Query<IProjActs>(acts_unk).get()))
        current_layer_->DeleteAct(act.get(), FALSE);
    // Nodes come after activities, so CanDelete is asked once the gathered activities have been
    // through deletion; a node that refuses stays in the layer.
    for (const auto& node : members_of<IProjNode>(nodes.get()))
        if (node->CanDelete() == S_OK) current_layer_->DeleteNode(node.get(), FALSE);
    for (const auto& comment : members_of<IUnknown>(Query<IProjComments>(comments_unk).get()))
        current_layer_->DeleteComment(comment.get(), FALSE);
    step.commit();
}

// The caller receives a new layer with a reference of its own. The order matters: MergeProject
// copies from the gathered objects, so deletion can only follow it, and gather runs only once a
// current layer and the three sets exist, which lets the callbacks use both unchecked.
HRESULT CPlanwork::make_sub_project(const std::function<void(GatheredSets&)>& gather, LONG bDelete, IUnknown** ppUnk)
{
    if (!ppUnk) return E_POINTER;
    *ppUnk = nullptr;
    if (!current_layer_) return S_FALSE;
    ComPtr<IProjLayer> layer;
    if (const HRESULT hr = CoCreateInstance(CLSID_ProjLayer, nullptr, CLSCTX_INPROC_SERVER, IID_IProjLayer,
                                            layer.put_void());
        FAILED(hr))
        return hr;
    if (!layer) return E_FAIL;
    layer->put_Document(self());
    layer->Init(0);
    SHORT style = 0;
    if (SUCCEEDED(current_layer_->get_ActivityStyle(&style))) layer->put_ActivityStyle(style);
    if (SUCCEEDED(current_layer_->get_TextStyle(&style))) layer->put_TextStyle(style);
    if (SUCCEEDED(current_layer_->get_DateFormat(&style))) layer->put_DateFormat(style);
    GatheredSets sets;
    if (const HRESULT hr = sets.make(); FAILED(hr)) {
        // The new layer was already given the document, so it is detached again before it is
        // dropped.
        layer->Init(1);
        layer->put_Document(nullptr);
        return hr;
    }
    gather(sets);
    ComPtr<IUnknown> start;
    current_layer_->get_StartNode(start.put());
    layer->MergeProject(sets.nodes.get(), sets.acts.get(), sets.comments.get(), start.get(), TRUE);
    if (bDelete) delete_gathered(sets.nodes.get(), sets.acts.get(), sets.comments.get());
    return layer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppUnk));
}

HRESULT CPlanwork::CreateSubProject(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom, LONG bDelete, LONG bPrint,
                                    IUnknown** ppUnk)
{
    return make_sub_project(
        [&](GatheredSets& sets) { sets.gather_rect(current_layer_.get(), nLeft, nTop, nRight, nBottom, bPrint); },
        bDelete, ppUnk);
}

HRESULT CPlanwork::CreateSingleSubProject(IUnknown* pActUnk, LONG bDelete, IUnknown** ppUnk)
{
    return make_sub_project([&](GatheredSets& sets) { sets.gather_act(pActUnk); }, bDelete, ppUnk);
}

HRESULT CPlanwork::DeleteArea(LONG nLeft, LONG nTop, LONG nRight, LONG nBottom, LONG bPrint)
{
    if (!current_layer_) return S_FALSE;
    GatheredSets sets;
    if (const HRESULT hr = sets.make(); FAILED(hr)) return hr;
    sets.gather_rect(current_layer_.get(), nLeft, nTop, nRight, nBottom, bPrint);
    // With nothing hit, no undo step is opened and the document is not marked as modified.
    if (sets.empty()) return S_OK;
    delete_gathered(sets.nodes.get(), sets.acts.get(), sets.comments.get());
    dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::_FindActivityFromIDRange(LONG nStartID, LONG nEndID, IUnknown** ppActsUnk)
{
    if (!ppActsUnk) return E_INVALIDARG;
    *ppActsUnk = nullptr;
    ComPtr<IProjActs> acts;
    if (const HRESULT hr = CProjActs::create_instance(nullptr, IID_IProjActs, acts.put_void()); FAILED(hr)) return hr;
    if (!acts) return E_FAIL;
    // The same set is passed from layer to layer, so the result can span several of them. The
    // layers' return values are not looked at: a search without a match gives the caller an empty
    // set, not null.
    each_layer([&](IProjLayer* layer) { layer->_FindActivityFromIDRange(nStartID, nEndID, acts.get()); });
    return acts->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(ppActsUnk));
}

}  // namespace schedra
