// The main window's furniture: command bar, status and caption bars, docking panes with their
// saved layout, navigation bar, tab strip, toolbars and task pane, in a test frame built from a
// table as a program builds its own.
#include <platform/frame/caption_bar.h>
#include <platform/frame/command_bar.h>
#include <platform/frame/docking.h>
#include <platform/frame/looks.h>
#include <platform/frame/navigation_bar.h>
#include <platform/frame/status_bar.h>
#include <platform/frame/tab_strip.h>
#include <platform/frame/task_pane.h>
#include <platform/frame/toolbar.h>
#include <platform/gdi/api.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/ui/imagelist.h>
#include <platform/ui/menu.h>
#include <platform/ui/qt.h>
#include <platform/ui/screenshot.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBox>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>
#include <functional>

#include "frame_test_support.h"

using namespace frame_test;

namespace {

// A strip of n coloured squares of size × size pixels.
HIMAGELIST make_strip(int n, int size)
{
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32, n, 0);
    QImage strip(size * n, size, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < n; ++i)
        p.fillRect(i * size + 2, 2, size - 4, size - 4, QColor::fromHsv((i * 47) % 360, 200, 200));
    p.end();
    platform::ui::image_list_add(list, strip);
    return list;
}

struct ElementRow {
    const char16_t* category;
    const char16_t* panel;
    CommandElement::Kind kind;
    UINT id;
    const char16_t* text;
};

// The bar's layout, as a program keeps it in a table.
const ElementRow kBar[] = {
    {u"ホーム", u"入力", CommandElement::Kind::button, 33072, u"選択指示\nsw"},
    {u"ホーム", u"入力", CommandElement::Kind::check_box, 40104, u"固定"},
    {u"ホーム", u"工程フォント", CommandElement::Kind::color_button, 35089, u""},
    {u"ホーム", u"ネットワークとバーの枠", CommandElement::Kind::list_button, 40094, u"線の太さ\nsw"},
    {u"ホーム", u"バー スタイル", CommandElement::Kind::gallery, 40098, u"バーの形状\nsw"},
    {u"デザイン", u"スタイル", CommandElement::Kind::gallery, 35064, u"サンプル設定"},
    {u"デザイン", u"スタイル", CommandElement::Kind::combo_box, 35154, u"サイズ"},
    {u"デザイン", u"スタイル", CommandElement::Kind::slider, 35200, u""},
};

const std::vector<NamedColor> kTheme = {{0xFFFFFF, u"白, 背景 1"},   {0x000000, u"黒, 文字 1"},
                                        {0xE1ECEE, u"褐色, 背景 2"}, {0x7D491F, u"濃青, 文字 2"},
                                        {0xBD814F, u"青, 強調 1"},   {0x4D50C0, u"赤, 強調 2"},
                                        {0x59BB9B, u"黄緑, 強調 3"}, {0xA26480, u"紫, 強調 4"},
                                        {0xC6AC4B, u"水色, 強調 5"}, {0x4696F5, u"オレンジ, 強調 6"}};
const std::vector<NamedColor> kStandard = {
    {0x120FC8, u"濃赤"}, {0x1814FF, u"赤"},   {0x28BFFF, u"オレンジ"}, {0x31FFFF, u"黄"}, {0x57CF8A, u"淡緑"},
    {0x54AF00, u"緑"},   {0xEEAE00, u"淡青"}, {0xBD6F00, u"青"},       {0x5F2400, u"黒"}, {0x9D3272, u"紫"}};

constexpr UINT kPaneA = 32762, kPaneB = 32950, kPaneC = 32760, kNav = 32763;

class FurnitureFrame : public TestFrame {
public:
    CommandBar bar;
    CaptionBar caption;
    StatusBar status;
    DockingPane a, b, c;
    NavigationBar nav;
    std::vector<HIMAGELIST> strips;
    std::vector<std::pair<UINT, std::string>> commands;  // what reached the frame, with a value

    ~FurnitureFrame() override
    {
        for (HIMAGELIST l : strips)
            ImageList_Destroy(l);
    }

    int OnCreate() override
    {
        if (!bar.Create(this)) return -1;
        strips = {make_strip(8, 16), make_strip(8, 32), make_strip(10, 24)};
        for (const auto& row : kBar) {
            CommandCategory* cat = nullptr;
            for (int i = 0; i < bar.GetCategoryCount(); ++i)
                if (bar.GetCategory(i)->GetName() == row.category) cat = bar.GetCategory(i);
            if (!cat) {
                cat = bar.AddCategory(row.category);
                cat->SetData(static_cast<DWORD_PTR>(bar.GetCategoryCount()));
                cat->SetImages(strips[0], strips[1]);
            }
            CommandPanel* panel = nullptr;
            for (const auto& p : cat->panels())
                if (p->name() == row.panel) panel = p.get();
            if (!panel) panel = cat->AddPanel(row.panel);
            switch (row.kind) {
            case CommandElement::Kind::button:
                panel->Add(std::make_unique<ButtonElement>(row.id, row.text, -1, 1));
                break;
            case CommandElement::Kind::check_box:
                panel->Add(std::make_unique<CheckBoxElement>(row.id, row.text));
                break;
            case CommandElement::Kind::color_button: {
                auto* color = panel->Add(std::make_unique<ColorButtonElement>(row.id, row.text, 2));
                color->AddColorGroup(u"テーマ", kTheme);
                color->AddColorGroup(u"標準", kStandard);
                color->EnableOtherButton(u"他の色を選択(&M)...", u"他の色を選択");
                color->AddExtraEntry(35061, u"なし(&N)\nn");
                break;
            }
            case CommandElement::Kind::list_button:
                panel->Add(std::make_unique<ListButtonElement>(
                    row.id, row.text, 3, -1,
                    std::vector<std::u16string>{u"0.1mm", u"0.2mm", u"0.3mm", u"0.5mm", u"0.7mm"}, strips[0]));
                break;
            case CommandElement::Kind::gallery: {
                auto* g = panel->Add(std::make_unique<GalleryElement>(row.id, row.text, -1, 4));
                g->AddGroup(u"端部形状の選択", strips[2]);
                g->SetItemsPerRow(5);
                g->AddExtraEntry(40149, u"文字列のみ(&N)\nn");
                break;
            }
            case CommandElement::Kind::combo_box: {
                auto* combo = panel->Add(std::make_unique<ComboBoxElement>(row.id, row.text, true, 60));
                for (auto s : {u"9", u"10.5", u"12"})
                    combo->AddItem(s);
                break;
            }
            case CommandElement::Kind::slider:
                panel->Add(std::make_unique<SliderElement>(row.id, 80, 10, 200, 100));
                break;
            case CommandElement::Kind::menu_button:
                panel->Add(std::make_unique<MenuButtonElement>(row.id, row.text));
                break;
            }
        }
        bar.RecalcLayout();

        if (!caption.Create(this, 32802)) return -1;
        caption.SetButton(u"オプション...", 32801);
        caption.SetButtonToolTip(u"ここをクリックして他のオプションを表示する");
        caption.SetText(u"編集中のファイルはありません");

        if (!status.Create(this)) return -1;
        status.AddPane(32803, u"状況", u"状況");
        status.AddProgressBar(32804, 90, 16, u"進捗状況");
        status.AddExtendedPane(32756, u"100%", u"1000%", u"ズーム");
        status.AddSlider(32755, 100, 10, 200, 100, u"ズームスライダー");

        EnableDocking(DOCK_TOP | DOCK_RIGHT | DOCK_BOTTOM);
        if (!nav.Create(this, u"ショートカット", kNav, DOCK_LEFT, {200, 0}, true, false, true)) return -1;
        EnableDocking(DOCK_ANY);
        if (!a.Create(this, u"プロパティ", kPaneA, DOCK_RIGHT, {200, 200}, true)) return -1;
        if (!b.Create(this, u"フォーム", kPaneB, DOCK_BOTTOM, {100, 100}, false)) return -1;
        if (!c.Create(this, u"印刷設定", kPaneC, DOCK_RIGHT, {}, true)) return -1;
        c.AttachToTabWnd(&a);

        // Commands record what they read from the bar.
        on_command(40098, [this] { record(40098, bar.GetListSelection(40098)); });
        on_command(40094, [this] { record(40094, bar.GetListSelection(40094)); });
        on_command(35089, [this] { record(35089, bar.FindByIDAs<ColorButtonElement>(35089)->GetColor()); });
        on_command(35061, [this] { record(35061, bar.FindByIDAs<ColorButtonElement>(35089)->GetColor()); });
        on_command(32755, [this] {
            const int pos = status.GetSliderPos(32755);
            status.SetPaneText(32756, u16(std::to_string(pos) + "%"));
            record(32755, pos);
        });
        on_command(32801, [this] { record(32801, 0); });
        return 0;
    }
    void record(UINT id, long long value) { commands.emplace_back(id, std::to_string(value)); }
};

class FurnitureTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        frame_ = std::make_unique<FurnitureFrame>();
        ASSERT_TRUE(frame_->LoadFrame());
        frame_->main_window()->resize(800, 500);
        app_->m_pMainWnd = frame_.get();
    }
    void TearDown() override
    {
        app_->m_pMainWnd = nullptr;
        frame_.reset();
        FrameTest::TearDown();
    }
    std::unique_ptr<FurnitureFrame> frame_;
};

TEST_F(FurnitureTest, FindByIdAnswersEveryElementKind)
{
    for (const auto& row : kBar) {
        CommandElement* e = frame_->bar.FindByID(row.id);
        ASSERT_NE(e, nullptr) << row.id;
        EXPECT_EQ(e->kind(), row.kind) << row.id;
        ASSERT_NE(e->widget(), nullptr);
    }
    EXPECT_EQ(frame_->bar.FindByID(1), nullptr);
    EXPECT_EQ(frame_->bar.FindByIDAs<GalleryElement>(35089), nullptr);  // a colour button
    EXPECT_EQ(frame_->bar.GetListSelection(35089), -1);
    // Categories carry their 1-based position as data.
    EXPECT_EQ(frame_->bar.GetCategory(1)->GetName(), u"デザイン");
    EXPECT_EQ(frame_->bar.GetCategory(1)->GetData(), 2u);
    EXPECT_TRUE(frame_->bar.SetActiveCategory(frame_->bar.GetCategory(1)));
    EXPECT_EQ(frame_->bar.GetActiveCategory(), frame_->bar.GetCategory(1));
}

