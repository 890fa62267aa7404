// Resource file and version block: round trips, id spaces, and damaged files that must give
// a ResourceError_t naming the file, never a crash.

#include "pal/PAL_ResourceError.h"
#include "pal/PAL_ResourceFile.h"
#include "pal/PAL_ResourceTemplates.h"
#include "pal/PAL_Version.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using pal::ResourceKind_t;

// Serves as the one version block behind every sample here; the tests compare decoded blocks with
// these exact values, so a change to a number or string has to be made there too.
pal::VersionBlock_t SampleVersion()
{
    pal::VersionBlock_t block;
    block.version = {1, 2, 3, 4};
    // The high half is the code page (0x04B0) and the low half the language (0). VersionStringKey
    // puts the language first, so the keys below contain 000004b0.
    block.translations = {0x04B00000};
    block.strings = {{pal::VersionStringKey(0x04B00000, "ProductName"), "Tarvik"},
                     {pal::VersionStringKey(0x04B00000, "ResourceFilename"), "Tarvik_LANG.res"}};
    return block;
}

// The damage tests patch this file by offset, so the order of the calls matters. The version entry
// sits at 32, string 10101 at 52 and string 7 at 72. With the seven items added here the table has
// 8 entries, a number that DamagedHeaderOrTableNeverCrashes repeats; a new item belongs at the end
// and changes that count.
std::string SampleFile()
{
    pal::ResourceWriter_t w;
    w.SetVersion(SampleVersion());
    w.Add(ResourceKind_t::kString, 10101, "%0 KB");
    // An empty string is stored as an entry of its own, so a lookup can tell it from an id that
    // was never added.
    w.Add(ResourceKind_t::kString, 7, "");
    w.Add(ResourceKind_t::kString, 8, "Zoll \xC2\xB0");
    // Uses the id of the first string again on purpose: ids need to be unique only within one
    // kind.
    w.Add(ResourceKind_t::kDialog, 10101, "dialog bytes");
    w.Add(ResourceKind_t::kBitmap, 111, "BM....");
    w.AddCustom("XSD", 1, "<schema/>");
    w.AddCustom("DATA", 1, "other");
    return w.Build();
}

pal::ResourceFile_t Parse(const std::string& bytes) { return pal::ResourceFile_t::Parse(bytes, "test.res"); }

