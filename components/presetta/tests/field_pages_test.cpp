// The item column pages hosted offscreen: the width page's spin, range and number, and the set
// page's buttons, rows, and what Apply tells the set, the item object and the document.
#include <platform/com/object.h>
#include <platform/gdi/api.h>
#include <platform/gdi/devices.h>
#include <schedra/not_implemented_faces.h>

#include <QToolButton>

#include "dialog_support.h"
#include "field_frame.h"
#include "planwork_faces.h"
#include "rostel_field_prop.h"
#include "rostel_field_set_prop.h"
#include "rostel_field_util.h"

using namespace presetta_test;
using presetta::CRostelFieldProp;
using presetta::CRostelFieldSetProp;
using FP = CRostelFieldProp;
using SP = CRostelFieldSetProp;

namespace {

// What the document heard, in order: "insert <position>" or "remove <width of the column>",
// with whether the column was the set's own one.
struct DocumentLog {
    // Each entry starts with the who of the fake that was called, so "item remove" and "document
    // insert 1" can share one log and still be told apart.
    std::vector<std::string> calls;
    // Bare pointers kept for comparing identity only. The log holds no reference, so a test that
    // looks at one must keep the column alive itself.
    std::vector<IUnknown*> removed;
    // Filled in the same call as removed, so entry i is the set's count just before column i was
    // taken out.
    std::vector<SHORT> set_count_at_remove;
};

// Stands for the project document and its item heading object: each passes the column on to
// the document's own column set, as the documents do.
template <typename Face> class FakeDocument : public platform::ComObject<FakeDocument<Face>, Face> {
public:
    // The log and the set are borrowed and used without a null check, so a test must assign both
    // before the page can call in, and both must outlive the fake.
    DocumentLog* log = nullptr;
    IRostelFieldSet* set = nullptr;
    const char* who = "";

    HRESULT InsertAfterItemFieldString(SHORT position, IUnknown* column) override
    {
        log->calls.push_back(std::string(who) + " insert " + std::to_string(position));
        // The set's own answer goes back to the page, so a refused insert would be seen there as a
        // failure.
        return set->Insert(position, column);
    }
    HRESULT RemoveItemField(IUnknown* column) override
    {
        SHORT count = 0;
        // The count must be read before Remove below. With three columns the log then says 3,
        // which proves that the page had not yet rebuilt the set; read afterwards it would say 2.
        set->get_Count(&count);
        log->calls.push_back(std::string(who) + " remove");
        log->removed.push_back(column);
        log->set_count_at_remove.push_back(count);
        // A successful Remove is followed by one Release here, which ends the reference that stood
        // for the column's place in the set. A column the set does not give up keeps its count,
        // and the caller gets S_OK either way.
        if (set->Remove(column) == S_OK) column->Release();
        return S_OK;
    }
};

// The project document's face: its other members answer E_NOTIMPL.
struct PlanworkFace : schedra::PlanworkNotImpl<IPlanwork> {
    using interface_type = IPlanwork;
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

using FakeItem = FakeDocument<IProjItem>;
using FakePlanwork = FakeDocument<PlanworkFace>;

// Globals, because edit_in_frame is installed as a plain function and can carry no state of its
// own. They keep their values between cases, so a test sets both before it clicks Edit.
HRESULT g_frame_answer = S_OK;
SHORT g_frame_width = 0;
HRESULT edit_in_frame(HWND, std::u16string_view, IUnknown* object, std::span<const CLSID>, std::u16string_view,
                      std::u16string_view)
{
    // The width is written whatever the answer will be, S_FALSE included. That lets a test see
    // whether the page throws away what a cancelled frame has already changed.
    if (auto field = ComPtr<IUnknown>(object).query<IRostelField>()) field->put_Width(g_frame_width);
    return g_frame_answer;
}

class FieldPagesTest : public PageTest {
protected:
    void TearDown() override
    {
        // Done here and not in the test body, so that the hook is also taken out when a failed
        // assertion ends a test early and the next test does not inherit it.
        presetta::SetFieldFrameForTesting(nullptr);
        PageTest::TearDown();
    }
    // Puts a new page on the host with the given objects, in the given order. A failed set_page is
    // recorded but does not stop the test, and the page is returned all the same.
    template <typename Page> ComPtr<Page> show(std::vector<IUnknown*> objects)
    {
        auto page = Page::make();
        EXPECT_EQ(host_->set_page(page.get(), objects.data(), static_cast<ULONG>(objects.size())), S_OK);
        return page;
    }
    // One click on the spin's upper (+1) or lower (-1) arrow.
    void spin(int direction)
    {
        // The spin has no ids for its arrows, so they are found as its two child buttons: index 0
        // is the upper one, index 1 the lower. The ASSERT leaves only this helper, not the test
        // that called it.
        auto buttons = item_of(host_, FP::kWidthSpin)->widget()->findChildren<QToolButton*>();
        ASSERT_EQ(buttons.size(), 2);
        buttons[direction > 0 ? 0 : 1]->click();
    }
    HWND field_list() const { return item_of(host_, SP::kList); }
    // Selects the row alone, as a click would.
    void select_row(int row) const
    {
        // Works in two passes. The state is still zero in the loop, so with this mask each row
        // loses selection and focus; only then does the wanted row get both. Without the first
        // pass an earlier row could stay selected next to the new one.
        LVITEMW it{};
        it.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        for (int other = 0; other < row_count(); ++other)
            SendMessage(field_list(), LVM_SETITEMSTATE, static_cast<WPARAM>(other), reinterpret_cast<LPARAM>(&it));
        it.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessage(field_list(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    }
    int row_count() const { return static_cast<int>(SendMessage(field_list(), LVM_GETITEMCOUNT, 0, 0)); }
    // The row as the page draws it on the recording context.
    std::string draw_row(SP& page, int row, UINT state = 0)
    {
        HDC dc = platform::CreateRecordingDC(500, 40);
        LVITEMW it{};
        it.mask = LVIF_PARAM;
        it.iItem = row;
        // An owner-drawn list passes the row's lParam on as itemData, so it is fetched from the
        // list first to give the page the same value that real painting would.
        SendMessage(field_list(), LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_LISTVIEW;
        dis.CtlID = SP::kList;
        dis.itemID = static_cast<UINT>(row);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = state;
        dis.hwndItem = field_list();
        dis.hDC = dc;
        dis.rcItem = RECT{0, 0, 440, 30};
        dis.itemData = static_cast<ULONG_PTR>(it.lParam);
        // Sent straight to the page, so the drawing happens inside this call and does not depend
        // on the offscreen list being painted.
        SendMessage(page.hwnd(), WM_DRAWITEM, SP::kList, reinterpret_cast<LPARAM>(&dis));
        // The recorded calls are copied out before the context is deleted, since they belong to
        // it.
        std::string calls = platform::GetRecordedCalls(dc);
        DeleteDC(dc);
        return calls;
    }
    // A set of columns of the given widths, numbered 0, 1, ...
    static ComPtr<CRostelFieldSet> set_of(std::initializer_list<SHORT> widths)
    {
        auto set = CRostelFieldSet::make();
        for (SHORT w : widths)
            EXPECT_EQ(set->Add(new_column(w)), S_OK);
        // Runs once after the last Add, so three widths end up with the indexes 0, 1 and 2.
        set->Renumber();
        return set;
    }
    static IUnknown* unknown(CRostelFieldSet* set) { return static_cast<IRostelFieldSet*>(set); }
    // Gives null when get_Item fails. A caller that needs the column after it has left the set
    // adds its own reference, as the removal test does.
    static IUnknown* column_at(CRostelFieldSet* set, SHORT i)
    {
        IUnknown* column = nullptr;
        set->get_Item(i, &column);
        return column;
    }
};

// ---- the column page ------------------------------------------------------------------------

TEST_F(FieldPagesTest, TheSpinStepsTheWidthWithinFourToThirty)
{
    struct Case {
        SHORT width;
        int direction;
        const char16_t* shown;
    };
    // At the limits the value stays: 4 down is still 4 and 30 up is still 30. Inside them one
    // click moves it by one, so 12 up gives 13.
    const Case cases[] = {{4, -1, u"4"}, {4, +1, u"5"}, {30, +1, u"30"}, {30, -1, u"29"}, {12, +1, u"13"}};
    for (const auto& c : cases) {
        auto column = CRostelField::make();
        column->put_Width(c.width);
        show<FP>({static_cast<IRostelField*>(column.get())});
        // Filling the width box while the page opens must not count as a change by the user.
        EXPECT_FALSE(host_->dirty());
        spin(c.direction);
        EXPECT_EQ(text_in(host_, FP::kWidth), c.shown) << c.width << " " << c.direction;
        // Holds for the limit cases too: a click marks the page even when the shown width did not
        // move.
        EXPECT_TRUE(host_->dirty());
        host_->close_page();
    }
}

TEST_F(FieldPagesTest, TheColumnPageShowsTheNumberFromOne)
{
    auto column = CRostelField::make();
    // The stored number counts from zero, so 6 is shown as 7.
    column->Renumber(6);
    show<FP>({static_cast<IRostelField*>(column.get())});
    EXPECT_EQ(text_in(host_, FP::kNumber), u"項目域番号： 7");
    EXPECT_TRUE(enabled(host_, FP::kWidth));
}

TEST_F(FieldPagesTest, AWidthOutOfRangeIsRefusedAndTheRangeApplies)
{
    struct Case {
        const char16_t* typed;
        HRESULT answer;
        SHORT width_after;
    };
    // 65566 keeps its low 16 bits: 30.
    const Case cases[] = {{u"31", E_FAIL, 10}, {u"3", E_FAIL, 10}, {u"-4", E_FAIL, 10},
                          {u"30", S_OK, 30},   {u"4", S_OK, 4},    {u"65566", S_OK, 30}};
    for (const auto& c : cases) {
        // The box log lives as long as the test, so without this the second refused width would
        // find two boxes where exactly one is expected.
        ui_->boxes.clear();
        auto column = CRostelField::make();
        column->put_Width(10);
        show<FP>({static_cast<IRostelField*>(column.get())});
        // Replacing the text stands for typing: the page hears of the change and becomes dirty
        // before any range check, which is left to Apply.
        SetWindowText(item_of(host_, FP::kWidth), c.typed);
        EXPECT_TRUE(host_->dirty());
        EXPECT_EQ(host_->apply(), c.answer) << utf8(c.typed);
        // A refused width leaves the column at the 10 it started with, so the check comes before
        // anything is written.
        EXPECT_EQ(width_of(static_cast<IRostelField*>(column.get())), c.width_after) << utf8(c.typed);
        if (c.answer == S_OK) {
            EXPECT_TRUE(ui_->boxes.empty());
            EXPECT_FALSE(host_->dirty());
        } else {
            ASSERT_EQ(ui_->boxes.size(), 1u);
            EXPECT_EQ(ui_->boxes[0].text, u"４から３０の範囲で指定してください");
            EXPECT_EQ(ui_->boxes[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
            // After a refusal the page stays dirty, so the user can correct the width and apply
            // again.
            EXPECT_TRUE(host_->dirty());
        }
        host_->close_page();
    }
}

// ---- the column set page --------------------------------------------------------------------

TEST_F(FieldPagesTest, RemoveNeedsARowAfterTheFirstAndASecondColumn)
{
    auto set = set_of({10, 12, 14});
    show<SP>({unknown(set.get())});
    EXPECT_EQ(row_count(), 3);
    // With no row selected there is nothing to remove or to edit, so both buttons start off.
    EXPECT_FALSE(enabled(host_, SP::kRemove));
    EXPECT_FALSE(enabled(host_, SP::kEdit));
    select_row(0);
    // The first column can be edited but not removed, even while two others follow it.
    EXPECT_FALSE(enabled(host_, SP::kRemove));
    EXPECT_TRUE(enabled(host_, SP::kEdit));
    select_row(1);
    EXPECT_TRUE(enabled(host_, SP::kRemove));
    host_->close_page();

    auto single = set_of({10});
    show<SP>({unknown(single.get())});
    select_row(0);
    EXPECT_FALSE(enabled(host_, SP::kRemove));
    // The button is off here, and a click on it must leave the only column in place.
    click(host_, SP::kRemove);
    EXPECT_EQ(row_count(), 1);
}

TEST_F(FieldPagesTest, AnAddedColumnIsInsertedThroughTheDocumentAtApply)
{
    auto set = set_of({10, 12, 14});
    DocumentLog log;
    auto document = FakePlanwork::make();
    document->log = &log;
    document->set = set.get();
    document->who = "document";
    // The page gets the document next to the set. With a document present, the insertion at Apply
    // goes through it and not straight to the set.
    auto page = show<SP>({static_cast<IPlanwork*>(document.get()), unknown(set.get())});
    // The selection decides where the new column goes: after row 1, that is at index 2.
    select_row(1);
    click(host_, SP::kAdd);
    EXPECT_EQ(row_count(), 4);
    EXPECT_TRUE(host_->dirty());
    // Nothing reaches the set before Apply.
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{10, 12, 14}));

    EXPECT_EQ(host_->apply(), S_OK);
    // The position is the index of the column that the new one follows, so 1 here, and not the
    // index 2 it ends up with.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"document insert 1"}));
    // The new column, with its starting width of 4, stands between 12 and 14.
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{10, 12, 4, 14}));
    EXPECT_EQ(indexes_of(*set), (std::vector<SHORT>{0, 1, 2, 3}));
    EXPECT_FALSE(host_->dirty());
    // The page goes on working with four columns after Apply, in step with the set.
    EXPECT_EQ(page->working().size(), 4u);
}

TEST_F(FieldPagesTest, TheSetsOwnRemovedColumnGoesToTheItemObjectFirst)
{
    struct Case {
        bool item, document;
        std::vector<std::string> calls;
    };
    // With both objects only the item hears of the removal, with the document alone the document
    // does, and with neither the set is changed without any call. The set ends as 10, 12 in each
    // case.
    const Case cases[] = {
        {true, true, {"item remove"}},
        {false, true, {"document remove"}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        auto set = set_of({10, 12, 14});
        IUnknown* third = column_at(set.get(), 2);
        // Keeps the third column alive after it leaves the set. Its address then cannot be reused,
        // and the comparison with the logged pointer below stays meaningful. The Release near the
        // end of the loop balances it.
        third->AddRef();
        DocumentLog log;
        auto item = FakeItem::make();
        auto document = FakePlanwork::make();
        item->log = document->log = &log;
        // Both fakes work on one set and one log, so a removal told to both would show up as two
        // entries.
        item->set = document->set = set.get();
        item->who = "item";
        document->who = "document";
        std::vector<IUnknown*> objects;
        if (c.item) objects.push_back(static_cast<IProjItem*>(item.get()));
        if (c.document) objects.push_back(static_cast<IPlanwork*>(document.get()));
        // The set itself comes last in each case, after whichever owners are present.
        objects.push_back(unknown(set.get()));
        show<SP>(objects);
        select_row(2);
        click(host_, SP::kRemove);
        EXPECT_EQ(row_count(), 2);
        EXPECT_EQ(host_->apply(), S_OK);
        EXPECT_EQ(log.calls, c.calls);
        if (!log.removed.empty()) {
            EXPECT_EQ(log.removed[0], third) << "the set's own column, not the page's copy";
            EXPECT_EQ(log.set_count_at_remove[0], 3) << "told before the set is rebuilt";
        }
        EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{10, 12}));
        third->Release();
        host_->close_page();
    }
}

TEST_F(FieldPagesTest, WithoutADocumentTheSetTakesTheAddedColumn)
{
    // Nothing selected: the column goes to the end, and the set itself takes it in.
    auto set = set_of({10, 12});
    show<SP>({unknown(set.get())});
    click(host_, SP::kAdd);
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{10, 12, 4}));
    // The column taken in without a document gets its index as well, so the numbers run on without
    // a gap.
    EXPECT_EQ(indexes_of(*set), (std::vector<SHORT>{0, 1, 2}));
}

