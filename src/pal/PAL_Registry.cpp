#include "pal/PAL_Registry.h"

#include "pal/PAL_CodePage.h"

#include <sqlite3.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <locale.h>
#include <unordered_set>
#include <vector>

#ifndef VELMOR_MACHINE_REGISTRY_DIR
#define VELMOR_MACHINE_REGISTRY_DIR "/etc/velmor"
#endif

// Database layout (user_version 1). The root key is the row with id 1 and no parent; every
// other key names its parent, and values belong to a key. Deleting a key deletes everything
// below it through the foreign keys. "fold" is FoldRegistryName of "name": the unique lookup
// and sort column, so that the original spelling survives for enumeration. AUTOINCREMENT
// keeps ids of deleted keys from coming back; a new value's id is above every existing one,
// which is all the creation order needs.
//   keys(id, parent -> keys.id, name, fold)          UNIQUE(parent, fold)
//   vals(id, key -> keys.id, name, fold, type, data)  UNIQUE(key, fold); id gives creation order

namespace pal {
namespace {

constexpr int kFormatVersion = 1;
constexpr int kApplicationId = 0x564C5247;   // "VLRG"
constexpr int kBusyTimeoutMs = 10000;

const char* const kSchema =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold));"
    "CREATE TABLE vals(id INTEGER PRIMARY KEY,"
    " key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL, fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
    " UNIQUE(key, fold));"
    "INSERT INTO keys(id, parent, name, fold) VALUES(1, NULL, '', '');";

enum Sql_t : std::size_t {
    kFindKey, kKeyExists, kInsertKey, kListKeys, kListValues, kParentOf, kChildKeys, kDataVersion,
    kQueryValue, kUpsertValue, kDeleteValue, kDeleteLeaf, kDeleteKey, kReadTree, kReadTreeTo, kAddKey,
    kTreeIds, kDeleteKeys, kAddValue, kSqlCount
};

// A child is never the root (id 1) nor its own parent: as every key has one parent, what is
// reachable from the root is then a finite tree, whatever a damaged file holds.
const std::array<const char*, kSqlCount> kSql = {
    "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2 AND id <> ?1 AND id > 1",
    "SELECT 1 FROM keys WHERE id = ?1",
    "INSERT OR IGNORE INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)",
    "SELECT name FROM keys WHERE parent = ?1 AND id <> ?1 AND id > 1 ORDER BY fold",
    "SELECT name, length(CAST(data AS BLOB)) FROM vals WHERE key = ?1 ORDER BY id",
    "SELECT parent FROM keys WHERE id = ?1",
    "SELECT id FROM keys WHERE parent = ?1 AND id <> ?1 AND id > 1",
    // Changes when another connection commits.
    "PRAGMA data_version",
    // One row when the key exists; type and data are NULL when the value does not.
    "SELECT v.type, v.data FROM keys k LEFT JOIN vals v ON v.key = k.id AND v.fold = ?2 WHERE k.id = ?1",
    "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
    " ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data",
    "DELETE FROM vals WHERE key = ?1 AND fold = ?2",
    "DELETE FROM keys WHERE id = ?1 AND id <> 1"
    " AND NOT EXISTS(SELECT 1 FROM keys WHERE parent = ?1 AND id <> ?1)",
    // Only ever run on a key whose sub-keys are gone: the cascade then reaches its values only.
    "DELETE FROM keys WHERE id = ?1 AND id <> 1",
    // Every key below ?1 by the parent links (UNION stops at a key met before, so a damaged
    // loop ends), each with its values, in no particular order: a sort here would carry every
    // value's data through the sorter. A blob longer than ?2 bytes is not loaded (its length is
    // read from the record alone): NULL with its length. Text (only ever written by others) is
    // loaded unless ?3.
    "WITH RECURSIVE sub(id) AS (SELECT id FROM keys WHERE id = ?1"
    " UNION SELECT k.id FROM keys k JOIN sub s ON k.parent = s.id WHERE k.id <> s.id AND k.id > 1)"
    " SELECT k.id, k.parent, k.name, k.fold, v.id, v.name, v.type,"
    " CASE WHEN typeof(v.data) = 'blob' THEN CASE WHEN length(v.data) <= ?2 THEN v.data END"
    " WHEN typeof(v.data) <> 'text' OR ?3 = 0 THEN v.data END,"
    " CASE WHEN typeof(v.data) = 'blob' THEN length(v.data) ELSE -1 END"
    " FROM sub s JOIN keys k ON k.id = s.id LEFT JOIN vals v ON v.key = k.id",
    // The same down to ?4 levels below ?1; a key on the last level read gives the number of its
    // sub-keys, which are not read (a key that is its own parent, in a damaged file, counts
    // itself: the count is only ever too high). A damaged loop may bring a key on several
    // levels: the reader takes it once.
    "WITH RECURSIVE sub(id, depth) AS (SELECT id, 0 FROM keys WHERE id = ?1"
    " UNION SELECT k.id, s.depth + 1 FROM keys k JOIN sub s ON k.parent = s.id"
    " WHERE k.id <> s.id AND k.id > 1 AND s.depth < ?4)"
    " SELECT k.id, k.parent, k.name, k.fold, v.id, v.name, v.type,"
    " CASE WHEN typeof(v.data) = 'blob' THEN CASE WHEN length(v.data) <= ?2 THEN v.data END"
    " WHEN typeof(v.data) <> 'text' OR ?3 = 0 THEN v.data END,"
    " CASE WHEN typeof(v.data) = 'blob' THEN length(v.data) ELSE -1 END,"
    " CASE WHEN s.depth = ?4 THEN (SELECT count(*) FROM keys c WHERE c.parent = k.id)"
    " ELSE 0 END"
    " FROM sub s JOIN keys k ON k.id = s.id LEFT JOIN vals v ON v.key = k.id",
    // A key known to be new (its parent was just made): no lookup before or after.
    "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)",
    // Every key below ?1 (itself included) with its level, for a delete of the whole tree.
    "WITH RECURSIVE sub(id, depth) AS (SELECT id, 0 FROM keys WHERE id = ?1"
    " UNION SELECT k.id, s.depth + 1 FROM keys k JOIN sub s ON k.parent = s.id WHERE k.id <> s.id AND k.id > 1)"
    " SELECT id, depth FROM sub",
    // The keys of a list (a JSON array of ids), sub-keys already gone: each delete cascades to
    // the key's values only.
    "DELETE FROM keys WHERE id IN (SELECT value FROM json_each(?1)) AND id <> 1",
    // A value of a key made just now: none of that name can exist.
    "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)",
};

