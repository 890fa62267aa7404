#include "geo/GEO_Datum.h"
#include "geo/GEO_LatLon.h"
#include "geo/GEO_Maidenhead.h"

#include "GEO_GridTestHelpers.h"
#include "GEO_TestStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using geo::Position_t;
using geo::PositionText_t;

const geo::LatLonDegrees_t kDegrees;
const geo::LatLonDegMins_t kDegMins;
const geo::LatLonDMS_t kDms;
const geo::Maidenhead_t kMaidenhead;
const geo::Grid_t* const kLatLonGrids[] = {&kDegrees, &kDegMins, &kDms};

using geotest::Deg;

std::uint32_t FailureId(const geo::Grid_t& grid, const std::string& text)
{
    try {
        grid.Parse(PositionText_t(text), geo::Wgs84Datum());
    } catch (const glo::InvalidInput_t& e) {
        return e.GetStringId();
    }
    return 0;
}

TEST(GeoLatLon, ThreeNotations)
{
    struct Row_t {
        double lat, lon;
        const char* degrees;
        const char* degMins;
        const char* dms;
    };
    const Row_t rows[] = {
        {47.6034, 8.5353, "N47.60340 E8.53530", "N47 36.204 E8 32.118", "N47 36 12.2 E8 32 07.1"},
        {-33.85, -151.25, "S33.85000 W151.25000", "S33 51.000 W151 15.000", "S33 51 00.0 W151 15 00.0"},
        // The equator is written S and the prime meridian W.
        {0, 0, "S0.00000 W0.00000", "S0 00.000 W0 00.000", "S0 00 00.0 W0 00 00.0"},
        {90, -180, "N90.00000 W180.00000", "N90 00.000 W180 00.000", "N90 00 00.0 W180 00 00.0"},
        // The half unit is added before the split: no 60 minutes, no 60 seconds.
        {47.99999999, 5.0861, "N48.00000 E5.08610", "N48 00.000 E5 05.166", "N48 00 00.0 E5 05 10.0"},
        {47.99998889, 1.0 / 60, "N47.99999 E0.01667", "N47 59.999 E0 01.000", "N48 00 00.0 E0 01 00.0"},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.degrees);
        EXPECT_EQ(kDegrees.FormatDegrees(row.lat, row.lon), row.degrees);
        EXPECT_EQ(kDegMins.FormatDegrees(row.lat, row.lon), row.degMins);
        EXPECT_EQ(kDms.FormatDegrees(row.lat, row.lon), row.dms);
    }
    EXPECT_EQ(geo::LatLonDMS_t::WriteDms(47 + 59 / 60.0 + 59.96 / 3600), "48 00 00.0");
    // Minutes and seconds are rounded to the written digits, never cut: 29.9997 minutes are
    // 30.000 at every degree, 29.9994 stay 29.999.
    for (int degrees : {0, 8, 47, 89, 179}) {
        SCOPED_TRACE(degrees);
        EXPECT_EQ(geo::LatLonDegMins_t::WriteDegMins(degrees + 29.9997 / 60), std::to_string(degrees) + " 30.000");
        EXPECT_EQ(geo::LatLonDegMins_t::WriteDegMins(degrees + 29.9994 / 60), std::to_string(degrees) + " 29.999");
        EXPECT_EQ(geo::LatLonDegMins_t::WriteDegMins(degrees + 5.1236 / 60), std::to_string(degrees) + " 05.124");
        EXPECT_EQ(geo::LatLonDMS_t::WriteDms(degrees + 29 / 60.0 + 29.97 / 3600), std::to_string(degrees) + " 29 30.0");
    }
}

TEST(GeoLatLon, FormatShiftsToTheDatumAndKeepsTheElevation)
{
    const Position_t p(Deg(40, -100).GetLatitude(), Deg(40, -100).GetLongitude(), 321.0);
    const PositionText_t wgs = kDegMins.Format(p, geo::Wgs84Datum());
    EXPECT_EQ(wgs.text, "N40 00.000 W100 00.000");
    EXPECT_DOUBLE_EQ(wgs.altitude.Get(), 321.0);
    // NAD27 moves this place 1.5 arc seconds east and 0.03 south.
    const geo::Datum_t& nad27 = *geo::FindBuiltInDatum(geo::kNad27Conus);
    EXPECT_EQ(kDms.Format(p, nad27).text, "N40 00 00.0 W99 59 58.5");
    EXPECT_EQ(kDegrees.Format(p, nad27).text, "N39.99999 W99.99958");
    const Position_t back = kDms.Parse(kDms.Format(p, nad27), nad27);
    EXPECT_NEAR(back.GetLatitudeDegrees(), 40.0, 0.1 / 3600);
    EXPECT_NEAR(back.GetLongitudeDegrees(), -100.0, 0.1 / 3600);
    for (const geo::Grid_t* grid : kLatLonGrids) EXPECT_EQ(grid->GetConvergence(p, nad27), 0.0);
    EXPECT_EQ(kDegrees.GetId(), 15);
    EXPECT_EQ(kDegMins.GetId(), 16);
    EXPECT_EQ(kDms.GetId(), 17);
    EXPECT_EQ(kMaidenhead.GetId(), 18);
}

