// The property grid built from a table as a pane builds it: finding items by data id, the
// refusals of options and spins, one notice per edit through the in-place editors, the marking
// of changed values, the alphabetical mode and its way back, the description area, and no
// painting while redrawing is off. The font item goes through the UI service's font dialog.
// The name column fits the names shown, or keeps the width the user drags it to.
#include <platform/frame/property_grid.h>
#include <platform/ui/monitor.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace {

using namespace platform::frame;
using platform::Variant;
using platform::ui::RecordingUiService;

enum class Kind { group, text, options, spin, flag, font };

struct GridRow {
    DWORD_PTR parent;  // 0: a top-level item
    DWORD_PTR id;
    const char16_t* name;
    Kind kind;
    const char16_t* value;
    const char16_t* description;
};

// Two groups, the second with a sub-group, as the pane's categories nest them.
const GridRow kGridRows[] = {
    {0, 30, u"基本事項", Kind::group, nullptr, nullptr},
    {30, 31, u"プロジェクト名", Kind::text, u"工程表A", u"プロジェクトの名称を表示します。"},
    {30, 32, u"期間", Kind::text, u"120日間", u"プロジェクトの期間（暦日）を表示します。"},
    {0, 36, u"休日設定", Kind::group, nullptr, nullptr},
    {36, 37, u"休日表示", Kind::options, u"点線", u"休日の線の種類を選びます。"},
    {36, 38, u"オフセット", Kind::spin, u"0", u"-16から16の間で指定します。"},
    {36, 39, u"詳細", Kind::group, nullptr, nullptr},
    {39, 40, u"ロック", Kind::flag, nullptr, u"編集を禁止します。"},
    {39, 41, u"フォント", Kind::font, nullptr, u"作業名の文字です。"},
};

LOGFONTW make_font(const char16_t* face, LONG height)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = 400;
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
        lf.lfFaceName[i] = static_cast<WCHAR>(face[i]);
    return lf;
}

std::unique_ptr<PropertyGridProperty> make_item(const GridRow& row)
{
    switch (row.kind) {
    case Kind::group:
        return std::make_unique<PropertyGridProperty>(row.name, row.id);
    case Kind::text: {
        auto p = std::make_unique<PropertyGridProperty>(row.name, Variant(row.value), row.description, row.id);
        if (row.id == 32) p->AllowEdit(FALSE);
        return p;
    }
    case Kind::options: {
        auto p = std::make_unique<PropertyGridProperty>(row.name, Variant(row.value), row.description, row.id);
        for (const char16_t* o : {u"なし", u"点線", u"破線", u"実線"})
            p->AddOption(o);
        p->AllowEdit(FALSE);
        return p;
    }
    case Kind::spin: {
        auto p = std::make_unique<PropertyGridProperty>(row.name, Variant(SHORT(0)), row.description, row.id);
        p->EnableSpinControl(TRUE, -16, 16);
        return p;
    }
    case Kind::flag:
        return std::make_unique<PropertyGridProperty>(row.name, Variant(true), row.description, row.id);
    case Kind::font:
        return std::make_unique<PropertyGridFontProperty>(row.name, make_font(u"Noto Sans CJK JP", -12), 0,
                                                          row.description, row.id, 0x0000FF);
    }
    return nullptr;
}

// Adds the rows in order: groups to the grid first, their items after, as the builders do.
void fill(PropertyGrid& grid)
{
    for (const auto& row : kGridRows) {
        auto item = make_item(row);
        if (row.parent == 0)
            grid.AddProperty(std::move(item));
        else
            grid.FindItemByData(row.parent)->AddSubItem(std::move(item));
    }
}

class PropertyGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner_ = platform::ui::create_window(nullptr, RECT{0, 0, 360, 420}, WS_VISIBLE,
                                             [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                                 if (m == AFX_WM_PROPERTY_CHANGED) {
                                                     notices.push_back(reinterpret_cast<PropertyGridProperty*>(l));
                                                     notice_ids.push_back(w);
                                                     notice_values.push_back(
                                                         reinterpret_cast<PropertyGridProperty*>(l)->FormatProperty());
                                                     if (on_notice) on_notice();
                                                     return 0;
                                                 }
                                                 return DefWindowProc(h, m, w, l);
                                             });
        grid_ = std::make_unique<PropertyGrid>();
        ASSERT_TRUE(grid_->Create(WS_VISIBLE, RECT{0, 0, 360, 420}, owner_, 2));
        grid_->MarkModifiedProperties(TRUE, TRUE);
        fill(*grid_);
    }
    void TearDown() override
    {
        grid_.reset();
        DestroyWindow(owner_);
        platform::ui::pump_messages();
    }

    PropertyGridProperty* item(DWORD_PTR id) const { return grid_->FindItemByData(id); }
    QModelIndex index(DWORD_PTR id, int column = 0) const { return grid_->index_of(item(id), column); }
    bool bold(DWORD_PTR id) const
    {
        return grid_->view()->model()->data(index(id, 1), Qt::FontRole).value<QFont>().bold();
    }
    std::vector<std::u16string> top_level_names() const
    {
        std::vector<std::u16string> names;
        auto* model = grid_->view()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            names.push_back(model->index(r, 0).data().toString().toStdU16String());
        return names;
    }
    // Opens the item's in-place editor as a click on its value does.
    QWidget* open_editor(DWORD_PTR id)
    {
        const QModelIndex value = index(id, 1);
        grid_->view()->setCurrentIndex(value);
        grid_->view()->edit(value);
        return grid_->view()->indexWidget(value);
    }

    // Return in an in-place editor commits from the event loop.
    static void press_return(QWidget* editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    std::shared_ptr<RecordingUiService> ui_ = std::make_shared<RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    HWND owner_ = nullptr;
    std::unique_ptr<PropertyGrid> grid_;
    std::vector<PropertyGridProperty*> notices;
    std::vector<WPARAM> notice_ids;
    std::vector<std::u16string> notice_values;  // each noticed item's value as the owner read it
    std::function<void()> on_notice;           // what the owner does on a notice, after noting it
};

