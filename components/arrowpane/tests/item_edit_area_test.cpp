// Presses in the item area and the calendar header: column widths and row heights kept within
// their limits, rows selected and moved, a press below the rows, a header line dragged, each
// completed change one undo step and a cancelled one none.
#include <platform/ui/input_player.h>
#include <platform/ui/window.h>

#include <QTimer>

#include <presetta/irostelfield.h>
#include <presetta/irostelfieldset.h>
#include <schedra/iqsheetdc.h>

#include "item_edit_text.h"
#include "item_sheet_fake.h"

namespace arrowpane_test {
namespace {

// The document face of the header edit: it records the calendar rows moved, and the item rows
// moved, each taking its base's place among the sheet's rows when a sheet is given.
class AreaPlan final : public platform::ComObject<AreaPlan, schedra::PlanworkNotImpl<IPlanwork>> {
public:
    std::vector<std::pair<SHORT, SHORT>> moved;
    std::vector<std::pair<IUnknown*, IUnknown*>> rows_moved;  // (row, base)
    ItemSheetFake* sheet = nullptr;
    HRESULT MoveCalSet(SHORT from, SHORT to) override { return moved.emplace_back(from, to), S_OK; }
    HRESULT MoveItemRec(IUnknown* row, IUnknown* base) override
    {
        rows_moved.emplace_back(ComPtr<IUnknown>(row).query<IUnknown>().get(),
                                ComPtr<IUnknown>(base).query<IUnknown>().get());
        if (sheet) {
            auto& items = sheet->figures->items;
            const SHORT from = sheet->FindItemIndex(row), to = sheet->FindItemIndex(base);
            if (from < 0 || to < 0) return E_INVALIDARG;
            ComPtr<IUnknown> moving = items[static_cast<std::size_t>(from)];
            items.erase(items.begin() + from);
            items.insert(items.begin() + to, moving);
        }
        return S_OK;
    }
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, OLECHAR**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

class ItemAreaTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        doc_ = new_document();
        current_layer(doc_.get());
        sheet_ = ItemSheetFake::make();
        sheet_->set_rows(6, 1, network_sheet(40, 20));
        shown_ = &attachable(doc_.get());
        shown_->sheet = ComPtr<IUnknown>(static_cast<IQSheetDC*>(sheet_.get()));
        view_ = host();
        ASSERT_EQ(view_->Attach(shown_), S_OK);
        v_ = impl(view_.get());
        v_->UpdateLayout();
        steps.clear();
    }
    void TearDown() override
    {
        view_->Detach();
        ViewFixture::TearDown();
    }
    // Plays the script on the view: its press starts the edit, whose drag takes the rest.
    void play(const std::string& script)
    {
        platform::ui::InputPlayer player(v_->control_window());
        EXPECT_TRUE(player.play(script, 5000)) << player.error();
        platform::ui::pump_messages();
    }
    static std::string drag(POINT from, POINT to)
    {
        return "drag left " + std::to_string(from.x) + "," + std::to_string(from.y) + " to " + std::to_string(to.x) +
               "," + std::to_string(to.y);
    }
    std::string step_log()
    {
        std::string log;
        for (const auto& s : steps)
            log += s + " ";
        steps.clear();
        return log;
    }
    ComPtr<IRostelField> first_column()
    {
        auto set = doc_.query<IRostelFieldSet>();
        IUnknown* lent = nullptr;
        set->get_Item(0, &lent);
        return ComPtr<IUnknown>(lent).query<IRostelField>();
    }
    IUnknown* row_id(int i) { return sheet_->row(static_cast<std::size_t>(i)); }
    // The bottom line of a row, in pixels.
    LONG row_bottom(int i)
    {
        LONG y = 0;
        sheet_->_SHtoLP(1, i + 1, 0, &y, 0);
        return y;
    }

