// Whole files read and written through the storage layer's checked opens and safe saves.
#include "file_access.h"

#include <platform/frame/document.h>
#include <platform/storage/safe_save.h>
#include <platform/text/convert.h>
#include <platform/text/format.h>
#include <platform/ui/service.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include "common_strings.h"

namespace apps_common {

namespace {

std::string path_bytes(std::u16string_view path)
{
    std::string p;
    platform::storage::path_from_utf16(std::u16string(path).c_str(), p);
    return p;
}

}  // namespace

HRESULT ReadWholeFile(const std::u16string& path, std::uint64_t max_bytes, std::string& out)
{
    std::string p;
    if (!platform::storage::path_from_utf16(path.c_str(), p)) return STG_E_INVALIDNAME;
    return platform::storage::read_whole_file(p, max_bytes, out);
}

HRESULT WriteWholeFile(const std::u16string& path, std::string_view bytes, std::uint64_t max_bytes)
{
    // Tested before the path is converted, so oversized bytes never reach the disk and answer
    // kFileTooLarge even with a bad name. Exactly max_bytes is still written.
    if (bytes.size() > max_bytes) return kFileTooLarge;
    std::string p;
    if (!platform::storage::path_from_utf16(path.c_str(), p)) return STG_E_INVALIDNAME;
    return platform::storage::write_whole_file(p, bytes);
}

bool IsFileFailure(HRESULT hr)
{
    namespace st = platform::storage;
    switch (hr) {
    case STG_E_FILENOTFOUND:
    case STG_E_PATHNOTFOUND:
    case STG_E_ACCESSDENIED:
    case STG_E_SHAREVIOLATION:
    case STG_E_LOCKVIOLATION:
    case STG_E_MEDIUMFULL:
    case STG_E_INVALIDNAME:
    case STG_E_TOOMANYOPENFILES:
    case STG_E_DISKISWRITEPROTECTED:
    case kFileTooLarge:
        return true;
    default:
        return hr == HRESULT_FROM_WIN32(st::ERROR_DIRECTORY) || hr == HRESULT_FROM_WIN32(st::ERROR_BAD_FILE_TYPE) ||
               hr == HRESULT_FROM_WIN32(st::ERROR_FILENAME_EXCED_RANGE);
    }
}

// A path that does not exist or names no regular file answers false. stat follows links, so a link
// is judged by the file it leads to.
bool IsReadOnlyFile(std::u16string_view path)
{
    const std::string p = path_bytes(path);
    struct stat st {};
    if (p.empty() || ::stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // The mode bits are tested as well as access, because access lets the superuser write a file
    // of mode 0444; 0444 & 0222 is 0, so that file still counts as read-only.
    return (st.st_mode & 0222) == 0 || ::access(p.c_str(), W_OK) != 0;
}

std::u16string ReadOnlyFolderOf(std::u16string_view path)
{
    const std::string p = path_bytes(path);
    if (p.empty()) return {};
    // The new file goes beside the file a link leads to.
    const std::string target = platform::storage::save_target(p);
    const std::size_t slash = target.rfind('/');
    // "a.json" gives ".", "/a.json" gives "/" and "/x/a.json" gives "/x"; without the middle case
    // a file in the root would give an empty folder name.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    struct stat st {};
    // A missing folder is not reported as read-only; CheckSaveTarget then answers writable and the
    // save itself meets the failure.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return {};
    // Creating or renaming an entry in a folder needs search permission as well as write
    // permission.
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return {};
    return QFileInfo(QFile::decodeName(QByteArray::fromStdString(folder))).absoluteFilePath().toStdU16String();
}

SaveTarget CheckSaveTarget(std::u16string_view path)
{
    std::u16string text;
    // The file is tested first, so a read-only file in a read-only folder brings up one question,
    // about the file.
    if (IsReadOnlyFile(path))
        text = platform::format_checked(strings::kReadOnlySaveAs, {path});
    else if (const std::u16string folder = ReadOnlyFolderOf(path); !folder.empty())
        text = platform::format_checked(strings::kReadOnlyFolderSaveAs, {folder});
    if (text.empty()) return SaveTarget::writable;
    return AfxMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION) == IDYES ? SaveTarget::save_as : SaveTarget::cancelled;
}

void ReportFileFailure(platform::frame::Document& doc, const std::u16string& path, HRESULT hr, bool saving,
                       std::uint64_t max_bytes)
{
    // STG_E_MEDIUMFULL means too large only when reading; when saving it is a full disk and goes
    // to the framework's message below.
    if ((!saving && hr == STG_E_MEDIUMFULL) || hr == kFileTooLarge) {
        // Shifting by 20 turns bytes into whole MB, rounded down: 67108864 shows as 64.
        const std::u16string limit = platform::utf8_to_utf16(std::to_string(max_bytes >> 20));
        AfxMessageBox(
            platform::format_checked(saving ? strings::kFileTooLargeToSave : strings::kFileTooLargeToOpen,
                                     {path, limit}),
            MB_OK | MB_ICONERROR);
        return;
    }
    // The qualified name calls the framework's own implementation directly, so an override in the
    // document's class does not run.
    doc.platform::frame::Document::ReportSaveLoadException(path.c_str(), hr, saving ? TRUE : FALSE);
}

}  // namespace apps_common
