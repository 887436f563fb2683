// The registry functions: handles, path walking, access checks and error codes over the two
// stores.
#include <platform/registry/generation.h>
#include <platform/registry/registry.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <new>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "registry_internal.h"
#include "store.h"

namespace platform::registry_detail {

namespace {

constexpr std::size_t max_key_component = 255;  // characters in one key name
constexpr std::size_t max_key_depth = 512;
constexpr std::size_t max_value_name = 16383;
constexpr std::size_t max_value_size = 64u << 20;  // bytes; far above anything the suite stores

constexpr REGSAM all_access = KEY_ALL_ACCESS;
constexpr REGSAM generic_read = 0x80000000u;
constexpr REGSAM generic_write = 0x40000000u;
constexpr REGSAM generic_all = 0x10000000u;
constexpr REGSAM maximum_allowed = 0x02000000u;

enum class Hive { machine, user };

struct Handle {
    Hive hive;
    KeyId id;
    REGSAM access;
};

struct State {
    std::recursive_mutex mutex;
    pid_t pid = 0;
    std::unique_ptr<Store> machine;
    std::unique_ptr<Store> user;
    KeyId classes = 0;  // HKEY_LOCAL_MACHINE\Software\Classes
    // Handles are numbers that are never reused, so a closed or stale handle is always refused.
    std::unordered_map<std::uintptr_t, Handle> handles;
    // How the user store was found when opened, or how it stands since. Read without the mutex
    // once user_open_in names this process.
    std::atomic<UserStoreState> user_state = UserStoreState::usable;
    std::atomic<pid_t> user_open_in = 0;  // the process whose user store is open (0: none)
    // The file beside the user store that made it unusable when it was opened (empty: the store
    // itself, or none).
    std::string user_fault_path;
    std::uintptr_t next_handle = 0x10000;
    // The machine store's generation: bumped whenever its change count moves or another store
    // object takes its place, and never reset, so that a number once answered is never reused.
    std::uint64_t machine_generation = 0;
    const Store* counted_store = nullptr;  // the store whose change count was seen last
    std::uint64_t counted_changes = 0;
};

// Set once the process-wide state is destroyed at exit: a handle closed by another library's
// static destructor after that finds nothing instead of freed memory.
bool state_gone = false;

struct StateHolder {
    State s;
    ~StateHolder() { state_gone = true; }
};

State& state()
{
    static StateHolder h;
    return h.s;
}

LSTATUS status(DWORD e)
{
    return static_cast<LSTATUS>(e);
}

void make_directories(const std::string& dir, mode_t mode)
{
    if (dir.empty()) return;
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        partial = dir.substr(0, pos);
        if (!partial.empty()) ::mkdir(partial.c_str(), mode);  // an existing folder is fine
    }
}

std::string parent_dir(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string open_path(Hive h)
{
    return h == Hive::machine ? platform::registry_machine_store_path() : platform::registry_user_store_path();
}

// What stands at the user store's path, found before SQLite opens it.
enum class StoreFile {
    absent,
    empty,       // a regular file of no bytes
    store,       // a regular file of the user's that may hold a store
    not_store,   // a file of the user's too short for a store's first page, or not starting as one
    not_a_file,  // a named pipe, a device, a socket or a folder: SQLite's first read of a pipe
                 // would wait for a writer that never comes
    foreign      // a file that cannot be read, or another user's (a run as root with the user's
                 // HOME would otherwise leave files of root's beside it)
};

StoreFile examine(const std::string& path)
{
    static constexpr char header[] = "SQLite format 3";  // with its NUL, the first 16 bytes
    static constexpr off_t smallest_page = 512;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? StoreFile::absent : StoreFile::foreign;
    if (!S_ISREG(st.st_mode)) return StoreFile::not_a_file;  // never opened: opening a device may act
    // Opened without waiting (a pipe put there since the look above does not hold it up), and
    // judged by what was opened.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? StoreFile::absent : StoreFile::foreign;
    StoreFile what = StoreFile::store;
    char first[sizeof header] = {};
    if (::fstat(fd, &st) != 0)
        what = StoreFile::foreign;
    else if (!S_ISREG(st.st_mode))
        what = StoreFile::not_a_file;
    else if (st.st_uid != ::geteuid())
        what = StoreFile::foreign;
    else if (st.st_size == 0)
        what = StoreFile::empty;
    else if (st.st_size < smallest_page)
        what = StoreFile::not_store;  // SQLite would take it for a new store and write one over it
    else if (::pread(fd, first, sizeof first, 0) == static_cast<ssize_t>(sizeof first) &&
             std::memcmp(first, header, sizeof header) != 0)
        what = StoreFile::not_store;
    ::close(fd);
    return what;
}

// The user's store, and how it was found. One that cannot be used (held locked by another
// process, damaged, not a file, another user's, in a folder that cannot be written) is left
// exactly as it is: the process keeps the user's settings in memory instead, starting from none.
// `fault_path` names the file beside the store that made it unusable, if one did.
std::unique_ptr<Store> open_user_store(const std::string& path, UserStoreState& state, std::string& fault_path)
{
    const std::string folder = parent_dir(path);
    make_directories(folder, 0700);
    // SQLite opens its log and index beside the store too: each must be a file of the user's.
    // The first that is not, when something stands at its name, is the one the user is told of
    // (one that cannot even be looked at, its folder being no folder, says nothing against it).
    StoreFile worst = StoreFile::absent;
    fault_path.clear();
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const StoreFile f = examine(path + suffix);
        if (f != StoreFile::not_a_file && f != StoreFile::foreign) continue;
        struct stat there {};
        if (fault_path.empty() && ::lstat((path + suffix).c_str(), &there) == 0) fault_path = path + suffix;
        worst = f;
    }
    const StoreFile file = worst != StoreFile::absent ? worst : examine(path);
    try {
        if (file == StoreFile::not_store || file == StoreFile::not_a_file)
            throw StoreError{static_cast<LONG>(ERROR_CANTREAD)};
        if (file == StoreFile::foreign) throw StoreError{static_cast<LONG>(ERROR_ACCESS_DENIED)};
        auto s = std::make_unique<Store>(path, Store::Open::checked);
        if (!s->read_only()) {
            state = file == StoreFile::empty ? UserStoreState::emptied : UserStoreState::usable;
            return s;
        }
        state = UserStoreState::unwritable;
    } catch (const StoreError& e) {
        state = e.code == store_busy                          ? UserStoreState::in_use
                : e.code == static_cast<LONG>(ERROR_CANTREAD) ? UserStoreState::damaged
                                                              : UserStoreState::unwritable;
    }
    return std::make_unique<Store>(":memory:");
}

// Another process took the user's store and held it locked past the wait, after the store was
// found usable: the rest of the run goes on with a copy in memory of what the store held (the
// settings changed so far in the run among them), and the store is not written again. Answers
// whether the store was given up now (so that the call that met the lock runs again).
bool give_up_user_store()
{
    State& st = state();
    const UserStoreState was = st.user_state;
    if (!st.user || !st.user->lock_refused() || (was != UserStoreState::usable && was != UserStoreState::emptied))
        return false;
    st.user = st.user->copy_in_memory();
    st.user_state = UserStoreState::locked_while_running;
    return true;
}

Store& store(Hive h)
{
    State& st = state();
    if (st.pid != ::getpid()) {
        // A forked child must not use its parent's connections: leave them unclosed (closing
        // could disturb the parent's locks) and open its own.
        (void)st.machine.release();
        (void)st.user.release();
        st.classes = 0;
        st.pid = ::getpid();
    }
    std::unique_ptr<Store>& slot = h == Hive::machine ? st.machine : st.user;
    if (!slot) {
        // A new store may be allocated where an old one was: its count must not be taken for
        // the old one's.
        if (h == Hive::machine) st.counted_store = nullptr;
        const std::string path = open_path(h);
        if (h == Hive::user) {
            UserStoreState found = UserStoreState::usable;
            slot = open_user_store(path, found, st.user_fault_path);
            st.user_state = found;
            st.user_open_in = st.pid;
        } else {
            make_directories(parent_dir(path), 0755);
            slot = std::make_unique<Store>(path);
        }
    }
    return *slot;
}

KeyId classes_key(Store& s);

// The machine store with its classes root in place (so that it is known, and protected, before
// anyone opens HKEY_CLASSES_ROOT).
Store& machine_store()
{
    Store& s = store(Hive::machine);
    if (!state().classes && !s.read_only()) classes_key(s);
    return s;
}

// Walks name components below base. Answers the id of the last key found and how many
// components were found.
struct Walk {
    KeyId id;
    std::size_t found;
    KeyId parent;  // parent of id (0 for base when nothing was walked)
};

Walk walk(Store& s, KeyId base, const std::vector<std::u16string>& parts)
{
    Walk w{base, 0, 0};
    for (const auto& p : parts) {
        const auto child = s.find_child(w.id, p);
        if (!child) break;
        w.parent = w.id;
        w.id = *child;
        ++w.found;
    }
    return w;
}

LSTATUS split_path(LPCWSTR sub, std::vector<std::u16string>& parts)
{
    parts.clear();
    if (!sub) return status(ERROR_SUCCESS);
    const std::u16string_view path(sub);
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        if (end > start) {
            if (end - start > max_key_component || parts.size() >= max_key_depth)
                return status(ERROR_INVALID_PARAMETER);
            parts.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return status(ERROR_SUCCESS);
}

KeyId classes_key(Store& s)
{
    State& st = state();
    if (st.classes && s.key_exists(st.classes)) return st.classes;
    const std::vector<std::u16string> parts{u"Software", u"Classes"};
    {
        Store::Transaction t(s, false);
        const Walk w = walk(s, root_key, parts);
        if (w.found == parts.size()) return st.classes = w.id;
    }
    if (s.read_only()) throw StoreError{status(ERROR_FILE_NOT_FOUND)};
    Store::Transaction t(s, true);
    Walk w = walk(s, root_key, parts);
    KeyId id = w.id;
    for (std::size_t i = w.found; i < parts.size(); ++i)
        id = s.create_child(id, parts[i]);
    t.commit();
    return st.classes = id;
}

struct Target {
    Hive hive;
    KeyId id;
    REGSAM access;
    Store* store;
};

// Resolves a handle; throws StoreError with ERROR_INVALID_HANDLE for an unknown one.
Target resolve(HKEY h)
{
    if (h == HKEY_CURRENT_USER) return {Hive::user, root_key, all_access, &store(Hive::user)};
    if (h == HKEY_LOCAL_MACHINE) return {Hive::machine, root_key, all_access, &machine_store()};
    if (h == HKEY_CLASSES_ROOT) {
        Store& s = machine_store();
        return {Hive::machine, classes_key(s), all_access, &s};
    }
    State& st = state();
    const auto it = st.handles.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == st.handles.end()) throw StoreError{status(ERROR_INVALID_HANDLE)};
    Store& s = it->second.hive == Hive::machine ? machine_store() : store(Hive::user);
    return {it->second.hive, it->second.id, it->second.access, &s};
}

REGSAM effective_access(REGSAM sam)
{
    if (sam & (generic_all | maximum_allowed)) return all_access;
    REGSAM a = sam & all_access;
    if (sam & generic_read) a |= KEY_READ;
    if (sam & generic_write) a |= KEY_WRITE;
    return a;
}

HKEY new_handle(Hive hive, KeyId id, REGSAM sam)
{
    State& st = state();
    const std::uintptr_t n = st.next_handle;
    st.next_handle += 4;
    st.handles.emplace(n, Handle{hive, id, effective_access(sam)});
    return reinterpret_cast<HKEY>(n);
}

void require(const Target& t, REGSAM right)
{
    if ((t.access & right) != right) throw StoreError{status(ERROR_ACCESS_DENIED)};
}

void require_writable(const Target& t)
{
    if (t.store->read_only()) throw StoreError{status(ERROR_ACCESS_DENIED)};
}

void require_live(Store& s, KeyId id)
{
    if (!s.key_exists(id)) throw StoreError{status(ERROR_KEY_DELETED)};
}

std::u16string_view value_name(LPCWSTR name)
{
    return name ? std::u16string_view(name) : std::u16string_view();
}

// Runs body under the registry lock and turns failures into error codes.
template <typename Body> LSTATUS guarded(Body body)
{
    if (state_gone) return status(ERROR_INVALID_HANDLE);
    try {
        std::lock_guard lock(state().mutex);
        try {
            return body();
        } catch (const StoreError& e) {
            // The call's transaction is rolled back: it runs again, whole, on the copy in memory.
            if (e.code != store_busy || !give_up_user_store()) throw;
        }
        return body();
    } catch (const StoreError& e) {
        return e.code;
    } catch (const std::bad_alloc&) {
        return status(ERROR_OUTOFMEMORY);
    } catch (...) {
        return status(ERROR_CANTWRITE);
    }
}

bool copy_name(const std::u16string& name, LPWSTR out, LPDWORD cch)
{
    if (static_cast<std::size_t>(*cch) < name.size() + 1) return false;
    std::memcpy(out, name.data(), name.size() * sizeof(char16_t));
    out[name.size()] = u'\0';
    *cch = static_cast<DWORD>(name.size());
    return true;
}

void put_file_time(FILETIME* ft, std::int64_t t)
{
    if (!ft) return;
    ft->dwLowDateTime = static_cast<DWORD>(t & 0xFFFFFFFF);
    ft->dwHighDateTime = static_cast<DWORD>(static_cast<std::uint64_t>(t) >> 32);
}

bool protected_key(const Target& t, KeyId id)
{
    return id == root_key || (t.hive == Hive::machine && id == state().classes);
}

}  // namespace

