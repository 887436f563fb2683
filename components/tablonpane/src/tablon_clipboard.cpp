// The form view's clipboard: copying and cutting the selection as the private form format (a
// compound file holding one group of copies of the selected objects), and pasting that format,
// pictures (enhanced metafiles and images) and nothing else. Copying leaves the form as it was.
#include "tablon_clipboard.h"

#include <platform/com/runtime.h>
#include <platform/gdi/api.h>
#include <platform/storage/hglobal.h>
#include <platform/storage/ole_persist.h>
#include <platform/storage/picture.h>
#include <platform/storage/storage.h>
#include <platform/text/number.h>
#include <platform/ui/data_transfer.h>
#include <platform/ui/paste_special.h>
#include <platform/ui/service.h>
#include <platform/ui/window.h>

#include <algorithm>
#include <tablonstore/ids.h>
#include <vector>

#include "draw_objects.h"
#include "tablon_view.h"
#include "tablonpane_strings.h"

namespace tablonpane {

namespace {

// Name ids for the two actions: record tags each step with one, and SetCommandName gives it to the
// finished action.
constexpr unsigned kCutStep = 57635;
constexpr unsigned kPasteStep = 57637;
// As a tymed mask this lets the source pick the medium, so code that asks with it must look at the
// tymed that comes back before using the handle.
constexpr DWORD kEveryMedium = TYMED_HGLOBAL | TYMED_FILE | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_GDI |
                               TYMED_MFPICT | TYMED_ENHMF;

// An index of -1 asks for the whole content rather than one page of it, and the null target device
// makes the request independent of any printer.
FORMATETC format_of(CLIPFORMAT format, DWORD tymed)
{
    return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, tymed};
}

// A null data object offers nothing, so callers may pass the result of a failed OleGetClipboard.
// The test is for S_OK exactly, because S_FALSE would pass a SUCCEEDED check.
bool offers(IDataObject* data, CLIPFORMAT format)
{
    if (!data) return false;
    FORMATETC f = format_of(format, kEveryMedium);
    return data->QueryGetData(&f) == S_OK;
}

// A picture made from a medium: an enhanced metafile is copied; a block or a stream is read as
// an image file.
platform::ComPtr<IPicture> picture_of(const STGMEDIUM& medium)
{
    // The picture must not depend on the medium, since paste_picture releases the medium as soon
    // as this returns. Null means that no picture could be made.
    platform::ComPtr<IPicture> picture;
    if (medium.tymed == TYMED_ENHMF && medium.hGdi) {
        PICTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.picType = PICTYPE_ENHMETAFILE;
        // The medium still owns its metafile and will delete it, so the picture gets a copy. The
        // TRUE below makes the picture the owner of that copy.
        desc.emf.hemf = CopyEnhMetaFileW(static_cast<HENHMETAFILE>(medium.hGdi), nullptr);
        if (!desc.emf.hemf ||
            FAILED(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, picture.put_void())))
            picture.reset();
        return picture;
    }
    platform::ComPtr<IStream> stream;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        // FALSE leaves the memory block with the medium; with TRUE the stream would free it and
        // ReleaseStgMedium would free it a second time.
        if (FAILED(CreateStreamOnHGlobal(medium.hGlobal, FALSE, stream.put()))) return {};
    } else if (medium.tymed == TYMED_ISTREAM && medium.pstm) {
        stream = platform::ComPtr<IStream>(medium.pstm);
        // The source may hand over a stream whose position is at its end, so reading starts from
        // an explicit rewind.
        LARGE_INTEGER zero{};
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    } else {
        return {};
    }
    // The size tells OleLoadPicture how much to read; should Stat fail it stays 0, which means the
    // entire stream. STATFLAG_NONAME avoids a name string that would have to be freed.
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(OleLoadPicture(stream.get(), static_cast<LONG>(stat.cbSize.QuadPart), FALSE, IID_IPicture,
                              picture.put_void())))
        picture.reset();
    return picture;
}

}  // namespace

