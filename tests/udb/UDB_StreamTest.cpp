// The stream header, the record streams and the waypoint payload in every data version.
#include "UDB_TestSupport.h"

#include "doc/DOC_RecordStream.h"
#include "udb/UDB_ByteBuffers.h"

#include <gtest/gtest.h>

namespace {

using namespace udb;
using udbtest::Bytes_t;

// The constructor of the output stream writes the header, so the buffer is complete as soon as the
// stream exists and no record has to follow.
std::string HeaderBytes(const doc::Info_t& header)
{
    std::stringbuf buffer;
    doc::ORecordStream_t out(header, &buffer);
    return buffer.str();
}

TEST(UdbByteSink, EveryByteSurvivesGrowthFromAnyReservation)
{
    // Writes of odd sizes and single bytes past the room reserved: none reserved, a little, and
    // a reservation large enough to be asked for in huge pages.
    for (const std::size_t reserved : {std::size_t{0}, std::size_t{100}, std::size_t{9} << 20}) {
        SCOPED_TRACE(reserved);
        ByteSink_t sink;
        sink.Reserve(reserved);
        bin::basic_ostream out(&sink);
        std::string expected;
        // The 20 MiB total exceeds even the 9 MiB reservation, so the sink has to grow in each of
        // the three runs. A round adds 1 to 3001 letters and one single byte.
        for (std::size_t i = 0; expected.size() < (std::size_t{20} << 20); ++i) {
            const std::string piece(1 + i % 3001, static_cast<char>('a' + i % 26));
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
            // Only the low byte of the counter is kept, so these bytes run through all 256 values,
            // zero included.
            out.put(static_cast<char>(i));
            expected += piece;
            expected += static_cast<char>(i);
        }
        ASSERT_TRUE(out.good());
        EXPECT_EQ(sink.Size(), expected.size());
        // The comparison sits inside EXPECT_TRUE so that a mismatch does not print two strings of
        // 20 MiB.
        EXPECT_TRUE(sink.Take() == expected);
    }
}

TEST(UdbHeader, TheThreeHeadersWrittenByteForByte)
{
    struct Row_t {
        const char* label;
        const doc::Info_t& header;
        std::uint16_t headerVersion;
        std::uint16_t dataVersion;
        bool named;
    } rows[] = {
        {"current", FileHeader(), 102, 108, true},
        {"previous", FileHeaderPrevious(), 102, 107, true},
        {"oldest", FileHeaderOldest(), 100, 105, false},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        const doc::Info_t& h = row.header;
        // Offsets of the layout: signature "DvRc", header version at 4, 'D' record at 6, 'A' at 13.
        Bytes_t a;
        // The 'A' payload is a 16-bit build version followed by three zero-terminated strings:
        // builder, date and time.
        a.U16(h.build.version).Z(h.build.builder).Z(h.build.date).Z(h.build.time);
        Bytes_t expected;
        // A record costs five bytes of framing: 'D' starts at 6 and 'A' at 13, which makes seven
        // bytes, two of them the data version.
        expected.Raw("DvRc").U16(row.headerVersion).Record('D', Bytes_t().U16(row.dataVersion)).Record('A', a);
        // The application name stands after the 'A' record, outside any record. The oldest header
        // ends without it, and the reader must then leave appName unset.
        if (row.named) expected.Z("Tarvik");
        EXPECT_EQ(HeaderBytes(h), expected.Str());

        // The extra bytes stand for the content after the header, so the reader can finish the
        // header without meeting the end of the data.
        std::stringbuf buffer(expected.Str() + "body");
        doc::IRecordStream_t in(&buffer);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(in.HeaderVersion(), row.headerVersion);
        EXPECT_EQ(in.DataVersion(), row.dataVersion);
        EXPECT_EQ(in.Header().appName.IsSet(), row.named);
        EXPECT_EQ(in.Header().build, h.build);
        EXPECT_EQ(in.PaddedOptionals(), row.headerVersion < 102);
    }
    EXPECT_EQ(FileVersionText(FileHeaderPrevious()), "1");
    EXPECT_EQ(FileVersionText(FileHeader()), "2");
    // Only the previous and the current header have a version text; asking for the oldest one's is
    // an assertion failure, not an empty string.
    EXPECT_THROW(FileVersionText(FileHeaderOldest()), glo::Assert_t);
    // The build date has one blank between its parts.
    EXPECT_EQ(FileHeader().build.date.find("  "), std::string::npos);
}

TEST(UdbHeader, AHeaderCutShortLeavesTheDefaults)
{
    const std::string whole = HeaderBytes(FileHeader());
    // The loop cuts after every possible byte. At the last length only the final byte of the
    // header is lacking, and still none of the values already read may show.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        std::stringbuf buffer(whole.substr(0, n));
        doc::IRecordStream_t in(&buffer);
        EXPECT_TRUE(in.fail()) << n;
        EXPECT_EQ(in.Header().signature, 0u);
        EXPECT_EQ(in.DataVersion(), 0);
        // 102 is also what an untouched header reports, as the cut at length 0 shows, so the zero
        // signature and data version above are what tell defaults from read values.
        EXPECT_EQ(in.HeaderVersion(), 102);
    }
}

