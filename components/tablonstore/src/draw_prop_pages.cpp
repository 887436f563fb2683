// The draw-object property pages.
#include "draw_prop_pages.h"

#include <common/date_format.h>
#include <common/line_list_item.h>
#include <common/text_convert.h>
#include <platform/com/color.h>
#include <platform/com/datetime.h>
#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/ui.h>
#include <platform/ui/ime.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <cstdio>
#include <tablonpreset/ids.h>
#include <tablonpreset/itablonsystem.h>
#include <tablonstore/draw_position.h>
#include <tablonstore/itablondocument.h>

#include "draw_prop_strings.h"

namespace tablonstore {

using platform::Bstr;
using platform::ComPtr;
using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using platform::ui::DialogTemplate;
namespace ids = page_ids;
namespace S = prop_strings;

namespace {

// The tables for line widths share one index, the row in the width list. The stored widths are
// tenths of a millimetre: entry 3 holds 5, is labelled "0.5mm" and is drawn with a 1-pixel pen in
// black. A row added here needs a partner in kWidthPens, kWidthColours and the thresholds of
// line_width_entry, and the literal tens in the loops must grow with it.
constexpr SHORT kWidths[] = {1, 2, 3, 5, 7, 10, 12, 15, 20, 30};
constexpr int kWidthPens[] = {1, 1, 1, 1, 2, 3, 4, 5, 6, 9};
// The first four entries share a 1-pixel pen, so colour sets them apart: light grey, mid grey,
// dark grey, then black. From entry 4 on the pen itself gets thicker.
constexpr COLORREF kWidthColours[] = {
    RGB(0xC0, 0xC0, 0xC0), RGB(0x80, 0x80, 0x80), RGB(0x40, 0x40, 0x40), 0, 0, 0, 0, 0, 0, 0};
// Indexed by the stored line type, in the same order as S::kLineKinds. The last kind, PS_NULL,
// leaves its sample blank.
constexpr int kKindPens[] = {PS_SOLID, PS_DOT, PS_DASH, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};
// Maps the nine buttons, row by row, to stored alignments. The value is row * 4 + column, which is
// why 3 and 7 are missing: button 5 is row 1, column 2 and stores 6.
constexpr SHORT kAlignments[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
constexpr int kItemHeight = 18;
// One limit for both ways of entering a corner size: OnCommand clamps typed values to it, and
// OnNotify refuses spin steps beyond it.
constexpr LONG kCornerMax = 300;
// CBS_HASSTRINGS makes the owner-drawn list copy the text it is given. Without it the list would
// keep the bare pointer, and fill_lists passes pointers into a local string. CBS_SORT must stay
// out, because the row index is used as the line type and as the width entry.
constexpr DWORD kList = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
// UDS_AUTOBUDDY ties a spin control to the control created just before it, so in a template it has
// to follow its edit field directly. UDS_SETBUDDYINT then lets it write its position into that
// field.
constexpr DWORD kSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS;

const common::LineListLook kLook{1, true, true};

// Lists the edit fields whose change makes the page dirty. The range test needs the four position
// ids to be consecutive. The read-only sample field is left out, so refreshing the sample does not
// count as a user's change.
bool is_edit(int id)
{
    return (id >= ids::kLeft && id <= ids::kBottom) || id == ids::kCornerX || id == ids::kCornerY || id == ids::kText ||
           id == ids::kUrl || id == ids::kRectUrl || id == ids::kFormat;
}

// A null BSTR is a valid empty string, so it gives an empty result. The length comes from
// SysStringLen and not from a terminator, so embedded nulls survive.
std::u16string bstr_text(const Bstr& b)
{
    return b.get() ? std::u16string(b.get(), SysStringLen(b.get())) : std::u16string();
}

Bstr make_bstr(const std::u16string& s)
{
    return Bstr(std::u16string_view(s));
}

// A number typed into a field; 0 for a field that holds none.
LONG number_in(const std::u16string& text)
{
    // Lenient by design of the loop: leading spaces are skipped and reading ends at the first
    // character that is no digit, so "12mm" gives 12. A value too large for a long makes
    // from_chars fail and also gives 0. whole_number_in is the strict counterpart, used for
    // positions.
    std::string ascii;
    for (char16_t c : text) {
        if (c == u' ' && ascii.empty()) continue;
        if (c > 0x7F) break;
        ascii += static_cast<char>(c);
    }
    long value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc{} || end == ascii.data()) return 0;
    return static_cast<LONG>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// A whole number typed into a field (spaces around it allowed); none for any other text.
std::optional<LONG> whole_number_in(const std::u16string& text)
{
    std::string ascii;
    for (char16_t c : text) {
        if (c > 0x7F) return std::nullopt;
        ascii += static_cast<char>(c);
    }
    const auto first = ascii.find_first_not_of(' ');
    const auto last = ascii.find_last_not_of(' ');
    if (first == std::string::npos) return std::nullopt;
    // from_chars accepts a minus sign but no plus, so one leading plus is stepped over here. A
    // lone "+" leaves an empty range, which from_chars reports as an error.
    const char* b = ascii.data() + first + (ascii[first] == '+' ? 1 : 0);
    const char* e = ascii.data() + last + 1;
    long value = 0;
    const auto [end, ec] = std::from_chars(b, e, value);
    // Requiring the parse to end exactly at the last non-space character rejects "12x" and "1 2",
    // where number_in would have taken the leading digits.
    if (ec != std::errc{} || end != e || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<LONG>(value);
}

// Widens char by char, which is right for ASCII alone. It is used here for the digits
// std::to_string produces.
std::u16string ascii_to_u16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// The largest paper a form takes (0.1 mm), for an element whose form is not known.
constexpr LONG kLargestPaper = 32000;

// The group "位置 (0.1mm単位)" with the four fields, left and top on the first row.
std::vector<ControlSpec> position_controls(int x, int y, int cx, int cy)
{
    // Rows are placed from the group's height. For the line page's group (y 13, height 45) row1 is
    // 25 and row2 is 13 + 22 + 6 = 41, so the 12-unit fields end at 37 and 53, inside a frame that
    // ends at 58.
    const int row1 = y + 12, row2 = y + cy / 2 + 6, half = cx / 2;
    return {
        control(-1, ControlKind::GroupBox, x, y, cx, cy, S::kPositionGroup),
        control(-1, ControlKind::Static, x + 5, row1 + 2, 12, 8, S::kLeft),
        control(ids::kLeft, ControlKind::Edit, x + 18, row1, half - 22, 12, {}, kEdit),
        control(-1, ControlKind::Static, x + half + 2, row1 + 2, 12, 8, S::kTop),
        control(ids::kTop, ControlKind::Edit, x + half + 15, row1, half - 20, 12, {}, kEdit),
        control(-1, ControlKind::Static, x + 5, row2 + 2, 12, 8, S::kRight),
        control(ids::kRight, ControlKind::Edit, x + 18, row2, half - 22, 12, {}, kEdit),
        control(-1, ControlKind::Static, x + half + 2, row2 + 2, 12, 8, S::kBottom),
        control(ids::kBottom, ControlKind::Edit, x + half + 15, row2, half - 20, 12, {}, kEdit),
    };
}

std::vector<ControlSpec> frame_controls(int x, int y, int kind_x, int width_x)
{
    // The 108 units of height given to the lists include the opened drop-down part; the closed
    // field is as tall as its item height makes it. The lists sit one unit higher than the check
    // box to line up with its text.
    return {
        control(ids::kFrame, ControlKind::Button, x, y, 36, 10, S::kFrame, kCheck),
        control(ids::kLineKind, ControlKind::ComboBox, kind_x, y - 1, 74, 108, {}, kList),
        control(ids::kLineWidth, ControlKind::ComboBox, width_x, y - 1, 74, 108, {}, kList),
    };
}

std::vector<ControlSpec> corner_controls()
{
    // The order matters: each spin control stands right behind its own edit field, because kSpin
    // picks the preceding control as buddy. OnNotify assumes the same pairs, kSpin1 with kCornerX
    // and kSpin2 with kCornerY.
    return {
        control(ids::kCorner, ControlKind::Button, 130, 5, 45, 10, S::kCorner, kCheck),
        control(-1, ControlKind::Static, 130, 19, 22, 8, S::kCornerX),
        control(ids::kCornerX, ControlKind::Edit, 154, 17, 40, 12, {}, kEdit | ES_NUMBER),
        control(ids::kSpin1, ControlKind::UpDown, 194, 17, 10, 12, {}, kSpin),
        control(-1, ControlKind::Static, 205, 19, 18, 8, S::kCornerY),
        control(ids::kCornerY, ControlKind::Edit, 224, 17, 40, 12, {}, kEdit | ES_NUMBER),
        control(ids::kSpin2, ControlKind::UpDown, 264, 17, 10, 12, {}, kSpin),
    };
}

std::vector<ControlSpec> alignment_controls(int x, int y, int cx, int cy)
{
    std::vector<ControlSpec> out{control(-1, ControlKind::GroupBox, x, y, cx, cy, S::kAlignGroup)};
    // The cell size is what remains of the group after its margins, divided by three. A group 57
    // by 49 gives cells of 16 by 11 units. Ids run row by row from kAlignFirst, and kAlignments
    // relies on that order. BS_PUSHLIKE makes the radio buttons look like a pad of push buttons.
    const int w = (cx - 8) / 3, h = (cy - 14) / 3;
    for (int i = 0; i < 9; ++i)
        out.push_back(control(ids::kAlignFirst + i, ControlKind::Button, x + 4 + (i % 3) * w, y + 10 + (i / 3) * h, w,
                              h, {}, BS_AUTORADIOBUTTON | BS_PUSHLIKE | WS_TABSTOP));
    return out;
}

// The ids are parameters because the rectangle page has its own pair for this row. Whatever pair
// is passed here must also be set as url_check_ and url_edit_ in the page's constructor, or
// url_rule works on other controls.
std::vector<ControlSpec> url_controls(int check, int edit, int x, int y, int edit_x, int edit_y, int edit_cx)
{
    return {control(check, ControlKind::Button, x, y, 30, 10, S::kUrl, kCheck),
            control(edit, ControlKind::Edit, edit_x, edit_y, edit_cx, 14, {}, kEdit)};
}

ControlSpec guard_control()
{
    // The tick is the inverse of the element's WithEdit value: ticked stands for 0. The pages turn
    // it round both when they fill the box and when they apply it.
    return control(ids::kEditGuard, ControlKind::Button, 8, 160, 60, 10, S::kEditGuard, kCheck);
}

// Joins the parts in the order given. That order becomes the creation order, which decides both
// the tab sequence and the buddies of the spin controls, so the parts must not be sorted or merged
// differently.
DialogTemplate page_template(std::vector<std::vector<ControlSpec>> parts)
{
    DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    for (auto& part : parts)
        t.controls.insert(t.controls.end(), part.begin(), part.end());
    return t;
}

DialogTemplate line_template()
{
    return page_template({position_controls(11, 13, 120, 45),
                          {control(-1, ControlKind::Static, 12, 65, 22, 8, S::kLineKind),
                           control(ids::kLineKind, ControlKind::ComboBox, 35, 61, 74, 108, {}, kList),
                           control(ids::kLineWidth, ControlKind::ComboBox, 112, 61, 74, 108, {}, kList)},
                          {guard_control()}});
}

DialogTemplate rect_template()
{
    // The format label has an id of its own, unlike the other static texts, because the page hides
    // it together with its field when the element is not a system one. ES_WANTRETURN lets Enter
    // start a new line in the text field instead of pressing the dialog's default button.
    return page_template({position_controls(3, 4, 120, 45),
                          frame_controls(8, 56, 48, 125),
                          {control(ids::kFill, ControlKind::Button, 8, 76, 40, 10, S::kFill, kCheck),
                           control(ids::kWithText, ControlKind::Button, 8, 97, 45, 10, S::kWithText, kCheck),
                           control(ids::kText, ControlKind::Edit, 57, 95, 219, 14, {},
                                   ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP),
                           control(ids::kFormatLabel, ControlKind::Static, 18, 119, 30, 8, S::kFormat),
                           control(ids::kFormat, ControlKind::Edit, 57, 116, 219, 14, {}, kEdit)},
                          url_controls(ids::kRectUrlCheck, ids::kRectUrl, 8, 139, 57, 137, 219),
                          corner_controls(),
                          alignment_controls(218, 40, 57, 49),
                          {guard_control()}});
}

DialogTemplate date_template()
{
    // The format list is a plain CBS_DROPDOWN and not kList, so the user can type a format that is
    // not among the entries. OnCommand handles typing and choosing separately for that reason.
    return page_template(
        {position_controls(3, 4, 120, 45),
         frame_controls(5, 56, 48, 125),
         {control(ids::kFill, ControlKind::Button, 5, 74, 40, 10, S::kFill, kCheck),
          control(-1, ControlKind::Static, 8, 90, 30, 8, S::kDate),
          control(ids::kDate, ControlKind::DateTimePicker, 48, 87, 100, 15, {}, DTS_RIGHTALIGN | WS_TABSTOP),
          control(ids::kPrintDate, ControlKind::Button, 151, 89, 40, 10, S::kPrintDate, kCheck),
          control(-1, ControlKind::Static, 8, 107, 30, 8, S::kDateFormat),
          control(ids::kDateFormat, ControlKind::ComboBox, 48, 105, 137, 92, {},
                  CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
          control(-1, ControlKind::Static, 8, 123, 30, 8, S::kSample),
          control(ids::kSample, ControlKind::Edit, 48, 121, 137, 14, {}, ES_READONLY | ES_AUTOHSCROLL)},
         url_controls(ids::kUrlCheck, ids::kUrl, 8, 140, 48, 138, 180),
         corner_controls(),
         alignment_controls(212, 39, 57, 50),
         {guard_control()}});
}

DialogTemplate arc_template()
{
    const DWORD radio = BS_AUTORADIOBUTTON | WS_TABSTOP;
    // The three arc radio buttons need consecutive ids from kArc to kChord, since the page turns
    // an id into the stored arc type by subtraction. There are no corner controls here, which is
    // why the page's frame_rule call passes false for them.
    return page_template({position_controls(8, 10, 138, 56),
                          frame_controls(8, 74, 48, 125),
                          {control(ids::kFill, ControlKind::Button, 8, 92, 40, 10, S::kFill, kCheck),
                           control(ids::kWithText, ControlKind::Button, 8, 111, 38, 10, S::kWithText, kCheck),
                           control(ids::kText, ControlKind::Edit, 48, 109, 224, 27, {},
                                   ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP),
                           control(-1, ControlKind::GroupBox, 155, 10, 116, 26, S::kArcGroup),
                           control(ids::kArc, ControlKind::Button, 160, 21, 34, 10, S::kArc, radio),
                           control(ids::kSector, ControlKind::Button, 196, 21, 34, 10, S::kSector, radio),
                           control(ids::kChord, ControlKind::Button, 232, 21, 34, 10, S::kChord, radio)},
                          url_controls(ids::kUrlCheck, ids::kUrl, 8, 140, 48, 138, 224),
                          alignment_controls(213, 50, 58, 50),
                          {guard_control()}});
}

DialogTemplate object_template(bool custom)
{
    // The custom page shifts the two line lists nine units to the left and puts the system item
    // row between them and the URL row, which moves down from 91 to 103.
    const int list_x = custom ? 39 : 48, width_x = custom ? 116 : 125;
    std::vector<std::vector<ControlSpec>> parts{position_controls(3, 4, 120, 45),
                                                frame_controls(8, 58, list_x, width_x)};
    if (custom) {
        parts.push_back({control(-1, ControlKind::Static, 8, 81, 52, 8, S::kSystemItem),
                         control(ids::kSysList, ControlKind::ComboBox, 62, 79, 110, 103, {},
                                 CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)});
        parts.push_back(url_controls(ids::kUrlCheck, ids::kUrl, 8, 103, 47, 101, 219));
    } else {
        parts.push_back(url_controls(ids::kUrlCheck, ids::kUrl, 8, 91, 48, 89, 219));
    }
    parts.push_back({guard_control()});
    return page_template(std::move(parts));
}

DialogTemplate group_template()
{
    return page_template({position_controls(11, 13, 120, 45), {guard_control()}});
}

void set_ime(HWND control, bool open)
{
    // A control without an input context is simply left alone. A context that was obtained must be
    // released again with the same window handle.
    if (HIMC context = ImmGetContext(control)) {
        ImmSetOpenStatus(context, open ? TRUE : FALSE);
        ImmReleaseContext(control, context);
    }
}

// The host of an element through its parent form (the answer is borrowed).
ComPtr<IQSysObj> host_of(IQDrawObj* element)
{
    ComPtr<IQSysObj> host;
    // The raw pointer is lent and so is not released. What the ComPtr holds is the separate
    // reference from QueryInterface. A null element, a failed call or an object without IQSysObj
    // gives an empty result, which the callers test for.
    IUnknown* unknown = nullptr;
    if (element && SUCCEEDED(element->GetQSysUnknown(&unknown)) && unknown)
        unknown->QueryInterface(IID_IQSysObj, host.put_void());
    return host;
}

}  // namespace

// ---- the tables ---------------------------------------------------------------------------------

SHORT line_width_of_entry(int entry)
{
    // Outside the ten entries the answer is -1, a value that can't be confused with a stored
    // width.
    return entry >= 0 && entry < 10 ? kWidths[entry] : -1;
}

int line_width_entry(int width)
{
    // Zero and negative widths have no row. The -1 goes on to CB_SETCURSEL, where it clears the
    // selection.
    if (width <= 0) return -1;
    // Each stored width shows as the entry nearest to it, upwards from the midpoints.
    constexpr int kFirstOf[] = {1, 2, 3, 4, 6, 9, 11, 14, 18, 26};
    // The thresholds must ascend, since the last one reached wins. Width 8 passes 6 but not 9 and
    // shows as entry 4 (0.7mm), while 9 shows as entry 5 (1.0mm). Anything above 30 stays on the
    // last entry.
    int entry = 0;
    for (int i = 0; i < 10; ++i)
        if (width >= kFirstOf[i]) entry = i;
    return entry;
}

std::u16string line_width_label(int entry)
{
    if (entry < 0 || entry >= 10) return {};
    char text[16];
    // Tenths become millimetres with one decimal: 1 gives "0.1mm" and 30 gives "3.0mm". The
    // longest text is far shorter than the buffer.
    std::snprintf(text, sizeof text, "%3.1fmm", kWidths[entry] / 10.0);
    return common::Utf8ToU16(text);
}

int line_width_sample(int entry)
{
    return entry >= 0 && entry < 10 ? kWidthPens[entry] : 1;
}

COLORREF line_width_sample_colour(int entry)
{
    return entry >= 0 && entry < 10 ? kWidthColours[entry] : 0;
}

int alignment_button(SHORT align)
{
    // A linear search through nine values. An alignment not in the table, such as 3, falls back to
    // the first button, so a button is selected in every case.
    for (int i = 0; i < 9; ++i)
        if (kAlignments[i] == align) return ids::kAlignFirst + i;
    return ids::kAlignFirst;
}

SHORT alignment_of_button(int id)
{
    return id >= ids::kAlignFirst && id <= ids::kAlignLast ? kAlignments[id - ids::kAlignFirst] : 0;
}

HRESULT GetDefaultFormFont(IFontDisp** font)
{
    // The result is cleared before anything can fail. OnApply ignores the HRESULT and looks at the
    // pointer alone, so it must be null on each failure path after this point.
    if (!font) return E_INVALIDARG;
    *font = nullptr;
    ComPtr<ITablonSystem> defaults;
    HRESULT hr =
        CoCreateInstance(CLSID_TablonSystem, nullptr, CLSCTX_INPROC_SERVER, IID_ITablonSystem, defaults.put_void());
    if (FAILED(hr)) return hr;
    Bstr key(S::kDefaultsKey);
    // The defaults have to be loaded under their key before the font is asked for. A failure here
    // is returned and the font stays null.
    if (FAILED(hr = defaults->LoadDefault(key.get()))) return hr;
    return defaults->get_FormFont(font);
}

// ---- the shared page ------------------------------------------------------------------------------

template <typename Derived>
DrawPropPage<Derived>::DrawPropPage(DialogTemplate tmpl, const char16_t* title, const char16_t* doc)
    : platform::ui::PropertyPageImpl<Derived>(std::move(tmpl), title, doc)
{}

template <typename Derived> bool DrawPropPage<Derived>::take_element()
{
    // The old element is dropped first, so a page without a usable object ends up with none. Just
    // the first object of the selection is edited. On false the pages show their preset values,
    // and OnApply returns S_OK without writing.
    element_ = {};
    const auto& objects = this->objects();
    if (objects.empty() || !objects.front()) return false;
    objects.front()->QueryInterface(IID_IQDrawObj, element_.put_void());
    return element_ != nullptr;
}

template <typename Derived> void DrawPropPage<Derived>::read_lines(bool frame)
{
    if (!element_ || !frame) {
        // Without a frame the stored line is not read, but the work copy still gets a solid black
        // line of 0.1mm. These values are what frame_rule or list_rule selects when the user later
        // ticks the frame box.
        work_.line_type = 0;
        work_.line_width = 1;
        work_.sample_colour = 0;
        return;
    }
    OLE_COLOR colour = 0;
    element_->get_FrameColor(&colour);
    COLORREF rgb = 0;
    // OleTranslateColor turns system colour indexes into a real RGB value, which the drawing code
    // needs. If it fails, the samples are drawn in black.
    if (FAILED(OleTranslateColor(colour, nullptr, &rgb))) rgb = 0;
    work_.sample_colour = rgb;
    element_->get_LineType(&work_.line_type);
    element_->get_LineWidth(&work_.line_width);
}

template <typename Derived> void DrawPropPage<Derived>::fill_lists(bool select)
{
    // The rows go in unsorted, so row i is line type i, or width entry i in the second list.
    // OnDrawItem and apply_lines use the row index directly. The function appends without
    // clearing, so it is meant to run once, from OnInitDialog.
    for (int i = 0; i < 6; ++i) {
        const auto at =
            this->SendDlgItemMessage(ids::kLineKind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S::kLineKinds[i]));
        this->SendDlgItemMessage(ids::kLineKind, CB_SETITEMDATA, static_cast<WPARAM>(at), i);
    }
    for (int i = 0; i < 10; ++i) {
        const std::u16string label = line_width_label(i);
        const auto at =
            this->SendDlgItemMessage(ids::kLineWidth, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
        this->SendDlgItemMessage(ids::kLineWidth, CB_SETITEMDATA, static_cast<WPARAM>(at), kWidths[i]);
    }
    select_lists(select);
}

template <typename Derived> void DrawPropPage<Derived>::select_lists(bool select)
{
    // A selection of -1 empties the closed field. It is used when there is no frame and for a
    // stored type outside 0 to 5. Setting a selection by message raises no CBN_SELCHANGE, so this
    // does not mark the page as changed.
    const int kind = select && work_.line_type >= 0 && work_.line_type < 6 ? work_.line_type : -1;
    const int width = select ? line_width_entry(work_.line_width) : -1;
    this->SendDlgItemMessage(ids::kLineKind, CB_SETCURSEL, static_cast<WPARAM>(kind));
    this->SendDlgItemMessage(ids::kLineWidth, CB_SETCURSEL, static_cast<WPARAM>(width));
}

template <typename Derived> void DrawPropPage<Derived>::show_position()
{
    // Writing a field raises EN_CHANGE, which runs OnCommand and marks the page. During
    // OnInitDialog this is undone by finish_creation.
    this->SetDlgItemInt(ids::kLeft, work_.rect.left);
    this->SetDlgItemInt(ids::kTop, work_.rect.top);
    this->SetDlgItemInt(ids::kRight, work_.rect.right);
    this->SetDlgItemInt(ids::kBottom, work_.rect.bottom);
}

// Fills the rectangle from the four fields, or reports the first problem to the user and returns
// false. On false the rectangle may be partly filled, so callers return E_INVALIDARG without using
// it. They call this before writing to the element, which keeps a rejected apply from changing
// half of the properties.
template <typename Derived> bool DrawPropPage<Derived>::read_checked_position(RECT& rect)
{
    // The paper of the form the element is on; a form's largest paper without one.
    LONG width = kLargestPaper, height = kLargestPaper;
    if (element_) {
        IUnknown* parent = nullptr;  // lent: the element keeps no reference to its form
        ComPtr<ITablonDocument> form;
        if (SUCCEEDED(element_->get_Parent(&parent)) && parent &&
            SUCCEEDED(parent->QueryInterface(IID_ITablonDocument, form.put_void())) && form) {
            LONG w = 0, h = 0;
            // Either size is taken over on its own and only when positive, so a form that answers
            // one of the two still limits that direction while the other keeps the general
            // maximum.
            if (SUCCEEDED(form->get_PaperWidth(&w)) && w > 0) width = w;
            if (SUCCEEDED(form->get_PaperHeight(&h)) && h > 0) height = h;
        }
    }
    // Ties each field to its limit and to the member of RECT it fills, so one loop can check all
    // four. Horizontal sides are held against the paper width, vertical ones against the height.
    const struct {
        int id;
        LONG limit;
        LONG RECT::*side;
    } fields[] = {{ids::kLeft, width, &RECT::left},
                  {ids::kTop, height, &RECT::top},
                  {ids::kRight, width, &RECT::right},
                  {ids::kBottom, height, &RECT::bottom}};
    for (const auto& f : fields) {
        const std::optional<LONG> value = whole_number_in(this->GetDlgItemText(f.id));
        // Both ends are allowed: on paper 2100 wide, 0 and 2100 pass and 2101 does not. Empty text
        // or text that is not a whole number is treated just like a value off the paper.
        if (!value || *value < 0 || *value > f.limit) {
            std::u16string text(S::kPositionOutOfPaper);
            // The message holds placeholders for width and height in that order. Each pass
            // replaces the first one still present, and since the inserted text is digits only,
            // the second pass finds the second placeholder.
            for (const LONG n : {width, height})
                if (const auto at = text.find(u"%ld"); at != std::u16string::npos)
                    text.replace(at, 3, ascii_to_u16(std::to_string(n)));
            MessageBox(this->hwnd(), text.c_str(), S::kPositionCaption, MB_OK | MB_ICONEXCLAMATION);
            if (HWND field = this->GetDlgItem(f.id)) SetFocus(field);
            return false;
        }
        rect.*f.side = *value;
    }
    // The element is asked for its type afresh, with the work copy as the starting value. The type
    // is passed on because PositionInverted takes it into account along with the rectangle.
    SHORT kind = static_cast<SHORT>(work_.kind);
    if (element_) element_->get_Type(&kind);
    if (PositionInverted(kind, rect)) {
        MessageBox(this->hwnd(), kPositionInverted, S::kPositionCaption, MB_OK | MB_ICONEXCLAMATION);
        // The focus goes to the first field of the pair at fault: left when left exceeds right,
        // otherwise top.
        if (HWND field = this->GetDlgItem(rect.left > rect.right ? ids::kLeft : ids::kTop)) SetFocus(field);
        return false;
    }
    return true;
}

// Brings fill, corner and line controls into step with the frame box. The ticks for fill and
// corner are set from work_, not read from the boxes, so a click handler has to store the new
// state in work_ before it calls this; otherwise the user's click would be reverted at once.
template <typename Derived> void DrawPropPage<Derived>::frame_rule(bool with_fill, bool with_corner)
{
    const bool frame = this->IsDlgButtonChecked(ids::kFrame) == BST_CHECKED;
    if (frame) {
        if (with_fill) this->EnableDlgItem(ids::kFill, true);
        this->EnableDlgItem(ids::kLineKind, true);
        this->EnableDlgItem(ids::kLineWidth, true);
        select_lists(true);
        if (with_fill) this->CheckDlgButton(ids::kFill, work_.fill ? BST_CHECKED : BST_UNCHECKED);
        if (with_corner) {
            // Type 6 takes no corner setting, so its box stays disabled even with a frame.
            this->EnableDlgItem(ids::kCorner, work_.kind != 6);
            this->CheckDlgButton(ids::kCorner, work_.corner ? BST_CHECKED : BST_UNCHECKED);
        }
    } else {
        // Turning the frame off also clears fill and corner in work_, not just on screen. Ticking
        // the frame again therefore brings the boxes back enabled but unticked.
        if (with_fill) {
            this->CheckDlgButton(ids::kFill, BST_UNCHECKED);
            this->EnableDlgItem(ids::kFill, false);
            work_.fill = 0;
        }
        if (with_corner) {
            this->CheckDlgButton(ids::kCorner, BST_UNCHECKED);
            this->EnableDlgItem(ids::kCorner, false);
            work_.corner = 0;
        }
        select_lists(false);
        this->EnableDlgItem(ids::kLineKind, false);
        this->EnableDlgItem(ids::kLineWidth, false);
    }
    // This must come last, since the branches above may just have changed the corner box. The size
    // fields and their spin controls follow its final state.
    if (with_corner) {
        const bool corner = this->IsDlgButtonChecked(ids::kCorner) == BST_CHECKED;
        for (int id : {ids::kCornerX, ids::kCornerY, ids::kSpin1, ids::kSpin2})
            this->EnableDlgItem(id, corner);
    }
}

template <typename Derived> void DrawPropPage<Derived>::url_rule()
{
    // Pages without a URL row leave url_check_ at zero and get no further.
    if (!url_check_) return;
    const bool on = this->IsDlgButtonChecked(url_check_) == BST_CHECKED;
    this->EnableDlgItem(url_edit_, on);
    // Unticking blanks the field, so OnApply then sends an empty URL, and ticking the box again
    // starts from nothing. The write raises EN_CHANGE, one more reason for OnInitDialog to run the
    // rules before finish_creation.
    if (!on) this->SetDlgItemText(url_edit_, u"");
}

template <typename Derived> void DrawPropPage<Derived>::text_rule()
{
    // The text itself is kept when the box is unticked; the field is just disabled. The arc page
    // adds its own step to clear it. The alignment button is set from work_ only while text is on.
    const bool on = this->IsDlgButtonChecked(ids::kWithText) == BST_CHECKED;
    this->EnableDlgItem(ids::kText, on);
    for (int id = ids::kAlignFirst; id <= ids::kAlignLast; ++id)
        this->EnableDlgItem(id, on);
    if (on) this->CheckRadioButton(ids::kAlignFirst, ids::kAlignLast, alignment_button(work_.align));
}

// Callers must have checked element_ already. zero_when_none decides what an empty kind list
// means: true stores type 0, false leaves the element's type as it is. The rectangle page alone
// passes true.
template <typename Derived> void DrawPropPage<Derived>::apply_lines(bool zero_when_none)
{
    // The row index is the line type itself. A width goes through the table instead: row 4 is sent
    // as 7, so an element whose width was 8 and was shown in that row is sent 7 on apply.
    const auto kind = this->SendDlgItemMessage(ids::kLineKind, CB_GETCURSEL);
    if (kind >= 0 || zero_when_none) element_->put_LineType(static_cast<SHORT>(kind >= 0 ? kind : 0));
    const auto entry = this->SendDlgItemMessage(ids::kLineWidth, CB_GETCURSEL);
    // No entry: the list's answer for none, which the element refuses, so it keeps its width.
    element_->put_LineWidth(entry >= 0 ? line_width_of_entry(static_cast<int>(entry)) : SHORT(-1));
}

template <typename Derived> void DrawPropPage<Derived>::finish_creation()
{
    // Filling the fields in OnInitDialog raises the same notifications as typing and marks the
    // page as changed. This has to be the last step of creation, or a page nobody touched would
    // open as dirty.
    if (this->IsDirty()) this->SetDirty(false);
}

// Handles the notifications the pages have in common. Derived pages call it for what they don't
// treat themselves, and clicks it does not know go on to on_click.
template <typename Derived> bool DrawPropPage<Derived>::OnCommand(WORD id, WORD code, HWND)
{
    if (code == EN_SETFOCUS) {
        // The text field opens the input method, while numbers, formats and URLs close it. A page
        // with url_takes_ime_rule_ off leaves the input method alone in its URL field.
        if (id == ids::kText) {
            set_ime(this->GetDlgItem(id), true);
        } else if (is_edit(id) && (url_takes_ime_rule_ || (id != ids::kUrl && id != ids::kRectUrl))) {
            set_ime(this->GetDlgItem(id), false);
        }
        return true;
    }
    // The numeric codes of combo box and button notifications overlap, so this code is tested
    // together with the control's id.
    if (code == CBN_SETFOCUS && id == ids::kDateFormat) {
        set_ime(this->GetDlgItem(id), false);
        return true;
    }
    if (code == EN_CHANGE && is_edit(id)) {
        // Typing 450 puts 300 into the field and a pasted -5 becomes 0. The rewrite raises
        // EN_CHANGE again from inside this handler, but the new value is within range, so it ends
        // there. An empty field counts as 0 and is not rewritten, so the user can clear it and
        // type anew.
        if (corners_ && (id == ids::kCornerX || id == ids::kCornerY)) {
            const LONG value = number_in(this->GetDlgItemText(id));
            if (value < 0) this->SetDlgItemInt(id, 0);
            if (value > kCornerMax) this->SetDlgItemInt(id, kCornerMax);
        }
        mark();
        return false;  // the page may still follow the field
    }
    if (code == CBN_SELCHANGE && (id == ids::kLineKind || id == ids::kLineWidth || id == ids::kSysList)) {
        mark();
        return true;
    }
    if (code == BN_CLICKED) {
        // The alignment lives in work_.align until OnApply, which does not look at the buttons
        // again. Clicking the button already in force does not mark the page as changed.
        if (alignment_ && id >= ids::kAlignFirst && id <= ids::kAlignLast) {
            const SHORT align = alignment_of_button(id);
            this->CheckRadioButton(ids::kAlignFirst, ids::kAlignLast, id);
            if (align != work_.align) {
                work_.align = align;
                mark();
            }
            return true;
        }
        // The auto check box has already toggled when BN_CLICKED arrives, so on_click reads the
        // new state from it.
        return on_click(id);
    }
    return false;
}

template <typename Derived> bool DrawPropPage<Derived>::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (corners_ && nm && nm->code == UDN_DELTAPOS && (id == ids::kSpin1 || id == ids::kSpin2)) {
        // A click moves the corner by ten; a step that would leave 0 to 300 is dropped.
        auto* ud = reinterpret_cast<NMUPDOWN*>(nm);
        // The current value is taken from the field and not from the spin control's own position,
        // so a number typed by hand is the start of the next step.
        const LONG now = number_in(this->GetDlgItemText(id == ids::kSpin1 ? ids::kCornerX : ids::kCornerY));
        const LONG next = now + ud->iDelta * 10;
        if (next < 0 || next > kCornerMax) {
            // A nonzero result tells the spin control to cancel the step. From 295 an upward click
            // would reach 305, so the field stays at 295 and does not jump to 300.
            result = 1;
            return true;
        }
        // The control finishes the step itself by adding iDelta to iPos. With 120 in the field and
        // a click up, iPos is 120 and iDelta 10, and the control writes 130 into its buddy.
        ud->iPos = now;
        ud->iDelta *= 10;
        result = 0;
        return true;
    }
    return false;
}

template <typename Derived> bool DrawPropPage<Derived>::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (!dis || (id != ids::kLineKind && id != ids::kLineWidth)) return false;
    const int index = static_cast<int>(dis->itemID);
    if (index < 0) return true;  // no selection: the empty field shows nothing
    const RECT& r = dis->rcItem;
    const LONG y = (r.top + r.bottom) / 2;
    const RECT label{r.left + kLook.inset + 2, r.top, r.right, r.bottom};
    if (id == ids::kLineKind) {
        // The limit keeps the index inside the six kinds, as the one for widths below does for its
        // ten entries.
        const int kind = std::min(index, 5);
        const COLORREF colour = common::DrawLineListEntry(*dis, S::kLineKinds[kind], label, kLook, work_.sample_colour);
        // The kind sample fills the right half of the row with 3 pixels kept free at both ends.
        // For a row from 0 to 120 it runs from 63 to 117.
        const LONG middle = r.left + (r.right - r.left) / 2;
        common::DrawLineListSample(dis->hDC, {{middle + 3, y}, {r.right - 3, y}, kKindPens[kind], 1, colour});
    } else {
        const int entry = std::min(index, 9);
        const std::u16string text = line_width_label(entry);
        const COLORREF colour = common::DrawLineListEntry(*dis, text, label, kLook, line_width_sample_colour(entry));
        const int pen = line_width_sample(entry);
        // The sample starts a third of the way in, or after the label where the label is wider,
        // so that a thick line never covers the "mm".
        SIZE extent{};
        GetTextExtentPoint32W(dis->hDC, text.c_str(), static_cast<int>(text.size()), &extent);
        // A thick pen reaches half its width past the line's ends, so pen / 2 is added here and
        // taken off at the right. In a row from 0 to 150 with a label from 3 and 40 wide, the
        // label side gives 46 and the third gives 50. A 9-pixel pen then starts at 50 + 4 + 3 = 57
        // and ends at 143.
        const LONG from =
            std::max<LONG>(r.left + (r.right - r.left) / 3, label.left + extent.cx + 3) + pen / 2 + 3;
        common::DrawLineListSample(dis->hDC, {{from, y}, {r.right - pen / 2 - 3, y}, PS_SOLID, pen, colour});
    }
    common::DrawLineListFocus(*dis, kLook);
    return true;
}

template <typename Derived> bool DrawPropPage<Derived>::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (!mis || (id != ids::kLineKind && id != ids::kLineWidth)) return false;
    // The height is asked for while the dialog's controls are being created, before OnInitDialog
    // runs, so the answer must not depend on work_ or on the element.
    mis->itemHeight = kItemHeight;
    return true;
}

// ---- the line page ----------------------------------------------------------------------------------

QDrawLineProp::QDrawLineProp() : DrawPropPage(line_template(), S::kStandardTitle, S::kPropertyDoc) {}

BOOL QDrawLineProp::OnInitDialog()
{
    // The work copy starts from defaults, and whatever the element answers overwrites them.
    // Without an element, type 3 leaves all four position fields enabled.
    work_ = DrawPageWork{};
    work_.kind = 3;
    if (take_element()) {
        element_->get_Type(&work_.kind);
        element_->GetPosition(&work_.rect);
        element_->get_WithEdit(&work_.edit);
    }
    // A line has no frame switch, so its type and width are read in every case where there is an
    // element.
    read_lines(true);
    // Type 1 has its bottom field locked and type 2 its right field. OnCommand fills the locked
    // field from its partner.
    EnableDlgItem(ids::kBottom, work_.kind != 1);
    EnableDlgItem(ids::kRight, work_.kind != 2);
    show_position();
    fill_lists(true);
    CheckDlgButton(ids::kEditGuard, work_.edit ? BST_UNCHECKED : BST_CHECKED);
    finish_creation();
    return TRUE;
}

bool QDrawLineProp::OnCommand(WORD id, WORD code, HWND control)
{
    // The shared handler goes first so that the page is marked, and its answer is returned
    // unchanged after the partner field has been filled.
    const bool handled = DrawPropPage::OnCommand(id, code, control);
    // A horizontal line has one height, a vertical one one x: the free field carries the other.
    if (code == EN_CHANGE && work_.kind == 1 && id == ids::kTop)
        SetDlgItemInt(ids::kBottom, number_in(GetDlgItemText(ids::kTop)));
    if (code == EN_CHANGE && work_.kind == 2 && id == ids::kLeft)
        SetDlgItemInt(ids::kRight, number_in(GetDlgItemText(ids::kLeft)));
    return handled;
}

bool QDrawLineProp::on_click(int id)
{
    if (id != ids::kEditGuard) return false;
    // The box is not copied to work_; OnApply reads it directly.
    mark();
    return true;
}

HRESULT QDrawLineProp::OnApply()
{
    if (!element_) return S_OK;
    RECT r{};
    // Nothing has been written to the element at this point, so a bad position leaves it as it
    // was. The error result reports that the apply failed and the message has already been shown.
    if (!read_checked_position(r)) return E_INVALIDARG;
    element_->put_WithEdit(IsDlgButtonChecked(ids::kEditGuard) == BST_CHECKED ? 0 : 1);
    element_->SetPosition(&r);
    apply_lines(false);
    return S_OK;
}

// ---- the rectangle page -------------------------------------------------------------------------------

QDrawRectProp::QDrawRectProp() : DrawPropPage(rect_template(), S::kStandardTitle, S::kPropertyDoc)
{
    url_check_ = ids::kRectUrlCheck;
    url_edit_ = ids::kRectUrl;
    corners_ = true;
    alignment_ = true;
}

BOOL QDrawRectProp::OnInitDialog()
{
    work_ = DrawPageWork{};
    work_.kind = 4;
    work_.fill = 1;
    work_.frame = 1;
    work_.text = S::kDefaultText;
    if (take_element()) {
        auto& w = work_;
        element_->get_System(&w.system);
        element_->get_Type(&w.kind);
        element_->GetPosition(&w.rect);
        element_->get_WithFill(&w.fill);
        element_->get_WithFrame(&w.frame);
        element_->get_WithText(&w.with_text);
        element_->get_WithCorner(&w.corner);
        // The preset text is meant for a page without an element. It is cleared here so that an
        // element with no text shows an empty field.
        w.text.clear();
        // For a system element the text and format belong to the host and are looked up by the
        // element's system id. If the host can't be reached, host_ is empty and the element's own
        // text is used. OnApply makes the same choice, so both directions deal with the same
        // store.
        if (w.system) {
            element_->get_SysID(&w.sys_id);
            host_ = host_of(element_.get());
        }
        if (host_) {
            Bstr text, format;
            host_->GetSysText(w.sys_id, text.put());
            host_->GetSysFormat(w.sys_id, format.put());
            w.text = bstr_text(text);
            w.format = bstr_text(format);
        } else {
            Bstr text;
            element_->get_Text(text.put());
            w.text = bstr_text(text);
        }
        element_->get_TextAlign(&w.align);
        // Values from 36 up are brought down by 36 so that they match the button table: 41 becomes
        // 5, the middle button. OnApply writes back the reduced value.
        if (w.align >= 36) w.align = static_cast<SHORT>(w.align - 36);
        element_->get_WithEdit(&w.edit);
        element_->get_WithURL(&w.with_url);
        Bstr url;
        element_->get_URL(url.put());
        w.url = bstr_text(url);
        // Type 5 uses the corner sizes whether or not the corner flag is set, and OnApply has the
        // same condition. In other cases the fields show the defaults of the work copy.
        if (w.corner || w.kind == 5) {
            element_->get_CornerX(&w.corner_x);
            element_->get_CornerY(&w.corner_y);
        }
    }
    read_lines(work_.frame != 0);
    // Has to happen before rules(), because frame_rule ticks the corner box from this value.
    if (work_.kind == 6) work_.corner = 0;
    // Without a range of its own a spin control counts the wrong way, as its default maximum lies
    // below its minimum. The range matches the limits that OnNotify enforces.
    for (int spin : {ids::kSpin1, ids::kSpin2})
        SendDlgItemMessage(spin, UDM_SETRANGE32, 0, kCornerMax);
    show_position();
    fill_lists(work_.frame != 0);
    SetDlgItemText(ids::kText, work_.text);
    SetDlgItemText(ids::kFormat, work_.format);
    SetDlgItemText(ids::kRectUrl, work_.url);
    SetDlgItemInt(ids::kCornerX, work_.corner_x);
    SetDlgItemInt(ids::kCornerY, work_.corner_y);
    ShowDlgItem(ids::kFormatLabel, work_.system != 0);
    ShowDlgItem(ids::kFormat, work_.system != 0);
    // The fill and corner boxes are missing from this list on purpose of order: frame_rule sets
    // them from work_ when rules() runs. The boxes set here must be ready before that call,
    // because the rules read them.
    CheckDlgButton(ids::kFrame, work_.frame ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(ids::kWithText, work_.with_text ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(ids::kRectUrlCheck, work_.with_url ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(ids::kEditGuard, work_.edit ? BST_UNCHECKED : BST_CHECKED);
    rules();
    finish_creation();
    return TRUE;
}

void QDrawRectProp::rules()
{
    url_rule();
    frame_rule(true, true);
    // Runs after frame_rule, so type 6 ends with its corner controls disabled whatever was decided
    // there.
    if (work_.kind == 6) {
        for (int id : {ids::kCorner, ids::kCornerX, ids::kCornerY, ids::kSpin1, ids::kSpin2})
            EnableDlgItem(id, false);
    }
    text_rule();
}

bool QDrawRectProp::on_click(int id)
{
    // Each case stores the box's new state in work_ before the rules run, since frame_rule sets
    // boxes from work_. An id not listed returns false and does not mark the page.
    auto checked = [&](int button) { return IsDlgButtonChecked(button) == BST_CHECKED ? 1 : 0; };
    switch (id) {
    case ids::kEditGuard:
        work_.edit = checked(id) ? 0 : 1;
        break;
    case ids::kRectUrlCheck:
        work_.with_url = checked(id);
        break;
    case ids::kFrame:
        work_.frame = checked(id);
        break;
    case ids::kFill:
        work_.fill = checked(id);
        break;
    case ids::kWithText:
        work_.with_text = checked(id);
        break;
    case ids::kCorner:
        work_.corner = checked(id);
        break;
    default:
        return false;
    }
    // The text box affects just the text field and the alignment buttons, so the frame and URL
    // rules need not run for it.
    if (id == ids::kWithText)
        text_rule();
    else
        rules();
    mark();
    return true;
}

HRESULT QDrawRectProp::OnApply()
{
    if (!element_) return S_OK;
    auto checked = [&](int button) -> LONG { return IsDlgButtonChecked(button) == BST_CHECKED ? 1 : 0; };
    RECT r{};
    if (!read_checked_position(r)) return E_INVALIDARG;
    element_->SetPosition(&r);
    LONG had_text = 0;
    // Must be read before put_WithText below, or it could no longer be told whether this apply is
    // the one that turns the text on.
    element_->get_WithText(&had_text);
    element_->put_WithFill(checked(ids::kFill));
    element_->put_WithFrame(checked(ids::kFrame));
    element_->put_WithText(checked(ids::kWithText));
    element_->put_WithCorner(checked(ids::kCorner));
    Bstr text = make_bstr(GetDlgItemText(ids::kText));
    if (work_.system && host_) {
        Bstr format = make_bstr(GetDlgItemText(ids::kFormat));
        host_->SetSysFormat(work_.sys_id, format.get());
        host_->SetSysText(work_.sys_id, text.get());
    } else {
        element_->put_Text(text.get());
    }
    element_->put_TextAlign(work_.align);
    // The default font is set just when text goes from off to on, so a font already chosen for
    // existing text is not replaced. If the defaults can't be loaded, the pointer is null and the
    // element's font is not touched.
    if (!had_text && checked(ids::kWithText)) {
        ComPtr<IFontDisp> font;
        GetDefaultFormFont(font.put());
        if (font) element_->put_TextFont(font.get());
    }
    element_->put_WithEdit(checked(ids::kEditGuard) ? 0 : 1);
    element_->put_WithURL(checked(ids::kRectUrlCheck));
    Bstr url = make_bstr(GetDlgItemText(ids::kRectUrl));
    element_->put_URL(url.get());
    // The narrowing to SHORT loses nothing, since OnCommand holds both fields between 0 and 300.
    if (checked(ids::kCorner) || work_.kind == 5) {
        element_->put_CornerX(static_cast<SHORT>(number_in(GetDlgItemText(ids::kCornerX))));
        element_->put_CornerY(static_cast<SHORT>(number_in(GetDlgItemText(ids::kCornerY))));
    }
    // The lists are empty while the frame is off, so the stored line is left alone in that case.
    if (checked(ids::kFrame)) apply_lines(true);
    return S_OK;
}

// ---- the date page -------------------------------------------------------------------------------------

QDrawDateProp::QDrawDateProp() : DrawPropPage(date_template(), S::kStandardTitle, S::kPropertyDoc)
{
    url_check_ = ids::kUrlCheck;
    url_edit_ = ids::kUrl;
    corners_ = true;
    alignment_ = true;
}

void QDrawDateProp::show_sample()
{
    SetDlgItemText(ids::kSample, common::FormatDate(work_.date, work_.format));
}

void QDrawDateProp::show_date()
{
    // A date that can't be converted leaves the picker as it is.
    SYSTEMTIME st{};
    if (VariantTimeToSystemTime(work_.date, &st))
        SendDlgItemMessage(ids::kDate, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}

BOOL QDrawDateProp::OnInitDialog()
{
    work_ = DrawPageWork{};
    work_.kind = 9;
    work_.fill = 1;
    work_.frame = 1;
    // Today's date and the default format serve a page without an element; an element's own values
    // replace them below.
    work_.date = platform::DateTime::now().value();
    work_.format = S::kDefaultDateFormat;
    if (take_element()) {
        auto& w = work_;
        element_->get_System(&w.system);
        element_->get_Type(&w.kind);
        element_->GetPosition(&w.rect);
        element_->get_WithFill(&w.fill);
        element_->get_WithFrame(&w.frame);
        element_->get_WithCorner(&w.corner);
        element_->get_WithPrintDate(&w.print_date);
        element_->get_Date(&w.date);
        Bstr format;
        element_->get_DateFormat(format.put());
        w.format = bstr_text(format);
        if (w.system) {
            if (FAILED(element_->get_SysID(&w.sys_id))) w.sys_id = -1;
            host_ = host_of(element_.get());
            if (host_) {
                DATE date = 0;
                // The host's date and format replace the element's only when the host delivers
                // them. If one of the two calls fails, the value read from the element stays for
                // that one.
                if (SUCCEEDED(host_->GetSysDate(w.sys_id, &date))) w.date = date;
                Bstr sys_format;
                if (SUCCEEDED(host_->GetSysFormat(w.sys_id, sys_format.put()))) w.format = bstr_text(sys_format);
            }
        }
        element_->get_TextAlign(&w.align);
        element_->get_WithEdit(&w.edit);
        element_->get_WithURL(&w.with_url);
        Bstr url;
        element_->get_URL(url.put());
        w.url = bstr_text(url);
        if (w.corner) {
            element_->get_CornerX(&w.corner_x);
            element_->get_CornerY(&w.corner_y);
        }
    }
    read_lines(work_.frame != 0);
    for (int spin : {ids::kSpin1, ids::kSpin2})
        SendDlgItemMessage(spin, UDM_SETRANGE32, 0, kCornerMax);
    show_position();
    fill_lists(work_.frame != 0);
    for (const char16_t* f : S::kDateFormats)
        SendDlgItemMessage(ids::kDateFormat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f));
    // Set as text and not as a selection, because the stored format need not be one of the listed
    // ones.
    SetDlgItemText(ids::kDateFormat, work_.format);
    show_date();
    show_sample();
    SetDlgItemText(ids::kUrl, work_.url);
    SetDlgItemInt(ids::kCornerX, work_.corner_x);
    SetDlgItemInt(ids::kCornerY, work_.corner_y);
    CheckDlgButton(ids::kFrame, work_.frame ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(ids::kPrintDate, work_.print_date ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(ids::kUrlCheck, work_.with_url ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(ids::kEditGuard, work_.edit ? BST_UNCHECKED : BST_CHECKED);
    // This page has no text switch and does not use text_rule, so it has to select the alignment
    // button itself.
    CheckRadioButton(ids::kAlignFirst, ids::kAlignLast, alignment_button(work_.align));
    rules();
    finish_creation();
    return TRUE;
}

void QDrawDateProp::rules()
{
    url_rule();
    // A system element's date comes from the host, so neither the date nor the print-date box can
    // be edited for it. The format stays editable.
    EnableDlgItem(ids::kDate, work_.system == 0);
    EnableDlgItem(ids::kPrintDate, work_.system == 0);
    frame_rule(true, true);
}

bool QDrawDateProp::OnCommand(WORD id, WORD code, HWND control)
{
    if (id == ids::kDateFormat && (code == CBN_SELCHANGE || code == CBN_EDITCHANGE)) {
        // A chosen entry is the format at once, as a typed one is.
        if (code == CBN_SELCHANGE) {
            // When CBN_SELCHANGE arrives the edit part still shows the old text, so the format is
            // taken from the table by index. The bounds test also covers -1, the answer for no
            // selection. The rows were added in table order, so the two indexes agree.
            const auto at = SendDlgItemMessage(ids::kDateFormat, CB_GETCURSEL);
            if (at >= 0 && at < static_cast<LRESULT>(std::size(S::kDateFormats))) work_.format = S::kDateFormats[at];
        } else {
            work_.format = GetDlgItemText(ids::kDateFormat);
        }
        show_sample();
        mark();
        return true;
    }
    return DrawPropPage::OnCommand(id, code, control);
}

bool QDrawDateProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (nm && id == ids::kDate && nm->code == DTN_DATETIMECHANGE) {
        auto* change = reinterpret_cast<NMDATETIMECHANGE*>(nm);
        // A picker without a date leaves the work copy unchanged, and so does a time that can't be
        // converted. Otherwise the sample is redrawn with the new date in the current format.
        if (change->dwFlags != GDT_NONE) {
            DOUBLE date = 0;
            if (SystemTimeToVariantTime(&change->st, &date)) work_.date = date;
            show_sample();
            mark();
        }
        result = 0;
        return true;
    }
    return DrawPropPage::OnNotify(id, nm, result);
}

bool QDrawDateProp::on_click(int id)
{
    auto checked = [&](int button) { return IsDlgButtonChecked(button) == BST_CHECKED ? 1 : 0; };
    switch (id) {
    case ids::kEditGuard:
        work_.edit = checked(id) ? 0 : 1;
        break;
    case ids::kFrame:
        work_.frame = checked(id);
        break;
    case ids::kFill:
        work_.fill = checked(id);
        break;
    case ids::kUrlCheck:
        work_.with_url = checked(id);
        break;
    case ids::kCorner:
        work_.corner = checked(id);
        break;
    // No other control depends on this box, so it just marks the page, and OnApply reads its
    // state.
    case ids::kPrintDate:
        mark();
        return true;
    default:
        return false;
    }
    rules();
    mark();
    return true;
}

HRESULT QDrawDateProp::OnApply()
{
    if (!element_) return S_OK;
    auto checked = [&](int button) -> LONG { return IsDlgButtonChecked(button) == BST_CHECKED ? 1 : 0; };
    RECT r{};
    if (!read_checked_position(r)) return E_INVALIDARG;
    element_->SetPosition(&r);
    element_->put_WithFill(checked(ids::kFill));
    element_->put_WithFrame(checked(ids::kFrame));
    element_->put_WithCorner(checked(ids::kCorner));
    element_->put_WithPrintDate(checked(ids::kPrintDate));
    // The picker's value is preferred. The work copy stands in when the picker holds no valid date
    // or the conversion fails.
    DATE date = work_.date;
    SYSTEMTIME st{};
    if (SendDlgItemMessage(ids::kDate, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID) {
        DOUBLE picked = 0;
        if (SystemTimeToVariantTime(&st, &picked)) date = picked;
    }
    Bstr format = make_bstr(GetDlgItemText(ids::kDateFormat));
    // Mirrors OnInitDialog: with a host the date and format go to the host under the system id,
    // otherwise to the element itself.
    if (work_.system && host_) {
        host_->SetSysDate(work_.sys_id, date);
        host_->SetSysFormat(work_.sys_id, format.get());
    } else {
        element_->put_Date(date);
        element_->put_DateFormat(format.get());
    }
    element_->put_TextAlign(work_.align);
    element_->put_WithEdit(checked(ids::kEditGuard) ? 0 : 1);
    element_->put_WithURL(checked(ids::kUrlCheck));
    Bstr url = make_bstr(GetDlgItemText(ids::kUrl));
    element_->put_URL(url.get());
    if (checked(ids::kCorner)) {
        element_->put_CornerX(static_cast<SHORT>(number_in(GetDlgItemText(ids::kCornerX))));
        element_->put_CornerY(static_cast<SHORT>(number_in(GetDlgItemText(ids::kCornerY))));
    }
    if (checked(ids::kFrame)) apply_lines(false);
    return S_OK;
}

// ---- the arc page ----------------------------------------------------------------------------------------

QDrawArcProp::QDrawArcProp() : DrawPropPage(arc_template(), S::kStandardTitle, S::kPropertyDoc)
{
    url_check_ = ids::kUrlCheck;
    url_edit_ = ids::kUrl;
    alignment_ = true;
}

BOOL QDrawArcProp::OnInitDialog()
{
    work_ = DrawPageWork{};
    work_.kind = 7;
    work_.fill = 1;
    work_.frame = 1;
    work_.text = S::kDefaultText;
    // With no element to ask, the page opens with the second of the three arc buttons selected.
    work_.arc_type = 1;
    if (take_element()) {
        auto& w = work_;
        element_->get_Type(&w.kind);
        element_->GetPosition(&w.rect);
        element_->get_WithFill(&w.fill);
        element_->get_WithFrame(&w.frame);
        element_->get_WithText(&w.with_text);
        Bstr text;
        element_->get_Text(text.put());
        w.text = bstr_text(text);
        element_->get_TextAlign(&w.align);
        element_->get_ArcType(&w.arc_type);
        element_->get_WithEdit(&w.edit);
        element_->get_WithURL(&w.with_url);
        Bstr url;
        element_->get_URL(url.put());
        w.url = bstr_text(url);
    }
    read_lines(work_.frame != 0);
    show_position();
    fill_lists(work_.frame != 0);
    SetDlgItemText(ids::kText, work_.text);
    SetDlgItemText(ids::kUrl, work_.url);
    // The stored type is the offset from kArc, so 2 selects kChord. A value outside 0 to 2 leaves
    // the three buttons unselected instead of touching a neighbouring id.
    if (work_.arc_type >= 0 && work_.arc_type <= 2)
        CheckRadioButton(ids::kArc, ids::kChord, ids::kArc + work_.arc_type);
    CheckDlgButton(ids::kFrame, work_.frame ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(ids::kWithText, work_.with_text ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(ids::kUrlCheck, work_.with_url ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(ids::kEditGuard, work_.edit ? BST_UNCHECKED : BST_CHECKED);
    rules();
    finish_creation();
    return TRUE;
}

void QDrawArcProp::rules()
{
    url_rule();
    // Passing false keeps frame_rule away from the corner controls, which this template does not
    // contain.
    frame_rule(true, false);
    text_rule();
    // On this page, unlike the rectangle page, turning text off also erases it, so OnApply then
    // stores an empty text. It needs the text box to be set already, so OnInitDialog ticks it
    // before calling rules().
    if (IsDlgButtonChecked(ids::kWithText) != BST_CHECKED) SetDlgItemText(ids::kText, u"");
}

bool QDrawArcProp::on_click(int id)
{
    auto checked = [&](int button) { return IsDlgButtonChecked(button) == BST_CHECKED ? 1 : 0; };
    // The radio buttons change nothing but the stored arc type, so they return before the rules
    // run.
    if (id >= ids::kArc && id <= ids::kChord) {
        work_.arc_type = static_cast<SHORT>(id - ids::kArc);
        mark();
        return true;
    }
    switch (id) {
    case ids::kEditGuard:
        work_.edit = checked(id) ? 0 : 1;
        break;
    case ids::kFrame:
        work_.frame = checked(id);
        break;
    case ids::kFill:
        work_.fill = checked(id);
        break;
    case ids::kWithText:
        work_.with_text = checked(id);
        break;
    case ids::kUrlCheck:
        work_.with_url = checked(id);
        break;
    default:
        return false;
    }
    rules();
    mark();
    return true;
}

HRESULT QDrawArcProp::OnApply()
{
    if (!element_) return S_OK;
    auto checked = [&](int button) -> LONG { return IsDlgButtonChecked(button) == BST_CHECKED ? 1 : 0; };
    RECT r{};
    if (!read_checked_position(r)) return E_INVALIDARG;
    element_->SetPosition(&r);
    LONG had_text = 0;
    // As on the rectangle page, the old state has to be fetched before it is overwritten, so that
    // the default font is given only to text that has just been turned on.
    element_->get_WithText(&had_text);
    element_->put_WithFill(checked(ids::kFill));
    element_->put_WithFrame(checked(ids::kFrame));
    element_->put_WithText(checked(ids::kWithText));
    Bstr text = make_bstr(GetDlgItemText(ids::kText));
    element_->put_Text(text.get());
    element_->put_TextAlign(work_.align);
    if (!had_text && checked(ids::kWithText)) {
        ComPtr<IFontDisp> font;
        GetDefaultFormFont(font.put());
        if (font) element_->put_TextFont(font.get());
    }
    element_->put_WithEdit(checked(ids::kEditGuard) ? 0 : 1);
    element_->put_WithURL(checked(ids::kUrlCheck));
    Bstr url = make_bstr(GetDlgItemText(ids::kUrl));
    element_->put_URL(url.get());
    if (checked(ids::kFrame)) apply_lines(false);
    element_->put_ArcType(work_.arc_type);
    return S_OK;
}

// ---- the object and custom-element pages ---------------------------------------------------------------

template <bool Custom>
DrawObjectPage<Custom>::DrawObjectPage()
    : DrawPropPage<DrawObjectPage<Custom>>(object_template(Custom), S::kStandardTitle, S::kPropertyDoc)
{
    // The base class depends on the template parameter, so its members are reached through this->;
    // the bare names would not be found.
    this->url_check_ = ids::kUrlCheck;
    this->url_edit_ = ids::kUrl;
    this->url_takes_ime_rule_ = !Custom;
}

// The counterpart of frame_rule for pages without fill and corner. The lists are selected from
// work_ when there is a frame and emptied when there is none.
template <bool Custom> void DrawObjectPage<Custom>::list_rule()
{
    const bool frame = this->IsDlgButtonChecked(ids::kFrame) == BST_CHECKED;
    this->EnableDlgItem(ids::kLineKind, frame);
    this->EnableDlgItem(ids::kLineWidth, frame);
    this->select_lists(frame);
}

template <bool Custom> void DrawObjectPage<Custom>::fill_system_items()
{
    auto host = host_of(this->element_.get());
    if (!host) return;
    SHORT count = 0;
    host->GetSysCount(&count);
    // Entries are added in the host's own order to an unsorted list, so a row's index is the
    // system id. The selection below and OnApply both depend on this.
    for (SHORT i = 0; i < count; ++i) {
        SHORT kind = 0;
        Bstr caption;
        LONG host_value = 0;
        host->GetSysInfo(i, &kind, caption.put(), &host_value);
        std::u16string text = bstr_text(caption);
        // A field without a caption gets the general name, which is also the text searched for
        // below when a new element needs a field.
        if (text.empty()) text = S::kCustomElement;
        this->SendDlgItemMessage(ids::kSysList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    const SHORT sys_id = this->work_.sys_id;
    if (sys_id >= 0) {
        this->SendDlgItemMessage(ids::kSysList, CB_SETCURSEL, static_cast<WPARAM>(sys_id));
    } else if (count > 0) {
        // A new custom element: the first custom field, looked for from the second entry round.
        const auto found =
            this->SendDlgItemMessage(ids::kSysList, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(S::kCustomElement));
        // CB_FINDSTRING matches by prefix. If nothing matches it answers -1, and the list then
        // shows no selection.
        this->SendDlgItemMessage(ids::kSysList, CB_SETCURSEL, static_cast<WPARAM>(found));
    }
    // The page shows which field the element is; it does not let the user change it.
    this->EnableDlgItem(ids::kSysList, false);
}

template <bool Custom> BOOL DrawObjectPage<Custom>::OnInitDialog()
{
    auto& w = this->work_;
    w = DrawPageWork{};
    w.kind = 10;
    if (this->take_element()) {
        auto* e = this->element_.get();
        // Custom is a compile-time constant, so the plain object page does not ask for a system id
        // here, fill the list below, or write an id in OnApply.
        if (Custom) e->get_SysID(&w.sys_id);
        e->get_Type(&w.kind);
        e->GetPosition(&w.rect);
        e->get_WithFrame(&w.frame);
        e->get_WithEdit(&w.edit);
        e->get_WithURL(&w.with_url);
        Bstr url;
        e->get_URL(url.put());
        w.url = bstr_text(url);
    }
    this->read_lines(w.frame != 0);
    // Needs element_ and work_.sys_id, so it has to come after the element has been read.
    if (Custom) fill_system_items();
    this->show_position();
    this->fill_lists(w.frame != 0);
    this->SetDlgItemText(ids::kUrl, w.url);
    this->CheckDlgButton(ids::kFrame, w.frame ? BST_CHECKED : BST_UNCHECKED);
    this->CheckDlgButton(ids::kUrlCheck, w.with_url ? BST_CHECKED : BST_UNCHECKED);
    this->CheckDlgButton(ids::kEditGuard, w.edit ? BST_UNCHECKED : BST_CHECKED);
    // The page opens in the state its check boxes call for, as every click keeps it.
    this->url_rule();
    list_rule();
    this->finish_creation();
    return TRUE;
}

template <bool Custom> bool DrawObjectPage<Custom>::on_click(int id)
{
    auto& w = this->work_;
    // Read once for the control that was clicked. As on the other pages, the state goes into work_
    // first and the rules follow.
    const bool on = this->IsDlgButtonChecked(id) == BST_CHECKED;
    switch (id) {
    case ids::kEditGuard:
        w.edit = on ? 0 : 1;
        break;
    case ids::kFrame:
        w.frame = on ? 1 : 0;
        break;
    case ids::kUrlCheck:
        w.with_url = on ? 1 : 0;
        break;
    default:
        return false;
    }
    this->url_rule();
    list_rule();
    this->mark();
    return true;
}

template <bool Custom> HRESULT DrawObjectPage<Custom>::OnApply()
{
    auto* e = this->element_.get();
    if (!e) return S_OK;
    RECT r{};
    if (!this->read_checked_position(r)) return E_INVALIDARG;
    auto checked = [&](int button) -> LONG { return this->IsDlgButtonChecked(button) == BST_CHECKED ? 1 : 0; };
    // The list is disabled, but its selection can still be read. The row index is written back as
    // the system id.
    if (Custom) e->put_SysID(static_cast<SHORT>(this->SendDlgItemMessage(ids::kSysList, CB_GETCURSEL)));
    e->put_WithEdit(checked(ids::kEditGuard) ? 0 : 1);
    e->put_WithURL(checked(ids::kUrlCheck));
    Bstr url = make_bstr(this->GetDlgItemText(ids::kUrl));
    e->put_URL(url.get());
    e->SetPosition(&r);
    e->put_WithFrame(checked(ids::kFrame));
    // Without a frame both lists are empty, and apply_lines would send -1 as the width, so it is
    // skipped.
    if (checked(ids::kFrame)) this->apply_lines(false);
    return S_OK;
}

// ---- the group page ----------------------------------------------------------------------------------------

QDrawGroupProp::QDrawGroupProp() : DrawPropPage(group_template(), S::kGroupTitle, S::kGroupDoc) {}

BOOL QDrawGroupProp::OnInitDialog()
{
    work_ = DrawPageWork{};
    work_.kind = 15;
    // Without an element the box therefore opens ticked, since it shows the inverse of this value.
    work_.edit = 0;
    if (take_element()) {
        element_->get_Type(&work_.kind);
        element_->GetPosition(&work_.rect);
        element_->get_WithEdit(&work_.edit);
    }
    // The group page has no line lists, URL or text, so neither the line reading nor the rules are
    // needed. Only the position and the edit box are filled before the dirty mark is reset.
    show_position();
    CheckDlgButton(ids::kEditGuard, work_.edit ? BST_UNCHECKED : BST_CHECKED);
    finish_creation();
    return TRUE;
}

bool QDrawGroupProp::on_click(int id)
{
    if (id != ids::kEditGuard) return false;
    mark();
    return true;
}

HRESULT QDrawGroupProp::OnApply()
{
    if (!element_) return S_OK;
    RECT r{};
    // Checked before ResizeTo, because that call changes the members as well as the group's own
    // rectangle.
    if (!read_checked_position(r)) return E_INVALIDARG;
    // The members are scaled into the new rectangle; their fonts keep their sizes.
    element_->ResizeTo(&r, 0);
    element_->put_WithEdit(IsDlgButtonChecked(ids::kEditGuard) == BST_CHECKED ? 0 : 1);
    return S_OK;
}

// The template bodies are in this source file, so other units can use just the versions
// instantiated here. A new page class built on DrawPropPage needs its own line, or the program
// won't link where its members are used elsewhere.
template class DrawPropPage<QDrawLineProp>;
template class DrawPropPage<QDrawRectProp>;
template class DrawPropPage<QDrawDateProp>;
template class DrawPropPage<QDrawArcProp>;
template class DrawPropPage<QDrawObjProp>;
template class DrawPropPage<QDrawObjPropEx>;
template class DrawPropPage<QDrawGroupProp>;
template class DrawObjectPage<false>;
template class DrawObjectPage<true>;

}  // namespace tablonstore
