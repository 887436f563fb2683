// The main frame as start-up builds it: panes, navigation bar, command bar elements, status and
// caption bars, its smallest layout, paper sizes, and a picture of the empty main window.
#include <platform/frame/looks.h>
#include <platform/testing/goldens.h>
#include <platform/testing/paths.h>
#include <platform/testing/temp_folder.h>
#include <platform/ui/input_player.h>
#include <platform/ui/screenshot.h>

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app_test_support.h"
#include "command_bar_checks.h"
#include "main_frame.h"

using namespace veltax_test;
using namespace platform::frame;
using veltax::CMainFrame;
using veltax::COutlookBar;

class MainFrameTest : public VeltaAppTest {
protected:
    CMainFrame& start()
    {
        auto& app = make_app();
        EXPECT_TRUE(app.InitInstance());
        auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
    // A started frame shown normally at the size, laid out.
    CMainFrame& start_sized(int width, int height)
    {
        CMainFrame& frame = start();
        frame.main_window()->showNormal();
        frame.main_window()->resize(width, height);
        platform::ui::pump_messages();
        return frame;
    }
};

namespace {

std::vector<std::u16string> labels_of(CommandElement* e)
{
    std::vector<std::u16string> out;
    auto* button = qobject_cast<QToolButton*>(e->widget());
    if (!button || !button->menu()) return out;
    // The entries are made as the list is dropped down.
    emit button->menu()->aboutToShow();
    for (QAction* a : button->menu()->actions())
        if (!a->isSeparator()) out.push_back(a->text().toStdU16String());
    return out;
}

}  // namespace

TEST_F(MainFrameTest, PanesComeInOrderWithCaptionsAndOnlyThePropertyPaneShowsAtAFirstStart)
{
    CMainFrame& frame = start();
    QMainWindow* window = frame.main_window();
    struct Row {
        DockingPane* pane;
        const char16_t* caption;
        UINT id;
        Qt::DockWidgetArea area;
        bool visible;
    };
    const Row rows[] = {
        {&frame.m_wndFormView, u"フォーム", 32950, Qt::BottomDockWidgetArea, false},
        {&frame.m_wndPrintView, u"印刷設定", 32760, Qt::RightDockWidgetArea, false},
        {&frame.m_wndSubItemView, u"補助項目", 32759, Qt::RightDockWidgetArea, false},
        {&frame.m_wndActsView, u"作業一覧", 33040, Qt::BottomDockWidgetArea, false},
        {&frame.m_wndResView, u"資源／累積線", 33041, Qt::BottomDockWidgetArea, false},
        {&frame.m_wndOutlineView, u"アウトライン", 33051, Qt::BottomDockWidgetArea, false},
        {&frame.m_wndWebView, u"ブラウザ", 32761, Qt::BottomDockWidgetArea, false},
        {&frame.m_wndProperties, u"プロパティ", 32762, Qt::RightDockWidgetArea, true},
    };
    // The dock widgets exist in the order the panes were made: the navigation bar, then the table.
    std::vector<QString> made;
    for (QDockWidget* d : window->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        made.push_back(d->objectName());
    std::vector<QString> expected{QStringLiteral("pane-32763")};
    for (const Row& r : rows)
        expected.push_back(QStringLiteral("pane-%1").arg(r.id));
    EXPECT_EQ(made, expected);

    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(r.pane->GetID(), r.id);
        EXPECT_EQ(r.pane->GetCaption(), r.caption);
        EXPECT_EQ(window->dockWidgetArea(r.pane->dock_widget()), r.area);
        EXPECT_EQ(r.pane->IsVisible(), r.visible);
        EXPECT_EQ(GetDlgCtrlID(r.pane->hwnd()), static_cast<int>(r.id));
        EXPECT_FALSE(r.pane->dock_widget()->windowIcon().isNull());
    }
    // The panes may dock at every side; the navigation bar keeps the left side.
    EXPECT_TRUE(frame.m_wndProperties.dock_widget()->isAreaAllowed(Qt::LeftDockWidgetArea));
    EXPECT_EQ(window->dockWidgetArea(frame.m_wndNavigationBar.dock_widget()), Qt::LeftDockWidgetArea);
}

TEST_F(MainFrameTest, TheStoredApplicationLookIsAppliedAtCreation)
{
    write_profile_int(CMainFrame::kWorkspaceSection, u"ApplicationLook", 32797);
    start();
    EXPECT_EQ(app_->m_nAppLook, 32797);
    EXPECT_EQ(current_look(), Look::black);
    // Without a stored look the blue one is taken.
    finish();
    RegDeleteTree(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Workspace");
    start();
    EXPECT_EQ(app_->m_nAppLook, 32796);
    EXPECT_EQ(current_look(), Look::blue);
}

TEST_F(MainFrameTest, TheNavigationBarHasItsFourPages)
{
    CMainFrame& frame = start();
    COutlookBar& bar = frame.m_wndNavigationBar;
    EXPECT_EQ(bar.GetID(), 32763u);
    EXPECT_EQ(bar.GetCaption(), u"ショートカット");
    EXPECT_TRUE(bar.IsVisible());
    const std::pair<HWND, const char16_t*> pages[] = {{frame.m_wndFolderView.hwnd(), u"フォルダ"},
                                                      {frame.m_wndLibView.hwnd(), u"ライブラリ"},
                                                      {frame.m_wndFavView.hwnd(), u"お気に入り"},
                                                      {frame.m_wndSearchView.hwnd(), u"検索"}};
    ASSERT_EQ(bar.GetPageCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bar.GetPageCaption(i), pages[i].second);
        EXPECT_EQ(GetDlgCtrlID(pages[i].first), 1202 + i);
    }
}

TEST_F(MainFrameTest, TheOpenCommandsBringUpTheFolderPageListingTheirKind)
{
    CMainFrame& frame = start();
    auto& app = *veltax::theApp();
    COutlookBar& bar = frame.m_wndNavigationBar;
    bar.ShowPane(false);
    ASSERT_FALSE(bar.IsVisible());
    bar.SetActivePage(2);
    const struct {
        UINT id;
        int kind;
    } cases[] = {{40184, 3}, {33065, 2}, {33064, 1}, {57601, 0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(app.OnCmdMsg(c.id, platform::frame::CommandCode::command, nullptr)) << c.id;
        EXPECT_TRUE(bar.IsVisible()) << c.id;
        EXPECT_EQ(bar.GetActivePage(), 0) << c.id;
        EXPECT_EQ(frame.m_wndFolderView.kind(), c.kind) << c.id;
        EXPECT_EQ(app.m_nFileVersion, c.kind) << c.id;
    }
    // Another kind changes nothing.
    app.OpenByKind(4);
    EXPECT_EQ(frame.m_wndFolderView.kind(), 0);
}

TEST_F(MainFrameTest, CommandBarElementsBuiltInCodeAreFoundById)
{
    CMainFrame& frame = start();
    CommandBar& bar = frame.m_wndRibbonBar;
    using K = CommandElement::Kind;
    struct Row {
        UINT id;
        K kind;
        const char16_t* text;
    };
    const Row rows[] = {
        {35089, K::color_button, u""},
        {40094, K::list_button, u"線の太さ\nsw"},
        {40097, K::color_button, u"線の色\nsw"},
        {40098, K::gallery, u"バーの形状\nsw"},
        {40052, K::list_button, u"バーの太さ\nsw"},
        {40099, K::gallery, u"パターン\nsw"},
        {40100, K::color_button, u"塗潰の色\nsw"},
        {40138, K::gallery, u"注釈の形状\nsw"},
        {40139, K::gallery, u"文字配置\nsw"},
        {40140, K::color_button, u"塗潰の色\nsw"},
        {40136, K::list_button, u"枠線の種類\nsw"},
        {40135, K::list_button, u"枠線の太さ\nsw"},
        {40137, K::color_button, u"枠線の色\nsw"},
        {35160, K::color_button, u""},
        {35064, K::gallery, u"サンプル設定"},
        {35060, K::color_button, u""},
        {35058, K::color_button, u""},
        {35062, K::list_button, u"枠線の太さ\nsw"},
        {35056, K::list_button, u"枠線の種類\nsw"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        CommandElement* e = bar.FindByID(r.id);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->kind(), r.kind);
        EXPECT_EQ(e->GetText(), r.text);
        EXPECT_NE(e->widget(), nullptr);
    }
    // The categories the frame relies on, with their 1-based positions.
    EXPECT_EQ(bar.GetCategory(0)->GetName(), u"ホーム");
    EXPECT_EQ(bar.GetCategory(0)->GetData(), 1u);
    EXPECT_EQ(bar.GetCategory(3)->GetName(), u"デザイン");
    EXPECT_EQ(bar.GetCategory(3)->GetData(), 4u);

    // The list buttons show their labels; the two border-type lists order two of them apart.
    const std::vector<std::u16string> widths = {u"0.1mm", u"0.2mm", u"0.3mm", u"0.5mm", u"0.7mm",
                                                u"1.0mm", u"1.2mm", u"1.5mm", u"2.0mm", u"3.0mm"};
    EXPECT_EQ(labels_of(bar.FindByID(40094)), widths);
    EXPECT_EQ(labels_of(bar.FindByID(35062)), widths);
    EXPECT_EQ(labels_of(bar.FindByID(40052)),
              (std::vector<std::u16string>{u"極細", u"細い", u"標準", u"太い", u"極太"}));
    EXPECT_EQ(labels_of(bar.FindByID(40136)),
              (std::vector<std::u16string>{u"実線", u"破線", u"点線", u"一点鎖線", u"二点鎖線", u"なし"}));
    EXPECT_EQ(labels_of(bar.FindByID(35056)),
              (std::vector<std::u16string>{u"実線", u"点線", u"破線", u"一点鎖線", u"二点鎖線", u"なし"}));

    // Choosing an item is read back by the frame; a colour button is no list.
    bar.FindByIDAs<GalleryElement>(40136)->choose(2);
    EXPECT_EQ(frame.GetRibbonListSelection(40136), 2);
    EXPECT_EQ(frame.GetRibbonListSelection(35056), -1);
    EXPECT_EQ(frame.GetRibbonListSelection(35089), -1);
    // The fill gallery's items are those of its command: one single colour, eight gradients, six
    // hatchings and transparent.
    EXPECT_EQ(bar.FindByIDAs<GalleryElement>(40099)->GetCount(), 1 + 8 + 6 + 1);
    EXPECT_EQ(bar.FindByIDAs<GalleryElement>(35064)->GetSelectedItem(), -1);
}

// The bar is built with the category in front alone; each other one is built as it first shows,
// measuring then the height kept for it from the start: the bar keeps its height throughout.
TEST_F(MainFrameTest, EachCategoryMeasuresBuiltTheHeightKeptForItBeforeItFirstShows)
{
    CMainFrame& frame = start_sized(1200, 800);
    CommandBar& bar = frame.m_wndRibbonBar;
    const int height = bar.widget()->height();
    for (int i = 1; i < bar.GetCategoryCount(); ++i)
        EXPECT_EQ(bar.category_height(i).built, -1) << i;
    for (int i = 0; i < bar.GetCategoryCount(); ++i) {
        bar.SetActiveCategory(bar.GetCategory(i));
        platform::ui::pump_messages();
        EXPECT_EQ(bar.category_height(i).built, bar.category_height(i).kept) << i;
        EXPECT_EQ(bar.widget()->height(), height) << i;
    }
}

// When the window is too narrow for it, each panel folds into a button with a picture of its own:
// none is without one, and no two panels of a category share one.
TEST_F(MainFrameTest, EveryPanelFoldsIntoAButtonWithAPictureOfItsOwn)
{
    apps_test::expect_each_panel_folds_into_a_picture_of_its_own(start().m_wndRibbonBar);
}

TEST_F(MainFrameTest, ColourButtonsCarryTheSeventyNamedColours)
{
    CMainFrame& frame = start();
    auto* button = frame.m_wndRibbonBar.FindByIDAs<ColorButtonElement>(40097);
    ASSERT_NE(button, nullptr);
    const auto& groups = button->groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].first, u"テーマ");
    EXPECT_EQ(groups[1].first, u"");
    EXPECT_EQ(groups[2].first, u"標準");
    ASSERT_EQ(groups[0].second.size(), 10u);
    ASSERT_EQ(groups[1].second.size(), 50u);
    ASSERT_EQ(groups[2].second.size(), 10u);
    struct Named {
        std::size_t group, index;
        COLORREF color;
        const char16_t* name;
    };
    const Named samples[] = {
        {0, 0, 0xFFFFFF, u"白, 背景 1"},
        {0, 9, 0x4696F5, u"オレンジ, 強調 6"},
        {1, 0, 0xF2F2F2, u"白, 背景 1, 明度 5%"},
        {1, 1, 0x7F7F7F, u"黒, 文字 1, 明度 50%"},
        {1, 2, 0xCAD4D6, u"褐色, 背景 2, 明度 10%"},
        {1, 3, 0xE5DAD2, u"濃青, 文字 2, 明度 80%"},
        {1, 22, 0x707576, u"褐色, 背景 2, 明度 35%"},
        {1, 49, 0x2A4D7E, u"オレンジ, 強調 6, 明度 50%"},
        {2, 0, 0x120FC8, u"濃赤"},
        {2, 9, 0x9D3272, u"紫"},
    };
    for (const Named& n : samples) {
        SCOPED_TRACE(n.index);
        EXPECT_EQ(groups[n.group].second[n.index].color, n.color);
        EXPECT_EQ(groups[n.group].second[n.index].name, n.name);
    }
    EXPECT_EQ(frame.m_lstAdditionalColors.size(), 50u);
    // Nothing chosen, except the fill colour of the form elements (its first colour).
    EXPECT_EQ(button->GetColor(), static_cast<COLORREF>(-1));
    EXPECT_EQ(frame.m_wndRibbonBar.FindByIDAs<ColorButtonElement>(35060)->GetColor(), 0xFFFFFFu);
    // An extra entry clears the colour and sends its own command.
    auto* fill = frame.m_wndRibbonBar.FindByIDAs<ColorButtonElement>(40140);
    fill->choose_color(0x1814FF);
    EXPECT_EQ(fill->GetColor(), 0x1814FFu);
    fill->choose_extra(0);
    EXPECT_EQ(fill->GetColor(), static_cast<COLORREF>(-1));
}

