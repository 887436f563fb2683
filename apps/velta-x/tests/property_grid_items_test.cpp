// The property pane's colour and date items in a grid built from a table: the colour text, the
// palette of the program's colours and its shared names (which the command bar's colour cells
// show too), one notice per colour chosen in the palette or the colour dialog; the date dialog's
// starting date, notices only for another date, SetDate and the reference date, the date
// comparison; and the picture of such a grid against its golden.
#include <platform/frame/command_bar.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/screenshot.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "doc_commands_fake.h"
#include "main_frame.h"
#include "property_grid_items.h"
#include "small_dialogs.h"
#include "theme_colors.h"
#include "velta_strings.h"

namespace {

using platform::DateTime;
using platform::Variant;
using platform::frame::PropertyGrid;
using platform::frame::PropertyGridProperty;
using platform::testing::when_shown;
using veltax::CQPropertyGridColorProperty;
using veltax::CQPropertyGridDateProperty;

// The kind picks which constructor make_row calls, and with it which fields of ItemRow are read:
// text for text and options rows, color for colour rows, date for date rows.
enum class ItemKind { group, text, options, spin, color, date };

// A row with parent 0 goes to the top level of the grid; any other parent is the id of a row
// earlier in the table. SetUp looks the parent up and uses the result at once, so a child placed
// before its group would dereference null.
struct ItemRow {
    DWORD_PTR parent;
    DWORD_PTR id;
    const char16_t* name;
    ItemKind kind;
    const char16_t* text;
    COLORREF color;
    // Days counted from 1899-12-30, as DATE values are: 46098.0 is 2026-03-17 and 2.0 is
    // 1900-01-01, the value the date dialog test expects to be replaced by today.
    DATE date;
    const char16_t* description;
};

// A project group and a layer group as the pane shows them.
const ItemRow kItemRows[] = {
    {0, 30, u"基本事項", ItemKind::group, nullptr, 0, 0, nullptr},
    {30, 31, u"プロジェクト名", ItemKind::text, u"新築工事", 0, 0, u"プロジェクトの名称を表示します。"},
    {30, 32, u"開始日", ItemKind::date, nullptr, 0, 46098.0, u"プロジェクトの開始日を表示します。"},  // 2026-03-17
    {30, 33, u"終了日", ItemKind::date, nullptr, 0, 2.0, u"プロジェクトの終了日を表示します。"},
    {0, 83, u"レイヤー", ItemKind::group, nullptr, 0, 0, nullptr},
    {83, 84, u"休日表示", ItemKind::options, u"点線", 0, 0, u"休日の線の種類です。"},
    {83, 85, u"オフセット", ItemKind::spin, u"4", 0, 0, u"-16から16の間で指定します。"},
    {83, 86, u"線の色", ItemKind::color, nullptr, RGB(75, 172, 198), 0, u"作業線の色です。"},
};

// Builds one grid item from a table row and hands its ownership to the caller, which passes it on
// to the grid. The row's id becomes the item's data, by which FindItemByData finds it later.
std::unique_ptr<PropertyGridProperty> make_row(const ItemRow& row)
{
    switch (row.kind) {
    case ItemKind::group:
        return std::make_unique<PropertyGridProperty>(row.name, row.id);
    case ItemKind::text:
        return std::make_unique<PropertyGridProperty>(row.name, Variant(row.text), row.description, row.id);
    case ItemKind::options: {
        auto p = std::make_unique<PropertyGridProperty>(row.name, Variant(row.text), row.description, row.id);
        for (const char16_t* o : {u"なし", u"点線", u"破線", u"実線"})
            p->AddOption(o);
        // With typing turned off, the value can only come from the four options added above.
        p->AllowEdit(FALSE);
        return p;
    }
    case ItemKind::spin: {
        auto p = std::make_unique<PropertyGridProperty>(row.name, Variant(SHORT(4)), row.description, row.id);
        p->EnableSpinControl(TRUE, -16, 16);
        return p;
    }
    case ItemKind::color: {
        auto p = std::make_unique<CQPropertyGridColorProperty>(row.name, row.color, row.description, row.id);
        // The label given here is not what the palette shows: the palette test expects its button
        // to read "その他の色".
        p->EnableOtherButton(u"その他...", TRUE, TRUE);
        return p;
    }
    case ItemKind::date:
        return std::make_unique<CQPropertyGridDateProperty>(row.name, DateTime(row.date), row.description, row.id);
    }
    // Reached only for a value outside the enum, as each kind returns from its own case.
    return nullptr;
}

// Gives each test a grid filled from kItemRows inside a plain owner window. The owner's window
// procedure records each change notice in notices, and a recording UI service stands in for the
// real one, so that colour dialogs are answered from a list and their starting colours can be
// checked.
class GridItemsTest : public ::testing::Test {
protected:
    // The golden picture test calls this a second time to rebuild the grid in another look, so it
    // must work again once the grid and the owner are gone. It does not empty notices.
    void SetUp() override
    {
        veltax_test::settle_modal_loops();
        owner_ = platform::ui::create_window(nullptr, RECT{0, 0, 320, 300}, WS_VISIBLE,
                                             [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                                 // The notice carries the changed item in its LPARAM.
                                                 // Its pointer is kept as it is, so a test can check
                                                 // both how many notices came and which item sent
                                                 // them.
                                                 if (m == platform::frame::AFX_WM_PROPERTY_CHANGED) {
                                                     notices.push_back(reinterpret_cast<PropertyGridProperty*>(l));
                                                     return 0;
                                                 }
                                                 return DefWindowProc(h, m, w, l);
                                             });
        grid_ = std::make_unique<PropertyGrid>();
        ASSERT_TRUE(grid_->Create(WS_VISIBLE, RECT{0, 0, 320, 300}, owner_, 2));
        // Drawing is held back while the rows go in and turned on again after the loop; without
        // the second message the grid would stay unpainted.
        SendMessage(grid_->hwnd(), WM_SETREDRAW, FALSE, 0);
        grid_->EnableHeaderCtrl(FALSE);
        grid_->EnableDescriptionArea();
        grid_->SetVSDotNetLook();
        grid_->MarkModifiedProperties(TRUE, TRUE);
        for (const auto& row : kItemRows) {
            if (row.parent == 0)
                grid_->AddProperty(make_row(row));
            else
                grid_->FindItemByData(row.parent)->AddSubItem(make_row(row));
        }
        SendMessage(grid_->hwnd(), WM_SETREDRAW, TRUE, 0);
    }
    void TearDown() override
    {
        // The grid goes first, while its parent window still exists; the pump at the end then
        // handles messages left in the queue, so that they do not run into the next test.
        grid_.reset();
        DestroyWindow(owner_);
        platform::ui::pump_messages();
    }

