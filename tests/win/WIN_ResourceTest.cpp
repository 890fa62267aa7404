// The language resource file as the program sees it: the version check, string loading with
// its errors, custom resources, and the file beside this test program (which stands in for
// Tarvik and carries its version block).

#include "glo/GLO_Exception.h"
#include "pal/PAL_Folders.h"
#include "pal/PAL_ResourceFile.h"
#include "win/WIN_EnvironmentError.h"
#include "win/WIN_Environment.h"
#include "win/WIN_FileMetaData.h"
#include "win/WIN_LoadCustomResource.h"
#include "win/WIN_Resource.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The code page sits in the high 16 bits and the language in the low 16: 0x04B0 is 1200, and the
// low half is 0.
constexpr std::uint32_t kTranslation = 0x04B00000;  // language 0, code page 1200

// Makes a version block with exactly one translation entry. A test that needs a file without one
// clears the list afterwards.
pal::VersionBlock_t Block(pal::FileVersion_t version)
{
    pal::VersionBlock_t block;
    block.version = version;
    block.translations = {kTranslation};
    return block;
}

// A resource file in a scratch folder, written from code.
class ResourceFile_t : public ::testing::Test {
protected:
    // Builds the file from whatever the test has put into writer so far, so entries have to be
    // added before Write or Open is called. The path comes back because the error texts quote it.
    std::string Write(const std::string& name, pal::FileVersion_t version = {1, 2, 3, 4})
    {
        writer.SetVersion(Block(version));
        const std::string path = dir / name;
        support::WriteFile(path, writer.Build());
        return path;
    }
    std::unique_ptr<win::ResourceModule_t> Open(pal::FileVersion_t version = {1, 2, 3, 4})
    {
        return win::ResourceModule_t::Open(Write("x_LANG.res", version), win::Version_t(1, 2, 3, 4));
    }
    // The text of the error that opening the file at path gives.
    std::string OpenError(const std::string& path)
    {
        // Only EnvironmentError_t is turned into text. An exception of another type leaves this
        // method and fails the test, so a wrong error type cannot pass for a refusal.
        try {
            win::ResourceModule_t::Open(path, win::Version_t(1, 2, 3, 4));
        } catch (const win::EnvironmentError_t& e) {
            return e.GetText();
        }
        // Reached only when Open did not throw. The word differs from the error texts, so
        // comparing with one of them also proves that the file was refused.
        return "accepted";
    }

    support::TempDir_t dir;
    pal::ResourceWriter_t writer;
};

TEST_F(ResourceFile_t, VersionMustMatchInAllFourParts)
{
    EXPECT_NO_THROW(Open({1, 2, 3, 4}));
    // Only the last part differs, by one, so a comparison that stopped after three parts would
    // accept this file. The major case below covers the other end.
    const std::string path = Write("other_LANG.res", {1, 2, 3, 5});
    EXPECT_EQ(OpenError(path), "The language resource file " + path +
                                   " has version 1.2.3.5, but the program has version 1.2.3.4.");
    EXPECT_NE(OpenError(Write("major_LANG.res", {2, 2, 3, 4})), "accepted");
}

TEST_F(ResourceFile_t, MissingOrDamagedFilesNameTheFile)
{
    EXPECT_EQ(OpenError(dir / "none.res"), "The language resource file " + dir / "none.res" + " is missing.");

    const std::string good = support::ReadFile(Write("good.res"));
    // Losing the last three bytes leaves the start of the file intact, which is why the answer is
    // "damaged" here and "not a resource file" for the plain text below.
    support::WriteFile(dir / "cut.res", good.substr(0, good.size() - 3));
    // rfind with position 0 can match only at the very start, so this is a prefix test: the result
    // is 0 if the text begins this way and npos otherwise. Whatever follows "is damaged" is left
    // open.
    EXPECT_EQ(OpenError(dir / "cut.res").rfind("The language resource file " + dir / "cut.res" + " is damaged", 0), 0u);

    support::WriteFile(dir / "text.res", "hello, world, this is not a resource file");
    EXPECT_EQ(OpenError(dir / "text.res"), "The language resource file " + dir / "text.res" + " is not a resource file.");

    // The version matches the program's, so the empty translation list is the one thing that can
    // make Open refuse this file.
    pal::VersionBlock_t noTranslation = Block({1, 2, 3, 4});
    noTranslation.translations.clear();
    writer.SetVersion(noTranslation);
    support::WriteFile(dir / "nt.res", writer.Build());
    EXPECT_NE(OpenError(dir / "nt.res").find("no valid translation entry"), std::string::npos);
}

