#include <platform/ui/qt.h>
#include <platform/ui/capture.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "internal.h"
#include "qt_text.h"

namespace platform::ui {

// ---------------------------------------------------------------------------------------------
// Registry of live windows

namespace {

struct Registry {
    std::unordered_map<const QWidget*, Window*> by_widget;
    std::unordered_set<const Window*> live;
};
Registry& registry()
{
    static Registry r;
    return r;
}

struct Queue {
    std::deque<MSG> msgs;
    int loop_depth = 0;
    bool quit = false;
    int quit_code = 0;
    QEventLoop* waiting = nullptr;  // the innermost message loop waiting for a message
};
Queue& queue()
{
    static Queue q;
    return q;
}

struct TimerKey {
    const Window* hwnd;
    UINT_PTR id;
    friend bool operator<(const TimerKey& a, const TimerKey& b)
    {
        return a.hwnd != b.hwnd ? std::less<const Window*>()(a.hwnd, b.hwnd) : a.id < b.id;
    }
};
std::map<TimerKey, std::unique_ptr<QTimer>>& timers()
{
    static std::map<TimerKey, std::unique_ptr<QTimer>> t;
    return t;
}

HWND g_capture = nullptr;
HWND g_last_mouse = nullptr;

DWORD tick()
{
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

class WindowAnchor : public QObject {
public:
    WindowAnchor(QWidget* widget, std::unique_ptr<Window> window) : QObject(widget), window_(std::move(window))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_->widget()) return false;
        if (!registry().live.contains(window_.get())) return false;
        if (event->type() == QEvent::PaletteChange) {
            // A new look: what the window keeps painted goes, its ground is filled anew and it
            // paints itself again.
            detail::paint_forget(window_.get());
            window_->widget()->update();
        }
        if (window_->on_event(event)) return true;
        if (window_->translate_input_) return window_->translate(event);
        return false;
    }

private:
    std::unique_ptr<Window> window_;
};

void detail::adopt_window(QWidget* widget, std::unique_ptr<Window> window)
{
    new WindowAnchor(widget, std::move(window));  // owned by the widget
}

Window::Window(QWidget* widget, int id, DWORD style, DWORD ex_style)
    : widget_(widget), id_(id), style_(style), ex_style_(ex_style)
{
    registry().by_widget[widget] = this;
    registry().live.insert(this);
    if (id != 0) widget->setObjectName(QString::number(id));
}

Window::~Window()
{
    auto& reg = registry();
    reg.live.erase(this);
    if (auto it = reg.by_widget.find(widget_); it != reg.by_widget.end() && it->second == this) reg.by_widget.erase(it);
    auto& t = timers();
    for (auto it = t.begin(); it != t.end();) {
        if (it->first.hwnd == this)
            it = t.erase(it);
        else
            ++it;
    }
    if (g_capture == this) g_capture = nullptr;
    if (g_last_mouse == this) g_last_mouse = nullptr;
    detail::ime_forget(this);
    detail::paint_forget(this);
}

void Window::set_id(int id)
{
    id_ = id;
    widget_->setObjectName(id != 0 ? QString::number(id) : QString());
}

HWND Window::parent() const
{
    for (QWidget* p = widget_->parentWidget(); p; p = p->parentWidget())
        if (HWND h = window_from_widget(p)) return h;
    return nullptr;
}

LRESULT Window::dispatch(UINT msg, WPARAM wp, LPARAM lp)
{
    if (proc_) {
        // The procedure may replace itself while it runs; keep this copy alive.
        WindowProc proc = proc_;
        return proc(this, msg, wp, lp);
    }
    return default_proc(msg, wp, lp);
}

WindowProc Window::set_proc(WindowProc proc)
{
    std::swap(proc_, proc);
    return proc;
}

LRESULT Window::default_proc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_SETTEXT:
        widget_->setWindowTitle(qstr(reinterpret_cast<LPCWSTR>(lp)));
        return TRUE;
    case WM_GETTEXT:
        return copy_text(u16(widget_->windowTitle()), reinterpret_cast<LPWSTR>(lp), static_cast<int>(wp));
    case WM_GETTEXTLENGTH:
        return widget_->windowTitle().size();
    case WM_CLOSE:
        DestroyWindow(this);
        return 0;
    case WM_PAINT: {
        // Validates the update region; WM_ERASEBKGND fills the background.
        PAINTSTRUCT ps{};
        if (BeginPaint(this, &ps)) EndPaint(this, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return detail::erase_background(this, reinterpret_cast<HDC>(wp)) ? 1 : 0;
    case WM_SETFONT:
        detail::set_font(this, reinterpret_cast<HFONT>(wp));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(detail::font_of(this));
    default:
        return 0;
    }
}

LRESULT Window::notify_command(WORD code)
{
    HWND p = parent();
    if (!p) return 0;
    return SendMessage(p, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id_), code), reinterpret_cast<LPARAM>(this));
}

