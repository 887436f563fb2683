#include <platform/frame/app.h>
#include <platform/frame/doc_template.h>
#include <platform/frame/document.h>
#include <platform/frame/frame_window.h>
#include <platform/frame/view.h>
#include <platform/ui/capture.h>
#include <platform/ui/menu.h>
#include <platform/ui/qt.h>
#include <platform/ui/window.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "text.h"

namespace platform::frame {

inline constexpr int kFirstPaneId = 0xE900;

class FrameWindow::Widget : public QMainWindow {
public:
    explicit Widget(FrameWindow* owner) : owner_(owner) { setAttribute(Qt::WA_DeleteOnClose, false); }
    FrameWindow* owner_;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // The frame decides (save questions first); the window goes through DestroyWindow.
        e->ignore();
        if (owner_) owner_->OnClose();
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->mimeData()->hasUrls()) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override
    {
        std::vector<std::u16string> paths;
        for (const QUrl& u : e->mimeData()->urls()) {
            if (!u.isLocalFile()) continue;
            // Only a whole absolute path names a file: a relative one ("file:plan.veltax", or
            // "file::/plan.veltax", which the toolkit would take for one of its resources) would
            // be looked up in the program's working folder, and a NUL would cut the path short
            // to another file's name.
            const QString local = u.toLocalFile();
            if (local.startsWith(u'/') && !local.contains(QChar(u'\0'))) paths.push_back(detail::u16(local));
        }
        if (paths.empty() || !owner_) return;
        e->acceptProposedAction();
        owner_->OnDropFiles(paths);
    }
};

namespace {

// Keys pressed anywhere in the frame's window meet the view's and the frame's translation
// first: the accelerators turn them into commands.
class KeyHook : public QObject {
public:
    explicit KeyHook(FrameWindow* frame) : frame_(frame) { QCoreApplication::instance()->installEventFilter(this); }
    HACCEL table = nullptr;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::MouseButtonPress) return false;
        // A window's own message loop gets its keys as they are.
        if (e->type() == QEvent::KeyPress && platform::ui::in_window_message_loop()) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        // The frame's window and its floating panes; not the dialogs it owns.
        if (!w) return false;
        QWidget* top = w->window();
        if (top != frame_->main_window() &&
            !(qobject_cast<QDockWidget*>(top) && top->parentWidget() == frame_->main_window()))
            return false;
        // An event that a child ignored travels on to its parents: only its first receiver
        // counts (the focus widget for keys, the deepest widget under the cursor for clicks).
        if (e->type() == QEvent::KeyPress) {
            QWidget* focus = QApplication::focusWidget();
            if (focus && focus != w && focus->window() == w->window()) return false;
        } else if (w->childAt(static_cast<QMouseEvent*>(e)->position().toPoint())) {
            return false;
        }
        HWND target = nullptr;
        for (QWidget* p = w; p && !target; p = p->parentWidget())
            if (HWND h = platform::ui::window_from_widget(p); IsWindow(h)) target = h;
        MSG msg{};
        msg.hwnd = target;
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::RightButton || !target) return false;
            const QPoint at = target->widget()->mapFromGlobal(me->globalPosition().toPoint());
            msg.message = WM_RBUTTONDOWN;
            msg.lParam = MAKELPARAM(static_cast<WORD>(at.x()), static_cast<WORD>(at.y()));
            msg.pt = POINT{me->globalPosition().toPoint().x(), me->globalPosition().toPoint().y()};
            View* v = frame_->GetActiveView();
            return v && v->PreTranslateMessage(&msg);
        }
        auto* ke = static_cast<QKeyEvent*>(e);
        // Alt+F4 closes the frame as its close box does (save questions first). A window manager
        // that keeps the key for itself sends the close on its own; without one (a bare X server)
        // the key would otherwise do nothing.
        if (ke->key() == Qt::Key_F4 && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
            if (top != frame_->main_window()) return false;
            if (!ke->isAutoRepeat()) PostMessage(frame_->hwnd(), WM_CLOSE);
            return true;
        }
        if (text_editing_key(ke)) return false;
        msg.message = WM_KEYDOWN;
        msg.wParam = platform::ui::vk_from_qt_key(ke->key());
        if (msg.wParam == 0 && ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z) msg.wParam = ke->key();
        if (msg.wParam == 0) return false;
        if (View* v = frame_->GetActiveView(); v && v->PreTranslateMessage(&msg)) return true;
        return table && translate(static_cast<UINT>(msg.wParam), ke->modifiers());
    }

