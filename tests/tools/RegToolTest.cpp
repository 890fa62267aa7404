/*
 * Checks the text form of registry stores, first through the library and then through the
 * command-line tools. Text goes through Parse into a list of operations, Apply writes them to a
 * store, and Export turns a store back into text. The library tests share a fixture with two
 * stores, source and target, and compare them by dumping every key and value without using Export.
 * The later tests start the built tools as separate processes and judge them by exit status, error
 * output and the files they leave.
 */
#include "RegText.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is passed on to the spawned tool, which so sees
// the registry folder set by the test.
extern char** environ;

namespace {

using pal::kRootKey;
using pal::Registry_t;

// Every key path with every value, read straight from the store.
using Dump_t = std::map<std::string, std::vector<std::tuple<std::string, std::uint32_t, std::string>>>;

// Walks the tree depth first. The entry for the path is made before any value is read, so a key
// without values still appears and its loss would show in a comparison. The root has the empty
// path, which makes its children start with a backslash, as in "\Software".
void DumpKey(Registry_t& store, pal::RegKeyId_t key, const std::string& path, Dump_t& dump)
{
    auto& values = dump[path];
    const pal::RegKeyInfo_t info = store.QueryInfo(key);
    for (std::uint32_t i = 0; i < info.values; ++i) {
        const std::string name = store.EnumValue(key, i);
        const auto data = store.QueryValue(key, name);
        values.emplace_back(name, data->type, data->bytes);
    }
    for (std::uint32_t i = 0; i < info.subKeys; ++i) {
        const std::string name = store.EnumKey(key, i);
        DumpKey(store, store.OpenKey(key, name), path + "\\" + name, dump);
    }
}

Dump_t Dump(Registry_t& store)
{
    Dump_t dump;
    DumpKey(store, kRootKey, "", dump);
    return dump;
}

// Applies nothing if there was a parse error. The ASSERT leaves only this helper, so the calling
// test goes on and may fail again on the missing data.
void Import(Registry_t& store, const std::string& text)
{
    std::vector<regtool::ParseError_t> errors;
    const auto ops = regtool::Parse(text, errors);
    ASSERT_TRUE(errors.empty()) << errors.front().line << ": " << errors.front().message;
    regtool::Apply(store, ops);
}

class RegText : public ::testing::Test {
protected:
    // Declared before the stores: members are destroyed in reverse order, so both databases are
    // closed before their folder object goes.
    support::TempDir_t dir_;
    Registry_t source_{dir_ / "source.db"};
    Registry_t target_{dir_ / "target.db"};