LSTATUS read_value(HKEY hKey, std::u16string_view name, DWORD& type, std::vector<BYTE>& data)
{
    return guarded([&] {
        if (name.size() > max_value_name) return status(ERROR_FILE_NOT_FOUND);
        const Target t = resolve(hKey);
        require(t, KEY_QUERY_VALUE);
        Store::Transaction tr(*t.store, false);
        require_live(*t.store, t.id);
        auto v = t.store->get_value(t.id, name);
        if (!v) return status(ERROR_FILE_NOT_FOUND);
        type = v->type;
        data = std::move(v->data);
        return status(ERROR_SUCCESS);
    });
}

LSTATUS deliver_value(DWORD type, const std::vector<BYTE>& data, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (lpType) *lpType = type;
    const auto size = static_cast<DWORD>(data.size());
    if (!lpData) {
        if (lpcbData) *lpcbData = size;
        return status(ERROR_SUCCESS);
    }
    if (*lpcbData < size) {
        *lpcbData = size;
        return status(ERROR_MORE_DATA);
    }
    if (size) std::memcpy(lpData, data.data(), size);
    *lpcbData = size;
    return status(ERROR_SUCCESS);
}

}  // namespace platform::registry_detail

using namespace platform::registry_detail;

LSTATUS RegCreateKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD dwOptions, REGSAM samDesired, const void*,
                       PHKEY phkResult, LPDWORD lpdwDisposition)
{
    if (!phkResult) return status(ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    if (dwOptions & (REG_OPTION_CREATE_LINK | REG_OPTION_OPEN_LINK)) return status(ERROR_INVALID_PARAMETER);
    std::vector<std::u16string> parts;
    if (const LSTATUS e = split_path(lpSubKey, parts)) return e;
    return guarded([&] {
        const Target t = resolve(hKey);
        Store& s = *t.store;
        {
            // Opening an existing key needs no write lock and no write access.
            Store::Transaction tr(s, false);
            require_live(s, t.id);
            const Walk w = walk(s, t.id, parts);
            if (w.found == parts.size()) {
                tr.commit();
                *phkResult = new_handle(t.hive, w.id, samDesired);
                if (lpdwDisposition) *lpdwDisposition = REG_OPENED_EXISTING_KEY;
                return status(ERROR_SUCCESS);
            }
        }
        require(t, KEY_CREATE_SUB_KEY);
        require_writable(t);
        Store::Transaction tr(s, true);
        require_live(s, t.id);
        const Walk w = walk(s, t.id, parts);  // another process may have created some meanwhile
        KeyId id = w.id;
        DWORD disposition = REG_OPENED_EXISTING_KEY;
        if (w.found < parts.size()) {
            s.touch(id);
            for (std::size_t i = w.found; i < parts.size(); ++i)
                id = s.create_child(id, parts[i]);
            disposition = REG_CREATED_NEW_KEY;
        }
        tr.commit();
        *phkResult = new_handle(t.hive, id, samDesired);
        if (lpdwDisposition) *lpdwDisposition = disposition;
        return status(ERROR_SUCCESS);
    });
}

LSTATUS RegOpenKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    if (!phkResult) return status(ERROR_INVALID_PARAMETER);
    *phkResult = nullptr;
    std::vector<std::u16string> parts;
    if (const LSTATUS e = split_path(lpSubKey, parts)) return e;
    return guarded([&] {
        const Target t = resolve(hKey);
        Store::Transaction tr(*t.store, false);
        require_live(*t.store, t.id);
        const Walk w = walk(*t.store, t.id, parts);
        if (w.found < parts.size()) return status(ERROR_FILE_NOT_FOUND);
        tr.commit();
        *phkResult = new_handle(t.hive, w.id, samDesired);
        return status(ERROR_SUCCESS);
    });
}

