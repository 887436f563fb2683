/*
 * Lets a user choose, create and paste embedded objects, backed by the classes registered under
 * HKEY_CLASSES_ROOT and by in-process COM servers. The class list comes from the registry and from
 * creating each marked class to see what it answers. The insert dialog offers that list, then
 * makes a new object or passes a chosen file to OleCreateFromFile. Copying saves an object into an
 * in-memory compound file under SuiteEmbedFormat, and pasting reads such a storage back, checks
 * its class and loads the object from the caller's storage. The dialogs themselves are run by the
 * UI service, which returns an index into the lists built here.
 */
#include <platform/com/com_ptr.h>
#include <platform/ui/capture.h>
#include <platform/com/guid.h>
#include <platform/com/runtime.h>
#include <platform/registry/registry.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui/insert_object.h>
#include <platform/ui/paste_special.h>
#include <platform/ui/service.h>

#include <algorithm>
#include <optional>

namespace {

using platform::ComPtr;

// Empty stands for a missing key, an unreadable value, a type other than REG_SZ and an empty text
// alike, so callers only test for empty before falling back.
std::u16string key_default(HKEY root, const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    char16_t buf[512] = {};
    // The size offered leaves out the last element: 512 characters take 1024 bytes, of which 1022
    // may be filled. The zero left at the end terminates the text even if the registry holds it
    // without a terminator. A longer value makes the query fail and reads as empty.
    DWORD size = sizeof buf - sizeof(char16_t), type = 0;
    const LSTATUS st = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (st != ERROR_SUCCESS || type != REG_SZ) return {};
    return std::u16string(buf);
}

bool key_exists(const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// A class that can be kept as an embedded object: created in process, it answers IOleObject and
// IPersistStorage.
bool embeddable(REFCLSID clsid)
{
    ComPtr<IUnknown> probe;
    // This really loads the server and makes an object, so it costs far more than a registry
    // lookup. The probe is released when the function returns.
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, probe.put_void())) || !probe)
        return false;
    ComPtr<IOleObject> ole;
    ComPtr<IPersistStorage> persist;
    return SUCCEEDED(probe->QueryInterface(IID_IOleObject, ole.put_void())) && ole &&
           SUCCEEDED(probe->QueryInterface(IID_IPersistStorage, persist.put_void())) && persist;
}

// Looks only at the registry and creates nothing, which is why IsInsertableClass asks this before
// embeddable.
bool marked_insertable(REFCLSID clsid)
{
    return key_exists(u"CLSID\\" + platform::guid_to_u16string(clsid) + u"\\Insertable");
}

// A class that takes in a file: created in process, it answers IPersistFile.
bool takes_files(REFCLSID clsid)
{
    ComPtr<IPersistFile> file;
    return SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, file.put_void())) && file;
}

// The file the user chooses for the chooser's file entry; empty when cancelled.
std::u16string choose_file(HWND owner, const std::u16string& title)
{
    platform::ui::FileDialogRequest request;
    request.kind = platform::ui::FileDialogRequest::Kind::open;
    request.owner = owner;
    request.title = title;
    request.filter = u"すべてのファイル (*.*)|*.*||";
    const auto chosen = platform::ui::run_file_dialog(request);
    return chosen.empty() ? std::u16string() : chosen.front();
}

// The storage of the embedded object a data object offers under SuiteEmbedFormat, as a storage
// or as the bytes of a compound file (then opened read-only on `bytes`, which must outlive it).
HRESULT offered_storage(IDataObject* data, ComPtr<IStorage>& source, ComPtr<ILockBytes>& bytes)
{
    // Both media are named, so the data object may answer with either; the branches below go by
    // the medium it actually returned.
    FORMATETC format{SuiteEmbedFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE | TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (!data || FAILED(data->GetData(&format, &medium))) return DV_E_FORMATETC;
    HRESULT hr = S_OK;
    if (medium.tymed == TYMED_ISTORAGE && medium.pstg) {
        source = ComPtr<IStorage>(medium.pstg);
    } else if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        std::vector<std::uint8_t> image;
        hr = platform::ui::bytes_of_medium(medium, image);
        if (SUCCEEDED(hr)) hr = platform::create_memory_lock_bytes(image.data(), image.size(), bytes.put());
        if (SUCCEEDED(hr))
            hr = StgOpenStorageOnILockBytes(bytes.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                            source.put());
    } else {
        // The data object answered with another medium, or with a null storage or memory handle.
        hr = DV_E_TYMED;
    }
    // Reached on failure as well, so the medium is freed on every path after a successful GetData.
    // It gives up the medium's own hold on the storage; `source` is what the caller goes on with.
    ReleaseStgMedium(&medium);
    return hr;
}

