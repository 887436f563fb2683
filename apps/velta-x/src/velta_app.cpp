// The schedule editor's application object (see velta_app.h).
#include "velta_app.h"

#include <platform/com/memory.h>
#include <platform/com/runtime.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/document.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/recovery.h>
#include <platform/frame/view.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/menu.h>
#include <platform/ui/service.h>
#include <platform/web/webview2.h>

#include <QMainWindow>

#include <penline/ids.h>
#include <penline/iveltadrawhelper.h>
#include <presetta/ids.h>
#include <presetta/iveltasystem.h>

#include "autosave.h"
#include "doc_template.h"
#include "globals.h"
#include "main_frame.h"
#include "open_instances.h"
#include "print_pages.h"
#include "program_start.h"
#include "velta_doc.h"
#include "velta_strings.h"
#include "velta_view.h"

namespace veltax {

namespace {

constexpr char16_t kSkyloom[] = u"Skyloom";
constexpr char16_t kSystem[] = u"System";
constexpr int kAutosaveIntervalMs = 600000;
// The largest line shape and line style value the profile may hold.
constexpr int kLastLineSetting = 20;

// A profile value inside [0, last], anything else counting as 0.
int within(int value, int last)
{
    return value >= 0 && value <= last ? value : 0;
}

}  // namespace

CVeltaXApp* theApp()
{
    return dynamic_cast<CVeltaXApp*>(platform::frame::Application::current());
}

CVeltaXApp::CVeltaXApp(std::vector<std::u16string> args)
    : Application(std::u16string(ResourceString(AFX_IDS_APP_TITLE))), args_(std::move(args))
{
    m_dwRestartManagerSupportFlags = platform::frame::RESTART_MANAGER_SUPPORT_ALL_ASPECTS;
    m_nInputModeCmd = ID_INPUT_SELECT;
    m_nLineShapeCmd = ID_LINE_SHAPE_FIRST;
    m_nLineStyleCmd = ID_LINE_STYLE_FIRST;
    m_nAppLook = ID_VIEW_APPLOOK_OFF_2007_BLUE;
    // The caption marks a project with unsaved changes ("*name - Velta-X").
    m_bShowModifiedMark = true;
    // The program's clipboard formats and its own messages exist before anything of it runs.
    RegisterClipboardFormats();
    RegisterProgramMessages();
    add_file_commands();
    add_library_commands();
}

CVeltaXApp::~CVeltaXApp() = default;

void CVeltaXApp::show_status(std::u16string_view text)
{
    splash_.SetStatusText(text);
}

void CVeltaXApp::hide_splash()
{
    splash_.Hide();
    m_hSplash = nullptr;
}

BOOL CVeltaXApp::InitInstance()
{
    // A project another running editor of the user holds is shown in that editor: this start
    // ends at once, before anything of it shows.
    if (const platform::frame::CommandLineInfo asked = ParseCommandLine(args_);
        asked.m_nShellCommand == platform::frame::CommandLineInfo::FileOpen && !asked.m_strFileName.empty() &&
        ShowEditorHolding(asked.m_strFileName))
        return TRUE;

    // The splash with the build number.
    m_strBuildNumber = ShowStartSplash(splash_, strings::kBuildLabel, u"", u"Velta-X", u"工程表エディタ");
    m_hSplash = splash_.hwnd();

    Application::InitInstance();
    g_csGlobal.Initialize();
    // The PDF rendering and the print preview draw through the print-form pane's control.
    InstallProjectPagesSource();

    // The new-project dialog is asked for anywhere on the raw command line.
    std::u16string raw;
    for (const auto& a : args_)
        raw += (raw.empty() ? u"" : u" ") + a;
    const bool new_dialog =
        raw.find(u"-NewDialog") != std::u16string::npos || raw.find(u"/NewDialog") != std::u16string::npos;

    if (!StartOleAndProfile(*this, strings::kCompany, ole_initialized_)) {
        hide_splash();
        AfxMessageBox(ResourceString(IDS_OLE_INIT_FAILED));
        return FALSE;
    }
    if (!g_cfCsv) g_cfCsv = static_cast<unsigned short>(RegisterClipboardFormat(ResourceString(IDS_CSV_FORMAT).data()));
    if (!LoadSettings()) {
        hide_splash();
        return FALSE;
    }

    show_status(strings::kStatusBrowser);
    std::u16string browser;
    if (FAILED(QueryBrowserVersion(browser)) || browser.empty()) {
        hide_splash();
        AfxMessageBox(strings::kBrowserInitFailed, MB_OK | MB_ICONERROR);
        return FALSE;
    }

    show_status(strings::kStatusBackup);
    if (platform::frame::DataRecoveryHandler* recovery = GetDataRecoveryHandler()) {
        recovery->SetAutosaveInterval(kAutosaveIntervalMs);
        BackUpOnEndRequest(recovery);
    }

    show_status(strings::kStatusMenus);
    // Tooltips: a plain label, square corners, descriptions wrapped at 200 pixels.
    InitTooltips({.bold_label = false, .rounded = false, .max_description_width = 200});
    auto doc_template = CreateDocTemplate();
    m_pDocTemplate = doc_template.get();
    AddDocTemplate(std::move(doc_template));

    show_status(strings::kStatusFirstScreen);
    const platform::frame::CommandLineInfo info = ParseCommandLine(args_);
    if (new_dialog) g_bStartup = 0;

    // Nothing can embed or automate the program here: such a start ends at once.
    if (info.m_bRunEmbedded || info.m_bRunAutomated) {
        hide_splash();
        return TRUE;
    }

    // The new-project dialog takes the splash's place: left up, the splash became the dialog's
    // owner and its closing, asked for while the frame was made, closed the dialog with it, so
    // that a new window (File > New with a project open) ended before it was shown.
    if (new_dialog) hide_splash();
    if (!ProcessShellCommand(info)) {
        hide_splash();
        return FALSE;
    }
    if (m_pMainWnd) {
        if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) frame->ShowAtStart();
        else m_pMainWnd->main_window()->showMaximized();
        UpdateWindow(m_pMainWnd->hwnd());
        m_pMainWnd->DragAcceptFiles();
        // Other editors of the user may ask for the project this one holds.
        // (The program object is looked up when asked: the listening outlives any one of them.)
        ListenForOpenRequests(
            []() -> std::u16string {
                CVeltaXApp* app = theApp();
                platform::frame::Document* doc =
                    app && app->m_pDocTemplate ? app->m_pDocTemplate->GetDocument() : nullptr;
                return HoldsProject(doc) ? doc->GetPathName() : std::u16string();
            },
            [] {
                CVeltaXApp* app = theApp();
                if (app && app->m_pMainWnd) platform::ui::service().bring_to_front(app->m_pMainWnd->hwnd());
            });
    }
    g_bStartup = 0;
    return TRUE;
}

