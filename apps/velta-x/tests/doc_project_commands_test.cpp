// The document's whole-project commands against a project that records what it is asked: the
// property dialogs and their modes, the undo steps, the optimisation's result text, the critical
// path switch, pages, Happy Monday, layers, and the update rules.
#include <chronoruler/ids.h>
#include <chronoruler/iqtimescale.h>
#include <common/json_face.h>
#include <common/text_convert.h>
#include <platform/com/dispatch.h>
#include <platform/com/object.h>
#include <platform/com/runtime.h>
#include <platform/frame/command.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/service.h>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <schedra/not_implemented_faces.h>
#include <schedra/schedra.h>

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc_commands.h"
#include "doc_commands_fake.h"
#include "small_dialogs.h"
#include "velta_doc.h"
#include "velta_doc_env.h"

namespace {

using platform::ComPtr;
using namespace veltax_test;
using platform::frame::CommandCode;
using platform::frame::CommandUI;

// Sends command numbers through the document's OnCmdMsg and compares the exact order of calls that
// a recording project logs. SetUp replaces two process-wide hooks, the document environment and
// the frame source, and TearDown puts them back. The replacement frame writes into the project's
// own log, so a pane switch and a project call can be checked against each other in sequence. The
// system object is absent until a test calls use_system, which makes both situations testable on
// one document. Message boxes go to a recording service that also supplies the queued answers.
class DocProjectCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_env_ = veltax::doc_environment();
        settle_modal_loops();
        // The lambda reads system_ at each call instead of copying it, so a test can start without
        // the system object and add it later. It holds this, so it must not outlive the fixture.
        veltax::doc_environment().system = [this] { return system_.get(); };
        doc_.m_pPlanwork = project_;
        // The property pane's switches go to the project's log.
        frame_before_ = veltax::SetDocFrameSource(
            [log = &project_->calls](veltax::CMainFrame*) { return std::make_unique<DcFrame>(log); });
    }
    // The document lets its project go while the test's environment is still installed. Restoring
    // the environment afterwards removes the lambda that refers to this fixture, and the frame
    // source must go too, because it keeps a raw pointer to the project's log.
    void TearDown() override
    {
        veltax::SetDocFrameSource(std::move(frame_before_));
        doc_.m_pPlanwork.reset();
        veltax::doc_environment() = saved_env_;
    }
    // TRUE means the document took the command, even if it then did nothing; FALSE lets the
    // routing go on to other handlers.
    BOOL run(UINT id) { return doc_.OnCmdMsg(id, CommandCode::command, nullptr); }
    CommandUI update(UINT id)
    {
        CommandUI ui(id);
        doc_.OnCmdMsg(id, CommandCode::update, &ui);
        return ui;
    }
    // This creates a real system object, not a fake. A failed ASSERT here leaves only this helper,
    // and the calling test carries on with the failure recorded.
    void use_system()
    {
        ASSERT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem,
                                   system_.put_void()),
                  S_OK);
    }

    veltax::DocEnvironment saved_env_;
    veltax::DocFrameSource frame_before_;
    ComPtr<IVeltaSystem> system_;
    ComPtr<DcProject> project_ = DcProject::make();
    veltax::CVeltaXDoc doc_;
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    // Declared after ui_ because it is built from it; members are destroyed in reverse, so the
    // recording service is uninstalled before the fixture drops its own reference.
    platform::ui::ScopedUiService scoped_{ui_};
};

TEST_F(DocProjectCommands, ThePropertyDialogsOpenInTheirModes)
{
    const struct {
        UINT id;
        DcCalls calls;
    } cases[] = {
        {32960, {"ShowProperty 8", "NotifyChanged"}}, {32961, {"ShowProperty 8", "NotifyChanged"}},
        {32962, {"ShowProperty 4", "NotifyChanged"}}, {32963, {"ShowProperty 1", "NotifyChanged"}},
        {32892, {"ShowProperty 5", "NotifyChanged"}}, {32992, {"ShowProperty 3"}},
        {32994, {"ShowProperty 3"}},                  {57605, {"ShowProperty 7"}},
        {32993, {}},                                  {32975, {}},
        {33035, {}},
    };
    // The logs are compared whole, so a row without NotifyChanged also proves that its dialog
    // sends no notification, and an empty row that the command is taken without touching the
    // project.
    for (const auto& c : cases) {
        project_->calls.clear();
        EXPECT_TRUE(run(c.id)) << c.id;
        EXPECT_EQ(project_->calls, c.calls) << c.id;
    }
    // Without a project the same commands are taken and do nothing.
    doc_.m_pPlanwork.reset();
    project_->calls.clear();
    for (const auto& c : cases)
        EXPECT_TRUE(run(c.id)) << c.id;
    // The fixture's own reference keeps the project alive after the document has dropped it, so
    // the log can still be read.
    EXPECT_TRUE(project_->calls.empty());
}

