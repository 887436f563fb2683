// The SQLite side of the registry. Each registry call runs in one transaction of its own, in
// WAL mode: readers never wait for a writer, writers queue on the busy timeout, and SQLite's
// atomic commit means a process killed at any point leaves either all or none of a call's
// changes. synchronous=NORMAL keeps every commit safe from a process crash; RegFlushKey
// checkpoints and syncs for callers that also want a power cut covered.
#include "store.h"

#include <platform/com/hresult.h>
#include <platform/text/compare.h>

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <sys/stat.h>
#include <thread>

namespace platform::registry_detail {

namespace {

constexpr int busy_timeout_ms = 30000;
// How long opening the user's store waits for a lock another process holds: past it, the program
// starts without the store rather than show nothing for as long as the lock lasts.
constexpr int checked_open_wait_ms = 2000;

LONG error_of(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return store_busy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return static_cast<LONG>(ERROR_ACCESS_DENIED);
    case SQLITE_NOMEM:
        return static_cast<LONG>(ERROR_OUTOFMEMORY);
    case SQLITE_CANTOPEN:
        return static_cast<LONG>(ERROR_CANTOPEN);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
        return static_cast<LONG>(ERROR_CANTREAD);
    default:
        return static_cast<LONG>(ERROR_CANTWRITE);
    }
}

// Resets a statement when the step loop is left, whatever way it is left.
class Reset {
public:
    explicit Reset(sqlite3_stmt* s) : s_(s) {}
    ~Reset()
    {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Reset(const Reset&) = delete;
    Reset& operator=(const Reset&) = delete;

private:
    sqlite3_stmt* s_;
};

void bind_blob(sqlite3_stmt* s, int i, const std::string& b)
{
    sqlite3_bind_blob(s, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
}

std::vector<BYTE> column_bytes(sqlite3_stmt* s, int i)
{
    const auto* p = static_cast<const BYTE*>(sqlite3_column_blob(s, i));
    const int n = sqlite3_column_bytes(s, i);
    return p && n > 0 ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
}

std::u16string column_name(sqlite3_stmt* s, int i)
{
    return name_from_bytes(sqlite3_column_blob(s, i), static_cast<std::size_t>(sqlite3_column_bytes(s, i)));
}

}  // namespace

std::string name_bytes(std::u16string_view name)
{
    std::string b;
    b.reserve(name.size() * 2);
    for (char16_t c : name) {
        b.push_back(static_cast<char>(c & 0xFF));
        b.push_back(static_cast<char>(c >> 8));
    }
    return b;
}

std::u16string name_from_bytes(const void* p, std::size_t n)
{
    std::u16string s;
    const auto* b = static_cast<const unsigned char*>(p);
    if (!b) return s;
    s.reserve(n / 2);
    for (std::size_t i = 0; i + 1 < n; i += 2)
        s.push_back(static_cast<char16_t>(b[i] | (b[i + 1] << 8)));
    return s;
}

std::string fold_bytes(std::u16string_view name)
{
    // Simple case folding; big-endian so that byte order is code unit order.
    const std::u16string folded = platform::fold_case(name);
    std::string b;
    b.reserve(folded.size() * 2);
    for (char16_t c : folded) {
        b.push_back(static_cast<char>(c >> 8));
        b.push_back(static_cast<char>(c & 0xFF));
    }
    return b;
}

std::int64_t file_time_now()
{
    using namespace std::chrono;
    const auto since_1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return since_1970 + 116444736000000000LL;  // 100-ns intervals from 1601 to 1970
}

namespace {

// A file name as a URI path: the characters URIs give a meaning are escaped.
std::string uri_path(const std::string& path)
{
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

Store::Store(const std::string& path, Open how)
{
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK || sqlite3_db_readonly(db_, "main") == 1) {
        // An installed machine store may be read-only for the user. Nobody can change it under
        // us then, so it is opened as immutable: no locks and no shared-memory file are needed
        // in a folder the user cannot write.
        sqlite3_close(db_);
        db_ = nullptr;
        const std::string uri = "file:" + uri_path(path) + "?immutable=1";
        rc =
            sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError{static_cast<LONG>(ERROR_CANTOPEN)};
        }
        read_only_ = true;
    }
    sqlite3_extended_result_codes(db_, 1);
    const int open_wait_ms = how == Open::checked ? checked_open_wait_ms : busy_timeout_ms;
    sqlite3_busy_timeout(db_, open_wait_ms);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    try {
        if (read_only_) {
            exec("SELECT count(*) FROM keys");  // fails here, not later, on a foreign file
            return;
        }
        enable_wal(open_wait_ms);
        exec("PRAGMA synchronous=NORMAL");
        Transaction t(*this, true);
        if (how == Open::checked) check_content();
        exec("CREATE TABLE IF NOT EXISTS keys("
             " id INTEGER PRIMARY KEY AUTOINCREMENT,"
             " parent INTEGER NOT NULL,"
             " name BLOB NOT NULL,"
             " fold BLOB NOT NULL,"
             " modified INTEGER NOT NULL DEFAULT 0)");
        exec("CREATE UNIQUE INDEX IF NOT EXISTS keys_by_parent ON keys(parent, fold)");
        exec("CREATE TABLE IF NOT EXISTS vals("
             " key INTEGER NOT NULL,"
             " name BLOB NOT NULL,"
             " fold BLOB NOT NULL,"
             " type INTEGER NOT NULL,"
             " data BLOB NOT NULL,"
             " PRIMARY KEY(key, fold))");
        exec("INSERT OR IGNORE INTO keys(id, parent, name, fold) VALUES(1, 0, x'', x'')");
        t.commit();
        if (how == Open::ordinary) sqlite3_busy_timeout(db_, busy_timeout_ms);
    } catch (...) {
        for (auto& [sql, s] : statements_)
            sqlite3_finalize(s);
        statements_.clear();
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

Store::~Store()
{
    for (auto& [sql, s] : statements_)
        sqlite3_finalize(s);
    sqlite3_close(db_);
}

void Store::fail(int rc)
{
    const LONG code = error_of(rc);
    if (code == store_busy) lock_refused_ = true;
    throw StoreError{code};
}

std::unique_ptr<Store> Store::copy_in_memory()
{
    auto copy = std::make_unique<Store>(":memory:");
    // The copy is read in one go under a read transaction of its own, which in WAL mode a writer
    // elsewhere does not hold up.
    sqlite3_backup* b = sqlite3_backup_init(copy->db_, "main", db_, "main");
    const int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    const int finished = sqlite3_backup_finish(b);
    if (rc == SQLITE_DONE && finished == SQLITE_OK) return copy;
    return std::make_unique<Store>(":memory:");
}

void Store::enable_wal(int wait_ms)
{
    // Switching to WAL needs a moment of exclusive access and does not wait on the busy
    // handler: when two processes create the store together, one of them retries here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &s, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(s);
            if (rc == SQLITE_ROW) rc = SQLITE_OK;
        }
        sqlite3_finalize(s);
        if (rc == SQLITE_OK) return;
        if ((rc & 0xFF) != SQLITE_BUSY && (rc & 0xFF) != SQLITE_LOCKED) fail(rc);
        if (std::chrono::steady_clock::now() > deadline) fail(rc);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Store::check_content()
{
    // Every page of a store that was cut short or damaged is read here, before anything of it is
    // used; a store of the right shape answers "ok".
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &s, nullptr);
    bool ok = false;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        const auto* text = rc == SQLITE_ROW ? sqlite3_column_text(s, 0) : nullptr;
        ok = text && std::strcmp(reinterpret_cast<const char*>(text), "ok") == 0;
    }
    sqlite3_finalize(s);
    if ((rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED) fail(rc);
    if (!ok) throw StoreError{static_cast<LONG>(ERROR_CANTREAD)};
}

void Store::exec(const char* sql)
{
    char* msg = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
    sqlite3_free(msg);
    if (rc != SQLITE_OK) fail(rc);
}

sqlite3_stmt* Store::prepare(const char* sql)
{
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* s = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    statements_.emplace(sql, s);
    return s;
}

// Every registry call begins and ends a transaction: the statements are prepared once, as
// compiling them again for each call cost more than the call's own queries.
void Store::run(const char* sql)
{
    sqlite3_stmt* s = prepare(sql);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) fail(rc);
}

namespace {
constexpr char begin_read_sql[] = "BEGIN";
constexpr char begin_write_sql[] = "BEGIN IMMEDIATE";
constexpr char commit_sql[] = "COMMIT";
constexpr char rollback_sql[] = "ROLLBACK";
}  // namespace

Store::Transaction::Transaction(Store& s, bool write) : s_(s), write_(write)
{
    s_.run(write ? begin_write_sql : begin_read_sql);
}

Store::Transaction::~Transaction()
{
    if (done_) return;
    try {
        s_.run(rollback_sql);
    } catch (...) {
        // Nothing to undo when the transaction is gone already (SQLite ends it on some errors).
    }
}

void Store::Transaction::commit()
{
    s_.run(commit_sql);
    done_ = true;
    // SQLite's data version leaves out the connection's own commits.
    if (write_) ++s_.changes_;
}

std::uint64_t Store::change_count()
{
    static const char sql[] = "PRAGMA data_version";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) fail(rc);
    const std::int64_t version = sqlite3_column_int64(s, 0);
    if (version != data_version_) {
        data_version_ = version;
        ++changes_;
    }
    return changes_;
}

std::optional<KeyId> Store::find_child(KeyId parent, std::u16string_view name)
{
    static const char sql[] = "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, parent);
    bind_blob(s, 2, fold_bytes(name));
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return sqlite3_column_int64(s, 0);
    if (rc != SQLITE_DONE) fail(rc);
    return std::nullopt;
}

KeyId Store::create_child(KeyId parent, std::u16string_view name)
{
    static const char sql[] = "INSERT INTO keys(parent, name, fold, modified) VALUES(?1, ?2, ?3, ?4)";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, parent);
    bind_blob(s, 2, name_bytes(name));
    bind_blob(s, 3, fold_bytes(name));
    sqlite3_bind_int64(s, 4, file_time_now());
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) fail(rc);
    return sqlite3_last_insert_rowid(db_);
}

