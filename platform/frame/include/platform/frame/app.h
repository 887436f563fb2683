#pragma once
// The application object: the profile under the program's registry key, the recent-file list,
// the command line, the main window, the wait cursor, idle updates and the framework's file
// commands. One exists per process.
#include <platform/frame/command.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;

namespace platform::frame {

class DataRecoveryHandler;
class DocTemplate;
class Document;
class FrameWindow;

// What the command line asks for. The framework knows a file path and "/Embedding" (also
// "-Embedding" and "/Automation"); every other argument is left in `rest` for the program.
struct CommandLineInfo {
    enum ShellCommand { FileNew, FileOpen, FileNothing, AppEmbedding, AppAutomation };
    ShellCommand m_nShellCommand = FileNew;
    std::u16string m_strFileName;
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
    std::vector<std::u16string> rest;
};

// The restart-manager aspects the program asks for (kept for the data-recovery handler).
inline constexpr DWORD RESTART_MANAGER_SUPPORT_RESTART = 0x01;
inline constexpr DWORD RESTART_MANAGER_SUPPORT_RECOVERY = 0x02;
inline constexpr DWORD RESTART_MANAGER_AUTOSAVE_AT_RESTART = 0x04;
inline constexpr DWORD RESTART_MANAGER_AUTOSAVE_AT_INTERVAL = 0x08;
inline constexpr DWORD RESTART_MANAGER_REOPEN_PREVIOUS_FILES = 0x10;
inline constexpr DWORD RESTART_MANAGER_RESTORE_AUTOSAVED_FILES = 0x20;
inline constexpr DWORD RESTART_MANAGER_SUPPORT_ALL_ASPECTS = 0x3F;

class Application : public CommandTarget {
public:
    // The title names the program (window captions, message boxes, the profile key).
    explicit Application(std::u16string title);
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one application object (null before it is made and after it went).
    static Application* current();

    // Start and end of the program; the program overrides both and calls the base.
    virtual BOOL InitInstance();
    virtual int ExitInstance();

    const std::u16string& title() const { return title_; }
    // Whether captions and tabs mark a document with unsaved changes with a leading "*".
    bool m_bShowModifiedMark = false;

    // ---- profile ----
    // The profile root becomes HKEY_CURRENT_USER\Software\<company>\<title>.
    void SetRegistryKey(std::u16string_view company);
    // Software\<company>\<title>; empty before SetRegistryKey.
    const std::u16string& profile_key() const { return profile_key_; }
    UINT GetProfileInt(std::u16string_view section, std::u16string_view entry, int default_value) const;
    std::u16string GetProfileString(std::u16string_view section, std::u16string_view entry,
                                    std::u16string_view default_value = {}) const;
    BOOL GetProfileBinary(std::u16string_view section, std::u16string_view entry, std::vector<BYTE>& data) const;
    BOOL WriteProfileInt(std::u16string_view section, std::u16string_view entry, int value);
    BOOL WriteProfileString(std::u16string_view section, std::u16string_view entry, std::u16string_view value);
    BOOL WriteProfileBinary(std::u16string_view section, std::u16string_view entry, const BYTE* data, UINT size);

    // ---- recent files ----
    // Reads the recent-file list (up to max_mru entries, 10 by default) from the profile.
    void LoadStdProfileSettings(UINT max_mru = 10);
    // Puts the path first, dropping an equal entry and anything beyond the list's size, and
    // writes the list to the profile at once.
    virtual void AddToRecentFileList(std::u16string_view path);
    void RemoveFromRecentFileList(std::size_t index);
    const std::vector<std::u16string>& recent_files() const { return recent_; }

    // ---- command line ----
    static CommandLineInfo ParseCommandLine(const std::vector<std::u16string>& args);
    // New document, open file, or nothing (embedded, automation); FALSE when that failed. Before
    // the new document or the file, the backups of a run that did not end normally are offered
    // (one question each, in this process); a document restored stands for the new document,
    // and for the file when it is that file's, and keeps the program running when the file does
    // not open.
    virtual BOOL ProcessShellCommand(const CommandLineInfo& info);

