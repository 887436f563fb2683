// The calendar category of the property pane: the period the calendar shows, its two date lines,
// the header's display settings (holidays, period display, unit width, line styles, font and
// colours) and the header's rows, each with its unit, cumulative base and format. The values of
// the header rows share one data id per kind; the editor finds the row by the data id of the
// value's parent group.
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <chronoruler/iqtimescale.h>
#include <cstdio>
#include <penline/iqline2.h>
#include <presetta/iqcalset.h>
#include <schedra/iplanwork.h>
#include <schedra/iqsheetdc.h>
#include <string>
#include <vector>

#include "doc_undo_step.h"
#include "property_grid_items.h"
#include "property_pane.h"
#include "property_pane_strings.h"
#include "property_pane_values.h"

namespace veltax {

using platform::ComPtr;
using platform::frame::PropertyGridFontProperty;
using platform::frame::PropertyGridProperty;
namespace v = pane_values;

// Named, not anonymous: the pane's sources are compiled together.
namespace calendar_rows {

// Builds the calendar rows of the property pane from the project's COM interfaces and writes an
// edited row back to them. Both directions share the text tables, where a text's position is the
// code stored in the project, and the numeric data ids that tie a row to its help text and its
// case in the switch. Filling reads the current values and adds only the rows that apply to them.
// Applying checks the edit first, then writes inside one undo step and asks for a refresh. The two
// date lines use indexes -1 and -2 in the same calls that take header rows from 0 up.
constexpr char16_t kMixed[] = u"*****";
// Shown for a unit or period code outside its table, while kMixed covers a base mode outside its
// own.
constexpr char16_t kUnknown[] = u"***";
constexpr char16_t kOther[] = u"その他...";
constexpr char16_t kShown[] = u"表示";
constexpr char16_t kHidden[] = u"非表示";
constexpr char16_t kBadWidth[] = u"単位ユニット幅の値が指定範囲外です";
constexpr char16_t kBadPeriod[] = u"設定された日付に異常があるか\nデータが存在するため変更できません";
constexpr char kRowKey[] = "Software\\QUELLARCorp\\Velta-X\\QCalSet%02d";
// CF_EFFECTS makes the dialog offer a colour, which is why applying the font row writes the font
// colour as well.
constexpr DWORD kFontDialogFlags = 0x00000001 | 0x00000100;  // CF_SCREENFONTS | CF_EFFECTS
// Added to the zero-based header row to form its group's data id, so the third row's group carries
// 32502. ApplyCalendarProperty subtracts it again to find the row.
constexpr int kRowGroup = 32500;
// Both ends are allowed. The spin control and the check on the entered text use the same pair.
constexpr int kWidthMin = 1, kWidthMax = 300;

// The calendar units in code order; the last two only for projects measured in hours or minutes.
constexpr const char16_t* kUnits[] = {u"年度", u"年",   u"月",     u"累積月",     u"旬",   u"週", u"累積週",
                                      u"日",   u"隔日", u"累積日", u"稼動累積日", u"曜日", u"時", u"分"};
// Also the number of units offered to a project measured in days, since unit_options copies the
// entries before this position. New units placed ahead of it would shift the stored codes.
constexpr int kHourUnit = 12, kMinuteUnit = 13;
constexpr const char16_t* kBaseModes[] = {u"プロジェクト範囲", u"印刷範囲", u"管理範囲", u"指定開始日"};
constexpr int kBaseDateMode = 3;
// The period displays in code order, with the number of each one's stored row set.
constexpr const char16_t* kPeriods[] = {u"日", u"週", u"旬", u"月１", u"月２", u"時", u"分"};
// Parallel to kPeriods: entry 3, "月１", loads set 40. The two arrays must keep the same length and
// order.
constexpr int kPeriodSets[] = {10, 20, 30, 40, 50, 60, 70};
constexpr int kHourPeriod = 5, kMinutePeriod = 6;

// The formats each unit offers, and the one written when a row takes the unit.
const std::vector<const char16_t*>& formats_of(int unit)
{
    // One entry per code of kUnits, in the same order. The first format of each entry is the
    // default, so no entry may be empty: the unit change calls front() on it.
    static const std::vector<const char16_t*> table[] = {
        {u"%gggc", u"%ggc", u"%gc", u"%gy"},
        {u"%ggge年", u"%gge年", u"%ge年", u"%Y年", u"%Y"},
        {u"%mm月", u"%m月", u"%Y年%mm月", u"%Y年%m月", u"%ggge年%mm月", u"%ggge年%m月"},
        {u"%dヶ月", u"%d"},
        {u"%ggd", u"%gd"},
        {u"%d", u"%dd", u"%dd日", u"第%W週"},
        {u"第%d週", u"%d週", u"%d"},
        {u"%dd", u"%dd日", u"%d", u"%mm月%dd日", u"%m月%d日", u"%mm/%dd", u"%m/%d"},
        {u"%dd", u"%dd日", u"%d", u"%mm月%dd日", u"%m月%d日", u"%mm/%dd", u"%m/%d"},
        {u"%d", u"%d日"},
        {u"%d", u"%d日"},
        {u"%aa", u"%A", u"%a", u"%AA"},
        {u"%H時", u"%H:00", u"%H"},
        {u"%M分", u"%M", u"%H:%M", u"%H時%M分"},
    };
    // Static because the function returns a reference. A unit that could not be read, such as -1,
    // gets this list, and its format row then offers no choices.
    static const std::vector<const char16_t*> none;
    return unit >= 0 && unit < static_cast<int>(std::size(table)) ? table[unit] : none;
}

// Only these four units count from a base, so only they get base mode and base date rows: 累積月,
// 累積週, 累積日 and 稼動累積日.
bool cumulative(int unit)
{
    return unit == 3 || unit == 6 || unit == 9 || unit == 10;
}

// Keyed by the row's data id. Header rows share ids 261 to 264, so they share these texts too, and
// an id without a case gets an empty text.
const char16_t* help_of(int id)
{
    switch (id) {
    case 237:
        return u"カレンダーを表示する最初の日付を表示します。また、カレンダーポップアップから日付の変更可能です。（入力"
               u"データによっては制限あり）";
    case 238:
        return u"カレンダーを表示する最後の日付を表示します。また、カレンダーポップアップから日付の変更可能です。（入力"
               u"データによっては制限あり）";
    case 239:
        return u"第１日付線を表示する期間を表示します。また、リストから変更可能です。";
    case 240:
        return u"第１日付線を表示する期間に累積月・累積週・累積日・稼働累積日のいづれかを選択しているとき、横幅を調整し"
               u"入力しやすい工程表示画面にします。印刷範囲または管理範囲が未設定のときはプロジェクト範囲選択時と同じ表"
               u"示になります。指定開始日を選択したときは累積基準日１にて日付を選択します。";
    case 241:
        return u"第１日付線指定開始日の日付を表示します。指定開始日を変更するときはカレンダーポップアップにて日付を選択"
               u"します。";
    case 242:
        return u"第２日付線を表示する期間を表示します。また、リストから変更可能です。";
    case 243:
        return u"第２日付線を表示する期間に累積月・累積週・累積日・累積稼働日のいづれかを選択しているとき、横幅を調整し"
               u"入力しやすい工程表示画面にします。印刷範囲または管理範囲が未設定のときはプロジェクト範囲選択時と同じ表"
               u"示になります。指定開始日を選択したときは累積基準日２にて日付を選択します。";
    case 244:
        return u"第２日付線指定開始日の日付を表示します。指定開始日を変更するときはカレンダーポップアップにて日付を選択"
               u"します。";
    case 258:
        return u"設定している休日の表示または非表示を表示します。また、リストから変更可能です。";
    case 246:
        return u"現在選択しているカレンダーの期間表示を表示します。また、リストの中から変更可能です。";
    case 247:
        return u"新規作成時に選択したタイムグリッドを１単位とし工程表示画面に表示される１単位の横幅を表示します。（新規"
               u"作成時のタイムグリッドのデフォルトは日。このときの１単位は１日間になり、１日間の横幅を表示します。）横"
               u"幅の変更は可能です。横幅を調整し入力しやすい工程表示画面にします。印刷データには反映しません。";
    case 249:
        return u"第１日付線の線種を表示します。また、リストから変更可能です。";
    case 251:
        return u"第１日付線の太さを表示します。また、リストから変更可能です。";
    case 250:
        return u"第１日付線の色を表示します。また、カラーポップアップから変更可能です。";
    case 253:
        return u"第２日付線の線種を表示します。また、リストから変更可能です。";
    case 255:
        return u"第２日付線の太さを表示します。また、リストから変更可能です。";
    case 254:
        return u"第２日付線の色を表示します。また、カラーポップアップから変更可能です。";
    case 256:
        return u"カレンダーのフォント種類とサイズを表示します。フォントダイアログボックスから種類やサイズなどを変更しま"
               u"す。フォントサイズを変更したときはフォームビューを選択しデータを確認します。";
    case 257:
        return u"工程表示画面のカレンダー領域の色を表示します。カラーポップアップから変更可能です。印刷データには反映し"
               u"ません。";
    case 259:
        return u"休日塗潰の色を表示します。カラーポップアップから変更可能です。";
    case 261:
        return u"選択しているカレンダー単位（区切種類）を表示します。また、リストから変更可能です。";
    case 263:
        return u"カレンダー単位にて累積月・累積週・累積日・稼働累積日のいづれかを選択しているとき、累積表示を開始する日"
               u"付となるデータを表示します。印刷範囲または管理範囲が未設定のときはプロジェクト範囲選択時と同じ表示にな"
               u"ります。指定開始日を選択したときは累積基準日を設定します。";
    case 264:
        return u"累積基準モードにて指定開始日を選択したときの日付を表示します。また、カレンダーポップアップにて変更可能"
               u"です。";
    case 262:
        return u"選択しているカレンダー書式（表示書式）を表示します。また、リストから変更可能です。";
    default:
        return u"";
    }
}

// A null object or an interface the object does not support both come back as a null pointer, so
// callers test the result and need not test the argument first.
template <typename I> ComPtr<I> face_of(IUnknown* object)
{
    ComPtr<I> face;
    if (object) object->QueryInterface(uuidof<I>(), face.put_void());
    return face;
}

std::unique_ptr<PropertyGridProperty> list_row(int id, const char16_t* name, std::u16string value,
                                               std::span<const char16_t* const> options)
{
    auto r =
        std::make_unique<PropertyGridProperty>(name, platform::Variant(value), help_of(id), static_cast<DWORD_PTR>(id));
    // The value can only be picked from the list, which lets the apply code look the text up in
    // the same table. The displayed value itself may be absent from the list, as with the asterisk
    // texts.
    r->AllowEdit(FALSE);
    for (const char16_t* o : options)
        r->AddOption(o, TRUE);
    return r;
}

COLORREF rgb_of(OLE_COLOR color)
{
    // An OLE_COLOR may hold a system colour index instead of RGB, and the grid needs real RGB. If
    // the translation fails, the colour stays 0, which is black.
    COLORREF rgb = 0;
    OleTranslateColor(color, nullptr, &rgb);
    return rgb;
}

std::unique_ptr<PropertyGridProperty> color_row(int id, const char16_t* name, OLE_COLOR color)
{
    auto r =
        std::make_unique<CQPropertyGridColorProperty>(name, rgb_of(color), help_of(id), static_cast<DWORD_PTR>(id));
    r->EnableOtherButton(kOther, TRUE, TRUE);
    return r;
}

std::unique_ptr<PropertyGridProperty> date_row(int id, const char16_t* name, DATE date)
{
    return std::make_unique<CQPropertyGridDateProperty>(name, platform::DateTime(date), help_of(id),
                                                        static_cast<DWORD_PTR>(id));
}

std::u16string unit_text(int code)
{
    return code >= 0 && code < static_cast<int>(std::size(kUnits)) ? kUnits[code] : kUnknown;
}

// The units offered for a time unit of the project: days 0 to 11, hours add "時", minutes "分".
std::vector<const char16_t*> unit_options(SHORT time_unit)
{
    // Time unit 0 gives 12 entries, 1 gives 13 and 2 gives 14. Entries are only dropped from the
    // end, so a text's position still equals its code.
    std::vector<const char16_t*> out(std::begin(kUnits), std::begin(kUnits) + kHourUnit);
    if (time_unit > 0) out.push_back(kUnits[kHourUnit]);
    if (time_unit == 2) out.push_back(kUnits[kMinuteUnit]);
    return out;
}

std::vector<const char16_t*> period_options(SHORT time_unit)
{
    // Same scheme as unit_options: five periods for days, six for hours, seven for minutes.
    std::vector<const char16_t*> out(std::begin(kPeriods), std::begin(kPeriods) + kHourPeriod);
    if (time_unit > 0) out.push_back(kPeriods[kHourPeriod]);
    if (time_unit == 2) out.push_back(kPeriods[kMinutePeriod]);
    return out;
}

std::u16string base_text(SHORT mode)
{
    // Callers leave the row out for a negative mode, so the asterisks appear only for a mode of 4
    // or more.
    return mode >= 0 && mode < static_cast<SHORT>(std::size(kBaseModes)) ? kBaseModes[mode] : kMixed;
}

// A line of the calendar row set: its type, width and colour, or the given defaults.
struct DateLine {
    ComPtr<IQLine2> line;
    SHORT style = 0, width = 0;
    OLE_COLOR color = 0;
};

// Without a line object the defaults remain: style 0, width 2 and the button face colour for the
// first line, width 4 and green for the second. The line pointer is then null, which the apply
// code takes as nothing to write to.
DateLine date_line(IQCalSet* set, bool second)
{
    DateLine d;
    d.width = second ? 4 : 2;
    d.color = second ? 0x00FF00 : GetSysColor(COLOR_BTNFACE);
    ComPtr<IUnknown> unknown;
    if (second ? SUCCEEDED(set->get_Line2(unknown.put())) : SUCCEEDED(set->get_Line1(unknown.put())))
        d.line = face_of<IQLine2>(unknown.get());
    // Overwrites the defaults set above with the line's own values.
    if (d.line) d.line->GetProperty(&d.style, &d.width, &d.color);
    return d;
}

LOGFONTW calendar_logfont(IPlanwork* project)
{
    LOGFONTW lf{};
    // Declared outside the condition so that the font object outlives the block. The font owns the
    // handle, so it must stay alive until GetObject has copied the data, and the handle is not
    // deleted here.
    ComPtr<IFontDisp> disp;
    HFONT handle = nullptr;
    if (SUCCEEDED(project->get_CalFont(disp.put())) && disp)
        if (auto font = face_of<IFont>(disp.get())) font->get_hFont(&handle);
    // Covers a project without a font, a font that yields no handle and a handle that cannot be
    // read. The stock font then fills the structure, so the font row has something to show.
    if (!handle || GetObject(handle, sizeof lf, &lf) == 0)
        GetObject(GetStockObject(DEVICE_DEFAULT_FONT), sizeof lf, &lf);
    return lf;
}

// A date line's unit, base mode and base date rows (index -1 or -2 of the row set).
void add_date_line(PropertyGridProperty* group, IQCalSet* set, SHORT index, SHORT unit,
                   const std::vector<const char16_t*>& units, int first_id, const char16_t* const names[3])
{
    // The three rows take consecutive ids: first_id 239 gives 240 for the mode and 241 for the
    // date, and 242 gives 243 and 244. ApplyCalendarProperty relies on this spacing.
    group->AddSubItem(list_row(first_id, names[0], unit_text(unit), units));
    if (!cumulative(unit)) return;
    // Starts at -1 so that a mode the call does not fill in counts as unset, and the mode and date
    // rows are left out.
    SHORT mode = -1;
    set->get_BaseMode(index, &mode);
    if (mode < 0) return;
    group->AddSubItem(list_row(first_id + 1, names[1], base_text(mode), kBaseModes));
    // A base date has meaning only for 指定開始日. The other modes take their start from a range.
    if (mode != kBaseDateMode) return;
    DATE date = 0;
    set->get_BaseDate(index, &date);
    group->AddSubItem(date_row(first_id + 2, names[2], date));
}

// The ids are passed as type, colour, width, but the names and the visible rows run type, width,
// colour. Swapping either order would put a label on the wrong value.
void add_line_style(PropertyGridProperty* group, const DateLine& d, int type_id, int color_id, int width_id,
                    const char16_t* const names[3])
{
    group->AddSubItem(list_row(type_id, names[0], v::line_style_text(d.style, kMixed), v::kLineStyles));
    group->AddSubItem(list_row(width_id, names[1], v::width_text(d.width), v::kLineWidths));
    group->AddSubItem(color_row(color_id, names[2], d.color));
}

}  // namespace calendar_rows

// ---- building ----

void CPropertiesWnd::FillCalendarProperties()
{
    namespace c = calendar_rows;
    // The other interfaces are faces of this same object. Nothing is added to the pane unless the
    // project, its time scale and its row set are all available.
    ComPtr<IPlanwork> project = Project();
    auto scale = c::face_of<IQTimeScale>(project.get());
    auto set = c::face_of<IQCalSet>(project.get());
    if (!project || !scale || !set) return;
    // Restores the open state remembered under the group's data id. The header row groups do not
    // use this and read a separate array by row index.
    const auto expand = [this](PropertyGridProperty* group) {
        group->Expand(m_expand.get(static_cast<int>(group->GetData())) != 0 ? TRUE : FALSE);
    };

    // ---- データ ----
    auto data = std::make_unique<PropertyGridProperty>(u"データ", 236);
    DATE start = 0, end = 0;
    scale->get_StartDate(&start);
    scale->get_EndDate(&end);
    data->AddSubItem(c::date_row(237, u"開始日", start));
    data->AddSubItem(c::date_row(238, u"終了日", end));
    SHORT time_unit = 0;
    scale->get_TimeUnit(&time_unit);
    // Built once and shared by both date lines and each header row, as the choice depends only on
    // the project's time unit.
    const std::vector<const char16_t*> units = c::unit_options(time_unit);
    // A unit left at -1 shows as "***" and is not cumulative, so no base rows follow it.
    SHORT line1 = -1, line2 = -1;
    set->get_DateLine1(&line1);
    set->get_DateLine2(&line2);
    static const char16_t* const first[] = {u"第１日付線", u"累積基準モード１", u"累積基準日１"};
    static const char16_t* const second[] = {u"第２日付線", u"累積基準モード２", u"累積基準日２"};
    c::add_date_line(data.get(), set.get(), -1, line1, units, 239, first);
    c::add_date_line(data.get(), set.get(), -2, line2, units, 242, second);
    AddGroup(std::move(data));

    // ---- 表示 ----
    auto display = std::make_unique<PropertyGridProperty>(u"表示", 245);
    LONG holidays = 0;
    project->get_IsShowHoliday(&holidays);
    {
        const char16_t* const options[] = {c::kShown, c::kHidden};
        display->AddSubItem(c::list_row(258, u"休日表示フラグ", holidays ? c::kShown : c::kHidden, options));
    }
    LONG period = -1;
    set->get_DisplayMode(&period);
    display->AddSubItem(c::list_row(246, u"期間表示",
                                    period >= 0 && period < static_cast<LONG>(std::size(c::kPeriods))
                                        ? std::u16string(c::kPeriods[period])
                                        : std::u16string(c::kUnknown),
                                    c::period_options(time_unit)));
    // The width row appears only when the project offers the sheet interface.
    if (auto sheet = c::face_of<IQSheetDC>(project.get())) {
        LONG width = 0;
        sheet->get_ColumnUnitWidth(FALSE, &width);
        auto row = std::make_unique<PropertyGridProperty>(
            u"単位ユニット幅", platform::Variant(static_cast<LONG>(width)), c::help_of(247), 247);
        // Unlike the list rows this one accepts typing, so the entered text is checked against the
        // same limits when it is applied.
        row->AllowEdit(TRUE);
        row->EnableSpinControl(TRUE, c::kWidthMin, c::kWidthMax);
        display->AddSubItem(std::move(row));
    }
    static const char16_t* const line1_names[] = {u"第１日付線の線種", u"第１日付線の太さ", u"第１日付線の色"};
    static const char16_t* const line2_names[] = {u"第２日付線の線種", u"第２日付線の太さ", u"第２日付線の色"};
    auto style1 = std::make_unique<PropertyGridProperty>(u"第１日付線のスタイル", 248);
    c::add_line_style(style1.get(), c::date_line(set.get(), false), 249, 250, 251, line1_names);
    expand(style1.get());
    display->AddSubItem(std::move(style1));
    auto style2 = std::make_unique<PropertyGridProperty>(u"第２日付線のスタイル", 252);
    c::add_line_style(style2.get(), c::date_line(set.get(), true), 253, 254, 255, line2_names);
    expand(style2.get());
    display->AddSubItem(std::move(style2));
    OLE_COLOR font_color = 0, area = 0, holiday = 0;
    project->get_CalFontColor(&font_color);
    display->AddSubItem(std::make_unique<PropertyGridFontProperty>(u"フォント", c::calendar_logfont(project.get()),
                                                                   c::kFontDialogFlags, c::help_of(256), 256,
                                                                   c::rgb_of(font_color)));
    project->get_CalendarArea_Color(&area);
    display->AddSubItem(c::color_row(257, u"カレンダー領域の色", area));
    project->get_Holiday_Color(&holiday);
    display->AddSubItem(c::color_row(259, u"休日の色", holiday));
    AddGroup(std::move(display));

    // ---- 段 ----
    auto rows = std::make_unique<PropertyGridProperty>(u"段", 260);
    SHORT count = 0;
    set->get_Count(&count);
    for (SHORT i = 0; i < count; ++i) {
        // The title counts from 1 and the data id from 0: i = 2 gives the third row and 32502. The
        // id is the only link from a value back to its row.
        auto group = std::make_unique<PropertyGridProperty>(u"第" + v::number_text(i + 1) + u"段",
                                                            static_cast<DWORD_PTR>(c::kRowGroup + i));
        SHORT unit = -1;
        set->get_ID(i, &unit);
        group->AddSubItem(c::list_row(261, u"カレンダー単位", c::unit_text(unit), units));
        // Follows the same conditions as add_date_line, but the ids are the same in each row, so
        // the parent group has to tell them apart.
        if (c::cumulative(unit)) {
            SHORT mode = -1;
            set->get_BaseMode(i, &mode);
            if (mode >= 0) {
                group->AddSubItem(c::list_row(263, u"累積基準モード", c::base_text(mode), c::kBaseModes));
                if (mode == c::kBaseDateMode) {
                    DATE date = 0;
                    set->get_BaseDate(i, &date);
                    group->AddSubItem(c::date_row(264, u"累積基準日", date));
                }
            }
        }
        platform::Bstr format;
        set->get_Format(i, format.put());
        // The stored format is shown as it is, even when it is not among the formats offered for
        // the unit.
        group->AddSubItem(c::list_row(262, u"カレンダー書式", format.str(), c::formats_of(unit)));
        // The bound is tested before the array is indexed. Rows past it start collapsed.
        const bool open = i < PropertyExpandState::kCalendarRows && m_expand.calendar_rows[static_cast<std::size_t>(i)];
        group->Expand(open ? TRUE : FALSE);
        rows->AddSubItem(std::move(group));
    }
    AddGroup(std::move(rows));
}

// ---- applying a change ----

void CPropertiesWnd::ApplyCalendarProperty(PropertyGridProperty* prop, int data_id, platform::Variant& value)
{
    namespace c = calendar_rows;
    ComPtr<IPlanwork> project = Project();
    auto scale = c::face_of<IQTimeScale>(project.get());
    auto set = c::face_of<IQCalSet>(project.get());
    auto sheet = c::face_of<IQSheetDC>(project.get());
    // Each interface is required before any case runs. The active control callback is tested for
    // being set before it is called, so the order of these conditions matters.
    if (!project || !scale || !set || !sheet || !PaneMainWindow() || !m_fnActiveControl || !m_fnActiveControl() ||
        !prop)
        return;
    // The value is converted in place, so the caller's variant changes too. List and width cases
    // work from this text, while dates, colours and the font are read from the grid item.
    if (FAILED(value.change_type(VT_BSTR))) value = platform::Variant(u"");
    const std::u16string text = value.as_string();

    // Stays -1 for ids outside the header rows. As -1 means the first date line to the row set, a
    // header row case must not run without the index found below.
    SHORT row = -1;
    if (data_id >= 261 && data_id <= 264) {
        PropertyGridProperty* parent = prop->GetParent();
        if (!parent) return;
        SHORT count = 0;
        set->get_Count(&count);
        // With three rows, parent data 32502 gives index 2, which passes, and 32503 gives 3, which
        // is refused. The count is read again here because the pane may show an older row set.
        const int index = static_cast<int>(parent->GetData()) - c::kRowGroup;
        if (index < 0 || index >= count) return;
        row = static_cast<SHORT>(index);
    }
    // Empty when the row is not a date item, in which case the callers return before opening an
    // undo step.
    const auto date_of = [prop]() -> std::optional<DATE> {
        auto* item = dynamic_cast<CQPropertyGridDateProperty*>(prop);
        if (!item) return std::nullopt;
        return item->GetDate().value();
    };
    const auto color_of = [prop]() -> std::optional<OLE_COLOR> {
        auto* item = dynamic_cast<platform::frame::PropertyGridColorProperty*>(prop);
        if (!item) return std::nullopt;
        return static_cast<OLE_COLOR>(item->GetColor());
    };
    // A change of the project: one undo step, then the refresh with every pane or without this one.
    const auto step = [&](bool leave_pane_out, const auto& write) {
        {
            // Lives only in the inner block, so the undo step has ended before the refresh is
            // requested.
            DocUndoStep undo(project.get());
            write();
        }
        // Cases pass false when other rows may change with the edit, for instance when base rows
        // appear or vanish. They pass true when the edited row already shows the result.
        RequestRefresh(leave_pane_out);
    };
    // The position of the text in its table is the code to store. Callers treat a negative result
    // as no match and write nothing.
    const auto code_of = [&](std::span<const char16_t* const> texts) { return v::option_index(texts, text); };

    switch (data_id) {
    case 237:
    case 238: {
        auto* item = dynamic_cast<CQPropertyGridDateProperty*>(prop);
        if (!item) return;
        const platform::DateTime chosen = item->GetDate();
        BOOL fits = FALSE;
        if (data_id == 237) {
            // A new start is checked against the current end time, and below a new end is checked
            // against the current start date. Only the edited side varies.
            DATE end_time = 0;
            scale->get_EndTime(&end_time);
            fits = CheckProjectDateRange(project.get(), chosen, platform::DateTime(end_time));
        } else {
            DATE start = 0;
            scale->get_StartDate(&start);
            // The period runs to the end of the chosen day.
            platform::DateTime day_after(chosen.GetYear(), chosen.GetMonth(), chosen.GetDay(), 0, 0, 0);
            // Choosing 31 March checks the range up to 1 April 00:00, though 31 March itself is
            // what gets written. An invalid date is handed to the check without the extra day.
            if (chosen.valid())
                day_after += platform::DateTimeSpan(1.0);
            else
                day_after = chosen;
            fits = CheckProjectDateRange(project.get(), platform::DateTime(start), day_after);
        }
        if (!fits) {
            // Leaves before the undo step is opened, so a refused date adds no entry and the
            // project stays as it was.
            RefuseValue(prop, c::kBadPeriod);
            return;
        }
        item->SetDate(chosen);
        step(false, [&] {
            if (data_id == 237)
                scale->_setStartDate(chosen.value());
            else
                scale->put_EndDate(chosen.value());
            // Runs after the new date is set and inside the same write, so the follow-up updates
            // belong to the same undo step as the date.
            scale->_updateHoliday();
            project->_updateTimeFromPosition();
        });
        return;
    }
    case 239:
    case 242: {
        // Searches the full table, not the shortened list that was offered. As that list is a
        // prefix of the table, the codes agree.
        const int code = code_of(c::kUnits);
        if (code < 0) return;
        step(false, [&] {
            if (data_id == 239)
                set->put_DateLine1(static_cast<SHORT>(code));
            else
                set->put_DateLine2(static_cast<SHORT>(code));
        });
        return;
    }
    case 240:
    case 243: {
        const int mode = code_of(c::kBaseModes);
        if (mode < 0) return;
        step(false, [&] { set->put_BaseMode(data_id == 240 ? -1 : -2, static_cast<SHORT>(mode)); });
        return;
    }
    case 241:
    case 244:
    case 264: {
        const auto date = date_of();
        if (!date) return;
        // All three date rows end in the same call: 241 writes index -1, 244 writes -2, and 264
        // writes the header row found through the parent group.
        const SHORT index = data_id == 241 ? -1 : data_id == 244 ? -2 : row;
        step(true, [&] { set->put_BaseDate(index, *date); });
        return;
    }
    case 246: {
        const int period = code_of(c::kPeriods);
        if (period < 0) return;
        char key[64];
        // "月２" is position 4, its set number is 50, and the key ends in QCalSet50. The key is
        // plain ASCII, so widening it character by character below is exact.
        std::snprintf(key, sizeof key, c::kRowKey, c::kPeriodSets[period]);
        const std::u16string key_text(key, key + std::char_traits<char>::length(key));
        // Loading a set can change the header rows and their units, so this pane is refreshed with
        // the others.
        step(false, [&] {
            set->RegLoad(platform::Bstr(key_text).get());
            project->_updateXDC();
        });
        return;
    }
    case 247: {
        const auto n = v::whole_number(text);
        // 1 and 300 pass; 0, 301 and text that gives no whole number are refused. The old value is
        // put back before the message box opens.
        if (!n || *n < c::kWidthMin || *n > c::kWidthMax) {
            prop->ResetOriginalValue();
            AfxMessageBox(c::kBadWidth, MB_ICONERROR);
            return;
        }
        // Makes the accepted width the value that a later refusal resets to. The refresh leaves
        // this pane out, so the row has to be brought up to date here.
        prop->SetOriginalValue(platform::Variant(static_cast<LONG>(*n)));
        step(true, [&] { sheet->put_ColumnUnitWidth(FALSE, static_cast<LONG>(*n)); });
        return;
    }
    case 249:
    case 250:
    case 251:
    case 253:
    case 254:
    case 255: {
        const bool second = data_id >= 253;
        auto line = c::date_line(set.get(), second).line;
        // A line shown with default values because it has no object cannot be edited, and the
        // change is dropped.
        if (!line) return;
        // Maps both id runs onto one: 254 - 253 and 250 - 249 both give 1, the colour.
        const int kind = (data_id - (second ? 253 : 249));  // 0 type, 1 colour, 2 width
        // An unknown style is turned away here, before the undo step, so that no empty step is
        // recorded. The colour is checked the same way below.
        if (kind == 0 && code_of(v::kLineStyles) < 0) return;
        const auto color = color_of();
        if (kind == 1 && !color) return;
        step(true, [&] {
            if (kind == 0)
                line->put_Style(static_cast<SHORT>(code_of(v::kLineStyles)));
            else if (kind == 1)
                line->put_Color(*color);
            else
                line->put_Width(static_cast<SHORT>(v::width_from_text(text)));
            // Called after the new property is set, whichever of the three it was, and within the
            // same undo step.
            line->UpdateCache();
        });
        return;
    }
    case 256: {
        auto* item = dynamic_cast<PropertyGridFontProperty*>(prop);
        if (!item) return;
        ComPtr<IFontDisp> font = FontFromItem(*item);
        if (!font) return;
        // The dialog returns font and colour together, so both go into one undo step and are
        // undone together.
        step(true, [&] {
            project->put_CalFont(font.get());
            project->put_CalFontColor(static_cast<OLE_COLOR>(item->GetColor()));
        });
        return;
    }
    case 257:
    case 259: {
        const auto color = color_of();
        if (!color) return;
        step(true, [&] {
            if (data_id == 257) {
                project->put_CalendarArea_Color(*color);
            } else {
                project->put_Holiday_Color(*color);
                // Needed for the holiday colour only. The area colour is written without this
                // update.
                project->_updateXDC();
            }
        });
        return;
    }
    case 258:
        // Only the two exact list texts are accepted, so any other text is ignored and never taken
        // as hidden.
        if (text != c::kShown && text != c::kHidden) return;
        step(true, [&] { project->put_IsShowHoliday(text == c::kShown ? TRUE : FALSE); });
        return;
    case 261: {
        const int code = code_of(c::kUnits);
        if (code < 0) return;
        step(false, [&] {
            // A cumulative unit needs a base to count from. A row without one gets mode 0, the
            // project range, while a mode already set is kept.
            if (c::cumulative(code)) {
                SHORT mode = -1;
                set->get_BaseMode(row, &mode);
                if (mode < 0) set->put_BaseMode(row, 0);
            }
            set->put_ID(row, static_cast<SHORT>(code));
            // Formats belong to a unit, so the old one is replaced by the new unit's default:
            // changing 月 to 日 writes "%dd". The code came from kUnits, so its format list exists.
            set->put_Format(row, platform::Bstr(std::u16string(c::formats_of(code).front())).get());
        });
        return;
    }
    case 262:
        // The format is stored as text, not as a code, so no table lookup is needed. No other row
        // depends on it, and this pane is left out of the refresh.
        step(true, [&] { set->put_Format(row, platform::Bstr(text).get()); });
        return;
    case 263: {
        const int mode = code_of(c::kBaseModes);
        if (mode < 0) return;
        // Choosing 指定開始日 adds the base date row and leaving it removes that row, so the pane has
        // to be rebuilt.
        step(false, [&] { set->put_BaseMode(row, static_cast<SHORT>(mode)); });
        return;
    }
    default:
        return;
    }
}

}  // namespace veltax