CLIPFORMAT form_clipboard_format()
{
    // Registered once, on the first call. Windows gives the same number for the same name to every
    // process in the session, so another instance recognises the data.
    static const CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormat(u"Tablon.Document.1"));
    return format;
}

// Shrinks in two steps and never enlarges. On paper of 2100 x 2970 the limits are 700 x 990: a
// picture of 1400 x 2800 becomes 700 x 1400 by width, then 495 x 990 by height, giving (100, 100,
// 595, 1090). The second step can only narrow the width further, so the first limit still holds.
RECT picture_position(LONG himetric_width, LONG himetric_height, LONG paper_width, LONG paper_height)
{
    LONG w = himetric_width, h = himetric_height;
    if (w > 0 && h > 0) {
        // At most a third of the paper each way, keeping the aspect: the width first.
        const LONG most_w = paper_width / 3, most_h = paper_height / 3;
        if (w > most_w) {
            // The height is scaled before w is overwritten, because the ratio needs the old width.
            // MulDiv keeps a 64-bit product, so large sizes do not overflow.
            h = MulDiv(h, most_w, w);
            w = most_w;
        }
        if (h > most_h) {
            w = MulDiv(w, most_h, h);
            h = most_h;
        }
        return RECT{100, 100, 100 + w, 100 + h};
    }
    // Reached when either side is zero or negative, which includes a picture whose size could not
    // be read.
    return RECT{100, 100, 600, 600};
}

// On success the caller owns the returned storage; on failure *out stays null. Cloned objects go
// into a group that never joins the form, and that group is saved into a compound file in memory.
HRESULT CTablonView::render_selection(IStorage** out)
{
    *out = nullptr;
    if (selection_.empty() || !document_tablon_) return E_FAIL;
    platform::ComPtr<IQDrawObj> group;
    if (FAILED(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, group.put_void())) ||
        !group)
        return E_FAIL;
    // The group holds copies of the selected objects in the form's order; the form is untouched.
    RECT bounds{};
    // Stays true until one object has been copied, so it also tells below whether the group got
    // any member.
    bool first = true;
    group->put_Type(kKindGroup);
    // Marks the group as the holder of its members, the same flag that Ungroup reads before it
    // hands members back to the form.
    group->put_RemoveDoc(1);
    // Walking the form's list instead of selection_ keeps the stacking order, whatever order the
    // objects were selected in.
    for_each_object(form_objects(), [&](IUnknown* object) {
        if (std::find(selection_.begin(), selection_.end(), object) == selection_.end()) return;
        const auto draw = draw_of(object);
        // Objects that cannot be deleted are left out of a plain copy too, which keeps the copied
        // set in line with what DoCut removes.
        if (!draw || !flag_of(draw.get(), &IQDrawObj::get_CanDelete)) return;
        platform::ComPtr<IUnknown> copy;
        if (FAILED(draw->Clone(copy.put())) || !copy) return;
        RECT r{};
        draw->GetPosition(&r);
        // The union below compares edges, so left and top must be the smaller ones. The first
        // rectangle is taken as it is, since a union with the empty start value would stretch the
        // bounds to the origin. For example (20, 30, 50, 80) and (40, 10, 90, 60) give (20, 10,
        // 90, 80).
        r = normalised(r);
        bounds = first ? r
                       : RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                              std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
        first = false;
        group->AddGroupMember(copy.detach());  // the group holds the copy
    });
    // Without a single copy there is nothing to offer, and an empty group is never put on the
    // clipboard.
    if (first) return E_FAIL;
    group->SetPosition(&bounds);

    platform::ComPtr<ILockBytes> bytes;
    platform::ComPtr<IStorage> storage;
    platform::ComPtr<IPersistStorage> persist;
    // The null handle allocates a new block, and TRUE frees it with the last reference to the lock
    // bytes. The storage keeps its own reference to them, so it outlives the local pointer.
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, bytes.put());
    if (SUCCEEDED(hr))
        hr = StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                          storage.put());
    if (SUCCEEDED(hr)) hr = group->QueryInterface(IID_IPersistStorage, persist.put_void());
    // OleSave writes the class id before the object's data. FALSE says that this is not the
    // storage the group was loaded from.
    if (SUCCEEDED(hr)) hr = OleSave(persist.get(), storage.get(), FALSE);
    if (SUCCEEDED(hr)) {
        // Ends the state that Save leaves the object in, where it may not write to its storage.
        persist->SaveCompleted(nullptr);
        hr = storage->Commit(0);
    }
    if (FAILED(hr)) return hr;
    *out = storage.detach();
    return S_OK;
}

