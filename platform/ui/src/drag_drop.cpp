// Drag and drop: a modal loop that follows the mouse and the keys, asks the drop source whether
// to go on, and talks to the drop targets registered for the windows under the mouse. When the
// mouse leaves every window of the process the drag goes on as the desktop's drag, carrying the
// formats the clipboard would carry; a registered window also takes the desktop's drags from
// the suite's other programs (and pictures and text from any program).
#include <platform/ui/data_transfer.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QEventLoop>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <map>

#include "internal.h"

namespace platform::ui {

namespace {

std::map<HWND, ComPtr<IDropTarget>>& drop_targets()
{
    static std::map<HWND, ComPtr<IDropTarget>> t;
    return t;
}

// The target of the nearest window at or above the widget that has one.
std::pair<HWND, IDropTarget*> target_at(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        HWND h = window_from_widget(w);
        if (!h) continue;
        auto it = drop_targets().find(h);
        if (it != drop_targets().end()) return {h, it->second.get()};
    }
    return {nullptr, nullptr};
}

DWORD key_state(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    DWORD k = 0;
    if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
    if (buttons & Qt::RightButton) k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
    if (mods & Qt::ControlModifier) k |= MK_CONTROL;
    if (mods & Qt::AltModifier) k |= MK_ALT;
    return k;
}

Qt::CursorShape cursor_of(DWORD effect)
{
    if (effect & DROPEFFECT_MOVE) return Qt::DragMoveCursor;
    if (effect & DROPEFFECT_COPY) return Qt::DragCopyCursor;
    if (effect & DROPEFFECT_LINK) return Qt::DragLinkCursor;
    return Qt::ForbiddenCursor;
}

// Whether the platform has a desktop whose drags reach other programs (the offscreen and
// minimal platforms keep every drag inside the process).
bool desktop_drags()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

class DragLoop final : public QObject {
public:
    DragLoop(IDataObject* data, IDropSource* source, DWORD ok) : data_(data), source_(source), ok_(ok) {}

    HRESULT run(DWORD* effect)
    {
        pos_ = QCursor::pos();
        // A drag starts from a pressed button; while the press is still being delivered Qt may
        // not report it yet.
        buttons_ = QGuiApplication::mouseButtons();
        if (!buttons_) buttons_ = Qt::LeftButton;
        mods_ = QGuiApplication::keyboardModifiers();
        step(false);
        if (!done_) {
            qApp->installEventFilter(this);
            loop_.exec();
            qApp->removeEventFilter(this);
        }
        if (cursor_set_) QGuiApplication::restoreOverrideCursor();
        cursor_set_ = false;
        if (hand_over_) desktop_drag();
        *effect = effect_;
        return result_;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // While the target takes the drop it may ask the user (a question box runs its own
        // loop): the keys and the mouse are the box's then, not the drag's, which would take
        // them for another drop.
        if (done_ || dropping_ || detail::foreign_input(e)) return false;
        switch (e->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            buttons_ = me->buttons();
            mods_ = me->modifiers();
            pos_ = me->globalPosition().toPoint();
            step(false);
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            mods_ = ke->modifiers();
            step(e->type() == QEvent::KeyPress && ke->key() == Qt::Key_Escape);
            return true;
        }
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }

private:
    POINTL point() const { return POINTL{pos_.x(), pos_.y()}; }

    void finish(HRESULT result)
    {
        done_ = true;
        result_ = result;
        loop_.quit();
    }

    void step(bool escape)
    {
        const DWORD keys = key_state(buttons_, mods_);
        const HRESULT hr = source_->QueryContinueDrag(escape ? TRUE : FALSE, keys);
        if (hr == DRAGDROP_S_DROP) {
            drop(keys);
        } else if (hr != S_OK) {
            leave();
            effect_ = DROPEFFECT_NONE;
            finish(DRAGDROP_S_CANCEL);
        } else {
            track(keys);
        }
    }

    void leave()
    {
        if (ComPtr<IDropTarget> t = std::move(target_)) t->DragLeave();
        target_hwnd_ = nullptr;
    }