    // Gives null when row 86 is missing or is not a colour item, so a test that uses the item
    // directly checks the result first.
    CQPropertyGridColorProperty* color_item() const
    {
        return dynamic_cast<CQPropertyGridColorProperty*>(grid_->FindItemByData(86));
    }
    // Of the table's rows, 32 and 33 are dates; another id gives null.
    CQPropertyGridDateProperty* date_item(DWORD_PTR id) const
    {
        return dynamic_cast<CQPropertyGridDateProperty*>(grid_->FindItemByData(id));
    }
    // Clicks the item's button as the user does: at the right end of its value.
    void click_button(PropertyGridProperty* item)
    {
        QTreeView* view = grid_->view();
        // Column 1 holds the value. The cell has a size only once the view is laid out, so show()
        // has to run before this helper.
        const QRect cell = view->visualRect(grid_->index_of(item, 1));
        // A failed assertion here leaves only this helper, not the test that called it; callers
        // therefore check afterwards that the popup or dialog really came up.
        ASSERT_FALSE(cell.isEmpty());
        // Three pixels in from the right edge falls on the button rather than on the value's text.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 3, cell.center().y()));
    }
    // The short wait runs the event loop, so that the window is laid out and painted before a
    // click or a grab.
    void show()
    {
        ShowWindow(owner_, SW_SHOW);
        QTest::qWait(20);
    }