// Puts a fresh rendering of the selection in the cache that GetData and EnumFormatEtc answer from.
// The cache is emptied first, so after a failed rendering GetData refuses the format instead of
// handing out an older selection.
HRESULT CTablonView::cache_selection()
{
    clip_cache_.empty_cache();
    platform::ComPtr<IStorage> storage;
    if (const HRESULT hr = render_selection(storage.put()); FAILED(hr)) return hr;
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTORAGE;
    // The storage's reference travels with the medium. With pUnkForRelease null, ReleaseStgMedium
    // releases the storage itself.
    medium.pstg = storage.detach();
    medium.pUnkForRelease = nullptr;
    clip_cache_.cache_data(form_clipboard_format(), medium);
    return S_OK;
}

// The control offers itself as the data object, so the cache must be filled before
// OleSetClipboard: the flush at the end calls back into EnumFormatEtc and GetData.
HRESULT CTablonView::DoCopy()
{
    if (selection_.empty()) return E_FAIL;
    if (const HRESULT hr = cache_selection(); FAILED(hr)) return hr;
    IDataObject* data = this;
    const HRESULT set = OleSetClipboard(data);
    if (FAILED(set) || OleIsCurrentClipboard(data) != S_OK) {
        // The window may be gone or not yet created; the message then appears without an owner.
        HWND w = control_window();
        MessageBox(w && IsWindow(w) ? w : nullptr, strings::kCopyFailed.data(), u"", MB_OK);
        return E_FAIL;
    }
    // The clipboard takes its own copy of the data: it does not keep the control.
    return OleFlushClipboard();
}

HRESULT CTablonView::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium)
{
    if (!pformatetcIn || !pmedium) return E_POINTER;
    *pmedium = STGMEDIUM{};
    const CLIPFORMAT format = pformatetcIn->cfFormat;
    // cache_selection stores just the form's own format, so a metafile request gets past the
    // lookup below only if the cache holds one from elsewhere.
    if (format != form_clipboard_format() && format != CF_ENHMETAFILE) return DV_E_FORMATETC;
    const auto* entry = clip_cache_.find(format);
    if (!entry) return DV_E_FORMATETC;
    // The caller gets the cached storage with a reference of its own.
    return platform::ui::copy_stg_medium(entry->format, *pmedium, entry->medium);
}

HRESULT CTablonView::EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc)
{
    if (!ppenumFormatEtc) return E_POINTER;
    *ppenumFormatEtc = nullptr;
    // Data can be read from the control but not set through this interface, so the other direction
    // has no list.
    if (dwDirection != DATADIR_GET) return E_NOTIMPL;
    return clip_cache_.enumerate(ppenumFormatEtc);
}

// Gives the selection without touching the system clipboard. The object returned is the control
// itself, not a snapshot: a later copy refills the cache, and an earlier holder then reads the
// newer data.
HRESULT CTablonView::GetClipboardData(DWORD, IDataObject** ppDataObject)
{
    if (!ppDataObject) return E_POINTER;
    *ppDataObject = nullptr;
    if (selection_.empty()) return E_FAIL;
    if (const HRESULT hr = cache_selection(); FAILED(hr)) return hr;
    IDataObject* data = this;
    data->AddRef();
    *ppDataObject = data;
    return S_OK;
}

