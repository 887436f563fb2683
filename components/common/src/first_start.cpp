#include "common/first_start.h"

#include <platform/com/build_tree.h>
#include <platform/com/module.h>
#include <platform/registry.h>
#include <platform/text/convert.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace common {

namespace {

namespace fs = std::filesystem;

constexpr const char16_t* kFirstStartKey = u"Software\\QUELLARCorp\\Velta-X\\Default";
constexpr const char16_t* kQCalKey = u"Software\\QUELLARCorp\\Velta-X\\QCal";
constexpr const char* kShippedLeaf = "defaults/defaults.xml";

char module_anchor;

struct QCalDefault {
    const char16_t* name;
    DWORD value;
};
// The values the calendar display reads, with the defaults its loader takes.
constexpr QCalDefault kQCalDefaults[] = {
    {u"ViewHoliday", 1},     {u"HolidayFill", 1},     {u"TimeGrid", 0},        {u"DefaultID", 0},
    {u"QCalSetCount01", 0},  {u"QCalSetCount02", 0},  {u"QCalSetCount03", 0},  {u"QCalSetCount04", 0},
    {u"QCalSetCount05", 0},  {u"QCalSetCount06", 0},  {u"QCalSetCount07", 0},
};

bool open_key(const char16_t* path, platform::RegKey& key)
{
    return RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                          key.put(), nullptr) == ERROR_SUCCESS;
}

bool has_value(HKEY key, const char16_t* name)
{
    DWORD type = 0, size = 0;
    return RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

HRESULT write_missing_qcal_values()
{
    platform::RegKey qcal;
    if (!open_key(kQCalKey, qcal)) return E_FAIL;
    for (const QCalDefault& d : kQCalDefaults) {
        if (has_value(qcal.get(), d.name)) continue;
        if (RegSetValueEx(qcal.get(), d.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d.value), sizeof d.value) !=
            ERROR_SUCCESS)
            return E_FAIL;
    }
    return S_OK;
}

}  // namespace

fs::path ShippedDefaultsFile()
{
    if (const char* dir = std::getenv("VELTA_DATA_DIR"); dir && *dir) return fs::path(dir) / kShippedLeaf;
    const std::u16string self = platform::library_path_of(&module_anchor);
    if (!self.empty()) {
        const fs::path installed = fs::path(platform::utf16_to_utf8(self)).parent_path() / ".." / "share" /
                                   "velta-x" / "data" / kShippedLeaf;
        std::error_code ec;
        if (fs::is_regular_file(installed, ec)) return installed.lexically_normal();
    }
    // Run from a build folder: the checkout's data.
    const std::u16string checkout = platform::build_tree_data_dir(&module_anchor);
    if (!checkout.empty()) return fs::path(platform::utf16_to_utf8(checkout)) / kShippedLeaf;
    return fs::path(kShippedLeaf);
}

HRESULT PrepareUserDefaults(const fs::path& shipped)
{
    platform::RegKey key;
    if (!open_key(kFirstStartKey, key)) return E_FAIL;
    if (has_value(key.get(), u"XmlFile")) return S_OK;

    const fs::path folder = fs::path(platform::registry_user_store_path()).parent_path();
    fs::path target = folder / "defaults.xml";
    std::error_code ec;
    const platform::UserStoreState store = platform::registry_user_store_state();
    if (store != platform::UserStoreState::usable && store != platform::UserStoreState::emptied) {
        // The settings live in memory for this run (the store is held elsewhere, damaged or not
        // writable): nothing is written beside the store, and the defaults are the user's copy
        // when there is one, else the shipped file itself.
        if (!fs::is_regular_file(target, ec)) target = shipped;
    } else {
        fs::create_directories(folder, ec);
        if (!fs::exists(target, ec)) {
            // Copied beside its final name first, so that a failed copy never leaves half a file.
            const fs::path temp = folder / "defaults.xml.part";
            if (!fs::copy_file(shipped, temp, fs::copy_options::overwrite_existing, ec)) return E_FAIL;
            fs::rename(temp, target, ec);
            if (ec) {
                fs::remove(temp, ec);
                return E_FAIL;
            }
        }
    }
    if (const HRESULT hr = write_missing_qcal_values(); FAILED(hr)) return hr;
    const std::u16string path = platform::utf8_to_utf16(target.string());
    if (RegSetValueEx(key.get(), u"XmlFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                      static_cast<DWORD>((path.size() + 1) * sizeof(char16_t))) != ERROR_SUCCESS)
        return E_FAIL;
    return S_OK;
}

}  // namespace common