    // Passes the length explicitly, so NUL bytes inside or at the end of the data are stored too.
    void Set(pal::RegKeyId_t key, const std::string& name, std::uint32_t type, const std::string& bytes)
    {
        source_.SetValue(key, name, type, bytes.data(), bytes.size());
    }
};

// Values that a naive text form would lose: odd types and sizes, bytes that are not text,
// quotes and line breaks in names, names that look like syntax.
TEST_F(RegText, ExportThenImportGivesBackEveryKeyTypeAndByte)
{
    const auto products = source_.CreateKey(source_.CreateKey(kRootKey, "Software"), "Products");
    const auto orbalis = source_.CreateKey(products, "Orbalis v3.02");
    // The length of 23 covers 22 bytes of text and the terminating NUL. A plain literal would stop
    // before that NUL.
    Set(orbalis, "InstallDir", pal::kRegString, std::string("/opt/maps/\xC3\xA4rger \"x\"\\y\0", 23));
    Set(orbalis, "Inner NUL", pal::kRegString, std::string("a\0b\0", 4));
    // Stored without a terminating NUL. The string: form implies one, so this value has to be
    // exported as raw bytes, hex(1):61 62 63, to come back unchanged.
    Set(orbalis, "Unterminated", pal::kRegString, "abc");
    Set(orbalis, "Not UTF-8", pal::kRegString, std::string("\xFF\xC3\n\t\r\x01\0", 7));
    Set(orbalis, "ID", pal::kRegDword, std::string("\x1F\0\0\x80", 4));
    // Two bytes are too few for the dword: form, so the export falls back to hex(4) and keeps the
    // odd size.
    Set(orbalis, "Short DWORD", pal::kRegDword, "\x01\x02");
    Set(orbalis, "Logo", pal::kRegBinary, std::string("\x89PNG\0\xFF", 6));
    Set(orbalis, "Empty", pal::kRegBinary, "");
    Set(orbalis, "Multi", 7, std::string("a\0b\0\0", 5));
    Set(orbalis, "", pal::kRegString, std::string("default\0", 8));
    Set(orbalis, "name with \"quotes\"\nand = signs", pal::kRegBinary, "1");
    // Each name serves as a key and as a value, so the quoting is tested in both places.
    for (const char* odd : {"-[not a deletion]", "# not a comment", " spaced ", "]bracket[", "\xC3\x9F"})
        Set(source_.CreateKey(products, odd), odd, pal::kRegBinary, "2");
    Set(kRootKey, "at the root", pal::kRegDword, std::string("\0\0\0\0", 4));

    const std::string text = regtool::Export(source_, {}, "# header\n");
    Import(target_, text);
    EXPECT_EQ(Dump(target_), Dump(source_)) << text;
    // Exporting the copy must give the same text again, so the order and the form of the output
    // depend only on the content.
    EXPECT_EQ(regtool::Export(target_, {}, "# header\n"), text);

    // The path is looked up without regard to case, but the output carries the spelling stored in
    // the registry.
    const std::string part = regtool::Export(source_, {"SOFTWARE", "products", "orbalis v3.02"}, "");
    // Without a header exactly one character stands before the key line, hence position 1.
    EXPECT_EQ(part.find("[Software\\Products\\Orbalis v3.02]\n"), 1u) << part;
    EXPECT_EQ(part.find("-[not"), std::string::npos);
    // The bytes 1F 00 00 80 are read with the lowest first: 0x8000001F, which is 2147483679.
    EXPECT_NE(part.find("\"ID\" = dword:2147483679\n"), std::string::npos);
    EXPECT_NE(part.find("\"Short DWORD\" = hex(4):01 02\n"), std::string::npos);
    EXPECT_NE(part.find("\"Unterminated\" = hex(1):61 62 63\n"), std::string::npos);
    // The six bytes before the NUL are written as escapes, and the NUL itself is left to the
    // string: form.
    EXPECT_NE(part.find("\"Not UTF-8\" = string:\"\\xff\\xc3\\n\\t\\r\\x01\"\n"), std::string::npos);
}

TEST_F(RegText, DeletionsAndTheReadableForm)
{
    // Line ends are mixed on purpose, as are spaces around the equals sign and between binary
    // bytes. Lines work in order: "Old" is set and then deleted. Deleting a value or a key that
    // does not exist is no error.
    Import(target_,
           "; registering a product\r\n"
           "[Software\\Velmor\\Dovenhall\\Products\\Orbalis]\r\n"
           "\"InstallDir\"=string:\"/opt/maps\"\r\n"
           "  \"ID\" = dword:0x1F  \r\n"
           "\"Old\" = binary:01,02 03\n"
           "\"Old\" = -\n"
           "\"Never there\" = -\n"
           "[Software\\Velmor\\Gone\\Deep]\n"
           "-[Software\\Velmor\\Gone]\n"
           "-[Software\\Nothing\\Here]\n");
    const Dump_t dump = Dump(target_);
    const auto& values = dump.at("\\Software\\Velmor\\Dovenhall\\Products\\Orbalis");
    ASSERT_EQ(values.size(), 2u);
    // The import adds the NUL: nine characters become ten bytes.
    EXPECT_EQ(values[0], std::make_tuple(std::string("InstallDir"), std::uint32_t(pal::kRegString),
                                         std::string("/opt/maps\0", 10)));
    EXPECT_EQ(values[1], std::make_tuple(std::string("ID"), std::uint32_t(pal::kRegDword),
                                         std::string("\x1F\0\0\0", 4)));
    EXPECT_EQ(dump.count("\\Software\\Velmor\\Gone"), 0u);
    // A deletion below a missing key must not create the parents on the way.
    EXPECT_EQ(dump.count("\\Software\\Nothing"), 0u);
}

TEST_F(RegText, BadLinesAreReportedByNumber)
{
    // A text, the one line it must be refused for, counted from 1, and a part of the expected
    // message.
    struct Row_t { const char* text; int line; const char* message; };
    const Row_t rows[] = {
        {"\"x\" = dword:1\n", 1, "before the first key line"},
        {"[A]\n\"x\" = dword:4294967296\n", 2, "dword: needs a number"},
        {"[A]\n\"x\" = dword:-1\n", 2, "dword: needs a number"},
        {"[A]\n\"x\" = binary:1 2\n", 2, "pairs of hex digits"},
        {"[A]\n\"x\" = binary:0g\n", 2, "pairs of hex digits"},
        {"[A]\n\"x\" = hex(q):00\n", 2, "hex(N)"},
        {"[A]\n\"x\" = text:\"a\"\n", 2, "unknown value type"},
        {"[A]\n\"x\" = string:\"a\" b\n", 2, "after the closing quote"},
        {"[A]\n\"x\" = string:\"a\n", 2, "missing closing quote"},
        {"[A]\n\"x\\q\" = dword:1\n", 2, "unknown escape"},
        {"[A]\n\"x\\x4\" = dword:1\n", 2, "two hex digits"},
        {"[A]\n\"a\\x00b\" = dword:1\n", 2, "no NUL"},
        {"[A]\n\"x\" dword:1\n", 2, "expected '='"},
        {"[A]\n\"x\" = 1\n", 2, "expected string:"},
        {"\n\n[A\n", 3, "must end with ']'"},
        {"[A\\\\B]\n", 1, "empty key name"},
        {"[A\\]\n", 1, "empty key name"},
        {"-[]\n", 1, "root cannot be deleted"},
        {"-[A]\n\"x\" = dword:1\n", 2, "below a deleted key"},
        {"[A]\nx = dword:1\n", 2, "expected [key]"},
        {"[A]\n[A\\B\x01C]\n", 2, "holds a control character"},
        {"[A\tB]\n", 1, "holds a control character"},
        {"-[A\\\x7f]\n", 1, "holds a control character"},
    };
    for (const Row_t& row : rows) {
        std::vector<regtool::ParseError_t> errors;
        regtool::Parse(row.text, errors);
        // Exactly one error per text, so a bad line must not set off further ones.
        ASSERT_EQ(errors.size(), 1u) << row.text;
        EXPECT_EQ(errors[0].line, row.line) << row.text;
        EXPECT_NE(errors[0].message.find(row.message), std::string::npos) << row.text << errors[0].message;
    }
    std::vector<regtool::ParseError_t> errors;
    // Two independent faults: a key name of 256 characters and, below a good key, a value of
    // 3145728 digits. Parsing goes on after the first, so the second is reported with its own
    // line.
    regtool::Parse("[" + std::string(256, 'k') + "]\n[A]\n\"v\" = binary:" + std::string(3 << 20, '0') + "\n", errors);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].line, 3);
}

