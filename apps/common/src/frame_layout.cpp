// The editors' shared frame pieces (see frame_layout.h).
#include "frame_layout.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace apps_common {

namespace {

RECT rect_of(const QWidget* w)
{
    // QRect::right() is left + width - 1, while a RECT's right edge is exclusive: left 10 and
    // width 100 give 110 here.
    const QRect r = w->geometry();
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

platform::frame::Look LookOfCommand(int command, int blue_command)
{
    using platform::frame::Look;
    // With blue_command 300, command 302 gives 2, silver; 299 gives -1 and falls to the standard
    // look.
    switch (command - blue_command) {
    case 0:
        return Look::blue;
    case 1:
        return Look::black;
    case 2:
        return Look::silver;
    case 3:
        return Look::aqua;
    default:
        return Look::standard;
    }
}

StatusBarLayout ComputeStatusBarLayout(int client_width, const RECT& pane, const RECT& progress, const RECT& zoom)
{
    const int progress_width = progress.right - progress.left;
    const int zoom_width = zoom.right - zoom.left;
    StatusBarLayout out{pane, progress};
    // Width 1000, left 0, progress 150 and zoom 200 give 645. A width of 300 gives -55, which
    // LayoutStatusBar clamps to an empty pane.
    out.pane.right = pane.left + client_width - progress_width - zoom_width - 5;
    out.progress.right = zoom.left - 10;
    out.progress.left = out.progress.right - progress_width;
    return out;
}

void LayoutStatusBar(platform::frame::StatusBar& status, UINT pane_id, UINT progress_id, UINT zoom_id)
{
    QStatusBar* bar = status.widget();
    QWidget* pane = status.element(pane_id);
    QWidget* progress = status.element(progress_id);
    QWidget* zoom = status.element(zoom_id);
    if (!bar || !pane || !progress || !zoom) return;
    // Runs a pending layout now, so the rectangles read below are current and that pass does not
    // later undo the placing.
    if (bar->layout()) bar->layout()->activate();
    const StatusBarLayout layout =
        ComputeStatusBarLayout(bar->contentsRect().width(), rect_of(pane), rect_of(progress), rect_of(zoom));
    auto place = [](QWidget* w, const RECT& r) {
        w->setGeometry(r.left, r.top, std::max<LONG>(r.right - r.left, 0), r.bottom - r.top);
    };
    place(pane, layout.pane);
    place(progress, layout.progress);
}

ResizeHook::ResizeHook(QWidget* window, std::function<void(int, int)> resized) : resized_(std::move(resized))
{
    window->installEventFilter(this);
}

bool ResizeHook::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        // The window may go before the queued call runs.
        QPointer<QWidget> w = static_cast<QWidget*>(watched);
        // The zero timer waits for the event loop, after the window has handled this resize. With
        // the hook as context, the call is dropped if the hook is destroyed first. The size is
        // read when the call runs, so it is the latest one.
        QTimer::singleShot(0, this, [this, w] {
            if (w) resized_(w->width(), w->height());
        });
    }
    // The event is only watched; the window still gets it.
    return false;
}

}  // namespace apps_common