LSTATUS RegCloseKey(HKEY hKey)
{
    if (hKey == HKEY_CLASSES_ROOT || hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE)
        return status(ERROR_SUCCESS);
    if (state_gone) return status(ERROR_INVALID_HANDLE);
    State& st = state();
    std::lock_guard lock(st.mutex);
    return st.handles.erase(reinterpret_cast<std::uintptr_t>(hKey)) ? status(ERROR_SUCCESS)
                                                                    : status(ERROR_INVALID_HANDLE);
}

LSTATUS RegQueryValueEx(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                        LPDWORD lpcbData)
{
    if (lpReserved || (lpData && !lpcbData)) return status(ERROR_INVALID_PARAMETER);
    DWORD type = 0;
    std::vector<BYTE> data;
    if (const LSTATUS e = read_value(hKey, value_name(lpValueName), type, data)) return e;
    return deliver_value(type, data, lpType, lpData, lpcbData);
}

LSTATUS RegSetValueEx(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    if ((!lpData && cbData) || cbData > max_value_size) return status(ERROR_INVALID_PARAMETER);
    const std::u16string_view name = value_name(lpValueName);
    if (name.size() > max_value_name) return status(ERROR_INVALID_PARAMETER);
    return guarded([&] {
        const Target t = resolve(hKey);
        require(t, KEY_SET_VALUE);
        require_writable(t);
        Store::Transaction tr(*t.store, true);
        require_live(*t.store, t.id);
        t.store->set_value(t.id, name, dwType, lpData, cbData);
        t.store->touch(t.id);
        tr.commit();
        return status(ERROR_SUCCESS);
    });
}

