// House numbers: the display text of every format and the readings of typed numbers.

#include "mapengine/queries/MDB_HouseNum.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Size is the capacity told to the formatter, terminator included. It must stay at or below the 32
// bytes of the local array.
std::string Format(std::int32_t number, unsigned code, unsigned variant, int size = 20)
{
    char text[32];
    // The filler makes a missing terminator visible: the returned string would run on into the x's
    // and the comparison would fail.
    std::fill(text, text + sizeof text, 'x');
    MDB_fmt_house_number(text, size, number, MDB_hnum_format(code, variant));
    return text;
}

// Joined numbers are split by powers of ten. Code 7 takes 12005 as 12 and 005 (1000), code 9 takes
// 120345 as 12 and 0345 (10000). In code 15, 312 is 12 * 26 + 0, which gives "12A" before the 5.
// In code 16, 28 is 1 * 26 + 2, which gives "ABC". For codes 1 to 4 the letter is (code - 1) * 8 +
// variant, so code 2 with variant 1 is letter 9, 'J'.
TEST(HouseNumberFormat, EveryFormatCode)
{
    // Expected texts worked out by hand from the format table.
    struct Case_t {
        std::int32_t number;
        unsigned code, variant;
        const char* text;
    } cases[] = {
        {12, 0, 0, "12"},
        {-7, 0, 0, "-7"},
        {12, 1, 0, "A12"},
        {12, 2, 1, "J12"},
        {12, 4, 7, "`12"},  // letter 31: the character after 'Z' + 5, not range-checked
        {12, 5, 2, "E12"},
        {12, 5, 5, " 12"},
        {12, 6, 0, "12E"},
        {12, 6, 1, "12W"},
        {12, 6, 2, "12 "},
        {12005, 7, 2, "12E005"},
        {12345, 8, 0, "N12W345"},
        {120345, 9, 3, "S12E0345"},
        {1200345, 10, 7, "W12S00345"},
        {1205, 11, 0, "12-05"},
        {12005, 12, 0, "12-005"},
        {120005, 13, 0, "12-0005"},
        {7, 14, 0, "007"},
        {123, 14, 0, "0123"},
        {1234, 14, 0, "01234"},
        {312005, 15, 0, "12A5"},
        {1012, 16, 0, "AB12"},
        {1012, 16, 1, "AB-12"},
        {28012, 16, 2, "ABC12"},
        {28012, 16, 3, "ABC-12"},
        {1012, 16, 4, ""},
        {12, 20, 0, ""},
        {12, 31, 7, ""},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, Format(c.number, c.code, c.variant));
    }
}

TEST(HouseNumberFormat, CutsToTheBufferAndAlwaysTerminates)
{
    // The size counts the terminator, so 5 leaves room for four digits and 1 leaves room for none.
    EXPECT_EQ("1234", Format(1234567, 0, 0, 5));
    EXPECT_EQ("", Format(12, 0, 0, 1));
    // The widest texts of extreme numbers fit the work buffer.
    EXPECT_EQ("-2147483648", Format(INT_MIN, 0, 0));
    // Division truncates toward zero, so both parts of INT_MIN / 1000 stay negative and the minus
    // sign appears twice. The 13 characters still fit the default size of 20.
    EXPECT_EQ("-2147483E-648", Format(INT_MIN, 7, 2));
    char untouched[2] = {'x', 'y'};
    // With size 0 there is no room even for a terminator, so the first byte must stay as it was.
    MDB_fmt_house_number(untouched, 0, 5, 0);
    EXPECT_EQ('x', untouched[0]);
}

// One parsed reading with the packed format byte taken apart, so that the expected rows can be
// written as code, variant and number.
struct Reading_t {
    unsigned code, variant;
    std::int32_t number;
};

// Room must not exceed 8, the length of the local array. The result keeps the parser's order,
// which the tests compare too.
std::vector<Reading_t> Parse(const char* text, std::uint8_t room = 8)
{
    MDB_hnum_type out[8];
    const std::uint8_t n = MDB_parse_house_number(text, out, room);
    std::vector<Reading_t> r;
    // The low five bits hold the code and the bits above them the variant: code 7 with variant 2
    // is 2 * 32 + 7 = 71.
    for (unsigned i = 0; i < n; ++i)
        r.push_back({static_cast<unsigned>(out[i].format & 0x1F), static_cast<unsigned>(out[i].format >> 5), out[i].number});
    return r;
}

// Must stay in the namespace of Reading_t: the vector comparison inside EXPECT_EQ finds it by
// argument-dependent lookup.
bool operator==(const Reading_t& a, const Reading_t& b)
{
    return a.code == b.code && a.variant == b.variant && a.number == b.number;
}

// GoogleTest finds this by name and uses it in failure messages; without it a reading would print
// as raw bytes.
void PrintTo(const Reading_t& r, std::ostream* os)
{
    *os << "(" << r.code << " v" << r.variant << ", " << r.number << ")";
}

