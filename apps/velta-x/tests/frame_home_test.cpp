// The home tab's network commands on the sample with the real network view control: the line
// shape of a selection, the input switches, the font commands, the node date text both ways, the
// node elements' mixed states, the elements that follow the selection at idle, and the refresh
// request; then the frame's services: the zoom pane, the system settings, the document update
// message and the holiday commands without the system object.
#include <platform/frame/command_bar.h>
#include <platform/storage/font.h>
#include <platform/testing/paths.h>
#include <platform/ui/window.h>

#include <QPointer>
#include <QWidget>

#include <arrowpane/iprojview.h>
#include <penline/iqrect2.h>
#include <presetta/ids.h>
#include <presetta/iveltadrawattr.h>
#include <presetta/iveltasystem.h>
#include <schedra/iplanwork.h>
#include <schedra/iprojact.h>
#include <schedra/iprojacts.h>
#include <schedra/iprojlayer.h>
#include <schedra/iprojnode.h>
#include <schedra/iprojnodes.h>

#include "globals.h"
#include "velta_ids.h"
#include "velta_strings.h"
#include "velta_view_commands.h"
#include "view_fixture.h"

using namespace veltax_test;
using platform::frame::ColorButtonElement;
using platform::frame::ComboBoxElement;
using platform::frame::CommandCode;
using platform::frame::CommandElement;
using platform::frame::CommandUI;
using platform::frame::GalleryElement;

namespace {

// Commands go straight to the frame, and their effect is read in up to three places: the network
// control, the command's update state and the ribbon element. The ribbon elements of the home tab
// change when SyncHomeControls runs, which the idle update also does, so a test calls it between a
// change and a look at an element. Changes that ask for a refresh leave a posted message and a
// pending flag until the messages are pumped.
class FrameHomeTest : public ViewHostTest {
protected:
    CommandUI frame_update(UINT id)
    {
        CommandUI ui(id);
        frame_->OnCmdMsg(id, CommandCode::update, &ui);
        return ui;
    }
    void frame_command(UINT id) { frame_->OnCmdMsg(id, CommandCode::command, nullptr); }
    IProjView* control() const { return view_->m_pProjView; }
    // The type parameter gives access to what a plain element lacks, such as the edit text of a
    // combo box or the selected item of a gallery.
    template <typename E = CommandElement> E* element(UINT id) const
    {
        return frame_->m_wndRibbonBar.FindByIDAs<E>(id);
    }
    // The tests' small project of a few activities with their own lines, opened from a scratch copy.
    void open_fixture()
    {
        if (!view_) start();
        // Working on a copy keeps the checked-in project unchanged by whatever a test does to it.
        // A copy left by an earlier call is overwritten.
        const auto copy = scratch_.path() / "pane_acts.veltax";
        std::filesystem::copy_file(std::filesystem::path(platform::testing::source_path()) /
                                       "apps/velta-x/tests/data/pane_acts.veltax",
                                   copy, std::filesystem::copy_options::overwrite_existing);
        ASSERT_NE(app_->OpenDocumentFile(copy.u16string()), nullptr);
        // Messages posted while opening are handled here, so that a later posted() sees what the
        // test itself caused.
        platform::ui::pump_messages();
    }
    // The sample open, everything on its current layer selected and the home tab shown.
    void open_selected()
    {
        open_sample();
        // The home tab has to be the one shown: SyncHomeControls sets nothing while another
        // category is active.
        frame_->m_wndRibbonBar.SetActiveCategory(frame_->m_wndRibbonBar.GetCategory(0));
        control()->DoSelectAll();
    }
    // Whether a message is waiting for the window (left in the queue).
    static bool posted(HWND window, UINT msg, WPARAM* wp = nullptr)
    {
        MSG m{};
        if (!PeekMessage(&m, window, msg, msg, PM_NOREMOVE)) return false;
        if (wp) *wp = m.wParam;
        return true;
    }
    // Walks from the current layer to its node list and takes item 0. Each step runs only if the
    // one before gave an object, so a missing layer or an empty list ends in a null result, which
    // the caller has to check.
    ComPtr<IProjNode> first_node() const
    {
        ComPtr<IUnknown> current, list;
        ComPtr<IProjLayer> layer;
        ComPtr<IProjNodes> nodes;
        ComPtr<IDispatch> first;
        ComPtr<IProjNode> node;
        project()->get_CurrentLayer(current.put());
        if (current) current->QueryInterface(IID_IProjLayer, layer.put_void());
        if (layer) layer->get_Nodes(list.put());
        if (list) list->QueryInterface(IID_IProjNodes, nodes.put_void());
        if (nodes) nodes->Item(0, first.put());
        if (first) first->QueryInterface(IID_IProjNode, node.put_void());
        return node;
    }
};

TEST_F(FrameHomeTest, AShapeForSelectedActivitiesLeavesTheDefaultAndTheButtonShowsIt)
{
    open_selected();
    const int shape_before = app_->m_nLineShapeCmd;
    element(veltax::ID_LINE_SHAPE_MENU);
    // Shape 1 on the control, the same arc that the menu id 32851 sets.
    frame_command(veltax::ID_LINE_SHAPE_FIRST + 1);  // 円弧上
    EXPECT_EQ(app_->m_nLineShapeCmd, shape_before);
    frame_->SyncHomeControls();
    CommandElement* button = element(veltax::ID_LINE_SHAPE_MENU);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetText(), u"円弧上");
    EXPECT_EQ(button->GetImageIndex(false), 3);
    // The change asks the frame for a refresh, which clears the pending flag.
    EXPECT_TRUE(veltax::RefreshPending);
    EXPECT_TRUE(posted(frame_->hwnd(), WM_USER));
    platform::ui::pump_messages();
    EXPECT_FALSE(veltax::RefreshPending);