TEST_F(MainFrameTest, TheStatusAndCaptionBarsCarryTheirElementsAndTexts)
{
    CMainFrame& frame = start();
    StatusBar& status = frame.m_wndStatusBar;
    EXPECT_EQ(status.GetPaneText(32803), u"状況");
    EXPECT_EQ(status.GetPaneText(32756), u"100%");
    ASSERT_NE(status.element(32804), nullptr);
    EXPECT_EQ(status.element(32804)->width(), 90);
    EXPECT_EQ(status.GetSliderPos(32755), 100);

    CaptionBar& caption = frame.m_wndCaptionBar;
    EXPECT_TRUE(caption.IsVisible());
    EXPECT_EQ(caption.id(), 32802u);
    EXPECT_EQ(caption.GetText(), u"編集中のファイルはありません");
    auto* button = caption.widget()->findChild<QToolButton*>(QStringLiteral("32801"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("オプション..."));
    EXPECT_EQ(button->toolTip(), QStringLiteral("ここをクリックして他のオプションを表示する"));
    bool image_tip = false;
    for (QWidget* w : caption.widget()->findChildren<QWidget*>())
        if (w->toolTip().contains(QStringLiteral("重要")) &&
            w->toolTip().contains(QStringLiteral("ここには、ユーザー宛ての情報メッセージが表示されます。")))
            image_tip = true;
    EXPECT_TRUE(image_tip);
}

TEST_F(MainFrameTest, TheStatusBarIsLaidOutAroundTheZoomPane)
{
    CMainFrame& frame = start_sized(900, 600);
    QStatusBar* bar = frame.m_wndStatusBar.widget();
    const QRect pane = frame.m_wndStatusBar.element(32803)->geometry();
    const QRect progress = frame.m_wndStatusBar.element(32804)->geometry();
    const QRect zoom = frame.m_wndStatusBar.element(32756)->geometry();
    EXPECT_EQ(pane.width(), bar->contentsRect().width() - progress.width() - zoom.width() - 5);
    EXPECT_EQ(progress.left() + progress.width(), zoom.left() - 10);
    EXPECT_EQ(progress.width(), 90);

    // The same rule on plain numbers.
    const auto layout =
        veltax::ComputeStatusBarLayout(500, RECT{2, 3, 40, 20}, RECT{50, 3, 140, 25}, RECT{400, 3, 440, 20});
    EXPECT_EQ(layout.pane.left, 2);
    EXPECT_EQ(layout.pane.right, 2 + 500 - 90 - 40 - 5);
    EXPECT_EQ(layout.progress.left, 300);
    EXPECT_EQ(layout.progress.right, 390);
    EXPECT_EQ(layout.progress.top, 3);
}

TEST_F(MainFrameTest, ASmallWindowIsLaidOutAsTheSmallestFrame)
{
    CMainFrame& frame = start_sized(200, 300);
    QMainWindow* window = frame.main_window();
    EXPECT_EQ(window->size(), QSize(320, 480));
    EXPECT_EQ(frame.m_wndStatusBar.widget()->width(), 320);
}

TEST_F(MainFrameTest, ShowingAPaneAsksWhenToldAndBringsAVisibleOneForward)
{
    CMainFrame& frame = start_sized(1000, 700);
    // Hidden, with a question answered No: it stays hidden.
    ui_->answers = {IDNO, IDYES};
    EXPECT_TRUE(frame.ShowPaneEx(&frame.m_wndPrintView, TRUE, u"印刷設定を表示しますか？"));
    EXPECT_FALSE(frame.m_wndPrintView.IsVisible());
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, u"印刷設定を表示しますか？");
    EXPECT_EQ(ui_->boxes[0].type & 0xF, MB_YESNO);
    // Answered Yes: shown, tabbed with the property pane at the right.
    EXPECT_TRUE(frame.ShowPaneEx(&frame.m_wndPrintView, TRUE, u"印刷設定を表示しますか？"));
    EXPECT_TRUE(frame.m_wndPrintView.IsVisible());
    // Without a question nothing is asked.
    EXPECT_TRUE(frame.ShowPaneEx(&frame.m_wndResView, FALSE));
    EXPECT_TRUE(frame.m_wndResView.IsVisible());
    EXPECT_TRUE(frame.ShowPaneEx(&frame.m_wndProperties, TRUE, u"?"));
    EXPECT_EQ(ui_->boxes.size(), 2u);
    EXPECT_FALSE(frame.ShowPaneEx(nullptr, FALSE));
}

