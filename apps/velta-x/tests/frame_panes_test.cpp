// The main frame with its panes: the order in which the panes attach to an opened project and
// let go of it again (recording stand-ins in place of the panes), the favourites, searches and
// help links that open in the web companion pane or the desktop's browser, the menus the shell
// helper builds, filing the web pane's page among the favourites, the zoom of the print form,
// the caption bar switch and the options dialog.
#include <platform/com/memory.h>
#include <platform/testing/when_shown.h>
#include <platform/ui/menu.h>
#include <platform/ui/window.h>

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <shellmate/shel_helper_stub.h>

#include "doc_commands_fake.h"
#include "favorites_test_support.h"
#include "globals.h"
#include "menu_test_support.h"
#include "pane_attach.h"
#include "shell_helper_source.h"
#include "view_fixture.h"

using namespace veltax_test;
using platform::frame::CommandCode;
using platform::frame::CommandUI;
using shellmate_test::FavoritesFolders;

namespace {

using PaneCalls = std::vector<std::string>;

std::string panes_test_project(IUnknown* project)
{
    return project ? "project" : "none";
}

class RecordingProjectPane : public veltax::ProjectPaneLink {
public:
    RecordingProjectPane(PaneCalls& calls, std::string name) : calls_(calls), name_(std::move(name)) {}
    bool window = true;
    bool HasWindow() const override { return window; }
    void Attach(platform::frame::Document* doc, IUnknown* project) override
    {
        calls_.push_back(name_ + " attach " + panes_test_project(project) + (doc ? "" : " without document"));
    }
    void Detach() override { calls_.push_back(name_ + " detach"); }

private:
    PaneCalls& calls_;
    std::string name_;
};

// Any object stands for the print-form control.
class PanesTestControl final : public platform::ComObject<PanesTestControl, IDispatch> {
public:
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
};

class RecordingFormPane : public veltax::FormPaneLink {
public:
    explicit RecordingFormPane(PaneCalls& calls) : calls_(calls) {}
    platform::ComPtr<IUnknown> control;
    bool HasWindow() const override { return true; }
    void Attach(platform::frame::Document*, IUnknown* project) override
    {
        calls_.push_back("form attach " + panes_test_project(project));
    }
    void Detach() override { calls_.push_back("form detach"); }
    platform::ComPtr<IUnknown> Control() const override { return control; }
    int scale = 0;
    int GetScale() const override { return scale; }
    void SetScale(int percent) override { scale = percent; }

private:
    PaneCalls& calls_;
};

class RecordingPropertyPane : public veltax::PropertyPaneLink {
public:
    explicit RecordingPropertyPane(PaneCalls& calls) : calls_(calls) {}
    bool holds = false;
    bool HasWindow() const override { return true; }
    void Attach(platform::frame::Document*, IUnknown* project) override
    {
        calls_.push_back("properties attach " + panes_test_project(project));
        holds = project != nullptr;
    }
    void Detach() override
    {
        calls_.push_back("properties detach");
        holds = false;
    }
    bool HoldsProject() const override { return holds; }
    void Refresh() override { calls_.push_back("properties refresh"); }

private:
    PaneCalls& calls_;
};

class RecordingWebPane : public veltax::WebPaneLink {
public:
    explicit RecordingWebPane(PaneCalls& calls) : calls_(calls) {}
    bool browser = true;
    bool HasWindow() const override { return true; }
    void Attach(platform::frame::Document*, IUnknown* project) override
    {
        calls_.push_back("web attach " + panes_test_project(project));
    }
    void Detach() override { calls_.push_back("web detach"); }
    bool Navigate(std::u16string_view address) override
    {
        calls_.push_back("web navigate " + QString::fromStdU16String(std::u16string(address)).toStdString());
        return browser;
    }
    void ClearState() override { calls_.push_back("web clear"); }
    std::u16string page, title;
    std::u16string CurrentAddress() const override { return page; }
    std::u16string CurrentTitle() const override { return title; }

private:
    PaneCalls& calls_;
};

class RecordingPrintPanel : public veltax::PrintPanelLink {
public:
    RecordingPrintPanel(PaneCalls& calls, const RecordingFormPane& form) : calls_(calls), form_(form) {}
    bool HasControl() const override { return true; }
    void Attach(IUnknown* project) override { calls_.push_back("print attach " + panes_test_project(project)); }
    void SetTablonView(IUnknown* control) override
    {
        calls_.push_back(!control                         ? "print form none"
                         : control == form_.control.get() ? "print form control"
                                                          : "print form other");
    }
    void Detach() override { calls_.push_back("print detach"); }
    void Repaint() override { calls_.push_back("print repaint"); }

private:
    PaneCalls& calls_;
    const RecordingFormPane& form_;
};

class FramePanesTest : public ViewHostTest {
protected:
    void frame_command(UINT id) { frame_->OnCmdMsg(id, CommandCode::command, nullptr); }
    CommandUI frame_update(UINT id)
    {
        CommandUI ui(id);
        frame_->OnCmdMsg(id, CommandCode::update, &ui);
        return ui;
    }
    // Puts the stand-ins in place of the frame's panes (the frame's own entries log and go on).
    void plug_panes()
    {
        form_.control = PanesTestControl::make();
        veltax::FramePaneLinks& links = frame_->m_paneLinks;
        links.form = &form_;
        links.properties = &properties_;
        links.acts = &acts_;
        links.web = &web_;
        links.sub_item = &sub_item_;
        links.graph = &graph_;
        links.outline = &outline_;
        links.print = &print_;
        links.detach_network = [this, network = links.detach_network] {
            calls_.push_back("network detach");
            network();
        };
        links.refresh_folder = [this, folder = links.refresh_folder] {
            calls_.push_back("folder refresh");
            folder();
        };
    }

