#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Section.h"

#include "support/SUP_MapFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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


int OpenBits(MDB_bits_type* rd, const MDB_file_ptr& file, std::uint64_t position, MDB_bit_order order)
{
    return MDB_bits_open_at(rd, file, position, order, "test stream");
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
        MDB_bits_type rd;
        ASSERT_EQ(OpenBits(&rd, FileOf(bytes, block), 1, MDB_bit_order::lsb_first), MDB_OK);
        ASSERT_EQ(MDB_bits_skip(&rd, 4), MDB_OK);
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
            ASSERT_EQ(MDB_bits_get(&rd, &v, n), MDB_OK);
            EXPECT_EQ(v, bitsOf(n)) << n;
        }
    }
}

TEST(BitReader, MostSignificantFirstAndBackward)
{
    const Bytes_t bytes = {0xA5, 0x3C, 0xF0, 0x0F, 0x81, 0x7E, 0x55};
    for (std::uint32_t block : {1u, 2u, 5u, 512u}) {
        SCOPED_TRACE(block);
        MDB_bits_type rd;
        ASSERT_EQ(OpenBits(&rd, FileOf(bytes, block), 0, MDB_bit_order::msb_first), MDB_OK);
        std::uint32_t v;
        ASSERT_EQ(MDB_bits_get_msb(&rd, &v, 4), MDB_OK);
        EXPECT_EQ(v, 0xAu);
        ASSERT_EQ(MDB_bits_get_msb(&rd, &v, 12), MDB_OK);
        EXPECT_EQ(v, 0x53Cu);
        ASSERT_EQ(MDB_bits_get_msb(&rd, &v, 32), MDB_OK);
        EXPECT_EQ(v, 0xF00F817Eu);

        // Backward from the last byte: bytes downwards, each most significant bit first.
        ASSERT_EQ(OpenBits(&rd, FileOf(bytes, block), 6, MDB_bit_order::backward), MDB_OK);
        ASSERT_EQ(MDB_bits_get_back(&rd, &v, 8), MDB_OK);
        EXPECT_EQ(v, 0x55u);
        ASSERT_EQ(MDB_bits_get_back(&rd, &v, 12), MDB_OK);
        EXPECT_EQ(v, 0x7E8u);
        ASSERT_EQ(MDB_bits_get_back(&rd, &v, 4), MDB_OK);
        EXPECT_EQ(v, 0x1u);
        std::uint8_t b[3];
        ASSERT_EQ(MDB_bits_read_back(&rd, b, 3), MDB_OK);  // from the next whole byte
        EXPECT_EQ(b[0], 0x0F);
        EXPECT_EQ(b[1], 0xF0);
        EXPECT_EQ(b[2], 0x3C);
        ASSERT_EQ(MDB_bits_read_back(&rd, b, 1), MDB_OK);
        EXPECT_EQ(b[0], 0xA5);
        EXPECT_EQ(MDB_bits_read_back(&rd, b, 1), MDB_BAD_DATA);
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
        MDB_bits_type rd;
        ASSERT_EQ(OpenBits(&rd, FileOf(n.bytes, 2), 0, MDB_bit_order::lsb_first), MDB_OK);
        std::uint32_t v = 0;
        ASSERT_EQ(MDB_bits_varnum(&rd, &v), MDB_OK);
        EXPECT_EQ(v, n.value);
        Bytes_t reversed(n.bytes.rbegin(), n.bytes.rend());
        ASSERT_EQ(OpenBits(&rd, FileOf(reversed, 2), reversed.size() - 1, MDB_bit_order::backward), MDB_OK);
        ASSERT_EQ(MDB_bits_varnum_back(&rd, &v), MDB_OK);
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
        MDB_bits_type rd;
        ASSERT_EQ(OpenBits(&rd, FileOf(c.bytes, 512), 0, MDB_bit_order::lsb_first), MDB_OK);
        std::uint32_t f, v, w;
        ASSERT_EQ(MDB_bits_fieldcode(&rd, &f, &v, &w), MDB_OK);
        EXPECT_EQ(f, c.field);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(w, c.width);
    }
    MDB_bits_type rd;
    ASSERT_EQ(OpenBits(&rd, FileOf({0x02}, 512), 0, MDB_bit_order::lsb_first), MDB_OK);
    std::uint32_t v;
    EXPECT_EQ(MDB_bits_varnum(&rd, &v), MDB_BAD_DATA);  // its second byte is missing
}

