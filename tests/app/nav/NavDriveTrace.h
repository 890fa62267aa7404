#ifndef TESTS_APP_NAV_NAVDRIVETRACE_H
#define TESTS_APP_NAV_NAVDRIVETRACE_H
// NavDriveTrace.h - drives along calculated routes for the map matching tests and benchmark: the
// route's road geometry sampled at 1 Hz at a steady speed, receiver fixes of those samples with
// Gaussian noise or a slow drift, and the share of matched positions that lie on the road driven.

#include "geo/GEO_Position.h"
#include "ioa/IOA_Pvt.h"
#include "udb/UDB_Route.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace navtest {

constexpr double kMetresPerDegree = 111195.0;

// Metres east and north from a to b (local plane).
inline void Offset(const geo::Position_t& a, const geo::Position_t& b, double& east, double& north)
{
    north = (b.GetLatitudeDegrees() - a.GetLatitudeDegrees()) * kMetresPerDegree;
    double dLon = b.GetLongitudeDegrees() - a.GetLongitudeDegrees();
    if (dLon > 180) dLon -= 360;
    if (dLon < -180) dLon += 360;
    east = dLon * kMetresPerDegree * std::cos(a.GetLatitudeDegrees() * M_PI / 180);
}

inline geo::Position_t Moved(const geo::Position_t& a, double east, double north)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(a.GetLatitudeDegrees() + north / kMetresPerDegree);
    p.SetLongitudeDegrees(a.GetLongitudeDegrees() + east / (kMetresPerDegree * std::cos(a.GetLatitudeDegrees() * M_PI / 180)));
    return p;
}

// The road geometry of a calculated route, leg after leg.
inline std::vector<geo::Position_t> RoutePolyline(const udb::Route_t& route)
{
    std::vector<geo::Position_t> line;
    for (const udb::RouteWaypoint_t& p : route.points)
        for (const geo::Position_t& q : p.leg.points)
            if (line.empty() || !(line.back() == q)) line.push_back(q);
    return line;
}

struct Sample_t {
    geo::Position_t at;
    double east = 0, north = 0;  // velocity, m/s
    std::size_t segment = 0;     // of the polyline
};

// Positions every second at a steady speed along the polyline.
inline std::vector<Sample_t> Sample(const std::vector<geo::Position_t>& line, double speed)
{
    std::vector<Sample_t> samples;
    double carried = 0;  // metres into the current segment where the next sample lies
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        double e, n;
        Offset(line[i], line[i + 1], e, n);
        const double length = std::hypot(e, n);
        if (length < 0.01) continue;
        for (; carried <= length; carried += speed)
            samples.push_back({Moved(line[i], e * carried / length, n * carried / length), e / length * speed,
                               n / length * speed, i});
        carried -= length;
    }
    return samples;
}

// How the receiver errs: independent Gaussian noise of sigma metres per axis, or (drift) a bias
// that wanders slowly (a random walk of 0.5 m per second, held within 15 m) with 2 m of noise.
struct Noise_t {
    std::string name;
    double sigma = 0;
    bool drift = false;
};

inline ioa::PvtData_t NoisyFix(const Sample_t& s, const Noise_t& noise, std::mt19937& random, int second,
                               double& biasEast, double& biasNorth)
{
    std::normal_distribution<double> unit(0.0, 1.0);
    double east = 0, north = 0;
    if (noise.drift) {
        biasEast = std::clamp(biasEast + 0.5 * unit(random), -15.0, 15.0);
        biasNorth = std::clamp(biasNorth + 0.5 * unit(random), -15.0, 15.0);
        east = biasEast + 2 * unit(random);
        north = biasNorth + 2 * unit(random);
    } else {
        east = noise.sigma * unit(random);
        north = noise.sigma * unit(random);
    }
    const geo::Position_t p = Moved(s.at, east, north);
    ioa::PvtData_t fix;
    fix.fixType = 3;
    fix.latitude = p.GetLatitudeDegrees() * M_PI / 180;
    fix.longitude = p.GetLongitudeDegrees() * M_PI / 180;
    fix.eastVelocity = static_cast<float>(s.east + 0.2 * unit(random));
    fix.northVelocity = static_cast<float>(s.north + 0.2 * unit(random));
    fix.horizontalError = static_cast<float>(noise.drift ? 10.0 : std::max(3.0, 2 * noise.sigma));
    fix.weekStartDays = 13000;
    fix.timeOfWeek = 200000 + second;
    return fix;
}

// Metres from p to the polyline's segments from first to last.
inline double DistanceToPolyline(const geo::Position_t& p, const std::vector<geo::Position_t>& line, std::size_t first,
                                 std::size_t last)
{
    double best = 1e12;
    for (std::size_t i = first; i + 1 < line.size() && i <= last; ++i) {
        double ax, ay, bx, by;
        Offset(p, line[i], ax, ay);
        Offset(p, line[i + 1], bx, by);
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(-(ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
    }
    return best;
}

struct Score_t {
    std::size_t fixes = 0, matched = 0, onRoad = 0;
    double Share() const { return fixes ? double(onRoad) / double(fixes) : 0; }
    Score_t& operator+=(const Score_t& o)
    {
        fixes += o.fixes;
        matched += o.matched;
        onRoad += o.onRoad;
        return *this;
    }
};

// The position server's heading of a fix: the course over ground, held below 0.5 mph.
inline double CourseOf(const ioa::PvtData_t& fix, double previous)
{
    if (std::hypot(fix.eastVelocity, fix.northVelocity) < 0.2235) return previous;
    return std::atan2(fix.eastVelocity, fix.northVelocity) * 180 / M_PI;
}

// A matcher under test: the matched position of a fix, none while unmatched.
using Match_t = std::function<std::optional<geo::Position_t>(const ioa::PvtData_t& fix, double heading)>;

// Drives the samples through the matcher; a matched position within 3 m of the road driven (the
// polyline near the sample) counts as on the true road.
inline Score_t Drive(const std::vector<geo::Position_t>& line, const std::vector<Sample_t>& samples, const Noise_t& noise,
                     std::uint32_t seed, const Match_t& match)
{
    std::mt19937 random(seed);
    Score_t score;
    double heading = 0, biasEast = 0, biasNorth = 0;
    int second = 0;
    for (const Sample_t& s : samples) {
        const ioa::PvtData_t fix = NoisyFix(s, noise, random, second++, biasEast, biasNorth);
        heading = CourseOf(fix, heading);
        const std::optional<geo::Position_t> at = match(fix, heading);
        ++score.fixes;
        if (!at) continue;
        ++score.matched;
        const std::size_t first = s.segment > 3 ? s.segment - 3 : 0;
        if (DistanceToPolyline(*at, line, first, s.segment + 3) < 3.0) ++score.onRoad;
    }
    return score;
}

inline std::vector<Noise_t> Noises()
{
    return {{"sigma 5 m", 5, false}, {"sigma 10 m", 10, false}, {"sigma 20 m", 20, false}, {"slow drift", 0, true}};
}

} // namespace navtest

#endif