// A text with its "%s" replaced by `name`.
std::u16string fill_in(LPCWSTR text, const std::u16string& name)
{
    std::u16string out = text ? std::u16string(text) : std::u16string();
    // Only the first "%s" is replaced, and the inserted name is not searched again, so a name that
    // itself contains "%s" comes through unchanged.
    if (const auto at = out.find(u"%s"); at != std::u16string::npos) out.replace(at, 2, name);
    return out;
}

// The chooser's answer after making the object: a failure is kept in sc.
UINT hand_over(LPOLEUIINSERTOBJECTW lpio, HRESULT hr)
{
    if (FAILED(hr)) {
        lpio->sc = hr;
        return OLEUI_IOERR_SCODEHASERROR;
    }
    return OLEUI_OK;
}

}  // namespace

namespace platform::ui {

// Creates an object of every class marked Insertable, so each call is slow and the result is not
// cached. An unreadable CLSID key gives an empty list.
std::vector<InsertableClass> InsertableClasses()
{
    std::vector<InsertableClass> out;
    HKEY classes = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, u"CLSID", 0, KEY_READ, &classes) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
        char16_t name[64] = {};
        // Set anew on each turn because RegEnumKeyEx overwrites it with the length it read. The 64
        // characters hold a class id in braces (38 characters); a key with a longer name fails the
        // call and is skipped.
        DWORD length = 64;
        const LSTATUS st = RegEnumKeyEx(classes, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (st == ERROR_NO_MORE_ITEMS) break;
        if (st != ERROR_SUCCESS) continue;
        CLSID clsid{};
        if (FAILED(CLSIDFromString(name, &clsid))) continue;
        const std::u16string key = u"CLSID\\" + std::u16string(name);
        if (!key_exists(key + u"\\Insertable") || !embeddable(clsid)) continue;
        // The name falls back from the class's own description to its ProgID and then to the class
        // id text, so every entry has something to show.
        std::u16string shown = key_default(HKEY_CLASSES_ROOT, key);
        if (shown.empty()) shown = key_default(HKEY_CLASSES_ROOT, key + u"\\ProgID");
        if (shown.empty()) shown = name;
        out.push_back(InsertableClass{clsid, std::move(shown)});
    }
    RegCloseKey(classes);
    // Names compare by UTF-16 code unit, not by the user's language. Classes with equal names keep
    // their registry order. OleCreateFromFile relies on this order when it picks a class by
    // itself.
    std::stable_sort(out.begin(), out.end(),
                     [](const InsertableClass& a, const InsertableClass& b) { return a.name < b.name; });
    return out;
}

bool IsInsertableClass(REFCLSID clsid)
{
    return marked_insertable(clsid) && embeddable(clsid);
}

// The counterpart of OleCreateFromData: what is stored here under SuiteEmbedFormat is what
// offered_storage later finds. On failure *out stays null.
HRESULT CreateEmbedDataObject(IPersistStorage* object, IDataObject** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!object) return E_INVALIDARG;
    ComPtr<ILockBytes> bytes;
    ComPtr<IStorage> storage;
    HRESULT hr = create_memory_lock_bytes(nullptr, 0, bytes.put());
    if (SUCCEEDED(hr))
        hr = StgCreateDocfileOnILockBytes(bytes.get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                          storage.put());
    // FALSE says the storage is not the one the object was loaded from. OleSave also writes the
    // class id into it, which the pasting side needs to know what to create.
    if (SUCCEEDED(hr)) hr = OleSave(object, storage.get(), FALSE);
    if (SUCCEEDED(hr)) {
        // Ends the save and lets the object write to its storage again; null tells it that it
        // keeps the storage it had and does not move to the copy.
        object->SaveCompleted(nullptr);
        hr = storage->Commit(STGC_DEFAULT);
    }
    if (FAILED(hr)) return hr;
    ComPtr<IDataObject> data;
    DataCache* cache = nullptr;
    if (FAILED(hr = create_data_object(data.put(), &cache))) return hr;
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTORAGE;
    // Moves the storage's reference into the medium, so the ComPtr no longer releases it on
    // return.
    medium.pstg = storage.detach();
    cache->cache_data(SuiteEmbedFormat(), medium);
    *out = data.detach();
    return S_OK;
}

}  // namespace platform::ui

