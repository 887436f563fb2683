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
    // The UI service's open dialog, as every other file the suite opens: the user browses the
    // folders rather than typing a whole path, and a script answers it as any other.
    FileDialogRequest ask;
    ask.kind = FileDialogRequest::Kind::open;
    ask.owner = owner;
    ask.filter = request.filter;
    ask.default_ext = request.default_extension;
    const std::vector<std::u16string> chosen = run_file_dialog(ask);
    if (chosen.empty() || chosen.front().empty()) return false;
    // The file must exist.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(platform::utf16_to_utf8(chosen.front()), ec)) return false;
    path = chosen.front();
    return true;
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