    PaneCalls calls_;
    RecordingFormPane form_{calls_};
    RecordingPropertyPane properties_{calls_};
    RecordingProjectPane acts_{calls_, "acts"};
    RecordingWebPane web_{calls_};
    RecordingProjectPane sub_item_{calls_, "sub-item"};
    RecordingProjectPane graph_{calls_, "graph"};
    RecordingProjectPane outline_{calls_, "outline"};
    RecordingPrintPanel print_{calls_, form_};
};

TEST_F(FramePanesTest, PanesAttachToTheOpenedProjectAndLetGoOfItInOrder)
{
    start();
    plug_panes();
    graph_.window = false;     // a pane without its window takes no part
    properties_.holds = true;  // still showing an earlier project
    calls_.clear();
    open_sample();
    const std::string start_page = QString::fromStdU16String(veltax::g_webAddresses.StartPage).toStdString();
    EXPECT_EQ(calls_, (PaneCalls{"form attach project", "properties detach", "properties attach project",
                                 "properties refresh", "acts attach project", "web attach project",
                                 "web navigate " + start_page, "sub-item attach project", "outline attach project",
                                 "print attach project", "print form control", "print repaint", "folder refresh"}));
    EXPECT_EQ(frame_->m_pActiveView, view_);

    // Closing the project: the web pane's state first, then every pane lets go, the network
    // control first and the print panel's form before the panel itself.
    calls_.clear();
    frame_command(veltax::ID_FILE_CLOSE_SINGLE);
    ASSERT_GE(calls_.size(), 10u);
    EXPECT_EQ(PaneCalls(calls_.begin(), calls_.begin() + 10),
              (PaneCalls{"web clear", "network detach", "form detach", "properties detach", "acts detach", "web detach",
                         "sub-item detach", "outline detach", "print form none", "print detach"}));
    EXPECT_EQ(project(), nullptr);

    // The frame's end lets go of the panes as well.
    calls_.clear();
    finish();
    ASSERT_FALSE(calls_.empty());
    EXPECT_EQ(calls_.front(), "network detach");
    EXPECT_EQ(calls_.back(), "print detach");
}

TEST_F(FramePanesTest, FavouritesSearchesAndHelpOpenInTheWebPaneOrTheDesktopsBrowser)
{
    FavoritesFolders folders;
    ASSERT_TRUE(folders.valid());
    ASSERT_TRUE(folders.shortcut("home/VeltaFavorites/a.url", "https://example.org/a"));
    ASSERT_TRUE(folders.shortcut("home/VeltaFavorites/f.url", "file:///tmp/page.html"));
    ASSERT_TRUE(folders.shortcut("home/VeltaFavorites/j.url", "javascript:alert(1)"));
    ASSERT_TRUE(folders.shortcut("shared/QUELLARCorp/Velta-X/VeltaFavorites/s.url", "https://example.org/s"));
    ASSERT_TRUE(folders.shortcut("home/VeltaSearches/find.url", "https://example.org/find?P=%NAME%"));
    start();
    // No web pane to show a page.
    frame_->m_paneLinks.web = nullptr;

    // The frame's helper built both menus and the favourites page numbered its trees the same.
    EXPECT_EQ(describe_menu(frame_->m_menuFavorites), "a=3584 f=3585 j=3586 - s=3587");
    EXPECT_EQ(describe_menu(frame_->m_menuSearches), "find=3840");
    EXPECT_EQ(frame_->m_wndFavView.manager(veltax::CFavView::kAllUsersTreeId).m_root.m_lstChildren.at(0)->m_nID, 3587);
    // The searches folder and the parameter menu the network view's searches offer.
    platform::ComPtr<ISLMShelHelper> helper = frame_->m_pShellHelper.query<ISLMShelHelper>();
    ASSERT_TRUE(helper);
    platform::Bstr folder;
    ASSERT_EQ(helper->get_SearchDirectory(folder.put()), S_OK);
    EXPECT_EQ(folder.str(), u"VeltaSearches");
    LONG_PTR params = 0;
    ASSERT_EQ(helper->GetParamMenu(&params), S_OK);
    EXPECT_EQ(describe_menu(reinterpret_cast<HMENU>(params)),
              "ＩＤ\t%ID%=57872 名称\t%NAME%=57873 ハイパーリンク\t%URL%=57874 作業開始日\t%STARTDATE%=57875 "
              "作業終了日\t%ENDDATE%=57876 - 実行時入力\t%INP%=57877");
    DestroyMenu(reinterpret_cast<HMENU>(params));

    // Without a browser in the pane a web page goes to the desktop; files and scripts go nowhere.
    frame_->m_wndWebView.ShowPane(false);
    frame_command(3584);
    EXPECT_TRUE(frame_->m_wndWebView.IsVisible());
    frame_command(3585);
    frame_command(3586);
    EXPECT_EQ(ui_->opened_addresses, std::vector<std::u16string>{u"https://example.org/a"});

    // With the pane's browser: the file opens there, the script still nowhere (nor does it
    // bring the pane up).
    plug_panes();
    calls_.clear();
    frame_->m_wndWebView.ShowPane(false);
    frame_command(3586);
    EXPECT_FALSE(frame_->m_wndWebView.IsVisible());
    frame_command(3585);
    EXPECT_EQ(calls_, PaneCalls{"web navigate file:///tmp/page.html"});
    EXPECT_TRUE(frame_->m_wndWebView.IsVisible());

    // A search goes to its address without showing the pane, from the menu or the search page.
    calls_.clear();
    frame_->m_wndWebView.ShowPane(false);
    frame_command(3840);
    const veltax::CFavorit& search =
        *frame_->m_wndSearchView.manager(veltax::CFavView::kUserTreeId).m_root.m_lstChildren.at(0);
    EXPECT_EQ(search.m_nID, 3840);
    ASSERT_TRUE(frame_->m_wndSearchView.on_pick);
    frame_->m_wndSearchView.on_pick(search.m_nID);
    EXPECT_EQ(calls_, (PaneCalls{"web navigate https://example.org/find", "web navigate https://example.org/find"}));
    EXPECT_FALSE(frame_->m_wndWebView.IsVisible());

    // The help links open the profile's pages.
    calls_.clear();
    frame_command(veltax::ID_HELP_VERSION);
    frame_command(veltax::ID_HELP_SUPPORT);
    EXPECT_EQ(calls_,
              (PaneCalls{"web navigate " + QString::fromStdU16String(veltax::g_webAddresses.VersionPage).toStdString(),
                         "web navigate " + QString::fromStdU16String(veltax::g_webAddresses.FAQSite).toStdString()}));

    // A disabled web pane opens nothing.
    calls_.clear();
    EnableWindow(frame_->m_wndWebView.hwnd(), FALSE);
    frame_command(3584);
    EXPECT_TRUE(calls_.empty());
    EnableWindow(frame_->m_wndWebView.hwnd(), TRUE);

    // Organising the favourites: the helper's organise dialog shows their folder, then the menu
    // and the page follow it again.
    ASSERT_TRUE(folders.shortcut("home/VeltaFavorites/b.url", "https://example.org/b"));
    ui_->opened_addresses.clear();
    QString organised;
    platform::testing::when_shown([&organised](QDialog* d) {
        organised = d->windowTitle();
        d->findChild<QPushButton*>(QString::number(IDCANCEL))->click();
    });
    frame_command(32766);
    EXPECT_EQ(organised, QStringLiteral("お気に入りの整理"));
    EXPECT_TRUE(ui_->opened_addresses.empty());
    EXPECT_EQ(describe_menu(frame_->m_menuFavorites), "a=3584 b=3585 f=3586 j=3587 - s=3588");
    EXPECT_EQ(SendMessage(frame_->m_wndFavView.tree(veltax::CFavView::kUserTreeId), TVM_GETCOUNT, 0, 0), 4);
    calls_.clear();
    frame_command(3585);
    EXPECT_EQ(calls_, PaneCalls{"web navigate https://example.org/b"});
}

TEST_F(FramePanesTest, WithoutAShellHelperFavouritesAndSearchesStayEmpty)
{
    const veltax::ShellHelperSource before = veltax::SetShellHelperSource([] { return platform::ComPtr<IUnknown>(); });
    start();
    veltax::SetShellHelperSource(before);
    EXPECT_EQ(frame_->m_pShellHelper, nullptr);
    EXPECT_EQ(frame_->m_menuFavorites, nullptr);
    frame_command(3584);
    frame_command(3840);
    EXPECT_TRUE(ui_->opened_addresses.empty());
    // Nothing to file a page with, whatever the web pane shows.
    plug_panes();
    web_.page = u"https://example.org/p";
    EXPECT_FALSE(frame_update(veltax::ID_FAVORITES_ADD).enabled());
}

TEST_F(FramePanesTest, TheFavouritesAndSearchPagesAreBuiltWhenTheyFirstShowWithTheMenusNumbers)
{
    FavoritesFolders folders;
    ASSERT_TRUE(folders.valid());
    ASSERT_TRUE(folders.shortcut("home/VeltaFavorites/a.url", "https://example.org/a"));
    ASSERT_TRUE(folders.shortcut("home/VeltaFavorites/b.url", "https://example.org/b"));
    ASSERT_TRUE(folders.shortcut("home/VeltaSearches/find.url", "https://example.org/find?P=%NAME%"));
    start();
    frame_->main_window()->show();
    platform::ui::pump_messages();
    // Behind the folder page at start: neither page has made its trees or loaded its lists.
    EXPECT_FALSE(frame_->m_wndFavView.built());
    EXPECT_FALSE(frame_->m_wndSearchView.built());
    EXPECT_EQ(describe_menu(frame_->m_menuFavorites), "a=3584 b=3585");

    const struct {
        veltax::CFavView* page;
        int index;
        LRESULT entries;
        int first_id;
    } pages[] = {{&frame_->m_wndFavView, 2, 2, 3584}, {&frame_->m_wndSearchView, 3, 1, 3840}};
    for (const auto& p : pages) {
        frame_->m_wndNavigationBar.SetActivePage(p.index);
        platform::ui::pump_messages();
        ASSERT_TRUE(p.page->built()) << p.index;
        HWND tree = p.page->tree(veltax::CFavView::kUserTreeId);
        EXPECT_TRUE(IsWindowVisible(tree)) << p.index;
        EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), p.entries) << p.index;
        EXPECT_EQ(p.page->manager(veltax::CFavView::kUserTreeId).m_root.m_lstChildren.at(0)->m_nID, p.first_id);
        EXPECT_TRUE(IsWindowVisible(p.page->toolbar().hwnd())) << p.index;
    }
}