TEST_F(ResourceFile_t, StringsAroundTheOldBufferLimitComeBackWhole)
{
    // 253 characters fitted the first buffer of the original loader, 254 did not.
    const std::string s253(253, 'a'), s254(254, 'b'), s600(600, 'c');
    // The lengths lie on both sides of the limit and far beyond it, and each string has its own
    // letter, so a mixed-up entry shows as well as a cut one.
    writer.Add(pal::ResourceKind_t::kString, 1, s253);
    writer.Add(pal::ResourceKind_t::kString, 2, s254);
    writer.Add(pal::ResourceKind_t::kString, 3, s600);
    const auto module = Open();
    EXPECT_EQ(win::LoadResourceString(*module, 1, __FILE__, __LINE__).GetText(), s253);
    EXPECT_EQ(win::LoadResourceString(*module, 2, __FILE__, __LINE__).GetText(), s254);
    EXPECT_EQ(win::LoadResourceString(*module, 3, __FILE__, __LINE__).GetText(), s600);
}

TEST_F(ResourceFile_t, EmptyAndMissingEntriesThrowWithTheCallersPlace)
{
    writer.Add(pal::ResourceKind_t::kString, 5, "");
    writer.Add(pal::ResourceKind_t::kDialog, 6, "a dialog, not a string");
    const auto module = Open();
    // Id 5 is a string with no text, 6 exists but as a dialog, and 0 and 0xFFFFFFFF were never
    // added. All four have to fail in the same way.
    for (std::uint32_t id : {5u, 6u, 0u, 0xFFFFFFFFu}) {
        try {
            win::LoadResourceString(*module, id, "caller.cpp", 77);
            // Reached only if nothing was thrown. It records the failure with the id and lets the
            // loop go on to the other ids.
            ADD_FAILURE() << id;
        } catch (const win::Error_t& e) {
            // The error has to carry the file and line handed in by the caller, not the place
            // inside the loader where it was thrown.
            EXPECT_STREQ(e.GetSourceFile(), "caller.cpp");
            EXPECT_EQ(e.GetLine(), 77u);
            EXPECT_NE(std::string(e.what()).find("String " + std::to_string(id)), std::string::npos);
        }
    }
}

TEST_F(ResourceFile_t, FormatFillsPlaceholders)
{
    // The placeholders stand in reverse order to show that they are filled by number and not by
    // position: with "a" as %0 and "b" as %1 the result is "b of a".
    writer.Add(pal::ResourceKind_t::kString, 1, "%1 of %0");
    writer.Add(pal::ResourceKind_t::kString, 2, "%0 KB");
    const auto module = Open();
    const win::ResourceString_t of = win::LoadResourceString(*module, 1, __FILE__, __LINE__);
    EXPECT_EQ(of.GetId(), 1u);
    EXPECT_EQ(of.Format({"a", "b"}, __FILE__, __LINE__), "b of a");
    EXPECT_EQ(win::LoadResourceString(*module, 2, __FILE__, __LINE__).Format("512", __FILE__, __LINE__), "512 KB");
    // An argument no placeholder uses is the caller's fault.
    EXPECT_THROW(of.Format({"a"}, "caller.cpp", 9), glo::Assert_t);
}

