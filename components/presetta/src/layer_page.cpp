/*
 * Keeps the seven layer display values in step between the system defaults object and the controls
 * that show them, and paints the two leader lists. LayerControls reads the values through
 * find_system, shows them with fill, which therefore has to come later, and takes changes back in
 * on_command. Changes stay in the local copy until the page calls LayerChoices::write. Each cell
 * list item carries its value as item data, which links filling, selection and drawing. The draw
 * helper is created once, in the constructor, and release gives it up together with the system
 * object.
 */
#include "layer_page.h"

#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>

#include <penline/ids.h>
#include <string>

#include "dialog_controls.h"
#include "presetta_strings.h"

namespace presetta {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;
using L = LayerControls;

// Without LBS_HASSTRINGS an owner-drawn list stores the LB_ADDSTRING argument itself as item data,
// which lets the cells carry plain numbers.
constexpr DWORD kCellList = LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN | LBS_NOTIFY | WS_TABSTOP;
constexpr DWORD kDropDown = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// Refills a list as one row of equal cells, one per value. The selection is a cell index, not a
// value; -1 leaves no cell selected.
void fill_cells(const platform::ui::Dialog& page, int id, std::span<const SHORT> data, int selected)
{
    HWND list = page.GetDlgItem(id);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    RECT client{};
    GetClientRect(list, &client);
    const int cells = static_cast<int>(data.size());
    // The check avoids dividing by zero for an empty span. A client width of 200 with 4 values
    // gives columns of 50; any remainder stays unused at the right.
    if (cells > 0) SendMessage(list, LB_SETCOLUMNWIDTH, static_cast<WPARAM>((client.right - client.left) / cells), 0);
    // Items as high as the client area leave room for one per column, so the cells run side by
    // side.
    SendMessage(list, LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(client.bottom - client.top));
    for (const SHORT value : data)
        SendMessage(list, LB_ADDSTRING, 0, static_cast<LPARAM>(value));
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// Each value equals its index, so a stored value can be passed to fill_cells directly as the cell
// to select.
constexpr std::array<SHORT, 5> kCellValues = {0, 1, 2, 3, 4};

}  // namespace

// Results are not checked, and without a system object the fields keep what they held, which is -1
// right after find_system has reset them.
void LayerChoices::read(IVeltaSystem* system)
{
    if (!system) return;
    system->get_DisplayMode(&display_mode);
    system->get_TextMode(&text_mode);
    system->get_TextFormat(&text_format);
    system->get_HolidayStyle(&holiday_style);
    system->get_LeaderType(&leader_type);
    system->get_LeaderStyle(&leader_style);
    system->get_LeaderAlign(&leader_align);
}

void LayerChoices::write(IVeltaSystem* system) const
{
    if (!system) return;
    system->put_DisplayMode(display_mode);
    system->put_TextMode(text_mode);
    system->put_TextFormat(text_format);
    system->put_HolidayStyle(holiday_style);
    system->put_LeaderType(leader_type);
    system->put_LeaderStyle(leader_style);
    system->put_LeaderAlign(leader_align);
}

// Appends the shared controls to the page's template without removing what is already there.
// Display cells are 40 units wide, so 4 cells make the list 160 wide, as wide as the text list.
void LayerControls::add_controls(std::vector<platform::ui::ControlSpec>& controls, int display_cells)
{
    auto text = [](std::u16string_view s) { return std::u16string(s); };
    const DWORD radio = BS_AUTORADIOBUTTON | WS_TABSTOP;
    controls.insert(
        controls.end(),
        {
            control(-1, ControlKind::Static, 5, 12, 34, 8, text(strings::kLayerDisplayLabel)),
            control(L::kDisplayList, ControlKind::ListBox, 40, 5, display_cells * 40, 24, {}, kCellList,
                    WS_EX_CLIENTEDGE),
            control(-1, ControlKind::Static, 5, 39, 34, 8, text(strings::kLayerTextLabel)),
            control(L::kTextList, ControlKind::ListBox, 40, 32, 160, 24, {}, kCellList, WS_EX_CLIENTEDGE),
            control(-1, ControlKind::Static, 5, 63, 34, 8, text(strings::kLayerFormatLabel)),
            control(L::kFormat, ControlKind::ComboBox, 40, 61, 80, 100, {}, kDropDown),
            control(-1, ControlKind::Static, 128, 63, 24, 8, text(strings::kLayerHolidayLabel)),
            control(L::kHoliday, ControlKind::ComboBox, 152, 61, 48, 80, {}, kDropDown),
            control(-1, ControlKind::Static, 5, 84, 34, 8, text(strings::kLayerLeaderTypeLabel)),
            control(L::kLeaderTypeList, ControlKind::ListBox, 40, 78, 160, 20, {}, kCellList, WS_EX_CLIENTEDGE),
            control(-1, ControlKind::Static, 5, 108, 34, 8, text(strings::kLayerLeaderStyleLabel)),
            control(L::kLeaderStyleList, ControlKind::ListBox, 40, 102, 128, 20, {}, kCellList, WS_EX_CLIENTEDGE),
            control(L::kAlignLeft, ControlKind::Button, 172, 100, 30, 8, text(strings::kLeaderAligns[0]),
                    radio | WS_GROUP),
            control(L::kAlignCentre, ControlKind::Button, 172, 108, 30, 8, text(strings::kLeaderAligns[1]), radio),
            control(L::kAlignRight, ControlKind::Button, 172, 116, 30, 8, text(strings::kLeaderAligns[2]), radio),
            control(-1, ControlKind::Static, 5, 132, 34, 8, text(strings::kLayerSampleLabel)),
            control(L::kSample, ControlKind::Button, 40, 128, 160, 50, {}, BS_OWNERDRAW | WS_TABSTOP),
        });
}

LayerControls::LayerControls(platform::ui::Dialog& page) : page_(page)
{
    // Without the helper the page draws nothing.
    CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper, helper_.put_void());
}

