// The distance mode's lower bound between a position and a route end against GeographicLib's
// distance on the sphere of the map's circumference: never above it (else the search stops
// before the shortest route), never rising by more than a step's length over a step (else a
// state settled early is not the cheapest one), and, on the legs it is made for, within a
// few hundredths of it (the bound of the farthest latitude widened for the whole area was a
// tenth and more below it east-west, and the search wider for it).

#include "mapengine/queries/MDB_RoadPos.h"
#include "mapengine/queries/MDB_RouteSearch.h"

#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

constexpr double kCircumference = 40075016.0;
constexpr double kUnitsPerDegree = 2147483648.0 / 180;

MDB_position_type At(double lat, double lon)
{
    return {static_cast<std::int32_t>(std::lround(lat * kUnitsPerDegree)), static_cast<std::int32_t>(std::lround(lon * kUnitsPerDegree))};
}
double Degrees(std::int32_t units) { return units / kUnitsPerDegree; }

struct Leg_t {
    const char* label;
    double lat1, lon1, lat2, lon2;
    bool mean;  // the leg takes each position's own cosine
};

TEST(RouteBound, StaysBelowTheSphereAndNearItOnTheLegsItIsMadeFor)
{
    const GeographicLib::Geodesic sphere(kCircumference / (2 * M_PI), 0);
    const auto metres = [&](const MDB_position_type& a, const MDB_position_type& b) {
        double s = 0;
        sphere.Inverse(Degrees(a.lat), Degrees(a.lon), Degrees(b.lat), Degrees(b.lon), s);
        return s;
    };
    const Leg_t legs[] = {
        {"equator, east-west", 0, 10, 0, 13.5, true},
        {"45 N, diagonal", 44, 6, 47.5, 9.9, true},
        {"47 N, 2 km", 47.1, 9.5, 47.11, 9.52, true},
        {"south, 60 S east-west", -60, 20, -60.5, 23.9, true},
        {"74 N, north-south", 70.2, 25, 74, 25.4, true},
        {"5 degrees apart: one cosine", 45, 6, 45, 11, false},
        {"80 N: one cosine", 79, 10, 80, 12, false},
    };
    std::mt19937 random(7);
    for (const Leg_t& leg : legs) {
        SCOPED_TRACE(leg.label);
        MDB_road_pos_type ends[2];
        ends[0].pos = At(leg.lat1, leg.lon1);
        ends[1].pos = At(leg.lat2, leg.lon2);
        MDB_search_ctx_type ctx;
        ctx.side[0].origin = &ends[0];
        ctx.side[1].origin = &ends[1];
        // As the route driver sets the distance mode's bound with the class speeds as they come.
        const double far = std::max(std::fabs(leg.lat1), std::fabs(leg.lat2)) * M_PI / 180 + 0.1;
        ctx.pot_cos = std::cos(far);
        ctx.cost_per_unit = kCircumference / 4294967296.0 * 0.97;
        MDB_search_mean_bound(&ctx, ends[0].pos, ends[1].pos);
        EXPECT_EQ(leg.mean, ctx.pot_mean);
        // Positions over the ends' box widened by 3 degrees, each with a step of about 100 m.
        const double south = std::min(leg.lat1, leg.lat2) - 3, north = std::min(std::max(leg.lat1, leg.lat2) + 3, 89.0);
        const double west = std::min(leg.lon1, leg.lon2) - 3, east = std::max(leg.lon1, leg.lon2) + 3;
        std::uniform_real_distribution<double> lat(south, north), lon(west, east), heading(0, 2 * M_PI);
        double nearest = 1;  // the lowest bound over the distance inside the ends' box
        for (int i = 0; i < 4000; ++i) {
            const bool inside = i % 2 == 0;
            const double t = std::uniform_real_distribution<double>(0, 1)(random);
            const MDB_position_type p = inside ? At(leg.lat1 + t * (leg.lat2 - leg.lat1) + (t - 0.5) * 0.01,
                                                    leg.lon1 + t * (leg.lon2 - leg.lon1) - (t - 0.5) * 0.01)
                                               : At(lat(random), lon(random));
            const double h = heading(random), rad = Degrees(p.lat) * M_PI / 180;
            const MDB_position_type q = At(Degrees(p.lat) + 0.0009 * std::sin(h), Degrees(p.lon) + 0.0009 * std::cos(h) / std::cos(rad));
            for (int e = 0; e < 2; ++e) {
                const double bound = MDB_search_bound(&ctx, p, e), exact = metres(p, ends[e].pos);
                ASSERT_LE(bound, exact + 1e-6) << "at " << Degrees(p.lat) << " " << Degrees(p.lon) << " to end " << e;
                ASSERT_LE(bound - MDB_search_bound(&ctx, q, e), metres(p, q) + 1e-6)
                    << "step from " << Degrees(p.lat) << " " << Degrees(p.lon) << " to end " << e;
                if (inside && exact > 1000) nearest = std::min(nearest, bound / exact);
            }
        }
        if (leg.mean) {
            EXPECT_GT(nearest, 0.975);
        }
    }
}

} // namespace
