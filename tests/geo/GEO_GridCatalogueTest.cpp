// The grid catalogue, round trips of every grid over its area, and the Loran TD grid.
#include "GEO_GridTestHelpers.h"
#include "GEO_TestStrings.h"

#include "geo/GEO_Datum.h"
#include "geo/GEO_GridCatalogue.h"
#include "geo/GEO_LoranTD.h"
#include "geo/GEO_Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using geotest::Deg;
using geotest::ParseFailure;

TEST(GeoGridCatalogue, HoldsEveryBuiltInGridUnderItsOwnId)
{
    const auto& catalogue = geo::GridCatalogue();
    EXPECT_EQ(catalogue.size(), 34u);
    for (const auto& entry : catalogue) EXPECT_EQ(entry.second->GetId(), entry.first);
    for (const int id : {27, 31, -1, 36}) {
        const geo::FoundGrid_t found = geo::FindGrid(id);
        EXPECT_FALSE(found.found) << id;
        EXPECT_EQ(found.grid->GetId(), 16) << id;
    }
    EXPECT_TRUE(geo::FindGrid(25).found);
}

TEST(GeoGridCatalogue, NamesInBothTables)
{
    EXPECT_EQ(geo::GridIdFromEnglishName("UTM"), 25);
    EXPECT_EQ(geo::GridIdFromEnglishName("Lat/Lon hddd\xC2\xB0mm.mmm'"), 16);
    EXPECT_THROW(geo::GridIdFromEnglishName("utm"), geo::GridNameNotFound_t);
    EXPECT_EQ(geo::EnglishGridNames().size(), 35u);
    for (const auto& entry : geo::EnglishGridNames()) EXPECT_NE(entry.second, 34);
    for (int id = 0; id <= 35; ++id) {
        EXPECT_TRUE(geotest::HasTestString(geo::GridNameMessage(id))) << id;
        EXPECT_EQ(geo::GridName(id), geotest::LoadTestString(geo::GridNameMessage(id)));
    }
    EXPECT_THROW(geo::GridName(36), geo::GridNameNotFound_t);
}

// Format then parse over a sweep of each grid's area stays within the grid's resolution: a
// metre for the metre grids (truncation in MGRS and the lettered grids makes it up to 1.5 m
// on the diagonal), a few metres for the latitude/longitude and Maidenhead forms.
TEST(GeoGridCatalogue, EveryGridReadsBackWhatItWrites)
{
    struct Case_t {
        int id;
        double south, north, west, east, tolerance;
    } const cases[] = {
        {0, 50, 58, -6, 1.5, 1.5},     {1, 47.5, 54.5, 6, 15, 1.0},    {2, 36, 43, 64, 72, 1.0},
        {3, 29, 35, 64, 72, 1.0},      {4, 29, 35, 86, 94, 1.0},       {5, 22, 30, 70, 78, 1.0},
        {6, 22, 30, 86, 94, 1.0},      {7, 15, 22, 76, 84, 1.0},       {8, 15, 22, 96, 104, 1.0},
        {9, 8, 15, 76, 84, 1.0},       {10, 8, 15, 100, 108, 1.0},     {11, -7, 5, 96, 140, 1.0},
        {12, -9, -1, 131, 141, 1.0},   {13, -9, -6, 106, 115, 1.0},    {14, 51.5, 55.3, -10.4, -6, 1.5},
        {15, -89, 89, -179, 179, 1.0}, {16, -89, 89, -179, 179, 1.5},  {17, -89, 89, -179, 179, 2.0},
        {18, -80, 80, -179, 179, 6000}, {19, -89.9, 89.9, -179, 179, 1.5}, {20, -47, -34.5, 166.5, 178.5, 1.0},
        {21, 55.5, 68.5, 11.5, 23.5, 1.0}, {22, 45.9, 47.7, 6, 10.4, 1.0}, {23, 22, 25, 120, 122, 1.0},
        {24, 84.5, 89.9, -179, 179, 1.0}, {25, -79, 83, -179, 179, 1.0}, {26, 1.3, 6.7, 99.7, 104.3, 1.0},
        {28, 50.8, 53.4, 3.5, 7.1, 1.0}, {29, 60, 69.5, 20, 31, 1.0},  {30, 24.6, 26.1, 50.8, 51.6, 1.0},
        {32, -34.5, -22.5, 17, 32.5, 1.0}, {33, 45.8, 48.5, 16.2, 22.8, 1.0}, {34, 55.5, 68.5, 11.5, 23.5, 1.0},
        {35, 63.4, 66.5, -24, -13.6, 1.0},
    };
    const geo::Datum_t& wgs84 = geo::Wgs84Datum();
    for (const Case_t& c : cases) {
        const geo::Grid_t& grid = *geo::FindGrid(c.id).grid;
        for (double lat = c.south; lat <= c.north; lat += (c.north - c.south) / 7) {
            for (double lon = c.west; lon <= c.east; lon += (c.east - c.west) / 7) {
                const geo::Position_t p = Deg(lat, lon);
                const geo::PositionText_t text = grid.Format(p, wgs84);
                const geo::Position_t back = grid.Parse(text, wgs84);
                EXPECT_LT(geo::Distance(p, back), c.tolerance) << c.id << ": " << text.text;
            }
        }
    }
}

