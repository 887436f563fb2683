/*
 * Wraps Qt dock widgets as panes, each with a window of its own as the content, and saves and
 * restores their arrangement in the profile. A pane tries commands itself first and hands the rest
 * to its frame. A separate event filter copies pane icons to the main window's tabs after a
 * layout. Panes have to exist before LoadState runs, because Qt's restoreState finds dock widgets
 * by the object name that Create derives from the id.
 */
#include <platform/frame/app.h>
#include <platform/frame/docking.h>
#include <platform/frame/property_grid.h>
#include <platform/ui/window.h>

#include <QDockWidget>
#include <QGuiApplication>
#include <QIcon>
#include <QMainWindow>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTimer>

#include <algorithm>

#include "text.h"

namespace platform::frame {

namespace {

Qt::DockWidgetArea area_of(DWORD side)
{
    switch (side) {
    case DOCK_LEFT:
        return Qt::LeftDockWidgetArea;
    case DOCK_TOP:
        return Qt::TopDockWidgetArea;
    case DOCK_BOTTOM:
        return Qt::BottomDockWidgetArea;
    default:
        return Qt::RightDockWidgetArea;
    }
}

Qt::DockWidgetAreas areas_of(DWORD sides)
{
    Qt::DockWidgetAreas a;
    for (DWORD s : {DOCK_LEFT, DOCK_TOP, DOCK_RIGHT, DOCK_BOTTOM})
        if (sides & s) a |= area_of(s);
    return a;
}

}  // namespace

DockingPane::DockingPane() = default;

DockingPane::~DockingPane()
{
    if (IsWindow(hwnd_)) {
        // The handler installed by Create captures this, so it is detached before DestroyWindow,
        // whose messages would otherwise reach an object being torn down.
        hwnd_->set_proc({});
        ::DestroyWindow(hwnd_);
    }
    if (dock_) dock_->deleteLater();
}

BOOL DockingPane::Create(FrameWindow* frame, std::u16string_view caption, UINT id, DWORD initial_side, SIZE size,
                         bool visible, bool can_float, bool can_close)
{
    if (!frame || !frame->main_window()) return FALSE;
    frame_ = frame;
    id_ = id;
    QMainWindow* mw = frame->main_window();
    dock_ = new QDockWidget(detail::qstr(caption), mw);
    // SaveState and LoadState find the pane by this name, so ids must be unique within a frame and
    // the same from run to run.
    dock_->setObjectName(QStringLiteral("pane-%1").arg(id));
    QDockWidget::DockWidgetFeatures f = QDockWidget::DockWidgetMovable;
    if (can_float) f |= QDockWidget::DockWidgetFloatable;
    if (can_close) f |= QDockWidget::DockWidgetClosable;
    dock_->setFeatures(f);
    hwnd_ = platform::ui::create_window(
        frame->hwnd(), RECT{0, 0, size.cx > 0 ? size.cx : 200, size.cy > 0 ? size.cy : 200}, WS_CHILD | WS_VISIBLE,
        [this](HWND, UINT m, WPARAM w, LPARAM l) { return WindowProc(m, w, l); }, static_cast<int>(id));
    if (!hwnd_) return FALSE;
    dock_->setWidget(hwnd_->widget());
    EnableDocking(sides_);
    mw->addDockWidget(area_of(initial_side), dock_);
    if (size.cx > 0 || size.cy > 0) {
        // Only the extent away from the frame's edge is set: a 300 by 150 pane gets width 300 on
        // the left but height 150 at the bottom.
        const Qt::Orientation o =
            (initial_side == DOCK_TOP || initial_side == DOCK_BOTTOM) ? Qt::Vertical : Qt::Horizontal;
        mw->resizeDocks({dock_}, {o == Qt::Vertical ? size.cy : size.cx}, o);
    }
    dock_->setVisible(visible);
    if (OnCreate() == -1) return FALSE;
    return TRUE;
}

int DockingPane::OnCreate()
{
    return 0;
}

LRESULT DockingPane::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    // A high word of 0 is a menu and 1 an accelerator; larger values are control notifications and
    // go to DefWindowProc.
    if (msg == WM_COMMAND && HIWORD(wp) <= 1 && OnCmdMsg(LOWORD(wp), CommandCode::command, nullptr)) return 0;
    return DefWindowProc(hwnd_, msg, wp, lp);
}

BOOL DockingPane::OnCmdMsg(UINT id, CommandCode code, CommandUI* ui)
{
    if (dispatch_own(id, code, ui)) return TRUE;
    return frame_ && frame_->OnCmdMsg(id, code, ui);
}

std::u16string DockingPane::GetCaption() const
{
    return dock_ ? detail::u16(dock_->windowTitle()) : std::u16string();
}

void DockingPane::SetIcon(const QIcon& icon)
{
    if (dock_) dock_->setWindowIcon(icon);
}

