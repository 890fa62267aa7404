// The records of the card's user-data files: descriptor tables, text fields, the display and
// class codes, and waypoint, route and track records through hand-made tables and bytes.
#include "ADM_TestBytes.h"

#include "dsk/DSK_Exceptions.h"
#include "transfertool/adm/ADM_Descriptor.h"
#include "transfertool/adm/ADM_Exceptions.h"
#include "transfertool/adm/ADM_MemoryFile.h"
#include "transfertool/adm/ADM_RouteTrack.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using adm::Descriptor_t;
using adm::DescriptorTable_t;
using adm::MemoryFile_t;
using admtest::Bytes_t;

// Runs the record types against in-memory files, with a descriptor table (pairs of field id and
// width) fixing which fields a record holds and in which order. Data goes from a database object
// through FromUdb into a record, through Write into bytes, and back through Read and ToUdb; other
// tests start from bytes built by hand. One table has to serve both directions, because the bytes
// carry no field ids. Text fields start at width 0 in the built-in tables, so GrowTextWidths must
// run before a Write whose texts are to survive.
constexpr std::uint32_t kUnsetBits = 0x69045951u;

// Floats are compared by bit pattern, since the marker for an absent value is itself a pattern and
// has to match exactly. Copying the bytes with memcpy avoids reading a float through a pointer of
// another type.
std::uint32_t Bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Reads one waypoint and also checks that the reader stopped exactly at the end of the bytes, so a
// field taken with the wrong width shows up even when the values happen to agree.
adm::Waypoint_t ReadWaypoint(const Bytes_t& bytes, const DescriptorTable_t& table)
{
    MemoryFile_t file("T", bytes);
    adm::Waypoint_t w;
    w.Read(file, table);
    EXPECT_EQ(file.Tell(), bytes.size());
    return w;
}

// Starts from an empty file at position 0, so offsets into the returned bytes are offsets into the
// record. The bytes are returned by value because the file goes away with this function.
Bytes_t Written(const adm::Waypoint_t& w, const DescriptorTable_t& table)
{
    MemoryFile_t file;
    w.Write(file, table);
    return file.Bytes();
}

TEST(AdmDescriptor, BuiltInTablesAsTheWriterUsesThem)
{
    // The order of the ids is compared as well as their presence, because it is the order of the
    // fields in the record. Kinds 1 and 2 differ only in id 100.
    const std::vector<std::pair<int, std::vector<std::uint16_t>>> ids = {
        {0, {0, 1, 2, 20, 21, 22, 23, 24, 25, 26}},
        {1, {0, 1, 2, 20, 21, 22, 23, 24, 40, 41, 42, 43, 44, 60, 61, 62, 63, 100, 25, 26}},
        {2, {0, 1, 2, 20, 21, 22, 23, 24, 40, 41, 42, 43, 44, 60, 61, 62, 63, 25, 26}},
        {3, {200, 201, 202}},
        {4, {300, 301, 302, 303, 304}},
        {5, {500, 501, 502, 503, 504, 505}},
    };
    for (const auto& [kind, expected] : ids) {
        std::vector<std::uint16_t> got;
        for (const Descriptor_t& d : adm::GetDescriptorTable(kind)) got.push_back(d.id);
        EXPECT_EQ(got, expected) << "kind " << kind;
    }
    // Ten fields but eight sizes: the two text fields, 20 and 21, have width 0 until they are
    // grown, so they add nothing to the sum of 24.
    EXPECT_EQ(adm::RecordSize(adm::GetDescriptorTable(0)), 1u + 4 + 4 + 2 + 1 + 4 + 4 + 4);
    EXPECT_EQ(adm::RecordSize(adm::GetDescriptorTable(4)), 2u + 1 + 1 + 4);
    EXPECT_EQ(adm::RecordSize(adm::GetDescriptorTable(5)), 21u);
    EXPECT_THROW(adm::GetDescriptorTable(6), glo::Assert_t);
}

