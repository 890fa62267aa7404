// The resource compiler: placeholder and id checks with the line they refer to, and sources of
// every resource type compiled into a file the loader reads back.

#include "pal/PAL_ResourceFile.h"
#include "pal/PAL_ResourceTemplates.h"
#include "rescomp/Rescomp.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Drives the resource compiler from both ends. Table-driven checks call the placeholder and
// version parsers directly, while the fixture tests compile whole source texts. In those,
// CompileSource fills a ResourceWriter_t and a list of errors; the good source is then built,
// parsed back and decoded, so writer and loader are checked against each other. The faulty sources
// are judged by their error texts, which start with source name and line number. Files a source
// refers to must be written to the temporary directory before compiling.
struct Placeholder_t {
    const char* text;
    int declared;
    const char* problem;  // "" when accepted, else part of the message
};

TEST(ResourceCompiler, ChecksPlaceholders)
{
    // A declared count of -1 stands for no declaration, so only the text itself is checked.
    // Numbers must run from %0 without a gap, in any order, and a repeated one counts once: "%0%0"
    // matches a declared 1. "%%" is a literal percent sign, so "%%0 is literal" uses no arguments.
    const Placeholder_t cases[] = {
        {"%0 KB", -1, ""},
        {"%0 KB", 1, ""},
        {"%1 of %0", 2, ""},
        {"%0%0", 1, ""},
        {"100%%", 0, ""},
        {"%%0 is literal", 0, ""},
        {"no arguments", -1, ""},
        {"%1 alone", -1, "%1 used but %0 is not"},
        {"%0 and %2", -1, "%2 used but %1"},
        {"50%", -1, "lone %"},
        {"%x", -1, "malformed placeholder %x"},
        {"% 0", -1, "malformed"},
        {"%0 KB", 2, "declares 2 argument(s) but uses 1"},
        {"plain", 1, "declares 1"},
    };
    for (const Placeholder_t& c : cases) {
        const std::string problem = rescomp::CheckPlaceholders(c.text, c.declared);
        // An accepted text must give an exactly empty result, since searching for "" would succeed
        // in any message. The other rows match just a fragment, which leaves the rest of the
        // wording free.
        if (*c.problem == '\0') EXPECT_EQ(problem, "") << c.text;
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << " gave: " << problem;
    }
}

TEST(ResourceCompiler, ParsesVersions)
{
    pal::FileVersion_t v;
    ASSERT_TRUE(rescomp::ParseVersion("1.2.3.65535", v));
    EXPECT_EQ(v, (pal::FileVersion_t{1, 2, 3, 65535}));
    // Exactly four parts are needed, each from 0 to 65535: 65535 passes above and 65536 fails
    // here. Empty parts, signs and letters are refused too.
    for (const char* bad : {"1.2.3", "1.2.3.65536", "1..3.4", "1.2.3.4.5", "a.b.c.d", "1.2.3.-4", ""})
        EXPECT_FALSE(rescomp::ParseVersion(bad, v)) << bad;
}

class Compile_t : public ::testing::Test {
protected:
    // Compiles text as one source in dir; returns the errors.
    std::vector<std::string> Compile(const std::string& text)
    {
        // Diagnostics are new for each call, but the writer belongs to the fixture, so resources
        // from several calls in one test would add up in it.
        rescomp::Diagnostics_t diagnostics;
        rescomp::CompileSource(text, "src.vrc", dir.Path(), writer, diagnostics);
        return diagnostics.errors;
    }
    pal::ResourceFile_t Built() { return pal::ResourceFile_t::Parse(writer.Build(), "built.res"); }

    support::TempDir_t dir;
    pal::ResourceWriter_t writer;
};