TEST(BitReader, UnreadPutsBitsBackInFront)
{
    const Bytes_t bytes = Counting(16);
    MDB_bits_type rd;
    ASSERT_EQ(OpenBits(&rd, FileOf(bytes, 5), 0, MDB_bit_order::lsb_first), MDB_OK);
    std::uint32_t v;
    ASSERT_EQ(MDB_bits_get(&rd, &v, 16), MDB_OK);  // two whole bytes of the word stay unread
    ASSERT_EQ(MDB_bits_unread(&rd, 0xABC, 12), MDB_OK);
    ASSERT_EQ(MDB_bits_get(&rd, &v, 12), MDB_OK);
    EXPECT_EQ(v, 0xABCu);
    ASSERT_EQ(MDB_bits_get(&rd, &v, 8), MDB_OK);
    EXPECT_EQ(v, bytes[2]);
    EXPECT_EQ(MDB_bits_unread(&rd, 1, 0), MDB_OK);
    EXPECT_EQ(MDB_bits_unread(&rd, 1, 33), MDB_OK);
    ASSERT_EQ(MDB_bits_get(&rd, &v, 8), MDB_OK);
    EXPECT_EQ(v, bytes[3]);
}

TEST(BitReader, EndOfDataFailsInsteadOfReadingZeros)
{
    MDB_bits_type rd;
    ASSERT_EQ(OpenBits(&rd, FileOf({1, 2, 3}, 2), 0, MDB_bit_order::lsb_first), MDB_OK);
    std::uint32_t v;
    ASSERT_EQ(MDB_bits_get(&rd, &v, 24), MDB_OK);
    EXPECT_EQ(v, 0x030201u);
    EXPECT_EQ(MDB_bits_get(&rd, &v, 16), MDB_BAD_DATA);
    EXPECT_EQ(MDB_bits_get(&rd, &v, 33), MDB_BAD_DATA);
    EXPECT_EQ(OpenBits(&rd, FileOf({1}, 2), 1, MDB_bit_order::lsb_first), MDB_BAD_DATA);
}

namespace {

// The bits of a byte string as a stream reads them, one at a time: forward least or most
// significant first, or backward from the last byte, each most significant first.
std::vector<int> StreamBits(const Bytes_t& bytes, MDB_bit_order order)
{
    std::vector<int> out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = order == MDB_bit_order::backward ? bytes[bytes.size() - 1 - i] : bytes[i];
        for (int k = 0; k < 8; ++k) out.push_back(order == MDB_bit_order::lsb_first ? (b >> k) & 1 : (b >> (7 - k)) & 1);
    }
    return out;
}

std::uint32_t ValueOf(const std::vector<int>& bits, std::size_t from, unsigned n, MDB_bit_order order)
{
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (order == MDB_bit_order::lsb_first) v |= std::uint64_t(bits[from + i]) << i;
        else v = (v << 1) | unsigned(bits[from + i]);
    }
    return static_cast<std::uint32_t>(v);
}

int GetBits(MDB_bits_type* rd, std::uint32_t* v, unsigned n)
{
    switch (rd->order) {
    case MDB_bit_order::lsb_first: return MDB_bits_get(rd, v, n);
    case MDB_bit_order::msb_first: return MDB_bits_get_msb(rd, v, n);
    default: return MDB_bits_get_back(rd, v, n);
    }
}

} // namespace