TEST_F(FieldPagesTest, ACancelledColumnFrameLeavesTheRowAndThePageClean)
{
    presetta::SetFieldFrameForTesting(&edit_in_frame);
    struct Case {
        HRESULT answer;
        SHORT width;
        bool dirty;
    };
    // The frame writes 20 both times. After S_FALSE the page must still hold 12 and be unmarked;
    // after S_OK it takes over the 20 and becomes dirty.
    const Case cases[] = {{S_FALSE, 12, false}, {S_OK, 20, true}};
    for (const auto& c : cases) {
        auto set = set_of({10, 12, 14});
        auto page = show<SP>({unknown(set.get())});
        g_frame_answer = c.answer;
        g_frame_width = 20;
        select_row(1);
        click(host_, SP::kEdit);
        // Looks at the page's working copy. The set is checked separately below and keeps its 12
        // in both cases, because Apply is not called.
        EXPECT_EQ(width_of(page->working()[1].get()), c.width);
        EXPECT_EQ(host_->dirty(), c.dirty);
        // Starting from -1 searches from the first row, so the answer is the first selected one.
        // Row 1 must still be selected after the frame has closed.
        EXPECT_EQ(static_cast<int>(SendMessage(field_list(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)),
                  1);
        EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{10, 12, 14}));
        host_->close_page();
    }
}

