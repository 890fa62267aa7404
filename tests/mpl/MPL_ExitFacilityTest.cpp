// Exit facility records read from a hand-written LBL table.

#include "mpl/MPL_ExitFacility.h"

#include "mapengine/reading/MDB_Map.h"
#include "support/SUP_MapFiles.h"

#include <gtest/gtest.h>

namespace {

// Records of 6 bytes from offset 8: exit A (records 1-3), exit B (record 4), then record 5
// without the last-record bit, where the table ends.
support::Bytes_t ExitTable()
{
    // Eight filler bytes put record 1 at offset 8, where ExitMap_t's table starts; a reader that
    // ignored the offset would decode 0xEE bytes instead.
    support::Bytes_t bytes(8, 0xEE);
    // Bytes 0-2 are little-endian: bit 23 marks the last record of an exit and the low 22 bits are
    // the label. Byte 3 holds value in its top 3 bits and kind in the low 5, so 0x43 (010 00011)
    // gives value 2, kind 3.
    const std::uint8_t records[5][6] = {
        {0x34, 0x12, 0x00, 0x43, 0x05, 0xAA},  // label 0x1234, value 2, kind 3, flags 5
        {0xFF, 0xFF, 0x7F, 0x1F, 0x7F, 0xAA},  // label 0x3FFFFF (bit 22 dropped), kind 31
        {0x01, 0x00, 0x80, 0xE0, 0x00, 0xAA},  // last of A: value 7, kind 0
        {0x02, 0x00, 0x80, 0x0D, 0x40, 0xAA},  // B, alone
        {0x03, 0x00, 0x00, 0x01, 0x01, 0xAA},  // C: the table ends before its last record
    };
    for (const auto& r : records) bytes.insert(bytes.end(), r, r + 6);
    // These 12 bytes read as records 6 and 7, both with the last-record bit set, and bring the
    // file to 8 + 30 + 12 = 50 bytes.
    bytes.resize(bytes.size() + 12, 0x80);  // bytes past the table that look like more records
    return bytes;
}

// The LBL section is filled in by hand, so no map header is parsed. image is declared before map
// and therefore outlives it.
struct ExitMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>();
    MDB_map_type map;
    explicit ExitMap_t(std::uint32_t tableFlags)
    {
        image->Put("EXITS.LBL", ExitTable());
        EXPECT_EQ(0, MDB_file_open(support::MemImage_t::Location(image), &map.lbl.file, "EXITS.LBL"));
        MDB_lbl_section_type& table = map.lbl.section[MDB_LBL_EXITS];
        table.offset = 8;
        table.rec_size = 6;
        table.length = 30;
        table.count = 5;
        table.word = tableFlags;
    }
};

TEST(MplExitFacility, CountsStopAtTheLastRecordOrTheTableEnd)
{
    ExitMap_t m(0);
    const std::pair<std::uint32_t, std::uint16_t> cases[] = {{1, 3}, {2, 2}, {3, 1}, {4, 1}, {5, 1}};
    for (const auto& c : cases) {
        std::uint16_t count = 99;
        EXPECT_EQ(MDB_OK, mpl::CountExitFacilities(&m.map, c.first, &count)) << c.first;
        EXPECT_EQ(c.second, count) << c.first;
    }
    // Indexes start at 1, so 0 is as far outside as 6. The count comes back as 1, not the 99 put
    // in, so it is written on failure too.
    for (std::uint32_t outside : {0u, 6u, 0xFFFFFFFFu}) {
        std::uint16_t count = 99;
        EXPECT_EQ(MDB_NOT_FOUND, mpl::CountExitFacilities(&m.map, outside, &count)) << outside;
        EXPECT_EQ(1, count);
    }
}

TEST(MplExitFacility, RecordsDecodeWithOrWithoutTheFlagByte)
{
    struct Case_t {
        std::uint32_t index, label;
        std::uint8_t value, kind;
        std::uint16_t flags;
    };
    const Case_t cases[] = {{1, 0x1234, 2, 3, 5}, {2, 0x3FFFFF, 0, 31, 0x7F}, {3, 1, 7, 0, 0}, {4, 2, 0, 13, 0x40}};
    // With table word 2 the flag byte is still in the record, but flags must come back 0.
    for (std::uint32_t tableFlags : {0u, 2u}) {
        ExitMap_t m(tableFlags);
        for (const Case_t& c : cases) {
            SCOPED_TRACE(c.index);
            mpl::ExitFacility_t f;
            f.index = c.index;
            ASSERT_EQ(MDB_OK, mpl::ReadExitFacility(&m.map, &f));
            EXPECT_EQ(c.label, f.label);
            EXPECT_EQ(c.value, f.value);
            EXPECT_EQ(c.kind, f.kind);
            EXPECT_EQ(tableFlags ? 0 : c.flags, f.flags);
        }
        mpl::ExitFacility_t outside;
        outside.index = 0;
        // A stale kind shows that a failed read resets the output fields.
        outside.kind = 9;
        EXPECT_EQ(MDB_NOT_FOUND, mpl::ReadExitFacility(&m.map, &outside));
        EXPECT_EQ(0xFFFFFFFFu, outside.label);
        EXPECT_EQ(0, outside.kind);
        outside.index = 6;
        EXPECT_EQ(MDB_NOT_FOUND, mpl::ReadExitFacility(&m.map, &outside));
    }
}

TEST(MplExitFacility, ATableBeyondTheFileIsBadData)
{
    ExitMap_t m(0);
    // length stays 30, so the results below depend on count: record 6 now ends the run from 5,
    // while record 8 would start at 8 + 7 * 6 = 50, the end of the file.
    m.map.lbl.section[MDB_LBL_EXITS].count = 50;
    std::uint16_t count = 0;
    EXPECT_EQ(MDB_OK, mpl::CountExitFacilities(&m.map, 5, &count));
    EXPECT_EQ(2, count) << "the header's table goes on into the bytes after record 5";
    EXPECT_EQ(MDB_BAD_DATA, mpl::CountExitFacilities(&m.map, 8, &count));
    mpl::ExitFacility_t f;
    f.index = 20;
    EXPECT_EQ(MDB_BAD_DATA, mpl::ReadExitFacility(&m.map, &f));
}

} // namespace