// The copy comes first, so nothing is deleted unless the clipboard has taken the data. In a view
// that cannot be edited the copy still happens and S_FALSE reports that nothing was removed.
HRESULT CTablonView::DoCut()
{
    if (const HRESULT hr = DoCopy(); FAILED(hr)) return hr;
    if (!can_edit_) return S_FALSE;
    if (!document_tablon_) return S_OK;
    history_->Nest(true);
    // The loop walks a copy of the list, so it stays valid even if selection_ changes meanwhile.
    for (IUnknown* object : std::vector<IUnknown*>(selection_)) {
        if (!flag_of(draw_of(object).get(), &IQDrawObj::get_CanDelete)) continue;
        // Both steps are recorded before the object leaves the form. Without a host undo engine
        // the delete step holds the object, which must happen before the form's reference is
        // released below.
        record(kCutStep, kDeselected, object);
        record(kCutStep, kDeleted, object);
        SHORT index = -1;
        document_tablon_->GetIndex(object, &index);
        if (index >= 0 && document_tablon_->Remove(object) == S_OK) object->Release();  // the form's reference
    }
    // This also deselects the objects that could not be deleted and stayed in the form.
    clear_selection();
    // The nesting is closed before the name is set and the action committed, which makes all the
    // steps above one undo.
    history_->Nest(false);
    history_->SetCommandName(kCutStep);
    history_->Commit();
    invalidate();
    report_selection();
    return S_OK;
}

// The objects must already be in the form, which holds the references; the pointers here and in
// selection_ are borrowed.
HRESULT CTablonView::paste_objects(const std::vector<IUnknown*>& added)
{
    // One action: the old selection goes, the new objects come in and are selected.
    history_->Nest(true);
    for (IUnknown* old : std::vector<IUnknown*>(selection_))
        record(kPasteStep, kDeselected, old);
    selection_.clear();
    for (IUnknown* object : added) {
        selection_.push_back(object);
        // For each object the add step precedes the select step, so a redo in that order finds the
        // object in the form before selecting it.
        record(kPasteStep, kAdded, object);
        record(kPasteStep, kSelected, object);
    }
    history_->Nest(false);
    history_->SetCommandName(kPasteStep);
    history_->Commit();
    report_selection();
    return S_OK;
}

// Reads back what render_selection wrote. Members that the form refuses are skipped, and the paste
// fails only when none gets in.
HRESULT CTablonView::paste_storage(IStorage* storage)
{
    platform::ComPtr<IQDrawObj> group;
    platform::ComPtr<IPersistStorage> persist;
    if (FAILED(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, group.put_void())) ||
        !group || FAILED(group->QueryInterface(IID_IPersistStorage, persist.put_void())))
        return E_FAIL;
    group->put_Parent(form_objects());
    if (const HRESULT hr = persist->Load(storage); FAILED(hr)) return hr;
    persist->SaveCompleted(nullptr);
    SHORT kind = 0;
    group->get_Type(&kind);
    // Anything other than a group is refused before the form has been changed.
    if (kind != kKindGroup) return E_FAIL;
    group->put_Parent(form_objects());
    // The members enter the form at its end, in the group's order; the group itself goes.
    std::vector<IUnknown*> added;
    for_each_object(static_cast<IUnknown*>(group.get()), [&](IUnknown* member) {
        if (!draw_of(member)) return;
        // This reference is for the form and keeps the member alive once the group is gone; if Add
        // fails it is given back.
        member->AddRef();
        if (SUCCEEDED(document_tablon_->Add(member)))
            added.push_back(member);
        else
            member->Release();
    });
    if (added.empty()) return E_FAIL;
    return paste_objects(added);
}