// The name is registered on the first call and the number kept for the life of the process, so
// copying and pasting agree on it.
CLIPFORMAT SuiteEmbedFormat()
{
    static const CLIPFORMAT format = static_cast<CLIPFORMAT>(RegisterClipboardFormatW(u"Suite Embedded Object"));
    return format;
}

// The checks for a new object run before the chooser opens, so a caller's mistake is reported
// without asking the user. The arguments for a file object are checked only once the user has
// picked a file, since they matter only then. Cancelling either dialog returns OLEUI_CANCEL and
// leaves clsid and dwFlags as they came.
UINT OleUIInsertObjectW(LPOLEUIINSERTOBJECTW lpio)
{
    if (!lpio) return OLEUI_ERR_STRUCTURENULL;
    if (lpio->cbStruct != sizeof(OLEUIINSERTOBJECTW)) return OLEUI_ERR_STRUCTUREINVALID;
    const bool create = (lpio->dwFlags & IOF_CREATENEWOBJECT) != 0;
    if (create && !lpio->lpIStorage) return OLEUI_IOERR_LPISTORAGEINVALID;
    if (create && !lpio->ppvObj) return OLEUI_IOERR_PPVOBJINVALID;
    if (lpio->lpszFile && lpio->cchFile == 0) return OLEUI_IOERR_CCHFILEINVALID;
    lpio->sc = S_OK;

    // The classes offered, less the excluded ones; a class that takes in files is offered as the
    // file entry, first, when the caller gave a buffer for the file's path.
    const CLSID* exclude_end = lpio->lpClsidExclude ? lpio->lpClsidExclude + lpio->cClsidExclude : nullptr;
    std::vector<platform::ui::InsertableClass> offered;
    std::optional<CLSID> file_class;
    for (auto& c : platform::ui::InsertableClasses()) {
        if (lpio->lpClsidExclude && std::find(lpio->lpClsidExclude, exclude_end, c.clsid) != exclude_end) continue;
        // With a path buffer, the first class by name that takes files stands behind the file
        // entry, and no such class is listed by its own name. Without a buffer there is no file
        // entry and they are listed like the others.
        if (takes_files(c.clsid)) {
            if (lpio->lpszFile && !file_class) file_class = c.clsid;
            if (lpio->lpszFile) continue;
        }
        offered.push_back(std::move(c));
    }
    std::vector<std::u16string> names;
    if (file_class) names.push_back(platform::ui::kInsertFromFileEntry);
    for (const auto& c : offered)
        names.push_back(c.name);
    const std::u16string caption = lpio->lpszCaption ? std::u16string(lpio->lpszCaption) : u"オブジェクトの挿入";
    platform::ui::cancel_capture_for_modal();
    const auto chosen = platform::ui::service().choose_insertable(lpio->hWndOwner, caption, names);
    // An index past the list counts as a cancel; with nothing to offer, that holds for any index.
    if (!chosen || *chosen >= names.size()) return OLEUI_CANCEL;

    if (file_class && *chosen == 0) {
        const std::u16string path = choose_file(lpio->hWndOwner, caption);
        if (path.empty()) return OLEUI_CANCEL;
        // The path goes back when it fits the caller's buffer; the object is made either way.
        lpio->lpszFile[0] = 0;
        // The comparison leaves room for the terminator: with cchFile 260, a path of 259
        // characters is copied and one of 260 leaves the buffer as an empty string.
        if (path.size() < lpio->cchFile) std::copy(path.c_str(), path.c_str() + path.size() + 1, lpio->lpszFile);
        lpio->clsid = *file_class;
        lpio->dwFlags = (lpio->dwFlags & ~(IOF_SELECTCREATENEW | IOF_CREATENEWOBJECT)) | IOF_SELECTCREATEFROMFILE;
        // Without IOF_CREATEFILEOBJECT the caller gets just the class, the path and the flag
        // saying that a file was chosen, and makes the object itself.
        if (!(lpio->dwFlags & IOF_CREATEFILEOBJECT)) return OLEUI_OK;
        if (!lpio->lpIStorage) return OLEUI_IOERR_LPISTORAGEINVALID;
        if (!lpio->ppvObj) return OLEUI_IOERR_PPVOBJINVALID;
        return hand_over(lpio,
                         OleCreateFromFile(lpio->clsid, path.c_str(), lpio->iid, lpio->oleRender, lpio->lpFormatEtc,
                                           lpio->lpIOleClientSite, lpio->lpIStorage, lpio->ppvObj));
    }
    // The file entry takes place 0 of the names but is not in `offered`. With it, choice 3 is
    // offered[2]; without it, choice 3 is offered[3].
    lpio->clsid = offered[*chosen - (file_class ? 1 : 0)].clsid;
    lpio->dwFlags = (lpio->dwFlags & ~(IOF_CREATEFILEOBJECT | IOF_SELECTCREATEFROMFILE)) | IOF_SELECTCREATENEW;
    if (!create) return OLEUI_OK;

    *lpio->ppvObj = nullptr;
    ComPtr<IOleObject> object;
    HRESULT hr = CoCreateInstance(lpio->clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, object.put_void());
    ComPtr<IPersistStorage> persist;
    if (SUCCEEDED(hr)) hr = object->QueryInterface(IID_IPersistStorage, persist.put_void());
    // The site is set before InitNew, so the object already knows its container when it sets
    // itself up on the storage.
    if (SUCCEEDED(hr) && lpio->lpIOleClientSite) hr = object->SetClientSite(lpio->lpIOleClientSite);
    // Records the class in the caller's storage, so that a later load can tell which server to
    // create.
    if (SUCCEEDED(hr)) hr = WriteClassStg(lpio->lpIStorage, lpio->clsid);
    if (SUCCEEDED(hr)) hr = persist->InitNew(lpio->lpIStorage);
    if (SUCCEEDED(hr)) hr = object->QueryInterface(lpio->iid, lpio->ppvObj);
    // A half-made object must not keep pointing at the caller's site; the ComPtrs then release it.
    if (FAILED(hr) && object) object->SetClientSite(nullptr);
    return hand_over(lpio, hr);
}

