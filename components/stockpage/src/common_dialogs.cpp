#include "common_dialogs.h"

#include <platform/gdi.h>
#include <platform/storage/hglobal.h>
#include <platform/text/convert.h>
#include <platform/ui.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "draw_util.h"
#include "stockpage_strings.h"

namespace stockpage {

namespace {

constexpr std::uintmax_t kMaxPictureFileBytes = 64u << 20;

using namespace platform::ui;

// The desktop's own colour and file dialogs, built from dialog templates: a grid of swatches
// with red, green and blue boxes, and a file name box that accepts only an existing file.
class ColorDialog : public Dialog {
public:
    static constexpr int kColumns = 8;
    static constexpr int kSwatches = 64;
    static constexpr int kFirstSwatch = 1000;
    static constexpr int kRed = 301, kGreen = 302, kBlue = 303;

    explicit ColorDialog(COLORREF initial) : Dialog(make_template()), color_(initial) {}
    COLORREF color() const noexcept { return color_; }

    static COLORREF swatch(int index)
    {
        static constexpr BYTE levels[] = {0x00, 0x55, 0xAA, 0xFF};
        return RGB(levels[index % 4], levels[(index / 4) % 4], levels[(index / 16) % 4]);
    }

protected:
    BOOL OnInitDialog() override
    {
        show_color(color_);
        return TRUE;
    }
    bool OnCommand(WORD id, WORD code, HWND control) override
    {
        if (id >= kFirstSwatch && id < kFirstSwatch + kSwatches && code == BN_CLICKED) {
            show_color(swatch(id - kFirstSwatch));
            return true;
        }
        return Dialog::OnCommand(id, code, control);
    }
    bool OnDrawItem(int id, DRAWITEMSTRUCT* dis) override
    {
        if (!dis || id < kFirstSwatch || id >= kFirstSwatch + kSwatches) return false;
        fill_solid(dis->hDC, dis->rcItem, swatch(id - kFirstSwatch));
        frame_black(dis->hDC, dis->rcItem);
        return true;
    }
    void OnOK() override
    {
        color_ = RGB(component(kRed), component(kGreen), component(kBlue));
        Dialog::OnOK();
    }

private:
    static DialogTemplate make_template()
    {
        DialogTemplate t;
        t.caption = text::kSetColor;
        t.cx = 196;
        t.cy = 196;
        for (int i = 0; i < kSwatches; ++i)
            t.controls.push_back(control(kFirstSwatch + i, ControlKind::Button, 7 + (i % kColumns) * 23,
                                         7 + (i / kColumns) * 17, 20, 14, {}, BS_OWNERDRAW | WS_TABSTOP));
        const int y = 7 + (kSwatches / kColumns) * 17 + 4;
        const char16_t* labels[] = {text::kRed, text::kGreen, text::kBlue};
        for (int i = 0; i < 3; ++i) {
            t.controls.push_back(control(310 + i, ControlKind::Static, 7 + i * 62, y + 2, 14, 10, labels[i]));
            t.controls.push_back(control(kRed + i, ControlKind::Edit, 22 + i * 62, y, 36, 14, {},
                                         ES_NUMBER | WS_TABSTOP, WS_EX_CLIENTEDGE));
        }
        t.controls.push_back(
            control(IDOK, ControlKind::Button, 85, y + 22, 50, 14, text::kOk, BS_DEFPUSHBUTTON | WS_TABSTOP));
        t.controls.push_back(control(IDCANCEL, ControlKind::Button, 139, y + 22, 50, 14, text::kCancel, WS_TABSTOP));
        return t;
    }
    void show_color(COLORREF c)
    {
        SetDlgItemInt(kRed, c & 0xFF);
        SetDlgItemInt(kGreen, (c >> 8) & 0xFF);
        SetDlgItemInt(kBlue, (c >> 16) & 0xFF);
    }
    BYTE component(int id) const
    {
        BOOL ok = FALSE;
        const int v = GetDlgItemInt(id, &ok, false);
        return static_cast<BYTE>(ok ? std::clamp(v, 0, 255) : 0);
    }

    COLORREF color_;
};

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

ColorChooser& color_chooser()
{
    static ColorChooser chooser;
    return chooser;
}

FileChooser& file_chooser()
{
    static FileChooser chooser;
    return chooser;
}

}  // namespace

bool choose_color(HWND owner, COLORREF initial, COLORREF& chosen)
{
    if (color_chooser()) return color_chooser()(owner, initial, chosen);
    ColorDialog dialog(initial);
    if (dialog.DoModal(owner) != IDOK) return false;
    chosen = dialog.color();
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

void set_color_chooser(ColorChooser chooser)
{
    color_chooser() = std::move(chooser);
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