LSTATUS RegDeleteKey(HKEY hKey, LPCWSTR lpSubKey)
{
    if (!lpSubKey) return status(ERROR_INVALID_PARAMETER);
    std::vector<std::u16string> parts;
    if (const LSTATUS e = split_path(lpSubKey, parts)) return e;
    return guarded([&] {
        const Target t = resolve(hKey);
        require_writable(t);
        Store& s = *t.store;
        Store::Transaction tr(s, true);
        require_live(s, t.id);
        const Walk w = walk(s, t.id, parts);
        if (w.found < parts.size()) return status(ERROR_FILE_NOT_FOUND);
        if (protected_key(t, w.id) || s.has_children(w.id)) return status(ERROR_ACCESS_DENIED);
        s.delete_key(w.id);
        if (w.parent) s.touch(w.parent);
        tr.commit();
        return status(ERROR_SUCCESS);
    });
}

LSTATUS RegDeleteTree(HKEY hKey, LPCWSTR lpSubKey)
{
    std::vector<std::u16string> parts;
    if (const LSTATUS e = split_path(lpSubKey, parts)) return e;
    return guarded([&] {
        const Target t = resolve(hKey);
        require_writable(t);
        Store& s = *t.store;
        Store::Transaction tr(s, true);
        require_live(s, t.id);
        const Walk w = walk(s, t.id, parts);
        if (w.found < parts.size()) return status(ERROR_FILE_NOT_FOUND);
        const bool keep_top = parts.empty();
        if (!keep_top && protected_key(t, w.id)) return status(ERROR_ACCESS_DENIED);
        std::vector<KeyId> below = s.descendants(w.id);
        for (auto it = below.rbegin(); it != below.rend(); ++it)
            s.delete_key(*it);
        if (keep_top) {
            s.delete_values(w.id);
            s.touch(w.id);
        } else {
            s.delete_key(w.id);
            if (w.parent) s.touch(w.parent);
        }
        tr.commit();
        return status(ERROR_SUCCESS);
    });
}

