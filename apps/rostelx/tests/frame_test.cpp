// The started program's frame: the property command's beep, the pane toggles, the library
// location, property edits as undo steps, the host objects the item controls ask for, search
// entries filled from the current item and the user's input, the navigations of the active web
// view and what the commands do without a document window.
#include <common/first_start.h>
#include <platform/com.h>
#include <platform/com/memory.h>
#include <platform/frame/command.h>
#include <platform/frame/looks.h>
#include <platform/text/convert.h>
#include <platform/ui/control_site.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <rostelstore/iwebview.h>
#include <set>
#include <shellmate/shel_helper_stub.h>

#include "child_frame.h"
#include "command_bar_checks.h"
#include "main_frame.h"
#include "rostelx_app.h"
#include "rostelx_doc.h"
#include "rostelx_ids.h"
#include "rostelx_strings.h"
#include "rostelx_views.h"
#include "stand_in_browser.h"
#include "web_view.h"

namespace {

using platform::ComPtr;
using namespace rostelx;

// The document windows' browser: it keeps the addresses it is asked to show.
std::vector<std::u16string> g_navigated;

// g_navigated is one list shared by all instances of this browser and it outlives them, so a test
// that starts a fresh program must begin with it cleared; the fixture's SetUp does that.
class NavigationBrowser final : public apps_common_test::StandInBrowserBase {
public:
    LPWSTR getSource() override
    {
        // The "source:" prefix marks text that came from the browser, so a test can tell it from
        // the address the view keeps itself. After a navigation to X it gives "source:X"; with
        // nothing recorded yet, "source:about:blank".
        return HandOut(u"source:" + (g_navigated.empty() ? std::u16string(u"about:blank") : g_navigated.back()));
    }
    bool navigate(LPCWSTR uri) override
    {
        // Recording comes first and has no condition. An address the view turns away before
        // calling the browser leaves no trace here, which is how the tests tell a refused page
        // from a shown one.
        g_navigated.emplace_back(uri);
        // The page reached is recorded as the browser reports it.
        CWebView::OnNavigationStarting(this, uri);
        return true;
    }
    // The zoom is echoed, not stored: null reads 1.0, and a given value comes straight back. The
    // zoom test therefore reads the view's m_nZoom and the status bar, not the browser.
    double zoomFactor(const double* value) override { return value ? *value : 1.0; }
};

// A plain function, since SetBrowserMaker takes a function pointer. The window handle is not used,
// and nothing here keeps or deletes the new object.
WebView2Wrapper* make_navigation_browser(HWND) { return new NavigationBrowser; }

// A shell helper whose search entry and answers the test sets.
class SearchShell final : public platform::ComObject<SearchShell, shellmate::ShelHelperStub> {
public:
    std::u16string url;
    std::u16string param;
    std::deque<std::optional<std::u16string>> inputs;  // none: the dialog is cancelled
    int asked = 0;

