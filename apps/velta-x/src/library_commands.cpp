/*
 * Reads and changes the two library folders through a LibraryFolderStore and saves a part of a
 * project as a library file. Reading falls back to the process's current directory, so a folder is
 * answered even without a store. Changing compares the new folder with that answer first and
 * stores it only when it differs. Registering runs the save dialog, the overwrite question and
 * then the caller's write, and stops at the first refusal. Failed changes and writes are shown to
 * the user here, and the callers get only true or false.
 */
#include "library_commands.h"

#include "library_strings.h"

#include <platform/com/memory.h>
#include <platform/ui/service.h>
#include <presetta/iveltasystem.h>

#include <QDir>
#include <QString>

namespace veltax {

namespace {

const char16_t* const library_defaults_key = u"Software\\QUELLARCorp\\Velta-X";

// Compares the text only, case aside: C:/Lib and c:/lib are the same folder, C:/Lib and C:/Lib/
// are not.
bool library_same_folder(const std::u16string& a, const std::u16string& b)
{
    return QString::fromStdU16String(a).compare(QString::fromStdU16String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<std::u16string> SystemLibraryFolders::folder(LibraryKind kind)
{
    if (!system_) return std::nullopt;
    platform::Bstr value;
    const HRESULT hr = kind == LibraryKind::Forms ? system_->get_FormDataSource(value.put())
                                                  : system_->get_ItemDataSource(value.put());
    // A folder never chosen reads as none.
    if (FAILED(hr) || value.str().empty()) return std::nullopt;
    return value.str();
}

HRESULT SystemLibraryFolders::set_folder(LibraryKind kind, const std::u16string& folder)
{
    if (!system_) return E_POINTER;
    platform::Bstr value(folder);
    HRESULT hr = kind == LibraryKind::Forms ? system_->put_FormDataSource(value.get())
                                            : system_->put_ItemDataSource(value.get());
    // The defaults are saved only after the system object took the folder; the result of the save
    // is then the answer.
    if (FAILED(hr)) return hr;
    platform::Bstr key(library_defaults_key);
    return system_->SaveDefault(key.get());
}

std::u16string library_folder(LibraryFolderStore* store, LibraryKind kind)
{
    if (store)
        if (auto f = store->folder(kind)) return *f;
    return QDir::currentPath().toStdU16String();
}

bool set_library_folder(LibraryFolderStore* store, LibraryKind kind, const std::u16string& folder)
{
    // Tested before the store, so without one the current directory still gets the same-folder
    // message rather than the unavailable one.
    if (library_same_folder(folder, library_folder(store, kind))) {
        ::AfxMessageBox(strings::kLibSameFolder, MB_OK);
        return false;
    }
    if (!store || FAILED(store->set_folder(kind, folder))) {
        ::AfxMessageBox(kind == LibraryKind::Forms ? strings::kLibFormFolderUnavailable
                                                               : strings::kLibItemFolderUnavailable,
                                    MB_OK);
        return false;
    }
    return true;
}

bool register_library_file(LibraryFolderStore* store, LibraryKind kind, HWND owner, const std::u16string& title,
                           const std::function<HRESULT(const std::filesystem::path&)>& write)
{
    const bool forms = kind == LibraryKind::Forms;
    platform::ui::FileDialogRequest request;
    request.kind = platform::ui::FileDialogRequest::Kind::save;
    request.owner = owner;
    request.filter = forms ? strings::kLibFormFilter : strings::kLibItemFilter;
    request.default_ext = forms ? u"lytx" : u"itm";
    // The chosen file need not exist: a new library file is named here.
    request.initial = library_folder(store, kind) + u"/" + title + (forms ? u".lytx" : u".itm");
    const auto chosen = platform::ui::run_file_dialog(request);
    if (chosen.empty()) return false;
    const std::filesystem::path path(chosen.front());
    std::error_code ec;
    // Given an error code, exists does not throw, and a path that cannot be examined counts as
    // absent: no question is asked and the write decides.
    if (std::filesystem::exists(path, ec) &&
        platform::ui::service().message_box(owner, strings::kLibAskOverwrite,
                                            forms ? strings::kLibFormCaption : strings::kLibItemCaption,
                                            MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    if (FAILED(write(path))) {
        ::AfxMessageBox(strings::kLibWriteFailed, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

}  // namespace veltax
