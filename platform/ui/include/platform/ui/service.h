#pragma once
// The UI service: message boxes, beeps, popup menus and the active window go through one
// replaceable object, so that model code can ask the user a question in a desktop session, in a
// headless run (which never blocks) and in a test (which scripts the answers).
//
// The headless service is chosen automatically when the Qt platform is "offscreen" or
// "minimal" or when there is no QApplication; otherwise the desktop service is used.
#include <platform/ui/types.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui {

// A font as the font dialog edits it: the face, size and style, and the text colour.
struct FontChoice {
    LOGFONTW font{};
    COLORREF color = 0;
};

// A file dialog asked of the service. The filter is in the "text|pattern|text|pattern||" form
// (patterns separated by ";"); the default extension (without the dot) is added to a saved name
// that has none.
struct FileDialogRequest {
    enum class Kind { open, save, folder };
    Kind kind = Kind::open;
    HWND owner = nullptr;
    std::u16string title;
    std::u16string filter;
    std::u16string default_ext;
    std::u16string initial;  // the proposed file name, or the starting folder
    bool multiple = false;   // open: several files may be chosen
    // In and out, when set: the filter shown first (counted from 1; 0 is the first) and the one
    // the user chose.
    int* filter_index = nullptr;
};

// One entry of the Paste Special dialog: the format's name in the list, and the text telling
// what pasting in that format makes.
struct PasteChoice {
    std::u16string name;
    std::u16string result;
};

class UiService {
public:
    virtual ~UiService() = default;
    // Answers IDOK, IDCANCEL, IDYES, IDNO ... for the MB_ flags in `type`.
    virtual int message_box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) = 0;
    virtual void beep(UINT type) = 0;
    virtual HWND active_window() = 0;
    // Shows a popup menu at screen x, y and answers the chosen command id, 0 for none.
    virtual UINT track_popup_menu(HMENU menu, UINT flags, int x, int y, HWND owner) = 0;
    // Answers the chosen paths, none when the user cancelled. A service that cannot show a
    // dialog answers none.
    virtual std::vector<std::u16string> file_dialog(const FileDialogRequest& request);
    // Hands an address (a web page, a file: address) to the desktop's opener; answers whether
    // the desktop took it. A service without a desktop opens nothing.
    virtual bool open_address(std::u16string_view address);
    // The colour dialog, starting at `initial`: answers the chosen colour, none when the user
    // cancelled. A service that cannot show a dialog answers none.
    virtual std::optional<COLORREF> choose_color(HWND owner, COLORREF initial);
    // The font dialog, starting at `initial` (face, size, style and colour): answers the chosen
    // font, none when cancelled.
    virtual std::optional<FontChoice> choose_font(HWND owner, const FontChoice& initial);
    // The chooser of a class to insert as an embedded object: answers the index of the chosen
    // name, none when cancelled. A service that cannot show a dialog answers none.
    virtual std::optional<std::size_t> choose_insertable(HWND owner, std::u16string_view caption,
                                                         const std::vector<std::u16string>& names);
    // Brings the top-level window of `window` to the front, restored when minimised, and gives it
    // the focus: what a program does when another start hands the user over to it.
    virtual void bring_to_front(HWND window);
    // The Paste Special dialog over the formats offered: answers the index of the chosen one,
    // none when cancelled. A service that cannot show a dialog answers none.
    virtual std::optional<std::size_t> choose_paste_format(HWND owner, std::u16string_view caption,
                                                           const std::vector<PasteChoice>& choices);
};

// The button a message box of `type` answers when the user just presses Return.
int default_answer(UINT type);
// The buttons of a message box of `type`, in their order.
std::vector<int> buttons_of(UINT type);

// Shows QMessageBox with Japanese button texts.
class DesktopUiService : public UiService {
public:
    int message_box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) override;
    void beep(UINT type) override;
    HWND active_window() override;
    UINT track_popup_menu(HMENU menu, UINT flags, int x, int y, HWND owner) override;
    std::vector<std::u16string> file_dialog(const FileDialogRequest& request) override;
    bool open_address(std::u16string_view address) override;
    std::optional<COLORREF> choose_color(HWND owner, COLORREF initial) override;
    std::optional<FontChoice> choose_font(HWND owner, const FontChoice& initial) override;
    std::optional<std::size_t> choose_insertable(HWND owner, std::u16string_view caption,
                                                 const std::vector<std::u16string>& names) override;
    std::optional<std::size_t> choose_paste_format(HWND owner, std::u16string_view caption,
                                                   const std::vector<PasteChoice>& choices) override;
};

// Never blocks: answers the default button and logs the message to stderr.
class HeadlessUiService : public UiService {
public:
    int message_box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) override;
    void beep(UINT type) override;
    HWND active_window() override;
    UINT track_popup_menu(HMENU menu, UINT flags, int x, int y, HWND owner) override;
};

