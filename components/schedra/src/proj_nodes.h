#pragma once
// CProjNodes (ProjNodes): the nodes of a layer. A node's index here is its NodeID, by which
// activity records name their nodes, so a layer stream holds its nodes before its activities.
#include <schedra/ids.h>
#include <schedra/iprojnodes.h>

#include "proj_collection.h"

namespace schedra {

class CProjNodes final : public CProjCollection<CProjNodes, IProjNodes, IID_IProjNodes, CLSID_ProjNode> {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjNodes;
    static std::span<const platform::DispMember> dispatch_table(const IProjNodes*);

    HRESULT get__NewEnum(IUnknown** pVal) override { return new_enum(pVal); }
    HRESULT get_Count(SHORT* pVal) override { return count(pVal); }
    HRESULT Add(VARIANT varItem) override;
    HRESULT Item(SHORT nIndex, IDispatch** ppItem) override { return item(nIndex, ppItem); }
    HRESULT get_Layer(IUnknown** pVal) override { return owner(pVal); }
    HRESULT put_Layer(IUnknown* newVal) override;
    HRESULT FindIndex(IUnknown* pUnk, SHORT* pIndex) override { return find_index(pUnk, pIndex); }
    HRESULT Remove(VARIANT varItem, LONG bRelease) override { return remove(varItem, bRelease); }
    HRESULT RemoveAll(LONG bRelease) override { return remove_all(bRelease); }
    HRESULT get_DocVersion(SHORT* pVal) override { return doc_version(pVal); }
    HRESULT get_ObjVersion(SHORT* pVal) override { return obj_version(pVal); }
    HRESULT GetMinSize(SHORT nRow, SHORT* pnMin) override;

    common::Json json_value() const { return json_list(); }
    void write_json(common::JsonWriter& out) const { write_json_list(out); }
    // New nodes of this layer, one for each element; false (the list as it was) when one of them
    // refuses its element (network_lists_json.cpp).
    bool read_json(const common::Json& j);

private:
    HRESULT load_stream(IStream* pStm) override { return collection_load(pStm); }
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override { return collection_save(pStm, fClearDirty); }
    HRESULT attach_item(IUnknown* member) override;
    HRESULT create_member(REFCLSID clsid, IUnknown** out) override;
    bool members_start_clean() const override { return true; }
    IPersistStreamInit* own_stream_face(IUnknown* member) const override;
    bool unset_own_member_layer(IUnknown* member) override;
    void release_member(IUnknown* member) override;
    void clone_hook(IUnknown* copy) override;
};

}  // namespace schedra