TEST_F(DocProjectCommands, TheViewsDialogsAndTheLayerDisplayCommandsLetTheRoutingGoOnWhenTheyCannotAct)
{
    // No main window here: no active view.
    for (UINT id : {33059u, 33061u, 33062u, 33063u, 32890u, 32997u})
        EXPECT_FALSE(run(id)) << id;
    EXPECT_TRUE(project_->calls.empty());
    EXPECT_FALSE(update(33062).enabled());
}

TEST_F(DocProjectCommands, TheResultTextFollowsTheTimeScale)
{
    ASSERT_EQ(CoCreateInstance(CLSID_QTimeScale, nullptr, CLSCTX_INPROC_SERVER, IID_IQTimeScale,
                               project_->scale.put_void()),
              S_OK);
    project_->critical = 1;
    struct Case {
        SHORT unit, multiplier;
        std::u16string text;
    };
    // The same layer figures, 15 critical and 20 working, appear in every row; the float is their
    // difference, 5. The multiplier scales all three, so 6 gives 90, 120 and 30, and the unit
    // picks the word in brackets: 0 days, 1 hours, 2 minutes.
    for (const Case& c : {Case{0, 1, u"クリティカル(15) 実働(20) フロート(5) [日間]"},
                          Case{1, 6, u"クリティカル(90) 実働(120) フロート(30) [時間]"},
                          Case{2, 1, u"クリティカル(15) 実働(20) フロート(5) [分間]"}}) {
        project_->scale->put_TimeUnit(c.unit);
        project_->scale->put_TimeScale(c.multiplier);
        EXPECT_EQ(veltax::CriticalPathText(project_.get(), u"plan"), c.text) << c.unit;
    }

    project_->layer->term_result = E_FAIL;
    EXPECT_EQ(veltax::CriticalPathText(project_.get(), u"plan"), u"クリティカルパス検出に失敗しました<plan>");
    // The calculation is still set to fail, yet the missing start node is what gets reported, so
    // that check comes before the calculation.
    project_->layer->start.reset();
    EXPECT_EQ(veltax::CriticalPathText(project_.get(), u"plan"), u"開始結合点を設定してください");
    // With the switch off the text is empty even though the start node is still missing: the
    // switch is looked at before anything else.
    project_->critical = 0;
    EXPECT_EQ(veltax::CriticalPathText(project_.get(), u"plan"), u"");
}

TEST_F(DocProjectCommands, OptimisingIsOneUndoStepThatMarksTheDocumentModified)
{
    for (const auto& [id, mode] : {std::pair{32927u, 0}, std::pair{32928u, 1}}) {
        project_->calls.clear();
        // Cleared on each pass, so that each of the two modes has to set the flag by itself. The
        // log shows the step's shape: opened, optimised, closed, committed.
        doc_.SetModifiedFlag(FALSE);
        EXPECT_TRUE(run(id));
        EXPECT_EQ(project_->calls, (DcCalls{"+", "OnEditOptimize " + std::to_string(mode), "-", "commit"}));
        EXPECT_TRUE(doc_.IsModified());
    }
    EXPECT_TRUE(update(32927).enabled());
    // The update rule governs only what is offered: this command has just run in the loop above,
    // although it is disabled in the same state.
    EXPECT_FALSE(update(32928).enabled());
}

TEST_F(DocProjectCommands, TheCriticalPathSwitchAsksOnlyWhenTurnedOnAndAlwaysOptimises)
{
    const struct {
        LONG before;
        int answer;
        DcCalls calls;
        size_t questions;
    } cases[] = {
        {0, IDYES, {"+", "IsCritical 1", "IsOptimizeCritical 1", "OnEditOptimize 0", "-", "commit"}, 1},
        {0, IDNO, {"+", "IsCritical 1", "IsOptimizeCritical 0", "OnEditOptimize 0", "-", "commit"}, 1},
        {1, IDYES, {"+", "IsCritical 0", "OnEditOptimize 0", "-", "commit"}, 0},
    };
    for (const auto& c : cases) {
        project_->calls.clear();
        ui_->boxes.clear();
        project_->critical = c.before;
        // An answer is queued even for the row that should ask nothing. It is cleared after the
        // run, since a leftover would answer the next row's question.
        ui_->answers.push_back(c.answer);
        run(32964);
        ui_->answers.clear();
        EXPECT_EQ(project_->calls, c.calls) << c.before << " " << c.answer;
        // The fatal check protects the index below it: a missing question stops the test instead
        // of reading an empty list.
        ASSERT_EQ(ui_->boxes.size(), c.questions);
        if (c.questions) { EXPECT_EQ(ui_->boxes[0].text, u"最初に最短工程を計算しますか？"); }
    }
}

