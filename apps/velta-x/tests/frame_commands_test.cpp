// The main frame's own commands with the network view control and a project: the input-mode
// display and enabling, the line shape and style of the selection or of new activities, the
// looks, and the print-form pane that ends the area zoom.
#include <platform/frame/command_bar.h>
#include <platform/frame/looks.h>

#include <arrowpane/iprojview.h>
#include <schedra/iplanwork.h>

#include "view_fixture.h"

using namespace veltax_test;
using platform::frame::CommandCode;
using platform::frame::CommandUI;

namespace {

// The ids are written as plain numbers, so a changed value in the frame's command map makes these
// tests fail. They differ from the control's mode numbers: kFrameCmdSingle leads to mode 1,
// kFrameCmdOutline to 7 and kFrameCmdEvent to 8.
constexpr UINT kFrameCmdSelect = 33072, kFrameCmdSingle = 33073, kFrameCmdMulti = 33074, kFrameCmdComment = 33075,
               kFrameCmdProgress = 33076, kFrameCmdOutline = 33079, kFrameCmdEvent = 33080;
constexpr UINT kFrameCmdInputs = 40114;
// A shape or style has two ids, one here and a toolbar twin 7300 higher: 32862 and 40162 are the
// same bold style.
constexpr UINT kFrameCmdArcUp = 32851, kFrameCmdBold = 32862, kFrameCmdSolid = 32857;
constexpr UINT kFrameCmdToolLUp = 40153, kFrameCmdToolBold = 40162, kFrameCmdToolSolid = 40157;
constexpr UINT kFrameCmdSelectAll = 33054;

class FrameCommandsTest : public ViewHostTest {
protected:
    // Not a pure query: an update handler may act as well, as the area zoom's does when it shows
    // the print-form pane.
    CommandUI frame_update(UINT id)
    {
        CommandUI ui(id);
        frame_->OnCmdMsg(id, CommandCode::update, &ui);
        return ui;
    }
    void frame_command(UINT id) { frame_->OnCmdMsg(id, CommandCode::command, nullptr); }
    IProjView* control() const { return view_->m_pProjView; }
    // The HRESULT is dropped. The preset of -1 keeps a getter that wrote nothing from passing for
    // mode 0 or style 0.
    SHORT control_value(HRESULT (STDMETHODCALLTYPE IProjView::*get)(SHORT*)) const
    {
        SHORT v = -1;
        (control()->*get)(&v);
        return v;
    }
};

TEST_F(FrameCommandsTest, InputModesAreEnabledByTheViewModeAndShownOnTheModeButton)
{
    start();
    // Without a project only the selection mode can be chosen.
    EXPECT_TRUE(frame_update(kFrameCmdSelect).enabled());
    EXPECT_FALSE(frame_update(kFrameCmdSingle).enabled());
    EXPECT_TRUE(frame_update(kFrameCmdInputs).enabled());

    open_sample();
    // Each row sets the project's view mode and then asks for the update at once, so the enabling
    // has to be worked out from the project at that moment and not from a state kept earlier.
    const struct {
        SHORT view_mode;
        UINT id;
        bool enabled;
    } cases[] = {
        {0, kFrameCmdComment, true},   {0, kFrameCmdEvent, true},     {1, kFrameCmdComment, false},
        {1, kFrameCmdSingle, false},   {1, kFrameCmdSelect, true},    {1, kFrameCmdProgress, true},
        {1, kFrameCmdOutline, true},   {2, kFrameCmdMulti, false},
    };
    for (const auto& c : cases) {
        project()->put_ViewMode(c.view_mode);
        EXPECT_EQ(frame_update(c.id).enabled(), c.enabled) << c.view_mode << " " << c.id;
    }
    // The table ends in view mode 2, where multi input is refused. The button cases below start
    // from mode 0 again.
    project()->put_ViewMode(0);

    // The mode button follows the control's mode: label, image and check.
    const struct {
        UINT command;
        SHORT mode;
        const char16_t* label;
        // The selection mode comes last: the button then has to go back to its general label and
        // lose its check.
        int image;
    } modes[] = {{kFrameCmdSingle, 1, u"単入力", 6}, {kFrameCmdEvent, 8, u"イベント入力", 9},
                 {kFrameCmdSelect, 0, u"入力モード", 5}};
    for (const auto& m : modes) {
        frame_command(m.command);
        EXPECT_EQ(control_value(&IProjView::get_InputMode), m.mode);
        const CommandUI button = frame_update(kFrameCmdInputs);
        EXPECT_EQ(button.text(), m.label);
        EXPECT_EQ(button.check(), m.mode != 0 ? 1 : 0);
        EXPECT_EQ(frame_->m_wndRibbonBar.FindByID(kFrameCmdInputs)->GetImageIndex(true), m.image);
        EXPECT_EQ(frame_update(m.command).check(), 1);
        // A second command is looked at to see that the tick moved and was not just added. For the
        // selection mode that is single input, the first case; for the others it is the selection
        // command.
        EXPECT_EQ(frame_update(m.command == kFrameCmdSelect ? kFrameCmdSingle : kFrameCmdSelect).check(), 0);
    }
}

TEST_F(FrameCommandsTest, TheOutlineModeBringsTheOutlinePaneWithoutAsking)
{
    open_sample();
    // Hidden first, so that the pane's visibility below can come only from the command.
    frame_->m_wndOutlineView.ShowPane(false);
    frame_command(kFrameCmdOutline);
    EXPECT_EQ(control_value(&IProjView::get_InputMode), 7);
    EXPECT_TRUE(frame_->m_wndOutlineView.IsVisible());
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(FrameCommandsTest, WithoutASelectionLineCommandsSetTheDefaultKeptAtExit)
{
    open_sample();
    frame_command(kFrameCmdBold);
    // Two numberings meet here. The application keeps the command id, the control and the profile
    // keep the plain style: 32862 - 32857 (solid) = 5.
    EXPECT_EQ(app_->m_nLineStyleCmd, 32862);
    EXPECT_EQ(control_value(&IProjView::get_LineStyle), 5);
    EXPECT_EQ(frame_update(kFrameCmdToolBold).check(), 1);
    EXPECT_EQ(frame_update(kFrameCmdToolSolid).check(), 0);
    EXPECT_EQ(frame_update(kFrameCmdBold).check(), 1);

    // The toolbar's shape sets only the default.
    frame_command(kFrameCmdToolLUp);
    // The toolbar's id 40153 is stored as its twin 32853, which is shape 3 on the control.
    EXPECT_EQ(app_->m_nLineShapeCmd, 32853);
    EXPECT_EQ(control_value(&IProjView::get_LineShape), 3);

    // Modes beyond continuous input take the line commands away.
    frame_command(kFrameCmdComment);
    EXPECT_FALSE(frame_update(kFrameCmdSolid).enabled());
    EXPECT_FALSE(frame_update(kFrameCmdToolSolid).enabled());
    frame_command(kFrameCmdSelect);
    EXPECT_TRUE(frame_update(kFrameCmdSolid).enabled());

    // The program's end writes the settings to the profile.
    finish();
    EXPECT_EQ(stored_profile_int(u"System", u"LineStyle"), 5);
    EXPECT_EQ(stored_profile_int(u"System", u"LineShape"), 3);
}

TEST_F(FrameCommandsTest, WithSelectedActivitiesOnlyTheirShapeChanges)
{
    open_sample();
    const int shape_before = app_->m_nLineShapeCmd;
    view_->OnCmdMsg(kFrameCmdSelectAll, CommandCode::command, nullptr);
    SHORT acts = 0, nodes = 0, comments = 0;
    control()->GetSelectionCountEx(&acts, &nodes, &comments);
    // With no activity selected the shape command would set the default instead, and the checks
    // below would be about the other case.
    ASSERT_GT(acts, 0);

    frame_command(kFrameCmdArcUp);
    EXPECT_EQ(app_->m_nLineShapeCmd, shape_before);
    SHORT shape = -1, style = -1, width = 0;
    OLE_COLOR color = 0;
    LONG enable = 0;
    control()->GetSelectedNetAttr(&shape, &style, &width, &color, &enable);
    EXPECT_EQ(shape, 1);
    EXPECT_EQ(frame_update(kFrameCmdArcUp).check(), 1);
    // A refresh follows the change.
    EXPECT_TRUE(veltax::RefreshPending);
    platform::ui::pump_messages();
    EXPECT_FALSE(veltax::RefreshPending);
}

TEST_F(FrameCommandsTest, TheChosenLookIsStoredAndComesBackAtTheNextStart)
{
    start();
    frame_command(veltax::ID_VIEW_APPLOOK_OFF_2007_BLACK);
    EXPECT_EQ(platform::frame::current_look(), platform::frame::Look::black);
    EXPECT_EQ(stored_profile_int(veltax::CMainFrame::kWorkspaceSection, u"ApplicationLook"), 32797);
    EXPECT_EQ(frame_update(veltax::ID_VIEW_APPLOOK_OFF_2007_BLACK).radio(), true);
    EXPECT_EQ(frame_update(veltax::ID_VIEW_APPLOOK_OFF_2007_BLUE).radio(), false);

    // Another look is applied without the command, so black after the restart can only come from
    // the stored value.
    platform::frame::apply_look(platform::frame::Look::standard);
    finish();
    start();
    EXPECT_EQ(platform::frame::current_look(), platform::frame::Look::black);
    frame_command(veltax::ID_VIEW_APPLOOK_OFF_2007_BLUE);
}

TEST_F(FrameCommandsTest, HidingThePrintFormPaneEndsTheAreaZoom)
{
    open_sample();
    ASSERT_EQ(control()->put_AreaZoom(1), S_OK);
    // The area zoom's update shows the pane it draws into.
    EXPECT_EQ(frame_update(veltax::ID_VIEW_PRINTIMAGE).check(), 1);
    ASSERT_TRUE(frame_->m_wndFormView.IsVisible());
    frame_command(veltax::ID_VIEW_FORM);
    EXPECT_FALSE(frame_->m_wndFormView.IsVisible());
    // Preset to 1, so a getter that writes nothing fails the test.
    LONG on = 1;
    control()->get_AreaZoom(&on);
    EXPECT_EQ(on, 0);
    // And the switch shows it again.
    frame_command(veltax::ID_VIEW_FORM);
    EXPECT_TRUE(frame_->m_wndFormView.IsVisible());
    EXPECT_EQ(frame_update(veltax::ID_VIEW_FORM).check(), 1);
}

TEST_F(FrameCommandsTest, ClosingTheProjectAsksToSaveThenLeavesAnEmptyDocument)
{
    open_sample();
    EXPECT_TRUE(frame_update(veltax::ID_FILE_CLOSE_SINGLE).enabled());
    EXPECT_TRUE(frame_update(veltax::ID_VIEW_OUTLINE).enabled());
    auto* doc = view_->document();
    // The flag stands in for a real edit; it is what makes closing ask.
    doc->SetModifiedFlag(TRUE);

    // Cancelled at the save question: nothing changes.
    ui_->answers.push_back(IDCANCEL);
    frame_command(veltax::ID_FILE_CLOSE_SINGLE);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_NE(project(), nullptr);

    // Not saved: the project goes, the document is the empty one, unmodified.
    ui_->answers.push_back(IDNO);
    frame_command(veltax::ID_FILE_CLOSE_SINGLE);
    EXPECT_EQ(ui_->boxes.size(), 2u);
    // The document is asked from the view again; the pointer taken before the close is not used
    // any more.
    EXPECT_EQ(view_->document()->m_pPlanwork, nullptr);
    EXPECT_FALSE(view_->document()->IsModified());
    EXPECT_EQ(view_->document()->GetPathName(), u"");
    EXPECT_FALSE(frame_update(veltax::ID_FILE_CLOSE_SINGLE).enabled());
    EXPECT_FALSE(frame_update(veltax::ID_VIEW_OUTLINE).enabled());
}

}  // namespace
