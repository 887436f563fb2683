// The web companion pane in the started program's main frame, with the real browser (offscreen,
// the headless browser flags) and the recording UI service: the browser made when the pane is
// first shown, the history as the browser reports it, the lock and its end, the toolbar and its
// address box, and a post refused while one runs (a stand-in browser).
#include <platform/frame/docking.h>
#include <platform/testing/when_shown.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include <functional>

#include "doc_commands_fake.h"
#include "favorites_test_support.h"
#include "globals.h"
#include "velta_ids.h"
#include "view_fixture.h"
#include "web_test_support.h"
#include "web_view.h"

using namespace veltax_test;
using platform::frame::CommandCode;
using platform::frame::CommandUI;

namespace {

void write_profile_text(std::u16string_view entry, const std::u16string& value)
{
    platform::RegKey key;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Skyloom", 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    const std::u16string name(entry);
    RegSetValueEx(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>((value.size() + 1) * 2));
}

bool wait_for(const std::function<bool()>& done, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        platform::ui::pump_messages();
        QTest::qWait(20);
    }
    return true;
}

class WebPaneTest : public ViewHostTest {
protected:
    veltax::CWebView& pane() { return frame_->m_wndWebView; }
    // The pane shown, its browser made and the start page shown.
    void show_pane()
    {
        pane().ShowPane(true);
        ASSERT_TRUE(wait_for([&] { return pane().browser() != nullptr; })) << "no browser";
        ASSERT_TRUE(wait_for([&] { return pane().CurrentTitle() == u"Velta-Xへようこそ"; }));
    }
    // Navigates and waits for the page's title.
    void go(std::u16string_view address, std::u16string_view title)
    {
        ASSERT_TRUE(pane().Navigate(address));
        ASSERT_TRUE(wait_for([&] { return pane().CurrentTitle() == title; }))
            << QString::fromStdU16String(pane().CurrentTitle()).toStdString();
    }
    CommandUI update(UINT id)
    {
        CommandUI ui(id);
        pane().OnCmdMsg(id, CommandCode::update, &ui);
        return ui;
    }
    void command(UINT id) { pane().OnCmdMsg(id, CommandCode::command, nullptr); }
    // Types an address into the box and presses Enter, as a user does.
    void enter_address(const QString& text)
    {
        QComboBox* box = pane().AddressBox();
        ASSERT_NE(box, nullptr);
        box->lineEdit()->setText(text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    std::u16string current_entry()
    {
        const auto& h = pane().m_history;
        return h.index() >= 0 ? h.entries().at(static_cast<size_t>(h.index())) : std::u16string();
    }
};

constexpr char16_t kStartTitle[] = u"Velta-Xへようこそ";
constexpr char16_t kVersionTitle[] = u"Velta-Xのバージョン情報";

// The main window comes up without a browser; showing the pane makes it, and an address asked
// for before that is the first page the browser shows.
TEST_F(WebPaneTest, TheBrowserIsMadeWhenThePaneIsFirstShownWithThePageAskedForMeanwhile)
{
    start();
    platform::ui::pump_messages();
    EXPECT_EQ(pane().browser(), nullptr);
    EXPECT_FALSE(pane().IsVisible());
    EXPECT_TRUE(pane().Navigate(u"velta://version/"));
    EXPECT_EQ(pane().PendingAddress(), u"velta://version/");
    pane().ShowPane(true);
    ASSERT_TRUE(wait_for([&] { return pane().CurrentTitle() == kVersionTitle; }));
    EXPECT_EQ(pane().CurrentAddress(), u"velta://version/");
    EXPECT_EQ(current_entry(), u"velta://version/");
    // The pane keeps a usable least size.
    QWidget* client = pane().hwnd()->widget();
    EXPECT_GE(client->minimumWidth(), veltax::CWebView::kMinWidth);
    EXPECT_GE(client->minimumHeight(), veltax::CWebView::kMinHeight);
}

// The history cases: the start address in capitals shows the start page, "data:" text is not
// recorded, an address equal to the current entry adds nothing, and back to the start page
// leaves the index one lower with no step running.
TEST_F(WebPaneTest, TheHistoryFollowsTheBrowser)
{
    start();
    show_pane();
    const veltax::WebHistory& h = pane().m_history;
    ASSERT_EQ(h.index(), 0);
    EXPECT_EQ(h.entries(), std::vector<std::u16string>{u"velta://start/"});

    go(u"velta://version/", kVersionTitle);
    EXPECT_EQ(h.index(), 1);
    // The start page in capitals is the built-in page; the entry is the start address.
    go(u"VELTA://START/", kStartTitle);
    EXPECT_EQ(h.index(), 2);
    EXPECT_TRUE(veltax::WebStartsWithNoCase(current_entry(), u"velta://start/"));
    // Equal to the current entry but for case: nothing new.
    ASSERT_TRUE(pane().Navigate(u"Velta://Start/"));
    QTest::qWait(500);
    ASSERT_TRUE(wait_for([&] { return pane().CurrentTitle() == kStartTitle; }));
    EXPECT_EQ(h.entries().size(), 3u);
    go(u"velta://version/", kVersionTitle);
    EXPECT_EQ(h.index(), 3);
    EXPECT_EQ(pane().ShownAddress(), u"velta://version/");

    // Back: one lower, the box shows the entry, and no step is left running once the page is there.
    ASSERT_TRUE(update(veltax::ID_WEB_BACK).enabled());
    command(veltax::ID_WEB_BACK);
    ASSERT_TRUE(wait_for([&] { return pane().CurrentTitle() != kVersionTitle; }));
    ASSERT_TRUE(wait_for([&] { return !h.stepping(); }));
    EXPECT_EQ(h.index(), 2);
    EXPECT_TRUE(veltax::WebStartsWithNoCase(pane().ShownAddress(), u"velta://start/"));
    EXPECT_EQ(pane().AddressBox()->currentText().toStdU16String(), pane().ShownAddress());
    EXPECT_TRUE(update(veltax::ID_WEB_FORWARD).enabled());

    // A "data:" page is shown and not recorded.
    go(u"data:text/html,%3Ctitle%3Ed%3C/title%3Ex", u"d");
    QTest::qWait(300);
    EXPECT_EQ(h.index(), 2);
    EXPECT_TRUE(veltax::WebStartsWithNoCase(current_entry(), u"velta://start/"));
}

// While locked the address box, back, forward and both start buttons do nothing; reload and stop
// still work. Hiding the pane ends the lock and takes it back to the start page.
TEST_F(WebPaneTest, TheLockHoldsThePageUntilThePaneIsHidden)
{
    write_profile_text(u"CompanySite", u"velta://version/");
    start();
    show_pane();
    go(u"velta://version/", kVersionTitle);
    go(u"velta://start/", kStartTitle);
    pane().SetLocked(true);
    for (UINT id : {veltax::ID_WEB_BACK, veltax::ID_WEB_FORWARD, veltax::ID_WEB_COMPANY, veltax::ID_WEB_START})
        EXPECT_FALSE(update(id).enabled()) << id;
    for (UINT id : {veltax::ID_WEB_RELOAD, veltax::ID_WEB_STOP})
        EXPECT_TRUE(update(id).enabled()) << id;
    const auto entries = pane().m_history.entries();
    command(veltax::ID_WEB_BACK);
    command(veltax::ID_WEB_COMPANY);
    enter_address(QStringLiteral("velta://version/"));
    EXPECT_FALSE(pane().Navigate(u"velta://version/"));
    EXPECT_FALSE(pane().GoForward());
    EXPECT_FALSE(pane().Reload());
    command(veltax::ID_WEB_RELOAD);
    command(veltax::ID_WEB_STOP);
    QTest::qWait(500);
    platform::ui::pump_messages();
    EXPECT_EQ(pane().CurrentTitle(), kStartTitle);
    EXPECT_EQ(pane().m_history.entries(), entries);
    EXPECT_TRUE(ui_->boxes.empty());

    // Hidden: the lock ends and the pane goes back to its start page.
    pane().SetLocked(false);
    go(u"velta://version/", kVersionTitle);
    pane().SetLocked(true);
    pane().ShowPane(false);
    EXPECT_FALSE(pane().IsLocked());
    ASSERT_TRUE(wait_for([&] { return pane().CurrentTitle() == kStartTitle; }));
}

// The reload button hands the keyboard back: to the property pane when a value was the last
// thing edited there (the pane then forgets it), else to the view the user works in.
TEST_F(WebPaneTest, TheReloadButtonHandsTheKeyboardBack)
{
    // The button's focus rule needs no page: the pane is shown with its toolbar only.
    open_sample();
    pane().ShowPane(true);
    platform::ui::pump_messages();
    veltax::CPropertiesWnd& properties = frame_->m_wndProperties;
    ASSERT_TRUE(IsWindow(properties.hwnd()));
    QWidget* box = pane().AddressBox();
    ASSERT_NE(box, nullptr);
    QWidget* view = frame_->GetActiveView()->hwnd()->widget();
    for (const int last_edited : {7, -1}) {
        properties.m_nLastDataID = last_edited;
        frame_->main_window()->activateWindow();
        box->setFocus();
        platform::ui::pump_messages();
        ASSERT_EQ(frame_->main_window()->focusWidget(), box);
        command(veltax::ID_WEB_RELOAD);
        platform::ui::pump_messages();
        QWidget* focus = frame_->main_window()->focusWidget();
        QWidget* expected = last_edited >= 0 ? properties.hwnd()->widget() : view;
        EXPECT_TRUE(focus && (focus == expected || expected->isAncestorOf(focus)))
            << last_edited << ": " << (focus ? focus->metaObject()->className() : "none");
        EXPECT_EQ(properties.m_nLastDataID, -1);
    }
}

// A view activation (a project opened) sends the pane back to its start page.
TEST_F(WebPaneTest, AViewActivationSendsThePaneToTheStartPage)
{
    start();
    show_pane();
    go(u"velta://version/", kVersionTitle);
    open_sample();
    ASSERT_TRUE(wait_for([&] { return pane().CurrentTitle() == kStartTitle; }));
    EXPECT_TRUE(veltax::WebStartsWithNoCase(pane().ShownAddress(), u"velta://start/"));
}

// お気に入りに追加 files the web page the pane shows (served here on the loopback address) under
// the page's title; the program's own pages are no web pages and are refused.
TEST_F(WebPaneTest, AddingAFavouriteTakesThePanesPageAndTitle)
{
    shellmate_test::FavoritesFolders folders;
    ASSERT_TRUE(folders.valid());
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n\r\n"
                              "<title>工程計画</title><p>plan</p>");
                socket->disconnectFromHost();
            });
        }
    });
    const QString page = QStringLiteral("http://127.0.0.1:%1/plan.html").arg(server.serverPort());
    start();
    veltax_test::settle_modal_loops();
    CommandUI before(veltax::ID_FAVORITES_ADD);
    frame_->OnCmdMsg(veltax::ID_FAVORITES_ADD, CommandCode::update, &before);
    EXPECT_FALSE(before.enabled());  // no page shown yet
    show_pane();
    frame_->OnCmdMsg(veltax::ID_FAVORITES_ADD, CommandCode::command, nullptr);
    ASSERT_EQ(ui_->boxes.size(), 1u);  // the start page is refused, shown
    go(page.toStdU16String(), u"工程計画");
    CommandUI ui(veltax::ID_FAVORITES_ADD);
    frame_->OnCmdMsg(veltax::ID_FAVORITES_ADD, CommandCode::update, &ui);
    ASSERT_TRUE(ui.enabled());
    QString offered;
    platform::testing::when_shown([&offered](QDialog* d) {
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("201"));
        ASSERT_TRUE(name);
        offered = name->text();
        auto* ok = d->findChild<QPushButton*>(QString::number(IDOK));
        ASSERT_TRUE(ok);
        ok->click();
    });
    frame_->OnCmdMsg(veltax::ID_FAVORITES_ADD, CommandCode::command, nullptr);
    EXPECT_EQ(offered, QStringLiteral("工程計画"));
    EXPECT_EQ(ui_->boxes.size(), 1u);
    QFile shortcut(QDir(QString::fromStdU16String(folders.at("home/VeltaFavorites")))
                       .filePath(QStringLiteral("工程計画.url")));
    ASSERT_TRUE(shortcut.open(QIODevice::ReadOnly));
    EXPECT_TRUE(shortcut.readAll().contains(page.toUtf8()));
}

