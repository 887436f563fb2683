// The print-form pane's selection record (see tablon_view_multisel.h).
#include "tablon_view_multisel.h"

#include <platform/com/memory.h>

#include <algorithm>
#include <string_view>

namespace apps_common {

namespace {

// The kind of a date element.
constexpr SHORT kDateKind = 9;

// A null BSTR counts as an empty string, so null and zero-length texts compare equal. The length
// comes from SysStringLen, so embedded nulls are kept. The view borrows the BSTR's memory and must
// not be used after SysFreeString.
std::u16string_view text_of(BSTR s)
{
    return s ? std::u16string_view(s, SysStringLen(s)) : std::u16string_view();
}

// Inverted rectangles count as empty too, not just those of zero width or height.
bool is_empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The smallest rectangle holding both; an empty rectangle adds nothing.
RECT union_rect(const RECT& a, const RECT& b)
{
    // Two empty inputs give an all-zero rectangle instead of either one's leftover coordinates.
    if (is_empty(a)) return is_empty(b) ? RECT{} : b;
    if (is_empty(b)) return a;
    // For example, {10,10,50,20} and {40,5,60,15} give {10,5,60,20}.
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

}  // namespace

// Only the view changes here: the remembered elements, the kept values and the dirty flag stay as
// they were. After switching views, call MarkDirty and UpdateSelection, or the getters go on
// answering for the old elements.
void CMultiSelDrawObj::SetView(ITablonView* view)
{
    view_ = platform::ComPtr<ITablonView>(view);
}

// Releases the element references but leaves the kept values and the dirty flag alone. While the
// record is clean, the getters still answer from what was kept.
void CMultiSelDrawObj::Clear()
{
    items_.clear();
    count_ = 0;
}

// ---- reading the elements ----

template <typename T> bool CMultiSelDrawObj::agree(HRESULT (STDMETHODCALLTYPE IQDrawObj::*getter)(T*), T& value) const
{
    // The first element sets value and the later ones are compared with it. On a mismatch value
    // still holds the first answer, which shared() hands out for mixed selections: answers 3, 3, 5
    // return false with value 3.
    bool first = true;
    for (const auto& item : items_) {
        if (!item) continue;
        T answer{};
        // Only S_OK counts as an answer; a success code such as S_FALSE also ends the comparison.
        if ((item.get()->*getter)(&answer) != S_OK) return false;
        if (first)
            value = answer, first = false;
        else if (!(answer == value))
            return false;
    }
    // Still true when no element was asked, so an empty selection shares nothing.
    return !first;
}

// The text version of the comparison. It needs its own overload because each answer is an
// allocated string that has to be freed on every path, and because the value must outlive that
// string.
bool CMultiSelDrawObj::agree(HRESULT (STDMETHODCALLTYPE IQDrawObj::*getter)(BSTR*), std::u16string& value) const
{
    bool first = true;
    for (const auto& item : items_) {
        if (!item) continue;
        BSTR answer = nullptr;
        const HRESULT hr = (item.get()->*getter)(&answer);
        const std::u16string_view text = text_of(answer);
        // Compared and copied before the string is freed, since text points into it. The early
        // return comes after the free so that a mismatch does not leak.
        const bool ok = hr == S_OK && (first || text == value);
        if (ok && first) value.assign(text), first = false;
        SysFreeString(answer);
        if (!ok) return false;
    }
    return !first;
}

// Dates need a check of the element's kind first: a single element of another kind makes the whole
// selection have no common date, whatever its get_Date would answer.
bool CMultiSelDrawObj::agree_date(DATE& value) const
{
    bool first = true;
    for (const auto& item : items_) {
        if (!item) continue;
        SHORT kind = 0;
        DATE answer = 0;
        if (item->get_Type(&kind) != S_OK || kind != kDateKind || item->get_Date(&answer) != S_OK) return false;
        if (first)
            value = answer, first = false;
        else if (answer != value)
            return false;
    }
    return !first;
}

// Elements that fail to give a position are left out rather than failing the whole. The all-zero
// start is empty, so union_rect ignores it; with no usable element the result stays all zero.
RECT CMultiSelDrawObj::union_of_positions() const
{
    RECT all{};
    for (const auto& item : items_) {
        RECT r{};
        if (item && SUCCEEDED(item->GetPosition(&r))) all = union_rect(all, r);
    }
    return all;
}

template <typename T>
HRESULT CMultiSelDrawObj::shared(HRESULT (STDMETHODCALLTYPE IQDrawObj::*getter)(T*), const Kept<T>& kept, T* out) const
{
    // The output is cleared before any S_FALSE return, so the caller never reads an old value from
    // it.
    if (!out) return E_POINTER;
    *out = T{};
    // busy_ is set while pass_on or put_TextFont is writing to the elements. A getter reached from
    // inside an element's setter then gets S_FALSE instead of a half-changed selection.
    if (!view_ || busy_) return S_FALSE;
    if (!dirty_) {
        // What was kept of a mixed selection is the first element's value.
        *out = kept.value;
        return kept.valid ? S_OK : S_FALSE;
    }
    // On a mixed selection the first element's value stays in the answer with S_FALSE: a toggle
    // over the selection starts from it.
    T value{};
    // value is handed out whatever the result; the return code alone tells shared from mixed.
    const bool shared_by_all = agree(getter, value);
    *out = value;
    return shared_by_all ? S_OK : S_FALSE;
}

// Unlike the numeric version, a mixed selection answers a null string here, not the first
// element's text.
HRESULT CMultiSelDrawObj::shared(HRESULT (STDMETHODCALLTYPE IQDrawObj::*getter)(BSTR*),
                                 const Kept<std::u16string>& kept, BSTR* out) const
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!view_ || busy_) return S_FALSE;
    std::u16string value;
    if (!dirty_) {
        if (!kept.valid) return S_FALSE;
        value = kept.value;
    } else if (!agree(getter, value)) {
        return S_FALSE;
    }
    *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    // A shared empty text is still an allocated, zero-length string with S_OK, so null at this
    // point can only mean that the allocation failed. The caller owns the string and frees it.
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Kept apart from shared() because the live reading must go through agree_date. A mixed selection
// answers 0 with S_FALSE, not the first element's date.
HRESULT CMultiSelDrawObj::get_Date(DATE* out)
{
    if (!out) return E_POINTER;
    *out = 0;
    if (!view_ || busy_) return S_FALSE;
    if (!dirty_) {
        if (!date_.valid) return S_FALSE;
        *out = date_.value;
        return S_OK;
    }
    DATE value = 0;
    if (!agree_date(value)) return S_FALSE;
    *out = value;
    return S_OK;
}

// S_FALSE has two meanings here: with a dirty record the union was written to out, while without a
// view, when busy or with nothing kept, out is left untouched. Callers should initialise their
// rectangle.
HRESULT CMultiSelDrawObj::GetPosition(RECT* out)
{
    if (!out) return E_POINTER;
    if (!view_ || busy_) return S_FALSE;
    if (dirty_) {
        // The union while the selection may have changed; S_FALSE says it was not kept.
        *out = union_of_positions();
        return S_FALSE;
    }
    if (!position_.valid) return S_FALSE;
    *out = position_.value;
    return S_OK;
}

// Asks whether at least one element is a system one, not whether they all agree: values 0, 0, 1
// answer 1. With none, a dirty record answers 0 with S_OK and a clean one 0 with S_FALSE.
HRESULT CMultiSelDrawObj::get_System(LONG* out)
{
    if (!out) return E_POINTER;
    *out = 0;
    if (!view_ || busy_) return S_FALSE;
    if (dirty_) {
        for (const auto& item : items_) {
            LONG system = 0;
            if (item && item->get_System(&system) == S_OK && system) {
                *out = 1;
                break;
            }
        }
        return S_OK;
    }
    if (!system_) return S_FALSE;
    *out = 1;
    return S_OK;
}

// A selection has no kind of its own, so the answer is 0 with S_OK as long as there is a view; the
// elements are not asked.
HRESULT CMultiSelDrawObj::get_Type(SHORT* out)
{
    if (!out) return E_POINTER;
    *out = 0;
    return view_ ? S_OK : S_FALSE;
}

// ---- the text font ----

platform::ComPtr<IFontDisp> CMultiSelDrawObj::common_font() const
{
    // candidate is the font handed back; first is the same font through IFont, held because
    // IsEqual is on that interface.
    platform::ComPtr<IFontDisp> candidate;
    platform::ComPtr<IFont> first;
    for (const auto& item : items_) {
        if (!item) continue;
        platform::ComPtr<IFontDisp> font;
        const HRESULT hr = item->get_TextFont(font.put());
        // A null candidate also marks the first element, which works because a first element
        // without a usable font returns at once.
        if (!candidate) {
            // The first element decides: without a font there is no common one.
            if (hr != S_OK || !font || FAILED(font->QueryInterface(IID_IFont, first.put_void())) || !first) return {};
            candidate = std::move(font);
            continue;
        }
        platform::ComPtr<IFont> other;
        if (hr != S_OK || !font || FAILED(font->QueryInterface(IID_IFont, other.put_void())) || !other ||
            first->IsEqual(other.get()) != S_OK)
            return {};
    }
    // Still null when there were no elements to ask.
    return candidate;
}

HRESULT CMultiSelDrawObj::get_TextFont(IFontDisp** out)
{
    // Answered before any other check, so this program gets S_FALSE even with a null out.
    if (program_ == MultiSelProgram::schedule_editor) {
        if (out) *out = nullptr;
        return S_FALSE;
    }
    if (!out) return S_FALSE;
    *out = nullptr;
    if (!view_ || busy_) return S_FALSE;
    // While dirty, the common font is worked out again on every call, since the flag is not
    // cleared here. A clean record answers from what UpdateSelection kept.
    if (dirty_) {
        text_font_valid_ = false;
        text_font_ = common_font();
        text_font_valid_ = static_cast<bool>(text_font_);
    }
    if (!text_font_valid_ || !text_font_) return S_FALSE;
    // This reference is the caller's; the record keeps its own.
    text_font_->AddRef();
    *out = text_font_.get();
    return S_OK;
}

// Follows the same steps as pass_on: busy_ blocks reading back, and the loop runs over a copy
// because a setter may reach back and change items_. The elements' own results are not reported.
HRESULT CMultiSelDrawObj::put_TextFont(IFontDisp* font)
{
    if (program_ == MultiSelProgram::schedule_editor) return accepted();
    if (!view_) return S_FALSE;
    busy_ = true;
    const auto items = items_;
    for (const auto& item : items)
        if (item) item->put_TextFont(font);
    // The kept font and values may no longer hold, so the getters go back to reading the elements
    // until the next rebuild.
    dirty_ = true;
    busy_ = false;
    return S_OK;
}

// ---- the rebuild ----

template <typename T, std::size_t N> void CMultiSelDrawObj::keep_numbers(const KeptNumber<T> (&table)[N])
{
    // Needs at least one element and no null ones. UpdateSelection ensures both: it stores only
    // non-null elements and gets here only with two or more.
    IQDrawObj* first = items_.front().get();
    for (const KeptNumber<T>& row : table) {
        Kept<T>& kept = this->*row.kept;
        // The first answer is written straight into the kept value and later ones into a local.
        // Line widths 1, 1, 2 thus leave value 1 with valid false, and the getter answers 1 with
        // S_FALSE.
        kept.valid = (first->*row.get)(&kept.value) == S_OK;
        for (std::size_t i = 1; i < items_.size() && kept.valid; ++i) {
            T value{};
            kept.valid = (items_[i].get()->*row.get)(&value) == S_OK && value == kept.value;
        }
    }
}

HRESULT CMultiSelDrawObj::UpdateSelection()
{
    // A clean record is not read again, so a changed selection goes unnoticed until MarkDirty is
    // called.
    if (!dirty_) return S_OK;
    Clear();
    if (view_) {
        SHORT n = 0;
        // A failed or negative count is treated as nothing selected.
        if (FAILED(view_->get_SelCount(&n)) || n < 0) n = 0;
        for (SHORT i = 0; i < n; ++i) {
            IUnknown* selected = nullptr;  // lent by the view
            platform::ComPtr<IQDrawObj> item;
            // Reading stops at the first selected object that is not a draw object. With four
            // selected and the third unsuitable, only the first two are remembered.
            if (view_->Selections(i, &selected) != S_OK || !selected ||
                FAILED(selected->QueryInterface(IID_IQDrawObj, item.put_void())) || !item)
                break;
            items_.push_back(std::move(item));
        }
        // Taken from what was stored, so it can be lower than the view's own count.
        count_ = static_cast<SHORT>(items_.size());
    }
    // Worked out before the early return below, so it is up to date for a single element as well.
    system_ = false;
    for (const auto& item : items_) {
        LONG system = 0;
        if (item->get_System(&system) == S_OK && system) system_ = true;
    }
    text_font_ = nullptr;
    text_font_valid_ = false;
    // dirty_ stays set on this path, so the getters read the lone element directly and never reach
    // values left from an earlier rebuild.
    if (count_ <= 1) return S_OK;

    using C = CMultiSelDrawObj;
    // Each row ties a getter to the field that keeps its answer. A new numeric property needs a
    // row in the table of its type; without one its field is never marked valid and the getter
    // answers S_FALSE after a rebuild.
    static const KeptNumber<OLE_COLOR> colors[] = {
        {&IQDrawObj::get_FrameColor, &C::frame_color_},
        {&IQDrawObj::get_BackColor, &C::back_color_},
        {&IQDrawObj::get_TextColor, &C::text_color_},
        {&IQDrawObj::get_TextBkColor, &C::text_bk_color_},
    };
    static const KeptNumber<LONG> flags[] = {
        {&IQDrawObj::get_WithFill, &C::with_fill_},
        {&IQDrawObj::get_WithFrame, &C::with_frame_},
        {&IQDrawObj::get_WithText, &C::with_text_},
        {&IQDrawObj::get_WithCorner, &C::with_corner_},
        {&IQDrawObj::get_WithPrintDate, &C::with_print_date_},
        {&IQDrawObj::get_RemoveDoc, &C::remove_doc_},
        {&IQDrawObj::get_WithURL, &C::with_url_},
        {&IQDrawObj::get_WithEdit, &C::with_edit_},
        {&IQDrawObj::get_CanFitSize, &C::can_fit_size_},
        {&IQDrawObj::get_CanDelete, &C::can_delete_},
        {&IQDrawObj::get_HasFont, &C::has_font_},
        {&IQDrawObj::get__fontBold, &C::font_bold_},
        {&IQDrawObj::get__fontItalic, &C::font_italic_},
        {&IQDrawObj::get__fontUnderline, &C::font_underline_},
        {&IQDrawObj::get__fontStrike, &C::font_strike_},
    };
    static const KeptNumber<SHORT> shorts[] = {
        {&IQDrawObj::get_LineType, &C::line_type_},   {&IQDrawObj::get_FillPattern, &C::fill_pattern_},
        {&IQDrawObj::get_TextAlign, &C::text_align_}, {&IQDrawObj::get_CornerX, &C::corner_x_},
        {&IQDrawObj::get_CornerY, &C::corner_y_},     {&IQDrawObj::get_ArcType, &C::arc_type_},
        {&IQDrawObj::get_LineWidth, &C::line_width_}, {&IQDrawObj::get__fontSize, &C::font_size_},
    };
    // The numbers and the date come before the texts because with_url_, with_text_ and date_
    // decide below which texts are kept.
    keep_numbers(colors);
    keep_numbers(flags);
    keep_numbers(shorts);
    date_.valid = agree_date(date_.value);

    // The union is valid even though the elements' positions differ, so GetPosition answers S_OK
    // once the record is clean.
    position_.value = union_of_positions();
    position_.valid = true;
    if (program_ == MultiSelProgram::form_editor) {
        text_font_ = common_font();
        text_font_valid_ = static_cast<bool>(text_font_);
    }

    // Reset first, because the conditions below may skip a text, which would otherwise keep its
    // value from the previous rebuild.
    for (Kept<std::u16string>* kept : {&name_, &date_format_, &text_, &url_, &formatted_value_, &font_name_})
        *kept = {};
    // One system element is enough to leave the name, date format, text and URL without a kept
    // value.
    if (!system_) {
        // The texts are kept only where they mean something for every element.
        if (date_.valid && date_.value != 0) date_format_.valid = agree(&IQDrawObj::get_DateFormat, date_format_.value);
        // The flag must be shared and nonzero. If one element has it at 1 and another at 0,
        // with_url_ is not valid, the URLs are not compared and get_URL answers S_FALSE.
        if (with_url_.valid && with_url_.value) url_.valid = agree(&IQDrawObj::get_URL, url_.value);
        if (with_text_.valid && with_text_.value) text_.valid = agree(&IQDrawObj::get_Text, text_.value);
        name_.valid = agree(&IQDrawObj::get_Name, name_.value);
        // Names that differ leave no name behind.
        for (Kept<std::u16string>* kept : {&name_, &date_format_, &text_, &url_})
            if (!kept->valid) kept->value.clear();
    }
    // The font name every element shares; an element without a font has no name to give.
    font_name_.valid = agree(&IQDrawObj::get__fontName, font_name_.value);
    if (!font_name_.valid) font_name_.value.clear();
    // Cleared last, so a getter called during the rebuild reads the elements and not half-filled
    // values.
    dirty_ = false;
    return S_OK;
}

// Asks the view directly, not the remembered elements, so the choice is right even when the record
// is out of date.
HRESULT CMultiSelDrawObj::QueryDrawObj(IQDrawObj** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!view_) return E_NOINTERFACE;
    SHORT n = 0;
    if (FAILED(view_->get_SelCount(&n))) return E_NOINTERFACE;
    // The face handed out works on the remembered elements, so its setters reach the current
    // selection only after UpdateSelection has run for it. The caller releases the reference.
    if (n > 1) return QueryInterface(IID_IQDrawObj, reinterpret_cast<void**>(out));
    IUnknown* first = nullptr;
    if (view_->Selections(0, &first) != S_OK || !first) return E_NOINTERFACE;
    return first->QueryInterface(IID_IQDrawObj, reinterpret_cast<void**>(out));
}