// A stream bounded by a section inside a longer file: each order reads the bits a one-bit-at-a-
// time model gives, up to the section's end; a read that crosses it fails, names the stream and
// the byte and bit it stopped at, and leaves the stream where it was (the bits left still read).
TEST(BitReader, SectionBoundsEveryOrder)
{
    // File: 3 bytes before the section, 7 in it, 4 after; blocks of 3 bytes cut the words.
    const Bytes_t file = Counting(14);
    const Bytes_t inside(file.begin() + 3, file.begin() + 10);
    struct Case_t {
        const char* label;
        MDB_bit_order order;
        std::vector<unsigned> widths;  // read in turn; their sum stays inside the section
        unsigned crossing;             // then a read of this width runs past its end
    } cases[] = {
        {"lsb, whole words", MDB_bit_order::lsb_first, {32, 20}, 5},
        {"lsb, odd widths", MDB_bit_order::lsb_first, {3, 17, 9, 1, 21}, 32},
        {"lsb, up to the last bit", MDB_bit_order::lsb_first, {31, 25}, 1},
        {"msb, odd widths", MDB_bit_order::msb_first, {5, 32, 11}, 9},
        {"msb, up to the last bit", MDB_bit_order::msb_first, {1, 32, 23}, 1},
        {"backward, odd widths", MDB_bit_order::backward, {7, 26, 13}, 11},
        {"backward, up to the last bit", MDB_bit_order::backward, {32, 24}, 1},
    };
    for (const Case_t& c : cases) {
        for (std::uint32_t block : {3u, 512u}) {
            SCOPED_TRACE(std::string(c.label) + ", block " + std::to_string(block));
            MDB_section_type sec;
            ASSERT_EQ(MDB_section_open(&sec, FileOf(file, block), 3, 7, "test section"), MDB_OK);
            if (c.order == MDB_bit_order::backward) sec.position = sec.end - 1;
            MDB_bits_type rd;
            ASSERT_EQ(MDB_bits_open(&rd, sec, c.order, "bounded stream"), MDB_OK);
            const std::vector<int> model = StreamBits(inside, c.order);
            std::size_t at = 0;
            for (unsigned n : c.widths) {
                std::uint32_t v = 0;
                ASSERT_EQ(GetBits(&rd, &v, n), MDB_OK) << n;
                EXPECT_EQ(v, ValueOf(model, at, n, c.order)) << "width " << n << " at bit " << at;
                at += n;
            }
            EXPECT_EQ(MDB_bits_used(&rd), at);
            EXPECT_EQ(MDB_bits_left(&rd), model.size() - at);
            const std::size_t left = model.size() - at;
            ASSERT_LT(left, c.crossing);
            MDB_failure_clear();
            std::uint32_t v = 0xDEAD;
            EXPECT_EQ(GetBits(&rd, &v, c.crossing), MDB_BAD_DATA);
            EXPECT_EQ(v, 0xDEADu) << "nothing read";
            ASSERT_NE(MDB_last_failure().what, nullptr);
            EXPECT_STREQ(MDB_last_failure().what, "bounded stream");
            const std::size_t byteInSection = at / 8;
            const std::uint64_t expectByte = c.order == MDB_bit_order::backward ? 9 - byteInSection : 3 + byteInSection;
            EXPECT_EQ(MDB_last_failure().offset, expectByte);
            EXPECT_EQ(MDB_last_failure().bit, at % 8);
            if (left > 0) {
                ASSERT_EQ(GetBits(&rd, &v, static_cast<unsigned>(left)), MDB_OK);
                EXPECT_EQ(v, ValueOf(model, at, static_cast<unsigned>(left), c.order)) << "the bits left";
            }
            EXPECT_EQ(GetBits(&rd, &v, 1), MDB_BAD_DATA) << "the section is used up";
        }
    }
}

// Whole-byte reads of a stream stop at the section's end the same way.
TEST(BitReader, ByteReadsStopAtTheSectionEnd)
{
    const Bytes_t file = Counting(10);
    MDB_section_type sec;
    ASSERT_EQ(MDB_section_open(&sec, FileOf(file, 4), 2, 5, "test section"), MDB_OK);
    MDB_bits_type rd;
    ASSERT_EQ(MDB_bits_open(&rd, sec, MDB_bit_order::lsb_first, "byte stream"), MDB_OK);
    std::uint32_t v;
    ASSERT_EQ(MDB_bits_get(&rd, &v, 8), MDB_OK);
    EXPECT_EQ(v, file[2]);
    std::uint8_t out[5] = {};
    EXPECT_EQ(MDB_bits_read(&rd, out, 5), MDB_BAD_DATA);
    ASSERT_EQ(MDB_bits_read(&rd, out, 4), MDB_OK);
    EXPECT_EQ(Bytes_t(out, out + 4), Bytes_t(file.begin() + 3, file.begin() + 7));
    EXPECT_EQ(MDB_bits_byte_position(&rd), 7u);
    EXPECT_EQ(MDB_bits_seek(&rd, 8), MDB_BAD_DATA) << "past the section";
    ASSERT_EQ(MDB_bits_seek(&rd, 7), MDB_OK) << "to its end";
    EXPECT_EQ(MDB_bits_byte(&rd, &v), MDB_BAD_DATA);
    ASSERT_EQ(MDB_bits_seek(&rd, 6), MDB_OK);
    ASSERT_EQ(MDB_bits_byte(&rd, &v), MDB_OK);
    EXPECT_EQ(v, file[6]);

    ASSERT_EQ(MDB_bits_open_range(&rd, FileOf(file, 4), 2, 5, MDB_bit_order::backward, "byte stream"), MDB_OK);
    ASSERT_EQ(MDB_bits_read_back(&rd, out, 5), MDB_OK);
    EXPECT_EQ(out[0], file[6]) << "from the section's last byte";
    EXPECT_EQ(out[4], file[2]);
    EXPECT_EQ(MDB_bits_read_back(&rd, out, 1), MDB_BAD_DATA) << "below the section's start";
    EXPECT_EQ(MDB_last_failure().offset, 1u);
}