// Listings of this many keys are kept: a depth-first walk keeps the whole path.
constexpr std::size_t kListingsKept = 64;

std::uint32_t CodeOf(int sqliteCode, bool writing)
{
    switch (sqliteCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return kRegBusy;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return kRegAccessDenied;
    case SQLITE_NOMEM: return kRegOutOfMemory;
    case SQLITE_CANTOPEN: return kRegCantOpen;
    case SQLITE_IOERR:
    case SQLITE_FULL: return writing ? kRegCantWrite : kRegCantRead;
    case SQLITE_CONSTRAINT:
        return sqliteCode == SQLITE_CONSTRAINT_FOREIGNKEY ? kRegKeyDeleted : kRegBadDatabase;
    default: return kRegBadDatabase;
    }
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

void MakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            throw RegistryError_t(kRegCantWrite,
                                  "registry folder " + folder + ": " + std::strerror(errno));
    }
}

std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

// XDG_CONFIG_HOME and HOME count only when absolute: a relative one would move the settings
// with the current folder.
std::string AbsoluteEnvOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

std::string HomeFolder()
{
    std::string home = AbsoluteEnvOr("HOME", "");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        home = found->pw_dir;
    return home;
}

void CheckName(const std::string& name, std::size_t maxBytes, bool isKey)
{
    const bool bad = name.size() > maxBytes || name.find('\0') != std::string::npos ||
                     (isKey && (name.empty() || name.find('\\') != std::string::npos));
    if (bad) throw RegistryError_t(kRegInvalidParameter, "invalid registry name \"" + name + "\"");
}

locale_t Utf8Locale()
{
    // Passed to each call; the process-wide locale stays untouched.
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

std::string FoldAscii(std::string name)
{
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

} // namespace

RegistryError_t::RegistryError_t(std::uint32_t code, const std::string& what)
    : std::runtime_error(what), code_(code) {}

std::string FoldRegistryName(const std::string& name)
{
    const locale_t locale = Utf8Locale();
    const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || locale == static_cast<locale_t>(0)) return FoldAscii(name);
    std::string out;
    out.reserve(name.size());
    for (std::string_view rest(name); !rest.empty();) {
        const DecodedChar_t d = DecodeChar(kUtf8CodePage, rest);
        if (d.length == 0) return FoldAscii(name);
        const char32_t cp = d.ch;
        if (cp < 0x80) {
            out += static_cast<char>(cp >= 'a' && cp <= 'z' ? cp - 'a' + 'A' : cp);
        } else {
            const wint_t upper = ::towupper_l(static_cast<wint_t>(cp), locale);
            if (!EncodeChar(kUtf8CodePage, static_cast<char32_t>(upper), out)) EncodeChar(kUtf8CodePage, cp, out);
        }
        rest.remove_prefix(d.length);
    }
    return out;
}