TEST(AdmDescriptor, TextFieldsArePaddedCutAndMayFillTheirWidth)
{
    // The file text that holds zero bytes is built with an explicit length of 6; from a plain
    // literal the string would end at the first zero and the padding would go unchecked.
    const struct {
        std::string text;
        std::uint16_t width;
        std::string onFile;
        std::string readBack;
    } cases[] = {
        {"ABCDEF", 6, "ABCDEF", "ABCDEF"},
        {"AB", 6, std::string("AB\0\0\0\0", 6), "AB"},
        {"ABCDEFGH", 6, "ABCDEF", "ABCDEF"},
        {"", 0, "", ""},
    };
    for (const auto& c : cases) {
        MemoryFile_t file;
        adm::WriteTextField(file, c.text, c.width);
        EXPECT_EQ(std::string(file.Bytes().begin(), file.Bytes().end()), c.onFile) << c.text;
        // Writing leaves the position behind the field, so it goes back to the start before the
        // same bytes are read.
        file.SeekAbsolute(0);
        EXPECT_EQ(adm::ReadTextField(file, c.width), c.readBack);
    }
    MemoryFile_t file("T", {'A', 0, 'B', 'C'});
    EXPECT_EQ(adm::ReadTextField(file, 4), "A") << "the text ends at the first zero byte";
}

TEST(AdmDescriptor, TextsBeyondTheWidestDescriptorAreRefused)
{
    // Index 3 below is field 20, as the table begins with ids 0, 1, 2, 20. A text of exactly the
    // maximum width is still taken; one byte more, on field 21, is refused.
    DescriptorTable_t table = adm::GetDescriptorTable(0);
    adm::GrowTextWidth(table, 20, std::string(adm::kMaxTextWidth, 'x'));
    EXPECT_EQ(table[3].width, adm::kMaxTextWidth);
    // A try block rather than EXPECT_THROW, because the message is examined too: it has to give
    // the length that was asked for.
    try {
        adm::GrowTextWidth(table, 21, std::string(adm::kMaxTextWidth + 1, 'x'));
        ADD_FAILURE() << "a text of 65536 bytes was taken";
    } catch (const adm::TooLarge_t& e) {
        EXPECT_NE(std::string(e.what()).find("65536"), std::string::npos) << e.what();
    }
}

TEST(AdmDescriptor, DisplayFlagsAndCodes)
{
    // In these rows bits 0 and 1 together give code 3 whatever the higher bits are (3, 7, 0xFF),
    // bits 0 and 2 without bit 1 give 5, and the rest give 1. So 6, with bit 0 clear, ends as 1.
    const std::pair<std::uint8_t, int> flags[] = {{7, 3}, {3, 3}, {5, 5}, {4, 1}, {0, 1}, {1, 1}, {6, 1}, {0xFF, 3}};
    for (const auto& [byte, code] : flags) EXPECT_EQ(adm::DisplayOption_t::FromFlags(byte).GetCode(), code) << int(byte);
    // Modes outside 0 to 2 do not fail but take code 3, the same as mode 1.
    const std::pair<udb::DisplayMode_t, int> modes[] = {{0, 1}, {1, 3}, {2, 5}, {7, 3}, {-1, 3}};
    for (const auto& [mode, code] : modes) {
        const adm::DisplayOption_t option = adm::DisplayOption_t::FromUdb(mode);
        EXPECT_EQ(option.GetCode(), code) << mode;
        EXPECT_EQ(adm::DisplayOption_t::FromFlags(option.GetCode()).GetCode(), code) << "codes read back unchanged";
    }
}

TEST(AdmDescriptor, WaypointClassesAndKeyTypes)
{
    // Indexed by the class byte: class 1 is key type 8, class 5 is 12, class 6 is 1. The mapping
    // is one to one, so the loop can check it in both directions.
    const int types[] = {0, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7};
    for (std::uint8_t c = 0; c < 13; ++c) {
        EXPECT_EQ(adm::WaypointClass_t(c).ToUdb(), types[c]) << int(c);
        EXPECT_EQ(adm::WaypointClass_t::FromUdb(types[c]).GetByte(), c);
    }
    // The two directions refuse 13 with different exceptions. A record holding class byte 13 is
    // nevertheless readable, since the reader falls back to class 0 instead of letting this error
    // out.
    EXPECT_THROW(adm::WaypointClass_t(13), glo::OutOfRange_t);
    EXPECT_THROW(adm::WaypointClass_t::FromUdb(13), glo::Assert_t);
}

