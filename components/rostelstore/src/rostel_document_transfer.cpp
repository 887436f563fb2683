// The item document's data transfer: the Edit item rendered into a data cache and offered
// through IDataObject, copy, cut and paste through the OLE clipboard, drops from another (or the
// same) item document, and the IOleObject members the clipboard needs.
#include <common/memory_storage.h>
#include <common/stream_io.h>
#include <platform/com/memory.h>
#include <platform/registry/registry.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui/service.h>

#include "node_access.h"
#include "rostel.h"
#include "rostel_document.h"
#include "rostelstore_strings.h"

namespace rostelstore {

using platform::ComPtr;

namespace {

// Carries items into and out of the document as OLE data. For a copy, render_edit_item fills
// cache_ and the document then offers itself as the IDataObject, so rendering has to come before a
// taker asks GetData for the item. DoCut and DoPaste bracket their work on the tree with hold()
// and end it with release_and_commit() or, on failure, revoke_and_commit(). DoDrop tries a source
// document first, then a stored item, then an embeddable object, and passes the first two to
// drop_item and drop_stored_item, which read the position flag in the same way.
CLIPFORMAT registered(std::u16string_view name)
{
    // A string_view need not end in a null, which RegisterClipboardFormat requires, so the name is
    // copied into a string first. Registered format numbers lie between 0xC000 and 0xFFFF, so the
    // cast to the 16-bit CLIPFORMAT loses nothing.
    const std::u16string n(name);
    return static_cast<CLIPFORMAT>(RegisterClipboardFormat(n.c_str()));
}

// Registered when the library loads, so that the numbers hold for the whole process.
const CLIPFORMAT kItemFormat = registered(strings::kItemFormat);
[[maybe_unused]] const CLIPFORMAT kFormFormat = registered(strings::kFormFormat);
const CLIPFORMAT kDescriptorFormat = registered(strings::kObjectDescriptor);

void put32(std::uint8_t* p, std::uint32_t v)
{
    // Lowest byte first, whatever the alignment of p: 52 (0x34) is written as 34 00 00 00.
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The object descriptor block: the 52-byte header, then the type name and the source of copy.
HGLOBAL make_descriptor(const CLSID& clsid, std::u16string_view type, std::u16string_view source, DWORD status)
{
    // Two bytes for each UTF-16 unit, terminator included. With a four-letter type and the same
    // source, each text takes 10 bytes and the block 52 + 10 + 10 = 72.
    const std::size_t type_bytes = (type.size() + 1) * 2, source_bytes = (source.size() + 1) * 2;
    const std::size_t total = sizeof(OBJECTDESCRIPTOR) + type_bytes + source_bytes;
    // The zero fill matters: the size and point fields and both string terminators are never
    // written below.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, total);
    if (!h) return nullptr;
    auto* p = static_cast<std::uint8_t*>(GlobalLock(h));
    if (!p) {
        GlobalFree(h);
        return nullptr;
    }
    put32(p, static_cast<std::uint32_t>(total));
    // The CLSID is laid out field by field: Data1 at 4, Data2 at 8, Data3 at 10 and the eight
    // bytes of Data4 at 12 to 19.
    put32(p + 4, clsid.Data1);
    for (int i = 0; i < 2; ++i)
        p[8 + i] = static_cast<std::uint8_t>(clsid.Data2 >> (8 * i)), p[10 + i] = static_cast<std::uint8_t>(clsid.Data3 >> (8 * i));
    for (int i = 0; i < 8; ++i)
        p[12 + i] = clsid.Data4[i];
    put32(p + 20, DVASPECT_CONTENT);
    // Size and point stay zero: the document has no view extent.
    put32(p + 40, status);
    // Both offsets count from the start of the block. With a four-letter type name the type is at
    // 52 and the source of copy at 52 + 10 = 62.
    put32(p + 44, sizeof(OBJECTDESCRIPTOR));
    put32(p + 48, static_cast<std::uint32_t>(sizeof(OBJECTDESCRIPTOR) + type_bytes));
    std::uint8_t* t = p + sizeof(OBJECTDESCRIPTOR);
    for (char16_t c : type)
        *t++ = static_cast<std::uint8_t>(c), *t++ = static_cast<std::uint8_t>(c >> 8);
    // Steps over the type's terminator, already zero, so that the source starts at the offset
    // stored above.
    t += 2;
    for (char16_t c : source)
        *t++ = static_cast<std::uint8_t>(c), *t++ = static_cast<std::uint8_t>(c >> 8);
    // The block is movable, so it is unlocked before its handle goes out. From here the caller
    // owns the handle.
    GlobalUnlock(h);
    return h;
}

// The registered name of a class: the default value of its CLSID key.
HRESULT registered_user_type(const CLSID& clsid, LPOLESTR* out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::u16string key = u"CLSID\\" + platform::guid_to_u16string(clsid);
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return REGDB_E_CLASSNOTREG;
    DWORD type = 0, size = 0;
    // The first query asks only for the size in bytes; the second fills a buffer of that size. An
    // empty value skips the second query and gives an empty name.
    LSTATUS st = RegQueryValueEx(h, nullptr, nullptr, &type, nullptr, &size);
    std::u16string text(size / 2, u'\0');
    if (st == ERROR_SUCCESS && size)
        st = RegQueryValueEx(h, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size);
    RegCloseKey(h);
    // Only a plain string is accepted. Another value type, REG_EXPAND_SZ included, is reported as
    // a read error.
    if (st != ERROR_SUCCESS || type != REG_SZ) return REGDB_E_READREGDB;
    // The stored size usually counts the terminator, but need not. Ten bytes for a four-letter
    // name give five units, and trimming brings them back to four.
    while (!text.empty() && text.back() == u'\0')
        text.pop_back();
    // Allocated with the COM task allocator, because the caller frees it with CoTaskMemFree, as
    // render_edit_item does.
    const std::size_t bytes = (text.size() + 1) * sizeof(OLECHAR);
    *out = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    std::copy(text.begin(), text.end(), *out);
    (*out)[text.size()] = 0;
    return S_OK;
}

// Whether `item` is `root` or lies below it.
bool inside(IUnknown* item, IUnknown* root)
{
    ComPtr<IUnknown> at = identity_of(item);
    // Climbs from the item through its parents, testing before each step, so the item itself
    // counts as inside. The bound ends the climb with false should the parent links ever form a
    // loop.
    for (int depth = 0; at && depth < 100000; ++depth) {
        if (platform::same_object(at.get(), root)) return true;
        ComPtr<IRostel> node = node_of(at.get());
        ComPtr<IUnknown> parent;
        if (!node || node->get_Parent(parent.put()) != S_OK) return false;
        at = identity_of(parent.get());
    }
    return false;
}

}  // namespace

CLIPFORMAT CRostelDocument::item_format()
{
    return kItemFormat;
}

// ---- undo holds ----

void CRostelDocument::hold()
{
    // The engine is optional here: without one, the three hold methods do nothing. DoCut and
    // DoPaste refuse to run in that case, before they call hold().
    if (engine_) engine_->SetSemapho(1);
}

// Ends a hold whose changes stand. The semaphore is lowered before the commit.
void CRostelDocument::release_and_commit()
{
    if (!engine_) return;
    engine_->SetSemapho(0);
    engine_->Commit();
}

// The failure exit of DoCut and DoPaste: Revoke comes before the commit, where release_and_commit
// lowers the semaphore instead.
void CRostelDocument::revoke_and_commit()
{
    if (!engine_) return;
    engine_->Revoke();
    engine_->Commit();
}

// ---- rendering ----

HRESULT CRostelDocument::render_edit_item()
{
    // Emptied first, so that a rendering that fails or stops early cannot leave the previous item
    // on offer.
    cache_.empty_cache();

    CLSID clsid{};
    if (FAILED(GetUserClassID(&clsid))) clsid = CLSID{};
    LPOLESTR type = nullptr;
    // The result is not checked: if the class name cannot be read, type stays null and the
    // descriptor carries empty texts.
    GetUserType(USERCLASSTYPE_FULL, &type);
    const std::u16string type_text = type ? std::u16string(type) : std::u16string();
    CoTaskMemFree(type);
    DWORD status = 0;
    if (FAILED(GetMiscStatus(DVASPECT_CONTENT, &status))) status = 0;
    // The document has no moniker: the type name is the source of copy as well.
    HGLOBAL descriptor = make_descriptor(clsid, type_text, type_text, status);
    if (!descriptor) return E_FAIL;
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = descriptor;
    // The medium is not released here, since the cache keeps it and releases it later.
    cache_.cache_data(kDescriptorFormat, m);

    ComPtr<IRostel> edit = edit_node();
    ComPtr<IPersistStorage> persist;
    // Without an Edit item, or with one that cannot be stored, rendering still succeeds, but the
    // cache holds the descriptor alone and GetData then answers DV_E_FORMATETC.
    if (!edit || FAILED(edit->QueryInterface(IID_IPersistStorage, persist.put_void()))) return S_OK;
    common::MemoryStorage memory;
    HRESULT hr = common::CreateMemoryStorage(memory);
    if (FAILED(hr)) return hr;
    // FALSE tells the item that this is not the storage it was loaded from, so it has to write
    // itself in full.
    if (FAILED(hr = OleSave(persist.get(), memory.storage.get(), FALSE))) return hr;
    // Ends the no-scribble state that a save puts the item in. The null storage means it carries
    // on with the one it already has, not with this temporary one.
    persist->SaveCompleted(nullptr);
    if (FAILED(hr = memory.storage->Commit(STGC_DEFAULT))) return hr;
    STGMEDIUM item{};
    item.tymed = TYMED_ISTORAGE;
    item.pstg = memory.storage.detach();  // keeps its lock bytes alive
    cache_.cache_data(kItemFormat, item);
    return S_OK;
}

// ---- IDataObject ----

HRESULT CRostelDocument::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium)
{
    if (!pformatetcIn || !pmedium) return E_POINTER;
    if (pformatetcIn->cfFormat != kItemFormat) return DV_E_FORMATETC;
    const platform::ui::DataCache::Entry* e = cache_.find(kItemFormat);
    // No entry means that nothing has been rendered yet or that the last rendering had no item to
    // store.
    if (!e) return DV_E_FORMATETC;
    // A copy of the medium: the taker owns it, and the cache keeps and later releases its own.
    *pmedium = STGMEDIUM{};
    return platform::ui::copy_stg_medium(e->format, *pmedium, e->medium);
}

HRESULT CRostelDocument::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return E_NOTIMPL;
}