bool Store::key_exists(KeyId id)
{
    return key_record(id).has_value();
}

std::optional<KeyRecord> Store::key_record(KeyId id)
{
    static const char sql[] = "SELECT name, modified FROM keys WHERE id = ?1";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, id);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return KeyRecord{column_name(s, 0), sqlite3_column_int64(s, 1)};
    if (rc != SQLITE_DONE) fail(rc);
    return std::nullopt;
}

bool Store::has_children(KeyId id)
{
    static const char sql[] = "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, id);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) fail(rc);
    return false;
}

std::optional<KeyRecord> Store::child_at(KeyId parent, DWORD index)
{
    static const char sql[] = "SELECT name, modified FROM keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, parent);
    sqlite3_bind_int64(s, 2, index);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) return KeyRecord{column_name(s, 0), sqlite3_column_int64(s, 1)};
    if (rc != SQLITE_DONE) fail(rc);
    return std::nullopt;
}

std::vector<KeyId> Store::descendants(KeyId id)
{
    static const char sql[] = "WITH RECURSIVE sub(id, depth) AS ("
                              " SELECT id, 1 FROM keys WHERE parent = ?1"
                              " UNION ALL SELECT k.id, sub.depth + 1 FROM keys k JOIN sub ON k.parent = sub.id)"
                              " SELECT id FROM sub ORDER BY depth";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, id);
    std::vector<KeyId> out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        out.push_back(sqlite3_column_int64(s, 0));
    if (rc != SQLITE_DONE) fail(rc);
    return out;
}