// A text saved with a byte-order mark imports as without it; a value past the size limit is
// refused with its line in each of its forms, and so is a line far longer than any value.
TEST_F(RegText, AByteOrderMarkIsSkippedAndOversizedValuesAreRefused)
{
    // The three bytes EF BB BF stand directly before the bracket; if they were not skipped, the
    // first line would not be taken as a key line.
    Import(target_, "\xEF\xBB\xBF[A]\n\"x\" = dword:7\n");
    const Dump_t dump = Dump(target_);
    ASSERT_EQ(dump.count("\\A"), 1u);
    EXPECT_EQ(dump.at("\\A"), (std::vector<std::tuple<std::string, std::uint32_t, std::string>>{
                                    {"x", pal::kRegDword, std::string("\x07\0\0\0", 4)}}));

    const std::size_t over = pal::kMaxValueBytes + 1;
    // Each byte takes three characters in this form, so the line is about three times as long as
    // the value. It must still be refused for the value's size and not for the line's length.
    std::string pairs;
    for (std::size_t i = 0; i < over; ++i) pairs += "ab ";
    struct Row_t { std::string line; const char* message; };
    // The second row has exactly the permitted number of characters, but the NUL added to strings
    // takes it one byte over. The last row, with 31457280 characters, meets the line limit before
    // its value is judged.
    const Row_t rows[] = {
        {"\"s\" = string:\"" + std::string(over, 'a') + "\"", "value larger than"},
        {"\"s\" = string:\"" + std::string(over - 1, 'a') + "\"", "value larger than"},  // with its NUL
        {"\"b\" = binary:" + pairs, "value larger than"},
        {"\"h\" = hex(3):" + pairs, "value larger than"},
        {"\"" + std::string(pal::kMaxValueNameBytes + 1, 'n') + "\" = dword:1", "at most 16383 bytes"},
        {"\"s\" = string:\"" + std::string(30u << 20, 'a') + "\"", "line longer than"},
    };
    for (const Row_t& row : rows) {
        std::vector<regtool::ParseError_t> errors;
        // The good key after the bad line shows that parsing picks up again at the next line.
        regtool::Parse("[A]\n" + row.line + "\n[B]\n", errors);
        ASSERT_EQ(errors.size(), 1u) << row.message;
        EXPECT_EQ(errors[0].line, 2) << row.message;
        EXPECT_NE(errors[0].message.find(row.message), std::string::npos) << errors[0].message;
    }
}

