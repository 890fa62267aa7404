#ifndef PAL_REGISTRY_H
#define PAL_REGISTRY_H
// PAL_Registry.h - the registry store: one SQLite database per hive holding a tree of keys with
// typed values. Keys compare without regard to case; sub-keys enumerate sorted, values in creation order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pal {

// Codes as the Windows registry reports them; they travel unchanged into win::RegError_t.
enum RegistryCode_t : std::uint32_t {
    kRegOk = 0,
    kRegNotFound = 2,            // ERROR_FILE_NOT_FOUND
    kRegAccessDenied = 5,        // ERROR_ACCESS_DENIED (read-only hive or handle, key with sub-keys)
    kRegOutOfMemory = 14,        // ERROR_OUTOFMEMORY
    kRegInvalidParameter = 87,   // ERROR_INVALID_PARAMETER (bad name, oversized data)
    kRegBusy = 170,              // ERROR_BUSY (another program held the hive past the busy timeout)
    kRegNoMoreItems = 259,       // ERROR_NO_MORE_ITEMS (enumeration index past the end)
    kRegBadDatabase = 1009,      // ERROR_BADDB (damaged or foreign database file)
    kRegCantOpen = 1011,         // ERROR_CANTOPEN
    kRegCantRead = 1012,         // ERROR_CANTREAD
    kRegCantWrite = 1013,        // ERROR_CANTWRITE
    kRegKeyDeleted = 1018,       // ERROR_KEY_DELETED (the key behind a handle is gone)
};

// Value types as the registry numbers them; the store keeps any 32-bit type it is given.
enum RegType_t : std::uint32_t {
    kRegNone = 0,
    kRegString = 1,   // REG_SZ: text and a terminating NUL
    kRegBinary = 3,   // REG_BINARY
    kRegDword = 4,    // REG_DWORD: 4 bytes, little-endian
};

constexpr std::size_t kMaxKeyNameBytes = 255;
constexpr std::size_t kMaxValueNameBytes = 16383;
constexpr std::size_t kMaxValueBytes = 1 << 20;
// Levels of keys below the root. No real settings come near it; a deeper key is refused when it
// would be opened or created, so that every key can be walked, exported and deleted.
constexpr std::size_t kMaxKeyDepth = 256;

class RegistryError_t : public std::runtime_error {
public:
    RegistryError_t(std::uint32_t code, const std::string& what);
    std::uint32_t Code() const noexcept { return code_; }

private:
    std::uint32_t code_;
};

enum class Hive_t { User, Machine };

// A key inside one store; the root is kRootKey. Ids are never reused, so a handle to a deleted
// key reports kRegKeyDeleted instead of reaching a newer key.
using RegKeyId_t = std::int64_t;
constexpr RegKeyId_t kRootKey = 1;

struct RegKeyInfo_t {
    std::uint32_t subKeys = 0;
    std::uint32_t maxSubKeyLen = 0;     // bytes, without a terminator
    std::uint32_t values = 0;
    std::uint32_t maxValueNameLen = 0;  // bytes
    std::uint32_t maxValueLen = 0;      // bytes of data
};

struct RegData_t {
    std::uint32_t type = kRegNone;
    std::string bytes;
};

// A key and everything below it as one read returns it: keys[0] is the key read, every key
// names its sub-keys (indices into keys) in enumeration order and holds its values in creation order.
struct RegTreeKey_t {
    RegKeyId_t id = 0;
    std::string name;
    std::vector<std::size_t> subKeys;
    std::vector<std::pair<std::string, RegData_t>> values;
    // Read only so deep: the number of sub-keys this key has below the depth read (not in
    // subKeys).
    std::uint32_t subKeysNotRead = 0;
};

struct RegTree_t {
    std::vector<RegTreeKey_t> keys;
    // The sub-key of that name (compared as key names are), or null.
    const RegTreeKey_t* SubKey(const RegTreeKey_t& key, const std::string& name) const;
    // The value of that name (compared as value names are), or null.
    static const RegData_t* Value(const RegTreeKey_t& key, const std::string& name);
};

// The key-name folding used for comparison and sort order: upper case, by Unicode code point for
// valid UTF-8 (C.UTF-8 rules), byte by byte (ASCII only) for anything else.
std::string FoldRegistryName(const std::string& name);

