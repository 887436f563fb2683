// The commands of the item area and the calendar header: item rows added by runs, copied,
// deleted and printed under the row limit, calendar rows of the display units, the working
// state of a column, and the property frames that put the document back when cancelled.
#include <platform/registry/registry.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/menu.h>
#include <platform/ui/window.h>

#include <QAbstractButton>
#include <QDialog>

#include <chronoruler/iqtimescale.h>
#include <penline/ids.h>
#include <presetta/ids.h>
#include <schedra/ids.h>
#include <stockpage/stockpage.h>

#include "arrowpane_strings.h"
#include "commands_fakes.h"
#include "dialogs_view.h"
#include "view_edits.h"

namespace arrowpane_test {
namespace {

using Steps = std::vector<std::string>;
// Every command's undo traffic lands in the shared steps log, and most tests compare that log
// whole. This is what one kept edit leaves; an edit that never opens a step is checked against an
// empty Steps{} instead.
const Steps kCompleted{"+", "-", "commit"};
// The step was opened and then taken back, so the command got as far as starting an edit before it
// was refused or cancelled.
const Steps kRevoked{"+", "revoke", "commit"};

// Tests send real WM_COMMAND messages to the view and read three logs: steps for undo,
// plan_->calls for the document's row work and ui_->boxes for messages. The logs keep growing
// until cleared, so a test with several commands clears them in between or expects the sum.
class CommandsTest : public ViewFixture {
protected:
    // A view on a sheet with `rows` item rows (and `sheet_rows` as the sheet's row count), whose
    // document face is the recording plan.
    arrowpane::CProjView* rows_view(std::size_t rows, LONG sheet_rows = 0)
    {
        // A sheet_rows of 0 means the count follows rows. A test near the row limit can thus claim
        // 15998 rows while only 6 item rows really exist.
        arrowpane::SheetFigures f = network_sheet(40, sheet_rows ? sheet_rows : static_cast<LONG>(rows));
        view_ = view_on_sheet(f, std::vector<SHORT>(rows, 1));
        plan_ = ItemRowPlan::make();
        attachable(doc_.get()).plan = ComPtr<IUnknown>(static_cast<IPlanwork*>(plan_.get()));
        // Building the view may log steps of its own; clearing last lets each test start from an
        // empty log.
        steps.clear();
        // The raw pointer is good only while view_ holds this view, and the next rows_view call
        // replaces it.
        return impl(view_.get());
    }
    // The order given is kept, not sorted, so a test can hand the view a selection such as {1, 0,
    // 7} and see how it copes.
    void select_rows(arrowpane::CProjView* v, std::initializer_list<int> rows)
    {
        v->selected_rows().clear();
        // The selection takes the objects that stand in the sheet at this moment. A test that
        // swaps its own rows into sheet_->items has to do so before selecting.
        for (int r : rows)
            v->selected_rows().push_back(sheet_->items[static_cast<std::size_t>(r)].get());
    }
    void command(arrowpane::CProjView* v, UINT id)
    {
        // SendMessage returns only after the view has handled the command, so results can be
        // checked on the next line.
        SendMessage(v->control_window(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }
    std::vector<std::u16string> box_texts() const
    {
        std::vector<std::u16string> texts;
        for (const auto& b : ui_->boxes)
            texts.push_back(b.text);
        return texts;
    }
    void TearDown() override
    {
        // The view lets go of its document before the base fixture takes the rest down. Some tests
        // have already detached by then, so Detach must accept a second call; view_ is null when a
        // test never made a view.
        if (view_) view_->Detach();
        ViewFixture::TearDown();
    }

    ComPtr<IProjView> view_;
    // Set only by rows_view. Tests that build their view with view_on_sheet directly leave it null
    // and must not read its calls.
    ComPtr<ItemRowPlan> plan_;
};

TEST_F(CommandsTest, SelectedRowsGetNewRowsByRunsFromTheBottomUp)
{
    arrowpane::CProjView* v = rows_view(8);
    select_rows(v, {2, 3, 5});
    command(v, 32791);
    // Rows 2 and 3 form one run and row 5 another. Each entry gives the run's last row, its first
    // row and 0 for new rows or 1 for copies. Going from the bottom, the rows added at 5 leave
    // indexes 2 and 3 as they were; the other way round, 5 would already have moved.
    EXPECT_EQ(plan_->calls, (Steps{"multi 5 5 0", "multi 3 2 0", "changed"}));
    EXPECT_EQ(steps, kCompleted);
    // Copies go the same way; a run that reaches the first row ends at index 0.
    plan_->calls.clear();
    // Given out of order on purpose: 1 and 0 must still be joined into the run 1 to 0.
    select_rows(v, {1, 0, 7});
    command(v, 32792);
    EXPECT_EQ(plan_->calls, (Steps{"multi 7 7 1", "multi 1 0 1", "changed"}));
}

TEST_F(CommandsTest, TheRowLimitRefusesASelectionThatWouldPassIt)
{
    struct Case {
        std::initializer_list<int> selected;
        bool inserted;
    };
    // The sheet claims 15998 rows. Three more would make 16001 and are refused whole, while two
    // make exactly 16000 and go in, so the limit itself is still allowed.
    const Case cases[] = {{{1, 2, 4}, false}, {{1, 2}, true}};
    for (const Case& c : cases) {
        // Each case gets a new view and plan, which also empties calls and steps. The boxes belong
        // to the fixture and have to be cleared by hand.
        arrowpane::CProjView* v = rows_view(6, 15998);
        ui_->boxes.clear();
        select_rows(v, c.selected);
        command(v, 32791);
        if (c.inserted) {
            EXPECT_EQ(plan_->calls, (Steps{"multi 2 1 0", "changed"}));
            EXPECT_TRUE(ui_->boxes.empty());
            EXPECT_EQ(steps, kCompleted);
        } else {
            EXPECT_TRUE(plan_->calls.empty()) << "nothing is inserted";
            ASSERT_EQ(ui_->boxes.size(), 1u);
            EXPECT_EQ(ui_->boxes[0].text, arrowpane::strings::kRowLimit);
            EXPECT_EQ(ui_->boxes[0].caption, u"Velta-X");
            EXPECT_EQ(ui_->boxes[0].type, static_cast<UINT>(MB_OK));
            // The limit is checked after the step was opened, so the refusal shows as a revoked
            // step and not as an empty log.
            EXPECT_EQ(steps, kRevoked);
        }
        // The next turn overwrites view_, and TearDown detaches only the last one.
        view_->Detach();
    }
}

TEST_F(CommandsTest, WithoutSelectedRowsTheRowGoesAfterTheCurrentOneOrTheUserHearsNoneWasMade)
{
    arrowpane::CProjView* v = rows_view(3);
    command(v, 32791);
    command(v, 32792);
    // With nothing selected the plan gets the single-row calls, insert and duplicate, in place of
    // the multi call used for runs.
    EXPECT_EQ(plan_->calls, (Steps{"insert", "changed", "duplicate", "changed"}));
    EXPECT_EQ(steps, (Steps{"+", "-", "commit", "+", "-", "commit"}));
    EXPECT_TRUE(ui_->boxes.empty());
    plan_->calls.clear();
    steps.clear();
    // The plan still logs the insert it refuses, which is why one call is expected below while the
    // step is revoked.
    plan_->refuse_inserts = true;
    command(v, 32791);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{arrowpane::strings::kNoItemMade});
    EXPECT_EQ(steps, kRevoked);
    EXPECT_EQ(plan_->calls, Steps{"insert"}) << "no change notice for nothing";
}

TEST_F(CommandsTest, SeveralRowsAreCheckedAgainstTheLimitBeforeAnyIsInserted)
{
    // The dialog's result and the count it hands back are set apart, so a cancelled dialog can
    // still carry a valid count of 5 that must be ignored.
    struct Case {
        const char* what;
        INT_PTR answer;
        LONG count;
        const char16_t* message;  // null: none
        std::size_t inserts;
    };
    // The view below has 15990 rows: 11 more would make 16001 and are refused, 10 more reach 16000
    // and are inserted.
    const Case cases[] = {
        {"cancelled", IDCANCEL, 5, nullptr, 0},
        {"no rows", IDOK, 0, arrowpane::strings::kRowCountOutOfRange, 0},
        {"fewer than none", IDOK, -2, arrowpane::strings::kRowCountOutOfRange, 0},
        {"one too many", IDOK, 11, arrowpane::strings::kRowsWouldExceed, 0},
        {"up to the limit", IDOK, 10, nullptr, 10},
    };
    arrowpane::CProjView* v = rows_view(15990);
    for (const Case& c : cases) {
        plan_->calls.clear();
        ui_->boxes.clear();
        steps.clear();
        // Takes the place of the modal dialog. The count travels back through the reference and
        // the return value plays the button pressed.
        v->command_state.multi_row_dialog = [&](HWND, LONG& count) {
            count = c.count;
            return c.answer;
        };
        // One selected row does not decide how many are added: the last case inserts 10 with the
        // same selection. It is selected again on each turn because a successful insert empties
        // the selection.
        select_rows(v, {1});
        command(v, 32788);
        if (c.message) {
            ASSERT_EQ(ui_->boxes.size(), 1u) << c.what;
            EXPECT_EQ(ui_->boxes[0].text, c.message) << c.what;
            EXPECT_EQ(ui_->boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR)) << c.what;
        } else {
            EXPECT_TRUE(ui_->boxes.empty()) << c.what;
        }
        // Only the inserts are counted, so change notices in the same log do not disturb the
        // number.
        const auto inserts = static_cast<std::size_t>(std::count(plan_->calls.begin(), plan_->calls.end(), "insert"));
        EXPECT_EQ(inserts, c.inserts) << c.what;
        // Refused and cancelled cases leave no step at all, since the count is checked before one
        // is opened. The command for selected rows differs: its refusal at the limit leaves a
        // revoked step.
        EXPECT_EQ(steps, c.inserts ? kCompleted : Steps{}) << c.what;
        if (c.inserts) {
            EXPECT_TRUE(v->selected_rows().empty()) << "the selected rows are let go";
        }
    }
}

TEST_F(CommandsTest, DeletingRefusesEveryRowAndRowsWithDataAndAsksAboutChildren)
{
    arrowpane::CProjView* v = rows_view(4);
    // Rows that know their children stand in the sheet.
    std::vector<ComPtr<ItemRowStub>> rows;
    // The reference replaces each sheet entry in place, while rows keeps the typed pointers
    // through which the test later sets the number of children.
    for (auto& item : sheet_->items) {
        rows.push_back(ItemRowStub::make());
        item = ComPtr<IUnknown>(static_cast<IRostel*>(rows.back().get()));
    }
    // All four rows of the sheet are selected, and a sheet may not lose its last row this way.
    select_rows(v, {0, 1, 2, 3});
    command(v, 32793);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{arrowpane::strings::kCannotDeleteAll});
    EXPECT_TRUE(plan_->calls.empty()) << "refused before any other check";