HRESULT CRostelDocument::QueryGetData(FORMATETC*)
{
    return E_NOTIMPL;
}

HRESULT CRostelDocument::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* pformatetcOut)
{
    // The IDataObject contract wants ptd set to null even when the call is not implemented.
    if (pformatetcOut) pformatetcOut->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT CRostelDocument::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return E_NOTIMPL;
}

HRESULT CRostelDocument::EnumFormatEtc(DWORD, IEnumFORMATETC** ppenumFormatEtc)
{
    // Lists what the last rendering left in the cache, so the answer changes with each
    // render_edit_item.
    return cache_.enumerate(ppenumFormatEtc);
}

HRESULT CRostelDocument::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*)
{
    return E_NOTIMPL;
}

HRESULT CRostelDocument::DUnadvise(DWORD)
{
    return E_NOTIMPL;
}

HRESULT CRostelDocument::EnumDAdvise(IEnumSTATDATA**)
{
    return E_NOTIMPL;
}

// ---- IOleObject ----

HRESULT CRostelDocument::SetClientSite(IOleClientSite* pClientSite)
{
    ole_site_ = ComPtr<IOleClientSite>(pClientSite);
    // Dropped before the query, so that a new site without IDispatch, or a null site, does not
    // leave the old site's ambient properties in use.
    ambient_.reset();
    if (pClientSite) pClientSite->QueryInterface(IID_IDispatch, ambient_.put_void());
    return S_OK;
}

