// Map synchronisation: what is published, and which received views are accepted.

#include "map/MAP_SlaveModeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Stands in for the link to the other programs: it keeps a copy of each record handed to it, and a
// test sets peers directly to make other programs present or absent.
class RecordingTransport_t : public map::SyncTransport_t {
public:
    std::size_t PeerCount() override { return peers; }
    void SendToPeers(const map::SyncRecord_t& r) override { sent.push_back(r); }
    std::size_t peers = 1;
    std::vector<map::SyncRecord_t> sent;
};

map::ProjectorState_t State(double latDeg, double lonDeg, double scale)
{
    // The scale is in semicircles per pixel. Angle and window rectangle keep their defaults, so
    // two states built here differ only in centre and scale.
    map::ProjectorState_t s;
    s.centre.SetLatitudeDegrees(latDeg);
    s.centre.SetLongitudeDegrees(lonDeg);
    s.scale = scale;
    return s;
}

// The 24 bytes after the code.
std::vector<std::uint8_t> Payload(double lat, double lon, double scale)
{
    map::ProjectorState_t s;
    // Encoding a default state only supplies a record of the right length; its 24 payload bytes
    // are all overwritten below. Writing raw doubles lets a test send NaN, infinity or a latitude
    // of 95.
    const map::SyncRecord_t r = map::SlaveModeManager_t::Encode(0, s);
    std::vector<std::uint8_t> out(r.begin() + 4, r.end());
    auto put = [&](int at, double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        // Shifting the bits out lowest byte first gives the little-endian layout whatever the byte
        // order of the host.
        for (int i = 0; i < 8; ++i) out[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    };
    put(0, lat);
    put(8, lon);
    put(16, scale);
    return out;
}

TEST(MapSync, PublishesCentreAndScaleChangesOnly)
{
    // Declared before the manager, which is given its address, so that it is destroyed after it.
    RecordingTransport_t t;
    map::SlaveModeManager_t m;
    m.SetTransport(&t);
    m.Publish(State(47, 9, 100));
    EXPECT_TRUE(t.sent.empty()) << "not enabled";
    m.SetEnabled(true);
    m.Publish(State(47, 9, 100));
    ASSERT_EQ(t.sent.size(), 1u);
    map::ProjectorState_t turned = State(47, 9, 100);
    turned.angle = 30;
    turned.screenRect = map::ScrnRect_t(0, 0, 10, 10);
    m.Publish(turned);
    EXPECT_EQ(t.sent.size(), 1u) << "rotation and window size are not compared";
    m.Publish(State(47.5, 9, 100));
    EXPECT_EQ(t.sent.size(), 2u);
    m.SetApplying(true);
    m.Publish(State(48, 9, 100));
    EXPECT_EQ(t.sent.size(), 2u) << "a received view is not sent back";
    m.SetApplying(false);
    t.peers = 0;
    m.Publish(State(49, 9, 100));
    EXPECT_EQ(t.sent.size(), 2u) << "no other program";
    // Little-endian layout: code, then latitude in degrees.
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t(t.sent[1][4 + i]) << (8 * i);
    double lat;
    std::memcpy(&lat, &bits, 8);
    // A position is stored in semicircles of about 8.4e-8 degrees, so the latitude may come back
    // changed by less than the tolerance.
    EXPECT_NEAR(lat, 47.5, 1e-7);
}

TEST(MapSync, ReceivedViewsAreValidated)
{
    map::SlaveModeManager_t m;
    m.SetEnabled(true);
    const map::ProjectorState_t current = State(0, 0, 1000);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::uint32_t code;
        double lat, lon, scale;
    } refused[] = {
        {"latitude 95", 0, 95, 0, 1},       {"longitude 500", 0, 10, 500, 1},
        {"latitude NaN", 0, nan, 0, 1},     {"longitude infinite", 0, 0, -inf, 1},
        {"scale 0", 0, 10, 10, 0},          {"negative scale", 0, 10, 10, -5},
        {"scale NaN", 0, 10, 10, nan},      {"scale beyond the world", 0, 10, 10, 1e300},
        {"unknown code", 0x23, 10, 10, 1},
    };
    for (const Case& c : refused) {
        const auto p = Payload(c.lat, c.lon, c.scale);
        EXPECT_FALSE(m.OnCopyData(c.code, p.data(), p.size(), current)) << c.name;
    }
    // A refused message must not leave a view behind either.
    EXPECT_EQ(m.TakePendingView(), nullptr);
    const auto ok = Payload(47.1, 9.5, 20);
    EXPECT_FALSE(m.OnCopyData(0, ok.data(), 23, current)) << "short record";
    m.SetEnabled(false);
    EXPECT_FALSE(m.OnCopyData(0, ok.data(), ok.size(), current)) << "not enabled";
}

TEST(MapSync, ASecondMessageBuildsOnThePendingView)
{
    map::SlaveModeManager_t m;
    m.SetEnabled(true);
    const map::ProjectorState_t current = State(0, 0, 1000);
    const auto first = Payload(47.1, 9.5, 20);  // 20e-6 degrees per pixel
    ASSERT_TRUE(m.OnCopyData(0, first.data(), first.size(), current));
    ASSERT_TRUE(m.OnCopyData(0x21, first.data(), first.size(), current));
    const auto view = m.TakePendingView();
    ASSERT_NE(view, nullptr);
    // 20 millionths of a degree are about 238.6 semicircles, and code 0x21 doubles them to 477.2.
    // Had the second message started from the current view, the scale would be 2000.
    EXPECT_NEAR(view->scale, 2 * 20e-6 * 11930464.711111112, 1e-9);
    EXPECT_NEAR(view->centre.GetLatitudeDegrees(), 47.1, 1e-7);
    // Taking the view hands it over and clears it, so it is applied once.
    EXPECT_EQ(m.TakePendingView(), nullptr);
}

} // namespace