private:
    // A text field with the focus keeps the keys that edit its text (select all, copy, paste,
    // undo, deleting): taken by the frame they would act on the view's selection instead.
    static bool text_editing_key(const QKeyEvent* ke)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return false;
        auto* line = qobject_cast<QLineEdit*>(focus);
        // An editable combo box (an address box, a font-name box) keeps the focus itself and
        // hands the keys to its line edit.
        if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable()) line = combo->lineEdit();
        const bool text_field = (line && !line->isReadOnly()) || qobject_cast<QTextEdit*>(focus) ||
                                qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
        if (!text_field) return false;
        for (const auto key : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                               QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Delete})
            if (ke->matches(key)) return true;
        return ke->key() == Qt::Key_Backspace && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }

    bool translate(UINT vk, Qt::KeyboardModifiers mods)
    {
        const int n = CopyAcceleratorTable(table, nullptr, 0);
        std::vector<ACCEL> entries(static_cast<std::size_t>(n));
        CopyAcceleratorTable(table, entries.data(), n);
        const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
        for (const ACCEL& a : entries) {
            if (!(a.fVirt & FVIRTKEY) || a.key != vk) continue;
            if (((a.fVirt & FSHIFT) != 0) != shift || ((a.fVirt & FCONTROL) != 0) != ctrl ||
                ((a.fVirt & FALT) != 0) != alt)
                continue;
            SendMessage(frame_->hwnd(), WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
            return true;
        }
        return false;
    }
    FrameWindow* frame_;
};

// Applies an update handler's answers to a menu item.
class MenuCommandUI : public CommandUI {
    using Menu = platform::ui::Menu;

public:
    explicit MenuCommandUI(Menu::Item* item) : CommandUI(item->id), item_(item) {}
    void Enable(BOOL on) override
    {
        CommandUI::Enable(on);
        item_->flags = on ? item_->flags & ~(MF_GRAYED | MF_DISABLED) : item_->flags | MF_GRAYED;
    }
    void SetCheck(int check) override
    {
        CommandUI::SetCheck(check);
        item_->flags = check ? item_->flags | MF_CHECKED : item_->flags & ~MF_CHECKED;
    }
    void SetRadio(BOOL on) override
    {
        CommandUI::SetRadio(on);
        item_->flags = on ? item_->flags | MF_CHECKED : item_->flags & ~MF_CHECKED;
    }
    void SetText(std::u16string_view text) override
    {
        CommandUI::SetText(text);
        item_->text = std::u16string(text);
    }

private:
    Menu::Item* item_;
};

void fill_qmenu(QMenu* q, HMENU menu, FrameWindow* frame);

void attach_popup(QMenu* q, HMENU popup, FrameWindow* frame)
{
    QObject::connect(q, &QMenu::aboutToShow, q, [q, popup, frame] {
        if (!IsMenu(popup)) return;
        frame->update_menu(popup);
        q->clear();
        fill_qmenu(q, popup, frame);
    });
    fill_qmenu(q, popup, frame);
}

void fill_qmenu(QMenu* q, HMENU menu, FrameWindow* frame)
{
    for (const auto& item : menu->items) {
        if (item.flags & MF_SEPARATOR) {
            q->addSeparator();
            continue;
        }
        const QString text = platform::ui::mnemonic_text(item.text);
        if (item.flags & MF_POPUP) {
            QMenu* sub = q->addMenu(text);
            if (IsMenu(item.submenu)) attach_popup(sub, item.submenu, frame);
            continue;
        }
        QAction* a = q->addAction(text);
        a->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        a->setCheckable((item.flags & MF_CHECKED) != 0);
        a->setChecked((item.flags & MF_CHECKED) != 0);
        const UINT id = item.id;
        QObject::connect(a, &QAction::triggered, q,
                         [frame, id] { SendMessage(frame->hwnd(), WM_COMMAND, MAKEWPARAM(id, 0), 0); });
    }
}

}  // namespace

