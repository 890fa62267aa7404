// The trip computer's trips: what a fix adds (moving above 0.2 m/s, standing at or below it, the
// top speed, nothing while stopped or for the first fix after a start), the distance on the
// flattened earth against GeographicLib's WGS 84 geodesics, and the trips kept under "Trips".

#include "app/guide/APP_TripData.h"

#include "pal/PAL_Registry.h"
#include "support/TestSupport.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr double kDegrees = M_PI / 180.0;

// A 3-D fix at the place (degrees) and time (seconds into the week) moving north at speed.
ioa::PvtData_t Fix(double latitude, double longitude, double seconds, double speed, std::uint32_t type = 3)
{
    ioa::PvtData_t fix;
    fix.fixType = type;
    fix.latitude = latitude * kDegrees;
    fix.longitude = longitude * kDegrees;
    fix.timeOfWeek = seconds;
    fix.weekStartDays = 12000;
    fix.northVelocity = static_cast<float>(speed);
    return fix;
}

// The latitude that lies metres north of latitude (on the WGS 84 ellipsoid).
double North(double latitude, double metres)
{
    double lat2, lon2;
    GeographicLib::Geodesic::WGS84().Direct(latitude, 9.5, 0.0, metres, lat2, lon2);
    return lat2;
}

geo::Position_t At(double latitude, double longitude)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(latitude);
    p.SetLongitudeDegrees(longitude);
    return p;
}

struct Registry_t {
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    win::RegKey_t root{store, "HKEY_CURRENT_USER"};
    win::RegKey_t trips{root, "Settings\\Trips", win::RegKey_t::KeyCreator_t()};
};

} // namespace

