// Label reading: encodings, escapes, multilingual forms, label kinds and road label choice.

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/objects/MDB_LabelFmt.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/objects/MDB_LblPlaces.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/objects/MDB_RoadLabels.h"
#include "mapengine/objects/MDB_Texts.h"

#include "support/SUP_MapFiles.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapSrt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using support::LblBuilder_t;

// Copies by iterator range, so the length comes from the string and zero bytes inside a built file
// survive. Going through c_str() would end the file at the first zero byte, which in these headers
// comes within the first few bytes.
support::Bytes_t LabelToBytes(const std::string& s) { return support::Bytes_t(s.begin(), s.end()); }

// A record with only its LBL part (and optional NET and SRT files) opened.
struct LblMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(7);
    MDB_map_type map;

    // The files go into the image before anything is opened, and map.name has to match the
    // LABELS.LBL entry, since the header is read through the name and the location. The NET file
    // is merely opened here and its header is not read, so a test that needs roads sets
    // map.net.roads itself. The checks are EXPECT because ASSERT returns from the function, which
    // a constructor does not allow.
    explicit LblMap_t(const LblBuilder_t& lbl, const std::string& net = {}, const std::string& srt = {})
    {
        image->Put("LABELS.LBL", LabelToBytes(lbl.Build()));
        if (!srt.empty()) image->Put("SORT.SRT", LabelToBytes(srt));
        std::strcpy(map.name, "LABELS");
        map.location = support::MemImage_t::Location(image);
        EXPECT_EQ(MDB_OK, MDB_read_lbl_hdr(&map));
        if (!net.empty()) {
            image->Put("LABELS.NET", LabelToBytes(net));
            EXPECT_EQ(MDB_OK, MDB_file_open(map.location, &map.net.file, "LABELS.NET"));
        }
        if (!srt.empty()) {
            EXPECT_EQ(MDB_OK, MDB_file_open(map.location, &map.srt_file, "SORT.SRT"));
        }
    }
    ~LblMap_t() { MDB_close_map(&map); }

    // Reads one label into a buffer of exactly size bytes and returns what stands before the first
    // zero. A caller that passes status judges the result itself; without it any status but MDB_OK
    // fails the test here. Since the result is cut at the first zero, a test about bytes behind
    // that zero has to call MDB_lbl_read_text directly.
    std::string Read(std::uint32_t offset, std::uint32_t flags = 0, int size = 64, int* status = nullptr,
                     std::uint32_t* end = nullptr)
    {
        // Filled with a visible byte rather than zeros: if the reader left out its terminator, the
        // result would trail 'U' characters and the comparison would fail instead of passing by
        // luck.
        std::string buf(static_cast<std::size_t>(size), '\x55');
        const int st = MDB_lbl_read_text(&map, offset, &buf[0], size, flags, end);
        if (status) *status = st;
        else EXPECT_EQ(MDB_OK, st);
        return buf.substr(0, buf.find('\0'));
    }
};

TEST(SixBit, HandWrittenCodesAndTheEncoderAgree)
{
    // Codes, six bits each, most significant first; a code of 48 or more ends the text.
    struct Row_t { const char* label; std::string text; std::string bytes; };
    // The first row traced: 27 is 011011, 1 is 000001 and the end is 11 with ones to fill, which
    // packs to 01101100 00011111, or 6C 1F. In the row "A" the bits are 000001 11: two ones
    // already mean a code of 48 or more, so no second byte is needed to see the end. The lengths
    // are explicit because the strings are byte data.
    const Row_t rows[] = {
        {"set 1 switch then 1", "a", std::string("\x6C\x1F", 2)},            // 27, 1, end
        {"set 2 switch then 1", "!", std::string("\x70\x1F", 2)},            // 28, 1, end
        {"four codes in three bytes, end in the fourth", "ABCD", std::string("\x04\x20\xC4\xFF", 4)},
        {"end seen in the pending bits", "A", std::string("\x07", 1)},       // 1, then 11xxxx
        {"digits and blank", "1 2", std::string("\x84\x08\xBF", 3)},         // 33, 0, 34, end
    };
    // The encoder is held against the handwritten bytes first and the reader against the same
    // bytes below. Comparing the two with each other alone would let a mistake they share go
    // unnoticed.
    for (const auto& r : rows) EXPECT_EQ(r.bytes, support::EncodeSixBit(r.text)) << r.label;

    LblBuilder_t lbl;
    lbl.encoding = 6;
    std::uint32_t offs[5];
    for (int i = 0; i < 5; ++i) offs[i] = lbl.AddRaw(rows[i].bytes);
    LblMap_t m(lbl);
    for (int i = 0; i < 5; ++i) {
        std::uint32_t end = 0;
        EXPECT_EQ(rows[i].text, m.Read(offs[i], 0, 64, nullptr, &end)) << rows[i].label;
        // The end is counted in whole bytes: the byte in which the end code begins belongs to the
        // label, even when just two of its bits were needed.
        EXPECT_EQ(lbl.Position(offs[i]) + rows[i].bytes.size(), end) << rows[i].label;
    }
}

