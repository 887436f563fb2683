#pragma once
// One registry store: a SQLite database holding a tree of keys and their values.
//
//   keys(id, parent, name, fold, modified)  id 1 is the root; names are UTF-16LE bytes exactly as
//                                           created; fold is the case-folded name as UTF-16BE
//                                           bytes, so byte order is code unit order
//   vals(key, name, fold, type, data)       rowid order is the order values were first set
//
// Ids are never reused (AUTOINCREMENT), so a handle to a deleted key can never reach a newer key.
#include <platform/com/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::registry_detail {

using KeyId = std::int64_t;
constexpr KeyId root_key = 1;

struct ValueRecord {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct KeyRecord {
    std::u16string name;
    std::int64_t modified = 0;
};

struct KeyInfo {
    DWORD subkeys = 0;
    DWORD max_subkey_len = 0;
    DWORD values = 0;
    DWORD max_value_name_len = 0;
    DWORD max_value_len = 0;
    std::int64_t modified = 0;
};

// Thrown by the store on a database failure; the registry functions turn it into an error code.
struct StoreError {
    LONG code;
};

// The code of a store another process holds locked past the wait (ERROR_LOCK_VIOLATION).
constexpr LONG store_busy = 33;

class Store {
public:
    // How a store is opened: with the wait every call has for a lock another process holds, or,
    // for the user's store, with a short wait and its whole content checked, so that a store
    // held locked elsewhere or damaged is found at once (store_busy, ERROR_CANTREAD). The short
    // wait stays for every later call too: a lock another process takes while the program runs
    // is found within it, never after the long wait at each call.
    enum class Open { ordinary, checked };
    // Opens (creating when needed) the database at path; ":memory:" makes one that lives in the
    // process only. Throws StoreError.
    explicit Store(const std::string& path, Open how = Open::ordinary);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool read_only() const { return read_only_; }
    // Whether a call has failed on a lock another process held past the wait.
    bool lock_refused() const { return lock_refused_; }

    // A store in memory that holds what this one holds now, read under the same wait; an empty
    // one when this one cannot be read.
    std::unique_ptr<Store> copy_in_memory();

    // Changes whenever the database may have changed since it was last asked: a write committed
    // through this connection, or a commit by any other connection (which SQLite's data version
    // shows without reading any of the data).
    std::uint64_t change_count();

    // A transaction: immediate (write lock taken at once) for writers so that two processes
    // never deadlock upgrading a read lock; rolled back unless committed.
    class Transaction {
    public:
        Transaction(Store& s, bool write);
        ~Transaction();
        void commit();

    private:
        Store& s_;
        bool write_;
        bool done_ = false;
    };

    std::optional<KeyId> find_child(KeyId parent, std::u16string_view name);
    KeyId create_child(KeyId parent, std::u16string_view name);
    bool key_exists(KeyId id);
    std::optional<KeyRecord> key_record(KeyId id);
    bool has_children(KeyId id);
    std::optional<KeyRecord> child_at(KeyId parent, DWORD index);
    // Every key below id (not id itself), deepest last.
    std::vector<KeyId> descendants(KeyId id);
    void delete_key(KeyId id);  // the key and its values (children must be gone)
    void delete_values(KeyId id);
    void touch(KeyId id);

    std::optional<ValueRecord> get_value(KeyId key, std::u16string_view name);
    void set_value(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, std::size_t size);
    bool delete_value(KeyId key, std::u16string_view name);
    std::optional<ValueRecord> value_at(KeyId key, DWORD index);
    KeyInfo info(KeyId id);

    // Copies the write-ahead log into the main file and syncs it.
    void flush();

private:
    sqlite3_stmt* prepare(const char* sql);
    void exec(const char* sql);
    // Runs a prepared statement that answers no rows (the transaction statements).
    void run(const char* sql);
    void enable_wal(int wait_ms);
    // Throws ERROR_CANTREAD when the store's content is damaged.
    void check_content();
    [[noreturn]] void fail(int rc);

    sqlite3* db_ = nullptr;
    bool read_only_ = false;
    bool lock_refused_ = false;
    std::uint64_t changes_ = 0;
    std::int64_t data_version_ = -1;                   // as last read; no answer of SQLite is negative
    std::map<const char*, sqlite3_stmt*> statements_;  // keyed by the address of the SQL text
};

std::string fold_bytes(std::u16string_view name);
std::string name_bytes(std::u16string_view name);
std::u16string name_from_bytes(const void* p, std::size_t n);
std::int64_t file_time_now();

}  // namespace platform::registry_detail
