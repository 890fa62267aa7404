// The tool utilities: the private staging folder and self-removing files, the program's folder
// refusing links and other users' folders, and the strict multibyte helpers (worked examples,
// and against the code-page layer's own idea of a valid text).
#include "glo/GLO_StrictMBString.h"
#include "win/WIN_Exception.h"
#include "win/WIN_SmartTempFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <locale>
#include <random>

#include "glo/GLO_MBString.h"

namespace fs = std::filesystem;

TEST(VdxTempFiles, PrivateFolderAndSelfRemovingFiles)
{
    const std::string& folder = win::GetTempFolder();
    EXPECT_EQ(&folder, &win::GetTempFolder());  // made once
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type bits, and the rest must be exactly 0700: the owner has full
    // access, group and others none.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The names are copied out because they are needed after the two objects, and their files, are
    // gone.
    std::string a, b;
    {
        win::SmartTempFile_t first(folder, "img"), second(folder, "img");
        a = first.GetName();
        b = second.GetName();
        EXPECT_NE(a, b);
        EXPECT_TRUE(fs::exists(a));
        // The folder's name ends in a slash, so parent_path() of it just drops the slash: "/x/y/"
        // gives "/x/y", the same as the parent of "/x/y/img1".
        EXPECT_EQ(fs::path(a).parent_path(), fs::path(folder).parent_path());
        // rfind with position 0 can match at the start alone, which makes it a test for the
        // prefix.
        EXPECT_EQ(fs::path(a).filename().string().rfind("img", 0), 0u);
    }
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    // A missing folder is not created on the way; the constructor throws.
    EXPECT_THROW(win::SmartTempFile_t(folder + "missing/", "tmp"), win::Error_t);
}

TEST(VdxTempFiles, ProgramFolderIsTheUsersOwn)
{
    const fs::path base = win::GetTempFolder() + "base";
    fs::create_directories(base);
    const std::string made = win::MakeProgramFolder(base.string(), "Moravel");
    EXPECT_EQ(made, (base / ("Moravel-" + std::to_string(::getuid()))).string() + "/");
    EXPECT_EQ(win::MakeProgramFolder(base.string(), "Moravel"), made);  // there already
    // A link planted under the name, and a folder open to others, are refused.
    fs::create_directories(base / "elsewhere");
    fs::create_directory_symlink(base / "elsewhere", base / ("Tarvik-" + std::to_string(::getuid())));
    EXPECT_THROW(win::MakeProgramFolder(base.string(), "Tarvik"), win::Error_t);
    const fs::path open = base / ("Open-" + std::to_string(::getuid()));
    fs::create_directory(open);
    // The mode is set apart from the creation, where the umask would take bits away and might
    // leave the folder closed to others.
    fs::permissions(open, fs::perms::all);
    EXPECT_THROW(win::MakeProgramFolder(base.string(), "Open"), win::Error_t);
}

TEST(VdxStrictMb, WorkedExamples)
{
    EXPECT_EQ(glo::StrictMbCharCount(""), 0u);
    // Seven bytes, six characters: C3 A4 is one.
    EXPECT_EQ(glo::StrictMbCharCount("V\xC3\xA4stra"), 6u);
    EXPECT_EQ(glo::StrictMbSubstring("abcdef", 2, 3), "cde");
    EXPECT_EQ(glo::StrictMbSubstring("abcdef", 4, 10), "ef");
    EXPECT_EQ(glo::StrictMbSubstring("abcdef", 7, 2), "");
    // Start and count are in characters: one character from position 1 is bytes 2 and 3.
    EXPECT_EQ(glo::StrictMbSubstring("\xC3\xA4\xC3\xB6\xC3\xBC", 1, 1), "\xC3\xB6");
    // Nothing past the characters taken is decoded.
    EXPECT_EQ(glo::StrictMbSubstring("ab\xFF", 0, 2), "ab");
    const std::locale c = std::locale::classic();
    // Blanks do not use up the count: three characters from 0 are "abc", not "a b". What is a
    // blank is asked of the locale, so a tab goes as well.
    EXPECT_EQ(glo::StrictMbSubstringNoBlanks("a b c", 0, 3, c), "abc");
    EXPECT_EQ(glo::StrictMbSubstringNoBlanks("a b c", 1, 2, c), "bc");
    EXPECT_EQ(glo::StrictMbSubstringNoBlanks("a\tb", 0, 5, c), "ab");

    // The third byte cannot be decoded.
    const std::string bad = "ab\xFF" "cd";
    // The literal above is split after FF because c and d are hex digits and would be read as part
    // of the escape.
    EXPECT_EQ(glo::MbValidPrefix(bad), "ab");
    try {
        glo::StrictMbCharCount(bad);
        ADD_FAILURE() << "no exception";
    } catch (const glo::InvalidMBCharacter_t& e) {
        // The first dump starts at the byte that failed, the second shows the whole text, and each
        // has offsets from 0000.
        EXPECT_STREQ(e.what(), "Invalid MultiByte String\nFailed substring:\n0000: ff 63 64 \nEntire String:\n0000: 61 62 ff 63 64 \n");
    }
}

TEST(VdxStrictMb, HexDumps)
{
    // A row holds 16 bytes and the offset is in hex, so the 17th byte opens row 0010. Sixteen
    // bytes exactly do not open an empty second row.
    const struct {
        std::string bytes;
        const char* dump;
    } cases[] = {
        {"", ""},
        {"\x01", "0000: 01 \n"},
        {std::string(16, 'A'), "0000: 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 \n"},
        {std::string(16, 'A') + "\xFE", "0000: 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 \n0010: fe \n"},
    };
    for (const auto& c : cases) EXPECT_EQ(glo::HexDump(c.bytes.data(), c.bytes.size()), c.dump);
}

TEST(VdxStrictMb, AgreesWithTheCodePageLayer)
{
    // Random byte strings: the strict count throws exactly when the text is not valid.
    std::mt19937 rng(102);
    for (int i = 0; i < 2000; ++i) {
        std::string s(static_cast<std::size_t>(rng() % 8), '\0');
        // Bytes run from 1 to 255, so no string holds a null byte. The fixed seed gives the same
        // 2000 strings in every run.
        for (char& ch : s) ch = static_cast<char>(rng() % 255 + 1);
        bool threw = false;
        try {
            // For an invalid text the strict count throws before the comparison is made, so the
            // two counts are compared for valid texts alone.
            EXPECT_EQ(glo::StrictMbCharCount(s), glo::MbCharCount(s));
        } catch (const glo::InvalidMBCharacter_t&) {
            threw = true;
        }
        EXPECT_EQ(threw, !glo::IsValidMbString(s)) << glo::HexDump(s.data(), s.size());
        // This holds for the invalid strings too: the prefix must end between characters, never
        // inside a sequence.
        EXPECT_TRUE(glo::IsValidMbString(glo::MbValidPrefix(s)));
    }
}
