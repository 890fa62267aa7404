// A route over a product that velmor-mapgen makes from a small hand-written extract with a
// motorway exit (tests/data/motorway-exit.osm): from one address to the other over the motorway
// and its signed ramp, through the real engine and image file system. The leg converts with its
// instructions, and the manoeuvre at the exit reads the sign that the extract's tags describe.

#include "mpl/MPL_RoadSign.h"
#include "mpl/MPL_RouteMaps.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef VELMOR_MAPGEN_PROGRAM

namespace {

constexpr double kEsSemicircles = 11930464.711111112;

MDB_position_type EsAt(double lat, double lon)
{
    return {static_cast<std::int32_t>(lat * kEsSemicircles), static_cast<std::int32_t>(lon * kEsSemicircles)};
}

TEST(MplExitSignRoute, AnExitOfTheRouteReadsItsSign)
{
    support::TempDir_t scratch;
    const std::string osm = std::string(VELMOR_SOURCE_DIR) + "/tests/data/motorway-exit.osm";
    const std::string folder = scratch / "product";
    const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' --grid 1x1 '" + osm + "' '" + folder +
                                "' >'" + (scratch / "out.txt") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << support::ReadFile(scratch / "out.txt");
    std::string image;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".img" && entry.path().stem() != "SEARCH") image = entry.path().string();
    ASSERT_FALSE(image.empty());
    const mpl::ImageLocation_t location(image, true, "", nullptr);
    mpl::Map_t map;
    map.Open(0x00070001, location, location.MapNames().front());
    mpl::RouteMaps_t maps;
    maps.Add(map);

    // From Südstrasse 3 to Zielweg 8, the two houses of the extract: onto the motorway at its
    // start, off it at junction 12.
    MDB_rte_cfg_type cfg;
    MDB_rte_cfg_init(&cfg);
    const mpl::RouteAnswer_t answer =
        mpl::CalculateRoute(maps, EsAt(47.2002, 9.5520), EsAt(47.2102, 9.5630), cfg, 200);
    ASSERT_EQ(answer.outcome, mpl::RouteOutcome_t::kRoute);
    const mpl::AutoRoute_t& route = answer.route;
    ASSERT_GE(route.nodes.size(), 4u);
    // The sign's entries as the extract tags them: the junction's number, the ramp's route
    // number and destinations, the junction's name.
    const mpl::RoadSign_t tagged({{1, "12"}, {3, "28"}, {2, "Vaduz"}, {2, "Schaan"}, {4, "Ruggell S\xc3\xbc" "d"}}, 0x01);
    std::size_t exitNode = 0;
    const MDB_position_type junction = EsAt(47.2080, 9.5540);
    for (std::size_t i = 1; i + 1 < route.nodes.size(); ++i) {
        const mpl::AbstNode_t& node = route.nodes[i];
        const MDB_position_type p = node.GetPosition();
        if (std::abs(p.lat - junction.lat) < 200 && std::abs(p.lon - junction.lon) < 200) exitNode = i;
    }
    ASSERT_NE(exitNode, 0u) << "the route passes junction 12";
    const mpl::AbstNode_t& exit = route.nodes[exitNode];
    EXPECT_EQ(exit.text, tagged.GetText(exit.GetManeuver(), ""));
    for (const char* part : {"12", "28/Vaduz/Schaan"})
        EXPECT_NE(exit.text.find(part), std::string::npos) << part << " in " << exit.text;
    // The start names its street as the program shows texts (UTF-8), not in the map's code page.
    EXPECT_NE(route.nodes[0].text.find("S\xc3\xbc" "dstrasse"), std::string::npos) << route.nodes[0].text;
}

} // namespace

#endif