// Overwrites four bytes in place, low byte first: 0xFFFFFF00 becomes 00 FF FF FF. Nothing checks
// the range, so at + 3 has to lie inside the string.
void PutU32At(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(ResourceFile, LooksUpEachKindInItsOwnIdSpace)
{
    const pal::ResourceFile_t file = Parse(SampleFile());
    EXPECT_EQ(file.FindString(10101).value(), "%0 KB");
    EXPECT_EQ(file.Find(ResourceKind_t::kDialog, 10101).value(), "dialog bytes");
    EXPECT_EQ(file.FindString(8).value(), "Zoll \xC2\xB0");
    EXPECT_EQ(file.Find(ResourceKind_t::kBitmap, 111).value(), "BM....");
    // Id 10101 exists as a string and as a dialog, yet a menu lookup must not fall through to
    // either of them.
    EXPECT_FALSE(file.Find(ResourceKind_t::kMenu, 10101).has_value());
    EXPECT_FALSE(file.FindString(10102).has_value());
    EXPECT_FALSE(file.FindString(0).has_value());

    // An empty entry is present but empty: the caller decides that it counts as missing.
    ASSERT_TRUE(file.FindString(7).has_value());
    EXPECT_TRUE(file.FindString(7)->empty());
}

// Ids close together are found through a direct table, far-spread ones by search.
TEST(ResourceFile, StringsOnNearAndFarIdsAlike)
{
    // The second value is the highest 32-bit id, where computing last + 1 would wrap to 0.
    for (std::uint32_t last : {5000u, 0xFFFFFFFFu}) {
        pal::ResourceWriter_t w;
        w.SetVersion(SampleVersion());
        w.Add(ResourceKind_t::kString, 3, "first");
        w.Add(ResourceKind_t::kString, 4, "second");
        w.Add(ResourceKind_t::kString, last, "last");
        const pal::ResourceFile_t file = Parse(w.Build());
        EXPECT_EQ(file.FindString(3).value(), "first") << last;
        EXPECT_EQ(file.FindString(4).value(), "second") << last;
        EXPECT_EQ(file.FindString(last).value(), "last") << last;
        // The missing ids sit at the edges: 0 and 2 before the first entry, 5 just after the
        // second, and last - 1 (4999 or 0xFFFFFFFE) right before the final one.
        for (std::uint32_t missing : {0u, 2u, 5u, last - 1})
            EXPECT_FALSE(file.FindString(missing).has_value()) << last << " " << missing;
    }
}

TEST(ResourceFile, CustomResourcesByTypeNameWithoutRegardToCase)
{
    const pal::ResourceFile_t file = Parse(SampleFile());
    EXPECT_EQ(file.FindCustom("XSD", 1).value(), "<schema/>");
    EXPECT_EQ(file.FindCustom("xsd", 1).value(), "<schema/>");
    EXPECT_EQ(file.FindCustom("DATA", 1).value(), "other");
    EXPECT_FALSE(file.FindCustom("XSD", 2).has_value());
    // A type name has to match over its whole length; a prefix of a stored name finds nothing.
    EXPECT_FALSE(file.FindCustom("XS", 1).has_value());
    // Custom entries are reached by type name only. Id 1 exists under two type names, so the kind
    // and id alone could not tell which one is meant.
    EXPECT_FALSE(file.Find(ResourceKind_t::kCustom, 1).has_value());
}

TEST(ResourceFile, CarriesItsVersionBlock)
{
    const pal::ResourceFile_t file = Parse(SampleFile());
    EXPECT_EQ(file.Version().version, (pal::FileVersion_t{1, 2, 3, 4}));
    // Find gives a null pointer for an unknown key, so this has to stop the test before the next
    // line dereferences the result.
    ASSERT_NE(file.Version().Find("\\StringFileInfo\\000004b0\\ProductName"), nullptr);
    EXPECT_EQ(*file.Version().Find("\\StringFileInfo\\000004b0\\ProductName"), "Tarvik");
}

TEST(ResourceFile, WriterRefusesDuplicatesPerKind)
{
    pal::ResourceWriter_t w;
    w.Add(ResourceKind_t::kString, 1, "a");
    w.Add(ResourceKind_t::kDialog, 1, "b");
    w.AddCustom("XSD", 1, "c");
    EXPECT_THROW(w.Add(ResourceKind_t::kString, 1, "again"), std::invalid_argument);
    // Type names are compared without regard to case here as in lookups; otherwise "XSD" and "xsd"
    // could both be stored and a lookup could not tell them apart.
    EXPECT_THROW(w.AddCustom("xsd", 1, "again"), std::invalid_argument);
    // Id 2 is still free, so this refusal comes from the kind and not from a duplicate: Add has no
    // type name to store with a custom entry.
    EXPECT_THROW(w.Add(ResourceKind_t::kCustom, 2, "via the wrong call"), std::invalid_argument);
}

// Every prefix of a good file is a truncated file.
TEST(ResourceFile, EveryTruncationIsReportedNamingTheFile)
{
    const std::string good = SampleFile();
    // Starts at 0, the empty file, and stops one byte short of the whole. An exception of another
    // type is not caught below and fails the test as well.
    for (std::size_t n = 0; n < good.size(); ++n) {
        try {
            Parse(good.substr(0, n));
            ADD_FAILURE() << "accepted a file cut at " << n;
        } catch (const pal::ResourceError_t& e) {
            EXPECT_EQ(e.Path(), "test.res");
            EXPECT_NE(std::string(e.what()).find("test.res"), std::string::npos);
        }
    }
}

// Byte flips in the header and table either still parse or fail cleanly.
TEST(ResourceFile, DamagedHeaderOrTableNeverCrashes)
{
    const std::string good = SampleFile();
    // The header takes 32 bytes and the table 8 entries of 20, the version plus the seven items of
    // SampleFile, so bytes 0 to 191 are damaged in turn.
    const std::size_t tableEnd = 32 + 8 * 20;
    for (std::size_t at = 0; at < tableEnd && at < good.size(); ++at) {
        // Flips the lowest bit, the highest bit and then all bits, so a count or offset changes by
        // a little in one round and by a lot in another.
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::string bad = good;
            bad[at] = static_cast<char>(bad[at] ^ flip);
            try {
                // A flipped file may still parse, for instance when only an id changed. The
                // lookups then use the accepted offsets and sizes, which is where a range that was
                // not checked would show.
                const pal::ResourceFile_t file = Parse(bad);
                (void)file.FindString(10101);
                (void)file.FindCustom("XSD", 1);
            } catch (const pal::ResourceError_t&) {
            }
        }
    }
}

