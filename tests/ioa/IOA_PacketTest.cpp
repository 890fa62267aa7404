// Application packets: layouts, the fix-type correction, the time of a fix, refused values,
// product data, protocol lists and their support test.

#include "ioa/IOA_Pvt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Bytes_t = std::vector<std::uint8_t>;

// Gives a fix whose values are all finite and in range, so a test can change one field and put the
// outcome down to that change alone.
ioa::PvtData_t MakeFix(std::uint32_t fixType)
{
    ioa::PvtData_t pvt;
    pvt.fixType = fixType;
    pvt.latitude = 0.9;
    pvt.longitude = 0.2;
    pvt.timeOfWeek = 302400.25;
    pvt.weekStartDays = 12000;
    pvt.leapSeconds = 18;
    pvt.eastVelocity = 3;
    pvt.northVelocity = -3;
    pvt.altitude = 12.5f;
    pvt.mslHeight = 40.0f;
    return pvt;
}

TEST(IoaPvtData, WritesSixtyFourBytesAndReadsThemBack)
{
    const ioa::PvtData_t pvt = MakeFix(3);
    const iol::Frame_t frame = pvt.Write();
    ASSERT_EQ(frame.id, 51);
    ASSERT_EQ(frame.GetLength(), 64u);
    EXPECT_EQ(frame.GetBytes()[16], 3);  // fix type at offset 16
    // The reader needs the unit's product data as well as the frame, because the meaning of the
    // raw fix type depends on the product and its software version.
    const ioa::PvtData_t back(frame, ioa::ProductData_t{});
    EXPECT_EQ(back.latitude, pvt.latitude);
    EXPECT_EQ(back.weekStartDays, 12000);
    EXPECT_EQ(back.leapSeconds, 18);
    // Equal speeds to the east (3) and the south (-3 north) give 135 degrees clockwise from north;
    // the tolerance is for the trigonometry.
    EXPECT_NEAR(back.GetHeading(), 135.0, 1e-9);
    // Elevation is the sum of two fields, 12.5 + 40.0. Both are exact in binary, so plain equality
    // holds.
    EXPECT_EQ(back.GetPosition().GetElevation().Get(), 52.5);
    // A type 2 fix carries the same two height fields, yet its position must report no elevation.
    EXPECT_FALSE(ioa::PvtData_t(MakeFix(2).Write(), ioa::ProductData_t{}).GetPosition().GetElevation().IsSet());
    EXPECT_THROW(ioa::PvtData_t(iol::Frame_t(51, Bytes_t(63)), ioa::ProductData_t{}), iol::BadFrame_t);
}

TEST(IoaPvtData, OlderUnitsHaveTheirFixTypesCorrected)
{
    // The correction takes one off the raw type: product 111 gets it at version 264 (3 becomes 2)
    // and no longer at 265. The result must lie in range: raw 0 less one is refused, and so is an
    // uncorrected 6, while 185 at 249 turns 6 into a valid 5. Version -5 checks that versions are
    // compared as signed numbers.
    struct Row_t {
        std::uint16_t product;
        std::int16_t version;
        std::uint16_t raw;
        int expected;  // -1: a bad frame
    } rows[] = {
        {111, 264, 3, 2}, {111, 265, 3, 3}, {111, 200, 0, -1}, {185, 249, 6, 5}, {185, 250, 6, -1},
        {1, 1, 7, -1},    {1, 1, 5, 5},     {128, -5, 1, 0},
    };
    for (const auto& row : rows) {
        ioa::ProductData_t unit;
        unit.productId = row.product;
        unit.softwareVersion = row.version;
        iol::Frame_t frame = MakeFix(0).Write();
        Bytes_t bytes = frame.GetBytes();
        // The frame was written with type 0, so the rest of the field is zero and this one byte
        // sets the whole value. That holds only while the raw values in the table stay below 256.
        bytes[16] = static_cast<std::uint8_t>(row.raw);
        if (row.expected < 0) {
            EXPECT_THROW(ioa::PvtData_t(iol::Frame_t(51, bytes), unit), iol::BadFrame_t) << row.product << "/" << row.version;
        } else {
            EXPECT_EQ(ioa::PvtData_t(iol::Frame_t(51, bytes), unit).fixType, static_cast<std::uint32_t>(row.expected))
                << row.product << "/" << row.version;
        }
    }
}

