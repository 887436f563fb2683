#pragma once
// CSysquoteItem (SysquoteItem): one entry of the system strings table. Its stream form is the
// entry record; its JSON value the six members of item_json; its XML form one QSysquoteItem
// element.
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/xml_face.h>
#include <platform/com/dispatch.h>

#include <span>
#include <sysquote/ids.h>
#include <sysquote/isysquoteitem.h>

#include "item_record.h"

namespace sysquote {

class CSysquoteItem
    : public common::PersistentObject<CSysquoteItem, platform::DispatchImpl<CSysquoteItem, ISysquoteItem>,
                                      platform::SupportErrorInfoImpl<IID_ISysquoteItem>,
                                      common::IQXmlImpl<CSysquoteItem>, common::IQJsonImpl<CSysquoteItem>> {
public:
    static constexpr const CLSID& kClassId = CLSID_SysquoteItem;

    static std::span<const platform::DispMember> dispatch_table(const ISysquoteItem*);

    HRESULT get_ID(SHORT* pVal) override;
    HRESULT put_ID(SHORT newVal) override;
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT put_Name(BSTR newVal) override;
    HRESULT get_Format(BSTR* pVal) override;
    HRESULT put_Format(BSTR newVal) override;
    HRESULT get_SysID(SHORT* pVal) override;
    HRESULT put_SysID(SHORT newVal) override;
    HRESULT get_Visible(LONG* pVal) override;
    HRESULT put_Visible(LONG newVal) override;
    HRESULT get_Data(BSTR* pVal) override;
    HRESULT put_Data(BSTR newVal) override;
    HRESULT InitFromXml(IUnknown* pNodeUnk) override;
    HRESULT SetToXml(IUnknown* pNodeUnk) override;

    // The storage face's members of the same names stay visible.
    using common::IPersistStorageImpl<CSysquoteItem>::Load;
    using common::IPersistStorageImpl<CSysquoteItem>::Save;
    HRESULT Load(IStream* pStm) override;
    HRESULT Save(IStream* pStm, BOOL fClearDirty) override;

    common::Json json_value() const { return item_json(record_); }
    bool read_json(common::Json& j) { return item_from_json(j, record_); }

    const ItemRecord& record() const { return record_; }

private:
    ItemRecord record_;
};

}  // namespace sysquote
