#pragma once
// The schedule editor's application object: the splash, the start-up and shut-down sequence,
// the profile values of the program and the process-wide component objects.
#include <platform/com/unknown.h>
#include <platform/frame/app.h>

#include <memory>
#include <string>
#include <vector>

#include "about_dlg.h"
#include "monitor_check.h"
#include "splash.h"

namespace platform::frame {
class SingleDocTemplate;
}

namespace veltax {

class CVeltaXApp : public platform::frame::Application {
public:
    // args: the command line after the program's name.
    explicit CVeltaXApp(std::vector<std::u16string> args = {});
    ~CVeltaXApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Reads the profile values and creates the component objects; always TRUE.
    BOOL LoadSettings();
    // Hands the defaults back to the system object and writes the profile values.
    void SaveSettings();

    // ---- members of the profile and the start-up ----
    platform::frame::SingleDocTemplate* m_pDocTemplate = nullptr;
    HWND m_hSplash = nullptr;
    std::u16string m_strBuildNumber;
    int m_nInputModeCmd = 0;
    int m_nLineShapeCmd = 0;
    int m_nLineStyleCmd = 0;
    int m_bActivatePropertyPage = 1;
    int m_nScreen = 1;
    int m_bSP3Format = 0;
    int m_bWorkDays = 0;
    int m_nFileVersion = 0;
    int m_nLibVersion = 0;
    int m_nAppLook = 0;

    const std::vector<std::u16string>& arguments() const { return args_; }

    // ---- the new and open commands (doc_template_commands.cpp) ----
    // New project: another process when the open document holds a project, else a new project
    // here when the program has its system object.
    void OnFileNewProject();
    // New frame: another process with the new-project dialog when a project is loaded.
    void OnFileNewFrame();
    // The open commands: the navigation bar's folder page comes up listing files of the kind
    // (0 ".veltax", 1 ".velta", 2 ".prx", 3 ".json"; other kinds do nothing).
    void OpenByKind(int kind);
    // The splash of this start (its window may be gone already).
    const CSplash& splash() const { return splash_; }
    // The program's data-recovery handler (autosave.cpp): made on the first call only.
    platform::frame::DataRecoveryHandler* GetDataRecoveryHandler() override;

    // The window layout follows the monitor arrangement: a layout saved on another arrangement
    // is loaded in its reset form, and saving stores the current arrangement with it.
    BOOL LoadState(std::u16string_view section, platform::frame::FrameWindow* frame) override;
    // Registers the shared context menus "編集" and "エクスプローラー".
    void PreLoadState() override;
    BOOL SaveState(std::u16string_view section, platform::frame::FrameWindow* frame) override;
    // The monitors the layout is checked against.
    virtual MonitorList CurrentMonitors() const { return EnumerateMonitors(); }

    // ---- the library, printer set-up and about commands (library_app.cpp) ----
    // The print-form (form set) or item library folder: the system object's, else the process's
    // current directory.
    std::u16string GetLibraryFolder(BOOL form);
    // Makes the folder the library folder and saves the defaults; FALSE (with a message) when it
    // is the current one or cannot be stored.
    BOOL SetLibraryFolder(BOOL form, const std::u16string& folder);
    // The navigation bar's library page shows print forms (items): written to the profile
    // value LibVersion when the page changes its kind.
    void ShowFormLibrary();
    void ShowItemLibrary();
    void OnFormLibrary();
    void OnItemLibrary();
    void OnFormLibraryFolder();
    void OnItemLibraryFolder();
    // Writes the open project's print form (item master) into its library as a file.
    void OnRegisterForm();
    void OnRegisterItems();
    HRESULT WriteFormLibraryFile(IUnknown* form, const std::u16string& path);
    HRESULT WriteItemLibraryFile(IUnknown* items, const std::u16string& path);
    // The print settings pane in the main frame; else the printer service's set-up dialog.
    void OnPrinterSetup();
    void OnAppAbout();

protected:
    // Asks the platform's browser for its version; a failure (or no version) ends start-up.
    virtual HRESULT QueryBrowserVersion(std::u16string& version);
    // Creates an in-process component object (the system object, the draw helper).
    virtual HRESULT CreateComponent(REFCLSID clsid, REFIID iid, void** object);
    // The one document template (document, main frame, view).
    virtual std::unique_ptr<platform::frame::SingleDocTemplate> CreateDocTemplate();

private:
    std::vector<std::u16string> args_;
    CSplash splash_;
    bool ole_initialized_ = false;
    bool settings_loaded_ = false;

    void show_status(std::u16string_view text);
    void add_file_commands();
    void add_library_commands();
    void hide_splash();
};

// The application object of this process (null when none exists or it is another program's).
CVeltaXApp* theApp();

}  // namespace veltax