// For tests: answers scripted button presses (the default button once the script runs out)
// and records every message box, beep and popup menu.
class RecordingUiService : public UiService {
public:
    struct Box {
        std::u16string text;
        std::u16string caption;
        UINT type;
        HWND owner;
        int answer;
    };
    std::vector<Box> boxes;
    std::vector<UINT> beeps;
    std::deque<int> answers;                         // next message box answers
    std::deque<UINT> menu_choices;                   // next popup menu commands
    std::vector<std::vector<std::u16string>> menus;  // item texts of each popup shown
    HWND active = nullptr;
    std::vector<FileDialogRequest> file_dialogs;          // every file dialog asked for
    std::deque<std::vector<std::u16string>> file_answers;  // next file dialog answers (empty: cancel)
    std::deque<int> filter_answers;                        // next chosen filters (none: the shown one)
    std::vector<std::u16string> opened_addresses;          // every address handed to the desktop
    std::vector<COLORREF> color_dialogs;                   // the starting colour of every colour dialog
    std::deque<std::optional<COLORREF>> color_answers;     // next colour dialog answers (none: cancel)
    std::vector<FontChoice> font_dialogs;                  // the starting font of every font dialog
    std::deque<std::optional<FontChoice>> font_answers;    // next font dialog answers (none: cancel)
    // The names each chooser of insertable classes offered, and its next answers (none: cancel).
    std::vector<std::vector<std::u16string>> insertable_lists;
    std::deque<std::optional<std::size_t>> insertable_answers;
    // The entries each Paste Special dialog offered, and its next answers (none: cancel).
    std::vector<std::vector<PasteChoice>> paste_lists;
    std::deque<std::optional<std::size_t>> paste_answers;

    int message_box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type) override;
    void beep(UINT type) override;
    HWND active_window() override;
    UINT track_popup_menu(HMENU menu, UINT flags, int x, int y, HWND owner) override;
    std::vector<std::u16string> file_dialog(const FileDialogRequest& request) override;
    bool open_address(std::u16string_view address) override;
    std::optional<COLORREF> choose_color(HWND owner, COLORREF initial) override;
    std::optional<FontChoice> choose_font(HWND owner, const FontChoice& initial) override;
    std::optional<std::size_t> choose_insertable(HWND owner, std::u16string_view caption,
                                                 const std::vector<std::u16string>& names) override;
    std::optional<std::size_t> choose_paste_format(HWND owner, std::u16string_view caption,
                                                   const std::vector<PasteChoice>& choices) override;
};

// Runs a file dialog through the current service and completes saved names with the default
// extension. Answers the chosen paths, none when cancelled.
std::vector<std::u16string> run_file_dialog(const FileDialogRequest& request);
// The "text|pattern||" filter as (text, patterns) pairs.
std::vector<std::pair<std::u16string, std::u16string>> parse_file_filter(std::u16string_view filter);
// The filter's entries as a file dialog shows them, "text (pattern pattern)": the patterns of a
// pair replace whatever the text holds in parentheses at its end ("画像 (*.bmp;*.jpg)" shows
// "画像 (*.bmp *.jpg)"), since the dialog reads the patterns from there, split at spaces.
std::vector<std::u16string> file_dialog_filters(std::u16string_view filter);

// The folder a file dialog starts in when its request names no folder: the folder of the
// document the user works on (set by the frame as documents are opened, saved and activated),
// else the user's home folder, never the process's working folder. Empty `folder` forgets it.
void set_document_folder(std::u16string_view folder);
std::u16string document_folder();
// The name of the document the user works on (its title without a file extension), as the
// frame that shows it answers; for what is made of the document outside it, such as the name
// and title a PDF of it proposes. Empty without a source or a document.
void set_document_name_source(std::function<std::u16string()> source);
std::u16string document_name();
// The request's proposed name or starting folder with that folder put in front when it names
// none (an absolute path is kept as it is).
std::u16string file_dialog_start(const FileDialogRequest& request);

// The current service (created on first use as described above).
UiService& service();
// Replaces the service; null restores the automatic choice. Answers the previous one.
std::shared_ptr<UiService> set_service(std::shared_ptr<UiService> s);

// Installs a service for the lifetime of the scope (tests).
class ScopedUiService {
public:
    explicit ScopedUiService(std::shared_ptr<UiService> s) : old_(set_service(std::move(s))) {}
    ~ScopedUiService() { set_service(std::move(old_)); }
    ScopedUiService(const ScopedUiService&) = delete;
    ScopedUiService& operator=(const ScopedUiService&) = delete;

private:
    std::shared_ptr<UiService> old_;
};

// The caption AfxMessageBox uses (the program's title).
void set_application_title(std::u16string_view title);
std::u16string application_title();

}  // namespace platform::ui

int MessageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);
inline int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    return MessageBox(owner, text, caption, type);
}
// A message box owned by the active window with the application title as caption.
int AfxMessageBox(std::u16string_view text, UINT type = MB_OK, UINT help_id = 0);
BOOL MessageBeep(UINT type);
HWND GetActiveWindow();
