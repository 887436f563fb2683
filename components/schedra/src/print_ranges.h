#pragma once
// CPrintRanges (PrintRanges): the print ranges of a project document, in the collection stream
// and the JSON list form of every network collection, answering the "print_ranges" requests. A
// JSON list is read into new ranges first: a range that refuses its element fails the read and
// leaves the list as it was.
#include <schedra/ids.h>
#include <schedra/iprintranges.h>
#include <string_view>

#include "proj_collection.h"

namespace schedra {

class CPrintRanges final : public CProjCollection<CPrintRanges, IPrintRanges, IID_IPrintRanges, CLSID_PrintRange> {
public:
    static constexpr const CLSID& kClassId = CLSID_PrintRanges;
    static constexpr std::string_view kJsonRequestKey = "print_ranges";
    static std::span<const platform::DispMember> dispatch_table(const IPrintRanges*);

    HRESULT get__NewEnum(IUnknown** pVal) override { return new_enum(pVal); }
    HRESULT get_Count(SHORT* pVal) override { return count(pVal); }
    HRESULT Add(VARIANT varItem) override;
    HRESULT Item(SHORT nIndex, IDispatch** ppItem) override { return item(nIndex, ppItem); }
    HRESULT get_Document(IUnknown** pVal) override { return owner(pVal); }
    HRESULT put_Document(IUnknown* newVal) override;
    HRESULT FindIndex(IUnknown* pUnk, SHORT* pIndex) override { return find_index(pUnk, pIndex); }
    HRESULT InsertItem(SHORT kid) override;
    HRESULT DeleteItem(SHORT kid) override;
    HRESULT Remove(VARIANT varItem, LONG bRelease) override { return remove(varItem, bRelease); }
    HRESULT RemoveAll(LONG bRelease) override { return remove_all(bRelease); }
    HRESULT get_DocVersion(SHORT* pVal) override { return doc_version(pVal); }
    HRESULT get_ObjVersion(SHORT* pVal) override { return obj_version(pVal); }
    HRESULT CleanUp() override;

    common::Json json_value() const { return json_list(); }
    void write_json(common::JsonWriter& out) const { write_json_list(out); }
    bool read_json(common::Json& j);

private:
    HRESULT load_stream(IStream* pStm) override { return collection_load(pStm); }
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override { return collection_save(pStm, fClearDirty); }
    HRESULT attach_item(IUnknown* member) override;
    HRESULT create_member(REFCLSID clsid, IUnknown** out) override;
    void clone_hook(IUnknown* copy) override;

    // Calls `step` with every member's print-range face.
    template <typename Step> void for_each_range(Step step);
};

}  // namespace schedra