HRESULT CRostelDocument::GetClientSite(IOleClientSite** ppClientSite)
{
    if (!ppClientSite) return E_POINTER;
    return ole_site_.copy_to(ppClientSite);
}

HRESULT CRostelDocument::SetHostNames(LPCOLESTR, LPCOLESTR)
{
    return S_OK;
}

HRESULT CRostelDocument::Close(DWORD dwSaveOption)
{
    // A request to prompt is treated like save-if-dirty: the user is not asked. OLECLOSE_NOSAVE
    // skips the save, and the result of SaveObject does not affect the answer.
    if ((dwSaveOption == OLECLOSE_SAVEIFDIRTY || dwSaveOption == OLECLOSE_PROMPTSAVE) && ole_site_ &&
        IsDirty() == S_OK)
        ole_site_->SaveObject();
    return S_OK;
}

HRESULT CRostelDocument::SetMoniker(DWORD, IMoniker*)
{
    return E_NOTIMPL;
}

HRESULT CRostelDocument::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    if (ppmk) *ppmk = nullptr;
    return E_NOTIMPL;
}

HRESULT CRostelDocument::InitFromData(IDataObject*, BOOL, DWORD)
{
    return E_NOTIMPL;
}

HRESULT CRostelDocument::GetClipboardData(DWORD, IDataObject** ppDataObject)
{
    if (!ppDataObject) return E_POINTER;
    *ppDataObject = nullptr;
    // Rendered afresh on each call. The object handed out is the document itself, not a snapshot,
    // so a later rendering also changes what an earlier taker reads.
    const HRESULT hr = render_edit_item();
    if (FAILED(hr)) return hr;
    return QueryInterface(IID_IDataObject, reinterpret_cast<void**>(ppDataObject));
}