    ui_->boxes.clear();
    // Rows with data are known by object, not by index. Row 2 alone has data, yet row 1 must stay
    // as well: one such row refuses the whole selection.
    plan_->rows_with_data = {sheet_->items[2].get()};
    select_rows(v, {1, 2});
    command(v, 32793);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{arrowpane::strings::kDataExists});
    EXPECT_EQ(std::count(plan_->calls.begin(), plan_->calls.end(), "delete"), 0);

    // A row with children asks; No keeps everything, Yes deletes both rows in one step.
    plan_->rows_with_data.clear();
    // Row 1 is part of the selection below, so its two children bring up the question. The data
    // mark is cleared first, or that refusal would come before it.
    rows[1]->children = 2;
    for (int answer : {IDNO, IDYES}) {
        ui_->boxes.clear();
        plan_->calls.clear();
        steps.clear();
        ui_->answers = {answer};
        select_rows(v, {1, 2});
        command(v, 32793);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, arrowpane::strings::kChildrenExist);
        EXPECT_EQ(ui_->boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        const auto deletes = std::count(plan_->calls.begin(), plan_->calls.end(), "delete");
        EXPECT_EQ(deletes, answer == IDYES ? 2 : 0);
        // The question comes before the step is opened, so No leaves an empty log. Yes puts both
        // deletions into a single step.
        EXPECT_EQ(steps, answer == IDYES ? kCompleted : Steps{});
    }
    EXPECT_TRUE(v->selected_rows().empty());
}

