/*
 * Exercises a registry store that keeps a tree of keys and typed values in one SQLite file. Most
 * tests use a fixture with its own temporary folder and a store on a file that does not exist yet.
 * Small helpers turn thrown errors into codes, list children by index, and reach the file directly
 * through SQLite. Several tests write through one store and read through a fresh one, so that the
 * answer comes from the file and not from names kept in memory. Others set stores against each
 * other across threads and processes, kill a writer, damage files, or follow the environment to
 * the hive paths.
 */
#include "pal/PAL_Registry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

using pal::Registry_t;
using pal::RegKeyId_t;
using pal::kRootKey;

// The registry code a call fails with; 0 when it succeeds.
std::uint32_t RegistryCodeOf(const std::function<void()>& call)
{
    // Only registry errors become codes. Any other exception passes through and fails the test, so
    // a wrong kind of error cannot be mistaken for a code.
    try {
        call();
    } catch (const pal::RegistryError_t& e) {
        return e.Code();
    }
    return 0;
}

void SetBinary(Registry_t& store, RegKeyId_t key, const std::string& name, const std::string& bytes)
{
    // The length is passed along with the bytes, so data with NUL bytes inside reaches the store
    // whole.
    store.SetValue(key, name, pal::kRegBinary, bytes.data(), bytes.size());
}

// Lists the sub-keys by index until the count is reached, asking for the count again on every
// step. The result is in the store's order, so comparing it also checks the sorting.
std::vector<std::string> SubKeys(Registry_t& store, RegKeyId_t key)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < store.QueryInfo(key).subKeys; ++i) names.push_back(store.EnumKey(key, i));
    return names;
}

// The counterpart for values, in the order the store enumerates them. The names come back in their
// stored spelling, whatever case was used later to write them.
std::vector<std::string> ValueNames(Registry_t& store, RegKeyId_t key)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < store.QueryInfo(key).values; ++i) names.push_back(store.EnumValue(key, i));
    return names;
}

