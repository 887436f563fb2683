#pragma once
// CQThunderLine (QThunderLine): the progress line of a layer. It marks the state of the work at
// one date (Today, with its time-scale column TodayID), keeps the activities of its layer that
// it passes ordered by the vertical position of their anchors, and reschedules them to Today.
// The layer owns the activities: the line's list holds no references, and the layer empties it
// (ClearAct) before it lets activities go. The line holds its layer, which the layer breaks
// with put_Layer(null).
//
// The order is taken when an activity is inserted: the layer fills the list anew (ClearAct, then
// InsertAct for each activity) whenever the network has moved, so each activity's anchor is found
// once and an insertion is a binary search.
//
// Its record (ProgressLineRecord, little-endian):
//   the line in the older form (6 bytes), u16 flags (bits 12-15 the record revision, bit 0
//   IsShowHandle), i16 TodayID, f64 Today, and from revision 2 on the line's own record
//   (6 bytes).
// Its JSON: {"id": TodayID, "is_handle", "line": the line's own JSON, "today": DateJson}; the
// "tline" requests read and write it. A refused record or JSON leaves the line as it was.
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/xml_face.h>
#include <platform/com/dispatch.h>

#include <penline/iqline.h>
#include <penline/iqline2.h>
#include <schedra/ids.h>
#include <schedra/iqthunderline.h>
#include <vector>

#include "com_clone.h"
#include "proj_collection.h"
#include "property_browsing.h"

struct IQTimeScale;

namespace schedra {

struct ThunderValues {
    LONG is_show_handle = 0;
    DATE today = 0.0;  // 0.0: not set
    LONG today_id = 0;
    SHORT revision = 2;  // 0 to 2; 2 writes the line's own record
};

class CQThunderLine final
    : public common::PersistentObject<CQThunderLine, platform::DispatchImpl<CQThunderLine, IQThunderLine>,
                                      platform::SupportErrorInfoImpl<IID_IQThunderLine>, CollectionEnumFace,
                                      common::IQXmlImpl<CQThunderLine>, common::IQJsonImpl<CQThunderLine>,
                                      DispatchBrowsingImpl<CQThunderLine, IQThunderLine>>,
      public CComClone {
public:
    static constexpr const CLSID& kClassId = CLSID_QThunderLine;
    static constexpr std::string_view kJsonRequestKey = "tline";
    static std::span<const platform::DispMember> dispatch_table(const IQThunderLine*);

    const ThunderValues& values() const { return v_; }
    // The activities passed, in order (borrowed pointers).
    std::vector<IUnknown*> acts() const;
    // An activity passed (borrowed: the layer owns the activities) and the height it was sorted
    // by: its anchor's y when it was inserted, or for one without an anchor the height of the
    // anchored activity before it, so that the heights never decrease along the list.
    struct PassedAct {
        IUnknown* act;
        LONG y;
    };
    // The activities passed with their heights, and the same list taken back whole by a line
    // that has none: what inserting the same activities at the same heights again would give.
    const std::vector<PassedAct>& passed() const { return acts_; }
    void take_passed(const std::vector<PassedAct>& passed) { acts_ = passed; }

    // IQThunderLine
    HRESULT get_IsShowHandle(LONG* pVal) override;
    HRESULT put_IsShowHandle(LONG newVal) override;
    HRESULT get_Today(DATE* pVal) override;
    HRESULT put_Today(DATE newVal) override;
    HRESULT get_Layer(IUnknown** pVal) override;
    HRESULT put_Layer(IUnknown* newVal) override;
    HRESULT get_Document(IUnknown** pVal) override;
    HRESULT put_Document(IUnknown* newVal) override;
    HRESULT get_ID(LONG* pVal) override;
    HRESULT put_ID(LONG newVal) override;
    HRESULT InsertAct(IUnknown* pAct) override;
    HRESULT Reschedule() override;
    HRESULT get_LineColor(OLE_COLOR* pVal) override;
    HRESULT put_LineColor(OLE_COLOR newVal) override;
    HRESULT get_LineStyle(SHORT* pVal) override;
    HRESULT put_LineStyle(SHORT newVal) override;
    HRESULT RecalcDays() override;
    HRESULT ClearAct() override;
    HRESULT ShowProperty(HWND hWndOwner) override;
    HRESULT OnUpdatePositionFromTime() override;
    HRESULT SetFormatID(SHORT nRevision) override;

    // IEnumVARIANT over the activities passed: the pointers are lent, without a type tag.
    HRESULT Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override;
    HRESULT Skip(ULONG celt) override;
    HRESULT Reset() override;
    HRESULT Clone(IEnumVARIANT** ppEnum) override;

    // IQJson
    common::Json json_value() const;
    // Reads into a copy (the line's pen too) and takes it only when the whole form is read.
    bool read_json(common::Json& j);

    // Public for the object template.
    HRESULT final_construct() override;
    // The pen answers for its own interface, so that the line page of the property frame edits it.
    HRESULT query_extra_interface(REFIID riid, void** ppv) override;

private:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    void on_init_new() override;
    bool parts_dirty() override;
    void clone_hook(IUnknown* copy) override;

    // The layer's document, its time scale and its IsShowHoliday; false without a document
    // that answers IPlanwork or without a time scale.
    bool time_scale(platform::ComPtr<IUnknown>& doc, platform::ComPtr<IQTimeScale>& scale, LONG& show) const;
    void set_actual_line(LONG on) const;
    HRESULT disp_ShowProperty(LONGLONG hWndOwner);

    ThunderValues v_;
    platform::ComPtr<IQLine2> line_;
    platform::ComPtr<IQLine> old_line_;
    platform::ComPtr<IUnknown> layer_;
    std::vector<PassedAct> acts_;
    std::size_t pos_ = 0;
};

}  // namespace schedra