TEST_F(CommandsTest, PrintingFlipsTheSelectedRowsAndTheAreaSwitchTellsTheDocument)
{
    arrowpane::CProjView* v = rows_view(4);
    auto sheet = PrintFlagSheet::make();
    // The new sheet shares the item objects of the old one, so a selected object is found at the
    // same index as its entry in printed.
    sheet->rows = sheet_->items;
    sheet->printed = {1, 0, 1, 0};
    attachable(doc_.get()).sheet = ComPtr<IUnknown>(static_cast<IQSheetDC*>(sheet.get()));
    // The view was attached while the old sheet was in place; attaching again makes it take up the
    // replacement. The logs are cleared afterwards to drop what attaching recorded.
    view_->Detach();
    ASSERT_EQ(view_->Attach(&attachable(doc_.get())), S_OK);
    steps.clear();
    plan_->calls.clear();
    v->selected_rows() = {sheet->rows[1].get(), sheet->rows[2].get()};
    command(v, 32773);
    // Each selected row flips by itself: row 1 goes from 0 to 1 and row 2 from 1 to 0, while rows
    // 0 and 3 keep their flags. The two are not set to a common value.
    EXPECT_EQ(sheet->printed, (std::vector<LONG>{1, 1, 0, 0}));
    EXPECT_EQ(steps, kCompleted);
    // Nothing to flip (no selected row, no current row): no entry is left.
    v->selected_rows().clear();
    steps.clear();
    command(v, 32773);
    EXPECT_EQ(steps, kRevoked);
    // The calls were not cleared between the two commands, so the single entry belongs to the
    // first one and the second sent no change notice.
    EXPECT_EQ(plan_->calls, Steps{"changed"});

    // The item area switch is no undo step.
    plan_->calls.clear();
    steps.clear();
    command(v, 32790);
    // Starting at -1 keeps a call that writes nothing from passing for the expected 0.
    LONG expanded = -1;
    view_->get_IsItemExpand(&expanded);
    EXPECT_EQ(expanded, 0);
    EXPECT_EQ(plan_->calls, (Steps{"expand 0", "changed"}));
    EXPECT_TRUE(steps.empty());
}