TEST(LblWriter, ShortHeaderByHand)
{
    // A 31-byte header that reaches only the label section: offset 31, length 6, shift 1,
    // encoding 9; the section starts with the empty label and pads to the shift unit.
    const std::string expected = std::string("\x1F\x00", 2) + "VELMOR LBL" + std::string("\x01\x00\xDA\x07", 4) +
                                 std::string(5, '\0') + std::string("\x1F\x00\x00\x00\x06\x00\x00\x00\x01\x09", 10) +
                                 std::string("\0\0Ab\0\0", 6);
    // The header adds up as 2 bytes of length, 10 of signature, 4 and 5 more, then 4 of section
    // offset, 4 of section length, 1 of shift and 1 of encoding, which makes 31. Numbers are
    // little-endian, so 1F 00 is 31.
    LblBuilder_t lbl;
    lbl.headerLength = 31;
    lbl.labelShift = 1;
    // Label offsets count in units of 1 << shift. The empty label takes byte 0 and is padded to
    // byte 2, where "Ab" starts, so its offset is 2 >> 1 = 1.
    EXPECT_EQ(1u, lbl.AddLabel("Ab"));
    lbl.AddRaw("");
    // Two bytes of empty label and padding, "Ab" and its terminator make 5; the sixth byte brings
    // the section to the length of 6 that the expected header states.
    lbl.labels.resize(6, '\0');
    EXPECT_EQ(expected, lbl.Build());
    LblMap_t m(lbl);
    EXPECT_EQ("Ab", m.Read(1));
    EXPECT_EQ(0, m.map.lbl.code_page) << "no code page in a short header";
}

TEST(SixBit, CharacterSetsAndCharacterOfACode)
{
    LblBuilder_t lbl;
    lbl.encoding = 6;
    // Capitals, small letters, digits, punctuation and brackets in one text make the reader change
    // character sets in both directions, so a switch that lasted too long or too short would
    // garble what follows it.
    const std::string text = "Rue de l'Eglise 12 {x} @[_]";
    const std::uint32_t off = lbl.AddLabel(text);
    LblMap_t m(lbl);
    EXPECT_EQ(text, m.Read(off));
    EXPECT_EQ("Rue d", m.Read(off, 0, 6)) << "cut when one byte is left";

    // Letters start at 1, so 5 is 'E'; digits start at 32, so 35 is '3'. Code 50 would end a text,
    // yet asked for by itself it gives a blank and succeeds. 64 does not fit in six bits and is
    // refused.
    char c = 0;
    EXPECT_EQ(MDB_OK, MDB_sixbit_char(5, &c));
    EXPECT_EQ('E', c);
    EXPECT_EQ(MDB_OK, MDB_sixbit_char(35, &c));
    EXPECT_EQ('3', c);
    EXPECT_EQ(MDB_OK, MDB_sixbit_char(50, &c));
    EXPECT_EQ(' ', c);
    EXPECT_EQ(MDB_BAD_DATA, MDB_sixbit_char(64, &c));
}

TEST(LabelText, OffsetsAbsentAndOutsideTheSection)
{
    LblBuilder_t lbl;
    const std::uint32_t off = lbl.AddLabel("Main");
    LblMap_t m(lbl);
    int st = -1;
    // Offset 0 is the empty label and succeeds, whereas an absent label and an offset past the
    // section both give MDB_NOT_FOUND. The text is empty in the three cases, so the status is what
    // tells a nameless object from a missing label.
    EXPECT_EQ("", m.Read(0, 0, 64, &st));
    EXPECT_EQ(MDB_OK, st);
    EXPECT_EQ("", m.Read(MDB_LABEL_ABSENT, 0, 64, &st));
    EXPECT_EQ(MDB_NOT_FOUND, st);
    EXPECT_EQ("", m.Read(off + 100, 0, 64, &st));
    EXPECT_EQ(MDB_NOT_FOUND, st);
    EXPECT_EQ("Main", m.Read(off));
}