TEST_F(FieldPagesTest, ShowingThePageAgainDropsUnappliedAdditions)
{
    auto set = set_of({10, 12, 14});
    auto page = show<SP>({unknown(set.get())});
    // The new row exists only in the page's working columns until Apply.
    click(host_, SP::kAdd);
    EXPECT_EQ(row_count(), 4);
    page->Show(SW_HIDE);
    // Showing the page loads its rows from the set again, so the fourth row goes and the dirty
    // mark with it. The Apply below then has nothing to write.
    page->Show(SW_SHOW);
    EXPECT_EQ(row_count(), 3);
    EXPECT_FALSE(host_->dirty());
    EXPECT_EQ(host_->apply(), S_OK);
    EXPECT_EQ(widths_of(*set), (std::vector<SHORT>{10, 12, 14}));
}

TEST_F(FieldPagesTest, RowsDrawTheirNumberLineWidthAndFont)
{
    auto set = set_of({10});
    auto fontless = column_from(R"({"id":1,"width":12,"line":{"style":0,"width":1,"color":{"r":255,"g":0,"b":0}},)"
                                R"("font":null,"textcolor":{"r":0,"g":0,"b":0}})");
    // detach gives the reference away with the call, so nothing here releases it. The column is
    // added after set_of has numbered the set, and its row must still be drawn with the number 2.
    set->Add(static_cast<IRostelField*>(fontless.detach()));
    auto page = show<SP>({unknown(set.get())});
    const std::string first = draw_row(*page, 0, ODS_SELECTED | ODS_FOCUS);
    // The quotes are part of the search, so "1" matches only a whole text and is not found inside
    // "10".
    EXPECT_NE(first.find("\"1\""), std::string::npos) << first;
    EXPECT_NE(first.find("\"10\""), std::string::npos) << first;
    EXPECT_NE(first.find("pt\""), std::string::npos) << first;
    EXPECT_NE(first.find("LineTo"), std::string::npos) << first;
    EXPECT_NE(first.find("DrawFocusRect"), std::string::npos) << first;
    const std::string second = draw_row(*page, 1);
    EXPECT_NE(second.find("\"2\""), std::string::npos) << second;
    EXPECT_NE(second.find("\"12\""), std::string::npos) << second;
    EXPECT_NE(second.find("未設定"), std::string::npos) << second;
    // This row was drawn with state 0. The focus frame must come from the state passed in, not
    // from the row's content.
    EXPECT_EQ(second.find("DrawFocusRect"), std::string::npos) << second;
}

}  // namespace
