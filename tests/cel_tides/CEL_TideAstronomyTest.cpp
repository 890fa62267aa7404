// Astronomical arguments, speeds and node factors against xtide-data (the table made by
// make_xtide_reference.py from restore_tide_db's dump), and the IOS corrections against kind 0.

#include "cel/tides/CEL_Tides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kFirstYear = 1990, kYears = 48;

struct Reference_t {
    std::string name;
    double speed = 0;
    std::vector<double> args, nodes;
};

std::vector<Reference_t> ReadReference()
{
    std::ifstream in(CEL_TIDES_TEST_DIR "/xtide_reference.txt");
    std::vector<Reference_t> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        Reference_t r;
        s >> r.name >> r.speed;
        r.args.resize(kYears);
        r.nodes.resize(kYears);
        for (double& v : r.args) s >> v;
        for (double& v : r.nodes) s >> v;
        if (s) out.push_back(r);
    }
    return out;
}

// Numbers 0 to 36 are the standard set in its order.
const char* const kStandardNames[37] = {"M2",  "S2",  "N2",  "K1",   "M4",  "O1",   "M6",  "MK3", "S4",  "MN4",
                                        "NU2", "S6",  "MU2", "2N2",  "OO1", "LDA2", "S1",  "M1",  "J1",  "MM",
                                        "SSA", "SA",  "MSF", "MF",   "RHO1", "Q1",  "T2",  "R2",  "2Q1", "P1",
                                        "2SM2", "M3", "L2",  "2MK3", "K2",  "M8",   "MS4"};

tide_astro YearAstro(int year)
{
    tide_astro astro;
    EXPECT_TRUE(tide_base_constituents(tide_day_start(year, 1, 1), astro));
    return astro;
}

double AngleDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return std::fabs(d);
}

// Built-in constituents that carry no nodal terms (f = 1, u = 0) where xtide-data corrects
// them like O1 (ALP1, BET1) or like M2 and Q1 together (OQ2): only their speeds can agree. MSM
// (163) has no phase correction on either side, but xtide-data gives it the factor of Mm.
bool WithoutNodalTerms(int number)
{
    return number == 165 || number == 166 || number == 170;
}

bool WithoutNodeFactor(int number)
{
    return WithoutNodalTerms(number) || number == 163;
}

// Our number for each reference constituent: by name for the standard set, else the one
// constituent of ours with the same speed when the speed is unique on both sides.
std::map<std::string, int> Pairs(const std::vector<Reference_t>& refs)
{
    const tide_astro astro = YearAstro(2000);
    std::vector<double> speeds(kTideConstituentCount);
    for (int i = 0; i < kTideConstituentCount; ++i) {
        tide_speed_arg c;
        EXPECT_TRUE(tide_constituent(astro, i, c)) << i;
        speeds[static_cast<std::size_t>(i)] = c.speed;
    }
    std::map<std::string, int> pairs;
    for (int i = 0; i < 37; ++i) pairs[kStandardNames[i]] = i;
    for (const Reference_t& r : refs) {
        if (pairs.count(r.name)) continue;
        int ours = -1, mine = 0, theirs = 0;
        for (int i = 37; i < kTideConstituentCount; ++i)
            if (std::fabs(speeds[static_cast<std::size_t>(i)] - r.speed) < 2e-5) ours = i, ++mine;
        for (const Reference_t& o : refs) theirs += std::fabs(o.speed - r.speed) < 2e-5;
        bool standard = false;
        for (std::size_t i = 0; i < 37; ++i) standard = standard || std::fabs(speeds[i] - r.speed) < 2e-5;
        if (mine == 1 && theirs == 1 && !standard) pairs[r.name] = ours;
    }
    return pairs;
}