// A plain function pointer is enough because the lambdas in the table capture nothing; each one
// works only on the string it is given.
struct Damage_t {
    const char* label;
    void (*apply)(std::string&);
    const char* reason;  // part of the message
};

TEST(ResourceFile, RecognisesEachKindOfDamage)
{
    // Offsets from the layout in PAL_ResourceFile.h: header 32 bytes, entries of 20 from 32,
    // the version entry first, then the items in the order they were added.
    const Damage_t cases[] = {
        {"bad magic", [](std::string& s) { s[0] = 'X'; }, "not a resource file"},
        {"newer format", [](std::string& s) { s[8] = 2; }, "format 2"},
        {"file size field", [](std::string& s) { PutU32At(s, 12, static_cast<std::uint32_t>(s.size() + 1)); }, "truncated"},
        {"appended bytes", [](std::string& s) { s += "x"; }, "truncated or extended"},
        {"huge entry count", [](std::string& s) { PutU32At(s, 16, 0xFFFFFFFF); }, "table of contents"},
        {"table past end", [](std::string& s) { PutU32At(s, 20, 0xFFFFFF00); }, "table of contents"},
        {"entry past end", [](std::string& s) { PutU32At(s, 52 + 12, static_cast<std::uint32_t>(s.size())); }, "past the end"},
        {"size wraps", [](std::string& s) { PutU32At(s, 52 + 16, 0xFFFFFFF0); }, "past the end"},
        {"unknown kind", [](std::string& s) { s[52] = 42; }, "unknown kind"},
        {"duplicate id", [](std::string& s) { PutU32At(s, 72 + 8, 10101); }, "appears twice"},
        {"no version", [](std::string& s) { s[32] = 5; }, "no version"},
        {"string not UTF-8", [](std::string& s) { s[s.find("Zoll") + 5] = '\xC2'; s[s.find("Zoll") + 6] = 'x'; }, "not UTF-8"},
        {"version block damaged", [](std::string& s) { PutU32At(s, s.find("VLMVERS1") + 8, 9); }, "version block"},
    };
    // Judging by the patches, a table entry holds its kind at +0, id at +8, offset at +12 and size
    // at +16. "duplicate id" thus turns string 7, at 72, into a second string 10101. "size wraps"
    // uses 0xFFFFFFF0, because offset + size in 32 bits would come out 16 below the offset and
    // seem to fit.
    for (const Damage_t& c : cases) {
        // Every case damages a fresh copy, so the reason found belongs to that one change and not
        // to an earlier one.
        std::string bytes = SampleFile();
        c.apply(bytes);
        try {
            Parse(bytes);
            ADD_FAILURE() << c.label << ": accepted";
        } catch (const pal::ResourceError_t& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.label << ": " << e.what();
        }
    }
}

TEST(ResourceFile, LoadReportsMissingAndOddFiles)
{
    support::TempDir_t dir;
    try {
        pal::ResourceFile_t::Load(dir / "none.res");
        ADD_FAILURE();
    } catch (const pal::ResourceError_t& e) {
        // The code is the errno value of the failed open, so callers can tell a missing file from
        // a damaged one without reading the text.
        EXPECT_EQ(e.Code(), ENOENT);
        EXPECT_EQ(std::string(e.what()), dir / "none.res" + ": is missing");
    }
    // A directory does exist, so this takes another way than the missing file above but has to end
    // in the same exception type.
    EXPECT_THROW(pal::ResourceFile_t::Load(dir.Path()), pal::ResourceError_t);
    support::WriteFile(dir / "good.res", SampleFile());
    EXPECT_EQ(pal::ResourceFile_t::Load(dir / "good.res").FindString(10101).value(), "%0 KB");
}

