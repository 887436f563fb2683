/*
 * Keeps an ordered list of named node pairs for one document and offers it through dispatch
 * members, a binary record and JSON. New entries pass through append, which takes an outline
 * reference on each node; deleting or clearing hands them to FreeOutlineRef to give those
 * references back. Both load paths build a separate list and then put it in place through take, so
 * the old entries stay until reading has ended. Nodes are resolved through the stored document,
 * which must therefore be set before loading.
 */
#include "proj_outlines.h"

#include <common/record_forms.h>
#include <common/stream_io.h>
#include <common/text_convert.h>

#include <penline/ids.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/iplanwork.h>

#include "member_access.h"

namespace schedra {

using common::Json;
using platform::ComPtr;

namespace {

constexpr std::uint32_t kVersion = 1;

// Both limits are allowed, and a refused value leaves the field as it was. With limits 1 and 150,
// 150 is stored, while 151 returns E_INVALIDARG and keeps the old value.
HRESULT in_range(SHORT value, SHORT low, SHORT high, SHORT& field)
{
    if (value < low || value > high) return E_INVALIDARG;
    field = value;
    return S_OK;
}

HRESULT answer_short(SHORT value, SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = value;
    return S_OK;
}

}  // namespace

std::span<const platform::DispMember> CProjOutlines::dispatch_table(const IProjOutlines*)
{
    using C = CProjOutlines;
    using namespace platform;
    static const DispMember table[] = {
        disp_method<&C::NotifyChanged>(1, u"NotifyChanged"),
        disp_method<&C::Init>(2, u"Init"),
        disp_property<&C::get_Document, &C::put_Document>(3, u"Document", VT_UNKNOWN),
        disp_method<&C::RemoveAll>(4, u"RemoveAll"),
        disp_method<&C::Add>(5, u"Add"),
        disp_method<&C::DeleteByName>(6, u"DeleteByName"),
        disp_method<&C::DeleteByIndex>(7, u"DeleteByIndex"),
        disp_property<&C::get_BarHeight1, &C::put_BarHeight1>(8, u"BarHeight1", VT_I2),
        disp_property<&C::get_BarHeight2, &C::put_BarHeight2>(9, u"BarHeight2", VT_I2),
        disp_property<&C::get_BarLeft, &C::put_BarLeft>(10, u"BarLeft", VT_I2),
        disp_property<&C::get_BarRight, &C::put_BarRight>(11, u"BarRight", VT_I2),
        disp_property<&C::get_DrawAttribute, &C::put_DrawAttribute>(12, u"DrawAttribute", VT_UNKNOWN),
        disp_property<&C::get_LineColor, &C::put_LineColor>(13, u"LineColor", VT_UI4, disp_color),
        disp_property<&C::get_BarFore, &C::put_BarFore>(14, u"BarFore", VT_UI4, disp_color),
        disp_property<&C::get_BarBack, &C::put_BarBack>(15, u"BarBack", VT_UI4, disp_color),
        disp_property<&C::get_BarShadow, &C::put_BarShadow>(16, u"BarShadow", VT_UI4, disp_color),
        disp_property<&C::get_DateFormat, &C::put_DateFormat>(17, u"DateFormat", VT_I2),
        disp_property<&C::get_TextStyle, &C::put_TextStyle>(18, u"TextStyle", VT_I2),
        disp_property_get<&C::get_Count>(19, u"Count", VT_I2),
        disp_property<&C::get_ItemName, &C::put_ItemName>(20, u"ItemName", VT_BSTR),
        disp_property<&C::get_ItemStart, &C::put_ItemStart>(21, u"ItemStart", VT_UNKNOWN),
        disp_property<&C::get_ItemEnd, &C::put_ItemEnd>(22, u"ItemEnd", VT_UNKNOWN),
    };
    return table;
}

std::span<const CLSID> CProjOutlines::property_pages()
{
    static const CLSID pages[] = {CLSID_StockColorPage};
    return pages;
}

const CLSID* CProjOutlines::page_of_property(DISPID id)
{
    // These are the ids of the four colour rows in dispatch_table, LineColor at 13 through
    // BarShadow at 16. DrawAttribute at 12 and DateFormat at 17 get null, so moving a colour row
    // means changing this range too.
    return id >= 13 && id <= 16 ? &CLSID_StockColorPage : nullptr;
}

HRESULT CProjOutlines::final_construct()
{
    dirty_ = true;
    return S_OK;
}

void CProjOutlines::final_release()
{
    clear_entries();
}

// ---- the entries ----

void CProjOutlines::append(OutlineRef&& entry)
{
    // References are taken here, not when an entry is built, so an entry dropped during a failed
    // read owes none. The loop must run before the move below, which empties the pointers it
    // reads.
    for (IProjNode* node : {entry.start.get(), entry.end.get()})
        if (node) node->AddOutlineRef();
    entries_.push_back(std::move(entry));
}

void CProjOutlines::clear_entries()
{
    // The member list is emptied before any reference is given back, so code reached from
    // FreeOutlineRef would find an empty list, not one that is half freed.
    std::vector<OutlineRef> old;
    old.swap(entries_);
    for (OutlineRef& entry : old)
        FreeOutlineRef(entry);
}

void CProjOutlines::take(std::vector<OutlineRef>&& entries)
{
    clear_entries();
    for (OutlineRef& entry : entries)
        append(std::move(entry));
}

// Indexes start at 0: with three entries, 2 gives the last and 3 gives null. The pointer goes into
// the vector, so it must not be kept across an add or a delete.
OutlineRef* CProjOutlines::entry_at(SHORT n)
{
    if (n < 0 || static_cast<std::size_t>(n) >= entries_.size()) return nullptr;
    return &entries_[static_cast<std::size_t>(n)];
}

HRESULT CProjOutlines::Init(SHORT nMode)
{
    if (nMode == 1) clear_entries();
    return S_OK;
}

HRESULT CProjOutlines::RemoveAll(LONG)
{
    clear_entries();
    return S_OK;
}

// Both ends must resolve to nodes before anything changes, so a refused call leaves the list and
// the view alone. An id is not a unique key: after ids 0, 1 and 2 lose the first entry, the next
// Add gives 2 again.
HRESULT CProjOutlines::Add(IUnknown* pStart, IUnknown* pEnd, BSTR bstrName)
{
    OutlineRef entry;
    entry.start = node_of(pStart);
    entry.end = node_of(pEnd);
    if (!entry.start || !entry.end) return E_INVALIDARG;
    // Ids are positions when the entry is added; they are not renumbered later.
    entry.id = static_cast<SHORT>(entries_.size());
    entry.name = text_of(bstrName);
    append(std::move(entry));
    if (auto plan = document_ ? document_.query<IPlanwork>() : ComPtr<IPlanwork>()) plan->put_ViewMode(2);
    return S_OK;
}

// Only the first entry with an equal name goes; later ones with the same name stay. No match
// returns S_FALSE.
HRESULT CProjOutlines::DeleteByName(BSTR bstrName)
{
    const std::u16string_view name = platform::bstr_view(bstrName);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->name != name) continue;
        // The entry is erased before its references are given back, so the list is whole again
        // when the nodes are called. The iterator is invalid after the erase, hence the return
        // without another step.
        OutlineRef gone = std::move(*it);
        entries_.erase(it);
        FreeOutlineRef(gone);
        return S_OK;
    }
    return S_FALSE;
}