    // Without a selection the buttons show the defaults for new activities: 太線 is kept and the
    // toolbar's 太線 is ticked.
    control()->ResetSelection();
    frame_command(veltax::ID_LINE_STYLE_FIRST + 5);
    EXPECT_EQ(app_->m_nLineStyleCmd, 32862);
    EXPECT_EQ(frame_update(40162).check(), 1);
    frame_->SyncHomeControls();
    // Without a selection the labels are the general names of the buttons; the style's image still
    // tells which default is set.
    EXPECT_EQ(element(veltax::ID_LINE_SHAPE_MENU)->GetText(), u"線の形状");
    EXPECT_EQ(element(veltax::ID_LINE_STYLE_MENU)->GetText(), u"線の種類");
    EXPECT_EQ(element(veltax::ID_LINE_STYLE_MENU)->GetImageIndex(false), 27);
    EXPECT_EQ(element(veltax::ID_LINE_WIDTH)->GetText(), u"線の太さ");
    // And the font lists the project's activity font (nothing while the project has none).
    std::u16string face, size;
    ComPtr<IFontDisp> disp;
    ComPtr<IFont> font;
    if (SUCCEEDED(project()->get_ActivityFont(disp.put())) && disp) disp->QueryInterface(IID_IFont, font.put_void());
    if (font) {
        platform::Bstr name;
        CY points{};
        font->get_Name(name.put());
        font->get_Size(&points);
        face = name.str();
        // A CY holds the value times 10000, and adding 5000 rounds to the nearest point: 10.5
        // points are 105000, and (105000 + 5000) / 10000 gives 11.
        const std::string digits = std::to_string((points.int64 + 5000) / 10000);
        size.assign(digits.begin(), digits.end());
    }
    EXPECT_EQ(element<ComboBoxElement>(veltax::ID_FONT_NAME_COMBO)->GetEditText(), face);
    EXPECT_EQ(element<ComboBoxElement>(veltax::ID_FONT_SIZE_COMBO)->GetEditText(), size);
    // A font given to the project shows there.
    FONTDESC desc{};
    desc.cbSizeofstruct = sizeof desc;
    std::u16string gothic = u"Noto Sans CJK JP";
    // The descriptor only points at the string's buffer, so the string has to live until the font
    // is created.
    desc.lpstrName = gothic.data();
    // 11 points in CY units, 11 * 10000.
    desc.cySize.int64 = 110000;
    desc.sWeight = 400;
    ComPtr<IFontDisp> given;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, given.put_void()), S_OK);
    ASSERT_EQ(project()->put_ActivityFont(given.get()), S_OK);
    frame_->SyncHomeControls();
    EXPECT_EQ(element<ComboBoxElement>(veltax::ID_FONT_NAME_COMBO)->GetEditText(), gothic);
    EXPECT_EQ(element<ComboBoxElement>(veltax::ID_FONT_SIZE_COMBO)->GetEditText(), u"11");
}

