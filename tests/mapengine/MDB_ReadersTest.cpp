#include "mapengine/core/MDB_Readers.h"

#include "mapengine/core/MDB_Failure.h"
#include "mapengine/core/MDB_Section.h"

#include "support/SUP_MapFiles.h"

#include <gtest/gtest.h>

using support::Bytes_t;
using support::MemImage_t;

namespace {

MDB_file_ptr FileOf(const Bytes_t& bytes, std::uint32_t blockSize)
{
    auto image = std::make_shared<MemImage_t>(blockSize);
    image->Put("F", bytes);
    MDB_file_ptr f;
    MDB_file_open(MemImage_t::Location(image), &f, "F");
    return f;
}

Bytes_t Counting(std::size_t n)
{
    Bytes_t b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return b;
}

} // namespace

// The cases of the buffered reader this cursor replaced: reads after seeks inside the section
// give the bytes there, one past the end fails, an empty handle fails.
TEST(SectionReader, SeeksInsideTheSectionAndStopsAtItsEnd)
{
    const Bytes_t bytes = Counting(10);
    MDB_section_type rd;
    ASSERT_EQ(MDB_section_open(&rd, FileOf(bytes, 512), 0, 16, "test"), MDB_OK);
    EXPECT_EQ(10u, rd.end) << "cut where the file ends";
    std::uint8_t b;
    ASSERT_EQ(MDB_section_u8(&rd, &b, "test"), MDB_OK);
    EXPECT_EQ(b, bytes[0]);
    ASSERT_EQ(MDB_section_seek(&rd, 3, "test"), MDB_OK);
    ASSERT_EQ(MDB_section_u8(&rd, &b, "test"), MDB_OK);
    EXPECT_EQ(b, bytes[3]);
    EXPECT_EQ(MDB_section_seek(&rd, 12, "seek past the end"), MDB_BAD_DATA);
    ASSERT_EQ(MDB_section_seek(&rd, 9, "test"), MDB_OK);
    ASSERT_EQ(MDB_section_u8(&rd, &b, "test"), MDB_OK);
    EXPECT_EQ(b, bytes[9]);
    EXPECT_EQ(MDB_section_u8(&rd, &b, "one past the end"), MDB_BAD_DATA);
    EXPECT_STREQ("one past the end", MDB_last_failure().what);
    EXPECT_EQ(10u, MDB_last_failure().offset);

    MDB_section_type closed;
    EXPECT_EQ(MDB_section_open(&closed, MDB_file_ptr(), 0, 16, "no file"), MDB_BAD_DATA);
}

TEST(SectionReader, SeekBackAfterReadingToTheEndGivesTheBytesThere)
{
    // Small blocks: the reads cross block borders, and a seek back must not hand out the bytes
    // of the block read last.
    const Bytes_t bytes = Counting(12);
    MDB_section_type rd;
    ASSERT_EQ(MDB_section_open(&rd, FileOf(bytes, 8), 0, 12, "test"), MDB_OK);
    std::uint8_t out[12];
    ASSERT_EQ(MDB_section_bytes(&rd, out, 12, "test"), MDB_OK);
    EXPECT_EQ(Bytes_t(out, out + 12), bytes);
    for (std::uint32_t p : {5u, 9u, 0u, 11u}) {
        SCOPED_TRACE(p);
        ASSERT_EQ(MDB_section_seek(&rd, p, "test"), MDB_OK);
        std::uint8_t b;
        ASSERT_EQ(MDB_section_u8(&rd, &b, "test"), MDB_OK);
        EXPECT_EQ(b, bytes[p]);
    }
}