namespace {

// The tab bar of the frame that shows a tab with the text, and that tab's index.
std::pair<QTabBar*, int> frame_tab_of(CMainFrame& frame, const QString& text)
{
    for (QTabBar* bar : frame.main_window()->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == text) return {bar, i};
    return {nullptr, -1};
}

}  // namespace

TEST_F(MainFrameTest, AVisiblePaneComesForwardByItsTabOrItsFocusADockedOneStaysAsItIs)
{
    CMainFrame& frame = start_sized(1000, 700);
    frame.main_window()->showNormal();
    // Two tabbed panes at the bottom; the one behind gets its tab to the front.
    frame.m_wndResView.ShowPane(true);
    frame.m_wndOutlineView.ShowPane(true);
    platform::ui::pump_messages();
    const auto [bar, index] = frame_tab_of(frame, QStringLiteral("資源／累積線"));
    ASSERT_NE(bar, nullptr);
    bar->setCurrentIndex(index == 0 ? 1 : 0);
    EXPECT_TRUE(frame.ShowPaneEx(&frame.m_wndResView, FALSE));
    platform::ui::pump_messages();
    EXPECT_EQ(bar->currentIndex(), index);

    // Docked alone at the top: shown as it is, the focus stays where it was.
    QWidget* acts = frame.m_wndActsView.hwnd()->widget();
    frame.m_wndOutlineView.DockToFrame(platform::frame::DOCK_TOP);
    platform::ui::pump_messages();
    ASSERT_FALSE(frame.m_wndOutlineView.IsTabbed());
    acts->setFocus();
    EXPECT_TRUE(frame.ShowPaneEx(&frame.m_wndOutlineView, FALSE));
    EXPECT_EQ(frame.main_window()->focusWidget(), acts);

    // Floating: the pane gets the focus.
    frame.m_wndOutlineView.FloatPane(RECT{100, 100, 400, 300});
    platform::ui::pump_messages();
    EXPECT_TRUE(frame.ShowPaneEx(&frame.m_wndOutlineView, FALSE));
    QWidget* focus = frame.m_wndOutlineView.dock_widget()->focusWidget();
    QWidget* pane = frame.m_wndOutlineView.hwnd()->widget();
    EXPECT_TRUE(focus == pane || pane->isAncestorOf(focus));
}