void Store::delete_values(KeyId id)
{
    static const char sql[] = "DELETE FROM vals WHERE key = ?1";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, id);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) fail(rc);
}

void Store::delete_key(KeyId id)
{
    delete_values(id);
    static const char sql[] = "DELETE FROM keys WHERE id = ?1";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, id);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) fail(rc);
}

void Store::touch(KeyId id)
{
    static const char sql[] = "UPDATE keys SET modified = ?2 WHERE id = ?1";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_int64(s, 2, file_time_now());
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) fail(rc);
}

std::optional<ValueRecord> Store::get_value(KeyId key, std::u16string_view name)
{
    static const char sql[] = "SELECT name, type, data FROM vals WHERE key = ?1 AND fold = ?2";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, key);
    bind_blob(s, 2, fold_bytes(name));
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        return ValueRecord{column_name(s, 0), static_cast<DWORD>(sqlite3_column_int64(s, 1)), column_bytes(s, 2)};
    if (rc != SQLITE_DONE) fail(rc);
    return std::nullopt;
}

void Store::set_value(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, std::size_t size)
{
    // An existing value keeps its name as first written and its place in the enumeration.
    static const char sql[] = "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                              " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, key);
    bind_blob(s, 2, name_bytes(name));
    bind_blob(s, 3, fold_bytes(name));
    sqlite3_bind_int64(s, 4, type);
    // A zero-length value is an empty blob, never NULL.
    static const BYTE empty = 0;
    sqlite3_bind_blob64(s, 5, size ? data : &empty, size, SQLITE_STATIC);
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) fail(rc);
}

