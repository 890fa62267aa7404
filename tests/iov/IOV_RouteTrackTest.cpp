// Route headers and links, track points and headers, category names and the handheld's track
// records.

#include "transfertool/iov/IOV_RouteTrack.h"
#include "transfertool/iov/IOV_Text.h"

#include "iol/IOL_Exception.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Makes a default record, fills it from the frame and hands it back by value, so a test can chain
// ToUdb, ToPath or ToCategory. What Read throws passes straight through, which the EXPECT_THROW
// lines below rely on: a refusal must come while reading, not in the later conversion.
template <class T>
T ReadBack(const iol::Frame_t& frame)
{
    T record;
    record.Read(frame);
    return record;
}

TEST(IovRoute, HeadersNumberAndNameTheRoute)
{
    const iov::UnitCodePage_t cp(1252);
    // The size is the payload's for the 12-character "Rhine valley": D200 holds the number byte
    // alone, D201 the number and a 20-byte comment (21), D202 no number but the text and its
    // closing zero (13). Without a number D202 cannot report route 0, hence its false flag.
    struct Row_t {
        const char* name;
        std::function<iov::RouteHeader_t*()> make;
        std::size_t size;
        bool zeroFlag;
    } rows[] = {
        {"D200", [] { return new iov::D200RteHdr_t; }, 1, true},
        {"D201", [] { return new iov::D201RteHdr_t; }, 21, true},
        {"D202", [] { return new iov::D202RteHdr_t; }, 13, false},
    };
    for (const Row_t& row : rows) {
        std::unique_ptr<iov::RouteHeader_t> out(row.make());
        out->FromUdb(udb::RouteId_t(udb::Name_t("Rhine valley")), 0);
        const iol::Frame_t frame = out->Write();
        EXPECT_EQ(frame.id, 29) << row.name;
        EXPECT_EQ(frame.GetLength(), row.size) << row.name;
        std::unique_ptr<iov::RouteHeader_t> in(row.make());
        in->Read(frame);
        udb::RouteId_t key;
        bool zero = false;
        in->ToUdb(key, zero);
        EXPECT_EQ(zero, row.zeroFlag) << row.name;
        // A one-byte header has no room for a name, so the key must come back marked as
        // auto-named.
        EXPECT_EQ(key.autoNamed, row.size == 1 ? 1 : 0) << row.name;
        if (row.size > 1) EXPECT_EQ(key.name.GetText(), "RHINE VALLEY") << row.name;
    }
    iov::D200RteHdr_t d200;
    // The number travels in a single byte. 256 would wrap to 0 and pass for route 0, so FromUdb
    // refuses it before a frame is written.
    EXPECT_THROW(d200.FromUdb(udb::RouteId_t(), 256), glo::OutOfRange_t);

    // A blank comment leaves the key unnamed; a long one goes out as its first 20 in upper case.
    iov::D201RteHdr_t d201;
    d201.FromUdb(udb::RouteId_t(udb::Name_t("a route with a rather long name")), 3);
    const iol::Frame_t f201 = d201.Write();
    ASSERT_EQ(f201.GetLength(), 21u);
    // The + 1 steps over the number byte in front of the comment.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f201.GetData()) + 1, 20), "A ROUTE WITH A RATHE");
    d201.comment = "";
    udb::RouteId_t key;
    // Starts as true, the opposite of the expected result, so the check fails if ToUdb leaves the
    // flag untouched. The record still has number 3 from the FromUdb above.
    bool zero = true;
    ReadBack<iov::D201RteHdr_t>(d201.Write()).ToUdb(key, zero);
    EXPECT_EQ(key.autoNamed, 1);
    EXPECT_FALSE(zero);

    iov::D202RteHdr_t d202;
    // Here the text is cut instead of refused: 70 letters become 63 and the closing zero, 64 bytes
    // in all.
    d202.FromUdb(udb::RouteId_t(udb::Name_t(std::string(70, 'r'))), 0);
    EXPECT_EQ(d202.Write().GetLength(), 64u);
}

