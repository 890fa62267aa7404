// The tide station of Demo Town's harbour, read back from the demo map by the engine's tide
// reader into the program's station object, and predicted: the constants of the public-domain
// station it carries, at the town's time, and tides about its mean level.

#include "DemoHarbour.h"
#include "DemoImage.h"
#include "DemoTown.h"

#include "mapengine/network/MDB_Search.h"
#include "mapengine/queries/MDB_AddrPoint.h"
#include "mapengine/reading/MDB_Map.h"
#include "mpl/MPL_TideStation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

void CheckHarbour(const std::string& image, int levels);

// Both towns: the drawn one of the fixture builders and the routable one velmor-demo make writes
// through velmor-mapgen's writer (the one make run installs).
TEST(DemoHarbour, TheHarbourPointCarriesItsStation)
{
    const struct {
        const char* name;
        bool routable;
        int levels;  // that carry the harbour: the two finer of three, the three finer of four
    } towns[] = {{"the drawn town", false, 2}, {"the routable town", true, 3}};
    for (const auto& town : towns) {
        SCOPED_TRACE(town.name);
        support::TempDir_t dir;
        const std::string folder = dir / "demo";
        if (town.routable) {
            const std::string command = std::string("'") + VELMOR_DEMO_PROGRAM + "' make '" + folder + "' >/dev/null";
            ASSERT_EQ(0, std::system(command.c_str()));
        } else {
            demo::MakeDemoProduct(folder);
        }
        CheckHarbour(demo::DemoLayout_t(folder).image, town.levels);
    }
}

void CheckHarbour(const std::string& image, int levels)
{
    MDB_map_type map;
    MDB_map_location location;
    location.image = std::make_shared<demo::ImageFiles_t>(image);
    ASSERT_EQ(MDB_open_map(&map, demo::kMapName, demo::kMapName, location), MDB_OK);
    int found = 0;
    // Every point of the map's subdivisions: the harbour on the two detailed levels.
    for (std::uint16_t sub = 1; sub <= 64; ++sub)
        for (std::uint16_t i = 1; i < 256; ++i) {
            MDB_point_type point;
            MDB_obj_info_type info;
            point.subdivision = sub;
            point.index = i;
            if (MDB_point_get(&map, &point, &info) != MDB_OK || point.type != 0x1D) continue;
            ++found;
            MDB_ext_point_info_type x;
            ASSERT_EQ(MDB_get_ext_point_info(&map, &x, &point, 0x804), MDB_OK);
            const mpl::HarmonicTideStation_t station(&map, point, x, false);
            const support::TideStationRecord_t want = demo::HarbourStation();
            EXPECT_EQ(station.GetUtcOffset(), 3600);
            EXPECT_EQ(station.Station().value, want.meanLevel);
            ASSERT_EQ(station.Constituents().size(), want.constants.size());
            for (std::size_t k = 0; k < want.constants.size(); ++k) {
                EXPECT_EQ(station.Constituents()[k].number, want.constants[k].number);
                EXPECT_EQ(station.Constituents()[k].phase, want.constants[k].amplitude);
                EXPECT_EQ(station.Constituents()[k].amplitude, std::uint32_t(want.constants[k].phase) << 20);
            }
            // A semidiurnal tide of about 3 m about a mean level of 1.59 m: four turns a day.
            std::vector<mpl::TideEvent_t> events;
            std::vector<mpl::TideSample_t> samples;
            station.Predict(glo::Time_t::FromFieldsUtc(2027, 6, 1, 0, 0, 0), 2, 4, events, samples);
            EXPECT_GE(events.size(), 7u);
            EXPECT_LE(events.size(), 8u);
            double sum = 0, low = 1e9, high = -1e9;
            for (const mpl::TideSample_t& s : samples) {
                sum += s.height;
                low = std::min(low, s.height);
                high = std::max(high, s.height);
            }
            EXPECT_NEAR(sum / samples.size(), 5.21 * 0.3048, 0.1);
            EXPECT_GT(high - low, 2.0);
            EXPECT_LT(high - low, 4.5);
        }
    EXPECT_EQ(found, levels) << "the harbour on each level but the overview";
    MDB_close_map(&map);
}

} // namespace
