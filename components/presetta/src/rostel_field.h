#pragma once
// CRostelField: one column of the item area (RostelField): width, number, font, text colour
// and separator line, with its stream record, XML element and JSON form. Asked for IQLine2, a
// column answers with its separator line itself.
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/storage/font.h>

#include <penline/iqline2.h>
#include <presetta/ids.h>
#include <presetta/irostelfield.h>
#include <span>

#include "object_faces.h"

namespace presetta {

// A column number is kept in 12 bits of the stream record.
inline constexpr SHORT kMaxFieldIndex = 0x0FFF;

// A new font of the item columns: the face of the table, 24 points, weight 400, character set 1.
HRESULT MakeFieldFont(platform::ComPtr<IFontDisp>& out);
// A clone of the font behind `font`, or null when it answers no IFont.
platform::ComPtr<IFontDisp> CloneFont(IUnknown* font);

class CRostelField
    : public common::PersistentObject<CRostelField, platform::DispatchImpl<CRostelField, IRostelField>,
                                      PropertyPagesImpl<CRostelField>, PropertyBrowsingImpl<CRostelField>,
                                      platform::SupportErrorInfoImpl<IID_IRostelField>,
                                      common::IQXmlImpl<CRostelField>, common::IQJsonImpl<CRostelField>> {
public:
    static constexpr const CLSID& kClassId = CLSID_RostelField;

    static std::span<const platform::DispMember> dispatch_table(const IRostelField*);
    static std::span<const CLSID> property_pages();
    static const CLSID* page_of_property(DISPID dispID);

    // IRostelField
    HRESULT get_Width(SHORT* pVal) override;
    HRESULT put_Width(SHORT newVal) override;
    HRESULT get_Font(IUnknown** pVal) override;
    HRESULT put_Font(IUnknown* newVal) override;
    HRESULT ShowProperty(HWND hWnd, SHORT nIndex) override;
    HRESULT get_Style(SHORT* pVal) override;
    HRESULT put_Style(SHORT newVal) override;
    HRESULT get_Color(OLE_COLOR* pVal) override;
    HRESULT put_Color(OLE_COLOR newVal) override;
    HRESULT get_Index(SHORT* pVal) override;
    HRESULT Clone(IUnknown** ppClone) override;
    HRESULT get_TextColor(OLE_COLOR* pVal) override;
    HRESULT put_TextColor(OLE_COLOR newVal) override;
    HRESULT Renumber(SHORT nNumber) override;
    HRESULT InitFromXml(IUnknown* pNode) override;
    HRESULT SetToXml(IUnknown* pNode) override;
    HRESULT get_ObjVersion(SHORT* pVal) override;
    HRESULT put_ObjVersion(SHORT newVal) override;
    HRESULT UpdateCache() override;

    // The stream record (also inside the storage's "Contents" stream).
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    common::Json json_value() const;
    bool read_json(common::Json& j);

    // A column is made with its line and font, and starts changed.
    HRESULT final_construct() override;

    // For tests and the set: the parts as they are.
    IQLine2* line() const { return line_.get(); }
    IFontDisp* font() const { return font_.get(); }
    bool changed() const { return dirty_; }

    // Asked for IQLine2, the column answers with its separator line.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;

private:
    void on_init_new() override;
    bool parts_dirty() override;
    HRESULT disp_ShowProperty(LONGLONG hWnd, SHORT nIndex);

    SHORT width_ = 4;
    SHORT index_ = 0;
    SHORT obj_version_ = 1;
    OLE_COLOR text_color_ = 0;
    platform::ComPtr<IFontDisp> font_;
    platform::ComPtr<IQLine2> line_;
};

}  // namespace presetta