LRESULT Window::notify(NMHDR& hdr, UINT code)
{
    hdr.hwndFrom = this;
    hdr.idFrom = static_cast<UINT_PTR>(id_);
    hdr.code = code;
    HWND p = parent();
    if (!p) return 0;
    return SendMessage(p, WM_NOTIFY, static_cast<WPARAM>(id_), reinterpret_cast<LPARAM>(&hdr));
}

void Window::change_style(int which, DWORD value)
{
    DWORD& slot = which == GWL_EXSTYLE ? ex_style_ : style_;
    STYLESTRUCT ss{slot, value};
    dispatch(WM_STYLECHANGING, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(&ss));
    DWORD old = slot;
    slot = ss.styleNew;
    if (which == GWL_STYLE) {
        if ((old ^ slot) & WS_DISABLED) widget_->setEnabled(!(slot & WS_DISABLED));
        on_style_changed(old);
    }
    STYLESTRUCT done{old, slot};
    dispatch(WM_STYLECHANGED, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(&done));
}

bool Window::on_event(QEvent*)
{
    return false;
}
void Window::on_style_changed(DWORD) {}
void Window::on_input_translated(const QEvent*, UINT, WPARAM, bool) {}

namespace {

WPARAM mouse_keys(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    WPARAM k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    return k;
}

LPARAM point_param(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

UINT button_message(Qt::MouseButton b, QEvent::Type t)
{
    UINT base = b == Qt::RightButton ? WM_RBUTTONDOWN : b == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    if (t == QEvent::MouseButtonRelease) return base + 1;
    if (t == QEvent::MouseButtonDblClick) return base + 2;
    return base;
}

}  // namespace

UINT vk_from_qt_key(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Plus:
        return VK_ADD;
    case Qt::Key_Minus:
        return VK_SUBTRACT;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Slash:
        return VK_DIVIDE;
    default:
        return 0;
    }
}

