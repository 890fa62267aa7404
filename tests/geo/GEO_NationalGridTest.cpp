// National grids: the projections against PROJ inside each grid's area, their text forms and
// the errors of their readers.
#include "GEO_GridTestHelpers.h"
#include "GEO_ProjReference.h"

#include "geo/GEO_BritNational.h"
#include "geo/GEO_Datum.h"
#include "geo/GEO_GaussKrueger.h"
#include "geo/GEO_IrishTransMerc.h"
#include "geo/GEO_LambertConical.h"
#include "geo/GEO_NationalGrids.h"
#include "geo/GEO_SouthAfrican.h"
#include "geo/GEO_UserGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

using geotest::Deg;
using geotest::ParseFailure;
using geotest::Rad;

// The WGS 84 record shifts nothing; with another ellipsoid it exposes the bare projection.
geo::Datum_t OnEllipsoid(double a, double inverseFlattening)
{
    geo::Datum_t d = geo::Wgs84Datum();
    d.ellipsoid.a = a;
    // The record holds the flattening itself, while the callers pass its inverse: 297 becomes
    // about 0.003367.
    d.ellipsoid.f = 1 / inverseFlattening;
    return d;
}

const geo::Datum_t kAiry = OnEllipsoid(6377563.396, 299.3249646);
const geo::Datum_t kModAiry = OnEllipsoid(6377340.189, 299.3249646);
const geo::Datum_t kBessel = OnEllipsoid(6377397.155, 299.1528128);
const geo::Datum_t kIntl = OnEllipsoid(6378388, 297);
const geo::Datum_t kEverest = OnEllipsoid(6377276.345, 300.8017);
using geotest::Wgs84;

// Bounds in degrees. South must lie below north and west below east, because Sweep derives its
// steps from the differences and a zero step would never end its loops.
struct Area_t {
    double south, north, west, east;
};

template <class F>
void Sweep(const Area_t& area, F f)
{
    // Steps of a ninth give ten values per axis, so about 100 points per area. The steps are added
    // up in floating point, so rounding decides whether the tenth value, on the north or east
    // edge, is still visited.
    for (double lat = area.south; lat <= area.north; lat += (area.north - area.south) / 9)
        for (double lon = area.west; lon <= area.east; lon += (area.east - area.west) / 9) f(lat, lon);
}

// Metres between two latitude/longitude pairs, near enough for a tolerance of a metre.
double Metres(double lat1, double lon1, double lat2, double lon2)
{
    const double dy = (lat2 - lat1) * 111320;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees it counts 55660
    // m, half a degree of latitude.
    const double dx = (lon2 - lon1) * 111320 * std::cos(lat1 / 57.29577951308239);
    return std::sqrt(dx * dx + dy * dy);
}

