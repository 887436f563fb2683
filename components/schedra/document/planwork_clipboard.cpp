// The project document and the clipboard: one layer travels, saved into a memory compound
// storage under the suite's own format, together with the print image of the project; the
// document's data object serves both from its format cache and draws a fresh print image for any
// other format. A paste hands the caller a copy of the storage on the clipboard.
#include <cstdint>

#include <common/memory_storage.h>
#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui/clipboard.h>
#include <platform/ui/service.h>
#include <presetta/iveltasystem.h>
#include <revertix/revertix.h>
#include <schedra/iprojlayer.h>

#include "by_name.h"
#include "form_area.h"
#include "planwork.h"
#include "schedra_strings.h"

namespace schedra {

using platform::ComPtr;

namespace {

// The suite's own clipboard format of one layer, and the older edition's.
CLIPFORMAT clip_layer_format()
{
    // The name is registered on the first call and the number kept for the process. A registered
    // format has no fixed value, so code that compares formats has to go through this function.
    static const CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormat(strings::kLayerClipFormat.data()));
    return format;
}
CLIPFORMAT clip_old_layer_format()
{
    static const CLIPFORMAT format =
        static_cast<CLIPFORMAT>(RegisterClipboardFormat(strings::kOldLayerClipFormat.data()));
    return format;
}

// This mask leaves the choice of medium to whoever owns the clipboard, so DoPaste has to check the
// tymed it gets back.
constexpr DWORD kClipEveryMedium = 0xFFFFFFFF;
// The print-form view control and the print-form defaults of the system object.
constexpr CLSID kClipTablonView = make_guid("7598CB72-E00C-11D2-80C2-00104B115836");
constexpr IID kClipTablonSystem = make_guid("00D64C15-A914-11D3-A82D-00104B115836");

VARIANT clip_handle_arg(const void* handle)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I8;
    v.llVal = static_cast<LONGLONG>(reinterpret_cast<std::uintptr_t>(handle));
    return v;
}

// A copy of a cached rendering that the reader owns alone: storages are copied into storages
// of their own, metafiles into metafiles of their own.
HRESULT clip_own_copy(const FORMATETC& format, const STGMEDIUM& cached, STGMEDIUM& out)
{
    // Cleared first, so that a failed storage copy leaves the reader with TYMED_NULL and nothing
    // to release.
    out = STGMEDIUM{};
    if (cached.tymed == TYMED_ISTORAGE) {
        common::MemoryStorage copy;
        HRESULT hr = common::CreateMemoryStorage(copy);
        if (SUCCEEDED(hr)) hr = cached.pstg->CopyTo(0, nullptr, nullptr, copy.storage.get());
        if (FAILED(hr)) return hr;
        out.tymed = TYMED_ISTORAGE;
        // The reference moves into the medium. As pUnkForRelease is null, the reader's
        // ReleaseStgMedium releases the storage itself.
        out.pstg = copy.storage.detach();
        return S_OK;
    }
    return platform::ui::copy_stg_medium(format, out, cached);
}

}  // namespace

HRESULT CPlanwork::CacheClipboardMedium(CLIPFORMAT format, const STGMEDIUM& medium)
{
    clip_cache_.cache_data(format, medium);
    return S_OK;
}

// ---- the two renderings ----