bool Window::translate(QEvent* event)
{
    bool kept = false;
    auto deliver = [this, event, &kept](UINT msg, WPARAM wp, LPARAM lp, bool input) {
        if (input) {
            on_input_translated(event, msg, wp, !kept);
            kept = true;
        }
        if (input && detail::in_message_loop()) {
            MSG m{this, msg, wp, lp, tick(), {}};
            const QPoint g = QCursor::pos();
            m.pt = {g.x(), g.y()};
            detail::enqueue(m);
        } else {
            dispatch(msg, wp, lp);
        }
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->position().toPoint();
        g_last_mouse = this;
        deliver(button_message(me->button(), event->type()), mouse_keys(me->buttons(), me->modifiers()),
                point_param(p.x(), p.y()), true);
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint p = me->position().toPoint();
        g_last_mouse = this;
        dispatch(WM_SETCURSOR, reinterpret_cast<WPARAM>(this), MAKELPARAM(1, WM_MOUSEMOVE));
        deliver(WM_MOUSEMOVE, mouse_keys(me->buttons(), me->modifiers()), point_param(p.x(), p.y()), true);
        return true;
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(event);
        const QPoint g = we->globalPosition().toPoint();
        const int delta = we->angleDelta().y() != 0 ? we->angleDelta().y() : we->angleDelta().x();
        deliver(WM_MOUSEWHEEL,
                MAKEWPARAM(static_cast<WORD>(mouse_keys(we->buttons(), we->modifiers())), static_cast<WORD>(delta)),
                point_param(g.x(), g.y()), true);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        const UINT vk = vk_from_qt_key(ke->key());
        const bool down = event->type() == QEvent::KeyPress;
        if (vk != 0) deliver(down ? WM_KEYDOWN : WM_KEYUP, vk, ke->isAutoRepeat() ? (1 << 30) : 0, true);
        if (down)
            for (QChar c : ke->text())
                if (c.unicode() >= 0x20 || c.unicode() == '\r' || c.unicode() == '\b')
                    deliver(WM_CHAR, c.unicode(), 0, true);
        return true;
    }
    case QEvent::FocusIn:
        dispatch(WM_SETFOCUS, 0, 0);
        return false;
    case QEvent::FocusOut:
        dispatch(WM_KILLFOCUS, 0, 0);
        return false;
    case QEvent::Resize:
        dispatch(WM_SIZE, 0, point_param(widget_->width(), widget_->height()));
        return false;
    case QEvent::Paint:
        return detail::paint_event(this, event);
    case QEvent::ContextMenu: {
        auto* ce = static_cast<QContextMenuEvent*>(event);
        dispatch(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(this), point_param(ce->globalPos().x(), ce->globalPos().y()));
        return true;
    }
    case QEvent::Show:
        dispatch(WM_SHOWWINDOW, TRUE, 0);
        return false;
    case QEvent::Hide:
        dispatch(WM_SHOWWINDOW, FALSE, 0);
        return false;
    default:
        return false;
    }
}

HWND window_from_widget(const QWidget* widget)
{
    if (!widget) return nullptr;
    auto& m = registry().by_widget;
    auto it = m.find(widget);
    return it == m.end() ? nullptr : it->second;
}

HWND attach_window(QWidget* widget, WindowProc proc, int id)
{
    if (!widget) return nullptr;
    if (HWND h = window_from_widget(widget)) {
        if (proc) h->set_proc(std::move(proc));
        return h;
    }
    Window* w = detail::make_window<Window>(widget, id, static_cast<DWORD>(widget->isWindow() ? WS_POPUP : WS_CHILD));
    w->set_proc(std::move(proc));
    return w;
}

HWND create_window(HWND parent, const RECT& rect, DWORD style, WindowProc proc, int id)
{
    QWidget* pw = parent ? parent->widget() : nullptr;
    auto* widget = new QWidget(pw);  // owned by its parent, or by DestroyWindow for a top-level window
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setMouseTracking(true);
    Window* w = detail::make_window<Window>(widget, id, style);
    w->set_translate_input(true);
    w->set_proc(std::move(proc));
    w->dispatch(WM_CREATE, 0, 0);
    if (style & WS_VISIBLE) widget->show();
    if (style & WS_DISABLED) widget->setEnabled(false);
    return w;
}

std::u16string window_text(HWND hwnd)
{
    if (!IsWindow(hwnd)) return {};
    const auto n = SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
    if (n <= 0) return {};
    std::u16string s(static_cast<size_t>(n) + 1, u'\0');
    const auto got = SendMessage(hwnd, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, n)));
    return s;
}

void set_window_text(HWND hwnd, std::u16string_view text)
{
    std::u16string s(text);
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.c_str()));
}

int copy_text(std::u16string_view text, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    const int n = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = u'\0';
    return n;
}

// ---------------------------------------------------------------------------------------------
// Message queue