    // Must stay declared before scoped_, which is initialised from it; members are set up in order
    // of declaration and destroyed in reverse.
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    platform::ui::ScopedUiService scoped_{ui_};
    HWND owner_ = nullptr;
    std::unique_ptr<PropertyGrid> grid_;
    // The items belong to the grid, so these pointers are for comparison only and must not be
    // followed once the grid is rebuilt.
    std::vector<PropertyGridProperty*> notices;
};

TEST_F(GridItemsTest, TheColourItemShowsItsPartsAndOffersTheProgramsColours)
{
    CQPropertyGridColorProperty* item = color_item();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->FormatProperty(), u"[75,172,198]");
    EXPECT_FALSE(item->IsAllowEdit());
    // The ten base colours here and the fifty shades below add up to the sixty cells the palette
    // test counts.
    ASSERT_EQ(item->GetColors().size(), 10u);
    EXPECT_EQ(item->GetColors()[8], RGB(75, 172, 198));
    ASSERT_EQ(item->GetDocumentColors().size(), 50u);
    EXPECT_EQ(item->GetDocumentColors()[0], RGB(242, 242, 242));
    EXPECT_EQ(item->GetDocumentColors()[49], RGB(126, 77, 42));
    // Made once, the item has named every colour of the table in the shared name table.
    struct Named {
        COLORREF color;
        const char16_t* name;
    };
    for (const Named& n : {Named{RGB(0, 36, 95), u"黒"}, Named{RGB(75, 172, 198), u"水色, 強調 5"},
                           Named{RGB(214, 212, 202), u"褐色, 背景 2, 明度 10%"}, Named{RGB(200, 15, 18), u"濃赤"}}) {
        // The fallback "?" turns a missing name into an ordinary mismatch instead of an access to
        // an empty optional. Both lookups are checked because the platform's shared table and the
        // program's own must agree.
        EXPECT_EQ(platform::frame::color_name(n.color).value_or(u"?"), n.name);
        EXPECT_EQ(veltax::theme_color_name(n.color).value_or(u"?"), n.name);
    }
    EXPECT_FALSE(veltax::theme_color_name(RGB(1, 2, 3)).has_value());
}

TEST_F(GridItemsTest, AColourChosenInThePaletteOrTheDialogSendsOneNotice)
{
    show();
    CQPropertyGridColorProperty* item = color_item();
    click_button(item);
    auto* popup = item->popup();
    ASSERT_TRUE(popup);
    QWidget* w = popup->widget();
    // Ten base colours and fifty shades under "テーマ", "その他の色", no automatic button.
    int cells = 0;
    // Colour cells are told from the palette's other buttons by the prefix of their object name.
    for (auto* b : w->findChildren<QToolButton*>())
        if (b->objectName().startsWith(QStringLiteral("color-"))) ++cells;
    EXPECT_EQ(cells, 60);
    EXPECT_TRUE(w->findChild<QLabel*>() && w->findChild<QLabel*>()->text() == QStringLiteral("テーマ"));
    auto* other = w->findChild<QToolButton*>(QStringLiteral("other-color"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->text(), QStringLiteral("その他の色"));
    EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("automatic-color")), nullptr);
    auto* black = w->findChild<QToolButton*>(QStringLiteral("color-000000"));
    ASSERT_TRUE(black);
    EXPECT_EQ(black->toolTip(), QStringLiteral("黒, 文字 1"));
    // The palette opens below the value.
    const RECT r = item->GetRect();
    // (The window system may nudge a popup by its border.)
    EXPECT_LE((w->pos() - grid_->widget()->mapToGlobal(QPoint(r.left, r.bottom))).manhattanLength(), 4);

    // Cells are named by their COLORREF in six hex digits, which puts blue first: RGB(31, 86, 99)
    // is 63561f, not 1f5663. The zero padding matters for colours whose blue part is below 16.
    auto* shade = w->findChild<QToolButton*>(QStringLiteral("color-%1").arg(RGB(31, 86, 99), 6, 16, QLatin1Char('0')));
    ASSERT_TRUE(shade);
    shade->click();
    // Choosing a cell closes the palette, after which the item no longer reports a popup.
    EXPECT_EQ(item->popup(), nullptr);
    EXPECT_EQ(notices, (std::vector<PropertyGridProperty*>{item}));
    EXPECT_EQ(item->GetColor(), RGB(31, 86, 99));
    EXPECT_TRUE(item->IsValueChanged());
    // The same colour again: no notice.
    const QString shade_name = shade->objectName();
    click_button(item);
    ASSERT_TRUE(item->popup());
    item->popup()->widget()->findChild<QToolButton*>(shade_name)->click();
    // Still the one notice from the first choice, as the cell picked the second time matches the
    // current value.
    EXPECT_EQ(notices.size(), 1u);

    // "その他の色" opens the colour dialog of the UI service, starting at the colour.
    ui_->color_answers = {RGB(1, 2, 3), std::nullopt};
    // Two answers are queued: the first opening gets RGB(1, 2, 3), the second gets nullopt, which
    // stands for a cancelled dialog.
    click_button(item);
    ASSERT_TRUE(item->popup());
    item->popup()->widget()->findChild<QToolButton*>(QStringLiteral("other-color"))->click();
    // The service records the colour each dialog starts with, here the shade chosen just before.
    EXPECT_EQ(ui_->color_dialogs, (std::vector<COLORREF>{RGB(31, 86, 99)}));
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices.back(), item);
    EXPECT_EQ(item->FormatProperty(), u"[1,2,3]");
    // Cancelled: no notice.
    click_button(item);
    ASSERT_TRUE(item->popup());
    item->popup()->widget()->findChild<QToolButton*>(QStringLiteral("other-color"))->click();
    // Shows that the second dialog did open, so the unchanged notice count comes from the cancel
    // and not from a click that missed.
    EXPECT_EQ(ui_->color_dialogs.size(), 2u);
    EXPECT_EQ(notices.size(), 2u);
    item->ResetOriginalValue();
    // The reset goes back to the colour the item was built with, past both colours chosen since.
    EXPECT_EQ(item->GetColor(), RGB(75, 172, 198));
}

