#pragma once
// The members the tree view and the list view answer alike: their settings (AutoActivate,
// IsFrame, EditMode, SortMode), Init, and the drop source of their drags.
#include <platform/com/dispatch.h>
#include <platform/ui/data_transfer.h>

#include "view_core.h"

class QTreeWidgetItem;

namespace rostelpane {

// D answers core() and frame_changed(); I is the view's dual interface.
template <typename D, typename I> class ViewFace : public platform::DispatchImpl<D, I> {
public:
    // The view behind an object of this class (null for anything else).
    static D* internal(IUnknown* object)
    {
        platform::ComPtr<I> face;
        if (!object || FAILED(object->QueryInterface(uuidof<I>(), face.put_void()))) return nullptr;
        return dynamic_cast<D*>(face.get());
    }

    HRESULT STDMETHODCALLTYPE Init() override { return core().init(); }
    HRESULT STDMETHODCALLTYPE get_AutoActivate(LONG* pVal) override { return answer(pVal, core().auto_activate); }
    HRESULT STDMETHODCALLTYPE put_AutoActivate(LONG newVal) override
    {
        core().auto_activate = newVal;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsFrame(LONG* pVal) override { return answer(pVal, core().is_frame); }
    HRESULT STDMETHODCALLTYPE put_IsFrame(LONG newVal) override
    {
        core().is_frame = newVal;
        static_cast<D*>(this)->frame_changed();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_EditMode(SHORT* pVal) override { return answer(pVal, core().edit_mode); }
    HRESULT STDMETHODCALLTYPE put_EditMode(SHORT newVal) override { return core().put_edit_mode(newVal); }
    HRESULT STDMETHODCALLTYPE get_SortMode(SHORT* pVal) override { return answer(pVal, core().sort_mode); }
    HRESULT STDMETHODCALLTYPE put_SortMode(SHORT newVal) override { return core().put_sort_mode(newVal); }

private:
    ViewCore& core() { return static_cast<D*>(this)->core(); }
    template <typename T> static HRESULT answer(T* out, T value)
    {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
};

// The drop source of a view's drags: Esc or the right button cancels, letting the left button
// go drops. The feedback only notes the effect: the cursor the target chose stays.
class DragSourceFace : public IDropSource {
public:
    using interface_type = IDropSource;
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override
    {
        if (fEscapePressed || (grfKeyState & MK_RBUTTON)) return DRAGDROP_S_CANCEL;
        if (!(grfKeyState & MK_LBUTTON)) return DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD dwEffect) override
    {
        feedback = dwEffect;
        return S_OK;
    }
    DWORD feedback = DROPEFFECT_NONE;
};

// The drop target of a view: only item documents are taken. D answers core(), item_of(node),
// drop_position(point, &node), drag_effect(source, keys, point) and drag_entered(source).
template <typename D> class DropTargetFace : public IDropTarget {
public:
    using interface_type = IDropTarget;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        if (!pdwEffect) return E_INVALIDARG;
        source_ = ViewCore::source_document(pDataObj);
        if (!source_) {
            *pdwEffect = DROPEFFECT_NONE;
            return E_INVALIDARG;
        }
        self()->drag_entered(source_.get());
        return DragOver(grfKeyState, pt, pdwEffect);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        if (!pdwEffect) return E_INVALIDARG;
        *pdwEffect = source_ ? self()->drag_effect(source_.get(), grfKeyState, pt) : DROPEFFECT_NONE;
        ViewCore::drop_cursor(*pdwEffect, true);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        ViewCore::drop_cursor(DROPEFFECT_NONE, false);
        source_.reset();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        if (!pdwEffect) return E_INVALIDARG;
        if (!source_) source_ = ViewCore::source_document(pDataObj);
        const DWORD effect = source_ ? self()->drag_effect(source_.get(), grfKeyState, pt) : DROPEFFECT_NONE;
        ViewCore::drop_cursor(DROPEFFECT_NONE, false);
        source_.reset();
        QTreeWidgetItem* at = nullptr;
        const int pos = self()->drop_position(pt, &at);
        return self()->core().drop_on(self()->item_of(at), pDataObj, pos, effect, pdwEffect);
    }

private:
    D* self() { return static_cast<D*>(this); }
    platform::ComPtr<IRostelDocument> source_;
};

}  // namespace rostelpane