namespace {

void deliver_one()
{
    auto& q = queue();
    if (q.loop_depth > 0 || q.msgs.empty()) return;
    MSG m = q.msgs.front();
    q.msgs.pop_front();
    if (m.hwnd) SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
}

void schedule_delivery()
{
    if (auto* app = QCoreApplication::instance()) QMetaObject::invokeMethod(app, &deliver_one, Qt::QueuedConnection);
}

void leave_loop()
{
    auto& q = queue();
    if (--q.loop_depth == 0)
        for (size_t i = 0; i < q.msgs.size(); ++i)
            schedule_delivery();
}

bool matches(const MSG& m, HWND hwnd, UINT min, UINT max)
{
    if (hwnd && m.hwnd != hwnd) return false;
    if (min == 0 && max == 0) return true;
    return m.message >= min && m.message <= max;
}

bool take(MSG* out, HWND hwnd, UINT min, UINT max, bool remove)
{
    auto& q = queue();
    for (auto it = q.msgs.begin(); it != q.msgs.end(); ++it) {
        if (!matches(*it, hwnd, min, max)) continue;
        if (out) *out = *it;
        if (remove) q.msgs.erase(it);
        return true;
    }
    return false;
}

}  // namespace

bool detail::in_message_loop()
{
    return queue().loop_depth > 0;
}

// What a waiting message loop's own event loop ends with when a message arrives; any other end
// is the application's exit reaching it.
constexpr int kMessageArrived = INT_MIN + 0x4D53;

void wake_waiting_loop()
{
    if (QEventLoop* loop = queue().waiting) loop->exit(kMessageArrived);
}

void detail::enqueue(const MSG& msg)
{
    queue().msgs.push_back(msg);
    schedule_delivery();
    wake_waiting_loop();
}

void pump_messages()
{
    for (int round = 0; round < 1000; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        while (!queue().msgs.empty() && queue().loop_depth == 0)
            deliver_one();
        if (queue().msgs.empty()) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (queue().msgs.empty()) return;
        }
    }
}

}  // namespace platform::ui

using namespace platform::ui;

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!IsWindow(hwnd)) return 0;
    return hwnd->dispatch(msg, wp, lp);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (hwnd && !IsWindow(hwnd)) return FALSE;
    const QPoint g = QCoreApplication::instance() ? QCursor::pos() : QPoint();
    detail::enqueue(MSG{hwnd, msg, wp, lp, tick(), {g.x(), g.y()}});
    return TRUE;
}

void PostQuitMessage(int exit_code)
{
    queue().quit = true;
    queue().quit_code = exit_code;
    wake_waiting_loop();
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max)
{
    auto& q = queue();
    ++q.loop_depth;
    for (;;) {
        if (take(msg, hwnd, min, max, true)) break;
        if (q.quit) {
            q.quit = false;
            if (msg) *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, tick(), {}};
            break;
        }
        if (!QCoreApplication::instance()) {
            leave_loop();
            return -1;
        }
        // The wait runs an event loop of its own, which a posted message ends; the application's
        // exit (its last window closed, the end of a script) ends every running event loop and
        // so ends this message loop as WM_QUIT, where a loop of its own would otherwise wait on.
        QEventLoop wait;
        QEventLoop* outer = std::exchange(q.waiting, &wait);
        const int ended = wait.exec();
        q.waiting = outer;
        if (ended != kMessageArrived) {
            q.quit = true;
            q.quit_code = ended;
        }
        // A loop nested in this wait may have left messages (or the quit) for the loop outside.
        if (outer && (q.quit || !q.msgs.empty())) outer->exit(kMessageArrived);
    }
    leave_loop();
    return msg && msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove)
{
    auto& q = queue();
    ++q.loop_depth;
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    bool found = take(msg, hwnd, min, max, (remove & PM_REMOVE) != 0);
    if (!found && q.quit && min == 0 && max == 0) {
        if (msg) *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0, tick(), {}};
        if (remove & PM_REMOVE) q.quit = false;
        found = true;
    }
    leave_loop();
    return found ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg || !msg->hwnd) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!IsWindow(hwnd)) return 0;
    return hwnd->default_proc(msg, wp, lp);
}