TEST_F(Compile_t, EveryResourceTypeReachesTheFile)
{
    // These eight bytes are the PNG signature. What follows is no real image, so this test relies
    // on the compiler accepting a bitmap without decoding it.
    support::WriteFile(dir / "splash.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
    support::WriteFile(dir / "gpx.xsd", "<xs:schema/>");
    // In the raw string, \" and \t reach the compiler as backslash sequences, so decoding them is
    // its job; the expected values below use ordinary C++ escapes.
    const auto errors = Compile(R"(# a comment
strings
  10101 [1] "%0 KB"
  4016      "day"   # trailing comment
  5000      "a long text " + "joined" + " with \"quotes\"\tand tab"
  7         ""
end
dialog 10510 300 180 "Product Information" resizable
  listview 10505 "" 7 7 286 150 report border tabstop
  button   1     "OK" 243 160 50 14 default tabstop
  static   -1    "Maps:" 7 164 60 8
  static   -1    "More:" 7 174 60 8
  custom   10515 "SLIDE_SHOW_WND" "" 0 0 100 60
end
menu 128
  popup "&File"
    item 57601 "&Open...\tCtrl+O"
    separator
    popup "Recent"
      item 57616 "None" grayed
    end
  end
end
accelerators 128
  57601 Ctrl+O
  57603 Shift+F5
end
bitmap 111 "splash.png"
custom XSD 1 "gpx.xsd"
strings
  10510 "ids of another type may repeat"
end
)");
    ASSERT_EQ(errors, std::vector<std::string>{});
    const pal::ResourceFile_t file = Built();
    EXPECT_EQ(file.FindString(10101).value(), "%0 KB");
    EXPECT_EQ(file.FindString(5000).value(), "a long text joined with \"quotes\"\tand tab");
    // An empty text is still an entry: id 7 must be found and hold "".
    EXPECT_TRUE(file.FindString(7).value().empty());
    EXPECT_EQ(file.FindString(10510).value(), "ids of another type may repeat");

    const pal::DialogTemplate_t d = pal::DecodeDialog(file.Find(pal::ResourceKind_t::kDialog, 10510).value(), "f", "d");
    EXPECT_EQ(d.caption, "Product Information");
    EXPECT_EQ(d.width, 300);
    EXPECT_EQ(d.style, pal::kStyleResizable);
    ASSERT_EQ(d.controls.size(), 5u);
    EXPECT_EQ(d.controls[0].style, pal::kStyleReport | pal::kStyleBorder | pal::kStyleTabStop);
    // Id -1 is stored as the 16-bit value 0xFFFF. Both static controls use it without an error,
    // although any other id repeated within a dialog is a duplicate.
    EXPECT_EQ(d.controls[2].id, 0xFFFFu);
    EXPECT_EQ(d.FindControl(10515)->className, "SLIDE_SHOW_WND");

    const auto menu = pal::DecodeMenu(file.Find(pal::ResourceKind_t::kMenu, 128).value(), "f", "m");
    ASSERT_EQ(menu.size(), 1u);
    ASSERT_EQ(menu[0].children.size(), 3u);
    EXPECT_EQ(menu[0].children[0].text, "&Open...\tCtrl+O");
    EXPECT_EQ(menu[0].children[1].kind, pal::MenuItemKind_t::kSeparator);
    EXPECT_EQ(menu[0].children[2].children.at(0).flags, pal::kMenuGrayed);

    const auto keys = pal::DecodeAccelerators(file.Find(pal::ResourceKind_t::kAccelerators, 128).value(), "f", "a");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].modifiers, pal::kModShift);
    EXPECT_EQ(keys[1].key, "F5");

    EXPECT_EQ(file.Find(pal::ResourceKind_t::kBitmap, 111)->substr(0, 4), "\x89PNG");
    EXPECT_EQ(file.FindCustom("XSD", 1).value(), "<xs:schema/>");
}

struct BadSource_t {
    const char* label;
    const char* source;
    const char* error;  // the expected first error, "src.vrc:<line>: ..." prefix included
};