TEST(BitReader, ForwardReadsAcrossTinyBlocks)
{
    const Bytes_t bytes = Counting(40);
    for (std::uint32_t block : {1u, 3u, 7u, 16u, 512u}) {
        SCOPED_TRACE(block);
        MDB_bitrd_type rd;
        ASSERT_EQ(MDB_bitrd_open(FileOf(bytes, block), 1, 4, &rd), MDB_OK);
        // Bits of the bytes from 1 on, least significant first, after 4 skipped bits.
        std::uint64_t expect = 0;
        int have = 0;
        std::size_t next = 1;
        auto bitsOf = [&](unsigned n) {
            while (have < static_cast<int>(n)) {
                expect |= static_cast<std::uint64_t>(bytes[next++]) << have;
                have += 8;
            }
            const std::uint32_t v = static_cast<std::uint32_t>(expect & ((n == 32) ? 0xFFFFFFFFull : ((1ull << n) - 1)));
            expect >>= n;
            have -= n;
            return v;
        };
        bitsOf(4);
        for (unsigned n : {3u, 17u, 32u, 1u, 9u, 30u, 5u, 32u, 13u}) {
            std::uint32_t v = 0;
            ASSERT_EQ(MDB_bitrd_get(&rd, &v, n), MDB_OK);
            EXPECT_EQ(v, bitsOf(n)) << n;
        }
    }
}

TEST(BitReader, MostSignificantFirstAndBackward)
{
    const Bytes_t bytes = {0xA5, 0x3C, 0xF0, 0x0F, 0x81, 0x7E, 0x55};
    for (std::uint32_t block : {1u, 2u, 5u, 512u}) {
        SCOPED_TRACE(block);
        MDB_bitrd_type rd;
        ASSERT_EQ(MDB_bitrd_open_msb(FileOf(bytes, block), 0, 0, &rd), MDB_OK);
        std::uint32_t v;
        ASSERT_EQ(MDB_bitrd_get_msb(&rd, &v, 4), MDB_OK);
        EXPECT_EQ(v, 0xAu);
        ASSERT_EQ(MDB_bitrd_get_msb(&rd, &v, 12), MDB_OK);
        EXPECT_EQ(v, 0x53Cu);
        ASSERT_EQ(MDB_bitrd_get_msb(&rd, &v, 32), MDB_OK);
        EXPECT_EQ(v, 0xF00F817Eu);

        // Backward from the last byte: bytes downwards, each most significant bit first.
        ASSERT_EQ(MDB_bitrd_open_back(FileOf(bytes, block), 6, 0, &rd), MDB_OK);
        ASSERT_EQ(MDB_bitrd_get_back(&rd, &v, 8), MDB_OK);
        EXPECT_EQ(v, 0x55u);
        ASSERT_EQ(MDB_bitrd_get_back(&rd, &v, 12), MDB_OK);
        EXPECT_EQ(v, 0x7E8u);
        ASSERT_EQ(MDB_bitrd_get_back(&rd, &v, 4), MDB_OK);
        EXPECT_EQ(v, 0x1u);
        std::uint8_t b[3];
        ASSERT_EQ(MDB_bitrd_read_back(&rd, b, 3), MDB_OK);  // from the next whole byte
        EXPECT_EQ(b[0], 0x0F);
        EXPECT_EQ(b[1], 0xF0);
        EXPECT_EQ(b[2], 0x3C);
        ASSERT_EQ(MDB_bitrd_read_back(&rd, b, 1), MDB_OK);
        EXPECT_EQ(b[0], 0xA5);
        EXPECT_EQ(MDB_bitrd_read_back(&rd, b, 1), MDB_BAD_DATA);
    }
}