TEST(TripData, FixesAddMovingAndStandingTimeDistanceAndTopSpeed)
{
    struct Step_t {
        double seconds, metresNorth, speed;
        std::uint32_t type;
        double moving, stopped, distance, top;
    };
    struct Case_t {
        const char* what;
        std::vector<Step_t> steps;
    };
    const double lat = 47.1;
    const Case_t cases[] = {
        {"10 s at 10 m/s over 100 m",
         {{0, 0, 10, 3, 0, 0, 0, 10}, {10, 100, 10, 3, 10, 0, 100, 10}}},
        {"exactly 0.2 m/s stands",
         {{0, 0, 0.2, 3, 0, 0, 0, 0.2}, {5, 1, 0.2, 3, 0, 5, 0, 0.2}}},
        {"a fix without a position counts nothing",
         {{0, 0, 5, 3, 0, 0, 0, 5}, {4, 20, 30, 1, 0, 0, 0, 5}, {8, 40, 5, 2, 8, 0, 40, 5}}},
        {"an older fix never makes the times negative",
         {{100, 0, 8, 3, 0, 0, 0, 8}, {50, 10, 8, 3, 0, 0, 10, 8}, {60, 20, 0, 3, 0, 10, 10, 8}}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        app::TripData_t trip;
        trip.Start();
        for (const Step_t& s : c.steps) {
            trip.OnPvt(Fix(North(lat, s.metresNorth), 9.5, s.seconds, s.speed, s.type));
            EXPECT_DOUBLE_EQ(trip.movingTime, s.moving) << s.seconds;
            EXPECT_DOUBLE_EQ(trip.stoppedTime, s.stopped) << s.seconds;
            EXPECT_NEAR(trip.distance, s.distance, 0.2) << s.seconds;
            EXPECT_NEAR(trip.maxSpeed, s.top, 1e-6) << s.seconds;
        }
    }
}

TEST(TripData, StoppedTripsCountNothingAndTheFirstFixAfterAStartOnlyRecords)
{
    app::TripData_t trip;
    EXPECT_EQ(trip.state, app::TripData_t::kStopped);
    EXPECT_EQ(trip.OverallAverage(), 0.0);
    EXPECT_EQ(trip.MovingAverage(), 0.0);
    trip.Start();
    trip.OnPvt(Fix(47.1, 9.5, 0, 10));
    trip.OnPvt(Fix(North(47.1, 100), 9.5, 10, 10));
    trip.Stop();
    trip.OnPvt(Fix(North(47.1, 5000), 9.5, 500, 10));
    EXPECT_NEAR(trip.distance, 100, 0.2);
    trip.Start();
    trip.OnPvt(Fix(North(47.1, 6000), 9.5, 600, 20));
    EXPECT_NEAR(trip.distance, 100, 0.2);
    EXPECT_DOUBLE_EQ(trip.movingTime, 10);
    EXPECT_DOUBLE_EQ(trip.maxSpeed, 20);
    trip.OnPvt(Fix(North(47.1, 6000), 9.5, 630, 0));
    EXPECT_DOUBLE_EQ(trip.TotalTime(), 40);
    EXPECT_NEAR(trip.OverallAverage(), 100.0 / 40, 0.005);
    EXPECT_NEAR(trip.MovingAverage(), 10.0, 0.02);
    trip.Reset();
    EXPECT_EQ(trip.distance + trip.movingTime + trip.stoppedTime + trip.maxSpeed, 0.0);
    EXPECT_EQ(trip.state, app::TripData_t::kRunning);
    EXPECT_TRUE(trip.lastPosition.IsSet());
}

TEST(TripData, DistancesAgreeWithWgs84Geodesics)
{
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    // Fix steps (up to 150 m, a second at 540 km/h) within a metre; long legs, where the
    // flattening correction applies, within 10 m per 1,000 km.
    struct Case_t {
        double lat, lon, azimuth, metres, tolerance;
    };
    const Case_t cases[] = {
        {0, 0, 90, 150, 1},       {47.1, 9.5, 0, 150, 1},    {47.1, 9.5, 37, 40, 1},    {69.6, 18.9, 270, 150, 1},
        {-33.9, 151.2, 135, 150, 1}, {89.5, 0, 180, 100, 1}, {47.1, 9.5, 0, 50000, 10},  {10, -60, 60, 1000000, 10},
        {-40, 170, 200, 2500000, 25}, {60, 25, 300, 30000, 10},
    };
    for (const Case_t& c : cases) {
        double lat2, lon2;
        wgs84.Direct(c.lat, c.lon, c.azimuth, c.metres, lat2, lon2);
        const geo::Position_t a = At(c.lat, c.lon), b = At(lat2, lon2);
        double reference;
        wgs84.Inverse(a.GetLatitudeDegrees(), a.GetLongitudeDegrees(), b.GetLatitudeDegrees(), b.GetLongitudeDegrees(), reference);
        EXPECT_NEAR(app::TripDistance(a, b), reference, c.tolerance) << c.lat << " " << c.lon << " " << c.azimuth << " " << c.metres;
    }
}

TEST(TripData, TripsAreKeptOneSubKeyEachAndTheSurplusSubKeysGo)
{
    Registry_t reg;
    app::Trips_t trips;
    for (const char* name : {"Alps", "Commute", "Holiday", "Long", "Zurich"}) trips[name].distance = 1000 + std::string(name).size();
    trips["Alps"].Start();
    trips["Alps"].movingTime = 3600.5;
    app::SaveTrips(reg.trips, trips);
    EXPECT_EQ(reg.trips.CountSubKeys(), 5u);

    app::Trips_t read = app::LoadTrips(reg.trips);
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read.at("Alps").state, app::TripData_t::kRunning);
    EXPECT_EQ(read.at("Alps").movingTime, 3600.5);
    EXPECT_EQ(read.at("Zurich").state, app::TripData_t::kStopped);
    EXPECT_EQ(read.at("Zurich").distance, 1006);
    EXPECT_FALSE(read.at("Alps").lastPosition.IsSet());
    // The values as they are stored: a little-endian double and four bytes of state.
    const win::RegKey_t first(reg.trips, "0", win::RegKey_t::KeyReader_t());
    EXPECT_EQ(first.QueryString("Name"), "Alps");
    std::uint8_t bytes[8];
    first.QueryValue("Distance", pal::kRegBinary, bytes, 8);
    const std::uint8_t expected[8] = {0, 0, 0, 0, 0, 0x60, 0x8f, 0x40};  // 1004
    EXPECT_TRUE(std::equal(bytes, bytes + 8, expected));

    read.erase("Holiday");
    read.erase("Long");
    app::SaveTrips(reg.trips, read);
    EXPECT_EQ(reg.trips.CountSubKeys(), 3u);
    for (const char* gone : {"3", "4"}) EXPECT_FALSE(reg.trips.HasSubKey(gone)) << gone;

    // A trip with a value missing ends the reading; negative stored times read as 0.
    const win::RegKey_t second(reg.trips, "1", win::RegKey_t::KeyCreator_t());
    const double negative = -5;
    std::uint8_t raw[8];
    std::memcpy(raw, &negative, 8);
    second.SetValue("StoppedTime", pal::kRegBinary, raw, 8);
    win::RegKey_t(reg.trips, "2", win::RegKey_t::KeyCreator_t()).DeleteValue("MaxSpeed");
    const app::Trips_t partial = app::LoadTrips(reg.trips);
    ASSERT_EQ(partial.size(), 2u);
    EXPECT_EQ(partial.at("Commute").stoppedTime, 0.0);

    // Damaged sums read as 0, so that the page can show them: endless, undefined, negative or a
    // time beyond any trip.
    const double damaged[] = {std::nan(""), std::numeric_limits<double>::infinity(), -1.0, 1e18};
    for (const double value : damaged) {
        std::memcpy(raw, &value, 8);
        for (const char* name : {"Distance", "MovingTime", "StoppedTime", "MaxSpeed"}) second.SetValue(name, pal::kRegBinary, raw, 8);
        const app::TripData_t trip = app::LoadTrips(reg.trips).at("Commute");
        EXPECT_EQ(trip.movingTime, 0.0) << value;
        EXPECT_EQ(trip.stoppedTime, 0.0) << value;
        if (value != 1e18) {
            EXPECT_EQ(trip.distance, 0.0) << value;
            EXPECT_EQ(trip.maxSpeed, 0.0) << value;
        }
    }
}