TEST_F(CommandsTest, TheColumnWidthIsOneStepKeptOnlyWhenTheDialogTookIt)
{
    arrowpane::CProjView* v = rows_view(2);
    for (INT_PTR answer : {IDCANCEL, IDOK}) {
        v->command_state.column_width_dialog = [&](arrowpane::CProjView&, LONG) { return answer; };
        steps.clear();
        command(v, 32770);
        EXPECT_EQ(steps, answer == IDOK ? kCompleted : kRevoked);
    }
}

TEST_F(CommandsTest, WithoutAStandInTheViewsOwnDialogAsksForTheNumberOfRows)
{
    arrowpane::CProjView* v = rows_view(4);
    // The handler must be registered before the command is sent: the dialog is modal, and
    // SendMessage does not return until it has closed. Controls are found by their numeric
    // identifier written as the object name.
    platform::testing::when_shown([&](QDialog* d) {
        auto* edit = d->findChild<QWidget*>(QString::number(arrowpane::CMultiRecSet::kCount));
        ASSERT_TRUE(edit);
        platform::ui::set_window_text(platform::ui::window_from_widget(edit), u"3");
        if (auto* ok = d->findChild<QAbstractButton*>(QString::number(IDOK))) ok->click();
    });
    command(v, 32788);
    EXPECT_EQ(std::count(plan_->calls.begin(), plan_->calls.end(), "insert"), 3);
    EXPECT_EQ(steps, kCompleted);
}

TEST_F(CommandsTest, DisplayUnitsLoadTheirCalendarRowsFromTheRegistry)
{
    arrowpane::CProjView* v = rows_view(2);
    const std::u16string root = arrowpane::strings::kRegistryRoot;
    // Opening for reading never creates the key, so asking does not change the answer.
    const auto key_exists = [&](const char16_t* name) {
        HKEY key = nullptr;
        const std::u16string path = root + u"\\" + name;
        const bool found = RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (key) RegCloseKey(key);
        return found;
    };
    // Both keys are removed first, so one found later can only have come from the command under
    // test.
    RegDeleteKey(HKEY_CURRENT_USER, (root + u"\\QCalSet60").c_str());
    RegDeleteKey(HKEY_CURRENT_USER, (root + u"\\QCalSet70").c_str());
    command(v, 33160);
    EXPECT_TRUE(key_exists(u"QCalSet60")) << "時 reads its own key";
    EXPECT_FALSE(key_exists(u"QCalSet70"));
    command(v, 33170);
    EXPECT_TRUE(key_exists(u"QCalSet70")) << "分 reads its own key";
    // Removed again so that the test leaves neither key behind in the user's registry.
    RegDeleteKey(HKEY_CURRENT_USER, (root + u"\\QCalSet60").c_str());
    RegDeleteKey(HKEY_CURRENT_USER, (root + u"\\QCalSet70").c_str());
    EXPECT_EQ(steps, (Steps{"+", "-", "commit", "+", "-", "commit"}));
    EXPECT_EQ(plan_->calls, (Steps{"notify 2", "notify 2"}));
    // Identifiers outside the seven units are not the view's.
    steps.clear();
    // Called directly rather than through a message, because the returned false is what matters:
    // the identifier is turned down before any step is opened.
    EXPECT_FALSE(arrowpane::RunCommandEdit(*v, arrowpane::ViewEdit::DisplayUnit, {{0, 0}, 0, nullptr, {}, 33105}));
    EXPECT_FALSE(arrowpane::RunCommandEdit(*v, arrowpane::ViewEdit::DisplayUnit, {{0, 0}, 0, nullptr, {}, 33180}));
    EXPECT_TRUE(steps.empty());
}

