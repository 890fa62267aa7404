// Files and directories inside an image: names, sharing, reading, writing, seeking, the view
// of Peek, directory records, and directories that do not make sense.
#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileBuffer.h"
#include "dsk/DSK_FileName.h"
#include "DSK_TestImages.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_ImageMedia.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using dsktest::Bytes;
using dsktest::FailingCheck;
using dsktest::Get16;
using dsktest::Put16;
using dsktest::Put32;
using support::MemoryMedia_t;

// 512-byte blocks: the root's own record is at byte 1024, the files' records follow in name order.
constexpr std::size_t kRootRecord = 1024;
// One 512-byte record further on, 1024 + 512, as the root's own record comes first.
constexpr std::size_t kFirstFileRecord = 1536;

TEST(DskFile, NamesFollowTheEightThreeRule)
{
    EXPECT_EQ(dsk::NormalizeFileName("map00001.img"), "MAP00001.IMG");
    EXPECT_EQ(dsk::NormalizeFileName("tre"), "TRE");
    EXPECT_EQ(dsk::NormalizeFileName(""), "");
    // One name for each broken rule: a drive prefix, either kind of folder separator, nine
    // characters before the dot, and four after it.
    for (const char* bad : {"A:MAP.IMG", "DIR\\MAP.IMG", "DIR/MAP.IMG", "NINECHARS.IMG", "MAP.IMGX"}) {
        try {
            dsk::NormalizeFileName(bad);
            // Reached only when nothing was thrown; the message then names the string that was
            // wrongly accepted.
            ADD_FAILURE() << bad;
        } catch (const dsk::BadFileName_t& e) {
            EXPECT_EQ(e.GetName(), bad);
        }
    }
}

TEST(DskFile, CreatedNameIsStoredAndListedInUpperCase)
{
    support::ImageOptions_t options;
    options.spareRecords = 2;
    options.spareBlocks = 4;
    MemoryMedia_t media(support::BuildImage({}, options));
    {
        dsk::Disk_t disk(media, 8);
        dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
        dsk::FileBuffer_t& created = root.CreateFile("map00001.img", false);
        // Comparing addresses shows that the second call found the existing entry, although the
        // first one spelled the name in lower case; a second entry would give another object.
        EXPECT_EQ(&root.CreateFile("MAP00001.IMG", false), &created);
        EXPECT_TRUE(root.Exists("Map00001.Img"));
        std::vector<std::string> names;
        for (auto it = root.Begin(); it != root.End(); ++it) names.push_back(it->GetName());
        // The walk starts with the root itself, which is listed under an empty name, so code that
        // iterates over files has to expect that entry.
        EXPECT_EQ(names, (std::vector<std::string>{"", "MAP00001.IMG"}));
        disk.Close();
    }
    const std::string s = media.Bytes();
    // The hex escape ends before M, which is no hex digit, so the literal is the byte 1 followed
    // by eleven name characters: eight and three, stored without the dot.
    EXPECT_EQ(s.substr(kFirstFileRecord, 12), std::string("\x01MAP00001IMG"));
    // The 16-bit block numbers start at offset 32 of a record, and 0xFFFF marks a slot without a
    // block.
    EXPECT_EQ(Get16(s, kFirstFileRecord + 32), 0xFFFFu) << "an empty file has no block";
}

