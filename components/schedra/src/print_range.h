#pragma once
// CPrintRange (PrintRange): a rectangle of the schedule sheet printed as one unit: a span of
// time-scale columns (start and end dates, each tied to a column), a span of item rows (header
// and footer row) and, inside the column span, the management range, which follows the print
// span while IsSync is set. Every date-column conversion goes through the document's time scale
// with the document's IsShowHoliday.
//
//   PrintRangeRecord  u16 StartID (bit 15: an extension block follows), u16 EndID, u16 header
//                     row, u16 footer row, f64 StartDate, f64 EndDate, counted Name (0 for
//                     empty); with bit 15: u16 flags (bits 0-7 revision, bit 8 IsSync); with
//                     revision 1 or more: u16 ManagedStartID, u16 ManagedEndID, f64
//                     ManagedStartDate, f64 ManagedEndDate
//   JSON              {"end","end_M","from","is_sync","name","start","start_M","to","x1",
//                     "x1_M","x2","x2_M"}, with the "cur_range" requests
//
// The record keeps 15 bits of the start column: columns of 32768 or more are refused where they
// are set. A refused record or JSON text leaves the range as it was.
#include <common/event_source.h>
#include <common/property_faces.h>
#include <common/json_helpers.h>
#include <common/persistent_object.h>
#include <common/release_check.h>
#include <common/xml_face.h>
#include <platform/com/dispatch.h>

#include <chronoruler/iqtimescale.h>
#include <schedra/ids.h>
#include <schedra/iprintrange.h>
#include <string>

#include "com_clone.h"

namespace schedra {

// What a print range keeps apart from its document: its record's and JSON form's content.
struct PrintRangeValues {
    DATE start_date = 0;
    DATE end_date = 0;
    std::u16string name = u"印刷範囲";
    LONG start_id = 0;
    LONG end_id = 0;
    SHORT header = 0;
    SHORT footer = 0;
    LONG is_sync = 1;
    DATE managed_start_date = 0;
    DATE managed_end_date = 0;
    LONG managed_start_id = 0;
    LONG managed_end_id = 0;

