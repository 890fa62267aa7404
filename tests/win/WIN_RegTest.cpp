/*
 * Runs the registry code against a database in a scratch folder: keys are created, opened, listed
 * and deleted, then typed values are read and written through them. RegKeys gives each test a
 * fresh store with a root key over it, and RegValues adds a settings key below that root.
 * RegCodec_t turns a type into its stored bytes, and FailureOf turns a thrown registry error into
 * data that tables can compare. The last tests use the standard keys of the whole process, so
 * their folder has to be set before any test runs.
 */
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using win::RegKey_t;
using Creator = RegKey_t::KeyCreator_t;
using Reader = RegKey_t::KeyReader_t;

// No test may reach the real hives in the user's home or /etc: unless the caller chose a folder,
// the standard keys of this test program live in a scratch folder.
class ScratchHives_t : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A folder chosen by the caller is used as it is. dir_ then stays empty, which tells
        // TearDown to leave the variable alone.
        if (std::getenv("VELMOR_REGISTRY_DIR") != nullptr) return;
        dir_ = std::make_unique<support::TempDir_t>();
        ::setenv("VELMOR_REGISTRY_DIR", dir_->Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (!dir_) return;
        ::unsetenv("VELMOR_REGISTRY_DIR");
        // The folder is deleted only after the variable no longer points to it.
        dir_.reset();
    }

private:
    std::unique_ptr<support::TempDir_t> dir_;
};

// Registered while static objects are set up, before the tests run. GoogleTest takes ownership and
// deletes the object, so the pointer is never used.
[[maybe_unused]] ::testing::Environment* const kScratchHives =
    ::testing::AddGlobalTestEnvironment(new ScratchHives_t);

// The registry code a call fails with, and the key or value name it reports.
struct Failure_t {
    std::uint32_t code = 0;
    std::string name;
    // Needed beside the code because a value of the wrong type or size throws with code 0, which
    // would otherwise look like success.
    bool thrown = false;
};

// Only registry errors are caught. An assertion passes through and fails the test that made the
// call.
Failure_t FailureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const win::RegError_t& e) {
        return {e.GetCode(), e.GetName(), true};
    }
    return {};
}

enum class Mode_t { Off, Day, Night };
// The underlying type has one byte, yet the value is stored in four, as the table of defaults
// below checks.
enum class Tiny_t : std::uint8_t { A = 1 };

class RegKeys : public ::testing::Test {
protected:
    // The order of these members matters: the store needs the folder's path and the root key needs
    // the store. They are destroyed in reverse, so the folder goes last.
    support::TempDir_t dir_;
    std::shared_ptr<pal::Registry_t> store_ = std::make_shared<pal::Registry_t>(dir_ / "user-registry.db");
    RegKey_t root_{store_, "HKEY_CURRENT_USER"};

    // A missing value gives an empty record, so the comparison fails cleanly instead of reading an
    // empty optional.
    pal::RegData_t Stored(const RegKey_t& key, const std::string& name)
    {
        const auto data = key.TryQueryValue(name);
        return data ? *data : pal::RegData_t{};
    }
};

TEST_F(RegKeys, OpensPathsComponentByComponent)
{
    // The Creator tag makes missing keys along the path. One backslash at the end is accepted.
    const RegKey_t created(root_, "Software\\Velmor\\", Creator());
    EXPECT_EQ(created.GetName(), "Velmor");
    // The Reader tag only opens existing keys. Case is ignored in the search, but the name stays
    // as the caller wrote it, and the equal ids show that both objects stand for one key.
    const RegKey_t read(root_, "SOFTWARE\\velmor", Reader());
    EXPECT_EQ(read.GetName(), "velmor");
    EXPECT_EQ(read.GetHandle().Id(), created.GetHandle().Id());
    EXPECT_EQ(root_.GetName(), "HKEY_CURRENT_USER");

    // "Software" exists, so the error names "Nowhere", the first component that is missing, and
    // not the whole path or its end. Code 2 is the Windows "file not found".
    const Failure_t missing = FailureOf([&] { RegKey_t(root_, "Software\\Nowhere\\Deeper", Reader()); });
    EXPECT_EQ(missing.code, 2u);
    EXPECT_EQ(missing.name, "Nowhere");
    EXPECT_FALSE(root_.HasSubKey("Software\\Nowhere"));
    EXPECT_TRUE(root_.IsSubKeyMissing("Software\\Nowhere"));
    EXPECT_TRUE(root_.HasSubKey("software\\VELMOR"));

    // An empty component inside the path and an empty path are callers' mistakes, so they are
    // assertions and not registry errors.
    EXPECT_THROW(RegKey_t(root_, "Software\\\\Velmor", Reader()), glo::Assert_t);
    EXPECT_THROW(RegKey_t(root_, "", Creator()), glo::Assert_t);
}

