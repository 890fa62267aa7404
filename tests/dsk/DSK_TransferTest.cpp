// Whole files through images and host files: the round trip of many files on a host file,
// copies between images, import and export, and writes that fail.
#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileBuffer.h"
#include "mpl/MPL_FileMedia.h"
#include "dsk/DSK_PartitionParams.h"
#include "dsk/DSK_PrivPartition.h"
#include "DSK_TestImages.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_ImageMedia.h"
#include "support/TestSupport.h"
#include "thr/THR_Event.h"
#include "pal/PAL_File.h"
#include "win/WIN_Exception.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using dsktest::Bytes;
using support::MemoryMedia_t;

// Rewinds first, so the caller's position does not matter, and leaves the file at its end. For an
// empty file the buffer pointer is the string's terminator and zero bytes are asked for.
std::string ReadAll(dsk::File_t& file)
{
    std::string bytes(file.GetSize(), '\0');
    file.SeekAbsolute(0);
    file.Read(reinterpret_cast<std::uint8_t*>(&bytes[0]), file.GetSize());
    return bytes;
}

// Opens a handle of its own, so the result comes from what the directory records and not from the
// position or state of a handle the test wrote with.
std::string ReadFile(dsk::Directory_t& directory, const std::string& name)
{
    dsk::File_t file(name, directory, dsk::File_t::kRead);
    return ReadAll(file);
}

TEST(DskTransfer, ManyFilesComeBackByteForByteFromAHostFile)
{
    support::TempDir_t dir;
    const std::string path = dir / "maps.img";
    std::vector<std::uint32_t> sizes;
    std::vector<support::ImageFile_t> files;
    for (unsigned i = 0; i < 40; ++i) {
        // The sizes run from 0 to at most 70000: file 0 is empty, file 1 has 7920 bytes, file 9
        // has 71271 % 70000 + 1 = 1272. The pattern seed i differs per file, so swapped contents
        // would show.
        const std::size_t size = (i * 7919u) % 70000u + (i % 5 == 0 ? 0 : 1);
        files.push_back({"F" + std::to_string(i) + ".DAT", support::PatternBytes(size, i)});
        sizes.push_back(static_cast<std::uint32_t>(size));
    }
    // The same size list drives the choice of block count and exponent here and the format below;
    // the two must agree for the partition to come out exactly full.
    const dsk::PartitionParams_t params = dsk::PartitionParams_t::ChooseBest(sizes);
    {
        mpl::FileMediaPtr_t media(new mpl::FileMedia_t(path, false));
        dsk::Disk_t disk(*media, 32, support::GeometryFor(params));
        dsk::Partition_t& partition = disk.CreatePartition("ROUND TRIP", {params.totalBlocks, params.exponent});
        partition.FormatForFiles(sizes);
        for (const support::ImageFile_t& f : files) {
            dsk::File_t file(f.name, partition.GetRootDirectory(), dsk::File_t::kWrite);
            // In uneven pieces, to cross block edges every way.
            for (std::size_t at = 0; at < f.bytes.size();) {
                // The pieces start at 1, 32, 1024 and 2768 bytes. The added 1 keeps a piece from
                // being empty, which would loop forever, and the minimum cuts the last one to what
                // is left.
                const std::size_t n = std::min<std::size_t>(f.bytes.size() - at, 1 + (at * 31) % 5000);
                file.Write(Bytes(f.bytes) + at, static_cast<std::uint32_t>(n));
                at += n;
            }
            file.Close();
        }
        // The chosen partition has no block to spare: one block too many fails here, one too few
        // already fails in the writes.
        EXPECT_EQ(partition.GetFreeBytes(), 0u);
        disk.Close();
    }
    // The writing disk and medium went out of scope above, so this reads the host file through new
    // objects with nothing left over in memory.
    mpl::FileMediaPtr_t media(new mpl::FileMedia_t(path, true));
    dsk::Disk_t disk(*media, 8);
    dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
    for (const support::ImageFile_t& f : files) EXPECT_EQ(ReadFile(root, f.name), f.bytes) << f.name;
}