// Keeps the request as given and applies only the part the frame allows: left and right asked,
// left and bottom allowed, gives left. Before Create there is no dock widget, so the request is
// just stored and Create applies it.
void DockingPane::EnableDocking(DWORD sides)
{
    sides_ = sides;
    if (dock_) dock_->setAllowedAreas(areas_of(sides & (frame_ ? frame_->docking_sides() : DOCK_ANY)));
}

void DockingPane::DockToFrame(DWORD side)
{
    if (!dock_) return;
    dock_->setFloating(false);
    frame_->main_window()->addDockWidget(area_of(side), dock_);
}

void DockingPane::AttachToTabWnd(DockingPane* other)
{
    if (dock_ && other && other->dock_) frame_->main_window()->tabifyDockWidget(other->dock_, dock_);
}

bool DockingPane::IsTabbed() const
{
    return dock_ && !frame_->main_window()->tabifiedDockWidgets(dock_).isEmpty();
}

void DockingPane::FloatPane(const RECT& r)
{
    if (!dock_) return;
    dock_->setFloating(true);
    dock_->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

bool DockingPane::IsFloating() const
{
    return dock_ && dock_->isFloating();
}

void DockingPane::ShowPane(bool show, bool, bool activate)
{
    if (!dock_) return;
    dock_->setVisible(show);
    if (show && activate) BringForward();
}

bool DockingPane::IsVisible() const
{
    // Asks whether the pane itself was hidden, so it counts as visible even while the main window
    // is not on screen yet.
    return dock_ && !dock_->isHidden();
}

void DockingPane::BringForward()
{
    if (!dock_) return;
    if (dock_->isHidden()) dock_->show();
    // raise() on a tabbed dock widget selects its tab.
    dock_->raise();
    // Only an untabbed pane is given the focus here; for a tabbed one this stops at selecting the
    // tab.
    if (!IsTabbed() && hwnd_) hwnd_->widget()->setFocus();
}

// ---- icons on the panes' tabs ----

namespace {

// The main window lays out its pane tabs itself and gives them text only: after each of its
// layouts the tabs get the icons of the panes they stand for (a tab's data is its pane's
// widget).
class PaneTabIcons : public QObject {
public:
    static constexpr const char* kName = "pane-tab-icons";

    explicit PaneTabIcons(QMainWindow* window) : QObject(window), window_(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
        schedule();
    }

    // Only watches, hence the constant false. The window's events signal a possible new tab
    // layout; WindowIconChange also comes from the panes on which apply() installed this filter.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if ((watched == window_ && (e->type() == QEvent::LayoutRequest || e->type() == QEvent::ChildAdded)) ||
            e->type() == QEvent::WindowIconChange)
            schedule();
        return false;
    }

private:
    // Merges a burst of events into one pass, run from the event loop after the current event is
    // done. pending_ is cleared before apply(), so an event caused by apply() can ask for another
    // pass.
    void schedule()
    {
        if (pending_) return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            apply();
        });
    }
    void apply()
    {
        if (!window_) return;
        // A pane given another icon later shows it too.
        const QList<QDockWidget*> panes = window_->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // Repeated on each pass to catch new panes; Qt does not install the same filter twice on
        // an object.
        for (QDockWidget* d : panes)
            d->installEventFilter(this);
        for (QTabBar* bar : window_->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
            for (int i = 0; i < bar->count(); ++i) {
                // The number is only compared with the addresses of live panes, not dereferenced,
                // so a tab that matches none of them is skipped.
                const auto id = bar->tabData(i).value<quintptr>();
                const auto it = std::find_if(panes.begin(), panes.end(),
                                             [id](QDockWidget* d) { return reinterpret_cast<quintptr>(d) == id; });
                if (it == panes.end()) continue;
                // A pane without an icon of its own has none on its tab (not the window's).
                const QIcon icon = (*it)->testAttribute(Qt::WA_SetWindowIcon) ? (*it)->windowIcon() : QIcon();
                // Setting an icon may trigger a new layout and so another pass; skipping unchanged
                // icons lets that end.
                if (bar->tabIcon(i).cacheKey() != icon.cacheKey()) bar->setTabIcon(i, icon);
            }
    }

    QPointer<QMainWindow> window_;
    bool pending_ = false;
};

}  // namespace

// May be called repeatedly: a later call finds the existing object by its name and does nothing.
// The window owns the object as its parent.
void ShowPaneIconsOnTabs(FrameWindow* frame)
{
    QMainWindow* window = frame ? frame->main_window() : nullptr;
    if (!window || window->findChild<QObject*>(QLatin1String(PaneTabIcons::kName), Qt::FindDirectChildrenOnly)) return;
    new PaneTabIcons(window);
}

// ---- the frame's layout in the profile ----

void FrameWindow::EnableDocking(DWORD sides)
{
    // Panes already created keep their allowed areas until their own EnableDocking is called
    // again.
    docking_sides_ = sides;
}