TEST_F(ResourceFile_t, CustomResourcesByIdAndTypeName)
{
    writer.AddCustom("XSD", 1, "<xs:schema/>");
    writer.AddCustom("XSD", 2, "");
    writer.Add(pal::ResourceKind_t::kString, 3, "a string, not a schema");
    const auto module = Open();
    const win::CustomResource_t schema = win::LoadCustomResource(*module, 1, "XSD");
    // "<xs:schema/>" has 12 characters, so the size covers the text alone, without a terminating
    // zero.
    EXPECT_EQ(schema.GetSize(), 12u);
    EXPECT_EQ(schema.GetBytes(), "<xs:schema/>");
    // The type name is matched without regard to case: "xsd" finds the entry that was added as
    // "XSD".
    EXPECT_EQ(win::LoadCustomResource(*module, 1, "xsd").GetData(), schema.GetData());
    EXPECT_THROW(win::LoadCustomResource(*module, 2, "XSD"), win::Error_t);  // empty
    // Id 3 exists, but as a string, and on the next line id 1 exists, but under another type name.
    // A lookup by id alone would accept both.
    EXPECT_THROW(win::LoadCustomResource(*module, 3, "XSD"), win::Error_t);
    EXPECT_THROW(win::LoadCustomResource(*module, 1, "DTD"), win::Error_t);
}