TEST(DskFile, ManyReadersOrOneWriter)
{
    MemoryMedia_t media(support::BuildImage({{"A.TRE", "abc"}}));
    dsk::Disk_t disk(media, 8);
    dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
    {
        dsk::File_t r1("A.TRE", root, dsk::File_t::kRead);
        dsk::File_t r2("A.TRE", root, dsk::File_t::kRead);
        // The writer is refused while both readers are alive. Their destructors run at the end of
        // this scope, and without that release the writer below could not open the file.
        EXPECT_THROW(dsk::File_t("A.TRE", root, dsk::File_t::kWrite), dsk::FileIsOpen_t);
    }
    dsk::File_t w("A.TRE", root, dsk::File_t::kWrite);
    EXPECT_THROW(dsk::File_t("A.TRE", root, dsk::File_t::kRead), dsk::FileIsOpen_t);
    EXPECT_THROW(dsk::File_t("A.TRE", root, dsk::File_t::kAppend), dsk::FileIsOpen_t);
    // A name that is not in the directory gives its own exception, distinct from that of a file
    // which exists but is in use.
    EXPECT_THROW(dsk::File_t("B.TRE", root, dsk::File_t::kRead), dsk::FileNotFound_t);
    w.Close();
    // Even a read of zero bytes to a null pointer throws here, so a closed file is reported before
    // the count could make the call a no-op.
    EXPECT_THROW(w.Read(nullptr, 0), dsk::FileNotOpen_t);
    EXPECT_THROW(w.GetName(), dsk::FileNotOpen_t);

    // The read-only mark sits on the state shared by the openings of A.TRE, not on one File_t. It
    // is set once the writer has closed; from then on opening for writing fails while reading
    // still works.
    dsk::FileBuffer_t& state = *root.Find("A.TRE");
    state.SetReadOnly();
    EXPECT_THROW(dsk::File_t("A.TRE", root, dsk::File_t::kWrite), dsk::BadFile_t);
    dsk::File_t reader("A.TRE", root, dsk::File_t::kRead);
    EXPECT_THROW(reader.Write(Bytes("x"), 1), dsk::BadFile_t);
    // The mark cannot be taken away while a reader has the file open; here that is the object
    // called reader.
    EXPECT_THROW(state.ClearReadOnly(), dsk::FileIsOpen_t);
}

TEST(DskFile, ReadingAndSeekingStayInsideTheFile)
{
    const std::string content = support::PatternBytes(1000, 7);
    MemoryMedia_t media(support::BuildImage({{"A.TRE", content}}, {0, false, 0}));
    dsk::Disk_t disk(media, 8);
    dsk::File_t file("A.TRE", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kRead);
    std::string part(500, '\0');
    // Bytes 400 to 899 cross the block boundary at 512, so this one read has to join parts of two
    // blocks.
    file.SeekAbsolute(400);
    file.Read(reinterpret_cast<std::uint8_t*>(&part[0]), 500);
    EXPECT_EQ(part, content.substr(400, 500));
    EXPECT_EQ(file.Tell(), 900u);

    // The position just behind the last byte is valid: seeking to 1000 in a file of 1000 bytes
    // works, and 1001 is the first refused value.
    file.SeekAbsolute(1000);
    EXPECT_TRUE(file.IsAtEnd());
    std::uint8_t byte;
    try {
        file.Read(&byte, 1);
        ADD_FAILURE();
    } catch (const dsk::BadFilePosition_t& e) {
        // The exception carries the position the read would have ended at, 1000 + 1, not the one
        // it started from.
        EXPECT_EQ(e.GetPosition(), 1001u);
    }
    // A refused read leaves the position where it was, which the relative seeks below rely on.
    EXPECT_EQ(file.Tell(), 1000u);
    EXPECT_THROW(file.SeekAbsolute(1001), dsk::BadFilePosition_t);
    EXPECT_THROW(file.SeekRelative(1), dsk::BadFilePosition_t);
    // From 1000 this would lead to -1, which must be refused and not wrap round to a large
    // unsigned position.
    EXPECT_THROW(file.SeekRelative(-1001), dsk::BadFilePosition_t);
    file.SeekRelative(-1000);
    EXPECT_EQ(file.Tell(), 0u);
}

// Reads of every size from every kind of place give the file's bytes: small ones through the
// block cache, large ones (2 KiB and more) straight from the medium, also after another file's
// blocks came between and while some of the file's blocks are held, in a masked image too.
TEST(DskFile, ReadsOfAnySizeAndPlaceGiveTheFilesBytes)
{
    const std::string content = support::PatternBytes(20000, 3);
    for (std::uint8_t mask : {0, 0x5A}) {
        SCOPED_TRACE(static_cast<int>(mask));
        support::ImageOptions_t options;
        options.mask = mask;
        options.blockExponent = 0;
        options.spareBlocks = 64;
        MemoryMedia_t media(
            support::BuildImage({{"A.TRE", content.substr(0, 3000)}, {"B.RGN", content.substr(0, 1500)}}, options));
        dsk::Disk_t disk(media, 4);
        dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
        {
            // Appended after B's blocks: A's blocks do not follow each other all through.
            dsk::File_t grow("A.TRE", root, dsk::File_t::kAppend);
            // The first 3000 bytes fill five blocks and 440 bytes of a sixth. The append first
            // uses the 72 bytes left there, up to 3072, and what follows goes into blocks behind
            // B's.
            grow.Write(reinterpret_cast<const std::uint8_t*>(content.data()) + 3000, 17000);
        }
        dsk::File_t file("A.TRE", root, dsk::File_t::kRead);
        // The sizes lie on both sides of a block (511, 512) and of the limit for direct reads
        // (2047, 2048), and go up to the whole file.
        const std::uint32_t sizes[] = {1, 511, 512, 2047, 2048, 4096, 5000, 19999, 20000};
        // 2999 and 3000 are the last old and the first appended byte; 3071 is the last byte before
        // the jump over B's blocks.
        const std::uint32_t places[] = {0, 1, 300, 511, 512, 2999, 3000, 3071, 10000};
        std::string got;
        for (std::uint32_t size : sizes)
            for (std::uint32_t at : places) {
                // Pairs that would run past the end are left out, as such a read throws: 20000
                // bytes are read from place 0 alone, 19999 from places 0 and 1.
                if (at + size > content.size()) continue;
                // Clearing the buffer keeps bytes of the previous round from passing for bytes
                // read in this one.
                got.assign(size, '\0');
                file.SeekAbsolute(at);
                file.Read(reinterpret_cast<std::uint8_t*>(&got[0]), size);
                ASSERT_EQ(content.substr(at, size), got) << size << " bytes at " << at;
            }
    }
}