HRESULT CTablonView::paste_picture(IDataObject* data, CLIPFORMAT format)
{
    FORMATETC f = format_of(format, kEveryMedium);
    STGMEDIUM medium{};
    if (const HRESULT hr = data->GetData(&f, &medium); FAILED(hr)) return hr;
    const platform::ComPtr<IPicture> picture = picture_of(medium);
    // Safe at this point because picture_of has copied the metafile or read the image; releasing
    // here also covers every return below.
    ReleaseStgMedium(&medium);
    if (!picture) return E_FAIL;
    platform::ComPtr<IPictureDisp> shown;
    platform::ComPtr<IQDrawObj> object;
    if (FAILED(picture->QueryInterface(IID_IPictureDisp, shown.put_void())) ||
        FAILED(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, object.put_void())) ||
        !object)
        return E_FAIL;
    object->put_Parent(form_objects());
    object->put_Type(kKindPicture);
    object->put_Picture(shown.get());
    // Starting from zero matters: if a size cannot be read, picture_position falls back to its
    // default rectangle.
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    picture->get_Width(&w);
    picture->get_Height(&h);
    RECT at = picture_position(w, h, paper_width_, paper_height_);
    object->SetPosition(&at);
    IUnknown* entry = static_cast<IUnknown*>(object.get());
    // The form gets a reference of its own, as the local pointer drops its reference on return.
    entry->AddRef();
    if (FAILED(document_tablon_->Add(entry))) {
        entry->Release();
        return E_FAIL;
    }
    return paste_objects({entry});
}

// The drawing object builds its embedded content from the data itself. On either failure after
// that attempt ObjectRelease is called before the last reference goes.
HRESULT CTablonView::paste_embedded(IDataObject* data)
{
    platform::ComPtr<IQDrawObj> object;
    if (FAILED(CoCreateInstance(CLSID_QDrawObj, nullptr, CLSCTX_INPROC_SERVER, IID_IQDrawObj, object.put_void())) ||
        !object)
        return E_FAIL;
    object->put_Parent(form_objects());
    object->put_Type(kKindObject);
    if (const HRESULT hr = object->CreateOleObjectFromData(data); FAILED(hr)) {
        object->ObjectRelease();
        return hr;
    }
    IUnknown* entry = static_cast<IUnknown*>(object.get());
    entry->AddRef();
    if (FAILED(document_tablon_->Add(entry))) {
        object->ObjectRelease();
        entry->Release();
        return E_FAIL;
    }
    return paste_objects({entry});
}

// Tries the formats from richest to plainest knowledge of the form: its own objects first, then a
// metafile, a bitmap and last an embedded object. When a source offers several, the first match
// decides, and its failure does not lead on to the next.
HRESULT CTablonView::DoPaste()
{
    if (!can_edit_) return S_FALSE;
    if (!document_tablon_) return E_FAIL;
    platform::ComPtr<IDataObject> data;
    // Fetching the clipboard can wait on the program that owns it, hence the wait cursor around
    // this call.
    HCURSOR was = SetCursor(LoadCursor(nullptr, MAKEINTRESOURCEW(IDC_WAIT)));
    OleGetClipboard(data.put());
    SetCursor(was);
    HRESULT hr = S_OK;
    if (offers(data.get(), form_clipboard_format())) {
        // paste_storage needs a storage, so no other medium is requested here, unlike in the
        // picture case.
        FORMATETC f = format_of(form_clipboard_format(), TYMED_ISTORAGE);
        STGMEDIUM medium{};
        hr = data->GetData(&f, &medium);
        if (SUCCEEDED(hr)) {
            hr = medium.tymed == TYMED_ISTORAGE && medium.pstg ? paste_storage(medium.pstg) : E_FAIL;
            ReleaseStgMedium(&medium);
        }
    } else if (offers(data.get(), CF_ENHMETAFILE)) {
        hr = paste_picture(data.get(), CF_ENHMETAFILE);
    } else if (offers(data.get(), CF_BITMAP)) {
        hr = paste_picture(data.get(), CF_BITMAP);
    } else if (offers(data.get(), SuiteEmbedFormat())) {
        HCURSOR before = SetCursor(LoadCursor(nullptr, MAKEINTRESOURCEW(IDC_WAIT)));
        hr = paste_embedded(data.get());
        SetCursor(before);
    } else {
        AfxMessageBox(strings::kNothingToPaste, MB_OK);
        return S_OK;
    }
    if (FAILED(hr)) {
        // Drops uncommitted steps, so that a failed paste leaves no action behind for a later
        // commit to pick up.
        history_->DiscardPending();
        return hr;
    }
    invalidate();
    return S_OK;
}