// One connection with its prepared statements.
class Registry_t::Db_t {
public:
    Db_t(const std::string& path, bool create, bool wal) : path_(path), wal_(wal)
    {
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                          SQLITE_OPEN_NOMUTEX;
        const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            const std::uint32_t code = CodeOf(rc, create);
            const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw RegistryError_t(code, "registry " + path + ": " + message);
        }
        try {
            Configure();
        } catch (...) {
            // A file refused is left as it is: no checkpoint of its journal into it, which
            // would also remove the journal.
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            Close();
            throw;
        }
    }

    ~Db_t() { Close(); }

    // Another program may have created the tables since this connection found the file empty.
    bool HasSchema()
    {
        if (!hasSchema_) LoadSchema();
        return hasSchema_;
    }
    bool ReadOnly() const noexcept { return sqlite3_db_readonly(db_, "main") == 1; }

    [[noreturn]] void Fail(int rc, bool writing) const
    {
        throw RegistryError_t(CodeOf(rc, writing), "registry " + path_ + ": " + sqlite3_errmsg(db_));
    }

    void Exec(const char* sql, bool writing)
    {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) Fail(rc, writing);
    }

    bool InTransaction() const noexcept { return sqlite3_get_autocommit(db_) == 0; }

    void CreateSchema()
    {
        if (ReadOnly()) throw RegistryError_t(kRegAccessDenied, "registry " + path_ + " is read-only");
        if (wal_) Exec("PRAGMA journal_mode=WAL", true);
        Exec("BEGIN IMMEDIATE", true);
        try {
            if (UserVersion() == 0) {
                if (CountSchemaObjects("1") != 0) NotOurs();
                Exec(kSchema, true);
                Exec(("PRAGMA application_id=" + std::to_string(kApplicationId) +
                      "; PRAGMA user_version=" + std::to_string(kFormatVersion)).c_str(), true);
            } else {
                CheckSchema();
            }
            Exec("COMMIT", true);
        } catch (...) {
            if (InTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        hasSchema_ = true;
    }

    // A statement bound for one use; reset when the guard ends.
    class Stmt_t {
    public:
        Stmt_t(Db_t& db, Sql_t which, bool writing) : db_(db), writing_(writing)
        {
            sqlite3_stmt*& slot = db.stmts_[which];
            if (slot == nullptr) {
                const int rc = sqlite3_prepare_v3(db.db_, kSql[which], -1, SQLITE_PREPARE_PERSISTENT,
                                                  &slot, nullptr);
                if (rc != SQLITE_OK) db.Fail(rc, writing);
            }
            stmt_ = slot;
        }
        ~Stmt_t()
        {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
        Stmt_t(const Stmt_t&) = delete;
        Stmt_t& operator=(const Stmt_t&) = delete;

        Stmt_t& Bind(int i, std::int64_t v) { return Check(sqlite3_bind_int64(stmt_, i, v)); }
        Stmt_t& Bind(int i, const std::string& text)
        {
            return Check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()),
                                           SQLITE_STATIC));
        }
        Stmt_t& BindBlob(int i, const void* data, std::size_t size)
        {
            // A null pointer would bind SQL NULL; an empty value is an empty blob.
            return Check(size == 0 ? sqlite3_bind_zeroblob(stmt_, i, 0)
                                   : sqlite3_bind_blob(stmt_, i, data, static_cast<int>(size),
                                                       SQLITE_STATIC));
        }
        // True when a row is ready.
        bool Step()
        {
            const int rc = sqlite3_step(stmt_);
            if (rc == SQLITE_ROW) return true;
            if (rc == SQLITE_DONE) return false;
            db_.Fail(rc, writing_);
        }
        std::int64_t Int(int col) { return sqlite3_column_int64(stmt_, col); }
        int Type(int col) { return sqlite3_column_type(stmt_, col); }
        bool IsNull(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
        std::string Bytes(int col)
        {
            const void* p = sqlite3_column_blob(stmt_, col);
            const int n = sqlite3_column_bytes(stmt_, col);
            if (p == nullptr && n > 0) db_.Fail(SQLITE_NOMEM, writing_);
            return n > 0 ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
        }
        int Changes() const { return sqlite3_changes(db_.db_); }

    private:
        Stmt_t& Check(int rc)
        {
            if (rc != SQLITE_OK) db_.Fail(rc, writing_);
            return *this;
        }
        Db_t& db_;
        sqlite3_stmt* stmt_ = nullptr;
        bool writing_;
    };

    bool KeyExists(RegKeyId_t key)
    {
        Db_t::Stmt_t stmt(*this, kKeyExists, false);
        return stmt.Bind(1, key).Step();
    }

    // After a lookup found nothing: was the key itself deleted?
    void CheckKey(RegKeyId_t key)
    {
        if (!KeyExists(key)) throw RegistryError_t(kRegKeyDeleted, "registry " + path_ + ": key was deleted");
    }

    std::uint64_t Steps() const
    {
        std::uint64_t steps = 0;
        for (sqlite3_stmt* stmt : stmts_)
            if (stmt != nullptr) steps += static_cast<std::uint64_t>(sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0));
        return steps;
    }

    std::int64_t DataVersion()
    {
        Db_t::Stmt_t stmt(*this, kDataVersion, false);
        return stmt.Step() ? stmt.Int(0) : 0;
    }

    RegKeyId_t LastInsert() const noexcept { return sqlite3_last_insert_rowid(db_); }

    std::optional<RegKeyId_t> FindKey(RegKeyId_t parent, const std::string& fold)
    {
        Db_t::Stmt_t stmt(*this, kFindKey, false);
        if (!stmt.Bind(1, parent).Bind(2, fold).Step()) return std::nullopt;
        return stmt.Int(0);
    }

private:
    void Configure()
    {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // A damaged or hostile file cannot make a read allocate more than this.
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, static_cast<int>(2 * kMaxValueBytes + 4096));
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        // Under WAL a commit is atomic without an fsync; only checkpoints sync. A crash of the
        // machine may lose the last commits, never tear one.
        Exec(wal_ ? "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON"
                  : "PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON", false);
        LoadSchema();
    }

    void LoadSchema()
    {
        const int version = UserVersion();
        if (version == kFormatVersion) {
            CheckSchema();
            hasSchema_ = true;
        } else if (version != 0 || CountSchemaObjects("1") != 0) {
            NotOurs();
        }
    }

    int UserVersion()
    {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) Fail(rc, false);
        rc = sqlite3_step(stmt);
        const int version = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW) Fail(rc, false);
        return version;
    }

    std::int64_t CountSchemaObjects(const std::string& condition)
    {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT count(*) FROM sqlite_schema WHERE " + condition;
        int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
        if (rc != SQLITE_OK) Fail(rc, false);
        rc = sqlite3_step(stmt);
        const std::int64_t n = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW) Fail(rc, false);
        return n;
    }

    // Only our two tables with their automatic indexes: no triggers or views that would run
    // code of the file's author on our writes.
    void CheckSchema()
    {
        if (CountSchemaObjects("type IN ('trigger', 'view')") != 0 ||
            CountSchemaObjects("type = 'table' AND name IN ('keys', 'vals')") != 2)
            NotOurs();
        for (std::size_t i = 0; i < kSqlCount; ++i) Stmt_t(*this, static_cast<Sql_t>(i), false);
    }

    [[noreturn]] void NotOurs() const
    {
        throw RegistryError_t(kRegBadDatabase, "registry " + path_ + ": not a registry database");
    }

    void Close() noexcept
    {
        for (sqlite3_stmt*& stmt : stmts_) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }

    std::string path_;
    bool wal_;
    sqlite3* db_ = nullptr;
    std::array<sqlite3_stmt*, kSqlCount> stmts_{};
    bool hasSchema_ = false;
};

Registry_t::Registry_t(std::string path, bool wal) : path_(std::move(path)), wal_(wal) {}