// The two numbers at the end of a grid text.
bool GridNumbers(const geo::Grid_t& grid, double lat, double lon, double& easting, double& northing)
{
    std::istringstream in(grid.Format(Deg(lat, lon), geo::Wgs84Datum()).text);
    std::vector<double> numbers;
    for (std::string word; in >> word;) {
        std::istringstream w(word);
        double x = 0;
        if (w >> x && w.eof()) numbers.push_back(x);
    }
    if (numbers.size() < 2) return false;
    easting = numbers[numbers.size() - 2];
    northing = numbers.back();
    return true;
}

// Convergence against the direction of the meridian in the grid itself, from the grid's own
// coordinates 0.05 degrees north and south of the point: the angle from grid north to the meridian
// (east of a transverse Mercator central meridian in the north: positive).
TEST(GeoGridCatalogue, ConvergenceFollowsTheMeridianInTheGrid)
{
    struct Case_t {
        int id;
        double lat, lon;
    } const cases[] = {
        {0, 55, 1},      {1, 50, 10},    {2, 40, 70},     {5, 27, 77},   {11, 2, 120},    {12, -4, 138},
        {14, 54, -6.5},  {20, -40, 176}, {21, 60, 20},    {22, 47.5, 9.5}, {23, 24, 121.8}, {24, 86, 40},
        {24, -86, 40},   {25, 50, 10},   {25, -30, 16},   {26, 5, 103},  {28, 53, 6.5},   {29, 65, 30},
        {30, 25, 51.5},  {33, 47.5, 22}, {35, 65, -15},
    };
    for (const Case_t& c : cases) {
        const geo::Grid_t& grid = *geo::FindGrid(c.id).grid;
        double e0 = 0, n0 = 0, e1 = 0, n1 = 0;
        ASSERT_TRUE(GridNumbers(grid, c.lat - 0.05, c.lon, e0, n0)) << c.id;
        ASSERT_TRUE(GridNumbers(grid, c.lat + 0.05, c.lon, e1, n1)) << c.id;
        const double numeric = std::atan2(-(e1 - e0), n1 - n0) * 57.29577951308239;
        EXPECT_NEAR(grid.GetConvergence(Deg(c.lat, c.lon), geo::Wgs84Datum()), numeric, 0.02) << c.id;
    }
}

TEST(GeoGridCatalogue, FormatShiftsToTheDatumAndParseBack)
{
    const geo::Datum_t& nad27 = *geo::FindBuiltInDatum(geo::kNad27Conus);
    const geo::Grid_t& utm = *geo::FindGrid(25).grid;
    const geo::Position_t p = Deg(40, -100);
    EXPECT_NE(utm.Format(p, nad27).text, utm.Format(p, geo::Wgs84Datum()).text);
    EXPECT_LT(geo::Distance(utm.Parse(utm.Format(p, nad27), nad27), p), 1.0);
    // The altitude travels with the text.
    const geo::Position_t high(p.GetLatitude(), p.GetLongitude(), 123.5);
    const geo::PositionText_t text = utm.Format(high, geo::Wgs84Datum());
    ASSERT_TRUE(text.altitude.IsSet());
    EXPECT_EQ(text.altitude.Get(), 123.5);
    EXPECT_EQ(utm.Parse(text, geo::Wgs84Datum()).GetElevation().Get(), 123.5);
}