    ComPtr<ItemSheetFake> sheet_;
    ForwardingDocument* shown_ = nullptr;
    ComPtr<IProjView> view_;
    arrowpane::CProjView* v_ = nullptr;
};

TEST_F(ItemAreaTest, AColumnWidthIsKeptWithinItsLimitsWithAMessage)
{
    struct Case {
        LONG units;  // where the right edge is dragged, in character units from the column's left
        SHORT width;
        const char16_t* message;
    };
    const Case cases[] = {
        {10, 10, nullptr},
        {3, 4, u"指定可能最小値未満の値が設定されたため\n自動的に最小値に修正されました"},
        {31, 30, u"指定可能最大値より大きい値が設定されたため\n自動的に最大値に修正されました"},
    };
    for (const Case& c : cases) {
        auto column = first_column();
        column->put_Width(8);
        // The character unit follows the columns' total width.
        v_->UpdateLayout();
        const LONG unit = v_->layout().item_unit;
        ASSERT_GT(unit, 0);
        ui_->boxes.clear();
        const LONG left = 5 * unit, edge = left + 8 * unit;
        const LONG y = v_->layout().header_height + 30;
        play(drag(POINT{edge, y}, POINT{left + c.units * unit, y}));
        SHORT width = 0;
        column->get_Width(&width);
        EXPECT_EQ(width, c.width) << c.units;
        ASSERT_EQ(ui_->boxes.size(), c.message ? 1u : 0u) << c.units;
        if (c.message) { EXPECT_EQ(ui_->boxes[0].text, c.message); }
        EXPECT_EQ(step_log(), "+ - commit ") << c.units;
        EXPECT_EQ(v_->drag_state(), 0);
    }
}

TEST_F(ItemAreaTest, ARowEdgeSetsTheHeightOfEverySelectedRowAndACancelChangesNothing)
{
    sheet_->figures->heights = {3, 3, 3, 3, 3, 3};
    auto& rows = v_->selected_rows();
    rows = {row_id(0), row_id(2), row_id(4)};
    const LONG bottom = row_bottom(0), x = 60;
    // Pulled up nearly to the row's top: two units at the least.
    play(drag(POINT{x, bottom}, POINT{x, bottom - 50}));
    EXPECT_EQ(sheet_->figures->heights, (std::vector<SHORT>{2, 3, 2, 3, 2, 3}));
    EXPECT_EQ(step_log(), "+ - commit ");

    // A drag given up with Escape.
    const LONG again = row_bottom(1);
    play("press left " + std::to_string(x) + "," + std::to_string(again) + "\nmove " + std::to_string(x) + "," +
         std::to_string(again + 40) + "\nkey escape\nrelease left " + std::to_string(x) + "," +
         std::to_string(again + 40));
    EXPECT_EQ(sheet_->figures->heights, (std::vector<SHORT>{2, 3, 2, 3, 2, 3}));
    EXPECT_EQ(step_log(), "+ revoke commit ");
}

TEST_F(ItemAreaTest, PressesOnRowsSelectRangesOrEmptyTheRowSelection)
{
    // Ctrl on a row starts a range from it.
    LONG top = 0;
    sheet_->_SHtoLP(1, 2, 0, &top, 0);
    arrowpane::OnItemAreaClick(*v_, POINT{60, top + 10}, MK_CONTROL);
    EXPECT_EQ(v_->drag_state(), 12);
    EXPECT_EQ(v_->drop_target_row(), 2);
    v_->set_drag_state(0);

    // Below the last row: no row stays selected.
    v_->selected_rows() = {row_id(1)};
    v_->selection_edits().row_move = true;
    arrowpane::OnItemAreaClick(*v_, POINT{60, row_bottom(5) + 30}, 0);
    EXPECT_TRUE(v_->selected_rows().empty());
    EXPECT_FALSE(v_->selection_edits().row_move);
    EXPECT_EQ(v_->drag_state(), 8);
    EXPECT_EQ(step_log(), "");
}

TEST_F(ItemAreaTest, APlainPressMovesItsRowAndABlockOfSelectedRowsMovesInOneStep)
{
    auto plan = AreaPlan::make();
    plan->sheet = sheet_.get();
    shown_->plan = ComPtr<IUnknown>(static_cast<IPlanwork*>(plan.get()));
    // Row 1 (y 60 to 80) dropped on row 4's top.
    IUnknown* one = row_id(1);
    IUnknown* four = row_id(4);
    play(drag(POINT{60, 70}, POINT{60, 130}));
    EXPECT_EQ(plan->rows_moved, (std::vector<std::pair<IUnknown*, IUnknown*>>{{one, four}}));
    EXPECT_EQ(step_log(), "+ - commit ");

    // Rows 1 and 2 selected by a range just made: pressed on row 2 and dragged three rows down,
    // they follow row 3, first to last, in one step; the press ends there.
    plan->rows_moved.clear();
    sheet_->set_rows(6, 1, network_sheet(40, 20));
    one = row_id(1);
    IUnknown* two = row_id(2);
    IUnknown* three = row_id(3);
    v_->selected_rows() = {two, one};
    v_->selection_edits().row_move = true;
    play(drag(POINT{60, 90}, POINT{60, 150}));
    EXPECT_EQ(plan->rows_moved, (std::vector<std::pair<IUnknown*, IUnknown*>>{{one, three}, {two, one}}));
    EXPECT_EQ(step_log(), "+ - commit ");
    EXPECT_TRUE(v_->selected_rows().empty());
    EXPECT_FALSE(v_->selection_edits().row_move);
    shown_->plan = nullptr;
}

// A row dropped where it keeps its place (on itself, as a drag that ends outside the view may
// find) changes nothing and is no step; a real drop still is one.
TEST_F(ItemAreaTest, ARowDroppedWhereItStandsIsNoStep)
{
    auto plan = AreaPlan::make();
    plan->sheet = sheet_.get();
    shown_->plan = ComPtr<IUnknown>(static_cast<IPlanwork*>(plan.get()));
    IUnknown* first = row_id(1);
    play(drag(POINT{60, 70}, POINT{60, 75}));
    EXPECT_EQ(sheet_->FindItemIndex(first), 1);
    EXPECT_EQ(step_log(), "+ revoke commit ");

    play(drag(POINT{60, 70}, POINT{60, 130}));
    EXPECT_EQ(sheet_->FindItemIndex(first), 4);
    EXPECT_EQ(step_log(), "+ - commit ");
    shown_->plan = nullptr;
}

TEST_F(ItemAreaTest, AHeaderLineReleasedOnItselfIsMovedOntoItselfWithoutAStep)
{
    auto plan = AreaPlan::make();
    shown_->plan = ComPtr<IUnknown>(static_cast<IPlanwork*>(plan.get()));
    const LONG y = 10, x = v_->layout().item_area_width + 50;
    play(drag(POINT{x, y}, POINT{x + 30, y + 2}));
    shown_->plan = nullptr;
    EXPECT_EQ(plan->moved, (std::vector<std::pair<SHORT, SHORT>>{{0, 0}}));
    EXPECT_EQ(step_log(), "+ revoke commit ");
    EXPECT_EQ(v_->drag_state(), 0);
}

}  // namespace
}  // namespace arrowpane_test