Registry_t::~Registry_t()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (db_ && batchDepth_ > 0 && db_->InTransaction())
        try { db_->Exec("ROLLBACK", true); } catch (...) {}
}

std::string Registry_t::HivePath(Hive_t hive)
{
    const char* const file = hive == Hive_t::User ? "user-registry.db" : "machine-registry.db";
    std::string folder = EnvOr("VELMOR_REGISTRY_DIR", "");
    if (folder.empty() && hive == Hive_t::Machine)
        folder = EnvOr("VELMOR_MACHINE_REGISTRY_DIR", VELMOR_MACHINE_REGISTRY_DIR);
    if (folder.empty()) {
        folder = AbsoluteEnvOr("XDG_CONFIG_HOME", "");
        if (folder.empty()) {
            const std::string home = HomeFolder();
            folder = home.empty() ? std::string(".config") : home + "/.config";
        }
        folder += "/velmor";
    }
    return folder + "/" + file;
}

std::shared_ptr<Registry_t> Registry_t::ForHive(Hive_t hive)
{
    static std::mutex mutex;
    static std::shared_ptr<Registry_t> stores[2];
    std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<Registry_t>& store = stores[hive == Hive_t::User ? 0 : 1];
    if (!store) {
        store = std::make_shared<Registry_t>(HivePath(hive), hive == Hive_t::User);
        store->SetAsideWhenDamaged(hive == Hive_t::User);
    }
    return store;
}

namespace {

std::mutex g_setAsideMutex;
std::vector<RegSetAside_t> g_setAside;

} // namespace

std::vector<RegSetAside_t> Registry_t::TakeSetAsideFiles()
{
    std::lock_guard<std::mutex> lock(g_setAsideMutex);
    return std::exchange(g_setAside, {});
}

void Registry_t::MoveAside(const std::string& reason)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string target = path_ + ".damaged-" + stamp;
    for (int n = 2; FileExists(target) || FileExists(target + "-wal") || FileExists(target + "-journal"); ++n)
        target = path_ + ".damaged-" + stamp + "-" + std::to_string(n);
    // The journal goes with the file (it may hold what a repair needs); a new store must
    // never replay it.
    for (const char* journal : {"-wal", "-journal"}) {
        const std::string from = path_ + journal;
        struct stat st;
        if (::stat(from.c_str(), &st) == 0 && st.st_size == 0 && ::unlink(from.c_str()) == 0) continue;
        if (FileExists(from) && ::rename(from.c_str(), (target + journal).c_str()) != 0)
            throw RegistryError_t(kRegCantWrite, "registry " + path_ + " is damaged (" + reason + ") and cannot be moved aside: " +
                                                     from + ": " + std::strerror(errno));
    }
    if (::rename(path_.c_str(), target.c_str()) != 0)
        throw RegistryError_t(kRegCantWrite, "registry " + path_ + " is damaged (" + reason + ") and cannot be moved aside: " +
                                                 std::strerror(errno));
    ::unlink((path_ + "-shm").c_str());
    std::fprintf(stderr, "registry %s is damaged (%s): moved aside to %s\n", path_.c_str(), reason.c_str(), target.c_str());
    std::lock_guard<std::mutex> lock(g_setAsideMutex);
    g_setAside.push_back(RegSetAside_t{path_, target, reason});
}

namespace {

// Reads every page and record of the file through a read-only connection, which neither
// replays nor removes a journal: empty when the file is sound (or cannot be read for another
// reason, which the store's own connection then reports), otherwise what is damaged.
std::string DamageOf(const std::string& path)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    std::string damage;
    const auto damaged = [](int code) { return (code & 0xFF) == SQLITE_CORRUPT || (code & 0xFF) == SQLITE_NOTADB; };
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(2 * kMaxValueBytes + 4096));
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(stmt, 0);
                const std::string result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
                if (result != "ok") damage = result.empty() ? std::string("unreadable") : result;
            }
        }
        if (damage.empty() && damaged(rc)) damage = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
    } else if (damaged(rc)) {
        damage = sqlite3_errstr(rc);
    }
    sqlite3_close_v2(db);
    return damage;
}

} // namespace

std::unique_ptr<Registry_t::Db_t> Registry_t::Open(bool create, bool check)
{
    if ((check || setAside_) && FileExists(path_)) {
        const std::string damage = DamageOf(path_);
        if (!damage.empty()) {
            if (!setAside_) throw RegistryError_t(kRegBadDatabase, "registry " + path_ + " is damaged: " + damage);
            MoveAside(damage);
        }
    }
    if (!create && !FileExists(path_)) return nullptr;
    if (create) MakeFolders(path_);
    try {
        auto db = std::make_unique<Db_t>(path_, create, wal_);
        checked_ = check || setAside_;
        return db;
    } catch (const RegistryError_t& e) {
        if (!setAside_ || e.Code() != kRegBadDatabase) throw;
        std::string reason = e.what();
        const std::string prefix = "registry " + path_ + ": ";
        if (reason.rfind(prefix, 0) == 0) reason.erase(0, prefix.size());
        MoveAside(reason);
    }
    if (!create) return nullptr;
    return std::make_unique<Db_t>(path_, create, wal_);
}

void Registry_t::Verify()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (db_) {
        if (checked_) return;
        if (batchDepth_ > 0 || readDepth_ > 0) return;
        db_.reset();
        ++generation_;
    }
    db_ = Open(false, true);
}

Registry_t::Db_t* Registry_t::Reader()
{
    if (!db_) {
        db_ = Open(false, false);
        if (!db_) return nullptr;
    }
    return db_->HasSchema() ? db_.get() : nullptr;
}