TEST(IoaPvtData, TimeCountsFromTheEpochRoundingHalvesAwayFromZero)
{
    // Independent: 1989-12-31 is 631065600 s after 1970-01-01 (date -u -d 1989-12-31 +%s).
    ioa::PvtData_t pvt = MakeFix(2);
    // 0 days + 10.5 s - 13 leap seconds is -2.5 s, which must become -3; rounding halves upwards
    // would give -2.
    pvt.weekStartDays = 0;
    pvt.timeOfWeek = 10.5;
    pvt.leapSeconds = 13;
    EXPECT_EQ(pvt.GetTime().GetSeconds(), 631065600 - 3);  // 1989-12-30 23:59:57
    // The field counts days, so week 1000 is entered as 7000. The half second becomes 1; rounding
    // halves to even would give 0.
    pvt.weekStartDays = 7 * 1000;
    pvt.timeOfWeek = 0.5;
    pvt.leapSeconds = 0;
    EXPECT_EQ(pvt.GetTime().GetSeconds(), 631065600 + 7000 * 86400 + 1);
}

TEST(IoaPvtData, UsableFixesWithoutNumbersAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The finite rows need range checks, since a test for NaN and infinity lets them through: 1.6
    // rad is just over a quarter turn (about 1.571), and 20000000 days is about 1.7e12 s, far
    // beyond what a signed 32-bit count of seconds can hold.
    struct Row_t {
        const char* label;
        // NaN and infinity come in as arguments because a lambda that captures nothing is what
        // converts to a plain function pointer.
        void (*patch)(ioa::PvtData_t&, double, double);
    } rows[] = {
        {"latitude NaN", [](ioa::PvtData_t& p, double n, double) { p.latitude = n; }},
        {"longitude infinite", [](ioa::PvtData_t& p, double, double i) { p.longitude = i; }},
        {"time NaN", [](ioa::PvtData_t& p, double n, double) { p.timeOfWeek = n; }},
        {"velocity NaN", [](ioa::PvtData_t& p, double n, double) { p.eastVelocity = static_cast<float>(n); }},
        {"latitude beyond the pole", [](ioa::PvtData_t& p, double, double) { p.latitude = 1.6; }},
        {"longitude beyond a turn", [](ioa::PvtData_t& p, double, double) { p.longitude = 9.3e193; }},
        {"time beyond 2038", [](ioa::PvtData_t& p, double, double) { p.weekStartDays = 20000000; }},
    };
    for (const auto& row : rows) {
        ioa::PvtData_t fix = MakeFix(3);
        row.patch(fix, nan, inf);
        EXPECT_THROW(ioa::PvtData_t(fix.Write(), ioa::ProductData_t{}), iol::BadFrame_t) << row.label;
        // Without a fix the same values are carried: nothing is read from them.
        ioa::PvtData_t noFix = MakeFix(1);
        row.patch(noFix, nan, inf);
        EXPECT_NO_THROW(ioa::PvtData_t(noFix.Write(), ioa::ProductData_t{})) << row.label;
    }
}

TEST(IoaSatellites, ReportsHaveTwelveRecordsAndTheMonitorCountsFromOne)
{
    Bytes_t wire(96);
    // 13 is odd, so the 96 bytes all differ and a field read from or written to the wrong offset
    // shows up in the round trip.
    for (std::size_t i = 0; i < wire.size(); ++i) wire[i] = static_cast<std::uint8_t>(i * 13 + 1);
    const ioa::SvMonitorMsg_t monitor(iol::Frame_t(26, wire));
    // The number on the wire counts from zero: byte 5 is 5 * 13 + 1 = 66, read as satellite 67.
    // Write must take the one off again for the bytes to match.
    EXPECT_EQ(monitor.records[0].satelliteNumber, wire[5] + 1);
    EXPECT_EQ(monitor.Write().GetBytes(), wire);
    EXPECT_THROW(ioa::SvMonitorMsg_t(iol::Frame_t(26, Bytes_t(95))), iol::BadFrame_t);

    ioa::SatDataMsg_t report;
    report.satellites[0] = {-5, 45, 270, 7, 3};
    const iol::Frame_t frame = report.Write();
    ASSERT_EQ(frame.GetLength(), 84u);
    // The wire order differs from the member order: the satellite number, 7, goes first, then -5
    // as FB FF, 45, 270 as 0E 01, and 3. Seven bytes for each of twelve records make the 84.
    EXPECT_EQ(Bytes_t(frame.GetBytes().begin(), frame.GetBytes().begin() + 7), (Bytes_t{7, 0xFB, 0xFF, 45, 0x0E, 0x01, 3}));
    EXPECT_EQ(ioa::SatDataMsg_t(frame).satellites[0], report.satellites[0]);
    EXPECT_THROW(ioa::SatDataMsg_t(iol::Frame_t(114, Bytes_t(83))), iol::BadFrame_t);
}

