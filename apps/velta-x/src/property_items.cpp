// The item band category of the property pane: the colour of the item area, the item columns
// (width, font, separator line) and the item rows (the first column's text, height, font, the
// line under the row). The value rows of one kind share one data id; the editor finds the column
// or row by the data id of the row's parent group.
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/storage/font.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <penline/iqline2.h>
#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <schedra/iplanwork.h>
#include <schedra/iqsheetdc.h>
#include <string>

#include "doc_undo_step.h"
#include "property_grid_items.h"
#include "property_pane.h"
#include "property_pane_values.h"

namespace veltax {

using platform::ComPtr;
using platform::frame::PropertyGridFontProperty;
using platform::frame::PropertyGridProperty;
namespace v = pane_values;

// Named, not anonymous: the pane's sources are compiled together.
namespace item_rows {

// Handed to line_style_text together with a column line's style. The row lines pass an empty text
// there instead.
constexpr char16_t kMixed[] = u"*****";
constexpr char16_t kOther[] = u"その他...";
constexpr char16_t kOutOfRange[] = u"入力値が制限範囲を超えています";
constexpr DWORD kFontDialogFlags = 0x00000001 | 0x00000100;  // CF_SCREENFONTS | CF_EFFECTS

// The ids of the groups repeated per column and per row: the group's id is the base plus the
// column or row number.
constexpr int kColumnGroup = 256;
// Third column, index 2: its group has id 258 and its line group 290. The two bases lie 32 apart,
// as do this one and the row base, so the ids stay distinct for up to 32 columns.
constexpr int kColumnLineGroup = 288;
constexpr int kRowGroup = 320;
// Sixth row, index 5: its group has id 325 and its line group 18325. Building adds these bases and
// ApplyItemBandProperty subtracts them, so both must use the same constants.
constexpr int kRowLineGroup = 18320;

// These limits feed both the spin controls and the check on typed text. The help texts of ids 224
// and 231 quote the same numbers as literals and have to be changed along with them.
constexpr int kWidthMin = 4, kWidthMax = 30;
constexpr int kHeightMin = 2, kHeightMax = 50;

// Looks up the help text by the data id of a value row. The ids of the groups are not listed here,
// because groups are built without a help text; an unlisted id gives an empty string, not a null
// pointer.
const char16_t* help_of(int id)
{
    switch (id) {
    case 222:
        return u"工程表示画面項目領域の色を指定します。印刷データには反映しません。";
    case 224:
        return u"項目帯の幅を全角の文字列数に置き換えて設定します。また、幅の変更可能です。（最少４～最大３０まで）";
    case 225:
        return u"項目帯のフォント種類、サイズ、色を表示します。フォントダイアログボックスから変更可能です。";
    case 226:
        return u"区切線の線種を表示します。印刷データに反映しますのでフォームビューを選択し線種を確認します。また、リス"
               u"トから変更可能です。";
    case 227:
        return u"区切線の太さを表示します。印刷データに反映しますのでフォームビューを選択し太さを確認します。また、リス"
               u"トから変更可能です。";
    case 228:
        return u"区切線の色を表示します。印刷データに反映しますのでフォームビューを選択し色を確認します。また、カラーポ"
               u"ップアップから変更可能です。";
    case 230:
        return u"行内第１項目帯に入力している文字データを表示します。また、文字データの入力及び変更可能です。";
    case 231:
        return u"項目行の高さを表示します。また、高さの変更可能です。（最少２～最大５０まで）";
    case 232:
        return u"行内第１項目帯のフォントを表示します。第１項目帯は各行にてフォントダイアログボックスから変更可能です。"
               u"各行にて変更したフォントは最優先のデータとなり、項目帯からのフォント変更は適用されません。";
    case 233:
        return u"行の下側横線の線種を表示します。また、リストの中から変更可能です。";
    case 234:
        return u"行の下側横線の太さを表示します。また、リストの中から変更可能です。";
    case 235:
        return u"行下側横線の色を表示します。また、カラーポップアップから変更可能です。";
    default:
        return u"";
    }
}

// A null object and an object without the interface both end as an empty pointer, so callers test
// just the result. On success the returned pointer holds its own reference, independent of the one
// passed in.
template <typename I> ComPtr<I> face_of(IUnknown* object)
{
    ComPtr<I> face;
    if (object) object->QueryInterface(uuidof<I>(), face.put_void());
    return face;
}

// The column at the index; the set lends its own pointer, so no reference is taken over.
ComPtr<IRostelField> column_at(IRostelFieldSet* fields, SHORT index)
{
    // Kept as a raw pointer because a smart pointer would release a reference that was never
    // handed over. The face returned below comes from QueryInterface and does own one.
    IUnknown* item = nullptr;
    if (FAILED(fields->get_Item(index, &item)) || !item) return nullptr;
    return face_of<IRostelField>(item);
}

// The id does two jobs: it selects the help text and is stored as the item's data, the value the
// switch in ApplyItemBandProperty works with. The column or row number is not in it; that is kept
// in the id of the parent group.
std::unique_ptr<PropertyGridProperty> row(int id, const char16_t* name, platform::Variant value, bool editable)
{
    auto r = std::make_unique<PropertyGridProperty>(name, std::move(value), help_of(id), static_cast<DWORD_PTR>(id));
    r->AllowEdit(editable ? TRUE : FALSE);
    return r;
}

// Typing is switched off, so a new value comes from the options. The initial value is not checked
// against them, which allows a text that is not in the list to be shown.
std::unique_ptr<PropertyGridProperty> list_row(int id, const char16_t* name, std::u16string value,
                                               std::span<const char16_t* const> options)
{
    auto r = row(id, name, platform::Variant(value), false);
    for (const char16_t* o : options)
        r->AddOption(o, TRUE);
    return r;
}

// Typing stays possible beside the spin buttons, so the limits given here do not replace the check
// with in_range when the value is applied.
std::unique_ptr<PropertyGridProperty> spin_row(int id, const char16_t* name, SHORT value, int low, int high)
{
    auto r = row(id, name, platform::Variant(value), true);
    r->EnableSpinControl(TRUE, low, high);
    return r;
}

// An OLE_COLOR may name a system colour instead of an RGB value: 0x8000000F becomes the current
// button face colour, while 0x000000FF stays pure red. The result starts as black in case the
// translation fails.
COLORREF rgb_of(OLE_COLOR color)
{
    COLORREF rgb = 0;
    OleTranslateColor(color, nullptr, &rgb);
    return rgb;
}

// The item holds the translated RGB value. A system colour therefore turns into a fixed colour
// once the user changes the row and color_of reads it back.
std::unique_ptr<PropertyGridProperty> color_row(int id, const char16_t* name, OLE_COLOR color)
{
    auto r =
        std::make_unique<CQPropertyGridColorProperty>(name, rgb_of(color), help_of(id), static_cast<DWORD_PTR>(id));
    r->EnableOtherButton(kOther, TRUE, TRUE);
    return r;
}

// The LOGFONT of a font object; false when it gives none.
bool logfont_of(IUnknown* font_object, LOGFONTW& lf)
{
    // The HFONT still belongs to the font object and must not be deleted here. GetObject copies
    // the description out, so lf remains usable after the font object has been released.
    auto font = face_of<IFont>(font_object);
    HFONT handle = nullptr;
    if (!font || FAILED(font->get_hFont(&handle)) || !handle) return false;
    return GetObject(handle, sizeof lf, &lf) != 0;
}

// A row's or column's font: its own, else the project's item font, else the device's default.
// The fallback is the same for every row of one build: it is read once, into `fallback`.
LOGFONTW item_logfont(IUnknown* own, IPlanwork* project, std::optional<LOGFONTW>& fallback)
{
    // A row with a font of its own returns at once and leaves the fallback untouched. The first
    // row without one fills the fallback, and later ones take the copy without asking the project
    // again.
    LOGFONTW lf{};
    if (own && logfont_of(own, lf)) return lf;
    if (!fallback) {
        ComPtr<IFontDisp> item_font;
        // The three conditions run left to right: the project gives a font, the pointer is set,
        // and its LOGFONT can be read. If one of them fails, the stock font fills lf.
        if (!(SUCCEEDED(project->get_ItemFont(item_font.put())) && item_font && logfont_of(item_font.get(), lf)))
            GetObject(GetStockObject(DEVICE_DEFAULT_FONT), sizeof lf, &lf);
        fallback = lf;
    }
    return *fallback;
}

// Font and text colour share one grid item, so cases 225 and 232 read both back from the same
// PropertyGridFontProperty and write them together.
std::unique_ptr<PropertyGridProperty> font_row(int id, const LOGFONTW& lf, OLE_COLOR color)
{
    return std::make_unique<PropertyGridFontProperty>(u"フォント", lf, kFontDialogFlags, help_of(id),
                                                      static_cast<DWORD_PTR>(id), rgb_of(color));
}

// A typed whole number within the range, read as the grid's 16-bit value; empty otherwise.
std::optional<SHORT> in_range(std::u16string_view text, int low, int high)
{
    // The bounds are compared before the cast, so a large number is refused instead of being cut
    // down to 16 bits. With the limits 4 and 30, "30" gives 30 and "31" gives nothing.
    const auto n = v::whole_number(text);
    if (!n || *n < low || *n > high) return std::nullopt;
    return static_cast<SHORT>(*n);
}

}  // namespace item_rows

// ---- building ----

void CPropertiesWnd::FillItemBandProperties()
{
    // Builds three categories in a fixed order: common, columns, rows. Each is filled completely
    // before AddGroup takes it over. The getters' results are mostly not tested; the variables
    // start with a default that stays on display when a call gives nothing.
    ComPtr<IPlanwork> project = Project();
    if (!project) return;
    // Shared by the column loop and the row loop, so the project's item font is read at most once
    // in a build.
    std::optional<LOGFONTW> fallback_font;
    const auto expand = [](PropertyGridProperty* group, std::int32_t flag) { group->Expand(flag ? TRUE : FALSE); };

    // ---- 共通 ----
    auto common = std::make_unique<PropertyGridProperty>(u"共通", 221);
    OLE_COLOR area = 0;
    project->get_ItemArea_Color(&area);
    common->AddSubItem(item_rows::color_row(222, u"項目領域の色", area));
    AddGroup(std::move(common));

    // ---- 項目帯 ----
    auto columns = std::make_unique<PropertyGridProperty>(u"項目帯", 223);
    // Without a field set the loop is skipped, yet the column category is still added, empty.
    if (auto fields = item_rows::face_of<IRostelFieldSet>(project.get())) {
        SHORT count = 0;
        fields->get_Count(&count);
        for (SHORT i = 0; i < count; ++i) {
            auto field = item_rows::column_at(fields.get(), i);
            // A column that cannot be had is left out without renumbering the others. If index 1
            // is missing, the next group is still labelled 3 and has id 258, so its id still leads
            // to the right column.
            if (!field) continue;
            const auto at = static_cast<std::size_t>(i);
            // The stored expand states cover a fixed number of columns. This test keeps the index
            // inside the array; columns beyond it start collapsed.
            const bool stored = i < PropertyExpandState::kColumns;
            // The label counts from one, the id from zero: index 0 is shown as column 1 and has id
            // 256.
            auto group = std::make_unique<PropertyGridProperty>(u"第" + v::number_text(i + 1) + u"項目帯",
                                                                static_cast<DWORD_PTR>(item_rows::kColumnGroup + i));
            SHORT width = 0;
            field->get_Width(&width);
            group->AddSubItem(
                item_rows::spin_row(224, u"項目帯の幅", width, item_rows::kWidthMin, item_rows::kWidthMax));
            ComPtr<IUnknown> own_font;
            if (FAILED(field->get_Font(own_font.put()))) own_font = nullptr;
            OLE_COLOR text_color = 0;
            field->get_TextColor(&text_color);
            group->AddSubItem(item_rows::font_row(
                225, item_rows::item_logfont(own_font.get(), project.get(), fallback_font), text_color));

            // The line rows sit one level deeper, so their parent is this group and not the column
            // group. That is why it needs a numbered id of its own.
            auto line_group = std::make_unique<PropertyGridProperty>(
                u"区切線のスタイル", static_cast<DWORD_PTR>(item_rows::kColumnLineGroup + i));
            SHORT style = -1, line_width = 0;
            OLE_COLOR line_color = 0;
            // The column object itself offers the line interface. Without it the style stays at
            // -1, and the width and colour at 0.
            if (auto line = item_rows::face_of<IQLine2>(field.get()))
                line->GetProperty(&style, &line_width, &line_color);
            line_group->AddSubItem(item_rows::list_row(226, u"区切線の線種",
                                                       v::line_style_text(style, item_rows::kMixed), v::kLineStyles));
            line_group->AddSubItem(
                item_rows::list_row(227, u"区切線の太さ", v::width_text(line_width), v::kLineWidths));
            line_group->AddSubItem(item_rows::color_row(228, u"区切線の色", line_color));
            // The state has to be set before the move below, which leaves line_group empty. The
            // same holds for the column group.
            expand(line_group.get(), stored ? m_expand.column_lines[at] : 0);
            group->AddSubItem(std::move(line_group));
            expand(group.get(), stored ? m_expand.columns[at] : 0);
            columns->AddSubItem(std::move(group));
        }
    }
    AddGroup(std::move(columns));

    // ---- 項目行 ----
    auto rows = std::make_unique<PropertyGridProperty>(u"項目行", 229);
    // Remembers the last row built as expanded: with rows 2 and 7 open it ends as 7. It stays at
    // -1 when none is open.
    int open_row = -1;
    if (auto sheet = item_rows::face_of<IQSheetDC>(project.get())) {
        SHORT count = 0;
        sheet->get_ItemCount(&count);
        for (SHORT i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            const bool stored = i < PropertyExpandState::kRows;
            auto group = std::make_unique<PropertyGridProperty>(u"第" + v::number_text(i + 1) + u"行",
                                                                static_cast<DWORD_PTR>(item_rows::kRowGroup + i));
            platform::Bstr text;
            // The second argument is the column index; 0 is the first item column, the one this
            // category shows and edits.
            sheet->get_ItemText(i, 0, text.put());
            group->AddSubItem(item_rows::row(230, u"項目行の文字列", platform::Variant(text.str()), true));
            SHORT height = 0;
            sheet->get_ItemHeight(i, &height);
            group->AddSubItem(
                item_rows::spin_row(231, u"項目行の高さ", height, item_rows::kHeightMin, item_rows::kHeightMax));
            ComPtr<IFontDisp> own_font;
            if (FAILED(sheet->get_ItemFont(i, own_font.put()))) own_font = nullptr;
            OLE_COLOR font_color = 0;
            sheet->get_ItemFontColor(i, &font_color);
            group->AddSubItem(item_rows::font_row(
                232, item_rows::item_logfont(own_font.get(), project.get(), fallback_font), font_color));

            ComPtr<IUnknown> line_unknown;
            sheet->get_ItemLine(i, line_unknown.put());
            // Unlike a column, a row hands out its line as a separate object. A row without one
            // gets no line group, so the rows 233 to 235 do not exist for it.
            if (auto line = item_rows::face_of<IQLine2>(line_unknown.get())) {
                SHORT style = -1, line_width = 0;
                OLE_COLOR line_color = 0;
                line->GetProperty(&style, &line_width, &line_color);
                auto line_group = std::make_unique<PropertyGridProperty>(
                    u"段線のスタイル", static_cast<DWORD_PTR>(item_rows::kRowLineGroup + i));
                line_group->AddSubItem(
                    item_rows::list_row(233, u"段線の線種", v::line_style_text(style, u""), v::kLineStyles));
                line_group->AddSubItem(
                    item_rows::list_row(234, u"段線の太さ", v::width_text(line_width), v::kLineWidths));
                line_group->AddSubItem(item_rows::color_row(235, u"段線の色", line_color));
                expand(line_group.get(), stored ? m_expand.row_lines[at] : 0);
                group->AddSubItem(std::move(line_group));
            }
            // Rows have a limit of their own, kRows; a row beyond it counts as closed and cannot
            // become the one scrolled to.
            const std::int32_t open = stored ? m_expand.rows[at] : 0;
            expand(group.get(), open);
            if (open) open_row = i;
            rows->AddSubItem(std::move(group));
        }
    }
    // AddGroup takes over ownership, so from here on the rows are reached through the returned
    // pointer.
    PropertyGridProperty* added = AddGroup(std::move(rows));
    if (open_row >= 0 && added) {
        // The row loop skips no index, so a row's position among the sub-items equals its number
        // and open_row can be used directly. The scrolling waits until the group is part of the
        // grid.
        PropertyGridProperty* group = added->GetSubItem(open_row);
        if (group) m_wndPropList.EnsureVisible(group, TRUE);
    }
}

// ---- applying a change ----

void CPropertiesWnd::ApplyItemBandProperty(PropertyGridProperty* prop, int data_id, platform::Variant& value)
{
    // Works in stages: get the interfaces, turn the value into text, find the column or row, then
    // write inside an undo step. All three interfaces must be present, even for a value that needs
    // just one of them.
    ComPtr<IPlanwork> project = Project();
    auto fields = item_rows::face_of<IRostelFieldSet>(project.get());
    auto sheet = item_rows::face_of<IQSheetDC>(project.get());
    if (!project || !fields || !sheet || !PaneMainWindow() || !m_fnActiveControl || !m_fnActiveControl() || !prop)
        return;
    // The code below works on text, including for numbers. A value that cannot be converted
    // becomes an empty text and then passes through the same checks as typed input.
    if (FAILED(value.change_type(VT_BSTR))) value = platform::Variant(u"");
    const std::u16string text = value.as_string();

    // The column or item_rows::row of the value, from its parent group; outside the project's, nothing.
    PropertyGridProperty* parent = prop->GetParent();
    if (!parent) return;
    const int parent_id = static_cast<int>(parent->GetData());
    // The data id selects which base to subtract. Data id 224 under group 258 gives column 2, as
    // does 227 under 290; 231 under group 325 gives row 5, as does 234 under 18325.
    int index = -1;
    if (data_id == 224 || data_id == 225) index = parent_id - item_rows::kColumnGroup;
    if (data_id >= 226 && data_id <= 228) index = parent_id - item_rows::kColumnLineGroup;
    if (data_id >= 230 && data_id <= 232) index = parent_id - item_rows::kRowGroup;
    if (data_id >= 233 && data_id <= 235) index = parent_id - item_rows::kRowLineGroup;
    if (data_id >= 224 && data_id <= 228) {
        SHORT count = 0;
        fields->get_Count(&count);
        // Compared with the current count, not the one at build time, so a group left over from a
        // longer list changes nothing. Data id 222 belongs to no column or row; it passes with
        // index -1, which its case does not use.
        if (index < 0 || index >= count) return;
    } else if (data_id >= 230) {
        SHORT count = 0;
        sheet->get_ItemCount(&count);
        if (index < 0 || index >= count) return;
    }
    const auto i = static_cast<SHORT>(index);
    // A column change shows every item_rows::row collapsed after the rebuild.
    if (data_id >= 222 && data_id <= 228) CollapseItemRows();

    // Fetches the column when called, so a case can open its undo step first. The result may be
    // empty and is tested where it is used.
    const auto field = [&] { return item_rows::column_at(fields.get(), i); };
    const auto row_line = [&]() -> ComPtr<IQLine2> {
        ComPtr<IUnknown> line;
        sheet->get_ItemLine(i, line.put());
        return item_rows::face_of<IQLine2>(line.get());
    };
    // Puts the former value back before showing the message, so the refused number is no longer in
    // the grid while the box is open.
    const auto refuse = [&] {
        prop->ResetOriginalValue();
        AfxMessageBox(item_rows::kOutOfRange, MB_ICONERROR);
    };
    // Empty when the item is not a colour item. The colour cases test this before opening an undo
    // step.
    const auto color_of = [&]() -> std::optional<OLE_COLOR> {
        auto* item = dynamic_cast<platform::frame::PropertyGridColorProperty*>(prop);
        if (!item) return std::nullopt;
        return static_cast<OLE_COLOR>(item->GetColor());
    };

    // A case that ends with break goes on to the refresh after the switch; a return skips it. The
    // undo step is local to its case, so it is destroyed before that refresh is requested.
    switch (data_id) {
    case 222: {
        const auto color = color_of();
        if (!color) return;
        DocUndoStep step(project.get());
        project->put_ItemArea_Color(*color);
        break;
    }
    case 224: {
        const auto n = item_rows::in_range(text, item_rows::kWidthMin, item_rows::kWidthMax);
        if (!n) return refuse();
        // The accepted number becomes the item's original value, the one refuse goes back to.
        // After 12 is accepted, a following 40 would be refused and 12 restored.
        prop->SetOriginalValue(platform::Variant(*n));
        DocUndoStep step(project.get());
        if (auto f = field()) {
            f->put_Width(*n);
            f->UpdateCache();
            project->_updateXDC();
        }
        break;
    }
    case 225:
    case 232: {
        auto* item = dynamic_cast<PropertyGridFontProperty*>(prop);
        if (!item) return;
        // Made before the undo step is opened, so a failure here leaves without having started
        // one.
        ComPtr<IFontDisp> font = FontFromItem(*item);
        if (!font) return;
        const auto color = static_cast<OLE_COLOR>(item->GetColor());
        DocUndoStep step(project.get());
        // Both ids carry a font and a colour and differ in the target: 225 writes to the column
        // object, 232 to row i of the sheet.
        if (data_id == 225) {
            if (auto f = field()) {
                f->put_Font(font.get());
                f->put_TextColor(color);
                project->_updateXDC();
            }
        } else {
            sheet->put_ItemFont(i, font.get());
            sheet->put_ItemFontColor(i, color);
            project->_updateXDC();
        }
        break;
    }
    case 226: {
        // A negative code means that the text is none of the listed styles; the column then keeps
        // its style.
        const int code = v::option_index(v::kLineStyles, text);
        DocUndoStep step(project.get());
        if (auto f = field(); f && code >= 0) {
            f->put_Style(static_cast<SHORT>(code));
            f->UpdateCache();
        }
        break;
    }
    case 227: {
        DocUndoStep step(project.get());
        // The column pointer is a temporary that is gone after this condition. The line stays
        // valid because QueryInterface gave it a reference of its own.
        if (auto line = item_rows::face_of<IQLine2>(field().get())) {
            line->put_Width(static_cast<SHORT>(v::width_from_text(text)));
            line->UpdateCache();
        }
        break;
    }
    case 228: {
        const auto color = color_of();
        if (!color) return;
        DocUndoStep step(project.get());
        if (auto f = field()) {
            f->put_Color(*color);
            f->UpdateCache();
            project->_updateXDC();
        }
        break;
    }
    case 230: {
        DocUndoStep step(project.get());
        // The temporary string lives until the call returns, so its pointer is valid for the whole
        // call.
        sheet->put_ItemText(i, 0, platform::Bstr(text).get());
        break;
    }
    case 231: {
        // Same course as the column width, with the limits 2 and 50: "1" and "51" are refused, "2"
        // and "50" are stored.
        const auto n = item_rows::in_range(text, item_rows::kHeightMin, item_rows::kHeightMax);
        if (!n) return refuse();
        prop->SetOriginalValue(platform::Variant(*n));
        DocUndoStep step(project.get());
        sheet->put_ItemHeight(i, *n);
        project->_updateXDC();
        break;
    }
    case 233:
    case 234:
    case 235: {
        auto line = row_line();
        if (!line) return;
        // Read for all three ids but required for 235 alone. The style and width rows are list
        // items, and an empty colour does not stop them.
        const auto color = color_of();
        if (data_id == 235 && !color) return;
        DocUndoStep step(project.get());
        if (data_id == 233) {
            const int code = v::option_index(v::kLineStyles, text);
            if (code >= 0) line->put_Style(static_cast<SHORT>(code));
        } else if (data_id == 234) {
            line->put_Width(static_cast<SHORT>(v::width_from_text(text)));
        } else {
            line->put_Color(*color);
        }
        // Runs after whichever of the three values was written, so the line's cache is updated
        // from the new state.
        line->UpdateCache();
        break;
    }
    default:
        return;
    }
    RequestRefresh(true);
}

}  // namespace veltax