TEST(TideAstronomy, MatchesXtideDataEveryYear)
{
    const std::vector<Reference_t> refs = ReadReference();
    ASSERT_EQ(refs.size(), 176u) << "tests/cel_tides/xtide_reference.txt is missing or damaged";
    const std::map<std::string, int> pairs = Pairs(refs);
    // The standard set by name and about a hundred more by their speeds.
    EXPECT_GE(pairs.size(), 100u);
    std::vector<tide_astro> years;
    for (int y = 0; y < kYears; ++y) years.push_back(YearAstro(kFirstYear + y));
    for (const Reference_t& r : refs) {
        const auto p = pairs.find(r.name);
        if (p == pairs.end()) continue;
        for (int y = 0; y < kYears; ++y) {
            tide_speed_arg c;
            ASSERT_TRUE(tide_constituent(years[static_cast<std::size_t>(y)], p->second, c));
            if (y == 0) {
                EXPECT_NEAR(c.speed, r.speed, 2e-5) << r.name;
            }
            if (!WithoutNodalTerms(p->second))
                EXPECT_LE(AngleDifference(c.arg, r.args[static_cast<std::size_t>(y)]), 0.05)
                << r.name << " (" << p->second << ") " << kFirstYear + y << ": " << c.arg << " against "
                << r.args[static_cast<std::size_t>(y)];
            if (WithoutNodeFactor(p->second)) continue;
            EXPECT_NEAR(c.f, r.nodes[static_cast<std::size_t>(y)], 0.001)
                << r.name << " (" << p->second << ") " << kFirstYear + y;
        }
    }
}

TEST(TideAstronomy, UnknownNumbersFail)
{
    const tide_astro astro = YearAstro(2010);
    tide_speed_arg c;
    EXPECT_FALSE(tide_constituent(astro, 203, c));
    EXPECT_FALSE(tide_constituent(astro, 255, c));
    EXPECT_FALSE(tide_constituent(astro, -1, c));
}

// The IOS method's node factors of the major constituents stay within 2 % of the yearly ones,
// and their phases within a degree, in the months around the middle of the year where the
// yearly node factors are taken (elsewhere the moon's node has moved by up to 10 degrees).
TEST(TideAstronomy, IosCorrectionsAgreeWithYearlyOnes)
{
    const int majors[] = {0, 1, 3, 5, 31, 34};  // M2 S2 K1 O1 M3 K2
    for (int year = 1995; year <= 2030; year += 5) {
        const tide_astro yearly = YearAstro(year);
        for (int month = 6; month <= 7; ++month) {
            tide_astro monthly;
            monthly.ios = true;
            monthly.sin_lat = tide_ios_sin_latitude(0x20000000);  // 45 degrees
            ASSERT_TRUE(tide_base_constituents(tide_day_start(year, month, 10), monthly));
            const double hours = (tide_day_start(year, month, 16) - tide_day_start(year, 1, 1)) / 3600.0;
            for (int number : majors) {
                tide_speed_arg a, b;
                ASSERT_TRUE(tide_constituent(yearly, number, a));
                ASSERT_TRUE(tide_constituent(monthly, number, b));
                EXPECT_NEAR(b.f / a.f, 1.0, 0.02) << number << " " << year << "-" << month;
                EXPECT_NEAR(b.speed, a.speed, 1e-4) << number;
                EXPECT_LE(AngleDifference(b.arg, a.arg + a.speed * hours), 1.0) << number << " " << year << "-" << month;
            }
        }
    }
}

TEST(TideAstronomy, IosLatitudeIsKeptAwayFromTheEquator)
{
    const float five = static_cast<float>(std::sin(5.0 * M_PI / 180));
    EXPECT_NEAR(tide_ios_sin_latitude(0), five, 1e-6);
    EXPECT_NEAR(tide_ios_sin_latitude(1000), five, 1e-6);
    EXPECT_NEAR(tide_ios_sin_latitude(-1000), -five, 1e-6);
    EXPECT_NEAR(tide_ios_sin_latitude(0x20000000), std::sqrt(0.5), 1e-6);
}

} // namespace