// Paths at the depth limit import; one level more is refused with its line.
TEST_F(RegText, KeyPathsDeeperThanTheLimitAreRefused)
{
    std::string path = "K";
    // Counting starts at 2 because the path already holds one level, so the loop ends with a path
    // of exactly the greatest depth.
    for (std::size_t level = 2; level <= pal::kMaxKeyDepth; ++level) path += "\\K";
    Import(target_, "[" + path + "]\n\"v\" = dword:1\n");
    std::vector<regtool::ParseError_t> errors;
    regtool::Parse("# deep\n[" + path + "\\K]\n", errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, 2);
    EXPECT_NE(errors[0].message.find("at most 256 levels"), std::string::npos) << errors[0].message;
    // The deepest key exports, and its export imports again.
    const std::string text = regtool::Export(target_, {}, "");
    Registry_t copy(dir_ / "copy.db");
    Import(copy, text);
    EXPECT_EQ(Dump(copy), Dump(target_));
}

// A flood of bad lines is listed up to a bound and counted past it, and no operations are kept.
TEST_F(RegText, ManyBadLinesAreListedUpToABoundAndCounted)
{
    std::string text = "[A]\n";
    // The bad lines are 2, 4, 6 and so on, with good ones between them. The nth bad line is
    // therefore 2 + 2 * (n - 1), which is the number expected for the last listed error.
    for (int i = 0; i < 1000; ++i) text += "\"v\" = dword:x\n\"ok\" = dword:1\n";
    std::vector<regtool::ParseError_t> errors;
    std::size_t unlisted = 0;
    const auto ops = regtool::Parse(text, errors, unlisted);
    // A thousand good lines were read as well, but a text with errors yields no operations, so it
    // cannot be applied in part.
    EXPECT_TRUE(ops.empty());
    ASSERT_EQ(errors.size(), regtool::kMaxListedErrors);
    EXPECT_EQ(errors.back().line, 2 + 2 * static_cast<int>(regtool::kMaxListedErrors - 1));
    EXPECT_EQ(unlisted, 1000 - regtool::kMaxListedErrors);
}

