// Wildcard iteration over the files of a folder.

#include "glo/GLO_Exception.h"
#include "support/TestSupport.h"
#include "win/WIN_File.h"
#include "win/WIN_FoundFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

// FindNext closes the search after the last match, and that ends the loop. A pattern without
// matches never opens it and gives an empty list.
std::vector<std::string> Names(const std::string& pattern)
{
    std::vector<std::string> names;
    for (win::FoundFile_t found(pattern); found.IsOpen(); found.FindNext()) names.push_back(found.GetFileName());
    return names;
}

// A partly installed product's map folder: the scan for "*.img" must also find upper-case names.
TEST(WinFoundFile, WildcardIgnoresCase)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "12345.img", "12345");
    support::WriteFile(dir / "00077.IMG", "7");
    support::WriteFile(dir / "readme.img", "");
    support::WriteFile(dir / "notes.txt", "");
    // Comparing whole vectors makes the order part of the rule: names come sorted, while a folder
    // read directly promises no order.
    EXPECT_EQ(Names(dir / "*.img"), (std::vector<std::string>{"00077.IMG", "12345.img", "readme.img"}));
    // A backslash also separates folder and pattern, and an upper-case pattern finds lower-case
    // names.
    EXPECT_EQ(Names(dir.Path() + "\\*.IMG").size(), 3u);
    // A pattern without a wildcard names one file, again ignoring case.
    EXPECT_EQ(Names(dir / "NOTES.TXT"), (std::vector<std::string>{"notes.txt"}));
}

TEST(WinFoundFile, FindDataOfTheCurrentMatch)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "a.img", std::string(1234, 'x'));
    win::FoundFile_t found(dir / "*.img");
    ASSERT_TRUE(found.IsOpen());
    EXPECT_EQ(found.GetData().GetSize(), 1234u);
    EXPECT_EQ(found.GetData().attributes, win::kFileAttributeNormal);
    EXPECT_GT(found.GetData().lastWriteTime, 0);
}

TEST(WinFoundFile, EmptyIterations)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "plain", "");
    EXPECT_TRUE(Names(dir / "no/such/folder/*.img").empty());
    // A file where a folder is expected counts as a missing folder, so it too gives an empty
    // iteration.
    EXPECT_TRUE(Names(dir / "plain/*.img").empty());
    EXPECT_TRUE(Names(dir / "*.none").empty());
}

// Only a missing folder or no match is an empty iteration; another failure is reported.
TEST(WinFoundFile, OtherFailuresThrowWithTheirCode)
{
    // 5000 characters exceed Linux's limits of 255 for a name and 4096 for a path.
    const std::string tooLong = std::string(5000, 'a') + "/*.img";
    try {
        win::FoundFile_t found(tooLong);
        FAIL() << "a folder name over the system's limit was taken for a missing folder";
    } catch (const win::Error_t& e) {
        EXPECT_EQ(e.GetCode(), static_cast<std::uint32_t>(ENAMETOOLONG));
    }
}

TEST(WinFoundFile, LastMatchClosesTheSearch)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "only.img", "");
    win::FoundFile_t found(dir / "*.img");
    ASSERT_TRUE(found.IsOpen());
    // Moving past the only match closes the search by itself.
    found.FindNext();
    EXPECT_FALSE(found.IsOpen());
    // Close may be repeated, but FindNext on a closed search is a caller's mistake.
    found.Close();
    EXPECT_THROW(found.FindNext(), glo::Assert_t);
    found.FindFirst(dir / "*.img");
    EXPECT_TRUE(found.IsOpen()) << "a closed search can start again";
}

} // namespace
