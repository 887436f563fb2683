#include "common_dialogs.h"

#include <platform/gdi.h>
#include <platform/storage/hglobal.h>
#include <platform/text/convert.h>
#include <platform/ui.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "stockpage_strings.h"

namespace stockpage {

namespace {

constexpr std::uintmax_t kMaxPictureFileBytes = 64u << 20;

using namespace platform::ui;

// The open-file dialog, built from a dialog template: a file name box that accepts only an
// existing file.
class OpenFileDialog : public Dialog {
public:
    static constexpr int kPath = 301;

    OpenFileDialog() : Dialog(make_template()) {}
    const std::u16string& path() const noexcept { return path_; }

protected:
    void OnOK() override
    {
        const std::u16string path = GetDlgItemText(kPath);
        std::error_code ec;
        // The file must exist: a name that does not is refused and the dialog stays.
        if (path.empty() || !std::filesystem::is_regular_file(platform::utf16_to_utf8(path), ec)) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
        path_ = path;
        Dialog::OnOK();
    }

private:
    static DialogTemplate make_template()
    {
        DialogTemplate t;
        t.caption = text::kOpenFile;
        t.cx = 260;
        t.cy = 52;
        t.controls = {
            control(300, ControlKind::Static, 7, 9, 40, 10, text::kFileName),
            control(kPath, ControlKind::Edit, 50, 7, 203, 14, {}, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE),
            control(IDOK, ControlKind::Button, 149, 31, 50, 14, text::kOk, BS_DEFPUSHBUTTON | WS_TABSTOP),
            control(IDCANCEL, ControlKind::Button, 203, 31, 50, 14, text::kCancel, WS_TABSTOP),
        };
        return t;
    }

    std::u16string path_;
};

FileChooser& file_chooser()
{
    static FileChooser chooser;
    return chooser;
}

}  // namespace

bool choose_color(HWND owner, COLORREF initial, COLORREF& chosen)
{
    const auto c = platform::ui::service().choose_color(owner, initial);
    if (!c) return false;
    chosen = *c;
    return true;
}

bool choose_open_file(HWND owner, const OpenFileRequest& request, std::u16string& path)
{
    if (file_chooser()) return file_chooser()(owner, request, path);
    OpenFileDialog dialog;
    if (dialog.DoModal(owner) != IDOK) return false;
    path = dialog.path();
    // A name typed without an extension takes the default one when that file exists.
    std::error_code ec;
    if (!request.default_extension.empty() &&
        std::filesystem::path(platform::utf16_to_utf8(path)).extension().empty()) {
        const std::u16string with = path + u"." + request.default_extension;
        if (std::filesystem::is_regular_file(platform::utf16_to_utf8(with), ec)) path = with;
    }
    return true;
}

void set_file_chooser(FileChooser chooser)
{
    file_chooser() = std::move(chooser);
}

HRESULT load_picture_file(const std::u16string& path, IPictureDisp** picture)
{
    if (!picture) return E_POINTER;
    *picture = nullptr;
    std::ifstream file(platform::utf16_to_utf8(path), std::ios::binary | std::ios::ate);
    if (!file) return E_FAIL;
    const std::streamoff size = file.tellg();
    if (size <= 0 || static_cast<std::uintmax_t>(size) > kMaxPictureFileBytes) return E_FAIL;
    std::vector<char> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(bytes.data(), size)) return E_FAIL;

    platform::ComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.put());
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    if (FAILED(hr) || written != bytes.size()) return FAILED(hr) ? hr : E_FAIL;
    hr = stream->Seek(platform::make_large(0), STREAM_SEEK_SET, nullptr);
    if (FAILED(hr)) return hr;
    return OleLoadPicture(stream.get(), static_cast<LONG>(bytes.size()), FALSE, IID_IPictureDisp,
                          reinterpret_cast<void**>(picture));
}

}  // namespace stockpage