TEST(LabelText, EightBitEscapesControlBytesAndCuts)
{
    LblBuilder_t lbl;
    // An escape is 0x07 and a kind byte, and its payload lies behind the label's terminator, not
    // in the text. The literal is split after \x85 because a hex escape takes in every hex digit
    // that follows, and 'c' is one.
    const std::uint32_t escaped = lbl.AddRaw(std::string("Ab\x07\x85" "c\0PP", 8));   // payload of 2
    const std::uint32_t lengthByte = lbl.AddRaw(std::string("X\x07\x10\x03Y\0QQQ", 9)); // kind below 64
    const std::uint32_t three = lbl.AddRaw(std::string("a\x07\x41" "b\x07\x41" "c\x07\x41\0", 11));
    const std::uint32_t control = lbl.AddRaw(std::string("A\x0A" "B\x7F" "C\x1E" "D", 8) + std::string(1, '\0'));
    const std::uint32_t longLabel = lbl.AddLabel(std::string(40, 'x'));
    LblMap_t m(lbl);

    std::uint32_t end = 0;
    EXPECT_EQ("Abc", m.Read(escaped, 0, 64, nullptr, &end));
    EXPECT_EQ(lbl.Position(escaped) + 6 + 2, end) << "two payload bytes after the terminator";
    EXPECT_EQ("XY", m.Read(lengthByte, 0, 64, nullptr, &end));
    // The six bytes are X, 07, 10, 03, Y and the terminator. Kind 0x10 is below 64, so the next
    // byte, 3, gives the payload length, and the three Q bytes are passed over to reach the end.
    EXPECT_EQ(lbl.Position(lengthByte) + 6 + 3, end);
    int st = -1;
    EXPECT_EQ("", m.Read(three, 0, 64, &st));
    EXPECT_EQ(MDB_NO_ROOM, st) << "a third escape";
    // Bytes 0x0A and 0x7F become blanks with either flag value. The marker 0x1E is kept under flag
    // 0x1 and turned into a blank by the formatting otherwise.
    EXPECT_EQ("A B C\x1E" "D", m.Read(control, 0x1));
    EXPECT_EQ("A B C D", m.Read(control));
    // Room for 20 bytes holds 19 characters and the terminator. The end is still that of the
    // stored label, 40 characters and its zero, so a caller can go on from it after a cut.
    EXPECT_EQ(std::string(19, 'x'), m.Read(longLabel, 0, 20, nullptr, &end));
    EXPECT_EQ(lbl.Position(longLabel) + 41, end) << "the end lies after the whole label";

    // What a text holds, as its reader tells the label reader (which passes over the
    // formatting and the user-interface conversion of plain ASCII): blanked bytes are blanks,
    // a kept control byte or a byte of 0x80 and above is told, a marker text left to the format.
    const std::uint32_t blanked = lbl.AddRaw(std::string("A\x0A" "B\x7F" "C", 5) + std::string(1, '\0'));
    const std::uint32_t high = lbl.AddLabel("Caf\xE9");
    // The map m holds a copy of the section as it was before these two labels were added, so they
    // need a map of their own. The earlier offsets stay valid in it because the builder appends.
    LblMap_t told(lbl);
    // The bits say what a text may hold, not exactly what it holds: the formatted control label
    // comes out as "A B C D" but is told with both bits, and so is the plain run of x under
    // MDB_FMT_SECOND_ONLY. A zero is the strict statement, since it lets the label reader skip
    // work.
    const struct {
        std::uint32_t label;
        std::uint32_t flags;
        std::uint8_t seen;
    } cases[] = {
        {longLabel, 0, 0},
        {blanked, 0, 0},
        {control, 0, MDB_TEXT_CONTROL | MDB_TEXT_HIGH},  // formatted: no longer told
        {escaped, 0, 0},
        {high, 0, MDB_TEXT_HIGH},
        {longLabel, MDB_FMT_SECOND_ONLY, MDB_TEXT_CONTROL | MDB_TEXT_HIGH},
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        char text[64];
        // Starts with all bits set, so the rows that expect 0 pass only if the call really stores
        // a value.
        std::uint8_t seen = 0xFF;
        EXPECT_EQ(MDB_OK, MDB_lbl_read_text(&told.map, c.label, text, sizeof text, c.flags, nullptr, &seen));
        EXPECT_EQ(c.seen, seen) << "label " << c.label << " flags " << c.flags;
    }
}

TEST(LabelText, DoubleByteCharactersOfEncoding10)
{
    LblBuilder_t lbl;
    lbl.encoding = 10;
    lbl.codePage = 932;
    // Two characters with awkward second bytes: 93 07 looks like an escape and 8B 00 like an end.
    // Read cuts its result at the first zero, so the comparison covers the bytes up to that second
    // byte and says nothing about those after it.
    const std::uint32_t kanji = lbl.AddRaw(std::string("\x93\x07\x8B\x00\x41\0", 6));
    // Kind 0 is below 64, so a length byte follows, here 0 for no payload. Encoding 10 takes both
    // zeros as part of the escape and goes on to 'B'; the same six bytes under encoding 9 below
    // stop at the first zero.
    const std::uint32_t zeroKind = lbl.AddRaw(std::string("A\x07\x00\x00" "B\0", 6));
    LblMap_t m(lbl);
    std::uint32_t end = 0;
    const std::string text = m.Read(kanji, 0x1, 64, nullptr, &end);
    EXPECT_EQ(std::string("\x93\x07\x8B", 3), text) << "the second byte 0x07 is text";
    EXPECT_EQ("AB", m.Read(zeroKind)) << "a 0 inside an escape does not end the text";

    LblBuilder_t western;
    western.encoding = 9;
    const std::uint32_t w = western.AddRaw(std::string("A\x07\x00\x00" "B\0", 6));
    LblMap_t m9(western);
    EXPECT_EQ("A", m9.Read(w)) << "encoding 9: a 0 ends the text wherever it stands";
}

TEST(LabelText, SevenBitAndUnreadableEncodings)
{
    LblBuilder_t lbl;
    lbl.encoding = 7;
    // In encoding 7 the last character carries the top bit and there is no terminator, so 'X' is
    // stored with 0x80 added. That makes the label 7 bytes long, the value the end is checked
    // against. The 0x07 is no escape here and reads as a blank.
    const std::uint32_t off = lbl.AddRaw(std::string("Oak\x07" "Rd", 6) + std::string(1, char(0x80 | 'X')));
    LblMap_t m(lbl);
    std::uint32_t end = 0;
    EXPECT_EQ("Oak RdX", m.Read(off, 0, 64, nullptr, &end));
    EXPECT_EQ(lbl.Position(off) + 7, end);

    // An encoding the reader does not know yields an empty label with MDB_OK, so a map that uses
    // one is shown without names instead of failing.
    for (std::uint8_t enc : {0, 5, 8, 13}) {
        LblBuilder_t other;
        other.encoding = enc;
        const std::uint32_t o = other.AddLabel("Text");
        LblMap_t mo(other);
        int st = -1;
        EXPECT_EQ("", mo.Read(o, 0, 64, &st)) << int(enc);
        EXPECT_EQ(MDB_OK, st) << int(enc);
    }
}

