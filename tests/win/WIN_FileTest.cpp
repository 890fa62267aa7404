// Files with the system's open parameters and typed failures.

#include "glo/GLO_Exception.h"
#include "support/TestSupport.h"
#include "win/WIN_File.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// The order of steps carries the positions: 11 bytes are written, the seek goes to 6, and the read
// takes the 5 bytes left, "world".
TEST(WinFile, OpenReadWriteAndTruncate)
{
    support::TempDir_t dir;
    const std::string path = dir / "f.bin";
    {
        win::File_t file(path, win::kGenericRead | win::kGenericWrite, win::kCreateNew);
        EXPECT_EQ(file.Write("hello world", 11), 11u);
        EXPECT_EQ(file.GetSize(), 11u);
        EXPECT_EQ(file.Seek(6, win::kFileBegin), 6u);
        char buffer[16] = {};
        EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u) << "fewer bytes at the end of the file";
        EXPECT_EQ(std::string(buffer, 5), "world");
        // The position is 11 at this point, yet the size becomes 0 and the position 0, so Truncate
        // empties the whole file and rewinds instead of cutting at the current position.
        file.Truncate();
        EXPECT_EQ(file.GetSize(), 0u);
        EXPECT_EQ(file.Seek(0, win::kFileCurrent), 0u);
        file.Write("again", 5);
        file.Close();
        EXPECT_FALSE(file.IsOpen());
        // Closing a closed file must do nothing.
        file.Close();
    }
    // A size of 5 shows that "again" was written at the start and that nothing of the first 11
    // bytes is left.
    win::File_t reader(path, win::kGenericRead, win::kOpenExisting, win::kFileAttributeNormal, win::kFileShareRead);
    EXPECT_EQ(reader.GetSize(), 5u);
}

TEST(WinFile, FailuresCarryTheCodeAndThePath)
{
    support::TempDir_t dir;
    const std::string missing = dir / "missing.bin";
    try {
        win::File_t file(missing, win::kGenericRead, win::kOpenExisting);
        FAIL();
    } catch (const win::FileError_t& e) {
        EXPECT_EQ(e.GetCode(), static_cast<std::uint32_t>(ENOENT));
        EXPECT_EQ(e.GetPath(), missing);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. ENOENT is 2 on Linux.
        EXPECT_EQ(std::string(e.what()).rfind("System error 2\n", 0), 0u) << e.what();
    }
    // 99 is none of the creation modes used here, and it too must end in the typed file error.
    EXPECT_THROW(win::File_t(missing, win::kGenericRead, 99), win::FileError_t);
    // A default-made file is closed, and asking its size gives a file error, not an assertion.
    win::File_t closed;
    EXPECT_THROW(closed.GetSize(), win::FileError_t);
}

TEST(WinFile, WritingAReadOnlyFileIsAnAssertion)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "r.bin", "data");
    win::File_t file(dir / "r.bin", win::kGenericRead, win::kOpenExisting);
    // Writing or flushing without write access is a caller's mistake, so it raises an assertion
    // and not a FileError_t.
    EXPECT_THROW(file.Write("x", 1), glo::Assert_t);
    EXPECT_THROW(file.Flush(), glo::Assert_t);
}

// Sizes that do not fit 32 bits are refused rather than cut to their low half.
TEST(WinFile, FourGigabyteFileSizeIsAnError)
{
    support::TempDir_t dir;
    const std::string path = dir / "big.bin";
    {
        win::File_t file(path, win::kGenericWrite, win::kCreateNew);
        // Growing the file by ftruncate writes no data, so the test needs hardly any disk space
        // where sparse files exist.
        if (::ftruncate(file.GetDescriptor(), 0x100000001LL) != 0) GTEST_SKIP() << "no sparse files here";
    }
    win::File_t file(path, win::kGenericRead, win::kOpenExisting);
    // The low 32 bits of this size are 1, so a cut value would pass for a one-byte file.
    EXPECT_EQ(file.GetSize64(), 0x100000001ull);
    try {
        file.GetSize();
        FAIL();
    } catch (const win::FileTooLarge_t& e) {
        EXPECT_EQ(e.GetCode(), static_cast<std::uint32_t>(EFBIG));
        EXPECT_EQ(e.GetPath(), path);
    }
}

TEST(WinFile, ExclusiveOpenRefusesOthers)
{
    support::TempDir_t dir;
    const std::string path = dir / "x.bin";
    // Share mode 0 lets nobody else in while this object lives. The second open fails even though
    // it offers to share reading and writing itself.
    win::File_t owner(path, win::kGenericRead | win::kGenericWrite, win::kCreateAlways, win::kFileAttributeNormal, 0);
    EXPECT_THROW(win::File_t(path, win::kGenericRead, win::kOpenExisting, win::kFileAttributeNormal,
                             win::kFileShareRead | win::kFileShareWrite),
                 win::FileError_t);
}

TEST(WinFile, FileNotFoundCarriesThePath)
{
    // The text is the bare path: the source file and line passed in do not appear in it.
    const win::FileNotFound_t e(__FILE__, __LINE__, "maps/none.img");
    EXPECT_STREQ(e.what(), "maps/none.img");
    EXPECT_EQ(e.GetPath(), "maps/none.img");
}

} // namespace