// The toolbar: its buttons in order with their labels; the address box lists the two built-in
// pages (and the maker's page when the profile names one); the company button needs an address;
// Enter in the box goes to the typed address and keeps it in the list.
TEST_F(WebPaneTest, TheToolbarAndItsAddressBox)
{
    start();
    QToolBar* bar = pane().toolbar().bar();
    ASSERT_NE(bar, nullptr);
    QComboBox* box = pane().AddressBox();
    ASSERT_NE(box, nullptr);
    QStringList labels;
    for (QAction* a : bar->actions())
        labels << (a->isSeparator()                  ? QStringLiteral("|")
                   : bar->widgetForAction(a) == box ? QStringLiteral("box=") + box->toolTip()
                                                    : a->objectName() + QLatin1Char('=') + a->toolTip());
    EXPECT_EQ(labels.join(QLatin1Char(' ')).toStdString(),
              "32823=戻る 32824=進む | box=アドレスバー 32828=最新の情報に更新 32827=中止 | 32825=スタートページ "
              "32826=Veltaスタートページ");
    EXPECT_TRUE(box->isEditable());
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QStringLiteral("velta://start/"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("velta://version/"));
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_FALSE(update(veltax::ID_WEB_COMPANY).enabled());
    EXPECT_TRUE(update(veltax::ID_WEB_START).enabled());

    show_pane();
    // Enter: the typed address is shown and kept; a choice from the list goes there too.
    enter_address(QStringLiteral("data:text/html,%3Ctitle%3Etyped%3C/title%3Et"));
    ASSERT_TRUE(wait_for([&] { return pane().CurrentTitle() == u"typed"; }));
    EXPECT_GE(box->findText(QStringLiteral("data:text/html,%3Ctitle%3Etyped%3C/title%3Et")), 0);
    box->setCurrentIndex(1);
    SendMessage(pane().hwnd(), WM_COMMAND, MAKEWPARAM(veltax::ID_WEB_ADDRESS, 1),
                reinterpret_cast<LPARAM>(platform::ui::window_from_widget(box)));
    ASSERT_TRUE(wait_for([&] { return pane().CurrentTitle() == kVersionTitle; }));
    // The company button with an address goes there.
    veltax::g_webAddresses.CompanySite = u"velta://start/";
    EXPECT_TRUE(update(veltax::ID_WEB_COMPANY).enabled());
    command(veltax::ID_WEB_COMPANY);
    ASSERT_TRUE(wait_for([&] { return pane().CurrentTitle() == kStartTitle; }));
    veltax::g_webAddresses.CompanySite.clear();
    EXPECT_TRUE(ui_->boxes.empty());

}