TEST(LabelText, LabelRunningToTheSectionEndIsBadData)
{
    LblBuilder_t lbl;
    // No terminator is added, so the section ends right after the 'd'. The reader has copied
    // characters by then, but the buffer must come back empty along with the error, not with a
    // partial name.
    const std::uint32_t off = lbl.AddRaw("Unterminated");
    LblMap_t m(lbl);
    int st = -1;
    // The failure record outlives the call that set it. Clearing it first ties the text checked
    // below to this read and not to an earlier one.
    MDB_failure_clear();
    EXPECT_EQ("", m.Read(off, 0, 64, &st));
    EXPECT_EQ(MDB_BAD_DATA, st);
    ASSERT_NE(MDB_last_failure().what, nullptr);
    EXPECT_STREQ("LBL label text", MDB_last_failure().what);
}

TEST(LabelText, MultilingualFormAfterTheLabel)
{
    LblBuilder_t lbl;
    const std::uint32_t word = lbl.AddLabel("Strasse");
    // Entries: 1 'H', 2 'a', 3 a reference to "Strasse" with a blank before it.
    lbl.SetMultilingual(1 | (1u << 2), {'H', 'a', 0xC00000u | word});
    // Label "Main", then the form: length 4 (one byte, 4 << 1 | 1), header byte language 2,
    // text bytes 1 2 3 (the entries' 1-based numbers).
    const std::uint32_t off = lbl.AddRaw(std::string("Main\0", 5) + std::string("\x09\x04\x01\x02\x03", 5));
    LblMap_t m(lbl);
    std::uint32_t end = 0;
    // The leading \x02 of the result is the language, followed by the text put together from the
    // entries: 'H', 'a', then the blank and "Strasse" from the reference. The end is 10 bytes on:
    // 5 for "Main" with its zero, 1 for the length byte and 4 for the form.
    const std::string form = m.Read(off, MDB_LBLF_MULTILINGUAL, 64, nullptr, &end);
    EXPECT_EQ(std::string("\x02" "Ha Strasse"), form);
    EXPECT_EQ(lbl.Position(off) + 10, end);
    EXPECT_EQ("Main", m.Read(off));

    LblBuilder_t plain;
    const std::uint32_t p = plain.AddLabel("Main");
    LblMap_t mp(plain);
    // Filled with 'x' and read without the Read helper, because the second zero lies behind the
    // first and Read would drop it.
    std::string buf(8, 'x');
    EXPECT_EQ(MDB_OK, MDB_lbl_read_text(&mp.map, p, &buf[0], 8, MDB_LBLF_MULTILINGUAL));
    EXPECT_EQ(0, buf[0]);
    EXPECT_EQ(0, buf[1]) << "no multilingual texts: two zero bytes";
}

TEST(LabelText, MultilingualIndexesOutsideTheTableAreBadData)
{
    LblBuilder_t lbl;
    lbl.SetMultilingual(1, {'H'});
    // The byte 05 is a length of 2 (2 << 1 | 1): a header byte and the entry number 7. The table
    // has a single entry, so 7 points outside it.
    const std::uint32_t off = lbl.AddRaw(std::string("M\0", 2) + std::string("\x05\x01\x07", 3));
    LblMap_t m(lbl);
    int st = -1;
    m.Read(off, MDB_LBLF_MULTILINGUAL, 64, &st);
    EXPECT_EQ(MDB_BAD_DATA, st);

    LblBuilder_t huge;
    huge.SetMultilingual(1, {'H'});
    // This form has length 1, just its header byte and no entry numbers. The error expected below
    // therefore comes from the size of the table and not from an index.
    const std::uint32_t o2 = huge.AddRaw(std::string("M\0", 2) + std::string("\x03\x01", 2));
    std::string bytes = huge.Build();
    // The length is a 4-byte little-endian field at 0x116 + 4. Setting its lowest byte to FF and
    // its highest to 7F makes it at least 0x7F0000FF, which stays positive even when taken as
    // signed. The header still reads with MDB_OK; the bad length comes out when the form is read.
    bytes[0x116 + 4] = '\xFF';  // table length far beyond the subfile
    bytes[0x116 + 7] = '\x7F';
    auto image = std::make_shared<support::MemImage_t>(7);
    image->Put("BAD.LBL", LabelToBytes(bytes));
    MDB_map_type map;
    std::strcpy(map.name, "BAD");
    map.location = support::MemImage_t::Location(image);
    ASSERT_EQ(MDB_OK, MDB_read_lbl_hdr(&map));
    char buf[32];
    EXPECT_EQ(MDB_BAD_DATA, MDB_lbl_read_text(&map, o2, buf, 32, MDB_LBLF_MULTILINGUAL));
    MDB_close_map(&map);
}