// Old values are dropped before the search, so nothing from an earlier object survives. When no
// object answers IVeltaSystem, system_ ends up empty and all seven values stay -1.
void LayerControls::find_system(const std::vector<platform::ComPtr<IUnknown>>& objects)
{
    system_.reset();
    values_ = {};
    for (const auto& object : objects)
        if (object && (system_ = object.query<IVeltaSystem>())) break;
    values_.read(system_.get());
}

// The values remain readable afterwards, but the helper is not created again, so later leader
// cells stay undrawn.
void LayerControls::release()
{
    system_.reset();
    helper_.reset();
}

// The display list takes its selection as a separate index because its data comes from the page
// and need not equal the cell positions. The text and leader style lists use only the values 0-3.
void LayerControls::fill(std::span<const SHORT> display_data, int display_cell)
{
    controls::fill_list(page_, kHoliday, strings::kHolidayStyles, values_.holiday_style);
    controls::fill_list(page_, kFormat, strings::kTextFormats, values_.text_format);
    fill_cells(page_, kDisplayList, display_data, display_cell);
    fill_cells(page_, kTextList, std::span(kCellValues).first(4), values_.text_mode);
    fill_cells(page_, kLeaderTypeList, kCellValues, values_.leader_type);
    fill_cells(page_, kLeaderStyleList, std::span(kCellValues).first(4), values_.leader_style);
    const SHORT align = values_.leader_align;
    // The button ids are consecutive: alignment 2 checks 1075 + 2 = 1077. For a value outside 0-2,
    // the id 0 matches no button and all three are cleared.
    page_.CheckRadioButton(kAlignLeft, kAlignRight, align >= 0 && align <= 2 ? kAlignLeft + align : 0);
}

// Updates only the local values. Other notifications of a shared control answer false, while a
// selection change with nothing selected answers true and keeps the old value.
bool LayerControls::on_command(WORD id, WORD code)
{
    // Takes the item data rather than the index, since the display list may carry values that
    // differ from its cell positions.
    auto cell = [&](SHORT& value) {
        const auto index = page_.SendDlgItemMessage(id, LB_GETCURSEL);
        if (index < 0) return;
        value = static_cast<SHORT>(page_.SendDlgItemMessage(id, LB_GETITEMDATA, static_cast<WPARAM>(index)));
    };
    // The combo boxes hold their texts in value order, so here the index itself is the value.
    auto entry = [&](SHORT& value) {
        const int index = controls::selection(page_, id);
        if (index >= 0) value = static_cast<SHORT>(index);
    };
    switch (id) {
    case kDisplayList:
        if (code != LBN_SELCHANGE) return false;
        cell(values_.display_mode);
        return true;
    case kTextList:
        if (code != LBN_SELCHANGE) return false;
        cell(values_.text_mode);
        return true;
    case kLeaderTypeList:
        if (code != LBN_SELCHANGE) return false;
        cell(values_.leader_type);
        return true;
    case kLeaderStyleList:
        if (code != LBN_SELCHANGE) return false;
        cell(values_.leader_style);
        return true;
    case kFormat:
        if (code != CBN_SELCHANGE) return false;
        entry(values_.text_format);
        return true;
    case kHoliday:
        if (code != CBN_SELCHANGE) return false;
        entry(values_.holiday_style);
        return true;
    case kAlignLeft:
    case kAlignCentre:
    case kAlignRight:
        if (code != BN_CLICKED) return false;
        // Reverses the mapping in fill: 1077 - 1075 gives 2.
        values_.leader_align = static_cast<SHORT>(id - kAlignLeft);
        return true;
    default:
        return false;
    }
}

// The ids must belong to existing controls, because InvalidateRect with a null window invalidates
// all windows. UpdateWindow paints immediately instead of waiting for the message queue.
void LayerControls::repaint(std::initializer_list<int> ids, bool at_once) const
{
    for (const int id : ids) {
        HWND item = page_.GetDlgItem(id);
        InvalidateRect(item, nullptr, TRUE);
        if (at_once) UpdateWindow(item);
    }
}