LSTATUS RegDeleteValue(HKEY hKey, LPCWSTR lpValueName)
{
    const std::u16string_view name = value_name(lpValueName);
    if (name.size() > max_value_name) return status(ERROR_FILE_NOT_FOUND);
    return guarded([&] {
        const Target t = resolve(hKey);
        require(t, KEY_SET_VALUE);
        require_writable(t);
        Store::Transaction tr(*t.store, true);
        require_live(*t.store, t.id);
        if (!t.store->delete_value(t.id, name)) return status(ERROR_FILE_NOT_FOUND);
        t.store->touch(t.id);
        tr.commit();
        return status(ERROR_SUCCESS);
    });
}

LSTATUS RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved, LPWSTR lpClass,
                     LPDWORD lpcchClass, FILETIME* lpftLastWriteTime)
{
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass)) return status(ERROR_INVALID_PARAMETER);
    return guarded([&] {
        const Target t = resolve(hKey);
        require(t, KEY_ENUMERATE_SUB_KEYS);
        Store::Transaction tr(*t.store, false);
        require_live(*t.store, t.id);
        const auto k = t.store->child_at(t.id, dwIndex);
        if (!k) return status(ERROR_NO_MORE_ITEMS);
        if (!copy_name(k->name, lpName, lpcchName)) return status(ERROR_MORE_DATA);
        if (lpClass && *lpcchClass) {
            lpClass[0] = u'\0';
            *lpcchClass = 0;
        }
        put_file_time(lpftLastWriteTime, k->modified);
        return status(ERROR_SUCCESS);
    });
}

