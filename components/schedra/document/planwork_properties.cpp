// The document's properties: its parts, its settings, fonts and colours, the print form's
// extension strings, calendar rows and the conversion to an older file format, plus the
// drawing defaults and the few operations that go with them. Setters of state the document
// keeps mark it changed; the colours and the node radius live in the drawing attributes and do
// not.
#include <platform/com/runtime.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/storage.h>
#include <platform/text/compare.h>

#include <calrest/iwmaster.h>
#include <calrest/iymaster.h>
#include <chronoruler/iqtimescale.h>
#include <presetta/iqcalset.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <rostelstore/irosteldocument.h>
#include <schedra/iprintrange.h>
#include <schedra/iprintranges.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/isubitems.h>
#include <spanset/iprojtemplate.h>
#include <sysquote/ids.h>
#include <sysquote/iqsysquote.h>
#include <sysquote/isysquoteitem.h>

#include "by_name.h"
#include "com_clone.h"
#include "planwork.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

// T is deduced from both arguments, so the output pointer and the member must have exactly the
// same type or the call does not compile. The null check comes first, which lets the getters built
// on this pass their pointer through unchecked.
template <typename T> HRESULT copy_out(T* out, T value)
{
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// Item field 0 of a field set, or null.
ComPtr<IRostelField> first_field(IRostelFieldSet* set)
{
    ComPtr<IRostelField> field;
    IUnknown* item = nullptr;  // lent by the set
    // The lent pointer is not released here. The query below takes a reference of its own, which
    // the returned pointer holds. Null comes back when there is no set, no field 0 or no such
    // face, and the item font and colour properties then fall back to the document's own members.
    if (set && SUCCEEDED(set->get_Item(0, &item)) && item)
        item->QueryInterface(IID_IRostelField, field.put_void());
    return field;
}

// A font copied through IFont Clone, kept by its IFontDisp face; null when the argument is no font.
ComPtr<IFontDisp> font_copy(IUnknown* font)
{
    ComPtr<IFont> face;
    if (!font || FAILED(font->QueryInterface(IID_IFont, face.put_void())) || !face) return {};
    // The copy keeps the document's font apart from the caller's object, so later changes to that
    // object do not reach the document. A failed Clone gives null just as a non-font does, and the
    // setters then keep the font they had.
    ComPtr<IFont> copy;
    if (FAILED(face->Clone(copy.put())) || !copy) return {};
    ComPtr<IFontDisp> disp;
    copy->QueryInterface(IID_IFontDisp, disp.put_void());
    return disp;
}

// The member becomes the value's face I when it has one; otherwise nothing changes.
template <typename I> bool replace_if_answers(IUnknown* value, ComPtr<I>& member)
{
    // The query goes into a local pointer first, so a null value or an object without the face
    // leaves the member untouched. The result tells the caller whether to mark the document
    // changed.
    ComPtr<I> face;
    if (!value || FAILED(value->QueryInterface(uuidof<I>(), face.put_void())) || !face) return false;
    member = face;
    return true;
}

// The caller gets a reference of its own and must release it. A missing font is handed out as null
// with S_OK, not as an error.
HRESULT hand_out_font(const ComPtr<IFontDisp>& font, IFontDisp** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = font.get();
    if (*pVal) (*pVal)->AddRef();
    return S_OK;
}

// The rank of a calendar row kind: finer rows rank higher.
int row_rank(SHORT kind)
{
    // The ranks run from 0 to 6 and index the mode table in derive_display_mode_from_rows, so a
    // further rank needs an entry there. Kinds not listed here rank 0.
    switch (kind) {
    case 2:
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
        return 3;
    case 7:
    case 11:
        return 4;
    case 12:
        return 5;
    case 13:
        return 6;
    default:
        return 0;
    }
}

// A null string is swapped for a literal so that the comparison gets a valid pointer. Length -1
// compares up to the terminating null, and with no flags set the match is case-sensitive under the
// user's locale. A failed comparison returns 0, which counts as not equal.
bool same_text(BSTR a, BSTR b)
{
    return CompareString(LOCALE_USER_DEFAULT, 0, a ? a : u"", -1, b ? b : u"", -1) == CSTR_EQUAL;
}

}  // namespace

// ---- parts ----