// A settings file the store found damaged and moved aside before it started afresh.
struct RegSetAside_t {
    std::string path;     // where the file was
    std::string movedTo;  // where it is now (its journal beside it, with the same suffix)
    std::string reason;   // what was found damaged
};

class Registry_t {
public:
    // durable: WAL journal with synchronous=NORMAL (the user hive). Otherwise a rollback journal,
    // which readers without write access to the folder can still open (the machine hive).
    explicit Registry_t(std::string path, bool wal = true);
    ~Registry_t();
    Registry_t(const Registry_t&) = delete;
    Registry_t& operator=(const Registry_t&) = delete;

    // The process-wide store of a hive, opened on first use at HivePath.
    static std::shared_ptr<Registry_t> ForHive(Hive_t hive);
    // VELMOR_REGISTRY_DIR points both hives at one folder. Otherwise the user hive lives in
    // $XDG_CONFIG_HOME/velmor (default ~/.config/velmor; a relative XDG_CONFIG_HOME or HOME is
    // ignored), the machine hive in $VELMOR_MACHINE_REGISTRY_DIR or the folder configured at
    // build time.
    static std::string HivePath(Hive_t hive);

    const std::string& Path() const noexcept { return path_; }

    // For the user hive: a file that is no readable store of settings (cut, zeroed, random
    // bytes, a changed header, another program's database) is moved aside under a new name
    // when the store opens it, with its journal, and the store starts empty. Nothing of it is
    // deleted. ForHive(User) does this; other stores leave a damaged file where it is and fail.
    void SetAsideWhenDamaged(bool on) noexcept { setAside_ = on; }
    // The files moved aside by any store of this process since the last call (to tell the user
    // once).
    static std::vector<RegSetAside_t> TakeSetAsideFiles();
    // Opens the file now and checks all its pages: kRegBadDatabase naming what is damaged (or,
    // with SetAsideWhenDamaged, the file moved aside). A missing file is an empty store.
    void Verify();

    // Both refuse (kRegInvalidParameter) a sub-key of a key kMaxKeyDepth levels deep.
    RegKeyId_t OpenKey(RegKeyId_t parent, const std::string& name);
    // Opens the sub-key, creating it when missing.
    RegKeyId_t CreateKey(RegKeyId_t parent, const std::string& name);
    RegKeyInfo_t QueryInfo(RegKeyId_t key);
    // Sub-key names in sorted order and value names in creation order; kRegNoMoreItems past the end.
    // A key's names are read once and kept while the store is unchanged, so that walking all n
    // children by index (with QueryInfo on the way) costs n, not n squared.
    std::string EnumKey(RegKeyId_t key, std::uint32_t index);
    std::string EnumValue(RegKeyId_t key, std::uint32_t index);

    // The key with all its sub-keys and values, however deep, read by one statement: one
    // consistent state of the store, at the cost of one walk instead of one lookup per name.
    // A value the store cannot hand out (a type that is no registry type, data longer than
    // kMaxValueBytes) is left out and named on the standard error output. A deleted key
    // throws kRegKeyDeleted; a hive without a file reads as an empty root.
    RegTree_t ReadTree(RegKeyId_t key);
    // The same down to depth levels below the key (0: the key alone): a key on the last level
    // gives the number of its sub-keys in subKeysNotRead instead of them.
    RegTree_t ReadTree(RegKeyId_t key, std::size_t depth);
    static constexpr std::size_t kWholeTree = static_cast<std::size_t>(-1);

    // Adds the tree under parent in one transaction: the sub-key keys[0].name (opened when it
    // exists, else made) with keys[0]'s values set, and so on down its sub-keys. Every name,
    // size and the depth are checked before anything is written; a failure writes nothing.
    void AddTree(RegKeyId_t parent, const RegTree_t& tree);