TEST(IoaPackets, TimesRequestsAlmanacRecordsAndRegions)
{
    const ioa::TimeData_t time(glo::Time_t::FromFieldsUtc(2026, 12, 17, 4, 5, 6));
    EXPECT_EQ(time.Write().GetBytes(), (Bytes_t{12, 17, 0xEA, 0x07, 4, 0, 5, 6}));
    EXPECT_EQ(ioa::TimeData_t(time.Write()).ToTime(), glo::Time_t::FromFieldsUtc(2026, 12, 17, 4, 5, 6));
    // The unary plus turns each lambda into the same function pointer type, without which the list
    // would have no common element type. 29 February 2026 has a valid day and month taken singly,
    // so the check must weigh the whole date.
    for (auto patch : {+[](ioa::TimeData_t& t) { t.month = 13; }, +[](ioa::TimeData_t& t) { t.month = 0; },
                       +[](ioa::TimeData_t& t) { t.month = 2, t.day = 29, t.year = 2026; },
                       +[](ioa::TimeData_t& t) { t.hour = -1; }, +[](ioa::TimeData_t& t) { t.second = 60; }}) {
        ioa::TimeData_t bad = time;
        patch(bad);
        EXPECT_THROW(bad.ToTime(), glo::OutOfRange_t);
    }

    // Each kind is one bit of a 16-bit word, low byte first: kind 7 is 0x0080.
    EXPECT_EQ(ioa::DataRqst_t(std::set<int>{7}).Write().GetBytes(), (Bytes_t{0x80, 0x00}));
    // 0x81 sets bits 0 and 7; the high bits set by 0xE0 are ignored rather than refused.
    EXPECT_EQ(ioa::DataRqst_t(iol::Frame_t(28, Bytes_t{0x81, 0xE0})).kinds, (std::set<int>{0, 7}));

    // The 'D' entry after A500 decides the record's layout and so its length, which is why an
    // entry is built from a protocol list and the reading side must use the same one.
    struct Row_t {
        const char* list;
        std::size_t length;
    } almanacRows[] = {{"A500 D500", 42}, {"A500 D501", 43}, {"A500 D550", 43}, {"A500 D551", 44}};
    for (const auto& row : almanacRows) {
        ioa::Protocols_t protocols;
        protocols.entries = ioa::ParseProtocolText(row.list);
        ioa::AlmanacEntry_t entry(protocols);
        entry.week = 1020;
        entry.satelliteNumber = 9;
        EXPECT_EQ(entry.Write().GetLength(), row.length) << row.list;
        ioa::AlmanacEntry_t back(protocols);
        back.Read(entry.Write());
        EXPECT_EQ(back.week, 1020) << row.list;
        EXPECT_THROW(back.Read(iol::Frame_t(31, Bytes_t(row.length - 1))), iol::BadFrame_t) << row.list;
    }
    // With no 'D' entry after A500 there is no layout to choose, so construction itself fails.
    EXPECT_THROW(ioa::AlmanacEntry_t(ioa::Protocols_t{{'A', 500}}), ioa::ProtocolNotSupportedException_t);

    // The ninth byte, the kind, may be absent and then counts as 0; when present, 4 is the highest
    // value accepted here.
    EXPECT_EQ(ioa::VmapRgnInfo_t(iol::Frame_t(95, Bytes_t(8))).kind, 0);
    EXPECT_EQ(ioa::VmapRgnInfo_t(iol::Frame_t(95, Bytes_t{0, 0, 0, 0, 0, 0, 0, 0, 4})).kind, 4);
    EXPECT_THROW(ioa::VmapRgnInfo_t(iol::Frame_t(95, Bytes_t{0, 0, 0, 0, 0, 0, 0, 0, 5})), iol::BadFrame_t);
    EXPECT_THROW(ioa::VmapRgnInfo_t(iol::Frame_t(95, Bytes_t(7))), iol::BadFrame_t);
}