FrameWindow::FrameWindow() = default;

FrameWindow::~FrameWindow()
{
    for (CommandUIClient* c : std::exchange(clients_, {}))
        c->frame_gone();
    key_hook_.reset();
    // The widget may be gone before the frame (the window system's side closed first): it is
    // told only while its window still exists.
    if (window_ && IsWindow(hwnd_)) static_cast<Widget*>(window_)->owner_ = nullptr;
    view_.reset();
    if (IsWindow(hwnd_)) {
        hwnd_->set_proc({});
        ::DestroyWindow(hwnd_);
    }
    if (menu_) DestroyMenu(menu_);
    if (accel_) DestroyAcceleratorTable(accel_);
}

BOOL FrameWindow::LoadFrame(DocTemplate* doc_template, Document* doc)
{
    auto* w = new Widget(this);
    window_ = w;
    window_watch_ = std::make_unique<QObject>();
    QObject::connect(w, &QObject::destroyed, window_watch_.get(), [this] { window_ = nullptr; });
    if (!PlaceWindow(w)) {
        window_ = nullptr;
        delete w;
        return FALSE;
    }
    hwnd_ =
        platform::ui::attach_window(w, [this](HWND, UINT m, WPARAM wp, LPARAM lp) { return WindowProc(m, wp, lp); });
    if (is_top_level()) {
        auto hook = std::make_unique<KeyHook>(this);
        hook->table = accel_;
        key_hook_ = std::move(hook);
    }
    if (OnCreate() == -1 || !OnCreateClient(doc_template, doc)) {
        DestroyWindow();
        return FALSE;
    }
    // The placement and pane layout of the last session.
    if (Application* app = Application::current(); is_top_level() && app && !app->profile_key().empty())
        app->LoadState(app->layout_section(), this);
    OnUpdateFrameTitle();
    return TRUE;
}

BOOL FrameWindow::PlaceWindow(QMainWindow* window)
{
    window->resize(1024, 768);
    return TRUE;
}

int FrameWindow::OnCreate()
{
    return 0;
}

BOOL FrameWindow::OnCreateClient(DocTemplate* doc_template, Document* doc)
{
    if (!doc_template) return TRUE;
    auto view = doc_template->CreateNewView();
    if (!view) return TRUE;
    view->frame_ = this;
    if (!view->Create(hwnd_, kFirstPaneId)) return FALSE;
    window_->setCentralWidget(view->hwnd()->widget());
    if (doc) doc->AddView(view.get());
    view_ = std::move(view);
    SetActiveView(view_.get());
    return TRUE;
}

void FrameWindow::OnDestroy() {}

LRESULT FrameWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        if (OnCommand(wp, lp)) return 0;
        break;
    case WM_INITMENUPOPUP:
        update_menu(reinterpret_cast<HMENU>(wp));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_DESTROY:
        if (!destroying_) {
            destroying_ = true;
            OnDestroy();
        }
        return 0;
    default:
        break;
    }
    return DefWindowProc(hwnd_, msg, wp, lp);
}

void FrameWindow::InitialUpdateFrame(Document* doc, BOOL make_visible)
{
    // Every view of the frame learns of the document (the views in splitters too), the frame's
    // own view first.
    std::vector<View*> views;
    if (view_) views.push_back(view_.get());
    if (doc)
        for (View* v : doc->views())
            if (v->GetParentFrame() == this && v != view_.get()) views.push_back(v);
    if (!active_view_ && !views.empty()) SetActiveView(views.front());
    if (view_) SetActiveView(view_.get());
    for (View* v : views)
        v->OnInitialUpdate();
    OnUpdateFrameTitle();
    if (make_visible && window_ && !window_->isVisible()) window_->show();
    if (Application* app = Application::current()) app->request_idle();
}

void FrameWindow::RecalcLayout()
{
    if (window_ && window_->layout()) window_->layout()->activate();
}

namespace {

// Cancels the modal dialogs open now, innermost first; answers how many there were.
int cancel_modal_dialogs()
{
    int cancelled = 0;
    for (QWidget* modal = QApplication::activeModalWidget(); modal && cancelled < 32;
         modal = QApplication::activeModalWidget(), ++cancelled) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    return cancelled;
}

}  // namespace