// Requires the helper, so callers check it first. A cell of (0, 0, 40, 30) is framed at (2, 2, 38,
// 28) and, if DrawFrame leaves the rectangle as it is, comes back as (7, 7, 33, 23) for the
// content.
RECT LayerControls::frame(HDC dc, RECT rect, bool sample) const
{
    rect = {rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    helper_->DrawFrame(dc, &rect);
    const int margin = sample ? 10 : 5;
    rect = {rect.left + margin, rect.top + margin, rect.right - margin, rect.bottom - margin};
    SetBkMode(dc, TRANSPARENT);
    return rect;
}

void LayerControls::mark_selected(const DRAWITEMSTRUCT& dis) const
{
    if (!(dis.itemState & ODS_SELECTED)) return;
    // A copy, because the item structure is const and the helper takes a pointer it could write
    // through. The helper must exist here too.
    RECT around = dis.rcItem;
    helper_->DrawSelectedCircle(dis.hDC, &around);
}

bool LayerControls::draw_leader_cell(const DRAWITEMSTRUCT& dis) const
{
    if (dis.CtlID != kLeaderTypeList && dis.CtlID != kLeaderStyleList) return false;
    // The control is still ours, so the answer is true although nothing is drawn: an item id of -1
    // stands for an empty list.
    if (!helper_ || dis.itemID == static_cast<UINT>(-1)) return true;
    HDC dc = dis.hDC;
    const RECT cell = frame(dc, dis.rcItem, false);
    const auto v = static_cast<SHORT>(dis.itemData);
    if (dis.CtlID == kLeaderTypeList) {
        const std::u16string text(strings::kLeaderSampleText);
        SIZE size{};
        GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // Centres the text and puts a box 2 pixels outside it. In a cell from 0 to 100, text 24
        // wide starts at 38 and the box spans 36 to 64.
        const int x = (cell.left + cell.right - size.cx) / 2, y = (cell.top + cell.bottom - size.cy) / 2;
        RECT box{x - 2, y - 2, x + size.cx + 2, y + size.cy + 2};
        switch (v) {
        case 1:
        case 2:
            MoveToEx(dc, box.left, box.bottom, nullptr);
            LineTo(dc, box.right, box.bottom);
            if (v == 2) {
                MoveToEx(dc, box.left, box.bottom + 2, nullptr);
                LineTo(dc, box.right, box.bottom + 2);
            }
            break;
        case 3:
        case 4: {
            platform::GdiSelection white(dc, GetStockObject(WHITE_BRUSH));
            // The outer rectangle goes first: both are filled with white, so drawing it second
            // would cover the inner one.
            if (v == 4) Rectangle(dc, box.left - 2, box.top - 2, box.right + 2, box.bottom + 2);
            Rectangle(dc, box.left, box.top, box.right, box.bottom);
            break;
        }
        default:
            break;
        }
        RECT line = cell;
        // Drawn after the shapes, whose white filling would otherwise hide the text.
        DrawText(dc, text.c_str(), static_cast<int>(text.size()), &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        const int y = (cell.top + cell.bottom) / 2;
        const POINT from{cell.left, y}, to{cell.right, y};
        switch (v) {
        case 0: {
            platform::GdiSelection black(dc, GetStockObject(BLACK_PEN));
            helper_->DrawArrow(dc, from, to, 0, 0, 0);
            break;
        }
        case 1:
            MoveToEx(dc, from.x, from.y, nullptr);
            LineTo(dc, to.x, to.y);
            break;
        case 2: {
            // PS_DOT needs a pen width of 1. The pen is declared before its selection so that it
            // is destroyed after it, as GDI cannot delete a pen still selected into a device
            // context.
            platform::GdiOwner<HPEN> dots(CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
            platform::GdiSelection selected(dc, dots.get());
            MoveToEx(dc, from.x, from.y, nullptr);
            LineTo(dc, to.x, to.y);
            break;
        }
        default:
            break;
        }
    }
    // Comes last so that the circle lies over the cell's content.
    mark_selected(dis);
    return true;
}

// The sample is an owner-drawn button, not a list, and is refused, as is an id whose window cannot
// be measured.
bool LayerControls::measure_cell(int id, MEASUREITEMSTRUCT* mis) const
{
    RECT client{};
    if (!mis || id == kSample || !GetClientRect(page_.GetDlgItem(id), &client)) return false;
    mis->itemHeight = static_cast<UINT>(client.bottom - client.top);
    return true;
}

bool LayerControls::list_color(UINT msg, LPARAM control, LRESULT& result) const
{
    // The null check matters because GetDlgItem returns null for an absent control, which a null
    // handle would match.
    if (msg != WM_CTLCOLORLISTBOX || !control) return false;
    for (const int id : {kDisplayList, kTextList, kLeaderTypeList, kLeaderStyleList}) {
        if (reinterpret_cast<HWND>(control) != page_.GetDlgItem(id)) continue;
        // Stock brushes belong to the system, so nobody has to delete this one.
        result = reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
        return true;
    }
    return false;
}

}  // namespace presetta