TEST_F(RegKeys, ReadOnlyKeysRefuseWrites)
{
    const RegKey_t writable(root_, "Software\\Velmor", Creator());
    writable.SetString("Name", "x");
    const RegKey_t readOnly(root_, "Software\\Velmor", Reader());
    const std::function<void()> writes[] = {
        [&] { readOnly.SetString("Name", "y"); },
        [&] { readOnly.SetValue("Bin", win::kRegBinary, "1", 1); },
        [&] { readOnly.DeleteValue("Name"); },
        [&] { RegKey_t(readOnly, "New", Creator()); },
    };
    // 5 is the Windows code for "access denied". The last of the calls shows that creating a new
    // key below a read-only one counts as a write too.
    for (const auto& write : writes) EXPECT_EQ(FailureOf(write).code, 5u);
    EXPECT_EQ(readOnly.QueryString("name"), "x");
    // Below a read-only key an existing sub-key still opens for writing.
    RegKey_t(writable, "Child", Creator());
    // "Child" exists by now, so the Creator tag merely opens it. Write access belongs to the
    // object opened, not to the key it was reached through.
    RegKey_t(readOnly, "Child", Creator()).SetString("v", "1");
}

TEST_F(RegKeys, EnumeratesSubKeysSortedAndValuesInCreationOrder)
{
    const RegKey_t key(root_, "Products", Creator());
    // Created out of order on purpose. The sorting ignores case: by plain byte values "cartina"
    // would come after "Orbalis v3.02".
    for (const char* name : {"Orbalis v3.02", "cartina", "Alvent"}) RegKey_t(key, name, Creator());
    ASSERT_EQ(key.CountSubKeys(), 3u);
    const std::vector<std::string> expected = {"Alvent", "cartina", "Orbalis v3.02"};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(RegKey_t::OpenSubKeyAt(key, i).GetName(), expected[i]);
        EXPECT_EQ(RegKey_t::OpenSubKeyAtReadOnly(key, i).GetName(), expected[i]);
    }
    // Valid indices are 0 to 2. An index equal to the count is a caller's mistake, not a "not
    // found" error.
    EXPECT_THROW(RegKey_t::OpenSubKeyAt(key, 3), glo::Assert_t);
    EXPECT_THROW(RegKey_t::OpenSubKeyAtReadOnly(key, 3), glo::Assert_t);
    // The position in the list is the same for both ways of opening, but this one gives a key that
    // refuses writes.
    EXPECT_EQ(FailureOf([&] { RegKey_t::OpenSubKeyAtReadOnly(key, 0).SetString("x", "y"); }).code, 5u);

    // The picture order of a product's logos follows value creation order.
    const RegKey_t logos(key, "Alvent\\Logos\\Startup", Creator());
    // Unlike sub-keys, values are not sorted: 3, 1, 2 must come back in just that order.
    for (const char* name : {"3", "1", "2"}) logos.SetString(name, std::string("pic") + name);
    ASSERT_EQ(logos.GetValueCount(), 3u);
    EXPECT_EQ(logos.GetValueName(0), "3");
    EXPECT_EQ(logos.GetValueName(1), "1");
    EXPECT_EQ(logos.GetValueName(2), "2");
    EXPECT_THROW(logos.GetValueName(3), glo::Assert_t);
}

// A value that exists with another type or size throws with code 0, and only a missing one gives
// code 2. A larger buffer is refused as well, so a caller cannot pass a roomy buffer and expect a
// short read.
TEST_F(RegKeys, QueryValueWantsTheExactTypeAndSize)
{
    const RegKey_t key(root_, "Q", Creator());
    const std::uint8_t dword[4] = {1, 2, 3, 4};
    key.SetValue("D", win::kRegDword, dword, 4);
    struct Row_t { const char* label; const char* name; std::uint32_t type; std::uint32_t size; std::uint32_t code; };
    const Row_t rows[] = {
        {"exact", "D", win::kRegDword, 4, 0},
        {"other type", "D", win::kRegBinary, 4, 0},
        {"larger buffer", "D", win::kRegDword, 8, 0},
        {"smaller buffer", "D", win::kRegDword, 2, 0},
        {"missing", "none", win::kRegDword, 4, 2},
    };
    for (const Row_t& row : rows) {
        // Eight bytes cover the largest size in the table, so no row can write past the buffer.
        std::uint8_t buffer[8] = {};
        const Failure_t f = FailureOf([&] { key.QueryValue(row.name, row.type, buffer, row.size); });
        // Whether the call threw is checked apart from the code, because three failing rows carry
        // code 0 just like the exact one.
        EXPECT_EQ(f.thrown, std::string(row.label) != "exact") << row.label;
        EXPECT_EQ(f.code, row.code) << row.label;
    }
    std::uint8_t buffer[4] = {};
    key.QueryValue("d", win::kRegDword, buffer, 4);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 4), std::vector<std::uint8_t>(dword, dword + 4));
}

