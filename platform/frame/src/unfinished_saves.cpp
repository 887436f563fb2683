// What the storage layer's record of unfinished saves holds, told at a program's start.
#include <platform/frame/unfinished_saves.h>

#include <platform/storage/safe_save.h>
#include <platform/text/format.h>
#include <platform/ui/service.h>

#include "frame_strings.h"
#include "text.h"

namespace platform::frame {

// Shows one message box after another, each waiting for its answer, and none if the record is
// empty. The entries are only read here, not removed.
void tell_unfinished_saves()
{
    for (const storage::UnfinishedSave& save : storage::unfinished_saves()) {
        std::u16string text = platform::fill_message(
            strings::kUnfinishedSave, {storage::path_to_utf16(save.target), storage::path_to_utf16(save.copy)});
        // The second line appears only if the record also names a file with the new content.
        if (!save.new_content.empty())
            text += u"\n" + platform::fill_message(strings::kUnfinishedSaveNewContent,
                                                   {storage::path_to_utf16(save.new_content)});
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
}

std::u16string save_failed_copy_kept(std::u16string_view path, const std::string& copy)
{
    // The document's path is already UTF-16; the copy's path comes in the storage layer's form and
    // is converted first.
    return platform::fill_message(strings::kSaveFailedCopyKept, {path, storage::path_to_utf16(copy)});
}

std::u16string save_not_recorded(std::u16string_view path)
{
    // The text also names the folder of the records.
    return platform::fill_message(strings::kSaveNotRecorded,
                                  {path, storage::path_to_utf16(storage::unfinished_saves_folder())});
}

}  // namespace platform::frame