TEST_F(FrameHomeTest, TheInputSwitchesAreTurnedOverOnTheControlAndKeptAtExit)
{
    open_sample();
    LONG on = -1;
    control()->get_IsActivatePropertyPage(&on);
    // The start value is taken from the control and not assumed, so the test holds whichever way
    // the switch stands.
    const LONG box_before = on;
    frame_command(veltax::ID_INPUT_PROPERTY);
    control()->get_IsActivatePropertyPage(&on);
    EXPECT_EQ(on, box_before ? 0 : 1);
    EXPECT_EQ(app_->m_bActivatePropertyPage, on);
    EXPECT_EQ(frame_update(veltax::ID_INPUT_PROPERTY).check(), on);

    // The draw link: the update brings the control to the setting, the command turns both over.
    app_->m_bWorkDays = 1;
    const CommandUI link = frame_update(veltax::ID_INPUT_WORKDAYS);
    EXPECT_TRUE(link.enabled());
    EXPECT_EQ(link.check(), 1);
    control()->get_IsWorkDays(&on);
    EXPECT_EQ(on, 1);
    frame_command(veltax::ID_INPUT_WORKDAYS);
    control()->get_IsWorkDays(&on);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(app_->m_bWorkDays, 0);
    EXPECT_EQ(frame_update(veltax::ID_INPUT_WORKDAYS).check(), 0);

    // The profile is read after the end of the program, when the settings are written.
    finish();
    EXPECT_EQ(stored_profile_int(u"System", u"IsWorkDays"), 0);
    EXPECT_EQ(stored_profile_int(u"System", u"IsActivatePropertyPage"), box_before ? 0 : 1);
}

TEST_F(FrameHomeTest, FontCommandsChangeTheSelectionAndTheSizeAndFaceAskForARefresh)
{
    open_fixture();
    // Nothing selected: nothing to change.
    for (UINT id : {veltax::ID_FONT_NAME_COMBO, veltax::ID_FONT_SIZE_COMBO, veltax::ID_FONT_BOLD, veltax::ID_FONT_GROW,
                    veltax::ID_ACT_FONT_COLOR})
        EXPECT_FALSE(frame_update(id).enabled()) << id;
    // Selected directly on the control, without a message in between: the next update has to find
    // the selection by itself.
    control()->DoSelectAll();
    EXPECT_TRUE(frame_update(veltax::ID_FONT_SIZE_COMBO).enabled());

    platform::Bstr face;
    SHORT size = 0;
    LONG enable = 0;
    auto* sizes = element<ComboBoxElement>(veltax::ID_FONT_SIZE_COMBO);
    ASSERT_NE(sizes, nullptr);
    // The command carries no value. The frame takes the size from the text in the box, so the text
    // has to be set first.
    sizes->SetEditText(u"14");
    frame_command(veltax::ID_FONT_SIZE_COMBO);
    EXPECT_TRUE(veltax::RefreshPending);
    EXPECT_TRUE(posted(frame_->hwnd(), WM_USER));
    platform::ui::pump_messages();
    EXPECT_FALSE(veltax::RefreshPending);
    control()->GetSelectedFontAttr(face.put(), &size, &enable);
    EXPECT_EQ(size, 14);

    // 拡大 and 縮小 step along the size list.
    frame_command(veltax::ID_FONT_GROW);
    platform::ui::pump_messages();
    control()->GetSelectedFontAttr(face.put(), &size, &enable);
    // The next size in the list after 14 is 16, not 15, and shrinking from 16 leads back to 14.
    EXPECT_EQ(size, 16);
    frame_command(veltax::ID_FONT_SHRINK);
    platform::ui::pump_messages();
    control()->GetSelectedFontAttr(face.put(), &size, &enable);
    EXPECT_EQ(size, 14);

    auto* names = element<ComboBoxElement>(veltax::ID_FONT_NAME_COMBO);
    ASSERT_NE(names, nullptr);
    // The last item is taken below, so the list must hold at least one face, or the index would be
    // -1.
    ASSERT_GT(names->GetCount(), 0);
    names->SelectItem(names->GetCount() - 1);
    frame_command(veltax::ID_FONT_NAME_COMBO);
    EXPECT_TRUE(veltax::RefreshPending);
    platform::ui::pump_messages();
    control()->GetSelectedFontAttr(face.put(), &size, &enable);
    EXPECT_EQ(face.str(), names->GetItem(names->GetCount() - 1));

    // The styles are turned over without a refresh request, and their buttons show them.
    LONG bold = -1;
    control()->get_IsSelectedFontBold(&bold);
    frame_command(veltax::ID_FONT_BOLD);
    LONG now = -1;
    control()->get_IsSelectedFontBold(&now);
    EXPECT_EQ(now, bold ? 0 : 1);
    EXPECT_EQ(frame_update(veltax::ID_FONT_BOLD).check(), now);
    // Checked without a pump. The one after the face command had cleared the flag, so a set flag
    // could only come from the bold command.
    EXPECT_FALSE(veltax::RefreshPending);
}