// A label as the user reads it, in UTF-8, from the code page its map names; the expected
// texts are written out here in UTF-8, not converted. The maps take turns with more pages
// than a thread keeps worked out at once, and the cuts fall inside characters.
TEST(LabelText, UiTextOfEachCodePageAndCutsAtCharacters)
{
    struct Case_t {
        std::uint16_t page;
        const char* label;
        int size;
        const char* text;
    };
    // The size counts the terminator. For two euro signs that would be 3 + 3 + 1 = 7 bytes, so
    // room for 6 keeps one sign. The Japanese letter needs 3 + 1 = 4, so room for 3 leaves
    // nothing, not even the 'A' after it.
    const Case_t cases[] = {
        {1252, "Caf\xE9 L\xF6wen", 64, "Café Löwen"},
        {1250, "\xA3\xF3" "d\xBF", 64, "Łódż"},
        {1251, "\xCC\xEE\xF1\xEA\xE2\xE0", 64, "Москва"},
        {1253, "\xC1\xE8\xDE\xED\xE1", 64, "Αθήνα"},
        {1254, "\xDDzmir", 64, "İzmir"},
        {1252, "\x80 5", 64, "€ 5"},
        {0, "Caf\xE9", 64, "Café"},       // no code page: that of the system's default
        {12345, "Caf\xE9", 64, "Café"},   // an unknown one likewise
        {1252, "Caf\xE9", 5, "Caf"},      // é needs two bytes, one is left
        {1252, "Caf\xE9", 6, "Café"},
        {1252, "\x80\x80", 6, "€"},       // three bytes each
        {1251, "\xCC\xEE", 4, "М"},
        {1252, "Vaduz", 4, "Vad"},
        {65001, "Caf\xC3\xA9", 5, "Caf"},
        {65001, "Caf\xC3\xA9", 64, "Café"},
        {932, "\x82\xA0" "A", 64, "あA"},
        {932, "\x82\xA0" "A", 3, ""},
    };
    // The second round comes back to each page after the others have had their turn, so a page
    // that was dropped and worked out again has to give the same texts as the first time.
    for (int round = 0; round < 2; ++round)
        for (const Case_t& c : cases) {
            MDB_map_type map;
            map.lbl.code_page = c.page;
            // The conversion works in place and can lengthen the text: the six bytes of the
            // Cyrillic row become twelve. The array is therefore far larger than the label, while
            // c.size is the limit under test.
            char text[200];
            std::strcpy(text, c.label);
            MDB_label_to_ui_text(&map, text, c.size);
            EXPECT_STREQ(c.text, text) << "code page " << c.page << ", room " << c.size << ": " << c.label;
        }
}

TEST(PlaceTables, PostalCodesAndHighways)
{
    LblBuilder_t lbl;
    const std::uint32_t zip = lbl.AddLabel("80331");
    const std::uint32_t hwy = lbl.AddLabel("A9");
    // The two labels are used crosswise, the highway's name as postal code 2 and the postal code's
    // as highway 2, so a lookup that went to the wrong table would show up as the wrong text.
    lbl.AddPostalCode(zip);
    lbl.AddPostalCode(0xC00000u | hwy);  // bits above 22 are no part of the offset
    lbl.AddHighway(hwy, 1);
    lbl.AddHighway(zip, 4);
    lbl.highwayData.recSize = 2;
    lbl.highwayData.bytes = std::string(2 * 6, '\0');  // six data records
    LblMap_t m(lbl);

    std::uint32_t label = 7;
    // Numbers count from 1. Number 0 means no postal code and succeeds with label 0, while a
    // number past the table fails and sets the label to 0xFFFFFFFF.
    EXPECT_EQ(MDB_OK, MDB_get_postal_code(&m.map, 0, &label));
    EXPECT_EQ(0u, label);
    EXPECT_EQ(MDB_OK, MDB_get_postal_code(&m.map, 1, &label));
    EXPECT_EQ(zip, label);
    EXPECT_EQ(MDB_OK, MDB_get_postal_code(&m.map, 2, &label));
    EXPECT_EQ(hwy, label);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_get_postal_code(&m.map, 3, &label));
    EXPECT_EQ(0xFFFFFFFFu, label);

    MDB_highway_type h;
    h.number = 1;
    EXPECT_EQ(MDB_OK, MDB_get_highway(&m.map, &h));
    EXPECT_EQ(hwy, h.label);
    EXPECT_EQ(1u, h.first_data);
    // A highway's data runs up to the first record of the next one: 4 - 1 = 3. The last has no
    // next one, so the table's six records bound it: 6 - 4 + 1 = 3.
    EXPECT_EQ(3u, h.data_count);
    h.number = 2;
    EXPECT_EQ(MDB_OK, MDB_get_highway(&m.map, &h));
    EXPECT_EQ(3u, h.data_count) << "the last highway: data count - first + 1";
    for (std::uint32_t n : {0u, 3u}) {
        h.number = n;
        EXPECT_EQ(MDB_NOT_FOUND, MDB_get_highway(&m.map, &h));
        EXPECT_EQ(0xFFFFFFFFu, h.label);
    }

    char text[16];
    std::uint32_t number = 2;
    // The object is passed as an untyped pointer and the kind says what it points to: a plain
    // number for a postal code, a highway record with its number filled in below. A kind that does
    // not fit the object would misread memory.
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &number, MDB_LBL_KIND_POSTAL_CODE, text, sizeof text, 0));
    EXPECT_STREQ("A9", text);
    MDB_highway_type byNumber;
    byNumber.number = 2;
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &byNumber, MDB_LBL_KIND_HIGHWAY, text, sizeof text, 0));
    EXPECT_STREQ("80331", text);
}

const char* areaName(std::uint16_t, std::uint8_t) { return "Park"; }
const char* lineName(std::uint16_t type, std::uint8_t) { return type == 8 ? "Ramp" : "Road"; }
const char* pointName(std::uint16_t, std::uint8_t, const char** prefix)
{
    *prefix = "The ";
    return "Hotel";
}
const char* labelPrefixText(int code, bool) { return code == 32 ? "Exit " : ""; }

class ReadLabel : public ::testing::Test {
protected:
    void SetUp() override
    {
        MDB_text_services_type s;
        s.area_type_name = areaName;
        s.line_type_name = lineName;
        s.point_type_name = pointName;
        s.label_prefix_text = labelPrefixText;
        MDB_set_text_services(s);
    }
    void TearDown() override { MDB_set_text_services(MDB_text_services_type{}); }
};

