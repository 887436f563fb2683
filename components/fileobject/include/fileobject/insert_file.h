#pragma once
// What a container's Insert Object does on this system: the chooser of the suite's insertable
// classes, whose first entry makes a file object of a file the user chooses. Objects of other
// programs cannot be embedded here; a file of any kind can, and opens through the desktop.
#include <platform/com/com_ptr.h>
#include <platform/com/memory.h>
#include <platform/com/ole_control.h>
#include <platform/com/runtime.h>
#include <platform/frame/file_messages.h>
#include <platform/ui/insert_object.h>
#include <platform/ui/service.h>

#include <fileobject/ifileobject.h>
#include <functional>
#include <string>
#include <vector>

namespace fileobject {

inline constexpr std::u16string_view kInsertTitle = u"オブジェクトの挿入";
inline constexpr std::u16string_view kCannotInsertBefore = u"ファイル「";
inline constexpr std::u16string_view kCannotInsertAfter = u"」を取り込めませんでした。";
// The room for the chosen file's path: a path of this system runs to 4096 bytes.
inline constexpr UINT kInsertPathRoom = 4096;

// How an insert ended: with the object of a class chosen in the chooser (to be shown at once)
// or with a file object.
enum class Inserted { none, new_object, file };

// Runs the chooser (owner: the active window) for an object made in `storage` (committed) and
// sited at `site`, answered in *out with how it was made in *how. `carried`, when given, tells
// the classes the container can load back from its record: no other is offered, since its
// object would be lost at the next load. S_FALSE with no object when the user cancelled; a file
// that cannot be taken in is reported to the user (a name that is no regular file, such as a
// folder or a named pipe, with the framework's message for what it is) and its failure
// answered, as is a class that cannot be created. The storage is left to the caller to revert on anything but S_OK.
inline HRESULT InsertObject(IStorage* storage, IOleClientSite* site, IOleObject** out, Inserted* how = nullptr,
                            const std::function<bool(const CLSID&)>& carried = {})
{
    if (how) *how = Inserted::none;
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!storage) return E_INVALIDARG;
    std::vector<CLSID> excluded;
    if (carried)
        for (const auto& c : platform::ui::InsertableClasses())
            if (!carried(c.clsid)) excluded.push_back(c.clsid);
    std::vector<char16_t> file(kInsertPathRoom, u'\0');
    platform::ComPtr<IOleObject> made;
    OLEUIINSERTOBJECTW io{};
    io.cbStruct = sizeof io;
    io.dwFlags =
        IOF_SELECTCREATENEW | IOF_CREATENEWOBJECT | IOF_CREATEFILEOBJECT | IOF_DISABLELINK | IOF_DISABLEDISPLAYASICON;
    io.hWndOwner = platform::ui::service().active_window();
    io.lpszCaption = kInsertTitle.data();
    io.lpszFile = file.data();
    io.cchFile = kInsertPathRoom;
    io.cClsidExclude = static_cast<UINT>(excluded.size());
    io.lpClsidExclude = excluded.empty() ? nullptr : excluded.data();
    io.iid = IID_IOleObject;
    io.oleRender = OLERENDER_DRAW;
    io.lpIOleClientSite = site;
    io.lpIStorage = storage;
    io.ppvObj = made.put_void();
    const UINT answer = OleUIInsertObjectW(&io);
    const bool from_file = (io.dwFlags & IOF_SELECTCREATEFROMFILE) != 0;
    if (answer == OLEUI_CANCEL) return S_FALSE;
    if (answer == OLEUI_IOERR_SCODEHASERROR) {
        if (from_file) {
            // A name that is no regular file is told what it is, as every open tells it.
            const std::u16string path(file.data());
            const std::u16string text =
                platform::frame::IsNotAFileError(io.sc)
                    ? platform::frame::NotAFileMessage(path, io.sc, false)
                    : std::u16string(kCannotInsertBefore) + path + std::u16string(kCannotInsertAfter);
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        }
        return FAILED(io.sc) ? io.sc : E_FAIL;
    }
    if (answer != OLEUI_OK || !made) return E_FAIL;
    if (how) *how = from_file ? Inserted::file : Inserted::new_object;
    *out = made.detach();
    return S_OK;
}

}  // namespace fileobject