TEST_F(DocProjectCommands, PagesMoveInsideTheSheetAndTellTheViewsOnlyWhenTheyMove)
{
    const struct {
        UINT id;
        SHORT page;
        DcCalls calls;
    } cases[] = {
        {32972, 1, {"CurrentPage 2", "RequestNotify -1"}},
        {32972, 3, {}},
        {32973, 3, {"CurrentPage 2", "RequestNotify -1"}},
        {32973, 1, {}},
    };
    for (const auto& c : cases) {
        project_->calls.clear();
        project_->page = c.page;
        run(c.id);
        EXPECT_EQ(project_->calls, c.calls) << c.id << " " << c.page;
        // Offering and acting must agree: the command is enabled in the rows where it moved the
        // page, and disabled on page 3 going forward and page 1 going back.
        EXPECT_EQ(update(c.id).enabled(), !c.calls.empty()) << c.id << " " << c.page;
    }
}

TEST_F(DocProjectCommands, TheDefaultFontsNeedTheSystemObjectAndAreOneUndoStep)
{
    EXPECT_FALSE(update(32879).enabled());
    run(32879);
    run(32877);
    // Without the system object both font commands leave no trace, not even an opened and closed
    // undo step.
    EXPECT_TRUE(project_->calls.empty());
    use_system();
    EXPECT_TRUE(update(32879).enabled());
    run(32879);
    run(32877);
    EXPECT_EQ(project_->calls,
              (DcCalls{"+", "SetSystemDefaultFont", "-", "commit", "+", "SetFileDefaultFont", "-", "commit"}));
}

TEST_F(DocProjectCommands, HappyMondaySaysWhatHappened)
{
    const struct {
        LONG happy;
        HRESULT result;
        const char* call;
        std::u16string message;
    } cases[] = {
        {0, S_OK, "ApplyHappyMonday", u"ハッピーマンデーが休日に追加されました"},
        {0, E_FAIL, "ApplyHappyMonday", u"ハッピーマンデーの適用に失敗しました"},
        {1, S_OK, "RemoveHappyMonday", u"ハッピーマンデーが休日から削除されました"},
        {1, E_FAIL, "RemoveHappyMonday", u"ハッピーマンデーの除去に失敗しました"},
    };
    for (const auto& c : cases) {
        project_->calls.clear();
        ui_->boxes.clear();
        project_->happy = c.happy;
        project_->happy_result = c.result;
        // The project's flag chooses between adding and removing, and the result of that call
        // chooses the message. The four rows cover each combination.
        run(33058);
        EXPECT_EQ(project_->calls, DcCalls{c.call});
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, c.message);
        // The low four bits of a message box type hold its button set, so the mask leaves the icon
        // out of the comparison.
        EXPECT_EQ(ui_->boxes[0].type & 0xF, static_cast<UINT>(MB_OK));
        EXPECT_EQ(update(33058).check(), c.happy);
    }
}

TEST_F(DocProjectCommands, NewLayersTakeTheSystemsStylesOrTheDefaults)
{
    // Without the system object: the defaults, the slanted display.
    EXPECT_TRUE(run(33017));
    // The four numbers are display mode, text mode, text format and slant, as the second half
    // shows: 1, 3, 4 and 0 set on the system object come back in that order.
    EXPECT_EQ(project_->calls, (DcCalls{"AddLayer 0 2 7 1", "NotifyChanged", "pane 2 -1"}));

    use_system();
    system_->put_DisplayMode(1);
    system_->put_IsSlant(0);
    system_->put_TextMode(3);
    system_->put_TextFormat(4);
    // This value has no place in the AddLayer entry, which carries only the other four settings.
    system_->put_HolidayStyle(0);
    project_->calls.clear();
    EXPECT_TRUE(run(33020));
    EXPECT_EQ(project_->calls, (DcCalls{"AddLayer 1 3 4 0", "put_CurrentLayer", "NotifyChanged", "pane 2 -1"}));
}