TEST(DskTransfer, CloseRecordsFilesStillOpen)
{
    support::ImageOptions_t options;
    options.spareRecords = 2;
    options.spareBlocks = 20;
    MemoryMedia_t media(support::BuildImage({}, options));
    dsk::Disk_t disk(media, 8);
    dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
    root.CreateFile("SUB", true);
    dsk::File_t top("TOP.DAT", root, dsk::File_t::kWrite);
    // Both handles are declared after the disk and so are destroyed before it. One lies in the
    // root and one in a subdirectory, so closing the disk has to reach open files at both levels.
    dsk::File_t inner("IN.DAT", *root.GetSubDirectory("SUB"), dsk::File_t::kWrite);
    top.Write(Bytes(std::string(3000, 't')), 3000);
    inner.Write(Bytes(std::string(700, 'i')), 700);
    disk.Close();

    // Takes the image as it stands after the first close, while top and inner are still open on
    // the original medium.
    MemoryMedia_t copy(media.Bytes(), true);
    dsk::Disk_t again(copy, 8);
    dsk::Directory_t& reread = again.GetPartition(0).GetRootDirectory();
    EXPECT_EQ(ReadFile(reread, "TOP.DAT"), std::string(3000, 't'));
    EXPECT_EQ(ReadFile(*reread.GetSubDirectory("SUB"), "IN.DAT"), std::string(700, 'i'));

    // The handles still write; their last close records the rest.
    top.Write(Bytes("+"), 1);
    top.Close();
    inner.Close();
    disk.Close();
    MemoryMedia_t last(media.Bytes(), true);
    dsk::Disk_t third(last, 8);
    // The handle kept its position at 3000 across the disk's close, so the single byte lands
    // behind the old content and makes 3001.
    EXPECT_EQ(third.GetPartition(0).GetRootDirectory().Find("TOP.DAT")->GetSize(), 3001u);
}

TEST(DskTransfer, WritesThatFailAreErrorsTheCallerSees)
{
    support::ImageOptions_t options;
    options.spareRecords = 1;
    // Four free blocks of 512 bytes hold 2048 bytes; the write of 2560 below needs a fifth.
    options.spareBlocks = 4;
    const std::string image = support::BuildImage({{"A.TRE", "abc"}}, options);
    // No free block left.
    {
        MemoryMedia_t media(image);
        dsk::Disk_t disk(media, 8);
        dsk::File_t file("B.TRE", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kWrite);
        const std::string big(5 * 512, 'b');
        EXPECT_THROW(file.Write(Bytes(big), 5 * 512), dsk::DiskFull_t);
        EXPECT_EQ(file.GetSize(), 0u);
        EXPECT_EQ(disk.GetPartition(0).GetFreeBytes(), 4u * 512) << "a failed write gives its blocks back";
        // The same handle must still be usable after the failure, and all four blocks must really
        // be free: this write takes exactly the room that is left.
        file.Write(Bytes(big), 4 * 512);
    }
    // A host file opened read-only: the image reads, every write is refused.
    support::TempDir_t dir;
    const std::string path = dir / "ro.img";
    support::WriteFile(path, image);
    {
        mpl::FileMedia_t media(path, true);
        dsk::Disk_t disk(media, 8);
        dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
        EXPECT_EQ(ReadFile(root, "A.TRE"), "abc");
        // Opening for writing succeeds on a read-only medium; the refusal comes with the first
        // write.
        dsk::File_t file("A.TRE", root, dsk::File_t::kWrite);
        EXPECT_THROW(file.Write(Bytes("x"), 1), dsk::BadFile_t);
    }
    EXPECT_EQ(support::ReadFile(path), image);
    EXPECT_THROW(mpl::FileMedia_t(dir / "missing.img", true), dsk::FileNotFound_t);
    // The medium fails while the disk is closed.
    {
        MemoryMedia_t media(image);
        dsk::Disk_t disk(media, 8);
        {
            dsk::File_t file("A.TRE", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kWrite);
            file.Write(Bytes("xyz"), 3);
        }
        // Set after the file was written and closed without an error, so the failure has to come
        // out of the disk's own close. The disk is then destroyed with writes still failing, and
        // an exception leaving its destructor would end the test program.
        media.SetFailWrites(true);
        EXPECT_THROW(disk.Close(), support::MediaFailure_t);
    }
}