// A count of records fits the bytes left, or the file is refused; counts and sizes whose
// product passes 64 bits (and wraps to a small number) are refused too.
TEST(AdmDescriptor, ACountOfRecordsMustFitTheBytesLeft)
{
    const struct {
        std::uint64_t count, size;
        bool fits;
    } cases[] = {
        {0, 12, true},        {5, 2, true},         {10, 1, true},         {10, 0, true},  // size 0 counts as 1 byte
        {11, 1, false},       {3, 4, false},        {1ull << 63, 2, false},  // 2^64: wraps to 0
        {(1ull << 62) + 1, 4, false},                                        // wraps to 4
        {2, (1ull << 63) + 2, false},                                        // wraps to 4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " x " + std::to_string(c.size));
        // Ten bytes with the position at 0 leave ten for records, so 10 x 1 is the last count of
        // one-byte records that fits and 11 x 1 the first that does not.
        MemoryFile_t file("T", Bytes_t(10, 0));
        if (c.fits) EXPECT_NO_THROW(adm::CheckCountFits(file, c.count, c.size, "t", 1));
        else EXPECT_THROW(adm::CheckCountFits(file, c.count, c.size, "t", 1), adm::InvalidFileFormat_t);
    }
}

TEST(AdmWaypoint, FieldsTheTableDoesNotNameKeepTheirDefaults)
{
    Bytes_t b;
    admtest::Put32(b, 0x12345678);
    admtest::Put32(b, static_cast<std::uint32_t>(-5));
    // The table names only fields 1 and 2, latitude and longitude, so whatever else the waypoint
    // holds afterwards comes from its defaults.
    const adm::Waypoint_t w = ReadWaypoint(b, {{1, 4}, {2, 4}});
    EXPECT_EQ(w.position.GetLatitude(), 0x12345678);
    EXPECT_EQ(w.position.GetLongitude(), -5);
    EXPECT_EQ(w.symbol.GetCode(), 18u);
    EXPECT_EQ(w.display.GetCode(), 3);
    // Absent values have two forms in a record: the marker pattern for floats and all ones for the
    // time. ToUdb has to turn both into unset optionals, as checked below, or the marker would
    // surface as a real depth.
    EXPECT_EQ(Bits(w.depth), kUnsetBits);
    EXPECT_EQ(w.time, 0xFFFFFFFFu);
    EXPECT_EQ(w.subclassSecond, 0xFFFFFFFFu);
    const auto [key, wpt] = w.ToUdb();
    EXPECT_EQ(key.type, 0);
    EXPECT_FALSE(wpt.depth.IsSet());
    EXPECT_FALSE(wpt.time.IsSet());
    // The default display code 3 becomes mode 1, the inverse of the pairing that FromUdb uses.
    EXPECT_EQ(wpt.displayMode, 1);
}