TEST_F(PropertyGridTest, FindItemByDataSearchesSubItemsOnlyWhenAsked)
{
    struct Case {
        DWORD_PTR id;
        BOOL sub_items;
        const char16_t* found;  // null: none
    };
    const Case cases[] = {
        {30, TRUE, u"基本事項"}, {36, FALSE, u"休日設定"}, {31, TRUE, u"プロジェクト名"},
        {40, TRUE, u"ロック"},   {31, FALSE, nullptr},     {99, TRUE, nullptr},
    };
    for (const auto& c : cases) {
        const PropertyGridProperty* p = grid_->FindItemByData(c.id, c.sub_items);
        if (!c.found) {
            EXPECT_EQ(p, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->GetName(), c.found);
    }
    // The nested item sits under the sub-group, under its group.
    EXPECT_EQ(item(40)->GetParent(), item(39));
    EXPECT_EQ(item(39)->GetParent(), item(36));
}

TEST_F(PropertyGridTest, OptionsSpinsAndFlagsRefuseOtherValues)
{
    struct Case {
        DWORD_PTR id;
        const char16_t* typed;
        bool taken;
        const char16_t* shown;
    };
    const Case cases[] = {
        {37, u"破線", true, u"破線"},   {37, u"波線", false, u"点線"}, {37, u"", false, u"点線"},
        {38, u"16", true, u"16"},       {38, u"-16", true, u"-16"},    {38, u"17", false, u"0"},
        {38, u"1.5", false, u"0"},      {38, u"abc", false, u"0"},     {38, u"", false, u"0"},
        {40, u"False", true, u"False"}, {40, u"no", false, u"True"},
    };
    for (const auto& c : cases) {
        notices.clear();
        ui_->beeps.clear();
        PropertyGridProperty* p = item(c.id);
        EXPECT_EQ(grid_->EditItem(p, c.typed), c.taken ? TRUE : FALSE)
            << c.id << " " << QString::fromStdU16String(c.typed).toStdString();
        EXPECT_EQ(p->FormatProperty(), c.shown) << c.id;
        EXPECT_EQ(notices.size(), c.taken ? 1u : 0u) << c.id;
        EXPECT_EQ(ui_->beeps.size(), c.taken ? 0u : 1u) << c.id;
        p->ResetOriginalValue();
    }
    // The spin's value keeps its type.
    grid_->EditItem(item(38), u"5");
    EXPECT_EQ(item(38)->GetValue().vt(), VT_I2);
    // Groups take no value; an option is listed once unless asked otherwise.
    EXPECT_FALSE(grid_->EditItem(item(30), u"x"));
    EXPECT_FALSE(item(37)->AddOption(u"破線"));
    EXPECT_EQ(item(37)->GetOptionCount(), 4);
    EXPECT_TRUE(item(37)->AddOption(u"破線", FALSE));
    EXPECT_EQ(item(37)->GetOptionCount(), 5);
}

// A spin whose range is one value (0 to 0, as a coordinate's) sets no range: any whole number
// typed is taken, where it was cut to 0; text that is no whole number is still refused.
TEST_F(PropertyGridTest, ASpinOfOneValueTakesAnyWholeNumber)
{
    auto added = std::make_unique<PropertyGridProperty>(u"左端", Variant(LONG(120)), u"左端の座標", 90);
    added->EnableSpinControl(TRUE, 0, 0);
    PropertyGridProperty* p = added.get();
    grid_->AddProperty(std::move(added));
    const struct {
        const char16_t* typed;
        bool taken;
        const char16_t* shown;
    } cases[] = {{u"150", true, u"150"},    {u"-20", true, u"-20"},          {u"2970", true, u"2970"},
                 {u"abc", false, u"2970"},  {u"99999999999", false, u"2970"}, {u"", false, u"2970"}};
    for (const auto& c : cases) {
        EXPECT_EQ(grid_->EditItem(p, c.typed), c.taken ? TRUE : FALSE) << QString::fromStdU16String(c.typed).toStdString();
        EXPECT_EQ(p->FormatProperty(), c.shown);
    }
    // The in-place spin box takes a coordinate as large as a paper's too.
    grid_->view()->setCurrentIndex(grid_->index_of(p, 1));
    grid_->view()->edit(grid_->index_of(p, 1));
    auto* spin = grid_->view()->findChild<QSpinBox*>();
    ASSERT_TRUE(spin);
    EXPECT_GE(spin->maximum(), 32000);
    EXPECT_LE(spin->minimum(), 0);
}

// The colour palette asked to open by the screen's right or bottom edge opens whole on the
// screen: moved left, and above its row when there is no room below.
TEST_F(PropertyGridTest, TheColourPaletteStaysOnTheScreen)
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    for (const POINT at : {POINT{width - 30, 100}, POINT{100, height - 5}}) {
        ColorPopupMenu::Settings settings;
        settings.colors.assign(40, 0x00FF00);
        settings.columns = 10;
        ColorPopupMenu menu(settings);
        ASSERT_TRUE(menu.Create(grid_->widget(), at, 18));
        const QRect r = menu.widget()->geometry();
        EXPECT_GE(r.left(), 0);
        EXPECT_GE(r.top(), 0);
        EXPECT_LE(r.right(), width - 1) << at.x;
        EXPECT_LE(r.bottom(), height - 1) << at.y;
        if (at.y > height / 2) {
            EXPECT_LE(r.bottom(), at.y - 18);
        }
        menu.widget()->hide();
    }
}

TEST_F(PropertyGridTest, EachEditThroughTheInPlaceEditorSendsOneNoticeWithTheItem)
{
    // Text typed into the line editor.
    auto* line = qobject_cast<QLineEdit*>(open_editor(31));
    ASSERT_TRUE(line);
    line->setText(QStringLiteral("工程表B"));
    press_return(line);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], item(31));
    EXPECT_EQ(notice_ids[0], 2u);
    EXPECT_EQ(item(31)->GetValue().as_string(), u"工程表B");

    // An option chosen from the list.
    auto* combo = qobject_cast<QComboBox*>(open_editor(37));
    ASSERT_TRUE(combo);
    EXPECT_FALSE(combo->isEditable());
    combo->setCurrentIndex(3);
    press_return(combo);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], item(37));
    EXPECT_EQ(item(37)->FormatProperty(), u"実線");

    // The spin box stays within its range.
    auto* spin = qobject_cast<QSpinBox*>(open_editor(38));
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->minimum(), -16);
    EXPECT_EQ(spin->maximum(), 16);
    spin->setValue(-3);
    press_return(spin);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[2], item(38));

    // The same text again changes nothing and tells nobody; a read-only item has no editor.
    line = qobject_cast<QLineEdit*>(open_editor(31));
    ASSERT_TRUE(line);
    press_return(line);
    EXPECT_EQ(notices.size(), 3u);
    EXPECT_EQ(open_editor(32), nullptr);
}

