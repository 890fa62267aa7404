#ifndef MAT_UNITCONSTANTS_H
#define MAT_UNITCONSTANTS_H
// MAT_UnitConstants.h - the unit factors every library shares, and the semicircle and Earth
// constants of positions. Pi is the decimal 3.14159265358979 throughout, not the nearest double.

namespace mat {

constexpr double Pi = 3.14159265358979;

// One ulp above 180 / Pi computed in double precision; the value itself is what positions and
// headings agree on.
constexpr double DegreesPerRadian = 57.29577951308239;

constexpr double MetresPerFoot = 0.3048;
constexpr double MetresPerStatuteMile = 1609.344;
constexpr double MetresPerNauticalMile = 1852.0;
// 1852 / 0.3048, one ulp below the double-precision quotient.
constexpr double FeetPerNauticalMile = 6076.1154855643035;
// 6 feet, written exactly rather than as the product 6 x 0.3048.
constexpr double MetresPerFathom = 1.8288;
constexpr double SquareMetresPerAcre = 4046.8564224;

// 2^31 semicircles are 180 degrees.
constexpr double SemicirclesPerDegree = 11930464.711111112;  // 2^31 / 180
constexpr double SemicirclesPerRadian = 683565275.5764323;   // 2^31 / Pi
constexpr double EarthRadius = 6378137.0;                    // metres, the WGS 84 semi-major axis
constexpr double EarthCircumference = 40075016.68557844;     // 2 Pi x EarthRadius, metres
constexpr double MetresPerSemicircle = 0.009330691929342794; // EarthCircumference / 2^32

static_assert(SemicirclesPerDegree == 2147483648.0 / 180.0, "semicircles per degree");
static_assert(SemicirclesPerRadian == 2147483648.0 / Pi, "semicircles per radian");
static_assert(EarthCircumference == 2.0 * Pi * EarthRadius, "circumference");
static_assert(MetresPerSemicircle == EarthCircumference / 4294967296.0, "metres per semicircle");

} // namespace mat

#endif