TEST(UdbHeader, ARecordOfAnotherTypeIsNamedInTheError)
{
    // The last three columns are parts of the error: the type met, the record the reader wanted,
    // and the source file name the exception carries.
    struct Row_t {
        const char* label;
        std::string bytes;
        const char* found;
        const char* reader;
        const char* source;
    } rows[] = {
        {"'X' where 'D' stands", Bytes_t().Raw("DvRc").U16(102).Record('X', Bytes_t().U16(108)), "X",
         "Did not read an Application Data Version Record", "DOC_ApplicationDataVersion"},
        {"control character where 'A' stands",
         Bytes_t().Raw("DvRc").U16(102).Record('D', Bytes_t().U16(108)).Record('\x07', "ab"),
         "Control Character hex value = 7", "Did not read an Application Version Record", "DOC_AppBuildInfo"},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        std::stringbuf buffer(row.bytes);
        try {
            // The header is read in the constructor, so the exception comes from here. A wrong
            // record type throws, whereas a header cut short only sets the fail state.
            doc::IRecordStream_t in(&buffer);
            FAIL() << "no exception";
        } catch (const doc::InvalidRecordTypeException_t& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("Encountered an invalid record type. \nEncountered Type: ", 0), 0u);
            EXPECT_NE(what.find(row.found), std::string::npos) << what;
            EXPECT_NE(what.find(row.reader), std::string::npos) << what;
            EXPECT_STREQ(e.GetSourceFile(), row.source);
        }
    }
}

// Every optional value is set and the categories are not empty, so a field that a data version
// drops is noticed after the round trip. The trailing blanks of the comment are there to be
// trimmed.
Waypoint_t FullWaypoint()
{
    Waypoint_t w(geo::Position_t(1 << 29, -(1 << 28), 12.5), "Comment  ", 30.0, 2, 17, 520, "City", "State", "Fac",
                 0x1F, 4.5, "1 Street", "Cross", 61.5, "http://example.org");
    w.temperature.Assign(18.25);
    w.time.Assign(glo::Time_t::FromSeconds(1700000000));
    w.categories.set(0).set(15);
    w.roadName = "Road";
    return w;
}

TEST(UdbWaypoint, PayloadInEveryWrittenVersion)
{
    const Waypoint_t w = FullWaypoint();
    EXPECT_EQ(w.comment, "Comment");
    // Colour, symbol and extra are the values expected back, not those written: 105 loses colour
    // 17 and symbol 520, 107 loses only the symbol, 108 keeps both. Extra covers link, time,
    // temperature and categories.
    struct Row_t {
        const char* label;
        std::uint16_t headerVersion;
        std::uint16_t dataVersion;
        Color_t color;
        Symbol_t symbol;
        bool extra;
    } rows[] = {
        {"105 (oldest)", 100, 105, 0, 18, false},
        {"107 (previous)", 102, 107, 17, 18, true},
        {"108 (current)", 102, 108, 17, 520, true},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        // The same header serves writing and reading, because it decides both the fields present
        // and their padding.
        const doc::Info_t h = udbtest::Header(row.headerVersion, row.dataVersion);
        Waypoint_t back;
        ASSERT_TRUE(udbtest::ReadPayload(udbtest::Payload(w, h), h, back));
        EXPECT_EQ(back.color, row.color);
        EXPECT_EQ(back.symbol, row.symbol);
        EXPECT_EQ(back.comment, "Comment");
        EXPECT_EQ(back.ete, 62.0);  // rounded half away from zero
        EXPECT_EQ(back.roadName, "Road");
        EXPECT_EQ(back.link.empty(), !row.extra);
        EXPECT_EQ(back.time.IsSet(), row.extra);
        EXPECT_EQ(back.temperature.IsSet(), row.extra);
        EXPECT_EQ(back.categories.any(), row.extra);
        if (row.extra && row.symbol == 520) {
            // This holds although ete went out as 61.5 and came back as 62, since equality leaves
            // ete and time out; that is why both are checked on their own above.
            EXPECT_EQ(back, w);
        }
    }
    // Symbol 150 is unknown before 106.
    Waypoint_t s = w;
    s.symbol = 150;
    Waypoint_t back;
    ASSERT_TRUE(udbtest::ReadPayload(udbtest::Payload(s, udbtest::Header(100, 105)), udbtest::Header(100, 105), back));
    EXPECT_EQ(back.symbol, 18);
}