// The render option and the format are accepted but have no effect. The object is created, loaded
// from the file and saved into pStg before it meets the client site, so a file that fails to load
// never reaches the site.
HRESULT OleCreateFromFile(REFCLSID rclsid, LPCOLESTR lpszFileName, REFIID riid, DWORD, LPFORMATETC,
                          IOleClientSite* pClientSite, IStorage* pStg, LPVOID* ppvObj)
{
    if (!ppvObj) return E_POINTER;
    *ppvObj = nullptr;
    if (!lpszFileName || !*lpszFileName || !pStg) return E_INVALIDARG;
    CLSID clsid = rclsid;
    // For CLSID_NULL the first class in name order that takes files is used; neither the file's
    // extension nor its contents play a part.
    if (clsid == CLSID_NULL) {
        for (const auto& c : platform::ui::InsertableClasses())
            if (takes_files(c.clsid)) {
                clsid = c.clsid;
                break;
            }
    }
    // Covers both a search that found nothing and a class the caller named that is not marked or
    // cannot be embedded.
    if (clsid == CLSID_NULL || !platform::ui::IsInsertableClass(clsid)) return REGDB_E_CLASSNOTREG;
    ComPtr<IOleObject> object;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, object.put_void());
    if (FAILED(hr)) return hr;
    ComPtr<IPersistFile> file;
    ComPtr<IPersistStorage> persist;
    if (FAILED(hr = object->QueryInterface(IID_IPersistFile, file.put_void()))) return REGDB_E_CLASSNOTREG;
    if (FAILED(hr = object->QueryInterface(IID_IPersistStorage, persist.put_void()))) return hr;
    if (FAILED(hr = file->Load(lpszFileName, STGM_READ))) return hr;
    // The object was loaded from a file, not from pStg, hence FALSE. SaveCompleted must follow to
    // end the save.
    if (FAILED(hr = OleSave(persist.get(), pStg, FALSE))) return hr;
    persist->SaveCompleted(nullptr);
    if (FAILED(hr = pStg->Commit(STGC_DEFAULT))) return hr;
    if (pClientSite && FAILED(hr = object->SetClientSite(pClientSite))) return hr;
    if (FAILED(hr = object->QueryInterface(riid, ppvObj))) {
        object->SetClientSite(nullptr);
        return hr;
    }
    return S_OK;
}

