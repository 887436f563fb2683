/*
 * Shows one network node in a property page and writes the edited values back on Apply. read_node
 * copies the node's properties into members, OnInitDialog puts them into the controls, OnCommand
 * and OnNotify keep the members in step with the user's changes, and OnApply hands them to the
 * node and its layer. While the initialising flag is set, control notices are swallowed, so code
 * that fills controls itself runs between begin_initialising and resume_handling or
 * end_initialising. The heading source is the exception to the wait for Apply: choosing one
 * changes the document at once.
 */
#include "node_prop.h"

#include <common/date_format.h>
#include <common/date_name.h>
#include <platform/com/color.h>
#include <platform/com/memory.h>
#include <platform/com/ole_control.h>
#include <platform/com/runtime.h>
#include <platform/com/variant.h>
#include <platform/gdi/api.h>
#include <platform/gdi/owner.h>
#include <platform/ui/controls.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>

#include <cmath>
#include <penline/ids.h>
#include <schedra/iprojlayer.h>

#include "net_geometry.h"
#include "schedra_strings.h"

namespace schedra {

// Named, so that nothing here meets the helpers of the files built beside it.
namespace node_page {

using platform::ComPtr;
using platform::GdiOwner;
using platform::GdiSelection;
using platform::ui::control;
using platform::ui::ControlKind;
using platform::ui::ControlSpec;
using K = CNodeProp;
namespace s = strings;

// Shared by the labels and the group box, none of which is looked up by id.
constexpr int kLabel = -1;
// In pixels, as the toolbar is created with it directly, unlike the template's coordinates, which
// are dialog units.
constexpr int kToolbarHeight = 26;

ControlSpec hidden(ControlSpec spec)
{
    spec.hidden = true;
    return spec;
}

// Lays out the page. The hidden push buttons at the end carry the ids of the toolbar's commands.
// The nine placement radios form a 3 by 3 grid that reads 109, 118, 111 in its top row, because
// placement 8 sits between 0 and 1; placement_radio and radio_placement hold the mapping.
platform::ui::DialogTemplate node_template()
{
    platform::ui::DialogTemplate t;
    t.cx = 285;
    t.cy = 185;
    t.style = WS_CHILD;
    // These radios are not automatic: a click does not move the mark, so OnCommand has to call
    // CheckRadioButton.
    const DWORD radio = BS_RADIOBUTTON | WS_TABSTOP;
    auto date = control(K::kDate, ControlKind::DateTimePicker, 40, 42, 150, 12, {}, DTS_LONGDATEFORMAT);
    // The picker is created disabled; show_date still sets the date and format it displays.
    date.disabled = true;
    t.controls = {
        control(kLabel, ControlKind::Static, 7, 26, 32, 8, std::u16string(s::kNoteLabel), SS_LEFT),
        control(K::kNote, ControlKind::ComboBoxEx, 40, 24, 238, 150, {}, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP),
        control(kLabel, ControlKind::Static, 7, 44, 32, 8, std::u16string(s::kDateLabel), SS_LEFT),
        date,
        control(K::kDateDisplay, ControlKind::Button, 40, 60, 10, 10, {}, BS_AUTOCHECKBOX | WS_TABSTOP),
        control(K::kDateFormat, ControlKind::ComboBox, 54, 58, 160, 150, {},
                CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP),
        control(K::kSample, ControlKind::Static, 54, 74, 224, 10, {}, SS_LEFT),
        control(kLabel, ControlKind::Static, 7, 92, 32, 8, std::u16string(s::kShapeLabel), SS_LEFT),
        control(K::kShape, ControlKind::ComboBox, 40, 90, 120, 150, {},
                CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP),
        control(kLabel, ControlKind::GroupBox, 170, 84, 108, 60, std::u16string(s::kPlacementGroup)),
        control(109, ControlKind::Button, 186, 98, 10, 10, {}, radio | WS_GROUP),
        control(118, ControlKind::Button, 218, 98, 10, 10, {}, radio),
        control(111, ControlKind::Button, 250, 98, 10, 10, {}, radio),
        control(112, ControlKind::Button, 186, 112, 10, 10, {}, radio),
        control(113, ControlKind::Button, 218, 112, 10, 10, {}, radio),
        control(114, ControlKind::Button, 250, 112, 10, 10, {}, radio),
        control(115, ControlKind::Button, 186, 126, 10, 10, {}, radio),
        control(116, ControlKind::Button, 218, 126, 10, 10, {}, radio),
        control(117, ControlKind::Button, 250, 126, 10, 10, {}, radio),
        control(kLabel, ControlKind::Static, 7, 168, 24, 8, std::u16string(s::kUrlLabel), SS_LEFT),
        control(K::kUrl, ControlKind::Edit, 32, 166, 204, 12, {}, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
        control(K::kCurrent, ControlKind::Button, 240, 165, 38, 14, std::u16string(s::kCurrentAddress), WS_TABSTOP),
        hidden(control(K::kVertical, ControlKind::Button, 7, 150, 20, 12, std::u16string(s::kHiddenVertical))),
        hidden(control(K::kFixed, ControlKind::Button, 30, 150, 20, 12, std::u16string(s::kHiddenFixed))),
        hidden(control(K::kStartNode, ControlKind::Button, 53, 150, 20, 12, std::u16string(s::kHiddenStartNode))),
        hidden(control(K::kEvent, ControlKind::Button, 76, 150, 20, 12, std::u16string(s::kHiddenEvent))),
        hidden(control(K::kHeading, ControlKind::Button, 99, 150, 20, 12, std::u16string(s::kHiddenHeading))),
    };
    return t;
}

// The toolbar's pictures, 16 × 15: vertical text, fixed, start node, event, heading source.
void draw_tool(HDC dc, int left, int index)
{
    // The index is the image number given in create_tools, and x offsets count from left, where
    // this picture's cell begins. A new picture needs a new case, a larger count in create_tools
    // and drawing that stays within 16 pixels.
    const COLORREF ink = RGB(40, 40, 40);
    GdiOwner<HPEN> pen(CreatePen(PS_SOLID, 1, ink));
    platform::GdiSelection pen_in(dc, pen.get());
    switch (index) {
    case 0: {  // vertical text: strokes of letters down a column, with an arrow beside them
        for (int y : {2, 6, 10}) {
            MoveToEx(dc, left + 3, y, nullptr);
            LineTo(dc, left + 9, y);
            MoveToEx(dc, left + 6, y - 1, nullptr);
            LineTo(dc, left + 6, y + 3);
        }
        MoveToEx(dc, left + 12, 1, nullptr);
        LineTo(dc, left + 12, 13);
        const POINT head[] = {{left + 10, 10}, {left + 15, 10}, {left + 12, 14}};
        platform::GdiSelection brush(dc, GetStockObject(BLACK_BRUSH));
        Polygon(dc, head, 3);
        break;
    }
    case 1: {  // fixed: a pin
        GdiOwner<HBRUSH> red(CreateSolidBrush(RGB(210, 40, 40)));
        platform::GdiSelection brush(dc, red.get());
        Ellipse(dc, left + 4, 1, left + 12, 9);
        MoveToEx(dc, left + 8, 9, nullptr);
        LineTo(dc, left + 8, 15);
        break;
    }
    case 2: {  // start node: a node with a flag
        GdiOwner<HBRUSH> green(CreateSolidBrush(RGB(40, 160, 60)));
        platform::GdiSelection brush(dc, green.get());
        Ellipse(dc, left + 1, 6, left + 10, 15);
        MoveToEx(dc, left + 9, 1, nullptr);
        LineTo(dc, left + 9, 8);
        const POINT flag[] = {{left + 9, 1}, {left + 15, 3}, {left + 9, 5}};
        Polygon(dc, flag, 3);
        break;
    }
    case 3: {  // event: a triangle standing on its point
        GdiOwner<HBRUSH> gold(CreateSolidBrush(RGB(240, 190, 40)));
        platform::GdiSelection brush(dc, gold.get());
        const POINT triangle[] = {{left + 1, 2}, {left + 15, 2}, {left + 8, 14}};
        Polygon(dc, triangle, 3);
        break;
    }
    case 4: {  // heading source: a small item tree
        GdiOwner<HBRUSH> folder(CreateSolidBrush(RGB(240, 200, 80)));
        platform::GdiSelection brush(dc, folder.get());
        Rectangle(dc, left + 1, 1, left + 8, 6);
        MoveToEx(dc, left + 4, 6, nullptr);
        LineTo(dc, left + 4, 13);
        MoveToEx(dc, left + 4, 9, nullptr);
        LineTo(dc, left + 8, 9);
        MoveToEx(dc, left + 4, 13, nullptr);
        LineTo(dc, left + 8, 13);
        // Selected over the folder brush for the two sheets; the locals end in reverse order, so
        // this selection goes before the one beneath it.
        platform::GdiSelection white(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, left + 8, 7, left + 15, 11);
        Rectangle(dc, left + 8, 11, left + 15, 15);
        break;
    }
    default:
        break;
    }
}

// Takes the getter as a member pointer so that the date format, name and URL share one way of
// receiving a BSTR. The getter's result is not passed on; the caller gets whatever text was
// received.
std::u16string bstr_text(IProjNode* node, HRESULT (IProjNode::*get)(BSTR*))
{
    platform::Bstr text;
    (node->*get)(text.put());
    return text.str();
}

}  // namespace node_page

// Placement 0 is radio 109, 1 to 7 are 111 to 117 and 8 is 118, so placement 6 gives 116. Id 110
// is not used, and 0 means that no radio stands for the value.
int CNodeProp::placement_radio(int placement)
{
    if (placement == 0) return 109;
    if (placement == 8) return 118;
    return placement >= 1 && placement <= 7 ? 110 + placement : 0;
}

// The inverse of placement_radio: 116 gives 6. Ids outside the group, 110 among them, give -1,
// which OnCommand uses to tell the radios from other controls.
int CNodeProp::radio_placement(int radio)
{
    if (radio == 109) return 0;
    if (radio == 118) return 8;
    return radio >= 111 && radio <= 117 ? radio - 110 : -1;
}

CNodeProp::CNodeProp()
    : NetPropPage(node_page::node_template(), std::u16string(strings::kNodePageTitle),
                  std::u16string(strings::kNodePageTitle))
{
    // Without the helper the page still works: OnDrawItem tests for it and then shows the shape
    // names without samples.
    CoCreateInstance(CLSID_VeltaDrawHelper, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaDrawHelper, helper_.put_void());
}

// The toolbar and the name box use these lists without owning them, so the page frees them itself.
// Both are null if the dialog was never initialised.
CNodeProp::~CNodeProp()
{
    if (tool_images_) ImageList_Destroy(tool_images_);
    if (note_images_) ImageList_Destroy(note_images_);
}

void CNodeProp::read_node()
{
    node_ = first_object<IProjNode>();
    // Set before the early return, so the filling in OnInitDialog is covered even when the list
    // holds no node.
    begin_initialising();
    if (!node_) return;
    IProjNode* n = node_.get();
    n->get_TextAlign(&placement_);
    n->get_Style(&shape_);
    n->get_IsEvent(&event_);
    n->get_IsFix(&fixed_);
    n->get_IsVert(&vertical_);
    n->get_CanEvent(&event_allowed_);
    n->get_Date(&date_.value);
    date_.valid = true;
    LONG is_date = 0;
    n->get_IsDate(&is_date);
    date_display_ = is_date != 0;
    // A node shows either a date or a note. For a date its name is built from the format, so the
    // name is not loaded as note text and note_ keeps its former value.
    if (date_display_)
        date_format_ = node_page::bstr_text(n, &IProjNode::get_DateFormat);
    else
        note_ = node_page::bstr_text(n, &IProjNode::get_Name);
    url_ = node_page::bstr_text(n, &IProjNode::get_URL);
    platform::ComPtr<IUnknown> layer_unknown;
    n->get_Layer(layer_unknown.put());
    if (auto layer = layer_unknown ? layer_unknown.query<IProjLayer>() : platform::ComPtr<IProjLayer>()) {
        platform::ComPtr<IUnknown> start;
        layer->get_StartNode(start.put());
        // Compares object identity, since the layer may hand out a different interface pointer for
        // the same node.
        start_node_ = start && platform::same_object(start.get(), n);
    }
    // Both calls need the node, which is why they come after the null check above.
    choose_heading_source();
    browser_ = BrowserLinkOf(n);
}

// Sets heading_source_ to the tree whose names the note box offers: the root of the document's
// current sub-item master, or the node's own heading object when the index is -1. node_ must not
// be null.
void CNodeProp::choose_heading_source()
{
    platform::ComPtr<IUnknown> heading;
    node_->get_HeadingObject(heading.put());
    const platform::ComPtr<IUnknown> document = GetDocumentFromNode(node_.get());
    const SHORT master = CurrentSubMaster(document.get());
    if (master != -1) {
        heading_source_ = SubMasterRoot(document.get(), master);
        if (heading_source_) return;
        // The current index names no master: the node's own items stand in, with a beep.
        MessageBeep(0);
    }
    heading_source_ = heading;
}

void CNodeProp::create_tools()
{
    using strings::kToolEvent, strings::kToolFixed, strings::kToolHeading, strings::kToolStartNode,
        strings::kToolVertical;
    // The first number is the picture drawn by draw_tool, the second the command that OnCommand
    // receives. Entries with command 0 become separators, and their image number is not used.
    const PageToolButton buttons[] = {
        {0, kVertical, kToolVertical, BTNS_CHECK},
        {1, kFixed, kToolFixed, BTNS_CHECK},
        {2, kStartNode, kToolStartNode, BTNS_CHECK},
        {3, kEvent, kToolEvent, BTNS_CHECK},
        {-1, 0, {}},
        {4, kHeading, kToolHeading, BTNS_DROPDOWN},
        {-1, 0, {}},
    };
    tool_images_ = CreatePageImages(16, 15, 5, &node_page::draw_tool);
    // The list is kept in a member because the toolbar goes on using it after this call.
    toolbar_ = create_toolbar(node_page::kToolbarHeight, tool_images_, buttons);
}

bool CNodeProp::tool_checked(int command) const
{
    // With no toolbar every command reads as unchecked, and check_tool does nothing.
    return toolbar_ && SendMessage(toolbar_, TB_ISBUTTONCHECKED, static_cast<WPARAM>(command), 0);
}

void CNodeProp::check_tool(int command, bool on)
{
    if (toolbar_) SendMessage(toolbar_, TB_CHECKBUTTON, static_cast<WPARAM>(command), on ? 1 : 0);
}

// Sets the picker's format from the node's time unit, then its value. Unit 0, also used without a
// node, shows days, and units 1 and 2 show times; for other units the long date format from the
// template stays.
void CNodeProp::show_date()
{
    const SHORT unit = node_ ? GetTimeUnitOfNode(node_.get()) : 0;
    const std::u16string_view format = unit == 0                ? strings::kDayPickerFormat
                                       : unit == 1 || unit == 2 ? strings::kTimePickerFormat
                                                                : std::u16string_view();
    if (!format.empty()) {
        // DTM_SETFORMAT needs a null-terminated string, so the view is copied first.
        const std::u16string text(format);
        SendDlgItemMessage(kDate, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SYSTEMTIME st{};
    if (date_.valid && VariantTimeToSystemTime(date_.value, &st))
        SendDlgItemMessage(kDate, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
    else
        SendDlgItemMessage(kDate, DTM_SETSYSTEMTIME, GDT_NONE, 0);
}

// Has to be called after date_display_ or date_format_ changes, since the sample is worked out
// from the members and not from the controls. Outside date display it is blank.
void CNodeProp::refresh_sample()
{
    SetDlgItemText(kSample, date_display_ ? common::FormatDate(date_.value, date_format_) : std::u16string());
}

// Uses the shape number as the list index, which holds because OnInitDialog adds the shapes in
// number order to an unsorted box. CB_SETCURSEL sends no selection notice, so shape_ has to be set
// here as well.
void CNodeProp::select_shape(SHORT shape)
{
    shape_ = shape;
    SendDlgItemMessage(kShape, CB_SETCURSEL, static_cast<WPARAM>(shape));
}

BOOL CNodeProp::OnInitDialog()
{
    // Comes first because everything below is filled from the members it loads.
    read_node();
    SendDlgItemMessage(kDateFormat, CB_RESETCONTENT);
    for (std::u16string_view format : strings::kNodeDateFormats) {
        const std::u16string text(format);
        SendDlgItemMessage(kDateFormat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Written after the list is filled, since emptying the list also clears the edit field.
    SetDlgItemText(kDateFormat, date_format_);
    SetDlgItemText(kSample, {});
    SetDlgItemText(kUrl, url_);
    CheckDlgButton(kDateDisplay, date_display_ ? BST_CHECKED : BST_UNCHECKED);
    create_tools();
    show_date();
    refresh_sample();

    HWND note = GetDlgItem(kNote);
    SendDlgItemMessage(kNote, CB_LIMITTEXT, kTextLimit);
    note_images_ = CreateItemImages();
    // The pictures must be in place for the entries that RefillHeadingBox adds, which refer to
    // them by index.
    SendMessage(note, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(note_images_));
    // Goes in before the refill, which reads the box's text and puts it back once the list has
    // been replaced.
    SetDlgItemText(kNote, note_);
    RefillHeadingBox(note, heading_source_.get());

    // The shapes are drawn as samples; each also carries its name for the closed box.
    SendDlgItemMessage(kShape, CB_RESETCONTENT);
    for (int shape = 0; shape < kShapes; ++shape) {
        const std::u16string name(strings::kNodeShapeNames[shape]);
        const auto at = SendDlgItemMessage(kShape, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // OnDrawItem takes the shape to draw from this item data, while the string gives the box
        // its name.
        SendDlgItemMessage(kShape, CB_SETITEMDATA, static_cast<WPARAM>(at), shape);
    }
    select_shape(shape_);

    EnableDlgItem(kNote, !date_display_);
    EnableDlgItem(kDateFormat, date_display_);
    enable_tool(kEvent, event_allowed_ != 0);
    check_tool(kStartNode, start_node_);
    check_tool(kVertical, vertical_ != 0);
    check_tool(kFixed, fixed_ != 0);
    // An event that the node may not be is shown unchecked, but event_ keeps what was read and
    // goes back unchanged on Apply unless the button is clicked.
    check_tool(kEvent, event_ && event_allowed_);
    // A placement outside 0 to 8 gives radio 0, and then none of the nine is marked.
    if (const int radio = placement_radio(placement_)) CheckRadioButton(kFirstPlacement, kLastPlacement, radio);
    EnableDlgItem(kCurrent, browser_ != nullptr);
    // Last on purpose: notices caused by the filling above are ignored until here, and the page
    // then starts out clean.
    end_initialising();
    return TRUE;
}

// Called after the toolbar has flipped its check button, so the state read here is the new one.
// Switching an event on also sets vertical text, shape 4 and placement 6, which is radio 116;
// switching it off leaves those three as they are.
void CNodeProp::toggle_event()
{
    event_ = tool_checked(kEvent) ? 1 : 0;
    if (!event_) return;
    // An event is written downwards below its node.
    begin_initialising();
    vertical_ = 1;
    check_tool(kVertical, true);
    select_shape(4);
    placement_ = 6;
    CheckRadioButton(kFirstPlacement, kLastPlacement, placement_radio(placement_));
    // Not end_initialising, which would mark the page clean; OnCommand marks it dirty on return.
    resume_handling();
}

// Swaps the page between note and date. Switching on brings the default format and shape 1;
// switching off takes the note from its box, drops the format and goes to shape 0. The members are
// settled first and then written to the controls in one stretch.
void CNodeProp::toggle_date_display()
{
    date_display_ = IsDlgButtonChecked(kDateDisplay) == BST_CHECKED;
    EnableDlgItem(kNote, !date_display_);
    EnableDlgItem(kDateFormat, date_display_);
    // From here the page writes its own boxes. Without the flag a notice from the note box could
    // reach note_edited and change the shape just chosen.
    begin_initialising();
    if (date_display_) {
        date_format_ = std::u16string(strings::kNodeDefaultDateFormat);
        shape_ = 1;
    } else {
        note_ = GetDlgItemText(kNote);
        date_format_.clear();
        shape_ = 0;
    }
    select_shape(shape_);
    SetDlgItemText(kNote, note_);
    SetDlgItemText(kDateFormat, date_format_);
    refresh_sample();
    resume_handling();
}

// Moves the shape between 0 and 1 alone. With shape 0 the first letter typed switches to 1, and
// deleting the last one switches back unless a date format is set. Any other shape, 4 for
// instance, stays whatever the text is.
void CNodeProp::note_edited()
{
    note_ = GetDlgItemText(kNote);
    // A note (or a date) needs the shape that shows text; the plain node shows none.
    if (note_.empty() && date_format_.empty() && shape_ == 1)
        select_shape(0);
    else if ((!note_.empty() || !date_format_.empty()) && shape_ == 0)
        select_shape(1);
}

void CNodeProp::show_heading_menu(const RECT& button)
{
    const platform::ComPtr<IUnknown> document = node_ ? GetDocumentFromNode(node_.get()) : platform::ComPtr<IUnknown>();
    if (!document) return;
    platform::ComPtr<IUnknown> heading;
    node_->get_HeadingObject(heading.put());
    HMENU menu = CreateHeadingMenu(document.get(), heading.get(), heading_source_.get());
    if (!menu) return;
    // The rectangle comes in the toolbar's client coordinates, so it is the toolbar that converts
    // it to the screen; the menu then opens under the button's lower left corner.
    POINT corner{button.left, button.bottom};
    ClientToScreen(toolbar_ ? toolbar_ : hwnd(), &corner);
    // TPM_RETURNCMD makes the call return the chosen command, or 0 when the menu is dismissed,
    // instead of sending WM_COMMAND.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, corner.x, corner.y, 0, hwnd(), nullptr));
    DestroyMenu(menu);
    if (chosen) heading_chosen(static_cast<int>(chosen));
}

// Reached from the drop-down menu and from OnCommand, for commands in the heading range.
// ChooseHeadingSource changes the document's current master immediately, so the choice neither
// waits for Apply nor marks the page dirty.
void CNodeProp::heading_chosen(int command)
{
    if (initialising() || !node_) return;
    const platform::ComPtr<IUnknown> document = GetDocumentFromNode(node_.get());
    platform::ComPtr<IUnknown> heading;
    node_->get_HeadingObject(heading.put());
    if (!ChooseHeadingSource(command, document.get(), heading.get(), heading_source_)) return;
    // Replaces the offered names but keeps what the user has typed.
    RefillHeadingBox(GetDlgItem(kNote), heading_source_.get());
}

// Sorts control notices in a fixed order: focus changes and heading commands first, then the
// initialising guard, then the edits. In the switch a break means the node's values were edited
// and leads to mark_dirty, while a return leaves the dirty state alone. A new control therefore
// needs a case here and its id in the guard's list.
bool CNodeProp::OnCommand(WORD id, WORD code, HWND control)
{
    // The input method follows the focus whatever the page is doing.
    if (id == kNote && code == CBN_SETFOCUS) {
        // The typing goes into the box's edit field, whose input method is the one to open.
        HWND edit = reinterpret_cast<HWND>(SendDlgItemMessage(kNote, CBEM_GETEDITCONTROL));
        OpenIme(edit ? edit : GetDlgItem(kNote));
        return true;
    }
    if (id == kUrl && code == EN_SETFOCUS) {
        CloseIme(GetDlgItem(kUrl));
        return true;
    }
    if (id >= kHeadingMain && id <= kHeadingLast) {
        heading_chosen(id);
        return true;
    }
    const bool clicked = code == BN_CLICKED;
    // The page's own ids count as handled and are dropped here; other ids still go to the base
    // class.
    if (initialising()) {
        // The page's own filling changes nothing.
        return id == kNote || id == kDateFormat || id == kShape || id == kUrl || id == kDateDisplay ||
               radio_placement(id) >= 0 || id == kVertical || id == kFixed || id == kStartNode || id == kEvent ||
               id == kHeading || id == kCurrent || NetPropPage::OnCommand(id, code, control);
    }
    switch (id) {
    case kVertical:
    case kFixed:
    case kStartNode:
        // The button has other notices besides the click; those are left unhandled.
        if (!clicked) return false;
        if (id == kVertical)
            vertical_ = tool_checked(kVertical) ? 1 : 0;
        else if (id == kFixed)
            fixed_ = tool_checked(kFixed) ? 1 : 0;
        else
            start_node_ = tool_checked(kStartNode);
        break;
    case kEvent:
        if (!clicked) return false;
        toggle_event();
        break;
    case kHeading:
        // Only its drop-down arrow opens the menu.
        return clicked;
    case kShape:
        if (code != CBN_SELCHANGE) return false;
        // The index is the shape number itself, because the list was filled from 0 upwards.
        shape_ = static_cast<SHORT>(SendDlgItemMessage(kShape, CB_GETCURSEL));
        break;
    case kNote:
        if (code == CBN_EDITCHANGE)
            note_edited();
        else if (code != CBN_SELCHANGE)  // a picked name is read from the box at Apply
            return false;
        break;
    case kDateDisplay:
        if (!clicked) return false;
        toggle_date_display();
        break;
    case kDateFormat: {
        if (code == CBN_SELCHANGE) {
            // The chosen format, as the box shows it once the selection has landed.
            const auto at = static_cast<int>(SendDlgItemMessage(kDateFormat, CB_GETCURSEL));
            // With no selection, or outside date display, the notice is taken but the format stays
            // as it was.
            if (at < 0 || !date_display_) return true;
            // At this notice the edit field still holds the former text, so the format is read
            // from the list entry.
            date_format_ = platform::ui::combo_box_text(GetDlgItem(kDateFormat), at);
        } else if (code == CBN_EDITCHANGE) {
            if (!date_display_) return true;
            date_format_ = GetDlgItemText(kDateFormat);
        } else {
            return false;
        }
        // Picked and typed formats both end here, so the sample follows every accepted change.
        refresh_sample();
        break;
    }
    case kUrl:
        if (code != EN_UPDATE) return false;
        // Cuts the stored address at kTextLimit characters; the box goes on showing what was
        // typed.
        url_ = GetDlgItemText(kUrl).substr(0, kTextLimit);
        break;
    case kCurrent:
        // The URL box's own notice records the address and marks the page dirty.
        if (clicked) SetDlgItemText(kUrl, CurrentBrowserAddress(browser_.get()));
        return true;
    default: {
        const int placement = radio_placement(id);
        // An id that is no placement radio, or a radio notice other than a click, goes to the base
        // class.
        if (placement < 0 || !clicked) return NetPropPage::OnCommand(id, code, control);
        placement_ = static_cast<SHORT>(placement);
        CheckRadioButton(kFirstPlacement, kLastPlacement, id);
        break;
    }
    }
    // Reached by the cases that break out of the switch, each of which has changed a member that
    // OnApply writes.
    mark_dirty();
    return true;
}

bool CNodeProp::OnNotify(int id, NMHDR* nm, LRESULT& result)
{
    if (!nm) return NetPropPage::OnNotify(id, nm, result);
    if (nm->code == TBN_DROPDOWN && id == kToolbar) {
        const auto* tb = reinterpret_cast<const NMTOOLBAR*>(nm);
        // Other drop-downs, and any that arrive during filling, are consumed without a menu.
        if (tb->iItem == kHeading && !initialising()) show_heading_menu(tb->rcButton);
        // Tells the toolbar that the drop-down was dealt with, so it does not go on to treat it as
        // a click.
        result = TBDDRET_DEFAULT;
        return true;
    }
    if (id == kDate && nm->code == DTN_DATETIMECHANGE) {
        if (initialising()) return true;
        const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(nm);
        // The conversion takes a pointer to a non-const SYSTEMTIME, so it works on a copy of the
        // notice's value.
        SYSTEMTIME st = change->st;
        // The test stops at the flag when the picker holds no date, so date_.value then keeps its
        // last value.
        date_.valid = change->dwFlags == GDT_VALID && SystemTimeToVariantTime(&st, &date_.value);
        mark_dirty();
        return true;
    }
    return NetPropPage::OnNotify(id, nm, result);
}

bool CNodeProp::OnMeasureItem(int id, MEASUREITEMSTRUCT* mis)
{
    if (id != kShape || !mis) return NetPropPage::OnMeasureItem(id, mis);
    // One line of text plus two pixels: a base height of 16 gives rows of 18.
    mis->itemHeight = static_cast<UINT>(units().base_y + 2);
    return true;
}

bool CNodeProp::OnDrawItem(int id, DRAWITEMSTRUCT* dis)
{
    if (id != kShape || !dis) return NetPropPage::OnDrawItem(id, dis);
    // An item id of -1 means that the box has nothing selected, so there is no shape to draw.
    if (static_cast<int>(dis->itemID) < 0) return true;
    HDC dc = dis->hDC;
    const auto shape = static_cast<SHORT>(dis->itemData);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const RECT& item = dis->rcItem;
    const RECT fill{item.left + 1, item.top + 1, item.right - 1, item.bottom - 1};
    FillRect(dc, &fill, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    // The colour and background mode belong to the caller's DC, so the former values are kept and
    // put back at the end.
    const COLORREF old_text = SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    const int old_mode = SetBkMode(dc, TRANSPARENT);
    SHORT r = 0;
    if (helper_) {
        helper_->put_UnitWidth(3 * units().base_x);
        helper_->put_UnitHeight(units().base_y);
        // With a base height of 16 the radius is 6. It is read back into r, which places the
        // centre 12 pixels from the left edge, and the sample itself is then drawn with radius 4.
        helper_->put_NodeRadius(static_cast<SHORT>(units().base_y / 2 - 2));
        helper_->get_NodeRadius(&r);
        POINT at{item.left + 2 * r, (item.top + item.bottom) / 2 - 1};
        helper_->put_NodeRadius(static_cast<SHORT>(r - 2));
        // The triangle shapes are drawn a row high and stand off their point: the sample gives
        // them a doubled row and moves the point down (4, 5) or up (6, 7) by one.
        LONG h = 0;
        helper_->get_UnitHeight(&h);
        if (shape >= 4 && shape <= 7) {
            // For a unit height of 16 this gives 30, and the centre then moves by the plain height
            // of 16, down for shapes 4 and 5 and up for 6 and 7.
            helper_->put_UnitHeight(2 * h - 2);
            at.y += shape <= 5 ? h : -h;
        }
        {
            platform::GdiSelection brush(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
            helper_->DrawNode(dc, shape, at, 0);
        }
        // Undoes the changes made for this one sample, leaving the helper with the height and
        // radius set at the top of the block.
        helper_->put_UnitHeight(h);
        helper_->put_NodeRadius(r);
    }
    // Guards the name table, which has entries for 0 to kShapes - 1.
    if (shape >= 0 && shape < kShapes) {
        const std::u16string name(strings::kNodeShapeNames[shape]);
        // The name starts clear of the sample: 24 pixels in for a radius of 6, or 16 when no
        // helper supplied a radius.
        TextOutW(dc, item.left + 4 * (r > 0 ? r : 4), item.top + 2, name.c_str(), static_cast<int>(name.size()));
    }
    SetBkMode(dc, old_mode);
    SetTextColor(dc, old_text);
    return true;
}

void CNodeProp::OnDestroy()
{
    // Closes the node's object with the OLE option that asks the user about saving, and does so
    // before the base class takes the page down.
    if (node_) node_->ObjectClose(static_cast<LONG>(OLECLOSE_PROMPTSAVE));
    NetPropPage::OnDestroy();
}

// Collects what the members may not hold yet, the picker's date and a note picked from the list,
// and then writes the page to the node. Fixing also spreads to the other nodes of its group, and
// the start node is set on the layer. Without a node nothing is written and the answer is S_OK.
HRESULT CNodeProp::OnApply()
{
    SYSTEMTIME st{};
    if (SendDlgItemMessage(kDate, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)) == GDT_VALID) {
        DATE picked = 0;
        if (SystemTimeToVariantTime(&st, &picked)) {
            // The picker shows whole seconds; an unchanged date keeps its own fraction.
            if (!date_.valid || std::abs(picked - date_.value) * 86400.0 >= 1.0) date_.value = picked;
            date_.valid = true;
        }
    }
    // Picking a name from the list updates no member, so the box has to be read once more here.
    note_ = GetDlgItemText(kNote);
    IProjNode* n = node_.get();
    if (!n) return S_OK;
    n->put_TextAlign(placement_);
    n->put_Style(shape_);
    n->put_IsEvent(event_);
    n->put_IsFix(fixed_);
    // A node of a shared-node group is fixed or free with the whole group.
    platform::ComPtr<IUnknown> group;
    n->get_CommonNode(group.put());
    if (auto members = group ? group.query<IEnumVARIANT>() : platform::ComPtr<IEnumVARIANT>()) {
        members->Reset();
        for (;;) {
            VARIANT v;
            VariantInit(&v);
            ULONG fetched = 0;
            if (members->Next(1, &v, &fetched) != S_OK || fetched == 0) break;
            platform::ComPtr<IProjNode> member;
            if (v.punkVal && SUCCEEDED(v.punkVal->QueryInterface(IID_IProjNode, member.put_void())) && member &&
                !platform::same_object(member.get(), n))
                member->put_IsFix(fixed_);
        }
    }
    n->put_IsVert(vertical_);
    n->put_Date(date_.value);
    if (date_display_) {
        date_format_ = GetDlgItemText(kDateFormat);
        // In date display the name carries the format, which replaces any note as the node's name.
        platform::Bstr name(common::MakeDateName(date_format_));
        n->put_Name(name.get());
    } else {
        platform::Bstr name(note_);
        n->put_Name(name.get());
    }
    platform::Bstr url(url_);
    n->put_URL(url.get());
    platform::ComPtr<IUnknown> layer_unknown;
    n->get_Layer(layer_unknown.put());
    if (auto layer = layer_unknown ? layer_unknown.query<IProjLayer>() : platform::ComPtr<IProjLayer>()) {
        if (start_node_) {
            layer->put_StartNode(n);
        } else {
            platform::ComPtr<IUnknown> start;
            layer->get_StartNode(start.put());
            // Clears the layer's start node just when it is this one. If another node is the
            // start, an unchecked button here must not take that away.
            if (start && platform::same_object(start.get(), n)) layer->put_StartNode(nullptr);
        }
    }
    return S_OK;
}

}  // namespace schedra
