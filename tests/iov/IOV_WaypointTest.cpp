// The unit's waypoint records: sizes and layouts, what each type carries to the unit and back,
// and the records a unit may send that are refused.

#include "transfertool/iov/IOV_Text.h"
#include "transfertool/iov/IOV_Waypoint.h"

#include "iol/IOL_Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using Maker_t = std::function<std::unique_ptr<iov::Waypoint_t>()>;

// Hands back a maker rather than a record, so each call builds a fresh one. RoundTrip depends on
// this: it takes one record to write and another to read, and a shared one could pass a field that
// never travelled.
template <class T>
Maker_t Make()
{
    return [] { return std::make_unique<T>(); };
}

struct Type_t {
    // Shown in failure messages, and also compared by the class test, which picks its rows by
    // exact name. A renamed row would drop out of that test without any failure.
    const char* name;
    Maker_t make;
    std::size_t size;  // with every text empty
};

// An empty text still costs its terminating zero in the types with variable texts. D110 has 62
// fixed bytes and six texts, hence 62 + 6 = 68.
const Type_t kTypes[] = {
    {"D100", Make<iov::D100Wpt_t>(), 58},  {"D101", Make<iov::D101Wpt_t>(), 63}, {"D102", Make<iov::D102Wpt_t>(), 64},
    {"D103", Make<iov::D103Wpt_t>(), 60},  {"D104", Make<iov::D104Wpt_t>(), 65}, {"D105", Make<iov::D105Wpt_t>(), 11},
    {"D106", Make<iov::D106Wpt_t>(), 26},  {"D107", Make<iov::D107Wpt_t>(), 65}, {"D108", Make<iov::D108Wpt_t>(), 54},
    {"D109", Make<iov::D109Wpt_t>(), 58},  {"D109B", Make<iov::D109BWpt_t>(), 58}, {"D110", Make<iov::D110Wpt_t>(), 68},
    {"D150", Make<iov::D150Wpt_t>(), 115}, {"D151", Make<iov::D151Wpt_t>(), 124}, {"D152", Make<iov::D152Wpt_t>(), 124},
    {"D154", Make<iov::D154Wpt_t>(), 126}, {"D155", Make<iov::D155Wpt_t>(), 127}, {"D400", Make<iov::D400Prx_t>(), 62},
    {"D403", Make<iov::D403Prx_t>(), 64},
};

// Sets the position alone, so elevation, depth, proximity, temperature and time stay unset, which
// the marker test relies on. The integers are degrees times 2^31 / 180 and travel unchanged, so
// positions can be compared exactly.
udb::Waypoint_t PlainWaypoint()
{
    udb::Waypoint_t w;
    w.position = geo::Position_t(564082631, 113715720);  // about 47.28 N, 9.53 E
    return w;
}

// Keeps the raw frame beside the values read back. The values alone would not show a mistake that
// writing and reading make alike, such as a wrong offset used by both.
struct Sent_t {
    iol::Frame_t frame;
    udb::WaypointId_t key;
    udb::Waypoint_t waypoint;
};

// Sends key and waypoint as the type and reads the frame back into a fresh record.
Sent_t RoundTrip(const Maker_t& make, const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    auto out = make();
    // The protocol fixes the packet id that Write puts in the frame; A100 gives 35. The reading
    // record gets the same protocol below.
    out->SetProtocol({'A', 100});
    out->FromUdb(key, waypoint);
    // Key and waypoint start at their defaults, so whatever ToUdb leaves alone is seen as a
    // default and not as the value sent.
    Sent_t sent{out->Write(), {}, {}};
    auto in = make();
    in->SetProtocol({'A', 100});
    in->Read(sent.frame);
    in->ToUdb(sent.key, sent.waypoint);
    return sent;
}

// Copies by length and not up to a zero, so texts with their terminators can be compared whole.
// Offset and length must lie inside the frame, as nothing checks them here.
std::string Payload(const iol::Frame_t& frame, std::size_t offset, std::size_t length)
{
    return std::string(reinterpret_cast<const char*>(frame.GetData()) + offset, length);
}

// Puts the number together from its highest byte down, lowest byte first in the frame, whatever
// the host's own byte order: 04 03 02 01 gives 0x01020304. An offset past the end throws through
// at().
std::uint32_t U32At(const iol::Frame_t& frame, std::size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | frame.GetBytes().at(offset + static_cast<std::size_t>(i));
    return v;
}

