#pragma once
// CCommonNode (CommonNode): a shared-node group, nodes of several layers that stand for one
// event. Each member names the group through its CommonNode property; the group keeps its members
// in list order and names them in its record and JSON form by layer index and node index:
//
//   record  u16 count, then per member u16 layer index, u16 node index (65535 when not found)
//   JSON    [{"layer": l, "node": n}, ...] with -1 for an index that cannot be found
//
// A group left with one member by DetachNode dissolves: the last member lets go of it and the
// document drops it.
#include <schedra/icommonnode.h>
#include <schedra/ids.h>

#include "proj_collection.h"

namespace schedra {

class CCommonNode final : public CProjCollection<CCommonNode, ICommonNode, IID_ICommonNode, CLSID_ProjNode> {
public:
    static constexpr const CLSID& kClassId = CLSID_CommonNode;
    static std::span<const platform::DispMember> dispatch_table(const ICommonNode*);

    HRESULT get__NewEnum(IUnknown** pVal) override { return new_enum(pVal); }
    HRESULT get_Count(SHORT* pVal) override { return count(pVal); }
    HRESULT Add(VARIANT varItem) override;
    HRESULT Item(SHORT nIndex, IDispatch** ppItem) override { return item(nIndex, ppItem); }
    HRESULT get_Document(IUnknown** pVal) override { return owner(pVal); }
    HRESULT put_Document(IUnknown* newVal) override;
    HRESULT get_InputNode(IUnknown** pVal) override;
    HRESULT put_InputNode(IUnknown* newVal) override;
    HRESULT AttachNode(IUnknown* pNode) override;
    HRESULT DetachNode(IUnknown* pNode) override;
    HRESULT Merge(IUnknown* pOther) override;
    HRESULT IsExist(IUnknown* pNode) override;
    HRESULT Remove(VARIANT varItem, LONG bRelease) override;
    HRESULT RemoveAll(LONG bRelease) override { return remove_all(bRelease); }

    // IQJson face: the members by layer and node index.
    common::Json json_value() const;
    bool read_json(common::Json& j);

    void final_release() override;

private:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    void clone_hook(IUnknown* copy) override;

    // A member's layer index and node index, -1 each where they cannot be found.
    std::pair<SHORT, SHORT> indices_of(IUnknown* member) const;
    // Attaches the node at the two indices, when both are non-negative and name a node.
    void attach_at(SHORT layer, SHORT node);
    // Drops the entry without releasing it or changing the node's CommonNode.
    void drop_entry(IUnknown* member);
    bool is_member(IUnknown* node) const;
    IUnknown* self() { return controlling_unknown(); }

    platform::ComPtr<IUnknown> input_node_;
};

}  // namespace schedra