Registry_t::Db_t& Registry_t::Writer()
{
    ++generation_;
    if (!db_) db_ = Open(true, false);
    if (!db_->HasSchema()) db_->CreateSchema();
    if (db_->ReadOnly()) throw RegistryError_t(kRegAccessDenied, "registry " + path_ + " is read-only");
    return *db_;
}

namespace {

[[noreturn]] void NotFound(const std::string& what)
{
    throw RegistryError_t(kRegNotFound, "registry: " + what + " not found");
}

} // namespace

const Registry_t::Listing_t& Registry_t::Listing(Db_t& db, RegKeyId_t key)
{
    const std::int64_t version = db.DataVersion();
    if (version != listingDataVersion_ || generation_ != listingGeneration_) {
        listings_.clear();
        listingDataVersion_ = version;
        listingGeneration_ = generation_;
    }
    const auto found = std::find_if(listings_.begin(), listings_.end(),
                                    [key](const Listing_t& l) { return l.key == key; });
    if (found != listings_.end()) {
        std::rotate(found, found + 1, listings_.end());
        return listings_.back();
    }
    Listing_t listing;
    listing.key = key;
    const auto clamp = [](std::size_t v) { return static_cast<std::uint32_t>(std::min<std::size_t>(v, UINT32_MAX)); };
    {
        Db_t::Stmt_t stmt(db, kListKeys, false);
        stmt.Bind(1, key);
        while (stmt.Step()) {
            listing.subKeys.push_back(stmt.Bytes(0));
            listing.maxSubKeyLen = std::max(listing.maxSubKeyLen, clamp(listing.subKeys.back().size()));
        }
    }
    {
        Db_t::Stmt_t stmt(db, kListValues, false);
        stmt.Bind(1, key);
        while (stmt.Step()) {
            listing.values.push_back(stmt.Bytes(0));
            listing.maxValueNameLen = std::max(listing.maxValueNameLen, clamp(listing.values.back().size()));
            const std::int64_t length = stmt.Int(1);
            listing.maxValueLen = std::max(listing.maxValueLen, clamp(static_cast<std::size_t>(std::max<std::int64_t>(length, 0))));
        }
    }
    if (listing.subKeys.empty() && listing.values.empty()) db.CheckKey(key);
    if (listings_.size() >= kListingsKept) listings_.erase(listings_.begin());
    listings_.push_back(std::move(listing));
    return listings_.back();
}

// Levels below the root, walking up the parents once per key (ids never come back, so the
// answer stays right). A chain longer than the limit counts as one level too deep.
std::size_t Registry_t::DepthOf(Db_t& db, RegKeyId_t key)
{
    std::vector<RegKeyId_t> chain;
    std::size_t depth = 0;
    for (RegKeyId_t at = key; at != kRootKey; ++depth) {
        if (const auto known = depths_.find(at); known != depths_.end()) {
            depth += known->second;
            break;
        }
        if (chain.size() > kMaxKeyDepth) return depth;  // too deep (or a damaged chain): not kept
        chain.push_back(at);
        Db_t::Stmt_t stmt(db, kParentOf, false);
        if (!stmt.Bind(1, at).Step() || stmt.IsNull(0))
            throw RegistryError_t(kRegKeyDeleted, "registry " + path_ + ": key was deleted");
        // A key that is its own parent (a damaged file) has no sub-keys to find; longer loops
        // run into the limit.
        if (stmt.Int(0) == at) return 0;
        at = stmt.Int(0);
    }
    if (depths_.size() > 100000) depths_.clear();
    for (std::size_t i = 0; i < chain.size(); ++i) depths_[chain[i]] = depth - i;
    return depth;
}

void Registry_t::CheckDepthBelow(Db_t& db, RegKeyId_t parent)
{
    if (parent != kRootKey && DepthOf(db, parent) >= kMaxKeyDepth)
        throw RegistryError_t(kRegInvalidParameter, "registry " + path_ + ": key paths are at most " +
                                                        std::to_string(kMaxKeyDepth) + " levels deep");
}

RegKeyId_t Registry_t::OpenKey(RegKeyId_t parent, const std::string& name)
{
    CheckName(name, kMaxKeyNameBytes, true);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Db_t* db = Reader();
    if (db == nullptr) NotFound("key \"" + name + "\"");
    CheckDepthBelow(*db, parent);
    if (const auto id = db->FindKey(parent, FoldRegistryName(name))) return *id;
    db->CheckKey(parent);
    NotFound("key \"" + name + "\"");
}

RegKeyId_t Registry_t::CreateKey(RegKeyId_t parent, const std::string& name)
{
    CheckName(name, kMaxKeyNameBytes, true);
    const std::string fold = FoldRegistryName(name);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (Db_t* db = Reader()) {
        CheckDepthBelow(*db, parent);
        if (const auto id = db->FindKey(parent, fold)) return *id;
    } else if (parent != kRootKey) {
        throw RegistryError_t(kRegKeyDeleted, "registry " + path_ + ": key was deleted");
    }
    Db_t& db = Writer();
    {
        Db_t::Stmt_t insert(db, kInsertKey, true);
        insert.Bind(1, parent).Bind(2, name).Bind(3, fold).Step();
    }
    if (const auto id = db.FindKey(parent, fold)) return *id;
    db.CheckKey(parent);
    NotFound("key \"" + name + "\"");
}

RegKeyInfo_t Registry_t::QueryInfo(RegKeyId_t key)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    RegKeyInfo_t info;
    Db_t* db = Reader();
    if (db == nullptr) {
        // No file yet: only the root exists.
        if (key != kRootKey) throw RegistryError_t(kRegKeyDeleted, "registry " + path_ + ": key was deleted");
        return info;
    }
    const Listing_t& listing = Listing(*db, key);
    const auto clamp = [](std::size_t v) { return static_cast<std::uint32_t>(std::min<std::size_t>(v, UINT32_MAX)); };
    info.subKeys = clamp(listing.subKeys.size());
    info.maxSubKeyLen = listing.maxSubKeyLen;
    info.values = clamp(listing.values.size());
    info.maxValueNameLen = listing.maxValueNameLen;
    info.maxValueLen = listing.maxValueLen;
    return info;
}

