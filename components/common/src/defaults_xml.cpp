#include <common/defaults_xml.h>
#include <platform/registry.h>

#include <vector>

namespace common {

namespace {

constexpr const char16_t* kDefaultKey = u"Software\\QUELLARCorp\\Velta-X\\Default";
constexpr DWORD kMaxValueBytes = 8192;

}  // namespace

int DefaultsXmlOpener::ReadDefaultXmlFilePath()
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kDefaultKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                       nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 0;
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(key, u"XmlFile", nullptr, &type, nullptr, &size) != ERROR_SUCCESS || size > kMaxValueBytes) {
        RegCloseKey(key);
        return 0;
    }
    // Whatever the value's type, its bytes are read as UTF-16 text up to the first NUL.
    std::vector<BYTE> data(kMaxValueBytes);
    DWORD got = kMaxValueBytes;
    const LSTATUS read = RegQueryValueEx(key, u"XmlFile", nullptr, &type, data.data(), &got);
    RegCloseKey(key);
    if (read != ERROR_SUCCESS || got > kMaxValueBytes) return 0;
    std::u16string text;
    for (DWORD i = 0; i + 1 < got; i += 2) {
        const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    path_ = platform::Variant(text);
    return 1;
}

int DefaultsXmlOpener::OpenDefaultsXmlDocument()
{
    document_.reset();
    if (FAILED(platform::CreateXmlDocument(document_.put())) || !document_) return 0;
    if (!ReadDefaultXmlFilePath()) return 0;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = document_->load(path_.get(), &ok);
    return hr == S_OK && ok == VARIANT_TRUE ? 1 : 0;
}

}  // namespace common
