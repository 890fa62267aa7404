/*
 * Turns text into numbers and numbers into text and compares both with fixed expectations.
 * ParseNumber must use up the whole text or throw glo::InvalidInput_t with one of two message ids,
 * and FormatNumberText must write what a stream of the same locale would, but without group
 * separators. The table tests name the running row through SCOPED_TRACE, so a failure can be
 * traced to its row. A round trip joins the two functions. Calls without a locale depend on the
 * test environment making the user's locale US English.
 */
#include "mat/MAT_NumberText.h"

#include "glo/GLO_Exception.h"
#include "glo/GLO_Locale.h"
#include "mat/MAT_StringIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include <limits>
#include <string>

namespace {

// The round trip test keeps the address of this locale, so the reference has to stay valid after
// the call.
const std::locale& German() { return glo::MakeLocale("German", "Germany", 1252); }

// Rows from the worked examples of number parsing, plus the stream's own limits.
struct ParseCase_t {
    const char* label;
    // A std::string and not a char pointer, so that a row can hold a NUL: std::string("1\0", 2) is
    // two characters long.
    std::string text;
    double value;          // when id is 0
    std::uint32_t id;      // the message id of the expected glo::InvalidInput_t
};

// The id tells how far reading got. "12,5" starts with a valid 12 and leaves ",5" over, while
// "abc" has no number at all. 1e999 exceeds the largest double, about 1.8e308, and is refused
// rather than turned into infinity.
const ParseCase_t kParseCases[] = {
    {"plain", "12.5", 12.5, 0},
    {"leading blank skipped", " 12.5", 12.5, 0},
    {"leading tab and line break skipped", "\t\n7", 7.0, 0},
    {"negative with exponent", "-3e2", -300.0, 0},
    {"no leading digit", ".5", 0.5, 0},
    {"plus sign", "+4", 4.0, 0},
    {"trailing blank", "12.5 ", 0.0, mat::ids::kCharactersAfterNumber},
    {"decimal comma", "12,5", 0.0, mat::ids::kCharactersAfterNumber},
    {"trailing letters", "12.5abc", 0.0, mat::ids::kCharactersAfterNumber},
    {"embedded NUL", std::string("1\0", 2), 0.0, mat::ids::kCharactersAfterNumber},
    {"two numbers", "1 2", 0.0, mat::ids::kCharactersAfterNumber},
    {"empty", "", 0.0, mat::ids::kNotANumber},
    {"blanks only", "   ", 0.0, mat::ids::kNotANumber},
    {"letters", "abc", 0.0, mat::ids::kNotANumber},
    {"sign only", "-", 0.0, mat::ids::kNotANumber},
    {"overflow", "1e999", 0.0, mat::ids::kNotANumber},
    {"infinity is not a number here", "inf", 0.0, mat::ids::kNotANumber},
};

TEST(MatParseNumber, ReadsWholeTextOrNamesTheFault)
{
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(c.label);
        if (c.id == 0) {
            // Exact comparison works because each expected value, such as 12.5 or -300, has an
            // exact binary form.
            EXPECT_EQ(mat::ParseNumber(c.text), c.value);
            continue;
        }
        try {
            mat::ParseNumber(c.text);
            // ADD_FAILURE records the miss and lets the loop go on to the next row, where FAIL
            // would end the test.
            ADD_FAILURE() << "no exception";
        } catch (const glo::InvalidInput_t& e) {
            EXPECT_EQ(e.GetStringId(), c.id);
        }
    }
}

TEST(MatParseNumber, FailureCarriesTheUserMessage)
{
    try {
        mat::ParseNumber("x");
        FAIL() << "no exception";
    } catch (const glo::InvalidInput_t& e) {
        // The sentence is text 8008 of the test string table, so this also shows that the message
        // went through the string loader.
        EXPECT_EQ(e.GetText(), "Please enter a number.");
        EXPECT_NE(std::string(e.GetSourceFile()).find("MAT_NumberText"), std::string::npos);
    }
}

TEST(MatParseNumber, FollowsTheGivenLocaleStrictly)
{
    // A German user writes a decimal comma; a point there is not read as a decimal point, nor
    // skipped as a group separator (which would turn 1.500 into 1500 silently).
    EXPECT_EQ(mat::ParseNumber("12,5", German()), 12.5);
    EXPECT_THROW(mat::ParseNumber("12.5", German()), glo::InvalidInput_t);
    EXPECT_THROW(mat::ParseNumber("1.500", German()), glo::InvalidInput_t);
    // Numbers of files and map data.
    EXPECT_EQ(mat::ParseNumber("12.5", glo::UsEnglishLocale()), 12.5);
    // The comma groups digits in US English, yet it is refused too, so 1,500 can become neither 1
    // nor 1500.
    EXPECT_THROW(mat::ParseNumber("1,500", glo::UsEnglishLocale()), glo::InvalidInput_t);
}

