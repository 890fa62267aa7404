// Reading the map index of a product family and looking maps up in it.

#include "mpl/MPL_MapIndex.h"

#include "support/TestSupport.h"
#include "win/WIN_File.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes the lowest byte first whatever the byte order of the machine: 0x00120001 becomes 01 00 12
// 00.
void PutLe32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// "Midx", two bytes, record size, count, then the records.
std::string IndexBytes(std::uint32_t recordSize, std::uint32_t count,
                       const std::vector<mpl::MapIndexRecord_t>& records)
{
    std::string bytes = "Midx";
    // The explicit length keeps the NUL byte; without it the literal would end after one byte and
    // each later field would sit one byte early. The header is 4 + 2 + 4 + 4 = 14 bytes.
    bytes += std::string("\x01\x00", 2);
    PutLe32(bytes, recordSize);
    PutLe32(bytes, count);
    for (const auto& r : records) {
        PutLe32(bytes, r.mapId);
        PutLe32(bytes, r.productKey);
        PutLe32(bytes, r.imageNumber);
    }
    return bytes;
}

// Ascending as unsigned numbers. Compared as signed ones, 0x80000001 would be negative and belong
// first.
const std::vector<mpl::MapIndexRecord_t> kRecords = {
    {0x00000010, 0x00120001, 1}, {0x00001000, 0x00120002, 7}, {0x80000001, 0x00340001, 12345678}};

TEST(MplMapIndex, ReadsTheRecordsAndFindsThemByUnsignedId)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "family.idx", IndexBytes(12, 3, kRecords));
    const auto index = mpl::ReadMapIndex(dir / "family.idx");
    ASSERT_EQ(3u, index.size());
    for (const auto& wanted : kRecords) {
        const auto found = mpl::FindInMapIndex(index, wanted.mapId);
        ASSERT_TRUE(found.IsSet()) << wanted.mapId;
        EXPECT_EQ(wanted.productKey, found.Get().productKey);
        EXPECT_EQ(wanted.imageNumber, found.Get().imageNumber);
    }
    // One id below the first record, one between the first two, one between the last two and one
    // above the last.
    for (std::uint32_t absent : {0u, 0x11u, 0x7FFFFFFFu, 0xFFFFFFFFu})
        EXPECT_FALSE(mpl::FindInMapIndex(index, absent).IsSet()) << absent;
    EXPECT_FALSE(mpl::FindInMapIndex({}, 5).IsSet());
}

TEST(MplMapIndex, RecordsAreTwelveBytesAndTheCountIsOnlyAHint)
{
    struct Case_t {
        const char* what;
        std::uint32_t recordSize, count;
        std::size_t cut;  // bytes taken off the end
        std::size_t expected;
    };
    const Case_t cases[] = {
        {"a larger record size is not followed", 20, 3, 0, 3},
        {"a count above what the file holds", 12, 0xFFFFFFFFu, 0, 3},
        {"a count below it", 12, 1, 0, 3},
        {"a partial last record is dropped", 12, 3, 5, 2},
        {"a header without records", 12, 3, 36, 0},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = IndexBytes(c.recordSize, c.count, kRecords);
        // The three records take 36 bytes. Cutting 5 leaves 31, which is two whole records and 7
        // bytes over; cutting 36 leaves the bare header.
        bytes.resize(bytes.size() - c.cut);
        const auto index = mpl::ParseMapIndex(bytes);
        ASSERT_EQ(c.expected, index.size());
        // An empty index has no first record to look at.
        if (c.expected > 0) {
            EXPECT_EQ(kRecords[0].mapId, index[0].mapId);
        }
    }
}

TEST(MplMapIndex, BadHeadersAndMissingFiles)
{
    std::string wrongSignature = IndexBytes(12, 3, kRecords);
    wrongSignature[0] = 'X';
    EXPECT_THROW(mpl::ParseMapIndex(wrongSignature), glo::Assert_t);
    // One byte less than a record needs is refused, while the 20 in the test above is accepted.
    EXPECT_THROW(mpl::ParseMapIndex(IndexBytes(11, 3, kRecords)), glo::Assert_t);
    EXPECT_THROW(mpl::ParseMapIndex("Mid"), glo::Assert_t);
    // Seven bytes end inside the record size. The length is given because the literal contains a
    // NUL.
    EXPECT_THROW(mpl::ParseMapIndex(std::string("Midx\x01\x00\x0C", 7)), glo::Assert_t);

    support::TempDir_t dir;
    // Written as try and catch because the path carried by the exception is checked as well as its
    // type.
    try {
        mpl::ReadMapIndex(dir / "none.idx");
        FAIL() << "no throw";
    } catch (const win::FileNotFound_t& e) {
        EXPECT_EQ(dir / "none.idx", e.GetPath());
    }
}

} // namespace
