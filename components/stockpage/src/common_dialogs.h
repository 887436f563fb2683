#pragma once
// The colour and open-file dialogs as the pages use them, and loading a picture file. The
// colour and open-file dialogs are the UI service's (a test scripts them through the recording
// service).
#include <platform/com/com_ptr.h>
#include <platform/storage/picture.h>
#include <platform/ui/types.h>

#include <string>

namespace stockpage {

// What the open dialog offers.
struct OpenFileRequest {
    std::u16string filter;  // "label|patterns|...||"
    std::u16string default_extension;
};

// Answers true with `chosen` set when the user confirmed a colour in the UI service's colour
// dialog, which starts at `initial`.
bool choose_color(HWND owner, COLORREF initial, COLORREF& chosen);
// Answers true with `path` set when the user picked an existing file in the UI service's open
// dialog.
bool choose_open_file(HWND owner, const OpenFileRequest& request, std::u16string& path);

// Loads a picture file (BMP, PNG, JPEG, GIF, ICO) as IPictureDisp. Files above 64 MiB are
// refused.
HRESULT load_picture_file(const std::u16string& path, IPictureDisp** picture);

}  // namespace stockpage
