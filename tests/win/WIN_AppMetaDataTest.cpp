// Program metadata and version information: version texts per build type, the strings the
// metadata needs, and the version block of this test program.

#include "pal/PAL_Version.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_EnvironmentError.h"
#include "win/WIN_FileMetaData.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

namespace {

// The strings of a version block are keyed by translation, so the block made below and the lookups
// in it must use the same value. The test program's own version block is expected to carry it too.
constexpr std::uint32_t kMetaDataTranslation = 0x04B00000;

// Builds the metadata from a version block in memory, so build types and gaps can be tried without
// a file for each. The name in omit is left out of the strings; the default "" matches no field
// and keeps all five.
win::FileMetaData_t Program(const std::string& buildType, const char* omit = "")
{
    pal::VersionBlock_t block;
    block.version = {1, 2, 3, 4};
    block.translations = {kMetaDataTranslation};
    const std::pair<const char*, std::string> fields[] = {
        {"ProductName", "Tarvik"},  {"BuildType", buildType}, {"PartNumber", "VLM-01107-00"},
        {"BetaEmail", "beta@x.example"}, {"ClassNameGuid", "{90CD4C4E-E580-43CB-A82F-EC5E6331C9EA}"},
    };
    // The comparison goes through std::string so that it is by text; two char pointers would be
    // compared by address.
    for (const auto& [name, value] : fields)
        if (std::string(name) != omit) block.strings.emplace_back(pal::VersionStringKey(kMetaDataTranslation, name), value);
    return win::FileMetaData_t(block, "Tarvik");
}

TEST(AppMetaData, VersionTextsPerBuildType)
{
    const struct {
        const char* buildType;
        const char* version;
        bool dateTime;
        bool builder;
    } cases[] = {
        {"Release", "1.2.3", false, false},
        {"Internal", "1.2.3.4 Internal", true, true},
        {"Alpha", "1.2.3.4 Alpha", true, false},
        {"Beta", "1.2.3.4 Beta", false, false},
    };
    for (const auto& c : cases) {
        const win::AppMetaData_t meta(Program(c.buildType), 0);
        EXPECT_EQ(meta.GetVersionText(), c.version) << c.buildType;
        EXPECT_EQ(meta.GetBuildDateTimeText().IsSet(), c.dateTime) << c.buildType;
        EXPECT_EQ(meta.GetBuilderText().IsSet(), c.builder) << c.buildType;
    }
    // Internal is the one type in the table with both optional texts set, so their composition can
    // be read here without an unset value.
    const win::AppMetaData_t internal(Program("Internal"), 0);
    EXPECT_EQ(internal.GetBuildDateTimeText().Get(), internal.GetBuildDate() + " " + internal.GetBuildTime());
    EXPECT_EQ(internal.GetBuilderText().Get(), "(" + internal.GetBuilder() + ")");
}

TEST(AppMetaData, BuildDateAndTimeHaveTheirFixedForm)
{
    const win::AppMetaData_t meta(Program("Release"), 0);
    // "Dec  6 2026": month abbreviation, day padded with a space, year.
    ASSERT_EQ(meta.GetBuildDate().size(), 11u);
    // In "Dec  6 2026" the month fills positions 0 to 2 and the day 4 and 5, so the separators are
    // at 3 and 6. The length is asserted first because these lines index into the text.
    EXPECT_EQ(meta.GetBuildDate()[3], ' ');
    EXPECT_EQ(meta.GetBuildDate()[6], ' ');
    ASSERT_EQ(meta.GetBuildTime().size(), 8u);
    // Eight characters with colons at 2 and 5, as in "09:05:07".
    EXPECT_EQ(meta.GetBuildTime()[2], ':');
    EXPECT_EQ(meta.GetBuildTime()[5], ':');
    EXPECT_EQ(meta.GetClassNameGuid(), "{90CD4C4E-E580-43CB-A82F-EC5E6331C9EA}");
    // The builder text comes from the build set-up, not the fallback.
    EXPECT_NE(meta.GetBuilder(), "unknown");
    EXPECT_FALSE(meta.GetBuilder().empty());
}

TEST(AppMetaData, EveryStringItNeedsMustBeThere)
{
    // One string is left out per round, while the other four stay, so the error must come from
    // that one and be raised during construction.
    for (const char* omit : {"ProductName", "PartNumber", "BetaEmail", "ClassNameGuid", "BuildType"}) {
        try {
            win::AppMetaData_t meta(Program("Release", omit), 0);
            ADD_FAILURE() << omit;
        } catch (const win::EnvironmentError_t& e) {
            // The quotes are part of the match: without PartNumber the text has to contain
            // "PartNumber" in quotes, which tells a maintainer of the resource what to add.
            EXPECT_NE(e.GetText().find(std::string("\"") + omit + "\""), std::string::npos) << e.GetText();
        }
    }
}

TEST(FileMetaData, TranslationMustBeTheOnlyOne)
{
    pal::VersionBlock_t block;
    block.translations = {kMetaDataTranslation, 0x04E40409};
    // Construction with two translations stands outside the throw check and must succeed; the
    // assertion is due only when the translation is asked for.
    const win::FileMetaData_t two(block, "two");
    EXPECT_THROW(two.GetTranslation(), glo::Assert_t);
    block.translations.clear();
    // With no translation there is no key to look a string up by, so this ends in an assertion and
    // not in the error for a missing value.
    EXPECT_THROW(win::FileMetaData_t(block, "none").GetString("ProductName"), glo::Assert_t);
}

TEST(FileMetaData, OfThisProgramAndOfAFileWithoutVersion)
{
    const win::FileMetaData_t meta(win::GetModuleFileName(win::GetModuleHandle()));
    EXPECT_EQ(meta.GetTranslation(), kMetaDataTranslation);
    EXPECT_EQ(meta.GetString("ProductName"), "Tarvik");
    EXPECT_EQ(meta.GetString("ResourceFilename"), "Tarvik_LANG.res");
    // The translation is fine here and only the name is unknown, which is an ordinary error and
    // not an assertion.
    EXPECT_THROW(meta.GetString("NoSuchValue"), win::Error_t);
    try {
        // A file that exists but has no version block, so the message must speak of the missing
        // information.
        win::FileMetaData_t("/bin/sh");
        ADD_FAILURE();
    } catch (const win::EnvironmentError_t& e) {
        EXPECT_EQ(e.GetText(), "The file /bin/sh has no version information.");
    }
}

TEST(AppMetaData, OfTheRunningProgram)
{
    const win::AppMetaData_t& meta = win::GetAppMetaData();
    // Comparing addresses shows that repeated calls hand out one shared object.
    EXPECT_EQ(&meta, &win::GetAppMetaData());
    EXPECT_EQ(meta.GetProductName(), "Tarvik");
    EXPECT_EQ(meta.GetResourceLanguage(), 0);
    EXPECT_FALSE(meta.GetPartNumber().empty());
    EXPECT_EQ(meta.GetFileVersion(), win::GetResourceModule().GetVersion());
}

TEST(Version, ComparesPartByPartAndPrints)
{
    const win::Version_t v(1, 2, 3, 4);
    EXPECT_EQ(v.ToString(), "1.2.3.4");
    EXPECT_TRUE(v < win::Version_t(1, 2, 3, 5));
    EXPECT_TRUE(v < win::Version_t(1, 2, 4, 0));
    EXPECT_TRUE(v < win::Version_t(2, 0, 0, 0));
    EXPECT_FALSE(win::Version_t(1, 3, 0, 0) < v);
    EXPECT_TRUE(v == win::Version_t(1, 2, 3, 4));
    EXPECT_FALSE(v == win::Version_t(1, 2, 3, 5));
    // 65535 is the largest 16-bit value; it must print unsigned at both ends of the version.
    EXPECT_EQ(win::Version_t(65535, 0, 0, 65535).ToString(), "65535.0.0.65535");
}

} // namespace