std::string Registry_t::EnumKey(RegKeyId_t key, std::uint32_t index)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (Db_t* db = Reader()) {
        const Listing_t& listing = Listing(*db, key);
        if (index < listing.subKeys.size()) return listing.subKeys[index];
    }
    throw RegistryError_t(kRegNoMoreItems, "registry: no sub-key at index " + std::to_string(index));
}

std::string Registry_t::EnumValue(RegKeyId_t key, std::uint32_t index)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (Db_t* db = Reader()) {
        const Listing_t& listing = Listing(*db, key);
        if (index < listing.values.size()) return listing.values[index];
    }
    throw RegistryError_t(kRegNoMoreItems, "registry: no value at index " + std::to_string(index));
}

const RegTreeKey_t* RegTree_t::SubKey(const RegTreeKey_t& key, const std::string& name) const
{
    for (const std::size_t i : key.subKeys)
        if (keys[i].name == name) return &keys[i];
    const std::string fold = FoldRegistryName(name);
    for (const std::size_t i : key.subKeys)
        if (FoldRegistryName(keys[i].name) == fold) return &keys[i];
    return nullptr;
}

const RegData_t* RegTree_t::Value(const RegTreeKey_t& key, const std::string& name)
{
    for (const auto& [valueName, data] : key.values)
        if (valueName == name) return &data;
    const std::string fold = FoldRegistryName(name);
    for (const auto& [valueName, data] : key.values)
        if (FoldRegistryName(valueName) == fold) return &data;
    return nullptr;
}

RegTree_t Registry_t::ReadTree(RegKeyId_t key) { return ReadTree(key, kWholeTree); }

RegTree_t Registry_t::ReadTree(RegKeyId_t key, std::size_t depth)
{
    const bool whole = depth >= kMaxKeyDepth + 2;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    RegTree_t tree;
    Db_t* db = Reader();
    if (db == nullptr) {
        if (key != kRootKey) throw RegistryError_t(kRegKeyDeleted, "registry " + path_ + ": key was deleted");
        tree.keys.push_back(RegTreeKey_t{kRootKey, std::string(), {}, {}, 0});
        return tree;
    }
    // What the rows give besides the tree: each key's parent and fold, each value's id.
    struct Row_t {
        RegKeyId_t parent = 0;
        std::string fold;
        std::vector<std::int64_t> valueIds;
    };
    std::unordered_map<RegKeyId_t, std::size_t> index;
    std::vector<Row_t> rows;
    const auto read = [&](bool skipText) {
        index.clear();
        rows.clear();
        tree.keys.clear();
        Db_t::Stmt_t stmt(*db, whole ? kReadTree : kReadTreeTo, false);
        stmt.Bind(1, key).Bind(2, static_cast<std::int64_t>(kMaxValueBytes)).Bind(3, std::int64_t(skipText ? 1 : 0));
        if (!whole) stmt.Bind(4, static_cast<std::int64_t>(depth));
        RegKeyId_t last = 0;
        std::size_t at = 0;
        bool again = false;  // a key met before (a damaged loop): its values are taken already
        while (stmt.Step()) {
            const RegKeyId_t id = stmt.Int(0);
            if (tree.keys.empty() || id != last) {
                last = id;
                const auto [it, added] = index.emplace(id, tree.keys.size());
                at = it->second;
                again = !added;
                if (added) {
                    tree.keys.push_back(RegTreeKey_t{id, stmt.Bytes(2), {}, {}, 0});
                    rows.push_back(Row_t{stmt.Int(1), stmt.Bytes(3), {}});
                    if (!whole) tree.keys.back().subKeysNotRead = static_cast<std::uint32_t>(std::clamp<std::int64_t>(stmt.Int(9), 0, UINT32_MAX));
                }
            }
            if (again || stmt.IsNull(4)) continue;
            const std::int64_t type = stmt.Int(6);
            if (stmt.Type(6) != SQLITE_INTEGER || type < 0 || type > UINT32_MAX || stmt.IsNull(7)) {
                const std::string why = !stmt.IsNull(7)  ? std::string("no value type")
                                        : stmt.Int(8) < 0 ? std::string("text data that may be too long to read")
                                                          : std::to_string(stmt.Int(8)) + " bytes of data";
                std::fprintf(stderr, "registry %s: value \"%s\" of key \"%s\" left out: %s\n", path_.c_str(),
                             stmt.Bytes(5).c_str(), tree.keys[at].name.c_str(), why.c_str());
                continue;
            }
            tree.keys[at].values.emplace_back(stmt.Bytes(5), RegData_t{static_cast<std::uint32_t>(type), stmt.Bytes(7)});
            rows[at].valueIds.push_back(stmt.Int(4));
        }
    };
    try {
        read(false);
    } catch (const RegistryError_t& e) {
        // Text beyond the length limit stops the statement: read again without any text.
        if (e.Code() != kRegBadDatabase) throw;
        read(true);
    }
    const auto top = index.find(key);
    if (top == index.end()) throw RegistryError_t(kRegKeyDeleted, "registry " + path_ + ": key was deleted");
    // The key read goes first.
    if (top->second != 0) {
        const std::size_t moved = top->second;
        std::swap(tree.keys[0], tree.keys[moved]);
        std::swap(rows[0], rows[moved]);
        index[tree.keys[moved].id] = moved;
        index[key] = 0;
    }
    // Values in creation order; sub-keys sorted by fold, as enumeration gives them. The key
    // read is never linked below another: in a damaged loop it may be its descendant's child.
    for (std::size_t i = 0; i < tree.keys.size(); ++i) {
        std::vector<std::int64_t>& ids = rows[i].valueIds;
        if (std::is_sorted(ids.begin(), ids.end())) continue;
        std::vector<std::size_t> order(ids.size());
        for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
        std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return ids[x] < ids[y]; });
        std::vector<std::pair<std::string, RegData_t>> values;
        values.reserve(order.size());
        for (const std::size_t j : order) values.push_back(std::move(tree.keys[i].values[j]));
        tree.keys[i].values = std::move(values);
    }
    for (std::size_t i = 1; i < tree.keys.size(); ++i) {
        const auto parent = index.find(rows[i].parent);
        if (parent != index.end()) tree.keys[parent->second].subKeys.push_back(i);
    }
    for (RegTreeKey_t& k : tree.keys)
        std::sort(k.subKeys.begin(), k.subKeys.end(), [&](std::size_t x, std::size_t y) { return rows[x].fold < rows[y].fold; });
    return tree;
}

