// The layer category of the property pane: which layer is current, its display settings, its
// progress line and the project's node size for printing. Every change ends by posting the main
// window the document-update message, so that the frame has every view redrawn; a refused node
// size and a hidden layer left hidden post nothing.
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <arrowpane/iprojview.h>
#include <penline/iqline2.h>
#include <presetta/iveltadrawattr.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojlayers.h>
#include <schedra/iqthunderline.h>
#include <string>
#include <vector>

#include "doc_undo_step.h"
#include "property_grid_items.h"
#include "property_pane.h"
#include "property_pane_strings.h"
#include "property_pane_values.h"

namespace veltax {

using platform::ComPtr;
using platform::frame::PropertyGridProperty;
namespace v = pane_values;

// Named, not anonymous: the pane's sources are compiled together.
namespace layer_rows {

constexpr char16_t kMixed[] = u"*****";
constexpr char16_t kOther[] = u"その他...";
// The texts double as keys: building puts them into the lists and ApplyLayerProperty compares the
// chosen text with the same constants. This pair serves the layer's display flag and the progress
// line's flag alike.
constexpr char16_t kShown[] = u"表示";
constexpr char16_t kHidden[] = u"非表示";
constexpr char16_t kSlanted[] = u"傾斜する";
constexpr char16_t kUpright[] = u"傾斜しない";
constexpr char16_t kNet[] = u"ネット";
constexpr char16_t kBar[] = u"バー";
constexpr char16_t kBoth[] = u"両方";
constexpr char16_t kDefault[] = u"デフォルト";
constexpr char16_t kCustom[] = u"カスタム";
// The position in the array is the stored code. listed turns a code into its text and option_index
// turns a text into its code, so reordering the entries would change the meaning of values already
// stored. Code 2 here is 標準.
constexpr const char16_t* kTextStyles[] = {u"なし", u"陰影", u"標準", u"リバース"};
constexpr const char16_t* kHolidayStyles[] = {u"なし", u"点線", u"破線", u"実線"};
// Codes 0 to 7. The entry なし comes last here, as code 7, while it is code 0 in the two arrays
// above.
constexpr const char16_t* kDateFormats[] = {
    u"所要／実働／暦日", u"所要／実働", u"所要／暦日", u"実働／暦日", u"所要", u"実働", u"暦日", u"なし"};

constexpr char16_t kHiddenLayer[] = u"非表示レイヤです。\n表示レイヤに変更しますか？";
constexpr char16_t kCannotHide[] = u"このレイヤを非表示に変更できません";
constexpr char16_t kUnifyColor[] = u"作業線の色をレイヤの色に統一しますか？";
// The numbers in this message and the next are literals. They have to follow kNodeMin and kNodeMax
// when those change.
constexpr char16_t kNodeTooSmall[] = u"指定できる大きさの範囲(3)に達していません";
constexpr char16_t kNodeTooLarge[] = u"指定できる大きさの範囲(50)を超えています";

// The node sizes the drawing accepts; a custom size starts from the screen font size held in it.
constexpr int kNodeMin = 3;
constexpr int kNodeMax = 50;
// The input mode of the network view in which it sets the progress line.
constexpr SHORT kProgressLineMode = 4;

// Id 114 has no entry here: its description depends on whether a custom node size is set, so
// FillLayerProperties sets it after creating the row.
const char16_t* help_of(int id)
{
    switch (id) {
    case 84:
        return u"現在選択しているレイヤ名（カレントレイヤ）を表示します。";
    case 86:
        return u"現在選択しているレイヤの表示または非表示の選択を行います。";
    case 87:
        return u"ネットワークの傾斜表示をするか否か　切替フラグ";
    case 88:
        return u"現在選択しているレイヤに表示する作業線の形状をネット・バー・両方の中から選択します。";
    case 108:
        return u"レイヤを識別するための色を指定します";
    case 109:
        return u"作業線に関連した作業名の表示方法";
    case 110:
        return u"現在選択しているレイヤの作業線が休日と交差したときの描画方法を（なし・点線・破線・実線）の中から選択し"
               u"ます。";
    case 111:
        return u"作業線の日付表示フォーマット";
    case 112:
        return u"レイヤ単位のオフセット表示を設定します。";
    case 115:
        return u"数値を変更し印刷時の結合点サイズを調整します。";
    case 117:
        return u"現在選択しているレイヤの進捗線表示または非表示を選択します。";
    case 118:
        return u"進捗線管理用日付を設定します。";
    case 120:
        return u"実線・破線・点線・一点鎖線・二点鎖線から進捗線の線種を選択します。";
    case 121:
        return u"進捗線の太さをドロップダウンリストから選択します。";
    case 122:
        return u"進捗線の色をドロップダウンリストから選択します。";
    default:
        return u"";
    }
}

// Accepts null and then returns an empty pointer, which lets calls be chained without a test in
// between, as in progress_line(face_of(...)).
template <typename I> ComPtr<I> face_of(IUnknown* object)
{
    ComPtr<I> face;
    if (object) object->QueryInterface(uuidof<I>(), face.put_void());
    return face;
}

// The id selects the help text and also becomes the item's data, the number by which the switch in
// ApplyLayerProperty tells the rows apart.
std::unique_ptr<PropertyGridProperty> row(int id, const char16_t* name, platform::Variant value, bool editable)
{
    auto r = std::make_unique<PropertyGridProperty>(name, std::move(value), help_of(id), static_cast<DWORD_PTR>(id));
    r->AllowEdit(editable ? TRUE : FALSE);
    return r;
}

// The value can be changed by choosing but not by typing. It is not checked against the options.
std::unique_ptr<PropertyGridProperty> list_row(int id, const char16_t* name, std::u16string value,
                                               std::span<const char16_t* const> options)
{
    auto r = row(id, name, platform::Variant(value), false);
    for (const char16_t* o : options)
        r->AddOption(o, TRUE);
    return r;
}

// Takes a finished RGB value, because the replacement for an unknown colour differs from row to
// row; the caller settles it with translated.
std::unique_ptr<PropertyGridProperty> color_row(int id, const char16_t* name, COLORREF rgb)
{
    auto r = std::make_unique<CQPropertyGridColorProperty>(name, rgb, help_of(id), static_cast<DWORD_PTR>(id));
    r->EnableOtherButton(kOther, TRUE, TRUE);
    return r;
}

// Gives the system colour when the caller could not read a colour, or when the translation fails.
// The separate flag is needed because 0 is a valid colour, black, and cannot stand for "not read".
COLORREF translated(OLE_COLOR color, bool known, int system_colour)
{
    COLORREF rgb = 0;
    if (!known || FAILED(OleTranslateColor(color, nullptr, &rgb))) rgb = GetSysColor(system_colour);
    return rgb;
}

// The text of a code among the options; nothing when the code names none of them.
std::optional<std::u16string> listed(std::span<const char16_t* const> texts, int code)
{
    // The sign is tested before the cast, since -1 turned into an unsigned size would be a huge
    // number. With four texts, 0 to 3 give a text; -1 and 4 give nothing.
    if (code < 0 || static_cast<std::size_t>(code) >= texts.size()) return std::nullopt;
    return std::u16string(texts[static_cast<std::size_t>(code)]);
}

// The layers of the project in the order of its collection.
std::vector<ComPtr<IProjLayer>> layers_of(IProjLayers* layers)
{
    // An item that cannot be fetched stays in the list as an empty pointer. Dropping it would
    // shift the later layers, and positions in this list are used as positions in the collection.
    std::vector<ComPtr<IProjLayer>> out;
    SHORT count = 0;
    if (!layers || FAILED(layers->get_Count(&count))) return out;
    for (SHORT i = 0; i < count; ++i) {
        ComPtr<IDispatch> item;
        layers->Item(i, item.put());
        out.push_back(face_of<IProjLayer>(item.get()));
    }
    return out;
}

// Accepts null, so an empty entry from layers_of still yields a name text and takes its place
// among the options.
std::u16string layer_name(IProjLayer* layer)
{
    platform::Bstr name;
    if (layer) layer->get_Name(name.put());
    return name.str();
}

// Empty both without a project and without a current layer, so callers can test the layer alone.
ComPtr<IProjLayer> current_layer(IPlanwork* project)
{
    ComPtr<IUnknown> unknown;
    if (project) project->get_CurrentLayer(unknown.put());
    return face_of<IProjLayer>(unknown.get());
}

// The progress line's line attribute: style, width and colour; style 5 and width 0 without one.
struct ProgressLine {
    // Kept with the values so that one call serves both uses: building reads style, width and
    // colour, while applying takes just this pointer in order to write.
    ComPtr<IQLine2> line;
    SHORT style = 5, width = 0;
    OLE_COLOR color = 0;
};

ProgressLine progress_line(IQThunderLine* thunder)
{
    ProgressLine p;
    p.line = face_of<IQLine2>(thunder);
    // Overwrites the three defaults. Without the line interface the call is skipped and they
    // remain.
    if (p.line) p.line->GetProperty(&p.style, &p.width, &p.color);
    return p;
}

}  // namespace layer_rows

// ---- building ----

void CPropertiesWnd::FillLayerProperties()
{
    ComPtr<IPlanwork> project = Project();
    ComPtr<IProjLayer> layer = layer_rows::current_layer(project.get());
    // This also covers a missing project, since current_layer returns nothing for it. In that case
    // no group is added at all.
    if (!layer) return;
    const std::vector<ComPtr<IProjLayer>> layers =
        layer_rows::layers_of(layer_rows::face_of<IProjLayers>(project.get()).get());
    // Decides whether the name row offers a choice and whether the layer can be hidden from the
    // pane. With a single layer both rows are plain, without options.
    const bool several = layers.size() > 1;
    // Finds the stored state by the group's own id, so the id has to be set before this is called.
    const auto expand = [this](PropertyGridProperty* group) {
        group->Expand(m_expand.get(static_cast<int>(group->GetData())) != 0 ? TRUE : FALSE);
    };

    // ---- データ ----
    auto data = std::make_unique<PropertyGridProperty>(u"データ", 83);
    auto name = layer_rows::row(84, u"レイヤ名", platform::Variant(layer_rows::layer_name(layer.get())), false);
    // The options are added in the order of the collection, because case 84 uses the position of
    // the chosen option as the index of the layer.
    if (several)
        for (const auto& l : layers)
            name->AddOption(layer_rows::layer_name(l.get()), TRUE);
    data->AddSubItem(std::move(name));
    AddGroup(std::move(data));

    // ---- 表示 ----
    auto shown = std::make_unique<PropertyGridProperty>(u"表示", 85);
    // The starting values apply when a getter fails: such a layer is presented as shown, upright
    // and of the net form.
    LONG is_show = 1, slant = 0, bar_net = 0;
    layer->get_IsShow(&is_show);
    if (several) {
        const char16_t* const options[] = {layer_rows::kShown, layer_rows::kHidden};
        shown->AddSubItem(
            layer_rows::list_row(86, u"表示フラグ", is_show ? layer_rows::kShown : layer_rows::kHidden, options));
    } else {
        shown->AddSubItem(layer_rows::row(86, u"表示フラグ", platform::Variant(layer_rows::kShown), false));
    }
    layer->get_IsSlant(&slant);
    {
        const char16_t* const options[] = {layer_rows::kSlanted, layer_rows::kUpright};
        shown->AddSubItem(
            layer_rows::list_row(87, u"傾斜フラグ", slant ? layer_rows::kSlanted : layer_rows::kUpright, options));
    }
    SHORT style = 0;
    layer->get_IsBarNet(&bar_net);
    layer->get_ActivityStyle(&style);
    {
        const char16_t* const options[] = {layer_rows::kNet, layer_rows::kBar, layer_rows::kBoth};
        // The flag is tested first: flag 1 with style 2 reads as both, flag 0 with style 2 as bar,
        // and flag 0 with style 0 or 1 as net. Case 88 writes values that read back to the same
        // text.
        shown->AddSubItem(layer_rows::list_row(88, u"作業線の形状",
                                               bar_net     ? layer_rows::kBoth
                                               : style > 1 ? layer_rows::kBar
                                                           : layer_rows::kNet,
                                               options));
    }
    OLE_COLOR color = 0;
    // The result is kept so that a failed read shows the button face colour instead of black.
    const bool has_color = SUCCEEDED(layer->get_Color(&color));
    shown->AddSubItem(
        layer_rows::color_row(108, u"レイヤ識別の色", layer_rows::translated(color, has_color, COLOR_BTNFACE)));
    // The three codes start at -1, which listed does not accept. A failed getter therefore leaves
    // its row out, just as an unknown code does. The offset has no such mark and shows 0.
    SHORT text_style = -1, holiday = -1, format = -1, offset = 0;
    layer->get_TextStyle(&text_style);
    if (auto text = layer_rows::listed(layer_rows::kTextStyles, text_style))
        shown->AddSubItem(layer_rows::list_row(109, u"作業名の表示", *text, layer_rows::kTextStyles));
    layer->get_HolidayStyle(&holiday);
    if (auto text = layer_rows::listed(layer_rows::kHolidayStyles, holiday))
        shown->AddSubItem(layer_rows::list_row(110, u"休日陰線", *text, layer_rows::kHolidayStyles));
    layer->get_DateFormat(&format);
    if (auto text = layer_rows::listed(layer_rows::kDateFormats, format))
        shown->AddSubItem(layer_rows::list_row(111, u"日数表示フォーマット", *text, layer_rows::kDateFormats));
    layer->get_Offset(&offset);
    // Not open to typing; the spin control moves the value between -16 and 16.
    auto offset_row = layer_rows::row(112, u"オフセット表示", platform::Variant(offset), false);
    offset_row->EnableSpinControl(TRUE, -16, 16);
    shown->AddSubItem(std::move(offset_row));
    AddGroup(std::move(shown));

    // ---- 進捗線 ----
    auto progress = std::make_unique<PropertyGridProperty>(u"進捗線", 116);
    LONG actual = 0;
    layer->get_IsActualLine(&actual);
    {
        const char16_t* const options[] = {layer_rows::kShown, layer_rows::kHidden};
        progress->AddSubItem(
            layer_rows::list_row(117, u"進捗線フラグ", actual ? layer_rows::kShown : layer_rows::kHidden, options));
    }
    // Date, style, width and colour appear just when the progress line is switched on and the
    // layer offers its interface. Otherwise the category holds the flag row alone.
    if (auto thunder = layer_rows::face_of<IQThunderLine>(layer.get()); actual && thunder) {
        DATE today = 0;
        thunder->get_Today(&today);
        progress->AddSubItem(std::make_unique<CQPropertyGridDateProperty>(u"管理日付", platform::DateTime(today),
                                                                          layer_rows::help_of(118), 118));
        const layer_rows::ProgressLine line = layer_rows::progress_line(thunder.get());
        auto line_group = std::make_unique<PropertyGridProperty>(u"進捗線のスタイル", 119);
        line_group->AddSubItem(layer_rows::list_row(
            120, u"進捗線の線種", v::line_style_text(line.style, layer_rows::kMixed), v::kLineStyles));
        line_group->AddSubItem(layer_rows::list_row(121, u"進捗線の太さ", v::width_text(line.width), v::kLineWidths));
        // A missing line object is passed on as an unknown colour, so the row shows the window
        // text colour and not the 0 from the defaults.
        line_group->AddSubItem(layer_rows::color_row(
            122, u"進捗線の色", layer_rows::translated(line.color, static_cast<bool>(line.line), COLOR_WINDOWTEXT)));
        // Set before the move below, after which line_group no longer holds the group.
        expand(line_group.get());
        progress->AddSubItem(std::move(line_group));
    }
    AddGroup(std::move(progress));

    // ---- 共通 ----
    auto common = std::make_unique<PropertyGridProperty>(u"共通", 113);
    // Stays at -1 when the project lacks the attribute interface or the getter fails. That reads
    // as the default size, as does the 0 that case 114 stores for it.
    SHORT radius = -1;
    if (auto attrs = layer_rows::face_of<IVeltaDrawAttr>(project.get())) attrs->get_NodeRadius(&radius);
    const bool custom = radius > 0;
    {
        const char16_t* const options[] = {layer_rows::kDefault, layer_rows::kCustom};
        // Created with an empty help text, as help_of does not know this id; the description is
        // set right after, according to the current state.
        auto flag =
            layer_rows::list_row(114, u"結合点フラグ", custom ? layer_rows::kCustom : layer_rows::kDefault, options);
        flag->SetDescription(custom ? u"カスタムを選択すると印刷時の結合点サイズを調整できます。"
                                    : u"結合点サイズの変更を可能にするか否か");
        common->AddSubItem(std::move(flag));
    }
    // The size row exists while a custom size is in force. Choosing the custom entry stores a
    // positive radius, which makes the row appear at the next build.
    if (custom) {
        auto size = layer_rows::row(115, u"結合点サイズ", platform::Variant(radius), true);
        size->EnableSpinControl(TRUE, 1, 200);
        common->AddSubItem(std::move(size));
    }
    AddGroup(std::move(common));
}

// ---- applying a change ----

void CPropertiesWnd::ApplyLayerProperty(PropertyGridProperty* prop, int data_id, platform::Variant& value)
{
    // Checks that everything needed is there and then branches on the data id. The view is
    // demanded for all ids, although just the progress line cases 117 and 118 use it.
    ComPtr<IPlanwork> project = Project();
    ComPtr<IProjLayer> layer = layer_rows::current_layer(project.get());
    IProjView* control = m_fnActiveControl ? m_fnActiveControl() : nullptr;
    if (!project || !layer || !PaneMainWindow() || !control || !prop) return;
    // A value that cannot be turned into text counts as empty text, which the cases then treat
    // like an unlisted or non-numeric entry.
    if (FAILED(value.change_type(VT_BSTR))) value = platform::Variant(u"");
    const std::u16string text = value.as_string();
    const auto select_tab = [this](int index) {
        // The callback is optional; without it the layer still changes and just the tab is not
        // selected.
        if (m_fnSelectLayerTab) m_fnSelectLayerTab(index);
    };
    // A code chosen by its text among the options; another text writes nothing.
    const auto by_text = [&](std::span<const char16_t* const> texts, auto write) {
        // The test comes before the undo step, so an unlisted text neither opens a step nor asks
        // for a refresh.
        const int code = v::option_index(texts, text);
        if (code < 0) return;
        {
            // The inner block destroys the step before the refresh is requested. Several cases
            // below use the same pattern.
            DocUndoStep step(project.get());
            write(static_cast<SHORT>(code));
        }
        RequestRefresh(true);
    };
    // Reads the line afresh from the current layer. The returned pointer has its own reference and
    // outlives the temporary ProgressLine it is taken from; it is empty when the layer has no
    // progress line.
    const auto progress = [&]() -> ComPtr<IQLine2> {
        return layer_rows::progress_line(layer_rows::face_of<IQThunderLine>(layer.get()).get()).line;
    };

    // Leaving a case with break leads to the document update at the end, even if nothing was
    // written. The returns in cases 84 and 115 skip it.
    switch (data_id) {
    case 84: {
        int index = -1;
        // Turns the chosen name into a position. If two layers bear the same name, the first one
        // is taken.
        for (int i = 0; i < prop->GetOptionCount(); ++i)
            if (prop->GetOption(i) == text) {
                index = i;
                break;
            }
        auto layers = layer_rows::face_of<IProjLayers>(project.get());
        const std::vector<ComPtr<IProjLayer>> list = layer_rows::layers_of(layers.get());
        // The layers are read again, so the position is checked against the current collection. An
        // empty entry, which layers_of keeps, is refused here as well.
        if (index < 0 || static_cast<std::size_t>(index) >= list.size() || !list[static_cast<std::size_t>(index)])
            break;
        IProjLayer* target = list[static_cast<std::size_t>(index)].get();
        // Opened before the question so that showing the layer and making it current belong to one
        // step. If the user declines, the step is revoked.
        DocUndoStep step(project.get());
        LONG target_shown = 1;
        target->get_IsShow(&target_shown);
        if (!target_shown) {
            if (AfxMessageBox(layer_rows::kHiddenLayer, MB_ICONQUESTION | MB_YESNO) != IDYES) {
                // The grid already displays the chosen name; this puts back the name of the layer
                // that is still current.
                prop->SetValue(platform::Variant(layer_rows::layer_name(layer.get())));
                step.revoke();
                return;
            }
            target->put_IsShow(1);
        }
        project->put_CurrentLayer(target);
        // Closed explicitly, because the step object lives until the end of the case and would
        // otherwise still be open during the tab change and the refresh.
        step.close();
        select_tab(index);
        RequestRefresh(true);
        break;
    }
    case 86:
        if (text == layer_rows::kShown) {
            {
                DocUndoStep step(project.get());
                layer->put_IsShow(1);
            }
            // Any text other than the one for shown goes to the branch below and is treated as a
            // request to hide.
            RequestRefresh(true);
        } else {
            DocUndoStep step(project.get());
            // Compared with S_OK on purpose of exactness: a success code such as S_FALSE also
            // counts as a refusal, which SUCCEEDED would let through.
            if (project->HideLayer(layer.get(), 0) != S_OK) {
                // Nothing was hidden: no step is recorded.
                step.revoke();
                AfxMessageBox(layer_rows::kCannotHide, MB_ICONERROR);
                RequestRefresh(false);
                break;
            }
            step.close();
            // Read again because the layer just hidden may no longer be the current one; the tab
            // has to follow the layer the project names now.
            ComPtr<IProjLayer> now = layer_rows::current_layer(project.get());
            // Remains -1 if there is no current layer or the search gives no index, and is handed
            // to the tab callback in that form.
            SHORT at = -1;
            if (auto layers = layer_rows::face_of<IProjLayers>(project.get()); layers && now)
                layers->FindIndex(now.get(), &at);
            select_tab(at);
            RequestRefresh(true);
        }
        break;
    case 87: {
        DocUndoStep step(project.get());
        // A plain comparison: the slanted text stores 1 and any other text 0.
        layer->put_IsSlant(text == layer_rows::kSlanted ? 1 : 0);
    }
        RequestRefresh(true);
        break;
    case 88: {
        DocUndoStep step(project.get());
        // Net stores flag 0 and style 0, bar stores flag 0 and style 2, both stores flag 1 and
        // style 2. Both fields are written each time, so no remainder of the former choice can
        // affect how the row is read.
        const bool both = text == layer_rows::kBoth, net = text == layer_rows::kNet;
        layer->put_IsBarNet(both ? 1 : 0);
        layer->put_ActivityStyle(net ? 0 : 2);
    }
        RequestRefresh(true);
        break;
    case 108: {
        auto* item = dynamic_cast<platform::frame::PropertyGridColorProperty*>(prop);
        if (!item) break;
        const COLORREF color = item->GetColor();
        // Asked before the undo step is opened, so none is open while the box waits. The answer
        // does not decide whether the layer's colour is stored, just whether it is also applied
        // through _applyLayerColor.
        const int answer = MessageBox(hwnd(), layer_rows::kUnifyColor, pane_text::kErrorCaption, MB_YESNO);
        {
            DocUndoStep step(project.get());
            layer->put_Color(static_cast<OLE_COLOR>(color));
            if (answer == IDYES) layer->_applyLayerColor();
        }
        RequestRefresh(true);
        break;
    }
    case 109:
        // by_text calls the lambda at once, inside its undo step, so capturing the local layer by
        // reference is sound. The next two cases work the same way.
        by_text(layer_rows::kTextStyles, [&](SHORT code) { layer->put_TextStyle(code); });
        break;
    case 110:
        by_text(layer_rows::kHolidayStyles, [&](SHORT code) { layer->put_HolidayStyle(code); });
        break;
    case 111:
        by_text(layer_rows::kDateFormats, [&](SHORT code) { layer->put_DateFormat(code); });
        break;
    case 112: {
        const auto n = v::whole_number(text);
        // Text that is not a whole number writes nothing and leaves the row as it is.
        if (!n) break;
        {
            DocUndoStep step(project.get());
            layer->put_Offset(static_cast<SHORT>(*n));
        }
        RequestRefresh(true);
        break;
    }
    case 114: {
        auto attrs = layer_rows::face_of<IVeltaDrawAttr>(project.get());
        if (!attrs) break;
        {
            DocUndoStep step(project.get());
            if (text == layer_rows::kDefault) {
                // A radius of 0 marks the default; the next build then reads it as not custom and
                // leaves out the size row.
                attrs->put_NodeRadius(0);
            } else if (text == layer_rows::kCustom) {
                // The custom size starts from the screen font size, held to the sizes the node
                // size layer_rows::row accepts (a scale divisor, stored below 1, gives the least).
                SHORT size = 0;
                project->get_ScreenFontSize(&size);
                // A screen font size of 12 is kept as 12, 0 becomes 3 and 72 becomes 50. The
                // result is always positive, so the next build recognises it as custom.
                attrs->put_NodeRadius(
                    static_cast<SHORT>(std::clamp<int>(size, layer_rows::kNodeMin, layer_rows::kNodeMax)));
            }
        }
        RequestRefresh(false);
        break;
    }
    case 115: {
        auto attrs = layer_rows::face_of<IVeltaDrawAttr>(project.get());
        if (!attrs) break;
        // Text that is no number counts as too small.
        const long n = v::whole_number(text).value_or(0);
        if (n < layer_rows::kNodeMin) {
            // The former value is put back before the message appears, and the return keeps a
            // refused size from causing an undo step or a document update.
            prop->ResetOriginalValue();
            AfxMessageBox(layer_rows::kNodeTooSmall, MB_ICONERROR);
            return;
        }
        if (n > layer_rows::kNodeMax) {
            prop->ResetOriginalValue();
            AfxMessageBox(layer_rows::kNodeTooLarge, MB_ICONERROR);
            return;
        }
        // Makes the accepted size the value a later refusal goes back to. The cast loses nothing,
        // since n lies between 3 and 50 here.
        prop->SetOriginalValue(platform::Variant(static_cast<SHORT>(n)));
        {
            DocUndoStep step(project.get());
            attrs->put_NodeRadius(static_cast<SHORT>(n));
        }
        RequestRefresh(true);
        break;
    }
    case 117: {
        DocUndoStep step(project.get());
        if (text == layer_rows::kShown) {
            layer->put_IsActualLine(1);
        } else if (text == layer_rows::kHidden) {
            layer->put_IsActualLine(0);
            SHORT mode = 0;
            // Leaves the progress line mode when the line is switched off, as that mode has
            // nothing left to set. A view in another mode keeps it.
            if (SUCCEEDED(control->get_InputMode(&mode)) && mode == layer_rows::kProgressLineMode)
                control->put_InputMode(0);
        }
    }
        RequestRefresh(false);
        break;
    case 118: {
        auto* item = dynamic_cast<CQPropertyGridDateProperty*>(prop);
        // Both the item's type and the layer's interface are checked before the undo step, so a
        // layer without a progress line gets no date.
        if (!item || !layer_rows::face_of<IQThunderLine>(layer.get())) break;
        {
            DocUndoStep step(project.get());
            layer->_actualSet(item->GetDate().value(), 1, 0);
            // Setting the date also puts the view into the progress line mode, the one that case
            // 117 ends when the line is hidden.
            control->put_InputMode(layer_rows::kProgressLineMode);
        }
        RequestRefresh(true);
        break;
    }
    case 120:
        // The line is fetched first and stays alive through the whole by_text call, which runs the
        // lambda before returning. Without a line there is no step and no refresh.
        if (auto line = progress()) by_text(v::kLineStyles, [&](SHORT code) { line->put_Style(code); });
        break;
    case 121:
        if (auto line = progress()) {
            {
                DocUndoStep step(project.get());
                // The list text is turned back into a number by width_from_text, the counterpart
                // of the width_text used when building.
                line->put_Width(static_cast<SHORT>(v::width_from_text(text)));
            }
            RequestRefresh(true);
        }
        break;
    case 122:
        if (auto line = progress()) {
            // Checked before the undo step, so an item of another type leaves the line unchanged
            // and opens no step.
            auto* item = dynamic_cast<platform::frame::PropertyGridColorProperty*>(prop);
            if (!item) break;
            {
                DocUndoStep step(project.get());
                line->put_Color(static_cast<OLE_COLOR>(item->GetColor()));
            }
            RequestRefresh(true);
        }
        break;
    default:
        break;
    }
    // Reached by the cases that leave the switch with break and by unknown ids. By now the undo
    // steps are destroyed, since each was local to its case or to a block within it.
    PostDocumentUpdate();
}

}  // namespace veltax