TEST_F(ReadLabel, KindsFallbacksAndOptions)
{
    LblBuilder_t lbl;
    const std::uint32_t empty = lbl.AddLabel("");
    const std::uint32_t cafe = lbl.AddLabel("caf\xE9 ");
    const std::uint32_t exit = lbl.AddLabel("12B  ");
    const std::uint32_t contour = lbl.AddLabel("\x1E" "100\x1F" "m");
    // Six bytes of zero, then the label offset in three little-endian bytes. The third can be a
    // constant 0 because the offset is far below 65536. The entry at byte 6 is the one the point
    // further down refers to.
    lbl.pointProps.bytes = std::string(6, '\0') + std::string{char(cafe & 0xFF), char(cafe >> 8), 0};
    lbl.sortId = 1;
    lbl.sortVersion = 0x8001;
    LblMap_t m(lbl, {}, support::BuildSrt({support::LatinSrtSection()}));

    char text[200];
    std::uint32_t off = cafe;
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &off, MDB_LBL_KIND_OFFSET, text, sizeof text, 0));
    EXPECT_STREQ("caf\xE9 ", text);
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &off, MDB_LBL_KIND_OFFSET, text, sizeof text, MDB_LBLF_BASE_CHARS));
    EXPECT_STREQ("CAFE ", text) << "upper-cased through the sort table";
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &off, MDB_LBL_KIND_OFFSET, text, sizeof text, MDB_LBLF_UI_TEXT));
    EXPECT_STREQ("caf\xC3\xA9 ", text) << "converted from code page 1252";
    char small[4];
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &off, MDB_LBL_KIND_OFFSET, small, sizeof small, 0));
    EXPECT_STREQ("caf", small);
    off = exit;
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &off, MDB_LBL_KIND_OFFSET, small, sizeof small, MDB_LBLF_UI_TEXT));
    EXPECT_STREQ("12B", small) << "plain ASCII kept as it is, cut to the room";
    off = cafe;
    // A buffer smaller than the engine's own takes UTF-8 whole characters only.
    const std::pair<int, const char*> cuts[] = {{5, "caf"}, {6, "caf\xC3\xA9"}, {7, "caf\xC3\xA9 "}, {1, ""}};
    for (const auto& [size, want] : cuts) {
        std::vector<char> room(static_cast<std::size_t>(size), 'x');
        EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &off, MDB_LBL_KIND_OFFSET, room.data(), size, MDB_LBLF_UI_TEXT));
        EXPECT_STREQ(want, room.data()) << "room " << size;
    }

    MDB_area_type area;
    // An empty label that reads well falls back to the type name, while the -1 below is an error
    // and gets none. This keeps a missing label from being passed off as a named object.
    area.label = static_cast<std::int32_t>(empty);
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &area, MDB_LBL_KIND_AREA, text, sizeof text, MDB_LBLF_TYPE_NAME));
    EXPECT_STREQ("Park", text);
    area.label = -1;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_read_label(&m.map, &area, MDB_LBL_KIND_AREA, text, sizeof text, MDB_LBLF_TYPE_NAME));
    EXPECT_STREQ("", text) << "no type name after an error";

    MDB_line_type line;
    line.shape.label = static_cast<std::int32_t>(empty);
    line.shape.type = 8;
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &line, MDB_LBL_KIND_LINE, text, sizeof text, MDB_LBLF_RAIL_TYPE_NAME));
    EXPECT_STREQ("Ramp", text);
    line.shape.type = 2;
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &line, MDB_LBL_KIND_LINE, text, sizeof text, MDB_LBLF_RAIL_TYPE_NAME));
    EXPECT_STREQ("", text) << "0x40 names only line types 8 and 9";
    line.shape.type = 0x20;
    line.shape.label = static_cast<std::int32_t>(contour);
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &line, MDB_LBL_KIND_LINE, text, sizeof text, 0));
    EXPECT_STREQ("\x1E" "100\x1F" "m", text) << "contour lines keep their markers";

    MDB_point_type point;
    point.type = 0x2A;
    point.label = static_cast<std::int32_t>(empty);
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &point, MDB_LBL_KIND_POINT, text, sizeof text, MDB_LBLF_TYPE_NAME));
    EXPECT_STREQ("The Hotel", text);
    // With no label of its own the point is looked up through its info reference into the property
    // table. The point is given a label again before the exit cases.
    point.label = -1;
    point.info = 3;
    m.map.lbl.point_props_shift = 1;  // properties reference 3 << 1 = byte 6 of the table
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &point, MDB_LBL_KIND_POINT, text, sizeof text, 0));
    EXPECT_STREQ("caf\xE9 ", text) << "label from the point properties";
    // The stub answers "Exit " for code 32 alone, so the result also shows which code was asked
    // for. With MDB_LBLF_NO_EXIT_PREFIX the label comes back as stored, its two trailing blanks
    // included.
    point.type = 0x21;
    point.label = static_cast<std::int32_t>(exit);
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &point, MDB_LBL_KIND_POINT, text, sizeof text, 0));
    EXPECT_STREQ("Exit 12B", text) << "exit prefix, trailing blanks removed";
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &point, MDB_LBL_KIND_POINT, text, sizeof text, MDB_LBLF_NO_EXIT_PREFIX));
    EXPECT_STREQ("12B  ", text);
}

std::uint32_t usEnglish() { return 1033; }

