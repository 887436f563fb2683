// The progress line: Today and its column, the activities it passes, rescheduling, the record,
// the JSON form and the "tline" requests, and its property dialog.
#include "thunder_line.h"

#include <common/json_forms.h>
#include <common/object_json.h>
#include <common/stock_frame.h>
#include <common/stream_io.h>
#include <platform/com/runtime.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <chronoruler/iqtimescale.h>
#include <iterator>
#include <limits>
#include <penline/ids.h>
#include <revertix/revertix.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojlayer.h>
#include <schedra/iqsheetdc.h>

#include "date_order.h"
#include "member_access.h"
#include "net_geometry.h"
#include "net_records.h"
#include "schedra_strings.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

namespace {

// The bit mask and the shift are used by both save_stream and load_stream, so a change here must
// keep records already written readable.
constexpr std::uint16_t kShowHandleBit = 0x0001;
constexpr int kRevisionShift = 12;
constexpr SHORT kNewestRevision = 2;
// The pen of a new line: solid, 0.2 mm, red.
constexpr SHORT kPenStyle = 0, kPenWidth = 2;
constexpr OLE_COLOR kPenColor = 255;
// What the progress line tells the document's listeners after its dialog.
constexpr LONG kEverythingChanged = -1;
constexpr LONG kProgressLineRestored = -12;

template <typename I> ComPtr<I> make_attribute(REFCLSID clsid)
{
    ComPtr<I> made;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, uuidof<I>(), made.put_void()))) return {};
    return made;
}

ComPtr<IQLine2> new_pen()
{
    auto pen = make_attribute<IQLine2>(CLSID_QLine2);
    if (pen) pen->SetProperty(kPenStyle, kPenWidth, kPenColor);
    return pen;
}

// An independent copy of the pen (the pen's own Clone), or a new default pen.
ComPtr<IQLine2> copy_of_pen(IQLine2* pen)
{
    ComPtr<IUnknown> copy;
    ComPtr<IQLine2> out;
    if (pen && SUCCEEDED(pen->Clone(copy.put())) && copy) copy->QueryInterface(IID_IQLine2, out.put_void());
    return out ? out : new_pen();
}

// An attribute that is missing or cannot persist itself fails the save with E_NOINTERFACE.
// Skipping it silently would shift the fields behind it for the reader.
HRESULT save_attribute(IStream* stream, IUnknown* attribute, BOOL fClearDirty)
{
    ComPtr<IPersistStreamInit> persist;
    if (!attribute || FAILED(attribute->QueryInterface(IID_IPersistStreamInit, persist.put_void())) || !persist)
        return E_NOINTERFACE;
    return persist->Save(stream, fClearDirty);
}

HRESULT load_attribute(IStream* stream, IUnknown* attribute)
{
    ComPtr<IPersistStreamInit> persist;
    if (!attribute || FAILED(attribute->QueryInterface(IID_IPersistStreamInit, persist.put_void())) || !persist)
        return E_NOINTERFACE;
    return persist->Load(stream);
}

// The vertical position of an activity's anchor; false when it cannot be found.
bool anchor_y(IUnknown* member, LONG& y)
{
    ComPtr<IProjAct> act;
    if (!member || FAILED(member->QueryInterface(IID_IProjAct, act.put_void())) || !act) return false;
    LONG x = 0;
    return SUCCEEDED(CalcMovableNodePoint(act.get(), x, y));
}

}  // namespace