TEST_F(DocProjectCommands, LayerCopyDeleteAndAlignAnswerFalseWhenTheyCannotAct)
{
    EXPECT_TRUE(run(33019));
    // The copy is given its document before it is inserted, and the views are notified only once
    // it is in the project.
    EXPECT_EQ(project_->calls, (DcCalls{"Clone", "put_Document", "InsertLayer", "NotifyChanged", "pane 2 -1"}));

    project_->calls.clear();
    EXPECT_TRUE(run(33018));
    EXPECT_TRUE(run(32940));
    EXPECT_EQ(project_->calls, (DcCalls{"DeleteLayer 1", "pane 2 -1", "SetLayersProperty 1", "pane 2 -1"}));

    // A refusal is the project's to report; the pane has switched all the same.
    project_->delete_result = S_FALSE;
    project_->align_result = E_FAIL;
    project_->calls.clear();
    EXPECT_FALSE(run(33018));
    EXPECT_FALSE(run(32940));
    // The log is the same as for the successful calls; only the return value tells a refusal
    // apart.
    EXPECT_EQ(project_->calls, (DcCalls{"DeleteLayer 1", "pane 2 -1", "SetLayersProperty 1", "pane 2 -1"}));

    // The layer's properties: the pane switches before the dialog opens.
    project_->calls.clear();
    EXPECT_TRUE(run(33038));
    EXPECT_EQ(project_->calls, (DcCalls{"pane 2 -1", "ShowProperty 12"}));

    project_->has_layer = false;
    project_->calls.clear();
    for (UINT id : {33019u, 33018u, 32940u})
        EXPECT_FALSE(run(id)) << id;
    // Without a current layer the commands stop before the pane switch as well, unlike a refusal
    // by the project, which comes after it.
    EXPECT_TRUE(project_->calls.empty());
}

TEST_F(DocProjectCommands, TheUpdateRulesFollowTheProjectsState)
{
    struct Case {
        const char* what;
        std::function<void(DcProject&)> setup;
        UINT id;
        bool enabled;
    };
    // Each row changes a fresh project in one respect or not at all. Deleting and aligning need a
    // second layer. View mode 1 locks the editing commands, while mode 2 still allows the critical
    // path switch, which in turn needs a start node.
    const Case cases[] = {
        {"two layers", [](DcProject& p) { p.layers->count = 2; }, 33018, true},
        {"one layer", [](DcProject&) {}, 33018, false},
        {"one layer", [](DcProject&) {}, 32940, false},
        {"locked", [](DcProject& p) { p.layers->count = 2, p.view_mode = 1; }, 32940, false},
        {"locked", [](DcProject& p) { p.view_mode = 1; }, 33017, false},
        {"locked", [](DcProject& p) { p.view_mode = 1; }, 32963, false},
        {"unlocked", [](DcProject&) {}, 33038, true},
        {"critical in mode 2", [](DcProject& p) { p.view_mode = 2; }, 32964, true},
        {"critical in mode 1", [](DcProject& p) { p.view_mode = 1; }, 32964, false},
        {"critical without start", [](DcProject& p) { p.layer->start.reset(); }, 32964, false},
        {"project", [](DcProject&) {}, 57605, true},
        {"project", [](DcProject&) {}, 32878, true},
    };
    for (const Case& c : cases) {
        // A new project for each row keeps one row's state out of the next. The shared project_ is
        // put back into the document after the loop.
        auto fresh = DcProject::make();
        c.setup(*fresh);
        doc_.m_pPlanwork = fresh;
        EXPECT_EQ(update(c.id).enabled(), c.enabled) << c.what << " " << c.id;
    }

    project_->critical = 1;
    project_->holiday = 1;
    doc_.m_pPlanwork = project_;
    EXPECT_EQ(update(32964).check(), 1);
    EXPECT_EQ(update(32878).check(), 1);
    run(32878);
    // The holiday command flips the project's flag, here from 1 to 0.
    EXPECT_EQ(project_->holiday, 0);

    doc_.m_pPlanwork.reset();
    for (UINT id : {32878u, 57605u, 33017u, 32964u, 32927u, 33058u})
        EXPECT_FALSE(update(id).enabled()) << id;
}