// A value picked from an item's open list (its button drops the list down) is the user's choice
// made: the owner is told at once, once, and the edit ends, with or without the owner building
// the grid again meanwhile, as a pane does after a change. It waited in the closed editor until
// the focus went elsewhere. Escape closes the list and changes nothing.
TEST_F(PropertyGridTest, AValuePickedFromTheOpenListIsTakenAtOnceAsOneChange)
{
    enum class Pick { down_enter, up_enter, click, escape };
    const struct {
        const char* what;
        Pick pick;
        bool rebuilt;  // the owner fills the grid anew when told
        const char16_t* taken;  // null: nothing taken
    } cases[] = {
        {"Down, Enter", Pick::down_enter, false, u"破線"},
        {"Up, Enter", Pick::up_enter, false, u"なし"},
        {"a click on an entry", Pick::click, false, u"実線"},
        {"Down, Enter, the grid rebuilt", Pick::down_enter, true, u"破線"},
        {"a click, the grid rebuilt", Pick::click, true, u"実線"},
        {"Escape", Pick::escape, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grid_->RemoveAll();
        fill(*grid_);
        QApplication::processEvents();  // the rows laid out, as the user sees them before a click
        notices.clear();
        notice_values.clear();
        on_notice = c.rebuilt ? std::function<void()>([this] {
            grid_->RemoveAll();
            fill(*grid_);
        })
                              : nullptr;
        item(37)->OnClickButton(POINT{0, 0});
        auto* combo = qobject_cast<QComboBox*>(grid_->view()->indexWidget(index(37, 1)));
        ASSERT_TRUE(combo);
        // The editor, and its list with it, may be gone once the events have run.
        const QPointer<QAbstractItemView> list = combo->view();
        ASSERT_TRUE(list->isVisible()) << "the button drops the list down";
        switch (c.pick) {
        case Pick::down_enter:
        case Pick::up_enter:
            QTest::keyClick(list, c.pick == Pick::down_enter ? Qt::Key_Down : Qt::Key_Up);
            QTest::keyClick(list, Qt::Key_Return);
            break;
        case Pick::click: {
            // As a pointer does: moved onto the entry, pressed and let go there.
            const QPoint at = list->visualRect(list->model()->index(3, 0)).center();
            QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(list->viewport(), &move);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            break;
        }
        case Pick::escape:
            QTest::keyClick(list, Qt::Key_Escape);
            break;
        }
        QApplication::processEvents();
        EXPECT_FALSE(list && list->isVisible());
        if (!c.taken) {
            EXPECT_TRUE(notices.empty());
            EXPECT_EQ(item(37)->FormatProperty(), u"点線");
            continue;
        }
        ASSERT_EQ(notice_values.size(), 1u);
        EXPECT_EQ(notice_values[0], c.taken);
        // The edit is over: the row shows the value (the grid's new item's, once rebuilt).
        EXPECT_EQ(grid_->view()->indexWidget(index(37, 1)), nullptr);
        EXPECT_FALSE(grid_->view()->findChild<QComboBox*>() && grid_->view()->findChild<QComboBox*>()->isVisible());
        if (!c.rebuilt) {
            EXPECT_EQ(item(37)->FormatProperty(), c.taken);
        }
    }
}

// In the closed editor the arrow keys only step through the options, as typing does in a text:
// nothing is told until Enter, which tells the value reached, once.
TEST_F(PropertyGridTest, ArrowKeysOnTheClosedListStepUntilEnterTakesTheValue)
{
    auto* combo = qobject_cast<QComboBox*>(open_editor(37));
    ASSERT_TRUE(combo);
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(item(37)->FormatProperty(), u"点線");
    press_return(combo);
    ASSERT_EQ(notice_values.size(), 1u);
    EXPECT_EQ(notice_values[0], u"実線");
}

TEST_F(PropertyGridTest, AChangedValueStaysMarkedUntilItBecomesTheReference)
{
    EXPECT_FALSE(bold(31));
    grid_->EditItem(item(31), u"工程表B");
    EXPECT_TRUE(item(31)->IsValueChanged());
    EXPECT_TRUE(bold(31));
    EXPECT_FALSE(bold(37));
    grid_->EditItem(item(37), u"なし");  // another edit leaves the first marked
    EXPECT_TRUE(bold(31));

    item(31)->SetOriginalValue(item(31)->GetValue());
    EXPECT_FALSE(item(31)->IsValueChanged());
    EXPECT_FALSE(bold(31));

    grid_->EditItem(item(31), u"工程表C");
    item(31)->ResetOriginalValue();
    EXPECT_EQ(item(31)->FormatProperty(), u"工程表B");
    EXPECT_FALSE(bold(31));

    // Without marking, nothing is bold.
    grid_->EditItem(item(31), u"工程表D");
    grid_->MarkModifiedProperties(FALSE);
    EXPECT_FALSE(bold(31));
}

TEST_F(PropertyGridTest, AlphabeticalModeListsTheValuesByNameAndComesBackWithTheExpandStates)
{
    grid_->view()->collapse(index(36));  // the user folds a group
    ASSERT_FALSE(item(36)->IsExpanded());
    ASSERT_TRUE(item(39)->IsExpanded());

    grid_->SetAlphabeticMode(TRUE);
    EXPECT_TRUE(grid_->IsAlphabeticMode());
    std::vector<std::u16string> sorted = {u"プロジェクト名", u"期間",   u"休日表示",
                                          u"オフセット",     u"ロック", u"フォント"};
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(top_level_names(), sorted);
    EXPECT_FALSE(index(36).isValid());  // groups are not listed
    grid_->view()->setCurrentIndex(index(37));
    EXPECT_EQ(grid_->GetCurSel(), item(37));

    grid_->SetAlphabeticMode(FALSE);
    EXPECT_EQ(top_level_names(), (std::vector<std::u16string>{u"基本事項", u"休日設定"}));
    EXPECT_TRUE(grid_->view()->isExpanded(index(30)));
    EXPECT_FALSE(grid_->view()->isExpanded(index(36)));
    EXPECT_TRUE(grid_->view()->isExpanded(index(39)));
    EXPECT_EQ(grid_->GetCurSel(), item(37));  // the selection stays

    grid_->ExpandAll(TRUE);
    EXPECT_TRUE(grid_->view()->isExpanded(index(36)));
    EXPECT_TRUE(item(36)->IsExpanded());
}

TEST_F(PropertyGridTest, TheDescriptionAreaFollowsTheSelection)
{
    ShowWindow(owner_, SW_SHOW);
    grid_->SetCurSel(item(37));
    EXPECT_EQ(grid_->description_title(), u"休日表示");
    EXPECT_EQ(grid_->description_text(), u"休日の線の種類を選びます。");

    // A click on another row.
    QTreeView* view = grid_->view();
    QTest::qWait(20);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index(31)).center());
    EXPECT_EQ(grid_->GetCurSel(), item(31));
    EXPECT_EQ(grid_->description_title(), u"プロジェクト名");
    EXPECT_EQ(grid_->description_text(), u"プロジェクトの名称を表示します。");

    // A changed description shows at once; a group shows its name alone.
    item(31)->SetDescription(u"名称です。");
    EXPECT_EQ(grid_->description_text(), u"名称です。");
    grid_->SetCurSel(item(30));
    EXPECT_EQ(grid_->description_title(), u"基本事項");
    EXPECT_EQ(grid_->description_text(), u"");

    grid_->EnableDescriptionArea(FALSE);
    EXPECT_FALSE(grid_->IsDescriptionArea());
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TEST_F(PropertyGridTest, NothingIsPaintedWhileRedrawingIsOff)
{
    ShowWindow(owner_, SW_SHOW);
    PaintCounter counter;
    grid_->view()->viewport()->installEventFilter(&counter);
    // The shown grid's own first paint is over before redrawing goes off (a loaded machine
    // can deliver it late).
    QTRY_VERIFY_WITH_TIMEOUT(counter.paints > 0, 5000);
    QTest::qWait(30);

    SendMessage(grid_->hwnd(), WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(grid_->IsRedraw());
    counter.paints = 0;
    grid_->RemoveAll();
    for (int g = 0; g < 40; ++g) {
        grid_->AddProperty(std::make_unique<PropertyGridProperty>(u"グループ", 1000 + g));
        grid_->GetProperty(g)->AddSubItem(
            std::make_unique<PropertyGridProperty>(u"値", Variant(LONG(g)), u"", 2000 + g));
    }
    grid_->ExpandAll(TRUE);
    grid_->view()->viewport()->update();
    QTest::qWait(30);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(grid_->view()->model()->rowCount(), 0);  // the tree has not been told yet

    SendMessage(grid_->hwnd(), WM_SETREDRAW, TRUE, 0);
    QTest::qWait(30);
    EXPECT_GT(counter.paints, 0);
    EXPECT_EQ(grid_->view()->model()->rowCount(), 40);
    EXPECT_TRUE(grid_->view()->isExpanded(grid_->index_of(grid_->FindItemByData(1039))));
    EXPECT_EQ(grid_->FindItemByData(2017)->GetValue().as_long(), 17);
    grid_->view()->viewport()->removeEventFilter(&counter);
}

TEST_F(PropertyGridTest, DeletingAnItemKeepsTheOthersInPlace)
{
    PropertyGridProperty* gone = item(37);
    ASSERT_TRUE(grid_->DeleteProperty(gone));
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(item(37), nullptr);
    EXPECT_EQ(index(38).row(), 0);
    EXPECT_EQ(index(38).parent(), index(36));
    EXPECT_EQ(grid_->view()->model()->rowCount(index(36)), 2);
}

TEST_F(PropertyGridTest, TheFontItemAsksTheFontDialogOfTheUiService)
{
    auto* font = dynamic_cast<PropertyGridFontProperty*>(item(41));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->FormatProperty(), u"Noto Sans CJK JP, 9");
    EXPECT_TRUE(font->HasButton());

    platform::ui::FontChoice chosen{make_font(u"Noto Serif CJK JP", -16), 0x00FF00};
    ui_->font_answers = {std::nullopt, chosen};
    font->OnClickButton({});  // cancelled
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(font->IsValueChanged());
    font->OnClickButton({});
    ASSERT_EQ(ui_->font_dialogs.size(), 2u);
    EXPECT_EQ(ui_->font_dialogs[0].color, 0x0000FFu);
    EXPECT_EQ(notices, (std::vector<PropertyGridProperty*>{font}));
    EXPECT_EQ(font->FormatProperty(), u"Noto Serif CJK JP, 12");
    EXPECT_EQ(font->GetColor(), 0x00FF00u);
    EXPECT_TRUE(font->IsValueChanged());
    font->ResetOriginalValue();
    EXPECT_EQ(font->GetLogFont().lfHeight, -12);
}