void FrameWindow::close_after_loops(int level)
{
    QTimer::singleShot(20, window_, [this, level] {
        if (QThread::currentThread()->loopLevel() > level) {
            cancel_modal_dialogs();
            close_after_loops(level);
            return;
        }
        OnClose();
    });
}

void FrameWindow::OnClose()
{
    Application* app = Application::current();
    const bool main = app && app->m_pMainWnd == this;
    if (main) {
        // A modal dialog (a property frame, a message box) runs its loop inside a command that
        // goes on with the document when the dialog ends; closing the documents under it would
        // leave that command working on objects already gone. The dialogs are cancelled, and the
        // close comes back once their loops, and the commands that opened them, have returned.
        if (const int modals = cancel_modal_dialogs(); modals > 0) {
            close_after_loops(QThread::currentThread()->loopLevel() - modals);
            return;
        }
        if (!app->SaveAllModified()) return;
        if (!app->profile_key().empty()) app->SaveState(app->layout_section(), this);
        for (Document* d : app->documents())
            d->OnCloseDocument();
        app->m_pMainWnd = nullptr;
        DestroyWindow();
        QCoreApplication::quit();
        return;
    }
    if (Document* d = GetActiveDocument()) {
        // Another window of the document keeps it open: this one goes without a question, and
        // the template lets its frame go.
        for (View* v : d->views())
            if (v->GetParentFrame() && v->GetParentFrame() != this) {
                DocTemplate* t = d->GetDocTemplate();
                DestroyWindow();
                if (t) t->frame_closed(d, this);
                return;
            }
        if (!d->SaveModified()) return;
        d->OnCloseDocument();
    }
    DestroyWindow();
}

BOOL FrameWindow::DestroyWindow()
{
    if (!IsWindow(hwnd_)) return FALSE;
    key_hook_.reset();
    // The frame's views (its own and those in splitters) leave their documents.
    Document* doc = view_ && view_->GetDocument() ? view_->GetDocument() : GetActiveDocument();
    if (doc) {
        const auto views = doc->views();
        for (View* v : views)
            if (v->GetParentFrame() == this) doc->RemoveView(v);
    }
    active_view_ = nullptr;
    return ::DestroyWindow(hwnd_);
}

void FrameWindow::SetActiveView(View* view)
{
    active_view_ = view;
}

Document* FrameWindow::GetActiveDocument() const
{
    return active_view_ ? active_view_->GetDocument() : nullptr;
}

BOOL FrameWindow::OnCmdMsg(UINT id, CommandCode code, CommandUI* ui)
{
    if (active_view_ && active_view_->OnCmdMsg(id, code, ui)) return TRUE;
    if (dispatch_own(id, code, ui)) return TRUE;
    Application* app = Application::current();
    return app && app->OnCmdMsg(id, code, ui);
}

BOOL FrameWindow::OnCommand(WPARAM wp, LPARAM)
{
    const UINT id = LOWORD(wp);
    const WORD code = HIWORD(wp);
    // Menus (0) and accelerators (1) send commands; controls send other notification codes too,
    // which only the control's parent itself handles.
    if (code > 1) return FALSE;
    const BOOL done = OnCmdMsg(id, CommandCode::command, nullptr);
    if (Application* app = Application::current()) app->request_idle();
    return done;
}

// ---- menus and accelerators ----

void FrameWindow::SetMenu(HMENU menu)
{
    if (menu_ && menu_ != menu) DestroyMenu(menu_);
    menu_ = menu;
    build_menu_bar();
}

QWidget* FrameWindow::top_area()
{
    if (!window_) return nullptr;
    if (!top_) {
        top_ = new QWidget(window_);
        auto* layout = new QVBoxLayout(top_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        window_->setMenuWidget(top_);
    }
    return top_;
}

void FrameWindow::build_menu_bar()
{
    if (!window_) return;
    QMenuBar* bar = top_area()->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar) {
        bar = new QMenuBar(top_);
        static_cast<QVBoxLayout*>(top_->layout())->insertWidget(0, bar);
    }
    bar->clear();
    if (!IsMenu(menu_)) return;
    for (const auto& item : menu_->items) {
        if (!(item.flags & MF_POPUP) || !IsMenu(item.submenu)) continue;
        QMenu* q = bar->addMenu(platform::ui::mnemonic_text(item.text));
        attach_popup(q, item.submenu, this);
    }
}

