#pragma once
// CQCalSet: a calendar set (QCalSet), the ordered header rows drawn above a time scale and its
// two date lines, with its registry, XML, stream and JSON forms.
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/com_ptr.h>
#include <platform/com/dispatch.h>

#include <penline/iqline2.h>
#include <presetta/ids.h>
#include <presetta/iqcalset.h>
#include <span>
#include <vector>

#include "cal_rows.h"
#include "object_faces.h"

struct IXMLDOMDocument;

namespace presetta {

// Everything the stream and JSON loads replace, kept together so that a load is read aside and
// swapped in whole.
struct CalSetState {
    SHORT version = 3;
    LONG display_mode = 0;
    SHORT line_kind[2] = {-1, -1};
    OLE_COLOR line_color[2] = {0, 0};
    std::vector<CalItem> rows;
    platform::ComPtr<IQLine2> line[2];
    SHORT line_base_mode[2] = {0, 0};
    Moment line_base_date[2] = {Moment::now(), Moment::now()};

    // Fresh extended-type lines in the kept colours (widths 2 and 5, style 0).
    HRESULT make_lines();
};

// The stream form counts rows in one byte.
inline constexpr std::size_t kMaxStreamRows = 255;
// A registry text is read back into a buffer of this many bytes of the ANSI code page.
inline constexpr std::size_t kRegistryTextLimit = 258;

class CQCalSet
    : public common::PersistentObject<CQCalSet, platform::DispatchImpl<CQCalSet, IQCalSet>, PropertyPagesImpl<CQCalSet>,
                                      PropertyBrowsingImpl<CQCalSet>, platform::SupportErrorInfoImpl<IID_IQCalSet>,
                                      common::IQReleaseCheckImpl<CQCalSet>, common::IQXmlImpl<CQCalSet>,
                                      common::IQJsonImpl<CQCalSet>> {
public:
    static constexpr const CLSID& kClassId = CLSID_QCalSet;

    static std::span<const platform::DispMember> dispatch_table(const IQCalSet*);
    static std::span<const CLSID> property_pages();
    static const CLSID* page_of_property(DISPID dispID);

    // IQCalSet
    HRESULT get_Count(SHORT* pVal) override;
    HRESULT put_Count(SHORT newVal) override;
    HRESULT get_Name(SHORT nIndex, BSTR* pVal) override;
    HRESULT put_Name(SHORT nIndex, BSTR newVal) override;
    HRESULT get_Format(SHORT nIndex, BSTR* pVal) override;
    HRESULT put_Format(SHORT nIndex, BSTR newVal) override;
    HRESULT get_IsLine(SHORT nIndex, LONG* pVal) override;
    HRESULT put_IsLine(SHORT nIndex, LONG newVal) override;
    HRESULT Add(SHORT nID, BSTR bstrFormat, LONG bLine) override;
    HRESULT Remove(SHORT nIndex) override;
    HRESULT Insert(SHORT nIndex, LONG bAfter, SHORT nID, BSTR bstrFormat, LONG bLine) override;
    HRESULT RemoveAll() override;
    HRESULT RegLoad(BSTR bstrKey) override;
    HRESULT RegSave(BSTR bstrKey) override;
    HRESULT get_ID(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_ID(SHORT nIndex, SHORT newVal) override;
    HRESULT CreateSystemDefault(SHORT nDisplayMode) override;
    HRESULT get_DateLine1(SHORT* pVal) override;
    HRESULT put_DateLine1(SHORT newVal) override;
    HRESULT get_DateLine2(SHORT* pVal) override;
    HRESULT put_DateLine2(SHORT newVal) override;
    HRESULT get_DisplayMode(LONG* pVal) override;
    HRESULT put_DisplayMode(LONG newVal) override;
    HRESULT MoveCalSetItem(SHORT nIndex, SHORT nNewIndex) override;
    HRESULT Clone(IUnknown** ppUnk) override;
    HRESULT get_DateLine1_Color(OLE_COLOR* pVal) override;
    HRESULT put_DateLine1_Color(OLE_COLOR newVal) override;
    HRESULT get_DateLine2_Color(OLE_COLOR* pVal) override;
    HRESULT put_DateLine2_Color(OLE_COLOR newVal) override;
    HRESULT RegLoadXml(IUnknown* pXmlDoc, SHORT nSetID) override;
    HRESULT RegSaveXml(IUnknown* pXmlDoc, SHORT nSetID) override;
    HRESULT get_Title(BSTR* pVal) override;
    HRESULT put_Title(BSTR newVal) override;
    HRESULT get_Line1(IUnknown** pVal) override;
    HRESULT get_Line2(IUnknown** pVal) override;
    HRESULT get_DocVersion(SHORT* pVal) override;
    HRESULT put_DocVersion(SHORT newVal) override;
    HRESULT get_BaseMode(SHORT nIndex, SHORT* pVal) override;
    HRESULT put_BaseMode(SHORT nIndex, SHORT newVal) override;
    HRESULT get_BaseDate(SHORT nIndex, DATE* pVal) override;
    HRESULT put_BaseDate(SHORT nIndex, DATE newVal) override;
    HRESULT UpdateCache() override;

    // The stream form (also inside the storage's "Contents" stream).
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;

    // The JSON value of the set, and taking one (false: refused, the set stays as it was).
    common::Json json_value() const;
    bool read_json(common::Json& j);

    // For tests and the display: the state as it is.
    const CalSetState& state() const { return s_; }
    bool changed() const { return dirty_; }

    // A set is made with its two lines; without them it is not made at all.
    HRESULT final_construct() override { return s_.make_lines(); }

private:
    CalItem* row(SHORT index);
    HRESULT put_line_kind(int which, SHORT kind);
    HRESULT get_line_color(int which, OLE_COLOR* pVal);
    HRESULT put_line_color(int which, OLE_COLOR color);
    HRESULT get_line(int which, IUnknown** pVal);
    HRESULT append_row(CalItem item);

    // Stream pieces.
    static HRESULT read_state(IStream* stream, CalSetState& into);
    HRESULT ReadRegistry(const std::u16string& key_text);
    HRESULT WriteRegistry(const std::u16string& key_text);
    void ReadXmlSet(IXMLDOMDocument* document, SHORT id);
    HRESULT WriteXmlSet(IXMLDOMDocument* document, SHORT id);

    CalSetState s_;
    std::u16string title_;
};

}  // namespace presetta