// Runs SQL on the file behind the store's back, as a damaged or foreign writer would.
void RawSql(const std::string& path, const std::string& sql)
{
    // sqlite3_open creates a missing file, which the tests use to make a database that the store
    // did not write.
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message belongs to SQLite and is null on success, so it is copied before it is freed and
    // reported after the connection is closed.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::string IntegrityCheck(const std::string& path)
{
    sqlite3* db = nullptr;
    // Opened read-only, so a missing file is reported and not created. SQLite can hand out a
    // connection even when opening fails, so it is closed on that path too.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    std::string result;
    // A sound database gives the single row "ok"; otherwise the rows describing the problems are
    // joined. The lambda captures nothing, as SQLite takes a plain function pointer, and the
    // result string reaches it through the first argument.
    sqlite3_exec(db, "PRAGMA integrity_check", [](void* out, int, char** row, char**) {
        *static_cast<std::string*>(out) += row[0] ? row[0] : "";
        // A result other than 0 would make SQLite stop after this row.
        return 0;
    }, &result, nullptr);
    sqlite3_close(db);
    return result;
}

// The order of the members matters: the path is built from the folder and the store from the path.
// Destruction runs backwards, so the store is closed before its folder goes away.
class RegistryStore : public ::testing::Test {
protected:
    support::TempDir_t dir_;
    std::string path_ = dir_ / "user-registry.db";
    Registry_t store_{path_};
};

// How absence is told depends on the call: opening a key and deleting a value throw, reading a
// value gives no value, and deleting a tree returns false. None of them may create the file.
TEST_F(RegistryStore, AnEmptyHiveReadsAsEmptyAndCreatesNoFile)
{
    EXPECT_EQ(RegistryCodeOf([&] { store_.OpenKey(kRootKey, "Software"); }), pal::kRegNotFound);
    EXPECT_FALSE(store_.QueryValue(kRootKey, "x").has_value());
    EXPECT_EQ(store_.QueryInfo(kRootKey).subKeys, 0u);
    EXPECT_EQ(RegistryCodeOf([&] { store_.EnumKey(kRootKey, 0); }), pal::kRegNoMoreItems);
    EXPECT_EQ(RegistryCodeOf([&] { store_.DeleteValue(kRootKey, "x"); }), pal::kRegNotFound);
    EXPECT_FALSE(store_.DeleteTree(kRootKey, "Software"));
    struct stat st;
    // stat has to fail: a program that only looks must not leave an empty hive behind.
    EXPECT_NE(::stat(path_.c_str(), &st), 0);
}

TEST_F(RegistryStore, KeysMatchWithoutRegardToCaseAndKeepTheirSpelling)
{
    const RegKeyId_t software = store_.CreateKey(kRootKey, "Software");
    // CreateKey on an existing name gives back the id of the key that is there, whatever the case.
    // The first spelling stays, as the list below shows.
    EXPECT_EQ(store_.CreateKey(kRootKey, "SOFTWARE"), software);
    EXPECT_EQ(store_.OpenKey(kRootKey, "software"), software);
    // The letters outside ASCII differ in their UTF-8 bytes between the cases, so folding only a
    // to z would not find this key.
    const RegKeyId_t umlaut = store_.CreateKey(software, "Ärger Maps");
    EXPECT_EQ(store_.OpenKey(software, "äRGER MAPS"), umlaut);
    EXPECT_EQ(SubKeys(store_, kRootKey), std::vector<std::string>{"Software"});
    EXPECT_EQ(SubKeys(store_, software), std::vector<std::string>{"Ärger Maps"});
}

TEST(RegistryFold, FoldsAsciiAndUtf8AndLeavesMalformedTextBytewise)
{
    struct Row_t { const char* label; std::string name; std::string folded; };
    // Some literals are split because a hex escape takes in every hex digit that follows: "\x9F"
    // "e" in one piece would read the e as part of the number. In the malformed row one bad byte
    // keeps the valid two-byte letter after it unfolded too.
    const Row_t rows[] = {
        {"ascii", "Velmor v3.02", "VELMOR V3.02"},
        {"latin", "stra\xC3\x9F" "e \xC3\xA4\xC3\xB6", "STRA\xC3\x9F" "E \xC3\x84\xC3\x96"},  // sharp s has no single upper case
        {"greek", "\xCE\xB1\xCE\xB2", "\xCE\x91\xCE\x92"},
        {"malformed", "ab\xFF" "c\xC3\xA4", "AB\xFF" "C\xC3\xA4"},  // not UTF-8: ASCII letters only
        {"truncated", "x\xC3", "X\xC3"},
        {"empty", "", ""},
    };
    for (const Row_t& row : rows) EXPECT_EQ(pal::FoldRegistryName(row.name), row.folded) << row.label;
}

TEST_F(RegistryStore, SubKeysEnumerateSortedAndValuesInCreationOrder)
{
    const RegKeyId_t key = store_.CreateKey(kRootKey, "Order");
    // Created out of order, with mixed case and an underscore, so neither the order of creation
    // nor a plain byte order would pass the comparison below.
    for (const char* name : {"delta", "Alpha", "charlie", "A_b", "Bravo", "Ab"}) store_.CreateKey(key, name);
    // Sorted by upper case, as the Windows registry sorts: "AB" < "ALPHA" < "A_B" (upper-case letters sort before "_").
    EXPECT_EQ(SubKeys(store_, key),
              (std::vector<std::string>{"Ab", "Alpha", "A_b", "Bravo", "charlie", "delta"}));

    for (const char* name : {"zulu", "Yankee", "xray"}) SetBinary(store_, key, name, "1");
    SetBinary(store_, key, "YANKEE", "22");  // replaced: keeps its place and its first spelling
    EXPECT_EQ(ValueNames(store_, key), (std::vector<std::string>{"zulu", "Yankee", "xray"}));
    EXPECT_EQ(store_.QueryValue(key, "yankee")->bytes, "22");
    // Replacing keeps a value's place, but deleting gives it up: "zulu" was first, and comes back
    // last when it is written again.
    store_.DeleteValue(key, "zulu");
    SetBinary(store_, key, "zulu", "3");
    EXPECT_EQ(ValueNames(store_, key), (std::vector<std::string>{"Yankee", "xray", "zulu"}));
    // Three values have the indexes 0 to 2, so 3 is the first past the end. Callers that enumerate
    // until an error rely on this code.
    EXPECT_EQ(RegistryCodeOf([&] { store_.EnumValue(key, 3); }), pal::kRegNoMoreItems);
}

TEST_F(RegistryStore, KeepsExactTypeAndSize)
{
    const RegKeyId_t key = store_.CreateKey(kRootKey, "Types");
    struct Row_t { const char* name; std::uint32_t type; std::string bytes; };
    // Nothing is normalised: a text with its final NUL and one without stay different, and a type
    // without a named constant here is kept as its number. The last row shows that an empty value
    // name is allowed. Strings holding NULs are built with a length, as the plain constructor
    // would stop at the first one.
    const Row_t rows[] = {
        {"text", pal::kRegString, std::string("abc\0", 4)},
        {"unterminated", pal::kRegString, "abc"},
        {"inner NUL", pal::kRegBinary, std::string("a\0b", 3)},
        {"empty", pal::kRegBinary, ""},
        {"dword", pal::kRegDword, std::string("\x01\x00\x00\x80", 4)},
        {"other type", 7, std::string("x\0\0", 3)},
        {"", pal::kRegString, std::string("default\0", 8)},
    };
    for (const Row_t& row : rows) store_.SetValue(key, row.name, row.type, row.bytes.data(), row.bytes.size());
    // A second store reads the values back, so type and size come from the file and not from what
    // the writer may have kept.
    Registry_t reopened(path_);
    for (const Row_t& row : rows) {
        const auto data = reopened.QueryValue(key, row.name);
        ASSERT_TRUE(data.has_value()) << row.name;
        EXPECT_EQ(data->type, row.type) << row.name;
        EXPECT_EQ(data->bytes, row.bytes) << row.name;
    }
}

TEST_F(RegistryStore, QueryInfoCountsAndMeasuresInBytes)
{
    const RegKeyId_t key = store_.CreateKey(kRootKey, "Info");
    store_.CreateKey(key, "ab");
    store_.CreateKey(key, "\xC3\xA4\xC3\xA4\xC3\xA4");  // 3 characters, 6 bytes
    SetBinary(store_, key, "v", std::string(300, 'x'));
    SetBinary(store_, key, "value", "1");
    // Each maximum is taken on its own: the longest value name is "value" with 5 bytes, while the
    // longest data, 300 bytes, belongs to "v". The longest sub-key name counts 6 because lengths
    // are bytes, not characters.
    const pal::RegKeyInfo_t info = store_.QueryInfo(key);
    EXPECT_EQ(info.subKeys, 2u);
    EXPECT_EQ(info.maxSubKeyLen, 6u);
    EXPECT_EQ(info.values, 2u);
    EXPECT_EQ(info.maxValueNameLen, 5u);
    EXPECT_EQ(info.maxValueLen, 300u);
}

TEST_F(RegistryStore, DeletesKeysAndTrees)
{
    const RegKeyId_t a = store_.CreateKey(kRootKey, "A");
    const RegKeyId_t b = store_.CreateKey(a, "B");
    const RegKeyId_t c = store_.CreateKey(b, "C");
    SetBinary(store_, c, "deep", "1");
    SetBinary(store_, a, "top", "1");
    store_.CreateKey(kRootKey, "Sibling");

    // DeleteKey refuses a key that still has sub-keys, here A with B below it, and the code
    // differs from that of a missing key. DeleteTree is the call that takes the whole branch.
    EXPECT_EQ(RegistryCodeOf([&] { store_.DeleteKey(kRootKey, "A"); }), pal::kRegAccessDenied);
    EXPECT_EQ(RegistryCodeOf([&] { store_.DeleteKey(kRootKey, "missing"); }), pal::kRegNotFound);
    EXPECT_TRUE(store_.DeleteTree(kRootKey, "a"));
    EXPECT_FALSE(store_.DeleteTree(kRootKey, "A"));
    EXPECT_EQ(SubKeys(store_, kRootKey), std::vector<std::string>{"Sibling"});
    // Handles of the deleted keys now fail instead of reaching other keys.
    EXPECT_EQ(RegistryCodeOf([&] { SetBinary(store_, c, "deep", "2"); }), pal::kRegKeyDeleted);
    EXPECT_EQ(RegistryCodeOf([&] { store_.CreateKey(b, "D"); }), pal::kRegKeyDeleted);
    EXPECT_EQ(RegistryCodeOf([&] { store_.QueryInfo(a); }), pal::kRegKeyDeleted);
    EXPECT_EQ(RegistryCodeOf([&] { store_.QueryValue(c, "deep"); }), pal::kRegKeyDeleted);
    // The new key has the name of a deleted one but an id above all three deleted ones. If an id
    // were handed out again, an old handle would silently reach the new key.
    EXPECT_GT(store_.CreateKey(kRootKey, "A"), c);
    // Nothing of the old key returns with its name: the value "top" must not show up here.
    EXPECT_EQ(store_.QueryInfo(store_.OpenKey(kRootKey, "A")).values, 0u);

    store_.DeleteKey(kRootKey, "SIBLING");
    EXPECT_EQ(RegistryCodeOf([&] { store_.OpenKey(kRootKey, "Sibling"); }), pal::kRegNotFound);
}

// Trees deeper than the limit: refused when made, and a store that holds one from before (or
// from another writer) can still delete it, however deep it goes.
TEST_F(RegistryStore, KeyPathsHaveADepthLimitAndDeepTreesStillDelete)
{
    RegKeyId_t key = kRootKey;
    // Each new key is the parent of the next, so the last one stands exactly at the limit. It must
    // still be usable, which the value written to it checks.
    for (std::size_t level = 1; level <= pal::kMaxKeyDepth; ++level) key = store_.CreateKey(key, "L" + std::to_string(level));
    SetBinary(store_, key, "bottom", "1");
    // One level further is a wrong parameter both for creating and for opening. Opening does not
    // answer "not found", although no such key exists.
    EXPECT_EQ(RegistryCodeOf([&] { store_.CreateKey(key, "TooDeep"); }), pal::kRegInvalidParameter);
    EXPECT_EQ(RegistryCodeOf([&] { store_.OpenKey(key, "TooDeep"); }), pal::kRegInvalidParameter);
    EXPECT_EQ(ValueNames(store_, key), std::vector<std::string>{"bottom"});
    EXPECT_TRUE(store_.DeleteTree(kRootKey, "L1"));
    EXPECT_EQ(SubKeys(store_, kRootKey), std::vector<std::string>{});

    // 1500 levels written behind the store's back, with a value at every level: deleting the top
    // must not depend on how far SQLite lets a cascade recurse.
    RawSql(path_, "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1500)"
                  " INSERT INTO keys(id, parent, name, fold)"
                  " SELECT 10000 + i, CASE WHEN i = 1 THEN 1 ELSE 9999 + i END, 'd' || i, 'D' || i FROM c;"
                  "INSERT INTO vals(key, name, fold, type, data) SELECT id, 'v', 'V', 3, x'01' FROM keys WHERE id > 10000;");
    // Row i has the id 10000 + i and the parent 9999 + i, so d2 hangs below 10001, while d1 hangs
    // below id 1, the root. A fresh store meets this chain with nothing remembered from before.
    Registry_t reopened(path_);
    const RegKeyId_t top = reopened.OpenKey(kRootKey, "d1");
    EXPECT_TRUE(reopened.DeleteTree(kRootKey, "D1"));
    // The handle was opened before the deletion, so it must report a deleted key and not an empty
    // one.
    EXPECT_EQ(RegistryCodeOf([&] { reopened.QueryInfo(top); }), pal::kRegKeyDeleted);
    EXPECT_EQ(SubKeys(reopened, kRootKey), std::vector<std::string>{});
    // The tables are counted directly, because rows cut off from the root would not show in any
    // walk through the store.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM keys), (SELECT count(*) FROM vals)", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 1) << "only the root is left";
    EXPECT_EQ(sqlite3_column_int(stmt, 1), 0);
    // The statement must go first: sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Walking every child by index, as the settings tool and the product catalogue do (asking for
// the count on the way), costs in proportion to the children, not to their square: the work
// for twice the children is about twice, where a query per index would make it four times.
TEST_F(RegistryStore, WalkingAllChildrenIsLinear)
{
    // Builds a key with the given number of sub-keys and as many values, then returns the work
    // spent on walking them.
    const auto work = [this](int children) {
        const RegKeyId_t key = store_.CreateKey(kRootKey, "Wide" + std::to_string(children));
        {
            // One batch for the whole setup, so the children are written in one commit and not in
            // one for each call.
            Registry_t::Batch_t batch(store_);
            for (int i = 0; i < children; ++i) {
                store_.CreateKey(key, "Child" + std::to_string(i));
                SetBinary(store_, key, "Value" + std::to_string(i), "x");
            }
            batch.Commit();
        }
        // Taken after the batch is committed, so building the children does not count, only
        // walking them.
        const std::uint64_t before = store_.WorkDone();
        std::size_t seen = 0;
        // The count is asked for again on each step on purpose: that question has to be as cheap
        // as reading the next name. Each comparison adds 1 for a name that is not empty.
        for (std::uint32_t i = 0; i < store_.QueryInfo(key).subKeys; ++i) seen += store_.EnumKey(key, i).size() > 0;
        for (std::uint32_t i = 0; i < store_.QueryInfo(key).values; ++i)
            seen += store_.QueryValue(key, store_.EnumValue(key, i)).has_value();
        // Every sub-key and every value must have been met, 1000 for 500 children. Otherwise a
        // walk that stopped early would look cheap.
        EXPECT_EQ(seen, 2u * static_cast<std::size_t>(children));
        return static_cast<double>(store_.WorkDone() - before);
    };
    const double small = work(500);
    const double large = work(1000);
    // The bound of 3 lies between linear growth and quadratic growth. Steps are counted instead of
    // time, so a busy machine does not change the result.
    EXPECT_LT(large, 3 * small) << small << " steps for 500 children, " << large << " for 1000";
}

// The names a walk keeps are dropped by every change: the store's own writes, a batch rolled
// back after it was read inside, and a commit of another store on the file.
TEST_F(RegistryStore, KeptNamesFollowWritesRollbacksAndOtherStores)
{
    const RegKeyId_t key = store_.CreateKey(kRootKey, "Walk");
    SetBinary(store_, key, "a", "1");
    // This read matters as much as the writes: it makes the store gather the names, which the next
    // write must then make it drop.
    EXPECT_EQ(ValueNames(store_, key), std::vector<std::string>{"a"});
    SetBinary(store_, key, "b", "1");
    EXPECT_EQ(ValueNames(store_, key), (std::vector<std::string>{"a", "b"}));
    {
        // The batch is never committed, so leaving the block rolls it back. The reads inside see
        // its own changes, three values with "dropped", and names gathered there must not outlive
        // it.
        Registry_t::Batch_t batch(store_);
        store_.CreateKey(key, "Dropped");
        SetBinary(store_, key, "dropped", "123");
        EXPECT_EQ(SubKeys(store_, key), std::vector<std::string>{"Dropped"});
        EXPECT_EQ(store_.QueryInfo(key).values, 3u);
    }
    EXPECT_EQ(SubKeys(store_, key), std::vector<std::string>{});
    EXPECT_EQ(ValueNames(store_, key), (std::vector<std::string>{"a", "b"}));
    // The rolled-back value had 3 bytes. The remaining ones have 1, so the measured sizes have to
    // follow the rollback as well.
    EXPECT_EQ(store_.QueryInfo(key).maxValueLen, 1u);
    Registry_t other(path_);
    // The id comes from the first store and is used in the second: ids live in the file, not in a
    // store.
    other.CreateKey(key, "FromOther");
    other.DeleteValue(key, "a");
    EXPECT_EQ(SubKeys(store_, key), std::vector<std::string>{"FromOther"});
    EXPECT_EQ(ValueNames(store_, key), std::vector<std::string>{"b"});
    other.DeleteTree(kRootKey, "Walk");
    EXPECT_EQ(RegistryCodeOf([&] { store_.EnumKey(key, 0); }), pal::kRegKeyDeleted);
}

// An export reads one state of the store: what another program commits meanwhile is not mixed in.
TEST_F(RegistryStore, ASnapshotReadsOneStateWhileAnotherStoreWrites)
{
    const RegKeyId_t key = store_.CreateKey(kRootKey, "Products");
    for (const char* name : {"A", "B", "C"}) store_.CreateKey(key, name);
    SetBinary(store_, key, "count", "3");
    Registry_t other(path_);
    {
        Registry_t::Snapshot_t snapshot(store_);
        // A read before the other store writes, so the state held is the one that still has A, B
        // and C.
        EXPECT_EQ(store_.EnumKey(key, 0), "A");
        // These writes go through while the snapshot is open: a long export must not hold up other
        // programs.
        other.DeleteTree(other.OpenKey(kRootKey, "Products"), "B");
        SetBinary(other, other.OpenKey(kRootKey, "Products"), "count", "2");
        EXPECT_EQ(SubKeys(store_, key), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(store_.QueryValue(key, "count")->bytes, "3");
        // B is gone from the file by now, but can still be opened by name in the state that was
        // kept.
        EXPECT_NE(store_.OpenKey(key, "B"), 0);
        // The snapshot's state is behind the file at this point, so a batch on top of it is
        // refused as busy at once.
        EXPECT_EQ(RegistryCodeOf([&] { Registry_t::Batch_t batch(store_); }), pal::kRegBusy);
    }
    // Once the snapshot ends, the same store sees the newer state without being reopened.
    EXPECT_EQ(SubKeys(store_, key), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(store_.QueryValue(key, "count")->bytes, "2");
}

TEST_F(RegistryStore, RejectsBadNamesAndOversizedData)
{
    const std::string big(pal::kMaxValueBytes + 1, 'x');
    // The cases are an empty key name, the path separator, a key name of 256 bytes, a NUL inside a
    // name, a value name of 16384 bytes, and data one byte over the limit.
    const std::function<void()> calls[] = {
        [&] { store_.CreateKey(kRootKey, ""); },
        [&] { store_.CreateKey(kRootKey, "a\\b"); },
        [&] { store_.CreateKey(kRootKey, std::string(256, 'k')); },
        [&] { store_.CreateKey(kRootKey, std::string("a\0b", 3)); },
        [&] { SetBinary(store_, kRootKey, std::string(16384, 'v'), "1"); },
        [&] { SetBinary(store_, kRootKey, "big", big); },
    };
    for (const auto& call : calls) EXPECT_EQ(RegistryCodeOf(call), pal::kRegInvalidParameter);
    // The other side of the boundary: 255 bytes is the longest key name, so this call succeeds.
    EXPECT_EQ(RegistryCodeOf([&] { store_.CreateKey(kRootKey, std::string(255, 'k')); }), 0u);
}

TEST_F(RegistryStore, BatchCommitsAllOrNothing)
{
    const RegKeyId_t key = store_.CreateKey(kRootKey, "Batch");
    {
        Registry_t::Batch_t batch(store_);
        SetBinary(store_, key, "kept", "1");
        batch.Commit();
    }
    {
        Registry_t::Batch_t batch(store_);
        SetBinary(store_, key, "dropped", "1");
    }
    {
        Registry_t::Batch_t outer(store_);
        SetBinary(store_, key, "outer", "1");
        {
            Registry_t::Batch_t inner(store_);
            SetBinary(store_, key, "inner", "1");
        }
        // The inner batch ended without a commit, so the outer one can no longer be committed.
        // Otherwise the file would hold half of what belongs together, "outer" without "inner".
        EXPECT_EQ(RegistryCodeOf([&] { outer.Commit(); }), pal::kRegCantWrite);
    }
    // A fresh store sees only what was committed: neither the value of the dropped batch nor
    // either of the nested ones.
    Registry_t other(path_);
    EXPECT_EQ(ValueNames(other, key), std::vector<std::string>{"kept"});
}

TEST_F(RegistryStore, DamagedFileGivesErrorAndStaysUntouched)
{
    std::string garbage(8192, '\0');
    // The bytes follow a formula, so each run gets the same file: it starts with 13, then 252,
    // which is no SQLite header.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919 + 13) & 0xFF);
    support::WriteFile(path_, garbage);
    // A damaged file must not read as an empty hive, which would answer "not found" and let a
    // program write its defaults over the settings.
    EXPECT_EQ(RegistryCodeOf([&] { store_.OpenKey(kRootKey, "Software"); }), pal::kRegBadDatabase);
    EXPECT_EQ(RegistryCodeOf([&] { store_.CreateKey(kRootKey, "Software"); }), pal::kRegBadDatabase);
    EXPECT_EQ(RegistryCodeOf([&] { SetBinary(store_, kRootKey, "x", "1"); }), pal::kRegBadDatabase);
    // Compared byte for byte after one read and two attempts to write: refusing also means not
    // repairing and not starting afresh.
    EXPECT_EQ(support::ReadFile(path_), garbage);
}

TEST_F(RegistryStore, RefusesForeignAndTamperedDatabases)
{
    support::TempDir_t other;
    const std::string foreign = other / "foreign.db";
    // A valid database with some other program's table. The store must not add its own tables to
    // it.
    RawSql(foreign, "CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    Registry_t foreignStore(foreign);
    EXPECT_EQ(RegistryCodeOf([&] { foreignStore.CreateKey(kRootKey, "A"); }), pal::kRegBadDatabase);

    store_.CreateKey(kRootKey, "A");
    // The trigger would delete keys whenever a value is stored, so data alone does not decide
    // whether a file is accepted. The next store refuses it already on a read.
    RawSql(path_, "CREATE TRIGGER wipe AFTER INSERT ON vals BEGIN DELETE FROM keys WHERE id > 1; END;");
    Registry_t tampered(path_);
    EXPECT_EQ(RegistryCodeOf([&] { tampered.OpenKey(kRootKey, "A"); }), pal::kRegBadDatabase);
}

TEST_F(RegistryStore, ADamagedTreeCannotMakeAWalkLoop)
{
    const RegKeyId_t a = store_.CreateKey(kRootKey, "A");
    const RegKeyId_t b = store_.CreateKey(a, "B");
    // The root hung below its own child, and a key that is its own parent.
    RawSql(path_, "UPDATE keys SET parent = " + std::to_string(a) + " WHERE id = 1;"
                  "INSERT INTO keys(id, parent, name, fold) VALUES(100, 100, 'Self', 'SELF');"
                  "UPDATE keys SET parent = 100 WHERE id = " + std::to_string(b) + ";");
    // The file now has the root below A, key 100 as its own parent, and B moved from A to 100. A
    // fresh store reads it, without names kept from the time before.
    Registry_t reopened(path_);
    // A has lost B and gained only the root row, which must not be listed as a child: a walk would
    // otherwise start over from the top.
    EXPECT_EQ(SubKeys(reopened, a), std::vector<std::string>{});
    EXPECT_EQ(RegistryCodeOf([&] { reopened.OpenKey(a, ""); }), pal::kRegInvalidParameter);
    // Key 100 lists B but not itself, so a recursive walk from it comes to an end. Opening it by
    // name below itself fails in the same way.
    EXPECT_EQ(SubKeys(reopened, 100), std::vector<std::string>{"B"});
    EXPECT_EQ(RegistryCodeOf([&] { reopened.OpenKey(100, "self"); }), pal::kRegNotFound);
}

// The tree below key as the key-by-key calls give it: "name{value=bytes,...}[sub-keys]".
std::string WalkByKeys(Registry_t& store, RegKeyId_t key, const std::string& name)
{
    // Builds the text from separate calls for each name and value, the slow but simple way that
    // ReadTree is measured against. A binary value "1" named x becomes "x=3:1,", with the type as
    // a number before the colon.
    std::string out = name + "{";
    for (const std::string& value : ValueNames(store, key)) {
        const auto data = store.QueryValue(key, value);
        out += value + "=" + std::to_string(data->type) + ":" + data->bytes + ",";
    }
    out += "}[";
    for (const std::string& sub : SubKeys(store, key)) out += WalkByKeys(store, store.OpenKey(key, sub), sub) + " ";
    return out + "]";
}

// Gives the same text from a tree read in one go, where subKeys holds positions in the flat list
// of keys. Its format must match WalkByKeys to the character, so the two have to be changed
// together.
std::string WalkTree(const pal::RegTree_t& tree, const pal::RegTreeKey_t& key)
{
    std::string out = key.name + "{";
    for (const auto& [name, data] : key.values) out += name + "=" + std::to_string(data.type) + ":" + data.bytes + ",";
    out += "}[";
    for (const std::size_t i : key.subKeys) out += WalkTree(tree, tree.keys[i]) + " ";
    return out + "]";
}

TEST_F(RegistryStore, ReadTreeGivesTheSubtreeAsTheKeyByKeyCallsDo)
{
    // Names with SQL wildcards and the separators of paths and values, siblings of the key read
    // whose names a prefix or LIKE match would take for it, and a sub-key of the same name below them.
    const RegKeyId_t parent = store_.CreateKey(kRootKey, "Software");
    const RegKeyId_t top = store_.CreateKey(parent, "Top");
    for (const char* sibling : {"Top_", "Top%", "TOPX", "T_p", "%"}) {
        const RegKeyId_t other = store_.CreateKey(parent, sibling);
        SetBinary(store_, store_.CreateKey(other, "Inner"), "outside", "no");
    }
    const RegKeyId_t inner = store_.CreateKey(top, "Inner");
    for (const char* name : {"delta", "50%_off", "A_b", "Ab", "%", "_", "a.b/c"}) {
        const RegKeyId_t sub = store_.CreateKey(inner, name);
        SetBinary(store_, sub, std::string(name) + "\\value", name);
        store_.CreateKey(sub, "leaf");
    }
    for (const char* name : {"zulu", "%", "_", "a\\b", "Yankee"}) SetBinary(store_, top, name, std::string("v") + name);
    store_.SetValue(top, "empty", pal::kRegString, "", 0);
    const std::uint32_t dword = 0x01020304;
    store_.SetValue(top, "number", pal::kRegDword, &dword, sizeof dword);

    const pal::RegTree_t tree = store_.ReadTree(top);
    // The key that was asked for comes first in the list; everything below starts from index 0.
    ASSERT_FALSE(tree.keys.empty());
    EXPECT_EQ(tree.keys[0].id, top);
    EXPECT_EQ(WalkTree(tree, tree.keys[0]), WalkByKeys(store_, top, "Top"));
    // The key itself, Inner, and seven keys with one leaf each make 16. A sibling taken in by
    // mistake would raise the number.
    EXPECT_EQ(tree.keys.size(), 1u + 1u + 7u * 2u);
    for (const pal::RegTreeKey_t& key : tree.keys)
        for (const auto& value : key.values) EXPECT_NE(value.first, "outside") << key.name;

    // Names are found as the store finds them, without regard to case; wildcards are plain characters.
    const pal::RegTreeKey_t* found = tree.SubKey(tree.keys[0], "inner");
    ASSERT_NE(found, nullptr);
    // With "_" as a wildcard "A_B" could match other names too; it has to find exactly the key
    // stored as "A_b".
    EXPECT_EQ(tree.SubKey(*found, "A_B")->name, "A_b");
    EXPECT_EQ(tree.SubKey(*found, "A%"), nullptr);
    // Two underscores would match "Ab" as a pattern, but as plain text no key has this name.
    EXPECT_EQ(tree.SubKey(*found, "__"), nullptr);
    EXPECT_EQ(pal::RegTree_t::Value(tree.keys[0], "YANKEE")->bytes, "vYankee");
    EXPECT_EQ(pal::RegTree_t::Value(tree.keys[0], "a\\B")->bytes, "va\\b");
    EXPECT_EQ(pal::RegTree_t::Value(tree.keys[0], "a%"), nullptr);

    // The root reads whole; one statement whatever the size, so far less work than the walk.
    EXPECT_EQ(WalkTree(store_.ReadTree(kRootKey), store_.ReadTree(kRootKey).keys[0]), WalkByKeys(store_, kRootKey, ""));
    // A fresh store starts with nothing kept, so the walk pays its full price. It runs first, and
    // what ReadTree adds to the counter afterwards is compared with it.
    Registry_t fresh(path_);
    (void)WalkByKeys(fresh, top, "Top");
    const std::uint64_t walk = fresh.WorkDone();
    (void)fresh.ReadTree(top);
    EXPECT_LT(fresh.WorkDone() - walk, walk);
}

TEST_F(RegistryStore, ReadTreeOfAMissingKeyFailsAndDamagedValuesAreLeftOut)
{
    // No file: the root is empty, any other key is gone, and nothing is created.
    EXPECT_TRUE(store_.ReadTree(kRootKey).keys[0].subKeys.empty());
    // The id was never given out, as there is no file yet. It gets the same answer as a deleted
    // key, while the root can always be read.
    EXPECT_EQ(RegistryCodeOf([&] { store_.ReadTree(2); }), pal::kRegKeyDeleted);
    struct stat st;
    EXPECT_NE(::stat(path_.c_str(), &st), 0);

    const RegKeyId_t gone = store_.CreateKey(kRootKey, "Gone");
    store_.DeleteKey(kRootKey, "Gone");
    EXPECT_EQ(RegistryCodeOf([&] { store_.ReadTree(gone); }), pal::kRegKeyDeleted);
    EXPECT_EQ(RegistryCodeOf([&] { store_.ReadTree(9999); }), pal::kRegKeyDeleted);

    // A type that is no number or out of range, data beyond the limit (a blob, or text as
    // another writer may leave it): left out and named.
    const RegKeyId_t key = store_.CreateKey(kRootKey, "Damaged");
    // Each value holds its own name as data. The sound ones stand first and last, so a read that
    // gave up at the first damage would lose "last".
    for (const char* name : {"good", "text type", "negative type", "huge type", "big", "long text", "last"})
        SetBinary(store_, key, name, name);
    RawSql(path_, "UPDATE vals SET type = 'x' WHERE name = 'text type';"
                  "UPDATE vals SET type = -1 WHERE name = 'negative type';"
                  "UPDATE vals SET type = 4294967296 WHERE name = 'huge type';"
                  "UPDATE vals SET data = zeroblob(8000000) WHERE name = 'big';"
                  "UPDATE vals SET data = CAST(zeroblob(3000000) AS TEXT) WHERE name = 'long text'");
    // The third type is 4294967296, one more than 32 bits can hold, and would wrap to 0 if it were
    // simply cut down. The fresh store reads the changed rows from the file.
    Registry_t reopened(path_);
    ::testing::internal::CaptureStderr();
    const pal::RegTree_t tree = reopened.ReadTree(key);
    const std::string log = ::testing::internal::GetCapturedStderr();
    std::vector<std::string> names;
    for (const auto& value : tree.keys[0].values) names.push_back(value.first);
    // The damaged values cost only themselves: the rest of the key is still delivered, in order.
    EXPECT_EQ(names, (std::vector<std::string>{"good", "last"}));
    // The log has to name each value left out, and for "big" its size as well, since the tree
    // itself gives no sign that something is missing.
    for (const char* name : {"text type", "negative type", "huge type", "\"big\"", "8000000 bytes", "long text"})
        EXPECT_NE(log.find(name), std::string::npos) << name << " in: " << log;

    // A damaged loop below the key (the key hung below its own child) ends, the key not repeated.
    const RegKeyId_t a = store_.CreateKey(kRootKey, "A");
    const RegKeyId_t b = store_.CreateKey(a, "B");
    RawSql(path_, "UPDATE keys SET parent = " + std::to_string(b) + " WHERE id = " + std::to_string(a));
    Registry_t looped(path_);
    const pal::RegTree_t loop = looped.ReadTree(a);
    // A hangs below B and B below A. Reading from A gives A and B, and stops where A would come up
    // again.
    ASSERT_EQ(loop.keys.size(), 2u);
    EXPECT_EQ(WalkTree(loop, loop.keys[0]), "A{}[B{}[] ]");
}

// A tree read to a depth: the levels read are those of the whole read; a key on the last level
// gives the number of its sub-keys instead of them (a damaged loop read once).
TEST_F(RegistryStore, ReadTreeToADepthCountsTheKeysBelowIt)
{
    const RegKeyId_t top = store_.CreateKey(kRootKey, "Top");
    SetBinary(store_, top, "v", "top");
    for (int i = 0; i < 3; ++i) {
        const RegKeyId_t item = store_.CreateKey(top, "Item" + std::to_string(i));
        SetBinary(store_, item, "name", std::to_string(i));
        const RegKeyId_t links = store_.CreateKey(item, "Links");
        // The Links keys get 0, 5 and 10 sub-keys, so each item gives a different count and a
        // mix-up between items would show.
        for (int k = 0; k < 5 * i; ++k) SetBinary(store_, store_.CreateKey(links, std::to_string(k)), "id", std::to_string(k));
    }
    const pal::RegTree_t whole = store_.ReadTree(top);
    struct Case_t {
        std::size_t depth;
        std::size_t keys;                    // keys read
        std::vector<std::uint32_t> notRead;  // per item: its Links key's count (depth 2), or the item's own (depth 1)
    };
    // Depth 0 reads the key alone, depth 1 adds the 3 items, depth 2 their 3 Links keys, and depth
    // 3 the 0 + 5 + 10 keys below: 1, 4, 7 and 22. The last column holds what each stop leaves
    // unread.
    const Case_t cases[] = {{0, 1, {}}, {1, 4, {1, 1, 1}}, {2, 7, {0, 5, 10}}, {3, 22, {0, 0, 0}}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.depth);
        const pal::RegTree_t tree = store_.ReadTree(top, c.depth);
        ASSERT_EQ(tree.keys.size(), c.keys);
        EXPECT_EQ(tree.keys[0].id, top);
        ASSERT_EQ(tree.keys[0].values.size(), 1u);
        EXPECT_EQ(tree.keys[0].values[0].second.bytes, "top");
        // The top key reports its three items only when the read stops at it. Once they are read,
        // the number is 0 and subKeys lists them.
        EXPECT_EQ(tree.keys[0].subKeysNotRead, c.depth == 0 ? 3u : 0u);
        // For depth 0 the list is empty, so the loop does not run and the missing items are not
        // looked up.
        for (std::size_t i = 0; i < c.notRead.size(); ++i) {
            const pal::RegTreeKey_t& item = tree.keys[tree.keys[0].subKeys.at(i)];
            EXPECT_EQ(item.name, "Item" + std::to_string(i));
            EXPECT_EQ(pal::RegTree_t::Value(item, "name")->bytes, std::to_string(i));
            // The count sits on the last level read. At depth 1 that is the item, with its one
            // Links key; further down it is the Links key, or nothing is left.
            const std::uint32_t notRead = c.depth == 1 ? item.subKeysNotRead : tree.keys[item.subKeys.at(0)].subKeysNotRead;
            EXPECT_EQ(notRead, c.notRead[i]);
        }
    }
    // Three levels reach the bottom of this tree, so the limited read has to equal the unlimited
    // one.
    EXPECT_EQ(WalkTree(store_.ReadTree(top, 3), store_.ReadTree(top, 3).keys[0]), WalkTree(whole, whole.keys[0]));
    // A loop below the key (the key hung below its grandchild) is read once to any depth.
    const RegKeyId_t a = store_.CreateKey(kRootKey, "A");
    const RegKeyId_t b = store_.CreateKey(a, "B");
    SetBinary(store_, a, "v", "a");
    const RegKeyId_t c = store_.CreateKey(b, "C");
    RawSql(path_, "UPDATE keys SET parent = " + std::to_string(c) + " WHERE id = " + std::to_string(a));
    Registry_t looped(path_);
    const pal::RegTree_t loop = looped.ReadTree(a, 10);
    // A, B and C form a ring. A depth of 10 would allow three rounds, yet each key is given once,
    // and A's value is not doubled.
    ASSERT_EQ(loop.keys.size(), 3u);
    EXPECT_EQ(loop.keys[0].values.size(), 1u);
}

// A tree added in one step is what the key-by-key calls make of it, under an existing key (its
// values replaced, its sub-keys joined) or a new one; a tree with a bad name, an oversized
// value or too deep writes nothing; deleting it leaves nothing of it in the file.
TEST_F(RegistryStore, AddTreeWritesWhatTheKeyByKeyCallsWriteOrNothing)
{
    // The tree: Item{Name, Size}[Points[000..009{Lat,Lon}] Links[000..004{Id}]].
    pal::RegTree_t tree;
    // Appends a key, links it to its parent and returns its position. Positions are used and not
    // references, because a later push_back may move the whole list.
    const auto key = [&tree](std::optional<std::size_t> parent, const std::string& name) {
        tree.keys.push_back(pal::RegTreeKey_t{0, name, {}, {}, 0});
        if (parent) tree.keys[*parent].subKeys.push_back(tree.keys.size() - 1);
        return tree.keys.size() - 1;
    };
    const auto value = [](const std::string& bytes) { return pal::RegData_t{pal::kRegBinary, bytes}; };
    const std::size_t item = key(std::nullopt, "Item");
    tree.keys[item].values = {{"Name", value("road")}, {"Size", value("10")}};
    const std::size_t points = key(item, "Points");
    // The key is appended while the index is worked out, before the list is accessed, so the
    // values go to the new entry.
    for (int j = 0; j < 10; ++j) tree.keys[key(points, "00" + std::to_string(j))].values = {{"Lat", value("n" + std::to_string(j))}, {"Lon", value("e" + std::to_string(j))}};
    const std::size_t links = key(item, "Links");
    for (int k = 0; k < 5; ++k) tree.keys[key(links, "00" + std::to_string(k))].values = {{"Id", value(std::to_string(k))}};

    // The same by the key-by-key calls, in a second store; an existing item with an old value
    // and an old sub-key in both.
    support::TempDir_t other;
    Registry_t byKeys(other / "by-keys.db");
    for (Registry_t* s : {&store_, &byKeys}) {
        const RegKeyId_t parent = s->CreateKey(kRootKey, "Roads");
        // Lower case here, "Item" in the tree: the add has to recognise the same key and keep the
        // spelling that is stored.
        const RegKeyId_t old = s->CreateKey(parent, "item");
        SetBinary(*s, old, "Size", "old");
        SetBinary(*s, old, "Kept", "yes");
        SetBinary(*s, s->CreateKey(old, "Older"), "x", "1");
    }
    {
        const RegKeyId_t parent = byKeys.OpenKey(kRootKey, "Roads");
        std::vector<std::pair<std::size_t, RegKeyId_t>> todo{{item, parent}};
        for (std::size_t i = 0; i < todo.size(); ++i) {
            const pal::RegTreeKey_t& k = tree.keys[todo[i].first];
            const RegKeyId_t id = byKeys.CreateKey(todo[i].second, k.name);
            for (const auto& [name, data] : k.values) SetBinary(byKeys, id, name, data.bytes);
            for (const std::size_t sub : k.subKeys) todo.emplace_back(sub, id);
        }
    }
    const RegKeyId_t roads = store_.OpenKey(kRootKey, "Roads");
    store_.AddTree(roads, tree);
    EXPECT_EQ(WalkByKeys(store_, roads, "Roads"), WalkByKeys(byKeys, byKeys.OpenKey(kRootKey, "Roads"), "Roads"));
    // The text is written out as well, since comparing the stores would miss a mistake they share.
    // Size keeps its first place with the new data, Kept stays, Name comes after them, and Older
    // is sorted between Links and Points.
    EXPECT_EQ(WalkByKeys(store_, roads, "Roads"),
              "Roads{}[item{Size=3:10,Kept=3:yes,Name=3:road,}[Links{}[000{Id=3:0,}[] 001{Id=3:1,}[] 002{Id=3:2,}[] "
              "003{Id=3:3,}[] 004{Id=3:4,}[] ] Older{x=3:1,}[] Points{}[000{Lat=3:n0,Lon=3:e0,}[] 001{Lat=3:n1,Lon=3:e1,}[] "
              "002{Lat=3:n2,Lon=3:e2,}[] 003{Lat=3:n3,Lon=3:e3,}[] 004{Lat=3:n4,Lon=3:e4,}[] 005{Lat=3:n5,Lon=3:e5,}[] "
              "006{Lat=3:n6,Lon=3:e6,}[] 007{Lat=3:n7,Lon=3:e7,}[] 008{Lat=3:n8,Lon=3:e8,}[] 009{Lat=3:n9,Lon=3:e9,}[] ] ] ]");

    // Refused whole: nothing of the tree is written, whatever comes first.
    const std::string before = WalkByKeys(store_, kRootKey, "");
    struct Refused_t {
        const char* what;
        std::function<void(pal::RegTree_t&)> change;
        std::uint32_t code;
    };
    // Most changes spoil the last key of the list, where a write without an earlier check would
    // already have stored the rest. The last row adds "ID" next to "Id", a duplicate only when
    // case is ignored.
    const Refused_t refused[] = {
        {"a key name too long", [](pal::RegTree_t& t) { t.keys.back().name = std::string(300, 'k'); }, pal::kRegInvalidParameter},
        {"an empty key name", [](pal::RegTree_t& t) { t.keys.back().name.clear(); }, pal::kRegInvalidParameter},
        {"a value too large", [](pal::RegTree_t& t) { t.keys.back().values[0].second.bytes.assign(pal::kMaxValueBytes + 1, 'x'); },
         pal::kRegInvalidParameter},
        {"a key twice", [](pal::RegTree_t& t) { t.keys[0].subKeys.push_back(t.keys[0].subKeys.front()); }, pal::kRegInvalidParameter},
        {"a value twice", [](pal::RegTree_t& t) { t.keys.back().values.push_back({"ID", t.keys.back().values[0].second}); },
         pal::kRegInvalidParameter},
    };
    for (const Refused_t& r : refused) {
        SCOPED_TRACE(r.what);
        pal::RegTree_t bad = tree;
        // Under the name "New" a partial write would appear as an additional key and could not
        // hide among the contents of the existing item.
        bad.keys[0].name = "New";
        r.change(bad);
        EXPECT_EQ(RegistryCodeOf([&] { store_.AddTree(roads, bad); }), r.code);
        EXPECT_EQ(WalkByKeys(store_, kRootKey, ""), before);
    }
    // Too deep: a chain of keys that would pass the depth limit below the key.
    pal::RegTree_t chain;
    // The chain has as many keys as the limit allows from the root. Below Roads, which is itself
    // on level 1, its last key would stand one level too deep.
    for (std::size_t d = 0; d < pal::kMaxKeyDepth; ++d) {
        chain.keys.push_back(pal::RegTreeKey_t{0, "d" + std::to_string(d), {}, {}, 0});
        if (d > 0) chain.keys[d - 1].subKeys.push_back(d);
    }
    EXPECT_EQ(RegistryCodeOf([&] { store_.AddTree(roads, chain); }), pal::kRegInvalidParameter);
    EXPECT_EQ(WalkByKeys(store_, kRootKey, ""), before);
    chain.keys.pop_back();
    // The key that is now last still points at the position just removed, so the link has to go as
    // well.
    chain.keys.back().subKeys.clear();
    // One key shorter and added below the root, the chain stays within the limit and is accepted.
    store_.AddTree(kRootKey, chain);

    // Deleted, the item leaves no key or value behind in the file.
    ASSERT_TRUE(store_.DeleteTree(roads, "ITEM"));
    EXPECT_EQ(WalkByKeys(store_, roads, "Roads"), "Roads{}[]");
    ASSERT_TRUE(store_.DeleteTree(kRootKey, "d0"));
    // The store is bypassed once more, as keys or values left without a parent would not appear in
    // a walk.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM keys), (SELECT count(*) FROM vals)", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 2);  // the root and Roads
    // Every value stored in this test belonged to the two deleted trees, so a single row here
    // would be a leftover.
    EXPECT_EQ(sqlite3_column_int(stmt, 1), 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(RegistryStore, TheChangeStampMovesWithEveryWriteAndOnlyThen)
{
    // The stamp can be taken before there is a file, and taking it twice gives the same result:
    // asking is no change.
    const Registry_t::Stamp_t empty = store_.ChangeStamp();
    EXPECT_EQ(store_.ChangeStamp(), empty);
    const RegKeyId_t key = store_.CreateKey(kRootKey, "Key");
    SetBinary(store_, key, "v", "1");
    const Registry_t::Stamp_t written = store_.ChangeStamp();
    EXPECT_NE(written, empty);
    (void)store_.ReadTree(kRootKey);
    (void)store_.QueryValue(key, "v");
    (void)store_.CreateKey(kRootKey, "key");  // there already: nothing written
    EXPECT_EQ(store_.ChangeStamp(), written);
    {
        Registry_t::Batch_t batch(store_);
        SetBinary(store_, key, "v", "2");
    }
    const Registry_t::Stamp_t rolledBack = store_.ChangeStamp();
    // The value is "1" again after the rollback, but the stamp has moved. A different stamp
    // therefore means "read again", not that the contents differ.
    EXPECT_NE(rolledBack, written);
    Registry_t other(path_);
    SetBinary(other, key, "v", "3");
    // Writes of another store on the file count too, so one comparison is enough to notice what
    // other programs did.
    EXPECT_NE(store_.ChangeStamp(), rolledBack);
}

TEST_F(RegistryStore, OversizedStoredDataIsAnErrorNotAnAllocation)
{
    const RegKeyId_t key = store_.CreateKey(kRootKey, "Big");
    SetBinary(store_, key, "v", "1");
    // There is no WHERE because the file holds this one value. It is blown up to 8000000 bytes
    // behind the store's back.
    RawSql(path_, "UPDATE vals SET data = zeroblob(8000000)");
    Registry_t reopened(path_);
    // Asking for the one value fails, where ReadTree leaves such a value out and goes on: here
    // nothing else could be returned.
    EXPECT_EQ(RegistryCodeOf([&] { reopened.QueryValue(key, "v"); }), pal::kRegBadDatabase);
}

TEST_F(RegistryStore, AReaderSeesAHiveThatAnotherProgramCreatesLater)
{
    // The store first answers without a file. That answer must not be kept, or the key created
    // below would stay invisible to it.
    EXPECT_EQ(store_.QueryInfo(kRootKey).subKeys, 0u);
    support::WriteFile(path_, "");  // an empty file is an empty hive
    EXPECT_EQ(store_.QueryInfo(kRootKey).subKeys, 0u);
    Registry_t writer(path_);
    writer.CreateKey(kRootKey, "Created");
    EXPECT_EQ(SubKeys(store_, kRootKey), std::vector<std::string>{"Created"});
}

TEST_F(RegistryStore, TwoStoresOnOneFileSeeEachOtherAndWaitForABatch)
{
    Registry_t second(path_);
    const RegKeyId_t key = store_.CreateKey(kRootKey, "Shared");
    SetBinary(second, second.OpenKey(kRootKey, "shared"), "from second", "2");
    // The value written by the second store is found by the first at once, and in another
    // spelling.
    EXPECT_EQ(store_.QueryValue(key, "From Second")->bytes, "2");

    // Set by the thread after its first write in the batch, so the second store starts writing
    // only when the batch already holds the file.
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        Registry_t::Batch_t batch(store_);
        SetBinary(store_, key, "held", "1");
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        batch.Commit();
    });
    while (!holding) std::this_thread::yield();
    SetBinary(second, key, "after", "1");  // waits for the batch instead of failing
    // The thread uses the first store and other locals by reference, so it has to be finished
    // before that store is read here.
    holder.join();
    // Values come in the order of creation: "after" behind "held" shows that the second store
    // really waited for the commit.
    EXPECT_EQ(ValueNames(store_, key), (std::vector<std::string>{"from second", "held", "after"}));
}

// Each child process writes its own values and one shared value into the same hive at once.
TEST_F(RegistryStore, TwoProcessesWriteOneHive)
{
    store_.CreateKey(kRootKey, "Shared");
    constexpr int kChildren = 2, kWrites = 150;
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int status = 0;
            // Everything is caught and turned into an exit status. An exception that left this
            // block would carry the child on into the parent's part of the test.
            try {
                // The child opens a store of its own, because an SQLite connection must not be
                // carried across a fork.
                Registry_t mine(path_);
                const RegKeyId_t key = mine.OpenKey(kRootKey, "Shared");
                for (int i = 0; i < kWrites; ++i) {
                    SetBinary(mine, key, "c" + std::to_string(c) + "." + std::to_string(i), "x");
                    SetBinary(mine, key, "last", std::to_string(c));
                }
            } catch (...) {
                status = 1;
            }
            ::_exit(status);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const RegKeyId_t key = store_.OpenKey(kRootKey, "Shared");
    // Two children with 150 own values each, plus "last", which both overwrite, make 301. A lost
    // write or a doubled shared value would change the number.
    EXPECT_EQ(store_.QueryInfo(key).values, static_cast<std::uint32_t>(kChildren * kWrites + 1));
    const std::string last = store_.QueryValue(key, "last")->bytes;
    // Either child may have been the last to write, but the value must be one of the two whole.
    EXPECT_TRUE(last == "0" || last == "1") << last;
}

// A child rewrites 40 values in rounds; each round is one batch whose values all carry the round
// number in every byte, with a size that depends on the round. Killed at a random moment, the
// file must hold one complete round: never a mix, never a torn value.
TEST_F(RegistryStore, KilledWriterLeavesOldOrNewValues)
{
    constexpr int kValues = 40;
    // The size goes with the round, for example 16 bytes in round 0, 53 in round 1 and 127 in
    // round 3, so old and new values differ in length as well as in content.
    const auto sizeOf = [](int round) { return static_cast<std::size_t>(16 + (round * 37) % 200); };
    const RegKeyId_t key = store_.CreateKey(kRootKey, "Burst");
    // Round 0 is written before any child runs, so all 40 values exist from the start.
    for (int i = 0; i < kValues; ++i) SetBinary(store_, key, "v" + std::to_string(i), std::string(sizeOf(0), '\0'));

    for (int attempt = 0; attempt < 6; ++attempt) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            Registry_t mine(path_);
            // The loop has no end of its own: the child stops only when it is killed, and that can
            // hit it at any point of a batch.
            for (int round = 1;; ++round) {
                Registry_t::Batch_t batch(mine);
                for (int i = 0; i < kValues; ++i)
                    SetBinary(mine, key, "v" + std::to_string(i),
                              std::string(sizeOf(round), static_cast<char>(round & 0xFF)));
                batch.Commit();
                // Told after the third commit, so the parent does not kill a child that is still
                // opening its store.
                if (round == 3) (void)!::write(pipeFds[1], "r", 1);
            }
        }
        ::close(pipeFds[1]);
        char ready = 0;
        // Waits for the child's byte. The parent has closed its own writing end, so a child that
        // dies early gives an end of file and a failed check, not an endless wait.
        ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1);
        ::close(pipeFds[0]);
        // The attempts wait 500, 2200 and so on up to 9000 microseconds, to hit different moments
        // of the writing.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 1700 * attempt));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child must have died by the signal. An ordinary exit would mean that it failed
        // before it could be killed.
        ASSERT_TRUE(WIFSIGNALED(status));

        Registry_t reopened(path_);
        int round = -1;
        for (int i = 0; i < kValues; ++i) {
            const auto data = reopened.QueryValue(key, "v" + std::to_string(i));
            ASSERT_TRUE(data.has_value());
            ASSERT_FALSE(data->bytes.empty());
            // Read as unsigned, since a negative byte would look like the -1 that stands for "no
            // round seen yet".
            const int r = static_cast<unsigned char>(data->bytes[0]);
            if (round < 0) round = r;
            ASSERT_EQ(r, round) << "value " << i << " is from another round";
            // Every byte has to equal the first, so a value put together from two rounds would be
            // found.
            ASSERT_EQ(data->bytes, std::string(data->bytes.size(), static_cast<char>(r)));
            ASSERT_EQ(data->bytes.size() % 256, sizeOf(r) % 256);
        }
        EXPECT_EQ(IntegrityCheck(path_), "ok");
    }
}

// The ways a settings file is found damaged: every one moves it aside unchanged (the user hive)
// and the store starts empty and writable; a store that does not move files aside names the
// damage and leaves the file as it was (the machine hive).
TEST(RegistryDamagedFile, IsMovedAsideKeptAndTheStoreStartsEmpty)
{
    // A real store of some size, as a user's settings grow.
    support::TempDir_t sample;
    const std::string good = sample / "good.db";
    {
        // The block closes the store before the file is read, so that anything SQLite still keeps
        // beside it has been brought into the file.
        Registry_t store(good);
        for (int i = 0; i < 200; ++i)
            SetBinary(store, store.CreateKey(kRootKey, "Key" + std::to_string(i)), "v", std::string(900, static_cast<char>('a' + i % 26)));
    }
    const std::string bytes = support::ReadFile(good);
    // The 200 values of 900 bytes come to 180000 bytes, enough pages for the cuts below to fall
    // inside real data.
    ASSERT_GT(bytes.size(), 100000u);
    ASSERT_EQ(IntegrityCheck(good), "ok");
    std::string random(bytes.size(), '\0');
    // Computed and not drawn by chance, so that a failure can be repeated with the same bytes.
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::string header = bytes;
    header[0] = 's';  // "sQLite format 3"
    std::string pageSize = bytes;
    pageSize[16] = '\x7f';  // no power of two
    support::TempDir_t other;
    RawSql(other / "foreign.db", "CREATE TABLE t(x); INSERT INTO t VALUES(1);");
    const struct {
        const char* label;
        std::string file;
    } rows[] = {
        {"cut in half", bytes.substr(0, bytes.size() / 2)},
        {"cut after the header page", bytes.substr(0, 4096 + 100)},
        {"zeroed", std::string(bytes.size(), '\0')},
        {"random bytes", random},
        {"changed header", header},
        {"impossible page size", pageSize},
        {"another program's database", support::ReadFile(other / "foreign.db")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // The list of moved files is shared by all stores in the process and is emptied by taking
        // it. It is cleared here so that an earlier row cannot add to this one's count.
        Registry_t::TakeSetAsideFiles();
        support::TempDir_t dir;
        const std::string path = dir / "user-registry.db";
        support::WriteFile(path, row.file);
        support::WriteFile(path + "-wal", std::string(100, 'w'));  // a journal left beside it goes with it

        // Not moving files aside: the damage named, the file as it was.
        Registry_t strict(path);
        try {
            strict.Verify();
            ADD_FAILURE() << "a damaged file passed the check";
        } catch (const pal::RegistryError_t& e) {
            EXPECT_EQ(e.Code(), pal::kRegBadDatabase);
            // The message has to name the file, as this is all a user learns when the store does
            // not move it.
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
        EXPECT_EQ(support::ReadFile(path), row.file);
        EXPECT_TRUE(Registry_t::TakeSetAsideFiles().empty());

        Registry_t store(path);
        // Moving files is off unless asked for, as the strict store above showed on the same file.
        store.SetAsideWhenDamaged(true);
        // The first access finds the damage, moves the file and then answers like an empty hive:
        // "not found" instead of an error about the database.
        EXPECT_EQ(RegistryCodeOf([&] { store.OpenKey(kRootKey, "Key1"); }), pal::kRegNotFound);
        const std::vector<pal::RegSetAside_t> moved = Registry_t::TakeSetAsideFiles();
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved[0].path, path);
        // rfind with start 0 tests for a prefix. What follows ".damaged-" is left open.
        EXPECT_EQ(moved[0].movedTo.rfind(path + ".damaged-", 0), 0u) << moved[0].movedTo;
        EXPECT_FALSE(moved[0].reason.empty());
        EXPECT_EQ(support::ReadFile(moved[0].movedTo), row.file);
        // The journal has to move under the matching name. Left behind, it would stand beside the
        // new database as if it belonged to that one.
        EXPECT_EQ(support::ReadFile(moved[0].movedTo + "-wal"), std::string(100, 'w'));
        // Starts afresh and keeps what it is given.
        SetBinary(store, store.CreateKey(kRootKey, "New"), "v", "1");
        EXPECT_EQ(Registry_t(path).QueryValue(Registry_t(path).OpenKey(kRootKey, "New"), "v")->bytes, "1");
        EXPECT_EQ(IntegrityCheck(path), "ok");
        EXPECT_TRUE(Registry_t::TakeSetAsideFiles().empty());
    }
    // A sound file stays where it is, and so does one the store cannot move.
    support::TempDir_t dir;
    const std::string path = dir / "user-registry.db";
    support::WriteFile(path, bytes);
    Registry_t sound(path);
    sound.SetAsideWhenDamaged(true);
    EXPECT_NO_THROW(sound.Verify());
    // Key7 was filled with 'a' + 7, which is 'h', so the values are still the original ones after
    // the check.
    EXPECT_EQ(sound.QueryValue(sound.OpenKey(kRootKey, "key7"), "v")->bytes, std::string(900, 'h'));
    EXPECT_TRUE(Registry_t::TakeSetAsideFiles().empty());
    // Root may write in a folder whatever its mode, so the move would succeed and the case cannot
    // be shown.
    if (::geteuid() != 0) {
        support::TempDir_t locked;
        const std::string lockedPath = locked / "user-registry.db";
        support::WriteFile(lockedPath, random);
        // The folder can be read and entered, but nothing in it can be renamed or created, which
        // is what moving the file needs.
        ASSERT_EQ(::chmod(locked.Path().c_str(), 0500), 0);
        Registry_t stuck(lockedPath);
        stuck.SetAsideWhenDamaged(true);
        // The code is that of a failed write, not of a bad database: the store was told to move
        // the file and could not.
        EXPECT_EQ(RegistryCodeOf([&] { stuck.Verify(); }), pal::kRegCantWrite);
        ::chmod(locked.Path().c_str(), 0700);
        // The folder's mode is restored first, so that the temporary folder can be cleared. The
        // damaged file must still be there, unchanged.
        EXPECT_EQ(support::ReadFile(lockedPath), random);
    }
}

TEST(RegistryHivePath, FollowsTheEnvironment)
{
    struct Row_t { const char* label; const char* dir; const char* xdg; const char* machineDir;
                   std::string user; std::string machine; };
    // VELMOR_REGISTRY_DIR places both hives and wins over everything else. Without it the user
    // hive goes to a velmor folder below XDG_CONFIG_HOME or ~/.config, while the machine folder is
    // used as it is given. An empty variable counts as not set.
    const Row_t rows[] = {
        {"one folder", "/r", "/x", "/m", "/r/user-registry.db", "/r/machine-registry.db"},
        {"xdg", "", "/x", "/m", "/x/velmor/user-registry.db", "/m/machine-registry.db"},
        {"home", "", "", "", "/home/u/.config/velmor/user-registry.db", ""},  // machine: build default
        {"relative xdg is ignored", "", "rel/x", "/m", "/home/u/.config/velmor/user-registry.db",
         "/m/machine-registry.db"},
    };
    for (const Row_t& row : rows) {
        support::ScopedEnv_t dir("VELMOR_REGISTRY_DIR", row.dir);
        support::ScopedEnv_t xdg("XDG_CONFIG_HOME", row.xdg);
        support::ScopedEnv_t machine("VELMOR_MACHINE_REGISTRY_DIR", row.machineDir);
        support::ScopedEnv_t home("HOME", "/home/u");
        EXPECT_EQ(Registry_t::HivePath(pal::Hive_t::User), row.user) << row.label;
        const std::string machinePath = Registry_t::HivePath(pal::Hive_t::Machine);
        // The default folder depends on the build, so only the end of the path is checked:
        // "/machine-registry.db" has 20 characters.
        if (row.machine.empty())
            EXPECT_EQ(machinePath.rfind("/machine-registry.db"), machinePath.size() - 20) << row.label;
        else
            EXPECT_EQ(machinePath, row.machine) << row.label;
    }
    // A relative HOME gives way to the account's home folder.
    support::ScopedEnv_t dir("VELMOR_REGISTRY_DIR", "");
    support::ScopedEnv_t xdg("XDG_CONFIG_HOME", "");
    support::ScopedEnv_t home("HOME", "rel");
    const std::string user = Registry_t::HivePath(pal::Hive_t::User);
    // The account's home folder differs between machines, so the test asks only for an absolute
    // path with the usual part below it.
    EXPECT_EQ(user.front(), '/') << user;
    EXPECT_NE(user.find("/.config/velmor/user-registry.db"), std::string::npos) << user;
}

TEST(RegistryMachineHive, UsesARollbackJournalAndCreatesItsFolder)
{
    support::TempDir_t dir;
    const std::string path = dir / "etc/velmor/machine-registry.db";
    // The folders "etc" and "velmor" are both missing, and the store must create them with its
    // first write. The false passed here selects the journal without a "-wal" file.
    Registry_t machine(path, false);
    machine.SetValue(machine.CreateKey(kRootKey, "Software"), "v", pal::kRegDword, "\1\0\0\0", 4);
    struct stat st;
    // Checked while the store is still open: SQLite normally removes a "-wal" file when the last
    // connection closes, so a later look would prove nothing.
    EXPECT_NE(::stat((path + "-wal").c_str(), &st), 0);
    // A second store reads the file while the first is open, with the id and the value name found
    // regardless of case.
    EXPECT_EQ(Registry_t(path, false).QueryValue(machine.OpenKey(kRootKey, "software"), "V")->type,
              pal::kRegDword);
}

} // namespace