// An index out of range counts as success with nothing deleted, unlike the item getters, which
// return E_INVALIDARG.
HRESULT CProjOutlines::DeleteByIndex(SHORT n)
{
    if (!entry_at(n)) return S_OK;
    OutlineRef gone = std::move(entries_[static_cast<std::size_t>(n)]);
    entries_.erase(entries_.begin() + n);
    FreeOutlineRef(gone);
    return S_OK;
}

HRESULT CProjOutlines::get_Count(SHORT* pVal)
{
    return answer_short(static_cast<SHORT>(entries_.size()), pVal);
}

HRESULT CProjOutlines::get_ItemName(SHORT n, BSTR* pVal)
{
    const OutlineRef* entry = entry_at(n);
    if (!entry || !pVal) return E_INVALIDARG;
    return answer_text(entry->name, pVal);
}
HRESULT CProjOutlines::put_ItemName(SHORT n, BSTR newVal)
{
    OutlineRef* entry = entry_at(n);
    if (!entry) return E_INVALIDARG;
    entry->name = text_of(newVal);
    return S_OK;
}

HRESULT CProjOutlines::get_ItemStart(SHORT n, IUnknown** pVal)
{
    const OutlineRef* entry = entry_at(n);
    if (!entry || !pVal) return E_INVALIDARG;
    answer_unknown(entry->start, pVal);
    return *pVal ? S_OK : S_FALSE;
}
HRESULT CProjOutlines::get_ItemEnd(SHORT n, IUnknown** pVal)
{
    const OutlineRef* entry = entry_at(n);
    if (!entry || !pVal) return E_INVALIDARG;
    answer_unknown(entry->end, pVal);
    return *pVal ? S_OK : S_FALSE;
}
// The ends of an entry are fixed once it is added, which keeps the outline references matched to
// the nodes they were taken on.
HRESULT CProjOutlines::put_ItemStart(SHORT, IUnknown*)
{
    return E_NOTIMPL;
}
HRESULT CProjOutlines::put_ItemEnd(SHORT, IUnknown*)
{
    return E_NOTIMPL;
}

