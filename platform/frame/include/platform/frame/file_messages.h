#pragma once
// The framework's message for a name that names no regular file, for what reads or writes a file
// outside a document (a file taken into an object, say): the same text a document's open or
// save of that name shows.
#include <platform/com/types.h>

#include <string>

namespace platform::frame {

// True for the storage layer's answers for a path that names a folder, a named pipe, a device or
// a socket (HRESULT_FROM_WIN32 of ERROR_DIRECTORY or ERROR_BAD_FILE_TYPE).
bool IsNotAFileError(HRESULT error);
// The message that says what the path names instead of a file, for an open or a save.
std::u16string NotAFileMessage(const std::u16string& path, HRESULT error, bool saving);

}  // namespace platform::frame