TEST(AdmWaypoint, UnknownFieldsAreSkippedAndBadOnesRefused)
{
    // Field 999 is unknown, so its seven bytes are passed over by the width in the table. The
    // latitude comes out as 1000 only if exactly seven were skipped.
    Bytes_t skipped = {1, 2, 3, 4, 5, 6, 7};
    admtest::Put32(skipped, 1000);
    EXPECT_EQ(ReadWaypoint(skipped, {{999, 7}, {1, 4}}).position.GetLatitude(), 1000);

    // The first three rows give a known field a width it cannot have: field 1 takes 4 bytes, 22
    // takes 2 and 45 takes 16. The last two have the right width but a latitude out of range,
    // which is a different exception.
    const struct {
        DescriptorTable_t table;
        Bytes_t bytes;
        bool format;  // else a range error
    } bad[] = {
        {{{1, 2}}, {0, 0}, true},
        {{{22, 4}}, {0, 0, 0, 0}, true},
        {{{45, 8}}, Bytes_t(8), true},
        {{{1, 4}}, {0x01, 0x00, 0x00, 0x40}, false},  // 2^30 + 1
        {{{1, 4}}, {0xFF, 0xFF, 0xFF, 0xBF}, false},  // -2^30 - 1
    };
    for (const auto& c : bad) {
        MemoryFile_t file("T", c.bytes);
        adm::Waypoint_t w;
        if (c.format)
            EXPECT_THROW(w.Read(file, c.table), adm::InvalidFileFormat_t);
        else
            EXPECT_THROW(w.Read(file, c.table), glo::OutOfRange_t);
    }
    // Two bytes for a four-byte field: the width is valid, so the error comes from the file layer
    // as a bad position and not as a format error.
    MemoryFile_t shortFile("T", {1, 2});
    adm::Waypoint_t w;
    EXPECT_THROW(w.Read(shortFile, {{1, 4}}), dsk::BadFilePosition_t);
}

TEST(AdmWaypoint, UnknownSymbolsAndClassesFallBack)
{
    Bytes_t b;
    admtest::Put16(b, 0xFFFF);
    admtest::Put8(b, 13);
    // Neither value is known, yet the record is accepted: symbol 0xFFFF becomes the default 18 and
    // class 13 becomes 0, so one odd field does not cost the whole waypoint.
    const adm::Waypoint_t w = ReadWaypoint(b, {{22, 2}, {63, 1}});
    EXPECT_EQ(w.symbol.GetCode(), 18u);
    EXPECT_EQ(w.wptClass.GetByte(), 0);
}

TEST(AdmWaypoint, MapWaypointTakesSecondNameAndCurrentSubclass)
{
    // The numbers 77 and 88, the eight bytes and 0x1234 are all distinct, so a part of the key
    // that is lost or swapped on the way cannot go unnoticed in the comparison of keys.
    udb::WaypointId_t key(udb::Name_t("EXIT 12"), udb::WaypointId_t::kMapIntersection, {}, 77, 88,
                          {1, 2, 3, 4, 5, 6, 7, 8}, 0x1234);
    udb::Waypoint_t wpt;
    wpt.position = geo::Position_t(100, 200);
    wpt.address = "Main St 1";
    wpt.crossRoad = "Side St";
    wpt.refHigh = 9;
    adm::Waypoint_t w = adm::Waypoint_t::FromUdb(key, wpt);
    // A map waypoint is written in record form 2, the form whose current subclass fields are read
    // back. Class 3 stands for key type 10 in the class mapping.
    EXPECT_EQ(w.recordForm, 2);
    EXPECT_EQ(w.wptClass.GetByte(), 3);
    DescriptorTable_t table = adm::GetDescriptorTable(2);
    // Widths are taken from the texts the record holds at this moment; without this step the name
    // and address fields would have width 0 and nothing of them would reach the file.
    w.GrowTextWidths(table);
    w.name = "other";  // the reader must take field 40 for a map waypoint
    const adm::Waypoint_t back = ReadWaypoint(Written(w, table), table);
    const auto [k, b] = back.ToUdb();
    EXPECT_EQ(k.name.GetText(), "EXIT 12");
    EXPECT_TRUE(udb::IdenticalKeys(k, key));
    EXPECT_EQ(b.address, "Main St 1");
    EXPECT_EQ(b.crossRoad, "Side St");
    EXPECT_EQ(b.refHigh, 9);
}