std::optional<RegData_t> Registry_t::QueryValue(RegKeyId_t key, const std::string& name)
{
    CheckName(name, kMaxValueNameBytes, false);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Db_t* db = Reader();
    if (db == nullptr) return std::nullopt;
    Db_t::Stmt_t stmt(*db, kQueryValue, false);
    if (!stmt.Bind(1, key).Bind(2, FoldRegistryName(name)).Step())
        throw RegistryError_t(kRegKeyDeleted, "registry " + path_ + ": key was deleted");
    if (stmt.IsNull(0)) return std::nullopt;
    const std::int64_t type = stmt.Int(0);
    if (type < 0 || type > UINT32_MAX) db->Fail(SQLITE_CORRUPT, false);
    return RegData_t{static_cast<std::uint32_t>(type), stmt.Bytes(1)};
}

void Registry_t::SetValue(RegKeyId_t key, const std::string& name, std::uint32_t type,
                          const void* data, std::size_t size)
{
    CheckName(name, kMaxValueNameBytes, false);
    if (size > kMaxValueBytes)
        throw RegistryError_t(kRegInvalidParameter, "registry value \"" + name + "\" too large");
    const std::string fold = FoldRegistryName(name);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Db_t::Stmt_t stmt(Writer(), kUpsertValue, true);
    stmt.Bind(1, key).Bind(2, name).Bind(3, fold).Bind(4, static_cast<std::int64_t>(type));
    stmt.BindBlob(5, data, size).Step();
}

void Registry_t::DeleteValue(RegKeyId_t key, const std::string& name)
{
    CheckName(name, kMaxValueNameBytes, false);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Asked first, so that a missing value is "not found" in a read-only hive too.
    if (!QueryValue(key, name)) NotFound("value \"" + name + "\"");
    Db_t::Stmt_t stmt(Writer(), kDeleteValue, true);
    stmt.Bind(1, key).Bind(2, FoldRegistryName(name)).Step();
}

void Registry_t::DeleteKey(RegKeyId_t parent, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const RegKeyId_t key = OpenKey(parent, name);
    Db_t::Stmt_t stmt(Writer(), kDeleteLeaf, true);
    stmt.Bind(1, key).Step();
    if (stmt.Changes() > 0) return;
    if (!Writer().KeyExists(key)) NotFound("key \"" + name + "\"");
    throw RegistryError_t(kRegAccessDenied, "registry: key \"" + name + "\" has sub-keys");
}

bool Registry_t::DeleteTree(RegKeyId_t parent, const std::string& name)
{
    CheckName(name, kMaxKeyNameBytes, true);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Db_t* db = Reader();
    if (db == nullptr) return false;
    const auto key = db->FindKey(parent, FoldRegistryName(name));
    if (!key) {
        db->CheckKey(parent);
        return false;
    }
    // The keys level by level from one walk; the deepest level is deleted first, so that no
    // delete cascades further than to a key's own values, however deep the tree (SQLite stops
    // cascades at 1000 levels). One statement a level.
    std::vector<std::vector<RegKeyId_t>> levels;
    {
        std::unordered_set<RegKeyId_t> seen;
        Db_t::Stmt_t walk(*db, kTreeIds, false);
        walk.Bind(1, *key);
        while (walk.Step()) {
            if (!seen.insert(walk.Int(0)).second) continue;
            const std::size_t level = static_cast<std::size_t>(std::max<std::int64_t>(walk.Int(1), 0));
            if (levels.size() <= level) levels.resize(level + 1);
            levels[level].push_back(walk.Int(0));
        }
    }
    Batch_t batch(*this);
    Db_t& writer = Writer();
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        std::string ids = "[";
        for (const RegKeyId_t id : *level) {
            if (ids.size() > 1) ids += ',';
            ids += std::to_string(id);
        }
        ids += ']';
        Db_t::Stmt_t stmt(writer, kDeleteKeys, true);
        stmt.Bind(1, ids).Step();
    }
    batch.Commit();
    return true;
}