int CVeltaXApp::ExitInstance()
{
    // The main window and its document are gone by now when the program ends normally; whatever
    // is left of them goes before the objects they may still use.
    if (m_pDocTemplate) m_pDocTemplate->close_all();
    // Each pointer is cleared before its object is released.
    platform::ComPtr<IUnknown> printer = std::move(thePrinterService);
    printer.reset();
    SaveSettings();
    platform::ComPtr<IVeltaSystem> system = std::move(theSystem);
    system.reset();
    platform::ComPtr<IVeltaDrawHelper> helper = std::move(theDrawHelper);
    helper.reset();
    EndOle(ole_initialized_);
    g_csGlobal.Delete();
    hide_splash();
    return Application::ExitInstance();
}

BOOL CVeltaXApp::LoadSettings()
{
    g_webAddresses.StartPage = GetProfileString(kSkyloom, u"StartPage", u"velta://start/");
    g_webAddresses.VersionPage = GetProfileString(kSkyloom, u"VersionPage", u"velta://version/");
    g_webAddresses.ManualPage =
        GetProfileString(kSkyloom, u"ManualPage", u"https://www.quellar.example/velta-x/manual/");
    g_webAddresses.TechSite = GetProfileString(kSkyloom, u"TechSite", u"https://www.quellar.example/velta-x/tech/");
    g_webAddresses.FAQSite = GetProfileString(kSkyloom, u"FAQSite", u"https://www.quellar.example/support/");
    g_webAddresses.JsonSpecPage =
        GetProfileString(kSkyloom, u"JsonSpecPage", u"https://www.quellar.example/velta-x/json-format/");
    // The company's and the maker's pages are the profile's: no outside address is built in.
    g_webAddresses.CompanySite = GetProfileString(kSkyloom, u"CompanySite", u"");
    g_webAddresses.MakerSite = GetProfileString(kSkyloom, u"MakerSite", u"");
    g_webAddresses.Video = GetProfileString(kSkyloom, u"Video", u"https://www.quellar.example/velta-x/videos/");
    g_strHolidayDirectory = GetProfileString(u"HolidayFile", u"Directory");

    auto read_int = [this](std::u16string_view entry, int default_value) {
        return static_cast<int>(GetProfileInt(kSystem, entry, default_value));
    };
    m_nInputModeCmd = static_cast<int>(ID_INPUT_SELECT) + within(read_int(u"InputMode", 0), 2);
    m_nLineShapeCmd = static_cast<int>(ID_LINE_SHAPE_FIRST) + within(read_int(u"LineShape", 0), kLastLineSetting);
    m_nLineStyleCmd = static_cast<int>(ID_LINE_STYLE_FIRST) + within(read_int(u"LineStyle", 0), kLastLineSetting);
    // New activities are named at once unless the user turned it off: the name box opens by
    // default (read as 0, the first run's exit wrote 0 and every later run lost the name box).
    m_bActivatePropertyPage = read_int(u"IsActivatePropertyPage", 1);
    m_bSP3Format = read_int(u"SP3Format", 0);
    m_bWorkDays = read_int(u"IsWorkDays", 0);
    m_nScreen = read_int(u"Screen", 1);

    // The component objects live as long as the program; a failed creation leaves a null
    // pointer (new documents then report the missing system).
    if (!theSystem) CreateComponent(CLSID_VeltaSystem, IID_IVeltaSystem, theSystem.put_void());
    if (theSystem && !theDrawHelper)
        CreateComponent(CLSID_VeltaDrawHelper, IID_IVeltaDrawHelper, theDrawHelper.put_void());
    if (theSystem && theDrawHelper) {
        const platform::Bstr key(strings::kProgramKey);
        theSystem->LoadDefault(key.get());
    }

    m_nFileVersion = read_int(u"FileVersion", 0);
    m_nLibVersion = read_int(u"LibVersion", 0);
    const std::u16string help_folder = GetProfileString(u"HelpFile", u"Directory");
    g_strHelpFile =
        help_folder.empty() ? std::u16string(strings::kHelpFileName) : help_folder + u"/" + strings::kHelpFileName;
    settings_loaded_ = true;
    return TRUE;
}

