// Test helper: writes numbered values into the user store, one registry call per value, and
// reports each value on stdout once the call has returned success.
//   registry_writer <key> <prefix> <count> <binary size>
// Value "<prefix>-<i>" is REG_BINARY of <binary size> bytes, byte j = (i + j) & 0xFF.
//   registry_writer read <machine key> <value name>
// Prints the REG_DWORD value below HKEY_LOCAL_MACHINE (or "E <code>"), then the code that an
// attempt to write it again answers.
#include <platform/registry.h>
#include <platform/text.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int read_machine(const char* key_utf8, const char* name_utf8)
{
    const std::u16string key = platform::utf8_to_utf16(key_utf8);
    const std::u16string name = platform::utf8_to_utf16(name_utf8);
    platform::RegKey k;
    LSTATUS rc =
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(), nullptr);
    if (rc != 0) {
        std::printf("E %ld\n", static_cast<long>(rc));
        return 1;
    }
    DWORD v = 0;
    DWORD size = 4;
    rc = RegQueryValueEx(k.get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
    if (rc != 0)
        std::printf("E %ld\n", static_cast<long>(rc));
    else
        std::printf("%lu\n", static_cast<unsigned long>(v));
    std::printf("%ld\n", static_cast<long>(
                             RegSetValueEx(k.get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4)));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "read") return read_machine(argv[2], argv[3]);
    if (argc != 5) return 2;
    const std::u16string key = platform::utf8_to_utf16(argv[1]);
    const std::string prefix = argv[2];
    const long count = std::strtol(argv[3], nullptr, 10);
    const long size = std::strtol(argv[4], nullptr, 10);
    if (count < 0 || size < 0 || size > (1 << 20)) return 2;
    platform::RegKey k;
    const LSTATUS created =
        RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, k.put(), nullptr);
    if (created != 0) {
        std::printf("E create %ld\n", static_cast<long>(created));
        return 3;
    }
    std::vector<BYTE> data(static_cast<std::size_t>(size));
    for (long i = 0; i < count; ++i) {
        for (long j = 0; j < size; ++j)
            data[static_cast<std::size_t>(j)] = static_cast<BYTE>((i + j) & 0xFF);
        const std::u16string name = platform::utf8_to_utf16(prefix + "-" + std::to_string(i));
        const LSTATUS rc = RegSetValueEx(k.get(), name.c_str(), 0, REG_BINARY, data.data(), static_cast<DWORD>(size));
        if (rc != 0) {
            std::printf("E %ld %ld\n", i, static_cast<long>(rc));
            return 1;
        }
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
    return 0;
}