TEST(IovWaypoint, EveryTypeHasItsSizeAndReadsBackWhatItWrote)
{
    // Needs a name although nothing refers to it again: a nameless temporary would be destroyed at
    // the end of this statement, not at the end of the test.
    const iov::UnitCodePage_t cp(1252);
    for (const Type_t& type : kTypes) {
        const Sent_t sent = RoundTrip(type.make, udb::WaypointId_t(""), PlainWaypoint());
        EXPECT_EQ(sent.frame.GetLength(), type.size) << type.name;
        EXPECT_EQ(sent.frame.id, 35) << type.name;
        EXPECT_EQ(sent.waypoint.position, PlainWaypoint().position) << type.name;
        // One byte short of the record is a bad frame.
        const iol::Frame_t shorter(35, sent.frame.GetData(), sent.frame.GetLength() - 1);
        auto in = type.make();
        in->SetProtocol({'A', 100});
        // For D110 the missing byte is the terminator of the last text, so a text that runs into
        // the end of the frame must be refused as well.
        EXPECT_THROW(in->Read(shorter), iol::BadFrame_t) << type.name;
    }
}

TEST(IovWaypoint, ProtocolsChooseThePacket)
{
    iov::D100Wpt_t w;
    const struct {
        std::uint16_t number, id;
    } rows[] = {{100, 35}, {200, 30}, {201, 30}, {400, 19}};
    // One record takes all the protocols in turn, so each SetProtocol must replace the id left by
    // the one before.
    for (const auto& row : rows) {
        w.SetProtocol({'A', row.number});
        EXPECT_EQ(w.id, row.id);
    }
    // First an unlisted number, then a listed number under another letter: both halves of the
    // protocol count. A wrong protocol is the caller's mistake, hence the program check and not a
    // bad frame.
    EXPECT_THROW(w.SetProtocol({'A', 300}), glo::Assert_t);
    EXPECT_THROW(w.SetProtocol({'D', 100}), glo::Assert_t);
}

TEST(IovWaypoint, OldIdentsLoseTheirBlanksAndGoOutInUpperCase)
{
    const iov::UnitCodePage_t cp(1252);
    udb::Waypoint_t w = PlainWaypoint();
    w.comment = "Park";
    const Sent_t d100 = RoundTrip(Make<iov::D100Wpt_t>(), udb::WaypointId_t("ab 1"), w);
    // The blank goes first, then the ident is filled up to its six places: "ab 1" becomes "AB1"
    // and three blanks.
    EXPECT_EQ(Payload(d100.frame, 0, 6), "AB1   ");
    EXPECT_EQ(Payload(d100.frame, 18, 40), "PARK" + std::string(36, ' '));
    // Padding is cut off on reading, but case and inner blank are lost for good. The key that
    // returns differs from the key sent, so it cannot be used to find the original by name.
    EXPECT_EQ(d100.key.name.GetText(), "AB1");
    EXPECT_EQ(d100.waypoint.comment, "PARK");
    const Sent_t d104 = RoundTrip(Make<iov::D104Wpt_t>(), udb::WaypointId_t("ab 1"), w);
    // D104 also writes upper case but keeps the inner blank, so dropping blanks is a matter of the
    // type.
    EXPECT_EQ(Payload(d104.frame, 0, 6), "AB 1  ");
}

TEST(IovWaypoint, SymbolsAndDisplaysOfTheOlderTypes)
{
    const iov::UnitCodePage_t cp(1252);
    udb::Waypoint_t w = PlainWaypoint();
    w.symbol = 66;  // code 8195: no one-byte code, no D103 code
    const Sent_t d101 = RoundTrip(Make<iov::D101Wpt_t>(), udb::WaypointId_t("A"), w);
    // The last of D101's 63 bytes. A symbol without a one-byte code is replaced by 18 and not cut
    // down to its low byte, which for 8195 would be 3.
    EXPECT_EQ(d101.frame.GetBytes()[62], 18);
    const Sent_t d102 = RoundTrip(Make<iov::D102Wpt_t>(), udb::WaypointId_t("A"), w);
    EXPECT_EQ(d102.waypoint.symbol, 66);
    const Sent_t d103 = RoundTrip(Make<iov::D103Wpt_t>(), udb::WaypointId_t("A"), w);
    EXPECT_EQ(d103.frame.GetBytes()[58], 0);
    // D103 sends 0 for a symbol it lacks, and 0 reads back as symbol 18, so the original 66 is
    // lost. D102 above has room for the code and keeps it.
    EXPECT_EQ(d103.waypoint.symbol, 18);

    // D104's display 0 is read as 3, the database's "symbol and name".
    std::vector<std::uint8_t> bytes = RoundTrip(Make<iov::D104Wpt_t>(), udb::WaypointId_t("A"), w).frame.GetBytes();
    bytes[64] = 0;
    iov::D104Wpt_t d104;
    d104.SetProtocol({'A', 100});
    d104.Read(iol::Frame_t(35, bytes));
    // Read itself turns the 0 into 3, before ToUdb runs. ToUdb then maps the unit's 3 to the
    // database's 1; the two numberings must not be mixed.
    EXPECT_EQ(d104.display.GetCode(), 3u);
    udb::WaypointId_t key;
    udb::Waypoint_t back;
    d104.ToUdb(key, back);
    EXPECT_EQ(back.displayMode, 1);
    bytes[64] = 2;
    EXPECT_THROW(d104.Read(iol::Frame_t(35, bytes)), iol::BadFrame_t);
}