void CVeltaXApp::SaveSettings()
{
    // Nothing was read when start-up ended before the settings: nothing is written back.
    if (!settings_loaded_) return;
    if (theSystem) {
        const platform::Bstr key(strings::kProgramKey);
        theSystem->SaveDefault(key.get());
    }
    auto stored = [this](std::u16string_view entry, int default_value) {
        return static_cast<int>(GetProfileInt(kSystem, entry, default_value));
    };
    const int input_mode = m_nInputModeCmd - static_cast<int>(ID_INPUT_SELECT);
    if (input_mode != within(stored(u"InputMode", 0), 2)) WriteProfileInt(kSystem, u"InputMode", input_mode);
    // The stored shape and style count by the rule they are read with (0..20): a stored value
    // that a narrower rule took for 0 would keep a later choice of 0 from ever being written.
    const int line_shape = m_nLineShapeCmd - static_cast<int>(ID_LINE_SHAPE_FIRST);
    if (line_shape != within(stored(u"LineShape", 0), kLastLineSetting))
        WriteProfileInt(kSystem, u"LineShape", line_shape);
    const int line_style = m_nLineStyleCmd - static_cast<int>(ID_LINE_STYLE_FIRST);
    if (line_style != within(stored(u"LineStyle", 0), kLastLineSetting))
        WriteProfileInt(kSystem, u"LineStyle", line_style);
    WriteProfileInt(kSystem, u"IsActivatePropertyPage", m_bActivatePropertyPage);
    WriteProfileInt(kSystem, u"SP3Format", m_bSP3Format);
    WriteProfileInt(kSystem, u"IsWorkDays", m_bWorkDays);
    WriteProfileInt(kSystem, u"FileVersion", m_nFileVersion);
    WriteProfileInt(kSystem, u"LibVersion", m_nLibVersion);
    if (m_nScreen != stored(u"Screen", 1)) WriteProfileInt(kSystem, u"Screen", m_nScreen);
}

