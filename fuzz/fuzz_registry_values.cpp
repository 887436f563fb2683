// Feeds arbitrary bytes to the readers of registry values as the suite stores and reads them:
// class identifiers in text (CLSIDFromString, IIDFromString), class registrations (the ProgID's
// class, the class's ProgID), values of any type read through the narrow functions (CP932 text)
// and the wide ones, and the path of the defaults file. Values are written into a private
// registry store first.
#include <common/defaults_xml.h>
#include <platform/com/runtime.h>
#include <platform/registry.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

using fuzz::Bytes;

// A NUL-terminated UTF-16 text of the bytes.
std::u16string text_of(Bytes bytes)
{
    std::u16string text = fuzz::utf16_of(bytes);
    if (const auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    return text;
}

void class_id_text(Bytes bytes)
{
    const std::u16string text = text_of(bytes);
    CLSID clsid{};
    if (CLSIDFromString(text.c_str(), &clsid) == S_OK) {
        // A class id read from text writes back as text that reads the same id.
        LPOLESTR back = nullptr;
        CLSID again{};
        if (FAILED(StringFromCLSID(clsid, &back)) || CLSIDFromString(back, &again) != S_OK || again != clsid)
            std::abort();
        CoTaskMemFree(back);
    }
    IID iid{};
    (void)IIDFromString(text.c_str(), &iid);
}

void set_value(HKEY root, const char16_t* path, const char16_t* name, DWORD type, Bytes bytes)
{
    platform::RegKey key;
    if (RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr) == ERROR_SUCCESS)
        RegSetValueEx(key.get(), name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// The registrations the runtime reads: a ProgID's class and a class's ProgID.
void registration(Bytes bytes)
{
    const DWORD type = bytes.empty() ? REG_SZ : (bytes[0] & 1 ? REG_EXPAND_SZ : REG_SZ);
    const Bytes value = bytes.empty() ? bytes : bytes.subspan(1);
    set_value(HKEY_CLASSES_ROOT, u"Fuzz.Value\\CLSID", nullptr, type, value);
    CLSID clsid{};
    (void)CLSIDFromProgID(u"Fuzz.Value", &clsid);
    constexpr CLSID kClass = make_guid("5A0E3C1F-0D6B-4C55-9E0B-7A7C1E9F0A11");
    set_value(HKEY_CLASSES_ROOT, u"CLSID\\{5A0E3C1F-0D6B-4C55-9E0B-7A7C1E9F0A11}\\ProgID", nullptr, type, value);
    LPOLESTR progid = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(kClass, &progid))) CoTaskMemFree(progid);
}

// A value of the type the first byte names, read back through the narrow and the wide
// functions with no buffer, a buffer of the answered size and a buffer one byte short.
void typed_value(Bytes bytes)
{
    static const DWORD kTypes[] = {REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ, REG_BINARY, REG_DWORD, REG_QWORD, REG_NONE};
    if (bytes.empty()) return;
    const DWORD type = kTypes[bytes[0] % std::size(kTypes)];
    const bool narrow_write = bytes[0] & 0x80;
    const Bytes value = bytes.subspan(1);
    platform::RegKey key;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\FuzzValues", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(),
                       nullptr) != ERROR_SUCCESS)
        return;
    if (narrow_write)
        RegSetValueExA(key.get(), "Value", 0, type, value.data(), static_cast<DWORD>(value.size()));
    else
        RegSetValueEx(key.get(), u"Value", 0, type, value.data(), static_cast<DWORD>(value.size()));

    for (const bool narrow : {true, false}) {
        const auto query = [&](BYTE* data, DWORD* size) {
            DWORD got_type = 0;
            return narrow ? RegQueryValueExA(key.get(), "Value", nullptr, &got_type, data, size)
                          : RegQueryValueEx(key.get(), u"Value", nullptr, &got_type, data, size);
        };
        DWORD size = 0;
        if (query(nullptr, &size) != ERROR_SUCCESS) continue;
        if (size > (1u << 22)) std::abort();
        std::vector<BYTE> data(size + 1, 0xA5);
        DWORD got = size;
        if (query(data.data(), &got) != ERROR_SUCCESS || got > size || data[size] != 0xA5) std::abort();
        if (size > 0 && got == size) {
            // Too small: ERROR_MORE_DATA, the size answered, the buffer untouched.
            std::vector<BYTE> small(size, 0x5A);
            DWORD short_size = size - 1;
            if (query(small.data(), &short_size) != ERROR_MORE_DATA || short_size != size) std::abort();
            for (BYTE b : small)
                if (b != 0x5A) std::abort();
        }
    }
    DWORD index_name = 64, type_out = 0, data_size = 0;
    char16_t name[64];
    (void)RegEnumValue(key.get(), 0, name, &index_name, nullptr, &type_out, nullptr, &data_size);
}

// The path of the defaults file, whatever the type and bytes of its value.
void defaults_path(Bytes bytes)
{
    const DWORD type = bytes.empty() ? REG_SZ : bytes[0] % 12;
    set_value(HKEY_CURRENT_USER, u"Software\\QUELLARCorp\\Velta-X\\Default", u"XmlFile", type,
              bytes.empty() ? bytes : bytes.subspan(1));
    common::DefaultsXmlOpener opener;
    (void)opener.ReadDefaultXmlFilePath();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const fuzz::ScratchFolder scratch("registry");
    scratch.use_private_registry();
    CoInitialize(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto input = fuzz::split(data, size, 65536);
    if (!input) return 0;
    const Bytes bytes = input->rest;
    switch (input->first % 4) {
    case 0: class_id_text(bytes); break;
    case 1: registration(bytes); break;
    case 2: typed_value(bytes); break;
    case 3: defaults_path(bytes); break;
    }
    return 0;
}
