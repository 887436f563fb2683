#pragma once
// CProjComments (ProjComments): the comments of a layer. The list owns its comments and gives
// each one it loads or reads the layer before the comment reads its record. Comments refer to
// no node or activity, so in a layer's stream their list may follow the others in any order.
#include <schedra/ids.h>
#include <schedra/iprojcomments.h>

#include "proj_collection.h"

namespace schedra {

class CProjComments final : public CProjCollection<CProjComments, IProjComments, IID_IProjComments, CLSID_ProjComment> {
public:
    static constexpr const CLSID& kClassId = CLSID_ProjComments;
    // The layer hands its "cmts" requests on to the list.
    static constexpr std::string_view kJsonRequestKey = "cmts";
    static std::span<const platform::DispMember> dispatch_table(const IProjComments*);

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

    common::Json json_value() const { return json_list(); }
    void write_json(common::JsonWriter& out) const { write_json_list(out); }
    // New comments of this layer, one for each element; false (the list as it was) when one of
    // them refuses its element.
    bool read_json(const common::Json& j);

private:
    HRESULT load_stream(IStream* pStm) override { return collection_load(pStm); }
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override { return collection_save(pStm, fClearDirty); }
    HRESULT attach_item(IUnknown* member) override;
    HRESULT create_member(REFCLSID clsid, IUnknown** out) override;
};

}  // namespace schedra