TEST(GeoLatLon, ParsesEveryNotationInEitherOrder)
{
    struct Row_t {
        const char* text;
        double lat, lon;
    };
    const Row_t rows[] = {
        {"N47 30.5 E8 15", 47.508333333333333, 8.25},
        {"E8 15 N47 30.5", 47.508333333333333, 8.25},
        {"S0 E0", 0, 0},
        {"  N47.5E8.25", 47.5, 8.25},
        {"S33 51 00.0 W151 15 00.0", -33.85, -151.25},
        {"N 47 36 12.2   W 8 32 7", 47.603388888888889, -8.535277777777778},
        {"N90 W180", 90, -180},
        {"S90 E180", -90, 180},
        {"N47. E.5", 47, 0.5},
        {"N00047 E0008", 47, 8},
        {"N47 75 E8", 48.25, 8},  // minutes are not limited to 59
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.text);
        for (const geo::Grid_t* grid : kLatLonGrids) {
            const Position_t p = grid->Parse(PositionText_t(row.text, 12.0), geo::Wgs84Datum());
            EXPECT_NEAR(p.GetLatitudeDegrees(), row.lat, 1e-7);
            EXPECT_NEAR(std::remainder(p.GetLongitudeDegrees() - row.lon, 360.0), 0.0, 1e-7);
            EXPECT_DOUBLE_EQ(p.GetElevation().Get(), 12.0);
        }
    }
}

TEST(GeoLatLon, RefusesMalformedTextWithItsMessage)
{
    struct Row_t {
        const char* text;
        std::uint32_t id;
    };
    const Row_t rows[] = {
        {"", 5285},
        {"   ", 5285},
        {"47 8", 5285},
        {"n47 e8", 5285},
        {"N47 e8", 5266},  // the lower-case e is part of the latitude's number text
        {"+N47 E8", 5285},
        {"N47", 5261},
        {"E8", 5260},
        {"N47 N8", 5261},
        {"E47 W8", 5260},
        {"N47 E8 W3", 5262},
        {"N47 E8 S", 5262},
        {"NE8", 5265},
        {"N47 E", 5265},
        {"N  E8", 5265},
        {"N47.5 30 E8", 5262},
        {"N47 30 15 2 E8", 5262},
        {"N47 30 15.5 E8", 0},
        {"N-47 E8", 5266},
        {"N47 E8,5", 5266},
        {"N47 E8.5.1", 5266},
        {"N. E8", 5266},
        {"N47 E8x", 5266},
        {"N4 7e1 E8", 5266},
        {"N47 E180.00001", 5263},
        {"N47 W181", 5263},
        {"N90.000001 E8", 5264},
        {"S91 E8", 5264},
        {"N47 E99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "999999999999999999999999999999999999999",
         5263},
        {"N47\0 E8", 5261},  // the text ends at the NUL
    };
    for (const Row_t& row : rows) {
        for (const geo::Grid_t* grid : kLatLonGrids) EXPECT_EQ(FailureId(*grid, row.text), row.id) << row.text;
        if (row.id != 0) {
            EXPECT_TRUE(geotest::HasTestString(row.id)) << row.id;
        }
    }
    // A NUL inside the text is an ordinary bad character.
    EXPECT_EQ(FailureId(kDegMins, std::string("N47\0 E8", 7)), 5266u);
}

TEST(GeoLatLon, ParseCoordinateReadsOneAngle)
{
    const auto c = geo::LatLon_t::ParseCoordinate(" W8 30");
    EXPECT_FALSE(c.isLatitude);
    EXPECT_DOUBLE_EQ(c.degrees, -8.5);
    EXPECT_TRUE(c.rest.empty());
    const auto d = geo::LatLon_t::ParseCoordinate("S1 N2");
    EXPECT_TRUE(d.isLatitude);
    EXPECT_DOUBLE_EQ(d.degrees, -1);
    EXPECT_EQ(d.rest, "N2");
    EXPECT_THROW(geo::LatLon_t::ParseCoordinate("X1"), glo::InvalidInput_t);
}

