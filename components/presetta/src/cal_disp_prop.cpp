/*
 * Runs the settings page for the calendar display defaults and keeps its tree, its row list and
 * the display object in step. OnInitDialog copies the display's values into page members, then
 * build_tree, select_item and entered bring up the default calendar. When the user moves in the
 * tree, leave_calendar runs before entered, because current_id_ names the registry key the rows go
 * back to. building_ silences selection messages while build_tree, select_item and delete_calendar
 * change the tree themselves. Adding, deleting and renaming reach the display at once, whereas the
 * check boxes, the time grid and the default id wait for OnApply.
 */
#include "cal_disp_prop.h"

#include <platform/com/memory.h>
#include <platform/gdi/api.h>
#include <platform/ui/service.h>

#include <array>
#include <cstdint>
#include <vector>

#include "cal_rows.h"
#include "cal_set.h"
#include "calendar_ids.h"
#include "dialog_controls.h"
#include "page_objects.h"
#include "presetta_strings.h"
#include "registry_values.h"

namespace presetta {

namespace {

using platform::ui::control;
using platform::ui::ControlKind;
using CalDispPage = CQCalDispProp;

platform::ui::DialogTemplate cal_disp_prop_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 385;
    t.cy = 200;
    t.style = WS_CHILD;
    auto text = [](std::u16string_view s) { return std::u16string(s); };
    t.controls = {
        control(-1, ControlKind::Static, 5, 5, 250, 10, text(strings::kCalDispPageHint)),
        control(-1, ControlKind::Static, 5, 22, 55, 8, text(strings::kTimeGridLabel)),
        control(CalDispPage::kTimeGrid, ControlKind::ComboBox, 60, 20, 40, 60, {},
                CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        control(-1, ControlKind::GroupBox, 110, 16, 90, 22, text(strings::kHolidayGroup)),
        control(CalDispPage::kViewHoliday, ControlKind::Button, 116, 25, 36, 10, text(strings::kHolidayView),
                BS_AUTOCHECKBOX | WS_TABSTOP),
        control(CalDispPage::kHolidayFill, ControlKind::Button, 156, 25, 40, 10, text(strings::kHolidayFill),
                BS_AUTOCHECKBOX | WS_TABSTOP),
        control(CalDispPage::kTree, ControlKind::TreeView, 5, 42, 95, 134, {},
                TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS | WS_TABSTOP,
                WS_EX_CLIENTEDGE),
        control(CalDispPage::kTreeAdd, ControlKind::Button, 5, 180, 30, 14, text(strings::kAdd), WS_TABSTOP),
        control(CalDispPage::kTreeDelete, ControlKind::Button, 37, 180, 30, 14, text(strings::kDelete), WS_TABSTOP),
        control(CalDispPage::kTreeEdit, ControlKind::Button, 69, 180, 30, 14, text(strings::kEdit), WS_TABSTOP),
    };
    // The row list starts five units right of the tree, which ends at 5 + 95 = 100, and level with
    // its top at 42.
    CalRowList::add_controls(t.controls, 105, 42);
    return t;
}

// Tree images: 20 pixels wide, magenta as the transparent colour; image 1 marks a display
// mode, image 2 a calendar.
constexpr int kImageWidth = 20;
constexpr int kImageHeight = 16;
constexpr int kModeImage = 1;
constexpr int kCalendarImage = 2;
constexpr int kItemHeight = 22;
constexpr COLORREF kTransparent = RGB(255, 0, 255);

// Draws three images side by side in one strip, 60 by 16 pixels, which the image list cuts into
// 20-pixel pieces. Returns null when the list cannot be created; the caller owns the result.
HIMAGELIST make_tree_images()
{
    constexpr int kCount = 3;
    constexpr int width = kImageWidth * kCount;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(width * kImageHeight * 4));
    // Fills a rectangle given in the image's own coordinates, with x1 and y1 left out. For image
    // 1, x from 2 to 9 covers strip columns 22 to 28.
    auto paint = [&](int image, int x0, int y0, int x1, int y1, COLORREF c) {
        for (int y = y0; y < y1; ++y)
            for (int x = image * kImageWidth + x0; x < image * kImageWidth + x1; ++x) {
                const auto at = static_cast<std::size_t>((y * width + x) * 4);
                // A COLORREF has red in its lowest byte, while a 32-bit bitmap stores blue first,
                // so the order is turned round: RGB(200, 160, 0) is stored as 0, 160, 200.
                bits[at] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
                bits[at + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
                bits[at + 2] = static_cast<std::uint8_t>(c & 0xFF);
            }
    };
    // The backgrounds go in before the figures, which paint over them. Image 0 gets no figure and
    // stays fully transparent.
    paint(0, 0, 0, kImageWidth, kImageHeight, kTransparent);
    paint(1, 0, 0, kImageWidth, kImageHeight, kTransparent);
    paint(2, 0, 0, kImageWidth, kImageHeight, kTransparent);
    // A display mode: a yellow folder.
    paint(kModeImage, 2, 3, 9, 5, RGB(200, 160, 0));
    paint(kModeImage, 2, 5, 18, 14, RGB(240, 200, 40));
    // A calendar: a red head over a white leaf.
    paint(kCalendarImage, 4, 1, 16, 15, RGB(96, 96, 96));
    paint(kCalendarImage, 5, 2, 15, 5, RGB(200, 0, 0));
    paint(kCalendarImage, 5, 5, 15, 14, RGB(255, 255, 255));
    HIMAGELIST list = ImageList_Create(kImageWidth, kImageHeight, ILC_COLOR32 | ILC_MASK, kCount, 0);
    if (!list) return nullptr;
    if (HBITMAP strip = CreateBitmap(width, kImageHeight, 1, 32, bits.data())) {
        // The image list copies the pixels, so the strip can be deleted right after.
        ImageList_AddMasked(list, strip, kTransparent);
        DeleteObject(strip);
    }
    return list;
}

// The display modes each time grid admits, in tree order.
constexpr std::array<std::array<SHORT, 5>, 3> kGridModes = {{{1, 2, 3, 4, 5}, {1, 2, 6, 0, 0}, {1, 6, 7, 0, 0}}};
// The standard calendar of the grid's own mode.
constexpr SHORT kGridStandard[3] = {10, 60, 70};

// Tells the calendars a user may rename or delete from the other tree items. Item data below 10 is
// a display mode, and a multiple of ten is a mode's standard calendar: 3 is a mode, 30 its
// standard calendar, 31 a named one.
bool is_named(LPARAM id)
{
    return id > 9 && id % 10 != 0;
}

// Appends an item after its siblings, so the order of the calls is the order in the tree. The data
// is what item_data later gives back: a mode number or a calendar id. The text is taken by value
// because the structure wants a writable pointer.
HTREEITEM insert_item(HWND tree, HTREEITEM parent, std::u16string text, LPARAM data, int image)
{
    TVINSERTSTRUCTW ins{};
    ins.hParent = parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = text.data();
    ins.item.lParam = data;
    ins.item.iImage = ins.item.iSelectedImage = image;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

HTREEITEM next_item(HWND tree, UINT code, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

}  // namespace

CQCalDispProp::CQCalDispProp()
    : PropertyPageImpl(cal_disp_prop_template(), std::u16string(strings::kCalendarPageTitle),
                       std::u16string(strings::kCalendarPageTitle)),
      rows_(*this, CalRowList::Samples::dates_only)
{}

BOOL CQCalDispProp::OnInitDialog()
{
    const auto found = find_page_objects<IQCalDisplay>(objects());
    display_ = found.target;
    system_ = found.system;
    // These values stand when the page was given no display: both boxes clear, grid 0, and default
    // id 0, which build_tree turns into calendar 10.
    LONG view = 0, fill = 0;
    time_grid_ = 0;
    default_id_ = 0;
    if (display_) {
        display_->get_ViewHoliday(&view);
        display_->get_HolidayFill(&fill);
        display_->get_TimeGrid(&time_grid_);
        display_->get_DefaultID(&default_id_);
        // The display's registry and JSON loaders store the grid without a range check, and it
        // indexes kGridModes and kGridStandard here, so anything outside 0 to 2 becomes 0.
        if (time_grid_ < 0 || time_grid_ > 2) time_grid_ = 0;
    }
    CheckDlgButton(kViewHoliday, view ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(kHolidayFill, fill ? BST_CHECKED : BST_UNCHECKED);

    images_.reset(make_tree_images());
    SendMessage(tree(), TVM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_.get()));
    SendMessage(tree(), TVM_SETITEMHEIGHT, kItemHeight, 0);
    controls::fill_list(*this, kTimeGrid, strings::kTimeGridNames, time_grid_);

    if (!rows_.set()) {
        platform::ComPtr<IQCalSet> set;
        if (SUCCEEDED(CQCalSet::create_instance(nullptr, IID_IQCalSet, set.put_void()))) rows_.set_set(set);
    }
    rows_.build_columns();
    current_id_ = 0;
    select_item(build_tree(), true);
    // select_item hushes the tree's own message, so the page has to be told here which calendar it
    // now shows.
    entered(next_item(tree(), TVGN_CARET, nullptr));
    // Filling the controls is no change by the user, so a dirty mark left by it is taken off
    // again.
    if (IsDirty()) SetDirty(false);
    return TRUE;
}

void CQCalDispProp::OnDestroy()
{
    rows_.set_set(nullptr);
    display_.reset();
    system_.reset();
    PropertyPageImpl::OnDestroy();
    // A tree control does not own its image list, so the page destroys it, after the base class
    // has finished.
    images_.reset();
}

LPARAM CQCalDispProp::item_data(HTREEITEM item) const
{
    TVITEMW tv{};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = item;
    // Answers 0 for no item or a failed query, which is neither a mode nor a calendar id.
    if (!item || !SendMessage(tree(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv))) return 0;
    return tv.lParam;
}

HTREEITEM CQCalDispProp::build_tree()
{
    // Emptying and refilling the tree can move the selection; with building_ set, OnNotify does
    // not take that for a choice and stores no rows.
    building_ = true;
    HWND t = tree();
    SendMessage(t, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    // An id of 0 means no default was chosen, and the grid's standard calendar takes its place:
    // grid 1 gives 60, the standard calendar of mode 6.
    if (default_id_ == 0) default_id_ = kGridStandard[time_grid_];
    HTREEITEM found = nullptr;
    for (const SHORT mode : kGridModes[static_cast<std::size_t>(time_grid_)]) {
        // Zeros only pad the shorter rows of kGridModes, so grid 1 ends after modes 1, 2 and 6.
        if (mode == 0) break;
        HTREEITEM mode_item = insert_item(t, TVI_ROOT, std::u16string(display_mode_label(mode)), mode, kModeImage);
        const SHORT standard_id = static_cast<SHORT>(mode * 10);
        HTREEITEM standard =
            insert_item(t, mode_item, std::u16string(strings::kStandardTitle), standard_id, kCalendarImage);
        if (standard_id == default_id_) found = standard;
        SHORT count = 0;
        if (display_) display_->get_Count(mode, &count);
        // The display counts its calendars from 1. The standard calendar is not in its list and
        // was inserted above, ahead of the named ones.
        for (SHORT i = 1; i <= count; ++i) {
            SHORT id = 0;
            platform::Bstr name;
            display_->get_CalID(mode, i, &id);
            display_->get_CalName(mode, i, name.put());
            HTREEITEM item = insert_item(t, mode_item, name.str(), id, kCalendarImage);
            if (id == default_id_ && !found) found = item;
        }
        SendMessage(t, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(mode_item));
    }
    building_ = false;
    // Null when the default calendar's mode is not offered by this grid, such as calendar 31 under
    // grid 1. The caller then clears the selection, and entered sets current_id_ to 0 but leaves
    // default_id_ alone.
    return found;
}

void CQCalDispProp::select_item(HTREEITEM item, bool scroll_to_top)
{
    building_ = true;
    SendMessage(tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    if (HTREEITEM top = next_item(tree(), TVGN_ROOT, nullptr); top && scroll_to_top)
        SendMessage(tree(), TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(top));
    building_ = false;
}

void CQCalDispProp::leave_calendar()
{
    // With no calendar shown, current_id_ is 0 and there is no key to write to.
    if (current_id_ < 10 || !rows_.set()) return;
    const platform::Bstr key(reg::calendar_key(current_id_));
    rows_.set()->RegSave(key.get());
}

void CQCalDispProp::update_tree_buttons(SHORT id)
{
    EnableDlgItem(kTreeDelete, display_ && is_named(id));
    EnableDlgItem(kTreeEdit, display_ && is_named(id));
}

void CQCalDispProp::entered(HTREEITEM item)
{
    const LPARAM id = item_data(item);
    // The second call gets the mode's first child, whose id is the mode times ten, so it passes
    // this test and goes on below.
    if (item && id < 10) {
        // A display mode stands for its standard calendar.
        select_item(next_item(tree(), TVGN_CHILD, item), false);
        entered(next_item(tree(), TVGN_CARET, nullptr));
        return;
    }
    update_tree_buttons(static_cast<SHORT>(id));
    current_id_ = item ? static_cast<SHORT>(id) : 0;
    if (item) {
        // The calendar being shown is also the default one; OnApply hands it to the display.
        default_id_ = current_id_;
        if (rows_.set()) {
            const platform::Bstr key(reg::calendar_key(current_id_));
            rows_.set()->RegLoad(key.get());
        }
    }
    // Comes after RegLoad, so that the list shows the rows of the calendar just entered.
    rows_.fill();
}

bool CQCalDispProp::OnCommand(WORD id, WORD code, HWND control)
{
    // An empty answer means the command was not the row list's. Otherwise the command is done
    // with, and the value tells whether a row changed.
    if (const auto changed = rows_.on_command(id, code)) {
        if (*changed) SetDirty(true);
        return true;
    }
    if (id == kTimeGrid && code == CBN_SELCHANGE) {
        const int grid = controls::selection(*this, kTimeGrid);
        if (grid < 0) return true;
        // Must come before the tree is rebuilt: entered will overwrite current_id_, and the edited
        // rows would then be lost.
        leave_calendar();
        time_grid_ = static_cast<SHORT>(grid);
        current_id_ = 0;
        select_item(build_tree(), true);
        entered(next_item(tree(), TVGN_CARET, nullptr));
        SetDirty(true);
        return true;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case kViewHoliday:
        case kHolidayFill:
            SetDirty(true);
            return true;
        case kTreeAdd:
            add_calendar();
            return true;
        case kTreeDelete:
            delete_calendar();
            return true;
        case kTreeEdit:
            edit_name();
            return true;
        default:
            break;
        }
    }
    return PropertyPageImpl::OnCommand(id, code, control);
}

bool CQCalDispProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (const auto changed = rows_.on_notify(id, nm)) {
        if (*changed) SetDirty(true);
        return true;
    }
    if (id != kTree || !nm) return PropertyPageImpl::OnNotify(id, nm, result);
    switch (nm->code) {
    case TVN_SELCHANGED:
        if (!building_) {
            leave_calendar();
            entered(reinterpret_cast<const NMTREEVIEW*>(nm)->itemNew.hItem);
            SetDirty(true);
        }
        return true;
    // For this message TRUE refuses the edit and FALSE lets it begin.
    case TVN_BEGINLABELEDIT:
        // Only named calendars can be given another name.
        result = display_ && is_named(reinterpret_cast<const NMTVDISPINFO*>(nm)->item.lParam) ? FALSE : TRUE;
        return true;
    case TVN_ENDLABELEDIT:
        result = end_name_edit(reinterpret_cast<const NMTVDISPINFO*>(nm)->item) ? TRUE : FALSE;
        return true;
    default:
        return PropertyPageImpl::OnNotify(id, nm, result);
    }
}

void CQCalDispProp::add_calendar()
{
    HTREEITEM selected = next_item(tree(), TVGN_CARET, nullptr);
    if (!selected || !display_) return;
    // The new calendar goes under the selected mode, or under the parent when a calendar is
    // selected.
    HTREEITEM mode_item = item_data(selected) < 10 ? selected : next_item(tree(), TVGN_PARENT, selected);
    const auto mode = static_cast<SHORT>(item_data(mode_item));
    SHORT count = 0;
    display_->get_Count(mode, &count);
    std::vector<SHORT> used;
    for (SHORT i = 1; i <= count; ++i) {
        SHORT id = 0;
        if (SUCCEEDED(display_->get_CalID(mode, i, &id))) used.push_back(id);
    }
    const auto id = free_calendar_id(mode, used);
    const platform::Bstr name(strings::kNewNamedCalendar);
    if (!id || FAILED(display_->AddCalSet(mode, name.get(), *id))) {
        const std::u16string text(strings::kCannotAdd), caption(strings::kProgramCaption);
        MessageBox(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OK);
        return;
    }
    HTREEITEM added = insert_item(tree(), mode_item, std::u16string(strings::kNewNamedCalendar), *id, kCalendarImage);
    // building_ is not set here on purpose of the flow: the selection message makes OnNotify store
    // the previous calendar's rows and enter the new one before its name is edited.
    SendMessage(tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(added));
    SendMessage(tree(), TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(added));
    SetDirty(true);
}

void CQCalDispProp::delete_calendar()
{
    HTREEITEM selected = next_item(tree(), TVGN_CARET, nullptr);
    const LPARAM id = item_data(selected);
    if (!display_ || !is_named(id)) return;
    const auto mode = static_cast<SHORT>(item_data(next_item(tree(), TVGN_PARENT, selected)));
    if (FAILED(display_->RemoveCalSetAtID(mode, static_cast<SHORT>(id)))) return;
    // The display deleted the calendar's stored rows: they are not written back.
    current_id_ = 0;
    // Deleting the selected item makes the tree pick another one. That message is hushed, and
    // entered is called below once the item is gone.
    building_ = true;
    SendMessage(tree(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(selected));
    building_ = false;
    entered(next_item(tree(), TVGN_CARET, nullptr));
    SetDirty(true);
}

void CQCalDispProp::edit_name()
{
    HTREEITEM selected = next_item(tree(), TVGN_CARET, nullptr);
    if (display_ && is_named(item_data(selected)))
        SendMessage(tree(), TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(selected));
}

bool CQCalDispProp::end_name_edit(const TVITEMW& item)
{
    // The text pointer is null when the user cancelled the edit.
    if (!display_ || !item.pszText || !is_named(item.lParam)) return false;
    const std::u16string name(item.pszText);
    // A line feed ends the editing without keeping the name.
    if (name.empty() || name.find(u'\n') != std::u16string::npos) return false;
    HTREEITEM mode_item = next_item(tree(), TVGN_PARENT, item.hItem);
    const auto mode = static_cast<SHORT>(item_data(mode_item));
    // The item's place under its mode, "標準" being place 0.
    SHORT place = 0;
    // The count starts at the standard calendar, so the first named calendar gets place 1, which
    // matches the display's indexes from 1.
    for (HTREEITEM sibling = next_item(tree(), TVGN_CHILD, mode_item); sibling && sibling != item.hItem;
         sibling = next_item(tree(), TVGN_NEXT, sibling))
        ++place;
    const platform::Bstr text(name);
    if (FAILED(display_->put_CalName(mode, place, text.get()))) return false;
    SetDirty(true);
    return true;
}

HRESULT CQCalDispProp::OnApply()
{
    if (display_) {
        display_->put_ViewHoliday(IsDlgButtonChecked(kViewHoliday) == BST_CHECKED ? 1 : 0);
        display_->put_HolidayFill(IsDlgButtonChecked(kHolidayFill) == BST_CHECKED ? 1 : 0);
        display_->put_TimeGrid(time_grid_);
        display_->put_DefaultID(default_id_);
    }
    // Rows are otherwise stored only when the user moves to another calendar, so those now on show
    // are stored here.
    leave_calendar();
    return S_OK;
}

}  // namespace presetta