TEST_F(FrameHomeTest, TheNodeDateTextIsSetFromItsCommandAndTicksItsCommandBack)
{
    open_selected();
    // The display is 0 for no date and 1 for a date in the given format. The three formats differ
    // in their text alone, so the right command can be ticked only by comparing the format itself.
    const struct {
        UINT id;
        SHORT display;
        const char16_t* format;
    } cases[] = {
        {35180, 0, u""},
        {40054, 1, u"%y 年 %mm 月 %dd 日"},
        {40058, 1, u"%ggge 年 %mm 月 %dd 日"},
        {40061, 1, u"%y/%mm/%dd (%a)"},
    };
    for (const auto& c : cases) {
        frame_command(c.id);
        platform::ui::pump_messages();
        // The date starts at -2, a value none of the cases expects, so that an output left
        // unwritten cannot pass for 0 or 1.
        SHORT shape = 0, align = 0, vert = 0, event = 0, fix = 0, date = -2;
        platform::Bstr format;
        control()->GetSelectedNodeStyle(&shape, &align, &vert, &event, &fix, &date, format.put());
        EXPECT_EQ(date, c.display) << c.id;
        // The format counts only while a date is shown; with display 0 whatever string comes back
        // is not compared.
        if (c.display == 1) {
            EXPECT_EQ(format.str(), c.format) << c.id;
        }
        EXPECT_EQ(frame_update(c.id).check(), 1) << c.id;
        // 40062 is the command for other formats. Its tick has to stay away while one of the
        // listed commands matches.
        EXPECT_EQ(frame_update(40062).check(), 0) << c.id;
    }
    // A format of none of the commands ticks その他.
    const platform::Bstr other(u"%m/%d");
    // Set on the control past the frame's commands, since none of those checked here gives this
    // format. Only the date display and the format get real values; the other style arguments are
    // -1.
    control()->ChangeSelectedNodeStyle(-1, -1, -1, -1, -1, 1, other.get(), 0);
    EXPECT_EQ(frame_update(40062).check(), 1);
    EXPECT_EQ(frame_update(40061).check(), 0);
    frame_->SyncHomeControls();
    EXPECT_EQ(element(veltax::ID_NODE_DATE_MENU)->GetText(), u"日付あり");
    // Without selected nodes only 日付なし is ticked.
    control()->ResetSelection();
    EXPECT_EQ(frame_update(35180).check(), 1);
    EXPECT_EQ(frame_update(40062).check(), 0);
    frame_->SyncHomeControls();
    EXPECT_EQ(element(veltax::ID_NODE_DATE_MENU)->GetText(), u"日付文字");
}

TEST_F(FrameHomeTest, NodeSwitchesShowAMixedSelectionAsTheirThirdState)
{
    open_sample();
    ComPtr<IProjNode> node = first_node();
    ASSERT_NE(node, nullptr);
    // One vertical node among the others is what makes the selection mixed for this switch. The
    // fixed switch is left alone, so it shows a plain 0 and its label without the mixed mark.
    node->put_IsVert(1);
    control()->DoSelectAll();
    const CommandUI vertical = frame_update(veltax::ID_CHECK_NODEVERT);
    EXPECT_TRUE(vertical.enabled());
    EXPECT_EQ(vertical.check(), 2);
    EXPECT_EQ(vertical.text(), u"縦書(混)");
    const CommandUI fixed = frame_update(veltax::ID_CHECK_NODEFIX);
    EXPECT_EQ(fixed.check(), 0);
    EXPECT_EQ(fixed.text(), u"固定");
    // And the shape and position commands tick the selection's, which 中央上 sets to code 8.
    frame_->m_wndRibbonBar.SetActiveCategory(frame_->m_wndRibbonBar.GetCategory(0));
    // The position command goes through the view, while its tick is then asked from the frame.
    view_->OnCmdMsg(veltax::ID_NS_POSITION_FIRST + 1, CommandCode::command, nullptr);
    platform::ui::pump_messages();
    EXPECT_EQ(frame_update(veltax::ID_NS_POSITION_FIRST + 1).check(), 1);
    EXPECT_EQ(frame_update(veltax::ID_NS_POSITION_FIRST).check(), 0);
    frame_->SyncHomeControls();
    // The button shows the position by its image, which changes with the synchronisation and not
    // with the command.
    EXPECT_EQ(element(veltax::ID_NODE_ALIGN_MENU)->GetImageIndex(false), 43);
}