TEST_F(CommandsTest, WorkDayFlipsTheMarkedDayOrMakesTheMarkedWorkingDayAHoliday)
{
    view_ = view_on_sheet(network_sheet(40, 4), std::vector<SHORT>(4, 1));
    arrowpane::CProjView* v = impl(view_.get());
    // Another face of the same document, so it reads the holidays the command has just changed.
    auto scale = ComPtr<IUnknown>(doc_.get()).query<IQTimeScale>();
    ASSERT_TRUE(scale);
    const auto holiday = [&](LONG id) {
        LONG h = -1;
        scale->get_IsHoliday(id, &h);
        return h != 0;
    };
    // Holidays shown: every day has its column, and the day flips either way.
    doc_->put_IsShowHoliday(1);
    // While every day has a column, column 3 is also the day with identifier 3, so the test can
    // ask for holiday(3) directly.
    v->set_marked_column(3);
    const bool before = holiday(3);
    steps.clear();
    command(v, 32835);
    EXPECT_EQ(holiday(3), !before);
    // The second flip proves the way back and also restores the calendar for the hidden case
    // below.
    command(v, 32835);
    EXPECT_EQ(holiday(3), before);
    EXPECT_EQ(steps, (Steps{"+", "-", "commit", "+", "-", "commit"}));
    // Holidays hidden: the column counts working days; its day becomes a holiday.
    doc_->put_IsShowHoliday(0);
    DATE day = 0;
    LONG id = -1;
    // With holidays hidden, column 3 need not be day 3. The test goes from column to date and from
    // date to identifier to learn which day the command should change.
    ASSERT_EQ(scale->GetTime(3, 0, &day), S_OK);
    ASSERT_EQ(scale->GetID(day, 1, &id), S_OK);
    // Only a working day can have a column in this state, and a day that was already a holiday
    // would make the check after the command prove nothing.
    ASSERT_FALSE(holiday(id));
    command(v, 32835);
    EXPECT_TRUE(holiday(id));
}

// The alias lists of each kind of frame, as the stock frame reads them.
const char16_t* const kCalendarColors =
    u"[{\"alias\":\"日付等\",\"key\":\"CalFontColor\"},{\"alias\":\"日付線１\",\"key\":\"DateLine1_Color\"},"
    u"{\"alias\":\"日付線２\",\"key\":\"DateLine2_Color\"},{\"alias\":\"休日\",\"key\":\"Holiday_Color\"}]";
// These lists are compared as whole strings, so the order of the entries and the spelling of
// aliases and keys count, not just their presence.
const char16_t* const kCalendarFonts = u"[{\"alias\":\"日付等\",\"key\":\"CalFont\"}]";
const char16_t* const kTitleColors =
    u"[{\"alias\":\"タイトル\",\"key\":\"TextColor\"},{\"alias\":\"段線\",\"key\":\"LineColor\"}]";
const char16_t* const kTitleFonts = u"[{\"alias\":\"タイトル\",\"key\":\"ItemFont\"}]";
// The keys are those of the title's list; only the first alias differs, naming the item instead of
// the title.
const char16_t* const kRowColors =
    u"[{\"alias\":\"項目名\",\"key\":\"TextColor\"},{\"alias\":\"段線\",\"key\":\"LineColor\"}]";