TEST(GeoLoran, TablesChainsAndStationPairs)
{
    // K times the stored delay gives back the published emission delays.
    EXPECT_NEAR(geo::kLoranMicrosecondsPerRadian * geo::LoranSecondary(geo::LoranChainType_t(22), geo::kLoranSlotW).delay,
                14355.11, 0.01);
    EXPECT_NEAR(geo::kLoranMicrosecondsPerRadian * geo::LoranSecondary(geo::LoranChainType_t(24), geo::kLoranSlotV).delay,
                13884.48, 0.01);
    EXPECT_EQ(geo::LoranChainNumber(geo::LoranChainType_t(22)), 8970);
    EXPECT_THROW(geo::LoranChainNumber(geo::LoranChainType_t(30)), geo::ChainNumberNotFound_t);
    int chainsWithSlotV = 0;
    for (int c = 0; c < 30; ++c) chainsWithSlotV += geo::LoranStationPresent(geo::LoranChainType_t(c), geo::kLoranSlotV);
    EXPECT_EQ(chainsWithSlotV, 1);

    geo::LoranStationType_t s1 = geo::kLoranSlotV, s2 = geo::kLoranSlotW;
    EXPECT_FALSE(geo::ChooseLoranStations(geo::LoranChainType_t(1), s1, s2));
    EXPECT_EQ(s1, geo::kLoranSlotX);
    EXPECT_EQ(s2, geo::kLoranSlotY);
    EXPECT_TRUE(geo::ChooseLoranStations(geo::LoranChainType_t(1), s1, s2));

    const std::string name = geo::LoranChainName(geo::LoranChainType_t(3));
    EXPECT_EQ(geo::LoranChainFromName(name), geo::LoranChainType_t(3));
    EXPECT_THROW(geo::LoranChainFromName("nothing"), geo::ChainNameNotFound_t);
    EXPECT_EQ(geo::LoranStationFromName(geo::LoranStationName(geo::kLoranSlotY)), geo::kLoranSlotY);
    EXPECT_THROW(geo::LoranStationName(geo::LoranStationType_t(5)), geo::StationNameNotFound_t);
}

TEST(GeoLoran, TimeDifferencesReadBackWithinTheirRounding)
{
    struct Case_t {
        int chain;
        geo::LoranStationType_t s1, s2;
        double lat, lon;
    } const cases[] = {
        // West of the master: east of it this pair has a second fix with the same differences.
        {22, geo::kLoranSlotW, geo::kLoranSlotY, 39.0, -92.0},
        {22, geo::kLoranSlotW, geo::kLoranSlotY, 42.0, -92.0},
        {27, geo::kLoranSlotX, geo::kLoranSlotY, 40.0, -72.0},
        // Stations on both sides of 180 degrees: a plain mean of their longitudes starts at -55.
        {29, geo::kLoranSlotX, geo::kLoranSlotY, 58.0, -175.0},
        {29, geo::kLoranSlotY, geo::kLoranSlotZ, 60.0, -160.0},
        {5, geo::kLoranSlotX, geo::kLoranSlotY, 48.0, -4.0},
    };
    for (const Case_t& c : cases) {
        const geo::LoranTD_t grid(geo::LoranChainType_t(c.chain), c.s1, c.s2, 0, 0);
        const geo::Position_t p = Deg(c.lat, c.lon);
        const geo::PositionText_t text = grid.Format(p, geo::Wgs84Datum());
        const geo::Position_t back = grid.Parse(text, geo::Wgs84Datum());
        // 0.05 microseconds of rounding is some 15 m along the gradient.
        EXPECT_LT(geo::Distance(p, back), 60.0) << c.chain << ": " << text.text;
        EXPECT_EQ(grid.GetConvergence(p, geo::Wgs84Datum()), 0.0);
    }
}

TEST(GeoLoran, TimeDifferencesOnAStationAreFinite)
{
    const geo::LoranTD_t grid(geo::LoranChainType_t(22), geo::kLoranSlotW, geo::kLoranSlotY, 0, 0);
    const geo::LoranStation_t& master = geo::LoranMaster(geo::LoranChainType_t(22));
    double td1 = 0, td2 = 0;
    grid.TimeDifferences(geo::RadianPosition_t(master.latitude, master.longitude), td1, td2);
    // On the master each difference is the secondary's distance plus its emission delay.
    EXPECT_GT(td1, 14355.11);
    EXPECT_TRUE(std::isfinite(td2));
    EXPECT_NO_THROW(grid.Format(Deg(master.latitude * 57.29577951308239, master.longitude * 57.29577951308239),
                                geo::Wgs84Datum()));
}

TEST(GeoLoran, RefusesMismatchedTextAndTimeDifferencesWithoutAFix)
{
    const geo::LoranTD_t grid(geo::LoranChainType_t(22), geo::kLoranSlotW, geo::kLoranSlotY, 0, 0);
    const std::string w = geo::LoranStationName(geo::kLoranSlotW), y = geo::LoranStationName(geo::kLoranSlotY);
    struct Case_t {
        std::string text;
        std::uint32_t id;
    } const cases[] = {
        {"", 5363},
        {"9960 " + w + " " + y + " 1 1", 5363},
        {"8970", 5364},
        {"8970 " + y + " " + w + " 1 1", 5364},
        {"8970 " + w + " " + y, 5249},
        {"8970 " + w + " " + y + " -1 1", 5250},
        {"8970 " + w + " " + y + " 1", 5251},
        {"8970 " + w + " " + y + " 1 -1", 5252},
        // Far beyond anything the chain can produce.
        {"8970 " + w + " " + y + " 900000 1", 5316},
        {"8970 " + w + " " + y + " 4399999999999999999999 4399999999999999999999", 5316},
    };
    for (const Case_t& c : cases) EXPECT_EQ(ParseFailure(grid, c.text), c.id) << c.text;
}

} // namespace