TEST(VersionBlock, RoundTripsAndRejectsEveryTruncation)
{
    const std::string bytes = pal::EncodeVersionBlock(SampleVersion());
    // The pointer refers to the string's own buffer and is valid only while that string lives, so
    // callers pass a named string and no temporary.
    auto data = [](const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); };
    const pal::VersionBlock_t back = pal::DecodeVersionBlock(data(bytes), bytes.size(), "x");
    EXPECT_EQ(back.version, (pal::FileVersion_t{1, 2, 3, 4}));
    EXPECT_EQ(back.translations, std::vector<std::uint32_t>{0x04B00000});
    EXPECT_EQ(back.strings, SampleVersion().strings);
    // Each call gets the full buffer with a shorter length. Reading beyond n would therefore not
    // fault; it shows up as a missing exception.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_THROW(pal::DecodeVersionBlock(data(bytes), n, "x"), pal::ResourceError_t) << n;
}

TEST(VersionBlock, StringKeyIsLanguageThenCodePageInLowerCaseHex)
{
    EXPECT_EQ(pal::VersionStringKey(0x04B00000, "BetaEmail"), "\\StringFileInfo\\000004b0\\BetaEmail");
    // 0x04E40409 splits into code page 04e4 (high half) and language 0409 (low half), and the key
    // swaps them to 040904e4. The name at the end keeps its case.
    EXPECT_EQ(pal::VersionStringKey(0x04E40409, "X"), "\\StringFileInfo\\040904e4\\X");
}

// The test program carries the block of the program it stands in for (see CMakeLists.txt).
TEST(VersionBlock, IsReadFromAProgramFileWithoutRunningIt)
{
    // On Linux this path leads to the executable of the running process, so the test needs no
    // knowledge of where it was built.
    const pal::VersionBlock_t block = pal::ReadVersionBlock("/proc/self/exe");
    // Has to hold before translations[0] is read below; on an empty list that access would be
    // undefined.
    ASSERT_EQ(block.translations.size(), 1u);
    const std::string* name = block.Find(pal::VersionStringKey(block.translations[0], "ResourceFilename"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, "Tarvik_LANG.res");
}

TEST(VersionBlock, ReadFromOtherFiles)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "lang.res", SampleFile());
    EXPECT_EQ(pal::ReadVersionBlock(dir / "lang.res").version, (pal::FileVersion_t{1, 2, 3, 4}));

    support::WriteFile(dir / "text.txt", "just some text, long enough");
    EXPECT_THROW(pal::ReadVersionBlock(dir / "text.txt"), pal::ResourceError_t);

    // A program cut short: its section table lies past the end.
    const std::string program = support::ReadFile("/proc/self/exe");
    support::WriteFile(dir / "cut", program.substr(0, program.size() / 2));
    EXPECT_THROW(pal::ReadVersionBlock(dir / "cut"), pal::ResourceError_t);
    // A 64-bit ELF header takes 64 bytes, so 70 bytes keep it whole while the tables it points to
    // are gone.
    support::WriteFile(dir / "header", program.substr(0, 70));
    EXPECT_THROW(pal::ReadVersionBlock(dir / "header"), pal::ResourceError_t);

    // /bin/sh has sections but no version block.
    try {
        pal::ReadVersionBlock("/bin/sh");
        ADD_FAILURE();
    } catch (const pal::ResourceError_t& e) {
        // Compares the bare reason, without the path, and so tells this case from a file that
        // could not be read as a program at all.
        EXPECT_EQ(e.Reason(), "has no version information");
    }
}