const char16_t* const kRowFonts = u"[{\"alias\":\"項目名\",\"key\":\"ItemFont\"}]";

TEST_F(CommandsTest, CalendarPropertiesPutTheDocumentBackWhenTheFrameIsCancelledOrNeverShows)
{
    view_ = view_on_sheet(network_sheet(40, 4), std::vector<SHORT>(4, 1));
    arrowpane::CProjView* v = impl(view_.get());
    // Wraps the fixture's document and adds a JSON state the test can watch. It is a local object,
    // so the view has to be detached from it before the test ends.
    SnapshotDocument shown(&attachable(doc_.get()));
    view_->Detach();
    ASSERT_EQ(view_->Attach(&shown), S_OK);
    // Listens on the inner document, so it hears what other views of that document would be told.
    auto other = listen(doc_.get());
    struct Case {
        HRESULT answer;
        bool kept;
        DISPID notice;
    };
    // S_FALSE stands for a cancelled frame and E_FAIL for one that never shows. Both must end with
    // the old state and a last notice of -1; a kept edit ends with -10.
    for (const Case c : {Case{S_FALSE, false, -1}, Case{E_FAIL, false, -1}, Case{S_OK, true, -10}}) {
        ScopedFrame frame(c.answer);
        shown.json->state = u"{\"name\":\"before\"}";
        // The state changes while the frame is open, as with pages that apply at once. Getting it
        // back after a cancel works only if the view saved it before showing the frame.
        frame.during = [&](IUnknown*) { shown.json->state = u"{\"name\":\"edited\"}"; };
        steps.clear();
        other->codes.clear();
        command(v, 32818);
        ASSERT_EQ(frame.calls.size(), 1u);
        EXPECT_EQ(shown.json->state, c.kept ? u"{\"name\":\"edited\"}" : u"{\"name\":\"before\"}") << c.answer;
        EXPECT_EQ(steps, c.kept ? kCompleted : kRevoked) << c.answer;
        // Stops the test on an empty list, because back() on it would be undefined.
        ASSERT_FALSE(other->codes.empty());
        EXPECT_EQ(other->codes.back(), c.notice) << c.answer;
        const FrameCall& call = frame.calls[0];
        EXPECT_EQ(call.caption, arrowpane::strings::kCalendarCaption);
        EXPECT_EQ(call.pages, (std::vector<CLSID>{CLSID_QCalSetProp, CLSID_QStd64ColorProp, CLSID_QStd64FontProp}));
        EXPECT_EQ(call.colors, kCalendarColors);
        EXPECT_EQ(call.fonts, kCalendarFonts);
    }
    // TearDown would be too late: shown is destroyed when this function returns.
    view_->Detach();
}

TEST_F(CommandsTest, ItemRowPropertiesShowTheRowAloneAndTakeBackACancelledFrame)
{
    view_ = view_on_sheet(network_sheet(40, 4), std::vector<SHORT>(4, 1));
    arrowpane::CProjView* v = impl(view_.get());
    SnapshotDocument shown(&attachable(doc_.get()));
    view_->Detach();
    ASSERT_EQ(view_->Attach(&shown), S_OK);
    // The right click below is aimed by coordinates, so the rows need their places first.
    v->UpdateLayout();
    auto row = ItemRowStub::make();
    auto parent = ItemRowStub::make();
    row->parent = ComPtr<IUnknown>(static_cast<IRostel*>(parent.get()));
    sheet_->items[1] = ComPtr<IUnknown>(static_cast<IRostel*>(row.get()));
    // Kept as the IRostel face because row->parent was set through the same cast. A different face
    // of the object could have a different address and fail the comparison.
    const IUnknown* parent_face = static_cast<IRostel*>(parent.get());
    for (HRESULT answer : {S_FALSE, S_OK}) {
        ScopedFrame frame(answer);
        bool alone = false;
        shown.json->state = u"{\"name\":\"before\"}";
        frame.during = [&](IUnknown*) {
            // Noted while the frame is open, because the parent is already back by the time the
            // checks run.
            alone = !row->parent;
            shown.json->state = u"{\"name\":\"edited\"}";
        };
        // Queued before the click, so the popup menu finds its answer waiting when it opens.
        ui_->menu_choices.push_back(32789);
        // The second row of the item area, below a header of 40.
        SendMessage(v->control_window(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 40 + 30));
        // The chosen command comes through the message queue and runs in pump_messages. Clearing
        // between the click and the pump leaves only that command's steps.
        steps.clear();
        platform::ui::pump_messages();
        ASSERT_EQ(frame.calls.size(), 1u);
        EXPECT_EQ(frame.calls[0].caption, arrowpane::strings::kItemAreaCaption);
        EXPECT_EQ(frame.calls[0].pages[2], CLSID_QLine2Prop);
        EXPECT_EQ(frame.calls[0].colors, kRowColors);
        EXPECT_EQ(frame.calls[0].fonts, kRowFonts);
        EXPECT_TRUE(alone) << "no parent while the pages are open";
        EXPECT_EQ(row->parent.get(), parent_face) << "the row has its parent back";
        EXPECT_EQ(shown.json->state, answer == S_OK ? u"{\"name\":\"edited\"}" : u"{\"name\":\"before\"}");
        EXPECT_EQ(steps, answer == S_OK ? kCompleted : kRevoked);
    }
    view_->Detach();
}