std::span<const platform::DispMember> CQThunderLine::dispatch_table(const IQThunderLine*)
{
    using C = CQThunderLine;
    using namespace platform;
    // The numbers are the dispatch ids that callers bind to, so an existing one must stay with its
    // member. Today names VT_DATE because DATE is only a typedef of double, so its C++ type cannot
    // tell a date from a number. The table is static because the returned span merely points into
    // it.
    static const DispMember table[] = {
        disp_property<&C::get_IsShowHandle, &C::put_IsShowHandle>(1, u"IsShowHandle", VT_I4),
        disp_property_as<&C::get_Today, &C::put_Today, VT_DATE>(2, u"Today"),
        disp_property<&C::get_Layer, &C::put_Layer>(3, u"Layer", VT_UNKNOWN),
        disp_property<&C::get_Document, &C::put_Document>(4, u"Document", VT_UNKNOWN),
        disp_property<&C::get_ID, &C::put_ID>(5, u"ID", VT_I4),
        disp_method<&C::InsertAct>(6, u"InsertAct"),
        disp_method<&C::Reschedule>(7, u"Reschedule"),
        disp_property<&C::get_LineColor, &C::put_LineColor>(8, u"LineColor", VT_UI4, disp_color),
        disp_property<&C::get_LineStyle, &C::put_LineStyle>(9, u"LineStyle", VT_I2),
        disp_method<&C::RecalcDays>(10, u"RecalcDays"),
        disp_method<&C::ClearAct>(11, u"ClearAct"),
        disp_method<&C::disp_ShowProperty>(12, u"ShowProperty"),
        disp_method<&C::OnUpdatePositionFromTime>(13, u"OnUpdatePositionFromTime"),
        disp_method<&C::SetFormatID>(14, u"SetFormatID"),
    };
    return table;
}

HRESULT CQThunderLine::final_construct()
{
    // Either pen may come out empty and construction still succeeds, so the other methods test
    // line_ before using it. save_stream turns to old_line_ only when line_ is empty.
    line_ = new_pen();
    old_line_ = make_attribute<IQLine>(CLSID_QLine);
    dirty_ = true;
    return S_OK;
}

HRESULT CQThunderLine::query_extra_interface(REFIID riid, void** ppv)
{
    *ppv = nullptr;
    // The pointer handed out is the pen's own. load_stream and read_json replace the pen, so a
    // pointer fetched before them goes on editing the old one.
    if (riid == IID_IQLine2 && line_) return line_->QueryInterface(riid, ppv);
    return E_NOINTERFACE;
}

bool CQThunderLine::time_scale(ComPtr<IUnknown>& doc, ComPtr<IQTimeScale>& scale, LONG& show) const
{
    doc = GetDocumentFromLayer(layer_.get());
    ComPtr<IPlanwork> plan;
    if (!doc || FAILED(doc->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan) return false;
    // show stays 1 unless the document answers otherwise. Callers pass this one value on to GetID,
    // GetTime and GetTimeCount, so that dates and columns are converted on the same footing.
    show = 1;
    plan->get_IsShowHoliday(&show);
    return SUCCEEDED(doc->QueryInterface(IID_IQTimeScale, scale.put_void())) && scale;
}

void CQThunderLine::set_actual_line(LONG on) const
{
    ComPtr<IProjLayer> layer;
    if (layer_ && SUCCEEDED(layer_->QueryInterface(IID_IProjLayer, layer.put_void())) && layer)
        layer->put_IsActualLine(on);
}

// ---- plain members ----

HRESULT CQThunderLine::get_IsShowHandle(LONG* pVal)
{
    return answer(v_.is_show_handle, pVal);
}
HRESULT CQThunderLine::put_IsShowHandle(LONG newVal)
{
    v_.is_show_handle = newVal;
    return S_OK;
}

HRESULT CQThunderLine::get_Today(DATE* pVal)
{
    if (!pVal) return E_POINTER;
    // A line without a date stands at the start of the time scale.
    if (v_.today == 0.0 && layer_) {
        // The start date found here is stored in v_.today, so this getter changes the line: it has
        // a date from then on. today_id is left alone.
        ComPtr<IUnknown> doc;
        ComPtr<IQTimeScale> scale;
        LONG show = 1;
        DATE start = 0;
        if (time_scale(doc, scale, show) && SUCCEEDED(scale->get_StartDate(&start))) v_.today = start;
    }
    *pVal = v_.today;
    return S_OK;
}

HRESULT CQThunderLine::put_Today(DATE newVal)
{
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    LONG show = 1;
    if (!time_scale(doc, scale, show)) return E_FAIL;
    DATE start = 0, end = 0;
    scale->get_StartDate(&start);
    scale->get_EndTime(&end);
    // OLE dates below zero are not ordered by their plain value: -1.75 is six in the evening and
    // -1.25 six in the morning of the same day. The limits are therefore compared as
    // ContinuousDays values, with both ends allowed.
    const double day = ContinuousDays(newVal);
    if (day < ContinuousDays(start) || day > ContinuousDays(end)) return E_INVALIDARG;
    dirty_ = true;
    v_.today = newVal;
    return scale->GetID(v_.today, show, &v_.today_id);
}

HRESULT CQThunderLine::get_Layer(IUnknown** pVal)
{
    return answer_unknown(layer_, pVal);
}

HRESULT CQThunderLine::put_Layer(IUnknown* newVal)
{
    // The old layer is let go before the new one is tested, so null detaches the line, and an
    // object without IProjLayer leaves it with no layer.
    layer_ = nullptr;
    if (!newVal) return S_OK;
    ComPtr<IProjLayer> layer;
    if (FAILED(newVal->QueryInterface(IID_IProjLayer, layer.put_void())) || !layer) return E_NOINTERFACE;
    layer->QueryInterface(IID_IUnknown, layer_.put_void());
    // The new layer may bring another time scale, so column and date are matched to it at once.
    RecalcDays();
    return S_OK;
}

HRESULT CQThunderLine::get_Document(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = GetDocumentFromLayer(layer_.get()).detach();
    return S_OK;
}

HRESULT CQThunderLine::put_Document(IUnknown*)
{
    return S_OK;
}

HRESULT CQThunderLine::get_ID(LONG* pVal)
{
    return answer(v_.today_id, pVal);
}

HRESULT CQThunderLine::put_ID(LONG newVal)
{
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    LONG show = 1;
    if (!time_scale(doc, scale, show)) return E_FAIL;
    LONG count = 0;
    scale->GetTimeCount(show, &count);
    // Both ends are allowed: with a count of 10, the values 0 to 10 pass, while -1 and 11 are
    // refused before anything changes.
    if (newVal < 0 || newVal > count) return E_INVALIDARG;
    dirty_ = true;
    v_.today_id = newVal;
    // Only the column is set above. For a date on the scale, RecalcDays finds that its column
    // differs from today_id and moves the date over; put_Today works the other way round.
    return RecalcDays();
}

HRESULT CQThunderLine::get_LineColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return line_ ? line_->get_Color(pVal) : S_OK;
}
HRESULT CQThunderLine::put_LineColor(OLE_COLOR newVal)
{
    return line_ ? line_->put_Color(newVal) : S_OK;
}
HRESULT CQThunderLine::get_LineStyle(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    return line_ ? line_->get_Style(pVal) : S_OK;
}
HRESULT CQThunderLine::put_LineStyle(SHORT newVal)
{
    return line_ ? line_->put_Style(newVal) : S_OK;
}