HRESULT CRostelDocument::DoVerb(LONG, MSG*, IOleClientSite*, LONG, HWND, LPCRECT)
{
    return E_NOTIMPL;
}

HRESULT CRostelDocument::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb)
{
    if (!ppEnumOleVerb) return E_POINTER;
    *ppEnumOleVerb = nullptr;
    // The class registers no verbs.
    return OLEOBJ_E_NOVERBS;
}

HRESULT CRostelDocument::Update()
{
    return S_OK;
}

HRESULT CRostelDocument::IsUpToDate()
{
    return S_OK;
}

HRESULT CRostelDocument::GetUserClassID(CLSID* pClsid)
{
    if (!pClsid) return E_POINTER;
    *pClsid = CLSID_RostelDocument;
    return S_OK;
}

HRESULT CRostelDocument::GetUserType(DWORD, LPOLESTR* pszUserType)
{
    // The requested form of the name is ignored: full, short and application name all give the
    // registered class name.
    return registered_user_type(CLSID_RostelDocument, pszUserType);
}

HRESULT CRostelDocument::SetExtent(DWORD, SIZEL*)
{
    return E_NOTIMPL;
}

HRESULT CRostelDocument::GetExtent(DWORD, SIZEL*)
{
    return E_NOTIMPL;
}

HRESULT CRostelDocument::Advise(IAdviseSink*, DWORD* pdwConnection)
{
    if (pdwConnection) *pdwConnection = 0;
    return E_NOTIMPL;
}

HRESULT CRostelDocument::Unadvise(DWORD)
{
    return E_NOTIMPL;
}

HRESULT CRostelDocument::EnumAdvise(IEnumSTATDATA** ppenumAdvise)
{
    if (ppenumAdvise) *ppenumAdvise = nullptr;
    return E_NOTIMPL;
}

HRESULT CRostelDocument::GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus)
{
    // The status bits come from the class's registry entries. render_edit_item uses zero when this
    // fails.
    return OleRegGetMiscStatus(CLSID_RostelDocument, dwAspect, pdwStatus);
}

HRESULT CRostelDocument::SetColorScheme(LOGPALETTE*)
{
    return E_NOTIMPL;
}

