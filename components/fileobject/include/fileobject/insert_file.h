#pragma once
// What a container's Insert Object does on this system: the user chooses a file, and a file
// object holding it is made in the container's object storage. Objects of other programs cannot
// be embedded here; a file of any kind can, and opens through the desktop.
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/ole_control.h>
#include <platform/com/runtime.h>
#include <platform/storage/ole_persist.h>
#include <platform/ui/service.h>

#include <fileobject/ifileobject.h>
#include <string>

namespace fileobject {

inline constexpr std::u16string_view kInsertTitle = u"オブジェクトの挿入";
inline constexpr std::u16string_view kInsertFilter = u"すべてのファイル (*.*)|*.*||";
inline constexpr std::u16string_view kCannotInsertBefore = u"ファイル「";
inline constexpr std::u16string_view kCannotInsertAfter = u"」を取り込めませんでした。";

// Asks for a file and makes a file object of it: saved into `storage` (committed) and sited at
// `site`, answered in *out. S_FALSE with no object when the user cancelled; a file that cannot
// be taken in is reported to the user and its failure answered. The storage is left to the
// caller to revert on anything but S_OK.
inline HRESULT InsertFileObject(IStorage* storage, IOleClientSite* site, IOleObject** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!storage) return E_INVALIDARG;
    platform::ui::FileDialogRequest request;
    request.kind = platform::ui::FileDialogRequest::Kind::open;
    request.owner = platform::ui::service().active_window();
    request.title = kInsertTitle;
    request.filter = kInsertFilter;
    const std::vector<std::u16string> chosen = platform::ui::run_file_dialog(request);
    if (chosen.empty()) return S_FALSE;

    platform::ComPtr<IFileObject> file;
    HRESULT hr = CoCreateInstance(CLSID_FileObject, nullptr, CLSCTX_INPROC_SERVER, IID_IFileObject, file.put_void());
    if (FAILED(hr)) return hr;
    const platform::Bstr path(chosen.front());
    if (FAILED(hr = file->LoadFile(path.get()))) {
        std::u16string text(kCannotInsertBefore);
        text += chosen.front();
        text += kCannotInsertAfter;
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return hr;
    }
    platform::ComPtr<IPersistStorage> persist;
    if (FAILED(hr = file->QueryInterface(IID_IPersistStorage, persist.put_void()))) return hr;
    if (FAILED(hr = OleSave(persist.get(), storage, FALSE))) return hr;
    persist->SaveCompleted(storage);
    if (FAILED(hr = storage->Commit(STGC_DEFAULT))) return hr;
    platform::ComPtr<IOleObject> object;
    if (FAILED(hr = file->QueryInterface(IID_IOleObject, object.put_void()))) return hr;
    if (site) object->SetClientSite(site);
    *out = object.detach();
    return S_OK;
}

}  // namespace fileobject