// Format then parse over a sweep of positions: the result lies within the notation's resolution
// (half a unit of the last digit, plus the semicircle rounding), on WGS 84 and on a shifted datum.
TEST(GeoLatLon, RoundTripsStayWithinTheResolution)
{
    struct Notation_t {
        const geo::Grid_t* grid;
        double resolution;  // degrees, the last digit's unit
    };
    const Notation_t notations[] = {
        {&kDegrees, 1e-5}, {&kDegMins, 0.001 / 60}, {&kDms, 0.1 / 3600}, {&kMaidenhead, 1.0 / 24}};
    const geo::Datum_t* datums[] = {&geo::Wgs84Datum(), geo::FindBuiltInDatum(geo::kNad27Conus),
                                    geo::FindBuiltInDatum(static_cast<geo::Datums_t>(119))};
    for (const geo::Datum_t* datum : datums) {
        for (const Notation_t& n : notations) {
            const double latTolerance = n.grid == &kMaidenhead ? 0.5 / 24 : n.resolution / 2;
            const double lonTolerance = n.grid == &kMaidenhead ? 0.5 / 12 : n.resolution / 2;
            for (double lat = -90; lat <= 90; lat += 7.31) {
                for (double lon = -180; lon < 180; lon += 11.03) {
                    // Near the poles the datum shift is not invertible to this precision.
                    if (datum != &geo::Wgs84Datum() && std::fabs(lat) > 85) continue;
                    const Position_t p = Deg(lat, lon);
                    // The abridged shift and its reverse do not cancel exactly: allow for their
                    // own round-trip error on top of the notation's.
                    geo::RadianPosition_t shifted(p);
                    datum->FromWgs84(shifted);
                    datum->ToWgs84(shifted);
                    const geo::RadianPosition_t exact(p);
                    const double shiftLat = std::fabs(shifted.latitude - exact.latitude) * 57.29577951308239;
                    const double shiftLon =
                        std::fabs(std::remainder(shifted.longitude - exact.longitude, 6.28318530717958)) *
                        57.29577951308239;
                    const PositionText_t text = n.grid->Format(p, *datum);
                    SCOPED_TRACE(text.text);
                    const Position_t back = n.grid->Parse(text, *datum);
                    EXPECT_NEAR(back.GetLatitudeDegrees(), p.GetLatitudeDegrees(), latTolerance + shiftLat + 1e-7);
                    const double dlon = std::remainder(back.GetLongitudeDegrees() - p.GetLongitudeDegrees(), 360.0);
                    // At the poles every longitude is the same place.
                    if (std::fabs(lat) < 89.99) {
                        EXPECT_NEAR(dlon, 0.0, lonTolerance + shiftLon + 1e-7);
                    }
                }
            }
        }
    }
    // Every text written by one notation is read by the others.
    const Position_t p = Deg(-12.345678, 123.456789);
    for (const geo::Grid_t* writer : kLatLonGrids)
        for (const geo::Grid_t* reader : kLatLonGrids) {
            const Position_t back = reader->Parse(writer->Format(p, geo::Wgs84Datum()), geo::Wgs84Datum());
            EXPECT_NEAR(back.GetLatitudeDegrees(), p.GetLatitudeDegrees(), 0.05 / 3600 + 1e-7);
        }
}

TEST(GeoMaidenhead, LocatorsAndTheirCentres)
{
    EXPECT_EQ(geo::Maidenhead_t::Locator(47.6034, 8.5353), "JN47GO");
    EXPECT_EQ(geo::Maidenhead_t::Locator(-33.85, 151.25), "QF56PD");
    EXPECT_EQ(geo::Maidenhead_t::Locator(0, 179.99), "RJ90XA");
    EXPECT_EQ(geo::Maidenhead_t::Locator(-90, -180), "AA00AA");
    // The north pole stays in field R and reads back near the pole.
    EXPECT_EQ(geo::Maidenhead_t::Locator(90, 0), "JR09AX");
    const Position_t pole = kMaidenhead.Parse(kMaidenhead.Format(Deg(90, 0), geo::Wgs84Datum()), geo::Wgs84Datum());
    EXPECT_NEAR(pole.GetLatitudeDegrees(), 90 - 1 / 48.0, 1e-6);

    const Position_t centre = kMaidenhead.Parse(PositionText_t("JN47PO", 5.0), geo::Wgs84Datum());
    EXPECT_NEAR(centre.GetLatitudeDegrees(), 47 + 14 / 24.0 + 1 / 48.0, 1e-7);
    EXPECT_NEAR(centre.GetLongitudeDegrees(), 8 + 15 / 12.0 + 1 / 24.0, 1e-7);
    EXPECT_DOUBLE_EQ(centre.GetElevation().Get(), 5.0);
    EXPECT_EQ(kMaidenhead.Parse(PositionText_t("JN47POxx trailing"), geo::Wgs84Datum()), Deg(47 + 14 / 24.0 + 1 / 48.0, 8 + 15 / 12.0 + 1 / 24.0));
    EXPECT_DOUBLE_EQ(kMaidenhead.Format(Position_t(0, 0, 7.0), geo::Wgs84Datum()).altitude.Get(), 7.0);
}

TEST(GeoMaidenhead, RefusesMalformedLocators)
{
    struct Row_t {
        const char* text;
        std::uint32_t id;
    };
    const Row_t rows[] = {
        {"", 5291},     {"JN47P", 5291},  {"jn47po", 5292}, {"SN47PO", 5292}, {"JS47PO", 5293},
        {"J@47PO", 5293}, {"JNx7PO", 5294}, {"JN4:PO", 5295}, {"JN47YO", 5296}, {"JN47Po", 5297},
        {" JN47PO", 5292}, {"RR99XX", 0},   {"AA00AA", 0},
    };
    for (const Row_t& row : rows) {
        EXPECT_EQ(FailureId(kMaidenhead, row.text), row.id) << row.text;
        if (row.id != 0) {
            EXPECT_TRUE(geotest::HasTestString(row.id)) << row.id;
        }
    }
}

} // namespace