// ---- dispatch ----

std::span<const platform::DispMember> CMultiSelDrawObj::dispatch_table(const IQDrawObj*)
{
    using C = CMultiSelDrawObj;
    using namespace platform;
    // GetTypeInfo, GetIDsOfNames and Invoke all work from this one table, so a row added here
    // shows up in all three. Members without a row, such as TextFont and FormattedValue, can be
    // reached only through the interface itself.
    static const DispMember table[] = {
        disp_property<&C::get_Type, &C::put_Type>(3, u"Type", VT_I2),
        disp_property<&C::get_System, &C::put_System>(4, u"System", VT_I4),
        disp_property<&C::get_FrameColor, &C::put_FrameColor>(9, u"FrameColor", VT_UI4, disp_color),
        disp_property<&C::get_BackColor, &C::put_BackColor>(10, u"BackColor", VT_UI4, disp_color),
        disp_property<&C::get_TextColor, &C::put_TextColor>(11, u"TextColor", VT_UI4, disp_color),
        disp_property<&C::get_TextBkColor, &C::put_TextBkColor>(12, u"TextBkColor", VT_UI4, disp_color),
        disp_property<&C::get_Name, &C::put_Name>(14, u"Name", VT_BSTR),
        disp_property<&C::get_WithFill, &C::put_WithFill>(15, u"WithFill", VT_I4),
        disp_property<&C::get_WithFrame, &C::put_WithFrame>(16, u"WithFrame", VT_I4),
        disp_property<&C::get_WithText, &C::put_WithText>(17, u"WithText", VT_I4),
        disp_property<&C::get_LineType, &C::put_LineType>(18, u"LineType", VT_I2),
        disp_property<&C::get_FillPattern, &C::put_FillPattern>(19, u"FillPattern", VT_I2),
        disp_property<&C::get_TextAlign, &C::put_TextAlign>(20, u"TextAlign", VT_I2),
        disp_property<&C::get_DateFormat, &C::put_DateFormat>(21, u"DateFormat", VT_BSTR),
        disp_property<&C::get_CornerX, &C::put_CornerX>(22, u"CornerX", VT_I2),
        disp_property<&C::get_CornerY, &C::put_CornerY>(23, u"CornerY", VT_I2),
        disp_property<&C::get_Date, &C::put_Date>(24, u"Date", VT_DATE),
        disp_property<&C::get_ArcType, &C::put_ArcType>(25, u"ArcType", VT_I2),
        disp_property<&C::get_Text, &C::put_Text>(26, u"Text", VT_BSTR),
        disp_property<&C::get_WithCorner, &C::put_WithCorner>(27, u"WithCorner", VT_I4),
        disp_property<&C::get_WithPrintDate, &C::put_WithPrintDate>(29, u"WithPrintDate", VT_I4),
        disp_property<&C::get_RemoveDoc, &C::put_RemoveDoc>(37, u"RemoveDoc", VT_I4),
        disp_property<&C::get_WithURL, &C::put_WithURL>(44, u"WithURL", VT_I4),
        disp_property<&C::get_URL, &C::put_URL>(45, u"URL", VT_BSTR),
        disp_property<&C::get_WithEdit, &C::put_WithEdit>(46, u"WithEdit", VT_I4),
        disp_property_get<&C::get_CanDelete>(67, u"CanDelete", VT_I4),
        disp_property<&C::get_LineWidth, &C::put_LineWidth>(71, u"LineWidth", VT_I2),
        disp_method<&C::CreateCache>(72, u"CreateCache"),
        disp_method<&C::UpdateCache>(73, u"UpdateCache"),
        disp_method<&C::DeleteCache>(74, u"DeleteCache"),
        disp_property_get<&C::get_HasFont>(75, u"HasFont", VT_I4),
        disp_property<&C::get__fontName, &C::put__fontName>(76, u"_fontName", VT_BSTR),
        disp_property<&C::get__fontSize, &C::put__fontSize>(77, u"_fontSize", VT_I2),
        disp_property<&C::get__fontBold, &C::put__fontBold>(78, u"_fontBold", VT_I4),
        disp_property<&C::get__fontItalic, &C::put__fontItalic>(79, u"_fontItalic", VT_I4),
        disp_property<&C::get__fontUnderline, &C::put__fontUnderline>(80, u"_fontUnderline", VT_I4),
        disp_property<&C::get__fontStrike, &C::put__fontStrike>(81, u"_fontStrike", VT_I4),
    };
    // The table is static, so the span stays valid after the return.
    return table;
}

HRESULT CMultiSelDrawObj::GetTypeInfoCount(UINT* count)
{
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT CMultiSelDrawObj::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    if (!info) return E_POINTER;
    *info = nullptr;
    // There is a single type description, in line with the count of 1 above.
    if (index != 0) return DISP_E_BADINDEX;
    return platform::create_table_type_info(dispatch_table(nullptr), IID_IQDrawObj, info);
}

HRESULT CMultiSelDrawObj::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    // IDispatch reserves this parameter, and it must be IID_NULL.
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return platform::dispatch_get_ids(dispatch_table(nullptr), names, count, ids);
}

HRESULT CMultiSelDrawObj::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO* excep, UINT* arg_err)
{
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    // Callers through dispatch cannot tell a mixed selection from a shared value by the return
    // code; those that need the difference must call the getter on the interface.
    const HRESULT hr =
        platform::dispatch_invoke(dispatch_table(nullptr), this, id, flags, params, result, excep, arg_err);
    // A failure is passed on; any other answer (S_FALSE of a mixed selection too) is S_OK.
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace apps_common