// The date the dialog opens on, and what the item does with the dialog's answer.
struct DateCase {
    const char* what;
    DWORD_PTR id;
    int pick_day;  // 0: keep the dialog's date
    // The dialog's button id, which also serves as the object name by which the button is found.
    int button;
    // Notices expected from this case alone, since the list is cleared before each one.
    size_t notices;
    const char16_t* shown;
};

TEST_F(GridItemsTest, TheDateItemOpensItsDialogAndTellsOnlyOfAnotherDate)
{
    show();
    const DateTime today = DateTime::today();
    // Kept in a named string because the last case holds only a pointer into it.
    const std::u16string today_text = today.Format(u"%Y年%m月%d日");
    // The order matters, as the cases share one grid and its items keep their dates. The cancel
    // case needs the 17th still in place, and the third moves item 32 to the 20th; the last uses
    // item 33, which the others leave alone.
    const DateCase cases[] = {
        {"same date", 32, 0, IDOK, 0, u"2026年03月17日"},
        {"cancel", 32, 20, IDCANCEL, 0, u"2026年03月17日"},
        {"another date", 32, 20, IDOK, 1, u"2026年03月20日"},
        {"2.0 opens on today", 33, 0, IDOK, 1, today_text.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        notices.clear();
        CQPropertyGridDateProperty* item = date_item(c.id);
        const DateTime before = item->GetDate();
        SYSTEMTIME opened{};
        bool ran = false;
        // Set up before the click, because the dialog is answered from inside this callback while
        // it is open. Nothing is asserted in it; the values it stores are checked once the click
        // has returned.
        when_shown([&](QDialog* d) {
            ran = true;
            HWND dlg = platform::ui::window_from_widget(d);
            SendDlgItemMessage(dlg, veltax::CQDateDlg::kCalendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&opened));
            if (c.pick_day) {
                // A copy with only the day changed, so that opened keeps the date the dialog
                // started on for the checks below. Day 20 exists in every month.
                SYSTEMTIME pick = opened;
                pick.wDay = static_cast<WORD>(c.pick_day);
                SendDlgItemMessage(dlg, veltax::CQDateDlg::kCalendar, MCM_SETCURSEL, 0,
                                   reinterpret_cast<LPARAM>(&pick));
            }
            // The buttons are named by their decimal ids, so IDOK is looked up as "1" and IDCANCEL
            // as "2".
            d->findChild<QPushButton*>(QString::number(c.button))->click();
        });
        click_button(item);
        // Without this check a dialog that never opened would leave opened all zero and give
        // misleading date mismatches.
        ASSERT_TRUE(ran);
        // Item 33 holds 2.0, yet its dialog starts on today. Pressing OK without picking a day
        // therefore still changes the date, which is why that case expects one notice.
        const DateTime start = c.id == 33 ? today : before;
        EXPECT_EQ(opened.wYear, start.GetYear());
        EXPECT_EQ(opened.wMonth, start.GetMonth());
        EXPECT_EQ(opened.wDay, start.GetDay());
        EXPECT_EQ(notices.size(), c.notices);
        if (c.notices) {
            EXPECT_EQ(notices[0], item);
        }
        EXPECT_EQ(item->FormatProperty(), c.shown);
        // Reads the text through the view's model as well, so a value changed in the item but not
        // passed on to the view is caught.
        EXPECT_EQ(grid_->view()->model()->data(grid_->index_of(item, 1)).toString().toStdU16String(), c.shown);
        EXPECT_FALSE(item->IsButtonPressed());
    }
}