    // ---- documents and windows ----
    void AddDocTemplate(std::unique_ptr<DocTemplate> doc_template);
    DocTemplate* first_template() const;
    // Opens a file through the first template (as the open command and dropped files do).
    virtual Document* OpenDocumentFile(std::u16string_view path, BOOL add_to_mru = TRUE);
    // Asks every open document to save its changes; FALSE when the user cancelled.
    BOOL SaveAllModified();
    std::vector<Document*> documents() const;
    // The open document that holds the file (by its path), or null.
    Document* document_of_file(std::u16string_view path) const;

    FrameWindow* m_pMainWnd = nullptr;

    // ---- wait cursor (nested) ----
    void BeginWaitCursor();
    void EndWaitCursor();
    int wait_cursor_depth() const { return wait_depth_; }

    // ---- idle ----
    // Updates the main window's bars and menus through the update handlers; answers whether more
    // idle work is wanted. Runs by itself when the event loop falls idle after input or a command.
    virtual BOOL OnIdle(LONG count);
    // Asks for an idle update at the next idle moment.
    void request_idle();
    // Tells the user once when another process took the settings store locked while the program
    // ran (the rest of the run keeps the settings in memory); asked at idle moments and at the end.
    void tell_settings_store_taken();

    // ---- data recovery ----
    DWORD m_dwRestartManagerSupportFlags = 0;
    int m_nAutosaveInterval = 300000;
    // The program's handler (created on the first call when recovery is asked for); may be null.
    virtual DataRecoveryHandler* GetDataRecoveryHandler();
    // The handler when one was made (never makes one).
    DataRecoveryHandler* recovery_handler() const { return recovery_.get(); }

    // ---- window layout ----
    // The frame's placement and pane layout under the section of the profile. With the reset
    // switch set, loading keeps the frame's own default layout (the placement still applies).
    virtual BOOL SaveState(std::u16string_view section, FrameWindow* frame);
    virtual BOOL LoadState(std::u16string_view section, FrameWindow* frame);
    bool m_bResetLayout = false;
    // The section the main frame loads its layout from when it is made and saves it to when it
    // closes.
    virtual std::u16string layout_section() const { return u"Layout"; }
    static constexpr int kLayoutVersion = 1;

    // ---- context menus ----
    // The program's shared context menus, registered by name before the main frame loads its
    // layout (PreLoadState); a pane shows one by name. A menu is built each time it is shown.
    virtual void PreLoadState() {}
    void AddContextMenu(std::u16string name, std::function<HMENU()> build);
    bool HasContextMenu(std::u16string_view name) const;
    // Shows the named menu at the screen point; the chosen command goes to the owner as
    // WM_COMMAND (or is answered, with TPM_RETURNCMD in flags). Answers 0 for an unknown name.
    UINT ShowContextMenu(std::u16string_view name, int x, int y, HWND owner, UINT flags = 0) const;

    // ---- tooltips ----
    // How every tooltip of the program looks: the label's weight, the rounded (balloon) or square
    // frame and the widest a description runs before it wraps (pixels, 0: no limit).
    struct ToolTipLook {
        bool bold_label = false;
        bool rounded = false;
        int max_description_width = 0;
    };
    void InitTooltips(const ToolTipLook& look);
    const ToolTipLook& tooltip_look() const { return tooltip_look_; }

    // ---- framework commands ----
    virtual void OnFileNew();
    virtual void OnFileOpen();
    virtual BOOL OnOpenRecentFile(UINT id);
    virtual void OnAppExit();

protected:
    std::unique_ptr<DataRecoveryHandler> recovery_;
    bool recovery_asked_ = false;

private:
    std::u16string title_;
    std::u16string profile_key_;
    std::vector<std::u16string> recent_;
    std::size_t max_recent_ = 10;
    std::vector<std::unique_ptr<DocTemplate>> templates_;
    int wait_depth_ = 0;
    bool idle_pending_ = false;
    bool settings_store_seen_ = false;  // InitInstance has asked how the store stands
    bool settings_store_taken_told_ = false;
    std::unique_ptr<QObject> idle_hook_;
    std::map<std::u16string, std::function<HMENU()>, std::less<>> context_menus_;
    ToolTipLook tooltip_look_;

    void write_recent_list();
};

// The wait cursor for the life of a scope.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace platform::frame
