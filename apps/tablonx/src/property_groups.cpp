// The property pane's groups for selected draw objects: データ (kind, data link, position,
// hyperlink, edit protection), 枠線 (frame, line style, fill, rounded corners) and 文字列 or 日付
// (text or date, and the font). A multi-selection is shown through the form window's record,
// whose getters answer S_OK only for a value every selected object shares; any other answer is
// shown as mixed.
#include <common/text_pattern.h>
#include <platform/com/color.h>
#include <platform/com/datetime.h>
#include <platform/com/memory.h>

#include <cstdio>
#include <sysquote/iqsysobj.h>
#include <tablonstore/date_formats.h>

#include "property_grid_items.h"
#include "property_grid_strings.h"
#include "property_pane.h"

namespace tablonx {

using platform::ComPtr;
using platform::frame::PropertyGridProperty;
namespace id = prop_id;

namespace {

// Shown for a value that was not answered with S_OK. It is not among the choices of a row, so it
// cannot be picked as a value.
constexpr char16_t kMixed[] = u"*****";
constexpr char16_t kYes[] = u"はい";
constexpr char16_t kNo[] = u"いいえ";

// The element kinds of a form (IQDrawObj::Type).
constexpr SHORT kHLine = 1, kVLine = 2, kLine = 3, kEllipse = 6, kDate = 9, kEmbedded = 10, kPicture = 11;

// Kind 0 is the answer for several objects together. Numbers without a name here, such as 12 to 14
// or the -1 of a type that could not be read, fall to 不明.
const char16_t* kind_name(SHORT kind)
{
    switch (kind) {
    case 0:
        return u"複数選択";
    case 1:
        return u"横線";
    case 2:
        return u"縦線";
    case 3:
        return u"直線";
    case 4:
        return u"矩形";
    case 5:
        return u"角丸矩形";
    case 6:
        return u"楕円";
    case 7:
        return u"円弧";
    case 8:
        return u"文字";
    case 9:
        return u"日付";
    case 10:
        return u"オブジェクト";
    case 11:
        return u"ピクチャー";
    case 15:
        return u"グループ";
    default:
        return u"不明";
    }
}

bool has_fill(SHORT kind)
{
    // Stated as exclusions, so kind 0, which FillMultiSelection passes, counts as fillable.
    // FillSingleSelection also uses this test to decide whether an object gets a text group.
    return !(kind == kHLine || kind == kVLine || kind == kLine || kind == kEmbedded || kind == kPicture);
}

bool has_corners(SHORT kind)
{
    // Corners need a kind that can be filled and is not an ellipse. Kind 0 passes, so a
    // multi-selection can show the corner rows too.
    return has_fill(kind) && kind != kEllipse;
}

// The place in the array is the line type read from the object, 0 to 5, with なし last. The edit
// side compares these same texts, so both lists must agree.
constexpr const char16_t* kLineTypes[] = {u"実線", u"点線", u"破線", u"一点鎖線", u"二点鎖線", u"なし"};
// The edit side recognises a choice by its first three characters, and FillFrameGroup formats a
// stored width in the same form, so "1.2 mm" must keep one decimal and start with the number.
constexpr const char16_t* kLineWidths[] = {u"0.1 mm", u"0.2 mm", u"0.3 mm", u"0.5 mm", u"0.7 mm",
                                           u"1.0 mm", u"1.2 mm", u"1.5 mm", u"2.0 mm", u"3.0 mm"};
constexpr const char16_t* kFontSizes[] = {u"6",  u"8",  u"9",  u"10", u"11", u"12", u"14", u"16",
                                          u"18", u"20", u"24", u"28", u"32", u"48", u"72"};

// A value item: read-only unless `editable`, with its choices (a choice item cannot be typed into).
std::unique_ptr<PropertyGridProperty> item(int item_id, const char16_t* label, platform::Variant value,
                                           const char16_t* description, bool editable = false,
                                           std::span<const char16_t* const> choices = {})
{
    // The item id travels as the property's data. OnPropertyChanged reads it back to find out
    // which value was edited, and apply_paper_edit finds rows by it.
    auto p = std::make_unique<PropertyGridProperty>(label, value, description, static_cast<DWORD_PTR>(item_id));
    for (const char16_t* c : choices)
        p->AddOption(c, TRUE);
    // Set last and independent of the choices: the font size and date format rows pass both, so a
    // value can be picked or typed there.
    p->AllowEdit(editable ? TRUE : FALSE);
    return p;
}

// A flag read as one of two texts: mixed (any answer but S_OK) as "*****"; `on` tells whether
// the answer was S_OK and not 0.
std::u16string flag_text(IQDrawObj* o, HRESULT (STDMETHODCALLTYPE IQDrawObj::*get)(LONG*), const char16_t* yes,
                         const char16_t* no, bool* on = nullptr)
{
    LONG value = 0;
    // The comparison is with S_OK itself. S_FALSE also counts as success in COM, so a SUCCEEDED
    // test would take a mixed answer for a real flag.
    const bool read = (o->*get)(&value) == S_OK;
    // A mixed flag reports off, so rows that hang on it, such as the URL or the line style, are
    // left out when the objects disagree.
    if (on) *on = read && value != 0;
    if (!read) return kMixed;
    return value ? yes : no;
}

// An OLE colour as RGB; `fallback` when the object answers mixed.
COLORREF color_of(IQDrawObj* o, HRESULT (STDMETHODCALLTYPE IQDrawObj::*get)(OLE_COLOR*), COLORREF fallback)
{
    OLE_COLOR value = 0;
    if ((o->*get)(&value) != S_OK) return fallback;
    COLORREF rgb = 0;
    // An OLE colour may name a system colour instead of an RGB value; the translation turns it
    // into the RGB in force now. One that cannot be translated gives the fallback as well.
    if (FAILED(OleTranslateColor(value, nullptr, &rgb))) return fallback;
    return rgb;
}

std::unique_ptr<apps_common::CQPropertyGridColorProperty> color_item(int item_id, const char16_t* label, COLORREF color,
                                                                     const char16_t* description, bool other_button)
{
    auto p = std::make_unique<apps_common::CQPropertyGridColorProperty>(label, color, description,
                                                                        static_cast<DWORD_PTR>(item_id));
    // The button for other colours is offered on the frame and fill colours; the font colour row
    // leaves it out.
    if (other_button) p->EnableOtherButton(apps_common::grid_text::kOtherButton, FALSE, TRUE);
    p->AllowEdit(TRUE);
    return p;
}

}  // namespace

// ---- the selection ----

void CPropertiesWnd::FillSingleSelection()
{
    IUnknown* selected = nullptr;  // lent by the control
    ComPtr<IQDrawObj> object;
    // The object must arrive with S_OK, be non-null and offer IQDrawObj; otherwise no group is
    // added. The lent pointer is not released here, while the queried one holds its own reference.
    if (m_pView->Selections(0, &selected) != S_OK || !selected ||
        FAILED(selected->QueryInterface(IID_IQDrawObj, object.put_void())) || !object)
        return;
    LONG system = 0;
    object->get_System(&system);
    SHORT kind = 0;
    object->get_Type(&kind);
    auto data = std::make_unique<PropertyGridProperty>(u"データ", 0);
    // A group is filled before it is handed to the list: AddProperty takes over ownership, and the
    // local pointer is empty afterwards.
    FillDataGroup(data.get(), object.get(), system != 0);
    m_wndPropList.AddProperty(std::move(data));
    auto frame = std::make_unique<PropertyGridProperty>(u"枠線", 0);
    FillFrameGroup(frame.get(), object.get(), kind);
    m_wndPropList.AddProperty(std::move(frame));
    // A date gets the date group, another fillable kind the text group. Lines, embedded objects
    // and pictures end after the frame group.
    if (kind == kDate) {
        auto date = std::make_unique<PropertyGridProperty>(u"日付", 0);
        FillDateGroup(date.get(), object.get(), system != 0);
        m_wndPropList.AddProperty(std::move(date));
    } else if (has_fill(kind)) {
        auto text = std::make_unique<PropertyGridProperty>(u"文字列", 0);
        FillTextGroup(text.get(), object.get(), system != 0);
        m_wndPropList.AddProperty(std::move(text));
    }
}

void CPropertiesWnd::FillMultiSelection()
{
    ComPtr<IQDrawObj> object;
    if (FAILED(m_pMultiSel->QueryDrawObj(object.put())) || !object) return;
    LONG system = 0;
    // The record answers S_OK for a shared value alone, so this holds when all selected objects
    // are system elements. A mix of system and plain objects is treated as not system.
    const bool any_system = object->get_System(&system) == S_OK && system != 0;
    // Every selected object a date, all on one date: the date group; otherwise the text group.
    bool all_dates = !m_pMultiSel->items().empty();
    for (const auto& element : m_pMultiSel->items()) {
        SHORT kind = 0;
        // One missing element, unreadable type or other kind settles the question, so the loop
        // stops there.
        if (!element || element->get_Type(&kind) != S_OK || kind != kDate) {
            all_dates = false;
            break;
        }
    }
    DATE date = 0;
    // Dates that differ do not answer S_OK; such a selection gets the text group although each
    // element is a date.
    all_dates = all_dates && object->get_Date(&date) == S_OK;
    auto data = std::make_unique<PropertyGridProperty>(u"データ", 0);
    FillDataGroup(data.get(), object.get(), any_system);
    m_wndPropList.AddProperty(std::move(data));
    auto frame = std::make_unique<PropertyGridProperty>(u"枠線", 0);
    // Kind 0 stands for the whole selection and passes both has_fill and has_corners, so these
    // rows do not depend on which kinds are selected.
    FillFrameGroup(frame.get(), object.get(), 0);
    m_wndPropList.AddProperty(std::move(frame));
    auto third = std::make_unique<PropertyGridProperty>(all_dates ? u"日付" : u"文字列", 0);
    if (all_dates)
        FillDateGroup(third.get(), object.get(), any_system);
    else
        FillTextGroup(third.get(), object.get(), any_system);
    m_wndPropList.AddProperty(std::move(third));
}

// ---- データ ----

void CPropertiesWnd::FillDataGroup(PropertyGridProperty* group, IQDrawObj* object, bool system)
{
    // Starts at -1 so that a type that is not answered shows as 不明 and not as the 0 of a
    // multi-selection.
    SHORT kind = -1;
    object->get_Type(&kind);
    std::u16string kind_text = kind_name(kind);
    // The prefix joins the kind's name: a system element of kind 9 reads システム日付.
    if (system) kind_text = u"システム" + kind_text;
    group->AddSubItem(item(id::kKind, u"種類", platform::Variant(kind_text), u"書式要素の種類"));

    std::u16string link = u"連動なし";
    SHORT sys_id = 0;
    // System elements with one shared field show that field's caption from the host. If their
    // fields differ, SysID does not answer S_OK and the row says that the links lie within the
    // selection.
    const bool single_system = system && object->get_SysID(&sys_id) == S_OK;
    if (system && !single_system) link = u"連動あり[選択内]";
    if (single_system) link = host_values(object).field;
    group->AddSubItem(item(id::kDataLink, u"データ連動", platform::Variant(link), u"ＶＥＬＴＡデータと連動しているか"));

    RECT at{};
    // A position that is not answered with S_OK, as for objects at different places, is shown as
    // four zeros; whatever the call may have written is thrown away.
    if (object->GetPosition(&at) != S_OK) at = RECT{};
    auto position = std::make_unique<PropertyGridProperty>(u"位置", static_cast<DWORD_PTR>(id::kPosition));
    const struct {
        int item_id;
        const char16_t* label;
        LONG value;
        const char16_t* description;
    } sides[] = {{id::kLeft, u"左端", at.left, u"左端の座標"},
                 {id::kRight, u"右端", at.right, u"右端の座標"},
                 {id::kTop, u"上端", at.top, u"上端の座標"},
                 {id::kBottom, u"下端", at.bottom, u"下端の座標"}};
    for (const auto& side : sides) {
        auto p = item(side.item_id, side.label, platform::Variant(side.value), side.description, true);
        // The spin buttons are given no range of their own here; a typed side is checked against
        // the paper in apply_object_edit.
        p->EnableSpinControl(TRUE, 0, 0);
        position->AddSubItem(std::move(p));
    }
    // The group is a new object on each fill, so whether it stands open is taken from m_expand.
    position->Expand(m_expand.position != 0);
    group->AddSubItem(std::move(position));

    bool with_url = false;
    constexpr const char16_t* kLinkChoices[] = {u"ハイパーリンク付", u"ハイパーリンクなし"};
    group->AddSubItem(
        item(id::kLinkFlag, u"リンクフラグ",
             platform::Variant(flag_text(object, &IQDrawObj::get_WithURL, kLinkChoices[0], kLinkChoices[1], &with_url)),
             u"書式要素と関連しているハイパーリンク", false, kLinkChoices));
    // The URL row exists only while the flag was read as set. Changing the flag must therefore
    // rebuild the list, which the edit does.
    if (with_url) {
        platform::Bstr url;
        object->get_URL(url.put());
        group->AddSubItem(
            item(id::kURL, u"ハイパーリンク", platform::Variant(url.str()), u"ハイパーリンク先のＵＲＬ", true));
    }
    // The order matters: the first text stands for a nonzero WithEdit, so the flag is 1 for an
    // element that can be edited and 0 for a protected one.
    constexpr const char16_t* kEditChoices[] = {u"編集可能", u"編集不可"};
    group->AddSubItem(
        item(id::kEditGuard, u"編集保護",
             platform::Variant(flag_text(object, &IQDrawObj::get_WithEdit, kEditChoices[0], kEditChoices[1])),
             u"編集保護がかかっているか否か", false, kEditChoices));
}

// ---- 枠線 ----

void CPropertiesWnd::FillFrameGroup(PropertyGridProperty* group, IQDrawObj* object, SHORT kind)
{
    constexpr const char16_t* kFrameChoices[] = {u"枠線あり", u"枠線なし"};
    bool framed = false;
    group->AddSubItem(item(
        id::kFrameFlag, u"枠線フラグ",
        platform::Variant(flag_text(object, &IQDrawObj::get_WithFrame, kFrameChoices[0], kFrameChoices[1], &framed)),
        u"枠線があるかないか", false, kFrameChoices));
    // The window text colour is shown where the objects have no colour in common; it is a display
    // value and is not written to them.
    const COLORREF window_text = GetSysColor(COLOR_WINDOWTEXT);
    // Style, width and colour of the line are shown for a frame known to be on. Without a frame,
    // or with a mixed flag, the whole subgroup is left out.
    if (framed) {
        auto style = std::make_unique<PropertyGridProperty>(u"スタイル", static_cast<DWORD_PTR>(id::kStyle));
        SHORT type = -1;
        const bool type_read = object->get_LineType(&type) == S_OK;
        // The range is checked before the number is used as an index, so a type outside 0 to 5
        // shows as mixed.
        const std::u16string type_text = type_read && type >= 0 && type <= 5 ? kLineTypes[type] : kMixed;
        style->AddSubItem(item(id::kLineType, u"枠線の線種", platform::Variant(type_text), u"枠線の線種を指定します",
                               false, kLineTypes));
        SHORT width = 0;
        std::u16string width_text = kMixed;
        // A width of zero or less is shown as mixed, like one that was not answered.
        if (object->get_LineWidth(&width) == S_OK && width > 0) {
            char buffer[32];
            // Widths are stored in 0.1 mm: 12 becomes "1.2 mm" and 5 becomes "0.5 mm", matching
            // the texts in kLineWidths. The largest SHORT gives "3276.7 mm", well within the
            // buffer.
            std::snprintf(buffer, sizeof buffer, "%3.1f mm", width * 0.1);
            // Each char is widened to one UTF-16 unit, which is right here because the formatted
            // text is plain ASCII.
            width_text = std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
        }
        style->AddSubItem(item(id::kLineWidth, u"枠線の太さ", platform::Variant(width_text), u"枠線の太さを指定します",
                               false, kLineWidths));
        style->AddSubItem(color_item(id::kFrameColor, u"枠線の色",
                                     color_of(object, &IQDrawObj::get_FrameColor, window_text), u"枠線の色を指定します",
                                     true));
        style->Expand(m_expand.style != 0);
        group->AddSubItem(std::move(style));
    }
    if (has_fill(kind)) {
        constexpr const char16_t* kFillChoices[] = {u"塗潰", u"透明"};
        bool filled = false;
        group->AddSubItem(item(
            id::kFillFlag, u"塗潰フラグ",
            platform::Variant(flag_text(object, &IQDrawObj::get_WithFill, kFillChoices[0], kFillChoices[1], &filled)),
            u"書式要素の内部を塗潰すか否か", false, kFillChoices));
        // The colour row follows the flag just read, so a transparent or mixed selection shows
        // none.
        if (filled)
            group->AddSubItem(color_item(id::kFillColor, u"塗潰しの色",
                                         color_of(object, &IQDrawObj::get_BackColor, window_text),
                                         u"塗潰しの色を指定します", true));
    }
    // Corners belong to the frame: without one the corner rows are left out, even for a kind that
    // could be rounded.
    if (has_corners(kind) && framed) {
        constexpr const char16_t* kCornerChoices[] = {u"コーナーあり", u"コーナーなし"};
        bool rounded = false;
        group->AddSubItem(item(id::kCornerFlag, u"コーナーフラグ",
                               platform::Variant(flag_text(object, &IQDrawObj::get_WithCorner, kCornerChoices[0],
                                                           kCornerChoices[1], &rounded)),
                               u"矩形のコーナーを丸めるか否か", false, kCornerChoices));
        if (rounded) {
            auto corner =
                std::make_unique<PropertyGridProperty>(u"コーナーサイズ", static_cast<DWORD_PTR>(id::kCornerSize));
            // Both sizes start at 0, the value shown when the object does not supply one.
            SHORT cx = 0, cy = 0;
            object->get_CornerX(&cx);
            object->get_CornerY(&cy);
            auto x = item(id::kCornerX, u"X方向", platform::Variant(cx), u"コーナーのX方向のサイズ", true);
            // The spin buttons run from 0 to 300 on both axes.
            x->EnableSpinControl(TRUE, 0, 300);
            auto y = item(id::kCornerY, u"Y方向", platform::Variant(cy), u"コーナーのY方向のサイズ", true);
            y->EnableSpinControl(TRUE, 0, 300);
            corner->AddSubItem(std::move(x));
            corner->AddSubItem(std::move(y));
            corner->Expand(m_expand.corner != 0);
            group->AddSubItem(std::move(corner));
        }
    }
}

// ---- 文字列 and 日付 ----

namespace {

// Two fallbacks are kept apart: codes that differ within the selection show as mixed, while a
// shared code that the table does not know shows the table's first label.
std::u16string align_text(IQDrawObj* object)
{
    SHORT code = 0;
    if (object->get_TextAlign(&code) != S_OK) return kMixed;
    for (const AlignLabel& a : kAlignLabels)
        if (a.code == code) return a.label;
    return kAlignLabels[0].label;
}

std::unique_ptr<PropertyGridProperty> align_item(IQDrawObj* object)
{
    // The choices are added here and not through item(), because the table holds pairs of label
    // and code and item() takes plain texts.
    auto p = item(id::kTextAlign, u"文字位置", platform::Variant(align_text(object)), u"文字列の位置");
    for (const AlignLabel& a : kAlignLabels)
        p->AddOption(a.label, TRUE);
    return p;
}

// A style that is not shared is shown as an empty cell, not as the asterisks used for the other
// flags.
std::u16string yes_no(IQDrawObj* object, HRESULT (STDMETHODCALLTYPE IQDrawObj::*get)(LONG*))
{
    LONG value = 0;
    if ((object->*get)(&value) != S_OK) return {};
    return value ? kYes : kNo;
}

// The font items, when the application has its main window and the object has a font.
void add_font_items(PropertyGridProperty* group, IQDrawObj* object, bool main_window,
                    const std::function<void(PropertyGridProperty*)>& font_names)
{
    LONG has_font = 0;
    // The font rows appear together or not at all: they need the main window and an object that
    // answers S_OK to having a font.
    if (!main_window || object->get_HasFont(&has_font) != S_OK || has_font == 0) return;
    platform::Bstr name;
    std::u16string name_text;
    // Without a shared name the row stays empty but is still added, so one font can be given to
    // the whole selection.
    if (object->get__fontName(name.put()) == S_OK) name_text = name.str();
    auto name_item = item(id::kFontName, u"フォント名", platform::Variant(name_text), u"フォントの名称");
    // The list of font names comes from the caller's function. It may be unset; the row then has
    // its value and no choices.
    if (font_names) font_names(name_item.get());
    group->AddSubItem(std::move(name_item));
    SHORT size = 0;
    // The size is a number when shared and an empty text otherwise; an empty text keeps a mixed
    // size from looking like a real 0.
    const platform::Variant size_value =
        object->get__fontSize(&size) == S_OK ? platform::Variant(size) : platform::Variant(u"");
    // A form's text is drawn on its paper in tenths of a millimetre with the font as tall as on a
    // 96-dpi screen: one step of the size is 96/72 of 0.1 mm, 0.378 pt on the printed page. The
    // standard form's boxes are made for that (a 72 title in a 10 mm box), so the size keeps its
    // unit and the row says which it is.
    group->AddSubItem(item(id::kFontSize, u"サイズ(×0.378pt)", size_value,
                           u"フォントのサイズ（1 = 0.378pt。72 は 27pt で印刷されます）", true, kFontSizes));
    constexpr const char16_t* kYesNo[] = {kYes, kNo};
    const struct {
        int item_id;
        const char16_t* label;
        HRESULT (STDMETHODCALLTYPE IQDrawObj::*get)(LONG*);
        const char16_t* description;
    } styles[] = {
        {id::kBold, u"太字", &IQDrawObj::get__fontBold, u"フォントが太字か否か"},
        {id::kItalic, u"斜体", &IQDrawObj::get__fontItalic, u"フォントが斜体か否か"},
        {id::kUnderline, u"下線", &IQDrawObj::get__fontUnderline, u"フォントに下線がついているか否か"},
        {id::kStrike, u"打消線", &IQDrawObj::get__fontStrike, u"フォントに打消線がついているか否か"},
    };
    for (const auto& s : styles)
        group->AddSubItem(
            item(s.item_id, s.label, platform::Variant(yes_no(object, s.get)), s.description, false, kYesNo));
    // A colour that is not shared is shown as black (0), unlike the frame and fill colours, which
    // fall back to the window text colour.
    group->AddSubItem(color_item(id::kTextColor, u"フォントの色", color_of(object, &IQDrawObj::get_TextColor, 0),
                                 u"フォントの色", false));
}

}  // namespace

void CPropertiesWnd::FillTextGroup(PropertyGridProperty* group, IQDrawObj* object, bool system)
{
    SHORT sys_id = 0;
    // True for system elements linked to different fields. They have no single host whose format
    // or text could be shown, so those rows are skipped and the font rows take the separate path
    // below.
    const bool mixed_system = system && object->get_SysID(&sys_id) != S_OK;
    constexpr const char16_t* kTextChoices[] = {u"文字列あり", u"文字列なし"};
    bool with_text = false;
    const std::u16string flag =
        flag_text(object, &IQDrawObj::get_WithText, kTextChoices[0], kTextChoices[1], &with_text);
    // A system text always shows its host's text: the form keeps its text flag whatever is
    // written to it, so the row offers no choice that would silently come back.
    group->AddSubItem(item(id::kTextFlag, u"文字列フラグ", platform::Variant(flag), u"文字列があるかないか", false,
                           system ? std::span<const char16_t* const>{} : kTextChoices));
    if (with_text && !mixed_system) {
        if (system) {
            // A system text shows its host's format and the host's text in that format.
            const HostValues host = host_values(object);
            if (host.known) {
                group->AddSubItem(item(id::kFormat, u"書式", platform::Variant(host.format), u"文字列を表示する書式"));
                group->AddSubItem(
                    item(id::kText, u"文字列", platform::Variant(host.text), u"書式を適用したシステム文字列"));
            } else {
                // If the host gives no information, the element's own format and text are shown,
                // and unlike the host's they can be edited.
                platform::Bstr format, text;
                object->get_DateFormat(format.put());
                object->get_Text(text.put());
                group->AddSubItem(
                    item(id::kFormat, u"書式", platform::Variant(format.str()), u"文字列を表示する書式", true));
                group->AddSubItem(item(id::kText, u"文字列", platform::Variant(text.str()), u"文字列", true));
            }
        } else {
            platform::Bstr text;
            object->get_Text(text.put());
            group->AddSubItem(item(id::kText, u"文字列", platform::Variant(text.str()), u"文字列", true));
        }
    }
    bool shows_font = with_text;
    // Points at the given object unless the record is queried anew below. fresh is declared at
    // this level because font_object borrows from it until the last row has been added.
    IQDrawObj* font_object = object;
    ComPtr<IQDrawObj> fresh;
    if (mixed_system) {
        // Every selected object has text or is a date.
        shows_font = !m_pMultiSel->items().empty();
        for (const auto& element : m_pMultiSel->items()) {
            SHORT kind = 0;
            LONG text = 0;
            element->get_Type(&kind);
            element->get_WithText(&text);
            // A date counts as showing text whatever its flag says; a single other element without
            // text is enough to drop the alignment and font rows.
            if (kind != kDate && text == 0) shows_font = false;
        }
        if (shows_font) {
            // The order is refresh, mark dirty, query: the font rows are to be read from an object
            // obtained after both. If the query fails or the record counts no objects, the rows
            // are dropped.
            refresh_record();
            m_pMultiSel->MarkDirty();
            if (FAILED(m_pMultiSel->QueryDrawObj(fresh.put())) || !fresh || m_pMultiSel->count() < 1)
                shows_font = false;
            else
                font_object = fresh.get();
        }
    }
    if (!shows_font) return;
    // The alignment row comes from the same object as the font rows, so after a new query it shows
    // the fresh record's value.
    group->AddSubItem(align_item(font_object));
    add_font_items(group, font_object, has_main_window(), m_fnFontNameOptions);
}

void CPropertiesWnd::FillDateGroup(PropertyGridProperty* group, IQDrawObj* object, bool system)
{
    SHORT sys_id = 0;
    const bool mixed_system = system && object->get_SysID(&sys_id) != S_OK;
    // Dates linked to different fields show neither format nor date and go straight to alignment
    // and font.
    if (!mixed_system) {
        // A plain date gets empty host values with known false, so it takes the same branch as a
        // system date whose host did not answer: its own format, which can be picked or typed.
        const HostValues host = system ? host_values(object) : HostValues{};
        if (host.known) {
            // A system date's format is its host's.
            group->AddSubItem(
                item(id::kFormat, u"書式", platform::Variant(host.format), u"システム日付を表示する書式"));
        } else {
            platform::Bstr format;
            object->get_DateFormat(format.put());
            group->AddSubItem(item(id::kFormat, u"書式", platform::Variant(format.str()), u"日付を表示する書式", true,
                                   tablonstore::kDateFormats));
        }
        DATE date = 0;
        object->get_Date(&date);
        // The date row is added for system dates too. Editing it there changes nothing:
        // apply_object_edit puts the shown date back.
        group->AddSubItem(std::make_unique<apps_common::CQPropertyGridDateProperty>(
            u"日付", platform::DateTime(date), u"日付", static_cast<DWORD_PTR>(id::kDate)));
    }
    // Taken from the object passed in, before the record is queried again, so the row is there
    // even if that query fails and the font rows are left out.
    group->AddSubItem(align_item(object));
    IQDrawObj* font_object = object;
    ComPtr<IQDrawObj> fresh;
    if (mixed_system) {
        refresh_record();
        m_pMultiSel->MarkDirty();
        if (FAILED(m_pMultiSel->QueryDrawObj(fresh.put())) || !fresh || m_pMultiSel->count() < 1) return;
        font_object = fresh.get();
    }
    add_font_items(group, font_object, has_main_window(), m_fnFontNameOptions);
}

// ---- a system element's host ----

CPropertiesWnd::HostValues CPropertiesWnd::host_values(IQDrawObj* object)
{
    // Each return before known is set hands back the empty defaults, so callers must look at known
    // before they rely on format or text.
    HostValues out;
    SHORT field = -1;
    IUnknown* unknown = nullptr;  // lent by the form
    // The field number must be answered with S_OK. A record whose elements have different fields
    // therefore gets no host values, rather than those of one element chosen at random.
    if (!object || object->get_SysID(&field) != S_OK || FAILED(object->GetQSysUnknown(&unknown)) || !unknown)
        return out;
    // The lent pointer is not released; the interface queried from it is a reference of its own
    // and is let go when the function ends.
    ComPtr<IQSysObj> host;
    if (FAILED(unknown->QueryInterface(IID_IQSysObj, host.put_void())) || !host) return out;
    platform::Bstr caption, format;
    LONG supplied = 0;
    if (FAILED(host->GetSysInfo(field, &out.kind, caption.put(), &supplied))) return out;
    // Set as soon as the host has described the field. The calls that follow may still leave
    // format or text empty without making the host unknown.
    out.known = true;
    out.field = caption.str();
    host->GetSysFormat(field, format.put());
    out.format = format.str();
    // Kind 9 is a date. Its text stays empty, because the date group shows the element's date in
    // an item of its own and takes just the format from here.
    if (out.kind != 9) {
        platform::Bstr value;
        host->GetSysText(field, value.put());
        // The text starts out as the format and is then passed along with the host's value, so the
        // pattern has to be copied in before the call.
        out.text = out.format;
        common::FormatTextWithPattern(value.str(), out.text);
    }
    return out;
}

}  // namespace tablonx
