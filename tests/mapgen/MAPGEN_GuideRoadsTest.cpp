// The road node data of velmor-mapgen's products, read by the guidance readers: for every road
// that carries it, the walk over its steps meets its routing nodes in the order the plan lays
// them out (from NET's node data and NOD's links), and each node's place on the road (from the
// node marks of the road's drawn lines) is the node's own position. Map data © OpenStreetMap
// contributors, ODbL.

#include "DemoImage.h"
#include "MapgenOsm.h"
#include "MapgenProduct.h"
#include "MAPGEN_ProductMaps.h"

#include "support/SUP_MapFiles.h"
#include "support/TestSupport.h"
#include "support/SUP_RoadNetwork.h"

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/queries/MDB_GuideRoads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

TEST(MapgenGuideRoads, NodeDataOfRealRoads)
{
    const std::string data = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/";
    const struct {
        const char* file;
        std::uint32_t columns, rows;
    } kExtracts[] = {{"small-town-corner.osm", 1, 1}, {"liechtenstein-2013-08-03.osm.pbf", 2, 2}};
    for (const auto& x : kExtracts) {
        SCOPED_TRACE(x.file);
        const std::string path = data + x.file;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path << " (the shared data folder is absent)";
        const mapgentest::MadeProduct_t made(path, x.columns, x.rows);
        const mapgen::Summary_t& s = made.summary;
        ASSERT_EQ(x.columns * x.rows, s.maps.size());
        unsigned withData = 0, nodesPlaced = 0, roads = 0, misplaced = 0;
        for (std::size_t i = 0; i < s.maps.size(); ++i) {
            const support::RnMap_t& plan = s.plans[i];
            roads += static_cast<unsigned>(plan.roads.size());
            mapgentest::ProductMap_t opened(s, i);
            ASSERT_EQ(MDB_OK, opened.opened);
            MDB_map_type& map = opened.map;
            std::map<std::uint32_t, std::vector<std::size_t>> piecesOf;
            for (std::size_t p = 0; p < plan.pieces.size(); ++p) piecesOf[plan.pieces[p].road].push_back(p);
            for (std::uint32_t r : plan.roads) {
                if (piecesOf[r].size() != 1) continue;
                const support::RnPiece_t& piece = plan.pieces[piecesOf[r][0]];
                const std::int32_t offset = static_cast<std::int32_t>(plan.roadOffsets.at(r));
                // The plan's steps of the road: its routing nodes, in the road's direction.
                std::vector<std::int32_t> expected;
                for (std::size_t k = 0; k < piece.points.size(); ++k)
                    if (piece.steps[k]) expected.push_back(piece.nodes[k] == support::kRnNone ? -1 : plan.nodes[piece.nodes[k]].id);
                MDB_road_links_type it;
                it.road = offset;
                std::vector<std::int32_t> walked;
                std::int32_t node = -1;
                int st = MDB_road_links_start(&map, &it, &node);
                for (; st == MDB_OK; st = MDB_road_links_next(&map, &it, &node)) walked.push_back(node);
                ASSERT_EQ(MDB_NOT_FOUND, st) << "road " << r;
                ASSERT_EQ(expected, walked) << "road " << r;
                ++withData;
                for (std::size_t k = 0; k < piece.points.size(); ++k) {
                    if (piece.nodes[k] == support::kRnNone) continue;
                    MDB_node_info_type info;
                    info.road = offset;
                    info.node = plan.nodes[piece.nodes[k]].id;
                    MDB_line_type line;
                    const int at = MDB_link_node_info(&map, &line, 0, &info);
                    ASSERT_TRUE(at == MDB_OK || at == MDB_NOT_FOUND) << "road " << r << " node " << info.node;
                    ++nodesPlaced;
                    if (at != MDB_OK || piece.points[k].lat * 256 != info.pos.lat || piece.points[k].lon * 256 != info.pos.lon) {
                        ++misplaced;
                        std::printf("  road %u: node %d not at its own position\n", r, info.node);
                    }
                }
            }
        }
        // Most roads lie in one piece of a map.
        EXPECT_GT(2 * withData, roads);
        std::printf("%s: %u roads with node data, %u nodes placed on their roads, %u not at their position\n", x.file,
                    withData, nodesPlaced, misplaced);
        // Every node lies exactly at its position: also on roads drawn as several lines in
        // different subdivisions (their references follow the road) and on ways whose OSM nodes
        // meet in one map unit (a drawn line keeps no repeated point).
        EXPECT_EQ(0u, misplaced);
    }
}