// ---- copy, cut and paste ----

HRESULT CRostelDocument::get_CanPaste(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = IsClipboardFormatAvailable(kItemFormat) ? 1 : 0;
    return S_OK;
}

HRESULT CRostelDocument::DoCopy()
{
    HRESULT hr = render_edit_item();
    if (FAILED(hr)) return hr;
    ComPtr<IDataObject> self;
    QueryInterface(IID_IDataObject, self.put_void());
    if (FAILED(hr = OleSetClipboard(self.get()))) return hr;
    // Another program can take the clipboard right after it was set. The user is told, and the
    // failure makes DoCut keep the item.
    if (OleIsCurrentClipboard(self.get()) != S_OK) {
        const std::u16string text(strings::kCopyFailed), caption(strings::kCopyCaption);
        MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK);
        return E_FAIL;
    }
    // Flushing makes OLE place the data itself on the clipboard and let go of this object, so the
    // copy outlives later changes to the cache and the closing of the document.
    return OleFlushClipboard();
}

HRESULT CRostelDocument::DoCut()
{
    if (!engine_) return E_UNEXPECTED;
    hold();
    // The copy comes before the removal: if the clipboard did not take the item, the tree has not
    // been touched.
    const HRESULT hr = DoCopy();
    if (FAILED(hr)) {
        revoke_and_commit();
        return hr;
    }
    // The root cannot be removed: cutting it copies it and leaves the tree as it is.
    Remove(edit_.get(), TRUE);
    release_and_commit();
    return S_OK;
}