HRESULT CPlanwork::RenderPrintImage(STGMEDIUM& medium)
{
    // The image is drawn by a temporary view control attached to the form. S_OK does not prove
    // that an image was made: when the metafile or its copy fails, medium stays as it came in, so
    // callers look at tymed.
    const SIZE paper_size = ReadFormPaper(form_.get()).value_or(SIZE{});
    const LONG w = paper_size.cx, h = paper_size.cy;
    ComPtr<IUnknown> view;
    if (const HRESULT hr = CoCreateInstance(kClipTablonView, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                            view.put_void());
        FAILED(hr))
        return hr;
    VARIANT mode = ShortArg(0);
    InvokeByName(view.get(), u"ViewInit", {mode});
    if (ComPtr<IUnknown> forms; system_ && SUCCEEDED(system_->QueryInterface(kClipTablonSystem, forms.put_void())) && forms)
        InvokeByName(view.get(), u"SetTablonSystemData", {ObjectArg(system_.get())});
    InvokeByName(view.get(), u"Attach", {ObjectArg(form_.get())});
    const RECT paper{0, 0, w, h};
    if (ComPtr<IOleInPlaceObjectWindowless> place;
        SUCCEEDED(view->QueryInterface(IID_IOleInPlaceObjectWindowless, place.put_void())) && place)
        place->SetObjectRects(&paper, &paper);

    // A metafile description ends with two nulls: one is appended here, the other is the string's
    // own terminator.
    const std::u16string description = std::u16string(strings::kPrintImageDescription) + u'\0';
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &paper, description.c_str());
    HENHMETAFILE made = nullptr;
    if (dc) {
        // The extents below take effect only in a mapping mode that lets them be set. The viewport
        // is three times the window, so a paper 800 units wide is recorded over 2400 device units
        // and positions can fall on thirds of a unit.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, w, h, nullptr);
        SetViewportExtEx(dc, 3 * w, 3 * h, nullptr);
        InvokeByName(view.get(), u"Draw", {clip_handle_arg(dc), LongArg(0), LongArg(0), LongArg(w),
                                            LongArg(h)});
        made = CloseEnhMetaFile(dc);
    }
    mode = ShortArg(1);
    InvokeByName(view.get(), u"ViewInit", {mode});
    view = nullptr;
    if (made) {
        if (HENHMETAFILE copy = CopyEnhMetaFileW(made, nullptr)) {
            medium = STGMEDIUM{};
            medium.tymed = TYMED_ENHMF;
            medium.hGdi = copy;
        }
        DeleteEnhMetaFile(made);
    }
    return S_OK;
}

// Without a current layer, or with one that cannot persist itself into a storage, the answer is
// S_OK and medium is left untouched. The caller must therefore start from a zeroed medium and test
// tymed.
HRESULT CPlanwork::SaveLayerToStorage(STGMEDIUM& medium)
{
    common::MemoryStorage made;
    if (const HRESULT hr = common::CreateMemoryStorage(made); FAILED(hr)) return hr;
    ComPtr<IPersistStorage> layer;
    if (!current_layer_ || FAILED(current_layer_->QueryInterface(IID_IPersistStorage, layer.put_void())) || !layer)
        return S_OK;
    // FALSE says that this is not the storage the layer was loaded from, so the layer has to write
    // everything. After a save it may not write to its storage again until SaveCompleted is
    // called, hence the call that follows.
    if (const HRESULT hr = OleSave(layer.get(), made.storage.get(), FALSE); FAILED(hr)) return hr;
    layer->SaveCompleted(made.storage.get());
    made.storage->Commit(STGC_DEFAULT);
    medium = STGMEDIUM{};
    medium.tymed = TYMED_ISTORAGE;
    medium.pstg = made.storage.detach();  // the storage keeps its memory alive
    return S_OK;
}

// ---- copy, cut and paste ----

HRESULT CPlanwork::fill_clipboard_cache(bool with_image)
{
    // Emptied before anything can fail, so that a failed copy does not leave the renderings of an
    // earlier one on offer.
    clip_cache_.empty_cache();
    STGMEDIUM layer{};
    const HRESULT hr = SaveLayerToStorage(layer);
    // Without a layer to offer there is nothing the suite could paste: nothing is offered.
    if (FAILED(hr)) return hr;
    if (layer.tymed != TYMED_ISTORAGE) return E_FAIL;
    CacheClipboardMedium(clip_layer_format(), layer);
    // The image is optional: if it cannot be rendered, the layer is still offered alone.
    if (with_image && !current_outside_list_) {
        STGMEDIUM image{};
        if (SUCCEEDED(RenderPrintImage(image)) && image.tymed == TYMED_ENHMF) CacheClipboardMedium(CF_ENHMETAFILE, image);
    }
    return S_OK;
}