TEST(DskTransfer, HostFileMediumReportsAFullDisk)
{
    // /dev/full accepts opening and refuses every write with ENOSPC.
    if (!pal::PathExists("/dev/full")) GTEST_SKIP();
    // The test does not fix which step reports the error: opening, creating the partition or
    // closing may throw. What counts is that the host's ENOSPC arrives unchanged as the error
    // code.
    try {
        mpl::FileMedia_t media("/dev/full", false);
        dsk::Disk_t disk(media, 8, dsk::GeometryFromSize(1u << 20));
        disk.CreatePartition("FULL", {100, 0}).FormatDefault();
        disk.Close();
        ADD_FAILURE() << "the writes to a full disk passed";
    } catch (const win::Error_t& e) {
        EXPECT_EQ(e.GetCode(), static_cast<std::uint32_t>(ENOSPC));
    }
}

TEST(DskTransfer, HostFileMediumStopsWhenAskedTo)
{
    support::TempDir_t dir;
    const std::string path = dir / "big.img";
    const std::string content = support::PatternBytes(200000, 5);
    support::ImageOptions_t options;
    // Exponent 7 gives blocks of 512 << 7 = 65536 bytes, so the 200000 bytes of the file spread
    // over four blocks.
    options.blockExponent = 7;
    support::WriteImage(path, {{"BIG.DAT", content}}, options);
    // The medium is handed a pointer to this event, so the event is declared first and outlives
    // it.
    thr::Event_t stop;
    mpl::FileMedia_t media(path, true, &stop);
    dsk::Disk_t disk(media, 8);
    EXPECT_EQ(disk.GetPrivPartition(0).GetBlockSize(), 65536u);
    dsk::File_t file("BIG.DAT", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kRead);
    EXPECT_EQ(ReadAll(file), content);
    // The full read above passed with the event unset. Once it is set, even one byte that was read
    // before must end in Terminate_t.
    stop.Set();
    file.SeekAbsolute(0);
    std::uint8_t byte;
    EXPECT_THROW(file.Read(&byte, 1), glo::Terminate_t);
}

// Gives each test a fresh image with a 5000-byte file and an empty one, opened on a disk in
// memory, and a temporary folder for host files.
class DskCopy : public ::testing::Test {
protected:
    DskCopy()
        : media_(support::BuildImage({{"SRC.TRE", support::PatternBytes(5000, 1)}, {"EMPTY.TRE", ""}}, Options())),
          disk_(media_, 8),
          root_(disk_.GetPartition(0).GetRootDirectory())
    {
    }
    // Static, because the constructor calls it while the first member is still being built.
    static support::ImageOptions_t Options()
    {
        support::ImageOptions_t options;
        options.spareRecords = 3;
        // 40 blocks of 512 bytes leave room for the 9000-byte destination (18 blocks) and a
        // 5000-byte copy (10 blocks) side by side.
        options.spareBlocks = 40;
        return options;
    }
    // The order of these members matters: the disk works on media_ and root_ refers into the disk,
    // so they are built in this order and destroyed in reverse.
    MemoryMedia_t media_;
    dsk::Disk_t disk_;
    dsk::Directory_t& root_;
    support::TempDir_t dir_;
};

TEST_F(DskCopy, CopiesBetweenImageFilesLeaveExactlyTheSource)
{
    // Built from the directory entry and not opened, so CopyFrom has to open it for the copy.
    dsk::File_t source(*root_.Find("SRC.TRE"));
    {
        dsk::File_t destination("DST.TRE", root_, dsk::File_t::kWrite);
        // Longer than the source and of another content, so a copy that did not shorten the file
        // would leave old bytes behind the first 5000.
        destination.Write(Bytes(std::string(9000, 'o')), 9000);
        destination.CopyFrom(source);
        EXPECT_FALSE(source.IsOpen()) << "a closed source is closed again";
        EXPECT_EQ(source.GetState(), nullptr);
        EXPECT_EQ(destination.GetSize(), 5000u);
        EXPECT_TRUE(destination.IsAtEnd());
    }
    EXPECT_EQ(ReadFile(root_, "DST.TRE"), support::PatternBytes(5000, 1));

    dsk::File_t open("SRC.TRE", root_, dsk::File_t::kRead);
    dsk::File_t empty(*root_.Find("EMPTY.TRE"));
    {
        dsk::File_t destination("DST.TRE", root_, dsk::File_t::kWrite);
        destination.CopyFrom(open);
        EXPECT_TRUE(open.IsOpen());
        EXPECT_TRUE(open.IsAtEnd());
        // The destination now holds 5000 bytes and stands behind them; copying an empty file must
        // still bring it down to size 0.
        destination.CopyFrom(empty);
        EXPECT_EQ(destination.GetSize(), 0u);
    }
    dsk::File_t reader("DST.TRE", root_, dsk::File_t::kRead);
    EXPECT_THROW(reader.CopyFrom(open), dsk::BadFile_t);
}

