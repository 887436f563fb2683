// The main frame's part of the home category: the input switches, the network font, the line
// colour, the node date text and the node elements' state, the elements that follow the network's
// selection at idle, and the refresh request that follows a change of the selection's attributes.
#include "frame_home.h"

#include <platform/frame/command_bar.h>
#include <platform/storage/font.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QWidget>

#include <array>
#include <arrowpane/iprojview.h>
#include <cstdio>
#include <schedra/iplanwork.h>
#include <string>

#include "frame_home_strings.h"
#include "globals.h"
#include "main_frame.h"
#include "velta_app.h"
#include "velta_ids.h"
#include "velta_view.h"
#include "velta_view_commands.h"

namespace veltax {

using platform::frame::ColorButtonElement;
using platform::frame::ComboBoxElement;
using platform::frame::CommandElement;
using platform::frame::CommandUI;
using platform::frame::GalleryElement;

namespace {

// WM_ACTIVATE's "activated" state.
constexpr WPARAM kActivated = 1;
// All bits set lies outside the 24-bit RGB values, so it can't be mistaken for a real colour,
// black (0) included. The comment fill button gets it when there is no fill to show.
constexpr COLORREF kNoColour = static_cast<COLORREF>(-1);

// The node date texts: command, date display, format.
struct NodeDateFormat {
    UINT id;
    // Goes to the control as the date argument of ChangeSelectedNodeStyle and is compared with
    // what GetSelectedNodeStyle answers: 0 in the row without a date, 1 in the rows with a format.
    SHORT display;
    // The text is matched character by character when the menu is ticked. If a row's text is
    // altered, nodes that already hold the old text tick ID_NODE_FORMAT_OTHER instead of this row.
    const char16_t* format;
};
// Read in both directions: OnNodeDateFormat goes from the id to the format, OnUpdateNodeDateFormat
// from the format back to the id. The second search stops at the first match, so two rows with the
// same format would leave the later one without a tick.
constexpr NodeDateFormat kNodeDateFormats[] = {
    {ID_NODE_DATE_NONE, 0, u""},
    {ID_NODE_FORMAT_FIRST + 0, 1, u"%y 年 %mm 月 %dd 日"},
    {ID_NODE_FORMAT_FIRST + 1, 1, u"%Y 年 %mm 月 %dd 日"},
    {ID_NODE_FORMAT_FIRST + 2, 1, u"%ge 年 %mm 月 %dd 日"},
    {ID_NODE_FORMAT_FIRST + 3, 1, u"%gge 年 %mm 月 %dd 日"},
    {ID_NODE_FORMAT_FIRST + 4, 1, u"%ggge 年 %mm 月 %dd 日"},
    {ID_NODE_FORMAT_FIRST + 5, 1, u"%y/%mm/%dd"},
    {ID_NODE_FORMAT_FIRST + 6, 1, u"%Y/%mm/%dd"},
    {ID_NODE_FORMAT_FIRST + 7, 1, u"%y/%mm/%dd (%a)"},
};

// The widths of the width lists, in tenths of a millimetre.
constexpr SHORT kListWidths[] = {1, 2, 3, 5, 7, 10, 12, 15, 20, 30};
// The bar heights of the thickness list.
constexpr SHORT kBarHeights[] = {25, 30, 50, 75, 100};
// The sizes the font size list offers.
constexpr int kFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// A null project answers 0, the same value the update handlers take as the mode in which their
// commands are enabled. Callers therefore have to test the project themselves before they compare
// the mode.
SHORT home_view_mode(IPlanwork* project)
{
    SHORT mode = 0;
    if (project) project->get_ViewMode(&mode);
    return mode;
}

struct SelectionCounts {
    SHORT acts = 0, nodes = 0, comments = 0;
};
// The control must not be null; callers test it first. The counts start at 0, so a call that
// writes nothing reads as an empty selection.
SelectionCounts home_selection(IProjView* control)
{
    SelectionCounts c;
    control->GetSelectionCountEx(&c.acts, &c.nodes, &c.comments);
    return c;
}

// The format must take exactly one double. Longer output is cut to 31 characters, and the widening
// copies char by char, which is correct only for ASCII, so a localised unit can't be put in the
// format.
std::u16string home_number(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    const std::string s(text);
    return std::u16string(s.begin(), s.end());
}

std::u16string home_int(int value)
{
    const std::string s = std::to_string(value);
    return std::u16string(s.begin(), s.end());
}

// The list index of a width, -1 for a width the list does not offer.
int home_width_item(SHORT width)
{
    // A width of 7 gives item 4. A width of 4, or the negative value of a mixed selection, matches
    // nothing and falls through to -1.
    for (int i = 0; i < static_cast<int>(std::size(kListWidths)); ++i)
        if (kListWidths[i] == width) return i;
    return -1;
}

// A node alignment code as the index of its text-position command (0 left top .. 8 right
// bottom), -1 for none.
int home_align_index(SHORT align)
{
    // The codes don't follow the command order: 0 stays 0, 8 becomes 1, and 1 to 7 move up by one,
    // so 3 becomes 4. Each of the nine codes has its own index, and a negative code for mixed
    // nodes ends at -1.
    if (align == 0) return 0;
    if (align == 8) return 1;
    if (align >= 1 && align <= 7) return align + 1;
    return -1;
}

// Each setter changes the element only when it shows something else, and answers 1 when it did.
int home_label(CommandElement* e, std::u16string_view text)
{
    // A null element counts as unchanged, here and in the setters below, so callers can pass the
    // result of a FindByID lookup straight in. The 0 or 1 answers are added up to tell how many
    // properties changed.
    if (!e || e->GetText() == text) return 0;
    e->SetText(text);
    return 1;
}

int home_image(CommandElement* e, int image)
{
    // The second image is compared only when the element has one; a negative index there means it
    // has none, and it must not keep the element looking changed for ever.
    if (!e || (e->GetImageIndex(false) == image && (e->GetImageIndex(true) < 0 || e->GetImageIndex(true) == image)))
        return 0;
    e->SetImageIndex(image, false);
    if (e->GetImageIndex(true) >= 0) e->SetImageIndex(image, true);
    return 1;
}

int home_item(GalleryElement* g, int item)
{
    if (!g) return 0;
    // An index outside the gallery is turned into -1 before the comparison. That way a value the
    // list doesn't offer clears the selection once, and later calls see -1 on both sides and do
    // nothing.
    const int wanted = item >= 0 && item < g->GetCount() ? item : -1;
    if (g->GetSelectedItem() == wanted) return 0;
    g->SelectItem(wanted);
    return 1;
}

int home_colour(ColorButtonElement* c, COLORREF colour)
{
    if (!c || c->GetColor() == colour) return 0;
    c->SetColor(colour);
    return 1;
}

// The combo shows the text (selecting the item of that text when it has one); an empty text
// clears it.
int home_combo(ComboBoxElement* c, std::u16string_view text)
{
    // A list being typed in is left to the typing.
    if (const QWidget* w = c ? c->widget() : nullptr;
        w && QApplication::focusWidget() &&
        (w == QApplication::focusWidget() || w->isAncestorOf(QApplication::focusWidget())))
        return 0;
    // A null combo also arrives here, since the focus test passes it by. For an empty text it
    // isn't enough that the edit field is empty: an item may still be selected, so the current
    // item has to be gone too.
    if (!c || (c->GetEditText() == text && (text.empty() ? c->GetCurSel() < 0 : true))) return 0;
    if (text.empty())
        c->SelectItem(-1);
    else
        c->SetEditText(text);
    return 1;
}

// A width list: its label and its item.
int home_width_list(GalleryElement* g, bool selected, SHORT width, std::u16string_view idle_text)
{
    // The label and the item follow different rules. Without a selection the label is the idle
    // text, while the item still shows the default width the caller passed.
    std::u16string text(idle_text);
    // A width of 15 becomes 1.5 and shows as "1.5 mm"; a negative width means the selected
    // elements differ. A width of 4 shows "0.4 mm" but selects no item, because the list doesn't
    // offer it.
    if (selected) text = width < 0 ? std::u16string(home_text::kMixedWidth) : home_number("%3.1f mm", width * 0.1);
    return home_label(g, text) + home_item(g, home_width_item(width));
}

using FontFlagGet = HRESULT (STDMETHODCALLTYPE IProjView::*)(LONG*);
using FontFlagPut = HRESULT (STDMETHODCALLTYPE IProjView::*)(LONG);

// Ties a style command to the control's getter and setter for it, so that one handler serves all
// four. For another id it answers false and leaves both pointers as they were, which lets
// OnUpdateFontCommand use it as the test for commands that carry a tick.
bool home_font_flag(UINT id, FontFlagGet& get, FontFlagPut& put)
{
    switch (id) {
    case ID_FONT_BOLD:
        get = &IProjView::get_IsSelectedFontBold, put = &IProjView::put_IsSelectedFontBold;
        return true;
    case ID_FONT_ITALIC:
        get = &IProjView::get_IsSelectedFontItalic, put = &IProjView::put_IsSelectedFontItalic;
        return true;
    case ID_FONT_UNDERLINE:
        get = &IProjView::get_IsSelectedFontUnderline, put = &IProjView::put_IsSelectedFontUnderline;
        return true;
    case ID_FONT_STRIKE:
        get = &IProjView::get_IsSelectedFontStrikethrough, put = &IProjView::put_IsSelectedFontStrikethrough;
        return true;
    default:
        return false;
    }
}

}  // namespace

void CMainFrame::RegisterHomeCommands()
{
    for (UINT id : {ID_INPUT_WORKDAYS, ID_INPUT_PROPERTY}) {
        // The id is captured by value because the handler runs long after the loop variable is
        // gone.
        on_command(id, [this, id] { OnInputSwitch(id); });
        on_update(id, [this](CommandUI& ui) { OnUpdateInputSwitch(ui); });
    }
    on_command(ID_FONT_NAME_COMBO, [this] { OnFontFace(); });
    on_command(ID_FONT_SIZE_COMBO, [this] { OnFontSize(); });
    on_command_range(ID_FONT_GROW, ID_FONT_SHRINK, [this](UINT id) { OnFontStep(id); });
    on_command_range(ID_FONT_BOLD, ID_FONT_STRIKE, [this](UINT id) { OnFontStyle(id); });
    on_command(ID_ACT_FONT_COLOR, [this] { OnFontColor(); });
    // The ranges are given by their first and last id, so they depend on the order of the id
    // values. An id moved out of its range loses its handler, and a foreign id placed inside gets
    // this one.
    on_update_range(ID_FONT_NAME_COMBO, ID_FONT_SHRINK, [this](CommandUI& ui) { OnUpdateFontCommand(ui); });
    on_update_range(ID_FONT_BOLD, ID_FONT_STRIKE, [this](CommandUI& ui) { OnUpdateFontCommand(ui); });
    on_update(ID_ACT_FONT_COLOR, [this](CommandUI& ui) { OnUpdateFontCommand(ui); });
    on_command(ID_LINE_COLOR, [this] { OnLineColor(); });
    on_update(ID_LINE_COLOR, [this](CommandUI& ui) { OnUpdateLineColor(ui); });

    // The node date texts, and the node elements whose commands the view handles.
    on_command_ex(ID_NODE_DATE_NONE, ID_NODE_DATE_NONE, [this](UINT id) { return OnNodeDateFormat(id); });
    on_command_ex(ID_NODE_FORMAT_FIRST, ID_NODE_FORMAT_OTHER, [this](UINT id) { return OnNodeDateFormat(id); });
    on_update(ID_NODE_DATE_NONE, [this](CommandUI& ui) { OnUpdateNodeDateFormat(ui); });
    on_update_range(ID_NODE_FORMAT_FIRST, ID_NODE_FORMAT_OTHER, [this](CommandUI& ui) { OnUpdateNodeDateFormat(ui); });
    on_update_range(ID_NS_SHAPE_FIRST, ID_NS_POSITION_LAST, [this](CommandUI& ui) { OnUpdateNodeStyle(ui); });
    on_update_range(ID_CHECK_NODEFIX, ID_CHECK_NODEVERT, [this](CommandUI& ui) { OnUpdateNodeStyle(ui); });
    for (UINT id : {ID_NODE_SHAPE_MENU, ID_NODE_ALIGN_MENU, ID_NODE_DATE_MENU})
        on_update(id, [this](CommandUI& ui) {
            // The project is tested before the mode because home_view_mode answers 0 for a null
            // project, which would otherwise enable the menus without a network.
            CVeltaXView* view = ActiveNetworkView();
            ui.Enable(view && view->m_pProjView && view->project() && home_view_mode(view->project()) == 0);
        });
}

// ---- the input switches ----

void CMainFrame::OnInputSwitch(UINT id)
{
    IProjView* control = ActiveControl();
    if (!control) return;
    LONG on = 0;
    CVeltaXApp* app = theApp();
    if (id == ID_INPUT_PROPERTY) {
        // The new state is the reverse of what the control reports, not of the stored setting. If
        // the read fails, on stays 0 and the switch is turned on.
        control->get_IsActivatePropertyPage(&on);
        control->put_IsActivatePropertyPage(on ? 0 : 1);
        if (app) app->m_bActivatePropertyPage = on ? 0 : 1;
    } else {
        control->get_IsWorkDays(&on);
        control->put_IsWorkDays(on ? 0 : 1);
        // The setting has to change together with the control. OnUpdateInputSwitch pushes the
        // setting back into the control, so if only the control were changed, the next update
        // would undo the switch.
        if (app) app->m_bWorkDays = on ? 0 : 1;
    }
}

void CMainFrame::OnUpdateInputSwitch(CommandUI& ui)
{
    IProjView* control = ActiveControl();
    ui.Enable(control != nullptr);
    if (!control) return;
    LONG on = 0;
    if (ui.m_nID == ID_INPUT_PROPERTY) {
        control->get_IsActivatePropertyPage(&on);
        ui.SetCheck(on ? 1 : 0);
        return;
    }
    // The control follows the setting, which a new view does not hand it.
    const CVeltaXApp* app = theApp();
    // Without an application object the setting counts as 0, and the control is brought to that.
    const LONG setting = app && app->m_bWorkDays ? 1 : 0;
    control->get_IsWorkDays(&on);
    // The control's LONG is reduced to 0 or 1 first, so a "true" of -1 doesn't look different from
    // a setting of 1. Writing only on a difference keeps repeated updates from setting the
    // property each time.
    if ((on ? 1 : 0) != setting) control->put_IsWorkDays(setting);
    ui.SetCheck(setting);
}

// ---- the network font ----

void CMainFrame::OnFontFace()
{
    IProjView* control = ActiveControl();
    auto* names = m_wndRibbonBar.FindByIDAs<ComboBoxElement>(ID_FONT_NAME_COMBO);
    // Only a face picked from the list is applied; typed text that matches no item leaves the
    // current item below 0 and is ignored.
    if (!control || !names || names->GetCurSel() < 0) return;
    const platform::Bstr face(names->GetItem(names->GetCurSel()));
    platform::Bstr shared;
    SHORT size = 0;
    LONG enable = 0;
    // If the selection already has this face, the change is skipped and no refresh is requested.
    // When the read fails the face is applied anyway.
    if (SUCCEEDED(control->GetSelectedFontAttr(shared.put(), &size, &enable)) && shared.view() == face.view()) return;
    control->ChangeSelectedFontFace(face.get(), FALSE);
    // The flag is raised before the message is posted, and OnRefreshRequest lowers it when it is
    // done. Posting rather than sending lets this handler return before the frame deals with the
    // message.
    RefreshPending = TRUE;
    PostMessage(hwnd(), WM_USER, 0, 0);
}

void CMainFrame::OnFontSize()
{
    IProjView* control = ActiveControl();
    auto* sizes = m_wndRibbonBar.FindByIDAs<ComboBoxElement>(ID_FONT_SIZE_COMBO);
    if (!control || !sizes) return;
    // The leading digits of the text, as typed (no digits: 0).
    int size = 0;
    // Reading stops at the first character that isn't a digit, so "12.5" gives 12 and "10pt" gives
    // 10.
    for (char16_t c : sizes->GetEditText()) {
        if (c < u'0' || c > u'9' || size > 3276) break;
        size = size * 10 + (c - u'0');
    }
    // A size the selection already has makes no change (and no undo step): an edited list sends
    // its command both for the item it picked and for the Enter key.
    platform::Bstr face;
    SHORT shared = 0;
    LONG enable = 0;
    if (SUCCEEDED(control->GetSelectedFontAttr(face.put(), &shared, &enable)) && size > 0 && shared == size) return;
    control->ChangeSelectedFontSize(static_cast<SHORT>(size), FALSE);
    RefreshPending = TRUE;
    PostMessage(hwnd(), WM_USER, 0, 0);
}

void CMainFrame::OnFontStep(UINT id)
{
    // One size of the size list up (拡大) or down (縮小) from the selection's shared size.
    IProjView* control = ActiveControl();
    if (!control) return;
    platform::Bstr face;
    SHORT size = 0;
    LONG enable = 0;
    // A size of 0 or less means there is no shared size to step from, so a selection of mixed
    // sizes is left alone.
    if (FAILED(control->GetSelectedFontAttr(face.put(), &size, &enable)) || size <= 0) return;
    int next = size;
    if (id == ID_FONT_GROW) {
        // The table must stay in ascending order. Growing takes the first entry above the size, so
        // 13 becomes 14; a size at or above 72 finds none and stays.
        for (int s : kFontSizes)
            if (s > size) {
                next = s;
                break;
            }
    } else {
        // Shrinking has no break: each smaller entry replaces the one before, and the last one
        // kept is the largest. 13 becomes 12, and 80, which isn't in the table, becomes 72.
        for (int s : kFontSizes)
            if (s < size) next = s;
    }
    // At the ends of the table, growing from 72 or shrinking from 8, nothing is sent to the
    // control and no refresh is requested.
    if (next == size) return;
    control->ChangeSelectedFontSize(static_cast<SHORT>(next), FALSE);
    RefreshPending = TRUE;
    PostMessage(hwnd(), WM_USER, 0, 0);
}

void CMainFrame::OnFontStyle(UINT id)
{
    IProjView* control = ActiveControl();
    FontFlagGet get = nullptr;
    FontFlagPut put = nullptr;
    if (!control || !home_font_flag(id, get, put)) return;
    LONG on = 0;
    (control->*get)(&on);
    (control->*put)(on ? 0 : 1);
}

void CMainFrame::OnFontColor()
{
    IProjView* control = ActiveControl();
    auto* button = m_wndRibbonBar.FindByIDAs<ColorButtonElement>(ID_ACT_FONT_COLOR);
    if (!control || !button) return;
    control->_changeSelectedFontColor(button->GetColor(), TRUE);
}

void CMainFrame::OnUpdateFontCommand(CommandUI& ui)
{
    CVeltaXView* view = ActiveNetworkView();
    IProjView* control = ActiveControl();
    LONG selected = 0;
    // The view is used after testing only the control, so this relies on ActiveControl answering
    // non-null only while ActiveNetworkView does too. The same holds in the node update handlers
    // below.
    if (control && view->project()) control->get_IsExistSelection(&selected);
    ui.Enable(selected != 0);
    FontFlagGet get = nullptr;
    FontFlagPut put = nullptr;
    // The style buttons also get a tick, and it is off without a selection because the flag is
    // then not read. For the face, size, step and colour commands the lookup answers false and the
    // check state isn't touched.
    if (home_font_flag(ui.m_nID, get, put)) {
        LONG on = 0;
        if (selected) (control->*get)(&on);
        ui.SetCheck(on ? 1 : 0);
    }
}

// ---- the line colour ----

void CMainFrame::OnLineColor()
{
    IProjView* control = ActiveControl();
    auto* button = m_wndRibbonBar.FindByIDAs<ColorButtonElement>(ID_LINE_COLOR);
    if (!control || !button) return;
    // The leading -1 arguments stand where GetSelectedNetAttr answers shape, style and width: this
    // command has no value for those and hands over only the colour.
    control->ChangeSelectedNetAttr(-1, -1, -1, TRUE, button->GetColor(), FALSE);
    RefreshPending = TRUE;
    PostMessage(hwnd(), WM_USER, 0, 0);
}

void CMainFrame::OnUpdateLineColor(CommandUI& ui)
{
    CVeltaXView* view = ActiveNetworkView();
    ui.Enable(view && view->m_pProjView && view->project() && home_view_mode(view->project()) == 0);
}

// ---- the nodes ----

BOOL CMainFrame::OnNodeDateFormat(UINT id)
{
    IProjView* control = ActiveControl();
    if (!control) return FALSE;
    // An id without a row in the table keeps these values, so the control then gets -1 for the
    // date display and an empty format.
    SHORT display = -1;
    const char16_t* format = u"";
    for (const NodeDateFormat& f : kNodeDateFormats)
        if (f.id == id) display = f.display, format = f.format;
    const platform::Bstr text(format);
    // The arguments follow the order of GetSelectedNodeStyle: shape, alignment, vertical, event
    // and fixed are passed as -1, and only the date display and its format come from the chosen
    // command.
    control->ChangeSelectedNodeStyle(-1, -1, -1, -1, -1, display, text.get(), FALSE);
    RefreshPending = TRUE;
    PostMessage(hwnd(), WM_USER, 0, 0);
    return TRUE;
}

void CMainFrame::OnUpdateNodeDateFormat(CommandUI& ui)
{
    CVeltaXView* view = ActiveNetworkView();
    IProjView* control = ActiveControl();
    ui.Enable(control && view->project() && home_view_mode(view->project()) == 0);
    // This default also covers a missing control, no selected node, and a date display of 0.
    UINT ticked = ID_NODE_DATE_NONE;
    if (control && home_selection(control).nodes > 0) {
        SHORT shape = 0, align = 0, vert = 0, event = 0, fix = 0, date = 0;
        platform::Bstr format;
        control->GetSelectedNodeStyle(&shape, &align, &vert, &event, &fix, &date, format.put());
        if (date == 1) {
            // Nodes that show a date in a format outside the table tick the "other" entry. A
            // format of "%Y/%mm/%dd" is found in the table and ticks ID_NODE_FORMAT_FIRST + 6.
            ticked = ID_NODE_FORMAT_OTHER;
            for (const NodeDateFormat& f : kNodeDateFormats)
                if (f.display == 1 && format.view() == f.format) {
                    ticked = f.id;
                    break;
                }
        } else if (date != 0) {
            // Any other value, such as the one for nodes that differ, ticks nothing: 0 matches
            // none of the date commands.
            ticked = 0;
        }
    }
    ui.SetCheck(ui.m_nID == ticked ? 1 : 0);
}

void CMainFrame::OnUpdateNodeStyle(CommandUI& ui)
{
    CVeltaXView* view = ActiveNetworkView();
    IProjView* control = ActiveControl();
    ui.Enable(control && view->project() && home_view_mode(view->project()) == 0);
    // Shape and alignment start at -1 so that without a control no entry is ticked, as 0 would be
    // a real shape and a real position. The three flags start at 0 and show as unticked.
    SHORT shape = -1, align = -1, vert = 0, event = 0, fix = 0;
    if (control) {
        if (home_selection(control).nodes > 0) {
            SHORT date = 0;
            platform::Bstr format;
            control->GetSelectedNodeStyle(&shape, &align, &vert, &event, &fix, &date, format.put());
        } else {
            // With no node selected, the ticks show the style the control holds as its default.
            control->GetDefaultNodeStyle(&shape, &align, &vert, &event, &fix);
        }
    }
    const UINT id = ui.m_nID;
    if (id >= ID_NS_SHAPE_FIRST && id <= ID_NS_SHAPE_LAST) {
        // The sign is tested before the cast, because a negative shape turned into UINT would wrap
        // around. Shape 2 ticks ID_NS_SHAPE_FIRST + 2.
        ui.SetCheck(shape >= 0 && id == ID_NS_SHAPE_FIRST + static_cast<UINT>(shape) ? 1 : 0);
        return;
    }
    if (id >= ID_NS_POSITION_FIRST && id <= ID_NS_POSITION_LAST) {
        // The position commands are in index order, not code order, so alignment code 8 ticks
        // ID_NS_POSITION_FIRST + 1.
        const int b = home_align_index(align);
        ui.SetCheck(b >= 0 && id == ID_NS_POSITION_FIRST + static_cast<UINT>(b) ? 1 : 0);
        return;
    }
    struct Flag {
        UINT id;
        SHORT value;
        const char16_t* text;
        const char16_t* mixed;
    };
    const Flag flags[] = {{ID_CHECK_NODEVERT, vert, home_text::kNodeVertical, home_text::kNodeVerticalMixed},
                          {ID_CHECK_NODEEVENT, event, home_text::kNodeEvent, home_text::kNodeEventMixed},
                          {ID_CHECK_NODEFIX, fix, home_text::kNodeFixed, home_text::kNodeFixedMixed}};
    for (const Flag& f : flags) {
        if (f.id != id) continue;
        // The control answers 0 or 1 when the nodes agree, and any other value is taken as mixed.
        // Mixed shows as the third check state, 2, together with its own text.
        const bool mixed = f.value != 0 && f.value != 1;
        ui.SetCheck(mixed ? 2 : f.value);
        ui.SetText(mixed ? f.mixed : f.text);
    }
}

// ---- the elements that follow the selection ----

int SyncNetworkFontElements(platform::frame::CommandBar& bar, const HomeSyncSource& source)
{
    IProjView* control = source.control;
    auto* names = bar.FindByIDAs<ComboBoxElement>(ID_FONT_NAME_COMBO);
    auto* sizes = bar.FindByIDAs<ComboBoxElement>(ID_FONT_SIZE_COMBO);
    auto* colour = bar.FindByIDAs<ColorButtonElement>(ID_ACT_FONT_COLOR);
    // Without a control or a project the elements keep what they showed last, and the answer 0
    // reports no change.
    if (!control || !source.project) return 0;
    LONG selected = 0;
    control->get_IsExistSelection(&selected);
    if (selected) {
        platform::Bstr face;
        SHORT size = 0;
        LONG enable = 0;
        control->GetSelectedFontAttr(face.put(), &size, &enable);
        OLE_COLOR font_colour = 0;
        LONG colour_enable = 0;
        control->GetSelectedFontColor(&font_colour, &colour_enable);
        // A size that isn't positive is passed as an empty text, which clears the size list rather
        // than showing 0. An empty face clears the face list in the same way.
        return home_combo(names, face.view()) + home_combo(sizes, size > 0 ? home_int(size) : std::u16string()) +
               home_colour(colour, font_colour);
    }
    // Without a selection: the project's activity font.
    platform::ComPtr<IFontDisp> disp;
    platform::ComPtr<IFont> font;
    if (SUCCEEDED(source.project->get_ActivityFont(disp.put())) && disp)
        disp->QueryInterface(IID_IFont, font.put_void());
    // If the project gives no usable font, both lists are cleared, but the colour button keeps its
    // colour.
    if (!font) return home_combo(names, u"") + home_combo(sizes, u"");
    platform::Bstr face;
    CY size{};
    font->get_Name(face.put());
    font->get_Size(&size);
    // CY holds the value times 10,000, and adding 5,000 rounds to the nearest point. A size of
    // 9.75 is stored as 97,500, which becomes 102,500 and then 10.
    const int points = static_cast<int>((size.int64 + 5000) / 10000);
    return home_combo(names, face.view()) + home_combo(sizes, home_int(points)) + home_colour(colour, 0);
}

int SyncLineElements(platform::frame::CommandBar& bar, const HomeSyncSource& source)
{
    IProjView* control = source.control;
    if (!control) return 0;
    const bool selected = home_selection(control).acts > 0;
    SHORT shape = 0, style = 0, width = 1;
    OLE_COLOR colour = 0;
    LONG enable = 0;
    if (selected)
        control->GetSelectedNetAttr(&shape, &style, &width, &colour, &enable);
    else
        control->GetDefaultNetAttr(&shape, &style, &width, &colour);
    CommandElement* shape_button = bar.FindByID(ID_LINE_SHAPE_MENU);
    CommandElement* style_button = bar.FindByID(ID_LINE_STYLE_MENU);
    int changed = 0;
    if (!selected) {
        // The stored command id becomes an image index by subtraction, so the command ids and the
        // images must stay in the same order. Id 32850 gives image 2, the one a selected shape 0
        // gets below.
        changed +=
            home_label(shape_button, home_text::kLineShape) + home_image(shape_button, source.line_shape_cmd - 32848);
        // Same scheme for the style: id 32857 gives image 22, which is also the image of a
        // selected style 0.
        changed +=
            home_label(style_button, home_text::kLineStyle) + home_image(style_button, source.line_style_cmd - 32835);
    } else {
        // The shape is known when every selected activity has it (the control answers -1
        // otherwise), whether or not their boxes carry a line of their own.
        if (shape >= 0 && shape <= 6)
            changed += home_label(shape_button, home_text::kShapeShown[shape]) + home_image(shape_button, shape + 2);
        else
            changed += home_label(shape_button, home_text::kLineShape) + home_image(shape_button, 28);
        // The bounds protect the name table as well as the image range: styles 0 to 5 use images
        // 22 to 27. Anything else, such as the answer for differing styles, shows as mixed.
        if (style >= 0 && style <= 5)
            changed += home_label(style_button, home_text::kStyleNames[style]) + home_image(style_button, style + 22);
        else
            changed += home_label(style_button, home_text::kMixed) + home_image(style_button, 55);
    }
    changed += home_width_list(bar.FindByIDAs<GalleryElement>(ID_LINE_WIDTH), selected, width, home_text::kLineWidth);
    changed += home_colour(bar.FindByIDAs<ColorButtonElement>(ID_LINE_COLOR), colour);
    return changed;
}

int SyncBarElements(platform::frame::CommandBar& bar, const HomeSyncSource& source)
{
    IProjView* control = source.control;
    if (!control) return 0;
    const bool selected = home_selection(control).acts > 0;
    SHORT left = 0, right = 0, height = 0;
    LONG enable = 0;
    if (selected)
        control->GetSelectedBarStyle(&left, &right, &height, &enable);
    else
        control->GetDefaultBarStyle(&left, &right, &height);
    int changed = 0;

    auto* shape = bar.FindByIDAs<GalleryElement>(ID_BAR_SHAPE);
    // The gallery is laid out with four right ends for each left end, so left 1 and right 2 give
    // item 6. If either end differs within the selection there is no item.
    const int shape_item = left < 0 || right < 0 ? -1 : right + left * 4;
    changed += home_item(shape, shape_item);
    // Without a selection the button keeps the general image 9, although the item above follows
    // the default style. With one, item 6 gives image 16, and differing ends give image 28.
    changed += home_image(shape, !selected ? 9 : shape_item >= 0 ? shape_item + 10 : 28);

    auto* thickness = bar.FindByIDAs<GalleryElement>(ID_BAR_WIDTH);
    int height_item = -1;
    // The index found here also picks the text in home_text::kBarHeights, so that table must keep
    // the order and length of kBarHeights. A height of 50 gives item 2 and the third text.
    for (int i = 0; i < static_cast<int>(std::size(kBarHeights)); ++i)
        if (kBarHeights[i] == height) height_item = i;
    std::u16string height_text = home_text::kBarWidth;
    if (selected)
        height_text = height_item >= 0 ? home_text::kBarHeights[height_item]
                      : height == -1   ? home_text::kMixed
                                       : home_text::kUnknown;
    changed += home_label(thickness, height_text) + home_item(thickness, height_item);

    SHORT fill = 0, pattern = 0;
    OLE_COLOR fore = 0, back = 0;
    LONG fore_on = 0, back_on = 0;
    if (selected)
        control->GetSelectedBarAttr(&fill, &pattern, &fore, &fore_on, &back, &back_on);
    else
        control->GetDefaultBarAttr(&fill, &pattern, &fore, &back);
    auto* fills = bar.FindByIDAs<GalleryElement>(ID_BAR_PATTERN);
    int fill_item = -1;
    std::u16string fill_text = fill == -1 ? home_text::kMixed : home_text::kUnknown;
    // The gallery holds the fill kinds one after another: item 0 for kind 0, patterns of kind 1
    // from item 1, patterns of kind 2 from item 9, and kind 3 at item 15. Pattern 3 of kind 2 is
    // therefore item 12.
    switch (fill) {
    case 0:
        fill_item = 0;
        break;
    case 1:
        fill_item = pattern + 1;
        break;
    case 2:
        fill_item = pattern + 9;
        break;
    case 3:
        fill_item = 15;
        break;
    default:
        break;
    }
    // The range check guards the table lookup. Values outside it keep the text chosen above, which
    // tells -1, a mixed selection, from a kind that isn't known.
    if (fill >= 0 && fill <= 3) fill_text = home_text::kFillKinds[fill];
    changed += home_label(fills, fill_text) + home_item(fills, fill_item) + home_image(fills, fill < 0 ? 98 : 28);
    changed += home_colour(bar.FindByIDAs<ColorButtonElement>(ID_BAR_FILL_COLOR), fore);
    return changed;
}

int SyncNodeElements(platform::frame::CommandBar& bar, const HomeSyncSource& source)
{
    IProjView* control = source.control;
    if (!control) return 0;
    CommandElement* shape_button = bar.FindByID(ID_NODE_SHAPE_MENU);
    CommandElement* align_button = bar.FindByID(ID_NODE_ALIGN_MENU);
    CommandElement* date_button = bar.FindByID(ID_NODE_DATE_MENU);
    // With no node selected the buttons return to their general labels and images; unlike the line
    // and bar elements, they don't show the control's defaults.
    if (home_selection(control).nodes <= 0)
        return home_label(shape_button, home_text::kNodeShape) + home_image(shape_button, 30) +
               home_label(align_button, home_text::kNodeAlign) + home_image(align_button, 41) +
               home_label(date_button, home_text::kDateText);
    SHORT shape = 0, align = 0, vert = 0, event = 0, fix = 0, date = 0;
    platform::Bstr format;
    control->GetSelectedNodeStyle(&shape, &align, &vert, &event, &fix, &date, format.put());
    int changed = 0;
    // A negative shape means the selected nodes differ. Otherwise the images follow the shapes
    // from 31 on, so shape 2 shows image 33.
    if (shape < 0)
        changed += home_label(shape_button, home_text::kMixed) + home_image(shape_button, 98);
    else
        changed += home_label(shape_button, home_text::kNodeShape) + home_image(shape_button, shape + 31);
    // The image is chosen by command index, not by alignment code: code 8 has index 1 and shows
    // image 43.
    const int b = home_align_index(align);
    if (b < 0)
        changed += home_label(align_button, home_text::kMixed) + home_image(align_button, 98);
    else
        changed += home_label(align_button, home_text::kNodeAlign) + home_image(align_button, b + 42);
    changed += home_label(date_button, date == 0   ? home_text::kDateNone
                                       : date == 1 ? home_text::kDateShown
                                                   : home_text::kDateMixed);
    return changed;
}

int SyncCommentElements(platform::frame::CommandBar& bar, const HomeSyncSource& source)
{
    IProjView* control = source.control;
    if (!control) return 0;
    const bool selected = home_selection(control).comments > 0;
    SHORT left = 0, right = 0, align = 0, trans = 0;
    LONG with_fill = 0;
    OLE_COLOR fill = 0;
    if (selected)
        control->GetSelectedCmtStyle(&left, &right, &align, &trans, &with_fill, &fill);
    else
        control->GetDefaultCmtStyle(&left, &right, &align, &trans, &with_fill, &fill);
    // Three right values belong to each left value, so left 2 and right 1 give item 7. A negative
    // value on either side clears the item.
    int changed =
        home_item(bar.FindByIDAs<GalleryElement>(ID_COMMENT_SHAPE), left < 0 || right < 0 ? -1 : right + left * 3);

    auto* placement = bar.FindByIDAs<GalleryElement>(ID_COMMENT_ALIGN);
    int item = -1;
    std::u16string text = home_text::kCommentAlign;
    if (selected) {
        // The alignment packs the row in the high byte and the column in the low byte. 0x0102 is
        // row 1, column 2, and gives item 5.
        const int row = (align >> 8) & 0xFF, column = align & 0xFF;
        // The limits keep the index within 0 to 8 for the position names; a negative alignment,
        // which stands for differing comments, goes to the mixed text.
        if (align >= 0 && row <= 2 && column <= 2) {
            item = row * 3 + column;
            text = home_text::kNodePositions[item];
        } else {
            text = home_text::kMixed;
        }
    }
    changed += home_label(placement, text) + home_item(placement, item);

    auto* fill_button = bar.FindByIDAs<ColorButtonElement>(ID_COMMENT_FILL_COLOR);
    // With trans at 0 the button shows the fill colour, or no colour when the comment has no fill.
    // The values 1 and -1 show no colour, and for any other value the button is left as it was.
    if (trans == 0)
        changed += home_colour(fill_button, with_fill ? static_cast<COLORREF>(fill) : kNoColour);
    else if (trans == 1 || trans == -1)
        changed += home_colour(fill_button, kNoColour);

    SHORT width = 1, style = 0;
    LONG with_frame = 0;
    OLE_COLOR frame = 0;
    if (selected)
        control->GetSelectedCmtFrame(&width, &style, &with_frame, &frame);
    else
        control->GetDefaultCmtFrame(&width, &style, &with_frame, &frame);
    changed += home_width_list(bar.FindByIDAs<GalleryElement>(ID_COMMENT_FRAME_WIDTH), selected, width,
                               home_text::kFrameWidth);
    auto* types = bar.FindByIDAs<GalleryElement>(ID_COMMENT_FRAME_TYPE);
    // The style is used as an index into the type names, so both ends are checked. The table size
    // is cast to SHORT to keep the comparison signed.
    const bool known = style >= 0 && style < static_cast<SHORT>(std::size(home_text::kFrameTypes));
    std::u16string type_text = !selected ? home_text::kFrameType
                               : known   ? home_text::kFrameTypes[style]
                                         : home_text::kMixed;
    // Without a selection the label is the general one, but the item still follows the default
    // frame type.
    changed += home_label(types, type_text) + home_item(types, known ? style : -1);
    // Without a frame the button shows 0, black, and not kNoColour as the fill button does.
    changed += home_colour(bar.FindByIDAs<ColorButtonElement>(ID_COMMENT_FRAME_COLOR),
                           with_frame ? static_cast<COLORREF>(frame) : 0);
    return changed;
}

int SyncHomeElements(platform::frame::CommandBar& bar, const HomeSyncSource& source)
{
    if (!source.control || !source.project) return 0;
    // The sum runs all five whatever the others answer, but C++ doesn't fix the order in which
    // they are called. They must stay independent: each one reads the control itself and sets
    // elements of its own group.
    return SyncNetworkFontElements(bar, source) + SyncLineElements(bar, source) + SyncBarElements(bar, source) +
           SyncNodeElements(bar, source) + SyncCommentElements(bar, source);
}

HomeSyncSource CMainFrame::HomeSource() const
{
    // Built anew on each call, so the active view is looked up every time. Without a network view
    // both pointers are null and the sync functions do nothing.
    HomeSyncSource source;
    CVeltaXView* view = ActiveNetworkView();
    source.control = view ? view->m_pProjView : nullptr;
    source.project = view ? view->project() : nullptr;
    // Without an application object the two command ids keep whatever HomeSyncSource gives them
    // initially.
    if (const CVeltaXApp* app = theApp()) {
        source.line_shape_cmd = app->m_nLineShapeCmd;
        source.line_style_cmd = app->m_nLineStyleCmd;
    }
    return source;
}

// This and the next four update one group of elements at once, without the check for the active
// category that SyncHomeControls makes.
int CMainFrame::SyncNetworkFontControls()
{
    return SyncNetworkFontElements(m_wndRibbonBar, HomeSource());
}
int CMainFrame::SyncLineControls()
{
    return SyncLineElements(m_wndRibbonBar, HomeSource());
}
int CMainFrame::SyncBarControls()
{
    return SyncBarElements(m_wndRibbonBar, HomeSource());
}
int CMainFrame::SyncNodeControls()
{
    return SyncNodeElements(m_wndRibbonBar, HomeSource());
}
int CMainFrame::SyncCommentControls()
{
    return SyncCommentElements(m_wndRibbonBar, HomeSource());
}

int CMainFrame::SyncHomeControls()
{
    // The elements follow the selection only while the first category is the active one; otherwise
    // the control isn't queried at all.
    if (m_wndRibbonBar.GetActiveCategory() != m_wndRibbonBar.GetCategory(0)) return 0;
    return SyncHomeElements(m_wndRibbonBar, HomeSource());
}

// ---- the refresh request ----

void CMainFrame::OnRefreshRequest(HWND leave_out)
{
    // The stored active view is renewed first, since the choice below depends on it. No active
    // view, or one that isn't a network view, makes the cast answer null and leads to the panes.
    m_pActiveView = GetActiveView();
    if (auto* view = dynamic_cast<CVeltaXView*>(m_pActiveView)) {
        // With a network view the change is announced through the project, and leave_out plays no
        // part; it only spares a pane in the other branch.
        if (IPlanwork* project = view->project()) project->RequestNotify(nullptr, -1);
        view->UpdateLayerTabs();
    } else {
        // Without a view the panes refresh themselves from the project.
        if (const HWND pane = m_wndSubItemView.hwnd(); IsWindow(pane) && pane != leave_out) {
            m_wndSubItemView.ReloadList();
            m_wndSubItemView.RefreshItemTree();
            SetFocus(pane);
        }
        // Each pane is refreshed only if its window exists and isn't the one named by leave_out,
        // so a pane can ask for a refresh without being rebuilt itself.
        if (const HWND pane = m_wndPrintView.hwnd(); IsWindow(pane) && pane != leave_out) m_wndPrintView.Reflesh();
        if (const HWND pane = m_wndProperties.hwnd(); IsWindow(pane) && pane != leave_out)
            m_wndProperties.RebuildPropertyList();
        // The form view's inner view is tested as well, because the window can exist without it.
        if (const HWND pane = m_wndFormView.hwnd(); IsWindow(pane) && pane != leave_out && m_wndFormView.m_pTablonView)
            m_wndFormView.m_pTablonView->Refresh();
    }
    // Reached from both branches, so the request raised by the font, line colour and date handlers
    // ends here even when there was nothing to refresh.
    RefreshPending = FALSE;
    // The property pane takes the focus back when it was editing a value.
    const HWND pane = m_wndProperties.hwnd();
    // The message goes to the property pane only if its window exists and m_nLastDataID is 0 or
    // more; otherwise the main frame gets it. It is posted, so it is handled after this refresh
    // has returned.
    PostMessage(IsWindow(pane) && m_wndProperties.m_nLastDataID >= 0 ? pane : hwnd(), WM_ACTIVATE, kActivated, 0);
}

}  // namespace veltax