struct FormatCase_t {
    const char* label;
    double value;
    // True asks for fixed notation with the given decimals. False gives general notation with six
    // significant digits whatever digits says: 999.9 with digits 3 stays 999.9, where three
    // significant digits would give 1e+03.
    bool fixed;
    std::int32_t digits;
    const char* us;      // US English
    const char* german;
};

const FormatCase_t kFormatCases[] = {
    {"fixed, no digits", 999.9, true, 0, "1000", "1000"},
    {"fixed, one digit", 1.0, true, 1, "1.0", "1,0"},
    {"fixed, never grouped", 1234567.25, true, 2, "1234567.25", "1234567,25"},
    {"fixed negative", -40.0, true, 0, "-40", "-40"},
    {"general keeps the value", 999.9, false, 3, "999.9", "999,9"},
    {"general, six significant digits", 1234.5678, false, 0, "1234.57", "1234,57"},
    {"general switches to exponent", 1234567.0, false, 0, "1.23457e+06", "1,23457e+06"},
    {"general whole number", 150.0, false, 1, "150", "150"},
};

TEST(MatFormatNumberText, WritesInTheLocaleWithoutGrouping)
{
    for (const auto& c : kFormatCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(mat::FormatNumberText(c.value, c.fixed, c.digits, glo::UsEnglishLocale()), c.us);
        EXPECT_EQ(mat::FormatNumberText(c.value, c.fixed, c.digits, German()), c.german);
    }
}

// The classic locale's texts (written without a stream) are what a classic stream writes, for
// halfway cases, tiny, huge and non-finite values, every precision used and beyond.
TEST(MatFormatNumberText, ClassicTextsAreWhatAClassicStreamWrites)
{
    // At no decimals 0.5, 1.5 and 2.5 are exact ties, whereas 1.005 is stored slightly below its
    // decimal form and is no tie at two. 4.9e-324 is the smallest positive double.
    const double values[] = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.05, 1.005, 999.95, 999.5, 12345.6789, -0.000123456,
                             1e-300, 1e21, 1.7976931348623157e308, 4.9e-324, 123456789012.0, std::nan(""),
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    const std::pair<bool, std::int32_t> styles[] = {{false, 0}, {true, 0}, {true, 1}, {true, 2}, {true, 3}, {true, 6}, {true, 17},
                                                    {true, 60}, {true, 61}, {true, -1}};
    for (const double v : values) {
        for (const auto& [fixed, digits] : styles) {
            std::ostringstream stream;
            stream.imbue(std::locale::classic());
            // In general notation the stream keeps its default precision of 6, so digits must not
            // reach it there.
            if (fixed) {
                stream.setf(std::ios_base::fixed, std::ios_base::floatfield);
                stream.precision(digits);
            }
            stream << v;
            EXPECT_EQ(mat::FormatNumberText(v, fixed, digits, std::locale::classic()), stream.str()) << v << " " << fixed << " " << digits;
        }
    }
}

TEST(MatFormatNumberText, UserLocaleIsTheTestsUsEnglish)
{
    EXPECT_EQ(mat::FormatNumberText(0.25, true, 2), "0.25");
    EXPECT_EQ(mat::ParseNumber("0.25"), 0.25);
}

TEST(MatFormatNumberText, ReadsBackWhatItWrites)
{
    const double values[] = {0.0, -0.5, 3.14159, 1852.0, 123456.789, -9.875};
    // Pointers, because an initializer list cannot hold references.
    for (const std::locale* locale : {&glo::UsEnglishLocale(), &German()}) {
        for (double v : values) {
            const std::string text = mat::FormatNumberText(v, true, 3, *locale);
            // Three decimals leave an error of at most half of 0.001: 3.14159 is written as 3.142
            // and comes back 0.00041 off. A group separator in 123456.789 would make ParseNumber
            // throw here.
            EXPECT_NEAR(mat::ParseNumber(text, *locale), v, 0.0005) << text;
        }
    }
}

TEST(MatFormatNumberText, NonFiniteValuesAreWrittenNotTrapped)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The digits and the notation have no effect on these words.
    EXPECT_EQ(mat::FormatNumberText(inf, true, 1), "inf");
    EXPECT_EQ(mat::FormatNumberText(-inf, false, 0), "-inf");
    EXPECT_EQ(mat::FormatNumberText(std::numeric_limits<double>::quiet_NaN(), true, 0), "nan");
}

} // namespace