TEST_F(DskCopy, ImportAndExportHostFiles)
{
    const std::string host = dir_ / "host.bin";
    support::WriteFile(host, support::PatternBytes(7000, 9));
    {
        dsk::File_t file("IN.TRE", root_, dsk::File_t::kWrite);
        file.ImportFrom(host);
        EXPECT_EQ(file.GetSize(), 7000u);
        // Exports through the writing handle before it is closed, so the bytes just imported must
        // already be readable through it.
        file.ExportTo(dir_ / "out.bin");
    }
    EXPECT_EQ(support::ReadFile(dir_ / "out.bin"), support::PatternBytes(7000, 9));
    EXPECT_EQ(ReadFile(root_, "IN.TRE"), support::PatternBytes(7000, 9));

    dsk::File_t reader("IN.TRE", root_, dsk::File_t::kRead);
    // Refused before the host file is looked at.
    EXPECT_THROW(reader.ImportFrom(dir_ / "missing.bin"), dsk::BadFile_t);
    // Caught by hand instead of with EXPECT_THROW, because the name in the error is checked too:
    // it must be the host path, not the name of the file in the image.
    try {
        reader.ExportTo(dir_ / "no/such/folder/out.bin");
        ADD_FAILURE();
    } catch (const dsk::FileError_t& e) {
        EXPECT_EQ(e.GetName(), dir_ / "no/such/folder/out.bin");
    }
    dsk::File_t writer("NEW.TRE", root_, dsk::File_t::kWrite);
    try {
        writer.ImportFrom(dir_ / "missing.bin");
        ADD_FAILURE();
    } catch (const dsk::FileError_t& e) {
        EXPECT_EQ(e.GetName(), dir_ / "missing.bin");
    }
    // A folder opens but cannot be read: an error, not an empty file.
    EXPECT_THROW(writer.ImportFrom(dir_.Path()), dsk::FileError_t);
    dsk::File_t empty("EMPTY.TRE", root_, dsk::File_t::kRead);
    empty.ExportTo(dir_ / "empty.bin");
    EXPECT_EQ(support::ReadFile(dir_ / "empty.bin"), "");
}

// Exporting over a host file keeps its mode, and names others planted beside it (links to their
// files at the names a temporary might take) neither stop the export nor are written through.
TEST_F(DskCopy, ExportReplacesTheHostFileSafely)
{
    const std::string host = dir_ / "export.bin";
    support::WriteFile(host, "old");
    // Mode 0600 differs from what a newly created file gets under a common umask, so an export
    // that lost the old mode would show in the last check.
    ASSERT_EQ(::chmod(host.c_str(), 0600), 0);
    const std::string victim = dir_ / "victim";
    support::WriteFile(victim, "someone else's");
    for (int i = 0; i < 200; ++i) {
        // The names carry this process's id and a counter, as in export.bin.tmp1234-0 up to -199.
        // All of them link to victim, so a write through any of them would change its text.
        const std::string planted = host + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(i);
        ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    }
    const std::string source = dir_ / "source.bin";
    support::WriteFile(source, "exported");
    {
        dsk::File_t file("OUT.TRE", root_, dsk::File_t::kWrite);
        file.ImportFrom(source);
    }
    dsk::File_t reader("OUT.TRE", root_, dsk::File_t::kRead);
    reader.ExportTo(host);
    EXPECT_EQ(support::ReadFile(host), "exported");
    EXPECT_EQ(support::ReadFile(victim), "someone else's");
    struct stat st {};
    ASSERT_EQ(::stat(host.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