TEST(MainFramePaper, SizesOfTheKindsInTenthsOfAMillimetre)
{
    CMainFrame frame;
    struct Case {
        int kind;
        BOOL landscape;
        LONG cx, cy;
    } cases[] = {
        {3, TRUE, 4200, 2970},    {3, FALSE, 2970, 4200}, {0, FALSE, 8400, 11880}, {5, TRUE, 2100, 1485},
        {6, FALSE, 10280, 14560}, {11, TRUE, 2570, 1820}, {12, FALSE, 0, 0},       {-1, TRUE, 0, 0},
    };
    for (const auto& c : cases) {
        const SIZE size = frame.GetPaperSize(c.kind, c.landscape);
        EXPECT_EQ(size.cx, c.cx) << c.kind;
        EXPECT_EQ(size.cy, c.cy) << c.kind;
    }
}

namespace {

// The home folder the program sees while a picture is taken: "home" with a documents folder,
// in a fresh folder directly below /tmp between eight folders named before it and eight after
// it. The folder page's tree opens down to the documents folder and centres it, so it shows the
// same rows at the same depth on every machine, not the folders of the machine or of the user.
class PictureHome {
public:
    PictureHome()
    {
        for (const char* number : {"01", "02", "03", "04", "05", "06", "07", "08"}) {
            std::filesystem::create_directories(root_.path(std::string("a") + number));
            std::filesystem::create_directories(root_.path(std::string("工区") + number));
        }
        std::filesystem::create_directories(root_.path("home/Documents"));
        std::filesystem::create_directories(root_.path("home/shots"));
        for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
            if (const char* was = std::getenv(name)) saved_.emplace_back(name, was);
            else saved_.emplace_back(name, std::nullopt);
        ::setenv("HOME", root_.path("home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", root_.path("home/.config").c_str(), 1);
    }
    ~PictureHome()
    {
        for (const auto& [name, value] : saved_)
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
    }
    PictureHome(const PictureHome&) = delete;
    PictureHome& operator=(const PictureHome&) = delete;

private:
    platform::testing::TempFolder root_{"/tmp", "frame-picture"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST_F(MainFrameTest, TheEmptyMainWindowLooksAsItShould)
{
    const PictureHome home;
    CMainFrame& frame = start_sized(1000, 640);
    // The folder page's tree reads the folders above the documents folder in the background; the
    // picture is taken once it has read them all and shows the documents folder.
    const auto tree_busy = [&frame] {
        for (QWidget* tree : frame.main_window()->findChildren<QWidget*>(QStringLiteral("4")))
            if (tree->property(platform::ui::kBusyProperty).toBool()) return true;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    while (tree_busy() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(tree_busy()) << "the folder tree was still reading its folders after 20 s";
    // The command bar fits its panels again once the idle update has set its elements: the
    // picture shows the window as it stands when the program is idle.
    platform::ui::pump_messages();
    for (LONG count = 0; app_->OnIdle(count) && count < 8; ++count) {
    }
    platform::ui::pump_messages();
    const QImage shot = platform::ui::screenshot(frame.hwnd());
    const QString golden = QString::fromStdString(
        platform::testing::source_path(SUITE_TEST_SOURCE_DIR "/tests/data/frame_main_window.png"));
    ASSERT_FALSE(shot.isNull());
    if (platform::testing::updating_goldens()) {
        ASSERT_TRUE(shot.save(golden));
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden " << golden.toStdString();
    // Font rasterising may differ by a little between machines; the layout may not.
    const auto result = platform::ui::compare_images(
        shot, expected, {.channel = 48, .pixels = shot.width() * shot.height() / 50}, "frame_main_window");
    EXPECT_TRUE(result.passed) << result.message;
}