HRESULT CVeltaXApp::QueryBrowserVersion(std::u16string& version)
{
    // Whether the browser can run is known without loading it: the engine loads when a page is
    // first shown, which keeps its libraries out of every start that shows none.
    version = platform::web::InstalledWebEngineVersion();
    return version.empty() ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) : S_OK;
}

HRESULT CVeltaXApp::CreateComponent(REFCLSID clsid, REFIID iid, void** object)
{
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, object);
}

std::unique_ptr<platform::frame::SingleDocTemplate> CVeltaXApp::CreateDocTemplate()
{
    using namespace platform::frame;
    return std::make_unique<CVeltaXDocTemplate>(DocTemplateClasses{[] { return std::make_unique<CVeltaXDoc>(); },
                                                                   [] { return std::make_unique<CMainFrame>(); },
                                                                   [] { return std::make_unique<CVeltaXView>(); }});
}

}  // namespace veltax

namespace veltax {

BOOL CVeltaXApp::LoadState(std::u16string_view section, platform::frame::FrameWindow* frame)
{
    if (!MonitorLayoutNeedsReset(*this, CurrentMonitors())) return Application::LoadState(section, frame);
    const bool was_reset = m_bResetLayout;
    m_bResetLayout = true;
    const BOOL loaded = Application::LoadState(section, frame);
    m_bResetLayout = was_reset;
    return loaded;
}

void CVeltaXApp::PreLoadState()
{
    AddContextMenu(std::u16string(ResourceString(IDS_EDIT_MENU)), [] {
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, ID_EDIT_CUT, strings::kMenuCut);
        AppendMenu(menu, MF_STRING, ID_EDIT_COPY, strings::kMenuCopy);
        AppendMenu(menu, MF_STRING, ID_EDIT_PASTE, strings::kMenuPaste);
        return menu;
    });
    AddContextMenu(std::u16string(ResourceString(IDS_EXPLORER)), [] {
        HMENU menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, ID_EXPLORER_OPEN, strings::kMenuOpen);
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING, ID_EDIT_CUT, strings::kMenuCut);
        AppendMenu(menu, MF_STRING, ID_EDIT_COPY, strings::kMenuCopy);
        AppendMenu(menu, MF_STRING, ID_EDIT_CLEAR, strings::kMenuDelete);
        AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenu(menu, MF_STRING, ID_EXPLORER_PROPERTIES, strings::kMenuProperties);
        return menu;
    });
}

BOOL CVeltaXApp::SaveState(std::u16string_view section, platform::frame::FrameWindow* frame)
{
    StoreMonitorFingerprint(*this, CurrentMonitors());
    return Application::SaveState(section, frame);
}

}  // namespace veltax