    // The management range := the print span.
    void sync_managed();
};

// The largest start column the record can hold.
inline constexpr LONG kMaxStartColumn = 0x7FFF;

class CPrintRange final
    : public common::PersistentObject<CPrintRange, platform::DispatchImpl<CPrintRange, IPrintRange>,
                                      platform::SupportErrorInfoImpl<IID_IPrintRange>,
                                      common::IQReleaseCheckImpl<CPrintRange>, common::IQXmlImpl<CPrintRange>,
                                      common::IQJsonImpl<CPrintRange>, common::PropertyPagesImpl<CPrintRange>,
                                      common::EventSourceImpl<IID__IPrintRangeEvents>>,
      public CComClone {
public:
    static constexpr const CLSID& kClassId = CLSID_PrintRange;
    // The range names no property pages.
    static std::span<const CLSID> property_pages() { return {}; }
    static std::span<const platform::DispMember> dispatch_table(const IPrintRange*);

    const PrintRangeValues& values() const { return v_; }
    SHORT revision() const { return revision_; }

    // IPrintRange
    HRESULT get_Document(IUnknown** pVal) override;
    HRESULT put_Document(IUnknown* newVal) override;
    HRESULT get_StartDate(DATE* pVal) override;
    HRESULT put_StartDate(DATE newVal) override;
    HRESULT get_EndDate(DATE* pVal) override;
    HRESULT put_EndDate(DATE newVal) override;
    HRESULT get_StartID(LONG* pVal) override;
    HRESULT put_StartID(LONG newVal) override;
    HRESULT get_EndID(LONG* pVal) override;
    HRESULT put_EndID(LONG newVal) override;
    HRESULT get_Name(BSTR* pVal) override;
    HRESULT put_Name(BSTR newVal) override;
    HRESULT get_Heading(SHORT n, BSTR* pVal) override;
    HRESULT put_Heading(SHORT n, BSTR newVal) override;
    HRESULT get_HeadingPosition(SHORT n, SHORT* pVal) override;
    HRESULT put_HeadingPosition(SHORT n, SHORT newVal) override;
    HRESULT get_HeadingObject(SHORT n, IUnknown** pVal) override;
    HRESULT put_HeadingObject(SHORT n, IUnknown* newVal) override;
    HRESULT Clone(IUnknown** ppClone) override;
    HRESULT RecalcDays() override;
    HRESULT InsertItem(SHORT kid) override;
    HRESULT DeleteItem(SHORT kid) override;
    HRESULT GetRangeRect(LONG bPrint, LONG* pLeft, LONG* pTop, LONG* pRight, LONG* pBottom) override;
    HRESULT OnUpdatePositionFromTime() override;
    HRESULT get_ManagedStartDate(DATE* pVal) override;
    HRESULT put_ManagedStartDate(DATE newVal) override;
    HRESULT get_ManagedEndDate(DATE* pVal) override;
    HRESULT put_ManagedEndDate(DATE newVal) override;
    HRESULT get_ManagedStartID(LONG* pVal) override;
    HRESULT put_ManagedStartID(LONG newVal) override;
    HRESULT get_ManagedEndID(LONG* pVal) override;
    HRESULT put_ManagedEndID(LONG newVal) override;
    HRESULT get_IsSync(LONG* pVal) override;
    HRESULT put_IsSync(LONG newVal) override;
    HRESULT SyncManagedData() override;
    HRESULT SetFormatID(SHORT nRevision) override;
    HRESULT _isOutofRange(LONG nMin, LONG nMax) override;
    HRESULT _isMinerRange(LONG nMin, LONG nMax) override;
    HRESULT _isMinerManagedRange(LONG nMin, LONG nMax) override;

    // IQJson: the JSON form and the "cur_range" requests.
    common::Json json_value() const;
    // Reads a print-range object into this range; false (and the range as it was) when a
    // required member is missing or out of range.
    bool read_json(common::Json& j);
    HRESULT Post(BSTR className, BSTR json, BSTR* status) override;
    HRESULT Get(BSTR className, BSTR* json, BSTR* status) override;

    HRESULT final_construct() override;

private:
    HRESULT load_stream(IStream* pStm) override;
    HRESULT save_stream(IStream* pStm, BOOL fClearDirty) override;
    void clone_hook(IUnknown* copy) override;

    // The document's time scale and its IsShowHoliday; null without a document or time scale.
    platform::ComPtr<IQTimeScale> time_scale(LONG& show) const;
    // The column of a date (0 when the time scale cannot say).
    static LONG column_of(IQTimeScale* scale, DATE date, LONG show);
    // The item of row n (0 header, 1 footer): E_INVALIDARG for another n, E_FAIL without a
    // document or item document; null (S_OK) without a root or an item at the row.
    platform::ComPtr<IUnknown> row_item(SHORT n, HRESULT& hr, bool& has_root);
    // The column of the date now (0 without a document or time scale).
    HRESULT column_now(DATE date, LONG* pVal) const;
    // Stores a date the time scale holds.
    HRESULT put_valid_date(DATE& field, DATE value);
    // Moves the date and its stored column to column id; the end of a span must lie after the
    // date `after` points to.
    HRESULT move_to_column(IQTimeScale* scale, LONG show, LONG id, DATE& date, LONG& column, const DATE* after);
    // Sets a column of the print span (the end one with `end`), as put_StartID and put_EndID do.
    HRESULT put_column(LONG id, bool end);
    // Sets a column of the management range.
    HRESULT put_managed_column(LONG id, bool end);
    DATE managed_or_print(DATE managed, DATE print) const;
    HRESULT put_managed_date(DATE& field, DATE value);

    PrintRangeValues v_;
    platform::ComPtr<IUnknown> document_;
    SHORT revision_ = 1;
};

}  // namespace schedra
