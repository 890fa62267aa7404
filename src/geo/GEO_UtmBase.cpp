/*
 * Computes truncated power series between an ellipsoid and the transverse Mercator plane, in both
 * directions, leaving false offsets to the grids. Both directions draw on Shape_t, the
 * coefficients that depend on the ellipsoid alone, kept per thread by ShapeOf. The forward series
 * starts from the meridian arc; the inverse first solves that arc for the footpoint latitude and
 * then steps away from it.
 */
#include "geo/GEO_UtmBase.h"

#include "geo/GEO_Datum.h"
#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

#include <cmath>

namespace geo {

namespace {

// The ellipsoid figures the series need.
struct Shape_t {
    constexpr Shape_t() = default;
    explicit Shape_t(const Ellipsoid_t& ellipsoid)
        : a(ellipsoid.a), e2(grid::EccentricitySquared(ellipsoid)), ep2(e2 / (1 - e2))
    {
        // n is the third flattening: f = 1/298.257 gives about 0.00168, so its powers fade
        // quickly. arc0 is the mean length of meridian per radian, about 6367449 m when a is
        // 6378137. foot2 to foot8 serve the reverse series, from rectifying to geographic
        // latitude.
        const double n = ellipsoid.f / (2 - ellipsoid.f);
        const double n2 = n * n;
        arc0 = a / (1 + n) * (1 + n2 / 4 + n2 * n2 / 64);
        arc2 = a / (1 + n) * 1.5 * n * (1 - n2 / 8);
        arc4 = a / (1 + n) * (15.0 / 16.0) * n2 * (1 - n2 / 4);
        foot2 = 1.5 * n - 27.0 / 32 * n2 * n;
        foot4 = 21.0 / 16 * n2 - 55.0 / 32 * n2 * n2;
        foot6 = 151.0 / 96 * n2 * n;
        foot8 = 1097.0 / 512 * n2 * n2;
    }

    // sin 2phi and sin 4phi from the sine and cosine of phi.
    double Arc(double phi, double s, double c) const
    {
        const double sin2 = 2 * s * c;
        const double cos2 = c * c - s * s;
        return arc0 * phi - arc2 * sin2 + arc4 * 2 * sin2 * cos2;
    }
    double Arc(double phi) const { return Arc(phi, std::sin(phi), std::cos(phi)); }