TEST(UdbWaypoint, OptionalValuesTakeTheirPaddingFromTheHeaderVersion)
{
    Waypoint_t w;
    const std::string padded = udbtest::Payload(w, udbtest::Header(100, 108));
    const std::string plain = udbtest::Payload(w, udbtest::Header(102, 108));
    // Altitude, proximity, depth and temperature: 8 bytes more each; the time 4 bytes more.
    EXPECT_EQ(padded.size(), plain.size() + 4 * 8 + 4);
    // Proximity follows the position (9 or 17 bytes) and the empty comment.
    EXPECT_EQ(plain.substr(9, 2), std::string("\0\0", 2));
    // With padding the position takes 17 bytes even without an altitude. The ten zeros are the
    // empty comment's terminator, the proximity flag and its eight unused bytes.
    EXPECT_EQ(padded.substr(17, 10), std::string(10, '\0'));
}

TEST(UdbWaypoint, ReaderRefusesBadFieldsAndOldLayouts)
{
    const doc::Info_t h = udbtest::Header(102, 108);
    const std::string good = udbtest::Payload(FullWaypoint(), h);
    // display mode at offset 17 + 8 ("Comment\0") + 9 (proximity).
    const std::size_t displayAt = 17 + 8 + 9;
    // Display mode, colour and symbol are consecutive four-byte integers, hence the offsets 0, 4
    // and 8 from the first. The good payload holds 2, 17 and 520 there.
    struct Row_t {
        const char* label;
        std::size_t offset;
        std::uint8_t value;
    } rows[] = {
        {"display mode 3", displayAt, 3},
        {"colour 18", displayAt + 4, 18},
        {"symbol 221", displayAt + 8, 221},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        std::string bad = good;
        bad[row.offset] = static_cast<char>(row.value);
        // The second byte is cleared as well because symbol 520 is 0x0208: with only the low byte
        // replaced, 221 would be read as 2 * 256 + 221 = 733.
        bad[row.offset + 1] = 0;
        Waypoint_t target = udbtest::WaypointAt(5, 5);
        EXPECT_FALSE(udbtest::ReadPayload(bad, h, target));
        // A refused payload must leave the target as it was, also when the fields before the bad
        // one were read without trouble.
        EXPECT_EQ(target, udbtest::WaypointAt(5, 5));
    }
    for (std::size_t n = 0; n < good.size(); n += 3) {
        Waypoint_t target = udbtest::WaypointAt(5, 5);
        EXPECT_FALSE(udbtest::ReadPayload(good.substr(0, n), h, target)) << n;
        EXPECT_EQ(target, udbtest::WaypointAt(5, 5));
    }
    // Data version 101 ends after the cross road; a stored ete of 0xFFFFFFFF is unsigned.
    Bytes_t v101;
    // The zero bytes after the position and after the comment are the flags of an absent altitude
    // and proximity, so no value follows them.
    v101.I32(10).I32(20).U8(0).Z("c").U8(0).I32(1).I32(0).I32(18).Z("").Z("").Z("").U8(0).U8(0).Z("").Z("");
    Waypoint_t old;
    ASSERT_TRUE(udbtest::ReadPayload(v101, udbtest::Header(102, 101), old));
    EXPECT_EQ(old.ete, 0.0);
    EXPECT_EQ(old.comment, "c");
    Bytes_t v102 = v101;
    // Version 102 appends ete and the road name to the 101 layout. Read as signed, the stored ete
    // would come out as -1.
    v102.U32(0xFFFFFFFF).Z("r");
    ASSERT_TRUE(udbtest::ReadPayload(v102, udbtest::Header(102, 102), old));
    EXPECT_EQ(old.ete, 4294967295.0);
    // Two waypoints that differ only in time compare equal.
    Waypoint_t a = FullWaypoint();
    Waypoint_t b = a;
    b.time.Reset();
    // Equality skips ete too, so 61.5 against 1 makes no difference, while a single category bit
    // does.
    b.ete = 1;
    EXPECT_EQ(a, b);
    b.categories.reset(0);
    EXPECT_NE(a, b);
}

TEST(UdbWaypoint, SymbolsOfMapFeatures)
{
    EXPECT_EQ(SymbolForFeatureClass(3, 0), 71);
    EXPECT_EQ(SymbolForFeatureClass(7, 0), 70);
    EXPECT_EQ(SymbolForFeatureClass(13, 0), 69);
    // For class 36 the second argument selects the symbol, and the result need not be the same
    // number: 150 gives 154.
    EXPECT_EQ(SymbolForFeatureClass(36, 2), 0);
    EXPECT_EQ(SymbolForFeatureClass(36, 150), 154);
    EXPECT_EQ(SymbolForFeatureClass(36, 24), 18);
}

} // namespace
