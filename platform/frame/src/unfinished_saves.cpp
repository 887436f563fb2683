// What the storage layer's record of unfinished saves holds, told at a program's start.
#include <platform/frame/unfinished_saves.h>

#include <platform/storage/safe_save.h>
#include <platform/ui/service.h>

#include "frame_strings.h"
#include "text.h"

namespace platform::frame {
namespace {

std::u16string with_paths(std::u16string_view pattern, std::u16string_view file, std::u16string_view copy)
{
    std::u16string out(pattern);
    if (const auto at = out.find(u"%1"); at != std::u16string::npos) out.replace(at, 2, file);
    if (const auto at = out.find(u"%2"); at != std::u16string::npos) out.replace(at, 2, copy);
    return out;
}

}  // namespace

void tell_unfinished_saves()
{
    for (const storage::UnfinishedSave& save : storage::unfinished_saves())
        AfxMessageBox(with_paths(strings::kUnfinishedSave, storage::path_to_utf16(save.target),
                                 storage::path_to_utf16(save.copy)),
                      MB_OK | MB_ICONEXCLAMATION);
}

std::u16string save_failed_copy_kept(std::u16string_view path, const std::string& copy)
{
    return with_paths(strings::kSaveFailedCopyKept, path, storage::path_to_utf16(copy));
}

}  // namespace platform::frame
