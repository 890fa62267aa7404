// UTM, UPS and MGRS: zone and band rules, text forms and their errors, and agreement with PROJ.
#include "GEO_GridTestHelpers.h"
#include "GEO_ProjReference.h"

#include "geo/GEO_Datum.h"
#include "geo/GEO_Mgrs.h"
#include "geo/GEO_Ups.h"
#include "geo/GEO_Utm.h"

#include <GeographicLib/MGRS.hpp>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

namespace {

using geotest::Deg;
using geotest::ParseFailure;

using geotest::Wgs84;

std::string Text(const geo::Grid_t& grid, double lat, double lon, const geo::Datum_t& datum = geo::Wgs84Datum())
{
    return grid.Format(Deg(lat, lon), datum).text;
}

TEST(GeoUtm, ZonesAndBandsIncludingTheNorwegianExceptions)
{
    struct Case_t {
        double lat, lon;
        const char* prefix;
    } const cases[] = {
        {60, 4, "32 V "},          {60, 2.9, "31 V "},     {78, 8, "31 X "},       {78, 10, "33 X "},
        {78, 20, "33 X "},         {78, 22, "35 X "},      {78, 32, "35 X "},      {78, 34, "37 X "},
        {83.99999, 0, "31 X "},    {0, 0, "31 N "},        {-0.0001, 0, "31 M "},  {-79.9999, -180, "1 C "},
        {71.9, 179.9, "60 W "},    {-31.9, 20, "34 J "},     {-40.1, 20, "34 G "},
    };
    const geo::Utm_t utm;
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(Text(utm, c.lat, c.lon).rfind(c.prefix, 0), 0u) << Text(utm, c.lat, c.lon);
    }
}

TEST(GeoUtm, RefusesThePolarCapsThatUpsCovers)
{
    const geo::Utm_t utm;
    const geo::Ups_t ups;
    for (const double lat : {84.0, -80.0, 89.0, -90.0}) {
        EXPECT_THROW(utm.Format(Deg(lat, 10), Wgs84()), glo::OutOfRange_t) << lat;
        EXPECT_NO_THROW(ups.Format(Deg(lat, 10), Wgs84())) << lat;
        EXPECT_THROW(utm.GetConvergence(Deg(lat, 10), Wgs84()), glo::OutOfRange_t) << lat;
    }
    EXPECT_THROW(ups.Format(Deg(83.9, 10), Wgs84()), glo::OutOfRange_t);
    EXPECT_THROW(ups.Format(Deg(-79.9, 10), Wgs84()), glo::OutOfRange_t);
}

TEST(GeoUtm, SouthernNorthingsCarryTheFalseNorthing)
{
    const geo::UtmCoordinate_t c = geo::Utm_t::ToUtm(geotest::Rad(-0.5, 3), Wgs84().ellipsoid);
    EXPECT_EQ(c.band, 'M');
    EXPECT_EQ(c.easting, 500000);
    EXPECT_GT(c.northing, 9940000);
    EXPECT_LT(c.northing, 9950000);
    // Within half a metre south of the equator the northing is the full false northing, so that
    // the text reads back at the equator and not at the south pole.
    const geo::Utm_t utm;
    const geo::Mgrs_t mgrs;
    const geo::Position_t p = Deg(-0.000002, 3);
    EXPECT_EQ(Text(utm, -0.000002, 3), "31 M 500000 10000000");
    EXPECT_LT(std::fabs(utm.Parse(utm.Format(p, Wgs84()), Wgs84()).GetLatitudeDegrees()), 1e-5);
    EXPECT_LT(std::fabs(mgrs.Parse(mgrs.Format(p, Wgs84()), Wgs84()).GetLatitudeDegrees()), 1e-5);
}