TEST_F(RegKeys, StringsCarryTheirNulAndEndAtTheFirstOne)
{
    const RegKey_t key(root_, "S", Creator());
    key.SetString("Path", "/opt/maps");
    // The 9 characters are stored with their closing NUL, which makes 10 bytes. The length is
    // given because a plain literal would end at that NUL.
    EXPECT_EQ(Stored(key, "Path").bytes, std::string("/opt/maps\0", 10));
    EXPECT_EQ(Stored(key, "Path").type, win::kRegSz);
    // Six raw bytes with a NUL in the middle: reading stops there and gives "ab".
    key.SetValue("Inner", win::kRegSz, "ab\0cd\0", 6);
    EXPECT_EQ(key.QueryString("Inner"), "ab");
    // Stored without any NUL, as another program may do. Reading must stop at the 3 stored bytes.
    key.SetValue("Bare", win::kRegSz, "abc", 3);
    EXPECT_EQ(key.QueryString("Bare"), "abc");
    key.SetValue("Bin", win::kRegBinary, "abc", 3);
    // Binary data is not read as text, even when the bytes would look like some.
    EXPECT_TRUE(FailureOf([&] { key.QueryString("Bin"); }).thrown);
    EXPECT_EQ(FailureOf([&] { key.QueryString("None"); }).code, 2u);
    key.DeleteValue("PATH");
    EXPECT_FALSE(key.HasValue("Path"));
    // Deleting a missing value is an error, while DeleteSubKeyTree below accepts a missing key.
    EXPECT_EQ(FailureOf([&] { key.DeleteValue("Path"); }).code, 2u);
}

TEST_F(RegKeys, DeletesTrees)
{
    const RegKey_t top(root_, "Top", Creator());
    // Three levels with a value at the bottom, and a second branch beside "B", so the deletion has
    // to go down and also across.
    RegKey_t(top, "A\\B\\C", Creator()).SetString("deep", "1");
    RegKey_t(top, "A\\B2", Creator());
    RegKey_t(top, "Keep", Creator());
    top.DeleteSubKeyTree("A");
    EXPECT_FALSE(top.HasSubKey("A"));
    EXPECT_TRUE(top.HasSubKey("Keep"));
    top.DeleteSubKeyTree("Missing");       // nothing to delete
    top.DeleteSubKeyTree("Missing\\Too");
    // Looking for the path to delete must not create any part of it.
    EXPECT_FALSE(top.HasSubKey("Missing"));

    RegKey_t(top, "X\\Y\\Z", Creator());
    top.DeleteSubKeyTree("X\\Y");          // only the last component goes
    EXPECT_TRUE(top.HasSubKey("X"));
    EXPECT_FALSE(top.HasSubKey("X\\Y"));

    top.DeleteSubKeys(0);                  // "Keep" sorts before "X"
    EXPECT_FALSE(top.HasSubKey("Keep"));
    // One sub-key is left, so index 1 is already past the end.
    EXPECT_THROW(top.DeleteSubKeys(1), glo::Assert_t);
    RegKey_t(top, "Named\\Inner", Creator());
    top.DeleteSubKeysNamed("Named");
    // "Named" went together with its inner key, and only "X" remains.
    EXPECT_EQ(top.CountSubKeys(), 1u);
    EXPECT_EQ(top.GetSubKeyName(0), "X");
}

