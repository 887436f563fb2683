#pragma once
// CProjActs (ProjActs): a list of activities. A layer's list owns its activities and gives each
// one it loads the layer, so that the activity's record can find its nodes; the lists a node
// keeps of its entering and leaving activities hold no references. Besides the collection
// template it keeps a progress date for its owner and the sort mode of its enumeration.
#include <schedra/iprojacts.h>
#include <schedra/ids.h>

#include "recycled_blocks.h"
#include "proj_collection.h"

namespace schedra {

class CProjActs final : public CProjCollection<CProjActs, IProjActs, IID_IProjActs, CLSID_ProjAct> {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjActs;
    static std::span<const platform::DispMember> dispatch_table(const IProjActs*);
    // A project read again lets go of its objects by the thousand and makes as many anew: their
    // memory is kept for the next ones (recycled_blocks.h).
    static void* operator new(std::size_t size) { return RecycledBlocks<CProjActs>::take(size); }
    static void operator delete(void* p, std::size_t size) noexcept { RecycledBlocks<CProjActs>::give(p, size); }

    HRESULT get__NewEnum(IUnknown** pVal) override { return new_enum(pVal); }
    HRESULT get_Today(DATE* pVal) override;
    HRESULT put_Today(DATE newVal) override;
    HRESULT get_Count(SHORT* pVal) override { return count(pVal); }
    HRESULT Add(VARIANT varItem) override;
    HRESULT Item(SHORT nIndex, IDispatch** ppItem) override { return item(nIndex, ppItem); }
    HRESULT get_Layer(IUnknown** pVal) override { return owner(pVal); }
    HRESULT put_Layer(IUnknown* newVal) override;
    HRESULT FindIndex(IUnknown* pUnk, SHORT* pIndex) override { return find_index(pUnk, pIndex); }
    HRESULT Remove(VARIANT varItem, LONG bRelease) override { return remove(varItem, bRelease); }
    HRESULT RemoveAll(LONG bRelease) override { return remove_all(bRelease); }
    HRESULT ClearActs() override { return remove_all(0); }
    HRESULT get_DocVersion(SHORT* pVal) override { return doc_version(pVal); }
    HRESULT get_ObjVersion(SHORT* pVal) override { return obj_version(pVal); }
    HRESULT get_SortMode(SHORT* pVal) override;
    HRESULT put_SortMode(SHORT newVal) override;

    common::Json json_value() const { return json_list(); }
    void write_json(common::JsonWriter& out) const { write_json_list(out); }
    // New activities of this layer, one for each element; false (the list as it was) when one of them
    // refuses its element (network_lists_json.cpp).
    bool read_json(const common::Json& j);

private:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override { return collection_save(pStm, fClearDirty); }
    HRESULT attach_item(IUnknown* member) override;
    HRESULT create_member(REFCLSID clsid, IUnknown** out) override;
    bool members_start_clean() const override { return true; }
    IPersistStreamInit* own_stream_face(IUnknown* member) const override;
    bool unset_own_member_layer(IUnknown* member) override;
    void release_member(IUnknown* member) override;
    ActSortKey sort_key_of(IUnknown* member) override;

    DATE today_ = 0;
};

}  // namespace schedra