TEST_F(FrameHomeTest, TheWidthAndPlacementListsShowTheSelectionsValues)
{
    open_fixture();
    frame_->m_wndRibbonBar.SetActiveCategory(frame_->m_wndRibbonBar.GetCategory(0));
    control()->DoSelectAll();
    // Widths are in tenths of a millimetre: 7 is shown as 0.7 mm and 30 as 3.0 mm. A width missing
    // from the list still gets its text but no item, so 4 gives -1. It stands between two listed
    // widths, so the item chosen for 7 has to be cleared again.
    const struct {
        SHORT width;
        const char16_t* text;
        int item;
    } widths[] = {{7, u"0.7 mm", 4}, {4, u"0.4 mm", -1}, {30, u"3.0 mm", 9}};
    auto* line_widths = element<GalleryElement>(veltax::ID_LINE_WIDTH);
    ASSERT_NE(line_widths, nullptr);
    for (const auto& w : widths) {
        control()->ChangeSelectedNetAttr(-1, -1, w.width, 0, 0, 0);
        frame_->SyncHomeControls();
        EXPECT_EQ(line_widths->GetText(), w.text) << w.width;
        EXPECT_EQ(line_widths->GetSelectedItem(), w.item) << w.width;
    }
}

TEST_F(FrameHomeTest, TheCommentPlacementListShowsRowAndColumnOfTheCode)
{
    // Row from the high byte, column from the low one.
    open_selected();
    SHORT acts = 0, nodes = 0, comments = 0;
    control()->GetSelectionCountEx(&acts, &nodes, &comments);
    // The placement can be read back only from selected comments, so the sample's current layer
    // has to hold some.
    ASSERT_GT(comments, 0);
    // 0x0201 is row 2 and column 1. The list counts along rows of three, so the item is 2 * 3 + 1
    // = 7, bottom centre.
    control()->ChangeSelectedCmtStyle(-1, -1, 0x0201, -1, 0, 0, 0);
    frame_->SyncHomeControls();
    auto* placement = element<GalleryElement>(veltax::ID_COMMENT_ALIGN);
    EXPECT_EQ(placement->GetSelectedItem(), 7);
    EXPECT_EQ(placement->GetText(), u"中央下");
}

TEST_F(FrameHomeTest, AViewModeOtherThanZeroTakesTheLineAndNodeCommandsAway)
{
    open_selected();
    for (SHORT mode : {0, 1, 2}) {
        project()->put_ViewMode(mode);
        // The list mixes single shape, style and node commands with the menu that holds them. The
        // plain numbers carry a u because a braced list in a range loop needs one type throughout.
        for (UINT id : {veltax::ID_LINE_SHAPE_FIRST, veltax::ID_LINE_STYLE_FIRST + 2, veltax::ID_LINE_COLOR,
                        veltax::ID_NS_SHAPE_FIRST, veltax::ID_NS_POSITION_LAST, veltax::ID_CHECK_NODEVERT, 35180u,
                        40057u, veltax::ID_NODE_SHAPE_MENU})
            EXPECT_EQ(frame_update(id).enabled(), mode == 0) << mode << " " << id;
    }
    project()->put_ViewMode(0);
}

TEST_F(FrameHomeTest, AnUnchangedSelectionSetsNoElementAgain)
{
    open_selected();
    // The return value tells how much was set: more than 0 when the elements first take on the
    // selection, 0 when they already show it.
    EXPECT_GT(frame_->SyncHomeControls(), 0);
    EXPECT_EQ(frame_->SyncHomeControls(), 0);
    // The idle update runs the same synchronisation: nothing left to set.
    auto* sizes = element<ComboBoxElement>(veltax::ID_FONT_SIZE_COMBO);
    const std::u16string shown = sizes->GetEditText();
    // The result of the idle run is not visible here, so the direct call after it checks that it
    // left nothing to do.
    frame_->OnIdleUpdateCmdUI();
    EXPECT_EQ(frame_->SyncHomeControls(), 0);
    // Another tab shown: the home tab's elements are left as they are.
    control()->ResetSelection();
    frame_->m_wndRibbonBar.SetActiveCategory(frame_->m_wndRibbonBar.GetCategory(1));
    EXPECT_EQ(frame_->SyncHomeControls(), 0);
    EXPECT_EQ(sizes->GetEditText(), shown);
}