TEST(HouseNumberParse, ReadingsOfTypedNumbers)
{
    const std::int32_t kMax = INT_MAX;
    struct Case_t {
        const char* text;
        // A small room shortens the list and keeps the first readings: "012" with room 1 loses the
        // zero-padded reading.
        std::uint8_t room;
        std::vector<Reading_t> readings;
    } cases[] = {
        {"12", 8, {{0, 0, 12}}},
        {"012", 8, {{0, 0, 12}, {14, 0, 12}}},
        {"012", 1, {{0, 0, 12}}},
        {"", 8, {{0, 0, 0}}},
        {"12A5", 8, {{15, 0, (12 * 26 + 0) * 1000 + 5}}},
        {"12E5", 8, {{15, 0, (12 * 26 + 4) * 1000 + 5}, {7, 2, 12005}}},
        {"N12W345", 8, {{8, 0, 12345}, {9, 0, 120345}, {10, 0, 1200345}}},
        {"N12W0345", 8, {{8, 0, 12345}, {9, 0, 120345}, {10, 0, 1200345}}},
        {"N12W000", 8, {{8, 0, 12000}, {9, 0, 120000}, {10, 0, 1200000}}},
        {"E12N5", 8, {{8, 5, 12005}, {9, 5, 120005}, {10, 5, 1200005}}},
        {"N12N5", 8, {{0, 0, 12}}},  // the letters do not cross
        {"12-5", 8, {{11, 0, 1205}, {12, 0, 12005}, {13, 0, 120005}}},
        {"12-05", 8, {{11, 0, 1205}, {12, 0, 12005}, {13, 0, 120005}}},
        {"12-12345", 8, {{0, 0, 12}}},
        {"AB12", 8, {{16, 0, 1012}, {16, 1, 1012}}},
        {"AB-12", 8, {{16, 1, 1012}, {16, 0, 1012}}},
        {"ABC12", 8, {{16, 2, 28012}, {16, 3, 28012}}},
        {"ABC-12", 8, {{16, 3, 28012}, {16, 2, 28012}}},
        {"AB12", 1, {{16, 0, 1012}}},
        {"ABCD12", 8, {{0, 0, 12}}},
        {"A-B12", 8, {{0, 0, 12}}},
        {"B7", 8, {{1, 1, 7}}},
        {"N7", 8, {{2, 5, 7}, {5, 0, 7}}},
        {"W7", 8, {{3, 6, 7}, {5, 3, 7}}},
        {"12E", 8, {{6, 0, 12}}},
        {"12W", 8, {{6, 1, 12}}},
        {"12A", 8, {{0, 0, 12}}},
        {"12e", 8, {{0, 0, 12}}},
        {"-12", 8, {{0, 0, 12}}},
        {" 1 2 ", 8, {{0, 0, 12}}},
        // Long typed numbers saturate instead of overflowing.
        {"99999999999", 8, {{0, 0, kMax}}},
        {"N99999999999W1", 8, {{8, 0, kMax}, {9, 0, kMax}, {10, 0, kMax}}},
        {"AB99999999999", 8, {{16, 0, kMax}, {16, 1, kMax}}},
        {"99999999999A99", 8, {{15, 0, kMax}}},
        {"99999999999-1", 8, {{11, 0, kMax}, {12, 0, kMax}, {13, 0, kMax}}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.text);
        // Vector equality checks count and order as well, so a changed preference such as "AB-12"
        // giving variant 0 first fails here.
        EXPECT_EQ(c.readings, Parse(c.text, c.room));
    }
}

TEST(HouseNumberParse, ReadingsPrintAsTyped)
{
    // The reading of the format the user meant prints the typed text again.
    struct Case_t {
        const char* text;
        // Index of the reading to print again. "012" needs index 1, because index 0 is the plain
        // number and would print "12".
        std::size_t reading;
    } cases[] = {{"012", 1}, {"12-5", 0}, {"N12W345", 0}, {"AB-12", 0}, {"ABC12", 0}, {"12E", 0}, {"12E005", 1}};
    // Runs parallel to the cases by index, so a new case needs a text here as well. It is kept
    // apart because padding can differ from the input: "12-5" prints as "12-05".
    const char* printed[] = {"012", "12-05", "N12W345", "AB-12", "ABC12", "12E", "12E005"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        MDB_hnum_type out[8];
        const std::uint8_t n = MDB_parse_house_number(cases[i].text, out, 8);
        // Stops the test before an index past the readings that were filled in.
        ASSERT_GT(n, cases[i].reading);
        char text[20];
        MDB_fmt_house_number(text, sizeof text, out[cases[i].reading].number, out[cases[i].reading].format);
        EXPECT_STREQ(printed[i], text);
    }
}

TEST(HouseNumberParse, NoRoomWritesNothing)
{
    MDB_hnum_type out[1];
    EXPECT_EQ(0, MDB_parse_house_number("12", out, 0));
    // A null output array yields no readings, even when the room given is 4.
    EXPECT_EQ(0, MDB_parse_house_number("12", nullptr, 4));
    // A null text reads like an empty one: a single reading with number 0.
    EXPECT_EQ(1, MDB_parse_house_number(nullptr, out, 1));
    EXPECT_EQ(0, out[0].number);
}

} // namespace
