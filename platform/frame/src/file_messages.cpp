/*
 * Recognises the two errors that mean a path names something other than a regular file, and builds
 * the Japanese message for them by probing the path again and filling a template.
 */
#include <platform/frame/file_messages.h>
#include <platform/storage/safe_save.h>

#include "frame_strings.h"

namespace platform::frame {

bool IsNotAFileError(HRESULT error)
{
    return error == HRESULT_FROM_WIN32(storage::ERROR_DIRECTORY) ||
           error == HRESULT_FROM_WIN32(storage::ERROR_BAD_FILE_TYPE);
}

std::u16string NotAFileMessage(const std::u16string& path, HRESULT error, bool saving)
{
    // What the name is now; the answer tells a folder when the name is gone since.
    const char16_t* kind = strings::kKindSpecial;
    std::string bytes;
    storage::path_from_utf16(path.c_str(), bytes);
    switch (storage::file_kind(bytes)) {
    case storage::FileKind::folder: kind = strings::kKindFolder; break;
    case storage::FileKind::pipe: kind = strings::kKindPipe; break;
    case storage::FileKind::device: kind = strings::kKindDevice; break;
    case storage::FileKind::socket: kind = strings::kKindSocket; break;
    default:
        // With any other error the general wording set at the start stays.
        if (error == HRESULT_FROM_WIN32(storage::ERROR_DIRECTORY)) kind = strings::kKindFolder;
        break;
    }
    std::u16string out = saving ? strings::kSaveNotAFile : strings::kOpenNotAFile;
    // The kind goes in before the path: a path that itself contains "%2" would otherwise be
    // matched first and have the kind written into it.
    if (const auto at = out.find(u"%2"); at != std::u16string::npos) out.replace(at, 2, kind);
    if (const auto at = out.find(u"%1"); at != std::u16string::npos) out.replace(at, 2, path);
    return out;
}

}  // namespace platform::frame