TEST(DskFile, PeekShowsTheBytesOfItsWindow)
{
    const std::string content = support::PatternBytes(1000, 8);
    MemoryMedia_t media(support::BuildImage({{"A.TRE", content}}));
    dsk::Disk_t disk(media, 8);
    dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
    dsk::File_t file("A.TRE", root, dsk::File_t::kRead);
    file.SeekAbsolute(700);
    const std::uint8_t* view = nullptr;
    std::uint32_t count = 0;
    // The result is the number of bytes that can be seen from the current position, here the 1000
    // - 700 left in the file.
    EXPECT_EQ(file.Peek(&view, &count), 300u);
    EXPECT_EQ(count, 189u);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view), 300), content.substr(700));
    // Looking does not move the position, so a caller has to seek past the bytes it has used.
    EXPECT_EQ(file.Tell(), 700u);
    file.SeekAbsolute(1000);
    EXPECT_EQ(file.Peek(&view), 0u);
    file.Close();
    // Unlike Read, Peek does not throw on a closed file: it returns 0 and sets the view to null,
    // so an old pointer is not left behind.
    EXPECT_EQ(file.Peek(&view), 0u);
    EXPECT_EQ(view, nullptr);
}

TEST(DskFile, AppendedSizeReachesTheRecordAtTheLastClose)
{
    support::ImageOptions_t options;
    options.spareBlocks = 2;
    MemoryMedia_t media(support::BuildImage({{"A.TRE", std::string(100, 'a')}}, options));
    {
        dsk::Disk_t disk(media, 8);
        dsk::File_t file("A.TRE", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kAppend);
        file.Write(Bytes("0123456789"), 10);
        // The ten bytes are written but the file is still open, so the record on the medium keeps
        // the old size. It becomes 100 + 10 once the file is closed.
        EXPECT_EQ(dsktest::Get16(media.Bytes(), kFirstFileRecord + 12), 100u);
        file.Close();
        disk.Close();
    }
    EXPECT_EQ(Get16(media.Bytes(), kFirstFileRecord + 12), 110u);
}

TEST(DskFile, RecordsCarryTwoHundredAndFortyBlocksEach)
{
    support::ImageOptions_t options;
    options.blockExponent = 0;
    // A record is 512 bytes: 32 bytes of fields and 240 block numbers of 2 bytes. A therefore
    // fills one record exactly, and B's 241st block needs a second one.
    const std::string image = support::BuildImage({{"A.TRE", std::string(240 * 512, 'a')}, {"B.TRE", std::string(241 * 512, 'b')}}, options);
    // Records: root, A (part 0), B (parts 0 and 1).
    const std::size_t a = kFirstFileRecord, b0 = a + 512, b1 = b0 + 512;
    // The last slot, number 239, is at offset 32 + 478 = 510, the final two bytes of the record.
    EXPECT_NE(Get16(image, a + 32 + 2 * 239), 0xFFFFu);
    EXPECT_EQ(image[b0 + 17], 0);
    EXPECT_EQ(image[b1 + 17], 1);
    EXPECT_EQ(image.substr(b1 + 1, 11), "B       TRE");
    // Part 1 repeats the size of the whole file. 241 * 512 is 123392, or 0x1E200, which does not
    // fit in 16 bits, so both halves are put together: 0xE200 and 1.
    EXPECT_EQ(Get16(image, b1 + 12) | (Get16(image, b1 + 14) << 16), 241u * 512);
    EXPECT_EQ(image[b1 + 16], 0);
    // Part 1 starts again at slot 0 with the one block left over, and the slot after it is already
    // unused.
    EXPECT_NE(Get16(image, b1 + 32), 0xFFFFu);
    EXPECT_EQ(Get16(image, b1 + 34), 0xFFFFu);

    MemoryMedia_t media(image, true);
    dsk::Disk_t disk(media, 8);
    dsk::File_t file("B.TRE", disk.GetPartition(0).GetRootDirectory(), dsk::File_t::kRead);
    std::string bytes(241 * 512, '\0');
    // One read over the full size has to go on from the last block of part 0 to the first of part
    // 1.
    file.Read(reinterpret_cast<std::uint8_t*>(&bytes[0]), 241 * 512);
    EXPECT_EQ(bytes, std::string(241 * 512, 'b'));
}

