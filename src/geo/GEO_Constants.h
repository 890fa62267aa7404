#ifndef GEO_CONSTANTS_H
#define GEO_CONSTANTS_H
// GEO_Constants.h - the numbers every geodesy computation shares: semicircle factors, the sphere
// radius and the decimal pi that every wrap and radian conversion uses.

namespace geo {

// pi as the decimal 3.14159265358979, slightly below the double nearest pi: wraps and radian
// conversions must agree bit for bit with stored positions, so nothing uses M_PI.
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;
constexpr double kOneOverTwoPi = 0.1591549430918955;
constexpr double kHalfPi = 1.570796326794895;

constexpr double kDegreesToSemicircles = 11930464.711111112;  // 2^31 / 180
constexpr double kRadiansToSemicircles = 683565275.5764323;   // 2^31 / kPi
constexpr double kRadiansToDegrees = 57.29577951308239;
constexpr double kOneOver360 = 0.002777777777777778;

constexpr double kEarthRadius = 6378137.0;                        // metres, WGS 84 semi-major axis
constexpr double kMetresToRadians = 1.0 / 6378137.0;
constexpr double kSemicircleArcToMetres = 0.009330691929342794;  // 2 kPi 6378137 / 2^32

// One millimetre on the sphere, in radians: guards divisions by a vanishing length.
constexpr double kTiny = 1.5678559428873979e-10;

constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84F = 0.0033528106647474805;  // 1 / 298.257223563

constexpr int kMaxLatitude = 1 << 30;  // semicircles, 90 degrees

} // namespace geo

#endif