// ---- document ----

HRESULT CProjOutlines::NotifyChanged()
{
    auto plan = document_ ? document_.query<IPlanwork>() : ComPtr<IPlanwork>();
    return plan ? plan->NotifyChanged() : S_FALSE;
}

HRESULT CProjOutlines::get_Document(IUnknown** pVal)
{
    if (!pVal) return E_INVALIDARG;
    answer_unknown(document_, pVal);
    return *pVal ? S_OK : S_FALSE;
}

HRESULT CProjOutlines::put_Document(IUnknown* newVal)
{
    // The old document is let go before the new one is checked, so a null or unsuitable object
    // leaves the list with no document.
    document_ = nullptr;
    if (!newVal) return S_FALSE;
    ComPtr<IPlanwork> plan;
    if (FAILED(newVal->QueryInterface(IID_IPlanwork, plan.put_void())) || !plan) return E_NOINTERFACE;
    // The object's IUnknown is kept instead of the plan interface: under COM rules it identifies
    // the object, and the other methods query it for what they need.
    plan->QueryInterface(IID_IUnknown, document_.put_void());
    return S_OK;
}

// ---- bar attributes ----

HRESULT CProjOutlines::get_BarHeight1(SHORT* pVal)
{
    return answer_short(bar_height1_, pVal);
}
HRESULT CProjOutlines::put_BarHeight1(SHORT newVal)
{
    return in_range(newVal, 1, 150, bar_height1_);
}
HRESULT CProjOutlines::get_BarHeight2(SHORT* pVal)
{
    return answer_short(bar_height2_, pVal);
}
HRESULT CProjOutlines::put_BarHeight2(SHORT newVal)
{
    return in_range(newVal, 1, 150, bar_height2_);
}
HRESULT CProjOutlines::get_BarLeft(SHORT* pVal)
{
    return answer_short(bar_left_, pVal);
}
HRESULT CProjOutlines::put_BarLeft(SHORT newVal)
{
    return in_range(newVal, 0, 3, bar_left_);
}
HRESULT CProjOutlines::get_BarRight(SHORT* pVal)
{
    return answer_short(bar_right_, pVal);
}
HRESULT CProjOutlines::put_BarRight(SHORT newVal)
{
    return in_range(newVal, 0, 3, bar_right_);
}

// An own box is preferred, then the document's default. When neither exists the call still returns
// S_OK with a null pointer, so callers must check it.
HRESULT CProjOutlines::get_DrawAttribute(SHORT n, IUnknown** pVal)
{
    if (!pVal || (n != 0 && n != 1)) return E_INVALIDARG;
    *pVal = nullptr;
    if (boxes_[n]) return boxes_[n]->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(pVal));
    // The document's default bar boxes; the attribute set lends its entry.
    ComPtr<IVeltaDrawAttr> attrs;
    if (document_ && SUCCEEDED(document_->QueryInterface(IID_IVeltaDrawAttr, attrs.put_void())) && attrs) {
        IUnknown* lent = nullptr;
        if (SUCCEEDED(attrs->get_QRects(n == 0 ? 0 : 4, &lent)) && lent) {
            // A lent pointer carries no reference for the caller, who will release what is
            // returned; without this AddRef that release would take away a reference held
            // elsewhere.
            lent->AddRef();
            *pVal = lent;
        }
    }
    return S_OK;
}

