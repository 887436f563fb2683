// Start-up and shut-down of the editor: the profile values read and written back, the component
// objects, the start-up flag, the splash, the browser check and the embedded start.
#include <platform/frame/doc_template.h>
#include <platform/frame/document.h>
#include <platform/frame/view.h>

#include <penline/ids.h>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>

#include "app_test_support.h"
#include "main_frame.h"

using namespace veltax_test;
using veltax::g_bStartup;

TEST_F(VeltaAppTest, ProfileValuesAreReadWithTheirRanges)
{
    write_profile_int(u"System", u"InputMode", 5);
    write_profile_int(u"System", u"LineShape", 15);
    write_profile_int(u"System", u"LineStyle", 21);
    write_profile_int(u"System", u"IsWorkDays", 1);
    write_profile_int(u"System", u"LibVersion", 2);
    auto& app = make_app();
    {
        platform::RegKey key;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Skyloom", 0, nullptr, 0,
                                 KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
                  ERROR_SUCCESS);
        const std::u16string page = u"velta://start/other/";
        RegSetValueEx(key.get(), u"StartPage", 0, REG_SZ, reinterpret_cast<const BYTE*>(page.c_str()),
                      static_cast<DWORD>((page.size() + 1) * 2));
    }
    ASSERT_TRUE(app.InitInstance());

    EXPECT_EQ(app.m_nInputModeCmd, 33072);  // 5 is outside 0..2
    EXPECT_EQ(app.m_nLineShapeCmd, 32865);  // 15 is inside 0..20
    EXPECT_EQ(app.m_nLineStyleCmd, 32857);  // 21 is not
    EXPECT_EQ(app.m_bWorkDays, 1);
    EXPECT_EQ(app.m_nLibVersion, 2);
    EXPECT_EQ(app.m_nScreen, 1);
    EXPECT_EQ(veltax::g_webAddresses.StartPage, u"velta://start/other/");
    EXPECT_EQ(veltax::g_webAddresses.VersionPage, u"velta://version/");
    // No outside address is built in for the company's and the maker's pages.
    EXPECT_EQ(veltax::g_webAddresses.CompanySite, u"");
    EXPECT_EQ(veltax::g_webAddresses.MakerSite, u"");
    EXPECT_EQ(app.profile_key(), u"Software\\QUELLARCorp\\Velta-X");
}

// A planner's new activities are named at once from the first run on, and still on the next.
TEST_F(VeltaAppTest, TheNameBoxOfNewActivitiesIsOnByDefaultAndStaysOnAcrossRuns)
{
    auto& app = make_app();
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.m_bActivatePropertyPage, 1);
    finish();
    EXPECT_EQ(stored_profile_int(u"System", u"IsActivatePropertyPage"), 1);
    auto& next = make_app();
    ASSERT_TRUE(next.InitInstance());
    EXPECT_EQ(next.m_bActivatePropertyPage, 1);
}

TEST_F(VeltaAppTest, ShutDownWritesChangedValuesAndLeavesAnUnchangedScreenAlone)
{
    write_profile_int(u"System", u"InputMode", 5);
    write_profile_int(u"System", u"LineShape", 15);
    write_profile_int(u"System", u"LineStyle", 3);
    auto& app = make_app();
    ASSERT_TRUE(app.InitInstance());
    app.m_bActivatePropertyPage = 1;
    finish();

    EXPECT_EQ(stored_profile_int(u"System", u"InputMode"), 5);   // 0 both ways: not written
    EXPECT_EQ(stored_profile_int(u"System", u"LineShape"), 15);  // written back as it was read
    EXPECT_EQ(stored_profile_int(u"System", u"LineStyle"), 3);
    EXPECT_EQ(stored_profile_int(u"System", u"Screen"), -1);  // unchanged: never written
    EXPECT_EQ(stored_profile_int(u"System", u"IsActivatePropertyPage"), 1);
    EXPECT_EQ(stored_profile_int(u"System", u"FileVersion"), 0);  // always written
    EXPECT_EQ(stored_profile_int(u"System", u"SP3Format"), 0);

    // The next run changes what the user chose; only then do InputMode and Screen change.
    auto& next = make_app();
    ASSERT_TRUE(next.InitInstance());
    EXPECT_EQ(next.m_bActivatePropertyPage, 1);
    next.m_nInputModeCmd = 33074;
    next.m_nLineShapeCmd = 32850;
    next.m_nScreen = 0;
    finish();
    EXPECT_EQ(stored_profile_int(u"System", u"InputMode"), 2);
    EXPECT_EQ(stored_profile_int(u"System", u"LineShape"), 0);
    EXPECT_EQ(stored_profile_int(u"System", u"Screen"), 0);
}

TEST_F(VeltaAppTest, TheComponentObjectsLiveForTheRunAndKeepTheDefaults)
{
    auto& app = make_app();
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(app.created.size(), 2u);
    EXPECT_EQ(app.created[0], CLSID_VeltaSystem);
    EXPECT_EQ(app.created[1], CLSID_VeltaDrawHelper);
    ASSERT_TRUE(veltax::theSystem);
    ASSERT_TRUE(veltax::theDrawHelper);
    // A default changed during the run is saved at the end and loaded by the next run.
    ASSERT_EQ(veltax::theSystem->put_BlankLines(23), S_OK);
    finish();
    EXPECT_FALSE(veltax::theSystem);
    EXPECT_FALSE(veltax::theDrawHelper);

    auto& next = make_app();
    ASSERT_TRUE(next.InitInstance());
    SHORT lines = 0;
    ASSERT_TRUE(veltax::theSystem);
    ASSERT_EQ(veltax::theSystem->get_BlankLines(&lines), S_OK);
    EXPECT_EQ(lines, 23);
    veltax::theSystem->put_BlankLines(10);
}

