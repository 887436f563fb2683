#pragma once
// The main frame: a QMainWindow behind an HWND. WM_COMMAND from its menu, accelerators, bars
// and child windows goes through the command routing (active view, its document, the frame,
// the application); menus run their update handlers as they open, bars at idle.
#include <platform/frame/command.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QMainWindow;
class QObject;
class QWidget;

namespace platform::frame {

class Document;
class DocTemplate;
class View;

// A bar or other element holder that takes enabling, checks and texts from update handlers.
class CommandUIClient {
public:
    virtual ~CommandUIClient() = default;
    // Runs the update handlers of its elements through the target's routing.
    virtual void update_command_ui(CommandTarget& target) = 0;
    // The frame it was added to is going: the client must not reach it any more (a bar may
    // outlive its frame, as a pane's own bar does).
    virtual void frame_gone() {}
};

class FrameWindow : public CommandTarget {
public:
    FrameWindow();
    ~FrameWindow() override;
    FrameWindow(const FrameWindow&) = delete;
    FrameWindow& operator=(const FrameWindow&) = delete;

    // Creates the window, runs OnCreate and makes the view from the template (when it has one)
    // for the document; FALSE when any step failed (the window is gone again then). A main
    // frame also takes the placement and pane layout of the last session.
    BOOL LoadFrame(DocTemplate* doc_template = nullptr, Document* doc = nullptr);
    // The program's creation step (bars, panes); -1 fails the creation.
    virtual int OnCreate();
    // The window is about to go: the program detaches what it attached.
    virtual void OnDestroy();
    // The frame's initial update: each of the frame's views of the document runs its
    // OnInitialUpdate, then the frame is shown.
    virtual void InitialUpdateFrame(Document* doc, BOOL make_visible);
    // Lays the frame out again (after bars were shown or hidden).
    virtual void RecalcLayout();
    // The window procedure; the program may override it and call the base.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // Close request: asks the documents to save, then destroys the window; the main window's
    // close ends the program. A window whose document is shown in another window too goes
    // without a question: the document stays open there.
    virtual void OnClose();
    BOOL DestroyWindow();

    HWND hwnd() const { return hwnd_; }
    QMainWindow* main_window() const { return window_; }
    // The area above the client: the menu bar, the command bar and the caption bar, in the
    // order they were added.
    QWidget* top_area();

    View* GetActiveView() const { return active_view_; }
    virtual void SetActiveView(View* view);
    Document* GetActiveDocument() const;
    // The view the frame made for its document (owned by the frame).
    View* view() const { return view_.get(); }

    // The active view (with its document), the frame, then the application.
    BOOL OnCmdMsg(UINT id, CommandCode code, CommandUI* ui) override;
    // Routes a WM_COMMAND; answers whether a handler took it.
    BOOL OnCommand(WPARAM wp, LPARAM lp);

    // ---- menus and accelerators ----
    // Shows the menu as the frame's menu bar (the frame owns it afterwards).
    void SetMenu(HMENU menu);
    HMENU GetMenu() const { return menu_; }
    // Runs the update handlers of a popup's items (as it opens) and applies them to the items.
    void update_menu(HMENU popup);
    // The frame's accelerators (owned by the frame afterwards).
    void LoadAccelTable(HACCEL table);
    HACCEL accelerators() const { return accel_; }
    // Turns a key message into a command by the frame's accelerators.
    BOOL PreTranslateMessage(MSG* msg);

    // ---- idle updates ----
    void add_command_ui_client(CommandUIClient* client);
    void remove_command_ui_client(CommandUIClient* client);
    // Runs the update handlers of every bar (and the title).
    virtual void OnIdleUpdateCmdUI();

    // ---- dropped files ----
    // With on, files dropped on the window are opened through the application.
    void DragAcceptFiles(BOOL on = TRUE);
    // Opens dropped files (the single-document program opens the first).
    virtual void OnDropFiles(const std::vector<std::u16string>& paths);

    // ---- docking ----
    // The sides panes may dock at (panes created later take them into account).
    void EnableDocking(DWORD sides);
    DWORD docking_sides() const { return docking_sides_; }
    // Floating panes that lie on no monitor go back to their dock.
    void DockOffscreenPanes();

    // The title shows "<document> - <program>".
    virtual void OnUpdateFrameTitle();
    // The number of this window among the windows of its document (1, 2, ...), 0 while the
    // document has this window only. Titles show it after the document's name as ":n".
    int m_nWindow = 0;
    // The document's title as this window shows it (DisplayName): with ":n" while the document
    // has more windows than one.
    std::u16string window_title(const Document& doc) const;

protected:
    // Makes the view's window as the frame's central widget; FALSE on failure.
    virtual BOOL OnCreateClient(DocTemplate* doc_template, Document* doc);
    // While one lives (on the thread that made it), window_title asks each document once whether
    // it is modified and reuses the answer: an idle pass shows the mark in the caption and in
    // every tab, and a large document's answer walks all its objects. Scopes nest; the outermost
    // one holds the answers. Nothing may edit a document while one lives.
    class ModifiedAskedOnce {
    public:
        ModifiedAskedOnce();
        ~ModifiedAskedOnce();
        ModifiedAskedOnce(const ModifiedAskedOnce&) = delete;
        ModifiedAskedOnce& operator=(const ModifiedAskedOnce&) = delete;

    private:
        std::vector<std::pair<const Document*, bool>> answers_;
        bool outermost_ = false;
    };

    // Whether the frame is a window of its own (a main frame) rather than one shown inside a
    // main frame: only a window of its own sizes itself, translates the keys pressed in it and
    // keeps its layout in the profile.
    virtual bool is_top_level() const { return true; }
    // Puts the new window where it belongs before the frame's creation steps run; FALSE fails
    // the creation. A window of its own takes its first size here.
    virtual BOOL PlaceWindow(QMainWindow* window);

private:
    class Widget;
    friend class Widget;
    QMainWindow* window_ = nullptr;
    // Set window_ to null when the toolkit deletes the window (after DestroyWindow, or with its
    // parent window), which may be before or after this frame goes.
    std::unique_ptr<QObject> window_watch_;
    HWND hwnd_ = nullptr;
    std::unique_ptr<View> view_;
    View* active_view_ = nullptr;
    HMENU menu_ = nullptr;
    QWidget* top_ = nullptr;
    HACCEL accel_ = nullptr;
    std::vector<CommandUIClient*> clients_;
    std::unique_ptr<QObject> key_hook_;
    bool destroying_ = false;
    DWORD docking_sides_ = 0xF;

    void build_menu_bar();
    // Closes the main frame once the event loops nested at or above `level` have ended.
    void close_after_loops(int level);
};

}  // namespace platform::frame