TEST(DskFile, RootKeepsItsSizeAndGrowsOnlyWhenItMust)
{
    support::ImageOptions_t options;
    options.spareRecords = 1;
    options.spareBlocks = 64;
    MemoryMedia_t media(support::BuildImage({}, options));
    {
        dsk::Disk_t disk(media, 8);
        dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
        const std::uint32_t size = root.GetFile().GetSize();
        // This record takes the spare one, so the size stays. An empty file owns no block, which
        // leaves the block behind the root free for the next step.
        root.CreateFile("A.TRE", false);
        EXPECT_EQ(root.GetFile().GetSize(), size);
        // The next block follows the root, so it can grow into it.
        root.CreateFile("B.TRE", false);
        EXPECT_EQ(root.GetFile().GetSize(), size + 512);
        {
            dsk::File_t file("B.TRE", root, dsk::File_t::kWrite);
            file.Write(Bytes("bbbb"), 4);
        }
        // Now B's block follows the root: it cannot grow.
        EXPECT_THROW(root.CreateFile("C.TRE", false), dsk::RootDirFull_t);
        // The failed creation must leave no entry behind, neither here nor in the image read again
        // below.
        EXPECT_EQ(root.Find("C.TRE"), nullptr);
        disk.Close();
    }
    MemoryMedia_t reread(media.Bytes(), true);
    dsk::Disk_t disk(reread, 8);
    dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
    EXPECT_TRUE(root.Exists("A.TRE"));
    EXPECT_EQ(root.Find("B.TRE")->GetSize(), 4u);
    EXPECT_FALSE(root.Exists("C.TRE"));
}

TEST(DskFile, SubDirectoriesGrowWithTheirRecords)
{
    support::ImageOptions_t options;
    options.spareRecords = 1;
    options.spareBlocks = 16;
    MemoryMedia_t media(support::BuildImage({}, options));
    {
        dsk::Disk_t disk(media, 8);
        dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
        root.CreateFile("SUB", true);
        dsk::Directory_t* sub = root.GetSubDirectory("SUB");
        ASSERT_NE(sub, nullptr);
        // Exists answers for files; a folder of that name is found through GetSubDirectory
        // instead.
        EXPECT_FALSE(root.Exists("SUB"));
        for (const char* name : {"X.TRE", "Y.TRE"}) {
            // Opening for writing creates a name that is not there yet, whereas opening for
            // reading throws FileNotFound_t.
            dsk::File_t file(name, *sub, dsk::File_t::kWrite);
            file.Write(Bytes(name), 5);
        }
        // Two files make two records of 512 bytes, so a subdirectory, unlike the root, has no
        // record for itself.
        EXPECT_EQ(sub->GetFile().GetSize(), 1024u);
        sub->GetFile().SetReadOnly();
        // A new file needs a record in the directory's own file, so a read-only directory refuses
        // to take one.
        EXPECT_THROW(sub->CreateFile("Z.TRE", false), dsk::BadFile_t);
        disk.Close();
    }
    MemoryMedia_t reread(media.Bytes(), true);
    dsk::Disk_t disk(reread, 8);
    dsk::Directory_t* sub = disk.GetPartition(0).GetRootDirectory().GetSubDirectory("SUB");
    ASSERT_NE(sub, nullptr);
    dsk::File_t file("Y.TRE", *sub, dsk::File_t::kRead);
    std::string text(5, '\0');
    file.Read(reinterpret_cast<std::uint8_t*>(&text[0]), 5);
    EXPECT_EQ(text, "Y.TRE");
}