TEST_F(FurnitureTest, ChoicesArriveAsCommandsWithTheChosenValueReadable)
{
    auto* gallery = frame_->bar.FindByIDAs<GalleryElement>(40098);
    auto* list = frame_->bar.FindByIDAs<GalleryElement>(40094);
    auto* color = frame_->bar.FindByIDAs<ColorButtonElement>(35089);
    EXPECT_EQ(gallery->GetCount(), 10);
    EXPECT_EQ(list->GetCount(), 5);
    EXPECT_EQ(color->GetColor(), static_cast<COLORREF>(-1));

    gallery->choose(7);
    list->choose(2);
    // A real click on the "赤" swatch of the colour button's popup, whose swatches are made as it
    // first opens.
    EXPECT_EQ(color->widget()->findChild<QToolButton*>(QStringLiteral("color-1814ff")), nullptr);
    QMenu* popup = static_cast<QToolButton*>(color->widget())->menu();
    emit popup->aboutToShow();
    auto* swatch = color->widget()->findChild<QToolButton*>(QStringLiteral("color-1814ff"));
    ASSERT_NE(swatch, nullptr);
    // The swatches come above the entries below them, and only once.
    const QList<QAction*> entries = popup->actions();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_NE(qobject_cast<QWidgetAction*>(entries.front()), nullptr);
    EXPECT_EQ(qobject_cast<QWidgetAction*>(entries.back()), nullptr);
    emit popup->aboutToShow();
    EXPECT_EQ(popup->actions(), entries);
    EXPECT_EQ(popup->findChildren<QToolButton*>(QStringLiteral("color-1814ff")).size(), 1);
    EXPECT_EQ(swatch->toolTip(), QStringLiteral("赤"));
    swatch->click();
    color->choose_extra(0);  // "なし"

    using C = std::vector<std::pair<UINT, std::string>>;
    EXPECT_EQ(frame_->commands,
              (C{{40098, "7"}, {40094, "2"}, {35089, std::to_string(0x1814FF)}, {35061, "4294967295"}}));
    EXPECT_EQ(color->GetColor(), static_cast<COLORREF>(-1));
}