TEST_F(CommandsTest, TheCornerMenuShowsTheTitlesPagesWithTheItemColumns)
{
    view_ = view_on_sheet(network_sheet(40, 4), std::vector<SHORT>(4, 1));
    arrowpane::CProjView* v = impl(view_.get());
    SnapshotDocument shown(&attachable(doc_.get()));
    auto items = TitleOnlyItems::make();
    // Has to be in place before Attach, so that the view meets the title-only items from the
    // start.
    shown.items = ComPtr<IUnknown>(static_cast<IRostelDocument*>(items.get()));
    view_->Detach();
    ASSERT_EQ(view_->Attach(&shown), S_OK);
    v->UpdateLayout();
    ScopedFrame frame(S_FALSE);
    frame.during = [&](IUnknown*) { shown.json->state = u"{\"name\":\"edited\"}"; };
    ui_->menu_choices.push_back(32789);
    // At y 10 the click falls inside the header of 40, above the item rows, and so hits the
    // corner.
    SendMessage(v->control_window(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    steps.clear();
    platform::ui::pump_messages();
    ASSERT_EQ(frame.calls.size(), 1u);
    EXPECT_EQ(frame.calls[0].caption, arrowpane::strings::kTitleCaption);
    EXPECT_EQ(frame.calls[0].pages,
              (std::vector<CLSID>{CLSID_HeadingSubProp, CLSID_HeadingDataProp, CLSID_RostelFieldSetProp,
                                  CLSID_QStd64ColorProp, CLSID_QStd64FontProp}));
    EXPECT_EQ(frame.calls[0].colors, kTitleColors);
    EXPECT_EQ(frame.calls[0].fonts, kTitleFonts);
    // The test never sets this text: it is the state SnapshotDocument starts with, restored after
    // the cancelled edit.
    EXPECT_EQ(shown.json->state, u"{\"name\":\"before\"}");
    EXPECT_EQ(steps, kRevoked);

    // The item popup: the title row cannot be added to, deleted or printed; the last row under
    // the title cannot be deleted.
    const auto greyed = [&](UINT id) {
        // A new menu for each question, so greying from an earlier call cannot carry over.
        // Destroying the menu also frees its popup.
        HMENU menu = arrowpane::CreateViewMenu();
        HMENU popup = GetSubMenu(menu, arrowpane::kItemPopup);
        v->PrepareItemPopup(popup);
        const bool grey = (GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
        DestroyMenu(menu);
        return grey;
    };
    // Copy, add, delete and print, in that order. The corner click above left the title as the
    // current row.
    for (UINT id : {32792u, 32791u, 32793u, 32773u})
        EXPECT_TRUE(greyed(id)) << id;
    EXPECT_FALSE(greyed(32789));
    auto row = ItemRowStub::make();
    sheet_->items[1] = ComPtr<IUnknown>(static_cast<IRostel*>(row.get()));
    // Makes the row under the title current, which the popup state then follows.
    SendMessage(v->control_window(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 40 + 30));
    for (SHORT children : {1, 2}) {
        items->root->children = children;
        // With one child under the root the row is the last and delete is grey; with two it can be
        // deleted. Adding stays possible in both cases.
        EXPECT_EQ(greyed(32793), children == 1) << children;
        EXPECT_FALSE(greyed(32791));
    }
    view_->Detach();
}

}  // namespace
}  // namespace arrowpane_test
