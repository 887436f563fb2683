#pragma once
// CSubItems (SubItems): the sub-item masters of a project document, a collection of item
// documents with the index of the current one (SubMasterID, -1 for none), a name and a data
// source text. Its stream record is SubMasterID, the two texts as counted strings and then the
// collection stream; its JSON is {"datasource", "id", "list", "name"}; it answers the "subwbs"
// requests.
#include <platform/com/variant.h>

#include <rostelstore/ids.h>
#include <schedra/ids.h>
#include <schedra/isubitems.h>
#include <string>
#include <string_view>

#include "proj_collection.h"

namespace schedra {

class CSubItems : public CProjCollection<CSubItems, ISubItems, IID_ISubItems, CLSID_RostelDocument> {
public:
    static constexpr const CLSID& kClassId = CLSID_SubItems;
    static constexpr std::string_view kJsonRequestKey = "subwbs";
    static std::span<const platform::DispMember> dispatch_table(const ISubItems*);

    // ISubItems
    HRESULT get__NewEnum(IUnknown** pVal) override { return new_enum(pVal); }
    HRESULT get_Count(SHORT* pVal) override { return count(pVal); }
    HRESULT Add(VARIANT varItem) override;
    HRESULT Item(SHORT nIndex, IDispatch** ppItem) override { return item(nIndex, ppItem); }
    HRESULT FindIndex(IUnknown* pUnk, SHORT* pIndex) override { return find_index(pUnk, pIndex); }
    HRESULT Remove(VARIANT varItem, LONG bRelease) override;
    HRESULT RemoveAll(LONG bRelease) override;
    HRESULT get_SubMasterID(SHORT* pVal) override;
    HRESULT put_SubMasterID(SHORT newVal) override;
    HRESULT get_PrimaryName(BSTR* pVal) override;
    HRESULT put_PrimaryName(BSTR newVal) override;
    HRESULT get_ItemDataSource(BSTR* pVal) override;
    HRESULT put_ItemDataSource(BSTR newVal) override;
    HRESULT get_DocVersion(SHORT* pVal) override { return doc_version(pVal); }
    HRESULT get_ObjVersion(SHORT* pVal) override { return obj_version(pVal); }

    // IQJson
    common::Json json_value() const;
    bool read_json(common::Json& j);

private:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    // A removed item document is told it goes, emptied and let go.
    void release_member(IUnknown* member) override;

    SHORT sub_master_id_ = -1;
    std::u16string primary_name_;
    std::u16string item_data_source_;
};

}  // namespace schedra