// Reference: PROJ's exact transverse Mercator on WGS 84. The A^6 series stays within a metre
// inside each zone.
TEST(GeoUtm, AgreesWithProjInsideEveryZone)
{
    int compared = 0;
    for (double lat = -79.5; lat < 84; lat += 3.7) {
        for (double lon = -179.9; lon < 180; lon += 4.9) {
            const geo::UtmCoordinate_t c = geo::Utm_t::ToUtm(geotest::Rad(lat, lon), Wgs84().ellipsoid);
            const geotest::ProjReference_t proj("+proj=utm +ellps=WGS84 +zone=" + std::to_string(c.zone) +
                                                (c.band < 'N' ? " +south" : ""));
            const geotest::Metres_t ref = proj.Forward(lat, lon);
            ASSERT_NEAR(c.easting, ref.x, 1.0) << lat << " " << lon;
            ASSERT_NEAR(c.northing, ref.y, 1.0) << lat << " " << lon;
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(GeoUtm, ReadsWithOrWithoutBlankAndRefusesBadText)
{
    const geo::Utm_t utm;
    const geo::Position_t a = utm.Parse(geo::PositionText_t("31 U 448251 5411932"), Wgs84());
    const geo::Position_t b = utm.Parse(geo::PositionText_t("31U 448251 5411932 trailing"), Wgs84());
    EXPECT_EQ(a, b);
    EXPECT_NEAR(a.GetLatitudeDegrees(), 48.8583, 1e-3);
    EXPECT_NEAR(a.GetLongitudeDegrees(), 2.2944, 1e-3);
    // "I" and "O" lie between C and X: they only choose the northern hemisphere.
    EXPECT_EQ(ParseFailure(utm, "31 O 448251 5411932"), 0u);

    struct Case_t {
        const char* text;
        std::uint32_t id;
    } const cases[] = {
        {"", 5268},           {"U 448251 5411932", 5268},     {"0 U 1 1", 5302},        {"61 U 1 1", 5302},
        {"31", 5270},         {"31 UU 1 1", 5303},            {"31 B 1 1", 5304},       {"31 Y 1 1", 5304},
        {"31 U", 5249},       {"31 U x 5411932", 5249},       {"31 U -1 5411932", 5250}, {"31 U 448251", 5251},
        {"31 U 448251 -5", 5252}, {"31 U 1e999 5411932", 5249}, {"31 U 448251 1e300", 5314},
        {"31 U 99000000 5411932", 5314}, {"31 N 500000 30000000", 5314},
    };
    for (const Case_t& c : cases) EXPECT_EQ(ParseFailure(utm, c.text), c.id) << c.text;
}

TEST(GeoUtm, ConvergenceIsZeroOnTheCentralMeridianAndGrowsWithLatitude)
{
    const geo::Utm_t utm;
    EXPECT_NEAR(utm.GetConvergence(Deg(45, 9), Wgs84()), 0.0, 1e-6);
    // Spherical value dlon * sin(lat) to first order.
    EXPECT_NEAR(utm.GetConvergence(Deg(45, 10), Wgs84()), std::sin(45 / 57.29577951308239), 0.01);
    EXPECT_NEAR(utm.GetConvergence(Deg(-45, 10), Wgs84()), -std::sin(45 / 57.29577951308239), 0.01);
}

TEST(GeoUps, PolesLettersAndConvergence)
{
    const geo::Ups_t ups;
    EXPECT_EQ(Text(ups, 90, 0), "Z 2000000 2000000");
    EXPECT_EQ(Text(ups, -90, 0), "B 2000000 2000000");
    EXPECT_EQ(Text(ups, 85, -90)[0], 'Y');
    EXPECT_EQ(Text(ups, -85, -90)[0], 'A');
    EXPECT_NEAR(ups.GetConvergence(Deg(86, 30), Wgs84()), 30.0, 1e-6);
    EXPECT_NEAR(ups.GetConvergence(Deg(-86, 30), Wgs84()), -30.0, 1e-6);
    EXPECT_THROW(ups.GetConvergence(Deg(0, 30), Wgs84()), glo::OutOfRange_t);

    struct Case_t {
        const char* text;
        std::uint32_t id;
    } const cases[] = {
        {"", 5247}, {"ZZ 1 1", 5282}, {"N 2000000 2000000", 5298}, {"z 2000000 2000000", 5298},
        {"1 2000000 2000000", 5298}, {"Z -1 2000000", 5250}, {"Z 2000000", 5251},
        {"Z 2000000 40000000", 5314},
    };
    for (const Case_t& c : cases) EXPECT_EQ(ParseFailure(ups, c.text), c.id) << c.text;
}

// Reference: PROJ's UPS on the International 1924 ellipsoid, which this grid always uses.
TEST(GeoUps, AgreesWithProjInThePolarCaps)
{
    const geotest::ProjReference_t north("+proj=ups +ellps=intl");
    const geotest::ProjReference_t south("+proj=ups +ellps=intl +south");
    for (double lat = 84; lat <= 90; lat += 0.75) {
        for (double lon = -180; lon < 180; lon += 13) {
            for (const int sign : {1, -1}) {
                const double l = sign > 0 ? lat : -lat - 4 * (90 - lat) / 6;
                const geo::UpsCoordinate_t c = geo::Ups_t::ToUps(geotest::Rad(l, lon));
                const geotest::Metres_t ref = (sign > 0 ? north : south).Forward(l, lon);
                ASSERT_NEAR(c.easting, ref.x, 1.0) << l << " " << lon;
                ASSERT_NEAR(c.northing, ref.y, 1.0) << l << " " << lon;
            }
        }
    }
}

TEST(GeoMgrs, SquaresDigitsAndTheOlderLettering)
{
    const geo::Mgrs_t mgrs;
    // Eiffel tower; PROJ puts it at 448250.58 5411951.59 in zone 31, which rounds to these metres.
    EXPECT_EQ(Text(mgrs, 48.858370, 2.294481), "31UDQ4825111952");
    // At the equator rows start at A (odd zones) and F (even zones); the older lettering of the
    // NAD27 datums, Clarke 1880 and Bessel 1841 starts ten letters later.
    EXPECT_EQ(Text(mgrs, 0.0001, 3.1).substr(0, 5), "31NEA");
    EXPECT_EQ(Text(mgrs, 0.0001, 9.1).substr(0, 5), "32NNF");
    const geo::Datum_t& nad27 = *geo::FindBuiltInDatum(geo::kNad27Conus);
    EXPECT_EQ(Text(mgrs, 0.01, 3.1, nad27).substr(0, 5), "31NEL");
    EXPECT_EQ(Text(mgrs, 0.01, 9.1, nad27).substr(0, 5), "32NNR");
    EXPECT_EQ(geo::Mgrs_t::RowLetterOffset(nad27, 2), 15);
    EXPECT_EQ(geo::Mgrs_t::RowLetterOffset(Wgs84(), 3), 0);

    const geo::Position_t eiffel = mgrs.Parse(geo::PositionText_t("31U DQ 4825111952"), Wgs84());
    EXPECT_EQ(Text(mgrs, eiffel.GetLatitudeDegrees(), eiffel.GetLongitudeDegrees()), "31UDQ4825111952");
    // No digits: the south-west corner of the square; six digits: 100 m; twelve: tenths of a metre.
    const geo::Position_t corner = mgrs.Parse(geo::PositionText_t("31UDQ"), Wgs84());
    EXPECT_EQ(Text(mgrs, corner.GetLatitudeDegrees(), corner.GetLongitudeDegrees()), "31UDQ0000000000");
    const geo::Position_t six = mgrs.Parse(geo::PositionText_t("31UDQ123456"), Wgs84());
    EXPECT_EQ(Text(mgrs, six.GetLatitudeDegrees(), six.GetLongitudeDegrees()), "31UDQ1230045600");
    EXPECT_DOUBLE_EQ(geo::Mgrs_t::DigitsToMetres("123456"), 12345.6);
    EXPECT_DOUBLE_EQ(geo::Mgrs_t::DigitsToMetres(""), 0.0);
    EXPECT_DOUBLE_EQ(geo::Mgrs_t::DigitsToMetres("9"), 90000.0);
}

// Reference: GeographicLib's MGRS lettering of the same whole metres (PROJ checks the metres).
TEST(GeoMgrs, LettersAgreeWithGeographicLib)
{
    const geo::Mgrs_t mgrs;
    int compared = 0;
    for (double lat = -89.65; lat < 90; lat += 1.3) {
        for (double lon = -179.8; lon < 180; lon += 2.9) {
            const geo::RadianPosition_t r(Deg(lat, lon));
            std::string ref;
            if (lat > -80 && lat < 84) {
                const geo::UtmCoordinate_t u = geo::Utm_t::ToUtm(r, Wgs84().ellipsoid);
                GeographicLib::MGRS::Forward(u.zone, u.band >= 'N', u.easting, u.northing, lat, 5, ref);
            } else {
                const geo::UpsCoordinate_t u = geo::Ups_t::ToUps(r);
                GeographicLib::MGRS::Forward(0, lat > 0, u.easting, u.northing, lat, 5, ref);
            }
            // GeographicLib writes zones below 10 with a leading zero; this grid without.
            if (ref.size() > 1 && ref[0] == '0' && std::isdigit(static_cast<unsigned char>(ref[1]))) ref.erase(0, 1);
            ASSERT_EQ(Text(mgrs, lat, lon), ref) << lat << " " << lon;
            ++compared;
        }
    }
    EXPECT_GT(compared, 10000);
}

TEST(GeoMgrs, RowsAreFoundFromTheBandsSouthernEdge)
{
    const geo::Mgrs_t mgrs;
    // Band M just south of the equator, band X whose rows repeat within the band, and the first
    // kilometres of bands W and X, whose southern edges lie just below a 100 km row.
    for (const double lat : {-0.3, -7.9, -4.0, 72.01, 72.1, 76.0, 79.5, 83.5, 64.005, 8.1, -79.9, -79.99, -31.99, 55.9, 56.1}) {
        for (const double lon : {-177.0, 3.1, 9.5, 20.5, 100.0}) {
            const std::string text = Text(mgrs, lat, lon);
            const geo::Position_t back = mgrs.Parse(geo::PositionText_t(text), Wgs84());
            EXPECT_EQ(Text(mgrs, back.GetLatitudeDegrees(), back.GetLongitudeDegrees()), text) << lat << " " << lon;
        }
    }
}

// Polar references are written without a zone and read back with or without one.
TEST(GeoMgrs, PolarReferencesReadBackWhatTheyWrite)
{
    const geo::Mgrs_t mgrs;
    EXPECT_EQ(Text(mgrs, 90, 0), "ZAH0000000000");
    EXPECT_EQ(Text(mgrs, -90, 0), "BAN0000000000");
    for (const double lat : {84.01, 86.5, 89.9, -80.01, -83.0, -89.9}) {
        for (double lon = -179.5; lon < 180; lon += 11.5) {
            const std::string text = Text(mgrs, lat, lon);
            for (const std::string& form : {text, "0" + text, "31" + text}) {
                const geo::Position_t back = mgrs.Parse(geo::PositionText_t(form), Wgs84());
                EXPECT_EQ(Text(mgrs, back.GetLatitudeDegrees(), back.GetLongitudeDegrees()), text) << form;
            }
        }
    }
    // On the meridian through the pole (180 degrees) the easting is 2000000 and the letter Z.
    for (const char* text : {"ZAH0000090000", "BAN0000000000", "BAM0000090000"}) {
        const geo::Position_t p = mgrs.Parse(geo::PositionText_t(text), Wgs84());
        EXPECT_EQ(mgrs.Format(p, Wgs84()).text, text);
    }
    // West of the poles every column letter reads back to the easting it stands for.
    for (const char column : geo::Mgrs_t::PolarAlphabet()) {
        const std::string text = std::string("A") + column + "N0000000000";
        const geo::Position_t p = mgrs.Parse(geo::PositionText_t(text), Wgs84());
        const geo::UpsCoordinate_t ups = geo::Ups_t::ToUps(geo::RadianPosition_t(p));
        EXPECT_NEAR(ups.easting, 200000 + 100000 * geo::Mgrs_t::PolarColumnIndex(column), 1) << text;
    }
}

TEST(GeoMgrs, RefusesMalformedReferences)
{
    const geo::Mgrs_t mgrs;
    struct Case_t {
        const char* text;
        std::uint32_t id;
    } const cases[] = {
        {"", 5268},                 {"-3UDQ", 5269},          {"61UDQ", 5269},        {"0UDQ", 5269},
        {"31", 5270},               {"31 1DQ", 5271},         {"31U", 5272},          {"31UD", 5272},
        {"31UD1", 5273},            {"31UDQ1234567", 5275},   {"31UDQ12x4", 5277},     {"31UIQ", 5306},
        {"31UDO", 5306},            {"31udq", 5306},          {"31UdQ", 5306},         {"AIN", 5276},
        {"aAN", 5306},              {"31USQ", 5315},          {"31UDW", 5315},         {"31UDE", 5315},
        {"1234567890123UDQ", 5268},
    };
    for (const Case_t& c : cases) EXPECT_EQ(ParseFailure(mgrs, c.text), c.id) << c.text;

    // The letter stands in the message.
    try {
        mgrs.Parse(geo::PositionText_t("31UIQ"), Wgs84());
        ADD_FAILURE();
    } catch (const glo::InvalidInput_t& e) {
        EXPECT_EQ(e.GetText().rfind("I is not", 0), 0u) << e.GetText();
    }
    try {
        mgrs.Parse(geo::PositionText_t("ZIH"), Wgs84());
        ADD_FAILURE();
    } catch (const glo::InvalidInput_t& e) {
        EXPECT_EQ(e.GetStringId(), 5276u);
        EXPECT_EQ(e.GetText().rfind("I is not", 0), 0u) << e.GetText();
    }
}

} // namespace
