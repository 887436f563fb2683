#pragma once
// Tells the user of saves that wrote a file in place and did not end (the program was killed
// part-way, or the file's old content could not be put back): the file may be torn, and the whole
// copy of its content from before that save is named, with the whole new content it was writing
// while that is there.
#include <string>
#include <string_view>

namespace platform::frame {

// One message for each such save of this user's whose program has ended; called as a program
// starts. The copies stay where they are: the user decides what becomes of them.
void tell_unfinished_saves();

// The message for a failed save of `path` whose old content stays only in the copy at `copy`.
std::u16string save_failed_copy_kept(std::u16string_view path, const std::string& copy);
// The message for a save of `path` in place refused, the file untouched, because no record of it
// could be kept in the user's records folder (storage::kSaveNotRecorded), which it names.
std::u16string save_not_recorded(std::u16string_view path);

}  // namespace platform::frame