namespace {

bool on_some_screen(const QRect& r)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry().intersects(r)) return true;
    return false;
}

// The property grids of the frame's panes with the profile entries their name columns are kept
// under: the pane's name, numbered after the first when a pane holds several grids.
std::vector<std::pair<std::u16string, PropertyGrid*>> pane_grids(QMainWindow* window)
{
    std::vector<std::pair<std::u16string, PropertyGrid*>> grids;
    for (QDockWidget* d : window->findChildren<QDockWidget*>()) {
        if (d->objectName().isEmpty()) continue;
        int n = 0;
        for (PropertyGrid* grid : PropertyGrid::GridsIn(d)) {
            QString entry = QStringLiteral("NameColumn/") + d->objectName();
            // For pane-5 the entries are NameColumn/pane-5, then NameColumn/pane-5/2. The numbers
            // follow the order of GridsIn, so a width returns to its grid only if that order is
            // the same in the next run.
            if (n++ > 0) entry += QStringLiteral("/%1").arg(n);
            grids.emplace_back(detail::u16(entry), grid);
        }
    }
    return grids;
}

}  // namespace

void FrameWindow::DockOffscreenPanes()
{
    if (!window_) return;
    for (QDockWidget* d : window_->findChildren<QDockWidget*>())
        if (d->isFloating() && !d->isHidden() && !on_some_screen(d->frameGeometry())) d->setFloating(false);
}

BOOL Application::SaveState(std::u16string_view section, FrameWindow* frame)
{
    if (!frame || !frame->main_window()) return FALSE;
    const QByteArray geometry = frame->main_window()->saveGeometry();
    // restoreState refuses data saved under another version, so changing kLayoutVersion discards
    // old layouts.
    const QByteArray layout = frame->main_window()->saveState(kLayoutVersion);
    // Where the floating panes were: the window system may move a restored one onto a screen,
    // but one that was left on no monitor is to come back docked.
    QString floating;
    for (QDockWidget* d : frame->main_window()->findChildren<QDockWidget*>())
        if (d->isFloating() && !d->isHidden()) {
            const QRect r = d->frameGeometry();
            floating += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                            .arg(d->objectName())
                            .arg(r.x())
                            .arg(r.y())
                            .arg(r.width())
                            .arg(r.height());
        }
    // Written even when empty, so that positions from an earlier run do not linger.
    WriteProfileString(section, u"Floating", detail::u16(floating));
    // A name column the user widened or narrowed comes back so; 0 is one that fits the names.
    for (const auto& [entry, grid] : pane_grids(frame->main_window()))
        WriteProfileInt(section, entry, grid->GetUserLeftColumnWidth());
    // The result covers these two entries only; if the placement cannot be written, the layout is
    // not tried.
    return WriteProfileBinary(section, u"Placement", reinterpret_cast<const BYTE*>(geometry.constData()),
                              static_cast<UINT>(geometry.size())) &&
           WriteProfileBinary(section, u"Layout", reinterpret_cast<const BYTE*>(layout.constData()),
                              static_cast<UINT>(layout.size()));
}

BOOL Application::LoadState(std::u16string_view section, FrameWindow* frame)
{
    // The program's shared context menus exist before any pane is made visible again.
    PreLoadState();
    if (!frame || !frame->main_window()) return FALSE;
    std::vector<BYTE> bytes;
    // The placement comes back even with the reset switch, which holds back only the layout, the
    // floating positions and the column widths.
    if (GetProfileBinary(section, u"Placement", bytes))
        frame->main_window()->restoreGeometry(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    // With the reset switch the frame keeps the layout its program built.
    if (!m_bResetLayout && GetProfileBinary(section, u"Layout", bytes)) {
        frame->main_window()->restoreState(
            QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())),
            kLayoutVersion);
        for (const QString& line : detail::qstr(GetProfileString(section, u"Floating")).split(QLatin1Char('\n'))) {
            const QStringList f = line.split(QLatin1Char('\t'));
            if (f.size() != 5) continue;
            const QRect r(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
            // Judges by the saved place, not the present one: a pane saved at x 2500 is docked
            // when the only screen left spans 0 to 1920, even if the window system has moved it
            // into view.
            if (on_some_screen(r)) continue;
            if (auto* d = frame->main_window()->findChild<QDockWidget*>(f[0]); d && d->isFloating())
                d->setFloating(false);
        }
        // A width of 0 stands for a missing entry as well as for an automatic width, and in both
        // cases the grid keeps the width it has.
        for (const auto& [entry, grid] : pane_grids(frame->main_window()))
            if (const UINT width = GetProfileInt(section, entry, 0); width > 0 && width < 10000)
                grid->SetLeftColumnWidth(static_cast<int>(width));
    }
    // Runs last, whatever was restored, to catch visible floating panes whose present place is off
    // every screen.
    frame->DockOffscreenPanes();
    return TRUE;
}

}  // namespace platform::frame