HRESULT CPlanwork::copy_to_clipboard(bool with_image)
{
    ComPtr<IDataObject> data;
    if (const HRESULT hr = self()->QueryInterface(IID_IDataObject, data.put_void()); FAILED(hr)) return hr;
    if (const HRESULT hr = fill_clipboard_cache(with_image); FAILED(hr)) return hr;
    if (const HRESULT hr = OleSetClipboard(data.get()); FAILED(hr)) return hr;
    // Flushing makes the clipboard hold the rendered data itself, so it can still be pasted after
    // this document is gone. If another program took the clipboard in between, the user is told
    // and the copy fails.
    if (OleIsCurrentClipboard(data.get()) == S_OK) return OleFlushClipboard();
    platform::ui::service().message_box(nullptr, strings::kClipboardCopyFailed, strings::kAppTitle, MB_OK);
    return E_FAIL;
}

HRESULT CPlanwork::ClipboardDataObject(IDataObject** ppDataObject)
{
    if (!ppDataObject) return E_POINTER;
    *ppDataObject = nullptr;
    // GetData serves the layer from the cache, so the cache is filled before the object is handed
    // out. On failure *ppDataObject stays null.
    if (const HRESULT hr = fill_clipboard_cache(true); FAILED(hr)) return hr;
    return self()->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(ppDataObject));
}

HRESULT CPlanwork::DoCopy()
{
    return copy_to_clipboard(true);
}

HRESULT CPlanwork::DoCopyParts()
{
    return copy_to_clipboard(false);
}

// Copying comes before emptying, so a layer whose copy failed keeps its contents. The semaphore is
// set before the copy and cleared on both ways out, on success only after the change notice.
HRESULT CPlanwork::DoCut()
{
    IQCmdProc* engine = cmd_proc_.get();
    if (engine) engine->SetSemapho(TRUE);
    HRESULT hr = DoCopy();
    if (SUCCEEDED(hr)) hr = current_layer_ ? current_layer_->Empty() : E_FAIL;
    if (FAILED(hr)) {
        if (engine) engine->SetSemapho(FALSE);
        return hr;
    }
    dirty_ = true;
    hr = NotifyChanged();
    if (engine) engine->SetSemapho(FALSE), engine->Commit();
    return hr;
}

// With *ppstg null the caller receives a new storage and owns its reference; otherwise the content
// is copied into the storage passed in. If the clipboard lacks the layer format, the answer is
// S_OK and *ppstg stays as it was, so success alone does not mean that something was pasted.
HRESULT CPlanwork::DoPaste(IStorage** ppstg)
{
    if (!ppstg) return E_POINTER;
    IQCmdProc* engine = cmd_proc_.get();
    auto revoke = [engine](HRESULT hr) {
        if (engine) engine->Revoke(), engine->Commit();
        return hr;
    };
    if (engine) engine->SetSemapho(TRUE);
    if (!IsClipboardFormatAvailable(clip_layer_format())) {
        if (engine) engine->SetSemapho(FALSE), engine->Commit();
        return S_OK;
    }
    ComPtr<IDataObject> board;
    if (const HRESULT hr = OleGetClipboard(board.put()); FAILED(hr) || !board) return revoke(FAILED(hr) ? hr : E_FAIL);
    FORMATETC format{clip_layer_format(), nullptr, DVASPECT_CONTENT, -1, kClipEveryMedium};
    STGMEDIUM medium{};
    if (const HRESULT hr = board->GetData(&format, &medium); FAILED(hr)) return revoke(hr);
    if (medium.pUnkForRelease) {
        // The clipboard keeps what it lent: the paste works on a copy of its own.
        STGMEDIUM own{};
        const HRESULT hr = medium.tymed == TYMED_ISTORAGE ? clip_own_copy(format, medium, own) : E_FAIL;
        // Released before hr is tested, so that the lent medium is given back on both paths.
        ReleaseStgMedium(&medium);
        if (FAILED(hr)) return revoke(E_FAIL);
        medium = own;
    }
    if (medium.tymed != TYMED_ISTORAGE || !medium.pstg) {
        ReleaseStgMedium(&medium);
        return revoke(E_FAIL);
    }
    // The result is kept rather than returned at once, because the medium must be released
    // whichever branch ran.
    HRESULT copied = S_OK;
    if (!*ppstg) {
        common::MemoryStorage made;
        copied = common::CreateMemoryStorage(made);
        if (SUCCEEDED(copied)) copied = medium.pstg->CopyTo(0, nullptr, nullptr, made.storage.get());
        if (FAILED(copied))
            AfxMessageBox(strings::kPasteCopyToNull, MB_OK);
        else
            *ppstg = made.storage.detach();
    } else {
        copied = medium.pstg->CopyTo(0, nullptr, nullptr, *ppstg);
        if (FAILED(copied))
            AfxMessageBox(strings::kPasteCopyToError, MB_OK);
    }
    ReleaseStgMedium(&medium);
    // A paste whose storage could not be filled has nothing for the caller to load.
    if (FAILED(copied)) return revoke(copied);
    dirty_ = true;
    if (engine) engine->SetSemapho(FALSE), engine->Commit();
    return S_OK;
}

