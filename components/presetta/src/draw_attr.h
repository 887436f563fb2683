#pragma once
// CVeltaDrawAttr: the drawing attributes of a project network and its bar chart (VeltaDrawAttr):
// nine lines and eight boxes by status, five colours and the bar, arrow and node shapes, with
// their registry, XML defaults, stream and JSON forms.
#include <common/enum_variant.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>
#include <platform/registry.h>

#include <array>
#include <penline/iqline2.h>
#include <penline/iqrect2.h>
#include <presetta/ids.h>
#include <presetta/iveltadrawattr.h>
#include <span>
#include <string_view>
#include <vector>

#include "object_faces.h"

struct IXMLDOMDocument;

namespace presetta {

// The status keys of the entries, in index order: they name the registry values and the XML
// elements of each entry.
inline constexpr std::array<std::u16string_view, 9> kLineKeys = {
    u"Net1_Normal", u"Net1_Critical", u"Net1_Error", u"Net1_CriError", u"Net2_Normal",
    u"Net2_Critical", u"Net2_Error", u"Net2_CriError", u"Grid",
};
inline constexpr std::array<std::u16string_view, 8> kBoxKeys = {
    u"Bar1_Normal", u"Bar1_Critical", u"Bar1_Error", u"Bar1_CriError",
    u"Bar2_Normal", u"Bar2_Critical", u"Bar2_Error", u"Bar2_CriError",
};

// A line entry's values, in the order of its SetProperty.
struct LineSpec {
    SHORT style = 0;
    SHORT width = 1;
    OLE_COLOR color = 0;
};
// A box entry's values, in the order of its SetProperty.
struct BoxSpec {
    SHORT style = 0;
    SHORT width = 1;
    OLE_COLOR frame = 0, fore = 0, back = 0;
    SHORT pattern = 0;
    SHORT pattern_ext = -1;
    VARIANT_BOOL shadow = VARIANT_FALSE;
    OLE_COLOR shadow_color = 0;
    SHORT off_x = 0, off_y = 0;
};

// The values beside the two lists.
struct DrawAttrValues {
    OLE_COLOR calendar_area = 0;  // the button face colour, set at construction
    OLE_COLOR date_line1 = 0;
    OLE_COLOR date_line2 = 0;
    OLE_COLOR holiday = 0xC0C0FF;
    OLE_COLOR item_area = 0;  // the button face colour, set at construction
    SHORT bar_height1 = 50;
    SHORT bar_height2 = 50;
    SHORT bar_left = 0;
    SHORT bar_right = 0;
    SHORT node_radius = 0;
    LONG node_radius_set = 0;
    LONG is_slant = 1;
    SHORT arrow_type = 0;
};

// The two lists, built aside by a load and taken whole.
struct DrawAttrLists {
    std::vector<platform::ComPtr<IQLine2>> lines;
    std::vector<platform::ComPtr<IQRect2>> rects;
};

// New entries created by class identifier and set; the creation's or SetProperty's failure is
// answered and `out` stays empty.
HRESULT MakeLine(const LineSpec& spec, platform::ComPtr<IQLine2>& out);
HRESULT MakeBox(const BoxSpec& spec, platform::ComPtr<IQRect2>& out);

class CVeltaDrawAttr
    : public common::PersistentObject<CVeltaDrawAttr, platform::DispatchImpl<CVeltaDrawAttr, IVeltaDrawAttr>,
                                      PropertyBrowsingImpl<CVeltaDrawAttr>,
                                      platform::SupportErrorInfoImpl<IID_IVeltaDrawAttr>,
                                      common::IEnumVARIANTImpl<CVeltaDrawAttr>, common::IQXmlImpl<CVeltaDrawAttr>,
                                      common::IQJsonImpl<CVeltaDrawAttr>> {
public:
    static constexpr const CLSID& kClassId = CLSID_VeltaDrawAttr;
    static constexpr std::string_view kJsonRequestKey = "draw_attr";

    CVeltaDrawAttr();

    static std::span<const platform::DispMember> dispatch_table(const IVeltaDrawAttr*);
    static const CLSID* page_of_property(DISPID dispID);

    // IVeltaDrawAttr
    HRESULT get_CalendarArea(OLE_COLOR* pVal) override;
    HRESULT put_CalendarArea(OLE_COLOR newVal) override;
    HRESULT get_DateLine1(OLE_COLOR* pVal) override;
    HRESULT put_DateLine1(OLE_COLOR newVal) override;
    HRESULT get_DateLine2(OLE_COLOR* pVal) override;
    HRESULT put_DateLine2(OLE_COLOR newVal) override;
    HRESULT get_Holiday(OLE_COLOR* pVal) override;
    HRESULT put_Holiday(OLE_COLOR newVal) override;
    HRESULT get_ItemArea(OLE_COLOR* pVal) override;
    HRESULT put_ItemArea(OLE_COLOR newVal) override;
    HRESULT LoadDefault(BSTR bstrKey) override;
    HRESULT SaveDefault(BSTR bstrKey) override;
    HRESULT LoadDefaultFromKey(LONG_PTR hKey) override;
    HRESULT SaveDefaultFromKey(LONG_PTR hKey) override;
    HRESULT get_QLines(SHORT nIndex, IUnknown** pVal) override;
    HRESULT put_QLines(SHORT nIndex, IUnknown* newVal) override;
    HRESULT get_QRects(SHORT nIndex, IUnknown** pVal) override;
    HRESULT put_QRects(SHORT nIndex, IUnknown* newVal) override;
    // The enumerator's Clone stays beside the set's own.
    using common::IEnumVARIANTImpl<CVeltaDrawAttr>::Clone;
    HRESULT Clone(IUnknown** ppClone) override;
    HRESULT SetFromSystem(IUnknown* pSystemUnk) override;
    HRESULT get_EnumType(SHORT* pVal) override;
    HRESULT put_EnumType(SHORT newVal) override;
    HRESULT get_BarHeight1(SHORT* pVal) override;
    HRESULT put_BarHeight1(SHORT newVal) override;
    HRESULT get_BarHeight2(SHORT* pVal) override;
    HRESULT put_BarHeight2(SHORT newVal) override;
    HRESULT get_BarLeft(SHORT* pVal) override;
    HRESULT put_BarLeft(SHORT newVal) override;
    HRESULT get_BarRight(SHORT* pVal) override;
    HRESULT put_BarRight(SHORT newVal) override;
    HRESULT get_NodeRadius(SHORT* pVal) override;
    HRESULT put_NodeRadius(SHORT newVal) override;
    HRESULT get_IsSlant(LONG* pVal) override;
    HRESULT put_IsSlant(LONG newVal) override;
    HRESULT get_ArrowType(SHORT* pVal) override;
    HRESULT put_ArrowType(SHORT newVal) override;
    HRESULT SetFormatID(SHORT nID) override;
    HRESULT LoadDefaultFromXml(IUnknown* pUnk) override;
    HRESULT SaveDefaultFromXml(IUnknown* pUnk) override;

    // The stream form (also inside the storage's "Contents" stream).
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    common::Json json_value() const;
    bool read_json(common::Json& j);

    // For tests: the state as it is.
    const DrawAttrValues& values() const { return v_; }
    const DrawAttrLists& lists() const { return lists_; }
    SHORT format_id() const { return format_id_; }
    bool changed() const { return dirty_; }

private:
    void on_init_new() override;
    bool parts_dirty() override;

    // Takes new lists whole (the old entries are released) and lets the enumerator see them.
    void take_lists(DrawAttrLists lists);
    void append_builtin();
    HRESULT put_color(OLE_COLOR& member, OLE_COLOR value);
    HRESULT disp_LoadDefaultFromKey(LONGLONG hKey);
    HRESULT disp_SaveDefaultFromKey(LONGLONG hKey);

    // The stored forms' pieces.
    void read_registry(HKEY key);
    bool write_registry(HKEY key) const;
    void read_xml(IXMLDOMDocument* document);
    void write_xml(IXMLDOMDocument* document) const;
    HRESULT write_entries(IStream* stream, BOOL fClearDirty) const;

    DrawAttrLists lists_;
    DrawAttrValues v_;
    SHORT format_id_ = 2;
};

}  // namespace presetta