void FrameWindow::update_menu(HMENU popup)
{
    if (!IsMenu(popup)) return;
    for (auto& item : popup->items) {
        if (item.flags & (MF_SEPARATOR | MF_POPUP) || item.id == 0) continue;
        MenuCommandUI ui(&item);
        route_update(*this, ui);
    }
}

void FrameWindow::LoadAccelTable(HACCEL table)
{
    if (accel_ && accel_ != table) DestroyAcceleratorTable(accel_);
    accel_ = table;
    if (key_hook_) static_cast<KeyHook*>(key_hook_.get())->table = table;
}

BOOL FrameWindow::PreTranslateMessage(MSG* msg)
{
    if (active_view_ && active_view_->PreTranslateMessage(msg)) return TRUE;
    return accel_ && TranslateAccelerator(hwnd_, accel_, msg) ? TRUE : FALSE;
}

// ---- idle ----

void FrameWindow::add_command_ui_client(CommandUIClient* client)
{
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

void FrameWindow::remove_command_ui_client(CommandUIClient* client)
{
    std::erase(clients_, client);
}

void FrameWindow::OnIdleUpdateCmdUI()
{
    const auto clients = clients_;
    for (CommandUIClient* c : clients)
        c->update_command_ui(*this);
    OnUpdateFrameTitle();
}

// ---- dropped files ----

void FrameWindow::DragAcceptFiles(BOOL on)
{
    if (window_) window_->setAcceptDrops(on != FALSE);
}

void FrameWindow::OnDropFiles(const std::vector<std::u16string>& paths)
{
    if (window_) window_->activateWindow();
    Application* app = Application::current();
    if (!app) return;
    for (const auto& p : paths)
        app->OpenDocumentFile(p);
}

void FrameWindow::OnUpdateFrameTitle()
{
    if (!window_) return;
    Application* app = Application::current();
    const std::u16string program = app ? app->title() : std::u16string();
    Document* doc = GetActiveDocument();
    const View* active = GetActiveView();
    const FrameWindow* shown_in = active && active->GetParentFrame() ? active->GetParentFrame() : this;
    std::u16string title = doc && !doc->GetTitle().empty() ? shown_in->window_title(*doc) + u" - " + program : program;
    const QString t = detail::qstr(title);
    if (window_->windowTitle() != t) window_->setWindowTitle(t);
}

namespace {

// The answers of the outermost live ModifiedAskedOnce, null while there is none.
thread_local std::vector<std::pair<const Document*, bool>>* t_modified_answers = nullptr;

// Asking whether a document is modified changes nothing in it (the form editor asks its form),
// though the framework's question is not a const one.
bool document_modified(const Document& doc)
{
    if (!t_modified_answers) return const_cast<Document&>(doc).IsModified() != FALSE;
    for (const auto& [asked, modified] : *t_modified_answers)
        if (asked == &doc) return modified;
    const bool modified = const_cast<Document&>(doc).IsModified() != FALSE;
    t_modified_answers->emplace_back(&doc, modified);
    return modified;
}

}  // namespace

FrameWindow::ModifiedAskedOnce::ModifiedAskedOnce()
{
    if (t_modified_answers) return;
    t_modified_answers = &answers_;
    outermost_ = true;
}

FrameWindow::ModifiedAskedOnce::~ModifiedAskedOnce()
{
    if (outermost_) t_modified_answers = nullptr;
}

std::u16string FrameWindow::window_title(const Document& doc) const
{
    const Application* app = Application::current();
    const std::u16string mark = app && app->m_bShowModifiedMark && document_modified(doc) ? u"*" : u"";
    if (m_nWindow <= 0) return mark + DisplayName(doc.GetTitle());
    const std::string n = std::to_string(m_nWindow);
    return mark + DisplayName(doc.GetTitle()) + u":" + std::u16string(n.begin(), n.end());
}

}  // namespace platform::frame