TEST(AdmWaypoint, OlderRecordFormTakesTheOlderSubclass)
{
    // The 16 bytes of field 45 are two 32-bit numbers and eight single bytes, here 5, 6 and 0 to
    // 7. Record form 0 makes the conversion take these and leave the 99 of field 60 alone.
    Bytes_t withOlder;
    admtest::Put8(withOlder, 0);  // record form 0
    admtest::Put8(withOlder, 2);  // class 2: key type 9
    admtest::Put32(withOlder, 5);
    admtest::Put32(withOlder, 6);
    for (std::uint8_t i = 0; i < 8; ++i) withOlder.push_back(i);
    admtest::Put32(withOlder, 99);  // a current subclass first, not taken
    auto [key, wpt] = ReadWaypoint(withOlder, {{0, 1}, {63, 1}, {45, 16}, {60, 4}}).ToUdb();
    EXPECT_EQ(key.type, 9);
    EXPECT_EQ(key.refValue1, 5u);
    EXPECT_EQ(key.refValue2, 6u);
    EXPECT_EQ(key.refBytes, (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));

    // With record form 0 and no field 45 the subclass takes its defaults: 0 for the first number,
    // all ones for the second and for the eight bytes. The bindings made above are assigned again
    // through std::tie.
    std::tie(key, wpt) = ReadWaypoint({0, 2}, {{0, 1}, {63, 1}}).ToUdb();
    EXPECT_EQ(key.refValue1, 0u);
    EXPECT_EQ(key.refValue2, 0xFFFFFFFFu);
    EXPECT_EQ(key.refBytes, std::vector<std::uint8_t>(8, 0xFF));
}

TEST(AdmWaypoint, UserWaypointLosesAddressAndSubclassOnTheWayBack)
{
    udb::Waypoint_t wpt;
    wpt.address = "Somewhere 5";
    wpt.refHigh = 4;
    adm::Waypoint_t w = adm::Waypoint_t::FromUdb(udb::WaypointId_t(udb::Name_t("HOME")), wpt);
    // FromUdb keeps the address even for a user waypoint; it is dropped later, either because the
    // table has no such field or on the way back.
    EXPECT_EQ(w.address, "Somewhere 5");
    DescriptorTable_t kind0 = adm::GetDescriptorTable(0);
    w.GrowTextWidths(kind0);
    EXPECT_EQ(Written(w, kind0).size(), adm::RecordSize(kind0)) << "kind 0 has no address field";
    // Kind 1 does have the address and subclass fields, so their absence from the result is due to
    // the key type 0 and not to the table.
    DescriptorTable_t kind1 = adm::GetDescriptorTable(1);
    w.GrowTextWidths(kind1);
    const auto [key, back] = ReadWaypoint(Written(w, kind1), kind1).ToUdb();
    EXPECT_EQ(key.type, 0);
    EXPECT_EQ(back.address, "");
    EXPECT_EQ(back.refHigh, 0);
}

TEST(AdmWaypoint, OptionalValuesTextsAndTimes)
{
    udb::Waypoint_t wpt;
    wpt.position = geo::Position_t(-1000, 2000, 55.0);
    wpt.depth = 12.5;
    // The record holds floats. 12.5 is exact in one and comes back unchanged, but 0.1 comes back
    // as the double value of 0.1f, which is not equal to 0.1.
    wpt.proximity = 0.1;  // not a float: rounded to the nearest one
    wpt.comment = "NEAR THE BRIDGE";
    wpt.time = glo::Time_t::FromSeconds(631065600);  // 1989-12-31 00:00:00 UTC, unit time 0
    wpt.displayMode = 2;
    adm::Waypoint_t w = adm::Waypoint_t::FromUdb(udb::WaypointId_t(udb::Name_t("A")), wpt);
    EXPECT_EQ(Bits(w.depth), Bits(12.5f));
    EXPECT_EQ(Bits(w.temperature), kUnsetBits);
    EXPECT_EQ(Bits(w.proximity), Bits(0.1f));
    EXPECT_EQ(w.time, 0u);
    EXPECT_EQ(w.display.GetCode(), 5);
    // The spaces are added before the widths grow, so the field becomes 18 bytes wide and they do
    // reach the file. The comment read back has 15 characters, its trailing spaces removed.
    w.comment += "   ";
    DescriptorTable_t table = adm::GetDescriptorTable(1);
    w.GrowTextWidths(table);
    const Bytes_t bytes = Written(w, table);
    // Offset 1 is the latitude: the one-byte field 0 comes first in the table.
    EXPECT_EQ(admtest::Get32(bytes, 1), static_cast<std::uint32_t>(-1000));
    const auto [key, back] = ReadWaypoint(bytes, table).ToUdb();
    EXPECT_EQ(back.depth.Get(), 12.5);
    EXPECT_FALSE(back.temperature.IsSet());
    EXPECT_EQ(back.proximity.Get(), static_cast<double>(0.1f));
    EXPECT_FALSE(back.time.IsSet()) << "unit time 0 is no time";
    EXPECT_EQ(back.comment, "NEAR THE BRIDGE");
    EXPECT_EQ(back.displayMode, 2);
    EXPECT_FALSE(back.position.GetElevation().IsSet()) << "no field carries the elevation";
}

