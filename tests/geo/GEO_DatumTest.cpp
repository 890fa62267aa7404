#include "geo/GEO_Constants.h"
#include "geo/GEO_Datum.h"
#include "geo/GEO_DatumNames.h"

#include "GEO_TestStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using geo::Datum_t;
using geo::RadianPosition_t;

constexpr double kDeg = 57.29577951308239;
constexpr double kArcSecond = 1 / 3600.0 / kDeg;

const Datum_t& Builtin(std::int32_t id)
{
    const Datum_t* d = geo::FindBuiltInDatum(static_cast<geo::Datums_t>(id));
    EXPECT_NE(d, nullptr) << id;
    return *d;
}

TEST(GeoDatum, TableHoldsEveryBuiltInDatum)
{
    const auto& table = geo::DatumTable();
    EXPECT_EQ(table.size(), 129u);
    EXPECT_EQ(geo::FindBuiltInDatum(geo::kUserDatum), nullptr);
    EXPECT_EQ(geo::FindBuiltInDatum(static_cast<geo::Datums_t>(130)), nullptr);
    for (const auto& entry : table) {
        EXPECT_EQ(entry.first, entry.second.id);
        EXPECT_FALSE(entry.second.shiftsElevation);
    }
    // Spot checks: NAD27 CONUS on Clarke 1866, Croatia on Bessel, Tokyo on Bessel.
    const Datum_t& nad27 = Builtin(75);
    EXPECT_EQ(nad27.ellipsoid.a, 6378206.4);
    EXPECT_EQ(nad27.ellipsoid.f, 0.0033900753040885176);
    EXPECT_EQ(nad27.dx, 8);
    EXPECT_EQ(nad27.dy, -160);
    EXPECT_EQ(nad27.dz, -176);
    EXPECT_EQ(Builtin(128).dx, -675);
    EXPECT_EQ(Builtin(128).ellipsoid.a, 6377397.155);
    EXPECT_EQ(Builtin(105).dz, 1262);
    EXPECT_EQ(Builtin(129).ellipsoid.a, 6378137);
    EXPECT_EQ(geo::Wgs84Datum().id, geo::kWgs84);
    EXPECT_EQ(geo::Wgs84Datum().ellipsoid.f, 0.0033528106647474805);
}

TEST(GeoDatum, Nad27ConusShiftAndReturn)
{
    // Abridged Molodensky at 40 N 100 W: -0.0297" in latitude, +1.5034" in longitude.
    const RadianPosition_t start(40 / kDeg, -100 / kDeg, 250.0);
    RadianPosition_t p = start;
    Builtin(75).FromWgs84(p);
    EXPECT_NEAR((p.latitude - start.latitude) / kArcSecond, -0.0297, 0.0005);
    EXPECT_NEAR((p.longitude - start.longitude) / kArcSecond, 1.5034, 0.0005);
    EXPECT_DOUBLE_EQ(p.elevation.Get(), 250.0);  // built-in datums never change elevations
    Builtin(75).ToWgs84(p);
    EXPECT_NEAR((p.latitude - start.latitude) * 6378137, 0, 0.01);
    EXPECT_NEAR((p.longitude - start.longitude) * 6378137 * std::cos(start.latitude), 0, 0.01);
}