void Registry_t::AddTree(RegKeyId_t parent, const RegTree_t& tree)
{
    if (tree.keys.empty()) return;
    // Every name and size checked before anything is written.
    std::size_t deepest = 0;
    std::vector<std::size_t> depthOf(tree.keys.size(), 0);
    std::vector<std::pair<std::size_t, std::size_t>> order{{0, 0}};  // (key, its parent's slot)
    for (std::size_t i = 0; i < order.size(); ++i) {
        const RegTreeKey_t& k = tree.keys.at(order[i].first);
        CheckName(k.name, kMaxKeyNameBytes, true);
        std::vector<std::string> folds;
        for (const auto& [name, data] : k.values) {
            CheckName(name, kMaxValueNameBytes, false);
            if (data.bytes.size() > kMaxValueBytes)
                throw RegistryError_t(kRegInvalidParameter, "registry value \"" + name + "\" too large");
            if (k.values.size() > 1) folds.push_back(FoldRegistryName(name));
        }
        std::sort(folds.begin(), folds.end());
        if (std::adjacent_find(folds.begin(), folds.end()) != folds.end())
            throw RegistryError_t(kRegInvalidParameter, "registry: a key of a tree to add names a value twice");
        deepest = std::max(deepest, depthOf[order[i].first]);
        if (order.size() > tree.keys.size())
            throw RegistryError_t(kRegInvalidParameter, "registry: a tree to add names a key twice");
        for (const std::size_t sub : k.subKeys) {
            depthOf.at(sub) = depthOf[order[i].first] + 1;
            order.emplace_back(sub, i);
        }
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Db_t* db = Reader();
    if (db == nullptr && parent != kRootKey)
        throw RegistryError_t(kRegKeyDeleted, "registry " + path_ + ": key was deleted");
    if (db != nullptr) {
        CheckDepthBelow(*db, parent);
        if ((parent == kRootKey ? 0 : DepthOf(*db, parent)) + 1 + deepest > kMaxKeyDepth)
            throw RegistryError_t(kRegInvalidParameter, "registry " + path_ + ": key paths are at most " +
                                                            std::to_string(kMaxKeyDepth) + " levels deep");
    }
    Batch_t batch(*this);
    Db_t& writer = Writer();
    // slot i: the id of order[i]'s key, and whether it was made just now (its sub-keys then
    // cannot exist: they are inserted without a lookup).
    std::vector<RegKeyId_t> ids(order.size());
    std::vector<bool> made(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const RegTreeKey_t& k = tree.keys[order[i].first];
        const RegKeyId_t under = i == 0 ? parent : ids[order[i].second];
        const bool parentNew = i != 0 && made[order[i].second];
        const std::string fold = FoldRegistryName(k.name);
        std::optional<RegKeyId_t> id;
        if (!parentNew) id = writer.FindKey(under, fold);
        if (!id) {
            Db_t::Stmt_t insert(writer, kAddKey, true);
            insert.Bind(1, under).Bind(2, k.name).Bind(3, fold).Step();
            id = writer.LastInsert();
            made[i] = true;
        }
        ids[i] = *id;
        for (const auto& [name, data] : k.values) {
            const std::string valueFold = FoldRegistryName(name);  // bound, not copied: kept until the step
            Db_t::Stmt_t stmt(writer, made[i] ? kAddValue : kUpsertValue, true);
            stmt.Bind(1, *id).Bind(2, name).Bind(3, valueFold).Bind(4, static_cast<std::int64_t>(data.type));
            stmt.BindBlob(5, data.bytes.data(), data.bytes.size()).Step();
        }
    }
    batch.Commit();
}

Registry_t::Stamp_t Registry_t::ChangeStamp()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Stamp_t stamp;
    stamp.generation = generation_;
    if (Db_t* db = Reader()) stamp.dataVersion = db->DataVersion();
    return stamp;
}

std::uint64_t Registry_t::WorkDone()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return db_ ? db_->Steps() : 0;
}

void Registry_t::BeginRead()
{
    if (readDepth_ == 0 && batchDepth_ == 0)
        if (Db_t* db = Reader()) db->Exec("BEGIN", false);
    ++readDepth_;
}

void Registry_t::EndRead() noexcept
{
    if (--readDepth_ > 0 || batchDepth_ > 0) return;
    if (db_ && db_->InTransaction()) try { db_->Exec("COMMIT", false); } catch (...) {}
}

Registry_t::Snapshot_t::Snapshot_t(Registry_t& store) : store_(store), lock_(store.mutex_)
{
    store_.BeginRead();
}

Registry_t::Snapshot_t::~Snapshot_t() { store_.EndRead(); }

void Registry_t::Begin()
{
    if (batchDepth_ == 0 && readDepth_ > 0)
        throw RegistryError_t(kRegBusy, "registry " + path_ + ": a batch cannot begin inside a snapshot");
    if (batchDepth_ == 0) {
        Writer().Exec("BEGIN IMMEDIATE", true);
        batchFailed_ = false;
    }
    ++batchDepth_;
}

void Registry_t::End(bool commit)
{
    // A rolled-back batch takes back what listings read inside it may hold.
    ++generation_;
    if (!commit) batchFailed_ = true;
    if (--batchDepth_ > 0) return;
    if (!db_ || !db_->InTransaction()) {
        // SQLite ended the transaction itself after a failed statement.
        if (commit)
            throw RegistryError_t(kRegCantWrite, "registry " + path_ + ": batch was rolled back");
        return;
    }
    if (batchFailed_) {
        try { db_->Exec("ROLLBACK", true); } catch (...) {}
        // An inner batch gave up: the outer one must not report its writes as done.
        if (commit) throw RegistryError_t(kRegCantWrite, "registry " + path_ + ": batch was rolled back");
        return;
    }
    try {
        db_->Exec("COMMIT", true);
    } catch (...) {
        if (db_->InTransaction()) try { db_->Exec("ROLLBACK", true); } catch (...) {}
        throw;
    }
}

Registry_t::Batch_t::Batch_t(Registry_t& store) : store_(store), lock_(store.mutex_)
{
    store_.Begin();
}

Registry_t::Batch_t::~Batch_t()
{
    if (!committed_) try { store_.End(false); } catch (...) {}
}

void Registry_t::Batch_t::Commit()
{
    if (committed_) return;
    committed_ = true;
    // The store is free for other threads once the batch is over, also while this object lives on.
    struct Unlock_t {
        std::unique_lock<std::recursive_mutex>& lock;
        ~Unlock_t() { lock.unlock(); }
    } unlock{lock_};
    store_.End(true);
}

} // namespace pal