HRESULT CProjOutlines::put_DrawAttribute(SHORT n, IUnknown* newVal)
{
    if (n != 0 && n != 1) return E_INVALIDARG;
    // Cleared first, so null or an object that is not a box returns the bar to the document's
    // default, and the call still reports S_OK.
    boxes_[n] = nullptr;
    ComPtr<IQRect2> box;
    if (!newVal || FAILED(newVal->QueryInterface(IID_IQRect2, box.put_void())) || !box) return S_OK;
    ComPtr<IUnknown> copy;
    ComPtr<IQRect2> own;
    // The box is stored as a clone, so later changes to the caller's object do not reach the bar,
    // and the colour setters do not change the caller's object.
    if (FAILED(box->Clone(copy.put())) || !copy || FAILED(copy->QueryInterface(IID_IQRect2, own.put_void())) || !own)
        return S_OK;
    own->UpdateCache();
    boxes_[n] = own;
    return S_OK;
}

// The four colour getters share this path, each passing its own IQRect2 getter. Only a box stored
// by put_DrawAttribute(0) is read, never the document's default; without one the result is E_FAIL
// and colour 0.
HRESULT CProjOutlines::box_color(OLE_COLOR* pVal, HRESULT (IQRect2::*get)(OLE_COLOR*))
{
    if (!pVal) return E_INVALIDARG;
    *pVal = 0;
    if (!boxes_[0]) return E_FAIL;
    return (boxes_[0].get()->*get)(pVal);
}

HRESULT CProjOutlines::set_box_color(HRESULT (IQRect2::*put)(OLE_COLOR), OLE_COLOR value)
{
    // With no own box there is nowhere to keep the colour: it is dropped and S_FALSE, a success
    // code, is returned.
    if (!boxes_[0]) return S_FALSE;
    return (boxes_[0].get()->*put)(value);
}

HRESULT CProjOutlines::get_LineColor(OLE_COLOR* pVal)
{
    return box_color(pVal, &IQRect2::get_LineColor);
}
HRESULT CProjOutlines::put_LineColor(OLE_COLOR newVal)
{
    return set_box_color(&IQRect2::put_LineColor, newVal);
}
HRESULT CProjOutlines::get_BarFore(OLE_COLOR* pVal)
{
    return box_color(pVal, &IQRect2::get_ForeColor);
}
HRESULT CProjOutlines::put_BarFore(OLE_COLOR newVal)
{
    return set_box_color(&IQRect2::put_ForeColor, newVal);
}
HRESULT CProjOutlines::get_BarBack(OLE_COLOR* pVal)
{
    return box_color(pVal, &IQRect2::get_BackColor);
}
HRESULT CProjOutlines::put_BarBack(OLE_COLOR newVal)
{
    return set_box_color(&IQRect2::put_BackColor, newVal);
}
HRESULT CProjOutlines::get_BarShadow(OLE_COLOR* pVal)
{
    return box_color(pVal, &IQRect2::get_ShadowColor);
}
HRESULT CProjOutlines::put_BarShadow(OLE_COLOR newVal)
{
    return set_box_color(&IQRect2::put_ShadowColor, newVal);
}

HRESULT CProjOutlines::get_DateFormat(SHORT* pVal)
{
    return answer_short(date_format_, pVal);
}
HRESULT CProjOutlines::put_DateFormat(SHORT newVal)
{
    const HRESULT hr = in_range(newVal, 0, 7, date_format_);
    // A refused value changes neither the format nor the dirty flag: 8 fails the 0 to 7 check and
    // leaves both as they were.
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}
HRESULT CProjOutlines::get_TextStyle(SHORT* pVal)
{
    return answer_short(text_style_, pVal);
}
HRESULT CProjOutlines::put_TextStyle(SHORT newVal)
{
    const HRESULT hr = in_range(newVal, 0, 3, text_style_);
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}

// ---- record ----