TEST(GeoDatum, ShiftsAgreeWithProj)
{
    // Reference values: PROJ 9.1 cct, "+proj=molodensky +ellps=WGS84 +abridged" with the datum's
    // da, df, dx, dy, dz (which shifts from WGS 84 to the datum as FromWgs84 does).
    struct Row_t {
        std::int32_t id;
        double lat, lon;        // WGS 84, degrees
        double datumLat, datumLon;
    };
    const Row_t rows[] = {
        {75, 40, -100, 39.999991739704, -99.999582380142},
        {75, 52, -1, 52.001024421707, -1.002327324246},
        {75, -21, 55.5, -21.003334037666, 55.499064945347},
        {75, 35.7, 139.7, 35.701320440256, 139.701291132919},
        {75, -60, 170, -60.002916391849, 170.002798925639},
        {95, 40, -100, 39.996588681425, -100.004550419303},
        {95, 52, -1, 51.999602333253, -0.998479303164},
        {95, -21, 55.5, -21.003553009401, 55.503577156659},
        {95, 35.7, 139.7, 35.694295655033, 139.701744564767},
        {95, -60, 170, -59.998305873139, 169.999207964288},
        {105, 40, -100, 40.014827243183, -100.003011813851},
        {105, 52, -1, 52.008562391971, -0.986222445801},
        {105, -21, 55.5, -20.987554343464, 55.505909575871},
        {105, 35.7, 139.7, 35.706415348919, 139.692683066099},
        {105, -60, 170, -59.993047361173, 169.983561383597},
        {119, 40, -100, 39.992215575812, -99.997545723155},
        {119, 52, -1, 51.994780230743, -1.006970102817},
        {119, -21, 55.5, -21.006245440543, 55.496365027472},
        {119, 35.7, 139.7, 35.696721672818, 139.703138585777},
        {119, -60, 170, -60.004092099745, 170.008090780461},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(testing::Message() << row.id << " at " << row.lat << " " << row.lon);
        RadianPosition_t p(row.lat / kDeg, row.lon / kDeg);
        Builtin(row.id).FromWgs84(p);
        // 1e-8 degrees is about a millimetre.
        EXPECT_NEAR(p.latitude * kDeg, row.datumLat, 1e-8);
        EXPECT_NEAR(p.longitude * kDeg, row.datumLon, 1e-8);
    }
}

TEST(GeoDatum, Wgs84ChangesNothingAndIdenticalEllipsoidsOnlyWrap)
{
    const RadianPosition_t start(0.7, 3.5, 10.0);  // longitude beyond pi: WGS 84 leaves it alone
    RadianPosition_t p = start;
    geo::Wgs84Datum().FromWgs84(p);
    EXPECT_EQ(p.latitude, start.latitude);
    EXPECT_EQ(p.longitude, start.longitude);
    geo::Wgs84Datum().ToWgs84(p);
    EXPECT_EQ(p.longitude, start.longitude);
    // Datum 129 has the WGS 84 ellipsoid and no shift, but runs the formulas: only the wrap shows.
    Builtin(129).FromWgs84(p);
    EXPECT_DOUBLE_EQ(p.latitude, 0.7);
    EXPECT_NEAR(p.longitude, 3.5 - geo::kTwoPi, 1e-12);
}

TEST(GeoDatum, UserDatumWithElevationShift)
{
    // a 100 m larger than WGS 84, same flattening, no shift, elevations follow the datum.
    const Datum_t user{geo::kUserDatum, {6378237.0, geo::kWgs84F}, 0, 0, 0, true};
    RadianPosition_t p(40 / kDeg, 0.2, 1000.0);
    user.FromWgs84(p);
    EXPECT_NEAR(p.elevation.Get() - 1000.0, -100.1385, 0.0001);
    user.ToWgs84(p);
    EXPECT_NEAR(p.elevation.Get() - 1000.0, 0.0, 0.001);
    RadianPosition_t none(40 / kDeg, 0.2);
    user.FromWgs84(none);
    EXPECT_FALSE(none.elevation.IsSet());
}