TEST_F(FrameHomeTest, TheRefreshRequestActivatesTheEditedPropertyPaneOrTheFrame)
{
    open_sample();
    platform::ui::pump_messages();
    const HWND pane = frame_->m_wndProperties.hwnd();
    ASSERT_TRUE(IsWindow(pane));
    // -1 means that no data was edited, so the frame is activated. 0 is already a valid id and
    // goes to the pane, which a test for "greater than 0" would miss.
    const struct {
        int last_data;
        bool to_pane;
    } cases[] = {{-1, false}, {0, true}, {5, true}};
    for (const auto& c : cases) {
        frame_->m_wndProperties.m_nLastDataID = c.last_data;
        // The flag is set by hand and the handler called directly, so the cases need no real
        // change to the project.
        veltax::RefreshPending = TRUE;
        frame_->OnRefreshRequest(nullptr);
        EXPECT_FALSE(veltax::RefreshPending);
        WPARAM state = 0;
        // Both calls share one state, and posted() writes it only for the window that has the
        // message. The value 1 checked after them is therefore that of the window activated,
        // WA_ACTIVE.
        EXPECT_EQ(posted(pane, WM_ACTIVATE, &state), c.to_pane) << c.last_data;
        EXPECT_EQ(posted(frame_->hwnd(), WM_ACTIVATE, &state), !c.to_pane) << c.last_data;
        EXPECT_EQ(state, 1u);
        // Empties the queue, or the next case would find this case's activation.
        platform::ui::pump_messages();
    }
    frame_->m_wndProperties.m_nLastDataID = -1;

    // Without an active view the panes refresh themselves; the pane given is left out.
    frame_->SetActiveView(nullptr);
    veltax::RefreshPending = TRUE;
    frame_->OnRefreshRequest(pane);
    EXPECT_FALSE(veltax::RefreshPending);
    EXPECT_TRUE(posted(frame_->hwnd(), WM_ACTIVATE));
    platform::ui::pump_messages();
    // The active view is put back, since the fixture goes on working with view_.
    frame_->SetActiveView(view_);
}

// ---- services ----

TEST_F(FrameHomeTest, HidingThePrintFormPaneRepaintsTheFrameOnceNotAtEveryIdleCycle)
{
    open_sample();
    // A repaint lays the command bar out again, which makes its elements' widgets anew (the old
    // ones go).
    const auto widget = [this] { return QPointer<QWidget>(element(veltax::ID_INPUTS)->widget()); };
    frame_->m_wndFormView.ShowPane(true);
    // This idle run takes in the showing of the pane. The widget is noted only afterwards, so that
    // the next run shows what happens when nothing has changed.
    frame_->OnIdleUpdateCmdUI();
    const QPointer<QWidget> shown = widget();
    frame_->OnIdleUpdateCmdUI();
    EXPECT_FALSE(shown.isNull());
    frame_->m_wndFormView.ShowPane(false);
    // The idle run notices that the pane has gone and repaints. The old widget must be destroyed
    // by the time the call returns, as no messages are pumped in between.
    frame_->OnIdleUpdateCmdUI();
    EXPECT_TRUE(shown.isNull());
    const QPointer<QWidget> repainted = widget();
    // Run twice, to see that the hidden pane was noted and does not cause another repaint.
    frame_->OnIdleUpdateCmdUI();
    frame_->OnIdleUpdateCmdUI();
    EXPECT_FALSE(repainted.isNull());
}

// The print-form pane as the zoom sees it: a control at a zoom.
class ZoomedForm final : public veltax::FormPaneLink {
public:
    ComPtr<IUnknown> control;
    // Public, so a test can change the zoom without telling the frame; the new value has to be
    // picked up by the idle update's own question.
    int scale = 100;
    bool HasWindow() const override { return true; }
    void Attach(platform::frame::Document*, IUnknown*) override {}
    void Detach() override {}
    ComPtr<IUnknown> Control() const override { return control; }
    int GetScale() const override { return scale; }
    void SetScale(int percent) override { scale = percent; }
};