// The fractions are halves, which a 32-bit float holds exactly, so the tests can compare for
// equality after the trip through the unit's floats.
udb::Waypoint_t FullWaypoint()
{
    udb::Waypoint_t w = PlainWaypoint();
    w.position.SetElevation(455.5);
    w.comment = "Kirche";
    w.proximity = 25.0;
    w.depth = 3.0;
    w.temperature = 21.5;
    w.time = glo::Time_t::FromSeconds(1200000000);
    w.city = "Vaduz";
    w.state = "LI";
    w.facility = "Post";
    w.address = "Städtle 43";
    w.crossRoad = "Kirchstrasse";
    w.ete = 62.5;
    // Bits in both halves of the word: 0x8005 must travel as 05 then 80, so swapped bytes would
    // show.
    w.categories = std::bitset<16>(0x8005);
    w.color = 5;
    w.displayMode = 2;
    w.symbol = 8;
    return w;
}

TEST(IovWaypoint, D110CarriesTheRecordAtItsOffsets)
{
    const iov::UnitCodePage_t cp(1252);
    const Sent_t s = RoundTrip(Make<iov::D110Wpt_t>(), udb::WaypointId_t("Kirche Vaduz", 0, "LI"), FullWaypoint());
    const iol::Frame_t& f = s.frame;
    EXPECT_EQ(f.GetBytes()[0], 0x01);
    EXPECT_EQ(f.GetBytes()[1], 0x00);
    EXPECT_EQ(f.GetBytes()[2], 4 | (2 << 5));  // colour 5 is unit colour 4; display 2
    EXPECT_EQ(f.GetBytes()[3], 0x80);
    EXPECT_EQ(U32At(f, 24), 564082631u);
    // Copied and not read through a cast pointer, since the payload is plain bytes that need not
    // be aligned for a float.
    float altitude = 0;
    std::memcpy(&altitude, f.GetData() + 32, 4);
    EXPECT_EQ(altitude, 455.5f);
    EXPECT_EQ(Payload(f, 44, 4), "LILI");
    EXPECT_EQ(U32At(f, 48), 63u);                        // 62.5 s rounded half away from zero
    // The unit counts seconds from a later start: 1200000000 - 631065600 = 568934400 is sent, and
    // reading adds the difference again.
    EXPECT_EQ(U32At(f, 56), 1200000000u - 631065600u);  // unit time
    EXPECT_EQ(f.GetBytes()[60], 0x05);
    EXPECT_EQ(f.GetBytes()[61], 0x80);
    // The user's own waypoint keeps its comment and loses the texts of map and unit classes.
    EXPECT_EQ(Payload(f, 62, f.GetLength() - 62), std::string("Kirche Vaduz\0Kirche\0\0\0\0\0", 24));
    EXPECT_EQ(U32At(f, 8), 0u);
    EXPECT_EQ(U32At(f, 12), 0xFFFFFFFFu);

    EXPECT_EQ(s.key.name.GetText(), "Kirche Vaduz");
    EXPECT_EQ(s.key.countryCode, "LI");
    EXPECT_EQ(s.waypoint.color, 5);
    EXPECT_EQ(s.waypoint.displayMode, 2);
    EXPECT_EQ(s.waypoint.depth.Get(), 3.0);
    EXPECT_EQ(s.waypoint.temperature.Get(), 21.5);
    EXPECT_EQ(s.waypoint.time.Get(), glo::Time_t::FromSeconds(1200000000));
    EXPECT_EQ(s.waypoint.categories, std::bitset<16>(0x8005));
    // The frame does carry 63 at offset 48, but ToUdb leaves this field at its default.
    EXPECT_EQ(s.waypoint.ete, 0.0);  // not taken back
}