HRESULT CRostelDocument::DoPaste(LONG bOverwrite)
{
    if (!engine_) return E_UNEXPECTED;
    hold();
    // A clipboard without the item format is no error: the hold is closed and the paste does
    // nothing.
    if (!IsClipboardFormatAvailable(kItemFormat)) {
        release_and_commit();
        return S_OK;
    }
    ComPtr<IDataObject> board;
    if (FAILED(OleGetClipboard(board.put())) || !board) {
        revoke_and_commit();
        return E_FAIL;
    }
    // The lindex of -1 asks for the whole item, and only a storage medium is accepted.
    FORMATETC f{kItemFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM m{};
    HRESULT hr = board->GetData(&f, &m);
    if (FAILED(hr)) {
        revoke_and_commit();
        return hr;
    }
    // A medium with pUnkForRelease still belongs to its provider. It is exchanged for a copy of
    // our own, and the provider's is released whether or not the copying succeeded.
    if (m.pUnkForRelease) {
        STGMEDIUM own{};
        hr = platform::ui::copy_stg_medium(f, own, m);
        ReleaseStgMedium(&m);
        if (FAILED(hr)) {
            revoke_and_commit();
            return E_FAIL;
        }
        m = own;
    }
    if (m.tymed != TYMED_ISTORAGE || !m.pstg) {
        ReleaseStgMedium(&m);
        revoke_and_commit();
        return E_FAIL;
    }
    // Takes its own reference before ReleaseStgMedium gives up the medium's; in the other order
    // the storage could be gone before it is read.
    ComPtr<IStorage> stg(m.pstg);
    ReleaseStgMedium(&m);

    ComPtr<IRostel> edit = edit_node();
    ComPtr<IRostel> item;
    // Overwriting loads the data into the Edit item itself; otherwise a new item is loaded and
    // then added below the Edit item.
    if (bOverwrite)
        item = edit;
    else if (FAILED(CRostel::create(item)))
        item.reset();
    ComPtr<IPersistStorage> persist;
    if (item && SUCCEEDED(item->QueryInterface(IID_IPersistStorage, persist.put_void())) &&
        SUCCEEDED(persist->Load(stg.get()))) {
        persist->SaveCompleted(nullptr);
        stg->Commit(STGC_DEFAULT);
        if (bOverwrite) {
            // The replaced item stays where it is in the tree, so this notification is what
            // announces its new content.
            RequestNotify(nullptr, static_cast<ULONG>(ROSTEL_CHANGED_ANY), identity_of(item.get()).get());
        } else if (edit && SUCCEEDED(edit->Add(item.get()))) {
            RequestNotify(nullptr, static_cast<ULONG>(ROSTEL_CHANGED_ANY), identity_of(item.get()).get());
        }
        dirty_ = true;
    }
    release_and_commit();
    return S_OK;
}

// ---- drops ----

namespace {

// The item above the given one. Both callers take a null result to mean that there is no place
// beside the target and answer S_FALSE.
ComPtr<IRostel> parent_of(IRostel* item)
{
    ComPtr<IUnknown> parent_unk;
    item->get_Parent(parent_unk.put());
    return node_of(parent_unk.get());
}

// The dropped item into the target (flag 1), or before (2) or after (3) it under its parent.
HRESULT place_item(IRostel* target, IRostel* parent, IUnknown* item, SHORT nFlag)
{
    // The parent is used only for flags 2 and 3 and may be null for 1. Callers filter out other
    // flags, because anything that is not 1 or 2 would land after the target.
    if (nFlag == 1) return target->Add(item);
    return nFlag == 2 ? parent->InsertBefore(target, item) : parent->InsertAfter(target, item);
}

}  // namespace

// Drops the Edit item of a live source document. Flag 0 replaces the target's content with that of
// the dragged item; flags 1 to 3 place a clone, so the source keeps its own item.
HRESULT CRostelDocument::drop_item(IRostel* target, IRostelDocument* source, SHORT nFlag)
{
    ComPtr<IUnknown> dragged_unk;
    source->get_Edit(dragged_unk.put());
    ComPtr<IRostel> dragged = node_of(dragged_unk.get());
    if (nFlag == 0) {
        if (!dragged) return E_NOINTERFACE;
        ComPtr<IPersistStorage> persist;
        if (FAILED(dragged->QueryInterface(IID_IPersistStorage, persist.put_void()))) return E_NOINTERFACE;
        common::MemoryStorage memory;
        HRESULT hr = common::CreateMemoryStorage(memory);
        if (FAILED(hr)) return hr;
        if (FAILED(hr = persist->Save(memory.storage.get(), FALSE))) return hr;
        // The dragged item stays in use in its document, so it is released from the saving state
        // without being moved to the temporary storage.
        persist->SaveCompleted(nullptr);
        if (FAILED(hr = memory.storage->Commit(STGC_DEFAULT))) return hr;
        ComPtr<IStream> contents;
        // The target is loaded through its stream interface and not from the storage, so it does
        // not become tied to this temporary storage.
        if (FAILED(hr = common::open_contents(memory.storage.get(), contents.put()))) return hr;
        ComPtr<IPersistStreamInit> into;
        if (FAILED(hr = target->QueryInterface(IID_IPersistStreamInit, into.put_void()))) return hr;
        if (FAILED(hr = into->Load(contents.get()))) return hr;
        dirty_ = true;
        return S_OK;
    }
    // An unknown flag changes nothing and still counts as success; S_FALSE is kept for a drop that
    // finds no item or no place.
    if (nFlag < 1 || nFlag > 3) return S_OK;
    if (!dragged) return S_FALSE;
    // A drop beside the target needs its parent, found before the copy is made: a copy's children
    // hold it, so a copy that finds no place would otherwise never go.
    ComPtr<IRostel> parent;
    if (nFlag != 1 && !(parent = parent_of(target))) return S_FALSE;
    ComPtr<IUnknown> clone;
    HRESULT hr = dragged->Clone(clone.put());
    if (FAILED(hr)) return hr;
    hr = place_item(target, parent.get(), clone.get(), nFlag);
    if (FAILED(hr))
        if (ComPtr<IRostel> left = node_of(clone.get())) left->Clear();
    return hr;
}

// The counterpart of drop_item for an item that arrives as stored bytes: flags mean the same, but
// a new item is loaded from the storage where the other makes a clone.
HRESULT CRostelDocument::drop_stored_item(IRostel* target, IStorage* storage, SHORT nFlag)
{
    if (nFlag == 0) {
        // The target reads the dropped item's stream in its own place, as from a document.
        ComPtr<IStream> contents;
        HRESULT hr = common::open_contents(storage, contents.put());
        if (FAILED(hr)) return hr;
        ComPtr<IPersistStreamInit> into;
        if (FAILED(hr = target->QueryInterface(IID_IPersistStreamInit, into.put_void()))) return hr;
        if (FAILED(hr = into->Load(contents.get()))) return hr;
        dirty_ = true;
        return S_OK;
    }
    if (nFlag < 1 || nFlag > 3) return S_OK;
    ComPtr<IRostel> parent;
    // Checked before an item is created, so a target without a parent leaves nothing to clean up.
    if (nFlag != 1 && !(parent = parent_of(target))) return S_FALSE;
    ComPtr<IRostel> item;
    HRESULT hr = CRostel::create(item);
    if (FAILED(hr)) return hr;
    ComPtr<IPersistStorage> persist;
    // Each step stores its result in hr, so a failed query, load or placement reaches the same
    // cleanup below.
    if (SUCCEEDED(hr = item->QueryInterface(IID_IPersistStorage, persist.put_void())) &&
        SUCCEEDED(hr = persist->Load(storage))) {
        persist->SaveCompleted(nullptr);
        hr = place_item(target, parent.get(), item.get(), nFlag);
    }
    // An item read in part, or one that found no place, goes with its subtree.
    if (FAILED(hr)) item->Clear();
    return hr;
}

HRESULT CRostelDocument::DoDrop(IUnknown* pTrg, IDataObject* pDataObj, SHORT nFlag)
{
    ComPtr<IRostel> target = node_of(pTrg);
    // A target that is not an item, or missing data, is a drop not taken, not an error, and is
    // answered before the engine is looked at.
    if (!target || !pDataObj) return S_FALSE;
    if (!engine_) return E_UNEXPECTED;
    ComPtr<IRostelDocument> source;
    if (SUCCEEDED(pDataObj->QueryInterface(IID_IRostelDocument, source.put_void())) && source) {
        // Within one document an item cannot go onto itself or below itself: the move that
        // follows would take the copy away with the original.
        if (platform::same_object(source.get(), controlling_unknown()) && nFlag >= 0 && nFlag <= 3) {
            ComPtr<IUnknown> dragged;
            source->get_Edit(dragged.put());
            // The climb starts at the target: dropping an item on its own grandchild goes up two
            // parents, meets the dragged item and is refused.
            if (dragged && inside(pTrg, dragged.get())) return S_FALSE;
        }
        return drop_as_one_step([&] { return drop_item(target.get(), source.get(), nFlag); });
    }
    // An item dragged from another program comes as the item format, the bytes the clipboard
    // carries: read as a paste reads them, and dropped as a document's item would be.
    FORMATETC format{kItemFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM medium{};
    // A failure here only means that the source does not offer the item format, and the object
    // route below is tried next.
    if (SUCCEEDED(pDataObj->GetData(&format, &medium))) {
        ComPtr<IStorage> storage;
        if (medium.tymed == TYMED_ISTORAGE && medium.pstg) storage = ComPtr<IStorage>(medium.pstg);
        ReleaseStgMedium(&medium);
        // The source claimed the item format but gave no storage. The drop ends here and does not
        // go on to the object route.
        if (!storage) return S_FALSE;
        return drop_as_one_step([&] { return drop_stored_item(target.get(), storage.get(), nFlag); });
    }
    ComPtr<IDispatch> object;
    if (SUCCEEDED(pDataObj->QueryInterface(IID_IDispatch, object.put_void())) && object) {
        // The target embeds its own copy of the object, made by put_ObjectEx. If saving that copy
        // fails, the old object stays in place, so the hold is closed in the same way for success
        // and failure.
        hold();
        const HRESULT hr = target->put_ObjectEx(object.get());
        release_and_commit();
        return hr;
    }
    return S_FALSE;
}

}  // namespace rostelstore