TEST(IovRoute, LinksCarryTheLegsMapLink)
{
    udb::Path_t path;
    path.type = udb::Path_t::kCalculated;
    path.direction = udb::Path_t::kReversed;
    path.refWord = 7;
    path.roadValue = 0x123456;
    path.mapId = 0x01000002;
    path.name = "Landstrasse";
    iov::D210RteLink_t out;
    out.FromPath(path);
    const iol::Frame_t frame = out.Write();
    // Twelve bytes of fixed fields, then the 11 letters of the name and its closing zero.
    ASSERT_EQ(frame.GetLength(), 12u + 12u);
    EXPECT_EQ(frame.GetBytes()[0], 1);
    EXPECT_EQ(frame.GetBytes()[2], 2);
    EXPECT_EQ(frame.GetBytes()[3], 7);
    udb::Path_t back;
    ReadBack<iov::D210RteLink_t>(frame).ToPath(back);
    EXPECT_EQ(back.type, path.type);
    EXPECT_EQ(back.direction, path.direction);
    EXPECT_EQ(back.refWord, 7);
    EXPECT_EQ(back.roadValue, 0x123456);
    EXPECT_EQ(back.mapId, 0x01000002u);
    EXPECT_EQ(back.name, "Landstrasse");

    // A line the byte cannot hold goes as a straight leg without a link.
    path.refWord = 300;
    // 300 is over 255, and cutting it to a byte would give 44, a different line. FromPath
    // therefore drops the whole link: map id, road value and name go out as zeros too, and the
    // 13th byte is the empty name's closing zero.
    out.FromPath(path);
    const iol::Frame_t plain = out.Write();
    EXPECT_EQ(plain.GetBytes(), std::vector<std::uint8_t>({3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Starts from the good frame, so the one byte changed is the only reason for a refusal.
    std::vector<std::uint8_t> bad = frame.GetBytes();
    bad[0] = 4;
    EXPECT_THROW(ReadBack<iov::D210RteLink_t>(iol::Frame_t(98, bad)), iol::BadFrame_t);
    bad[0] = 255;  // accepted: a leg the unit does not describe
    ReadBack<iov::D210RteLink_t>(iol::Frame_t(98, bad)).ToPath(back);
    EXPECT_EQ(back.type, udb::Path_t::kStraight);
    // Restores the valid type first, so that the direction, 3, is the only bad value left.
    bad[0] = 1;
    bad[2] = 3;
    EXPECT_THROW(ReadBack<iov::D210RteLink_t>(iol::Frame_t(98, bad)), iol::BadFrame_t);
}

TEST(IovTrack, PointsCarryTimeAltitudeDepthAndTheNewTrackFlag)
{
    udb::Trackpoint_t point(geo::Position_t(564082631, 113715720, 455.0), {});
    iov::D301TrkPt_t out;
    out.FromUdb(point, true);
    const iol::Frame_t frame = out.Write();
    ASSERT_EQ(frame.GetLength(), 21u);
    EXPECT_EQ(frame.id, 34);
    // Bytes 8 to 11 are the time, after latitude and longitude of four bytes each.
    for (int i = 8; i < 12; ++i) EXPECT_EQ(frame.GetBytes()[static_cast<std::size_t>(i)], 0) << "time 0 for no time";
    udb::Trackpoint_t back;
    bool isNew = false;
    ReadBack<iov::D301TrkPt_t>(frame).ToUdb(back, isNew);
    EXPECT_TRUE(isNew);
    EXPECT_FALSE(back.time.IsSet());
    EXPECT_FALSE(back.depth.IsSet());
    EXPECT_EQ(back.position, point.position);

    point.time = glo::Time_t::FromSeconds(1300000000);
    point.temperature = -4.5;
    iov::D302TrkPt_t d302;
    d302.FromUdb(point, false);
    // The 21 bytes of D301 plus a four-byte temperature.
    ASSERT_EQ(d302.Write().GetLength(), 25u);
    ReadBack<iov::D302TrkPt_t>(d302.Write()).ToUdb(back, isNew);
    EXPECT_EQ(back.time.Get(), point.time.Get());
    EXPECT_EQ(back.temperature.Get(), -4.5);
    EXPECT_FALSE(isNew);

    iov::D300TrkPt_t d300;
    d300.FromUdb(point, false);
    std::vector<std::uint8_t> bytes = d300.Write().GetBytes();
    ASSERT_EQ(bytes.size(), 13u);
    // D300 has no altitude or depth, so the flag follows the time directly, at byte 12.
    bytes[12] = 7;  // any non-zero flag is a new track
    ReadBack<iov::D300TrkPt_t>(iol::Frame_t(34, bytes)).ToUdb(back, isNew);
    EXPECT_TRUE(isNew);

    // A point logged before the unit's epoch (a receiver whose clock started at 1970) goes
    // without a time: the rest of the track still goes.
    point.time = glo::Time_t::FromSeconds(86400);
    // ToUnitTime asserts on a time before the epoch, so FromUdb has to store 0 in its place, the
    // value that reads back as no time. One such point would otherwise stop the transfer of the
    // track.
    iov::D301TrkPt_t early;
    early.FromUdb(point, false);
    EXPECT_EQ(early.time, 0u);
    ReadBack<iov::D301TrkPt_t>(early.Write()).ToUdb(back, isNew);
    EXPECT_FALSE(back.time.IsSet());
    EXPECT_EQ(back.position, point.position);
}

TEST(IovTrack, HeadersNameAndColourTheTrack)
{
    udb::TrackId_t key;
    udb::Track_t track;
    iov::D310TrkHdr_t d310;
    d310.ident = "";
    ReadBack<iov::D310TrkHdr_t>(d310.Write()).ToUdb(key, track);
    // An empty ident cannot name a track, so ToUdb falls back to a fixed name.
    EXPECT_EQ(key.Text(), "Track");
    EXPECT_EQ(track.color, 0);

    iov::D311TrkHdr_t d311;
    d311.index = 12;
    ReadBack<iov::D311TrkHdr_t>(d311.Write()).ToUdb(key, track);
    // D311 carries just an index, whose decimal text becomes the track's name.
    EXPECT_EQ(key.Text(), "12");

    iov::D312TrkHdr_t d312;
    d312.ident = "Morning";
    std::vector<std::uint8_t> bytes = d312.Write().GetBytes();
    // Byte 1 is the colour. D312 takes code 20 and gives database colour 1, whereas D310 below
    // refuses code 16 while reading.
    bytes[1] = 20;
    ReadBack<iov::D312TrkHdr_t>(iol::Frame_t(99, bytes)).ToUdb(key, track);
    EXPECT_EQ(track.color, 1);
    EXPECT_EQ(key.Text(), "Morning");

    std::vector<std::uint8_t> d310Bytes = d310.Write().GetBytes();
    d310Bytes[1] = 16;
    EXPECT_THROW(ReadBack<iov::D310TrkHdr_t>(iol::Frame_t(99, d310Bytes)), iol::BadFrame_t);

    udb::Track_t coloured;
    coloured.color = 3;
    coloured.display = true;
    d310.FromUdb(udb::TrackId_t("Evening"), coloured);
    // Display flag, colour, name and closing zero. Database colour 3 goes out as code 2, and the
    // name keeps its case, unlike the route comments above.
    EXPECT_EQ(d310.Write().GetBytes(), std::vector<std::uint8_t>({1, 2, 'E', 'v', 'e', 'n', 'i', 'n', 'g', 0}));
}

TEST(IovCategory, DefaultNamesGoOutEmptyAndEmptyNamesChangeNothing)
{
    support::TempDir_t dir;
    // The registry lives in the temporary directory, so the test does not touch the user's own
    // settings.
    auto store = std::make_shared<pal::Registry_t>(dir / "registry.db");
    const win::RegKey_t root(store, "HKEY_CURRENT_USER");
    const win::RegKey_t key(root, "Software\\Velmor\\Dovenhall\\WaypointCategoryNames", win::RegKey_t::KeyCreator_t());
    win::RegValue_t<std::string> setting(key, "Category1", std::string("Category 1"));

    iov::D120WptCat_t cat;
    cat.FromCategory(setting);
    // The setting still equals its default, so the name is sent empty and the frame is just the
    // closing zero.
    EXPECT_EQ(cat.name, "");
    EXPECT_EQ(cat.Write().GetLength(), 1u);
    setting.Set("Fuel");
    cat.FromCategory(setting);
    EXPECT_EQ(cat.name, "Fuel");

    ReadBack<iov::D120WptCat_t>(iol::Frame_t(152, std::vector<std::uint8_t>{0})).ToCategory(setting);
    EXPECT_EQ(setting.Get(), "Fuel");
    ReadBack<iov::D120WptCat_t>(iol::Frame_t(152, std::vector<std::uint8_t>{'B', 'a', 'r', 0})).ToCategory(setting);
    // Reads through a new value object whose default is "Category 1": "Bar" can only come from the
    // store, which shows that ToCategory wrote it there.
    EXPECT_EQ(win::RegValue_t<std::string>(key, "Category1", std::string("Category 1")).Get(), "Bar");

    // A name of 17 characters is refused in both directions and never cut: a received one as a bad
    // frame, our own by an assertion in Write. Assigning the member checks nothing.
    std::vector<std::uint8_t> longName(17, 'x');
    longName.push_back(0);
    EXPECT_THROW(ReadBack<iov::D120WptCat_t>(iol::Frame_t(152, longName)), iol::BadFrame_t);
    cat.name = std::string(17, 'x');
    EXPECT_THROW(cat.Write(), glo::Assert_t);
}

TEST(IovHandheld, TrackRecordsRoundTrip)
{
    udb::Track_t track;
    track.color = 4;
    track.display = true;
    track.AssignPoints({udb::Trackpoint_t(geo::Position_t(1, 2), {}), udb::Trackpoint_t(geo::Position_t(3, 4), {})});
    iov::HandheldHeader_t header{};
    header[2] = 0xAB;  // bytes 2 and 3 are the handheld's own
    const std::string name(60, 'h');
    iov::TrackHeaderToHandheld(udb::TrackId_t(name), track, header);
    EXPECT_EQ(header[0], 1);
    // Database colour 4 is stored as 3, one lower as in D310, and comes back as 4 below.
    EXPECT_EQ(header[1], 3);
    EXPECT_EQ(header[2], 0xAB);
    EXPECT_EQ(header[4], 2);  // the number of points
    // The name starts at byte 8 and keeps 51 of its 60 characters, which puts the closing zero at
    // byte 59.
    EXPECT_EQ(header[8 + 51], 0);
    udb::TrackId_t key;
    udb::Track_t back;
    ASSERT_TRUE(iov::HandheldToTrackHeader(header, key, back));
    EXPECT_EQ(key.Text(), std::string(51, 'h'));
    EXPECT_EQ(back.color, 4);
    header[8 + 51] = 'x';  // no terminator within the record
    // Without a zero the name has no end inside the record. The reader reports this by returning
    // false, where the frame records throw, so callers must check the result.
    EXPECT_FALSE(iov::HandheldToTrackHeader(header, key, back));

    iov::HandheldPoint_t record{};
    const udb::Trackpoint_t point(geo::Position_t(564082631, 113715720, 12.0), glo::Time_t::FromSeconds(1300000000), 2.0);
    iov::TrackPointToHandheld(point, true, record);
    udb::Trackpoint_t pointBack;
    bool isNew = false;
    ASSERT_TRUE(iov::HandheldToTrackPoint(record, pointBack, isNew));
    EXPECT_TRUE(isNew);
    EXPECT_EQ(pointBack.position, point.position);
    EXPECT_EQ(pointBack.time.Get(), point.time.Get());
    EXPECT_EQ(pointBack.depth.Get(), 2.0);
}

} // namespace