// The form's own format does not count, because the special paste dialog does not list it; with
// nothing else on the clipboard the answer is 0.
HRESULT CTablonView::get_CanPasteSpecial(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    platform::ComPtr<IDataObject> data;
    OleGetClipboard(data.put());
    *pVal = can_edit_ && (offers(data.get(), CF_BITMAP) || offers(data.get(), CF_ENHMETAFILE) ||
                          offers(data.get(), SuiteEmbedFormat()))
                ? 1
                : 0;
    return S_OK;
}

HRESULT CTablonView::DoPasteSpecial()
{
    LONG can = 0;
    get_CanPasteSpecial(&can);
    HWND w = control_window();
    HWND owner = w && IsWindow(w) ? w : nullptr;
    if (!can) {
        MessageBox(owner, strings::kNoPasteFormat.data(), strings::kCaption.data(), MB_OK);
        return S_FALSE;
    }
    // The clipboard is fetched anew, as its content may have changed since the check above or
    // while the message loop ran.
    platform::ComPtr<IDataObject> data;
    if (FAILED(OleGetClipboard(data.put())) || !data) return S_FALSE;
    // The formats the form takes besides its own, in the order the dialog lists them; "%s" is the
    // offered object's name.
    OLEUIPASTEENTRYW entries[] = {
        {{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, kEveryMedium},
         u"ビットマップ形式",
         u"印刷イメージのビットマップ形式",
         0,
         0},
        {{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, kEveryMedium},
         u"拡張メタファイル形式",
         u"印刷イメージの拡張メタファイル形式",
         0,
         0},
        {{SuiteEmbedFormat(), nullptr, DVASPECT_CONTENT, -1, kEveryMedium}, u"%sの形式", u"%s", 0, 0},
    };
    OLEUIPASTESPECIALW ps{};
    ps.cbStruct = sizeof ps;
    // The dialog opens with Paste chosen and stays open if the clipboard changes; the paste still
    // uses the data object fetched above.
    ps.dwFlags = PSF_SELECTPASTE | PSF_HIDECHANGEICON | PSF_STAYONCLIPBOARDCHANGE;
    ps.hWndOwner = owner;
    ps.lpSrcDataObj = data.get();
    ps.arrPasteEntries = entries;
    ps.cPasteEntries = static_cast<int>(std::size(entries));
    const UINT answer = OleUIPasteSpecialW(&ps);
    if (answer == OLEUI_CANCEL) return S_FALSE;
    if (answer != OLEUI_OK) return S_OK;
    // The selected index counts within entries, but the branches compare formats, so the table can
    // be reordered without changing them.
    const CLIPFORMAT chosen = entries[ps.nSelectedIndex].fmtetc.cfFormat;
    HRESULT hr = S_OK;
    if (chosen == CF_BITMAP || chosen == CF_ENHMETAFILE) {
        hr = paste_picture(data.get(), chosen);
    } else if (chosen == SuiteEmbedFormat()) {
        HCURSOR before = SetCursor(LoadCursor(nullptr, MAKEINTRESOURCEW(IDC_WAIT)));
        hr = paste_embedded(data.get());
        SetCursor(before);
    } else {
        history_->DiscardPending();
        MessageBox(owner, strings::kNoPasteFormat2.data(), strings::kCaption.data(), MB_OK);
        return S_FALSE;
    }
    // Unlike DoPaste, which just returns the error, this command also tells the user.
    if (FAILED(hr)) {
        history_->DiscardPending();
        MessageBox(owner, strings::kPasteFailed.data(), strings::kCaption.data(), MB_OK);
        return hr;
    }
    invalidate();
    return S_OK;
}

}  // namespace tablonpane