TEST_F(ReadLabel, MultilingualPointListChoosesTheMapLanguage)
{
    MDB_text_services_type s = MDB_text_services();
    s.ui_language = usEnglish;  // language number 4
    MDB_set_text_services(s);
    LblBuilder_t lbl;
    LblMap_t m(lbl);
    // An entry packs the label into bits 0 to 21, the kind into bits 22 and 23, the language from
    // bit 24 on, and bit 31 marks the last entry. The list's length byte 1B is 13 << 1 | 1: one
    // byte and three entries of four.
    auto le4 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // Length 13, three entries: (0x111, kind 0, language 2), (0x222, kind 2, language 4),
    // (0x333, kind 1, language 4, last).
    const std::string list = std::string("\x00\x1B\x43", 3) + le4(0x111 | 0u << 22 | 2u << 24) +
                             le4(0x222 | 2u << 22 | 4u << 24) + le4(0x333 | 1u << 22 | 4u << 24 | 0x80000000u);
    m.image->Put("LABELS.RGN", support::Bytes_t(list.begin(), list.end()));
    ASSERT_EQ(MDB_OK, MDB_file_open(m.map.location, &m.map.rgn.file, "LABELS.RGN"));
    std::uint32_t out = 0;
    int index = -1;
    // The list is read from position 1, behind the leading zero byte. The second entry has the
    // right language but the wrong kind, so the third wins, and index counts from 0. The 0x42 is
    // the label to fall back on.
    ASSERT_EQ(MDB_OK, MDB_point_ml_label(&m.map, 1, 0x42, &out, &index));
    EXPECT_EQ(0x333u, out) << "kind 2 entries are not names";
    EXPECT_EQ(2, index);
    s.ui_language = nullptr;  // no language preference: language 0 names no entry
    MDB_set_text_services(s);
    ASSERT_EQ(MDB_OK, MDB_point_ml_label(&m.map, 1, 0x42, &out, &index));
    EXPECT_EQ(0x42u, out) << "the point's own label";
}

TEST_F(ReadLabel, PatchedLabelsOfOneMap)
{
    LblBuilder_t lbl;
    // Fills the section so that the next label starts at 1420: the filler plus its terminator is
    // exactly what is missing. The ASSERT below guards this, as the result depends on the offset.
    lbl.AddRaw(std::string(1420 - lbl.labels.size() - 1, 'f') + std::string(1, '\0'));
    std::uint32_t off = lbl.AddLabel("Ab Cxyz:1");
    ASSERT_EQ(1420u, off);
    LblMap_t m(lbl);
    char text[32];
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &off, MDB_LBL_KIND_OFFSET, text, sizeof text, 0));
    EXPECT_STREQ("Ab Cxyz:1", text);
    // The label, its offset and the open map stay the same and just the map number changes, so the
    // shortened text is due to that number, and the choice is made at the time of reading.
    m.map.map_id = 2097537;
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &off, MDB_LBL_KIND_OFFSET, text, sizeof text, 0));
    EXPECT_STREQ("Ab", text);
}

TEST(RoadLabels, DisplayNamesAndTheChoice)
{
    struct Row_t { int kind; int number; const char* text; bool display; };
    // The comparison of road codes minds the case: "CO RD 12" is refused and "co rd 12" accepted.
    // The kind can override the text both ways, as kind 5 accepts the same "CO RD 12" and kind 6
    // refuses "Main St".
    const Row_t rows[] = {
        {0, 0, "Main St", true},      {0, 0, "CO RD 12", false},   {0, 0, "SR-9", false},
        {0, 0, "co rd 12", true},     {6, 0, "Main St", false},    {2, 1, "Main St", false},
        {2, 0, "Main St", true},      {0, 0, "", false},           {0, 0, "\x02" "66", false},
        {0, 0, "\x01" "95", true},    {0, 0, "\x01" "9 5", false}, {5, 0, "CO RD 12", true},
        {0x13, 0, "CO RD 1", true},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.display, MDB_is_display_name(r.kind, r.number, r.text)) << r.kind << " " << r.text;

    const std::uint8_t none[4] = {};
    const char* county[] = {"CO RD 5", "Main St"};
    // The county code is passed over for the street name, but when it is the sole label it is
    // chosen all the same, so a road with labels does not end up nameless. The last argument
    // decides whether a shield text may be chosen.
    EXPECT_EQ(1, MDB_choose_road_label(county, none, 2, 0, 0, false));
    EXPECT_EQ(0, MDB_choose_road_label(county, none, 1, 0, 0, false));
    const char* shield[] = {"\x02" "66", "Main St"};
    EXPECT_EQ(0, MDB_choose_road_label(shield, none, 2, 0, 0, true));
    EXPECT_EQ(1, MDB_choose_road_label(shield, none, 2, 0, 0, false));
    const std::uint8_t languages[3] = {1, 2, 4};
    const char* names[] = {"Rue", "Strasse", "Street"};
    EXPECT_EQ(2, MDB_choose_road_label(names, languages, 3, 0, 4, false)) << "the map language wins";
    EXPECT_EQ(0, MDB_choose_road_label(names, languages, 3, 0, 9, false)) << "else the first display name";
}