bool Store::delete_value(KeyId key, std::u16string_view name)
{
    static const char sql[] = "DELETE FROM vals WHERE key = ?1 AND fold = ?2";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, key);
    bind_blob(s, 2, fold_bytes(name));
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) fail(rc);
    return sqlite3_changes(db_) > 0;
}

std::optional<ValueRecord> Store::value_at(KeyId key, DWORD index)
{
    static const char sql[] = "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2";
    sqlite3_stmt* s = prepare(sql);
    Reset r(s);
    sqlite3_bind_int64(s, 1, key);
    sqlite3_bind_int64(s, 2, index);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        return ValueRecord{column_name(s, 0), static_cast<DWORD>(sqlite3_column_int64(s, 1)), column_bytes(s, 2)};
    if (rc != SQLITE_DONE) fail(rc);
    return std::nullopt;
}

KeyInfo Store::info(KeyId id)
{
    KeyInfo k;
    {
        static const char sql[] = "SELECT count(*), coalesce(max(length(name)), 0) FROM keys WHERE parent = ?1";
        sqlite3_stmt* s = prepare(sql);
        Reset r(s);
        sqlite3_bind_int64(s, 1, id);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW) fail(rc);
        k.subkeys = static_cast<DWORD>(sqlite3_column_int64(s, 0));
        k.max_subkey_len = static_cast<DWORD>(sqlite3_column_int64(s, 1) / 2);
    }
    {
        static const char sql[] = "SELECT count(*), coalesce(max(length(name)), 0), coalesce(max(length(data)), 0)"
                                  " FROM vals WHERE key = ?1";
        sqlite3_stmt* s = prepare(sql);
        Reset r(s);
        sqlite3_bind_int64(s, 1, id);
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW) fail(rc);
        k.values = static_cast<DWORD>(sqlite3_column_int64(s, 0));
        k.max_value_name_len = static_cast<DWORD>(sqlite3_column_int64(s, 1) / 2);
        k.max_value_len = static_cast<DWORD>(sqlite3_column_int64(s, 2));
    }
    if (auto rec = key_record(id)) k.modified = rec->modified;
    return k;
}

void Store::flush()
{
    int log = 0;
    int done = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, &log, &done);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) fail(rc);
}

}  // namespace platform::registry_detail
