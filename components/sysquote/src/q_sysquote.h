#pragma once
// CQSysquote (QSysquote): the table of system strings. The entries are a list of SysquoteItem
// objects with one reference each, in the order they were added or loaded; that order is the
// order of every enumeration, stored form and page. Stored forms:
//   stream    DataClassID (16 bytes), a 16-bit count, then each entry's record
//   storage   the stream in "Contents"
//   registry  "DataSize"\"QSysquote" (DWORD) and "BinaryData"\"QSysquote" (a compound file image
//             whose "Contents" holds the stream)
//   XML       /dataRoot/QSysquote with one QSysquoteItem element per entry
//   JSON      {"clsid": registry text of DataClassID, "member": [entries] or null}
// A failed stream or registry load leaves the table as it was; the JSON read empties the table
// before it reads, as a cancelled page relies on.
#include <common/enum_variant.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/connection.h>
#include <platform/com/dispatch.h>
#include <platform/com/enum.h>

#include <span>
#include <sysquote/ids.h>
#include <sysquote/iqsysobj.h>
#include <sysquote/iqsysquote.h>
#include <sysquote/isysquoteitem.h>
#include <vector>

namespace sysquote {

// ISpecifyPropertyPages: the table's one page.
template <typename T> class SysquotePagesImpl : public ISpecifyPropertyPages {
public:
    using interface_type = ISpecifyPropertyPages;  // for the object template
    HRESULT GetPages(CAUUID* pPages) override
    {
        if (!pPages) return E_POINTER;
        return platform::fill_cauuid(pPages, &CLSID_QSysquoteProp, 1);
    }
};

class CQSysquote : public common::PersistentObject<
                       CQSysquote, platform::DispatchImpl<CQSysquote, IQSysquote>, SysquotePagesImpl<CQSysquote>,
                       common::IEnumVARIANTImpl<CQSysquote>, platform::SupportErrorInfoImpl<IID_IQSysquote>,
                       platform::ConnectionPointContainerImpl<CQSysquote>, common::IQReleaseCheckImpl<CQSysquote>,
                       common::IQXmlImpl<CQSysquote>, common::IQJsonImpl<CQSysquote>> {
public:
    static constexpr const CLSID& kClassId = CLSID_QSysquote;

    // The most entries a table holds: its count is 16-bit.
    static constexpr std::size_t kMaxEntries = 32767;

    CQSysquote();

    static std::span<const platform::DispMember> dispatch_table(const IQSysquote*);
    std::span<platform::ConnectionPoint* const> connection_points() { return points_; }

    HRESULT ShowProperty(HWND hWnd, BSTR bstrTitle) override;
    HRESULT get_XMLDOMUnknown(IUnknown** pVal) override;
    HRESULT put_XMLDOMUnknown(IUnknown* newVal) override;
    HRESULT GetQSysUnknown(IUnknown** ppUnk) override;
    HRESULT SetQSysUnknown(IUnknown* pUnk) override;
    HRESULT get_SysText(SHORT nSysID, BSTR* pVal) override;
    HRESULT put_SysText(SHORT nSysID, BSTR newVal) override;
    HRESULT get_SysFormat(SHORT nSysID, BSTR* pVal) override;
    HRESULT put_SysFormat(SHORT nSysID, BSTR newVal) override;
    HRESULT get_SysVisible(SHORT nSysID, LONG* pVal) override;
    HRESULT put_SysVisible(SHORT nSysID, LONG newVal) override;
    HRESULT FindText(BSTR strName, BSTR* pbstrFormat, BSTR* pbstrText) override;
    HRESULT FindDate(BSTR strName, BSTR* pbstrFormat, DATE* pdt) override;
    HRESULT Add(IUnknown* pUnk) override;
    HRESULT Remove(IUnknown* pUnk) override;
    HRESULT LoadDefault(BSTR bstrKey) override;
    HRESULT SaveDefault(BSTR bstrKey) override;
    HRESULT LoadDefaultFromKey(LONG_PTR hKey) override;
    HRESULT SaveDefaultFromKey(LONG_PTR hKey) override;
    HRESULT get_Count(SHORT* pVal) override;
    HRESULT Clone(IUnknown** ppClone) override;
    HRESULT get_DataClassID(GUID* pVal) override;
    HRESULT put_DataClassID(GUID newVal) override;
    HRESULT get_IsDefault(LONG* pVal) override;
    HRESULT put_IsDefault(LONG newVal) override;
    HRESULT GetSystemRange(SHORT* pMin, SHORT* pMax) override;
    HRESULT GetExtRange(SHORT* pMin, SHORT* pMax) override;
    HRESULT FindName(SHORT nID, BSTR* pbstrName) override;
    HRESULT get_ExtText(SHORT nID, BSTR* pVal) override;
    HRESULT put_ExtText(SHORT nID, BSTR newVal) override;
    HRESULT get_ExtFormat(SHORT nID, BSTR* pVal) override;
    HRESULT put_ExtFormat(SHORT nID, BSTR newVal) override;
    HRESULT get_ExtVisible(SHORT nID, LONG* pVal) override;
    HRESULT put_ExtVisible(SHORT nID, LONG newVal) override;
    HRESULT LoadDefaultFromXml(IUnknown* pXmlUnk) override;
    HRESULT SaveDefaultFromXml(IUnknown* pXmlUnk) override;

    // The stream form (IPersistStorage keeps it in "Contents").
    using common::IEnumVARIANTImpl<CQSysquote>::Clone;
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    common::Json json_value() const;
    // Empties the table first; false (E_FAIL) without "clsid" or "member".
    bool read_json(common::Json& j);

private:
    // One listed entry: the pointer Add was given (holding the list's reference) and its face.
    struct Entry {
        platform::ComPtr<IUnknown> object;
        platform::ComPtr<ISysquoteItem> item;
    };
    using Entries = std::vector<Entry>;

    // The first entry whose SysID (or ID) is `number`; null when none.
    ISysquoteItem* find_by(HRESULT (ISysquoteItem::*get)(SHORT*), SHORT number) const;
    ISysquoteItem* find_by_sys_id(SHORT number) const { return find_by(&ISysquoteItem::get_SysID, number); }
    ISysquoteItem* find_by_id(SHORT number) const { return find_by(&ISysquoteItem::get_ID, number); }
    // A setter's result marks the table dirty when it is exactly S_OK.
    HRESULT changed(HRESULT hr);

    void replace_entries(Entries entries);
    static HRESULT new_item(platform::ComPtr<ISysquoteItem>& out);
    static HRESULT read_entries(IStream* stream, GUID& data_class, Entries& entries);

    HRESULT disp_ShowProperty(LONGLONG hWnd, BSTR bstrTitle);
    HRESULT disp_Add(IUnknown* pUnk);
    HRESULT disp_Remove(IUnknown* pUnk);
    HRESULT disp_LoadDefaultFromKey(LONGLONG hKey);
    HRESULT disp_SaveDefaultFromKey(LONGLONG hKey);
    HRESULT disp_get_DataClassID(BSTR* pVal);
    HRESULT disp_put_DataClassID(BSTR newVal);

    Entries entries_;
    GUID data_class_{};
    LONG is_default_ = 0;
    platform::ComPtr<IQSysObj> host_;
    platform::ConnectionPoint events_;
    platform::ConnectionPoint* points_[1] = {&events_};
};

}  // namespace sysquote