HRESULT CQThunderLine::SetFormatID(SHORT nRevision)
{
    if (nRevision < 0 || nRevision > kNewestRevision) return E_INVALIDARG;
    // Chooses the record that save_stream writes: 0 and 1 end after the date, 2 adds the pen's own
    // record.
    v_.revision = nRevision;
    return S_OK;
}

// ---- Today and its column ----

HRESULT CQThunderLine::RecalcDays()
{
    if (!layer_) return S_OK;
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    LONG show = 1;
    if (!time_scale(doc, scale, show)) return S_FALSE;
    // id is the column of the present date, today_id the column wanted. Without a date GetID is
    // not asked, and the -1 leads to column 0 below.
    LONG id = -1;
    if (v_.today != 0.0) scale->GetID(v_.today, show, &id);
    LONG units = 0;
    scale->get_Units(&units);
    // A date off the scale is brought to an end of it, and the layer's actual line is switched
    // off. With 100 units, a date in column 130 gives today_id 100.
    if (id < 0) {
        set_actual_line(0);
        v_.today_id = 0;
    } else if (id > units) {
        set_actual_line(0);
        v_.today_id = units;
    }
    // The column decides: Today moves onto it.
    if (id != v_.today_id) {
        // A date in column 3 with today_id 5 moves to the time of column 5. When the two agree the
        // date is not touched, so a time of day inside the column survives.
        DATE moved = 0;
        scale->GetTime(v_.today_id, show, &moved);
        v_.today = moved;
        dirty_ = true;
    }
    return S_OK;
}