LSTATUS RegEnumValue(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                     LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData)) return status(ERROR_INVALID_PARAMETER);
    return guarded([&] {
        const Target t = resolve(hKey);
        require(t, KEY_QUERY_VALUE);
        Store::Transaction tr(*t.store, false);
        require_live(*t.store, t.id);
        const auto v = t.store->value_at(t.id, dwIndex);
        if (!v) return status(ERROR_NO_MORE_ITEMS);
        if (!copy_name(v->name, lpValueName, lpcchValueName)) return status(ERROR_MORE_DATA);
        return deliver_value(v->type, v->data, lpType, lpData, lpcbData);
    });
}

LSTATUS RegQueryInfoKey(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                        LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                        LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                        FILETIME* lpftLastWriteTime)
{
    if (lpReserved || (lpClass && !lpcchClass)) return status(ERROR_INVALID_PARAMETER);
    return guarded([&] {
        const Target t = resolve(hKey);
        require(t, KEY_QUERY_VALUE);
        Store::Transaction tr(*t.store, false);
        require_live(*t.store, t.id);
        const KeyInfo k = t.store->info(t.id);
        if (lpClass && *lpcchClass) lpClass[0] = u'\0';
        if (lpcchClass) *lpcchClass = 0;
        if (lpcSubKeys) *lpcSubKeys = k.subkeys;
        if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = k.max_subkey_len;
        if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
        if (lpcValues) *lpcValues = k.values;
        if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = k.max_value_name_len;
        if (lpcbMaxValueLen) *lpcbMaxValueLen = k.max_value_len;
        if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
        put_file_time(lpftLastWriteTime, k.modified);
        return status(ERROR_SUCCESS);
    });
}

