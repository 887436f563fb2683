#include "registry_access.h"

#include <platform/registry.h>
#include <platform/registry/generation.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace platform::detail {

namespace {

// Closes an HKEY when it goes out of scope.
struct Key {
    HKEY h = nullptr;
    ~Key()
    {
        if (h) RegCloseKey(h);
    }
};

// Registered values are short; anything larger is not a registration of ours.
constexpr DWORD kMaxValueBytes = 64 * 1024;

// What one read of a class string found. A failed read (a busy or broken store) is not an
// answer: it is neither kept nor taken for "not registered" later.
struct ClassString {
    bool answered = false;
    std::optional<std::u16string> value;
};

ClassString read_from_store(const std::u16string& path, const char16_t* name)
{
    Key k;
    LSTATUS st = RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &k.h);
    if (st != ERROR_SUCCESS) return {st == ERROR_FILE_NOT_FOUND, std::nullopt};
    DWORD type = 0, size = 0;
    st = RegQueryValueEx(k.h, name, nullptr, &type, nullptr, &size);
    if (st != ERROR_SUCCESS) return {st == ERROR_FILE_NOT_FOUND, std::nullopt};
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size > kMaxValueBytes) return {true, std::nullopt};
    std::vector<BYTE> bytes(size + 2, 0);
    DWORD got = size;
    // The value may have changed between the two reads; the next look-up reads it again.
    if (RegQueryValueEx(k.h, name, nullptr, &type, bytes.data(), &got) != ERROR_SUCCESS || got > size)
        return {false, std::nullopt};
    std::u16string s;
    for (DWORD i = 0; i + 1 < got; i += 2)
        s += static_cast<char16_t>(bytes[i] | (static_cast<char16_t>(bytes[i + 1]) << 8));
    while (!s.empty() && s.back() == u'\0')
        s.pop_back();
    return {true, std::move(s)};
}

// The answers read so far, good while the machine store's generation stays the one they were
// read under. A program asks for the same few classes again and again (each document, pane and
// page creates its objects by class id), and each read costs a walk of the key path in SQLite.
struct ClassStringCache {
    std::mutex mutex;
    std::uint64_t generation = 0;
    std::unordered_map<std::u16string, std::optional<std::u16string>> answers;  // by path NUL name
};

// Far more than the suite's classes and ProgIDs; a caller asking for endless new names only
// starts the cache over.
constexpr std::size_t kMaxCachedAnswers = 4096;

ClassStringCache& class_string_cache()
{
    // Never destroyed: a library's static destructor may still create an object at exit.
    static ClassStringCache* c = [] {
        static std::aligned_storage_t<sizeof(ClassStringCache), alignof(ClassStringCache)> storage;
        return ::new (&storage) ClassStringCache();
    }();
    return *c;
}

}  // namespace

std::optional<std::u16string> read_class_string(const std::u16string& path, const char16_t* name)
{
    // The generation is taken before the store is read: a change made after it moves it again,
    // so an answer is never kept under a generation older than what it saw.
    const std::uint64_t generation = platform::registry_machine_generation();
    if (generation == 0) return read_from_store(path, name).value;
    std::u16string key = path;
    key += u'\0';
    if (name) key += name;
    ClassStringCache& cache = class_string_cache();
    {
        std::lock_guard lock(cache.mutex);
        if (cache.generation != generation) {
            cache.answers.clear();
            cache.generation = generation;
        } else if (const auto it = cache.answers.find(key); it != cache.answers.end()) {
            return it->second;
        }
    }
    ClassString read = read_from_store(path, name);
    if (read.answered) {
        std::lock_guard lock(cache.mutex);
        if (cache.generation == generation) {
            if (cache.answers.size() >= kMaxCachedAnswers) cache.answers.clear();
            cache.answers.insert_or_assign(std::move(key), read.value);
        }
    }
    return std::move(read.value);
}

bool create_class_key(const std::u16string& path)
{
    Key k;
    return RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k.h, nullptr) ==
           ERROR_SUCCESS;
}

bool write_class_string(const std::u16string& path, const char16_t* name, const std::u16string& value)
{
    Key k;
    if (RegCreateKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k.h, nullptr) !=
        ERROR_SUCCESS)
        return false;
    std::vector<BYTE> bytes;
    bytes.reserve((value.size() + 1) * 2);
    for (char16_t c : value) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return RegSetValueEx(k.h, name, 0, REG_SZ, bytes.data(), static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool delete_class_tree(const std::u16string& path)
{
    const LSTATUS st = RegDeleteTree(HKEY_CLASSES_ROOT, path.c_str());
    return st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND;
}

}  // namespace platform::detail