TEST_F(RegKeys, DamagedDatabaseGivesRegErrorNamingTheKey)
{
    // Overwrites the database after the store and the root key were made, so the damage has to be
    // noticed at the next access.
    support::WriteFile(store_->Path(), std::string(4096, '\x5A'));
    const Failure_t f = FailureOf([&] { RegKey_t(root_, "Software", Creator()); });
    EXPECT_EQ(f.code, pal::kRegBadDatabase);
    EXPECT_EQ(f.name, "Software");
    // A call on a key itself reports that key's name, while opening a sub-key reports the
    // component being opened.
    EXPECT_EQ(FailureOf([&] { root_.CountSubKeys(); }).name, "HKEY_CURRENT_USER");
    // The query gives false on a damaged database and does not throw, so false alone does not
    // prove that the key is missing.
    EXPECT_FALSE(root_.HasSubKey("Software"));
    // The writing value type passes the failure on even though it has a default. The read-only
    // type below falls back to its default.
    EXPECT_TRUE(FailureOf([&] { win::RegValue_t<bool> v(root_, "Flag", true); }).thrown);
    EXPECT_EQ(win::ConstRegValue_t<bool>(root_, "Flag", true).Get(), true);
}

// Typed values --------------------------------------------------------------------------------

struct RegRect_t {
    std::int32_t left, top, right, bottom;
    bool operator==(const RegRect_t& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
};

} // namespace

// A specialisation has to stand in a namespace that encloses the template, so the unnamed
// namespace is closed before it and opened again after. It must also come before the first use of
// a value of this type.
template <>
struct win::RegCodec_t<RegRect_t> {
    static constexpr std::uint32_t kType = win::kRegBinary;
    // Four fields of 4 bytes. It has to match what Encode writes, as stored data of another size
    // is refused.
    static constexpr std::uint32_t kSize = 16;
    static void Encode(const RegRect_t& r, std::uint8_t* out)
    {
        const std::int32_t fields[4] = {r.left, r.top, r.right, r.bottom};
        // Writing field by field at offsets 0, 4, 8 and 12 leaves the byte order to the integer
        // codec, so the stored form does not depend on how the compiler lays out the record.
        for (int i = 0; i < 4; ++i) win::RegCodec_t<std::int32_t>::Encode(fields[i], out + 4 * i);
    }
    static RegRect_t Decode(const std::uint8_t* in)
    {
        using C = win::RegCodec_t<std::int32_t>;
        // The offsets must follow the order used in Encode: left, top, right, bottom.
        return {C::Decode(in), C::Decode(in + 4), C::Decode(in + 8), C::Decode(in + 12)};
    }
};

namespace {

class RegValues : public RegKeys {
protected:
    // The base class is built first, so root_ is ready here. All four levels of the path are
    // created.
    RegKey_t key_{root_, "Software\\Velmor\\Tarvik\\Settings", Creator()};