// Expected texts: the rule of kilobytes rounded to the nearest, megabytes with two decimals
// below 10000 KB and one from there on, worked by hand.
TEST_F(ResourceFile_t, FormatByteCount)
{
    // FormatByteCount takes its unit texts from these two entries of the module it is given, so
    // both must be there before the file is opened.
    writer.Add(pal::ResourceKind_t::kString, 10101, "%0 KB");
    writer.Add(pal::ResourceKind_t::kString, 10102, "%0 MB");
    const auto module = Open();
    // The pairs sit on the rounding edges. 511 / 1024 is just under 0.5 and gives 0, while 512 /
    // 1024 is 0.5 and gives 1. 1023488 / 1024 is 999.5, which rounds to 1000 KB and so moves to
    // megabytes: 1023488 / 1048576 is 0.976, shown as 0.98. 10239488 / 1024 is 9999.5, which
    // rounds to 10000 and drops one decimal. For the largest value, adding 512 before an integer
    // division would wrap round to 511.
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 KB"},
        {511, "0 KB"},
        {512, "1 KB"},
        {1023487, "999 KB"},
        {1023488, "0.98 MB"},
        {1048576, "1.00 MB"},
        {10239487, "9.77 MB"},
        {10239488, "9.8 MB"},
        {std::numeric_limits<std::uint64_t>::max(), "17592186044416.0 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(win::FormatByteCount(c.bytes, *module), c.text) << c.bytes;
}

TEST(ResourceModule, TheProgramsOwnFileLoadsAtStartUp)
{
    // An empty text means the check passed. ASSERT ends the test here otherwise, since everything
    // below uses the loaded module.
    ASSERT_EQ(win::CheckResourceModule(), "");
    const std::string path = win::GetResourceModulePath();
    EXPECT_EQ(path, pal::FolderOf(win::GetModuleFileName(win::GetModuleHandle())) + "Tarvik_LANG.res");
    EXPECT_EQ(win::GetResourceModule().GetPath(), path);
    // Checking the file again keeps the module loaded at start-up instead of loading another.
    const auto* loaded = &win::GetResourceModule();
    ASSERT_EQ(win::CheckResourceModule(), "");
    EXPECT_EQ(&win::GetResourceModule(), loaded);
    EXPECT_EQ(win::GetResourceModuleLanguage(), 0);
    EXPECT_EQ(win::GetResourceModuleCodePage(), 1200);
    // The language file must carry the same version as the program's own version block, or the
    // start-up check would refuse it.
    EXPECT_EQ(win::GetResourceModule().GetVersion(), win::FileMetaData_t(win::GetModuleFileName(win::GetModuleHandle())).GetVersion());

    // The texts of the real file, and the string loader every glo exception uses.
    EXPECT_EQ(win::LoadResourceString(4017, __FILE__, __LINE__).GetText(), "days");
    EXPECT_EQ(glo::LoadString(10101), "%0 KB");
    EXPECT_EQ(glo::InvalidInput_t(8008, __FILE__, __LINE__).GetText(), "Please enter a number.");
    // An unknown id gives "#" and the number here instead of an exception, unlike
    // win::LoadResourceString, so an error whose text is missing still has something to show.
    EXPECT_EQ(glo::LoadString(99999), "#99999");
    EXPECT_EQ(win::FormatByteCount(1048576), "1.00 MB");
}

// Runs a copy of this test program from folder with only the start-up check, and returns what
// the check said.
std::string StartUpCheckIn(const support::TempDir_t& folder)
{
    // The copy has to lie in folder because the program looks for Tarvik_LANG.res beside its own
    // executable. Each test can then put there whatever file it wants checked.
    const std::string copy = folder / "win_tests";
    // The first call for a folder writes the copy and makes it executable. Later calls find it and
    // only run it again.
    if (::access(copy.c_str(), X_OK) != 0) {
        support::WriteFile(copy, support::ReadFile(win::GetModuleFileName(win::GetModuleHandle())));
        ::chmod(copy.c_str(), 0700);
    }
    // The variable sends the child into the branch that prints the check's answer, and the filter
    // keeps it from running other tests. The quotes hold a path with spaces together, and 2>&1
    // brings error output into the pipe too.
    const std::string command = "VELMOR_STARTUP_CHECK_CHILD=1 '" + copy + "' --gtest_filter=StartUpCheck.* 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "cannot run " + copy;
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ::pclose(pipe);
    // The answer is cut out from between the marks, as the child also prints the test framework's
    // own lines. With "<<" at 10 and ">>" at 12 the length is 12 - 10 - 2 = 0, the empty answer of
    // a passed check. Without both marks the whole output is returned, so the failed comparison
    // shows what the child said.
    const std::size_t from = output.find("<<"), to = output.find(">>");
    return from != std::string::npos && to != std::string::npos ? output.substr(from + 2, to - from - 2) : output;
}

TEST(StartUpCheck, NamesAMissingOrOtherVersionFile)
{
    // This has to come first: the child runs this same test, and without the early return it would
    // start children of its own.
    if (std::getenv("VELMOR_STARTUP_CHECK_CHILD")) {
        std::printf("<<%s>>\n", win::CheckResourceModule().c_str());
        return;
    }
    support::TempDir_t folder;
    const std::string file = folder / "Tarvik_LANG.res";
    EXPECT_EQ(StartUpCheckIn(folder), "The language resource file " + file + " is missing.");

    const win::Version_t program = win::FileMetaData_t(win::GetModuleFileName(win::GetModuleHandle())).GetVersion();
    pal::ResourceWriter_t writer;
    pal::VersionBlock_t block;
    // Only the revision differs from the program's. The sum is an int, so it is cast back to 16
    // bits for the braces, and 65535 would wrap to 0, which still differs.
    block.version = {program.GetMajor(), program.GetMinor(), program.GetBuild(),
                     static_cast<std::uint16_t>(program.GetRevision() + 1)};
    block.translations = {kTranslation};
    writer.SetVersion(block);
    support::WriteFile(file, writer.Build());
    const win::Version_t other(block.version.major, block.version.minor, block.version.build, block.version.revision);
    EXPECT_EQ(StartUpCheckIn(folder), "The language resource file " + file + " has version " + other.ToString() +
                                          ", but the program has version " + program.ToString() + ".");

    // The last two steps use the real language file, first cut short and then whole. The empty
    // answer for the whole one shows that the refusals before came from the file and not from
    // running a copy.
    const std::string good = support::ReadFile(win::GetResourceModulePath());
    support::WriteFile(file, good.substr(0, good.size() - 3));
    EXPECT_EQ(StartUpCheckIn(folder).rfind("The language resource file " + file + " is damaged", 0), 0u);

    support::WriteFile(file, good);
    EXPECT_EQ(StartUpCheckIn(folder), "");
}

TEST(ResourceModule, ModuleFileNameOfAnUnknownHandleFails)
{
    EXPECT_THROW(win::GetModuleFileName(nullptr), win::Error_t);
}

} // namespace
