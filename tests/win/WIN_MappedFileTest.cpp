// Memory-mapped files and their views.

#include "glo/GLO_Exception.h"
#include "support/TestSupport.h"
#include "win/WIN_File.h"
#include "win/WIN_MappedFile.h"
#include "win/WIN_MappedFileView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The usual use: read-only file, read-only mapping of size 0, whole view.
TEST(WinMappedFile, WholeFileReadInPlace)
{
    support::TempDir_t dir;
    const std::string bytes = "product file bytes";
    support::WriteFile(dir / "p.tdb", bytes);
    // Declared outside the block so that it is still there when the file and the mapping are gone.
    win::MappedFileView_t view;
    {
        win::File_t file(dir / "p.tdb", win::kGenericRead, win::kOpenExisting, win::kFileAttributeNormal,
                         win::kFileShareRead | win::kFileShareWrite);
        win::MappedFile_t mapping(file, nullptr, win::kPageReadOnly, 0, 0, nullptr);
        // The mapping does not need the file object once it is made: the view is created after
        // this close.
        file.Close();
        view.Map(mapping, win::kFileMapRead, 0, 0, 0);
    }
    ASSERT_TRUE(view.IsMapped());
    ASSERT_EQ(view.GetSize(), bytes.size());
    EXPECT_EQ(std::memcmp(view.GetAddress(), bytes.data(), bytes.size()), 0) << "the view outlives file and mapping";
    view.Unmap();
    EXPECT_EQ(view.GetAddress(), nullptr);
    // Unmapping twice is allowed, and the second call does nothing.
    view.Unmap();
}

TEST(WinMappedFile, ViewsAreBoundedByTheMapping)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "d.bin", "0123456789");
    win::File_t file(dir / "d.bin", win::kGenericRead, win::kOpenExisting);
    win::MappedFile_t mapping(file, nullptr, win::kPageReadOnly, 0, 0, nullptr);

    win::MappedFileView_t view;
    // The offset comes as a high and a low half, and length 0 means up to the end: 10 - 7 leaves 3
    // bytes. The system maps from page boundaries only, so the view must hide that and point at
    // byte 7 itself.
    view.Map(mapping, win::kFileMapRead, 0, 7, 0);
    EXPECT_EQ(std::string(static_cast<const char*>(view.GetAddress()), view.GetSize()), "789");
    EXPECT_THROW(view.Map(mapping, win::kFileMapRead, 0, 0, 0), glo::Assert_t) << "one view at a time";

    win::MappedFileView_t other;
    // Offset 10 is the end of the 10 bytes and leaves nothing to map, and 5 + 6 = 11 runs past it.
    // In the third case the high half is 1, which means an offset of 4 GiB.
    EXPECT_THROW(other.Map(mapping, win::kFileMapRead, 0, 10, 0), win::Error_t);
    EXPECT_THROW(other.Map(mapping, win::kFileMapRead, 0, 5, 6), win::Error_t);
    EXPECT_THROW(other.Map(mapping, win::kFileMapRead, 1, 0, 1), win::Error_t);
    EXPECT_THROW(other.Map(mapping, win::kFileMapWrite, 0, 0, 0), win::Error_t) << "read-only mapping";
}

TEST(WinMappedFile, MappingsThatCannotBeCreated)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "empty.bin", "");
    support::WriteFile(dir / "small.bin", "abc");
    win::File_t empty(dir / "empty.bin", win::kGenericRead, win::kOpenExisting);
    win::File_t small(dir / "small.bin", win::kGenericRead, win::kOpenExisting);
    // With size 0 the mapping takes the file's length, and a length of 0 cannot be mapped.
    EXPECT_THROW(win::MappedFile_t(empty, nullptr, win::kPageReadOnly, 0, 0, nullptr), win::MappedFileError_t);
    // A read-only mapping cannot grow the 3-byte file to 100.
    EXPECT_THROW(win::MappedFile_t(small, nullptr, win::kPageReadOnly, 0, 100, nullptr), win::MappedFileError_t);
    // A writable mapping needs a file opened for writing.
    EXPECT_THROW(win::MappedFile_t(small, nullptr, win::kPageReadWrite, 0, 0, nullptr), win::MappedFileError_t);
    // Mappings shared by name are refused.
    EXPECT_THROW(win::MappedFile_t(small, nullptr, win::kPageReadOnly, 0, 0, "shared"), win::MappedFileError_t);
}

TEST(WinMappedFile, ReadWriteMappingGrowsAndWritesTheFile)
{
    support::TempDir_t dir;
    const std::string path = dir / "rw.bin";
    {
        win::File_t file(path, win::kGenericRead | win::kGenericWrite, win::kCreateNew);
        // The new file is empty, so the mapping has to extend it to 4 bytes first. Size 0 would
        // fail here as it does for an empty file.
        win::MappedFile_t mapping(file, nullptr, win::kPageReadWrite, 0, 4, nullptr);
        win::MappedFileView_t view;
        view.Map(mapping, win::kFileMapWrite, 0, 0, 0);
        std::memcpy(view.GetWritableAddress(), "wxyz", 4);
    }
    // Read only after view, mapping and file have ended, when the bytes written to memory must be
    // in the file.
    EXPECT_EQ(support::ReadFile(path), "wxyz");
}

} // namespace