TEST(GeoDatum, PolesAndTheDateLine)
{
    // At the pole itself the clamped cosine keeps everything finite.
    for (int id : {75, 34, 119}) {
        RadianPosition_t p(geo::kHalfPi, 0.3);
        Builtin(id).FromWgs84(p);
        EXPECT_TRUE(std::isfinite(p.latitude) && std::isfinite(p.longitude)) << id;
        EXPECT_LE(p.latitude, geo::kHalfPi);
        EXPECT_GE(p.longitude, -geo::kPi);
        EXPECT_LT(p.longitude, geo::kPi);
    }
    // A shift that carries the latitude over the pole folds it back: Tokyo's -481 m in Y moves a
    // point 6 m from the north pole on the 90 E meridian about 481 m northward, over the pole.
    RadianPosition_t over(geo::kHalfPi - 1e-6, geo::kHalfPi);
    Builtin(119).FromWgs84(over);
    EXPECT_NEAR(over.latitude, geo::kHalfPi - (481.0 / 6356752.0 - 1e-6), 2e-6);
    EXPECT_GE(over.longitude, -geo::kPi);
    EXPECT_LT(over.longitude, geo::kPi);
    // A longitude pushed beyond 180 E wraps to the west.
    RadianPosition_t east(0.1, geo::kPi - 1e-9);
    Builtin(75).FromWgs84(east);  // NAD27 moves longitudes east near 180
    EXPECT_LT(east.longitude, 0);
}

TEST(GeoDatum, ConformalSphereOfASphereIsTheSphere)
{
    const geo::ConformalSphere_t sphere({6378137.0, 0.0}, 46.9524, 0.9999);
    EXPECT_DOUBLE_EQ(sphere.alpha, 1.0);
    EXPECT_NEAR(sphere.K, 0.0, 1e-12);
    EXPECT_NEAR(sphere.b0, 46.9524 / kDeg, 1e-12);
    EXPECT_DOUBLE_EQ(sphere.radius, 0.9999 * 6378137.0);
    // Bessel at Bern: the Swiss projection's published sphere constants.
    const geo::ConformalSphere_t bern(geo::BuiltInEllipsoid(5), 46.952405555555556, 1.0);
    EXPECT_NEAR(bern.alpha, 1.00072913843038, 1e-12);
    EXPECT_NEAR(bern.b0, 46.9077324 / kDeg, 1e-7);
    EXPECT_NEAR(bern.radius, 6378815.90365, 0.001);
    EXPECT_NEAR(bern.K, 0.0030667323772751, 1e-11);
}

TEST(GeoDatumNames, InternalAndDisplayNames)
{
    EXPECT_EQ(geo::DatumIdFromName("WGS 84"), geo::kWgs84);
    EXPECT_EQ(geo::DatumIdFromName("User Defined Datum"), geo::kUserDatum);
    EXPECT_EQ(geo::DatumIdFromName("Astro Beacon \"E\""), 8);
    EXPECT_EQ(geo::DatumIdFromName("Croatia"), 128);
    EXPECT_EQ(geo::DatumInternalNames().size(), 129u);
    for (const char* bad : {"wgs 84", "WGS 84 ", "", "RT90"}) EXPECT_THROW(geo::DatumIdFromName(bad), geo::DatumNameNotFound_t);

    EXPECT_EQ(geo::DatumNames().size(), 130u);
    EXPECT_EQ(geo::DatumName(static_cast<geo::Datums_t>(129)), geo::DatumName(static_cast<geo::Datums_t>(107)));
    EXPECT_EQ(geo::DatumName(geo::kWgs84), geotest::LoadTestString(5226));
    EXPECT_EQ(geo::DatumName(geo::kUserDatum), geotest::LoadTestString(5299));
    EXPECT_EQ(geo::DatumName(static_cast<geo::Datums_t>(128)), geotest::LoadTestString(5322));
    EXPECT_THROW(geo::DatumName(static_cast<geo::Datums_t>(130)), geo::DatumNameNotFound_t);
    EXPECT_THROW(geo::DatumName(static_cast<geo::Datums_t>(-1)), geo::DatumNameNotFound_t);

    // Every display name is in the language file, and apart from 129 (which repeats 107) no two
    // datums share a name: the datum choice lists them side by side.
    std::set<std::string> seen;
    for (const auto& entry : geo::DatumNames()) {
        EXPECT_TRUE(geotest::HasTestString(geo::DatumNameStringId(entry.first))) << entry.first;
        if (entry.first != 129) {
            EXPECT_TRUE(seen.insert(entry.second).second) << entry.second;
        }
    }
}

} // namespace
