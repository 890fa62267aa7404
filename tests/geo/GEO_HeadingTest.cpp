#include "geo/GEO_Grid.h"
#include "geo/GEO_Heading.h"
#include "geo/GEO_HeadingNames.h"
#include "geo/GEO_MagVar.h"

#include "GEO_TestStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using geo::Position_t;
using geo::Vector_t;
using geotest::LoadTestString;

Vector_t Bearing(double bearing, const Position_t& start = Position_t(0, 0)) { return Vector_t(start, 1000, bearing); }

// A grid whose convergence is fixed, or throws like a grid outside its area.
class FixedConvergence_t : public geo::Grid_t {
public:
    explicit FixedConvergence_t(double convergence, bool throws = false) : convergence_(convergence), throws_(throws) {}
    geo::PositionText_t Format(const Position_t&, const geo::Datum_t&) const override { return {}; }
    Position_t Parse(const geo::PositionText_t&, const geo::Datum_t&) const override { return {}; }
    int GetId() const override { return 25; }
    double GetConvergence(const Position_t&, const geo::Datum_t&) const override
    {
        if (throws_) throw glo::OutOfRange_t("test", 1);
        return convergence_;
    }

private:
    double convergence_;
    bool throws_;
};

TEST(GeoHeading, ValuesAgainstEachReference)
{
    const geo::TrueHeading_t trueHeading;
    const geo::UserMagHeading_t tenEast(10);
    const geo::AutoMagHeading_t autoMag;
    const FixedConvergence_t minusThree(-3);
    const geo::GridHeading_t grid(geo::Wgs84Datum(), &minusThree);
    const geo::CardinalHeading_t cardinal;

    EXPECT_DOUBLE_EQ(trueHeading.GetHeading(Bearing(123.25)), 123.25);
    EXPECT_DOUBLE_EQ(tenEast.GetHeading(Bearing(5)), 355);
    EXPECT_DOUBLE_EQ(tenEast.GetHeading(Bearing(15)), 5);
    EXPECT_DOUBLE_EQ(grid.GetHeading(Bearing(358)), 1);
    const Position_t zurich(geo::DegreesToSemicircles(47.4), geo::DegreesToSemicircles(8.5));
    EXPECT_NEAR(autoMag.GetHeading(Bearing(90, zurich)), std::fmod(90 - geo::MagneticVariation(zurich) + 360, 360),
                1e-12);
    struct Row_t {
        double bearing, heading;
    };
    for (const Row_t& row : {Row_t{337, 0}, Row_t{21.9, 0}, Row_t{22, 45}, Row_t{200, 180}, Row_t{300, 315},
                             Row_t{std::numeric_limits<double>::quiet_NaN(), 0}}) {
        // Vector_t folds its bearing; a NaN stays NaN and the compass point is north.
        EXPECT_DOUBLE_EQ(cardinal.GetHeading(Bearing(row.bearing)), row.heading) << row.bearing;
    }
}

TEST(GeoHeading, GridHeadingFollowsItsGridAndPassesFailuresOn)
{
    const FixedConvergence_t none(0);
    const FixedConvergence_t outside(0, true);
    geo::GridHeading_t grid(geo::Wgs84Datum(), &none);
    EXPECT_DOUBLE_EQ(grid.GetHeading(Bearing(77.5)), geo::TrueHeading_t().GetHeading(Bearing(77.5)));
    grid.SetGrid(&outside);
    EXPECT_THROW(grid.GetHeading(Bearing(77.5)), glo::OutOfRange_t);
    EXPECT_EQ(grid.GetGrid(), &outside);
}

TEST(GeoHeading, TextsCarryUnitReferenceAndAbbreviation)
{
    const std::string degree = LoadTestString(4000);
    const geo::TrueHeading_t trueHeading;
    struct Row_t {
        double bearing;
        std::int32_t precision;
        const char* value;
    };
    const Row_t rows[] = {
        {359.7, 0, "0"},   {359.7, 1, "0.0"}, {359.4, 0, "359"}, {12.345, 2, "12.35"},
        {12.345, -1, "12.345"}, {0.5, 0, "0"}, {90, 3, "90.000"}, {1.0 / 3, -1, "0.333333"},
    };
    for (const Row_t& row : rows) {
        EXPECT_EQ(trueHeading.GetValueText(Bearing(row.bearing), row.precision), row.value + degree) << row.bearing;
        EXPECT_EQ(trueHeading.GetValueTextEnglish(Bearing(row.bearing), row.precision), row.value + degree);
    }
    EXPECT_EQ(trueHeading.GetText(Bearing(45), 0), "45" + degree + " " + LoadTestString(5281));
    EXPECT_EQ(trueHeading.GetShortText(Bearing(45), 0), "45" + degree + " true");
    EXPECT_EQ(geo::UserMagHeading_t(0).GetText(Bearing(45), 0), "45" + degree + " " + LoadTestString(5101));
    const std::string autoShort = geo::AutoMagHeading_t().GetShortText(Bearing(45), 0);
    EXPECT_EQ(autoShort.substr(autoShort.size() - 4), " mag");
    const FixedConvergence_t none(0);
    EXPECT_EQ(geo::GridHeading_t(geo::Wgs84Datum(), &none).GetShortText(Bearing(10), 0), "10" + degree + " grid");

    // The compass point alone, whatever the precision, without a trailing blank.
    const geo::CardinalHeading_t cardinal;
    EXPECT_EQ(cardinal.GetValueText(Bearing(100), 3), LoadTestString(5311));
    EXPECT_EQ(cardinal.GetText(Bearing(100), 3), LoadTestString(5311));
    EXPECT_EQ(cardinal.GetShortText(Bearing(300), 0), LoadTestString(5321));
    EXPECT_EQ(cardinal.GetReference(), "");
}

TEST(GeoHeading, NamesAndIds)
{
    const geo::TrueHeading_t t;
    const geo::AutoMagHeading_t a;
    const geo::UserMagHeading_t u;
    const geo::GridHeading_t g(geo::Wgs84Datum(), nullptr);
    const geo::CardinalHeading_t c;
    const geo::HeadingIntf_t* all[] = {&a, &g, &t, &u, &c};
    const std::uint32_t nameIds[] = {5100, 5231, 5280, 5301, 5326};
    for (int id = 0; id < 5; ++id) {
        EXPECT_EQ(all[id]->GetId(), id);
        EXPECT_EQ(all[id]->GetName(), LoadTestString(nameIds[id]));
        EXPECT_TRUE(geotest::HasTestString(nameIds[id]));
    }
    EXPECT_EQ(geo::HeadingIdFromName("True"), geo::kTrueHeading);
    EXPECT_EQ(geo::HeadingIdFromName("User Magnetic Variation"), geo::kUserMagHeading);
    EXPECT_EQ(geo::HeadingIdFromName("Automatic Magnetic Variation"), geo::kAutoMagHeading);
    EXPECT_THROW(geo::HeadingIdFromName("true"), geo::HeadingNameNotFound_t);
    EXPECT_THROW(geo::HeadingIdFromName(""), geo::HeadingNameNotFound_t);
    EXPECT_THROW(geo::HeadingName(static_cast<geo::Headings_t>(5)), geo::HeadingNameNotFound_t);
    EXPECT_THROW(g.GetHeading(Bearing(1)), glo::Assert_t);  // no grid yet
}

} // namespace
