#pragma once
// CProjItem (ProjItem): the heading item. A short-lived adaptor that shows and changes the
// formatting of one row of the item area, or of the whole area, through one set of properties.
// It keeps no formatting of its own: every property reads and writes the document's sheet or
// the document itself.
//
// It stands for the whole area (IsTitle 1) until the last binding found its item's row in the
// sheet (IsTitle 0); only then does it hold that row's line. Its JSON is the document's backup.
#include <common/json_helpers.h>
#include <common/xml_face.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>

#include <penline/iqline2.h>
#include <rostelstore/irostel.h>
#include <schedra/ids.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojitem.h>
#include <schedra/iqsheetdc.h>

#include "property_browsing.h"

namespace schedra {

// The item column set of a project, declared with the system defaults: the heading item only
// keeps the document's and hands it on.
inline constexpr IID kIidRostelFieldSet = make_guid("0AEDEE05-E402-11D3-A886-00104B115836");

class CProjItem final
    : public platform::ComObject<CProjItem, platform::DispatchImpl<CProjItem, IProjItem>,
                                 platform::SupportErrorInfoImpl<IID_IProjItem>, common::IQXmlImpl<CProjItem>,
                                 common::IQJsonImpl<CProjItem>, DispatchBrowsingImpl<CProjItem, IProjItem>> {
public:
    static std::span<const platform::DispMember> dispatch_table(const IProjItem*);

    // IProjItem
    HRESULT get_Document(IUnknown** pVal) override;
    HRESULT put_Document(IUnknown* newVal) override;
    HRESULT get_ItemObject(IUnknown** pVal) override;
    HRESULT put_ItemObject(IUnknown* newVal) override;
    HRESULT get_ItemFont(IFontDisp** pVal) override;
    HRESULT put_ItemFont(IFontDisp* newVal) override;
    HRESULT get_TextColor(OLE_COLOR* pVal) override;
    HRESULT put_TextColor(OLE_COLOR newVal) override;
    HRESULT get_LineColor(OLE_COLOR* pVal) override;
    HRESULT put_LineColor(OLE_COLOR newVal) override;
    HRESULT get_HeadingPosition(SHORT* pVal) override;
    HRESULT put_HeadingPosition(SHORT newVal) override;
    HRESULT get_IsTitle(LONG* pVal) override;
    HRESULT put_IsTitle(LONG newVal) override;
    HRESULT NotifyChanged() override;
    HRESULT GetMinSize(SHORT* pnMin) override;
    HRESULT InsertAfterItemFieldString(SHORT nField, IUnknown* pObj) override;
    HRESULT RemoveItemField(IUnknown* pObj) override;
    HRESULT UpdateCache() override;

    // IQJson: the document's backup ("jsonbackup"); E_FAIL without a document. Post and Get of
    // the item itself do nothing.
    HRESULT GetJson(BSTR* json) override;
    HRESULT SetJson(BSTR json) override;

    // Public for the object template: the kept field set, row line, sheet and item answer for
    // their own interfaces.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;

private:
    // The document's project face; null without a document.
    platform::ComPtr<IPlanwork> planwork() const;
    // The document's JSON face; null without a document or face.
    platform::ComPtr<IQJson> document_json() const;

    platform::ComPtr<IUnknown> document_;
    platform::ComPtr<IUnknown> field_set_;  // the document's IRostelFieldSet face
    platform::ComPtr<IQSheetDC> sheet_;
    platform::ComPtr<IRostel> item_;
    platform::ComPtr<IQLine2> row_line_;
    SHORT heading_position_ = -1;
    LONG is_title_ = 1;
};

}  // namespace schedra
