// The bounded section reader: values inside the section, reads that would run past its end (or
// the file's) read nothing and note the field, and the explicit-position file reads under it.
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/reading/MDB_Status.h"
#include "support/SUP_MapFiles.h"

#include <gtest/gtest.h>

namespace {

using support::MemImage_t;

// Twelve bytes: a marker, a 16-bit and a 24-bit value, two field numbers (1 and 2 bytes), and
// a 3-byte field number cut off by the end of the file.
MDB_file_ptr SectionFile()
{
    auto image = std::make_shared<MemImage_t>();
    image->Put("S.BIN", {0xEE, 0x34, 0x12, 0x56, 0x34, 0x12, 0x0B, 0x02, 0x01, 0xEE, 0x04, 0x01});
    MDB_file_ptr file;
    EXPECT_EQ(MDB_file_open(MemImage_t::Location(image), &file, "S.BIN"), MDB_OK);
    return file;
}

TEST(Section, ReadsValuesInsideItsBounds)
{
    const MDB_file_ptr file = SectionFile();
    MDB_section_type sec;
    ASSERT_EQ(MDB_section_open(&sec, file, 1, 8, "test section"), MDB_OK);
    std::uint16_t u16 = 0;
    std::uint32_t u24 = 0, small = 0, wide = 0;
    ASSERT_EQ(MDB_section_u16(&sec, &u16, "u16"), MDB_OK);
    ASSERT_EQ(MDB_section_u24(&sec, &u24, "u24"), MDB_OK);
    ASSERT_EQ(MDB_section_fieldnum(&sec, &small, "one-byte field number"), MDB_OK);
    ASSERT_EQ(MDB_section_fieldnum(&sec, &wide, "two-byte field number"), MDB_OK);
    EXPECT_EQ(u16, 0x1234u);
    EXPECT_EQ(u24, 0x123456u);
    EXPECT_EQ(small, 5u);             // 0x0B: width bit 1, value 0x0B >> 1
    EXPECT_EQ(wide, 0x0102u >> 2);    // 0x02 0x01: width bits 10, value >> 2
    EXPECT_EQ(MDB_section_left(sec), 0u);
}

TEST(Section, RunningShortNamesTheFieldAndReadsNothing)
{
    const MDB_file_ptr file = SectionFile();
    struct Case_t {
        const char* label;
        std::uint64_t start, length, skip;
        unsigned width;
        std::uint64_t offset;  // where the failure is noted
    } cases[] = {
        {"a value past the section's end", 1, 2, 1, 2, 2},
        {"a value past the file's end", 10, 100, 1, 2, 11},
        {"a seek past the end", 1, 4, 5, 0, 6},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        MDB_section_type sec;
        ASSERT_EQ(MDB_section_open(&sec, file, c.start, c.length, "test section"), MDB_OK);
        MDB_failure_clear();
        if (c.width == 0) {
            EXPECT_EQ(MDB_section_seek(&sec, c.skip, "the field"), MDB_BAD_DATA);
        } else {
            ASSERT_EQ(MDB_section_skip(&sec, c.skip, "skip"), MDB_OK);
            const std::uint64_t before = sec.position;
            std::uint32_t v = 0xAAAA;
            EXPECT_EQ(MDB_section_uint(&sec, c.width, &v, "the field"), MDB_BAD_DATA);
            EXPECT_EQ(v, 0xAAAAu);
            EXPECT_EQ(sec.position, before);
        }
        ASSERT_NE(MDB_last_failure().what, nullptr);
        EXPECT_STREQ(MDB_last_failure().what, "the field");
        EXPECT_EQ(MDB_last_failure().offset, c.offset);
    }
    // A field number whose first byte promises more bytes than the file holds.
    MDB_section_type sec;
    ASSERT_EQ(MDB_section_open(&sec, file, 10, 2, "test section"), MDB_OK);
    std::uint32_t v = 0;
    EXPECT_EQ(MDB_section_fieldnum(&sec, &v, "cut field number"), MDB_BAD_DATA);
    EXPECT_STREQ(MDB_last_failure().what, "cut field number");
    EXPECT_EQ(MDB_section_open(&sec, file, 13, 1, "section past the file"), MDB_BAD_DATA);
    EXPECT_STREQ(MDB_last_failure().what, "section past the file");

    // The one-call forms: a record and a field number at a position.
    std::uint8_t rec[4] = {9, 9, 9, 9};
    ASSERT_EQ(MDB_record_at(file, 1, rec, 4, "record"), MDB_OK);
    EXPECT_EQ(0x34, rec[0]);
    EXPECT_EQ(0x34, rec[3]);
    EXPECT_EQ(MDB_record_at(file, 9, rec, 4, "record cut by the file's end"), MDB_BAD_DATA);
    EXPECT_STREQ(MDB_last_failure().what, "record cut by the file's end");
    EXPECT_EQ(MDB_last_failure().offset, 9u);
    std::uint32_t at = 6;
    ASSERT_EQ(MDB_fieldnum_at(file, &at, &v, "field"), MDB_OK);
    EXPECT_EQ(5u, v);
    EXPECT_EQ(7u, at);
    at = 10;
    EXPECT_EQ(MDB_fieldnum_at(file, &at, &v, "field cut by the file's end"), MDB_BAD_DATA);
    EXPECT_STREQ(MDB_last_failure().what, "field cut by the file's end");
    EXPECT_EQ(10u, at);
}

TEST(Section, FileReadsTakeAnExplicitPositionAndSectionsGoOnFromTheLast)
{
    const MDB_file_ptr file = SectionFile();
    std::uint8_t b[2] = {};
    MDB_section_type sec;
    ASSERT_EQ(MDB_section_open(&sec, file, 1, UINT64_MAX, "bytes"), MDB_OK);
    ASSERT_EQ(MDB_section_bytes(&sec, b, 2, "bytes"), MDB_OK);
    ASSERT_EQ(MDB_section_bytes(&sec, b, 1, "bytes"), MDB_OK);
    EXPECT_EQ(b[0], 0x56);
    // Positions beyond 32 bits are simply past the end: no sign, no "current position".
    EXPECT_EQ(MDB_file_read_at(file, 0xFFFFFFFFull + 1, b, 1), MDB_BAD_DATA);
    EXPECT_EQ(MDB_file_read_at(file, 0x80000000ull, b, 1), MDB_BAD_DATA);
    const std::uint8_t* p = nullptr;
    EXPECT_EQ(MDB_file_peek_at(file, 12, &p, nullptr), 0u);
    EXPECT_EQ(MDB_file_peek_at(file, 11, &p, nullptr), 1u);
    EXPECT_EQ(*p, 0x01);
}

} // namespace
