// Drag and drop inside the process: a modal loop that follows the mouse and the keys, asks the
// drop source whether to go on, and talks to the drop targets registered for the windows under
// the mouse.
#include <platform/ui/data_transfer.h>
#include <platform/ui/window.h>

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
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
        *effect = effect_;
        return result_;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (done_ || detail::foreign_input(e)) return false;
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
        if (FAILED(t->Drop(data_, keys, point(), &effect))) effect = DROPEFFECT_NONE;
        effect_ = effect & ok_;
        finish(DRAGDROP_S_DROP);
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
    bool cursor_set_ = false;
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