// A look at the next 32 bits (most significant first) takes nothing, gives 0 for the bits past
// the section's end, and leaves the stream reading on as before, across small blocks too.
TEST(BitReader, PeekShowsTheNextBitsWithoutTakingThem)
{
    const Bytes_t file = Counting(9);
    for (MDB_bit_order order : {MDB_bit_order::msb_first, MDB_bit_order::backward}) {
        for (std::uint32_t block : {2u, 512u}) {
            SCOPED_TRACE(std::to_string(int(order)) + ", block " + std::to_string(block));
            MDB_section_type sec;
            ASSERT_EQ(MDB_section_open(&sec, FileOf(file, block), 2, 6, "test section"), MDB_OK);
            if (order == MDB_bit_order::backward) sec.position = sec.end - 1;
            const std::vector<int> model = StreamBits(Bytes_t(file.begin() + 2, file.begin() + 8), order);
            MDB_bits_type rd;
            ASSERT_EQ(MDB_bits_open(&rd, sec, order, "peeked stream"), MDB_OK);
            std::size_t at = 0;
            for (unsigned n : {5u, 12u, 20u, 7u, 4u}) {
                std::uint32_t window = 0, v = 0;
                ASSERT_EQ(MDB_bits_peek_msb(&rd, &window), MDB_OK);
                const unsigned real = static_cast<unsigned>(std::min<std::size_t>(32, model.size() - at));
                const std::uint32_t expect = real == 0 ? 0 : ValueOf(model, at, real, order) << (32 - real);
                EXPECT_EQ(window, expect) << "at bit " << at;
                ASSERT_EQ(GetBits(&rd, &v, n), MDB_OK);
                EXPECT_EQ(v, ValueOf(model, at, n, order)) << "at bit " << at;
                at += n;
            }
            EXPECT_EQ(MDB_bits_used(&rd), at);
        }
    }
}

// Taking a section's bytes block by block: each look gives the bytes up to the block's or the
// section's end, whichever comes first, and at the section's end none, with the failure noted.
TEST(SectionReader, PeekStopsAtBlockAndSectionEnds)
{
    const Bytes_t bytes = Counting(20);
    MDB_section_type sec;
    ASSERT_EQ(MDB_section_open(&sec, FileOf(bytes, 8), 5, 9, "test section"), MDB_OK);  // bytes 5 to 13
    Bytes_t got;
    std::vector<std::uint32_t> counts;
    for (;;) {
        const std::uint8_t* data = nullptr;
        MDB_failure_clear();
        const std::uint32_t n = MDB_section_peek(&sec, &data, "peeked section");
        if (n == 0) break;
        counts.push_back(n);
        got.insert(got.end(), data, data + n);
        sec.position += n;
    }
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{3, 6})) << "blocks of 8: 5-7, then 8-13 cut by the section";
    EXPECT_EQ(got, Bytes_t(bytes.begin() + 5, bytes.begin() + 14));
    ASSERT_NE(MDB_last_failure().what, nullptr);
    EXPECT_STREQ(MDB_last_failure().what, "peeked section");
    EXPECT_EQ(MDB_last_failure().offset, 14u);
}