// References: PROJ with the parameters of each grid. Forward to the whole metre (plus rounding),
// and the inverse of PROJ's metres back to the starting point within a metre.
TEST(GeoNationalGrids, ZonelessGridsAgreeWithProj)
{
    // The datum and the PROJ string must describe the same ellipsoid. Otherwise the comparison
    // measures the difference between two ellipsoids instead of an error of the grid.
    struct Case_t {
        const char* name;
        std::shared_ptr<geo::Zoneless_t> grid;
        geo::Datum_t datum;
        std::string proj;
        Area_t area;
    };
    // The string ends in "+k_0=", so whatever a case appends must begin with the scale factor.
    const std::string lcc1 = "+proj=lcc +ellps=evrst30 +k_0=";
    // The constructors order their figures differently. UserGrid_t takes id, central meridian,
    // scale, false easting and false northing; LambertConical_t takes id, origin latitude and
    // longitude, both false offsets and the scale last; the two-parallel form has the parallels
    // where no scale is given. The Hungarian row names its northern parallel first and the
    // Icelandic row its southern one, so both orders are covered.
    const Case_t cases[] = {
        {"Swedish", std::make_shared<geo::UserGrid_t>(21, 15.80827778, 1, 1500000, 0), kBessel,
         "+proj=tmerc +lon_0=15.80827778 +k=1 +x_0=1500000 +ellps=bessel", {55.3, 69, 11, 24}},
        {"Taiwan", std::make_shared<geo::UserGrid_t>(23, 121, 0.9999, 250000, 0), Wgs84(),
         "+proj=tmerc +lon_0=121 +k=0.9999 +x_0=250000 +ellps=WGS84", {21.9, 25.3, 120, 122}},
        {"Finnish", std::make_shared<geo::UserGrid_t>(29, 27, 1, 3500000, 0), kIntl,
         "+proj=tmerc +lon_0=27 +k=1 +x_0=3500000 +ellps=intl", {60, 70, 20, 31.5}},
        {"QNG", std::make_shared<geo::UserGrid_t>(30, 51.21666667, 0.99999, 200000, -2405140), kIntl,
         "+proj=tmerc +lon_0=51.21666667 +k=0.99999 +x_0=200000 +y_0=-2405140 +ellps=intl", {24.5, 26.2, 50.7, 51.7}},
        {"India IIA", std::make_shared<geo::LambertConical_t>(5, 26, 74, 2743196.4, 914398.8, 0.998786408), kEverest,
         lcc1 + "0.998786408 +lat_1=26 +lat_0=26 +lon_0=74 +x_0=2743196.4 +y_0=914398.8", {21, 31, 68, 80}},
        {"India 0", std::make_shared<geo::LambertConical_t>(2, 39.5, 68, 2153866.4, 2368292.9, 0.998461539), kEverest,
         lcc1 + "0.998461539 +lat_1=39.5 +lat_0=39.5 +lon_0=68 +x_0=2153866.4 +y_0=2368292.9", {35, 44, 62, 74}},
        {"Irian", std::make_shared<geo::LambertConical_t>(12, -8, 150, 3000000, 1000000, 0.9997), Wgs84(),
         "+proj=lcc +lat_1=-8 +lat_0=-8 +lon_0=150 +k_0=0.9997 +x_0=3000000 +y_0=1000000 +ellps=WGS84",
         {-9, -1, 131, 141}},
        {"Indonesian South", std::make_shared<geo::LambertConical_t>(13, -8, 110, 550000, 400000, 0.9997), Wgs84(),
         "+proj=lcc +lat_1=-8 +lat_0=-8 +lon_0=110 +k_0=0.9997 +x_0=550000 +y_0=400000 +ellps=WGS84",
         {-10, -6, 106, 115}},
        {"Hungarian", std::make_shared<geo::TwoParallelLambertConicConformal_t>(33, 47.14439372, 19.04857178,
                                                                                47.81900336, 46.46970425, 650084.9,
                                                                                200029.8),
         Wgs84(),
         "+proj=lcc +lat_0=47.14439372 +lon_0=19.04857178 +lat_1=47.81900336 +lat_2=46.46970425 +x_0=650084.9 "
         "+y_0=200029.8 +ellps=WGS84",
         {45.8, 48.6, 16.1, 22.9}},
        {"Icelandic", std::make_shared<geo::TwoParallelLambertConicConformal_t>(35, 65, -19, 64.25, 65.75, 500000, 500000),
         Wgs84(), "+proj=lcc +lat_0=65 +lon_0=-19 +lat_1=64.25 +lat_2=65.75 +x_0=500000 +y_0=500000 +ellps=WGS84",
         {63.3, 66.6, -24.5, -13.5}},
        {"Indonesian Equatorial", std::make_shared<geo::IndoEquat_t>(), Wgs84(),
         "+proj=merc +lon_0=110 +k_0=0.997 +x_0=3900000 +y_0=900000 +ellps=WGS84", {-8, 6, 95, 141}},
        {"New Zealand", std::make_shared<geo::NewZealand_t>(), kIntl, "+proj=nzmg +ellps=intl", {-47.3, -34.4, 166.4, 178.6}},
        {"Swiss", std::make_shared<geo::SwissCH1903_t>(), kBessel,
         "+proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 +x_0=600000 +y_0=200000 +ellps=bessel",
         {45.8, 47.8, 5.9, 10.5}},
        {"Dutch", std::make_shared<geo::Dutch_t>(), kBessel,
         "+proj=sterea +lat_0=52.15616055555555 +lon_0=5.38763888888889 +k=0.9999079 +x_0=155000 +y_0=463000 "
         "+ellps=bessel",
         {50.75, 53.5, 3.4, 7.2}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const geotest::ProjReference_t proj(c.proj);
        Sweep(c.area, [&](double lat, double lon) {
            geo::EastNorth_t en;
            // A refusal inside the area is recorded as a failure of that one point. The return
            // leaves only the lambda, so the sweep goes on with the remaining points.
            try {
                en = c.grid->ToGrid(Rad(lat, lon), c.datum.ellipsoid);
            } catch (const glo::Exception_t&) {
                ADD_FAILURE() << "refused " << lat << " " << lon;
                return;
            }
            const geotest::Metres_t ref = proj.Forward(lat, lon);
            EXPECT_NEAR(en.easting, ref.x, 1.5) << lat << " " << lon;
            EXPECT_NEAR(en.northing, ref.y, 1.5) << lat << " " << lon;
            // The inverse starts from PROJ's metres, not from the result of ToGrid, so equal and
            // opposite errors in the two directions cannot cancel out.
            const geo::RadianPosition_t back = c.grid->FromGrid(c.datum.ellipsoid, ref.x, ref.y);
            EXPECT_LT(Metres(lat, lon, back.latitude * 57.29577951308239, back.longitude * 57.29577951308239), 1.0)
                << lat << " " << lon;
        });
    }
}

// Reference: PROJ's Hotine oblique Mercator with the parameters of the Malayan RSO grid on the
// Everest 1969 ellipsoid, with this grid's false easting.
TEST(GeoNationalGrids, WestMalaysianAgreesWithProj)
{
    // The same axis and inverse flattening are repeated as +a and +rf in the PROJ string below;
    // change both together.
    const geo::Datum_t everest69 = OnEllipsoid(6377295.664, 300.8017);
    const geo::WestMalaysian_t grid;
    const geotest::ProjReference_t proj("+proj=omerc +no_uoff +lat_0=4 +lonc=102.25 +alpha=323.0257905 "
                                        "+gamma=323.130102361111 +k=0.99984 +x_0=804671.299784 +y_0=0 "
                                        "+a=6377295.664 +rf=300.8017");
    Sweep({1.3, 6.7, 99.7, 104.3}, [&](double lat, double lon) {
        // The easting and northing of this result are compared with PROJ as full metres, not as
        // metres within a lettered square.
        const geo::MalaysianCoordinate_t c = grid.ToGrid(Rad(lat, lon), everest69.ellipsoid);
        const geotest::Metres_t ref = proj.Forward(lat, lon);
        EXPECT_NEAR(c.easting, ref.x, 1.5) << lat << " " << lon;
        EXPECT_NEAR(c.northing, ref.y, 1.5) << lat << " " << lon;
        const geo::RadianPosition_t back = grid.FromGrid(everest69.ellipsoid, ref.x, ref.y);
        EXPECT_LT(Metres(lat, lon, back.latitude * 57.29577951308239, back.longitude * 57.29577951308239), 1.0);
    });
    // Letters of the 500 km and 100 km squares from the national grid letter table.
    EXPECT_EQ(grid.Format(Deg(4, 102.25), everest69).text, "VE 472856 442421");
    EXPECT_EQ(grid.Format(Deg(6.3, 103.8), everest69).text, "RR 644854 696692");
}

// The OS letters of a British or Irish reference, decoded the usual way, as full metres.
geotest::Metres_t DecodeLettered(const std::string& text, bool irish)
{
    std::istringstream in(text);
    std::string letters;
    double e = 0, n = 0;
    in >> letters >> e >> n;
    // The alphabet skips I, so letters after it move down by one: H is 7, J is 8 and V is 20.
    auto index = [](char c) { return c - 'A' - (c > 'I' ? 1 : 0); };
    if (irish) {
        // The first letter of an Irish reference carries no position. The second counts columns
        // eastwards and rows southwards, so V (20) is column 0 and row 4 from the top, which makes
        // IV the square at 0, 0.
        const int l = index(letters[1]);
        return {(l % 5) * 100000.0 + e, (4 - l / 5) * 100000.0 + n};
    }
    // The first letter picks a 500 km square and the second a 100 km square in it. Subtracting 2
    // makes the column of S the zero column, and 19 turns rows counted from the north into rows
    // counted from the south. TG gives 18 and 6: column 5 + 1 = 6 and row 19 - 15 - 1 = 3, so "TG
    // 51410 13177" becomes 651410, 313177.
    const int l1 = index(letters[0]), l2 = index(letters[1]);
    const int ce = ((l1 - 2) % 5) * 5 + l2 % 5;
    const int cn = (19 - (l1 / 5) * 5) - l2 / 5;
    return {ce * 100000.0 + e, cn * 100000.0 + n};
}

TEST(GeoNationalGrids, LetteredAndZonedGridsAgreeWithProj)
{
    const geo::BritNational_t british;
    const geo::IrishTransMerc_t irish;
    const geo::GaussKrueger_t gk;
    const geo::SouthAfrican_t sa;
    {
        const geotest::ProjReference_t proj(
            "+proj=tmerc +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +ellps=airy");
        Sweep({50, 58.5, -7, 1.7}, [&](double lat, double lon) {
            const geotest::Metres_t ours = DecodeLettered(british.Format(Deg(lat, lon), kAiry).text, false);
            const geotest::Metres_t ref = proj.Forward(lat, lon);
            EXPECT_NEAR(ours.x, ref.x, 1.5) << lat << " " << lon;
            EXPECT_NEAR(ours.y, ref.y, 1.5) << lat << " " << lon;
        });
    }
    {
        // The grid's northing offset is truncated to the metre, 0.9 m off the exact figure.
        const geotest::ProjReference_t proj(
            "+proj=tmerc +lat_0=53.5 +lon_0=-8 +k=1.000035 +x_0=200000 +y_0=250000 +ellps=mod_airy");
        Sweep({51.5, 55.3, -10.4, -6}, [&](double lat, double lon) {
            const geotest::Metres_t ours = DecodeLettered(irish.Format(Deg(lat, lon), kModAiry).text, true);
            const geotest::Metres_t ref = proj.Forward(lat, lon);
            EXPECT_NEAR(ours.x, ref.x, 1.5) << lat << " " << lon;
            // With 0.9 m taken by the offset, 0.6 m of the tolerance is left for rounding to whole
            // metres.
            EXPECT_NEAR(ours.y, ref.y, 1.5) << lat << " " << lon;
        });
    }
    // The zone is read back from the text, since it changes within the sweep and fixes the central
    // meridian at three degrees per zone: zone 3 lies on 9 E. A reference is therefore built for
    // each point. The easting carries no zone prefix.
    Sweep({47.3, 55, 5.9, 15.4}, [&](double lat, double lon) {
        std::istringstream in(gk.Format(Deg(lat, lon), kBessel).text);
        int zone = 0;
        double e = 0, n = 0;
        in >> zone >> e >> n;
        const geotest::ProjReference_t proj("+proj=tmerc +k=1 +x_0=500000 +ellps=bessel +lon_0=" +
                                            std::to_string(3 * zone));
        const geotest::Metres_t ref = proj.Forward(lat, lon);
        EXPECT_NEAR(e, ref.x, 1.0) << lat << " " << lon;
        EXPECT_NEAR(n, ref.y, 1.0) << lat << " " << lon;
    });
    // South African axes point west and south, which +axis=wsu asks of PROJ. The Y figure is thus
    // compared with the first coordinate and the X figure with the second. The leading number of
    // the text is the central meridian in degrees.
    Sweep({-34.8, -22.2, 16.5, 32.8}, [&](double lat, double lon) {
        std::istringstream in(sa.Format(Deg(lat, lon), Wgs84()).text);
        int lo = 0;
        char yl = 0, xl = 0;
        double y = 0, x = 0;
        in >> lo >> yl >> y >> xl >> x;
        const geotest::ProjReference_t proj("+proj=tmerc +k=1 +axis=wsu +ellps=WGS84 +lon_0=" + std::to_string(lo));
        const geotest::Metres_t ref = proj.Forward(lat, lon);
        EXPECT_NEAR(y, ref.x, 1.0) << lat << " " << lon;
        EXPECT_NEAR(x, ref.y, 1.0) << lat << " " << lon;
    });
}

TEST(GeoNationalGrids, TextFormsAtTheirOrigins)
{
    const geo::BritNational_t british;
    const geo::GaussKrueger_t gk;
    const geo::SouthAfrican_t sa;
    // The false origin of the British grid, 49 N 2 W shifted by the false easting and northing.
    const geo::Position_t origin = british.Parse(geo::PositionText_t("SV 00000 00000"), kAiry);
    // The position in between is rounded to units of 180/2^31 degrees, about 1 cm on the ground,
    // which is too little to move a whole-metre figure that started out exact.
    EXPECT_EQ(british.Format(origin, kAiry).text, "SV 00000 00000");
    // The Ordnance Survey's worked example (Airy, OSGB36): E 651409.903 N 313177.270, which this
    // grid rounds to the nearest metre.
    EXPECT_EQ(british.Format(Deg(52 + 39 / 60.0 + 27.2531 / 3600, 1 + 43 / 60.0 + 4.5177 / 3600), kAiry).text,
              "TG 51410 13177");
    // Both points lie some 1500 km from the false origin, one to the east and one to the north,
    // and have no lettered square.
    EXPECT_THROW(british.Format(Deg(49, 13), kAiry), glo::OutOfRange_t);
    EXPECT_THROW(british.Format(Deg(63.5, -2), kAiry), glo::OutOfRange_t);

    // Zones are three degrees wide and centred on multiples of three. The border at 7.5 belongs to
    // the eastern zone, centred on 9, but the outermost western border at -1.5 is already outside.
    EXPECT_EQ(geo::GaussKrueger_t::Zone(7.5 / 57.29577951308239), 3);
    EXPECT_EQ(geo::GaussKrueger_t::Zone(-1.49 / 57.29577951308239), 0);
    EXPECT_THROW(geo::GaussKrueger_t::Zone(-1.5 / 57.29577951308239), glo::OutOfRange_t);
    EXPECT_EQ(gk.Format(Deg(50, 9), kBessel).text.substr(0, 8), "3 500000");
    // By the same border rule 16.5 would fall to zone 6, which the reader refuses as well.
    EXPECT_THROW(gk.Format(Deg(50, 16.5), kBessel), glo::OutOfRange_t);

    // Strips are two degrees wide around odd meridians, and an even degree belongs to the strip
    // east of it.
    EXPECT_EQ(sa.Format(Deg(-30, 16.2), Wgs84()).text.substr(0, 3), "17 ");
    EXPECT_EQ(sa.Format(Deg(-30, 17.9), Wgs84()).text.substr(0, 3), "17 ");
    EXPECT_EQ(sa.Format(Deg(-30, 18.0), Wgs84()).text.substr(0, 3), "19 ");
    EXPECT_THROW(sa.Format(Deg(1, 25), Wgs84()), glo::OutOfRange_t);
    // Y fills seven characters, and a minus sign takes the place of one zero. The reader also
    // accepts lower-case letters and short figures, which the writer then brings into the full
    // form.
    EXPECT_EQ(sa.Format(sa.Parse(geo::PositionText_t("25 Y-012345 X3000000"), Wgs84()), Wgs84()).text,
              "25 Y-012345 X3000000");
    EXPECT_EQ(sa.Format(sa.Parse(geo::PositionText_t("25 y12345 x3000000"), Wgs84()), Wgs84()).text,
              "25 Y0012345 X3000000");

    EXPECT_EQ(geo::NewZealand_t().Format(Deg(-41, 173), kIntl).text, "2510000 6023150");
    EXPECT_EQ(geo::Dutch_t().Format(Deg(52.156160556, 5.387638889), kBessel).text, "155000 463000");
    // Convergence vanishes along the whole central meridian, so the latitude need not be that of
    // the origin.
    EXPECT_NEAR(geo::Dutch_t().GetConvergence(Deg(52, 5.387638889), kBessel), 0, 1e-6);
    EXPECT_EQ(geo::SwissCH1903_t().Format(Deg(46.95240556, 7.43958333), kBessel).text, "600000 200000");
    EXPECT_EQ(geo::LambertConical_t(5, 26, 74, 2743196.4, 914398.8, 0.998786408).Format(Deg(26, 74), kEverest).text,
              "2743196 914399");

    const geo::UserGrid_t sweden(21, 15.80827778, 1, 1500000, 0);
    EXPECT_THROW(sweden.Format(Deg(-1, 15), Wgs84()), glo::OutOfRange_t);
    // The false northing moves the lower limit: latitude 20 is about 2212 km from the equator,
    // less than the 2405 km subtracted, and is refused as negative; latitude 25, at about 2766 km,
    // passes.
    const geo::UserGrid_t qatar(30, 51.21666667, 0.99999, 200000, -2405140);
    EXPECT_THROW(qatar.Format(Deg(20, 51), Wgs84()), glo::OutOfRange_t);
    EXPECT_NO_THROW(qatar.Format(Deg(25, 51), Wgs84()));
}

TEST(GeoNationalGrids, TwoParallelLambertFiguresNearZero)
{
    // A grid whose false easting puts 0 a fraction of a metre east of a known point.
    const geo::TwoParallelLambertConicConformal_t iceland(35, 65, -19, 64.25, 65.75, 500000, 500000);
    const geo::EastNorth_t origin = iceland.ToGrid(Rad(65, -19), Wgs84().ellipsoid);
    EXPECT_EQ(origin.easting, 500000);
    // At the origin the result is the false offset alone, so it shows the rounding directly: -0.4
    // becomes 0 and passes, while -0.5 is refused. At the other end 999999.5 is refused, although
    // it is still below a million before rounding.
    const geo::TwoParallelLambertConicConformal_t shifted04(35, 65, -19, 64.25, 65.75, -0.4, 500000);
    EXPECT_EQ(shifted04.ToGrid(Rad(65, -19), Wgs84().ellipsoid).easting, 0);
    const geo::TwoParallelLambertConicConformal_t shifted05(35, 65, -19, 64.25, 65.75, -0.5, 500000);
    EXPECT_THROW(shifted05.ToGrid(Rad(65, -19), Wgs84().ellipsoid), glo::OutOfRange_t);
    const geo::TwoParallelLambertConicConformal_t high(35, 65, -19, 64.25, 65.75, 999999.5, 500000);
    EXPECT_THROW(high.ToGrid(Rad(65, -19), Wgs84().ellipsoid), glo::OutOfRange_t);
}

TEST(GeoNationalGrids, ReadersRefuseMalformedText)
{
    const geo::BritNational_t british;
    const geo::IrishTransMerc_t irish;
    const geo::GaussKrueger_t gk;
    const geo::SouthAfrican_t sa;
    const geo::WestMalaysian_t malaysia;
    const geo::NewZealand_t nz;
    const geo::Dutch_t dutch;
    // Each row holds a reference to a grid, so the grids above must outlive the table.
    struct Case_t {
        const geo::Grid_t& grid;
        const char* text;
        // The number tells which part of the text was refused. Several are shared by the grids:
        // 5247 for a missing zone or letters, 5249 and 5251 for a missing or unreadable first and
        // second figure, 5250 and 5252 for negative ones. Grids without a zone start at 5249 on
        // empty text. The two 5314 rows contain readable figures that lead to no position.
        std::uint32_t id;
    } const cases[] = {
        {british, "", 5247},                {british, "S 1 1", 5248},            {british, "SVX 1 1", 5248},
        {british, "AV 1 1", 5284},          {british, "sv 1 1", 5284},           {british, "Sv 1 1", 5256},
        {british, "SI 1 1", 5256},          {british, "SV 100000 1", 5253},      {british, "SV 1 100000", 5254},
        {british, "SV -1 1", 5250},         {british, "SV 1", 5251},             {british, "SV x 1", 5249},
        {irish, "", 5247},                  {irish, "OV 1 1", 5258},             {irish, "II 1 1", 5256},
        {irish, "IV 100000 0", 5253},       {gk, "", 5247},                      {gk, "6 1 1", 5257},
        {gk, "-1 1 1", 5257},               {gk, "3 -1 1", 5250},                {sa, "x", 5247},
        {sa, "14 Y1 X1", 5366},             {sa, "34 Y1 X1", 5366},              {sa, "25", 5249},
        {sa, "25 Z1 X1", 5369},             {sa, "25 Y X1", 5249},               {sa, "25 Y1a X1", 5249},
        {sa, "25 Y1000000 X1", 5367},       {sa, "25 Y1", 5251},                 {sa, "25 Y1 Q1", 5370},
        {sa, "25 Y1 X", 5251},              {sa, "25 Y1 X10000000", 5368},       {sa, "25 Y1 X-1", 5252},
        {malaysia, "", 5247},               {malaysia, "A 1 1", 5248},           {malaysia, "AB 1000000 1", 5308},
        {malaysia, "AB 1 1000000", 5309},   {nz, "-1 1", 5250},                  {nz, "1 -1", 5252},
        {nz, "", 5249},                     {nz, "1", 5251},                     {nz, "99999999 99999999", 5314},
        {dutch, "9000000 9000000", 5314},
    };
    for (const Case_t& c : cases) EXPECT_EQ(ParseFailure(c.grid, c.text, Wgs84()), c.id) << c.text;
}

} // namespace