HRESULT CQThunderLine::OnUpdatePositionFromTime()
{
    // Here the date is the fixed side, unlike in RecalcDays: v_.today is not written, only its
    // column is looked up again.
    ComPtr<IUnknown> doc;
    ComPtr<IQTimeScale> scale;
    LONG show = 1;
    if (!time_scale(doc, scale, show)) return S_FALSE;
    if (v_.today == 0.0) {
        v_.today_id = 0;
        set_actual_line(0);
        return S_OK;
    }
    LONG id = -1;
    scale->GetID(v_.today, show, &id);
    LONG columns = 0;
    ComPtr<IQSheetDC> sheet;
    const bool sheet_known = SUCCEEDED(doc->QueryInterface(IID_IQSheetDC, sheet.put_void())) && sheet &&
                             SUCCEEDED(sheet->get_Columns(0, &columns));
    // With 100 columns the last valid one is 99; if the document cannot give its column count,
    // only a negative column is rejected. A rejected column is stored as 0 while the date is kept,
    // so a later call can find its place again once the scale covers it.
    if (id < 0 || (sheet_known && id >= columns)) {
        id = 0;
        set_actual_line(0);
    }
    v_.today_id = id;
    return S_OK;
}

// ---- the activities passed ----

HRESULT CQThunderLine::InsertAct(IUnknown* pAct)
{
    ComPtr<IProjAct> act;
    if (!pAct || FAILED(pAct->QueryInterface(IID_IProjAct, act.put_void())) || !act) return E_NOINTERFACE;
    LONG y = 0;
    const bool anchored = anchor_y(pAct, y);
    // Before the first activity that stands lower; activities at the same height keep their
    // order. The heights never decrease along the list, and the first one above y is always an
    // anchored activity's own.
    const auto at = std::upper_bound(acts_.begin(), acts_.end(), y,
                                     [](LONG value, const PassedAct& member) { return value < member.y; });
    LONG kept = y;
    // An activity without an anchor is placed by y, which starts at 0, and then borrows the height
    // of the one before it. With heights -5 and 10 and y still 0, it lands between them and keeps
    // -5, so an activity inserted later at -3 goes behind it. At the front it takes the smallest
    // LONG, so later ones go behind it too.
    if (!anchored) kept = at == acts_.begin() ? std::numeric_limits<LONG>::min() : std::prev(at)->y;
    acts_.insert(at, PassedAct{pAct, kept});
    return S_OK;
}

std::vector<IUnknown*> CQThunderLine::acts() const
{
    std::vector<IUnknown*> out;
    out.reserve(acts_.size());
    for (const PassedAct& member : acts_)
        out.push_back(member.act);
    return out;
}

HRESULT CQThunderLine::ClearAct()
{
    acts_.clear();
    // A position kept from the old list would start the enumeration of the refilled one somewhere
    // in its middle.
    pos_ = 0;
    return S_OK;
}

HRESULT CQThunderLine::Reschedule()
{
    // Date and column are passed on as they stand; nothing is recalculated here, so they should
    // agree before the call.
    for (const PassedAct& member : acts_) {
        ComPtr<IProjAct> act;
        if (member.act && SUCCEEDED(member.act->QueryInterface(IID_IProjAct, act.put_void())) && act)
            act->Reschedule(v_.today, v_.today_id);
    }
    dirty_ = true;
    return S_OK;
}

HRESULT CQThunderLine::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched)
{
    // The end of the list answers S_FALSE and a count of 0 before the pointers are checked. A call
    // for several items must pass pCeltFetched, since the count can fall short: with two left, a
    // call for three gives two and S_FALSE.
    if (pos_ >= acts_.size()) {
        if (pCeltFetched) *pCeltFetched = 0;
        return S_FALSE;
    }
    if (!rgVar || (celt != 1 && !pCeltFetched)) return E_POINTER;
    ULONG given = 0;
    while (given < celt && pos_ < acts_.size())
        rgVar[given++].punkVal = acts_[pos_++].act;  // lent: no type tag and no reference
    if (pCeltFetched) *pCeltFetched = given;
    return given == celt ? S_OK : S_FALSE;
}

HRESULT CQThunderLine::Skip(ULONG celt)
{
    // pos_ can lie beyond a shorter list put in by take_passed, which does not reset it; the min
    // keeps the unsigned subtraction from wrapping round. With five activities and pos_ at 3,
    // skipping 2 gives S_OK and skipping 3 gives S_FALSE, both ending at 5.
    if (acts_.size() - std::min(pos_, acts_.size()) < celt) {
        pos_ = acts_.size();
        return S_FALSE;
    }
    pos_ += celt;
    return S_OK;
}

HRESULT CQThunderLine::Reset()
{
    pos_ = 0;
    return S_OK;
}