// Builds seven points in the order A, A0, A1, B, B0, B1, C, of which only A, B and C are via
// points. Each waypoint is also put into the database, because the conversion of the route looks
// its points up there.
udb::Route_t MakeRoute(udb::Database_t& db)
{
    udb::Route_t route;
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        const udb::WaypointId_t via{udb::Name_t(names[i])};
        db.InsertWaypoint(via, udb::Waypoint_t());
        route.AppendWaypoint(via, udb::Path_t());
        if (i == 2) break;
        for (int j = 0; j < 2; ++j) {
            udb::WaypointId_t node{udb::Name_t(std::string(names[i]) + std::to_string(j))};
            // Setting the first reference byte to 31 or 33 makes the waypoint a node between via
            // points. Both values are used since both have to be left out of the record.
            node.refBytes[0] = j == 0 ? 31 : 33;
            db.InsertWaypoint(node, udb::Waypoint_t());
            route.AppendWaypoint(node, udb::Path_t());
        }
    }
    return route;
}

TEST(AdmRoute, OnlyViaPointsAreWrittenAndReadBack)
{
    udb::Database_t db(udb::Name_t("T"), 15);
    const udb::Route_t route = MakeRoute(db);
    ASSERT_EQ(route.points.size(), 7u);
    adm::Route_t r = adm::Route_t::FromUdb(db, udb::RouteId_t(udb::Name_t("TRIP")), route);
    ASSERT_EQ(r.points.size(), 3u);
    DescriptorTable_t a = adm::GetDescriptorTable(3);
    DescriptorTable_t b = adm::GetDescriptorTable(2);
    r.GrowTextWidths(a, b);
    MemoryFile_t file;
    // Starting at 5 shows that the position of the first point is counted from the start of the
    // file and not of the record. The name takes 5 to 8, the count 9 to 12, the position field 13
    // to 16, so the first point is at 17.
    file.Bytes().assign(5, 0);  // the record starts at 5
    file.SeekAbsolute(5);
    r.Write(file, a, b);
    EXPECT_EQ(admtest::Get32(file.Bytes(), 5 + 4 + 4), 5u + 4 + 4 + 4) << "the first point follows the header";
    file.SeekAbsolute(5);
    adm::Route_t back;
    back.Read(file, a, b);
    EXPECT_EQ(file.Tell(), file.GetSize());
    ASSERT_EQ(back.points.size(), 3u);
    EXPECT_EQ(back.name, "TRIP");
    EXPECT_EQ(back.points[2].name, "C");

    // The route still names B, but the database no longer has it, and the conversion fails as a
    // whole instead of writing a route with two points.
    db.EraseWaypoint(udb::WaypointId_t(udb::Name_t("B")));
    EXPECT_THROW(adm::Route_t::FromUdb(db, udb::RouteId_t(udb::Name_t("TRIP")), route), udb::KeyNotFound_t);
}