    void track(DWORD keys)
    {
        // Outside every window of the process: the desktop's drag takes over.
        if (desktop_drags() && buttons_ != Qt::NoButton && !QApplication::topLevelAt(pos_)) {
            leave();
            hand_over_ = true;
            done_ = true;
            loop_.quit();
            return;
        }
        auto [hwnd, target] = target_at(QApplication::widgetAt(pos_));
        DWORD effect = ok_;
        if (hwnd != target_hwnd_ || target != target_.get()) {
            leave();
            if (target && SUCCEEDED(target->DragEnter(data_, keys, point(), &effect))) {
                target_ = ComPtr<IDropTarget>(target);
                target_hwnd_ = hwnd;
            } else {
                effect = DROPEFFECT_NONE;
            }
        } else if (target_) {
            if (FAILED(target_->DragOver(keys, point(), &effect))) effect = DROPEFFECT_NONE;
        } else {
            effect = DROPEFFECT_NONE;
        }
        effect_ = effect & ok_;
        if (source_->GiveFeedback(effect_) == DRAGDROP_S_USEDEFAULTCURSORS) {
            const QCursor c(cursor_of(effect_));
            if (cursor_set_)
                QGuiApplication::changeOverrideCursor(c);
            else
                QGuiApplication::setOverrideCursor(c);
            cursor_set_ = true;
        }
    }

    void drop(DWORD keys)
    {
        // The target under the mouse now, as a last move would have found it.
        track(keys);
        ComPtr<IDropTarget> t = std::move(target_);
        target_hwnd_ = nullptr;
        if (!t || effect_ == DROPEFFECT_NONE) {
            if (t) t->DragLeave();
            effect_ = DROPEFFECT_NONE;
            finish(t ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL);
            return;
        }
        DWORD effect = effect_;
        dropping_ = true;
        if (FAILED(t->Drop(data_, keys, point(), &effect))) effect = DROPEFFECT_NONE;
        dropping_ = false;
        effect_ = effect & ok_;
        finish(DRAGDROP_S_DROP);
    }

    // The rest of the drag runs as the desktop's drag, with the data object's formats rendered
    // now (the other program reads them after the drop, when the object may be gone).
    void desktop_drag()
    {
        QWidget* origin = QApplication::activeWindow();
        if (!origin) {
            const auto tops = QApplication::topLevelWidgets();
            for (QWidget* w : tops)
                if (w->isVisible()) origin = w;
        }
        if (!origin) {
            effect_ = DROPEFFECT_NONE;
            result_ = DRAGDROP_S_CANCEL;
            return;
        }
        Qt::DropActions actions;
        if (ok_ & DROPEFFECT_COPY) actions |= Qt::CopyAction;
        if (ok_ & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
        if (ok_ & DROPEFFECT_LINK) actions |= Qt::LinkAction;
        QPointer<QDrag> drag = new QDrag(origin);
        drag->setMimeData(detail::rendered_mime_data(data_));
        const Qt::DropAction done =
            drag->exec(actions, (ok_ & DROPEFFECT_MOVE) ? Qt::MoveAction : Qt::CopyAction);
        if (drag) drag->deleteLater();
        switch (done) {
        case Qt::CopyAction: effect_ = DROPEFFECT_COPY; break;
        case Qt::MoveAction: effect_ = DROPEFFECT_MOVE; break;
        case Qt::LinkAction: effect_ = DROPEFFECT_LINK; break;
        default: effect_ = DROPEFFECT_NONE; break;
        }
        effect_ &= ok_;
        result_ = effect_ != DROPEFFECT_NONE ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    }

    IDataObject* data_;
    IDropSource* source_;
    DWORD ok_;
    QEventLoop loop_;
    QPoint pos_;
    Qt::MouseButtons buttons_;
    Qt::KeyboardModifiers mods_;
    ComPtr<IDropTarget> target_;
    HWND target_hwnd_ = nullptr;
    DWORD effect_ = DROPEFFECT_NONE;
    HRESULT result_ = DRAGDROP_S_CANCEL;
    bool done_ = false;
    bool dropping_ = false;
    bool cursor_set_ = false;
    bool hand_over_ = false;
};

// The desktop's drags over a registered window, passed to its drop target with a data object
// over what the drag carries.
class DesktopDropBridge final : public QObject {
public:
    DesktopDropBridge(QWidget* widget, HWND hwnd) : QObject(widget), hwnd_(hwnd) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(e);
            IDropTarget* target = target_of();
            if (!target) return false;
            const QPoint at = static_cast<QWidget*>(parent())->mapToGlobal(de->position().toPoint());
            const POINTL point{at.x(), at.y()};
            const DWORD keys = key_state(de->buttons(), de->modifiers());
            DWORD effect = effects_of(de->possibleActions());
            HRESULT hr = S_OK;
            if (e->type() == QEvent::DragEnter) {
                data_ = detail::mime_data_object(*de->mimeData());
                hr = target->DragEnter(data_.get(), keys, point, &effect);
            } else if (e->type() == QEvent::DragMove) {
                hr = target->DragOver(keys, point, &effect);
            } else {
                if (!data_) data_ = detail::mime_data_object(*de->mimeData());
                hr = target->Drop(data_.get(), keys, point, &effect);
                data_ = nullptr;
            }
            effect &= effects_of(de->possibleActions());
            if (FAILED(hr) || effect == DROPEFFECT_NONE) {
                de->ignore();
                return true;
            }
            de->setDropAction(effect & DROPEFFECT_MOVE   ? Qt::MoveAction
                              : effect & DROPEFFECT_COPY ? Qt::CopyAction
                                                         : Qt::LinkAction);
            de->accept();
            return true;
        }
        case QEvent::DragLeave:
            if (IDropTarget* target = target_of()) target->DragLeave();
            data_ = nullptr;
            return true;
        default:
            return false;
        }
    }