// Every write is checked: a list that could not be written whole is reported.
HRESULT CProjOutlines::save_stream(IStream* pStm, BOOL fClearDirty)
{
    // Each write runs only when the one before succeeded, so hr ends as the first failure.
    // load_stream reads the same fields in the same order, so the two must change together.
    HRESULT hr = common::write_u32(pStm, kVersion);
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, static_cast<std::uint16_t>(date_format_));
    if (SUCCEEDED(hr)) hr = common::write_u16(pStm, static_cast<std::uint16_t>(text_style_));
    if (SUCCEEDED(hr)) hr = common::write_u32(pStm, static_cast<std::uint32_t>(entries_.size()));
    for (const OutlineRef& entry : entries_) {
        if (FAILED(hr)) break;
        hr = common::write_i16(pStm, entry.id);
        if (SUCCEEDED(hr)) hr = WriteNodeRef(entry.start.get(), pStm);
        if (SUCCEEDED(hr)) hr = WriteNodeRef(entry.end.get(), pStm);
        if (SUCCEEDED(hr))
            hr = common::WriteCountedString(pStm, entry.name.empty() ? common::CountedText{}
                                                                     : common::CountedText{entry.name});
    }
    if (FAILED(hr)) return hr;
    if (fClearDirty) dirty_ = false;
    return S_OK;
}

// A head that cannot be read fails the load and leaves the list as it was. An entry that cannot
// be read ends the list there: the stream is no longer in step, so what follows is not read.
HRESULT CProjOutlines::load_stream(IStream* pStm)
{
    std::uint32_t version = 0, count = 0;
    std::uint16_t date_format = 0, text_style = 0;
    HRESULT hr = common::read_u32(pStm, version);
    if (SUCCEEDED(hr)) hr = common::read_u16(pStm, date_format);
    if (SUCCEEDED(hr)) hr = common::read_u16(pStm, text_style);
    if (SUCCEEDED(hr)) hr = common::read_u32(pStm, count);
    if (FAILED(hr)) return hr;
    // Entries gather here without outline references until take. Nothing is reserved from count,
    // so an oversized count only leads to the first read that fails.
    std::vector<OutlineRef> read;
    for (std::uint32_t i = 0; i < count; ++i) {
        OutlineRef entry;
        std::int16_t id = -1;
        common::CountedText name;
        hr = common::read_i16(pStm, id);
        if (SUCCEEDED(hr)) hr = ReadNodeRef(pStm, document_.get(), &entry.start);
        if (SUCCEEDED(hr)) hr = ReadNodeRef(pStm, document_.get(), &entry.end);
        if (SUCCEEDED(hr)) hr = common::ReadCountedString(pStm, name);
        // The entry being read is dropped and the earlier ones are kept. With a count of 5 and a
        // failure in the third entry, two are loaded and the call still returns S_OK.
        if (FAILED(hr)) break;
        entry.id = id;
        entry.name = name.value_or(u"");
        read.push_back(std::move(entry));
    }
    take(std::move(read));
    date_format_ = static_cast<SHORT>(date_format);
    text_style_ = static_cast<SHORT>(text_style);
    dirty_ = true;
    return S_OK;
}

// ---- JSON ----

Json CProjOutlines::json_value() const
{
    // A null JSON value turns into an array at the first push_back, so an empty list is written as
    // null.
    Json list = nullptr;
    for (const OutlineRef& entry : entries_)
        list.push_back(OutlineRefToJson(entry));
    return Json{{"dateformat", date_format_}, {"textstyle", text_style_}, {"outlines", list}};
}

// Entries that do not read back (a node that names nothing, no document) are dropped.
bool CProjOutlines::read_json(Json& j)
{
    // Missing keys count as 0, and a missing or null outlines value gives an empty list, so
    // reading replaces the old content instead of merging with it.
    const int date_format = common::JsonGetInt(j, "dateformat", 0);
    const int text_style = common::JsonGetInt(j, "textstyle", 0);
    const Json list = common::JsonGetValue(j, "outlines");
    std::vector<OutlineRef> read;
    if (list.is_array()) {
        for (const Json& element : list) {
            OutlineRef entry;
            if (OutlineRefFromJson(entry, element, document_.get())) read.push_back(std::move(entry));
        }
    }
    take(std::move(read));
    date_format_ = static_cast<SHORT>(date_format);
    text_style_ = static_cast<SHORT>(text_style);
    return true;
}

}  // namespace schedra