// Whether each row shown has its name, with its indentation, whole in the name column.
void expect_names_whole(const PropertyGrid& grid)
{
    QTreeView* view = grid.view();
    QAbstractItemModel* model = view->model();
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex name = model->index(r, 0, parent);
            QStyleOptionViewItem option;
            option.initFrom(view);
            const int wanted = view->itemDelegateForIndex(name)->sizeHint(option, name).width();
            const QRect cell = view->visualRect(name);
            EXPECT_LE(cell.left() + wanted, grid.GetLeftColumnWidth()) << name.data().toString().toStdString();
            if (view->isExpanded(name)) walk(name);
        }
    };
    walk({});
}

TEST_F(PropertyGridTest, TheNameColumnFitsTheLongestNameShownAsNamesChangeAndGroupsOpen)
{
    ShowWindow(owner_, SW_SHOW);
    QApplication::processEvents();
    const int fitted = grid_->GetLeftColumnWidth();
    EXPECT_TRUE(grid_->IsLeftColumnFitted());
    expect_names_whole(*grid_);
    // The short names leave the values most of the width.
    EXPECT_LT(fitted, 180);

    // A renamed item deep in the tree widens the column; collapsing its group narrows it back.
    item(40)->SetName(u"画面フォントサイズ(pt)");
    QApplication::processEvents();
    const int renamed = grid_->GetLeftColumnWidth();
    EXPECT_GT(renamed, fitted);
    expect_names_whole(*grid_);
    item(39)->Expand(FALSE);
    QApplication::processEvents();
    EXPECT_EQ(grid_->GetLeftColumnWidth(), fitted);
    item(39)->Expand(TRUE);
    QApplication::processEvents();
    EXPECT_EQ(grid_->GetLeftColumnWidth(), renamed);

    // Too narrow for both: the values keep room for a few characters and the button, the names
    // keep at least half the width.
    SetWindowPos(grid_->hwnd(), nullptr, 0, 0, 180, 420, SWP_NOZORDER | SWP_NOACTIVATE);
    QApplication::processEvents();
    const int room = grid_->view()->viewport()->width();
    EXPECT_GE(grid_->GetLeftColumnWidth(), room / 2);
    EXPECT_LT(grid_->GetLeftColumnWidth(), room - 40);
    // The two columns share the width: nothing to scroll sideways.
    EXPECT_EQ(grid_->view()->header()->length(), room);
    EXPECT_FALSE(grid_->view()->horizontalScrollBar()->isVisible());
}

