// The commands of the item area and the calendar header: item rows added by runs, copied,
// deleted and printed under the row limit, calendar rows of the display units, the working
// state of a column, and the property frames that put the document back when cancelled.
#include <platform/registry/registry.h>
#include <platform/ui/window.h>

#include <chronoruler/iqtimescale.h>
#include <presetta/ids.h>
#include <stockpage/stockpage.h>

#include "arrowpane_strings.h"
#include "commands_fakes.h"
#include "view_edits.h"

namespace arrowpane_test {
namespace {

using Steps = std::vector<std::string>;
const Steps kCompleted{"+", "-", "commit"};
const Steps kRevoked{"+", "revoke", "commit"};

class CommandsTest : public ViewFixture {
protected:
    // A view on a sheet with `rows` item rows (and `sheet_rows` as the sheet's row count), whose
    // document face is the recording plan.
    arrowpane::CProjView* rows_view(std::size_t rows, LONG sheet_rows = 0)
    {
        arrowpane::SheetFigures f = network_sheet(40, sheet_rows ? sheet_rows : static_cast<LONG>(rows));
        view_ = view_on_sheet(f, std::vector<SHORT>(rows, 1));
        plan_ = ItemRowPlan::make();
        attachable(doc_.get()).plan = ComPtr<IUnknown>(static_cast<IPlanwork*>(plan_.get()));
        steps.clear();
        return impl(view_.get());
    }
    void select_rows(arrowpane::CProjView* v, std::initializer_list<int> rows)
    {
        v->selected_rows().clear();
        for (int r : rows)
            v->selected_rows().push_back(sheet_->items[static_cast<std::size_t>(r)].get());
    }
    void command(arrowpane::CProjView* v, UINT id)
    {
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
        if (view_) view_->Detach();
        ViewFixture::TearDown();
    }

    ComPtr<IProjView> view_;
    ComPtr<ItemRowPlan> plan_;
};

TEST_F(CommandsTest, SelectedRowsGetNewRowsByRunsFromTheBottomUp)
{
    arrowpane::CProjView* v = rows_view(8);
    select_rows(v, {2, 3, 5});
    command(v, 32791);
    EXPECT_EQ(plan_->calls, (Steps{"multi 5 5 0", "multi 3 2 0", "changed"}));
    EXPECT_EQ(steps, kCompleted);
    // Copies go the same way; a run that reaches the first row ends at index 0.
    plan_->calls.clear();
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
    const Case cases[] = {{{1, 2, 4}, false}, {{1, 2}, true}};
    for (const Case& c : cases) {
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
            EXPECT_EQ(steps, kRevoked);
        }
        view_->Detach();
    }
}

TEST_F(CommandsTest, WithoutSelectedRowsTheRowGoesAfterTheCurrentOneOrTheUserHearsNoneWasMade)
{
    arrowpane::CProjView* v = rows_view(3);
    command(v, 32791);
    command(v, 32792);
    EXPECT_EQ(plan_->calls, (Steps{"insert", "changed", "duplicate", "changed"}));
    EXPECT_EQ(steps, (Steps{"+", "-", "commit", "+", "-", "commit"}));
    EXPECT_TRUE(ui_->boxes.empty());
    plan_->calls.clear();
    steps.clear();
    plan_->refuse_inserts = true;
    command(v, 32791);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{arrowpane::strings::kNoItemMade});
    EXPECT_EQ(steps, kRevoked);
    EXPECT_EQ(plan_->calls, Steps{"insert"}) << "no change notice for nothing";
}

TEST_F(CommandsTest, SeveralRowsAreCheckedAgainstTheLimitBeforeAnyIsInserted)
{
    struct Case {
        const char* what;
        INT_PTR answer;
        LONG count;
        const char16_t* message;  // null: none
        std::size_t inserts;
    };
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
        v->command_state.multi_row_dialog = [&](HWND, LONG& count) {
            count = c.count;
            return c.answer;
        };
        select_rows(v, {1});
        command(v, 32788);
        if (c.message) {
            ASSERT_EQ(ui_->boxes.size(), 1u) << c.what;
            EXPECT_EQ(ui_->boxes[0].text, c.message) << c.what;
            EXPECT_EQ(ui_->boxes[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR)) << c.what;
        } else {
            EXPECT_TRUE(ui_->boxes.empty()) << c.what;
        }
        const auto inserts = static_cast<std::size_t>(std::count(plan_->calls.begin(), plan_->calls.end(), "insert"));
        EXPECT_EQ(inserts, c.inserts) << c.what;
        EXPECT_EQ(steps, c.inserts ? kCompleted : Steps{}) << c.what;
        if (c.inserts) EXPECT_TRUE(v->selected_rows().empty()) << "the selected rows are let go";
    }
}

TEST_F(CommandsTest, DeletingRefusesEveryRowAndRowsWithDataAndAsksAboutChildren)
{
    arrowpane::CProjView* v = rows_view(4);
    // Rows that know their children stand in the sheet.
    std::vector<ComPtr<ItemRowStub>> rows;
    for (auto& item : sheet_->items) {
        rows.push_back(ItemRowStub::make());
        item = ComPtr<IUnknown>(static_cast<IRostel*>(rows.back().get()));
    }
    select_rows(v, {0, 1, 2, 3});
    command(v, 32793);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{arrowpane::strings::kCannotDeleteAll});
    EXPECT_TRUE(plan_->calls.empty()) << "refused before any other check";

    ui_->boxes.clear();
    plan_->rows_with_data = {sheet_->items[2].get()};
    select_rows(v, {1, 2});
    command(v, 32793);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{arrowpane::strings::kDataExists});
    EXPECT_EQ(std::count(plan_->calls.begin(), plan_->calls.end(), "delete"), 0);

    // A row with children asks; No keeps everything, Yes deletes both rows in one step.
    plan_->rows_with_data.clear();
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
        EXPECT_EQ(steps, answer == IDYES ? kCompleted : Steps{});
    }
    EXPECT_TRUE(v->selected_rows().empty());
}

TEST_F(CommandsTest, DisplayUnitsLoadTheirCalendarRowsFromTheRegistry)
{
    arrowpane::CProjView* v = rows_view(2);
    const std::u16string root = arrowpane::strings::kRegistryRoot;
    const auto key_exists = [&](const char16_t* name) {
        HKEY key = nullptr;
        const std::u16string path = root + u"\\" + name;
        const bool found = RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (key) RegCloseKey(key);
        return found;
    };
    RegDeleteKey(HKEY_CURRENT_USER, (root + u"\\QCalSet60").c_str());
    RegDeleteKey(HKEY_CURRENT_USER, (root + u"\\QCalSet70").c_str());
    command(v, 33160);
    EXPECT_TRUE(key_exists(u"QCalSet60")) << "時 reads its own key";
    EXPECT_FALSE(key_exists(u"QCalSet70"));
    command(v, 33170);
    EXPECT_TRUE(key_exists(u"QCalSet70")) << "分 reads its own key";
    EXPECT_EQ(steps, (Steps{"+", "-", "commit", "+", "-", "commit"}));
    EXPECT_EQ(plan_->calls, (Steps{"notify 2", "notify 2"}));
    // Identifiers outside the seven units are not the view's.
    steps.clear();
    EXPECT_FALSE(arrowpane::RunCommandEdit(*v, arrowpane::ViewEdit::DisplayUnit, {{0, 0}, 0, nullptr, {}, 33105}));
    EXPECT_FALSE(arrowpane::RunCommandEdit(*v, arrowpane::ViewEdit::DisplayUnit, {{0, 0}, 0, nullptr, {}, 33180}));
    EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace arrowpane_test