    // What a value of T with this default leaves in the registry of an empty key.
    template <class T>
    pal::RegData_t WrittenBack(const std::string& name, const T& value)
    {
        // The constructor finds no value, takes the default and writes it to the registry. No Set
        // is needed.
        win::RegValue_t<T> v(key_, name, value);
        EXPECT_EQ(v.Get(), value) << name;
        return Stored(key_, name);
    }
};

// Expected bytes: the value's little-endian memory image, as the registry table prescribes.
TEST_F(RegValues, DefaultsAreWrittenBackWithTheirExactTypeAndSize)
{
    struct Row_t { const char* label; pal::RegData_t data; pal::RegData_t expected; };
    // Building the table already runs the writes, all below the same key. Each name is therefore
    // used once: a repeated one would find the earlier value and not write its default. Bytes with
    // a zero among them need an explicit length, since a plain literal would end there. As an
    // example, -2 is 0xFFFFFFFE and is stored as FE FF FF FF.
    const Row_t rows[] = {
        {"bool", WrittenBack<bool>("bool", true), {win::kRegBinary, "\x01"}},
        {"uint32 as DWORD", WrittenBack<std::uint32_t>("dword", 0x01020304u), {win::kRegDword, "\x04\x03\x02\x01"}},
        {"int32", WrittenBack<std::int32_t>("long", -2), {win::kRegBinary, "\xFE\xFF\xFF\xFF"}},
        {"enum", WrittenBack<Mode_t>("enum", Mode_t::Night), {win::kRegBinary, std::string("\x02\0\0\0", 4)}},
        {"small enum", WrittenBack<Tiny_t>("tiny", Tiny_t::A), {win::kRegBinary, std::string("\x01\0\0\0", 4)}},
        {"double", WrittenBack<double>("double", 1.5), {win::kRegBinary, std::string("\0\0\0\0\0\0\xF8\x3F", 8)}},
        {"short", WrittenBack<std::int16_t>("short", 0x1234), {win::kRegBinary, "\x34\x12"}},
        {"unsigned char", WrittenBack<std::uint8_t>("byte", 200), {win::kRegBinary, "\xC8"}},
        {"record", WrittenBack<RegRect_t>("rect", RegRect_t{1, 2, 3, -1}),
         {win::kRegBinary, std::string("\1\0\0\0\2\0\0\0\3\0\0\0\xFF\xFF\xFF\xFF", 16)}},
        {"text", WrittenBack<std::string>("text", "Dovenhall"), {win::kRegSz, std::string("Dovenhall\0", 10)}},
        {"empty text", WrittenBack<std::string>("empty", ""), {win::kRegSz, std::string("\0", 1)}},
    };
    for (const Row_t& row : rows) {
        EXPECT_EQ(row.data.type, row.expected.type) << row.label;
        EXPECT_EQ(row.data.bytes, row.expected.bytes) << row.label;
    }
}

TEST_F(RegValues, StoredValuesAreReadAndWrongOnesReplacedByTheDefault)
{
    // Set replaces the default 7 that the constructor has just written. The next object also has 7
    // as default but must return the stored -40.
    win::RegValue_t<std::int32_t>(key_, "Zoom", 7).Set(-40);
    EXPECT_EQ(win::RegValue_t<std::int32_t>(key_, "Zoom", 7).Get(), -40);
    // An empty optional means no default, so this result can come only from the registry. The name
    // matches in lower case too.
    EXPECT_EQ(win::RegValue_t<std::int32_t>(key_, "zoom", glo::Optional_t<std::int32_t>()).Get(), -40);

    const std::uint8_t dword[4] = {0, 0, 0, 0};
    key_.SetValue("Flag", win::kRegDword, dword, 4);  // a bool stored earlier as a DWORD
    // The DWORD holds 0, which could be read as false, but the type is wrong. The default true is
    // returned and replaces the entry as one binary byte.
    EXPECT_EQ(win::RegValue_t<bool>(key_, "Flag", true).Get(), true);
    EXPECT_EQ(Stored(key_, "Flag").type, win::kRegBinary);
    EXPECT_EQ(Stored(key_, "Flag").bytes, "\x01");

    key_.SetValue("Scale", win::kRegBinary, "1234", 4);  // a double must be 8 bytes
    EXPECT_EQ(win::RegValue_t<double>(key_, "Scale", 2.0).Get(), 2.0);
    EXPECT_EQ(Stored(key_, "Scale").bytes.size(), 8u);

    key_.SetString("Count", "12");  // a text where a DWORD belongs
    // The text "12" is not converted to a number: the default 3 replaces it.
    EXPECT_EQ(win::RegValue_t<std::uint32_t>(key_, "Count", 3u).Get(), 3u);
    EXPECT_EQ(Stored(key_, "Count").type, win::kRegDword);

    key_.SetValue("Name", win::kRegBinary, "abc", 3);
    EXPECT_EQ(win::RegValue_t<std::string>(key_, "Name", std::string("Dovenhall")).Get(), "Dovenhall");
    EXPECT_EQ(Stored(key_, "Name").type, win::kRegSz);
}

TEST_F(RegValues, WithoutADefaultNothingIsInventedOrOverwritten)
{
    const glo::Optional_t<std::uint32_t> none;
    // A missing value without a default is no error yet. The constructor succeeds and writes
    // nothing, and only Get throws.
    win::RegValue_t<std::uint32_t> missing(key_, "Missing", none);
    EXPECT_FALSE(key_.HasValue("Missing"));
    try {
        missing.Get();
        FAIL() << "Get without a value";
    } catch (const win::RegError_t& e) {
        EXPECT_EQ(e.GetCode(), 2u);
        const std::string what = e.what();
        const std::string tail = "; Reg name: Missing";
        ASSERT_GE(what.size(), tail.size());
        // The message ends with the value's name, and only that end is compared because the text
        // before it is not part of the rule.
        EXPECT_EQ(what.substr(what.size() - tail.size()), tail);
    }

    key_.SetValue("Bad", win::kRegBinary, "12", 2);
    // A value that exists but has 2 bytes instead of 4 fails in the constructor already, unlike a
    // missing one. Its bytes stay as they were, since there is no default to replace them.
    EXPECT_TRUE(FailureOf([&] { win::RegValue_t<std::uint32_t> v(key_, "Bad", none); }).thrown);
    EXPECT_EQ(Stored(key_, "Bad").bytes, "12");
}

TEST_F(RegValues, ConstValuesReadButNeverWrite)
{
    win::ConstRegValue_t<bool> flag(key_, "Flag", false);
    // With nothing stored, Get returns the default and does not write it back.
    EXPECT_EQ(flag.Get(), false);
    EXPECT_FALSE(key_.HasValue("Flag"));  // the constructor reads nothing
    flag.Read();
    EXPECT_FALSE(key_.HasValue("Flag"));
    key_.SetValue("Flag", win::kRegBinary, "\x01", 1);
    // Get returned a kept value before, so a change in the registry is fetched by calling Read
    // again.
    flag.Read();
    EXPECT_EQ(flag.Get(), true);
    // Two bytes are the wrong size for a bool, so Read throws before it touches the value it
    // holds.
    key_.SetValue("Flag", win::kRegBinary, "\x00\x00", 2);
    EXPECT_TRUE(FailureOf([&] { flag.Read(); }).thrown);
    EXPECT_EQ(flag.Get(), true);  // the cache is kept

    key_.SetString("Install", "/opt/maps");
    const RegKey_t readOnly(root_, "Software\\Velmor\\Tarvik\\Settings", Reader());
    EXPECT_EQ(win::ConstRegValue_t<std::string>(readOnly, "Install").Get(), "/opt/maps");
    // Without a default the read-only type throws at Get with code 2.
    EXPECT_EQ(FailureOf([&] { win::ConstRegValue_t<std::string>(readOnly, "Absent").Get(); }).code, 2u);
    // The value is missing, so the constructor tries to write its default, and the read-only key
    // refuses that with code 5.
    EXPECT_EQ(FailureOf([&] { win::RegValue_t<bool> v(readOnly, "Other", true); }).code, 5u);
}

TEST_F(RegValues, ABatchWritesAllOrNone)
{
    {
        win::RegBatch_t batch(key_);
        // The values are never handed to the batch: while it is alive it gathers every write made
        // here through the key. Leaving the block without Commit drops all 50.
        for (int i = 0; i < 50; ++i) win::RegValue_t<std::int32_t>(key_, "v" + std::to_string(i), i);
    }
    EXPECT_EQ(key_.GetValueCount(), 0u);
    {
        win::RegBatch_t batch(key_);
        for (int i = 0; i < 50; ++i) win::RegValue_t<std::int32_t>(key_, "v" + std::to_string(i), i);
        batch.Commit();
    }
    EXPECT_EQ(key_.GetValueCount(), 50u);
    // The default is 0, so 49 can only have come from the committed batch.
    EXPECT_EQ(win::RegValue_t<std::int32_t>(key_, "v49", 0).Get(), 49);
}

// Standard keys, in the scratch hives of this test program ----------------------------------

TEST(RegStandardKeys, MakerKeysAndSettingsKeys)
{
    EXPECT_EQ(win::CurrentUserKey().GetName(), "HKEY_CURRENT_USER");
    EXPECT_EQ(win::LocalMachineKey().GetName(), "HKEY_LOCAL_MACHINE");
    EXPECT_EQ(win::MakerUserKey().GetName(), "Velmor");
    EXPECT_EQ(win::CommonSettingsKey().GetName(), "Common");
    // Asking for the common key above has created the whole path below the user's key.
    EXPECT_TRUE(win::CurrentUserKey().HasSubKey("Software\\Velmor\\Common"));
    const RegKey_t settings = win::OpenAppSettingsKey("Tarvik");
    EXPECT_EQ(settings.GetName(), "Settings");
    // The settings key lies one level below the program's own key, and opening it creates both.
    EXPECT_TRUE(win::MakerUserKey().HasSubKey("Tarvik\\Settings"));
}

TEST(RegStandardKeys, MachineKeyIsReadOnlyAndMayBeMissing)
{
    // The caller may have chosen a registry folder where this key exists, and then the missing
    // case cannot be tested.
    if (win::LocalMachineKey().HasSubKey("Software\\Velmor")) GTEST_SKIP() << "machine hive has the maker's key";
    EXPECT_FALSE(win::MakerMachineKeyExists());
    // The maker's key is opened for reading only, so nothing is created. The error names
    // "Software", the first missing component, and not the maker's key itself.
    const Failure_t f = FailureOf([] { win::MakerMachineKey(); });
    EXPECT_EQ(f.code, 2u);
    EXPECT_EQ(f.name, "Software");
    EXPECT_FALSE(win::LocalMachineKey().HasSubKey("Software"));  // reading created nothing
}

} // namespace