HRESULT CQThunderLine::Clone(IEnumVARIANT** ppEnum)
{
    if (!ppEnum) return E_POINTER;
    *ppEnum = nullptr;
    ComPtr<IUnknown> copy;
    const HRESULT hr = clone_object(controlling_unknown(), copy.put());
    if (FAILED(hr)) return hr;
    return copy->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(ppEnum));
}

void CQThunderLine::clone_hook(IUnknown* copy)
{
    ComPtr<IQThunderLine> line;
    // Going through put_Layer makes the copy hold its own reference to the layer and run
    // RecalcDays. The list of activities is not handed over here.
    if (layer_ && SUCCEEDED(copy->QueryInterface(IID_IQThunderLine, line.put_void())) && line)
        line->put_Layer(layer_.get());
}

// ---- the record ----

HRESULT CQThunderLine::save_stream(IStream* pStm, BOOL fClearDirty)
{
    // The older form of the pen leads the record, so that older programs read the line.
    ComPtr<IUnknown> older;
    if (line_) {
        line_->put_IsExType(1);
        if (HRESULT hr = line_->ConvertTo1(older.put()); FAILED(hr)) return hr;
    } else if (old_line_) {
        old_line_->QueryInterface(IID_IUnknown, older.put_void());
    }
    HRESULT hr = save_attribute(pStm, older.get(), FALSE);
    // Revision 2 with handles shown gives (2 << 12) | 1 = 0x2001.
    const auto flags = static_cast<std::uint16_t>((static_cast<std::uint16_t>(v_.revision) << kRevisionShift) |
                                                  (v_.is_show_handle ? kShowHandleBit : 0));
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, flags);
    if (SUCCEEDED(hr)) hr = common::write_i16(pStm, static_cast<std::int16_t>(v_.today_id));
    if (SUCCEEDED(hr)) hr = common::write_f64(pStm, v_.today);
    // With this part the record takes 6 + 2 + 2 + 8 + 6 = 24 bytes; revisions 0 and 1 stop at 18.
    if (SUCCEEDED(hr) && v_.revision >= 2) hr = save_attribute(pStm, line_.get(), fClearDirty);
    if (FAILED(hr)) return hr;
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

HRESULT CQThunderLine::load_stream(IStream* pStm)
{
    auto older = make_attribute<IQLine>(CLSID_QLine);
    auto pen = make_attribute<IQLine2>(CLSID_QLine2);
    if (!older || !pen) return E_OUTOFMEMORY;
    HRESULT hr = load_attribute(pStm, older.get());
    std::uint16_t flags = 0;
    std::int16_t id = 0;
    double today = 0;
    if (SUCCEEDED(hr)) hr = common::read_u16(pStm, flags);
    if (SUCCEEDED(hr)) hr = common::read_i16(pStm, id);
    if (SUCCEEDED(hr)) hr = common::read_f64(pStm, today);
    if (FAILED(hr)) return hr;
    // 0x2001 gives 2 again. 0x3000 gives 3, which is refused before any member of the line has
    // changed.
    const int revision = flags >> kRevisionShift;
    if (revision > kNewestRevision) return RefuseNewerRecord();
    if (revision >= 2) {
        if (FAILED(hr = load_attribute(pStm, pen.get()))) return hr;
    } else {
        pen->put_IsExType(1);
        if (FAILED(hr = pen->ConvertFrom1(older.get()))) return hr;
    }

    ThunderValues v;
    // v starts from the defaults and the record's revision is not copied into it, so a line read
    // from an older record is saved as revision 2 unless SetFormatID chooses otherwise.
    v.is_show_handle = (flags & kShowHandleBit) ? 1 : 0;
    v.today_id = id;
    v.today = today;
    if (id < 0) {
        // A line that was not shown: no column, no handles, no date.
        v.today_id = -1;
        v.is_show_handle = 0;
        v.today = 0.0;
    }
    v_ = v;
    old_line_ = older;
    line_ = pen;
    return InitNew();
}

void CQThunderLine::on_init_new()
{
    common::InitNewPart(line_.get());
}

bool CQThunderLine::parts_dirty()
{
    // The pen can be edited through the interface that query_extra_interface hands out, and
    // put_LineColor and put_LineStyle do not set dirty_ either, so the pen itself has to be asked.
    return common::PartIsDirty(line_.get());
}