TEST_F(GridItemsTest, SetDateMakesTheDateTheReferenceThatResetBringsBack)
{
    CQPropertyGridDateProperty* item = date_item(32);
    EXPECT_FALSE(item->IsValueChanged());
    item->SetDate(DateTime(2026, 4, 1, 0, 0, 0));
    // SetDate moves the reference along with the date, so unlike a choice in the dialog it does
    // not count as a change.
    EXPECT_FALSE(item->IsValueChanged());
    const QModelIndex value = grid_->index_of(item, 1);
    // SetUp turned on the marking of modified values, and a bold font would be that mark.
    EXPECT_FALSE(grid_->view()->model()->data(value, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(item->FormatProperty(), u"2026年04月01日");
    EXPECT_EQ(item->GetOriginalValue().as_string(), u"2026年04月01日");
    item->ResetOriginalValue();
    // The reset gives 1 April, the date from SetDate, and not the 17 March the row was built with.
    EXPECT_EQ(item->GetDate().GetDay(), 1);
    EXPECT_EQ(item->GetDate().GetMonth(), 4);
    EXPECT_FALSE(item->HasSpin());
    EXPECT_TRUE(item->HasButton());
    EXPECT_FALSE(item->IsAllowEdit());
}

// Checks the comparison as a static function first, then through an item's IsValueChanged.
TEST(GridDateItem, DatesDifferByStatusOrByMoreThanHalfASecond)
{
    const DateTime noon(2026, 3, 17, 12, 0, 0);
    // Date values count in days, so one second is 1/86400 of a unit.
    const double second = 1.0 / 86400.0;
    struct Case {
        const char* what;
        DateTime a, b;
        bool differ;
    };
    // Status decides before the value does: two null dates are equal, while an invalid date
    // differs even from another invalid one. For valid dates, 0.4 s and 0.6 s lie on either side
    // of the half-second limit, once after noon and once before it, so the sign of the difference
    // must not matter.
    const Case cases[] = {
        {"two null dates", DateTime::null(), DateTime::null(), false},
        {"null and valid", DateTime::null(), noon, true},
        {"two invalid dates", DateTime::invalid(), DateTime::invalid(), true},
        {"invalid and null", DateTime::invalid(), DateTime::null(), true},
        {"the same", noon, noon, false},
        {"0.4 s apart", noon, DateTime(noon.value() + 0.4 * second), false},
        {"0.6 s apart", noon, DateTime(noon.value() - 0.6 * second), true},
        {"a day apart", noon, DateTime(noon.value() + 1.0), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CQPropertyGridDateProperty::dates_differ(c.a, c.b), c.differ) << c.what;
    // The item's own comparison is the same one.
    CQPropertyGridDateProperty item(u"日付", DateTime::null());
    // A null date shows as empty text and, being equal to its null reference, counts as unchanged.
    EXPECT_EQ(item.FormatProperty(), u"");
    EXPECT_FALSE(item.IsValueChanged());
    item.SetDate(DateTime(2026, 3, 17, 0, 0, 0));
    EXPECT_FALSE(item.IsValueChanged());  // the reference is now that date
    // Two invalid dates never count as the same.
    item.SetDate(DateTime::invalid());
    EXPECT_TRUE(item.IsValueChanged());
}

// Puts the application's look back for the tests that follow.
struct LookRestorer {
    // The style is kept by name, not by pointer, because QApplication deletes the old style object
    // when another is set.
    QString style = QApplication::style()->name();
    QPalette palette = QApplication::palette();
    QFont font = QApplication::font();
    ~LookRestorer()
    {
        QApplication::setStyle(style);
        QApplication::setPalette(palette);
        QApplication::setFont(font);
    }
};

TEST_F(GridItemsTest, AGridBuiltFromATableLooksAsItsGoldenPicture)
{
    // Declared first so that its destructor puts the look back on each way out, including the
    // early return after writing the golden and a failed assertion.
    const LookRestorer restore;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The style's own palette keeps the desktop's colours out of the picture.
    QApplication::setPalette(QApplication::style()->standardPalette());
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    // A size in pixels does not vary with the screen's resolution, as one in points would.
    font.setPixelSize(12);
    QApplication::setFont(font);
    // A grid made afresh in that look, with the colour item selected.
    grid_.reset();
    DestroyWindow(owner_);
    // Builds owner and grid again under the new style and font. The old ones were taken down in
    // the same order as in TearDown.
    SetUp();
    show();
    grid_->SetCurSel(grid_->FindItemByData(86));
    QTest::qWait(30);
    // Brought to one fixed pixel format before it is saved or compared.
    const QImage shot = grid_->widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QString golden =
        QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/property_grid.png"));
    // In update mode the picture just taken becomes the golden and nothing is compared.
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(shot.save(golden, "PNG")) << golden.toStdString();
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString()
                                    << " (SUITE_UPDATE_GOLDENS=1 writes it)";
    // Text edges may come out a shade differently from one font build to the next.
    const long long budget = static_cast<long long>(shot.width()) * shot.height() / 100;
    // The pixel budget is one hundredth of the picture: at 320 by 300 that is 960 of 96000 pixels.
    const auto cmp = platform::ui::compare_images(shot, expected, {.channel = 24, .pixels = budget}, "property_grid");
    EXPECT_TRUE(cmp.passed) << cmp.message;
}

class GridItemsFrameTest : public veltax_test::VeltaAppTest {};

// Builds one colour item to fill the shared name table, then opens the command bar's colour menus
// and checks that their cells carry the same names.
TEST_F(GridItemsFrameTest, TheCommandBarsColourCellsTakeTheirTipsFromTheSharedNames)
{
    auto& app = make_app();
    // The main frame exists only after this call, so the cast below has to follow it.
    ASSERT_TRUE(app.InitInstance());
    auto* frame = dynamic_cast<veltax::CMainFrame*>(app.m_pMainWnd);
    ASSERT_TRUE(frame);
    CQPropertyGridColorProperty item(u"色", RGB(0, 0, 0));
    EXPECT_EQ(platform::frame::color_name(RGB(0, 36, 95)).value_or(u"?"), u"黒");
    // The command bar's colour buttons show the table's names as tips (their cells are made as
    // each popup first opens).
    const auto& bar = frame->m_wndRibbonBar;
    // The signal is sent by hand, which makes the menus build their cells without being shown. It
    // has to happen after the item above has filled the name table and before the cells are
    // searched for.
    for (int i = 0; i < bar.GetCategoryCount(); ++i)
        for (const auto& panel : bar.GetCategory(i)->panels())
            for (const auto& e : panel->elements())
                if (e->kind() == platform::frame::CommandElement::Kind::color_button && e->widget())
                    emit static_cast<QToolButton*>(e->widget())->menu()->aboutToShow();
    // The name is the COLORREF in hex with blue first: RGB(0, 36, 95) gives 5f2400.
    const auto cells = frame->main_window()->findChildren<QToolButton*>(QStringLiteral("color-5f2400"));
    // With no cells the loop below would pass without checking anything, and front() would have
    // nothing to return.
    ASSERT_FALSE(cells.isEmpty());
    for (auto* cell : cells)
        EXPECT_EQ(cell->toolTip(), QStringLiteral("黒"));

    // Their button for other colours asks the UI service's colour dialog, starting at white
    // while nothing is chosen.
    QWidget* menu = cells.front();
    // Climbs from the cell to the menu that holds it; without a menu above it the walk ends at
    // null, which the assertion catches.
    while (menu && !qobject_cast<QMenu*>(menu))
        menu = menu->parentWidget();
    ASSERT_TRUE(menu);
    QAction* other = nullptr;
    // The action is found by its text, taken from the program's own string, so a change of wording
    // there does not break the search.
    for (auto* action : menu->actions())
        if (action->text() == QString::fromUtf16(veltax::strings::kOtherColors)) other = action;
    ASSERT_TRUE(other);
    ui_->color_answers = {RGB(10, 20, 30)};
    other->trigger();
    // Exactly one dialog was asked for, and the recorded value is its starting colour.
    EXPECT_EQ(ui_->color_dialogs, std::vector<COLORREF>{0xFFFFFFu});
}

}  // namespace