LRESULT CallWindowProc(const WindowProc& proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!proc) return DefWindowProc(hwnd, msg, wp, lp);
    return proc(hwnd, msg, wp, lp);
}

UINT RegisterWindowMessage(LPCWSTR name)
{
    if (!name || !*name) return 0;
    return detail::register_atom(name);
}

// ---- windows ----

BOOL IsWindow(HWND hwnd)
{
    return hwnd && registry().live.contains(hwnd) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hwnd)
{
    if (!IsWindow(hwnd)) return FALSE;
    QPointer<QWidget> widget = hwnd->widget();
    hwnd->dispatch(WM_DESTROY, 0, 0);
    if (!widget) return TRUE;
    // Children first learn that they go away, then the window stops answering at once; the
    // widget itself is deleted from the event loop, since the caller may be one of its handlers.
    const auto children = widget->findChildren<QWidget*>();
    for (QWidget* c : children)
        if (HWND ch = window_from_widget(c); IsWindow(ch)) ch->dispatch(WM_DESTROY, 0, 0);
    for (QWidget* c : children)
        if (HWND ch = window_from_widget(c)) registry().live.erase(ch);
    registry().live.erase(hwnd);
    widget->hide();
    widget->deleteLater();
    return TRUE;
}

HWND GetParent(HWND hwnd)
{
    return IsWindow(hwnd) ? hwnd->parent() : nullptr;
}

HWND GetDlgItem(HWND dialog, int id)
{
    if (!IsWindow(dialog)) return nullptr;
    const QString name = QString::number(id);
    // The nearest window with that id whose parent window is the dialog.
    const auto found = dialog->widget()->findChildren<QWidget*>(name);
    for (QWidget* w : found)
        if (HWND h = window_from_widget(w); IsWindow(h) && h->id() == id && h->parent() == dialog) return h;
    for (QWidget* w : found)
        if (HWND h = window_from_widget(w); IsWindow(h) && h->id() == id) return h;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    return IsWindow(hwnd) ? hwnd->id() : 0;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    if (!IsWindow(hwnd)) return FALSE;
    const bool was_disabled = !hwnd->widget()->isEnabled();
    hwnd->widget()->setEnabled(enable != 0);
    if (was_disabled == (enable != 0)) hwnd->dispatch(WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    return IsWindow(hwnd) && hwnd->widget()->isEnabled() ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd)
{
    if (!IsWindow(hwnd)) return FALSE;
    QWidget* w = hwnd->widget();
    const bool was = !w->isHidden();
    switch (cmd) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_MINIMIZE:
        w->showMinimized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        w->showNormal();
        break;
    default:
        w->show();
        break;
    }
    return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    return IsWindow(hwnd) && hwnd->widget()->isVisible() ? TRUE : FALSE;
}

HWND GetFocus()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (HWND h = window_from_widget(w); IsWindow(h)) return h;
    return nullptr;
}

HWND SetFocus(HWND hwnd)
{
    HWND old = GetFocus();
    if (!IsWindow(hwnd)) return old;
    QWidget* widget = hwnd->widget();
    // Giving a window the focus activates its top-level window, as on the desktop. Without that,
    // once a modal dialog has ended and no window manager activated its owner again, the focus
    // would only be noted for later: no WM_SETFOCUS would pass it on to a hosted control, and
    // the keys would go on reaching the widget that last held it.
    widget->setFocus(Qt::OtherFocusReason);
    if (!QApplication::activeWindow() && widget->window()->isVisible()) widget->window()->activateWindow();
    return old;
}

