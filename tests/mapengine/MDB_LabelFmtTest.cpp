// Label display formatting: separators, shield prefixes and marked parts.

#include "mapengine/objects/MDB_LabelFmt.h"
#include "mapengine/objects/MDB_Texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Supplies the prefix for a shield code, the first byte of a label. The variant matters for codes
// 4 to 6 alone, where it gives a single blank. The cases below show that the formatter asks for
// the variant by default and that flag 0x80000 turns it off.
const char* labelFmtPrefixText(int code, bool variant)
{
    switch (code) {
    case 1: return "I-";
    case 2: return "US ";
    case 3: return "Hwy ";
    case 4: case 5: case 6: return variant ? " " : "Hwy ";
    case 32: return "Exit ";
    default: return "";
    }
}

// The text services are global, so they are installed before each test and reset to defaults after
// it. Without the reset, the language test at the end of the file could find services installed.
class LabelFmt : public ::testing::Test {
protected:
    void SetUp() override
    {
        MDB_text_services_type s;
        s.label_prefix_text = labelFmtPrefixText;
        MDB_set_text_services(s);
    }
    void TearDown() override { MDB_set_text_services(MDB_text_services_type{}); }

    // Runs the formatter on a buffer that it edits in place, and returns the text up to the first
    // terminator.
    static std::string Fmt(const std::string& raw, std::uint32_t flags, int size = 64)
    {
        // The filler is not zero, so a terminator that the formatter failed to write is not hidden
        // by zeros already in the buffer.
        std::string buf(static_cast<std::size_t>(size), '\xAA');
        // Copies the terminator too. If raw and its terminator exceed size, the string grows while
        // the formatter is still told size: five characters with size 4 reach it as text without
        // an end inside its buffer.
        buf.replace(0, raw.size() + 1, raw.c_str(), raw.size() + 1);
        EXPECT_EQ(0, MDB_fmt_label(&buf[0], size, flags));
        const auto end = buf.find('\0');
        EXPECT_NE(std::string::npos, end) << "text must stay terminated";
        return buf.substr(0, end);
    }
};

struct Case_t {
    const char* label;
    std::string raw;
    std::uint32_t flags;
    std::string expected;
};

TEST_F(LabelFmt, RulesOfSeparatorsShieldsAndMarkers)
{
    // This byte separates the two alternative names held in one label.
    const std::string sep = "\x1D";
    // 0x1E and 0x1F enclose the marked part, and each becomes a blank when the whole name is
    // shown. Literals are split after such escapes because a hex escape also takes in any hex
    // digits that follow it.
    const std::string marked = std::string("\x1E") + "St" + "\x1F" + "Johns Road";
    // Near-identical flags differ in their fallback: without a separator, 0x10 yields the whole
    // text and 0x80 yields nothing. A shield code is replaced only with 0x4, and adding 0x2 then
    // drops the prefix as well. 0x20000 puts 0x1B between prefix and text, unless the text brings
    // its own marker.
    const Case_t cases[] = {
        {"first part", "Main" + sep + "Haupt", 0, "Main"},
        {"second part", "Main" + sep + "Haupt", 0x10, "Haupt"},
        {"second only", "Main" + sep + "Haupt", 0x80, "Haupt"},
        {"raw keeps the separator", "Main" + sep + "Haupt", 0x1, "Main" + sep + "Haupt"},
        {"second only without separator", "Main", 0x80, ""},
        {"second part without separator", "Main", 0x10, "Main"},
        {"whole name", marked, 0, " St Johns Road"},
        {"marked part", marked, 0x2, "St"},
        {"after the marked part", marked, 0x40000, " Johns Road"},
        {"no-blank markers removed", "\x1B" "Dr\x1C" "Smith", 0, "DrSmith"},
        {"after a no-blank end", "\x1B" "Dr\x1C" "Smith", 0x40000, "Smith"},
        {"nothing marked, after-part is empty", "Plain", 0x40000, ""},
        {"contour labels keep markers", marked, 0x100, marked},
        {"height labels blank the start marker", marked, 0x200, " St\x1FJohns Road"},
        {"shield prefix", "\x01" "95", 0x4, "I-95"},
        {"shield as marked part", "\x01" "95", 0x4 | 0x2, "95"},
        {"shield prefix variant", "\x04" "12", 0x4 | 0x80000, "Hwy 12"},
        {"shield prefix, default variant", "\x04" "12", 0x4, " 12"},
        {"shield mark after the prefix", "\x02" "66", 0x4 | 0x20000, "US \x1B" "66"},
        {"shield mark, text already marked", "\x02\x1E" "66\x1F", 0x4 | 0x20000, "US \x1E" "66\x1F"},
        {"shield code left without the prefix flag", "\x01" "95", 0, "\x01" "95"},
        {"marked part behind a shield code", "\x01\x1E" "95\x1F" "x", 0x2, "\x01" "95"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Fmt(c.raw, c.flags)) << c.label;
}

TEST_F(LabelFmt, PrefixThatDoesNotFitIsCutAndTerminated)
{
    // Four bytes hold three characters and the terminator, so the prefix loses its blank and the
    // number is dropped entirely.
    EXPECT_EQ("Hwy", Fmt("\x03" "1234", 0x4, 4));
    // The mark takes precedence over the prefix: one byte is kept for it and one for the
    // terminator, leaving two characters of "US " here and one with a size of 3.
    EXPECT_EQ("US\x1B", Fmt("\x02" "66", 0x4 | 0x20000, 4));
    EXPECT_EQ("U\x1B", Fmt("\x02" "66", 0x4 | 0x20000, 3));
}

TEST_F(LabelFmt, UnterminatedInputIsCutToTheBuffer)
{
    // No terminator fits behind the four letters, so the last one gives way to it, and the call
    // still reports success.
    char buf[4] = {'A', 'B', 'C', 'D'};
    EXPECT_EQ(0, MDB_fmt_label(buf, 4, 0));
    EXPECT_STREQ("ABC", buf);
}

// Uses no fixture, so no services are set up for it; the last check depends on that.
TEST(MapLanguage, LanguagesOutsideTheTableHaveNoPreference)
{
    EXPECT_EQ(4, MDB_language_number(1033));
    EXPECT_EQ(16, MDB_language_number(2070));
    EXPECT_EQ(0, MDB_language_number(1041));
    EXPECT_EQ(0, MDB_language_number(1049));  // not in the table: no preference, no failure
    EXPECT_EQ(0, MDB_map_language_code());    // no services installed
}

} // namespace