TEST(IoaIdentity, ProductDataNamesAndUnitNames)
{
    // Two 16-bit numbers, low byte first (0x004D = 77, 0x01F4 = 500), then texts that each end in
    // a zero. The last, "C", has no zero and is dropped without failing the frame.
    const Bytes_t payload{0x4D, 0x00, 0xF4, 0x01, 'A', 0, 'B', 0, 'C'};
    const ioa::ProductData_t product(iol::Frame_t(255, payload));
    EXPECT_EQ(product.productId, 77);
    EXPECT_EQ(product.softwareVersion, 500);
    EXPECT_EQ(product.descriptions, (std::vector<std::string>{"A", "B"}));
    EXPECT_THROW(ioa::ProductData_t(iol::Frame_t(255, Bytes_t{1, 2, 3})), iol::BadFrame_t);

    // The model name is the first description up to the word "software" in either case; without
    // that word it is the whole text, and with no descriptions it is empty.
    struct Row_t {
        std::vector<std::string> descriptions;
        const char* model;
    } rows[] = {{{"Trail 12 Software Version 3.40"}, "Trail 12"},
                {{"Trail 12 software 3"}, "Trail 12"},
                {{"Plain"}, "Plain"},
                {{}, ""}};
    for (const auto& row : rows) {
        ioa::ProductData_t data;
        data.descriptions = row.descriptions;
        EXPECT_EQ(data.GetModelName(), row.model);
        EXPECT_EQ(ioa::ProductData_t(data.Write()).descriptions, row.descriptions);
    }

    // The length 5 takes in the ending zero, which the reader insists on; the 4-byte payload below
    // lacks it.
    EXPECT_EQ(ioa::UnitNamePacket_t(iol::Frame_t(525, "Boat\0", 5)).name, "Boat");
    EXPECT_THROW(ioa::UnitNamePacket_t(iol::Frame_t(525, "Boat", 4)), iol::BadFrame_t);
    EXPECT_THROW(ioa::UnitNamePacket_t(iol::Frame_t(525)), iol::BadFrame_t);
}

TEST(IoaProtocols, ReadsWholeEntriesAndAnswersSupport)
{
    // An entry takes three bytes, a tag and a 16-bit number, so ten bytes hold three and the odd
    // one is ignored.
    EXPECT_EQ(ioa::Protocols_t(iol::Frame_t(253, Bytes_t(10, 'A'))).entries.size(), 3u);

    // The rule: each 'D' entry after the protocol must be in its set, in order.
    const std::vector<std::set<std::uint16_t>> sets{{100, 101}, {201}};
    // A plain "no" differs from a list that breaks the rule. A missing A100 or a 'D' number
    // outside its set (102) gives false; another tag where a 'D' is due, or a list that ends too
    // soon, throws.
    struct Row_t {
        const char* list;
        int expected;  // 1 true, 0 false, -1 throws
    } rows[] = {{"A100 D101 D201", 1}, {"A100 D101 A200", -1}, {"A100 D102 D201", 0}, {"A010 D101 D201", 0},
                {"A100 D101", -1}};
    for (const auto& row : rows) {
        ioa::Protocols_t list;
        list.entries = ioa::ParseProtocolText(row.list);
        if (row.expected < 0) {
            EXPECT_THROW(list.Supports({'A', 100}, sets), ioa::Exception_t) << row.list;
        } else {
            EXPECT_EQ(list.Supports({'A', 100}, sets), row.expected == 1) << row.list;
        }
    }
    ioa::Protocols_t list;
    list.entries = ioa::ParseProtocolText("A601");
    // With no sets given, the protocol's presence in the list is enough.
    EXPECT_TRUE(list.Supports({'A', 601}));
    EXPECT_EQ(ioa::Protocols_t(list.Write()).entries, list.entries);
}

} // namespace
