// Typed records on byte streams: the byte forms, reading back, and damaged input.

#include "bin/BIN_Record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the string byte by byte, so zeros inside it are kept, which a plain string literal would
// cut off.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Gives the bytes of one record in the newer form and checks that writing them succeeded.
std::string Written(bin::record_t& record)
{
    bin::basic_ostringstream out;
    bin::WriteRecord(out, record);
    EXPECT_TRUE(out.good());
    return out.str();
}

// Vectors from the record layouts: 'T' "abc" and an empty old-form 'C'.
TEST(BinRecord, ByteForms)
{
    bin::record_t t('T');
    // The length comes first, in four bytes with the low byte first, then the type, then the
    // payload. It counts the payload only: 3 for "abc", without the 'T'.
    t.write("abc", 3);
    EXPECT_EQ(Written(t), Bytes({0x03, 0x00, 0x00, 0x00, 0x54, 0x61, 0x62, 0x63}));

    // The old form puts the type first and has a length of just two bytes.
    bin::oldrecord_t c('C');
    bin::basic_ostringstream out;
    bin::WriteOldRecord(out, c);
    EXPECT_EQ(out.str(), Bytes({0x43, 0x00, 0x00}));

    bin::record_t big('X');
    // 300 is 0x012C, so the length takes more than one byte and the order shows: 2C 01 00 00.
    const std::string payload(300, 'z');
    big.write(payload.data(), payload.size());
    EXPECT_EQ(Written(big).substr(0, 5), Bytes({0x2C, 0x01, 0x00, 0x00, 'X'}));
}

TEST(BinRecord, ReadBackFromTheFirstPayloadByte)
{
    // Two records back to back, the second without a payload, so the same record object is filled
    // twice.
    bin::basic_stringstream in(Bytes({0x03, 0x00, 0x00, 0x00, 0x54, 0x61, 0x62, 0x63}) + Bytes({0, 0, 0, 0, 'E'}));
    bin::record_t record;
    ASSERT_TRUE(bin::ReadRecord(in, record));
    EXPECT_EQ(record.GetType(), 'T');
    EXPECT_EQ(record.GetPayload(), "abc");
    // Looking at the payload with GetPayload() does not move the reading position, so the first
    // get() still gives its first byte.
    EXPECT_EQ(record.get(), 'a');

    ASSERT_TRUE(bin::ReadRecord(in, record));
    EXPECT_EQ(record.GetType(), 'E');
    EXPECT_EQ(record.GetPayload(), "") << "a reused record holds only the new payload";

    // The third read starts exactly at the end of the data. It fails with eof but not bad, which
    // is how a reader tells the last record from a damaged file.
    EXPECT_FALSE(bin::ReadRecord(in, record));
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.bad()) << "a clean end of the data is not damage";
}

TEST(BinRecord, OldFormReadBack)
{
    // The length 02 00 announces two bytes, and 34 12 with the low byte first is 0x1234.
    bin::basic_stringstream in(Bytes({'P', 0x02, 0x00, 0x34, 0x12}));
    bin::oldrecord_t record;
    ASSERT_TRUE(bin::ReadOldRecord(in, record));
    EXPECT_EQ(record.GetType(), 'P');
    std::uint16_t value = 0;
    EXPECT_TRUE(bin::ReadU16(record, value));
    EXPECT_EQ(value, 0x1234);
}

// One piece of input that holds no whole record. The flag bad separates data that simply ended
// from data that broke off after a record had begun.
struct Damaged_t {
    const char* label;
    std::string bytes;
    bool oldForm;
    bool bad;   // cut short inside a record, not at its start
};

TEST(BinRecord, DamagedInputFailsTheStream)
{
    const Damaged_t cases[] = {
        {"empty", "", false, false},
        {"part of the length", Bytes({0x03, 0x00}), false, true},
        {"ends after the length", Bytes({0x03, 0x00, 0x00, 0x00}), false, true},
        {"payload cut short", Bytes({0x03, 0x00, 0x00, 0x00, 'T', 'a'}), false, true},
        // A length of 4 GiB - 1 over a few bytes: fails at the real end, allocates nothing large.
        {"huge length", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 'T', 'a', 'b'}), false, true},
        {"old: empty", "", true, false},
        {"old: type only", Bytes({'C'}), true, true},
        {"old: payload cut short", Bytes({'C', 0x05, 0x00, 'a', 'b'}), true, true},
    };
    for (const auto& c : cases) {
        bin::basic_stringstream in(c.bytes);
        bin::record_t record('?');
        if (c.oldForm)
            bin::ReadOldRecord(in, record);
        else
            bin::ReadRecord(in, record);
        // Every case sets fail, so a loop that tests only the stream ends either way; bad then
        // says whether something was lost.
        EXPECT_TRUE(in.fail()) << c.label;
        EXPECT_EQ(in.bad(), c.bad) << c.label;
    }
    bin::basic_stringstream in(Bytes({0x03, 0x00, 0x00, 0x00}));
    // The '?' stands for whatever the record held before. The length could be read here but the
    // type could not, so the old type has to remain.
    bin::record_t record('?');
    bin::ReadRecord(in, record);
    EXPECT_EQ(record.GetType(), '?') << "the type is unchanged when none was read";
}

TEST(BinRecord, OldFormRefusesAnOverlongPayload)
{
    bin::record_t record('C');
    // The old form's two length bytes reach only 65535. Cut to 16 bits, 70000 would be written as
    // 4464 and a reader would lose its place, so the write fails before even the type goes out.
    const std::string payload(70000, 'x');
    record.write(payload.data(), payload.size());
    bin::basic_ostringstream out;
    bin::WriteOldRecord(out, record);
    EXPECT_TRUE(out.fail());
    EXPECT_EQ(out.str(), "");
}

// Records nest: a record's payload may itself hold records, as user-data files do.
TEST(BinRecord, FieldsAndNestedRecordsRoundTrip)
{
    // A record is a stream itself: what is written into it becomes its payload.
    bin::record_t inner('W');
    bin::WriteZString(inner, "Home");
    bin::WriteLE<std::int32_t>(inner, -5);
    bin::WriteLE<double>(inner, 47.5);
    bin::record_t outer('L');
    // The inner record is written once it is complete, because its length goes out ahead of its
    // bytes. It holds 5 + 4 + 8 = 17 bytes, so the outer payload is 4 + 1 + 17 = 22.
    bin::WriteRecord(outer, inner);

    bin::basic_stringstream file(Written(outer));
    bin::record_t readOuter, readInner;
    ASSERT_TRUE(bin::ReadRecord(file, readOuter));
    ASSERT_TRUE(bin::ReadRecord(readOuter, readInner));
    std::string name;
    std::int32_t number = 0;
    double value = 0;
    bin::ReadZString(readInner, name);
    bin::ReadLE(readInner, number);
    bin::ReadLE(readInner, value);
    // Reading the last field up to the final byte leaves the stream good, so the fields used no
    // more than the payload held.
    ASSERT_TRUE(readInner.good());
    EXPECT_EQ(name, "Home");
    EXPECT_EQ(number, -5);
    EXPECT_EQ(value, 47.5);
}

} // namespace
