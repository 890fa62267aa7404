// The conversions bench_gps times: 10,000 waypoints to D110 frames and a 100,000-point track to
// D301 frames, and back. The frames must carry exactly the bytes the earlier writer (a standard
// string stream under the frame stream) made: a digest of every frame, taken from that writer, is
// kept below, and the track points are also laid out by hand.

#include "transfertool/iov/IOV_RouteTrack.h"
#include "transfertool/iov/IOV_Text.h"
#include "transfertool/iov/IOV_Waypoint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// FNV-1a over each frame's id, length and payload.
class Digest_t {
public:
    void Add(const iol::Frame_t& frame)
    {
        AddWord(frame.id);
        AddWord(frame.GetLength());
        for (std::uint8_t byte : frame.GetBytes()) AddByte(byte);
    }
    std::uint64_t value = 14695981039346656037ull;

private:
    void AddByte(std::uint8_t byte) { value = (value ^ byte) * 1099511628211ull; }
    void AddWord(std::uint64_t word)
    {
        for (int i = 0; i < 8; ++i) AddByte(static_cast<std::uint8_t>(word >> (8 * i)));
    }
};

// The bench's waypoints and track.
std::vector<std::pair<udb::WaypointId_t, udb::Waypoint_t>> BenchWaypoints()
{
    std::vector<std::pair<udb::WaypointId_t, udb::Waypoint_t>> waypoints;
    for (int i = 0; i < 10000; ++i) {
        udb::Waypoint_t w;
        w.position = geo::Position_t(564082631 + i * 1000, 113715720 - i * 500);
        waypoints.emplace_back(udb::WaypointId_t{udb::Name_t("WPT" + std::to_string(i))}, w);
    }
    return waypoints;
}

std::vector<udb::Trackpoint_t> BenchTrack()
{
    std::vector<udb::Trackpoint_t> points;
    for (int i = 0; i < 100000; ++i)
        points.emplace_back(geo::Position_t(564000000 + i * 100, 113700000), glo::Time_t::FromSeconds(1300000000 + i));
    return points;
}

template <class T>
void Lay(std::vector<std::uint8_t>& bytes, T value)
{
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));  // the build machines are little-endian, as the unit is
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

TEST(IovConversionBytes, WaypointsToD110AndBack)
{
    const iov::UnitCodePage_t cp(1252);
    const auto waypoints = BenchWaypoints();
    iov::D110Wpt_t record;
    record.SetProtocol({'A', 100});
    Digest_t digest;
    std::vector<iol::Frame_t> frames;
    for (const auto& [key, waypoint] : waypoints) {
        record.FromUdb(key, waypoint);
        frames.push_back(record.Write());
        digest.Add(frames.back());
    }
    EXPECT_EQ(digest.value, 0x939355f1e3d6c0d4ull) << std::hex << digest.value;

    iov::D110Wpt_t back;
    back.SetProtocol({'A', 100});
    for (std::size_t i = 0; i < frames.size(); ++i) {
        udb::WaypointId_t key;
        udb::Waypoint_t w;
        back.Read(frames[i]);
        back.ToUdb(key, w);
        ASSERT_EQ(key.name.GetText(), waypoints[i].first.name.GetText()) << i;
        ASSERT_EQ(w.position.GetLatitude(), waypoints[i].second.position.GetLatitude()) << i;
        ASSERT_EQ(w.position.GetLongitude(), waypoints[i].second.position.GetLongitude()) << i;
        ASSERT_EQ(back.Write(), frames[i]) << i;
    }
}

TEST(IovConversionBytes, TrackToD301AndBack)
{
    const auto points = BenchTrack();
    iov::D301TrkPt_t record;
    Digest_t digest;
    std::vector<iol::Frame_t> frames;
    for (std::size_t i = 0; i < points.size(); ++i) {
        record.FromUdb(points[i], i == 0);
        frames.push_back(record.Write());
        digest.Add(frames.back());
    }
    EXPECT_EQ(digest.value, 0x3db52c4df4c9c8e2ull) << std::hex << digest.value;

    iov::D301TrkPt_t back;
    std::vector<std::uint8_t> expected;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Latitude, longitude, unit time, altitude, depth (both unset) and the new-track flag.
        expected.clear();
        Lay(expected, points[i].position.GetLatitude());
        Lay(expected, points[i].position.GetLongitude());
        Lay(expected, static_cast<std::uint32_t>(1300000000 + i - 631065600));
        Lay(expected, 0x69045951u);  // the unset marker
        Lay(expected, 0x69045951u);
        expected.push_back(i == 0 ? 1 : 0);
        ASSERT_EQ(frames[i].id, 34) << i;
        ASSERT_EQ(frames[i].GetBytes(), expected) << i;

        udb::Trackpoint_t point;
        bool newTrack = false;
        back.Read(frames[i]);
        back.ToUdb(point, newTrack);
        ASSERT_EQ(newTrack, i == 0) << i;
        ASSERT_TRUE(point.time.IsSet()) << i;
        ASSERT_EQ(point.time.Get().GetSeconds(), points[i].time.Get().GetSeconds()) << i;
        ASSERT_EQ(point.position.GetLatitude(), points[i].position.GetLatitude()) << i;
        ASSERT_EQ(back.Write(), frames[i]) << i;
    }
}

} // namespace