TEST(AdmRoute, HeaderWithoutNameAndHugeCountsAreRefused)
{
    Bytes_t b;
    admtest::Put32(b, 1);
    admtest::Put32(b, 8);
    admtest::Put32(b, 1 << 20);  // a latitude, the one point
    admtest::Put32(b, 0);
    MemoryFile_t file("T", b);
    adm::Route_t r;
    // The header table has no field 200, so the name stays empty. The first point is at 8,
    // directly after the two four-byte header fields.
    r.Read(file, {{201, 4}, {202, 4}}, {{1, 4}, {2, 4}});
    EXPECT_EQ(r.name, "");
    ASSERT_EQ(r.points.size(), 1u);
    EXPECT_EQ(r.points[0].position.GetLatitude(), 1 << 20);

    // Three points of no bytes would pass the check of counts, where size 0 counts as 1, so they
    // need a refusal of their own. In the last row position 4 lies inside the eight-byte header.
    const struct {
        const char* what;
        std::uint32_t count;
        std::uint32_t first;
        DescriptorTable_t tableB;
    } refused[] = {
        {"a count beyond the file, before anything is reserved", 0xFFFFFFFFu, 8, {{1, 4}, {2, 4}}},
        {"points of no bytes", 3, 8, {{999, 0}}},
        {"points before the header's end", 1, 4, {{1, 4}, {2, 4}}},
    };
    for (const auto& c : refused) {
        admtest::Set32(b, 0, c.count);
        admtest::Set32(b, 4, c.first);
        MemoryFile_t file2("T", b);
        EXPECT_THROW(r.Read(file2, {{201, 4}, {202, 4}}, c.tableB), adm::InvalidFileFormat_t) << c.what;
    }
}

TEST(AdmTrack, NamesColoursTimesAndSegments)
{
    adm::Track_t t;
    t.name = "";
    // Segments start at points 0, 2 and 4, so the six points fall into three pieces of two. A
    // track without a name gives its pieces the name "Track".
    for (int i = 0; i < 6; ++i) {
        adm::Trackpoint_t p;
        p.position = geo::Position_t(i * 10, i * 20);
        p.time = i == 0 ? 0 : 100 + i;
        p.newSegment = i == 0 || i == 2 || i == 4;
        t.points.push_back(p);
    }
    const adm::Track_t::Pieces_t pieces = t.ToUdb();
    ASSERT_EQ(pieces.size(), 3u);
    for (const auto& [key, track] : pieces) {
        EXPECT_EQ(static_cast<const udb::Name_t&>(key).GetText(), "Track");
        EXPECT_EQ(track.PointCount(), 2u);
    }
    EXPECT_FALSE(pieces[0].second.Points()[0].time.IsSet()) << "unit time 0 is no time";
    EXPECT_EQ(pieces[2].second.Points()[1].position.GetLongitude(), 100);

    udb::Track_t track;
    track.color = 0;  // no row in the colour table
    track.AppendPoint(udb::Trackpoint_t(geo::Position_t(1, 2), {}));
    // 100 seconds after the moment that is unit time 0, so the record holds 100. The point before
    // it has no time and is written as 0.
    track.AppendPoint(udb::Trackpoint_t(geo::Position_t(3, 4), glo::Time_t::FromSeconds(631065700)));
    const adm::Track_t out = adm::Track_t::FromUdb(udb::TrackId_t("RUN"), track);
    EXPECT_EQ(out.name, "RUN");
    EXPECT_EQ(out.colour.GetCode(), 0u);
    EXPECT_EQ(out.points[0].time, 0u);
    EXPECT_EQ(out.points[1].time, 100u);
    // The first point starts a segment although the database track says nothing of segments.
    EXPECT_TRUE(out.points[0].newSegment);
    EXPECT_FALSE(out.points[1].newSegment);

    Bytes_t header;
    admtest::PutText(header, "T1");
    admtest::Put16(header, 0);
    admtest::Put8(header, 0);
    admtest::Put8(header, 40);
    // The header is 2 + 2 + 1 + 1 + 4 = 10 bytes long, so 10 places the first point right behind
    // it, even though the count is 0.
    admtest::Put32(header, 10);
    MemoryFile_t file("T", header);
    adm::Track_t read;
    read.Read(file, {{300, 2}, {301, 2}, {302, 1}, {303, 1}, {304, 4}}, adm::GetDescriptorTable(5));
    EXPECT_EQ(read.colour.GetCode(), 0u) << "colour 40 is not a colour";
    EXPECT_EQ(read.visible, 0);
    EXPECT_EQ(read.name, "T1");
}