LSTATUS RegFlushKey(HKEY hKey)
{
    return guarded([&] {
        const Target t = resolve(hKey);
        if (!t.store->read_only()) t.store->flush();
        return status(ERROR_SUCCESS);
    });
}

namespace platform {

void registry_reset_for_tests()
{
    if (state_gone) return;
    State& st = state();
    std::lock_guard lock(st.mutex);
    st.handles.clear();
    if (st.pid == ::getpid()) {
        st.machine.reset();
        st.user.reset();
    } else {
        (void)st.machine.release();
        (void)st.user.release();
    }
    st.classes = 0;
    st.counted_store = nullptr;
    st.user_open_in = 0;
}

std::uint64_t registry_machine_generation()
{
    if (state_gone) return 0;
    try {
        State& st = state();
        std::lock_guard lock(st.mutex);
        Store& s = machine_store();
        const std::uint64_t changes = s.change_count();
        if (&s != st.counted_store || changes != st.counted_changes) {
            st.counted_store = &s;
            st.counted_changes = changes;
            ++st.machine_generation;
        }
        return st.machine_generation;
    } catch (...) {
        return 0;
    }
}

std::string registry_machine_store_path()
{
    std::string p = env("VELTA_REGISTRY_MACHINE");
    if (!p.empty()) return p;
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "registry/machine.db";
    return parent_dir(std::string(exe, static_cast<std::size_t>(n))) + "/../registry/machine.db";
}

std::string registry_user_store_path()
{
    std::string p = env("VELTA_REGISTRY_USER");
    if (!p.empty()) return p;
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = user_home_folder() + "/.config";
    return config + "/velta-x/user.db";
}

UserStoreState registry_user_store_state()
{
    using namespace registry_detail;
    if (state_gone) return UserStoreState::unwritable;
    if (state().user_open_in == ::getpid()) return state().user_state;
    try {
        std::lock_guard lock(state().mutex);
        store(Hive::user);
        return state().user_state;
    } catch (...) {
        return UserStoreState::unwritable;
    }
}

std::string registry_user_store_fault_path()
{
    using namespace registry_detail;
    if (!state_gone) {
        try {
            std::lock_guard lock(state().mutex);
            store(Hive::user);
            if (!state().user_fault_path.empty()) return state().user_fault_path;
        } catch (...) {
        }
    }
    return registry_user_store_path();
}

std::string user_home_folder()
{
    std::string home = env("HOME");
    if (home.empty())
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    return home;
}

}  // namespace platform