// The export is taken from one state of the store: a program that deletes keys and changes
// values half-way through neither breaks it nor gets mixed into it.
TEST_F(RegText, AnExportIsOneStateWhileAnotherProgramWrites)
{
    Import(source_, "[Products\\A]\n\"n\" = dword:1\n[Products\\B]\n\"n\" = dword:2\n[Products\\C]\n\"n\" = dword:3\n");
    const std::string before = regtool::Export(source_, {}, "");
    // A second store object on the same file plays the other program.
    Registry_t other(dir_ / "source.db");
    bool changed = false;
    const std::string during = regtool::Export(source_, {}, "", [&](const std::vector<std::string>& path) {
        // The callback gets the path of the key being exported. The change is made once, at the
        // first key two levels down, so the export has started and is not yet finished.
        if (changed || path.size() != 2) return;
        changed = true;
        Import(other, "-[Products\\B]\n-[Products\\C]\n[Products\\A]\n\"n\" = dword:9\n[Products\\D]\n");
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(during, before);
    // A new export does see the changes, so the equality above comes from a fixed view and not
    // from writes that were lost.
    EXPECT_NE(regtool::Export(source_, {}, ""), before);
}

// Exporting a key's children costs in proportion to them: twice the children, about twice
// the work (a query per index would make it four times).
TEST_F(RegText, ExportWorkGrowsWithTheChildrenNotTheirSquare)
{
    // Builds a key with the given number of values and as many subkeys, then measures only the
    // export by taking the store's work counter before and after. Each size gets its own file, so
    // one run cannot add to the other.
    const auto work = [this](int children) {
        std::string text = "[Wide" + std::to_string(children) + "]\n";
        for (int i = 0; i < children; ++i) text += "\"v" + std::to_string(i) + "\" = dword:1\n";
        for (int i = 0; i < children; ++i) text += "[Wide" + std::to_string(children) + "\\K" + std::to_string(i) + "]\n";
        Registry_t store(dir_ / ("wide" + std::to_string(children) + ".db"));
        Import(store, text);
        const std::uint64_t before = store.WorkDone();
        regtool::Export(store, {}, "");
        return static_cast<double>(store.WorkDone() - before);
    };
    const double small = work(500);
    const double large = work(1000);
    // Work in proportion gives a factor of about 2 and work by the square one of about 4, so 3
    // separates them. Counted steps do not depend on the speed of the machine.
    EXPECT_LT(large, 3 * small) << small << " steps for 500 children, " << large << " for 1000";
}

TEST_F(RegText, AFailedImportWritesNothing)
{
    Import(target_, "[Keep]\n\"v\" = dword:1\n");
    std::vector<regtool::ParseError_t> errors;
    auto ops = regtool::Parse("[New]\n\"a\" = dword:2\n[Keep]\n\"v\" = dword:3\n", errors);
    // Added by hand, because Parse already refuses names this long and would return no operations.
    regtool::Op_t bad;  // a key name the store refuses, as a store failure stands for any
    bad.kind = regtool::Op_t::kKey;
    bad.line = 5;
    bad.path = {std::string(300, 'k')};
    ops.push_back(bad);
    try {
        regtool::Apply(target_, ops);
        FAIL() << "import of a bad key";
    } catch (const std::runtime_error& e) {
        // A match at position 0 means the message begins with the line number taken from the
        // failing operation.
        EXPECT_EQ(std::string(e.what()).rfind("line 5: ", 0), 0u) << e.what();
    }
    const Dump_t dump = Dump(target_);
    // The operations for both keys come before the bad one, yet no new key remains and the old
    // value is still 1: the import takes effect as a whole or not at all.
    EXPECT_EQ(dump.count("\\New"), 0u);
    EXPECT_EQ(std::get<2>(dump.at("\\Keep").at(0)), std::string("\1\0\0\0", 4));
}

// The tool itself ------------------------------------------------------------------------------

struct Run_t {
    // Stays -1 when the tool could not be started or did not exit normally, which no expected
    // status matches.
    int status = -1;
    std::string err;
};

// Starts the tool, waits for its end and returns its exit status with what it wrote to standard
// error. That output goes to a file in the given folder, which each run overwrites.
Run_t RunTool(const std::vector<std::string>& args, const support::TempDir_t& dir)
{
    std::vector<std::string> all = {VELMOR_REG_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers refer into the strings of the local vector, which must not change from here
    // until the spawn. The list has to end with a null pointer.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string errPath = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Run_t run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.err = support::ReadFile(errPath);
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

TEST(RegTool, ImportsExportsAndRefusesBadInput)
{
    support::TempDir_t dir;
    support::ScopedEnv_t hives("VELMOR_REGISTRY_DIR", dir.Path());
    // Asked for after the environment variable is set, so that the path lies in the temporary
    // folder.
    const std::string machine = Registry_t::HivePath(pal::Hive_t::Machine);

    support::WriteFile(dir / "bad.txt", "[Software\\Velmor]\n\"ok\" = dword:1\n\"bad\" = dword:x\n");
    Run_t run = RunTool({"import", "--hive", "machine", dir / "bad.txt"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("bad.txt:3: dword:"), std::string::npos) << run.err;
    struct stat st;
    // The text also holds a good line, yet not even the hive file may exist after the refusal.
    EXPECT_NE(::stat(machine.c_str(), &st), 0) << "nothing may be written";

    support::WriteFile(dir / "good.txt", "[Software\\Velmor\\Dovenhall]\n\"Version\" = string:\"1.0\"\n");
    EXPECT_EQ(RunTool({"import", "--hive", "machine", dir / "good.txt"}, dir).status, 0);
    run = RunTool({"export", "--hive", "machine", "-o", dir / "out.txt", "Software\\Velmor"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string out = support::ReadFile(dir / "out.txt");
    EXPECT_NE(out.find("[Software\\Velmor\\Dovenhall]\n\"Version\" = string:\"1.0\"\n"), std::string::npos) << out;

    std::string flood = "[Software\\Velmor]\n";
    for (int i = 0; i < 5000; ++i) flood += "\"bad\" = dword:x\n";
    support::WriteFile(dir / "flood.txt", flood);
    run = RunTool({"import", "--hive", "machine", dir / "flood.txt"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("flood.txt: 4900 more bad lines not listed\n"), std::string::npos) << run.err.substr(0, 2000);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 102) << "100 lines, the count, the outcome";

    // Status 1 means the command was understood but failed, as with a missing key or file. Status
    // 2 means the command line itself was wrong: no hive given, or an unknown one.
    EXPECT_EQ(RunTool({"export", "--hive", "machine", "Software\\Missing"}, dir).status, 1);
    EXPECT_EQ(RunTool({"export", "Software"}, dir).status, 2);
    EXPECT_EQ(RunTool({"import", "--hive", "nowhere", dir / "good.txt"}, dir).status, 2);
    EXPECT_EQ(RunTool({"import", "--hive", "user", dir / "absent.txt"}, dir).status, 1);
}

// Runs a tool with a link to victim planted first at planted(pid of the tool): the name a
// temporary built from the process id would take. The tool is started in the planting process.
int RunWithPlantedLink(const std::vector<std::string>& args, const std::string& victim,
                       const std::function<std::string(pid_t)>& planted)
{
    std::vector<std::string> all = args;
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // An exec keeps the process id, so the child knows the id the tool will have and can create
    // the link under that name first. A spawn from the test would give the id only after the tool
    // had started.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Statuses 90 and 91 tell a failed link or a failed start from the tool's own results.
        // _exit leaves without running the test program's exit handlers or flushing its buffers a
        // second time.
        if (::symlink(victim.c_str(), planted(::getpid()).c_str()) != 0) ::_exit(90);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(argv[0], argv.data());
        ::_exit(91);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a folder others can write to, a link planted where a tool puts its temporary file must not
// make the tool write into the link's target.
TEST(ToolOutputs, ALinkPlantedAtATemporaryNameIsNotWrittenThrough)
{
    support::TempDir_t dir;
    support::ScopedEnv_t hives("VELMOR_REGISTRY_DIR", dir.Path());
    support::WriteFile(dir / "good.txt", "[Software\\Velmor]\n\"Version\" = string:\"1.0\"\n");
    ASSERT_EQ(RunTool({"import", "--hive", "machine", dir / "good.txt"}, dir).status, 0);
    const std::string victim = dir / "victim";
    struct Case_t {
        const char* label;
        std::vector<std::string> args;
        std::string output;
    };
    const Case_t cases[] = {
        {"settings export", {VELMOR_REG_TOOL, "export", "--hive", "machine", "-o", dir / "out.txt"}, dir / "out.txt"},
        {"resource compiler",
         {VELMOR_RESCOMP_TOOL, "version-source", "-o", dir / "version.cpp", "--version", "1.2.3.4"},
         dir / "version.cpp"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        // Written anew for each case, so that one tool's result cannot hide the other's.
        support::WriteFile(victim, "someone else's");
        ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
        const std::string output = c.output;
        // The tool must succeed although the name is taken. For process 1234 and out.txt the link
        // is out.txt.tmp1234.
        EXPECT_EQ(RunWithPlantedLink(c.args, victim,
                                     [&](pid_t pid) { return output + ".tmp" + std::to_string(pid); }),
                  0);
        EXPECT_EQ(support::ReadFile(victim), "someone else's");
        struct stat st {};
        // lstat does not follow links, so the output itself must be a regular file and not the
        // planted link moved into place.
        ASSERT_EQ(::lstat(c.output.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_GT(st.st_size, 0);
    }
    // The export is private to its owner when new.
    struct stat st {};
    ASSERT_EQ(::stat((dir / "out.txt").c_str(), &st), 0);
    // The mask removes the file type bits and leaves the permissions: read and write for the
    // owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