    // Empty when the value does not exist.
    std::optional<RegData_t> QueryValue(RegKeyId_t key, const std::string& name);
    // Replaces type and data; a replaced value keeps its place in the enumeration order.
    void SetValue(RegKeyId_t key, const std::string& name, std::uint32_t type, const void* data,
                  std::size_t size);
    void DeleteValue(RegKeyId_t key, const std::string& name);
    // Deletes a sub-key that has no sub-keys of its own (kRegAccessDenied otherwise).
    void DeleteKey(RegKeyId_t parent, const std::string& name);
    // Deletes a sub-key with everything below it in one transaction, however deep the tree;
    // false when it did not exist.
    bool DeleteTree(RegKeyId_t parent, const std::string& name);

    // A mark that changes whenever what the store holds may have changed: a write of this store
    // (also one rolled back) or a commit of another connection to its file. Equal marks mean
    // that what was read between them still stands, so a reader may keep its result.
    struct Stamp_t {
        std::uint64_t generation = 0;
        std::int64_t dataVersion = -1;
        bool operator==(const Stamp_t& o) const noexcept { return generation == o.generation && dataVersion == o.dataVersion; }
        bool operator!=(const Stamp_t& o) const noexcept { return !(*this == o); }
    };
    Stamp_t ChangeStamp();

    // The work the store's statements have done so far (SQLite virtual machine steps): what a
    // walk costs, for tests and benchmarks.
    std::uint64_t WorkDone();

    // Groups writes into one transaction: all of them or none reach the file. Nested batches join
    // the outermost one. Without Commit the outermost batch rolls back when it ends. Until Commit
    // or the end, the store is locked for the thread that holds the batch, and other programs
    // wait for it (busy timeout).
    class Batch_t {
    public:
        explicit Batch_t(Registry_t& store);
        ~Batch_t();
        Batch_t(const Batch_t&) = delete;
        Batch_t& operator=(const Batch_t&) = delete;
        void Commit();

    private:
        Registry_t& store_;
        std::unique_lock<std::recursive_mutex> lock_;
        bool committed_ = false;
    };

    // One consistent view of the whole store for a run of reads (an export): writes that other
    // stores or programs commit meanwhile are not seen, nor do they disturb the walk. Until it
    // ends, the store is locked for the thread that holds it. Not for writing: a batch begun
    // inside it is refused.
    class Snapshot_t {
    public:
        explicit Snapshot_t(Registry_t& store);
        ~Snapshot_t();
        Snapshot_t(const Snapshot_t&) = delete;
        Snapshot_t& operator=(const Snapshot_t&) = delete;

    private:
        Registry_t& store_;
        std::unique_lock<std::recursive_mutex> lock_;
    };

private:
    class Db_t;

    // The names below one key and their measures, as enumeration and QueryInfo report them.
    struct Listing_t {
        RegKeyId_t key = 0;
        std::vector<std::string> subKeys;
        std::uint32_t maxSubKeyLen = 0;
        std::vector<std::string> values;
        std::uint32_t maxValueNameLen = 0;
        std::uint32_t maxValueLen = 0;
    };

    Db_t* Reader();   // null while the file does not exist: the hive is empty
    // The connection; a damaged file is moved aside first when setAside_. Null when reading
    // found no file (or moved it away).
    std::unique_ptr<Db_t> Open(bool create, bool check);
    void MoveAside(const std::string& reason);
    Db_t& Writer();   // creates folder, file and tables when missing
    void Begin();
    void End(bool commit);
    void BeginRead();
    void EndRead() noexcept;
    const Listing_t& Listing(Db_t& db, RegKeyId_t key);
    std::size_t DepthOf(Db_t& db, RegKeyId_t key);
    void CheckDepthBelow(Db_t& db, RegKeyId_t parent);

    std::string path_;
    bool wal_;
    bool setAside_ = false;
    bool checked_ = false;  // the open file's pages were checked (setAside_ only)
    std::recursive_mutex mutex_;
    std::unique_ptr<Db_t> db_;
    int batchDepth_ = 0;
    int readDepth_ = 0;
    bool batchFailed_ = false;
    // Bumped by every write of this store; listings are kept only while it and the file's data
    // version (commits of other connections) stay the same.
    std::uint64_t generation_ = 0;
    std::uint64_t listingGeneration_ = 0;
    std::int64_t listingDataVersion_ = -1;
    std::vector<Listing_t> listings_;          // the most recently used last
    std::unordered_map<RegKeyId_t, std::size_t> depths_;  // ids are never reused
};

} // namespace pal

#endif
