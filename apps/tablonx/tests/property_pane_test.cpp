// The form editor's property pane over the started program (the real form, view control, meta
// form and printer service): the paper and system-strings groups with nothing selected, the
// idle checks, detaching, the groups of every draw-object kind and of a multi-selection, and
// each edit written back as one step of the view's history or as a paper change.
#include <platform/com/datetime.h>
#include <platform/frame/property_grid.h>
#include <platform/storage/font.h>

#include <functional>

#include "property_grid_items.h"
#include "property_pane.h"
#include "tablonx_fixture.h"
#include "tablonx_ids.h"

namespace {

using namespace tablonx_test;
using platform::frame::PropertyGridProperty;
using tablonx::CPropertiesWnd;
namespace id = tablonx::prop_id;

// Each test sets up elements straight on the form, selects them, and then checks both sides: the
// rows the grid shows and the values the elements hold. The helpers look a row up by its id on
// every call instead of keeping pointers, because a rebuild of the grid may replace the rows.
class PropertyPane : public TablonXTest {
protected:
    void SetUp() override
    {
        // The base has to come first, as the view and the control are asked for right after it. A
        // fatal failure here keeps the test body from running.
        TablonXTest::SetUp();
        ASSERT_TRUE(view() && control());
        // The form is emptied so that a later SelectAll picks only what the test itself added.
        clear_form();
    }
    CPropertiesWnd& pane() { return main_->m_wndProperties; }
    // The pointer is borrowed: the document's m_pForm goes on owning the form.
    ITablonDocument* form() { return doc()->m_pForm.get(); }
    // The form without any object.
    void clear_form()
    {
        control()->SelectAll();
        // The elements are gathered in full before any is taken off, since they are read by their
        // index in the selection.
        std::vector<ComPtr<IUnknown>> all;
        SHORT n = 0;
        control()->get_SelCount(&n);
        for (SHORT i = 0; i < n; ++i) {
            IUnknown* item = nullptr;
            if (control()->Selections(i, &item) == S_OK && item) all.emplace_back(item);
        }
        control()->SelectAll();
        take_off_form(all);
        // With no element left this selects nothing, and its idle step brings the pane to the
        // paper groups. Tests may therefore check the grid right after clear_form.
        select_all();
    }
    // Coordinates are in the form's unit of 0.1 mm, so the default box runs from 300 to 900 and is
    // 60 mm wide and 40 mm tall. The result is null when add_box gives none.
    ComPtr<IQDrawObj> add(SHORT kind, RECT at = {300, 300, 900, 700})
    {
        ComPtr<IQDrawObj> o = add_box(form(), at, kind);
        if (o) o->UpdateCache();
        return o;
    }
    // Selects every object of the form and lets the idle step follow.
    void select_all()
    {
        control()->SelectAll();
        idle();
    }
    void idle()
    {
        // Messages already waiting are delivered first, so the idle step sees their effect. The
        // second pump delivers what the idle step itself may have posted, such as a rebuild.
        platform::ui::pump_messages();
        main_->OnIdleUpdate();
        platform::ui::pump_messages();
    }
    // Builds the grid directly, without the idle checks, for tests that changed an element or the
    // paper while the selection stayed the same.
    void rebuild()
    {
        pane().RebuildPropertyList();
        platform::ui::pump_messages();
    }
    // An item by its id below the top-level groups (which carry 0 themselves).
    PropertyGridProperty* item(int item_id)
    {
        // The lambda gets itself as an argument, since it cannot name itself while it is being
        // defined. The search goes depth first and tests a row before the rows below it, so the
        // first match in grid order wins.
        const auto find = [&](PropertyGridProperty* p, const auto& self) -> PropertyGridProperty* {
            for (int i = 0; i < p->GetSubItemsCount(); ++i) {
                PropertyGridProperty* sub = p->GetSubItem(i);
                if (sub->GetData() == static_cast<DWORD_PTR>(item_id)) return sub;
                if (PropertyGridProperty* found = self(sub, self)) return found;
            }
            return nullptr;
        };
        for (int i = 0; i < pane().m_wndPropList.GetPropertyCount(); ++i)
            if (PropertyGridProperty* found = find(pane().m_wndPropList.GetProperty(i), find)) return found;
        // Null means the grid has no such row. Tests rely on this to show that a flag hides a row.
        return nullptr;
    }
    std::u16string text(int item_id)
    {
        PropertyGridProperty* p = item(item_id);
        // A missing row gives a text of its own, so a comparison fails with a readable message
        // instead of a crash, and a test can also expect the row to be absent.
        return p ? p->FormatProperty() : u"<none>";
    }
    // The names come in grid order, so comparing the whole list checks the order of the groups
    // too.
    std::vector<std::u16string> groups()
    {
        std::vector<std::u16string> out;
        for (int i = 0; i < pane().m_wndPropList.GetPropertyCount(); ++i)
            out.push_back(pane().m_wndPropList.GetProperty(i)->GetName());
        return out;
    }
    // The group is given by its top-level index, and a null group gives an empty list. Only direct
    // children are listed: the edges below 位置, for instance, do not appear, though item() finds
    // them.
    std::vector<std::u16string> labels(int group)
    {
        std::vector<std::u16string> out;
        PropertyGridProperty* g = pane().m_wndPropList.GetProperty(group);
        for (int i = 0; g && i < g->GetSubItemsCount(); ++i)
            out.push_back(g->GetSubItem(i)->GetName());
        return out;
    }
    // The list is empty both for a missing row and for a row without choices, so an empty result
    // alone does not tell the two apart.
    std::vector<std::u16string> options(int item_id)
    {
        std::vector<std::u16string> out;
        if (PropertyGridProperty* p = item(item_id))
            for (int i = 0; i < p->GetOptionCount(); ++i)
                out.push_back(p->GetOption(i));
        return out;
    }
    // The user's change of an item: its new value, then the grid's notice to the pane.
    void edit(int item_id, const platform::Variant& value)
    {
        PropertyGridProperty* p = item(item_id);
        // A fatal failure leaves only this helper, and the test body that called it goes on.
        ASSERT_TRUE(p) << item_id;
        p->SetValue(value);
        pane().m_wndPropList.OnPropertyChanged(p);
        // A rebuild that the edit posted can run here and replace the rows, so p is not used past
        // this point.
        platform::ui::pump_messages();
    }
    // Tests search this text for the name of the step and do not compare it whole.
    std::u16string undo_text()
    {
        platform::Bstr t;
        control()->GetUndoMenuText(t.put());
        return t.str();
    }
    static RECT position(IQDrawObj* o)
    {
        // Zeroed first, so a call that writes nothing gives an empty rectangle and not leftover
        // values.
        RECT r{};
        o->GetPosition(&r);
        return r;
    }
};

// ---- nothing selected ----

TEST_F(PropertyPane, NothingSelectedOnAnA4PortraitFormShowsThePaperReadOnlyThenTheMetaFormsStrings)
{
    // The paper is set in 0.1 mm and shown in whole millimetres: 2100 reads as 210 and 2970 as
    // 297.
    control()->SetAspect(2100, 2970, 0);
    rebuild();
    ASSERT_EQ(groups(), (std::vector<std::u16string>{u"用紙", u"規定値"}));
    EXPECT_EQ(labels(0), (std::vector<std::u16string>{u"用紙の種類", u"用紙の幅(mm)", u"用紙の高さ(mm)"}));
    EXPECT_EQ(text(id::kPaperKind), u"A4 縦");
    EXPECT_EQ(text(id::kPaperWidth), u"210");
    EXPECT_EQ(text(id::kPaperHeight), u"297");
    // A listed paper fixes its own size, so both rows are locked. The custom kind in the next test
    // unlocks them.
    EXPECT_FALSE(item(id::kPaperWidth)->IsAllowEdit());
    EXPECT_FALSE(item(id::kPaperHeight)->IsAllowEdit());
    EXPECT_EQ(options(id::kPaperKind).size(), 25u);
    // The system strings: read-only, ids from 40 on, the host's field name as description.
    PropertyGridProperty* strings = pane().m_wndPropList.GetProperty(1);
    // Without this an empty group would pass, since the loop below would check nothing.
    ASSERT_GT(strings->GetSubItemsCount(), 0);
    for (int i = 0; i < strings->GetSubItemsCount(); ++i) {
        // The ids follow the position without gaps, so the row at index i carries kFirstString +
        // i.
        EXPECT_EQ(strings->GetSubItem(i)->GetData(), static_cast<DWORD_PTR>(id::kFirstString + i));
        EXPECT_FALSE(strings->GetSubItem(i)->IsAllowEdit());
    }
}

TEST_F(PropertyPane, ACustomPaperIsEditableAndItsSizeIsCheckedAgainstTheRange)
{
    // This is 123.4 × 98.7 mm, which matches no paper in the list, so the kind reads 任意.
    control()->SetAspect(1234, 987, 0);
    rebuild();
    ASSERT_EQ(text(id::kPaperKind), u"任意");
    EXPECT_TRUE(item(id::kPaperWidth)->IsAllowEdit());
    EXPECT_TRUE(item(id::kPaperHeight)->IsAllowEdit());
    // Widths are typed in millimetres, and both limits, 10 and 3200, are themselves accepted. The
    // order matters: 3200 is taken first, so the two refused values must fall back to 3200, and 10
    // comes last because it would change that fallback.
    struct Case {
        LONG typed;
        bool taken;
    } const cases[] = {{3200, true}, {3201, false}, {9, false}, {10, true}};
    for (const auto& c : cases) {
        // The recorded boxes pile up over the loop, so they are cleared to leave only this case's
        // box. The answer is assigned and not appended, so one left unused does not reach the next
        // case.
        ui_->boxes.clear();
        ui_->answers = {IDNO};
        edit(id::kPaperWidth, platform::Variant(c.typed));
        LONG width = 0;
        control()->get_PaperWidth(&width);
        if (c.taken) {
            // Millimetres typed become tenths on the form: 3200 is stored as 32000, and 10 as 100.
            EXPECT_EQ(width, c.typed * 10) << c.typed;
            ASSERT_EQ(box_texts(), (std::vector<std::u16string>{u"フォントの大きさを変更しますか"})) << c.typed;
        } else {
            EXPECT_NE(width, c.typed * 10) << c.typed;
            ASSERT_EQ(box_texts(), (std::vector<std::u16string>{u"指定できる大きさの範囲を超えています"})) << c.typed;
            // The item shows its accepted value again.
            EXPECT_EQ(text(id::kPaperWidth), u"3200") << c.typed;
        }
        // The next case starts from rows built for the paper as it now stands.
        rebuild();
    }
}

TEST_F(PropertyPane, ThePaperKindAsksAboutTheFontAndResizesTheFormOnlyForAnotherSize)
{
    control()->SetAspect(2100, 2970, 0);
    rebuild();
    // The same paper: nothing asked, nothing changed.
    edit(id::kPaperKind, platform::Variant(u"A4 縦"));
    EXPECT_TRUE(ui_->boxes.empty());
    ui_->answers = {IDYES};
    edit(id::kPaperKind, platform::Variant(u"A3 横"));
    ASSERT_EQ(box_texts(), (std::vector<std::u16string>{u"フォントの大きさを変更しますか"}));
    // The low four bits of a message box's type hold its set of buttons. The mask drops the icon
    // and default-button flags above them.
    EXPECT_EQ(ui_->boxes[0].type & 0xF, static_cast<UINT>(MB_YESNO));
    LONG w = 0, h = 0;
    control()->get_PaperWidth(&w);
    control()->get_PaperHeight(&h);
    // A3 landscape is 420 × 297 mm, hence 4200 and 2970.
    EXPECT_EQ(w, 4200);
    EXPECT_EQ(h, 2970);
    // The grid was rebuilt for the new paper.
    platform::ui::pump_messages();
    EXPECT_EQ(text(id::kPaperWidth), u"420");
    // Choosing the custom kind makes the size typable and changes nothing yet.
    edit(id::kPaperKind, platform::Variant(u"任意"));
    EXPECT_TRUE(item(id::kPaperWidth)->IsAllowEdit());
    control()->get_PaperWidth(&w);
    // The width is read again from the control after the choice, so the A3 value proves that only
    // the rows were unlocked.
    EXPECT_EQ(w, 4200);
}

// ---- the view, the notices and the idle checks ----

TEST_F(PropertyPane, BeforeTheMainWindowTheGridHoldsOnlyTheEmptyGroupData)
{
    // The hook makes the pane believe that there is no main window yet, although the fixture has
    // already started one.
    pane().m_fnHasMainWindow = [] { return false; };
    rebuild();
    ASSERT_EQ(groups(), (std::vector<std::u16string>{u"データ"}));
    EXPECT_EQ(pane().m_wndPropList.GetProperty(0)->GetSubItemsCount(), 0);
    // The idle check must report nothing here, or it would ask for a rebuild while the pane has no
    // window to work with.
    EXPECT_EQ(pane().CheckSelectionChanged(), 0);
    pane().m_fnHasMainWindow = nullptr;
}

TEST_F(PropertyPane, ASelectionAndAMoveWithoutANoticeArePickedUpAtIdleTheMoveOnlyInThePositionItems)
{
    ComPtr<IQDrawObj> box = add(4);
    // Hidden, the pane does not rebuild on the form's notice: only the idle check finds the change.
    main_->OnTogglePane(tablonx::ID_PANE_PROPERTIES);
    platform::ui::pump_messages();
    // The command toggles, so this makes sure that it hid the pane and did not show it.
    ASSERT_FALSE(pane().IsVisible());
    control()->SelectAll();
    platform::ui::pump_messages();
    EXPECT_EQ(text(id::kKind), u"<none>");
    idle();
    EXPECT_EQ(text(id::kKind), u"矩形");
    // The pointer is kept as the row's identity: a rebuild would put a new row in its place, while
    // an update of the position rows leaves this one alone.
    PropertyGridProperty* kind = item(id::kKind);
    RECT moved{500, 400, 1100, 800};
    box->SetPosition(&moved);
    idle();
    EXPECT_EQ(item(id::kKind), kind) << "a move does not rebuild";
    EXPECT_EQ(text(id::kLeft), u"500");
    EXPECT_EQ(text(id::kRight), u"1100");
    EXPECT_EQ(text(id::kTop), u"400");
    EXPECT_EQ(text(id::kBottom), u"800");
    // The next idle step finds nothing new.
    EXPECT_EQ(pane().CheckSelectionChanged(), 0);
    // Both checks answer 0 once the idle step has taken over the current selection and position. A
    // check that kept answering otherwise would make every idle step do the work again.
    EXPECT_EQ(pane().CheckPositionChanged(), 0);
    // A second object selected too: the idle step shows the multi-selection.
    add(6, {1200, 400, 1500, 800});
    control()->SelectAll();
    platform::ui::pump_messages();
    // The second element is selected on the form already, but the hidden pane still shows the
    // single rectangle until the idle step runs.
    EXPECT_EQ(text(id::kKind), u"矩形");
    idle();
    EXPECT_EQ(text(id::kKind), u"複数選択");
    EXPECT_EQ(pane().CheckSelectionChanged(), 0);
}

TEST_F(PropertyPane, HiddenThePaneRebuildsOnRequestEditOnlyAndMinusTwoDetachesIt)
{
    add(4);
    main_->OnTogglePane(tablonx::ID_PANE_PROPERTIES);
    platform::ui::pump_messages();
    control()->SelectAll();
    platform::ui::pump_messages();
    // Hidden, the pane accepts the change notice and leaves the grid as it was. The request for an
    // edit below rebuilds at once, with no pump in between.
    EXPECT_EQ(pane().m_xPropertyNotifySink.OnChanged(5), S_OK);
    EXPECT_EQ(text(id::kKind), u"<none>");
    EXPECT_EQ(pane().m_xPropertyNotifySink.OnRequestEdit(5), S_OK);
    EXPECT_EQ(text(id::kKind), u"矩形");
    // The form gives up: the pane lets the view go; the idle check then rebuilds an empty grid.
    EXPECT_EQ(pane().m_xPropertyNotifySink.OnChanged(-2), S_OK);
    EXPECT_EQ(pane().view(), nullptr);
    EXPECT_EQ(pane().m_dwCookie, 0u);
    // Losing the view counts as a change of the selection, so the check answers 1.
    EXPECT_EQ(pane().CheckSelectionChanged(), 1);
    rebuild();
    // With no view there is not even a group, unlike the state before the main window, which shows
    // one empty group.
    EXPECT_EQ(pane().m_wndPropList.GetPropertyCount(), 0);
}

TEST_F(PropertyPane, TheExpansionOfPositionIsKeptAcrossSelections)
{
    add(4);
    select_all();
    ASSERT_TRUE(item(id::kPosition));
    EXPECT_FALSE(item(id::kPosition)->IsExpanded());
    // The grid is rebuilt without any position row before the next element is added, so the state
    // has to outlive the row it belongs to.
    item(id::kPosition)->Expand(TRUE);
    clear_form();
    EXPECT_EQ(groups(), (std::vector<std::u16string>{u"用紙", u"規定値"}));
    add(6);
    select_all();
    EXPECT_TRUE(item(id::kPosition)->IsExpanded());
    // Collapsing has to be remembered as well, so a state that could only ever turn to expanded
    // would fail here.
    item(id::kPosition)->Expand(FALSE);
    rebuild();
    EXPECT_FALSE(item(id::kPosition)->IsExpanded());
}

// ---- the groups ----

TEST_F(PropertyPane, EachKindShowsItsGroupsAndItems)
{
    // An empty frame list means that the rows of 枠線 are not checked for that kind, not that the
    // group has none.
    struct Row {
        SHORT kind;
        std::vector<std::u16string> groups;
        std::vector<std::u16string> frame;  // the items of 枠線
    } const rows[] = {
        {1, {u"データ", u"枠線"}, {u"枠線フラグ", u"スタイル"}},
        {6, {u"データ", u"枠線", u"文字列"}, {u"枠線フラグ", u"スタイル", u"塗潰フラグ", u"塗潰しの色"}},
        // A sector offers the corner flag; the element itself keeps its corners off.
        {7,
         {u"データ", u"枠線", u"文字列"},
         {u"枠線フラグ", u"スタイル", u"塗潰フラグ", u"塗潰しの色", u"コーナーフラグ"}},
        {10, {u"データ", u"枠線"}, {u"枠線フラグ", u"スタイル"}},
        {5,
         {u"データ", u"枠線", u"文字列"},
         {u"枠線フラグ", u"スタイル", u"塗潰フラグ", u"塗潰しの色", u"コーナーフラグ", u"コーナーサイズ"}},
        {15, {u"データ", u"枠線", u"文字列"}, {}},
    };
    for (const Row& r : rows) {
        clear_form();
        ComPtr<IQDrawObj> o = add(r.kind);
        // All three flags are switched on so that every row depending on them can appear. What is
        // still missing is what the kind does not offer: kind 1 shows no fill or corner rows even
        // so.
        o->put_WithFrame(1);
        o->put_WithFill(1);
        o->put_WithCorner(1);
        select_all();
        EXPECT_EQ(groups(), r.groups) << r.kind;
        if (!r.frame.empty()) {
            // Index 1 is 枠線 for every kind in the table.
            EXPECT_EQ(labels(1), r.frame) << r.kind;
        }
    }
}

TEST_F(PropertyPane, AFramedFilledRoundedRectangleInFull)
{
    ComPtr<IQDrawObj> box = add(4, {300, 400, 900, 700});
    box->put_WithFrame(1);
    box->put_LineType(0);
    // Line widths are in 0.1 mm too, so 15 shows as 1.5 mm.
    box->put_LineWidth(15);
    box->put_WithFill(1);
    box->put_WithCorner(1);
    box->put_CornerX(40);
    box->put_CornerY(30);
    select_all();
    ASSERT_EQ(groups(), (std::vector<std::u16string>{u"データ", u"枠線", u"文字列"}));
    EXPECT_EQ(labels(0), (std::vector<std::u16string>{u"種類", u"データ連動", u"位置", u"リンクフラグ", u"編集保護"}));
    EXPECT_EQ(text(id::kKind), u"矩形");
    EXPECT_EQ(text(id::kDataLink), u"連動なし");
    EXPECT_EQ(text(id::kLeft), u"300");
    EXPECT_EQ(text(id::kBottom), u"700");
    EXPECT_EQ(text(id::kLinkFlag), u"ハイパーリンクなし");
    EXPECT_EQ(text(id::kFrameFlag), u"枠線あり");
    EXPECT_EQ(text(id::kLineType), u"実線");
    EXPECT_EQ(text(id::kLineWidth), u"1.5 mm");
    EXPECT_EQ(text(id::kFillFlag), u"塗潰");
    EXPECT_EQ(text(id::kCornerFlag), u"コーナーあり");
    EXPECT_EQ(text(id::kCornerX), u"40");
    EXPECT_EQ(text(id::kCornerY), u"30");
    // The box is 900 - 300 = 600 wide and 700 - 400 = 300 tall. The limit of 300 equals both half
    // the width and the full height, so this value alone does not tell which one sets it.
    EXPECT_EQ(item(id::kCornerX)->GetSpinMax(), 300);
    // Without text only the flag.
    EXPECT_EQ(labels(2), (std::vector<std::u16string>{u"文字列フラグ"}));
    EXPECT_EQ(text(id::kTextFlag), u"文字列なし");
    // The cast checks the class of the row: a colour has to be edited in a colour row, not in a
    // plain text one.
    EXPECT_TRUE(dynamic_cast<apps_common::CQPropertyGridColorProperty*>(item(id::kFrameColor)));
}

TEST_F(PropertyPane, AWidthOfZeroAndAlignmentCodesShowAsThePartSays)
{
    ComPtr<IQDrawObj> text_obj = add(8);
    text_obj->put_WithText(1);
    text_obj->put_WithFrame(1);
    text_obj->put_LineWidth(0);
    text_obj->put_TextAlign(6);
    select_all();
    // A width of 0 shows the same mark as mixed values do in a multi-selection.
    EXPECT_EQ(text(id::kLineWidth), u"*****");
    EXPECT_EQ(text(id::kTextAlign), u"右端中");
    text_obj->put_TextAlign(3);
    // The alignment was set on the element itself while the selection stayed the same, so the grid
    // is built again to read it.
    rebuild();
    EXPECT_EQ(text(id::kTextAlign), u"左端上");
}

TEST_F(PropertyPane, AMultiSelectionShowsMixedValuesAndLeavesOutWhatAFlagHides)
{
    ComPtr<IQDrawObj> framed = add(4, {300, 300, 900, 700});
    ComPtr<IQDrawObj> bare = add(4, {1000, 300, 1600, 700});
    framed->put_WithFrame(1);
    framed->put_WithCorner(1);
    bare->put_WithFrame(0);
    select_all();
    EXPECT_EQ(text(id::kKind), u"複数選択");
    // One frame is on and the other off, so the row shows the mark for mixed values.
    EXPECT_EQ(text(id::kFrameFlag), u"*****");
    // The style and corner rows need a frame on every selected element. One of the two has none,
    // so they are left out although the other has both a frame and corners.
    EXPECT_FALSE(item(id::kStyle));
    EXPECT_FALSE(item(id::kCornerFlag));
    EXPECT_FALSE(item(id::kCornerSize));
}

TEST_F(PropertyPane, DatesOnOneDateShowTheDateGroupOnTwoDatesTheTextGroup)
{
    ComPtr<IQDrawObj> a = add(9, {300, 300, 900, 500});
    ComPtr<IQDrawObj> b = add(9, {300, 600, 900, 800});
    // A DATE counts days, so equal numbers are the same day and the 46099.0 set later is the day
    // after.
    a->put_Date(46098.0);
    b->put_Date(46098.0);
    select_all();
    EXPECT_EQ(groups().back(), u"日付");
    EXPECT_TRUE(dynamic_cast<apps_common::CQPropertyGridDateProperty*>(item(id::kDate)));
    EXPECT_EQ(options(id::kFormat).size(), 20u);
    b->put_Date(46099.0);
    // A new date leaves the selection as it was, so the merged selection is marked dirty and
    // refreshed by hand before the rebuild reads it.
    pane().m_pMultiSel->MarkDirty();
    pane().m_pMultiSel->UpdateSelection();
    rebuild();
    EXPECT_EQ(groups().back(), u"文字列");
}

TEST_F(PropertyPane, ASystemTextShowsItsHostAloneAndTheSelectionMarkAmongOthers)
{
    ComPtr<IQDrawObj> sys = add(8, {300, 300, 900, 500});
    sys->put_WithText(1);
    sys->put_System(1);
    sys->put_SysID(2);
    select_all();
    EXPECT_EQ(text(id::kKind), u"システム文字");
    // The element's host: the field's name, format and text (decided).
    EXPECT_EQ(text(id::kDataLink), u"表題");
    // These two are fatal because the row is used through its pointer just below.
    ASSERT_TRUE(item(id::kFormat));
    ASSERT_TRUE(item(id::kText));
    EXPECT_FALSE(item(id::kText)->IsAllowEdit());
    EXPECT_EQ(item(id::kText)->GetDescription(), u"書式を適用したシステム文字列");
    // The form keeps a system text's text flag: its row offers no choice to take it away.
    EXPECT_EQ(text(id::kTextFlag), u"文字列あり");
    EXPECT_TRUE(options(id::kTextFlag).empty());

    ComPtr<IQDrawObj> plain = add(8, {300, 600, 900, 800});
    plain->put_WithText(1);
    select_all();
    EXPECT_EQ(text(id::kKind), u"システム複数選択");
    EXPECT_EQ(text(id::kDataLink), u"連動あり[選択内]");
    EXPECT_TRUE(options(id::kTextFlag).empty());
    // An ordinary text among the selected has no field behind it, so the format and text rows go.
    // The alignment stays, as both elements have one.
    EXPECT_FALSE(item(id::kFormat));
    EXPECT_FALSE(item(id::kText));
    EXPECT_TRUE(item(id::kTextAlign));
}

// ---- the edits ----

TEST_F(PropertyPane, TheLeftEdgeOfOneObjectIsOneStepAndOfTwoObjectsMovesNothing)
{
    ComPtr<IQDrawObj> box = add(4, {300, 400, 900, 700});
    select_all();
    edit(id::kLeft, platform::Variant(LONG{150}));
    EXPECT_EQ(position(box.get()).left, 150);
    // Only the left edge moves. The right one stays at 900, so the box grows from 600 to 750 wide.
    EXPECT_EQ(position(box.get()).right, 900);
    EXPECT_NE(undo_text().find(u"書式要素の移動/変更"), std::u16string::npos);
    // A single undo has to bring back the old edge, which shows that the edit was recorded as one
    // step.
    control()->Undo();
    EXPECT_EQ(position(box.get()).left, 300);

    ComPtr<IQDrawObj> other = add(4, {1000, 400, 1600, 700});
    select_all();
    edit(id::kLeft, platform::Variant(LONG{150}));
    // One typed left edge cannot suit both boxes without placing them on top of each other, and
    // both keep their own.
    EXPECT_EQ(position(box.get()).left, 300);
    EXPECT_EQ(position(other.get()).left, 1000);
    // The history is not left open: the next edit is its own step.
    edit(id::kFrameFlag, platform::Variant(u"枠線なし"));
    // The variable starts at the opposite of the expected value, so a getter that writes nothing
    // cannot pass the check.
    LONG framed = 1;
    other->get_WithFrame(&framed);
    EXPECT_EQ(framed, 0);
    control()->Undo();
    other->get_WithFrame(&framed);
    EXPECT_EQ(framed, 1);
}

TEST_F(PropertyPane, EachItemWritesItsPropertyAsOneStep)
{
    ComPtr<IQDrawObj> text_obj = add(4);
    text_obj->put_WithFrame(1);
    text_obj->put_WithCorner(1);
    text_obj->put_WithFill(1);
    select_all();
    // Text on, with the control's font.
    edit(id::kTextFlag, platform::Variant(u"文字列あり"));
    // The alignment and font rows exist only for an element with text, and the table below edits
    // them.
    rebuild();
    // The three readers take the getter as a member pointer and widen its result to long, so one
    // table can hold SHORT, LONG and OLE_COLOR properties alike.
    const auto number = [&](HRESULT (STDMETHODCALLTYPE IQDrawObj::*get)(SHORT*)) {
        SHORT v = -1;
        ((*text_obj).*get)(&v);
        return static_cast<long>(v);
    };
    const auto flag = [&](HRESULT (STDMETHODCALLTYPE IQDrawObj::*get)(LONG*)) {
        LONG v = -1;
        ((*text_obj).*get)(&v);
        return static_cast<long>(v);
    };
    const auto color = [&](HRESULT (STDMETHODCALLTYPE IQDrawObj::*get)(OLE_COLOR*)) {
        OLE_COLOR v = 0;
        ((*text_obj).*get)(&v);
        return static_cast<long>(v);
    };
    // Each row gives the value as the user picks it and the number the element must then hold. The
    // two can run opposite ways: 編集不可 (no editing) clears the edit flag to 0. Colours keep red in
    // the lowest byte, so 0x0000FF is pure red.
    struct Row {
        int item_id;
        platform::Variant value;
        std::function<long()> read;
        long expected;
    } const rows[] = {
        {id::kEditGuard, platform::Variant(u"編集不可"), [&] { return flag(&IQDrawObj::get_WithEdit); }, 0},
        {id::kLineType, platform::Variant(u"破線"), [&] { return number(&IQDrawObj::get_LineType); }, 2},
        {id::kFrameColor, platform::Variant(LONG{0x0000FF}), [&] { return color(&IQDrawObj::get_FrameColor); }, 0xFF},
        {id::kFillColor, platform::Variant(LONG{0x00FF00}), [&] { return color(&IQDrawObj::get_BackColor); }, 0xFF00},
        {id::kCornerX, platform::Variant(LONG{40}), [&] { return number(&IQDrawObj::get_CornerX); }, 40},
        {id::kTextAlign, platform::Variant(u"中央下"), [&] { return number(&IQDrawObj::get_TextAlign); }, 9},
        {id::kFontSize, platform::Variant(u"24"), [&] { return number(&IQDrawObj::get__fontSize); }, 24},
        {id::kItalic, platform::Variant(u"はい"), [&] { return flag(&IQDrawObj::get__fontItalic); }, 1},
        {id::kTextColor, platform::Variant(LONG{0x123456}), [&] { return color(&IQDrawObj::get_TextColor); }, 0x123456},
    };
    for (const Row& r : rows) {
        // The old value is read first, since undo has to return to exactly this. Redo then puts
        // the new value back, so the edits add up and later rows work on an element that already
        // carries the earlier ones.
        const long before = r.read();
        edit(r.item_id, r.value);
        EXPECT_EQ(r.read(), r.expected) << r.item_id;
        EXPECT_NE(undo_text().find(u"書式要素の移動/変更"), std::u16string::npos) << r.item_id;
        control()->Undo();
        EXPECT_EQ(r.read(), before) << r.item_id;
        control()->Redo();
        EXPECT_EQ(r.read(), r.expected) << r.item_id;
        rebuild();
    }
    // Text that is no number leaves the font size as it was.
    edit(id::kFontSize, platform::Variant(u"大"));
    // The size is still the 24 that the loop left after its last redo.
    EXPECT_EQ(number(&IQDrawObj::get__fontSize), 24);
    edit(id::kText, platform::Variant(u"工程会議"));
    platform::Bstr words;
    text_obj->get_Text(words.put());
    EXPECT_EQ(words.str(), u"工程会議");
}

TEST_F(PropertyPane, FrameAndFillEditsWriteInTheirOrder)
{
    ComPtr<IQDrawObj> box = add(4);
    box->put_WithFrame(1);
    box->put_WithFill(1);
    box->put_FillPattern(2);
    select_all();
    edit(id::kLineWidth, platform::Variant(u"1.5 mm"));
    SHORT width = 0;
    box->get_LineWidth(&width);
    // The text with its unit is turned back into tenths of a millimetre: 1.5 mm becomes 15.
    EXPECT_EQ(width, 15);
    // なし: the frame goes, then the line type is taken; the next rebuild shows no style.
    edit(id::kLineType, platform::Variant(u"なし"));
    LONG frame = 1;
    SHORT type = 0;
    box->get_WithFrame(&frame);
    box->get_LineType(&type);
    EXPECT_EQ(frame, 0);
    // The frame flag decides which rows exist, so the missing style row shows only once the grid
    // is built again.
    rebuild();
    EXPECT_EQ(text(id::kFrameFlag), u"枠線なし");
    EXPECT_FALSE(item(id::kStyle));
    edit(id::kFillFlag, platform::Variant(u"透明"));
    LONG fill = 1;
    box->get_WithFill(&fill);
    EXPECT_EQ(fill, 0);
    edit(id::kFillFlag, platform::Variant(u"塗潰"));
    box->get_WithFill(&fill);
    EXPECT_EQ(fill, 1);
    // The fill colour item appears again after the rebuild the edit asked for.
    platform::ui::pump_messages();
    EXPECT_TRUE(item(id::kFillColor));
}

TEST_F(PropertyPane, TextOnTakesTheControlsFontAndBoldOnThreeTextsIsOneStep)
{
    ComPtr<IQDrawObj> box = add(4);
    select_all();
    edit(id::kTextFlag, platform::Variant(u"文字列あり"));
    LONG with_text = 0, has_font = 0;
    box->get_WithText(&with_text);
    box->get_HasFont(&has_font);
    EXPECT_EQ(with_text, 1);
    // Switching the text on must also give the box a font, or the font rows would have nothing to
    // show.
    EXPECT_NE(has_font, 0);
    platform::ui::pump_messages();
    EXPECT_TRUE(item(id::kText));

    clear_form();
    std::vector<ComPtr<IQDrawObj>> texts;
    for (int i = 0; i < 3; ++i) {
        // The boxes start at 300, 1000 and 1700 and are 600 wide, which leaves a gap of 100
        // between them.
        const LONG x = 300 + i * 700;
        texts.push_back(add(4, {x, 300, x + 600, 600}));
    }
    select_all();
    edit(id::kTextFlag, platform::Variant(u"文字列あり"));
    rebuild();
    ASSERT_TRUE(item(id::kBold));
    edit(id::kBold, platform::Variant(u"はい"));
    for (const auto& t : texts) {
        LONG bold = 0;
        t->get__fontBold(&bold);
        EXPECT_EQ(bold, 1);
    }
    // One undo has to clear all three. Were each text a step of its own, only the last would turn
    // back.
    control()->Undo();
    for (const auto& t : texts) {
        LONG bold = 1;
        t->get__fontBold(&bold);
        EXPECT_EQ(bold, 0);
    }
}

TEST_F(PropertyPane, ASystemDateSnapsBackAndTheLinkFlagShowsOrHidesTheHyperlink)
{
    ComPtr<IQDrawObj> date = add(9);
    date->put_System(1);
    date->put_SysID(4);
    date->put_Date(46098.0);
    select_all();
    auto* item_date = dynamic_cast<apps_common::CQPropertyGridDateProperty*>(item(id::kDate));
    ASSERT_TRUE(item_date);
    // The shown text is taken before the edit, so the check below proves that the row went back to
    // it.
    const std::u16string shown = item_date->FormatProperty();
    edit(id::kDate, platform::Variant(u"2030年01月01日"));
    DATE kept = 0;
    date->get_Date(&kept);
    EXPECT_DOUBLE_EQ(kept, 46098.0);
    EXPECT_EQ(item_date->FormatProperty(), shown);
    // The row must not stay marked as changed either, as the element refused the date.
    EXPECT_FALSE(item_date->IsValueChanged());

    clear_form();
    ComPtr<IQDrawObj> box = add(4);
    select_all();
    // The address row exists only while the link flag is on, so it is missing at first, appears
    // after the flag's edit and goes again when the flag is cleared.
    EXPECT_FALSE(item(id::kURL));
    edit(id::kLinkFlag, platform::Variant(u"ハイパーリンク付"));
    LONG with_url = 0;
    box->get_WithURL(&with_url);
    EXPECT_EQ(with_url, 1);
    platform::ui::pump_messages();
    ASSERT_TRUE(item(id::kURL));
    edit(id::kURL, platform::Variant(u"https://example.com/"));
    platform::Bstr url;
    box->get_URL(url.put());
    EXPECT_EQ(url.str(), u"https://example.com/");
    edit(id::kLinkFlag, platform::Variant(u"ハイパーリンクなし"));
    platform::ui::pump_messages();
    EXPECT_FALSE(item(id::kURL));
}

}  // namespace