TEST_F(FrameHomeTest, TheZoomPaneAndSliderShowThePrintFormsZoomAtIdle)
{
    open_sample();
    ZoomedForm form;
    // The project's IUnknown serves as the pane's control, so that Control() does not return null.
    project()->QueryInterface(IID_IUnknown, form.control.put_void());
    veltax::FormPaneLink* before = frame_->m_paneLinks.form;
    // The frame now points to an object on this function's stack, so the old link has to be put
    // back before the function ends.
    frame_->m_paneLinks.form = &form;
    frame_->m_wndFormView.ShowPane(true);
    // Pane and slider start at 50, away from the form's 100, so the values checked next must have
    // been written by the idle run.
    frame_->m_wndStatusBar.SetPaneText(veltax::ID_STATUSBAR_ZOOM, u"50%");
    frame_->m_wndStatusBar.SetSliderPos(veltax::ID_STATUSBAR_ZOOM_SLIDER, 50);
    frame_->OnIdleUpdateCmdUI();
    EXPECT_EQ(frame_->m_wndStatusBar.GetPaneText(veltax::ID_STATUSBAR_ZOOM), u"100%");
    EXPECT_EQ(frame_->m_wndStatusBar.GetSliderPos(veltax::ID_STATUSBAR_ZOOM_SLIDER), 100);
    form.scale = 75;
    frame_->OnIdleUpdateCmdUI();
    EXPECT_EQ(frame_->m_wndStatusBar.GetPaneText(veltax::ID_STATUSBAR_ZOOM), u"75%");
    EXPECT_EQ(frame_->m_wndStatusBar.GetSliderPos(veltax::ID_STATUSBAR_ZOOM_SLIDER), 75);
    frame_->m_wndFormView.ShowPane(false);
    frame_->m_paneLinks.form = before;
}

TEST_F(FrameHomeTest, TheDocumentUpdateMessageNeedsAProject)
{
    start();
    EXPECT_EQ(frame_->OnDocumentUpdate(), -1);
    // The same answer has to come back through the window message, which shows that the message is
    // routed to the handler and its result passed on.
    EXPECT_EQ(SendMessage(frame_->hwnd(), veltax::QFX_WM_ON_DOCUMENT_UPDATE, 0, 0), -1);
    open_sample();
    EXPECT_EQ(SendMessage(frame_->hwnd(), veltax::QFX_WM_ON_DOCUMENT_UPDATE, 0, 0), 0);
}

TEST_F(FrameHomeTest, ConfirmedSystemSettingsAreSavedThenAppliedAndCancelledOnesChangeNothing)
{
    start();
    ASSERT_TRUE(veltax::theSystem);
    ComPtr<IVeltaDrawAttr> attributes;
    veltax::theSystem->QueryInterface(IID_IVeltaDrawAttr, attributes.put_void());
    ASSERT_TRUE(attributes);
    IUnknown* box = nullptr;
    ASSERT_EQ(attributes->get_QRects(0, &box), S_OK);
    ComPtr<IQRect2> rect;
    box->QueryInterface(IID_IQRect2, rect.put_void());
    ASSERT_TRUE(rect);
    // The box attribute belongs to the global system object, so its style is remembered here and
    // put back at the end.
    SHORT style_before = 0;
    rect->get_LineStyle(&style_before);
    const int setting_before = app_->m_nLineStyleCmd;

    // The sheet starts from the view's item-combo switch; cancelled, nothing is saved or applied.
    control()->put_IsItemCombo(1);
    std::vector<LONG> combos;
    // Replaces the settings sheet. Its result decides what follows: S_FALSE counts as cancelled,
    // S_OK as confirmed. This one changes the line style before it cancels, so the application's
    // default must stay even though the system object was altered.
    frame_->m_fnSystemProperty = [&](IVeltaSystem* system, HWND) {
        LONG combo = -1;
        system->get_IsItemCombo(&combo);
        combos.push_back(combo);
        rect->put_LineStyle(3);
        return S_FALSE;
    };
    frame_command(veltax::ID_FILE_DEFAULT_OTHERS);
    // One entry with the value 1: the sheet was opened once, and the view's switch had been copied
    // to the system object before that.
    EXPECT_EQ(combos, std::vector<LONG>{1});
    EXPECT_EQ(app_->m_nLineStyleCmd, setting_before);

    // Confirmed without a project: the first box attribute's line style 3 becomes the default.
    frame_->m_fnSystemProperty = [&](IVeltaSystem* system, HWND) {
        system->put_IsItemCombo(0);
        rect->put_LineStyle(3);
        return S_OK;
    };
    frame_command(veltax::ID_FILE_DEFAULT_OTHERS);
    // Style 3 as the command id kept by the application, 32857 + 3 = 32860. The control gets the
    // plain 3.
    EXPECT_EQ(app_->m_nLineStyleCmd, 32860);
    SHORT style = -1;
    control()->get_LineStyle(&style);
    EXPECT_EQ(style, 3);
    LONG combo = -1;
    // The switch has now gone the other way, from the system object to the view.
    control()->get_IsItemCombo(&combo);
    EXPECT_EQ(combo, 0);
    // The defaults were saved first: a fresh system object reads the style back.
    ComPtr<IVeltaSystem> fresh;
    // theSystem would give back 3 from its own memory. A new object knows the style only if it was
    // really saved under the program's key.
    ASSERT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem, fresh.put_void()),
              S_OK);
    fresh->LoadDefault(platform::Bstr(veltax::strings::kProgramKey).get());
    ComPtr<IVeltaDrawAttr> fresh_attributes;
    fresh->QueryInterface(IID_IVeltaDrawAttr, fresh_attributes.put_void());
    IUnknown* fresh_box = nullptr;
    ComPtr<IQRect2> fresh_rect;
    if (fresh_attributes && SUCCEEDED(fresh_attributes->get_QRects(0, &fresh_box)) && fresh_box)
        fresh_box->QueryInterface(IID_IQRect2, fresh_rect.put_void());
    ASSERT_TRUE(fresh_rect);
    SHORT saved = -1;
    fresh_rect->get_LineStyle(&saved);
    EXPECT_EQ(saved, 3);
    rect->put_LineStyle(style_before);
}