TEST_F(DocProjectCommands, TheScreenFontDialogShowsTheFontsAndItsOkIsOneFullyCommittedStep)
{
    FONTDESC desc{40, const_cast<LPOLESTR>(u"Arial"), {}, 400, 0, FALSE, FALSE, FALSE};
    // An OLE CY counts in units of 1/10000, so 105000 is the 10.5 points that the dialog has to
    // show.
    desc.cySize.int64 = 105000;
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, project_->activity_font.put_void()), S_OK);
    project_->screen_font = 12;
    for (const int button : {IDCANCEL, IDOK}) {
        project_->calls.clear();
        std::u16string activity, item;
        // The handler must be registered before the command runs: the dialog is modal, and run
        // returns only after the handler has clicked a button.
        platform::testing::when_shown([&](QDialog* d) {
            auto text_of = [d](int id) {
                // The controls carry their numeric id as the Qt object name. A control that is not
                // found reports a marker text, because the empty text expected for the item font
                // would otherwise hide its absence.
                auto* w = d->findChild<QWidget*>(QString::number(id));
                return w ? platform::ui::window_text(platform::ui::window_from_widget(w)) : u"<missing>";
            };
            activity = text_of(veltax::CDispFontDlg::kActivityFontText);

            item = text_of(veltax::CDispFontDlg::kItemFontText);
            d->findChild<QPushButton*>(QString::number(button))->click();
        });
        run(32900);
        EXPECT_EQ(activity, u"Arial 10.5ポイント");
        EXPECT_EQ(item, u"") << "a font the project cannot give shows nothing";
        // The OK step ends with a full commit where the other undo steps here end with a plain
        // one, and the notification goes out before the step is closed. Cancel must not even open
        // a step.
        if (button == IDOK)
            EXPECT_EQ(project_->calls, (DcCalls{"+", "ScreenFontSize 12", "NotifyChanged", "-", "full"}));
        else
            EXPECT_TRUE(project_->calls.empty());
    }
}

TEST_F(DocProjectCommands, TheProjectsDefaultsReachTheSystemObjectOnlyWhenBothHaveTheirJsonFace)
{
    use_system();
    // A value set beforehand makes an unwanted copy visible: it has to be still 2 after the first
    // call and becomes 5 only when the project has defaults of its own.
    system_->put_TextFormat(2);
    veltax::CopyDefaultsToSystem(project_.get());  // the project has no defaults of its own
    SHORT format = 0;
    system_->get_TextFormat(&format);
    EXPECT_EQ(format, 2);

    ComPtr<IVeltaSystem> own;
    ASSERT_EQ(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem, own.put_void()),
              S_OK);
    own->put_TextFormat(5);
    project_->own_defaults = own;
    veltax::CopyDefaultsToSystem(project_.get());
    system_->get_TextFormat(&format);
    EXPECT_EQ(format, 5);
}

TEST_F(DocProjectCommands, TheProgressLinePropertiesShowAHiddenLineOnlyWhenTheUserAgrees)
{
    // A layer without the progress line face: nothing.
    run(33036);
    EXPECT_TRUE(project_->calls.empty());

    project_->layer->line = DcThunder::make();
    // The line writes into the project's log, so the test can prove that it is made visible and
    // announced before its property dialog opens.
    project_->layer->line->log = &project_->calls;
    const struct {
        LONG shown;
        int answer;
        DcCalls calls;
        size_t questions;
    } cases[] = {
        {0, IDNO, {}, 1},
        {0, IDYES, {"IsActualLine 1", "RequestNotify 0", "LineProperty"}, 1},
        {1, IDYES, {"LineProperty"}, 0},
    };
    for (const auto& c : cases) {
        project_->calls.clear();
        ui_->boxes.clear();
        project_->layer->actual_line = c.shown;
        // Assigning replaces whatever the previous row left unused, so the row that asks nothing
        // cannot pass its answer on.
        ui_->answers = {c.answer};
        run(33036);
        EXPECT_EQ(project_->calls, c.calls) << c.shown << " " << c.answer;
        ASSERT_EQ(ui_->boxes.size(), c.questions);
        if (c.questions) { EXPECT_EQ(ui_->boxes[0].text, u"進捗線を表示しますか"); }
    }
}

TEST_F(DocProjectCommands, ThePageDialogOffersOnlyOkAndCancelAndEitherAnswerChangesNothing)
{
    EXPECT_TRUE(update(32974).enabled());
    for (const int button : {IDOK, IDCANCEL}) {
        project_->calls.clear();
        QString caption;
        QStringList buttons;
        // Caption and buttons are collected while the dialog is open and checked after it has
        // closed, since the QDialog pointer is meant for use only inside the handler.
        platform::testing::when_shown([&](QDialog* d) {
            caption = d->windowTitle();
            for (auto* b : d->findChildren<QPushButton*>())
                buttons << b->text();
            d->findChild<QPushButton*>(QString::number(button))->click();
        });
        EXPECT_TRUE(run(32974));
        EXPECT_EQ(caption, QString("ダイアログ"));
        // The order of the child buttons is not part of the test, so sorting lets the comparison
        // check only which buttons exist.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"OK", "キャンセル"}));
        EXPECT_TRUE(project_->calls.empty()) << button;
    }
    doc_.m_pPlanwork.reset();
    EXPECT_FALSE(update(32974).enabled());
}

}  // namespace
