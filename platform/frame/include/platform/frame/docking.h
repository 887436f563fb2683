#pragma once
// Docking panes over QDockWidget. A pane has an id, a caption, an icon, an initial side and
// size, and may float, close and be tabbed with others. Its client is a plain window (hwnd())
// for the program's children; commands from them go to the pane, then along the frame's routing.
#include <platform/frame/frame_window.h>

#include <QDockWidget>
#include <QPointer>

#include <string>

class QIcon;

namespace platform::frame {

// Sides a pane may dock at (and a frame allows).
inline constexpr DWORD DOCK_LEFT = 0x1;
inline constexpr DWORD DOCK_TOP = 0x2;
inline constexpr DWORD DOCK_RIGHT = 0x4;
inline constexpr DWORD DOCK_BOTTOM = 0x8;
inline constexpr DWORD DOCK_ANY = 0xF;

class DockingPane : public CommandTarget {
public:
    DockingPane();
    ~DockingPane() override;
    DockingPane(const DockingPane&) = delete;
    DockingPane& operator=(const DockingPane&) = delete;

    // Creates the pane at its initial side with its initial size (0: the content's own),
    // shown or hidden, then runs OnCreate; FALSE when that failed.
    BOOL Create(FrameWindow* frame, std::u16string_view caption, UINT id, DWORD initial_side, SIZE size = {0, 0},
                bool visible = true, bool can_float = true, bool can_close = true);
    // The program's creation step (children of hwnd()); -1 fails the creation.
    virtual int OnCreate();
    // The client window's procedure; WM_COMMAND goes to the pane's routing.
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
    // The pane itself, then the frame's routing.
    BOOL OnCmdMsg(UINT id, CommandCode code, CommandUI* ui) override;

    UINT GetID() const { return id_; }
    HWND hwnd() const { return hwnd_; }
    QDockWidget* dock_widget() const { return dock_.data(); }
    FrameWindow* frame() const { return frame_; }
    std::u16string GetCaption() const;
    void SetIcon(const QIcon& icon);

    // The sides this pane may dock at (together with what its frame allows).
    void EnableDocking(DWORD sides);
    void DockToFrame(DWORD side);
    // Tabs this pane together with another one.
    void AttachToTabWnd(DockingPane* other);
    bool IsTabbed() const;
    void FloatPane(const RECT& rect);
    bool IsFloating() const;

    // Shows or hides; activating brings a tabbed pane's tab forward.
    void ShowPane(bool show, bool delay = false, bool activate = true);
    bool IsVisible() const;
    // Brings the pane forward: its tab activated when it is tabbed, the focus otherwise.
    void BringForward();

private:
    FrameWindow* frame_ = nullptr;
    QPointer<QDockWidget> dock_;
    HWND hwnd_ = nullptr;
    UINT id_ = 0;
    DWORD sides_ = DOCK_ANY;
};

// The tabs of the frame's tabbed panes show each pane's icon before its caption, kept in step
// while panes are tabbed, moved and given icons. Off until a frame asks for it.
void ShowPaneIconsOnTabs(FrameWindow* frame);

}  // namespace platform::frame
