#pragma once
// What the editors' main frames share beyond platform/frame: the application look a look command
// names, the status bar's rule for its static pane and progress bar, and a hook that follows the
// frame window's resizes.
#include <platform/frame/looks.h>
#include <platform/frame/status_bar.h>
#include <platform/ui/types.h>

#include <QObject>

#include <functional>

class QWidget;

namespace apps_common {

// The profile entry (section, name) that keeps the chosen look command.
inline constexpr char16_t kLookSection[] = u"Workspace";
inline constexpr char16_t kLookEntry[] = u"ApplicationLook";

// The look a look command names: the four coloured looks sit on consecutive commands from
// `blue_command` (blue, black, silver, aqua); every other look command is the standard look.
platform::frame::Look LookOfCommand(int command, int blue_command);

// Where LayoutStatusBar puts the static pane and the progress bar (status bar client
// coordinates).
struct StatusBarLayout {
    RECT pane;
    RECT progress;
};
// The static pane keeps its left edge and gets the client width less the widths of the progress
// bar and of the zoom pane, less 5; the progress bar moves so that its right edge lies 10 pixels
// left of the zoom pane.
StatusBarLayout ComputeStatusBarLayout(int client_width, const RECT& pane, const RECT& progress, const RECT& zoom);

// Places the bar's static pane and progress bar by that rule (nothing while the bar or one of the
// three elements is missing).
void LayoutStatusBar(platform::frame::StatusBar& bar, UINT pane, UINT progress, UINT zoom);

// Calls back with the window's new size once its own layout has run after each resize.
class ResizeHook : public QObject {
public:
    ResizeHook(QWidget* window, std::function<void(int, int)> resized);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(int, int)> resized_;
};

}  // namespace apps_common
