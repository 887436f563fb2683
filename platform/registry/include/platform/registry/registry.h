#pragma once
// The registry: keys and typed values kept in two SQLite stores.
//
// The machine store holds HKEY_LOCAL_MACHINE; HKEY_CLASSES_ROOT is its key
// "Software\Classes". It lives at $VELTA_REGISTRY_MACHINE, else at
// <directory of the program>/../registry/machine.db. The user store holds HKEY_CURRENT_USER
// and lives at $VELTA_REGISTRY_USER, else at $XDG_CONFIG_HOME/velta-x/user.db
// (~/.config/velta-x/user.db). Missing folders and stores are created on first use.
//
// Key and value names compare case-insensitively and keep the case they were created with.
// Values are stored byte for byte as given (REG_SZ as the caller's UTF-16 bytes, with or
// without the terminating NUL). Every call is one SQLite transaction, so two processes may
// write at once and a process killed at any point loses nothing that a call reported done.
//
// The functions without a suffix take UTF-16 text. The "A" forms take text in the ANSI code
// page (CP932) and convert string data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) between that
// code page and the stored UTF-16, as the narrow Windows functions do.
#include <platform/com/hresult.h>
#include <platform/com/types.h>

#include <string>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using LSTATUS = LONG;
using REGSAM = DWORD;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;

namespace platform::detail {
inline HKEY predefined_key(DWORD v)
{
    // Sign-extended like the Windows values, so a root survives a trip through a 32-bit LONG.
    return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(v)));
}
}  // namespace platform::detail

inline const HKEY HKEY_CLASSES_ROOT = platform::detail::predefined_key(0x80000000u);
inline const HKEY HKEY_CURRENT_USER = platform::detail::predefined_key(0x80000001u);
inline const HKEY HKEY_LOCAL_MACHINE = platform::detail::predefined_key(0x80000002u);

// Access rights. A handle may only do what it was opened for; the predefined roots may do all.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_EXECUTE = 0x00020019;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

constexpr DWORD REG_OPTION_RESERVED = 0x0000;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0000;
constexpr DWORD REG_OPTION_VOLATILE = 0x0001;
constexpr DWORD REG_OPTION_CREATE_LINK = 0x0002;
constexpr DWORD REG_OPTION_BACKUP_RESTORE = 0x0004;
constexpr DWORD REG_OPTION_OPEN_LINK = 0x0008;

constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;
constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// Opens subKey below hKey, creating it and every missing key on the way. An empty or null
// subKey opens hKey again. *lpdwDisposition tells REG_CREATED_NEW_KEY or
// REG_OPENED_EXISTING_KEY. lpClass and lpSecurityAttributes are accepted and ignored;
// REG_OPTION_VOLATILE keys are kept like the others. Creating a key needs KEY_CREATE_SUB_KEY on
// hKey. *phkResult is null after a failure.
LSTATUS RegCreateKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                       const void* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
// Opens an existing key: ERROR_FILE_NOT_FOUND when it is missing.
LSTATUS RegOpenKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// Closes a handle; the predefined roots close as a no-op. ERROR_INVALID_HANDLE for anything else.
LSTATUS RegCloseKey(HKEY hKey);

// Reads a value (null or empty name: the key's default value). With lpData null, *lpcbData
// receives the size and the answer is ERROR_SUCCESS; with a buffer that is too small the answer
// is ERROR_MORE_DATA, *lpcbData receives the size and the buffer is left as it was.
// ERROR_FILE_NOT_FOUND when there is no such value.
LSTATUS RegQueryValueEx(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                        LPDWORD lpcbData);
// Stores cbData bytes exactly as given under the type.
LSTATUS RegSetValueEx(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some, or for a root).
LSTATUS RegDeleteKey(HKEY hKey, LPCWSTR lpSubKey);
// Deletes subKey with everything below it; with a null subKey, everything below hKey (its
// values and subkeys), keeping hKey itself.
LSTATUS RegDeleteTree(HKEY hKey, LPCWSTR lpSubKey);
LSTATUS RegDeleteValue(HKEY hKey, LPCWSTR lpValueName);

// Subkeys are enumerated in case-insensitive name order, values in the order they were first
// set. *lpcchName holds the buffer size in characters on entry and the name's length (without
// the NUL) on return. ERROR_NO_MORE_ITEMS past the last one; ERROR_MORE_DATA when a buffer is
// too small.
LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                     LPDWORD lpcchClass, FILETIME* lpftLastWriteTime);
LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                     LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Counts and longest lengths (names in characters without the NUL, data in bytes) of a key.
LSTATUS RegQueryInfoKey(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                        LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                        LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                        FILETIME* lpftLastWriteTime);
// Writes the store through to its main file on disk.
LSTATUS RegFlushKey(HKEY hKey);

// The narrow forms: names and string data in the ANSI code page (CP932).
LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                        const void* lpSecurityAttributes, PHKEY phkResult, LPDWORD lpdwDisposition);
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);
LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData, DWORD cbData);
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);

namespace platform {

// Closes both stores and every open handle, so that the next call reads VELTA_REGISTRY_MACHINE
// and VELTA_REGISTRY_USER again. For tests.
void registry_reset_for_tests();

// The paths the stores are (or will be) opened from.
std::string registry_machine_store_path();
std::string registry_user_store_path();

// The user's home folder: HOME, else the account's home in the password file (a program started
// by cron, a service or `env -i` has no HOME); empty when neither names one.
std::string user_home_folder();

// How the user store stands. A store that cannot be used is never deleted or written: the
// process then keeps the user's settings in memory only, starting from none (the shipped
// defaults apply), and the program tells the user once.
enum class UserStoreState {
    usable,
    emptied,     // it was an empty file (its settings lost): it is used, made afresh
    in_use,      // another process holds it locked beyond a short wait
    damaged,     // it is no settings store (damaged, cut short, not a file at all)
    unwritable,  // its folder, or the store, cannot be written (or made), or it is another user's
    // Usable at the start, then held locked by another process beyond the short wait: the rest of
    // the run keeps the settings in memory, starting from those the store held (the ones changed
    // earlier in the run included), and the store is not written again.
    locked_while_running
};
// Opens the user store when it is not open yet, and answers how it stands. Once it is open the
// answer takes no lock, so that it can be asked at every idle moment.
UserStoreState registry_user_store_state();
// The file the user store's state is about, for the message that tells it: the store's path, or,
// when a file SQLite keeps beside it (its log, index or journal: `-wal`, `-shm`, `-journal`) is
// what cannot be used (no file, or another user's), that file's path. Opens the store when it is
// not open yet.
std::string registry_user_store_fault_path();

// Owns an open key; closes it when it goes.
class RegKey {
public:
    RegKey() noexcept = default;
    explicit RegKey(HKEY h) noexcept : h_(h) {}
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    RegKey(RegKey&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    RegKey& operator=(RegKey&& o) noexcept
    {
        if (this != &o) {
            reset();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    ~RegKey() { reset(); }

    HKEY get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != nullptr; }
    // Closes what is held and answers the address for an out-parameter.
    PHKEY put() noexcept
    {
        reset();
        return &h_;
    }
    HKEY release() noexcept
    {
        HKEY h = h_;
        h_ = nullptr;
        return h;
    }
    void reset() noexcept
    {
        if (h_) RegCloseKey(h_);
        h_ = nullptr;
    }

private:
    HKEY h_ = nullptr;
};

}  // namespace platform