// ---- JSON ----

Json CQThunderLine::json_value() const
{
    Json j = Json::object();
    j["id"] = v_.today_id;
    j["is_handle"] = v_.is_show_handle != 0;
    if (line_) j["line"] = common::JsonFromSubObject(line_.get());
    j["today"] = common::DateToJson(v_.today);
    return j;
}

bool CQThunderLine::read_json(Json& j)
{
    if (!j.is_object()) return false;
    // Starting from the present values keeps the revision, which the JSON does not carry. A
    // missing "id" counts as -1 and gives a line without date or handles.
    ThunderValues v = v_;
    v.today_id = common::JsonGetInt(j, "id", -1);
    if (v.today_id < 0) {
        v.is_show_handle = 0;
        v.today = 0.0;
    } else {
        v.is_show_handle = common::JsonGetBool(j, "is_handle", false) ? 1 : 0;
        // A line that is shown needs its date.
        const Json today = common::JsonGetValue(j, "today");
        if (!today.is_object()) return false;
        v.today = common::JsonToDate(today);
    }
    // The pen is read into a copy as well.
    ComPtr<IQLine2> pen = copy_of_pen(line_.get());
    if (!pen) return false;
    const auto member = j.find("line");
    if (member != j.end()) {
        if (!common::SetObjectJson(pen.get(), *member)) return false;
    } else {
        // The copy still looks like the old pen, so it is set back to the defaults; otherwise the
        // result would depend on what the line was before.
        pen->SetProperty(kPenStyle, kPenWidth, kPenColor);
    }
    v_ = v;
    line_ = pen;
    return SUCCEEDED(InitNew());
}

// ---- the property dialog ----

HRESULT CQThunderLine::ShowProperty(HWND hWndOwner)
{
    const ComPtr<IUnknown> doc = GetDocumentFromLayer(layer_.get());
    ComPtr<IQCmdProc> undo;
    if (doc) doc->QueryInterface(IID_IQCmdProc, undo.put_void());
    ComPtr<IPlanwork> plan;
    if (doc) doc->QueryInterface(IID_IPlanwork, plan.put_void());

    // The dialog is one undo step; Cancel puts the whole document back as it was.
    if (undo) undo->SetSemapho(1);
    // The backup has to be taken before the frame opens, because a page can write to the line
    // while it is open: CThunderProp calls put_ID as soon as a date is picked.
    const Json backup = common::GetJsonBackup(doc.get());
    if (line_) line_->put_IsExType(1);

    std::u16string aliases;
    try {
        Json list;
        common::MakeKeyAliasArray(u"LineColor", strings::kProgressLine, list);
        aliases = common::Utf8ToU16(list.dump());
    } catch (const std::exception&) {
        aliases.clear();
    }
    IUnknown* objects[] = {controlling_unknown()};
    const CLSID pages[] = {CLSID_ThunderProp, CLSID_QLine2Prop, common::kStockPageLibraryClass};
    const std::u16string caption(strings::kProgressLine);
    const HRESULT hr =
        common::ShowStockPropertyFrame(hWndOwner ? hWndOwner : GetActiveWindow(), caption.c_str(), objects, 1, pages, 3,
                                       doc.get(), aliases.empty() ? nullptr : aliases.c_str());
    // S_FALSE is the Cancel case. The undo step is revoked first, then the backup is put back, and
    // the listeners are told last, so that they see the restored document. Without an undo service
    // the backup alone does the work.
    if (hr == S_FALSE) {
        if (undo) {
            undo->Revoke();
            undo->Commit();
        }
        if (!backup.is_null()) common::SetJsonBackup(doc.get(), backup);
        if (plan) plan->RequestNotify(nullptr, kProgressLineRestored);
        return S_FALSE;
    }
    if (undo) {
        undo->SetSemapho(0);
        undo->Commit();
    }
    if (plan) plan->RequestNotify(nullptr, kEverythingChanged);
    return hr;
}

HRESULT CQThunderLine::disp_ShowProperty(LONGLONG hWndOwner)
{
    // Dispatch callers pass the window as a 64-bit number; LONG_PTR brings it to the width of a
    // handle on the platform built for.
    return ShowProperty(reinterpret_cast<HWND>(static_cast<LONG_PTR>(hWndOwner)));
}

}  // namespace schedra