TEST(DskFile, DirectoriesThatDoNotMakeSenseAreRefused)
{
    struct Case_t {
        const char* label;
        std::function<void(std::string&)> patch;
        const char* check;  // the check that fails and its offset (a block number for blocks)
    };
    const std::size_t a = kFirstFileRecord;
    // Offsets within a record: name at 1, size at 12, part number at 17, block numbers from 32.
    // A's 1500 bytes take three blocks starting with block 4, so a size of 3 * 512 + 1 is the
    // smallest that is too large.
    const Case_t cases[] = {
        {"unchanged", [](std::string&) {}, "accepted"},
        {"size beyond the blocks", [=](std::string& s) { Put32(s, a + 12, 3 * 512 + 1); }, "directory: size beyond the blocks at 0"},
        {"block beyond the partition", [=](std::string& s) { Put16(s, a + 32, 0x7FFF); }, "block taken twice or beyond the partition at 32767"},
        {"block of the root directory", [=](std::string& s) { Put16(s, a + 32, 0); }, "block taken twice or beyond the partition at 0"},
        {"block twice in a file", [=](std::string& s) { Put16(s, a + 34, Get16(s, a + 32)); }, "block taken twice or beyond the partition at 4"},
        {"part 0 lost", [=](std::string& s) { s[a + 17] = 1; }, "directory: part missing at 0"},
        {"name with a folder", [=](std::string& s) { s[a + 2] = '/'; }, "directory: file name at 1536"},
        {"name of the root", [=](std::string& s) { s.replace(a + 1, 11, ".          "); }, "directory: name of the root at 1536"},
        {"root size not whole records", [](std::string& s) { Put32(s, kRootRecord + 12, Get16(s, kRootRecord + 12) + 1); }, "root directory: size not whole records at 1024"},
        {"root beyond its blocks", [](std::string& s) { Put32(s, kRootRecord + 12, 100 * 512); }, "root directory: size beyond its blocks at 1024"},
        {"root not from block 0", [](std::string& s) { Put16(s, kRootRecord + 32, 1); Put16(s, kRootRecord + 34, 0); }, "root directory: blocks not from block 0 at 1024"},
        {"root part 1 first", [](std::string& s) { s[kRootRecord + 17] = 1; }, "root directory: part number at 1024"},
        {"no header sectors", [](std::string& s) { s[64] = 0; }, "boot record: header sectors at 64"},
        {"header beyond the partition", [](std::string& s) { s[64] = static_cast<char>(255); }, "boot record: header sectors at 64"},
    };
    const std::string good = support::BuildImage({{"A.TRE", std::string(1500, 'a')}}, {0, false, 0});
    for (const Case_t& c : cases) {
        std::string image = good;
        c.patch(image);
        // Comparing the full text and offset makes sure that the intended check refused the image
        // and not an earlier one. The unchanged case shows that the image is accepted before
        // patching.
        EXPECT_EQ(FailingCheck(image), c.check) << c.label;
    }
}

TEST(DskFile, EmptyDirectoryBlocksPastTheEndCostNoReading)
{
    // A root record that claims 200 blocks of which only the first few are in the file.
    support::ImageOptions_t options;
    // The partition must hold more than the 200 blocks claimed below, or the root would be refused
    // for blocks beyond it.
    options.spareBlocks = 300;
    std::string image = support::BuildImage({}, options);
    const std::size_t rootBlocks = image.size() / 512;
    image.resize(rootBlocks * 512);
    Put32(image, kRootRecord + 12, 200 * 512);
    // The numbers run on from block 0, as the root's must, and 200 of them fit into the 240 slots
    // of a single record.
    for (std::uint16_t b = 0; b < 200; ++b) Put16(image, kRootRecord + 32 + 2 * b, b);
    MemoryMedia_t media(image, true);
    dsk::Disk_t disk(media, 8);
    // Reads made while opening the disk do not count; the limit below is for reading the partition
    // and its directory.
    media.ResetCounts();
    disk.GetPartition(0);
    // One read for each block that is present, and two more. A read for each claimed block would
    // go far over this.
    EXPECT_LE(media.GetReadCount(), rootBlocks + 2);
}

} // namespace