TEST(ResourceTemplates, DialogMenuAndAcceleratorsRoundTrip)
{
    pal::DialogTemplate_t d;
    d.width = 300;
    d.height = 180;
    d.caption = "Product Information";
    d.style = pal::kStyleResizable;
    d.controls.push_back({10505, pal::ControlKind_t::kListView, "", "", 7, 7, 286, 150, pal::kStyleReport});
    // The negative x checks that coordinates come back signed; read as unsigned 16 bits, -3 would
    // turn into 65533.
    d.controls.push_back({10515, pal::ControlKind_t::kCustom, "SLIDE_SHOW_WND", "", -3, 0, 10, 10, 0});
    const pal::DialogTemplate_t back = pal::DecodeDialog(pal::EncodeDialog(d), "f", "dialog 10510");
    EXPECT_EQ(back.caption, d.caption);
    ASSERT_EQ(back.controls.size(), 2u);
    // FindControl returns null for an unknown id, so the lines that follow may dereference only
    // after this check.
    ASSERT_NE(back.FindControl(10515), nullptr);
    EXPECT_EQ(back.FindControl(10515)->className, "SLIDE_SHOW_WND");
    EXPECT_EQ(back.FindControl(10515)->x, -3);
    EXPECT_EQ(back.FindControl(10505)->style, pal::kStyleReport);

    std::vector<pal::MenuItem_t> menu(1);
    menu[0].kind = pal::MenuItemKind_t::kPopup;
    menu[0].text = "&File";
    // The command sits inside the popup, so the round trip has to carry nested children and not
    // just the top level.
    menu[0].children.push_back({pal::MenuItemKind_t::kCommand, 57601, pal::kMenuGrayed, "&Open", {}});
    const auto menuBack = pal::DecodeMenu(pal::EncodeMenu(menu), "f", "menu 1");
    ASSERT_EQ(menuBack.size(), 1u);
    ASSERT_EQ(menuBack[0].children.size(), 1u);
    EXPECT_EQ(menuBack[0].children[0].id, 57601u);

    const std::vector<pal::Accelerator_t> keys = {{57601, pal::kModCtrl, "O"}, {57603, 0, "F5"}};
    const auto keysBack = pal::DecodeAccelerators(pal::EncodeAccelerators(keys), "f", "accelerators 1");
    ASSERT_EQ(keysBack.size(), 2u);
    EXPECT_EQ(keysBack[1].key, "F5");
}

TEST(ResourceTemplates, DamagedTemplatesAreReported)
{
    pal::DialogTemplate_t d;
    d.caption = "x";
    // Three default controls make the encoded form long enough that many of the cuts below fall
    // inside the control list.
    d.controls.resize(3);
    const std::string dialog = pal::EncodeDialog(d);
    for (std::size_t n = 0; n < dialog.size(); ++n)
        EXPECT_THROW(pal::DecodeDialog(dialog.substr(0, n), "f", "dialog 1"), pal::ResourceError_t) << n;

    // Popups nested n deep, the innermost one empty: fine up to the bound, refused past it.
    auto nested = [](int n) {
        std::string bytes;
        // The length 11 has to be given: the literal contains zero bytes, and without a length
        // std::string would stop at the first one.
        for (int i = 0; i < n; ++i) bytes += std::string("\x01\x00\x02\x00\x00\x00\x00\x00\x00\x00\x00", 11);
        return bytes + std::string("\x00\x00", 2);
    };
    // The top-level list counts as a level too: kMaxMenuDepth - 1 nested popups make kMaxMenuDepth
    // lists, the deepest menu still accepted.
    EXPECT_NO_THROW(pal::DecodeMenu(nested(pal::kMaxMenuDepth - 1), "f", "menu 1"));
    EXPECT_THROW(pal::DecodeMenu(nested(pal::kMaxMenuDepth), "f", "menu 1"), pal::ResourceError_t);
    // A count that the bytes cannot hold.
    EXPECT_THROW(pal::DecodeMenu(std::string("\xFF\xFF", 2), "f", "menu 1"), pal::ResourceError_t);
    EXPECT_THROW(pal::DecodeAccelerators(pal::EncodeAccelerators({{1, 0, "NoSuchKey"}}), "f", "a"),
                 pal::ResourceError_t);
}

} // namespace