TEST_F(FramePanesTest, AddingTheWebPagesFavouriteFilesItAndRefillsTheMenuAndThePage)
{
    FavoritesFolders folders;
    ASSERT_TRUE(folders.valid());
    start();
    settle_modal_loops();
    const auto files = [&folders] {
        return QDir(QString::fromStdU16String(folders.at("home/VeltaFavorites"))).entryList(QDir::Files);
    };
    const auto add_button_enabled = [this] {
        frame_->OnIdleUpdateCmdUI();
        return frame_->m_wndFavView.toolbar().IsButtonEnabled(veltax::ID_FAVORITES_ADD);
    };

    // The command needs a web pane that shows a page (the program's pane has none yet).
    EXPECT_FALSE(frame_update(veltax::ID_FAVORITES_ADD).enabled());
    EXPECT_FALSE(add_button_enabled());
    plug_panes();
    EXPECT_FALSE(frame_update(veltax::ID_FAVORITES_ADD).enabled());
    web_.page = u"https://example.org/plan";
    web_.title = u"工程計画";
    EXPECT_TRUE(frame_update(veltax::ID_FAVORITES_ADD).enabled());
    ASSERT_TRUE(add_button_enabled());

    // The favourites page's button: the dialog offers the page's title; OK files it, and the
    // menu and the page list it.
    bool shown = false;
    platform::testing::when_shown([&shown](QDialog* d) {
        shown = true;
        // The add dialog's name field (201).
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("201"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), QStringLiteral("工程計画"));
        auto* ok = d->findChild<QPushButton*>(QString::number(IDOK));
        ASSERT_TRUE(ok);
        ok->click();
    });
    frame_->m_wndFavView.toolbar().click(veltax::ID_FAVORITES_ADD);
    EXPECT_TRUE(shown);
    EXPECT_EQ(files(), QStringList{QStringLiteral("工程計画.url")});
    EXPECT_EQ(describe_menu(frame_->m_menuFavorites), "工程計画=3584");
    EXPECT_EQ(SendMessage(frame_->m_wndFavView.tree(veltax::CFavView::kUserTreeId), TVM_GETCOUNT, 0, 0), 1);
    EXPECT_TRUE(ui_->boxes.empty());

    // Cancel files nothing and says nothing.
    web_.page = u"https://example.org/other";
    shown = false;
    platform::testing::when_shown([&shown](QDialog* d) {
        shown = true;
        d->reject();
    });
    frame_command(veltax::ID_FAVORITES_ADD);
    EXPECT_TRUE(shown);
    EXPECT_EQ(files(), QStringList{QStringLiteral("工程計画.url")});
    EXPECT_TRUE(ui_->boxes.empty());

    // A page that is no web page is refused with the message, without a dialog.
    shown = false;
    platform::testing::when_shown([&shown](QDialog* d) {
        shown = true;
        d->reject();
    });
    web_.page = u"file:///home/user/plan.html";
    EXPECT_TRUE(frame_update(veltax::ID_FAVORITES_ADD).enabled());
    frame_command(veltax::ID_FAVORITES_ADD);
    EXPECT_FALSE(shown);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, veltax::kShelAddRefused);
    EXPECT_EQ(ui_->boxes[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(files(), QStringList{QStringLiteral("工程計画.url")});
    EXPECT_EQ(describe_menu(frame_->m_menuFavorites), "工程計画=3584");
}

TEST_F(FramePanesTest, TheSearchPagesButtonsFileTheWebPageAndOrganiseTheSearches)
{
    FavoritesFolders folders;
    ASSERT_TRUE(folders.valid());
    ASSERT_TRUE(folders.shortcut("home/VeltaSearches/find.url", "https://example.org/find?q=%NAME%"));
    start();
    settle_modal_loops();
    plug_panes();
    veltax::CSearchView& page = frame_->m_wndSearchView;
    const auto files = [&folders] {
        return QDir(QString::fromStdU16String(folders.at("home/VeltaSearches"))).entryList(QDir::Files);
    };
    const auto add_button_enabled = [this, &page] {
        frame_->OnIdleUpdateCmdUI();
        return page.toolbar().IsButtonEnabled(veltax::CSearchView::kAddSearchCmd);
    };
    EXPECT_FALSE(add_button_enabled());
    web_.page = u"https://example.org/plan?x=1";
    web_.title = u"工程計画";
    ASSERT_TRUE(add_button_enabled());

    // The page's button: the helper's dialog offers the page's address as the search's name and
    // command; OK files it and the menu and the page list it, numbered from the first search.
    bool shown = false;
    platform::testing::when_shown([&shown](QDialog* d) {
        shown = true;
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("201"));
        ASSERT_TRUE(name);
        name->setText(QStringLiteral("plan"));
        d->findChild<QPushButton*>(QString::number(IDOK))->click();
    });
    page.toolbar().click(veltax::CSearchView::kAddSearchCmd);
    EXPECT_TRUE(shown);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("find.url"), QStringLiteral("plan.url")}));
    EXPECT_EQ(describe_menu(frame_->m_menuSearches), "find=3840 plan=3841");
    EXPECT_EQ(SendMessage(page.tree(veltax::CFavView::kUserTreeId), TVM_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(page.manager(veltax::CFavView::kUserTreeId).m_root.m_lstChildren.at(1)->m_nID, 3841);
    EXPECT_TRUE(ui_->boxes.empty());

    // A page that is no web page is refused with the message, without a dialog.
    shown = false;
    platform::testing::when_shown([&shown](QDialog* d) {
        shown = true;
        d->reject();
    });
    web_.page = u"file:///home/user/plan.html";
    frame_command(veltax::CSearchView::kAddSearchCmd);
    EXPECT_FALSE(shown);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, veltax::kShelAddRefused);
    EXPECT_EQ(files().size(), 2);

    // Organising: the helper's organiser shows the searches, then the menu and both trees follow
    // the folders again, numbered from the first search.
    ASSERT_TRUE(folders.shortcut("home/VeltaSearches/a.url", "https://example.org/a"));
    QString organised;
    platform::testing::when_shown([&organised](QDialog* d) {
        organised = d->windowTitle();
        d->findChild<QPushButton*>(QString::number(IDCANCEL))->click();
    });
    page.toolbar().click(veltax::CSearchView::kOrganizeSearchesCmd);
    EXPECT_EQ(organised, QStringLiteral("検索の整理"));
    EXPECT_EQ(describe_menu(frame_->m_menuSearches), "a=3840 find=3841 plan=3842");
    EXPECT_EQ(SendMessage(page.tree(veltax::CFavView::kUserTreeId), TVM_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(page.manager(veltax::CFavView::kUserTreeId).m_root.m_lstChildren.at(0)->m_nID, 3840);
}

// A helper that refuses every page it is asked to file, counting the menus it is asked for.
class RefusingShell final : public platform::ComObject<RefusingShell, shellmate::ShelHelperStub> {
public:
    HRESULT answer = S_FALSE;
    int menus = 0;
    HRESULT STDMETHODCALLTYPE AddFavorite(BSTR, VARIANT*) override { return answer; }
    HRESULT STDMETHODCALLTYPE AddSearch(BSTR, VARIANT*, VARIANT*) override { return answer; }
    HRESULT STDMETHODCALLTYPE CreateFavoritesMenu(LONG_PTR) override { return ++menus, S_OK; }
    HRESULT STDMETHODCALLTYPE CreateSearchesMenu(LONG_PTR) override { return ++menus, S_OK; }
};

TEST_F(FramePanesTest, APageTheHelperRefusesLeavesMenusAndTreesAndNoHelperIsReported)
{
    FavoritesFolders folders;
    ASSERT_TRUE(folders.valid());
    ASSERT_TRUE(folders.shortcut("home/VeltaSearches/find.url", "https://example.org/find"));
    ASSERT_TRUE(folders.shortcut("home/VeltaFavorites/fav.url", "https://example.org/fav"));
    platform::ComPtr<RefusingShell> shell = RefusingShell::make();
    veltax::ShellHelperSource before =
        veltax::SetShellHelperSource([shell] { return platform::ComPtr<IUnknown>(shell.query<IUnknown>()); });
    start();
    veltax::SetShellHelperSource(before);
    plug_panes();
    web_.page = u"https://example.org/plan";
    const HMENU favorites = frame_->m_menuFavorites, searches = frame_->m_menuSearches;
    const int menus = shell->menus;
    for (const HRESULT answer : {S_FALSE, E_FAIL, E_INVALIDARG}) {
        shell->answer = answer;
        frame_command(veltax::CSearchView::kAddSearchCmd);
        EXPECT_EQ(frame_->m_menuSearches, searches) << answer;
        EXPECT_EQ(SendMessage(frame_->m_wndSearchView.tree(veltax::CFavView::kUserTreeId), TVM_GETCOUNT, 0, 0), 1);
        // The favourites are filed by the same rule; a failure says the page was refused.
        ui_->boxes.clear();
        frame_command(veltax::ID_FAVORITES_ADD);
        EXPECT_EQ(frame_->m_menuFavorites, favorites) << answer;
        EXPECT_EQ(SendMessage(frame_->m_wndFavView.tree(veltax::CFavView::kUserTreeId), TVM_GETCOUNT, 0, 0), 1);
        EXPECT_EQ(ui_->boxes.size(), FAILED(answer) ? 1u : 0u);
    }
    EXPECT_EQ(shell->menus, menus);
    finish();
}

TEST_F(FramePanesTest, WithoutAShellHelperAddingThePageSaysTheModuleFailed)
{
    const veltax::ShellHelperSource before = veltax::SetShellHelperSource([] { return platform::ComPtr<IUnknown>(); });
    start();
    veltax::SetShellHelperSource(before);
    plug_panes();
    web_.page = u"https://example.org/plan";
    // The search page's button stays offered so that the failure is told.
    EXPECT_TRUE(frame_update(veltax::CSearchView::kAddSearchCmd).enabled());
    for (UINT command : {veltax::CSearchView::kAddSearchCmd, static_cast<UINT>(veltax::ID_FAVORITES_ADD)}) {
        ui_->boxes.clear();
        frame_command(command);
        ASSERT_EQ(ui_->boxes.size(), 1u) << command;
        EXPECT_EQ(ui_->boxes[0].text, u"スカイルームモジュールに異常が発生しました");
        EXPECT_EQ(ui_->boxes[0].type & MB_ICONERROR, static_cast<UINT>(MB_ICONERROR));
    }
    // Organising without a helper does nothing.
    ui_->boxes.clear();
    frame_command(veltax::CSearchView::kOrganizeSearchesCmd);
    EXPECT_TRUE(ui_->boxes.empty());
}

// Without a browser in the web pane the help links' web pages open in the desktop's browser; the
// program's own pages have nowhere to go.
TEST_F(FramePanesTest, HelpLinksWithoutTheWebPanesBrowserOpenTheirWebPagesOnTheDesktop)
{
    start();
    // No web pane to show a page.
    frame_->m_paneLinks.web = nullptr;
    ui_->opened_addresses.clear();
    for (UINT id : {veltax::ID_HELP_START, veltax::ID_HELP_REFERENCE, veltax::ID_HELP_SAMPLE, veltax::ID_HELP_XML,
                    veltax::ID_HELP_TECH, veltax::ID_HELP_SUPPORT, veltax::ID_HELP_VERSION})
        frame_command(id);
    const veltax::WebAddresses& a = veltax::g_webAddresses;
    EXPECT_EQ(ui_->opened_addresses,
              (std::vector<std::u16string>{a.ManualPage, a.Video, a.JsonSpecPage, a.TechSite, a.FAQSite}));
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(FramePanesTest, TheCaptionBarSwitchesAndTheOptionsShowTheCustomizeDialog)
{
    start();
    ASSERT_TRUE(frame_->m_wndCaptionBar.IsVisible());
    EXPECT_EQ(frame_update(veltax::ID_VIEW_CAPTION_BAR).check(), 1);
    frame_command(veltax::ID_VIEW_CAPTION_BAR);
    EXPECT_FALSE(frame_->m_wndCaptionBar.IsVisible());
    EXPECT_EQ(frame_update(veltax::ID_VIEW_CAPTION_BAR).check(), 0);
    frame_command(veltax::ID_VIEW_CAPTION_BAR);
    EXPECT_TRUE(frame_->m_wndCaptionBar.IsVisible());

    settle_modal_loops();
    QString title;
    platform::testing::when_shown([&title](QDialog* d) {
        title = d->windowTitle();
        d->reject();
    });
    frame_command(veltax::ID_TOOLS_OPTIONS);
    EXPECT_EQ(title, QStringLiteral("パネルの表示"));
}

TEST_F(FramePanesTest, TheZoomDialogStartsFromTheFormsZoomAndItsChoiceReachesTheFormAndTheZoomPane)
{
    start();
    plug_panes();
    // The zoom follows the print form while its pane is shown.
    frame_->m_wndFormView.ShowPane(true);
    std::vector<int> offered;
    frame_->m_fnZoomDialog = [&offered](int& percent) {
        offered.push_back(percent);
        percent = 150;
        return true;
    };
    // Without the form's control there is nothing to zoom.
    form_.control.reset();
    frame_command(veltax::ID_STATUSBAR_ZOOM);
    EXPECT_TRUE(offered.empty());

    // A form that gives no zoom starts the dialog at 100.
    form_.control = PanesTestControl::make();
    frame_command(veltax::ID_STATUSBAR_ZOOM);
    EXPECT_EQ(frame_->m_wndStatusBar.GetPaneText(veltax::ID_STATUSBAR_ZOOM), u"150%");
    EXPECT_EQ(form_.scale, 150);
    EXPECT_EQ(frame_->m_wndStatusBar.GetSliderPos(veltax::ID_STATUSBAR_ZOOM_SLIDER), 150);

    // The next opening starts from the form's zoom; a cancelled dialog changes nothing.
    frame_->m_fnZoomDialog = [&offered](int& percent) {
        offered.push_back(percent);
        percent = 30;
        return false;
    };
    frame_command(veltax::ID_STATUSBAR_ZOOM);
    EXPECT_EQ(offered, (std::vector<int>{100, 150}));
    EXPECT_EQ(frame_->m_wndStatusBar.GetPaneText(veltax::ID_STATUSBAR_ZOOM), u"150%");
    EXPECT_EQ(form_.scale, 150);

    // The slider zooms too, and so do its buttons, a step of ten at a time.
    frame_->m_wndStatusBar.SetSliderPos(veltax::ID_STATUSBAR_ZOOM_SLIDER, 80);
    frame_command(veltax::ID_STATUSBAR_ZOOM_SLIDER);
    EXPECT_EQ(frame_->m_wndStatusBar.GetPaneText(veltax::ID_STATUSBAR_ZOOM), u"80%");
    EXPECT_EQ(form_.scale, 80);
    auto* zoom_in = frame_->main_window()->findChild<QToolButton*>(QStringLiteral("32755-in"));
    ASSERT_NE(zoom_in, nullptr);
    zoom_in->click();
    EXPECT_EQ(form_.scale, 90);
    EXPECT_EQ(frame_->m_wndStatusBar.GetPaneText(veltax::ID_STATUSBAR_ZOOM), u"90%");

    // With the pane hidden there is no network here to zoom: the form keeps its zoom.
    frame_->m_wndFormView.ShowPane(false);
    frame_->m_wndStatusBar.SetSliderPos(veltax::ID_STATUSBAR_ZOOM_SLIDER, 120);
    frame_command(veltax::ID_STATUSBAR_ZOOM_SLIDER);
    EXPECT_EQ(form_.scale, 90);
}

TEST(FrameAddressTest, WebPagesGoAnywhereFilesAndOwnPagesOnlyToTheBrowserPane)
{
    const struct {
        const char16_t* address;
        bool pane;
        bool desktop;
    } cases[] = {
        {u"https://example.org/a", true, true},
        {u"HTTP://example.org/", true, true},
        {u"file:///home/user/page.html", true, false},
        {u"velta://start/", true, false},
        {u"javascript:alert(1)", false, false},
        {u"ftp://example.org/", false, false},
        {u"mailto:someone@example.org", false, false},
        {u"/usr/bin/env", false, false},
        {u"://nothing", false, false},
        {u"https://example.org/\r\nx", false, false},
        {u"", false, false},
    };
    for (const auto& c : cases) {
        const std::string name = QString::fromStdU16String(c.address).toStdString();
        EXPECT_EQ(veltax::AddressMayBeFollowed(c.address, true), c.pane) << name;
        EXPECT_EQ(veltax::AddressMayBeFollowed(c.address, false), c.desktop) << name;
    }
}

}  // namespace