// Unary counts: the 0 bits before each 1 bit of the stream, across bytes, words and blocks, as
// the stream's bits say; a longer run than the limit and a stream that ends in zeros fail.
TEST(BitReader, UnaryCountsTheZerosBeforeEachOne)
{
    Bytes_t file = {0x80, 0x00, 0x00, 0x00, 0x00, 0x41, 0x00, 0x10, 0x03, 0xFF, 0x00};
    for (MDB_bit_order order : {MDB_bit_order::msb_first, MDB_bit_order::backward}) {
        for (std::uint32_t block : {1u, 3u, 512u}) {
            SCOPED_TRACE(std::to_string(int(order)) + ", block " + std::to_string(block));
            const MDB_file_ptr f = FileOf(file, block);
            const std::vector<int> model = StreamBits(file, order);
            MDB_bits_type rd;
            ASSERT_EQ(MDB_bits_open_range(&rd, f, 0, file.size(), order, "unary stream"), MDB_OK);
            std::size_t at = 0;
            for (;;) {
                std::size_t next = at;
                while (next < model.size() && model[next] == 0) ++next;
                if (next == model.size()) break;
                std::uint32_t zeros = 0;
                ASSERT_EQ(MDB_bits_unary_msb(&rd, 64, &zeros), MDB_OK) << "at bit " << at;
                EXPECT_EQ(zeros, next - at) << "at bit " << at;
                at = next + 1;
            }
            EXPECT_EQ(MDB_bits_used(&rd), at);
            // Only zeros are left: the stream ends before their 1 bit.
            std::uint32_t zeros = 0;
            EXPECT_EQ(MDB_bits_unary_msb(&rd, 64, &zeros), MDB_BAD_DATA);
            EXPECT_STREQ(MDB_last_failure().what, "unary stream");
        }
    }
    // A run of zeros longer than the limit.
    const MDB_file_ptr f = FileOf(file, 512);
    MDB_bits_type rd;
    std::uint32_t zeros = 0;
    ASSERT_EQ(MDB_bits_open_range(&rd, f, 1, 8, MDB_bit_order::msb_first, "long run"), MDB_OK);
    EXPECT_EQ(MDB_bits_unary_msb(&rd, 33, &zeros), MDB_OK);  // 33 zeros, then the 1 of 0x41
    EXPECT_EQ(zeros, 33u);
    ASSERT_EQ(MDB_bits_open_range(&rd, f, 1, 8, MDB_bit_order::msb_first, "long run"), MDB_OK);
    EXPECT_EQ(MDB_bits_unary_msb(&rd, 32, &zeros), MDB_BAD_DATA);
    EXPECT_STREQ(MDB_last_failure().what, "long run");
}

// The one sign extension of the engine, against 64-bit arithmetic: bits above the width are
// dropped, widths of 0 and of 32 and more keep the value as it is.
TEST(EngineBytes, SignExtension)
{
    const auto reference = [](std::uint32_t v, unsigned bits) -> std::int64_t {
        if (bits == 0 || bits >= 32) return static_cast<std::int32_t>(v);
        const std::int64_t x = v & ((std::int64_t{1} << bits) - 1);
        return x >= (std::int64_t{1} << (bits - 1)) ? x - (std::int64_t{1} << bits) : x;
    };
    const std::uint32_t values[] = {0, 1, 0x7FF, 0x800, 0xFFF, 0x400000, 0x7FFFFF, 0x800000, 0xFFFFFF,
                                    0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0xDEADBEEFu};
    for (unsigned bits : {0u, 1u, 2u, 12u, 14u, 16u, 23u, 24u, 31u, 32u, 33u, 64u})
        for (std::uint32_t v : values) EXPECT_EQ(reference(v, bits), MDB_sign_extend(v, bits)) << v << " in " << bits;
    const std::uint8_t south[3] = {0x00, 0x00, 0x80};
    EXPECT_EQ(-0x800000, MDB_le24s(south));
}

// Field numbers: the first byte's low bits give the width, and are not part of the value.
TEST(EngineBytes, FieldNumbers)
{
    struct Case_t {
        std::vector<std::uint8_t> bytes;
        std::uint32_t value;
    } cases[] = {
        {{0x0B}, 5},
        {{0xFF}, 127},
        {{0x06, 0x01}, 65},
        {{0xFE, 0xFF}, 0x3FFF},
        {{0x04, 0x00, 0x01}, 8192},
        {{0x00, 0x00, 0x00, 0x01}, 0x200000},
        {{0xF8, 0xFF, 0xFF, 0xFF}, 0x1FFFFFFF},
    };
    for (const Case_t& c : cases) {
        ASSERT_EQ(c.bytes.size(), MDB_fieldnum_size(c.bytes[0])) << c.value;
        EXPECT_EQ(c.value, MDB_fieldnum_value(c.bytes.data(), MDB_fieldnum_size(c.bytes[0])));
    }
}