HRESULT CPlanwork::get_SubItems(IUnknown** pVal)
{
    return HandOutUnknown(sub_items_, pVal);
}
HRESULT CPlanwork::put_SubItems(IUnknown* newVal)
{
    sub_items_ = nullptr;
    // Null is a valid argument that leaves the document without sub-items.
    if (!newVal) return S_OK;
    ComPtr<ISubItems> subs;
    if (FAILED(newVal->QueryInterface(IID_ISubItems, subs.put_void())) || !subs) return E_NOINTERFACE;
    // The object is kept by its IUnknown, so code that needs its methods, such as get_SubMasterID,
    // queries for ISubItems again.
    subs->QueryInterface(IID_IUnknown, sub_items_.put_void());
    dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::get_RefItem(IUnknown** pVal)
{
    return HandOutUnknown(ref_item_, pVal);
}
HRESULT CPlanwork::put_RefItem(IUnknown*)
{
    return E_NOTIMPL;
}
HRESULT CPlanwork::get_Form(IUnknown** pVal)
{
    return HandOutUnknown(form_, pVal);
}

// Swaps the print form and carries the extension strings of the old class object over to the new
// one by name. The order matters: the old strings are taken before the class object is replaced,
// the new objects are bound next, and the texts are written back last.
HRESULT CPlanwork::put_Form(IUnknown* newVal)
{
    // The argument is checked before anything is let go, so that a wrong object leaves the
    // document with its form and class object.
    ComPtr<IUnknown> form;
    // Null passes this check and takes the branch that clears the form; only an object without the
    // form interface is refused.
    if (newVal && (FAILED(newVal->QueryInterface(kIidTablonDocument, form.put_void())) || !form)) return E_NOINTERFACE;
    ComPtr<IQSysquote> old_strings;
    if (form) {
        form_ = form;
        if (auto face = FormFace(form_.get())) face->SetQSysUnknown(self());
        // This must come before the next line replaces the class object. The reference held in
        // old_strings keeps the old string table alive until its texts have been copied at the
        // end.
        if (meta_class_) meta_class_->QueryInterface(IID_IQSysquote, old_strings.put_void());
        meta_class_ = FormMetaClass(form_.get());
        apply_meta_form_fonts();
        dirty_ = true;
    } else {
        // On this path old_strings stays null, so the copying at the end is skipped.
        form_ = nullptr;
    }
    // Runs with and without a form, and before the steps that work on cal_set_ and sysquote_.
    BindFormClassObjects();
    derive_display_mode_from_rows();
    if (old_strings) {
        SHORT count = 0;
        if (SUCCEEDED(old_strings->get_Count(&count))) {
            // The string table counts from 1 up to and including count, as in get_ExtID, while the
            // calendar rows and item fields count from 0.
            for (SHORT i = 1; i <= count; ++i) {
                platform::Bstr name, text;
                if (FAILED(old_strings->FindName(i, name.put()))) continue;
                // An entry without a readable name is skipped, but one whose text cannot be read
                // is still carried over, with a null text.
                old_strings->get_ExtText(i, text.put());
                // A name the current table already has gets its text overwritten; any other name
                // is added as a new entry.
                _SetFormSysquote(name.get(), text.get());
            }
        }
    }
    return S_OK;
}

// Picks the calendar's display mode from its finest row. Rows of kinds 2, 4 and 7 rank 1, 2 and 4;
// the highest rank, 4, gives kModeOfRank[4], which is mode 0.
void CPlanwork::derive_display_mode_from_rows()
{
    SHORT count = 0;
    // Without a calendar set or a readable count the mode stays as it is and nobody is notified.
    if (!cal_set_ || FAILED(cal_set_->get_Count(&count))) return;
    int rank = 0;
    for (SHORT i = 0; i < count; ++i) {
        SHORT kind = 0;
        if (SUCCEEDED(cal_set_->get_ID(i, &kind))) rank = std::max(rank, row_rank(kind));
    }
    // Indexed by rank, coarsest first. The mode numbers fall from 4 to 0 and then go on with 5 and
    // 6, so they cannot be compared to find the finer mode. A calendar with no rows, or with
    // unranked rows only, gets mode 4.
    static constexpr LONG kModeOfRank[] = {4, 3, 2, 1, 0, 5, 6};
    cal_set_->put_DisplayMode(kModeOfRank[rank]);
    // Sent after the mode is stored, so that a listener reading it back finds the new one.
    RequestNotify(nullptr, 2);
}

HRESULT CPlanwork::put_Layers(IUnknown* newVal)
{
    // The outgoing list may live on with other holders, so its link to this document is cut before
    // it is let go.
    if (layers_) layers_->put_Document(nullptr);
    layers_ = nullptr;
    ComPtr<IProjLayers> layers;
    // Null is an error here, unlike in put_SubItems and put_TimeScale. The old list has been let
    // go by this point, so a refused argument leaves the document without layers.
    if (!newVal || FAILED(newVal->QueryInterface(IID_IProjLayers, layers.put_void())) || !layers) return E_NOINTERFACE;
    layers->put_Document(self());
    layers_ = layers;
    dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::get_PrintRanges(IUnknown** pVal)
{
    return HandOutUnknown(print_ranges_, pVal);
}
HRESULT CPlanwork::put_PrintRanges(IUnknown* newVal)
{
    // print_ranges_ is kept as a plain IUnknown, so the old collection must be queried for its own
    // interface before its link to the document can be cut.
    if (auto old = print_ranges_ ? print_ranges_.query<IPrintRanges>() : ComPtr<IPrintRanges>())
        old->put_Document(nullptr);
    print_ranges_ = nullptr;
    ComPtr<IPrintRanges> ranges;
    if (!newVal || FAILED(newVal->QueryInterface(IID_IPrintRanges, ranges.put_void())) || !ranges) return E_NOINTERFACE;
    ranges->put_Document(self());
    ranges->QueryInterface(IID_IUnknown, print_ranges_.put_void());
    dirty_ = true;
    return S_OK;
}

// Replaces the time scale only if the dates already in the layers are valid on the new one. Each
// refusal returns before a member is touched, so the old scale and its two companion faces stay
// together.
HRESULT CPlanwork::put_TimeScale(IUnknown* newVal)
{
    // Null is ignored and reported as success, so the scale cannot be removed this way.
    if (!newVal) return S_OK;
    ComPtr<IQTimeScale> scale;
    if (FAILED(newVal->QueryInterface(IID_IQTimeScale, scale.put_void())) || !scale) return E_NOINTERFACE;
    if (layers_) {
        DATE first = 0, last = 0;
        // Compared with S_OK and not with SUCCEEDED: any other result, S_FALSE included, means
        // there is no range to check, and the new scale is accepted.
        if (layers_->GetActualDateRange(&first, &last) == S_OK) {
            // Both flags start at 0, so a validity call that fails without setting its flag counts
            // as an invalid date.
            LONG first_ok = 0, last_ok = 0;
            scale->get_IsValidDate(first, &first_ok);
            scale->get_IsValidDate(last, &last_ok);
            if (!first_ok || !last_ok) return E_FAIL;
        }
    }
    time_scale_ = scale;
    dirty_ = true;
    // These two are faces of the time scale object itself and must change with it. Clearing them
    // first leaves null, not a face of the old scale, when the new one does not have the
    // interface.
    wmaster_ = nullptr;
    ymaster_ = nullptr;
    time_scale_->QueryInterface(IID_IWMaster, wmaster_.put_void());
    time_scale_->QueryInterface(IID_IYMaster, ymaster_.put_void());
    return S_OK;
}

HRESULT CPlanwork::get_CalendarSetting(IUnknown** pVal)
{
    return HandOutUnknown(cal_set_, pVal);
}
HRESULT CPlanwork::put_CalendarSetting(IUnknown* newVal)
{
    ComPtr<IQCalSet> given;
    if (!newVal || FAILED(newVal->QueryInterface(IID_IQCalSet, given.put_void())) || !given) return E_NOINTERFACE;
    // With no set of its own the document has nothing to load into; the call succeeds without
    // effect.
    if (!cal_set_) return S_OK;
    // The content travels through a memory storage into the document's own set.
    ComPtr<IPersistStorage> from, into;
    given->QueryInterface(IID_IPersistStorage, from.put_void());
    cal_set_->QueryInterface(IID_IPersistStorage, into.put_void());
    if (!from || !into) return E_NOINTERFACE;
    // TRUE hands the memory block to the lock bytes object, which frees it on its last release, so
    // no return path below needs a cleanup of its own.
    ComPtr<ILockBytes> bytes;
    if (const HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put()); FAILED(hr)) return hr;
    ComPtr<IStorage> storage;
    if (const HRESULT hr = StgCreateDocfileOnILockBytes(
            bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, storage.put());
        FAILED(hr))
        return hr;
    // FALSE tells the object that this is not the storage it was loaded from, so it writes its
    // content out in full.
    if (const HRESULT hr = from->Save(storage.get(), FALSE); FAILED(hr)) return hr;
    // Ends the state Save puts a storage object in, during which it must not write to its storage.
    // Null says that it keeps the storage it already had.
    from->SaveCompleted(nullptr);
    // Loading into the existing set keeps cal_set_ the same object, so pointers to it held
    // elsewhere stay valid.
    const HRESULT hr = into->Load(storage.get());
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}
HRESULT CPlanwork::get_ItemFieldSetting(IUnknown** pVal)
{
    return HandOutUnknown(field_set_, pVal);
}
HRESULT CPlanwork::put_ItemFieldSetting(IUnknown* newVal)
{
    // Null or an object that is no field set is ignored with S_OK, and the layout is not run
    // again.
    if (!replace_if_answers(newVal, field_set_)) return S_OK;
    dirty_ = true;
    // The item columns' width is part of every print page and, with the item area open, of the
    // screen: the screen's origin and the print pages are laid out again, so that the project holds
    // the figures its columns give (and a snapshot of it reads back the same).
    sheet_.screen.ptOrg.x = GetScreenCellSize().cx * GetItemFieldUnits(false);
    // Must follow the replacement of the field set, because it measures the item columns through
    // GetItemFieldUnits and then divides the remaining width into pages.
    CalcPrintLayout(GetFormAreaRect());
    return S_OK;
}
// Mind the member names: the ExtString property is held in sysquote_, while the Sysquote property
// below is held in ext_data_.
HRESULT CPlanwork::get_ExtString(IUnknown** pVal)
{
    return HandOutUnknown(sysquote_, pVal);
}
HRESULT CPlanwork::put_ExtString(IUnknown* newVal)
{
    if (replace_if_answers(newVal, sysquote_)) dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::get_Sysquote(IUnknown** pVal)
{
    return HandOutUnknown(ext_data_, pVal);
}
HRESULT CPlanwork::put_Sysquote(IUnknown* newVal)
{
    // This pointer only serves the test. Any one of the three persistence interfaces is enough,
    // since the object is going to be copied through a storage.
    ComPtr<IUnknown> persist;
    if (!newVal || (FAILED(newVal->QueryInterface(IID_IPersistStream, persist.put_void())) &&
                    FAILED(newVal->QueryInterface(IID_IPersistStreamInit, persist.put_void())) &&
                    FAILED(newVal->QueryInterface(IID_IPersistStorage, persist.put_void()))))
        return E_NOINTERFACE;
    ext_data_ = nullptr;
    ComPtr<IUnknown> copy;
    // The document keeps a copy, so the caller's object stays independent of it. The old object is
    // already gone here, so a failed copy leaves the property empty.
    if (const HRESULT hr = CloneThroughStorage(newVal, copy.put()); FAILED(hr)) return hr;
    // A site is optional: a copy that takes one learns which document it belongs to, and others
    // are kept without it.
    if (auto site = copy.query<IObjectWithSite>()) site->SetSite(self());
    ext_data_ = copy;
    dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::get_CurrentRange(IUnknown** pVal)
{
    return HandOutUnknown(current_range_, pVal);
}
HRESULT CPlanwork::put_CurrentRange(IUnknown* newVal)
{
    // Cleared before the check, so null returns E_NOINTERFACE but still removes the range.
    // PrintColumnSpan then prints from column 0 over the whole width of the sheet.
    current_range_ = nullptr;
    ComPtr<IPrintRange> range;
    if (!newVal || FAILED(newVal->QueryInterface(IID_IPrintRange, range.put_void())) || !range) return E_NOINTERFACE;
    range->QueryInterface(IID_IUnknown, current_range_.put_void());
    dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::get_Root(IUnknown** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Without an item store the root is null and the call still succeeds.
    return items_ ? items_->get_Root(pVal) : S_OK;
}
HRESULT CPlanwork::put_Root(IUnknown* newVal)
{
    if (!items_) return S_OK;
    const HRESULT hr = items_->put_Root(newVal);
    // The root belongs to the item store; the document counts as changed only if the store
    // accepted the new one.
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}

// ---- values ----

HRESULT CPlanwork::put_IsShowHoliday(LONG newVal)
{
    // The print layout depends on this flag. With it off, a print range that ends on a holiday
    // loses its last column: columns 10 to 20 span 10 instead of 11.
    is_show_holiday_ = newVal;
    dirty_ = true;
    return NotifyChanged();
}

// Generates a getter and setter pair for a member that needs no range check. The setter marks the
// document changed even when the value is the same as before.
#define PLANWORK_STORED(Name, Type, field)                                                                             \
    HRESULT CPlanwork::get_##Name(Type* pVal)                                                                          \
    {                                                                                                                  \
        return copy_out(pVal, field);                                                                                  \
    }                                                                                                                  \
    HRESULT CPlanwork::put_##Name(Type newVal)                                                                         \
    {                                                                                                                  \
        field = newVal;                                                                                                \
        dirty_ = true;                                                                                                 \
        return S_OK;                                                                                                   \
    }
PLANWORK_STORED(ActivityFontColor, OLE_COLOR, activity_font_color_)
PLANWORK_STORED(CalFontColor, OLE_COLOR, cal_font_color_)
PLANWORK_STORED(IsItemExpand, LONG, is_item_expand_)
#undef PLANWORK_STORED

// The generator's flags: the getter refuses a missing output.
#define PLANWORK_FLAG(Name, field)                                                                                     \
    HRESULT CPlanwork::get_##Name(LONG* pVal)                                                                          \
    {                                                                                                                  \
        if (!pVal) return E_INVALIDARG;                                                                                \
        *pVal = field;                                                                                                 \
        return S_OK;                                                                                                   \
    }                                                                                                                  \
    HRESULT CPlanwork::put_##Name(LONG newVal)                                                                         \
    {                                                                                                                  \
        field = newVal;                                                                                                \
        dirty_ = true;                                                                                                 \
        return S_OK;                                                                                                   \
    }
PLANWORK_FLAG(IsPrevMonth, is_prev_month_)
PLANWORK_FLAG(IsNextMonth, is_next_month_)
PLANWORK_FLAG(IsPrevWeek, is_prev_week_)
PLANWORK_FLAG(IsNextWeek, is_next_week_)
#undef PLANWORK_FLAG

HRESULT CPlanwork::get_ItemFontColor(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    // Field 0 of the field set owns the item colour when it exists. The document's own member is
    // only the fallback, so the two may differ.
    if (auto field = first_field(field_set_.get())) return field->get_TextColor(pVal);
    *pVal = item_font_color_;
    return S_OK;
}
HRESULT CPlanwork::put_ItemFontColor(OLE_COLOR newVal)
{
    dirty_ = true;
    // With a field present the colour goes there and item_font_color_ keeps its old value.
    if (auto field = first_field(field_set_.get())) return field->put_TextColor(newVal);
    item_font_color_ = newVal;
    return S_OK;
}

HRESULT CPlanwork::get_ScreenFontSize(SHORT* pVal)
{
    return copy_out(pVal, screen_font_size_);
}
// Accepts 6 to 120 and every negative size: 5 and 121 are refused, while 6, 120 and -12 pass.
HRESULT CPlanwork::put_ScreenFontSize(SHORT newVal)
{
    // Negative sizes are character heights and are all accepted.
    if (newVal >= 0 && (newVal < 6 || newVal > 120)) return E_INVALIDARG;
    // Must be worked out before the assignment. Setting the same size again marks the document
    // changed but skips the recalculation of the columns.
    const bool changed = newVal != screen_font_size_;
    screen_font_size_ = newVal;
    dirty_ = true;
    // The size is the screen's zoom: the day columns take their width from its cell, as a load
    // of the project gives them, so the whole sheet grows and shrinks with it, not its rows alone.
    if (changed) RecalcColumnUnitWidth();
    return S_OK;
}

HRESULT CPlanwork::get_IsPermanent(LONG* pVal)
{
    return copy_out(pVal, is_permanent_);
}
HRESULT CPlanwork::put_IsPermanent(LONG newVal)
{
    // S_FALSE tells the caller that the value was already set; the document is then not marked
    // changed.
    if (newVal == is_permanent_) return S_FALSE;
    is_permanent_ = newVal;
    dirty_ = true;
    return S_OK;
}

HRESULT CPlanwork::get_NodeRadius(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = node_radius_;
    return S_OK;
}
// The radius is kept twice, here and in the drawing attributes. The getter reads the document's
// copy, so it answers even without an attributes object. Values from 3 to 50 are accepted.
HRESULT CPlanwork::put_NodeRadius(SHORT newVal)
{
    if (newVal < 3 || newVal > 50) return E_INVALIDARG;
    node_radius_ = newVal;
    if (draw_attr_) draw_attr_->put_NodeRadius(newVal);
    return S_OK;
}

HRESULT CPlanwork::get_PrintHeaderPosition(SHORT* pVal)
{
    return copy_out(pVal, print_header_position_);
}
HRESULT CPlanwork::get_PrintFooterPosition(SHORT* pVal)
{
    return copy_out(pVal, print_footer_position_);
}

// Asks the document through its sheet interface. An empty result means that the count could not be
// had, which is not the same as zero rows: the setters below answer it with S_FALSE, not with
// E_INVALIDARG. The argument must not be null.
std::optional<SHORT> SheetItemRowCount(IUnknown* doc)
{
    ComPtr<IQSheetDC> sheet;
    SHORT count = 0;
    if (FAILED(doc->QueryInterface(IID_IQSheetDC, sheet.put_void())) || !sheet || FAILED(sheet->get_ItemCount(&count)))
        return std::nullopt;
    return count;
}

HRESULT CPlanwork::put_PrintHeaderPosition(SHORT newVal)
{
    const auto rows = SheetItemRowCount(self());
    if (!rows) return S_FALSE;
    // The upper bound is inclusive: with 10 rows, -1 to 10 are accepted and 11 is refused.
    if (newVal < -1 || newVal > *rows) return E_INVALIDARG;
    print_header_position_ = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::put_PrintFooterPosition(SHORT newVal)
{
    const auto rows = SheetItemRowCount(self());
    if (!rows) return S_FALSE;
    if (newVal < -1 || newVal > *rows) return E_INVALIDARG;
    // A footer above the header is moved to it: with the header at 5, a footer of 3 is stored as
    // 5. The value -1 is exempt and is stored as given.
    if (newVal >= 0 && print_header_position_ > newVal) newVal = print_header_position_;
    print_footer_position_ = newVal;
    dirty_ = true;
    return S_OK;
}

// The mode is not a member of the document but lives in the calendar set, where put_Form
// overwrites it with one derived from the rows. Without a set the answer is 0.
HRESULT CPlanwork::get_DispMode(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // The set works with a LONG and the property with a SHORT, hence the local variable and the
    // cast.
    LONG mode = 0;
    if (!cal_set_) return S_OK;
    const HRESULT hr = cal_set_->get_DisplayMode(&mode);
    *pVal = static_cast<SHORT>(mode);
    return hr;
}
HRESULT CPlanwork::put_DispMode(SHORT newVal)
{
    // With no calendar set the value is dropped and the call still succeeds.
    if (!cal_set_) return S_OK;
    const HRESULT hr = cal_set_->put_DisplayMode(newVal);
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}

namespace {
// Read from the system at each call, so the fallback follows a change of the system colours.
OLE_COLOR button_face()
{
    return static_cast<OLE_COLOR>(GetSysColor(COLOR_BTNFACE));
}
}  // namespace

// The colour properties here share one pattern: a default is written first, then the drawing
// attributes are asked if there are any. Without them the getter succeeds with the default, and
// the setter drops the value with S_OK.
HRESULT CPlanwork::get_Holiday_Color(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0xFFFFFF;
    return draw_attr_ ? draw_attr_->get_Holiday(pVal) : S_OK;
}
HRESULT CPlanwork::put_Holiday_Color(OLE_COLOR newVal)
{
    return draw_attr_ ? draw_attr_->put_Holiday(newVal) : S_OK;
}
HRESULT CPlanwork::get_CalendarArea_Color(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = button_face();
    return draw_attr_ ? draw_attr_->get_CalendarArea(pVal) : S_OK;
}
HRESULT CPlanwork::put_CalendarArea_Color(OLE_COLOR newVal)
{
    return draw_attr_ ? draw_attr_->put_CalendarArea(newVal) : S_OK;
}
HRESULT CPlanwork::get_ItemArea_Color(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = button_face();
    return draw_attr_ ? draw_attr_->get_ItemArea(pVal) : S_OK;
}
HRESULT CPlanwork::put_ItemArea_Color(OLE_COLOR newVal)
{
    return draw_attr_ ? draw_attr_->put_ItemArea(newVal) : S_OK;
}

// The project's totals: the sum of each layer's, in the order of the layer list. A layer that
// cannot give all six at once gives each that it can on its own.
HRESULT CPlanwork::GetTotals(ProjTotals* totals)
{
    if (!totals) return E_POINTER;
    // Summed in a local, so the caller's structure is written once, after the last layer has been
    // added.
    ProjTotals sum;
    each_layer([&](IProjLayer* layer) {
        ProjTotals part;
        ComPtr<IProjTotals> whole;
        const bool at_once = SUCCEEDED(layer->QueryInterface(IID_IProjTotals, whole.put_void())) && whole &&
                             SUCCEEDED(whole->GetTotals(&part));
        if (!at_once) ProjTotalsOneByOne(layer, &part);
        sum.TotalTerm += part.TotalTerm;
        sum.RatedTerm += part.RatedTerm;
        sum.TotalWork += part.TotalWork;
        sum.RatedWork += part.RatedWork;
        sum.TotalCost += part.TotalCost;
        sum.RatedCost += part.RatedCost;
    });
    *totals = sum;
    return S_OK;
}

// Name is both the property and the ProjTotals field, so the two must be spelled alike. Each
// getter walks all layers and works out all six sums to return one of them; code that needs
// several totals does better to call GetTotals once.
#define PLANWORK_TOTAL(Name, Type)                                                                                     \
    HRESULT CPlanwork::get_##Name(Type* pVal)                                                                          \
    {                                                                                                                  \
        if (!pVal) return E_POINTER;                                                                                   \
        ProjTotals totals;                                                                                             \
        GetTotals(&totals);                                                                                            \
        *pVal = totals.Name;                                                                                           \
        return S_OK;                                                                                                   \
    }
PLANWORK_TOTAL(TotalTerm, LONG)
PLANWORK_TOTAL(TotalWork, LONG)
PLANWORK_TOTAL(TotalCost, DOUBLE)
PLANWORK_TOTAL(RatedTerm, LONG)
PLANWORK_TOTAL(RatedWork, LONG)
PLANWORK_TOTAL(RatedCost, DOUBLE)
#undef PLANWORK_TOTAL

HRESULT CPlanwork::get_Svg(BSTR* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = nullptr;
    // The errors differ: E_FAIL means there is no form, E_NOINTERFACE a form without the needed
    // face.
    if (!form_) return E_FAIL;
    auto face = FormFace(form_.get());
    return face ? face->get_Svg(pVal) : E_NOINTERFACE;
}

// ---- fonts ----

HRESULT CPlanwork::put_ActivityFont(IFontDisp* newVal)
{
    // Null or an object that is no font leaves the current font in place, and the call still
    // returns S_OK. The other font setters do the same.
    if (auto copy = font_copy(newVal)) {
        activity_font_ = copy;
        dirty_ = true;
    }
    return S_OK;
}
HRESULT CPlanwork::get_CalFont(IFontDisp** pVal)
{
    return hand_out_font(cal_font_, pVal);
}
HRESULT CPlanwork::put_CalFont(IFontDisp* newVal)
{
    auto copy = font_copy(newVal);
    if (!copy) return S_OK;
    cal_font_ = copy;
    dirty_ = true;
    // The form is handed the caller's font object, not the document's copy.
    if (auto face = FormFace(form_.get())) face->put_CalendarFont(newVal);
    return S_OK;
}
HRESULT CPlanwork::get_ItemFont(IFontDisp** pVal)
{
    if (!pVal) return E_POINTER;
    // As with the item colour, field 0 of the field set comes first and item_font_ is the
    // fallback.
    if (auto field = first_field(field_set_.get())) {
        *pVal = nullptr;
        ComPtr<IUnknown> font;
        // A field without a font gives null with S_OK; item_font_ is not used in its place.
        if (FAILED(field->get_Font(font.put())) || !font) return S_OK;
        return font->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(pVal));
    }
    return hand_out_font(item_font_, pVal);
}
HRESULT CPlanwork::put_ItemFont(IFontDisp* newVal)
{
    auto copy = font_copy(newVal);
    // The copy also serves as the test that the argument is a font, so nothing else gets through
    // to the field. The field is then given the caller's object, and the copy is kept only when
    // there is no field.
    if (!copy) return S_OK;
    dirty_ = true;
    if (auto field = first_field(field_set_.get())) return field->put_Font(newVal);
    item_font_ = copy;
    return S_OK;
}

// ---- drawing defaults ----

HRESULT CPlanwork::put_DefLineShape(SHORT newVal)
{
    if (newVal < 0 || newVal > 6) return E_INVALIDARG;
    def_line_shape_ = newVal;
    dirty_ = true;
    return S_OK;
}
HRESULT CPlanwork::put_DefLineStyle(SHORT newVal)
{
    if (newVal < 0 || newVal > 5) return E_INVALIDARG;
    def_line_style_ = newVal;
    // The new default is also written, by property name, to drawing attribute 0 of the current
    // layer. If that cannot be done the default is kept all the same.
    if (current_layer_) {
        ComPtr<IUnknown> box;
        if (SUCCEEDED(current_layer_->get_DrawAttribute(0, box.put())) && box)
            PutByName(box.get(), u"LineStyle", ShortArg(newVal));
    }
    dirty_ = true;
    return S_OK;
}

// The date-line colours go to the calendar set and the drawing attributes alike; the calendar
// set answers first.
#define PLANWORK_DATE_LINE(N)                                                                                          \
    HRESULT CPlanwork::get_DateLine##N##_Color(OLE_COLOR* pVal)                                                        \
    {                                                                                                                  \
        if (!pVal) return E_POINTER;                                                                                   \
        *pVal = 0;                                                                                                     \
        if (cal_set_) return cal_set_->get_DateLine##N##_Color(pVal);                                                  \
        return draw_attr_ ? draw_attr_->get_DateLine##N(pVal) : S_OK;                                                  \
    }                                                                                                                  \
    HRESULT CPlanwork::put_DateLine##N##_Color(OLE_COLOR newVal)                                                       \
    {                                                                                                                  \
        if (cal_set_) cal_set_->put_DateLine##N##_Color(newVal);                                                       \
        if (draw_attr_) draw_attr_->put_DateLine##N(newVal);                                                           \
        return S_OK;                                                                                                   \
    }
// Setting writes to both holders, so the colour is the same whichever one answers. The getter
// returns the calendar set's result as it is, and does not turn to the drawing attributes if that
// call fails.
PLANWORK_DATE_LINE(1)
PLANWORK_DATE_LINE(2)
#undef PLANWORK_DATE_LINE

HRESULT CPlanwork::get_IsAutoRelocate(LONG* pVal)
{
    return copy_out(pVal, is_auto_relocate_);
}
HRESULT CPlanwork::put_IsAutoRelocate(LONG newVal)
{
    is_auto_relocate_ = newVal;
    return S_OK;
}

HRESULT CPlanwork::get_SubMasterID(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    auto subs = sub_items_ ? sub_items_.query<ISubItems>() : ComPtr<ISubItems>();
    // No sub-items is not an error: the comma expression stores -1 and returns S_OK.
    if (!subs) return *pVal = -1, S_OK;
    return subs->get_SubMasterID(pVal);
}
HRESULT CPlanwork::put_SubMasterID(SHORT newVal)
{
    auto subs = sub_items_ ? sub_items_.query<ISubItems>() : ComPtr<ISubItems>();
    // The ID is kept by the sub-items object, so without one the value is dropped.
    return subs ? subs->put_SubMasterID(newVal) : S_OK;
}

// The template is a face of the system object, so both are replaced together. By contrast,
// set_system changes system_ alone.
HRESULT CPlanwork::SetSystemUnknown(IUnknown* pSystemUnk)
{
    ComPtr<IVeltaSystem> system;
    if (!pSystemUnk || FAILED(pSystemUnk->QueryInterface(IID_IVeltaSystem, system.put_void())) || !system)
        return E_NOINTERFACE;
    system_ = system;
    // Cleared first, so that a system without a template leaves null and not the template of the
    // one before.
    template_ = nullptr;
    system_->QueryInterface(IID_IProjTemplate, template_.put_void());
    return S_OK;
}

HRESULT CPlanwork::NotifyRelease()
{
    NotifySinksExceptCaller(nullptr, -2);
    // The layer list takes the code as a ULONG, so -2 travels as 0xFFFFFFFE and a receiver has to
    // compare it in that form.
    if (layers_) layers_->RequestNotify(nullptr, static_cast<ULONG>(-2), nullptr);
    return S_OK;
}

// ---- operations ----

HRESULT CPlanwork::SetViewPosition(LONG nX1, LONG nX2, LONG nY1, LONG nY2)
{
    // The order of the arguments changes here: this method takes both X values and then both Y
    // values, while the form takes them as two points, X1, Y1, X2, Y2.
    if (auto face = FormFace(form_.get())) face->SetViewPosition(nX1, nY1, nX2, nY2);
    return S_OK;
}

HRESULT CPlanwork::MoveCalSet(SHORT nID, SHORT nNewID)
{
    if (nID == nNewID) NotifyChanged();
    if (!cal_set_) return S_OK;
    // Set to 1 for the duration of the move. Both ways out below must set it back to 0 before they
    // commit.
    if (cmd_proc_) cmd_proc_->SetSemapho(1);
    // Any result other than S_OK, S_FALSE included, counts as not moved. The step is then revoked
    // and closed, the document is not marked changed, and the caller still gets S_OK.
    if (cal_set_->MoveCalSetItem(nID, nNewID) != S_OK) {
        if (cmd_proc_) {
            cmd_proc_->SetSemapho(0);
            cmd_proc_->Revoke();
            cmd_proc_->Commit();
        }
        return S_OK;
    }
    dirty_ = true;
    if (cmd_proc_) {
        cmd_proc_->SetSemapho(0);
        cmd_proc_->Commit();
    }
    // Sent last, when the move has been committed and the change flag is set, so listeners see the
    // finished state.
    NotifyChanged();
    return S_OK;
}

namespace {
// One row of the format table: what each part is told to write for an older edition.
struct FormatRow {
    // The rows in format_row fill these members by position, so a member added or moved here has
    // to be added or moved in each row there too.
    LONG version;
    SHORT draw_attr, field_sets, cal_set, meta_cal_set, draw_objects, graphs, item_rows, layers, ranges;
};
// Zero and negative revisions select the current format, and 60 to 63 share one row. Revision 205,
// for example, gives version 12 with draw_attr 2, graphs 2, layers 1 and 0 for the rest. Other
// numbers have no row.
std::optional<FormatRow> format_row(SHORT rev)
{
    if (rev <= 0) return FormatRow{13, 2, 1, 3, 1, 1, 3, 1, 2, 1};
    if (rev == 205) return FormatRow{12, 2, 0, 0, 0, 0, 2, 0, 1, 0};
    if (rev == 110) return FormatRow{11, 1, 0, 0, 0, 0, 1, 0, 0, 0};
    if (rev >= 60 && rev <= 63) return FormatRow{6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    return std::nullopt;
}
}  // namespace

// Tells each part which form to write, without saving anything itself. An unknown revision changes
// nothing and returns S_OK. The version and the row formats stay set afterwards, so going back to
// the current format takes another call with 0 or less.
HRESULT CPlanwork::SetFormatID(SHORT nRev)
{
    const auto row = format_row(nRev);
    if (!row) return S_OK;
    format_version_ = row->version;
    // Each item row keeps its own format number and writes its line in that form: 1 the
    // current line record, 0 the first-generation one the older editions read.
    if (sheet_.items)
        for (const auto& item_row : *sheet_.items)
            if (item_row) item_row->format = row->item_rows;
    if (draw_attr_) draw_attr_->SetFormatID(row->draw_attr);
    if (field_set_) field_set_->put_DocVersion(row->field_sets);
    if (cal_set_) cal_set_->put_DocVersion(row->cal_set);
    // The meta form's item columns and calendar rows are the sets above: the meta form answers
    // them as faces of its own, and the document reads them from there.
    if (form_) {
        // A return inside this function only skips the one member, and the walk goes on. Each
        // drawing object gets its version; only those of type 10 are searched further for a held
        // object that answers the graph interface.
        ForEachMember(form_.get(), [&](IUnknown* object) {
            ComPtr<IQDrawObj> draw_obj;
            if (FAILED(object->QueryInterface(IID_IQDrawObj, draw_obj.put_void())) || !draw_obj) return;
            draw_obj->put_ObjVersion(row->draw_objects);
            SHORT type = 0;
            if (FAILED(draw_obj->get_Type(&type)) || type != 10) return;
            ComPtr<IUnknown> held;
            if (SUCCEEDED(draw_obj->get_Object(held.put())) && held) {
                ComPtr<IUnknown> graph;
                if (SUCCEEDED(held->QueryInterface(kIidQGraph, graph.put_void())) && graph)
                    PutByName(graph.get(), u"DocVersion", ShortArg(row->graphs));
            }
        });
    }
    each_layer([&](IProjLayer* layer) { layer->SetFormatID(row->layers); });
    // The collection from query is a temporary that lives until the end of this whole statement,
    // so the raw pointer stays valid during the walk. Storing that pointer in a variable first
    // would leave it without a reference of its own.
    ForEachItem<IPrintRange>(print_ranges_ ? print_ranges_.query<IPrintRanges>().get() : nullptr,
                             [&](IPrintRange* range) { range->SetFormatID(row->ranges); });
    return S_OK;
}

// ---- the print form's extension strings ----

HRESULT CPlanwork::get_ExtID(BSTR bstrName, SHORT* pVal)
{
    // The ID is the 1-based position in the string table. When the name is not found, the output
    // is -1 and the result S_FALSE, which is a success code, so callers have to test the ID and
    // not use SUCCEEDED.
    if (!pVal) return E_POINTER;
    *pVal = -1;
    if (!sysquote_) return S_FALSE;
    SHORT count = 0;
    if (const HRESULT hr = sysquote_->get_Count(&count); FAILED(hr)) return hr;
    for (SHORT i = 1; i <= count; ++i) {
        platform::Bstr name;
        if (FAILED(sysquote_->FindName(i, name.put()))) continue;
        // The first match wins, so of two entries with the same name only the earlier one can be
        // reached by name.
        if (same_text(name.get(), bstrName)) {
            *pVal = i;
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT CPlanwork::_AddSysquote(BSTR bstrName, BSTR bstrVal)
{
    if (sysquote_) {
        SHORT ext_min = 0, ext_max = 0, sys_min = 0, sys_max = 0;
        if (const HRESULT hr = sysquote_->GetExtRange(&ext_min, &ext_max); FAILED(hr)) return hr;
        if (const HRESULT hr = sysquote_->GetSystemRange(&sys_min, &sys_max); FAILED(hr)) return hr;
        ComPtr<ISysquoteItem> item;
        if (SUCCEEDED(CoCreateInstance(CLSID_SysquoteItem, nullptr, CLSCTX_INPROC_SERVER, IID_ISysquoteItem,
                                       item.put_void())) &&
            item) {
            // The length comes from the string itself and not from a search for the terminator, so
            // a null character inside the name is kept. A name of Owner gives the format "Owner
            // %s".
            std::u16string name(bstrName ? bstrName : u"", bstrName ? SysStringLen(bstrName) : 0);
            platform::Bstr format(name + u" %s");
            // One past the highest ID of both ranges, so the new entry collides with neither: with
            // maxima of 105 and 40 it becomes 106.
            item->put_ID(static_cast<SHORT>(std::max(ext_max, sys_max) + 1));
            item->put_Name(bstrName);
            item->put_Format(format.get());
            item->put_SysID(-1);
            item->put_Visible(1);
            item->put_Data(bstrVal);
            // The table takes over the reference handed to Add, and leaves it with us on failure.
            ISysquoteItem* handed = item.detach();
            if (const HRESULT hr = sysquote_->Add(handed); FAILED(hr)) {
                // After detach the smart pointer no longer owns the item, so the reference must be
                // released by hand on this path.
                handed->Release();
                return hr;
            }
        }
    }
    dirty_ = true;
    return S_OK;
}

// Sets the text of a named extension string and creates the entry if it is missing. put_Form uses
// it to carry strings from one form to the next.
HRESULT CPlanwork::_SetFormSysquote(BSTR bstrName, BSTR bstrVal)
{
    SHORT id = -1;
    // The result is not needed: the ID stays -1 both when the name is missing and when the search
    // fails, and either case leads to adding the entry.
    get_ExtID(bstrName, &id);
    HRESULT hr = S_OK;
    if (id < 0)
        hr = _AddSysquote(bstrName, bstrVal);
    else if (sysquote_)
        hr = sysquote_->put_ExtText(id, bstrVal);
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}

}  // namespace schedra