// The grid keeps each cell's measured size; whatever changes what a cell shows, or the font it
// is shown in, must measure it again, whether the grid was told to redraw or not.
TEST_F(PropertyGridTest, EveryCellMeasuresAsAFreshMeasureAfterWhatItShowsChanges)
{
    ShowWindow(owner_, SW_SHOW);
    QApplication::processEvents();
    QTreeView* view = grid_->view();
    QAbstractItemDelegate* grids = view->itemDelegate();
    QStyledItemDelegate fresh;
    // Each cell as the tree measures it through the grid, and through a delegate that keeps nothing.
    const auto expect_fresh_sizes = [&](const char* after) {
        QAbstractItemModel* model = view->model();
        const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < model->rowCount(parent); ++r) {
                for (int column = 0; column < 2; ++column) {
                    const QModelIndex cell = model->index(r, column, parent);
                    const QSize kept = view->sizeHintForIndex(cell);
                    view->setItemDelegate(&fresh);
                    const QSize measured = view->sizeHintForIndex(cell);
                    view->setItemDelegate(grids);
                    EXPECT_EQ(kept, measured) << after << ": " << cell.data().toString().toStdString();
                }
                walk(model->index(r, 0, parent));
            }
        };
        walk({});
    };
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"measured once", [] {}},
        {"renamed without a redraw", [&] { item(31)->SetName(u"プロジェクトの正式名称", FALSE); }},
        {"a longer value", [&] { item(32)->SetValue(Variant(u"1200日間（暦日）")); }},
        {"a value changed in a closed group",
         [&] {
             item(39)->Expand(FALSE);
             item(40)->SetValue(Variant(false));
             item(39)->Expand(TRUE);
         }},
        {"changed values no longer bold", [&] { grid_->MarkModifiedProperties(FALSE, TRUE); }},
        {"changed values bold again", [&] { grid_->MarkModifiedProperties(TRUE, TRUE); }},
        {"a larger font",
         [&] {
             QFont font = view->font();
             font.setPointSize(font.pointSize() + 6);
             view->setFont(font);
         }},
        {"filled again", [&] {
             grid_->RemoveAll();
             fill(*grid_);
         }},
    };
    for (const auto& [after, change] : changes) {
        change();
        QApplication::processEvents();
        expect_fresh_sizes(after);
    }
}