TEST_F(Compile_t, ReportsEachFaultWithItsLine)
{
    support::WriteFile(dir / "notes.txt", "not a picture at all, and long enough to be one if it were one...");
    // Line numbers count from 1. A duplicate is reported where it appears the second time, and a
    // block without its end at the last line of the source. 4294967296 is 2^32, one more than 32
    // bits hold. The last row shows that custom type names are compared without regard to case,
    // the message keeping the later spelling.
    const BadSource_t cases[] = {
        {"duplicate string", "strings\n1 \"a\"\n1 \"b\"\nend\n", "src.vrc:3: duplicate string id 1"},
        {"gap in placeholders", "strings\n\n2 \"%1\"\nend\n", "src.vrc:3: string 2: placeholder %1 used but %0 is not"},
        {"declared count", "strings\n2 [2] \"%0\"\nend\n", "src.vrc:2: string 2: declares 2"},
        {"missing end", "strings\n1 \"a\"\n", "src.vrc:2: 'strings' block without 'end'"},
        {"dangling join", "strings\n1 \"a\" +\nend\n", "src.vrc:2: \"+\" must join two texts"},
        {"unclosed quote", "strings\n1 \"a\nend\n", "src.vrc:2: text without its closing quote"},
        {"id out of range", "strings\n4294967296 \"a\"\nend\n", "src.vrc:2: string id 4294967296 out of range"},
        {"text not UTF-8", "strings\n1 \"ok\"\n2 \"a\xC3(\"\nend\n", "src.vrc:3: string text is not UTF-8"},
        {"overlong UTF-8", "dialog 5 10 10 \"\xC0\xAF\"\nend\n", "src.vrc:1: caption is not UTF-8"},
        {"unknown statement", "stringz\n", "src.vrc:1: unknown statement stringz"},
        {"duplicate dialog", "dialog 5 10 10 \"a\"\nend\ndialog 5 10 10 \"b\"\nend\n", "src.vrc:3: duplicate dialog id 5"},
        {"duplicate control", "dialog 5 10 10 \"a\"\nedit 9 \"\" 0 0 1 1\nedit 9 \"\" 0 0 1 1\nend\n",
         "src.vrc:3: duplicate control id 9 in dialog 5"},
        {"unknown style", "dialog 5 10 10 \"a\"\nedit 9 \"\" 0 0 1 1 fancy\nend\n", "src.vrc:2: unknown style fancy"},
        {"unknown control", "dialog 5 10 10 \"a\"\nknob 9 \"\" 0 0 1 1\nend\n", "src.vrc:2: unknown control kind knob"},
        {"custom without class", "dialog 5 10 10 \"a\"\ncustom 9 \"\" \"\" 0 0 1 1\nend\n",
         "src.vrc:2: custom control without a class name"},
        {"bad key", "accelerators 1\n100 Ctrl+Quit\nend\n", "src.vrc:2: unknown key Quit"},
        {"bad modifier", "accelerators 1\n100 Hyper+Q\nend\n", "src.vrc:2: unknown modifier Hyper"},
        {"key twice", "accelerators 1\n100 Ctrl+O\n101 Ctrl+O\nend\n", "src.vrc:3: key Ctrl+O is used twice"},
        {"menu flag", "menu 1\nitem 5 \"a\" bold\nend\n", "src.vrc:2: unknown menu flag bold"},
        {"missing bitmap", "bitmap 1 \"none.png\"\n", "src.vrc:1: cannot read "},
        {"not a picture", "bitmap 1 \"notes.txt\"\n", "src.vrc:1: "},
        {"duplicate custom", "custom XSD 1 \"notes.txt\"\ncustom xsd 1 \"notes.txt\"\n", "src.vrc:2: duplicate xsd id 1"},
    };
    for (const BadSource_t& c : cases) {
        // Many rows reuse the same ids, such as dialog 5, so a shared writer would report
        // duplicates from earlier rows. That is why the fixture's Compile is not used here.
        pal::ResourceWriter_t fresh;
        rescomp::Diagnostics_t diagnostics;
        rescomp::CompileSource(c.source, "src.vrc", dir.Path(), fresh, diagnostics);
        // Stops the test at the first source that compiles without errors, because errors[0] below
        // needs an element.
        ASSERT_FALSE(diagnostics.errors.empty()) << c.label;
        // rfind with position 0 can match only at the start, so this is a prefix test. For "not a
        // picture" the prefix ends after the line number, leaving the message open.
        EXPECT_EQ(diagnostics.errors[0].rfind(c.error, 0), 0u) << c.label << " gave: " << diagnostics.errors[0];
    }
}

TEST_F(Compile_t, ReportsAllFaultsNotOnlyTheFirst)
{
    const auto errors = Compile("strings\n1 \"%1\"\n2 \"ok\"\n2 \"again\"\n3 \"50%\"\nend\n");
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1].rfind("src.vrc:4:", 0), 0u);
    EXPECT_EQ(errors[2].rfind("src.vrc:5:", 0), 0u);
}

} // namespace