TEST(IovWaypoint, UnsetValuesTravelAsTheMarker)
{
    const Sent_t s = RoundTrip(Make<iov::D110Wpt_t>(), udb::WaypointId_t("A"), PlainWaypoint());
    // Compared as raw bits, so no float rounding or printing comes in. The time at offset 56 has a
    // marker of its own, all bits set.
    for (const std::size_t offset : {32u, 36u, 40u, 52u}) EXPECT_EQ(U32At(s.frame, offset), 0x69045951u) << offset;
    EXPECT_EQ(U32At(s.frame, 56), 0xFFFFFFFFu);
    EXPECT_FALSE(s.waypoint.position.GetElevation().IsSet());
    EXPECT_FALSE(s.waypoint.depth.IsSet());
    EXPECT_FALSE(s.waypoint.proximity.IsSet());
    EXPECT_FALSE(s.waypoint.temperature.IsSet());
    EXPECT_FALSE(s.waypoint.time.IsSet());
}

TEST(IovWaypoint, ClassesDecideWhichTextsTheRichTypesCarry)
{
    const iov::UnitCodePage_t cp(1252);
    const udb::Waypoint_t w = FullWaypoint();
    for (const Type_t& type : kTypes) {
        const std::string name = type.name;
        if (name != "D108" && name != "D109" && name != "D110") continue;
        // A map intersection (type 10) keeps its cross road, loses its comment and address.
        udb::WaypointId_t key("X", 10, "LI", 7, 8, std::vector<std::uint8_t>(8, 1), 9);
        const Sent_t cross = RoundTrip(type.make, key, w);
        EXPECT_EQ(cross.waypoint.crossRoad, "Kirchstrasse") << name;
        EXPECT_EQ(cross.waypoint.comment, "") << name;
        EXPECT_EQ(cross.waypoint.address, "") << name;
        EXPECT_EQ(cross.key.type, 10) << name;
        EXPECT_EQ(cross.key.refValue1, 7u) << name;
        EXPECT_EQ(cross.key.refWord, 9) << name;
        // A user waypoint of a 60-character name goes out as its first 50.
        const Sent_t user = RoundTrip(type.make, udb::WaypointId_t(std::string(60, 'n')), w);
        EXPECT_EQ(user.key.name.GetText(), std::string(50, 'n')) << name;
        EXPECT_EQ(user.waypoint.comment, "Kirche") << name;
        EXPECT_EQ(user.waypoint.facility, "") << name;
        // A user waypoint's reference bytes come back as eight bytes of 0xFF, not as an empty
        // vector.
        EXPECT_EQ(user.key.refBytes, std::vector<std::uint8_t>(8, 0xFF)) << name;
    }
}

TEST(IovWaypoint, D108SendsAReferenceItCannotHoldAsAPlainWaypoint)
{
    // The last value, 300, is more than one byte holds. Cut to 44 it would name another object, so
    // the whole reference is given up and the type becomes 0.
    udb::WaypointId_t key("Shop", 8, "LI", 7, 8, std::vector<std::uint8_t>(8, 1), 300);
    udb::Waypoint_t w = FullWaypoint();
    const Sent_t s = RoundTrip(Make<iov::D108Wpt_t>(), key, w);
    EXPECT_EQ(s.key.type, 0);
    EXPECT_EQ(s.key.refWord, 0);
    EXPECT_EQ(s.key.name.GetText(), "Shop");
    EXPECT_EQ(s.waypoint.comment, "Kirche");
    EXPECT_EQ(s.waypoint.symbol, 8);
    EXPECT_EQ(s.waypoint.position, w.position);
    // The texts follow the class actually sent: as a plain waypoint it keeps its comment and loses
    // its city.
    EXPECT_EQ(s.waypoint.city, "");
}