// A track point's elevation goes to the card and comes back; a point without one reads back
// without one; a card written with the six fields alone (no elevation) still reads, its points
// without elevation.
TEST(AdmTrack, ElevationsGoToTheCardAndComeBack)
{
    struct Case {
        const char* what;
        glo::Optional_t<double> elevation;
        std::uint32_t bits;  // the field as written
    };
    // Both heights are exact as floats, so the field can be compared bit for bit and the value
    // read back equals the one put in.
    const Case cases[] = {{"1234.5 m", 1234.5, 0x449A5000u}, {"-12 m", -12.0, 0xC1400000u}, {"none", {}, kUnsetBits}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        geo::Position_t at(100, 200);
        at.SetElevation(c.elevation);
        const adm::Trackpoint_t out = adm::Trackpoint_t::FromUdb(udb::Trackpoint_t(at, {}), true);
        DescriptorTable_t table = adm::GetDescriptorTable(5);
        // The built-in table has six fields in 21 bytes. Elevation is appended as a seventh, which
        // puts it at offset 21 and makes the record 25 bytes long.
        table.push_back({adm::kTrackpointElevation, 4});
        MemoryFile_t file;
        out.Write(file, table);
        const Bytes_t bytes = file.Bytes();
        ASSERT_EQ(bytes.size(), 25u);
        std::uint32_t field = 0;
        std::memcpy(&field, bytes.data() + 21, 4);  // little-endian host, as the card
        EXPECT_EQ(field, c.bits);
        MemoryFile_t back("T", bytes);
        adm::Trackpoint_t read;
        read.Read(back, table);
        const udb::Trackpoint_t point = read.ToUdb();
        EXPECT_EQ(point.position.GetLatitude(), 100);
        EXPECT_EQ(point.position.GetElevation().IsSet(), c.elevation.IsSet());
        if (c.elevation.IsSet()) EXPECT_DOUBLE_EQ(point.position.GetElevation().Get(), c.elevation.Get());
    }
    const DescriptorTable_t sixFields = {{500, 4}, {501, 4}, {502, 4}, {503, 4}, {504, 1}, {505, 4}};
    geo::Position_t at(5, 6);
    at.SetElevation(800.0);
    MemoryFile_t file;
    // The point has an elevation of 800, but the table does not name the field, so Write leaves it
    // out and the reader has nothing to restore.
    adm::Trackpoint_t::FromUdb(udb::Trackpoint_t(at, {}), false).Write(file, sixFields);
    MemoryFile_t back("T", file.Bytes());
    adm::Trackpoint_t read;
    read.Read(back, sixFields);
    EXPECT_EQ(back.Tell(), 21u);
    EXPECT_EQ(read.ToUdb().position.GetLongitude(), 6);
    EXPECT_FALSE(read.ToUdb().position.GetElevation().IsSet());
}

TEST(AdmTrack, TracksBeyondTheRecordsCountAreRefused)
{
    adm::Track_t t;
    t.name = "LONG";
    // The count of points is a 16-bit field: 65535 is the largest it can hold, and 65536 would be
    // stored as 0.
    t.points.resize(65536);
    MemoryFile_t file;
    try {
        t.Write(file, adm::GetDescriptorTable(4), adm::GetDescriptorTable(5));
        ADD_FAILURE() << "a track of 65536 points was written";
    } catch (const adm::TooLarge_t& e) {
        EXPECT_NE(std::string(e.what()).find("LONG"), std::string::npos);
    }
    // The count is checked before anything is written, so a refused track leaves no half record in
    // the file.
    EXPECT_EQ(file.GetSize(), 0u);
    t.points.resize(65535);
    DescriptorTable_t a = adm::GetDescriptorTable(4);
    t.GrowTextWidths(a);
    t.Write(file, a, adm::GetDescriptorTable(5));
    // After growing, the name "LONG" takes bytes 0 to 3, which puts the count at offset 4.
    EXPECT_EQ(admtest::Get16(file.Bytes(), 4), 65535);
}

} // namespace