// The class is checked before anything is written, so an offer of an unknown class leaves pStg
// untouched.
HRESULT OleCreateFromData(IDataObject* pSrcDataObj, REFIID riid, DWORD, LPFORMATETC, IOleClientSite* pClientSite,
                          IStorage* pStg, LPVOID* ppvObj)
{
    if (!ppvObj) return E_POINTER;
    *ppvObj = nullptr;
    if (!pSrcDataObj || !pStg) return E_INVALIDARG;
    ComPtr<IStorage> source;
    ComPtr<ILockBytes> bytes;
    HRESULT hr = offered_storage(pSrcDataObj, source, bytes);
    if (FAILED(hr)) return hr;
    CLSID clsid{};
    if (FAILED(ReadClassStg(source.get(), &clsid)) || !platform::ui::IsInsertableClass(clsid))
        return REGDB_E_CLASSNOTREG;
    // Everything is copied with no exclusions, because OleLoad then builds the object on the
    // caller's storage and not on the offered one, which goes away on return.
    if (FAILED(hr = source->CopyTo(0, nullptr, nullptr, pStg))) return hr;
    return OleLoad(pStg, riid, pClientSite, ppvObj);
}

// Empty when nothing is offered, when data is null, or when the class is not an insertable one
// here. A found class costs a full run of InsertableClasses.
std::u16string platform::ui::OfferedObjectName(IDataObject* data)
{
    ComPtr<IStorage> source;
    ComPtr<ILockBytes> bytes;
    CLSID clsid{};
    if (FAILED(offered_storage(data, source, bytes)) || FAILED(ReadClassStg(source.get(), &clsid))) return {};
    for (const auto& c : InsertableClasses())
        if (c.clsid == clsid) return c.name;
    return {};
}

// Only lets the user pick a format; fetching and inserting the data is left to the caller, who
// reads nSelectedIndex. Links are not offered, so fLink is reset to FALSE.
UINT OleUIPasteSpecialW(LPOLEUIPASTESPECIALW lpps)
{
    if (!lpps) return OLEUI_ERR_STRUCTURENULL;
    if (lpps->cbStruct != sizeof(OLEUIPASTESPECIALW) || lpps->cPasteEntries < 0 ||
        (lpps->cPasteEntries > 0 && !lpps->arrPasteEntries))
        return OLEUI_ERR_STRUCTUREINVALID;
    lpps->fLink = FALSE;
    // A data object taken from the clipboard stays in the structure with its reference, also after
    // a cancel, so the caller has it to paste from and to release.
    if (!lpps->lpSrcDataObj && (FAILED(OleGetClipboard(&lpps->lpSrcDataObj)) || !lpps->lpSrcDataObj))
        return OLEUI_PSERR_GETCLIPBOARDFAILED;
    IDataObject* data = lpps->lpSrcDataObj;
    // "%s" names the offered object; without one, what it is called in general.
    std::u16string name = platform::ui::OfferedObjectName(data);
    if (name.empty()) name = u"オブジェクト";
    std::vector<platform::ui::PasteChoice> choices;
    // Maps a shown choice to its place in arrPasteEntries. If only entries 1 and 3 can be
    // rendered, it holds {1, 3}, and picking the second choice sets nSelectedIndex to 3.
    std::vector<int> index_of;
    for (int i = 0; i < lpps->cPasteEntries; ++i) {
        OLEUIPASTEENTRYW& entry = lpps->arrPasteEntries[i];
        FORMATETC format = entry.fmtetc;
        // Compared with S_OK, not tested with SUCCEEDED, since S_FALSE would pass as success. The
        // query gets a copy, so the caller's entry stays unchanged.
        if (data->QueryGetData(&format) != S_OK) continue;
        choices.push_back({fill_in(entry.lpstrFormatName, name), fill_in(entry.lpstrResultText, name)});
        index_of.push_back(i);
    }
    if (choices.empty()) return OLEUI_CANCEL;
    const std::u16string caption = lpps->lpszCaption ? lpps->lpszCaption : u"形式を選択して貼り付け";
    const auto chosen = platform::ui::service().choose_paste_format(lpps->hWndOwner, caption, choices);
    if (!chosen || *chosen >= choices.size()) return OLEUI_CANCEL;
    lpps->nSelectedIndex = index_of[*chosen];
    return OLEUI_OK;
}