TEST(IovWaypoint, D109BMovesTheSecondSubclassValue)
{
    udb::WaypointId_t key("M", 8, "", 1, 2, std::vector<std::uint8_t>(8, 3), 4, 0x01020304);
    const Sent_t plain = RoundTrip(Make<iov::D109Wpt_t>(), key, PlainWaypoint());
    EXPECT_EQ(U32At(plain.frame, 12), 2u);
    EXPECT_EQ(plain.key.refValue2, 2u);
    const Sent_t b = RoundTrip(Make<iov::D109BWpt_t>(), key, PlainWaypoint());
    EXPECT_EQ(U32At(b.frame, 12), 0x01020304u);
    EXPECT_EQ(b.key.refMap, 0x01020304u);
    // D109B uses offset 12 for refMap, so refValue2 is not sent and reads back as all ones.
    EXPECT_EQ(b.key.refValue2, 0xFFFFFFFFu);
}

TEST(IovWaypoint, ColourBitsTheUnitMaySend)
{
    std::vector<std::uint8_t> d109 = RoundTrip(Make<iov::D109Wpt_t>(), udb::WaypointId_t("A"), PlainWaypoint()).frame.GetBytes();
    d109[2] = 20;
    iov::D109Wpt_t r109;
    r109.SetProtocol({'A', 100});
    EXPECT_THROW(r109.Read(iol::Frame_t(35, d109)), iol::BadFrame_t);
    // Puts back a valid colour first; otherwise the 20 would still cause the throw and the data
    // type byte would go untested.
    d109[2] = 3;
    d109[0] = 2;  // another data type byte: a bad record, not a failed program check
    EXPECT_THROW(r109.Read(iol::Frame_t(35, d109)), iol::BadFrame_t);

    std::vector<std::uint8_t> d110 = RoundTrip(Make<iov::D110Wpt_t>(), udb::WaypointId_t("A"), PlainWaypoint()).frame.GetBytes();
    // The same colour 20 that D109 refuses, with display 3 in the two bits above it: 20 + 96 =
    // 116. D110 accepts the record and reads both as 0.
    d110[2] = 20 | (3 << 5);
    iov::D110Wpt_t r110;
    r110.SetProtocol({'A', 100});
    r110.Read(iol::Frame_t(35, d110));
    EXPECT_EQ(r110.color.GetCode(), 0u);
    EXPECT_EQ(r110.display.GetCode(), 0u);
}

TEST(IovWaypoint, AviationClassesKeepAltitudeAndTextsOnlyWhereTheyBelong)
{
    const iov::UnitCodePage_t cp(1252);
    udb::Waypoint_t w = FullWaypoint();
    w.position.SetElevation(100.0);
    // Class 0 (an airport, database type 1) keeps its altitude.
    const Sent_t airport = RoundTrip(Make<iov::D150Wpt_t>(), udb::WaypointId_t("LSZR", 1, "CH"), w);
    EXPECT_EQ(airport.frame.GetBytes()[8], 0);
    EXPECT_EQ(airport.waypoint.position.GetElevation().Get(), 100.0);
    EXPECT_EQ(airport.waypoint.city, "VADUZ");
    // Class 4 (the user's own) received with altitude 100 has none, nor city, state, facility, country.
    std::vector<std::uint8_t> bytes = airport.frame.GetBytes();
    // Only the class byte changes. The city and altitude are still in the frame, so their absence
    // below comes from the class and not from missing data.
    bytes[8] = 4;
    iov::D150Wpt_t user;
    user.SetProtocol({'A', 100});
    user.Read(iol::Frame_t(35, bytes));
    udb::WaypointId_t key;
    udb::Waypoint_t back;
    user.ToUdb(key, back);
    EXPECT_EQ(key.type, 0);
    EXPECT_FALSE(back.position.GetElevation().IsSet());
    EXPECT_EQ(back.city, "");
    EXPECT_EQ(back.state, "");
    EXPECT_EQ(back.facility, "");
    EXPECT_EQ(key.countryCode, "");
}

TEST(IovWaypoint, LockedClassesAreRefused)
{
    struct Row_t {
        const char* name;
        Maker_t make;
        // The class lies at 123 in all four types: the last byte of D151 and D152, with two more
        // bytes after it in D154 and three in D155.
        std::size_t classOffset;
        std::uint8_t locked;
    } rows[] = {
        {"D151", Make<iov::D151Wpt_t>(), 123, 3},
        {"D152", Make<iov::D152Wpt_t>(), 123, 5},
        {"D154", Make<iov::D154Wpt_t>(), 123, 9},
        {"D155", Make<iov::D155Wpt_t>(), 123, 5},
    };
    for (const Row_t& row : rows) {
        std::vector<std::uint8_t> bytes = RoundTrip(row.make, udb::WaypointId_t("A"), PlainWaypoint()).frame.GetBytes();
        bytes[row.classOffset] = row.locked;
        auto in = row.make();
        in->SetProtocol({'A', 100});
        EXPECT_THROW(in->Read(iol::Frame_t(35, bytes)), iov::WaypointLocked_t) << row.name;
        bytes[row.classOffset] = static_cast<std::uint8_t>(row.locked + 1);  // outside the class set
        // The same record reads again after the refusal above, so a failed Read must leave it fit
        // for another.
        EXPECT_THROW(in->Read(iol::Frame_t(35, bytes)), iol::BadFrame_t) << row.name;
    }
}