TEST_F(VeltaAppTest, AFailingBrowserCheckEndsStartUpWithItsMessage)
{
    for (HRESULT answer : {E_FAIL, S_OK}) {
        auto& app = make_app();
        app.browser_answer = answer;
        app.browser_version = answer == S_OK ? u"" : u"1.0";  // no version counts as a failure too
        ui_->boxes.clear();
        EXPECT_FALSE(app.InitInstance());
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, veltax::strings::kBrowserInitFailed);
        EXPECT_TRUE(ui_->boxes[0].type & MB_ICONERROR);
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        // The splash went before the message.
        EXPECT_EQ(app.m_hSplash, nullptr);
        EXPECT_EQ(app.splash().hwnd(), nullptr);
        EXPECT_EQ(app.splash().status_history().size(), 1u);
    }
}

TEST_F(VeltaAppTest, TheSplashShowsTheBuildAndTheStatusTextsInOrder)
{
    auto& app = make_app();
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.splash().status_history(),
              (std::vector<std::u16string>{veltax::strings::kStatusBrowser, veltax::strings::kStatusBackup,
                                           veltax::strings::kStatusMenus, veltax::strings::kStatusFirstScreen}));
    EXPECT_FALSE(app.m_strBuildNumber.empty());
    EXPECT_EQ(app.splash().build_text(), u"ビルド番号：" + app.m_strBuildNumber);
    EXPECT_NE(app.m_pMainWnd, nullptr);
    EXPECT_EQ(g_bStartup, 0);
    // The main frame's web companion pane posted the splash its close message: the splash stays
    // until the message arrives, then goes.
    ASSERT_NE(app.splash().hwnd(), nullptr);
    EXPECT_TRUE(IsWindow(app.splash().hwnd()));
    platform::ui::pump_messages();
    EXPECT_EQ(app.splash().hwnd(), nullptr);
}

namespace {

// A document that notes the start-up flag as the first document is made.
int g_startup_seen_by_new_document = -1;
class StartupNotingDoc : public platform::frame::Document {
public:
    BOOL OnNewDocument() override
    {
        g_startup_seen_by_new_document = g_bStartup;
        return Document::OnNewDocument();
    }
};

class StartupNotingApp : public TestVeltaXApp {
public:
    using TestVeltaXApp::TestVeltaXApp;

protected:
    std::unique_ptr<platform::frame::SingleDocTemplate> CreateDocTemplate() override
    {
        using namespace platform::frame;
        return std::make_unique<SingleDocTemplate>(
            u"Velta-X\nプロジェクト", DocTemplateClasses{[] { return std::make_unique<StartupNotingDoc>(); },
                                                         [] { return std::make_unique<veltax::CMainFrame>(); },
                                                         [] { return std::make_unique<View>(); }});
    }
};

}  // namespace

TEST_F(VeltaAppTest, TheNewDialogSwitchClearsTheStartUpFlagBeforeTheFirstDocument)
{
    struct Case {
        std::vector<std::u16string> args;
        int seen;
    } cases[] = {
        {{}, 1}, {{u"/NewDialog"}, 0}, {{u"-NewDialog"}, 0}, {{u"/newdialog"}, 1},  // the switch is matched exactly
    };
    for (const auto& c : cases) {
        g_bStartup = 1;
        g_startup_seen_by_new_document = -1;
        finish();
        app_ = std::make_unique<StartupNotingApp>(c.args);
        ASSERT_TRUE(app_->InitInstance());
        EXPECT_EQ(g_startup_seen_by_new_document, c.seen) << (c.args.empty() ? "none" : "switch");
        EXPECT_EQ(g_bStartup, 0);
    }
}

TEST_F(VeltaAppTest, AnEmbeddedOrAutomatedStartShowsNoWindowAndEnds)
{
    for (const char16_t* arg : {u"/Embedding", u"/Automation"}) {
        auto& app = make_app({arg});
        EXPECT_TRUE(app.InitInstance());
        EXPECT_EQ(app.m_pMainWnd, nullptr);
        EXPECT_EQ(app.splash().hwnd(), nullptr);
        EXPECT_EQ(g_bStartup, 1);
    }
}

TEST(VeltaBuildNumber, IsTheFourthPartOfTheFileVersion)
{
    struct Case {
        const char16_t* version;
        const char16_t* build;
    } cases[] = {
        {u"1.0.0.1234", u"1234"}, {u"1.0.0.0", u"0"}, {u"1.0.0", u""},
        {u"1.0.0.12x", u""},      {u"", u""},         {u"1.0.0.70000", u""},  // more than the 16-bit part holds
    };
    for (const auto& c : cases)
        EXPECT_EQ(veltax::BuildNumberOf(c.version), c.build);
}

TEST(VeltaGlobalSection, RefusesAnOperationInsideAnotherAndOutsideTheRun)
{
    veltax::GlobalSection section;
    EXPECT_FALSE(section.TryEnter());  // not initialised yet
    section.Initialize();
    ASSERT_TRUE(section.TryEnter());
    EXPECT_TRUE(section.IsBusy());
    EXPECT_FALSE(section.TryEnter());  // re-entered through message pumping
    section.Leave();
    EXPECT_FALSE(section.IsBusy());
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
    section.Delete();
    EXPECT_FALSE(section.TryEnter());

    // The program's own section guards whole operations the same way.
    veltax::g_csGlobal.Initialize();
    {
        veltax::GlobalOperation outer;
        ASSERT_TRUE(outer.entered());
        veltax::GlobalOperation inner;
        EXPECT_FALSE(inner.entered());
    }
    veltax::GlobalOperation after;
    EXPECT_TRUE(after.entered());
}