// The swatches of a colour button's popup show their colours, framed in grey, once it opens.
TEST_F(FurnitureTest, AColourPopupShowsEachSwatchInItsColour)
{
    auto* color = frame_->bar.FindByIDAs<ColorButtonElement>(35089);
    QMenu* popup = static_cast<QToolButton*>(color->widget())->menu();
    ASSERT_NE(popup, nullptr);
    QImage shown;
    QTimer::singleShot(0, popup, [popup, &shown] {
        shown = popup->grab().toImage();
        popup->close();
    });
    popup->exec();
    ASSERT_FALSE(shown.isNull());
    const auto swatches = popup->findChildren<QToolButton*>();
    int seen = 0;
    for (QToolButton* swatch : swatches) {
        if (!swatch->objectName().startsWith(QStringLiteral("color-"))) continue;
        const QColor expected(QStringLiteral("#") + swatch->objectName().mid(6).rightJustified(6, QLatin1Char('0')));
        // Named as 0x00BBGGRR: the red byte last.
        const QColor colour(expected.blue(), expected.green(), expected.red());
        const QPoint middle = swatch->mapTo(popup, swatch->rect().center());
        EXPECT_EQ(shown.pixelColor(middle * shown.devicePixelRatio()).rgb(), colour.rgb())
            << swatch->objectName().toStdString();
        EXPECT_EQ(shown.pixelColor(swatch->mapTo(popup, QPoint(0, 0)) * shown.devicePixelRatio()).rgb(),
                  QColor(0xa0, 0xa0, 0xa0).rgb());
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

TEST_F(FurnitureTest, UpdateHandlersDisableCheckAndRelabelElementsAtIdle)
{
    int mode = 0;
    frame_->on_update(33072, [&](CommandUI& ui) {
        ui.Enable(mode == 0);
        ui.SetText(mode == 0 ? u"入力モード" : u"単入力");
    });
    frame_->on_update(40104, [&](CommandUI& ui) { ui.SetCheck(mode == 0 ? 0 : 1); });
    auto* button = frame_->bar.FindByID(33072);
    auto* check = frame_->bar.FindByID(40104);

    app_->OnIdle(0);
    EXPECT_TRUE(button->IsEnabled());
    EXPECT_EQ(static_cast<QToolButton*>(button->widget())->text(), QStringLiteral("入力モード"));
    EXPECT_EQ(check->GetCheck(), 0);
    // An element nothing answers for is disabled.
    EXPECT_FALSE(frame_->bar.FindByID(35154)->IsEnabled());

    mode = 1;
    app_->OnIdle(0);
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_FALSE(button->widget()->isEnabled());
    EXPECT_EQ(button->GetText(), u"単入力");
    EXPECT_EQ(check->GetCheck(), 1);
}

// Key tips: Alt alone shows the application button's and the tabs' tips; a tab's tip shows its
// elements' tips; a two-letter tip waits for its second letter; Escape steps back a level, then
// ends; an element's tip runs it.
TEST_F(FurnitureTest, KeyTipsLeadFromTheTabsToAnElementsCommandAndEscapeStepsBack)
{
    CommandBar& bar = frame_->bar;
    bar.GetCategory(0)->SetKeys(u"h");
    bar.GetCategory(1)->SetKeys(u"jd");
    frame_->on_command(33072, [this] { frame_->record(33072, 0); });
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 57600, u"新規作成");
    bar.SetApplicationMenu(file, u"ファイル");
    QWidget* top = frame_->main_window();
    top->show();
    platform::ui::pump_messages();
    using Tips = std::vector<std::u16string>;
    const auto tips = [&] {
        platform::ui::pump_messages();
        return bar.ShownKeyTips();
    };
    const auto type = [&](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(top, key, mods);
        platform::ui::pump_messages();
    };

    type(Qt::Key_Alt);
    ASSERT_TRUE(bar.KeyTipsShown());
    EXPECT_EQ(tips(), (Tips{u"F", u"H", u"JD"}));
    // The first letter of "JD" leaves its tip alone, waiting; Escape takes the letter back.
    type(Qt::Key_J);
    EXPECT_EQ(tips(), (Tips{u"JD"}));
    type(Qt::Key_Escape);
    EXPECT_EQ(tips(), (Tips{u"F", u"H", u"JD"}));
    // A letter that begins no tip changes nothing.
    type(Qt::Key_Q);
    EXPECT_EQ(tips(), (Tips{u"F", u"H", u"JD"}));

    type(Qt::Key_J);
    type(Qt::Key_D);
    EXPECT_EQ(bar.GetActiveCategory(), bar.GetCategory(1));
    EXPECT_EQ(tips(), Tips{});  // no element of デザイン has a tip of its own
    type(Qt::Key_Escape);
    EXPECT_EQ(tips(), (Tips{u"F", u"H", u"JD"}));
    type(Qt::Key_H);
    EXPECT_EQ(bar.GetActiveCategory(), bar.GetCategory(0));
    // The button, the list and the gallery carry "sw"; the check box and colour button none.
    EXPECT_EQ(tips(), (Tips{u"SW", u"SW", u"SW"}));
    frame_->commands.clear();
    type(Qt::Key_S);
    type(Qt::Key_W);
    EXPECT_FALSE(bar.KeyTipsShown());
    EXPECT_EQ(frame_->commands, (std::vector<std::pair<UINT, std::string>>{{33072, "0"}}));
    EXPECT_EQ(tips(), Tips{});

    // Escape from the tabs' level ends; F10 shows them too; a click or another key ends them.
    type(Qt::Key_F10);
    EXPECT_TRUE(bar.KeyTipsShown());
    type(Qt::Key_Escape);
    EXPECT_FALSE(bar.KeyTipsShown());
    type(Qt::Key_Alt);
    type(Qt::Key_Left);
    EXPECT_FALSE(bar.KeyTipsShown());
    type(Qt::Key_Alt);
    QTest::mouseClick(bar.widget(), Qt::LeftButton);
    EXPECT_FALSE(bar.KeyTipsShown());
    // Alt with another key is no call for the tips; Alt with a tab's tip goes straight to it.
    QTest::keyPress(top, Qt::Key_Alt);
    QTest::keyClick(top, Qt::Key_Left, Qt::AltModifier);
    QTest::keyRelease(top, Qt::Key_Alt);
    EXPECT_FALSE(bar.KeyTipsShown());
    EXPECT_EQ(tips(), Tips{});
    QTest::keyPress(top, Qt::Key_Alt);
    QTest::keyClick(top, Qt::Key_H, Qt::AltModifier);
    QTest::keyRelease(top, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(bar.KeyTipsShown());
    EXPECT_EQ(tips(), (Tips{u"SW", u"SW", u"SW"}));
    type(Qt::Key_Escape);
    type(Qt::Key_Escape);
    EXPECT_FALSE(bar.KeyTipsShown());
    DestroyMenu(file);
}

TEST_F(FurnitureTest, TheZoomSliderDrivesTheZoomPane)
{
    EXPECT_EQ(frame_->status.GetPaneText(32756), u"100%");
    EXPECT_EQ(frame_->status.GetPaneText(32803), u"状況");
    frame_->on_update(32755, [](CommandUI& ui) { ui.Enable(TRUE); });
    static_cast<QSlider*>(frame_->status.element(32755))->setValue(150);  // as the user drags
    EXPECT_EQ(frame_->status.GetPaneText(32756), u"150%");
    ASSERT_FALSE(frame_->commands.empty());
    EXPECT_EQ(frame_->commands.back(), (std::pair<UINT, std::string>{32755, "150"}));

    // Set by the program, the slider tells nobody.
    frame_->commands.clear();
    EXPECT_TRUE(frame_->status.SetSliderPos(32755, 60));
    EXPECT_EQ(frame_->status.GetSliderPos(32755), 60);
    EXPECT_TRUE(frame_->commands.empty());
    EXPECT_TRUE(frame_->status.SetProgress(32804, 40));
    EXPECT_EQ(frame_->status.GetProgress(32804), 40);

    frame_->on_update(32756, [](CommandUI& ui) { ui.Enable(FALSE); });
    app_->OnIdle(0);
    EXPECT_FALSE(frame_->status.IsElementEnabled(32756));
    EXPECT_TRUE(frame_->status.IsElementEnabled(32803));  // a plain text pane needs no handler
}

TEST_F(FurnitureTest, TheCaptionBarShowsTextRunsItsButtonAndHides)
{
    EXPECT_EQ(frame_->caption.GetText(), u"編集中のファイルはありません");
    frame_->caption.SetText(u"バックアップが保存されました");
    EXPECT_EQ(frame_->caption.GetText(), u"バックアップが保存されました");
    auto* button = frame_->caption.widget()->findChild<QToolButton*>(QStringLiteral("32801"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(frame_->commands.back().first, 32801u);
    EXPECT_TRUE(frame_->caption.IsVisible());
    frame_->caption.ShowWindow(false);
    EXPECT_FALSE(frame_->caption.IsVisible());
}

TEST_F(FurnitureTest, DockingLayoutSavedThenLoadedRestoresVisibilitySideAndTabbing)
{
    QMainWindow* mw = frame_->main_window();
    EXPECT_TRUE(frame_->a.IsTabbed());
    EXPECT_FALSE(frame_->b.IsVisible());
    EXPECT_EQ(mw->dockWidgetArea(frame_->nav.dock_widget()), Qt::LeftDockWidgetArea);
    // The navigation bar was made while the frame kept the left side from other panes; the
    // panes after it may dock anywhere.
    EXPECT_FALSE(frame_->nav.dock_widget()->isAreaAllowed(Qt::LeftDockWidgetArea));
    EXPECT_TRUE(frame_->nav.dock_widget()->isAreaAllowed(Qt::TopDockWidgetArea));
    EXPECT_TRUE(frame_->a.dock_widget()->isAreaAllowed(Qt::LeftDockWidgetArea));

    // The user's layout: B shown at the right, C moved to the bottom on its own.
    frame_->b.DockToFrame(DOCK_RIGHT);
    frame_->b.ShowPane(true);
    frame_->c.DockToFrame(DOCK_BOTTOM);
    frame_->a.ShowPane(false);
    // Closing the main window keeps its layout; the next frame comes up with it.
    frame_->OnClose();
    EXPECT_FALSE(IsWindow(frame_->hwnd()));

    auto next = std::make_unique<FurnitureFrame>();
    ASSERT_TRUE(next->LoadFrame());
    QMainWindow* nw = next->main_window();
    EXPECT_TRUE(next->b.IsVisible());
    EXPECT_EQ(nw->dockWidgetArea(next->b.dock_widget()), Qt::RightDockWidgetArea);
    EXPECT_EQ(nw->dockWidgetArea(next->c.dock_widget()), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(next->c.IsTabbed());
    EXPECT_FALSE(next->a.IsVisible());

    // The reset switch keeps the frame's defaults.
    auto fresh = std::make_unique<FurnitureFrame>();
    app_->m_bResetLayout = true;
    ASSERT_TRUE(fresh->LoadFrame());
    app_->m_bResetLayout = false;
    EXPECT_FALSE(fresh->b.IsVisible());
    EXPECT_TRUE(fresh->a.IsVisible());
    EXPECT_TRUE(fresh->c.IsTabbed());
    EXPECT_EQ(fresh->main_window()->dockWidgetArea(fresh->c.dock_widget()), Qt::RightDockWidgetArea);
}

TEST_F(FurnitureTest, APaneSavedFloatingOffEveryMonitorComesBackDocked)
{
    frame_->main_window()->show();
    frame_->b.ShowPane(true);
    frame_->b.FloatPane(RECT{-9000, -9000, -8700, -8800});
    ASSERT_TRUE(frame_->b.IsFloating());
    ASSERT_TRUE(app_->SaveState(app_->layout_section(), frame_.get()));

    auto next = std::make_unique<FurnitureFrame>();
    ASSERT_TRUE(next->LoadFrame());
    next->main_window()->show();
    EXPECT_TRUE(next->b.IsVisible());
    EXPECT_FALSE(next->b.IsFloating());

    // One that floats on a monitor stays where it is.
    next->b.FloatPane(RECT{20, 20, 320, 220});
    next->DockOffscreenPanes();
    EXPECT_TRUE(next->b.IsFloating());
}

TEST_F(FurnitureTest, BringingAPaneForwardActivatesItsTab)
{
    frame_->main_window()->show();
    frame_->a.BringForward();
    auto tab_of = [&](DockingPane& p) {
        for (QTabBar* bar : frame_->main_window()->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == QString::fromStdU16String(p.GetCaption())) return bar->currentIndex() == i;
        return false;
    };
    EXPECT_TRUE(tab_of(frame_->a));
    frame_->c.BringForward();
    EXPECT_TRUE(tab_of(frame_->c));
    EXPECT_FALSE(tab_of(frame_->a));
    // Showing a hidden pane brings it up too.
    frame_->b.ShowPane(true);
    EXPECT_TRUE(frame_->b.IsVisible());
}

TEST_F(FurnitureTest, PaneTabsShowThePanesIconsOnlyWhereTheFrameAsksForThem)
{
    frame_->main_window()->show();
    auto tab_icon = [&](DockingPane& p) {
        for (QTabBar* bar : frame_->main_window()->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == QString::fromStdU16String(p.GetCaption())) return bar->tabIcon(i);
        ADD_FAILURE() << "no tab";
        return QIcon();
    };
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    frame_->c.SetIcon(QIcon(red));
    platform::ui::pump_messages();
    // The frame's tabs are plain text until it asks for icons.
    EXPECT_TRUE(tab_icon(frame_->c).isNull());

    ShowPaneIconsOnTabs(frame_.get());
    ShowPaneIconsOnTabs(frame_.get());
    platform::ui::pump_messages();
    EXPECT_EQ(tab_icon(frame_->c).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // A pane without its own icon shows none (not the window's).
    frame_->main_window()->setWindowIcon(QIcon(blue));
    platform::ui::pump_messages();
    EXPECT_TRUE(tab_icon(frame_->a).isNull());
    // An icon given later, and a pane tabbed later, show theirs.
    frame_->a.SetIcon(QIcon(blue));
    frame_->b.SetIcon(QIcon(red));
    frame_->b.ShowPane(true);
    frame_->b.AttachToTabWnd(&frame_->a);
    platform::ui::pump_messages();
    EXPECT_EQ(tab_icon(frame_->a).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(tab_icon(frame_->b).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
}

TEST_F(FurnitureTest, TheNavigationBarHasPagesWithAnActiveOne)
{
    HWND one = platform::ui::create_window(frame_->nav.hwnd(), RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, {}, 1202);
    HWND two = platform::ui::create_window(frame_->nav.hwnd(), RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, {}, 1203);
    frame_->nav.SetImages(frame_->strips[1]);
    EXPECT_EQ(frame_->nav.AddPage(one, u"フォルダ", 0), 0);
    EXPECT_EQ(frame_->nav.AddPage(two, u"ライブラリ", 1), 1);
    EXPECT_EQ(frame_->nav.GetPageCount(), 2);
    EXPECT_EQ(frame_->nav.GetPageCaption(1), u"ライブラリ");
    frame_->nav.SetActivePage(1);
    EXPECT_EQ(frame_->nav.GetActivePage(), 1);
    // The bar is a pane: a command shows and hides it.
    frame_->nav.ShowPane(false);
    EXPECT_FALSE(frame_->nav.IsVisible());
}

// With renaming on, a double click on a page's caption opens an editor over it: Enter renames
// the page, an empty name is refused; with renaming off nothing opens.
TEST_F(FurnitureTest, NavigationPagesAreRenamedInPlace)
{
    HWND one = platform::ui::create_window(frame_->nav.hwnd(), RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, {}, 1202);
    HWND two = platform::ui::create_window(frame_->nav.hwnd(), RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, {}, 1203);
    frame_->nav.AddPage(one, u"フォルダ", 0);
    frame_->nav.AddPage(two, u"ライブラリ", 1);
    EXPECT_EQ(frame_->nav.BeginRenamePage(1), nullptr);
    frame_->nav.EnablePageRenaming(true);
    frame_->main_window()->show();
    QCoreApplication::processEvents();

    auto buttons = frame_->nav.toolbox()->findChildren<QAbstractButton*>(QStringLiteral("qt_toolbox_toolboxbutton"));
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->y() < b->y(); });
    ASSERT_EQ(buttons.size(), 2);
    QTest::mouseDClick(buttons[1], Qt::LeftButton);
    auto* edit = frame_->nav.toolbox()->findChild<QLineEdit*>(QStringLiteral("page-rename"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("ライブラリ"));
    edit->setText(QStringLiteral("部品集"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(frame_->nav.GetPageCaption(1), u"部品集");

    QLineEdit* empty = frame_->nav.BeginRenamePage(0);
    ASSERT_NE(empty, nullptr);
    empty->clear();
    QTest::keyClick(empty, Qt::Key_Return);
    EXPECT_EQ(frame_->nav.GetPageCaption(0), u"フォルダ");
}

TEST_F(FurnitureTest, PanelsTheUserHidStayHiddenAtTheNextStart)
{
    frame_->bar.SetPanelVisible(u"ホーム", u"工程フォント", false);
    frame_->bar.SavePanelState(u"CommandBar");
    FurnitureFrame next;
    ASSERT_TRUE(next.LoadFrame());
    EXPECT_TRUE(next.bar.IsPanelVisible(u"ホーム", u"工程フォント"));
    next.bar.LoadPanelState(u"CommandBar");
    EXPECT_FALSE(next.bar.IsPanelVisible(u"ホーム", u"工程フォント"));
    EXPECT_TRUE(next.bar.IsPanelVisible(u"ホーム", u"入力"));
}

TEST_F(FurnitureTest, TheCustomizeDialogHidesPanelsAndTheApplicationMenuSendsCommands)
{
    // The user unticks the second panel and confirms.
    bool seen = false;
    // The step and the watchdog end with this test: a watchdog left running once cancelled the
    // modal dialog of a later test.
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* list = dialog ? dialog->findChild<QListWidget*>(QStringLiteral("panels")) : nullptr;
        if (!list) return;
        seen = list->count() == 5;
        list->item(1)->setCheckState(Qt::Unchecked);
        static_cast<QDialog*>(dialog)->accept();
    });
    // A watchdog, so that a dialog that did not come up as expected cannot hang the test.
    QTimer::singleShot(3000, &scope, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    frame_->bar.ShowCustomizeDialog();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(frame_->bar.IsPanelVisible(u"ホーム", u"工程フォント"));
    EXPECT_TRUE(frame_->bar.IsPanelVisible(u"ホーム", u"入力"));

    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 57601, u"開く(&O)...");
    AppendMenu(menu, MF_STRING, 32801, u"オプション");
    frame_->bar.SetApplicationMenu(menu, u"ファイル");
    auto* button = frame_->bar.widget()->findChild<QToolButton*>(QStringLiteral("application-button"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    ASSERT_EQ(button->menu()->actions().size(), 2);
    EXPECT_EQ(button->menu()->actions()[0]->text(), QStringLiteral("開く(&O)..."));
    button->menu()->actions()[1]->trigger();
    EXPECT_EQ(frame_->commands.back().first, 32801u);
    DestroyMenu(menu);
}

TEST_F(FurnitureTest, LooksChangeTheApplicationPalette)
{
    const QColor standard = QApplication::palette().color(QPalette::Window);
    apply_look(Look::black);
    EXPECT_EQ(current_look(), Look::black);
    EXPECT_NE(QApplication::palette().color(QPalette::Window), standard);
    apply_look(Look::standard);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              QApplication::style()->standardPalette().color(QPalette::Window));
}

// ---- tab strip ----

struct TabParent {
    HWND hwnd = nullptr;
    std::vector<std::pair<int, std::u16string>> changes, renames;
    TabStrip* strip = nullptr;
    TabParent()
    {
        hwnd = platform::ui::create_window(nullptr, RECT{0, 0, 400, 60}, WS_VISIBLE,
                                           [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                               if (m == AFX_WM_CHANGE_ACTIVE_TAB) {
                                                   changes.emplace_back(static_cast<int>(w), u"");
                                                   return 0;
                                               }
                                               if (m == AFX_WM_ON_RENAME_TAB) {
                                                   const std::u16string label(reinterpret_cast<LPCWSTR>(l));
                                                   renames.emplace_back(static_cast<int>(w), label);
                                                   // The last tab keeps its label.
                                                   if (static_cast<int>(w) == strip->GetTabsNum() - 1)
                                                       strip->SetTabLabel(static_cast<int>(w), u"※");
                                                   return 0;
                                               }
                                               return DefWindowProc(h, m, w, l);
                                           });
    }
    ~TabParent() { DestroyWindow(hwnd); }
};

TEST_F(FrameTest, TheTabStripTellsUserChoicesAndRenamesButNotRebuilds)
{
    TabParent parent;
    TabStrip tabs;
    parent.strip = &tabs;
    ASSERT_TRUE(tabs.Create(parent.hwnd, RECT{0, 0, 400, 60}, 0xE903));
    tabs.EnableInPlaceEdit(true);
    auto rebuild = [&] {
        tabs.SetRedraw(false);
        tabs.RemoveAllTabs();
        for (auto l : {u"レイヤ1", u"レイヤ2", u"レイヤ3", u"※"})
            tabs.AddTab(l);
        tabs.SetActiveTab(1);
        tabs.SetRedraw(true);
    };
    rebuild();
    rebuild();
    EXPECT_EQ(tabs.GetTabsNum(), 4);
    EXPECT_EQ(tabs.GetActiveTab(), 1);
    EXPECT_TRUE(parent.changes.empty());

    // A user's click on the third tab.
    QTest::mouseClick(tabs.bar(), Qt::LeftButton, {}, tabs.bar()->tabRect(2).center());
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes[0].first, 2);

    // Suppressed while the program works on the tabs.
    tabs.EnableActivateNotify(false);
    QTest::mouseClick(tabs.bar(), Qt::LeftButton, {}, tabs.bar()->tabRect(0).center());
    tabs.EnableActivateNotify(true);
    EXPECT_EQ(parent.changes.size(), 1u);

    // Renaming in place reports the new label; the parent may put another one back.
    ASSERT_TRUE(tabs.StartRenameTab(0));
    tabs.FinishRename(u"基本工程");
    ASSERT_TRUE(tabs.StartRenameTab(3));
    tabs.FinishRename(u"新しい");
    ASSERT_EQ(parent.renames.size(), 2u);
    EXPECT_EQ(parent.renames[0], (std::pair<int, std::u16string>{0, u"基本工程"}));
    EXPECT_EQ(tabs.GetTabLabel(0), u"基本工程");
    EXPECT_EQ(tabs.GetTabLabel(3), u"※");

    // Hit test: a tab, or none right of the last one.
    const QRect first = tabs.bar()->tabRect(0), last = tabs.bar()->tabRect(3);
    const QPoint in_first = tabs.bar()->mapTo(tabs.hwnd()->widget(), first.center());
    const QPoint beyond = tabs.bar()->mapTo(tabs.hwnd()->widget(), QPoint(last.right() + 20, last.center().y()));
    EXPECT_EQ(tabs.GetTabFromPoint(POINT{in_first.x(), in_first.y()}), 0);
    EXPECT_EQ(tabs.GetTabFromPoint(POINT{beyond.x(), beyond.y()}), -1);
    EXPECT_EQ(tabs.GetTabFromPoint(POINT{in_first.x(), 2}), -1);  // above the tabs, over the page
    EXPECT_GT(tabs.GetTabAreaHeight(), 0);
}

TEST_F(FrameTest, TheTabStripCanHaveNoActiveTabUntilTheProgramOrTheUserChoosesOne)
{
    TabParent parent;
    TabStrip tabs;
    parent.strip = &tabs;
    ASSERT_TRUE(tabs.Create(parent.hwnd, RECT{0, 0, 400, 60}, 0xE903));
    for (auto l : {u"レイヤ1", u"レイヤ2", u"※"})
        tabs.AddTab(l);
    tabs.SetActiveTab(0);
    const QImage active = tabs.bar()->grab().toImage();

    ASSERT_TRUE(tabs.SetActiveTab(-1));
    EXPECT_EQ(tabs.GetActiveTab(), -1);
    EXPECT_NE(tabs.bar()->grab().toImage(), active) << "the first tab still looks active";
    EXPECT_TRUE(parent.changes.empty());

    // The tab the bar still keeps as its own is a choice like any other.
    QTest::mouseClick(tabs.bar(), Qt::LeftButton, {}, tabs.bar()->tabRect(0).center());
    ASSERT_EQ(parent.changes.size(), 1u);
    EXPECT_EQ(parent.changes[0].first, 0);
    EXPECT_EQ(tabs.GetActiveTab(), 0);
    EXPECT_EQ(tabs.bar()->grab().toImage(), active);

    tabs.SetActiveTab(-1);
    QTest::mouseClick(tabs.bar(), Qt::LeftButton, {}, tabs.bar()->tabRect(2).center());
    ASSERT_EQ(parent.changes.size(), 2u);
    EXPECT_EQ(parent.changes[1].first, 2);
    EXPECT_EQ(tabs.GetActiveTab(), 2);

    // Rebuilt tabs start with the first one active again; an empty strip has none.
    tabs.SetActiveTab(-1);
    tabs.RemoveAllTabs();
    EXPECT_EQ(tabs.GetActiveTab(), -1);
    tabs.AddTab(u"※");
    EXPECT_EQ(tabs.GetActiveTab(), 0);
    EXPECT_EQ(parent.changes.size(), 2u);
}

// ---- toolbar and task pane ----

TEST_F(FurnitureTest, ToolbarButtonsComboAndMenuButtonGoThroughTheOwnersRouting)
{
    ToolBar tools;
    ASSERT_TRUE(tools.Create(frame_->a.hwnd(), frame_->a.hwnd(), &frame_->a, frame_.get(), 40));
    ASSERT_TRUE(tools.LoadToolBar({35000, ID_SEPARATOR, 35001, 40182, 32875}, frame_->strips[0]));
    EXPECT_EQ(tools.GetCount(), 4);
    tools.SetButtonTooltip(35000, u"選択");
    tools.SetHeight(32);
    EXPECT_EQ(tools.CalcFixedHeight(), 32);

    std::vector<std::pair<UINT, int>> seen;
    frame_->on_command(35000, [&] { seen.emplace_back(35000, 0); });
    frame_->on_command(40176, [&] { seen.emplace_back(40176, 0); });
    frame_->on_update(35001, [](CommandUI& ui) { ui.Enable(FALSE); });
    frame_->on_update(35000, [](CommandUI& ui) { ui.SetCheck(1); });

    // A combo box in place of a button reports its selection to the owner.
    QComboBox* combo = tools.ReplaceWithCombo(32875, 200, {u"Velta-X", u"Velta", u"PRX", u"JSON"}, 0);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(tools.GetCombo(32875), combo);
    HWND owner = frame_->a.hwnd();
    owner->set_proc([&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_COMMAND && LOWORD(w) == 32875) {
            seen.emplace_back(32875 + HIWORD(w), tools.GetCombo(32875)->currentIndex());
            return 0;
        }
        return frame_->a.WindowProc(m, w, l);
        (void)h;
    });
    combo->setCurrentIndex(3);
    emit combo->activated(3);

    // The menu button opens its menu; the chosen item is the command.
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 40175, u"線");
    AppendMenu(menu, MF_STRING, 40176, u"矩形");
    ASSERT_TRUE(tools.SetMenuButton(40182, menu));
    ui_->menu_choices = {40176};
    tools.click(40182);
    ASSERT_EQ(ui_->menus.size(), 1u);
    EXPECT_EQ(ui_->menus[0], (std::vector<std::u16string>{u"線", u"矩形"}));

    app_->OnIdle(0);
    EXPECT_FALSE(tools.IsButtonEnabled(35001));
    EXPECT_TRUE(tools.IsButtonChecked(35000));
    EXPECT_TRUE(tools.IsButtonEnabled(32875));
    tools.click(35001);  // disabled: nothing
    tools.click(35000);
    EXPECT_EQ(seen, (std::vector<std::pair<UINT, int>>{{32875 + 1, 3}, {40176, 0}, {35000, 0}}));
}

// A box the user types in: Enter reports the typed text's command (notification 0) and leaves
// the list as it was; a choice from the list still reports CBN_SELCHANGE.
TEST_F(FurnitureTest, AnEditableToolbarBoxReportsEnterAndKeepsItsList)
{
    ToolBar tools;
    ASSERT_TRUE(tools.Create(frame_->a.hwnd(), frame_->a.hwnd(), &frame_->a, frame_.get(), 41));
    ASSERT_TRUE(tools.LoadToolBar({35000, 32835}));
    QComboBox* box = tools.ReplaceWithEditCombo(32835, 200, {u"velta://start/", u"velta://version/"}, 0);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEditable());
    std::vector<std::pair<int, QString>> seen;
    frame_->a.hwnd()->set_proc([&](HWND, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_COMMAND && LOWORD(w) == 32835) {
            EXPECT_EQ(reinterpret_cast<HWND>(l), platform::ui::window_from_widget(box));
            seen.emplace_back(HIWORD(w), box->currentText());
            return 0;
        }
        return frame_->a.WindowProc(m, w, l);
    });
    // "velta" would complete to the first item: typed text stays as typed.
    box->lineEdit()->setText(QStringLiteral("velta"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(box->count(), 2);
    box->setCurrentIndex(1);
    emit box->activated(1);
    EXPECT_EQ(seen, (std::vector<std::pair<int, QString>>{{0, QStringLiteral("velta")},
                                                          {1, QStringLiteral("velta://version/")}}));
}

TEST_F(FurnitureTest, TheTaskPaneHoldsOneWindowPerCaptionedGroup)
{
    TaskPane tasks;
    ASSERT_TRUE(tasks.Create(frame_->a.hwnd(), RECT{0, 0, 200, 300}, 1204));
    HWND custom = platform::ui::create_window(tasks.hwnd(), RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, {}, 101);
    HWND listed = platform::ui::create_window(tasks.hwnd(), RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, {}, 102);
    EXPECT_EQ(tasks.AddGroup(u"カスタムリスト"), 0);
    EXPECT_EQ(tasks.AddGroup(u"登録リスト"), 1);
    EXPECT_TRUE(tasks.AddWindow(0, custom, 120));
    EXPECT_TRUE(tasks.AddWindow(1, listed));
    EXPECT_FALSE(tasks.AddWindow(2, listed));
    EXPECT_EQ(tasks.GetGroupCaption(1), u"登録リスト");
    EXPECT_EQ(GetDlgItem(tasks.hwnd(), 101), custom);  // still found by id below the pane
    tasks.CollapseGroup(0, true);
    EXPECT_TRUE(tasks.IsGroupCollapsed(0));
    EXPECT_FALSE(tasks.IsGroupCollapsed(1));
}

TEST_F(FurnitureTest, TheTestFrameLooksAsItsGoldenPicture)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    auto frame = std::make_unique<FurnitureFrame>();
    ASSERT_TRUE(frame->LoadFrame());
    QMainWindow* mw = frame->main_window();
    mw->resize(720, 420);
    mw->show();
    app_->m_pMainWnd = frame.get();
    app_->OnIdle(0);
    QTest::qWait(50);
    const QImage shot = mw->grab().toImage().convertToFormat(QImage::Format_RGB32);
    app_->m_pMainWnd = frame_.get();

    const QString golden =
        QString::fromStdString(platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/frame_furniture.png"));
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(shot.save(golden, "PNG")) << golden.toStdString();
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString()
                                    << " (SUITE_UPDATE_GOLDENS=1 writes it)";
    // Text edges may come out a shade differently from one font build to the next: up to 1% of
    // the pixels may differ by more than 24 in a channel.
    const long long budget = static_cast<long long>(shot.width()) * shot.height() / 100;
    const auto cmp = platform::ui::compare_images(shot, expected, {.channel = 24, .pixels = budget}, "frame_furniture");
    EXPECT_TRUE(cmp.passed) << cmp.message;
}

// A list that draws its choices: cells of its own size, each drawn into the device context it is
// given, and a count of the drop-downs it was told about.
class DrawnList : public ListButtonElement {
public:
    DrawnList(UINT id, std::vector<std::u16string> labels) : ListButtonElement(id, u"線", 3, -1, std::move(labels)) {}
    SIZE GetItemSize() const override { return SIZE{120, 18}; }
    void OnShowPopupMenu() override { ++prepared; }
    void DrawChoice(HDC dc, const RECT& cell, int index, const ChoiceState&, COLORREF) override
    {
        drawn.push_back(index);
        cells.push_back(cell);
        HBRUSH red = CreateSolidBrush(0x0000FF);
        FillRect(dc, &cell, red);
        DeleteObject(red);
    }
    int prepared = 0;
    std::vector<int> drawn;
    std::vector<RECT> cells;
};

TEST_F(FurnitureTest, AListDrawingItsChoicesIsToldOfEachDropDownAndDrawsEveryCellIntoItsDeviceContext)
{
    CommandPanel* panel = frame_->bar.GetCategory(0)->AddPanel(u"線");
    auto* list = panel->Add(std::make_unique<DrawnList>(40200, std::vector<std::u16string>{u"細", u"中", u"太"}));
    frame_->on_command(40200, [this] { frame_->record(40200, frame_->bar.GetListSelection(40200)); });
    frame_->bar.RecalcLayout();
    frame_->main_window()->show();
    EXPECT_EQ(list->prepared, 0);

    list->ShowDropDown();
    platform::ui::pump_messages();
    EXPECT_EQ(list->prepared, 1);
    auto* menu = static_cast<QToolButton*>(list->widget())->menu();
    ASSERT_TRUE(menu->isVisible());
    std::vector<QWidget*> rows;
    for (int i = 0; i < 3; ++i) {
        auto* row = menu->findChild<QWidget*>(QStringLiteral("item-%1").arg(i));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->size(), QSize(128, 22));  // with the bar's padding
        rows.push_back(row);
    }
    // Each cell is painted by the list, in the cell's own coordinates.
    const QImage picture = rows[1]->grab().toImage();
    EXPECT_EQ(picture.pixelColor(60, 11), QColor(255, 0, 0));
    ASSERT_FALSE(list->drawn.empty());
    EXPECT_NE(std::find(list->drawn.begin(), list->drawn.end(), 1), list->drawn.end());
    EXPECT_EQ(list->cells.back().right, 128);
    EXPECT_EQ(list->cells.back().bottom, 22);

    // A click on a cell chooses it and closes the list.
    QTest::mouseClick(rows[2], Qt::LeftButton, {}, QPoint(10, 9));
    platform::ui::pump_messages();
    EXPECT_FALSE(menu->isVisible());
    ASSERT_FALSE(frame_->commands.empty());
    EXPECT_EQ(frame_->commands.back(), (std::pair<UINT, std::string>{40200, "2"}));

    // The next drop-down is told again, after a clear with no choices at all.
    list->Clear();
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->GetSelectedItem(), -1);
    list->ShowDropDown();
    platform::ui::pump_messages();
    EXPECT_EQ(list->prepared, 2);
    EXPECT_EQ(menu->findChild<QWidget*>(QStringLiteral("item-0")), nullptr);
    menu->close();
}

TEST_F(FurnitureTest, AMenuButtonDropsItsCommandButtonsWhichFollowTheirOwnUpdateHandlers)
{
    CommandPanel* panel = frame_->bar.GetCategory(1)->AddPanel(u"配置");
    auto* order = panel->Add(std::make_unique<MenuButtonElement>(35177, u"配置"));
    order->AddButton(35051, u"最前面");
    order->AddButton(32919, u"前面");
    frame_->bar.RecalcLayout();
    bool front = false;
    frame_->on_update(35177, [](CommandUI& ui) { ui.Enable(TRUE); });
    frame_->on_update(35051, [&](CommandUI& ui) { ui.Enable(front); });
    frame_->on_update(32919, [](CommandUI& ui) { ui.Enable(TRUE); });
    frame_->on_command(32919, [this] { frame_->record(32919, 0); });

    // The buttons inside are found by their ids and updated at idle like any element.
    CommandElement* to_front = frame_->bar.FindByID(35051);
    ASSERT_NE(to_front, nullptr);
    EXPECT_EQ(to_front->GetText(), u"最前面");
    app_->OnIdle(0);
    EXPECT_FALSE(to_front->IsEnabled());
    EXPECT_FALSE(to_front->widget()->isEnabled());
    front = true;
    app_->OnIdle(0);
    EXPECT_TRUE(to_front->widget()->isEnabled());

    // They sit in the button's list; a click sends the button's command.
    auto* button = static_cast<QToolButton*>(order->widget());
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->menu()->actions().size(), 2);
    static_cast<QToolButton*>(frame_->bar.FindByID(32919)->widget())->click();
    ASSERT_FALSE(frame_->commands.empty());
    EXPECT_EQ(frame_->commands.back().first, 32919u);

    // The program sets the button's text.
    order->SetText(u"最前面");
    EXPECT_EQ(button->text(), QStringLiteral("最前面"));
}

// A menu button's own pictures go before its category's at the same image index, for the button
// and the buttons of its list; other elements of the category keep the category's picture.
TEST_F(FurnitureTest, AMenuButtonsOwnPicturesGoBeforeTheCategorysAtTheSameIndex)
{
    const auto solid = [](Qt::GlobalColor c) {
        QPixmap p(16, 16);
        p.fill(c);
        return QIcon(p);
    };
    const auto colour_of = [](CommandElement* e) {
        return static_cast<QToolButton*>(e->widget())->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
    };
    CommandCategory* category = frame_->bar.GetCategory(1);
    category->SetIcon(3, solid(Qt::red));
    category->SetIcon(4, solid(Qt::red));
    CommandPanel* panel = category->AddPanel(u"線");
    auto* shapes = panel->Add(std::make_unique<MenuButtonElement>(40096, u"線の形状", 3));
    shapes->SetOwnIcons({{3, solid(Qt::blue)}, {4, solid(Qt::green)}});
    ButtonElement* arc = shapes->AddButton(32851, u"円弧上", 4);
    auto* plain = panel->Add(std::make_unique<ButtonElement>(32999, u"別", 3));
    frame_->bar.RecalcLayout();

    EXPECT_EQ(colour_of(shapes), QColor(Qt::blue));
    EXPECT_EQ(colour_of(arc), QColor(Qt::green));
    EXPECT_EQ(colour_of(plain), QColor(Qt::red));
    // The button shows another choice by its index.
    shapes->SetImageIndex(4, false);
    EXPECT_EQ(colour_of(shapes), QColor(Qt::green));
}

// A context category starts hidden and shows only while its context is shown; hidden, its
// elements are not among the shown ones. A gallery tells the bar its id before it drops down and
// shows the selected item pressed. A collapsed bar keeps only its tabs.
// Only the category in front is built with the bar; another is built as it first shows, or when
// one of its widgets is asked for. Until then its tab keeps the height its panels will take,
// predicted without their widgets: the height they measure once built, for panels of every kind,
// side by side or stacked, shown or hidden, full or (where the bar keeps room for them) compact.
// The bar asks for as much room before as after.
TEST_F(FurnitureTest, ACategoryIsBuiltAsItFirstShowsAtTheHeightKeptForIt)
{
    CommandBar& bar = frame_->bar;
    CommandCategory* design = bar.GetCategory(1);
    CommandPanel* stacked = design->AddPanel(u"配置");
    stacked->SetRows(4);
    for (UINT id = 41100; id < 41104; ++id)
        stacked->Add(std::make_unique<CheckBoxElement>(id, u"グリッドに合わせる"));
    auto* split = stacked->Add(std::make_unique<MenuButtonElement>(41110, u"整列", 1, 1));
    split->SetDefaultCommand(true);
    split->AddButton(41111, u"左揃え");
    design->AddPanel(u"隠す")->Add(std::make_unique<ButtonElement>(41120, u"隠れたパネル", 0, 1));
    CommandCategory* view = bar.AddCategory(u"表示");
    view->SetImages(frame_->strips[0], frame_->strips[1]);
    CommandPanel* zoom = view->AddPanel(u"ズーム");
    zoom->Add(std::make_unique<ButtonElement>(41130, u"拡大", 0, 1));
    zoom->Add(std::make_unique<ComboBoxElement>(41131, u"", false, 90));
    zoom->Add(std::make_unique<SliderElement>(41132, 120, 10, 400, 100));
    bar.SetPanelVisible(u"デザイン", u"隠す", false);
    auto* tabs = qobject_cast<QTabWidget*>(bar.widget());
    ASSERT_NE(tabs, nullptr);
    for (const int compact_rows : {0, 2}) {
        SCOPED_TRACE(compact_rows);
        bar.SetCompactRows(compact_rows);
        bar.RecalcLayout();
        const QSize hint = tabs->sizeHint(), least = tabs->minimumSizeHint();
        for (int i = 1; i < bar.GetCategoryCount(); ++i)
            EXPECT_EQ(bar.category_height(i).built, -1) << i;
        EXPECT_EQ(tabs->findChild<QWidget*>(QStringLiteral("41130")), nullptr);
        // One shown, one asked for.
        bar.SetActiveCategory(view);
        EXPECT_NE(tabs->findChild<QWidget*>(QStringLiteral("41130")), nullptr);
        EXPECT_EQ(tabs->findChild<QWidget*>(QStringLiteral("41100")), nullptr);
        ASSERT_NE(bar.FindByID(41111)->widget(), nullptr);
        EXPECT_NE(tabs->findChild<QWidget*>(QStringLiteral("41100")), nullptr);
        for (int i = 0; i < bar.GetCategoryCount(); ++i) {
            EXPECT_EQ(bar.category_height(i).built, bar.category_height(i).kept) << i;
            EXPECT_GT(bar.category_height(i).kept, 0) << i;
        }
        // The stacked check boxes make the hidden category the highest: the bar is as high as it.
        EXPECT_GT(bar.category_height(1).kept, bar.category_height(0).kept);
        EXPECT_EQ(tabs->sizeHint(), hint);
        EXPECT_EQ(tabs->minimumSizeHint(), least);
        bar.SetActiveCategory(bar.GetCategory(0));
    }
}

TEST_F(FurnitureTest, AContextCategoryShowsWithItsContextAndGalleriesAnnounceTheirDropDown)
{
    CommandBar& bar = frame_->bar;
    CommandCategory* context = bar.AddCategory(u"書式");
    context->SetContext(1, u"描画要素", 0x0080FF);
    auto* gallery = context->AddPanel(u"配置")->Add(std::make_unique<GalleryElement>(41001, u"位置", -1, 1));
    gallery->AddGroup(u"", frame_->strips[2]);
    bar.RecalcLayout();
    auto* tabs = bar.widget()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    const int index = bar.GetCategoryCount() - 1;
    EXPECT_FALSE(context->IsVisible());
    EXPECT_FALSE(tabs->isTabVisible(index));
    EXPECT_EQ(bar.FindByID(41001), gallery);
    EXPECT_EQ(bar.FindVisibleByID(41001), nullptr);
    bar.ShowContextCategories(1, true);
    EXPECT_TRUE(tabs->isTabVisible(index));
    EXPECT_EQ(bar.FindVisibleByID(41001), gallery);
    EXPECT_EQ(tabs->tabTextColor(index), QColor(0xFF, 0x80, 0x00));
    // Hiding every context answers whether one was shown.
    EXPECT_TRUE(bar.HideAllContextCategories());
    EXPECT_FALSE(bar.HideAllContextCategories());
    EXPECT_FALSE(tabs->isTabVisible(index));

    std::vector<UINT> told;
    bar.SetBeforeShowMenu([&](UINT id) {
        told.push_back(id);
        gallery->SelectItem(3);
    });
    bar.ShowContextCategories(1, true);
    QMenu* drop = static_cast<QToolButton*>(gallery->widget())->menu();
    ASSERT_NE(drop, nullptr);
    QTimer::singleShot(0, drop, [drop] { drop->close(); });
    drop->exec();
    EXPECT_EQ(told, std::vector<UINT>{41001});
    auto* item = drop->findChild<QToolButton*>(QStringLiteral("item-3"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isChecked());

    bar.SetMinimized(true);
    EXPECT_TRUE(bar.IsMinimized());
    EXPECT_LE(bar.widget()->maximumHeight(), tabs->sizeHint().height());
    bar.SetMinimized(false);
    EXPECT_GT(bar.widget()->maximumHeight(), tabs->sizeHint().height());
}

// Elements beside the tabs: the quick commands after the application button and the tab row's
// elements at the right; found by id, updated at idle, and the application button stays.
TEST_F(FurnitureTest, ElementsBesideTheTabsAreFoundUpdatedAndKeepTheApplicationButton)
{
    CommandBar& bar = frame_->bar;
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 41010, u"新規");
    bar.SetApplicationMenu(menu, u"ファイル");
    auto* quick = bar.QuickAccess()->Add(std::make_unique<ButtonElement>(41011, u"保存"));
    auto* about = bar.TabRow()->Add(std::make_unique<ButtonElement>(41012, u"情報"));
    bar.RecalcLayout();
    auto* tab_widget = qobject_cast<QTabWidget*>(bar.widget());
    ASSERT_NE(tab_widget, nullptr);
    QWidget* left = tab_widget->cornerWidget(Qt::TopLeftCorner);
    QWidget* right = tab_widget->cornerWidget(Qt::TopRightCorner);
    ASSERT_TRUE(left && right);
    auto* app_button = left->findChild<QToolButton*>(QStringLiteral("application-button"));
    ASSERT_NE(app_button, nullptr);
    EXPECT_FALSE(app_button->isHidden());
    EXPECT_EQ(quick->widget()->parentWidget(), left);
    EXPECT_EQ(about->widget()->parentWidget(), right);
    EXPECT_EQ(bar.FindByID(41011), quick);
    EXPECT_EQ(bar.FindVisibleByID(41012), about);
    frame_->on_update(41011, [](CommandUI& ui) { ui.Enable(FALSE); });
    app_->OnIdle(0);
    EXPECT_FALSE(quick->IsEnabled());
    // Laid out again, the corners are made anew with the application button in them.
    bar.RecalcLayout();
    platform::ui::pump_messages();
    EXPECT_FALSE(app_button->isHidden());
    EXPECT_EQ(app_button->parentWidget(), tab_widget->cornerWidget(Qt::TopLeftCorner));
    DestroyMenu(menu);
}

// The bar's ホーム category with a panel of a command at its right end, in a shown window whose
// width the test sets.
class NarrowBarTest : public FurnitureTest {
protected:
    void SetUp() override
    {
        FurnitureTest::SetUp();
        CommandPanel* tail = home()->AddPanel(u"表示");
        tail->Add(std::make_unique<ButtonElement>(kShow, u"全体表示", -1, 1));
        tail->Add(std::make_unique<CheckBoxElement>(kGrid, u"グリッド"));
        frame_->bar.RecalcLayout();
        frame_->main_window()->show();
    }
    CommandCategory* home() const { return frame_->bar.GetCategory(0); }
    QScrollArea* scroller() const
    {
        return frame_->bar.widget()->findChild<QScrollArea*>(QStringLiteral("category-0"));
    }
    void set_width(int width)
    {
        frame_->main_window()->resize(width, 500);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    std::vector<CommandPanel::Layout> layouts() const
    {
        std::vector<CommandPanel::Layout> all;
        for (const auto& p : home()->panels())
            all.push_back(p->layout());
        return all;
    }
    static constexpr UINT kShow = 40200, kGrid = 40201;
};

// As the window narrows the panels give way from the right: first small and stacked, and when
// that is not enough collapsed into one button each; wide again, they come back in full. At any
// width from 400 pixels up every panel shows within the bar, none cut off.
TEST_F(NarrowBarTest, PanelsShrinkFromTheRightAndCollapseAsTheWindowNarrows)
{
    using Layout = CommandPanel::Layout;
    set_width(1400);
    EXPECT_EQ(layouts(), std::vector<Layout>(5, Layout::full));
    std::vector<Layout> last = layouts();
    bool compact_seen = false, collapsed_seen = false;
    for (int width = 1400; width >= 250; width -= 25) {
        set_width(width);
        const std::vector<Layout> now = layouts();
        // The first panel to give way is the rightmost.
        if (last == std::vector<Layout>(5, Layout::full) && now != last) {
            EXPECT_NE(now.back(), Layout::full) << width;
        }
        compact_seen = compact_seen || std::count(now.begin(), now.end(), Layout::compact) > 0;
        collapsed_seen = collapsed_seen || std::count(now.begin(), now.end(), Layout::collapsed) > 0;
        if (width >= 400) {
            EXPECT_LE(scroller()->widget()->sizeHint().width(), scroller()->viewport()->width()) << width;
        }
        last = now;
    }
    EXPECT_TRUE(compact_seen);
    EXPECT_TRUE(collapsed_seen);
    EXPECT_EQ(last.back(), Layout::collapsed);
    set_width(1400);
    EXPECT_EQ(layouts(), std::vector<Layout>(5, Layout::full));
    auto* show = static_cast<QToolButton*>(frame_->bar.FindByID(kShow)->widget());
    EXPECT_EQ(show->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(show->isVisible());
}

// The bar's buttons share the measures of buttons in the same state; at every width, in every
// layout and in collapsed panels' drop-downs each answers the size Qt's own tool button answers
// in its place and state.
TEST_F(NarrowBarTest, EveryButtonMeasuresAsQtsOwnToolButtonInItsState)
{
    // Every category built, not only the one in front.
    for (int i = 0; i < frame_->bar.GetCategoryCount(); ++i)
        frame_->bar.GetCategory(i)->panels().front()->collapsed_button();
    int compared = 0;
    for (int width : {1400, 1000, 700, 550, 400, 300, 250, 1400}) {
        set_width(width);
        for (QToolButton* b : frame_->bar.widget()->findChildren<QToolButton*>()) {
            if (!b->parentWidget()) continue;
            QToolButton twin(b->parentWidget());
            twin.setFont(b->font());
            twin.setText(b->text());
            twin.setIcon(b->icon());
            twin.setIconSize(b->iconSize());
            twin.setToolButtonStyle(b->toolButtonStyle());
            twin.setArrowType(b->arrowType());
            twin.setAutoRaise(b->autoRaise());
            twin.setPopupMode(b->popupMode());
            QMenu menu;
            if (b->menu()) twin.setMenu(&menu);
            EXPECT_EQ(b->sizeHint(), twin.sizeHint()) << width << " " << b->text().toStdString();
            EXPECT_EQ(b->minimumSizeHint(), twin.minimumSizeHint()) << width << " " << b->text().toStdString();
            ++compared;
        }
    }
    EXPECT_GT(compared, 100);

    // One button told each part of its state in turn, the rest left as it was.
    auto* show = static_cast<QToolButton*>(frame_->bar.FindByID(kShow)->widget());
    const auto same_as_qt = [show](const char* what) {
        QToolButton twin(show->parentWidget());
        twin.setFont(show->font());
        twin.setText(show->text());
        twin.setIcon(show->icon());
        twin.setIconSize(show->iconSize());
        twin.setToolButtonStyle(show->toolButtonStyle());
        twin.setAutoRaise(show->autoRaise());
        twin.setPopupMode(show->popupMode());
        EXPECT_EQ(show->sizeHint(), twin.sizeHint()) << what;
    };
    same_as_qt("as laid out");
    show->setIconSize(QSize(24, 24));
    same_as_qt("icon size");
    show->setText(QStringLiteral("全体表示する"));
    same_as_qt("text");
    show->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    same_as_qt("style");
    show->setIcon(QIcon());
    same_as_qt("no picture");
    QFont bigger = show->font();
    bigger.setPointSize(bigger.pointSize() + 4);
    show->setFont(bigger);
    same_as_qt("font");
}

// A collapsed panel is one button with the panel's name and picture; its drop-down shows the
// whole panel, whose elements take their state from the update handlers as it opens and send
// their commands as in the bar, closing the drop-down.
TEST_F(NarrowBarTest, ACollapsedPanelDropsDownItsElementsWhichWorkAsInTheBar)
{
    set_width(300);
    CommandPanel* tail = home()->panels().back().get();
    ASSERT_EQ(tail->layout(), CommandPanel::Layout::collapsed);
    QToolButton* button = tail->collapsed_button();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("表示"));
    EXPECT_FALSE(button->icon().isNull());  // the large picture of its button
    auto* show = static_cast<QToolButton*>(frame_->bar.FindByID(kShow)->widget());
    EXPECT_FALSE(show->isVisible());

    bool grid = true;
    frame_->on_update(kShow, [](CommandUI& ui) { ui.Enable(TRUE); });
    frame_->on_update(kGrid, [&](CommandUI& ui) {
        ui.Enable(TRUE);
        ui.SetCheck(grid ? 1 : 0);
    });
    frame_->on_command(kShow, [this] { frame_->record(kShow, 0); });
    tail->ShowDropDown();
    QApplication::processEvents();
    QMenu* menu = button->menu();
    ASSERT_TRUE(menu && menu->isVisible());
    // The panel in full, with the state of the handlers.
    EXPECT_TRUE(show->isVisible());
    EXPECT_EQ(show->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_TRUE(show->isEnabled());
    EXPECT_EQ(frame_->bar.FindByID(kGrid)->GetCheck(), 1);
    EXPECT_TRUE(static_cast<QCheckBox*>(frame_->bar.FindByID(kGrid)->widget())->isChecked());
    // A click as the user's, through the popup's window.
    QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, show->mapTo(menu, show->rect().center()));
    EXPECT_FALSE(menu->isVisible());
    ASSERT_FALSE(frame_->commands.empty());
    EXPECT_EQ(frame_->commands.back().first, kShow);

    // Wide again, the panel's elements are back in the bar.
    set_width(1400);
    EXPECT_EQ(tail->layout(), CommandPanel::Layout::full);
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(show->isVisible());
    grid = false;
    app_->OnIdle(0);
    EXPECT_FALSE(static_cast<QCheckBox*>(frame_->bar.FindByID(kGrid)->widget())->isChecked());
}

// A panel the user hides gives its room to the others.
TEST_F(NarrowBarTest, AHiddenPanelGivesItsRoomToTheOthers)
{
    set_width(1400);
    int width = 1400;
    while (home()->panels().back()->layout() == CommandPanel::Layout::full && width > 400)
        set_width(width -= 10);
    ASSERT_NE(home()->panels().back()->layout(), CommandPanel::Layout::full);
    frame_->bar.SetPanelVisible(u"ホーム", u"入力", false);
    QApplication::processEvents();
    EXPECT_EQ(home()->panels().back()->layout(), CommandPanel::Layout::full);
}

// A label that grows after the panels were laid out (a mode's name shown on its button) makes
// the bar lay them out again: at the narrowest width where everything fitted, it still fits, the
// rightmost panel giving way; the short label back, the panel comes back in full.
TEST_F(NarrowBarTest, AGrowingLabelMakesThePanelsGiveWayInsteadOfScrolling)
{
    int width = 1400, fitted = 1400;
    set_width(width);
    while (home()->panels().back()->layout() == CommandPanel::Layout::full && width > 400) {
        fitted = width;
        set_width(width -= 5);
    }
    set_width(fitted);
    ASSERT_EQ(home()->panels().back()->layout(), CommandPanel::Layout::full);
    const auto fits = [this] { return scroller()->widget()->sizeHint().width() <= scroller()->viewport()->width(); };
    ASSERT_TRUE(fits());
    CommandElement* show = frame_->bar.FindByID(kShow);
    const std::u16string before = show->GetText();
    show->SetText(u"全体表示と拡大縮小の設定");
    QApplication::processEvents();
    EXPECT_TRUE(fits());
    EXPECT_NE(home()->panels().back()->layout(), CommandPanel::Layout::full);
    show->SetText(before);
    QApplication::processEvents();
    EXPECT_TRUE(fits());
    EXPECT_EQ(home()->panels().back()->layout(), CommandPanel::Layout::full);
}

// The bar keeps what it measured of each panel until the panel changes: at each width the window
// passes through, after a label grows, a picture is added and a panel's picture changes, the bar
// picks the layouts and captions it picks when it is built anew at that width.
TEST_F(NarrowBarTest, KeptMeasuresPickWhatAFreshMeasurePicks)
{
    // Each panel's layout and collapsed caption, and the row's width.
    const auto state = [this] {
        QString all;
        for (const auto& p : home()->panels())
            all += QString::number(static_cast<int>(p->layout())) + u' ' + p->collapsed_button()->text() + u'|';
        return (all + QString::number(scroller()->widget()->sizeHint().width())).toStdString();
    };
    CommandElement* show = frame_->bar.FindByID(kShow);
    const std::function<void()> changes[] = {
        [] {},
        [show] { show->SetText(u"全体表示と拡大縮小の設定"); },
        [] {},
        [show] { show->SetImageIndex(-1, true); },
        [this] {
            QPixmap picture(32, 32);
            picture.fill(Qt::darkRed);
            home()->panels().back()->SetImage(QIcon(picture));
        },
        [show] { show->SetText(u"全体"); },
    };
    int step = 0;
    for (int width : {1400, 900, 620, 480, 380, 700, 1000, 560}) {
        changes[static_cast<std::size_t>(step++) % std::size(changes)]();
        set_width(width);
        const auto kept = state();
        frame_->bar.RecalcLayout();
        set_width(width + 1);
        set_width(width);
        EXPECT_EQ(kept, state()) << width;
    }
}

// A collapsed panel's caption breaks only where a word may: at a space, after a middle dot or a
// closing bracket, before an opening one, after a particle that ends a phrase, where kanji,
// katakana and Latin letters meet, in that order of preference and as evenly as the places
// allow. A caption of up to six full-width characters, or one with no such place, stays on one
// line and its button widens to show it whole.
TEST_F(NarrowBarTest, ACollapsedPanelsCaptionBreaksOnlyWhereAWordMay)
{
    const struct {
        const char16_t* name;
        const char16_t* caption;
    } cases[] = {
        {u"表示", u"表示"},
        {u"工程フォント", u"工程フォント"},
        {u"クリップボードマネージャー", u"クリップボードマネージャー"},
        {u"すべて選択してコピー", u"すべて選択してコピー"},
        {u"バー スタイル", u"バー\nスタイル"},
        {u"工程 表示 スタイル設定", u"工程 表示\nスタイル設定"},
        {u"ネットワークとバーの枠", u"ネットワークと\nバーの枠"},
        {u"JSON形式の読み込み", u"JSON形式の\n読み込み"},
        {u"印刷・出力の設定", u"印刷・\n出力の設定"},
        {u"レイヤ（表示用）", u"レイヤ\n（表示用）"},
        {u"書式ライブラリ", u"書式\nライブラリ"},
        {u"アウトライン入力設定", u"アウトライン\n入力設定"},
        {u"Rostel 詳細情報", u"Rostel\n詳細情報"},
    };
    CommandCategory* cat = frame_->bar.AddCategory(u"折り返し");
    for (const auto& c : cases)
        cat->AddPanel(c.name)->Add(std::make_unique<ButtonElement>(kShow, u"全体表示", -1, 1));
    frame_->bar.RecalcLayout();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        QToolButton* button = cat->panels()[i]->collapsed_button();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf16(cases[i].caption))
            << QString::fromUtf16(cases[i].name).toStdString();
        // Every line shows whole.
        for (const QString& line : button->text().split(u'\n'))
            EXPECT_GE(button->sizeHint().width(), button->fontMetrics().horizontalAdvance(line)) << line.toStdString();
    }
}

// With every panel at its narrowest and the row still too wide, the collapsed buttons give up the
// margins beside them and the panels draw closer, but only at widths where the row then fits: a
// row that scrolls anyway keeps the usual room, and so does a wider window.
TEST_F(NarrowBarTest, CollapsedPanelsDrawCloserOnlyWhereThatMakesTheRowFit)
{
    const auto tight = [&] {
        const QToolButton* button = home()->panels().front()->collapsed_button();
        return button->parentWidget()->layout()->contentsMargins().left() == 0;
    };
    const auto fits = [&] { return scroller()->widget()->sizeHint().width() <= scroller()->viewport()->width(); };
    bool tight_seen = false, loose_after_tight = false;
    for (int width = 600; width >= 150; width -= 2) {
        set_width(width);
        if (tight()) {
            tight_seen = true;
            EXPECT_TRUE(fits()) << width;
        } else if (tight_seen) {
            loose_after_tight = true;
            EXPECT_FALSE(fits()) << width;
        }
    }
    EXPECT_TRUE(tight_seen);
    EXPECT_TRUE(loose_after_tight);
    set_width(1400);
    EXPECT_FALSE(tight());
    EXPECT_EQ(layouts(), std::vector<CommandPanel::Layout>(5, CommandPanel::Layout::full));
}

// A shrunk panel is as wide as its elements: a caption wider than they are takes two lines where
// it may break, and in full again one line. A collapsed panel's button shows whole in the bar's
// height: in a bar too low for the large picture over the caption, the small one beside it.
TEST_F(NarrowBarTest, AShrunkPanelIsAsWideAsItsElementsAndACollapsedOneShowsWhole)
{
    CommandPanel* wide = home()->AddPanel(u"ネットワークとバーの枠");
    wide->Add(std::make_unique<ButtonElement>(40210, u"線", 0, -1));
    wide->Add(std::make_unique<ButtonElement>(40211, u"色", 1, -1));
    frame_->bar.RecalcLayout();
    set_width(1600);
    ASSERT_EQ(wide->layout(), CommandPanel::Layout::full);
    auto* caption = wide->widget->findChild<QLabel*>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), QStringLiteral("ネットワークとバーの枠"));
    const int full = wide->widget->width();
    int width = 1600;
    while (wide->layout() != CommandPanel::Layout::small && width > 400)
        set_width(width -= 10);
    ASSERT_EQ(wide->layout(), CommandPanel::Layout::small);
    EXPECT_EQ(caption->text(), QStringLiteral("ネットワークと\nバーの枠"));
    // Two pictures side by side and the longer caption line, with the frame's margins.
    const int line = caption->fontMetrics().horizontalAdvance(QStringLiteral("ネットワークと"));
    EXPECT_LE(wide->widget->width(), line + 12);
    EXPECT_LT(wide->widget->width(), full);
    set_width(1600);
    EXPECT_EQ(caption->text(), QStringLiteral("ネットワークとバーの枠"));

    // A second bar of one panel of a check box: too low for the large picture.
    CommandBar low;
    ASSERT_TRUE(low.Create(frame_.get()));
    CommandPanel* boxes = low.AddCategory(u"低い")->AddPanel(u"スタイル");
    boxes->Add(std::make_unique<CheckBoxElement>(40220, u"ブルー"));
    QPixmap picture(32, 32);
    picture.fill(Qt::darkBlue);
    boxes->SetImage(QIcon(picture));
    low.RecalcLayout();
    for (const CommandBar* bar : {static_cast<const CommandBar*>(&frame_->bar), static_cast<const CommandBar*>(&low)}) {
        const CommandCategory* category = bar->GetCategory(0);
        auto* page = bar->widget()->findChild<QScrollArea*>(QStringLiteral("category-0"));
        ASSERT_NE(page, nullptr);
        const int room = page->minimumHeight() - page->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2;
        for (const auto& panel : category->panels()) {
            QToolButton* button = panel->collapsed_button();
            EXPECT_LE(button->parentWidget()->sizeHint().height() + 4, room);
            EXPECT_FALSE(button->icon().isNull());
            EXPECT_EQ(button->iconSize(), bar == &low ? QSize(16, 16) : QSize(32, 32));
        }
    }
}

