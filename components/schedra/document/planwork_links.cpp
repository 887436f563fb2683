// Links between the layers: the current node of the current layer and the nodes of other layers
// at the same place (column, row, sub-line) join a shared-node group, which the loop check, the
// node check and the optimisation treat as one event. The document keeps the list of its groups.
#include <platform/ui/service.h>
#include <schedra/icommonnode.h>
#include <schedra/iprojlayers.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>

#include <vector>

#include "by_name.h"
#include "common_node.h"
#include "layer_network.h"
#include "planwork.h"
#include "proj_nodes.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

// Compares COM identities, because two interface pointers to one object may differ. A missing
// layer, current node or argument gives false.
bool is_current_node(IProjLayer* layer, IUnknown* node)
{
    ComPtr<IUnknown> current;
    if (!layer || FAILED(layer->get_CurrentNode(current.put())) || !current || !node) return false;
    return Identity(current.get()) == Identity(node);
}

}  // namespace

void CPlanwork::each_other_layer(const std::function<void(IProjLayer*)>& visit) const
{
    const auto current = Identity(current_layer_.get());
    each_layer([&](IProjLayer* layer) {
        if (Identity(layer) != current) visit(layer);
    });
}

// The walk cannot be stopped early, so the flag merely spares the remaining layers the question.
HRESULT CPlanwork::IsExistLayerLinkable(IUnknown* pNodeUnk)
{
    bool found = false;
    each_other_layer([&](IProjLayer* layer) {
        if (!found && layer->IsExistLayerLinkable(pNodeUnk) == S_OK) found = true;
    });
    return found ? S_OK : S_FALSE;
}

// Collects the node and its counterparts at the same position in the other layers, and returns the
// group they already share, or null. This is more than a listing: differing groups found on the
// way are merged for good, so callers that change the project need an undo step around it.
HRESULT CPlanwork::EnumLinkableNode(IUnknown* pNodeUnk, IUnknown* pCommonsUnk, IUnknown** ppCommonUnk)
{
    if (ppCommonUnk) *ppCommonUnk = nullptr;
    auto into = Query<IProjNodes>(pCommonsUnk);
    if (!into) return E_NOINTERFACE;
    auto node = Query<IProjNode>(pNodeUnk);
    if (!node) return E_NOINTERFACE;
    // The collection borrows the nodes: its owner empties it without releasing.
    into->Add(PointerArg(Identity(node.get()).get()));
    LONG x = 0, y = 0;
    SHORT k = 0;
    node->get_HorzID(&x);
    node->get_HeadingPosition(&k);
    node->get_VertID(&y);
    // The first group met is kept. If three counterparts belong to group A, to none and to group
    // B, the answer is A and B is merged into it.
    ComPtr<ICommonNode> answer;
    each_other_layer([&](IProjLayer* layer) {
        ComPtr<IUnknown> found;
        if (layer->SearchNodeFromPos(x, k, y, found.put()) != S_OK || !found) return;
        ComPtr<IUnknown> group_unk;
        if (auto partner = Query<IProjNode>(found.get())) partner->get_CommonNode(group_unk.put());
        if (auto group = Query<ICommonNode>(group_unk.get())) {
            if (!answer)
                answer = group;
            else if (Identity(answer.get()) != Identity(group.get()))
                answer->Merge(group.get());  // the second group's members move into the first
        }
        into->Add(PointerArg(Identity(found.get()).get()));
    });
    // The reference passes to the caller, who has to release it.
    if (ppCommonUnk && answer) *ppCommonUnk = Identity(answer.get()).detach();
    return S_OK;
}

// Joins the node and its counterparts in one group, reusing the group found by EnumLinkableNode or
// making a new one. It opens no undo step; InterLayerLink does that.
HRESULT CPlanwork::CreateCommonNode(IUnknown* pNodeUnk)
{
    ComPtr<IProjNodes> nodes;
    if (const HRESULT hr = CProjNodes::create_instance(nullptr, IID_IProjNodes, nodes.put_void()); FAILED(hr))
        return hr;
    ComPtr<IUnknown> group_unk;
    if (const HRESULT hr = EnumLinkableNode(pNodeUnk, nodes.get(), group_unk.put()); FAILED(hr)) {
        // The collection only borrows its nodes, so it must be emptied on every way out once it
        // may have been filled, before it is destroyed.
        nodes->RemoveAll(0);
        return hr;
    }
    auto group = Query<ICommonNode>(group_unk.get());
    if (!group) {
        auto made = CCommonNode::make();
        made->put_Document(self());
        group = Query<ICommonNode>(made->controlling_unknown());
        // Only a group made here is added to the document's list; a reused one came from an
        // existing member.
        add_common_node(made->controlling_unknown());
    }
    // The members move into a list of ComPtr before the collection is emptied, so the loops below
    // do not depend on it.
    std::vector<ComPtr<IProjNode>> members;
    ForEachItem<IProjNode>(nodes.get(), [&](IProjNode* node) { members.emplace_back(node); });
    nodes->RemoveAll(0);
    // The flag must be complete before it is applied, hence two passes: if only the third of three
    // members is fixed, the first two still have to become fixed.
    bool fixed = false;
    for (const auto& node : members) {
        group->AttachNode(node.get());
        LONG fix = 0;
        node->get_IsFix(&fix);
        fixed = fixed || fix != 0;
    }
    // One fixed member fixes the whole event.
    if (fixed)
        for (const auto& node : members)
            node->put_IsFix(1);
    dirty_ = true;
    return S_OK;
}

// Links only the current node of the current layer and answers S_FALSE for another node. When no
// other layer offers a counterpart the user is told. These refusals come before the step opens, so
// they leave nothing in the undo history.
HRESULT CPlanwork::InterLayerLink(IUnknown* pNodeUnk)
{
    if (!current_layer_) return E_FAIL;
    if (!is_current_node(current_layer_.get(), pNodeUnk)) return S_FALSE;
    if (IsExistLayerLinkable(pNodeUnk) != S_OK) {
        AfxMessageBox(strings::kNoLinkableNode, MB_OK);
        return S_FALSE;
    }
    UndoStep step(cmd_proc_.get());
    CreateCommonNode(pNodeUnk);
    dirty_ = true;
    // Sent before the commit, so whatever listeners change in response falls inside the same step.
    NotifyChanged();
    step.commit();
    return S_OK;
}

// Takes only the current node out of its group. A node without a group gives S_FALSE, with no
// message and no undo step.
HRESULT CPlanwork::InterLayerUnlink(IUnknown* pNodeUnk)
{
    if (!current_layer_) return E_FAIL;
    if (!is_current_node(current_layer_.get(), pNodeUnk)) return S_FALSE;
    auto node = Query<IProjNode>(pNodeUnk);
    if (!node) return E_NOINTERFACE;
    ComPtr<IUnknown> group_unk;
    node->get_CommonNode(group_unk.put());
    if (!group_unk) return S_FALSE;
    auto group = Query<ICommonNode>(group_unk.get());
    if (!group) return E_NOINTERFACE;
    UndoStep step(cmd_proc_.get());
    group->DetachNode(pNodeUnk);
    dirty_ = true;
    NotifyChanged();
    step.commit();
    return S_OK;
}

}  // namespace schedra
