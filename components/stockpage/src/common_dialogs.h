#pragma once
// The colour and open-file dialogs as the pages use them, and loading a picture file. The
// colour dialog is the UI service's (a test scripts it through the recording service); the
// open-file dialog is a small one of this library (a file name box that takes only an existing
// file), which tests replace with a chooser that scripts the user's choice.
#include <platform/com/com_ptr.h>
#include <platform/storage/picture.h>
#include <platform/ui/types.h>

#include <functional>
#include <string>

namespace stockpage {

// Answers true with `path` set when the user picked an existing file.
struct OpenFileRequest {
    std::u16string filter;  // "label|patterns|...||"
    std::u16string default_extension;
};
using FileChooser = std::function<bool(HWND owner, const OpenFileRequest& request, std::u16string& path)>;

// Answers true with `chosen` set when the user confirmed a colour in the UI service's colour
// dialog, which starts at `initial`.
bool choose_color(HWND owner, COLORREF initial, COLORREF& chosen);
bool choose_open_file(HWND owner, const OpenFileRequest& request, std::u16string& path);

// Replaces the open-file dialog (an empty function restores the default).
void set_file_chooser(FileChooser chooser);

// Loads a picture file (BMP, PNG, JPEG, GIF, ICO) as IPictureDisp. Files above 64 MiB are
// refused.
HRESULT load_picture_file(const std::u16string& path, IPictureDisp** picture);

}  // namespace stockpage
