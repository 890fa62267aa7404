// The datum each grid requires.
#include "geo/dlg/GEO_GridHeading.h"

#include "geo/GEO_GridCatalogue.h"
#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

// Walks the grid ids from 0 to kLastGrid and compares each rule with a table of the grids bound to
// one datum: an id outside the table must give kWgs84 and accept any datum, and ids 36 and -1 must
// throw.
TEST(GridDatumRules, NationalGridsKeepTheirDatumAndTheRestTakeAny)
{
    // grid id -> datum of its own
    const std::map<int, int> own = {{0, 95}, {1, 99}, {14, 52}, {20, 40}, {21, 107},
                                    {22, 25}, {28, 32}, {29, 36}, {30, 103}, {34, 129}};
    ASSERT_EQ(geo::GridDatumRules().size(), 36u);
    for (int id = 0; id <= geo::kLastGrid; ++id) {
        SCOPED_TRACE(id);
        const geo::GridDatumRule_t rule = geo::GridDatumRule(id);
        const auto it = own.find(id);
        EXPECT_EQ(rule.datum, it == own.end() ? geo::kWgs84 : it->second);
        EXPECT_EQ(rule.anyDatum, it == own.end());
    }
    EXPECT_THROW(geo::GridDatumRule(36), glo::Assert_t);
    EXPECT_THROW(geo::GridDatumRule(-1), glo::Assert_t);
}