BOOL SetWindowText(HWND hwnd, LPCWSTR text)
{
    if (!IsWindow(hwnd)) return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, LPWSTR buffer, int size)
{
    if (!IsWindow(hwnd) || !buffer || size <= 0) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL)
{
    if (!IsWindow(hwnd)) return FALSE;
    hwnd->widget()->setGeometry(x, y, std::max(cx, 0), std::max(cy, 0));
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    if (!IsWindow(hwnd)) return FALSE;
    QWidget* w = hwnd->widget();
    const QPoint pos = (flags & SWP_NOMOVE) ? w->pos() : QPoint(x, y);
    const QSize size = (flags & SWP_NOSIZE) ? w->size() : QSize(std::max(cx, 0), std::max(cy, 0));
    w->setGeometry(QRect(pos, size));
    if (!(flags & SWP_NOZORDER)) {
        if (after == HWND_BOTTOM)
            w->lower();
        else if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
            if (w->isWindow()) w->setWindowFlag(Qt::WindowStaysOnTopHint, after == HWND_TOPMOST);
            w->raise();
        } else if (IsWindow(after) && after->widget()->parentWidget() == w->parentWidget())
            w->stackUnder(after->widget());
        else
            w->raise();
    }
    if (flags & SWP_SHOWWINDOW) w->show();
    if (flags & SWP_HIDEWINDOW) w->hide();
    if (!(flags & SWP_NOACTIVATE) && w->isWindow() && w->isVisible()) w->activateWindow();
    return TRUE;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    if (!IsWindow(parent) || !IsWindow(hwnd) || parent == hwnd) return FALSE;
    for (HWND p = hwnd->parent(); p; p = p->parent())
        if (p == parent) return TRUE;
    return FALSE;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    if (!IsWindow(hwnd)) return nullptr;
    if (flags == GA_PARENT) return hwnd->parent();
    HWND root = hwnd;
    while (HWND p = root->parent())
        root = p;
    return root;
}

HWND ChildWindowFromPoint(HWND parent, POINT pt)
{
    if (!IsWindow(parent)) return nullptr;
    QWidget* host = parent->widget();
    if (!host->rect().contains(QPoint(pt.x, pt.y))) return nullptr;
    // The window of the widget there, walked up to the parent's own child.
    for (QWidget* w = host->childAt(QPoint(pt.x, pt.y)); w && w != host; w = w->parentWidget()) {
        HWND h = window_from_widget(w);
        if (IsWindow(h) && h->parent() == parent && w->isVisible()) return h;
    }
    return parent;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!IsWindow(hwnd) || !rect) return FALSE;
    *rect = RECT{0, 0, hwnd->widget()->width(), hwnd->widget()->height()};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    if (!IsWindow(hwnd) || !rect) return FALSE;
    QWidget* w = hwnd->widget();
    const QPoint g = w->mapToGlobal(QPoint(0, 0));
    *rect = RECT{g.x(), g.y(), g.x() + w->width(), g.y() + w->height()};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    if (!IsWindow(hwnd) || !pt) return FALSE;
    const QPoint p = hwnd->widget()->mapFromGlobal(QPoint(pt->x, pt->y));
    *pt = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    if (!IsWindow(hwnd) || !pt) return FALSE;
    const QPoint p = hwnd->widget()->mapToGlobal(QPoint(pt->x, pt->y));
    *pt = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL)
{
    if (!IsWindow(hwnd)) return FALSE;
    const QRect r = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top) : QRect();
    detail::invalidate(hwnd, r);
    if (rect)
        hwnd->widget()->update(r);
    else
        hwnd->widget()->update();
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    if (!IsWindow(hwnd)) return FALSE;
    if (hwnd->widget()->isVisible()) hwnd->widget()->repaint();
    return TRUE;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    if (!IsWindow(hwnd)) return 0;
    switch (index) {
    case GWL_STYLE: {
        DWORD s = hwnd->style();
        if (!hwnd->widget()->isHidden())
            s |= WS_VISIBLE;
        else
            s &= ~WS_VISIBLE;
        if (!hwnd->widget()->isEnabled())
            s |= WS_DISABLED;
        else
            s &= ~WS_DISABLED;
        return static_cast<LONG_PTR>(s);
    }
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(hwnd->ex_style());
    case GWL_ID:
        return hwnd->id();
    case GWLP_USERDATA:
        return hwnd->user_data;
    case DWLP_MSGRESULT:
        return hwnd->msg_result;
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    if (!IsWindow(hwnd)) return 0;
    const LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE:
        hwnd->change_style(index, static_cast<DWORD>(value));
        break;
    case GWL_ID:
        hwnd->set_id(static_cast<int>(value));
        break;
    case GWLP_USERDATA:
        hwnd->user_data = value;
        break;
    case DWLP_MSGRESULT:
        hwnd->msg_result = value;
        break;
    default:
        return 0;
    }
    return old;
}