    // e2 must stay declared before ep2: members are initialised in declaration order, and ep2 is
    // computed from e2.
    double a = 0, e2 = 0, ep2 = 0;
    double arc0 = 0, arc2 = 0, arc4 = 0;
    double foot2 = 0, foot4 = 0, foot6 = 0, foot8 = 0;
};

// Grids convert many positions on one ellipsoid: the figures of the last one, per thread.
const Shape_t& ShapeOf(const Ellipsoid_t& ellipsoid)
{
    struct Cache_t {
        // No ellipsoid has a = 0 and f = -1, so the first call on a thread builds the figures.
        double a = 0, f = -1;
        Shape_t shape;
    };
    thread_local Cache_t cache;
    if (cache.a != ellipsoid.a || cache.f != ellipsoid.f) {
        cache.shape = Shape_t(ellipsoid);
        cache.a = ellipsoid.a;
        cache.f = ellipsoid.f;
    }
    // The reference points into the cache: a call with another ellipsoid on the same thread
    // overwrites what it refers to.
    return cache.shape;
}

constexpr double kSixth = 1.0 / 6, k120th = 1.0 / 120, k24th = 1.0 / 24, k720th = 1.0 / 720;

} // namespace

double UtmBase_t::MeridianArc(const Ellipsoid_t& ellipsoid, double latitude) { return ShapeOf(ellipsoid).Arc(latitude); }

TransverseMercator_t UtmBase_t::ToTransverseMercator(const Ellipsoid_t& ellipsoid, double k0, double latitude,
                                                     double deltaLongitude)
{
    const Shape_t& shape = ShapeOf(ellipsoid);
    const double s = std::sin(latitude);
    const double c = std::cos(latitude);
    const double nu = shape.a / std::sqrt(1 - shape.e2 * s * s);
    // A is the series variable, small near the central meridian: 3 degrees at latitude 60 gives
    // 0.0524 * 0.5 = 0.0262. x has odd powers of it and y even ones, so a point equally far west
    // gets -x and the same y.
    const double A = deltaLongitude * c;
    const double t = s / c;
    const double T = t * t;
    const double C = shape.ep2 * c * c;
    // C and S add up to ep2. A term such as 72C - 58ep2 is therefore written 14C - 58S below, and
    // the inverse series groups its terms likewise.
    const double S = shape.ep2 * s * s;
    const double A2 = A * A;
    const double A3 = A2 * A;
    const double A4 = A2 * A2;

    TransverseMercator_t out;
    out.x = k0 * nu * (A + (1 - T + C) * A3 * kSixth + (5 - 18 * T + T * T + 14 * C - 58 * S) * A4 * A * k120th);
    out.y = k0 * shape.Arc(latitude, s, c) +
            k0 * nu * t *
                (A2 * 0.5 + (5 - T + 9 * C + 4 * C * C) * A4 * k24th +
                 (61 - 58 * T + T * T + 270 * C - 330 * S) * A4 * A2 * k720th);
    return out;
}

EastNorth_t UtmBase_t::ToTransverseMercatorRounded(const Ellipsoid_t& ellipsoid, double k0, double latitude,
                                                   double deltaLongitude)
{
    const TransverseMercator_t xy = ToTransverseMercator(ellipsoid, k0, latitude, deltaLongitude);
    return EastNorth_t{grid::Round(xy.x, __FILE__, __LINE__), grid::Round(xy.y, __FILE__, __LINE__)};
}

RadianPosition_t UtmBase_t::FromTransverseMercatorChecked(const Ellipsoid_t& ellipsoid, double k0, double x, double y,
                                                          double centralMeridian, const char* sourceFile, unsigned line)
{
    RadianPosition_t radians = FromTransverseMercator(ellipsoid, k0, x, y);
    // The check has to come before the central meridian is added, as the forward series wants the
    // longitude difference. Far from the meridian the truncated series no longer invert each
    // other, and the check catches that.
    const TransverseMercator_t back = ToTransverseMercator(ellipsoid, k0, radians.latitude, radians.longitude);
    grid::CheckInverse(x, y, back.x, back.y, 1.0, sourceFile, line);
    radians.longitude = grid::Normalize(radians.longitude + centralMeridian);
    return radians;
}

RadianPosition_t UtmBase_t::FromTransverseMercator(const Ellipsoid_t& ellipsoid, double k0, double x, double y)
{
    const Shape_t& shape = ShapeOf(ellipsoid);
    const double m = y / k0;
    const double b = ellipsoid.a * (1 - ellipsoid.f);
    // The footpoint latitude from the rectifying latitude: the iteration below then meets its
    // half-metre test at the first evaluation instead of after three or four.
    const double mu = m / shape.arc0;
    const double sm = std::sin(mu), cm = std::cos(mu);
    const double sin2 = 2 * sm * cm, cos2 = cm * cm - sm * sm;
    const double sin4 = 2 * sin2 * cos2, cos4 = cos2 * cos2 - sin2 * sin2;
    const double sin6 = sin4 * cos2 + cos4 * sin2, sin8 = 2 * sin4 * cos4;
    double phi1 = mu + shape.foot2 * sin2 + shape.foot4 * sin4 + shape.foot6 * sin6 + shape.foot8 * sin8;
    double s = 0, c = 0;
    // Dividing by b instead of the true meridian radius misjudges a step by at most about 0.7
    // percent at f = 1/298, so a residual under half a metre leaves less than 4 mm. The step is
    // added before the test, so the last one counts. The cap of 10 ends the loop even for NaN.
    for (int evaluations = 1;; ++evaluations) {
        s = std::sin(phi1);
        c = std::cos(phi1);
        const double r = m - shape.Arc(phi1, s, c);
        const double d = r / b;
        phi1 += d;
        if (std::fabs(r) < 0.5 || evaluations >= 10) {
            // The last step is below 1e-7 radians when it met the test: the sine and cosine move
            // with it to first order, exact to 1e-14.
            if (std::fabs(d) < 1e-6) {
                const double s0 = s;
                s += c * d;
                c -= s0 * d;
            } else {
                s = std::sin(phi1);
                c = std::cos(phi1);
            }
            break;
        }
    }
    // s and c now belong to the final phi1, and D plays the part that A has in the forward series.
    const double nu = shape.a / std::sqrt(1 - shape.e2 * s * s);
    const double D = x / (k0 * nu);
    const double t = s / c;
    const double T = t * t;
    const double C = shape.ep2 * c * c;
    const double S = shape.ep2 * s * s;
    const double D2 = D * D;
    const double D4 = D2 * D2;

    RadianPosition_t out;
    out.latitude = phi1 - (1 + C) * t *
                              (D2 * 0.5 - (5 + 3 * T + C - 4 * C * C - 9 * S) * D4 * k24th +
                               (61 + 90 * T + 45 * T * T + 46 * C - 252 * S - 3 * C * C) * D4 * D2 * k720th);
    out.longitude =
        (D - (1 + 2 * T + C) * D2 * D * kSixth + (5 + 28 * T + 24 * T * T + 6 * C + 8 * S) * D4 * D * k120th) / c;
    return out;
}

const std::string& UtmBase_t::Alphabet()
{
    static const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ";
    return alphabet;
}

// Counts from 1 while LetterIndex counts from 0: LetterAt(9) is 'J' and LetterIndex('J') is 8.
char UtmBase_t::LetterAt(int position)
{
    if (position < 1 || position > 24) throw glo::OutOfRange_t(__FILE__, __LINE__);
    return Alphabet()[static_cast<std::size_t>(position - 1)];
}

int UtmBase_t::LetterIndex(char letter)
{
    const std::size_t at = Alphabet().find(letter);
    if (at == std::string::npos || letter == '\0')
        throw glo::InvalidInput_t(grid::kNotInAlphabet, {std::string(1, letter)}, __FILE__, __LINE__);
    return static_cast<int>(at);
}

double GridConvergence(double deltaLongitude, double latitude)
{
    const double dl = grid::Normalize(deltaLongitude);
    const double c = std::cos(latitude);
    const double t = std::tan(latitude);
    const double E = dl * dl * c * c;
    // Positive east of the central meridian in the northern hemisphere: 3 degrees at latitude 30
    // gives 3 * 0.5 * 1.0007, about 1.501 degrees.
    return dl * std::sin(latitude) * (1 + E / 3 + E * E * (2 - t * t) / 15) * kRadiansToDegrees;
}

} // namespace geo