TEST(BitReader, VariableNumbersAndFieldCodes)
{
    struct Num_t {
        Bytes_t bytes;
        std::uint32_t value;
    } nums[] = {
        {{0x03}, 1},
        {{0x02, 0x01}, 0x40},
        {{0x04, 0x00, 0x01}, 0x2000},
        {{0x08, 0x00, 0x00, 0x01}, (0x1u << 21) | 1},
    };
    for (const Num_t& n : nums) {
        MDB_bitrd_type rd;
        ASSERT_EQ(MDB_bitrd_open(FileOf(n.bytes, 2), 0, 0, &rd), MDB_OK);
        std::uint32_t v = 0;
        ASSERT_EQ(MDB_bitrd_varnum(&rd, &v), MDB_OK);
        EXPECT_EQ(v, n.value);
        Bytes_t reversed(n.bytes.rbegin(), n.bytes.rend());
        ASSERT_EQ(MDB_bitrd_open_back(FileOf(reversed, 2), static_cast<std::uint32_t>(reversed.size() - 1), 0, &rd), MDB_OK);
        ASSERT_EQ(MDB_bitrd_varnum_back(&rd, &v), MDB_OK);
        EXPECT_EQ(v, n.value);
    }
    struct Code_t {
        Bytes_t bytes;
        std::uint32_t field, value, width;
    } codes[] = {
        {{0x2A}, 5, 1, 2},
        {{0xF5, 0x09}, 9, 0x3D, 6},
        {{0x07, 0x3A, 0x12}, 0x123, 1 | (0xA << 6), 10},
    };
    for (const Code_t& c : codes) {
        MDB_bitrd_type rd;
        ASSERT_EQ(MDB_bitrd_open(FileOf(c.bytes, 512), 0, 0, &rd), MDB_OK);
        std::uint32_t f, v, w;
        ASSERT_EQ(MDB_bitrd_fieldcode(&rd, &f, &v, &w), MDB_OK);
        EXPECT_EQ(f, c.field);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(w, c.width);
    }
    MDB_bitrd_type rd;
    ASSERT_EQ(MDB_bitrd_open(FileOf({0x02}, 512), 0, 0, &rd), MDB_OK);
    std::uint32_t v;
    EXPECT_EQ(MDB_bitrd_varnum(&rd, &v), MDB_BAD_DATA);  // its second byte is missing
}

TEST(BitReader, UnreadPutsBitsBackInFront)
{
    const Bytes_t bytes = Counting(16);
    MDB_bitrd_type rd;
    ASSERT_EQ(MDB_bitrd_open(FileOf(bytes, 5), 0, 0, &rd), MDB_OK);
    std::uint32_t v;
    ASSERT_EQ(MDB_bitrd_get(&rd, &v, 16), MDB_OK);  // two whole bytes of the word stay unread
    ASSERT_EQ(MDB_bitrd_unread(&rd, 0xABC, 12), MDB_OK);
    ASSERT_EQ(MDB_bitrd_get(&rd, &v, 12), MDB_OK);
    EXPECT_EQ(v, 0xABCu);
    ASSERT_EQ(MDB_bitrd_get(&rd, &v, 8), MDB_OK);
    EXPECT_EQ(v, bytes[2]);
    EXPECT_EQ(MDB_bitrd_unread(&rd, 1, 0), MDB_OK);
    EXPECT_EQ(MDB_bitrd_unread(&rd, 1, 33), MDB_OK);
    ASSERT_EQ(MDB_bitrd_get(&rd, &v, 8), MDB_OK);
    EXPECT_EQ(v, bytes[3]);
}

TEST(BitReader, EndOfDataFailsInsteadOfReadingZeros)
{
    MDB_bitrd_type rd;
    ASSERT_EQ(MDB_bitrd_open(FileOf({1, 2, 3}, 2), 0, 0, &rd), MDB_OK);
    std::uint32_t v;
    ASSERT_EQ(MDB_bitrd_get(&rd, &v, 24), MDB_OK);
    EXPECT_EQ(v, 0x030201u);
    EXPECT_EQ(MDB_bitrd_get(&rd, &v, 16), MDB_BAD_DATA);
    EXPECT_EQ(MDB_bitrd_get(&rd, &v, 33), MDB_BAD_DATA);
    EXPECT_EQ(MDB_bitrd_open(FileOf({1}, 2), 1, 0, &rd), MDB_BAD_DATA);
}