TEST(RoadLabels, NetRecordsHoldAtMostFourLabels)
{
    LblBuilder_t lbl;
    const std::uint32_t a = lbl.AddLabel("CO RD 5");
    const std::uint32_t b = lbl.AddLabel("Main St");
    // NET: header of 30 bytes with the road section at 30, then two roads: road 0 with labels
    // a and b (b carries the attached value 7), road 1 with six labels and no last mark.
    std::string net(30, '\0');
    net[0] = 30;
    net.replace(2, 10, "VELMOR NET");
    net[12] = 1;
    auto le3 = [](std::uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF)}; };
    std::string roads = std::string(1, '\x08') + le3(a) + le3(0xC00000u | b) + le3(7) + std::string(1, '\0');
    // Road 0 takes 1 + 3 + 3 + 3 + 1 = 11 bytes with the kind byte before it. Road references
    // count from the section start, one byte into this string, so road 1 is reached as 11 - 1 =
    // 10.
    const std::size_t second = roads.size();
    for (int i = 0; i < 6; ++i) roads += le3(a);
    roads += std::string(8, '\0');
    const std::uint32_t start = 30 + 1;  // the byte before road 0 is its label kind
    for (int i = 0; i < 4; ++i) net[0x15 + i] = static_cast<char>((start >> (8 * i)) & 0xFF);
    const std::uint32_t len = static_cast<std::uint32_t>(roads.size() - 1);
    for (int i = 0; i < 4; ++i) net[0x19 + i] = static_cast<char>((len >> (8 * i)) & 0xFF);
    net += roads;
    LblMap_t m(lbl, net);
    // The fixture opens the NET file without reading its header, so the section's place is given
    // here. Road references are checked against this length, which is why 10000 below is not
    // found.
    m.map.net.roads.offset = start;
    m.map.net.roads.length = len;

    std::int32_t labels[4];
    std::uint32_t kind = 99;
    EXPECT_EQ(MDB_OK, MDB_road_labels(&m.map, 0, -1, 4, labels, &kind));
    EXPECT_EQ(static_cast<std::int32_t>(a), labels[0]);
    EXPECT_EQ(static_cast<std::int32_t>(b), labels[1]);
    EXPECT_EQ(-1, labels[2]);
    EXPECT_EQ(0u, kind) << "low 3 bits of the byte before the record";
    // The road has two labels, so asking for number 2, counted from 0, finds nothing. With the
    // attached value 7 the search starts from the label that carries it, and number 0 is then b.
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_labels(&m.map, 0, -1, 2, labels, nullptr));
    EXPECT_EQ(MDB_OK, MDB_road_labels(&m.map, 0, 7, 0, labels, nullptr));
    EXPECT_EQ(static_cast<std::int32_t>(b), labels[0]);
    EXPECT_EQ(MDB_OK, MDB_road_labels(&m.map, static_cast<std::int32_t>(second - 1), -1, 4, labels, nullptr));
    // Road 1 has six labels and no last mark. The reader must stop at four by itself, since that
    // is all the caller's array holds.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<std::int32_t>(a), labels[i]);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_labels(&m.map, -1, -1, 4, labels, nullptr));
    EXPECT_EQ(MDB_NOT_FOUND, MDB_road_labels(&m.map, 10000, -1, 4, labels, nullptr));

    MDB_line_type line;
    line.shape.label = -1;
    line.shape.subdivision = 1;  // the line is known: only its road's labels are read
    line.shape.index = 1;
    line.net_road = 0;
    char text[32];
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &line, MDB_LBL_KIND_LINE, text, sizeof text, 0));
    EXPECT_STREQ("CO RD 5", text);
    // Set back so that both reads start from the same state and the flag is the sole difference:
    // without it the road's first label is taken, with it the display name.
    line.shape.label = -1;
    EXPECT_EQ(MDB_OK, MDB_read_label(&m.map, &line, MDB_LBL_KIND_LINE, text, sizeof text, MDB_LBLF_BEST_ROAD_LABEL));
    EXPECT_STREQ("Main St", text);
}

TEST(RoadLabels, LineReferenceAfterTheLevelList)
{
    LblBuilder_t lbl;
    lbl.AddLabel("x");
    auto net = [](const std::string& record) {
        std::string n(30, '\0');
        n[0] = 30;
        n.replace(2, 10, "VELMOR NET");
        n[12] = 1;
        return n + record;
    };
    // One label with an attached value (last), flag byte with bit 0 (2-byte level counts), the
    // road length, two level counts (the second with bit 15), then index 5, subdivision 0x1234.
    const std::string record = std::string("\x01\x00\xC0\x07\x00\x00", 6) + "\x01" + std::string(3, '\x10') +
                               std::string("\x02\x00\x03\x80", 4) + std::string("\x05\x34\x12", 3);
    LblMap_t m(lbl, net(record));
    m.map.net.roads.offset = 30;
    m.map.net.roads.length = static_cast<std::uint32_t>(record.size());
    std::uint32_t id = 0;
    ASSERT_EQ(MDB_OK, MDB_road_line_id(&m.map, 0, &id));
    // The subdivision fills the upper 16 bits and the index the lower ones: 0x1234 << 16 | 5.
    EXPECT_EQ(0x12340005u, id);
    // A record that ends inside its level list is bad data, not a read past it.
    LblMap_t cut(lbl, net(record.substr(0, 12)));
    // Twelve bytes are 6 of label and value, 1 of flags, 3 of road length and the first level
    // count. The count with bit 15, which closes the list, is cut off, so the reader meets the
    // section end while still looking for it.
    cut.map.net.roads.offset = 30;
    cut.map.net.roads.length = 12;
    EXPECT_EQ(MDB_BAD_DATA, MDB_road_line_id(&cut.map, 0, &id));
}

} // namespace