// ---- the data object ----

HRESULT CPlanwork::draw_print_image(STGMEDIUM& medium)
{
    const RECT r = GetFormAreaRect();
    const std::u16string description = std::u16string(strings::kPrintImageDescription) + u'\0';
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &r, description.c_str());
    if (!dc) return E_UNEXPECTED;
    const int saved = SaveDC(dc);
    // The area's top left corner becomes the metafile's origin: with r.left at 40, a point drawn
    // at x = 40 is recorded at device x = 0.
    SetWindowOrgEx(dc, r.left, r.top, nullptr);
    SetWindowExtEx(dc, r.right - r.left, r.bottom - r.top, nullptr);
    // DrawWholeSheet takes the helper from draw_state_, so it has to exist first. A metafile DC
    // can only be ended by closing it, which yields a metafile to delete, hence the two calls on
    // failure.
    if (const HRESULT hr = EnsureDrawHelper(); FAILED(hr)) {
        DeleteEnhMetaFile(CloseEnhMetaFile(dc));
        return hr;
    }
    RecalcSheetLayout();
    DrawWholeSheet(dc, r, current_page_);
    RestoreDC(dc, saved);
    HENHMETAFILE made = CloseEnhMetaFile(dc);
    if (!made) return E_UNEXPECTED;
    medium.tymed = TYMED_ENHMF;
    medium.hGdi = made;
    medium.pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT PlanworkDataObject::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium)
{
    if (!pformatetcIn) return E_POINTER;
    CPlanwork& d = doc();
    const CLIPFORMAT format = pformatetcIn->cfFormat;
    if (format == clip_layer_format() || format == clip_old_layer_format() || format == CF_ENHMETAFILE) {
        // The entry is looked up before pmedium is tested, so a rendering that was not cached
        // answers DV_E_FORMATETC even when pmedium is null.
        const auto* entry = d.clip_cache_.find(format);
        if (!entry) return DV_E_FORMATETC;
        if (!pmedium) return E_POINTER;
        // The reader releases what it gets, so it is given a copy and the cache entry survives
        // repeated reads.
        return clip_own_copy(entry->format, entry->medium, *pmedium);
    }
    if (!pmedium) return E_POINTER;
    *pmedium = STGMEDIUM{};
    return d.draw_print_image(*pmedium);
}

HRESULT PlanworkDataObject::EnumFormatEtc(DWORD, IEnumFORMATETC** ppenumFormatEtc)
{
    return doc().clip_cache_.enumerate(ppenumFormatEtc);
}

}  // namespace schedra