// In a narrow window the tabs keep their room: the quick commands beside the application button
// give way from the right, and come back as the window widens.
TEST_F(NarrowBarTest, TheTabsKeepTheirRoomAndTheQuickCommandsGiveWay)
{
    for (UINT id = 41020; id < 41026; ++id)
        frame_->bar.QuickAccess()->Add(std::make_unique<ButtonElement>(id, u"クイック コマンド"));
    frame_->bar.RecalcLayout();
    QTabBar* tabs = frame_->bar.widget()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    const auto shown = [this] {
        std::vector<bool> all;
        for (const auto& e : frame_->bar.QuickAccess()->elements())
            all.push_back(e->widget()->isVisible());
        return all;
    };
    set_width(1600);
    EXPECT_EQ(shown(), std::vector<bool>(6, true));
    set_width(400);
    EXPECT_GE(tabs->width(), tabs->sizeHint().width());
    const std::vector<bool> narrow = shown();
    EXPECT_FALSE(narrow.back());
    // The ones that stay are the leftmost.
    EXPECT_TRUE(std::is_sorted(narrow.begin(), narrow.end(), std::greater<>()));
    set_width(1600);
    EXPECT_EQ(shown(), std::vector<bool>(6, true));

    // A context's tab shown without a change of width takes its room as well.
    CommandCategory* context = frame_->bar.AddCategory(u"描画ツール デザイン");
    context->SetContext(1, u"描画要素", 0x0080FF);
    context->AddPanel(u"書式")->Add(std::make_unique<ButtonElement>(41030, u"太字"));
    frame_->bar.RecalcLayout();
    int width = 1600;
    while (shown().back() && width > 400)
        set_width(width -= 10);
    set_width(width += 10);
    ASSERT_TRUE(shown().back());
    frame_->bar.ShowContextCategories(1, true);
    QApplication::processEvents();
    EXPECT_FALSE(shown().back());
    EXPECT_GE(tabs->width(), tabs->sizeHint().width());
    frame_->bar.HideAllContextCategories();
    QApplication::processEvents();
    EXPECT_TRUE(shown().back());
}

}  // namespace
