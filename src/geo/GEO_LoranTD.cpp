/*
 * Converts between positions and pairs of Loran-C time differences for one chain and two of its
 * secondaries. The station tables, in degrees and microseconds, are turned once into radians of
 * arc, and UpdateGeometry copies the chosen stations into mutable members. TimeDifferences
 * computes the forward direction and leaves its partial derivatives in the object;
 * PositionFromTimeDifferences calls it repeatedly and uses those derivatives to correct an
 * estimate. Format goes through the forward computation and Parse through the iteration, each with
 * a datum conversion on the position side.
 */
#include "geo/GEO_LoranTD.h"

#include "geo/GEO_Datum.h"
#include "geo/GEO_GridMath.h"
#include "geo/GEO_Vector.h"

#include <cmath>
#include <iomanip>

namespace geo {

namespace {

// The row index in kChains is the LoranChainType_t value, so its rows must keep the same order as
// kSecondaries and as kGri in GEO_LoranTDNames.cpp.
struct Chain_t {
    std::int32_t gri;
    double latitude, longitude;
};
// The delay here is in microseconds, unlike the one in LoranStation_t, which is in radians of arc.
struct Secondary_t {
    double latitude, longitude, delay;
};
// Compared with ==, which works because a double holds this whole number exactly and Tables()
// copies it without converting it to radians.
constexpr double kAbsent = 4294967295.0;
constexpr Secondary_t kNone = {kAbsent, kAbsent, kAbsent};

// Chain table: group repetition interval and master (degrees, north and east positive).
constexpr Chain_t kChains[30] = {
    {5543, 21.485566, 86.921667},
    {5930, 46.807585, -67.926989},
    {5980, 53.129884, 157.695250},
    {5990, 51.966354, -122.367135},
    {6042, 23.003889, 71.527500},
    {6731, 49.148673, -1.504730},
    {6780, 23.967735, 111.719527},
    {7001, 68.635060, 14.463153},
    {7030, 20.467229, 44.581359},
    {7270, 49.331547, -54.861825},
    {7430, 37.064379, 122.323876},
    {7499, 54.808326, 8.293571},
    {7950, 51.078556, 142.701376},
    {7960, 63.328579, -142.808707},
    {7970, 62.299920, -7.073884},
    {7980, 30.994131, -85.169096},
    {7990, 38.872419, 16.718531},
    {8000, 53.130722, 34.912444},
    {8290, 48.744053, -109.981559},
    {8390, 31.068871, 118.886007},
    {8830, 23.810264, 42.855051},
    {8930, 34.403318, 139.272076},
    {8970, 39.852127, -87.486552},
    {9007, 62.299954, -7.073911},
    {9610, 36.505773, -102.899858},
    {9930, 36.184847, 129.340956},
    {9940, 39.551872, -118.832171},
    {9960, 42.714088, -76.825919},
    {9980, 64.907402, -23.922554},
    {9990, 57.153431, -170.251735},
};

// Secondaries by chain and slot V to Z: degrees and emission delay in microseconds; 0 delay
// with kAbsent marks an unused slot.
constexpr Secondary_t kSecondaries[30][5] = {
    {kNone, {22.171667, 88.206944, 18510.68}, {20.446667, 85.829722, 36542.75}, kNone, kNone},
    {kNone, kNone, {41.253346, -69.977371, 13131.88}, {46.775635, -53.174335, 28755.02}, {52.376459, -55.707739, 41594.59}},
    {kNone, {52.828926, 173.180424, 14467.56}, {51.078556, 142.701375, 31506.50}, kNone, kNone},
    {kNone, kNone, {55.439150, -131.255304, 13343.60}, {47.063360, -119.744160, 28927.36}, {50.608290, -127.357914, 42266.63}},
    {kNone, {20.951944, 70.336944, 13862.41}, {20.761111, 73.038056, 40977.61}, kNone, kNone},
    {kNone, kNone, {43.739750, -1.380440, 13000.00}, {52.584167, -9.818333, 27300.00}, {54.808326, 8.293571, 42100.00}},
    {kNone, kNone, {23.723873, 116.895785, 14464.69}, {22.543181, 107.222685, 26925.76}, kNone},
    {kNone, kNone, {70.914299, -8.732368, 14100.00}, {70.845282, 29.204440, 29100.00}, kNone},
    {kNone, {24.833786, 50.570159, 13620.00}, {23.810264, 42.855051, 27265.00}, {28.154444, 34.761261, 41414.00}, {16.432230, 42.801357, 57554.00}},
    {kNone, {46.775635, -53.174335, 12037.49}, {52.376459, -55.707739, 26148.01}, kNone, kNone},
    {kNone, kNone, {31.068871, 118.886007, 13459.70}, {42.719878, 129.107559, 30852.32}, kNone},
    {kNone, kNone, {49.148673, -1.504730, 14100.00}, {61.297065, 4.696283, 29500.00}, kNone},
    {kNone, {53.129884, 157.695250, 14506.50}, {44.533251, 131.639834, 33678.00}, {42.743671, 143.719377, 49104.15}, {59.417236, 143.089699, 64102.05}},
    {kNone, kNone, {57.438973, -152.369641, 13804.45}, {55.439150, -131.255304, 29651.14}, {65.244548, -166.886666, 47932.52}},
    {kNone, {54.808323, 8.293574, 30065.64}, {68.635058, 14.463209, 15048.10}, {64.907402, -23.922554, 48944.53}, {70.914628, -8.732816, 63216.30}},
    {kNone, {30.725875, -90.828624, 12809.54}, {26.531984, -97.833205, 27443.38}, {27.032924, -80.114688, 45201.88}, {34.062836, -77.912806, 61542.72}},
    {kNone, kNone, {35.522476, 12.525222, 12755.98}, {40.972518, 27.867243, 32273.29}, {42.060175, 3.204463, 50999.71}},
    {kNone, {61.759000, 33.694556, 13217.21}, {53.132000, 25.396111, 27125.00}, {44.889056, 33.875583, 53070.25}, {53.288222, 48.114833, 67941.60}},
    {kNone, {48.613874, -94.554976, 14786.56}, {44.003140, -105.623304, 29084.44}, {51.966354, -122.367135, 45171.62}, kNone},
    {kNone, kNone, {23.723873, 116.895785, 13795.52}, {37.064379, 122.323876, 31459.70}, kNone},
    {kNone, {24.833786, 50.570159, 13645.00}, {20.467229, 44.581359, 27265.00}, {28.154444, 34.761262, 42645.00}, {16.432230, 42.801357, 58790.00}},
    {kNone, {26.606955, 128.149144, 15580.86}, {24.285558, 153.981605, 36051.53}, {42.743671, 143.719377, 53349.53}, {36.184847, 129.340956, 73085.64}},
    {kNone, {30.994131, -85.169098, 14355.11}, {42.714088, -76.825919, 31162.06}, {48.613874, -94.554976, 47753.74}, {36.505773, -102.899858, 63669.46}},
    {kNone, {70.914299, -8.732368, 14200.00}, {68.635060, 14.463153, 28000.00}, {61.297065, 4.696283, 41100.00}, {52.584167, -9.818333, 55700.00}},
    {{44.003140, -105.623304, 13884.48}, {35.321751, -114.804689, 28611.81}, {32.071703, -106.867886, 42044.93}, {26.531984, -97.833205, 56024.80}, {30.725875, -90.828624, 69304.00}},
    {kNone, {35.039999, 126.540915, 11946.97}, {26.606955, 128.149144, 25565.52}, {34.403318, 139.272076, 40085.64}, {44.533251, 131.639834, 54162.44}},
    {kNone, {47.063360, -119.744160, 13796.90}, {38.782531, -122.495549, 28094.50}, {35.321751, -114.804689, 41967.30}, kNone},
    {kNone, {46.807585, -67.926989, 13797.20}, {41.253346, -69.977371, 26969.93}, {34.062836, -77.912806, 42221.65}, {39.852127, -87.486552, 57162.06}},
    {kNone, {59.988152, -45.174143, 15068.03}, {62.299920, -7.073884, 32944.54}, kNone, kNone},
    {kNone, kNone, {52.828926, 173.180424, 14875.25}, {65.244548, -166.886666, 32068.95}, {57.438973, -152.369641, 46590.45}},
};

// The rows above in the units of the computation. They do not change once built, so references
// into them stay valid.
struct Tables_t {
    LoranStation_t masters[30];
    LoranStation_t secondaries[30][5];
};

const Tables_t& Tables()
{
    // Built on the first call; the language runs this initialisation once even when several
    // threads arrive together.
    static const Tables_t tables = [] {
        Tables_t t{};
        for (int c = 0; c < 30; ++c) {
            // The delay field of a master carries the absent marker, and UpdateGeometry does not
            // read it.
            t.masters[c] = {grid::Radians(kChains[c].latitude), grid::Radians(kChains[c].longitude), kAbsent};
            for (int s = 0; s < 5; ++s) {
                const Secondary_t& in = kSecondaries[c][s];
                // Dividing by microseconds per radian lets the delay be added directly to arc
                // angles: slot W of chain 9960 gives 13797.20 / 21282.339, about 0.6483.
                t.secondaries[c][s] = in.latitude == kAbsent
                                          ? LoranStation_t{kAbsent, kAbsent, kAbsent}
                                          : LoranStation_t{grid::Radians(in.latitude), grid::Radians(in.longitude),
                                                           in.delay / kLoranMicrosecondsPerRadian};
            }
        }
        return t;
    }();
    return tables;
}

// The enums have a 32-bit underlying type, so a cast or a stored setting can carry a value outside
// the named ones; these two tests keep it from indexing past the tables.
bool ValidChain(LoranChainType_t chain) { return chain >= 0 && chain < 30; }
bool ValidSlot(LoranStationType_t slot) { return slot >= 0 && slot < 5; }

// Shifts by whole multiples of pi into [-pi/2, pi/2); the constant is 1/pi. For 2.0 the floor
// gives 1 and the result is about -1.1416, a wrap and not a reflection at the pole.
double FoldHalf(double x) { return x - kPi * std::floor((x + kHalfPi) * 0.318309886183791); }
// Wraps a longitude into [-pi, pi): 4.0 becomes 4.0 - 2 pi, about -2.2832.
double FoldFull(double x) { return x - kTwoPi * std::floor((x + kPi) * kOneOverTwoPi); }

Position_t ToPosition(double latitude, double longitude)
{
    return Position_t::FromRadians(RadianPosition_t(latitude, longitude));
}

} // namespace

const LoranStation_t& LoranMaster(LoranChainType_t chain)
{
    if (!ValidChain(chain)) throw ChainNumberNotFound_t(__FILE__, __LINE__);
    return Tables().masters[chain];
}

// An unused slot is no error here: the caller gets the placeholder record and must check
// LoranStationPresent before treating it as a place.
const LoranStation_t& LoranSecondary(LoranChainType_t chain, LoranStationType_t slot)
{
    if (!ValidChain(chain)) throw ChainNumberNotFound_t(__FILE__, __LINE__);
    if (!ValidSlot(slot)) throw StationNameNotFound_t(__FILE__, __LINE__);
    return Tables().secondaries[chain][slot];
}

bool LoranStationPresent(LoranChainType_t chain, LoranStationType_t slot)
{
    // The latitude alone decides, since kNone sets all three fields together. A chain or slot out
    // of range throws from LoranSecondary.
    return LoranSecondary(chain, slot).latitude != kAbsent;
}

// On chain 0, which has only W and X, the pair Y, W becomes X, W: the walk from Y passes Z, wraps
// to V, steps over W because it is the other station, and stops at X. Both slots must be in range
// on entry.
bool ChooseLoranStations(LoranChainType_t chain, LoranStationType_t& station1, LoranStationType_t& station2)
{
    auto walk = [chain](LoranStationType_t from, LoranStationType_t other) {
        int i = from;
        // Every chain has two present slots, so the ring walk ends within a round.
        for (int step = 0; step < 10 && !LoranStationPresent(chain, static_cast<LoranStationType_t>(i)); ++step) {
            ++i;
            // Steps over the other station before the wrap; with the other at Z this yields 5,
            // which the next test turns into 0.
            if (i <= 4 && i == other) ++i;
            if (i > 4) i = 0;
            // The same skip after the wrap, needed when the other station is slot V.
            if (i == other) ++i;
        }
        return static_cast<LoranStationType_t>(i);
    };
    const LoranStationType_t new1 = walk(station1, station2);
    // Measured against new1 and not the old station1, so that two equal absent slots part: V, V on
    // chain 22 becomes W, X.
    const LoranStationType_t new2 = walk(station2, new1);
    // Must be compared before the references are overwritten below.
    const bool unchanged = new1 == station1 && new2 == station2;
    station1 = new1;
    station2 = new2;
    return unchanged;
}

LoranTD_t::LoranTD_t(LoranChainType_t chain, LoranStationType_t station1, LoranStationType_t station2,
                     double offset1, double offset2)
    : chain_(chain), station1_(station1), station2_(station2), offset1_(offset1), offset2_(offset2)
{
    // Throws for a chain or slot out of range. A slot that is in range but unused passes here and
    // is refused by TimeDifferences.
    UpdateGeometry(chain_, station1_, station2_);
}

// Const because it writes only the mutable working members. It loads whatever stations it is
// given, which need not be those of the object.
void LoranTD_t::UpdateGeometry(LoranChainType_t chain, LoranStationType_t station1, LoranStationType_t station2) const
{
    // All three lookups come before the first assignment, so an exception leaves the previous
    // geometry whole.
    const LoranStation_t& m = LoranMaster(chain);
    const LoranStation_t& s1 = LoranSecondary(chain, station1);
    const LoranStation_t& s2 = LoranSecondary(chain, station2);
    master_ = RadianPosition_t(m.latitude, m.longitude);
    secondary1_ = RadianPosition_t(s1.latitude, s1.longitude);
    secondary2_ = RadianPosition_t(s2.latitude, s2.longitude);
    delay1_ = s1.delay;
    delay2_ = s2.delay;
    sinMaster_ = std::sin(m.latitude), cosMaster_ = std::cos(m.latitude);
    sin1_ = std::sin(s1.latitude), cos1_ = std::cos(s1.latitude);
    sin2_ = std::sin(s2.latitude), cos2_ = std::cos(s2.latitude);
}

void LoranTD_t::TimeDifferences(const RadianPosition_t& position, double& td1, double& td2) const
{
    // Reloaded on each call, because a caller may have used the public UpdateGeometry to load
    // other stations.
    UpdateGeometry(chain_, station1_, station2_);
    // Without this test the placeholder coordinates would enter the distance computation as if
    // they were a station.
    if (!LoranStationPresent(chain_, station1_) || !LoranStationPresent(chain_, station2_))
        throw StationNameNotFound_t(__FILE__, __LINE__);
    const double phi = position.latitude, lambda = position.longitude;
    const double sp = std::sin(phi), cp = std::cos(phi);
    // An earth radius that depends on the receiver's latitude: about 6356788 at the equator,
    // 6378137 at 45 degrees and 6399486 at the poles. The same value turns all three distances
    // into angles.
    const double radius = 6378137 * (1 - 0.0033471899950706582 * std::cos(2 * phi));
    const Position_t p = ToPosition(phi, lambda);

    // The arc from the receiver to one station, and how fast it grows with the receiver's latitude
    // and longitude.
    struct Arc_t {
        double theta, dPhi, dLambda;
    };
    auto arc = [&](const RadianPosition_t& s, double sinS, double cosS) {
        Arc_t a;
        a.theta = Distance(p, ToPosition(s.latitude, s.longitude)) / radius;
        // On a station itself the derivatives are undefined; a tiny sine keeps them finite.
        double st = std::sin(a.theta);
        if (std::fabs(st) < 1e-12) st = 1e-12;
        // Derivatives of the spherical law of cosines, cos(theta) = sp * sinS + cp * cosS *
        // cos(difference of longitudes), solved for the change in theta; hence the division by its
        // sine.
        a.dPhi = (sp * cosS * std::cos(lambda - s.longitude) - cp * sinS) / st;
        a.dLambda = cp * cosS * std::sin(lambda - s.longitude) / st;
        return a;
    };
    const Arc_t m = arc(master_, sinMaster_, cosMaster_);
    const Arc_t a1 = arc(secondary1_, sin1_, cos1_);
    const Arc_t a2 = arc(secondary2_, sin2_, cos2_);
    // The secondary's path and its delay, less the master's path. A receiver equally far from both
    // reads the bare delay plus the offset, 13797.20 for slot W of chain 9960 with offset 0.
    td1 = kLoranMicrosecondsPerRadian * (a1.theta + delay1_ - m.theta) + offset1_;
    td2 = kLoranMicrosecondsPerRadian * (a2.theta + delay2_ - m.theta) + offset2_;
    // Rows are the two time differences, columns latitude and longitude. The values are radians
    // per radian, so residuals in microseconds must be scaled before they are used with them.
    j11_ = a1.dPhi - m.dPhi;
    j12_ = a1.dLambda - m.dLambda;
    j21_ = a2.dPhi - m.dPhi;
    j22_ = a2.dLambda - m.dLambda;
}

// Each round computes the time differences at the estimate, solves the two linear equations for
// the remaining error and moves the estimate. An unused station ends in StationNameNotFound_t on
// the first round.
RadianPosition_t LoranTD_t::PositionFromTimeDifferences(double td1, double td2) const
{
    UpdateGeometry(chain_, station1_, station2_);
    const RadianPosition_t* stations[] = {&master_, &secondary1_, &secondary2_};
    double phi = 0, sinSum = 0, cosSum = 0;
    for (const RadianPosition_t* s : stations) {
        phi += s->latitude;
        sinSum += std::sin(s->longitude);
        cosSum += std::cos(s->longitude);
    }
    phi *= 0.3333333333333333;
    // The circular mean: a plain mean of longitudes on both sides of 180 degrees lands on the
    // far side of the earth.
    double lambda = std::atan2(sinSum, cosSum);

    // No loop condition: the only ways out are the return on convergence and the exceptions.
    for (int iteration = 0;; ++iteration) {
        double t1 = 0, t2 = 0;
        TimeDifferences(RadianPosition_t(phi, lambda), t1, t2);
        const double e1 = td1 - t1, e2 = td2 - t2;
        // Tested ahead of the iteration limit, so the result of the eighth correction still
        // counts.
        if (std::fabs(e1) < 0.01 && std::fabs(e2) < 0.01) return RadianPosition_t(phi, lambda);
        // Eight corrections, as a receiver makes; what has not converged then is no fix.
        if (iteration == 8 || !std::isfinite(e1) || !std::isfinite(e2))
            grid::ThrowInvalid(grid::kLoranNoFix, __FILE__, __LINE__);
        double det = j11_ * j22_ - j12_ * j21_;
        // Where the two lines of position run nearly parallel the determinant approaches zero and
        // the step would explode. The floor shortens it instead: a determinant of 0.01 is raised
        // to 0.0625, which leaves 0.16 of the full step. Exactly zero takes the negative value.
        if (std::fabs(det) <= 0.0625) det = det > 0 ? 0.0625 : -0.0625;
        const double i11 = j22_ / det, i12 = -j12_ / det, i21 = -j21_ / det, i22 = j11_ / det;
        // The inverse replaces the derivatives in the members until the next TimeDifferences call
        // overwrites them, so it must be used within this round.
        j11_ = i11, j12_ = i12, j21_ = i21, j22_ = i22;
        // The factor is 1 / kLoranMicrosecondsPerRadian and turns the residuals into radians; it
        // has to change together with that constant.
        const double dPhi = FoldHalf((e1 * j11_ + e2 * j12_) * 4.698731657267558e-05);
        const double dLambda = FoldFull((e2 * j22_ + e1 * j21_) * 4.698731657267558e-05);
        // Folding keeps the estimate within the range of latitudes and longitudes for the next
        // round.
        phi = FoldHalf(phi + dPhi);
        lambda = FoldFull(lambda + dLambda);
        // Time differences far beyond any the chain gives throw the estimate off the sphere.
        if (!(std::fabs(phi) <= kHalfPi) || !(std::fabs(lambda) <= kPi)) grid::ThrowInvalid(grid::kLoranNoFix, __FILE__, __LINE__);
    }
}

// The datum conversion comes first, so the time differences belong to coordinates on the requested
// datum.
PositionText_t LoranTD_t::Format(const Position_t& position, const Datum_t& datum) const
{
    const RadianPosition_t radians = grid::ToDatum(position, datum);
    double td1 = 0, td2 = 0;
    TimeDifferences(radians, td1, td2);
    grid::TextWriter_t out;
    // One decimal rounds by up to 0.05 microseconds, about 15 metres of path difference, so
    // reading the text back does not return the exact position.
    out << LoranChainNumber(chain_) << ' ' << LoranStationName(station1_) << ' ' << LoranStationName(station2_) << ' '
        << std::fixed << std::setprecision(1) << td1 << ' ' << td2;
    return PositionText_t(out.str(), radians.elevation);
}

// Reads the fields in the order Format writes them. Chain and stations in the text are only
// checked against those of the object; they do not select others.
Position_t LoranTD_t::Parse(const PositionText_t& text, const Datum_t& datum) const
{
    grid::TextReader_t in(text.text, __FILE__);
    const std::int32_t gri = in.Integer(grid::kLoranChain, __LINE__);
    if (gri != LoranChainNumber(chain_)) grid::ThrowInvalid(grid::kLoranChain, __FILE__, __LINE__);
    const std::string name1 = in.Word(grid::kLoranStations, __LINE__);
    const std::string name2 = in.Word(grid::kLoranStations, __LINE__);
    if (name1 != LoranStationName(station1_) || name2 != LoranStationName(station2_))
        grid::ThrowInvalid(grid::kLoranStations, __FILE__, __LINE__);
    // The first time difference is read as an easting and the second as a northing; their order
    // decides which secondary each belongs to.
    const double td1 = in.Easting(__LINE__);
    const double td2 = in.Northing(__LINE__);
    // Time differences say nothing about height, so the altitude is taken over from the input.
    return grid::FromDatum(PositionFromTimeDifferences(td1, td2), text.altitude, datum, __FILE__, __LINE__);
}

} // namespace geo