TEST_F(FrameHomeTest, WithoutTheSystemObjectTheDefaultsCommandsDoNothing)
{
    start();
    // This reference keeps the object alive while the global one is empty, so the same object can
    // be put back at the end.
    ComPtr<IVeltaSystem> system = veltax::theSystem;
    veltax::theSystem.reset();
    bool shown = false;
    frame_->m_fnSystemProperty = [&shown](IVeltaSystem*, HWND) { return shown = true, S_OK; };
    for (UINT id : {veltax::ID_FILE_DEFAULT_OTHERS, veltax::ID_FILE_DEFAULT_WEEK, veltax::ID_FILE_DEFAULT_YEAR}) {
        // A disabled command is normally not sent. OnCmdMsg is called directly here, so the
        // handlers themselves have to cope with the missing system object.
        EXPECT_FALSE(frame_update(id).enabled()) << id;
        frame_command(id);
    }
    EXPECT_FALSE(shown);
    EXPECT_TRUE(ui_->boxes.empty());
    veltax::theSystem = system;
    // Enabled again once the object is back, so the disabling above was due to its absence.
    EXPECT_TRUE(frame_update(veltax::ID_FILE_DEFAULT_WEEK).enabled());
}

TEST_F(FrameHomeTest, TheShapeAndTheFontSizeOfASelectionAreAnUndoStepEach)
{
    open_selected();
    // The shapes of the current layer's activities, in order.
    const auto shapes = [this] {
        std::vector<SHORT> out;
        ComPtr<IUnknown> current, list;
        ComPtr<IProjLayer> layer;
        ComPtr<IProjActs> acts;
        project()->get_CurrentLayer(current.put());
        if (current) current->QueryInterface(IID_IProjLayer, layer.put_void());
        if (layer) layer->get_Activities(list.put());
        if (list) list->QueryInterface(IID_IProjActs, acts.put_void());
        SHORT count = 0;
        if (acts) acts->get_Count(&count);
        for (SHORT i = 0; i < count; ++i) {
            ComPtr<IDispatch> item;
            ComPtr<IProjAct> act;
            SHORT shape = -1;
            if (SUCCEEDED(acts->Item(i, item.put())) && item) item->QueryInterface(IID_IProjAct, act.put_void());
            if (act) act->get_Shape(&shape);
            // An activity that cannot be read is entered as -1, which keeps one entry for each
            // activity and the positions comparable between two calls.
            out.push_back(shape);
        }
        return out;
    };
    const std::vector<SHORT> before = shapes();
    // With an empty list the comparisons below would hold whatever the commands did.
    ASSERT_FALSE(before.empty());
    frame_command(veltax::ID_LINE_SHAPE_FIRST + 1);
    platform::ui::pump_messages();
    EXPECT_EQ(shapes(), std::vector<SHORT>(before.size(), 1));
    auto* sizes = element<ComboBoxElement>(veltax::ID_FONT_SIZE_COMBO);
    sizes->SetEditText(u"14");
    frame_command(veltax::ID_FONT_SIZE_COMBO);
    platform::ui::pump_messages();

    // The first undo takes back the font size, the later change, so the shapes must still be 1.
    command(veltax::ID_EDIT_UNDO);
    platform::ui::pump_messages();
    EXPECT_EQ(shapes(), std::vector<SHORT>(before.size(), 1));
    // One more step brings back the shapes of the whole selection. A step for each activity would
    // restore just one of them here.
    command(veltax::ID_EDIT_UNDO);
    platform::ui::pump_messages();
    EXPECT_EQ(shapes(), before);
}

}  // namespace
