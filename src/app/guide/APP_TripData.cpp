// APP_TripData.cpp - a trip's sums from the fixes, the flattened-earth distance and the trips
// in the settings.

#include "app/guide/APP_TripData.h"

#include "pal/PAL_Registry.h"
#include "win/WIN_Exception.h"

#include <cmath>
#include <cstring>

namespace app {

namespace {

// Adds up a trip from position fixes and keeps a set of trips in registry keys. While a trip runs,
// OnPvt measures the step from the previous fix with TripDistance and books its time as moving or
// standing; lastPosition being set tells that there is a step to measure. Write and Read carry the
// sums through fixed-size binary values. SaveTrips and LoadTrips wrap them in sub-keys numbered
// from 0, and the loading relies on that numbering having no gaps.
constexpr double kEquatorRadius = 6378137.0;
constexpr double kFlattening = 0.0033528106647474805;
// Below this sine of the angle (about 10 arc minutes) the correction is left out.
constexpr double kCorrectionLimit = 0.00290435536;

struct Unit_t {
    double x, y, z;
};

// Latitude and longitude as a point on a sphere of radius 1: latitude 0, longitude 0 gives (1, 0,
// 0) and the north pole gives z = 1.
Unit_t UnitVector(const geo::Position_t& p)
{
    const double lat = geo::SemicirclesToRadians(p.GetLatitude());
    const double lon = geo::SemicirclesToRadians(p.GetLongitude());
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

void WriteDouble(const win::RegKey_t& key, const char* name, double value)
{
    std::uint8_t bytes[8];
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    key.SetValue(name, pal::kRegBinary, bytes, sizeof bytes);
}

// The bytes start uninitialised, so this relies on QueryValue either filling all eight or
// throwing.
double ReadDouble(const win::RegKey_t& key, const char* name)
{
    std::uint8_t bytes[8];
    key.QueryValue(name, pal::kRegBinary, bytes, sizeof bytes);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A stored sum as the trip can use it: a negative, endless or undefined one (a damaged setting)
// reads as 0, and so does a time beyond a hundred years.
double Sanitized(double value, double limit)
{
    // A comparison with NaN is false, so NaN takes the 0.0 branch without a test of its own.
    return value >= 0 && value < limit ? value : 0.0;
}

// 3,155,760,000 seconds.
constexpr double kTimeLimit = 100.0 * 365.25 * 86400.0;
// Still finite, so that an infinite value fails the comparison in Sanitized.
constexpr double kUnlimited = 1e300;

} // namespace

double TripDistance(const geo::Position_t& from, const geo::Position_t& to)
{
    const Unit_t a = UnitVector(from), b = UnitVector(to);
    const Unit_t cross{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double sinSigma = std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z);
    const double cosSigma = a.x * b.x + a.y * b.y + a.z * b.z;
    // atan2 of sine and cosine stays exact for the tiny angles between successive fixes, where an
    // arc cosine would lose its digits.
    const double sigma = std::atan2(sinSigma, cosSigma);
    double correction = 0;
    // The sine is small for nearly equal and for nearly opposite points. There one of the divisors
    // below approaches 0, and equal points would give 0 / 0.
    if (sinSigma > kCorrectionLimit) {
        const double d = (a.z + b.z) * (a.z + b.z) / (1 + cosSigma);
        const double f = (a.z - b.z) * (a.z - b.z) / (1 - cosSigma);
        // Along the equator both z are 0, so nothing is corrected. From the equator to a pole d
        // and f are both 1, and the result shrinks from about 10,019 km to 10,002 km.
        correction = (3 * sinSigma * (d - f) - sigma * (d + f)) / 4 * kFlattening;
    }
    return (sigma + correction) * kEquatorRadius;
}

TripData_t::TripData_t() = default;

void TripData_t::OnPvt(const ioa::PvtData_t& fix)
{
    if (state != kRunning || !fix.HasFix()) return;
    // The receiver's velocities are single floats: measured in their precision, a speed given as
    // 0.2 m/s is 0.2 m/s, standing.
    const float horizontal = std::hypot(fix.eastVelocity, fix.northVelocity);
    const double speed = horizontal;
    const bool moving = horizontal > static_cast<float>(kTripStandingSpeed);
    const glo::Time_t time = fix.GetTime();
    const geo::Position_t position = fix.GetPosition();
    if (lastPosition.IsSet()) {
        // Negative when the fix time steps back. The clamps below act on the sum, not the step: 10
        // s and a step of -3 s leave 7 s, but 2 s would leave 0.
        const double dt = glo::Time_t::Difference(time, lastTime).GetSeconds();
        if (moving) {
            movingTime = std::max(0.0, movingTime + dt);
            distance += TripDistance(lastPosition.Get(), position);
        } else {
            stoppedTime = std::max(0.0, stoppedTime + dt);
        }
    }
    lastTime = time;
    // Moves on while standing too, so the drift of a standing receiver is not added to the
    // distance later.
    lastPosition = position;
    if (speed > maxSpeed) maxSpeed = speed;
}

void TripData_t::Stop() noexcept
{
    state = kStopped;
    // Without this the first fix after a restart would add the straight line and the time across
    // the pause.
    lastPosition = {};
}

void TripData_t::Reset() noexcept
{
    distance = movingTime = stoppedTime = maxSpeed = 0;
}

void TripData_t::Write(const win::RegKey_t& key, const std::string& name) const
{
    key.SetString("Name", name);
    WriteDouble(key, "Distance", distance);
    WriteDouble(key, "MovingTime", movingTime);
    WriteDouble(key, "StoppedTime", stoppedTime);
    WriteDouble(key, "MaxSpeed", maxSpeed);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(state), static_cast<std::uint8_t>(state >> 8),
                                   static_cast<std::uint8_t>(state >> 16), static_cast<std::uint8_t>(state >> 24)};
    key.SetValue("State", pal::kRegBinary, bytes, sizeof bytes);
}

// The fields are overwritten one by one, so a throw halfway leaves the trip partly read; LoadTrips
// discards such a trip.
std::string TripData_t::Read(const win::RegKey_t& key)
{
    const std::string name = key.QueryString("Name");
    distance = Sanitized(ReadDouble(key, "Distance"), kUnlimited);
    movingTime = Sanitized(ReadDouble(key, "MovingTime"), kTimeLimit);
    stoppedTime = Sanitized(ReadDouble(key, "StoppedTime"), kTimeLimit);
    maxSpeed = Sanitized(ReadDouble(key, "MaxSpeed"), kUnlimited);
    std::uint8_t bytes[4];
    key.QueryValue("State", pal::kRegBinary, bytes, sizeof bytes);
    // Any state but running reads as stopped.
    state = (bytes[0] | bytes[1] | bytes[2] | bytes[3]) == 0 ? kRunning : kStopped;
    return name;
}

Trips_t LoadTrips(const win::RegKey_t& tripsKey)
{
    Trips_t trips;
    const std::uint32_t count = tripsKey.CountSubKeys();
    for (std::uint32_t i = 0; i < count; ++i) {
        try {
            const win::RegKey_t key(tripsKey, std::to_string(i), win::RegKey_t::KeyReader_t());
            TripData_t trip;
            const std::string name = trip.Read(key);
            // Of two sub-keys with the same name the later one wins.
            trips[name] = trip;
        } catch (const win::RegError_t&) {
            // With sub-keys 0, 1 and 3 the count is 3, the pass for "2" fails and "3" is not
            // reached.
            break;
        }
    }
    return trips;
}

void SaveTrips(const win::RegKey_t& tripsKey, const Trips_t& trips)
{
    // Counted before writing, since new sub-keys would raise the number.
    const std::uint32_t previous = tripsKey.CountSubKeys();
    std::uint32_t i = 0;
    for (const auto& [name, trip] : trips) {
        trip.Write(win::RegKey_t(tripsKey, std::to_string(i), win::RegKey_t::KeyCreator_t()), name);
        ++i;
    }
    // With five sub-keys before and three trips now, "3" and "4" go.
    for (std::uint32_t n = i; n < previous; ++n)
        if (tripsKey.HasSubKey(std::to_string(n))) tripsKey.DeleteSubKeyTree(std::to_string(n));
}

} // namespace app