private:
    IDropTarget* target_of() const
    {
        auto it = drop_targets().find(hwnd_);
        return it == drop_targets().end() ? nullptr : it->second.get();
    }
    static DWORD effects_of(Qt::DropActions actions)
    {
        DWORD e = DROPEFFECT_NONE;
        if (actions & Qt::CopyAction) e |= DROPEFFECT_COPY;
        if (actions & Qt::MoveAction) e |= DROPEFFECT_MOVE;
        if (actions & Qt::LinkAction) e |= DROPEFFECT_LINK;
        return e;
    }

    HWND hwnd_;
    ComPtr<IDataObject> data_;
};

}  // namespace

}  // namespace platform::ui

using namespace platform::ui;
using platform::ComPtr;

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* pDropTarget)
{
    if (!IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
    if (!pDropTarget) return E_INVALIDARG;
    auto& t = drop_targets();
    if (t.count(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
    t.emplace(hwnd, ComPtr<IDropTarget>(pDropTarget));
    // The window also takes the desktop's drags.
    QWidget* widget = hwnd->widget();
    widget->setAcceptDrops(true);
    widget->installEventFilter(new DesktopDropBridge(widget, hwnd));
    QObject::connect(hwnd->widget(), &QObject::destroyed, [hwnd] {
        auto& all = drop_targets();
        auto it = all.find(hwnd);
        if (it == all.end()) return;
        ComPtr<IDropTarget> gone = std::move(it->second);
        all.erase(it);
    });
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd)
{
    auto& t = drop_targets();
    auto it = t.find(hwnd);
    if (it == t.end()) return IsWindow(hwnd) ? DRAGDROP_E_NOTREGISTERED : DRAGDROP_E_INVALIDHWND;
    ComPtr<IDropTarget> gone = std::move(it->second);
    t.erase(it);
    if (QWidget* widget = hwnd->widget()) {
        widget->setAcceptDrops(false);
        // The bridge has no meta-object of its own: it is told from the other children by type.
        const QObjectList children = widget->children();
        for (QObject* child : children)
            if (auto* bridge = dynamic_cast<DesktopDropBridge*>(child)) delete bridge;
    }
    return S_OK;
}

HRESULT DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource, DWORD dwOKEffects, DWORD* pdwEffect)
{
    if (!pDataObj || !pDropSource || !pdwEffect) return E_INVALIDARG;
    *pdwEffect = DROPEFFECT_NONE;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return E_UNEXPECTED;
    ComPtr<IDataObject> hold_data(pDataObj);
    ComPtr<IDropSource> hold_source(pDropSource);
    DragLoop loop(pDataObj, pDropSource, dwOKEffects);
    return loop.run(pdwEffect);
}