// Bytes of the unit's own data that this program cannot take are a bad record (the unit's
// fault, told as such), never a failed check of the program.
TEST(IovWaypoint, DataTypeAndAttributeBytesAUnitSendsWrongAreBadRecords)
{
    struct Row_t {
        const char* name;
        Maker_t make;
        std::size_t offset;
        std::uint8_t value;
    } rows[] = {
        {"D109 data type", Make<iov::D109Wpt_t>(), 0, 0x02},  {"D109 attribute", Make<iov::D109Wpt_t>(), 3, 0x60},
        {"D110 data type", Make<iov::D110Wpt_t>(), 0, 0x00},  {"D110 attribute", Make<iov::D110Wpt_t>(), 3, 0x70},
        {"D109B attribute", Make<iov::D109BWpt_t>(), 3, 0x80},
    };
    for (const Row_t& row : rows) {
        std::vector<std::uint8_t> bytes = RoundTrip(row.make, udb::WaypointId_t("A"), PlainWaypoint()).frame.GetBytes();
        bytes[row.offset] = row.value;
        auto in = row.make();
        in->SetProtocol({'A', 100});
        EXPECT_THROW(in->Read(iol::Frame_t(35, bytes)), iol::BadFrame_t) << row.name;
    }
}

TEST(IovWaypoint, D154ClassesBeyondTheTableAndKeepExisting)
{
    iov::D154Wpt_t d154;
    d154.FromUdb(udb::WaypointId_t("A", 6), PlainWaypoint());
    EXPECT_EQ(d154.wptClass, 4);  // the unit takes types 5 to 7 only as the user's own
    for (const std::uint8_t c : {5, 6, 7, 8}) {
        d154.wptClass = c;
        // The cast makes the message show a number; a byte would be printed as a character.
        EXPECT_FALSE(d154.KeepExisting()) << int(c);
    }
    d154.wptClass = 4;
    EXPECT_TRUE(d154.KeepExisting());
    d154.wptClass = 8;
    udb::WaypointId_t key;
    udb::Waypoint_t w;
    d154.ToUdb(key, w);
    EXPECT_EQ(key.type, 0);
}

TEST(IovWaypoint, D106LegsAndClasses)
{
    iov::D106Wpt_t d106;
    const struct {
        std::uint8_t link;
        std::int32_t kind, direction;
    } rows[] = {{160, 1, 0}, {161, 1, 0}, {162, 1, 1}, {163, 1, 2}, {164, 2, 0}, {166, 2, 1}, {167, 2, 2}, {255, 3, 0}};
    // In the rows from 160 to 167 each group of four is one kind, and the place in the group gives
    // the direction: 0 and 1 give 0, 2 gives 1, 3 gives 2. So 166 is kind 2, direction 1. The row
    // 255 stands outside this pattern, with direction 0.
    for (const auto& row : rows) {
        d106.linkByte = row.link;
        udb::Path_t path;
        d106.GetPath(path);
        EXPECT_EQ(path.type, row.kind) << int(row.link);
        EXPECT_EQ(path.direction, row.direction) << int(row.link);
    }
    d106.wptClass = 130;
    udb::WaypointId_t key;
    udb::Waypoint_t w;
    d106.ToUdb(key, w);
    EXPECT_EQ(key.type, 8);
    // The one class byte fills two key fields, the type and the reference word.
    EXPECT_EQ(key.refWord, 41);
    // A fresh record for sending: class from the type, the rest as it started.
    iov::D106Wpt_t send;
    send.SetProtocol({'A', 200});
    send.FromUdb(udb::WaypointId_t("P", 9), PlainWaypoint());
    EXPECT_EQ(send.wptClass, 255);
    // FromUdb does not touch the link byte, so the starting 255 goes out, which GetPath reads as
    // kind 3 without direction.
    EXPECT_EQ(send.Write().GetBytes()[7], 255);  // the link byte
}

} // namespace
