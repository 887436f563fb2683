#pragma once
// CRostelFieldSet: the ordered item columns of a project or of the defaults (RostelFieldSet),
// their unit widths and common font, with the set's stream, registry, XML and JSON forms.
#include <common/enum_variant.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/registry.h>
#include <platform/storage/font.h>

#include <presetta/ids.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <span>
#include <vector>

#include "object_faces.h"

struct IXMLDOMDocument;

namespace presetta {

class CRostelFieldSet
    : public common::PersistentObject<CRostelFieldSet, platform::DispatchImpl<CRostelFieldSet, IRostelFieldSet>,
                                      common::IEnumVARIANTImpl<CRostelFieldSet>, PropertyPagesImpl<CRostelFieldSet>,
                                      PropertyBrowsingImpl<CRostelFieldSet>,
                                      platform::SupportErrorInfoImpl<IID_IRostelFieldSet>,
                                      common::IQReleaseCheckImpl<CRostelFieldSet>,
                                      common::IQXmlImpl<CRostelFieldSet>, common::IQJsonImpl<CRostelFieldSet>> {
public:
    static constexpr const CLSID& kClassId = CLSID_RostelFieldSet;

    static std::span<const platform::DispMember> dispatch_table(const IRostelFieldSet*);
    static std::span<const CLSID> property_pages();
    static const CLSID* page_of_property(DISPID dispID);

    // IRostelFieldSet
    HRESULT get_Count(SHORT* pVal) override;
    HRESULT get_UnitWidth(LONG bPrint, LONG* pVal) override;
    HRESULT put_UnitWidth(LONG bPrint, LONG newVal) override;
    HRESULT get_FieldLen(LONG bPrint, LONG* pVal) override;
    HRESULT put_FieldLen(LONG bPrint, LONG newVal) override;
    HRESULT ShowProperty(HWND hWnd) override;
    HRESULT SetDefault() override;
    HRESULT get_Font(IUnknown** pVal) override;
    HRESULT put_Font(IUnknown* newVal) override;
    HRESULT Add(IUnknown* pField) override;
    HRESULT Insert(SHORT nIndex, IUnknown* pField) override;
    HRESULT RemoveAll() override;
    HRESULT get_Item(SHORT nIndex, IUnknown** pVal) override;
    HRESULT put_Item(SHORT nIndex, IUnknown* newVal) override;
    HRESULT get_TitleLen(LONG* pVal) override;
    HRESULT LoadDefault(BSTR bstrKey) override;
    HRESULT SaveDefault(BSTR bstrKey) override;
    HRESULT LoadDefaultFromKey(LONG_PTR hKey) override;
    HRESULT SaveDefaultFromKey(LONG_PTR hKey) override;
    HRESULT Renumber() override;
    // The enumerator's Clone stays beside the set's own.
    using common::IEnumVARIANTImpl<CRostelFieldSet>::Clone;
    HRESULT Clone(IUnknown** ppClone) override;
    HRESULT Remove(IUnknown* pField) override;
    HRESULT LoadDefaultFromXml(IUnknown* pXmlDoc) override;
    HRESULT SaveDefaultFromXml(IUnknown* pXmlDoc) override;
    HRESULT get_DocVersion(SHORT* pVal) override;
    HRESULT put_DocVersion(SHORT newVal) override;

    // The stream form (also inside the storage's "Contents" stream).
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    common::Json json_value() const;
    bool read_json(common::Json& j);

    CRostelFieldSet();

    // For tests: the columns as held.
    const std::vector<platform::ComPtr<IUnknown>>& columns() const { return columns_; }
    IFontDisp* font() const { return font_.get(); }
    bool changed() const { return dirty_; }

private:
    void on_init_new() override;
    bool parts_dirty() override;
    // Takes a new column list whole (the old columns are released) and lets the enumerator see it.
    void take_columns(std::vector<platform::ComPtr<IUnknown>> columns);
    HRESULT disp_ShowProperty(LONGLONG hWnd);
    HRESULT disp_LoadDefaultFromKey(LONGLONG hKey);
    HRESULT disp_SaveDefaultFromKey(LONGLONG hKey);

    std::vector<platform::ComPtr<IUnknown>> columns_;
    SHORT doc_version_ = 1;
    LONG unit_print_ = 50;
    LONG unit_screen_ = 18;
    platform::ComPtr<IFontDisp> font_;
};

// The columns' interface of a held entry; null when it has none.
platform::ComPtr<IRostelField> FieldOf(IUnknown* column);

}  // namespace presetta