// ---- dialog items ----

BOOL SetDlgItemText(HWND dialog, int id, LPCWSTR text)
{
    return SetWindowText(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemText(HWND dialog, int id, LPWSTR buffer, int size)
{
    if (buffer && size > 0) buffer[0] = u'\0';
    return static_cast<UINT>(GetWindowText(GetDlgItem(dialog, id), buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed)
{
    const std::string s = is_signed ? std::to_string(static_cast<INT>(value)) : std::to_string(value);
    return SetDlgItemText(dialog, id, std::u16string(s.begin(), s.end()).c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed)
{
    if (translated) *translated = FALSE;
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    const std::u16string text = window_text(item);
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (is_signed && i < text.size() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    const size_t digits_from = i;
    unsigned long long v = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        v = v * 10 + static_cast<unsigned>(text[i] - u'0');
        if (v > 0xFFFFFFFFull) return 0;
        ++i;
    }
    if (i == digits_from) return 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i != text.size()) return 0;
    if (is_signed) {
        if ((!negative && v > 0x7FFFFFFFull) || (negative && v > 0x80000000ull)) return 0;
        if (translated) *translated = TRUE;
        const long long sv = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
        return static_cast<UINT>(static_cast<INT>(sv));
    }
    if (translated) *translated = TRUE;
    return static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND b = GetDlgItem(dialog, id);
    if (!b) return FALSE;
    SendMessage(b, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendMessage(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    if (!IsWindow(dialog)) return FALSE;
    for (int id = first; id <= last; ++id)
        if (HWND b = GetDlgItem(dialog, id)) SendMessage(b, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp)
{
    return SendMessage(GetDlgItem(dialog, id), msg, wp, lp);
}

// ---- timers ----

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, void*)
{
    if (hwnd && !IsWindow(hwnd)) return 0;
    static UINT_PTR next_free = 0x7FFF0000;
    if (!hwnd) id = ++next_free;
    auto& t = timers();
    auto& slot = t[TimerKey{hwnd, id}];
    if (!slot) slot = std::make_unique<QTimer>();
    slot->disconnect();
    slot->setInterval(static_cast<int>(std::min<UINT>(std::max<UINT>(elapse_ms, 10), 0x7FFFFFFF)));
    QObject::connect(slot.get(), &QTimer::timeout, [hwnd, id] {
        if (hwnd && !IsWindow(hwnd)) return;
        if (detail::in_message_loop() || !hwnd) {
            // A running message loop picks the tick up, as long as none is waiting already.
            if (!take(nullptr, hwnd, WM_TIMER, WM_TIMER, false))
                detail::enqueue(MSG{hwnd, WM_TIMER, id, 0, tick(), {}});
        } else {
            SendMessage(hwnd, WM_TIMER, id, 0);
        }
    });
    slot->start();
    return hwnd ? (id == 0 ? 1 : id) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    return timers().erase(TimerKey{hwnd, id}) ? TRUE : FALSE;
}

// ---- capture and cursors ----

HWND SetCapture(HWND hwnd)
{
    HWND old = g_capture;
    if (!IsWindow(hwnd)) return old;
    if (old && old != hwnd && IsWindow(old)) {
        old->widget()->releaseMouse();
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    g_capture = hwnd;
    if (hwnd->widget()->isVisible()) hwnd->widget()->grabMouse();
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = std::exchange(g_capture, nullptr);
    if (IsWindow(old)) {
        old->widget()->releaseMouse();
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture()
{
    return IsWindow(g_capture) ? g_capture : nullptr;
}

bool platform::ui::in_window_message_loop()
{
    return detail::in_message_loop();
}

void platform::ui::cancel_capture_for_modal()
{
    HWND holder = GetCapture();
    if (!holder) return;
    // The window may end a drag of its own first; the capture goes in any case.
    SendMessage(holder, WM_CANCELMODE, 0, 0);
    if (GetCapture() == holder) ReleaseCapture();
}

namespace platform::ui {

class Cursor {
public:
    explicit Cursor(QCursor c) : cursor(std::move(c)) {}
    QCursor cursor;
};

namespace {

std::map<WORD, std::unique_ptr<Cursor>>& stock_cursors()
{
    static std::map<WORD, std::unique_ptr<Cursor>> m;
    return m;
}
std::map<WORD, std::unique_ptr<Cursor>>& own_cursors()
{
    static std::map<WORD, std::unique_ptr<Cursor>> m;
    return m;
}
HCURSOR g_cursor = nullptr;

Qt::CursorShape shape_of(WORD id)
{
    switch (id) {
    case IDC_IBEAM:
        return Qt::IBeamCursor;
    case IDC_WAIT:
        return Qt::WaitCursor;
    case IDC_CROSS:
        return Qt::CrossCursor;
    case IDC_UPARROW:
        return Qt::UpArrowCursor;
    case IDC_SIZENWSE:
        return Qt::SizeFDiagCursor;
    case IDC_SIZENESW:
        return Qt::SizeBDiagCursor;
    case IDC_SIZEWE:
        return Qt::SizeHorCursor;
    case IDC_SIZENS:
        return Qt::SizeVerCursor;
    case IDC_SIZEALL:
        return Qt::SizeAllCursor;
    case IDC_NO:
        return Qt::ForbiddenCursor;
    case IDC_HAND:
        return Qt::PointingHandCursor;
    case IDC_APPSTARTING:
        return Qt::BusyCursor;
    case IDC_HELP:
        return Qt::WhatsThisCursor;
    default:
        return Qt::ArrowCursor;
    }
}

}  // namespace

void register_cursor(WORD id, const QCursor& cursor)
{
    // Cursor handles live as long as the process: a library loaded twice (statically and as a
    // module) registers its cursors twice, and the handles the first copy holds must stay valid.
    auto& slot = own_cursors()[id];
    if (!slot) slot = std::make_unique<Cursor>(cursor);
}

}  // namespace platform::ui

HCURSOR LoadCursor(const void* instance, LPCWSTR name)
{
    if (!IS_INTRESOURCE(name)) return nullptr;
    const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
    if (instance) {
        auto& own = own_cursors();
        auto it = own.find(id);
        return it == own.end() ? nullptr : it->second.get();
    }
    if (id < IDC_ARROW || id > IDC_HELP) return nullptr;
    auto& slot = stock_cursors()[id];
    if (!slot) slot = std::make_unique<Cursor>(QCursor(shape_of(id)));
    return slot.get();
}

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_cursor;
    g_cursor = cursor;
    HWND target = GetCapture() ? GetCapture() : (IsWindow(g_last_mouse) ? g_last_mouse : nullptr);
    if (target) {
        if (cursor)
            target->widget()->setCursor(cursor->cursor);
        else
            target->widget()->setCursor(Qt::BlankCursor);
    }
    return old;
}

HCURSOR GetCursor()
{
    return g_cursor;
}

BOOL GetCursorPos(POINT* pt)
{
    if (!pt) return FALSE;
    const QPoint p = QCursor::pos();
    *pt = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    return TRUE;
}