TEST_F(WebPaneTest, TheMakersPageJoinsTheAddressBoxWhenTheProfileNamesIt)
{
    write_profile_text(u"MakerSite", u"https://maker.example/");
    start();
    QComboBox* box = pane().AddressBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(2), QStringLiteral("https://maker.example/"));
}

// A post while one runs is refused; the next one goes again. Without a browser (its start
// failed) nothing is posted or navigated, and the frame hands web pages to the desktop.
TEST_F(WebPaneTest, ASecondPostWhileOneRunsIsRefused)
{
    start();
    // The browser's post asks the pane to post again, as a page reply handled during the post would.
    StandInBrowser browser;
    StandInWebPane web;
    bool nested_answer = true;
    browser.on_post = [&](LPCWSTR) {
        if (browser.posted.empty()) nested_answer = web.PostWebMessageAsJson(u"{\"nested\":1}");
    };
    ASSERT_TRUE(web.Start(frame_, &browser, 0xE900, false));
    EXPECT_TRUE(web.PostWebMessageAsJson(u"{}"));
    EXPECT_FALSE(nested_answer);
    EXPECT_TRUE(web.PostWebMessageAsJson(u"{}"));
    EXPECT_EQ(browser.posted.size(), 2u);
    EXPECT_FALSE(web.PostWebMessageAsJson(nullptr));
    EXPECT_FALSE(web.PostWebMessageAsString(nullptr));

    StandInWebPane failed;
    EXPECT_FALSE(failed.Start(frame_, nullptr, 0xE901, false));
    EXPECT_TRUE(failed.HasWindow());
    EXPECT_FALSE(failed.Navigate(u"velta://start/"));
    EXPECT_FALSE(failed.Reload());
    EXPECT_FALSE(failed.PostWebMessageAsJson(u"{}"));
    EXPECT_FALSE(failed.PostWebMessageAsString(u"x"));
}

// Hidden at start, the pane makes its toolbar at its first showing; its box then shows the start
// address as it would have shown it from the start, a start page named by the profile taken into
// the list.
TEST_F(WebPaneTest, TheToolbarIsMadeAtTheFirstShowingWithTheStartAddressShown)
{
    write_profile_text(u"StartPage", u"velta://start/?from=profile");
    start();
    platform::ui::pump_messages();
    EXPECT_TRUE(pane().ToolBarDue());
    frame_->main_window()->showNormal();
    pane().ShowPane(true);
    EXPECT_FALSE(pane().ToolBarDue());
    QComboBox* box = pane().AddressBox();
    ASSERT_NE(box, nullptr);
    // Shown with the pane, not left hidden as a child made after its parent showed.
    EXPECT_TRUE(pane().toolbar().bar()->isVisible());
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(2), QStringLiteral("velta://start/?from=profile"));
    EXPECT_EQ(box->currentIndex(), 2);
    EXPECT_EQ(pane().ShownAddress(), u"velta://start/?from=profile");
}

}  // namespace
