/*
 * Runs two tables of cases through glo::StringReplace, one whose placeholders can be filled and
 * one whose misuse must throw, then tries glo::NarrowToByte at the edges of a byte. Some failing
 * calls pass an invented file name and line, which the exception must carry.
 */
#include "glo/GLO_String.h"

#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

namespace {

// Rows from the worked examples of the placeholder rules.
struct ReplaceCase_t {
    const char* label;
    const char* text;
    std::vector<std::string> args;
    const char* expected;
};

// The digit is an index into args: "%1 of %0" with {"a", "b"} gives "b of a".
const ReplaceCase_t kReplaceCases[] = {
    {"reordered", "%1 of %0", {"a", "b"}, "b of a"},
    {"literal percent", "100%%", {}, "100%"},
    {"repeated placeholder", "%0%0", {"x"}, "xx"},
    {"no placeholder", "plain", {}, "plain"},
    {"empty text", "", {}, ""},
    {"argument not expanded again", "%0 %1", {"%1", "y"}, "%1 y"},
    {"percent in argument kept", "[%0]", {"50%"}, "[50%]"},
    {"double percent then digit", "%%0", {}, "%0"},
    {"all ten", "%9%8%7%6%5%4%3%2%1%0", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9876543210"},
    {"empty argument", "a%0b", {""}, "ab"},
};

TEST(GloStringReplace, ReplacesPlaceholders)
{
    for (const auto& c : kReplaceCases) {
        // The form given a modifiable string edits it in place, while the const string below gets
        // its result returned, so both forms are checked against the same row.
        std::string text = c.text;
        glo::StringReplace(text, c.args, __FILE__, __LINE__);
        EXPECT_EQ(text, c.expected) << c.label;
        const std::string constText = c.text;
        EXPECT_EQ(glo::StringReplace(constText, c.args, __FILE__, __LINE__), c.expected) << c.label;
    }
}

struct BadCase_t {
    const char* label;
    const char* text;
    std::vector<std::string> args;
};

// The digits 0 to 9 can name at most ten arguments, which is why the row with eleven must fail.
const BadCase_t kBadCases[] = {
    {"lone percent at end", "50%", {}},
    {"percent before letter", "%a", {"x"}},
    {"unused argument", "%0", {"a", "b"}},
    {"digit without argument", "%1", {"a"}},
    {"more than ten arguments", "%0", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
};

TEST(GloStringReplace, MisuseIsAssertionAtCallersLine)
{
    for (const auto& c : kBadCases) {
        try {
            glo::StringReplace(std::string(c.text), c.args, "caller.cpp", 77);
            ADD_FAILURE() << c.label << ": no assertion";
        } catch (const glo::Assert_t& e) {
            EXPECT_STREQ(e.GetSourceFile(), "caller.cpp") << c.label;
            EXPECT_EQ(e.GetLine(), 77u) << c.label;
        }
    }
}

TEST(GloNarrowToByte, StoresBytesAndRejectsLargerValues)
{
    std::uint8_t b = 7;
    glo::NarrowToByte(255, b, __FILE__, __LINE__);
    EXPECT_EQ(b, 255);
    glo::NarrowToByte(0u, b, __FILE__, __LINE__);
    EXPECT_EQ(b, 0);

    // 9 differs from 0, the low byte of 256, so a store made before the range check would show
    // below.
    b = 9;
    try {
        glo::NarrowToByte(256, b, "caller.cpp", 12);
        ADD_FAILURE() << "256 accepted";
    } catch (const glo::OutOfRange_t& e) {
        EXPECT_STREQ(e.what(), "");
        EXPECT_STREQ(e.GetSourceFile(), "caller.cpp");
        EXPECT_EQ(e.GetLine(), 12u);
    }
    EXPECT_EQ(b, 9) << "destination untouched on failure";
    // Negative values compare as unsigned, so they are out of range too.
    EXPECT_THROW(glo::NarrowToByte(-1, b, __FILE__, __LINE__), glo::OutOfRange_t);
    // The low 32 bits of this value are zero, so a check made after cutting it to 32 bits would
    // accept it.
    EXPECT_THROW(glo::NarrowToByte(std::int64_t{1} << 40, b, __FILE__, __LINE__), glo::OutOfRange_t);
}

} // namespace