    HRESULT STDMETHODCALLTYPE GetSearchesURL(LONG, BSTR* pbstrURL, VARIANT* pvtParam) override
    {
        *pbstrURL = platform::Bstr(url).detach();
        // The type tag must agree with the member filled below, or a reader of the VARIANT would
        // take the string for something else. Both strings are detached, so the caller owns and
        // frees them, as COM asks of out parameters.
        pvtParam->vt = VT_BSTR;
        pvtParam->bstrVal = platform::Bstr(param).detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DoParamInputDlg(HWND, BSTR* pbstrParam) override
    {
        // Counted before the answer is known, so cancelled dialogs count too: one cancel and one
        // text make 2.
        ++asked;
        std::optional<std::u16string> next;
        // An empty queue leaves next without a value and so acts as a cancel; a test has to queue
        // just the inputs it wants answered.
        if (!inputs.empty()) {
            next = inputs.front();
            inputs.pop_front();
        }
        // S_FALSE is a success code, so the cancel can be told from S_OK but not by a FAILED test.
        // The out parameter stays untouched.
        if (!next) return S_FALSE;
        *pbstrParam = platform::Bstr(*next).detach();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_SearchDirectory(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE InitParamMenu() override
    {
        // Starting a menu drops the entries of the one before, so params shows the last filling
        // and not a sum of several.
        params.clear();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE AddParamMenu(BSTR text, BSTR token) override
    {
        // Each entry is kept as text=token, for example 名称=%NAME%, in a string of its own, because
        // the BSTRs belong to the caller and may be gone after the call.
        params.emplace_back(platform::bstr_view(text));
        params.back() += u"=";
        params.back() += platform::bstr_view(token);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DoOrganizeSrchDlg(HWND) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE AddFavorite(BSTR url, VARIANT* title) override
    {
        // The call is noted as url|title before add_answer is returned, so a refused page is
        // listed in added as well.
        added.push_back(std::u16string(platform::bstr_view(url)) + u"|" + std::u16string(platform::bstr_view(title->bstrVal)));
        return add_answer;
    }
    HRESULT STDMETHODCALLTYPE CreateFavoritesMenu(LONG_PTR) override
    {
        // Counts the request and leaves the menu empty. The favourites test uses the number to see
        // whether the menu was made again after an addition.
        ++favorites_made;
        return S_OK;
    }
    std::vector<std::u16string> added;
    HRESULT add_answer = S_OK;
    int favorites_made = 0;
    HRESULT STDMETHODCALLTYPE CreateSearchesMenu(LONG_PTR menu) override
    {
        ++menus_made;
        // 3840 is the command number the tests send to run a search, so choosing this entry from
        // the list menu takes the same path as sending the command.
        AppendMenu(reinterpret_cast<HMENU>(menu), MF_STRING, 3840, u"資材検索");
        return S_OK;
    }
    std::vector<std::u16string> params;
    int menus_made = 0;
};

// Runs the real application object for each test, with the user interface service replaced by a
// recording one. Tests queue answers for the dialogs in ui_ before they send a command, then read
// the boxes, beeps, menus and opened addresses it collected.
class RostelXFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The program prepares the user's defaults before it starts, as main() does.
        ASSERT_EQ(common::PrepareUserDefaults(), S_OK);
        g_navigated.clear();
        // The maker has to be in place before InitInstance, because starting the program already
        // opens a document window; a web view made earlier would not get the recording browser.
        CWebView::SetBrowserMaker(&make_navigation_browser);
        app_ = std::make_unique<CRostelXApp>();
        ASSERT_TRUE(app_->InitInstance());
        main_ = MainFrame();
        ASSERT_TRUE(main_);
        // Lets messages posted during the start run before the document is looked for.
        platform::ui::pump_messages();
        ASSERT_TRUE(ActiveDocument());
    }
    void TearDown() override
    {
        // Many tests leave the document modified, and leaving the program may then ask about
        // saving. assign replaces whatever answers a test left over, so a stale one cannot be
        // taken for the reply; eight leaves room for several questions.
        ui_->answers.assign(8, IDNO);
        app_->ExitInstance();
        // The program goes first and its remaining messages are pumped before the maker is reset,
        // so the next test starts without leftovers from this one.
        app_.reset();
        platform::ui::pump_messages();
        CWebView::SetBrowserMaker(nullptr);
    }
    // SendMessage returns after the command has been handled, so its direct effects can be checked
    // on the next line. Effects that are posted need pump_messages as well. The zero high word
    // marks the command as coming from a menu.
    void send(UINT id) { SendMessage(main_->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    CRostelXDoc* doc() const { return ActiveDocument(); }
    std::vector<std::u16string> box_texts() const
    {
        std::vector<std::u16string> out;
        for (const auto& b : ui_->boxes) out.push_back(b.text);
        return out;
    }
    // Rows are found by their item data, one of the kProp numbers, so the tests depend neither on
    // the order of the rows nor on their captions.
    platform::frame::PropertyGridProperty* property(DWORD_PTR index) const
    {
        return main_->m_wndProperties.m_wndPropList.FindItemByData(index);
    }
    // Takes the getter as a member pointer, so one helper reads any string property of IRostel, as
    // in current(&IRostel::get_URL). Without a current item the result is an empty string, the
    // same as for an empty property.
    std::u16string current(HRESULT (STDMETHODCALLTYPE IRostel::*get)(BSTR*)) const
    {
        platform::Bstr text;
        if (ComPtr<IRostel> item = doc()->CurrentItem()) (item.get()->*get)(text.put());
        return text.str();
    }

    QTemporaryDir dir_;
    std::shared_ptr<platform::ui::RecordingUiService> ui_ = std::make_shared<platform::ui::RecordingUiService>();
    // Members are built in the order declared and destroyed in reverse: ui_ must stand before
    // scoped_, which is built from it, and app_ after it, so that the program is gone before the
    // recording service is withdrawn.
    platform::ui::ScopedUiService scoped_{ui_};
    std::unique_ptr<CRostelXApp> app_;
    CMainFrame* main_ = nullptr;
};

TEST_F(RostelXFrameTest, ThePropertyCommandBeepsOnlyWhenThePaneIsAlreadyShownAndLeavesItShown)
{
    ASSERT_TRUE(main_->m_wndProperties.IsVisible());
    send(ID_SHOW_PROPERTIES);
    EXPECT_EQ(ui_->beeps.size(), 1u);
    EXPECT_TRUE(main_->m_wndProperties.IsVisible());

    // This command toggles the pane, whereas ID_SHOW_PROPERTIES can only bring it up; the toggle
    // is what hides it here.
    send(ID_VIEW_PROPERTIES);
    ASSERT_FALSE(main_->m_wndProperties.IsVisible());
    send(ID_SHOW_PROPERTIES);
    // Still the one beep from before: the pane was hidden this time, so the command showed it
    // silently.
    EXPECT_EQ(ui_->beeps.size(), 1u);
    EXPECT_TRUE(main_->m_wndProperties.IsVisible());
}

TEST_F(RostelXFrameTest, TheZoomStaysWithinTenAndTwoHundredAndShowsAPercentSign)
{
    CChildFrame* child = main_->ActiveChild();
    ASSERT_TRUE(child && child->web_view());
    // One value below the range, one inside and one above: 5 becomes 10, 150 stays, 300 becomes
    // 200. The kept value must reach the status text, the view and the slider alike, so none of
    // them may show the number asked for.
    for (auto [asked, kept] : {std::pair{5, 10}, {150, 150}, {300, 200}}) {
        main_->SetZoom(asked);
        EXPECT_EQ(main_->m_wndStatusBar.GetPaneText(ID_ZOOM), QString::asprintf("%d%%", kept).toStdU16String());
        EXPECT_EQ(child->web_view()->m_nZoom, kept);
        EXPECT_EQ(main_->m_wndStatusBar.GetSliderPos(ID_ZOOM_SLIDER), kept);
    }
}

TEST_F(RostelXFrameTest, TheTextSizesCheckTheMiddleOneWhileADocumentWindowIsOpen)
{
    for (UINT id = ID_TEXT_SIZE_FIRST; id <= ID_TEXT_SIZE_LAST; ++id) {
        platform::frame::CommandUI ui(id);
        main_->OnCmdMsg(id, platform::frame::CommandCode::update, &ui);
        EXPECT_TRUE(ui.enabled()) << id;
        EXPECT_EQ(ui.check(), id == ID_TEXT_SIZE_MIDDLE ? 1 : 0) << id;
    }
    // The answer is queued before the close command because the question, if it comes, is asked
    // while the command is still being handled.
    ui_->answers.push_back(IDNO);
    send(platform::frame::ID_FILE_CLOSE);
    platform::ui::pump_messages();
    platform::frame::CommandUI ui(ID_TEXT_SIZE_MIDDLE);
    main_->OnCmdMsg(ID_TEXT_SIZE_MIDDLE, platform::frame::CommandCode::update, &ui);
    EXPECT_FALSE(ui.enabled());
}

TEST_F(RostelXFrameTest, PaneCommandsToggleTheirPanesWithACheckMark)
{
    for (auto [id, pane] : {std::pair<UINT, platform::frame::DockingPane*>{ID_VIEW_LIBRARY, &main_->m_wndFileView},
                            {ID_VIEW_PROPERTIES, &main_->m_wndProperties}}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(pane->IsVisible());
        platform::frame::CommandUI ui(id);
        main_->OnCmdMsg(id, platform::frame::CommandCode::update, &ui);
        EXPECT_EQ(ui.check(), 1);
        send(id);
        EXPECT_FALSE(pane->IsVisible());
        // A fresh object, so that the check read below is the answer of this update and not the 1
        // left by the earlier one.
        platform::frame::CommandUI hidden(id);
        main_->OnCmdMsg(id, platform::frame::CommandCode::update, &hidden);
        EXPECT_EQ(hidden.check(), 0);
        // The second toggle must bring the pane back, which shows that the command depends on the
        // pane's state and not on how often it was sent.
        send(id);
        EXPECT_TRUE(pane->IsVisible());
    }
}

TEST_F(RostelXFrameTest, ALookCommandAppliesItsLookMarksItAndIsKeptInTheProfile)
{
    using platform::frame::Look;
    const std::pair<UINT, Look> looks[] = {{ID_VIEW_APPLOOK_BLACK, Look::black},
                                           {ID_VIEW_APPLOOK_SILVER, Look::silver},
                                           {ID_VIEW_APPLOOK_AQUA, Look::aqua},
                                           {212, Look::standard},
                                           {ID_VIEW_APPLOOK_BLUE, Look::blue}};
    for (auto [id, look] : looks) {
        SCOPED_TRACE(id);
        send(id);
        EXPECT_EQ(platform::frame::current_look(), look);
        // The default of 0 equals none of the ids in the table, so a look that was not written to
        // the profile fails here.
        EXPECT_EQ(app_->GetProfileInt(u"Workspace", u"ApplicationLook", 0), id);
        // The mark is exclusive: of these six commands just the one that was sent may carry it.
        // After 212, for instance, 210 and 215 to 218 must all be clear.
        for (UINT other : {210u, 212u, 215u, 216u, 217u, 218u}) {
            platform::frame::CommandUI ui(other);
            main_->OnCmdMsg(other, platform::frame::CommandCode::update, &ui);
            EXPECT_EQ(ui.radio(), other == id) << other;
        }
    }
    // The style panel offers the four coloured looks.
    for (UINT id : {215u, 216u, 217u, 218u})
        EXPECT_TRUE(main_->m_wndRibbonBar.FindByID(id)) << id;
}

// When the window is too narrow for it, each panel folds into a button with a picture of its own:
// none is without one, and no two panels of a category share one.
TEST_F(RostelXFrameTest, EveryPanelFoldsIntoAButtonWithAPictureOfItsOwn)
{
    apps_test::expect_each_panel_folds_into_a_picture_of_its_own(main_->m_wndRibbonBar);
}

TEST_F(RostelXFrameTest, TheStatusPaneTakesTheFreeWidthAndTheProgressBarEndsTenPixelsLeftOfTheZoom)
{
    for (int width : {1200, 800}) {
        SCOPED_TRACE(width);
        // A maximised window would not keep the size given next, so it is brought to its normal
        // state first.
        main_->main_window()->showNormal();
        main_->main_window()->resize(width, 700);
        platform::ui::pump_messages();
        // The layout may need more than one round of events after a resize; the short wait between
        // two pumps lets the later ones arrive before the geometry is read.
        QThread::msleep(20);
        platform::ui::pump_messages();
        QStatusBar* bar = main_->m_wndStatusBar.widget();
        const QRect pane = main_->m_wndStatusBar.element(ID_STATUS_PANE)->geometry();
        const QRect progress = main_->m_wndStatusBar.element(ID_STATUS_PROGRESS)->geometry();
        const QRect zoom = main_->m_wndStatusBar.element(ID_ZOOM)->geometry();
        EXPECT_EQ(progress.width(), 90);
        // left() + width() is the first pixel past the bar, where QRect::right() would be one
        // less. With the zoom at 700 the bar starts at 600: 600 + 90 = 690 = 700 - 10.
        EXPECT_EQ(progress.left() + progress.width(), zoom.left() - 10);
        // The pane gets what the other two leave, less 5 pixels. With a content width of 1190 and
        // a zoom pane of 50 that is 1190 - 90 - 50 - 5 = 1045.
        EXPECT_EQ(pane.width(), bar->contentsRect().width() - progress.width() - zoom.width() - 5);
    }
}

TEST_F(RostelXFrameTest, ANewObjectIsChosenFromTheSuitesClassesAndAVerbCommandOpensIt)
{
    // The first child is current; the chooser offers the file entry first, then the suite's
    // classes an item can carry. A cancel changes nothing.
    send(ID_ITEM_MOVE_CHILD);
    ComPtr<IRostel> item = doc()->CurrentItem();
    ASSERT_TRUE(item);
    // No value stands for a cancelled chooser. The list offered is recorded all the same, which is
    // what the next checks read.
    ui_->insertable_answers.push_back(std::nullopt);
    send(ID_OLE_INSERT_NEW);
    ASSERT_EQ(ui_->insertable_lists.size(), 1u);
    EXPECT_EQ(ui_->insertable_lists[0], (std::vector<std::u16string>{u"ファイルから作成", u"RDOMCtl Class"}));
    ComPtr<IDispatch> none;
    item->get_ObjectEx(none.put());
    EXPECT_FALSE(none);

    // A file taken in as an object.
    const QString path = dir_.filePath(QStringLiteral("仕様書.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("spec");
    file.close();
    // The answer is an index into the list checked above: 0 is ファイルから作成, so a file question
    // follows and takes the path queued on the next line.
    ui_->insertable_answers.push_back(0);
    ui_->file_answers.push_back({path.toStdU16String()});
    send(ID_OLE_INSERT_NEW);
    platform::ui::pump_messages();
    ComPtr<IDispatch> object;
    item->get_ObjectEx(object.put());
    // The item hands its object out as IDispatch; the verbs are on IOleObject, so the object is
    // asked for that interface.
    ComPtr<IOleObject> ole = ComPtr<IUnknown>(object.get()).query<IOleObject>();
    ASSERT_TRUE(ole);
    EXPECT_TRUE(doc()->IsModified());

    // A file object lists the one verb its class registers, 開く; whichever verb command comes,
    // the object opens (a file object hands its file to the desktop).
    ComPtr<IEnumOLEVERB> verbs;
    ASSERT_EQ(ole->EnumVerbs(verbs.put()), S_OK);
    ASSERT_TRUE(verbs);
    OLEVERB verb{};
    ULONG fetched = 0;
    ASSERT_EQ(verbs->Next(1, &verb, &fetched), S_OK);
    EXPECT_EQ(verb.lVerb, 0);
    EXPECT_EQ(std::u16string(verb.lpszVerbName), u"開く(&O)");
    // The enumerator allocates the name with the COM task allocator and the caller has to free it,
    // before verb is used again below.
    CoTaskMemFree(verb.lpszVerbName);
    // At its end an enumerator answers S_FALSE, which counts as success, so the check is against
    // S_OK and not with FAILED.
    EXPECT_NE(verbs->Next(1, &verb, &fetched), S_OK);
    const std::size_t opened = ui_->opened_addresses.size();
    // The first and last numbers of the verb range stand for the whole of it. Both must open the
    // object although it registers a single verb, hence two more addresses than before.
    for (UINT id : {ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST}) {
        platform::frame::CommandUI ui(id);
        main_->OnCmdMsg(id, platform::frame::CommandCode::update, &ui);
        EXPECT_TRUE(ui.enabled()) << id;
        send(id);
        platform::ui::pump_messages();
    }
    ASSERT_EQ(ui_->opened_addresses.size(), opened + 2);
    EXPECT_TRUE(ui_->opened_addresses.back().starts_with(u"file://")) << ui_->opened_addresses.back().size();
    EXPECT_TRUE(ui_->boxes.empty());
}

TEST_F(RostelXFrameTest, TheLibraryLocationTakesThePanesFolderOnceAndThenSaysItIsTheSame)
{
    // The temporary folder may lie behind a symbolic link; the canonical form makes the text
    // comparisons below compare the real paths.
    const std::u16string folder = QDir(dir_.path()).canonicalPath().toStdU16String();
    // The pane has shown its first folder (the tree loads folders in the background).
    for (int i = 0; i < 20; ++i) {
        // About 400 ms in all, pumped in steps, because results of the background loading arrive
        // as events and would not be taken in during one long sleep.
        platform::ui::pump_messages();
        QThread::msleep(20);
    }
    ASSERT_TRUE(main_->m_wndFileView.m_wndFileView.SelectPath(folder));
    platform::ui::pump_messages();
    ASSERT_EQ(main_->m_wndFileView.m_wndFileView.current_folder(), folder);
    send(ID_LIBRARY_LOCATION);
    send(ID_LIBRARY_LOCATION);
    EXPECT_EQ(box_texts(), (std::vector<std::u16string>{strings::kLibraryMoved, strings::kLibrarySame}));
    // The system defaults keep the new folder.
    ComPtr<IVeltaSystem> system;
    // A system object of its own loads the defaults by their key, so the check reads what was
    // stored and not a value the frame may still hold in memory.
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_VeltaSystem, nullptr, CLSCTX_INPROC_SERVER, IID_IVeltaSystem,
                                           system.put_void())));
    system->LoadDefault(platform::Bstr(strings::kDefaultsKey).get());
    platform::Bstr stored;
    system->get_ItemDataSource(stored.put());
    EXPECT_EQ(QDir(QString::fromStdU16String(stored.str())).canonicalPath().toStdU16String(), folder);
}

TEST_F(RostelXFrameTest, EachPropertyEditIsOneUndoStep)
{
    auto* name = property(kPropName);
    auto* url = property(kPropUrl);
    auto* autorun = property(kPropAutoActivate);
    ASSERT_TRUE(name && url && autorun);
    // Kept before the first edit, since the last undo has to lead back to it.
    const std::u16string old_name = current(&IRostel::get_Name);
    ASSERT_TRUE(main_->m_wndProperties.m_wndPropList.EditItem(name, u"資材一覧"));
    ASSERT_TRUE(main_->m_wndProperties.m_wndPropList.EditItem(property(kPropUrl), u"https://www.quellar.example/"));
    ASSERT_TRUE(main_->m_wndProperties.m_wndPropList.EditItem(property(kPropAutoActivate), strings::kHyperlink));
    EXPECT_EQ(current(&IRostel::get_Name), u"資材一覧");
    EXPECT_EQ(current(&IRostel::get_URL), u"https://www.quellar.example/");
    SHORT value = 0;
    doc()->CurrentItem()->get_AutoActivate(&value);
    EXPECT_EQ(value, 1);

    // Undo goes backwards through the edits: first the activation returns from 1 to 0, then the
    // link is emptied, then the name comes back. After each step the earlier edits must still
    // stand, which proves that no two were joined in one.
    send(ID_EDIT_UNDO);
    doc()->CurrentItem()->get_AutoActivate(&value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(current(&IRostel::get_URL), u"https://www.quellar.example/");
    send(ID_EDIT_UNDO);
    EXPECT_EQ(current(&IRostel::get_URL), u"");
    EXPECT_EQ(current(&IRostel::get_Name), u"資材一覧");
    send(ID_EDIT_UNDO);
    EXPECT_EQ(current(&IRostel::get_Name), old_name);
    // The pane follows the document again after the undo and shows the restored name.
    EXPECT_EQ(property(kPropName)->GetValue().as_string(), old_name);
}

TEST_F(RostelXFrameTest, TheListViewAnswersTheHostObjectsOfItsControl)
{
    CChildFrame* child = main_->ActiveChild();
    ASSERT_TRUE(child && child->list_view());
    const HWND list = child->list_view()->hwnd();
    // Asks as the control would, with a WM_NOTIFY carrying a zeroed request, so an object nobody
    // fills in reads as null. adopt takes over the reference the answer holds without adding
    // another; a plain copy would leak it.
    auto ask = [&](UINT id, LRESULT* handled = nullptr) {
        platform::ui::HostObjectRequest request{};
        const LRESULT r = SendMessage(list, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&request));
        if (handled) *handled = r;
        return ComPtr<IUnknown>::adopt(request.punk);
    };
    ComPtr<IUnknown> items = ask(kHostItemDocument);
    ComPtr<IUnknown> held, answered;
    ASSERT_TRUE(items);
    // COM promises one IUnknown pointer per object, while other interface pointers may differ.
    // Both sides are therefore brought to IUnknown before they are compared.
    doc()->m_pItemDocument->QueryInterface(IID_IUnknown, held.put_void());
    items->QueryInterface(IID_IUnknown, answered.put_void());
    EXPECT_EQ(answered.get(), held.get());
    for (UINT none : {kHostApplication, kHostNothing, kHostInPlace, kHostReserved})
        EXPECT_FALSE(ask(none)) << none;
    // The browser: the active window's web view, when it has a browser (links and searches of the
    // controls show there).
    CWebView* web = main_->ActiveWebView();
    ComPtr<IUnknown> browser = ask(kHostBrowser);
    // Both outcomes are allowed, but they must agree: a browser object is handed out exactly when
    // the active view has a browser.
    EXPECT_EQ(browser != nullptr, web && web->browser());
    if (const auto face = browser ? browser.query<IRostelWebView>() : ComPtr<IRostelWebView>()) {
        // Cleared so that the whole list can be compared, which also shows that the one call
        // caused just one navigation.
        g_navigated.clear();
        EXPECT_EQ(face->Navigate(u"https://www.quellar.example/items/"), S_OK);
        EXPECT_EQ(g_navigated, std::vector<std::u16string>{u"https://www.quellar.example/items/"});
        // What the view does not show, it does not go to.
        EXPECT_EQ(face->Navigate(u"file:///etc/passwd"), E_FAIL);
    }
    ComPtr<IUnknown> shell = ask(kHostShellHelper);
    // Null is a proper answer when the frame has no helper; what matters is that the two agree.
    EXPECT_EQ(shell != nullptr, main_->m_pShelHelper != nullptr);
}

TEST_F(RostelXFrameTest, ASearchFillsTheFirstNameAndAsksForEachInputInTurn)
{
    auto shell = SearchShell::make();
    shell->url = u"https://search.quellar.example/find?P=";
    // The template repeats both tokens to show how each is treated. With the name 足場 the first
    // %NAME% becomes %E8%B6%B3%E5%A0%B4 and the second stays as it is; the cancelled %INP% leaves
    // two plus signs side by side, and the space in 鉄 骨 becomes %20.
    shell->param = u"%NAME%+%NAME%+%INP%+%INP%";
    shell->inputs = {std::nullopt, u"鉄 骨"};
    ComPtr<ISLMShelHelper> helper;
    shell->QueryInterface(IID_ISLMShelHelper, helper.put_void());
    // Replaces the helper the frame got at its start, so the command below reaches the test's url,
    // param and inputs.
    main_->m_pShelHelper = helper;
    ASSERT_TRUE(main_->m_wndProperties.m_wndPropList.EditItem(property(kPropName), u"足場"));

    send(3840);
    EXPECT_EQ(shell->asked, 2);
    EXPECT_TRUE(ui_->opened_addresses.empty());
    ASSERT_FALSE(g_navigated.empty());
    // The first name only, percent-encoded; the cancelled input leaves nothing, the second its text.
    EXPECT_EQ(g_navigated.back(), u"https://search.quellar.example/find?P=%E8%B6%B3%E5%A0%B4+%NAME%++%E9%89%84%20%E9%AA%A8");
}

TEST_F(RostelXFrameTest, OrganisingSearchesOffersTheItemsParametersAndRefillsTheListMenu)
{
    auto shell = SearchShell::make();
    shell->url = u"https://search.quellar.example/find?P=";
    shell->param = u"%URL%";
    ComPtr<ISLMShelHelper> helper;
    shell->QueryInterface(IID_ISLMShelHelper, helper.put_void());
    main_->m_pShelHelper = helper;

    // One command runs the whole sequence on the helper: the parameter menu is begun and filled
    // with three entries, the dialog runs, and the search menu is made anew once.
    send(ID_SEARCH_ORGANIZE);
    EXPECT_EQ(shell->params, (std::vector<std::u16string>{u"名称=%NAME%", u"ハイパーリンク=%URL%", u"オブジェクト名=%OBJNAME%"}));
    EXPECT_EQ(shell->menus_made, 1);
    // The refilled list menu runs the chosen search on the current item.
    ASSERT_TRUE(main_->m_wndProperties.m_wndPropList.EditItem(property(kPropUrl), u"https://www.quellar.example/a b"));
    // Queued before the command because the list menu waits for its choice inside it.
    ui_->menu_choices.push_back(3840);
    send(ID_SEARCH_LIST);
    ASSERT_EQ(ui_->menus.size(), 1u);
    EXPECT_EQ(ui_->menus[0], (std::vector<std::u16string>{u"資材検索"}));
    EXPECT_TRUE(ui_->opened_addresses.empty());
    EXPECT_EQ(g_navigated.back(), u"https://search.quellar.example/find?P=https%3A%2F%2Fwww.quellar.example%2Fa%20b");
    // Adding takes the web view's page.
    platform::frame::CommandUI add(ID_SEARCH_ADD);
    main_->OnCmdMsg(ID_SEARCH_ADD, platform::frame::CommandCode::update, &add);
    EXPECT_TRUE(add.enabled());
}

TEST_F(RostelXFrameTest, WithoutADocumentWindowSearchesAndHelpPagesDoNothing)
{
    auto shell = SearchShell::make();
    shell->url = u"https://search.quellar.example/find?P=";
    shell->param = u"%NAME%";
    ComPtr<ISLMShelHelper> helper;
    shell->QueryInterface(IID_ISLMShelHelper, helper.put_void());
    main_->m_pShelHelper = helper;
    app_->m_pages.ManualPage = u"https://www.quellar.example/manual/";

    // The page is first shown with a window open. This proves that the address works, so the
    // silence after the close is due to the missing window.
    send(ID_HELP_MANUAL);
    EXPECT_EQ(g_navigated.back(), u"https://www.quellar.example/manual/");
    // Taken after that page, so any later navigation would make the list longer than this.
    const std::size_t shown = g_navigated.size();
    ui_->answers.push_back(IDNO);
    send(platform::frame::ID_FILE_CLOSE);
    platform::ui::pump_messages();
    ASSERT_FALSE(main_->ActiveChild());
    send(ID_HELP_MANUAL);
    send(3840);
    send(ID_FAVORITE_ADD);
    EXPECT_EQ(g_navigated.size(), shown);
    EXPECT_TRUE(ui_->opened_addresses.empty());
    EXPECT_TRUE(ui_->boxes.empty());
    // A profile that names no page disables its command.
    app_->m_pages.ManualPage.clear();
    platform::frame::CommandUI ui(ID_HELP_MANUAL);
    main_->OnCmdMsg(ID_HELP_MANUAL, platform::frame::CommandCode::update, &ui);
    EXPECT_FALSE(ui.enabled());
}

// The program started with a home folder of the test's own, holding one favourite and one search.
class RostelXListsTest : public RostelXFrameTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home_.isValid());
        old_home_ = qgetenv("HOME");
        // HOME must be changed before the base SetUp, because the program reads the user's folders
        // while it starts.
        qputenv("HOME", home_.path().toUtf8());
        QDir(home_.path()).mkpath(QStringLiteral("VeltaFavorites"));
        QDir(home_.path()).mkpath(QStringLiteral("RostelSearches"));
        write(QStringLiteral("VeltaFavorites/現場.url"), "[InternetShortcut]\nURL=https://www.quellar.example/site\n");
        write(QStringLiteral("RostelSearches/資材検索.url"),
              "[InternetShortcut]\nURL=https://search.quellar.example/find?P=%NAME%\n");
        RostelXFrameTest::SetUp();
    }
    void TearDown() override
    {
        // The program is ended while HOME still names the test's folder; the old value comes back
        // after that.
        RostelXFrameTest::TearDown();
        qputenv("HOME", old_home_);
    }
    void write(const QString& name, const QByteArray& text)
    {
        // The file is closed as f leaves the scope, so the entry is on disk before the program
        // starts.
        QFile f(home_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Null for an empty list, so a test can assert instead of reading past the end. The pointer is
    // borrowed from the manager and holds as long as the entry stays in the list.
    static const shellmate::CFavorit* first_entry(const shellmate::CFavoritesManager& list)
    {
        return list.m_root.m_lstChildren.empty() ? nullptr : list.m_root.m_lstChildren.front().get();
    }

    QTemporaryDir home_;
    QByteArray old_home_;
};

TEST_F(RostelXListsTest, TheListPanesShowTheUsersEntriesWithTheShellHelpersNumbers)
{
    ASSERT_TRUE(main_->m_pShelHelper);
    const shellmate::CFavorit* favorite = first_entry(main_->m_wndViewTask.user_list());
    const shellmate::CFavorit* search = first_entry(main_->m_wndViewSearch.user_list());
    ASSERT_TRUE(favorite && search);
    EXPECT_EQ(favorite->m_strName, u"現場");
    // The first favourite is numbered 3584 and the first search 3840; these are also the command
    // numbers, so send(3584) further down shows this very entry.
    EXPECT_EQ(favorite->m_nID, 3584);
    EXPECT_EQ(search->m_strName, u"資材検索");
    EXPECT_EQ(search->m_nID, 3840);
    // The helper's menus number the same entries alike: its answer for the number is the entry.
    HMENU menu = CreatePopupMenu();
    // The popup belongs to the test, which destroys it once the answer has been read.
    main_->m_pShelHelper->CreateFavoritesMenu(reinterpret_cast<LONG_PTR>(menu));
    platform::Bstr url;
    EXPECT_EQ(main_->m_pShelHelper->GetFavoritesURL(3584, url.put()), S_OK);
    EXPECT_EQ(url.str(), u"https://www.quellar.example/site");
    DestroyMenu(menu);

    // Picking the entry runs its command; a selection the program makes runs nothing and goes.
    std::vector<UINT> picked;
    // Takes the place of the pane's handler for the rest of the test. The command sent at the end
    // goes to the frame directly and does not need it.
    main_->m_wndViewTask.on_pick = [&](UINT id) { picked.push_back(id); };
    const HWND tree = main_->m_wndViewTask.user_tree();
    const auto first = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    ASSERT_TRUE(first);
    // TVM_SELECTITEM selects from the program's side, not by mouse or key. The pane must not
    // report it as a pick, and must drop the selection again.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(first));
    EXPECT_TRUE(picked.empty());
    EXPECT_FALSE(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));

    // The favourite shows in the document window's web view through the frame's command.
    send(3584);
    EXPECT_TRUE(ui_->opened_addresses.empty());
    EXPECT_EQ(g_navigated.back(), u"https://www.quellar.example/site");
}

TEST_F(RostelXFrameTest, TheWebViewShowsWebAndProgramPagesOnlyAndNothingReachesTheDesktop)
{
    // The upper-case HTTP shows that the scheme is matched without regard to case. The refused
    // rows cover a local file, a script and an empty address.
    const struct {
        const char16_t* address;
        bool shown;
    } cases[] = {
        {u"https://www.quellar.example/manual/", true},
        {u"HTTP://www.quellar.example/faq", true},
        {u"rostel://version/", true},
        {u"file:///etc/passwd", false},
        {u"javascript:alert(1)", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        app_->m_pages.TestPage = c.address;
        const std::size_t before = g_navigated.size();
        send(ID_HELP_TEST_PAGE);
        // The growth of the list is checked, not its last entry alone: a refused address must add
        // nothing, where back() would still show the page before it.
        EXPECT_EQ(g_navigated.size(), before + (c.shown ? 1 : 0)) << platform::utf16_to_utf8(c.address);
        if (c.shown) { EXPECT_EQ(g_navigated.back(), c.address); }
    }
    EXPECT_TRUE(ui_->opened_addresses.empty());
}

TEST_F(RostelXFrameTest, AddingAFavouriteTakesTheViewsCurrentEntryAndTheBrowsersSource)
{
    auto shell = SearchShell::make();
    ComPtr<ISLMShelHelper> helper;
    shell->QueryInterface(IID_ISLMShelHelper, helper.put_void());
    main_->m_pShelHelper = helper;
    app_->m_pages.FAQSite = u"https://www.quellar.example/faq";
    // Gives the view a current entry; the favourite's address is taken from there.
    send(ID_HELP_FAQ);

    send(ID_FAVORITE_ADD);
    // The two halves come from different places: the address before the bar from the view's entry,
    // the title after it from the browser's getSource, as its prefix shows.
    EXPECT_EQ(shell->added, std::vector<std::u16string>{u"https://www.quellar.example/faq|source:https://www.quellar.example/faq"});
    EXPECT_EQ(shell->favorites_made, 1);
    EXPECT_TRUE(ui_->boxes.empty());
    // A refused page: the error message, the menu stays.
    shell->add_answer = E_FAIL;
    send(ID_FAVORITE_ADD);
    // The count stays at 1 because the helper refused; the menu is made again just after a page
    // was accepted.
    EXPECT_EQ(shell->favorites_made, 1);
    EXPECT_EQ(box_texts(), std::vector<std::u16string>{strings::kAddPageRefused});
}

TEST_F(RostelXFrameTest, TheHyperlinkCommandsGoToTheItemsLinkAndTakeTheViewsPage)
{
    // The pane's toolbar sends its commands to the pane.
    const auto send_pane = [this](UINT id) {
        SendMessage(main_->m_wndProperties.hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0);
    };
    // No link: a beep, nothing shown.
    ASSERT_TRUE(main_->m_wndProperties.m_wndPropList.EditItem(property(kPropUrl), u""));
    // Taken after the edit, so the comparison below sees nothing but the command's own effect.
    const std::size_t before = g_navigated.size();
    send_pane(ID_PROP_GO_LINK);
    EXPECT_EQ(ui_->beeps.size(), 1u);
    EXPECT_EQ(g_navigated.size(), before);

    ASSERT_TRUE(main_->m_wndProperties.m_wndPropList.EditItem(property(kPropUrl), u"https://www.quellar.example/item"));
    send_pane(ID_PROP_GO_LINK);
    EXPECT_EQ(g_navigated.back(), u"https://www.quellar.example/item");
    EXPECT_TRUE(ui_->opened_addresses.empty());

    // Taking the page: the view's current entry becomes the item's link as one undo step.
    app_->m_pages.ManualPage = u"rostel://version/";
    send(ID_HELP_MANUAL);
    send_pane(ID_PROP_TAKE_LINK);
    EXPECT_EQ(current(&IRostel::get_URL), u"rostel://version/");
    send(ID_EDIT_UNDO);
    EXPECT_EQ(current(&IRostel::get_URL), u"https://www.quellar.example/item");
    // Still the beep from the empty link: following a link, taking one and undoing it are silent.
    EXPECT_EQ(ui_->beeps.size(), 1u);
}

}  // namespace
