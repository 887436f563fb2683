#pragma once
// The members the tree view and the list view answer alike: their settings (AutoActivate,
// IsFrame, EditMode, SortMode), Init, and the drop source of their drags.
#include <common/stream_io.h>
#include <platform/com/dispatch.h>
#include <platform/com/ole.h>
#include <platform/ui/data_transfer.h>

#include <QRect>

#include "view_core.h"

class QTreeWidgetItem;

namespace rostelpane {

// The settings a view stores with its container.
struct ViewProperties {
    LONG auto_activate = 1;
    LONG is_frame = 0;
    SHORT edit_mode = 2;
    SHORT sort_mode = 0;
};

// D answers core(), frame_changed() and set_dirty(); I is the view's dual interface.
template <typename D, typename I> class ViewFace : public platform::DispatchImpl<D, I> {
public:
    using Properties = ViewProperties;

    Properties properties() { return {core().auto_activate, core().is_frame, core().edit_mode, core().sort_mode}; }
    static HRESULT write_properties(IStream* stream, const Properties& p)
    {
        HRESULT hr = common::write_i32(stream, p.auto_activate);
        if (SUCCEEDED(hr)) hr = common::write_i32(stream, p.is_frame);
        if (SUCCEEDED(hr)) hr = common::write_i16(stream, p.edit_mode);
        if (SUCCEEDED(hr)) hr = common::write_i16(stream, p.sort_mode);
        return hr;
    }
    // The modes are checked as their putters check them.
    static HRESULT read_properties(IStream* stream, Properties& p)
    {
        std::int32_t auto_activate = 0, is_frame = 0;
        std::int16_t edit_mode = 0, sort_mode = 0;
        HRESULT hr = common::read_i32(stream, auto_activate);
        if (SUCCEEDED(hr)) hr = common::read_i32(stream, is_frame);
        if (SUCCEEDED(hr)) hr = common::read_i16(stream, edit_mode);
        if (SUCCEEDED(hr)) hr = common::read_i16(stream, sort_mode);
        if (FAILED(hr)) return hr;
        if (edit_mode < 0 || edit_mode > 2 || sort_mode < 0 || sort_mode > 2) return E_INVALIDARG;
        p = {auto_activate, is_frame, edit_mode, sort_mode};
        return S_OK;
    }
    void take_properties(const Properties& p)
    {
        core().auto_activate = p.auto_activate;
        core().edit_mode = p.edit_mode;
        core().sort_mode = p.sort_mode;
        const bool frame_differs = core().is_frame != p.is_frame;
        core().is_frame = p.is_frame;
        if (frame_differs) static_cast<D*>(this)->frame_changed();
    }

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
        changed();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsFrame(LONG* pVal) override { return answer(pVal, core().is_frame); }
    HRESULT STDMETHODCALLTYPE put_IsFrame(LONG newVal) override
    {
        core().is_frame = newVal;
        static_cast<D*>(this)->frame_changed();
        changed();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_EditMode(SHORT* pVal) override { return answer(pVal, core().edit_mode); }
    HRESULT STDMETHODCALLTYPE put_EditMode(SHORT newVal) override { return changed(core().put_edit_mode(newVal)); }
    HRESULT STDMETHODCALLTYPE get_SortMode(SHORT* pVal) override { return answer(pVal, core().sort_mode); }
    HRESULT STDMETHODCALLTYPE put_SortMode(SHORT newVal) override { return changed(core().put_sort_mode(newVal)); }

private:
    ViewCore& core() { return static_cast<D*>(this)->core(); }
    HRESULT changed(HRESULT hr = S_OK)
    {
        if (SUCCEEDED(hr)) static_cast<D*>(this)->set_dirty();
        return hr;
    }
    template <typename T> static HRESULT answer(T* out, T value)
    {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
};

// IObjectSafety of the views. What is claimed is only what holds: a stored property record is
// read whole and every value checked before it is taken, so the persistence faces are safe for
// untrusted data. The dual interface attaches documents and changes the view, which no caller
// has been vetted for, so nothing is claimed for it or any other face.
template <typename D> class ViewSafetyFace : public IObjectSafety {
public:
    using interface_type = IObjectSafety;

    HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions,
                                                        DWORD* pdwEnabledOptions) override
    {
        if (!pdwSupportedOptions || !pdwEnabledOptions) return E_POINTER;
        *pdwSupportedOptions = *pdwEnabledOptions = 0;
        if (!answers(riid)) return E_NOINTERFACE;
        *pdwSupportedOptions = supported(riid);
        *pdwEnabledOptions = enabled_ & *pdwSupportedOptions;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask,
                                                        DWORD dwEnabledOptions) override
    {
        if (!answers(riid)) return E_NOINTERFACE;
        // Asking for an option that does not hold fails; turning one off is always allowed.
        if (dwOptionSetMask & dwEnabledOptions & ~supported(riid)) return E_FAIL;
        enabled_ = (enabled_ & ~dwOptionSetMask) | (dwEnabledOptions & dwOptionSetMask & supported(riid));
        return S_OK;
    }

    static DWORD supported(REFIID riid)
    {
        const bool persistence = riid == IID_IPersistStreamInit || riid == IID_IPersistStorage || riid == IID_IPersist;
        return persistence ? INTERFACESAFE_FOR_UNTRUSTED_DATA : 0;
    }

private:
    bool answers(REFIID riid)
    {
        platform::ComPtr<IUnknown> face;
        return SUCCEEDED(static_cast<D*>(this)->QueryInterface(riid, face.put_void()));
    }
    // One setting for every persistence face: they all load the same record.
    DWORD enabled_ = INTERFACESAFE_FOR_UNTRUSTED_DATA;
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

// The drop target of a view: items are taken, from an item document of this process or in the
// item format from another program. D answers core(), item_of(node), drop_position(point,
// &node), drag_effect(source, keys, point) (which shows the drop mark; the source is null for
// another program's item), drag_entered(item) and show_drop_mark(rect).
template <typename D> class DropTargetFace : public IDropTarget {
public:
    using interface_type = IDropTarget;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        if (!pdwEffect) return E_INVALIDARG;
        take(pDataObj);
        if (!dragged_) {
            *pdwEffect = DROPEFFECT_NONE;
            return E_INVALIDARG;
        }
        self()->drag_entered(dragged_.get());
        return DragOver(grfKeyState, pt, pdwEffect);
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        if (!pdwEffect) return E_INVALIDARG;
        *pdwEffect = dragged_ ? self()->drag_effect(source_.get(), grfKeyState, pt) : DROPEFFECT_NONE;
        ViewCore::drop_cursor(*pdwEffect, true);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        ViewCore::drop_cursor(DROPEFFECT_NONE, false);
        self()->show_drop_mark(QRect());
        let_go();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) override
    {
        if (!pdwEffect) return E_INVALIDARG;
        if (!dragged_) take(pDataObj);
        const DWORD effect = dragged_ ? self()->drag_effect(source_.get(), grfKeyState, pt) : DROPEFFECT_NONE;
        ViewCore::drop_cursor(DROPEFFECT_NONE, false);
        self()->show_drop_mark(QRect());
        const platform::ComPtr<IRostel> dragged = std::move(dragged_);
        const bool loose = !source_;
        source_.reset();
        QTreeWidgetItem* at = nullptr;
        const int pos = self()->drop_position(pt, &at);
        const HRESULT hr = self()->core().drop_on(self()->item_of(at), pDataObj, dragged.get(), pos, effect, pdwEffect);
        if (loose && dragged) dragged->Clear();
        return hr;
    }

private:
    D* self() { return static_cast<D*>(this); }
    void take(IDataObject* data)
    {
        let_go();
        source_ = ViewCore::source_document(data);
        dragged_ = ViewCore::dragged_item(data);
    }
    // An item read from another program's data is a tree of its own that its children hold: it
    // is cleared when the drag ends, so that it goes. A document's item stays the document's.
    void let_go()
    {
        if (dragged_ && !source_) dragged_->Clear();
        dragged_.reset();
        source_.reset();
    }
    platform::ComPtr<IRostelDocument> source_;
    platform::ComPtr<IRostel> dragged_;
};

}  // namespace rostelpane