TEST_F(PropertyGridTest, ADraggedLineBetweenTheColumnsKeepsItsPlaceUntilADoubleClickFitsTheNames)
{
    ShowWindow(owner_, SW_SHOW);
    QApplication::processEvents();
    QWidget* viewport = grid_->view()->viewport();
    const int fitted = grid_->GetLeftColumnWidth();
    const auto mouse = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF at(x, 5);
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    mouse(QEvent::MouseMove, fitted + 1, Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::SplitHCursor);
    mouse(QEvent::MouseButtonPress, fitted + 1, Qt::LeftButton);
    mouse(QEvent::MouseMove, 221, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 221, Qt::NoButton);
    EXPECT_EQ(grid_->GetLeftColumnWidth(), 220);
    EXPECT_FALSE(grid_->IsLeftColumnFitted());
    EXPECT_EQ(grid_->GetCurSel(), nullptr);  // the drag selected no row

    // Kept through a rebuild and a wider grid; a narrower one holds it within its width, and
    // the width comes back as the grid widens again.
    grid_->RemoveAll();
    fill(*grid_);
    SetWindowPos(grid_->hwnd(), nullptr, 0, 0, 400, 420, SWP_NOZORDER | SWP_NOACTIVATE);
    QApplication::processEvents();
    EXPECT_EQ(grid_->GetLeftColumnWidth(), 220);
    SetWindowPos(grid_->hwnd(), nullptr, 0, 0, 200, 420, SWP_NOZORDER | SWP_NOACTIVATE);
    QApplication::processEvents();
    EXPECT_LT(grid_->GetLeftColumnWidth(), 200 - 40);
    SetWindowPos(grid_->hwnd(), nullptr, 0, 0, 360, 420, SWP_NOZORDER | SWP_NOACTIVATE);
    QApplication::processEvents();
    EXPECT_EQ(grid_->GetLeftColumnWidth(), 220);

    mouse(QEvent::MouseButtonDblClick, 220, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(grid_->IsLeftColumnFitted());
    EXPECT_EQ(grid_->GetLeftColumnWidth(), fitted);
}

}  // namespace
