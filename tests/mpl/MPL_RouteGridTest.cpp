// A route leg through the engine's calculation and the library's conversion, over a grid of
// streets written as map images on disk: nodes, goals, manoeuvres and texts out.

#include "mpl/MPL_Link.h"
#include "mpl/MPL_RouteMaps.h"
#include "mpl/MPL_RoadSign.h"
#include "mapengine/network/MDB_NetRoad.h"

#include "MPL_TestMaps.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_ProductFile.h"
#include "support/SUP_ProductRegistry.h"
#include "support/TestSupport.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

namespace {

// n x n junctions 50 map units apart (about 120 m), a road along every row and every column.
support::RoadNetwork_t GridStreets(std::uint32_t n)
{
    support::RoadNetwork_t net;
    for (std::uint32_t r = 0; r < n; ++r)
        for (std::uint32_t c = 0; c < n; ++c)
            net.junctions.push_back({2300000 + static_cast<std::int32_t>(r) * 50, 400000 + static_cast<std::int32_t>(c) * 50});
    for (std::uint32_t k = 0; k < 2 * n; ++k) {
        support::RnRoad_t road;
        for (std::uint32_t i = 0; i < n; ++i) road.junctions.push_back(k < n ? k * n + i : i * n + (k - n));
        road.roadClass = static_cast<std::uint8_t>(k % 4);
        road.names = {(k < n ? "Row " : "Column ") + std::to_string(k % n)};
        net.roads.push_back(road);
    }
    return net;
}

// A road's link: its pieces with their points in the road's direction or all reversed, the
// total of their points, the place of a point, the name of the first piece's line (the road's
// best label); a piece or point beyond the road is an assertion, a road the map does not have
// an engine error. The map's level and query area are as they were.
TEST(MplLink, PiecesPointsPlacesAndTheRoadName)
{
    const support::RoadNetwork_t net = GridStreets(3);
    support::RnMap_t plan = support::PlanRoadNetwork(net, {}).at(0);
    support::LblBuilder_t lbl;
    support::RnEncoding_t enc;
    enc.label = [&lbl](const std::string& text) { return lbl.AddLabel(text); };
    enc.lineIds = [](std::size_t piece) { return std::vector<std::uint32_t>{(1u << 16) | static_cast<std::uint32_t>(piece + 1)}; };
    support::EncodeRoadMap(net, plan, enc);
    support::MapDesc_t desc = mpltest::RoadMapDesc(plan, &net);
    const std::string labels = lbl.Build();
    desc.raw["LBL"] = support::Bytes_t(labels.begin(), labels.end());
    support::TempDir_t dir;
    const std::string path = dir / (desc.name + ".img");
    mpltest::WriteMapImage(path, {desc});
    mpl::Map_t map;
    map.Open(0x00030001, mpl::ImageLocation_t(path, true, "", nullptr), desc.name);
    map.SelectLevel(16);
    const std::uint8_t bitsBefore = map.GetLevelBits();

    // Column 1 (road 4): junctions 1, 4, 7 from south to north.
    const std::uint32_t road = plan.roadOffsets.at(4);
    const mpl::Link_t link(map, road);
    EXPECT_EQ(bitsBefore, map.GetLevelBits()) << "the map's level put back";
    EXPECT_EQ(road, link.GetRoadId());
    EXPECT_FALSE(link.IsReversed());
    EXPECT_GT(link.GetFirstLabel(), 0);
    ASSERT_FALSE(link.GetPieces().empty());
    std::size_t points = 0;
    for (const mpl::RoutePiece_t& piece : link.GetPieces()) points += piece.points.size();
    EXPECT_EQ(points, link.GetPointCount());
    const auto junction = [&](std::uint32_t j) {
        return MDB_position_type{net.junctions[j].lat * 256, net.junctions[j].lon * 256};
    };
    const mpl::RoutePiece_t& first = link.GetPieces().front();
    EXPECT_EQ(junction(1).lat, first.points.front().lat & ~0xFF);
    EXPECT_EQ(junction(1).lon, first.points.front().lon);
    const mpl::RoutePiece_t& last = link.GetPieces().back();
    EXPECT_EQ(junction(7).lat, last.points.back().lat & ~0xFF);
    EXPECT_EQ("Column 1", link.GetRoadName());

    const mpl::LinkPoint_t at = link.GetPoint(0, 1);
    EXPECT_EQ(&link, at.link);
    EXPECT_EQ(0, at.piece);
    EXPECT_EQ(1, at.point);
    EXPECT_EQ(first.points[1].lat, at.Position().lat);
    EXPECT_THROW(link.GetPoint(link.GetPieces().size(), 0), glo::Assert_t);
    EXPECT_THROW(link.GetPoint(0, first.points.size()), glo::Assert_t);

    // Reversed: the pieces from the road's end, each with its points turned round.
    const mpl::Link_t back(map, road, mpl::Link_t::kRouteResolution, true);
    EXPECT_TRUE(back.IsReversed());
    ASSERT_EQ(link.GetPieces().size(), back.GetPieces().size());
    EXPECT_EQ(link.GetPointCount(), back.GetPointCount());
    for (std::size_t p = 0; p < link.GetPieces().size(); ++p) {
        std::vector<MDB_position_type> turned = link.GetPieces()[p].points;
        std::reverse(turned.begin(), turned.end());
        const std::vector<MDB_position_type>& got = back.GetPieces()[link.GetPieces().size() - 1 - p].points;
        ASSERT_EQ(turned.size(), got.size()) << p;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(turned[i].lat, got[i].lat) << p << "/" << i;
            EXPECT_EQ(turned[i].lon, got[i].lon) << p << "/" << i;
        }
    }
    EXPECT_EQ(back.GetRoadName().rfind("Column 1", 0), 0u) << back.GetRoadName();

    EXPECT_THROW(mpl::Link_t(map, 0xFFFFFF), mpl::MdbException_t);
    EXPECT_EQ(bitsBefore, map.GetLevelBits()) << "put back after a failure too";

    // A routing node of the road is located on it whichever way the link runs; a node elsewhere
    // is not on it.
    const std::uint32_t middle = static_cast<std::uint32_t>(plan.nodes.at(plan.NodeOfJunction(4)).id);
    for (const mpl::Link_t* l : {&link, &back}) {
        const MDB_position_type p = l->LocateNode(middle).Position();
        EXPECT_EQ(junction(4).lat, p.lat & ~0xFF);
        EXPECT_EQ(junction(4).lon, p.lon);
    }
    EXPECT_THROW(link.LocateNode(static_cast<std::uint32_t>(plan.nodes.at(plan.NodeOfJunction(0)).id)), mpl::MdbException_t);

    // The nodes of a route along the column: each lies on the link of its road at its position;
    // a goal asked about another road's link fails its assertion.
    mpl::RouteMaps_t maps;
    maps.Add(map);
    MDB_rte_cfg_type cfg;
    cfg.fastest = 0;
    const MDB_position_type from{junction(1).lat + 3 * 256, junction(1).lon + 2 * 256};
    const MDB_position_type to{junction(7).lat - 3 * 256, junction(7).lon + 2 * 256};
    const mpl::RouteAnswer_t answer = mpl::CalculateRoute(maps, from, to, cfg, 200);
    ASSERT_EQ(answer.outcome, mpl::RouteOutcome_t::kRoute);
    const mpl::NodeList_t& nodes = answer.route.nodes;
    ASSERT_GE(nodes.size(), 3u);
    mpl::Map_t& routeMap = maps.Get(nodes[0].GetMapId());
    for (std::size_t i = 1; i + 1 < nodes.size(); ++i) {
        SCOPED_TRACE(i);
        const mpl::Link_t on(routeMap, nodes[i].GetRoadId());
        const MDB_position_type p = nodes[i].LocateOnRoad(on).Position();
        EXPECT_EQ(nodes[i].GetPosition().lat & ~0xFF, p.lat & ~0xFF);
        EXPECT_EQ(nodes[i].GetPosition().lon, p.lon);
    }
    const mpl::Link_t startRoad(routeMap, nodes[0].GetRoadId());
    EXPECT_NO_THROW(nodes[0].LocateOnRoad(startRoad));
    const mpl::Link_t other(routeMap, plan.roadOffsets.at(0));
    if (other.GetRoadId() != nodes[0].GetRoadId()) EXPECT_THROW(nodes[0].LocateOnRoad(other), glo::Assert_t);
}

// (Maps of other families meet at their edges: the route crosses from one into the next where
// the engine finds the other map's road, and each crossing becomes a goal of its own.)
TEST(MplRouteGrid, ALegAcrossMapsConvertsWithItsTexts)
{
    // (On level 1 the engine looks for the crossing on the main road types first.)
    const struct {
        std::uint32_t columns;
        std::vector<std::uint16_t> families;
        std::uint8_t level;
    } cases[] = {{1, {}, 0}, {3, {}, 0}, {3, {1, 2, 1}, 0}, {3, {1, 2, 3}, 0}, {3, {1, 2, 1}, 1}};
    for (const auto& c : cases) {
        const std::uint32_t columns = c.columns;
        SCOPED_TRACE(testing::Message() << columns << " maps, " << c.families.size() << " with families, level " << int(c.level));
        support::RoadNetwork_t net = GridStreets(6);
        for (support::RnRoad_t& road : net.roads) road.level = c.level;
        support::RnOptions_t options;
        options.columns = columns;
        options.families = c.families;
        std::vector<support::RnMap_t> planned = support::PlanRoadNetwork(net, options);
        support::RnEncoding_t encoding;
        encoding.lineIds = [](std::size_t piece) {
            return std::vector<std::uint32_t>{(1u << 16) | static_cast<std::uint32_t>(piece + 1)};
        };
        support::TempDir_t dir;
        std::vector<mpl::ImageLocation_t> images;
        mpl::RouteMaps_t maps;
        for (support::RnMap_t& m : planned) {
            support::EncodeRoadMap(net, m, encoding);
            const support::MapDesc_t desc = mpltest::RoadMapDesc(m);
            const std::string path = dir / (desc.name + ".img");
            mpltest::WriteMapImage(path, {desc});
            images.emplace_back(path, true, "", nullptr);
            mpl::Map_t map;
            map.Open(0x00030001, images.back(), desc.name);
            maps.Add(map);
        }
        ASSERT_EQ(maps.Maps().size(), columns);

        // From just off the first junction of row 0 to just off the last junction of row 5.
        const auto at = [&](std::uint32_t junction, std::int32_t dlat) {
            return MDB_position_type{(net.junctions[junction].lat + dlat) * 256, net.junctions[junction].lon * 256};
        };
        MDB_rte_cfg_type cfg;
        cfg.fastest = 0;
        // Node id bits that no map fits: the calculation sets its own.
        cfg.id_bits = 1;
        const mpl::RouteAnswer_t answer = mpl::CalculateRoute(maps, at(0, 3), at(35, -3), cfg, 200);
        ASSERT_EQ(answer.outcome, mpl::RouteOutcome_t::kRoute);
        // The routing resolution: the least bits that hold every node id of every route map.
        std::uint8_t largest = 0;
        for (const auto& [id, map] : maps.Maps()) {
            const std::uint8_t bits = map.OpenRouting();
            const MDB_nod_info_type& nod = map.Record()->nod;
            const std::uint64_t ids = std::uint64_t{nod.node_length} >> nod.node_shift;
            EXPECT_LT(ids, std::uint64_t{1} << bits) << "map " << id;
            EXPECT_GE(ids, std::uint64_t{1} << bits >> 1) << "map " << id;
            largest = std::max(largest, bits);
        }
        EXPECT_EQ(cfg.id_bits, largest);
        const mpl::AutoRoute_t& route = answer.route;
        ASSERT_GE(route.nodes.size(), 3u);
        EXPECT_EQ(route.nodes[0].GetManeuver().GetKind(), 22u);
        EXPECT_EQ(route.nodes[route.nodes.size() - 1].GetManeuver().GetKind(), 23u);
        // Five blocks east and five north of about 120 m each, less what the ends lie off the
        // junctions: never longer than the ten blocks, never shorter than the straight line.
        EXPECT_GT(route.length, 850u);
        EXPECT_LT(route.length, 1200u);
        std::uint32_t metres = route.startLength;
        for (std::size_t i = 1; i + 1 < route.nodes.size(); ++i)
            if (const auto* node = dynamic_cast<const mpl::Node_t*>(&route.nodes[i])) metres += node->GetRecord().Length();
        EXPECT_NEAR(metres, route.length, 2.0 * route.nodes.size()) << "the legs add up to the total";
        EXPECT_FALSE(route.nodes[0].text.empty()) << "the start heading";
        std::size_t crossings = 0;
        for (std::size_t i = 0; i < route.nodes.size(); ++i)
            crossings += route.nodes[i].GetManeuver().IsCrossing() ? 1 : 0;
        if (columns == 1) {
            EXPECT_EQ(crossings, 0u);
        }
        if (c.families.empty()) continue;
        // Each change of family has its crossing goal, on a road of the map it lies in, at the
        // place of the nodes on either side of it (within a few map units).
        std::size_t changes = 0, goals = 0;
        std::uint32_t lastMap = route.nodes[0].GetMapId();
        for (std::size_t i = 1; i + 1 < route.nodes.size(); ++i) {
            const mpl::AbstNode_t& node = route.nodes[i];
            if (!node.GetManeuver().IsCrossing() || !dynamic_cast<const mpl::Goal_t*>(&node)) {
                changes += node.GetMapId() != lastMap ? 1 : 0;
                lastMap = node.GetMapId();
                continue;
            }
            SCOPED_TRACE(testing::Message() << "crossing goal " << i);
            const mpl::AbstNode_t& beside = route.nodes[node.GetManeuver().GetKind() == 21 ? i - 1 : i + 1];
            EXPECT_LE(std::abs(node.GetPosition().lat - beside.GetPosition().lat) +
                          std::abs(node.GetPosition().lon - beside.GetPosition().lon),
                      4 * 256);
            mpl::Map_t& in = maps.Get(node.GetMapId());
            const mpl::Link_t road(in, node.GetRoadId());
            EXPECT_NO_THROW(node.LocateOnRoad(road));
            ++goals;
        }
        changes += route.nodes[route.nodes.size() - 1].GetMapId() != lastMap ? 1 : 0;
        EXPECT_EQ(changes, 2u) << "the route crosses two map edges";
        EXPECT_EQ(changes, goals) << "a goal for every change of family";
    }
}

TEST(MplRouteGrid, ALegOfOneMapsWorker)
{
    const support::RoadNetwork_t net = GridStreets(5);
    support::RnOptions_t options;
    std::vector<support::RnMap_t> planned = support::PlanRoadNetwork(net, options);
    ASSERT_EQ(planned.size(), 1u);
    support::RnEncoding_t encoding;
    encoding.lineIds = [](std::size_t piece) {
        return std::vector<std::uint32_t>{(1u << 16) | static_cast<std::uint32_t>(piece + 1)};
    };
    support::EncodeRoadMap(net, planned[0], encoding);
    const support::MapDesc_t desc = mpltest::RoadMapDesc(planned[0]);
    support::TempDir_t dir;
    mpltest::WriteMapImage(dir / "grid.img", {desc});
    mpl::Map_t map;
    map.Open(0x00030001, mpl::ImageLocation_t(dir / "grid.img", true, "", nullptr), desc.name);
    const MDB_position_type from{(net.junctions[0].lat + 3) * 256, net.junctions[0].lon * 256};
    const MDB_position_type to{(net.junctions[24].lat - 3) * 256, net.junctions[24].lon * 256};

    mpl::RouteMaps_t maps;
    mpl::Map_t stale;
    maps.Add(map);
    MDB_rte_cfg_type cfg;
    const mpl::RouteAnswer_t answer = mpl::CalculateRoute(map, from, map, to, map, cfg, maps, 200);
    EXPECT_EQ(answer.outcome, mpl::RouteOutcome_t::kRoute);
    EXPECT_EQ(maps.Maps().size(), 1u) << "one copy of the map that is current, start and end";
    EXPECT_GE(answer.route.nodes.size(), 2u);
    EXPECT_THROW(mpl::CalculateRoute(map, from, stale, to, map, cfg, maps, 200), glo::Assert_t);
    EXPECT_THROW(stale.OpenRouting(), glo::Assert_t);

    // The grid's roads carry no signposts: reading a link's signs tells so (status 3), through
    // a copy that leaves the map's query state as it was.
    ASSERT_GE(answer.route.nodes.size(), 2u);
    MDB_node_link_rec_type link;
    link.road_ref = answer.route.nodes[1].GetRoadId();
    {
        mpl::Map_t probe(map);
        MDB_ulnk_hdr_type road;
        ASSERT_EQ(MDB_road_get(probe.Record(), static_cast<std::int32_t>(link.road_ref), &road), MDB_OK)
            << "a road of the map";
        EXPECT_EQ(road.sign_table, 0u);
    }
    const std::uint8_t bits = map.GetLevelBits();
    const geo::Box_t area = map.GetQueryArea();
    try {
        const mpl::RoadSign_t sign(map, link);
        ADD_FAILURE() << "signs read from a road without a sign table";
    } catch (const mpl::MdbException_t& e) {
        EXPECT_EQ(e.GetStatus(), 3);
    }
    EXPECT_EQ(map.GetLevelBits(), bits);
    EXPECT_EQ(map.GetQueryArea().North(), area.North());
    EXPECT_THROW(map.RoadSigns(link), mpl::MdbException_t);

    // A map without routing data has no routing resolution.
    support::MapDesc_t plain = desc;
    plain.name = "PLAIN";
    plain.withNod = false;
    plain.raw.erase("NOD");
    mpltest::WriteMapImage(dir / "plain.img", {plain});
    mpl::Map_t unroutable;
    unroutable.Open(0x00030001, mpl::ImageLocation_t(dir / "plain.img", true, "", nullptr), plain.name);
    EXPECT_THROW(unroutable.OpenRouting(), mpl::MdbException_t);
}

TEST(MplRouteGrid, RoutingResolutionStartsAtTheProductsRoutingBits)
{
    support::TempDir_t dir;
    support::ProductInstallation_t install(dir.Path());
    struct Product_t {
        const char* name;
        std::uint32_t code;
        std::uint8_t bits;
    };
    const Product_t listed[] = {{"Wide", 0x00040001, 20}, {"Narrow", 0x00050001, 1}};
    for (const Product_t& p : listed) {
        support::ProductHeader_t header;
        header.code = p.code;
        header.name = p.name;
        header.routingSizeExponent = p.bits;
        install.AddProduct(p.name, support::ProductFile_t(header).Composite(1, 0, {}).Signed());
    }
    const tdb::Registry_t registry(install.MakerMachineKey(), install.AppSettingsKey());
    const tdb::ProductDir_t products(registry);

    const support::RoadNetwork_t net = GridStreets(4);
    std::vector<support::RnMap_t> planned = support::PlanRoadNetwork(net, support::RnOptions_t{});
    support::EncodeRoadMap(net, planned[0], support::RnEncoding_t{});
    const support::MapDesc_t desc = mpltest::RoadMapDesc(planned[0]);
    mpltest::WriteMapImage(dir / "grid.img", {desc});
    const mpl::ImageLocation_t image(dir / "grid.img", true, "", nullptr);
    const auto bitsUnder = [&](std::uint32_t key) {
        mpl::Map_t map;
        map.Open(key, image, desc.name);
        return map.OpenRouting(&products);
    };
    // A product the catalogue does not list: what the map's node ids need.
    const std::uint8_t own = bitsUnder(0x00030001);
    ASSERT_GT(own, 1);
    ASSERT_LT(own, 20);
    EXPECT_EQ(bitsUnder(0x00040001), 20) << "the product's bits when they are more than the map needs";
    EXPECT_EQ(bitsUnder(0x00050001), own) << "raised until the map's node ids fit";
}

TEST(MplRouteGrid, NodePlacesOfARoadAgreeWithTheEnginesNodeInfo)
{
    // The grid with a winding road of its own shape points (steps that are no routing nodes),
    // cut into maps so that roads end at map edges.
    support::RoadNetwork_t net = GridStreets(6);
    support::RnRoad_t winding;
    winding.junctions = {0, 7, 14};
    winding.shapes = {{{2300010, 400020}, {2300030, 400040}}, {{2300070, 400060}, {2300090, 400085}}};
    winding.shapeSteps = true;
    winding.names = {"Winding"};
    net.roads.push_back(winding);
    support::RnOptions_t options;
    options.columns = 2;
    std::vector<support::RnMap_t> planned = support::PlanRoadNetwork(net, options);
    support::TempDir_t dir;
    support::RnEncoding_t encoding;
    encoding.lineIds = [](std::size_t piece) {
        return std::vector<std::uint32_t>{(1u << 16) | static_cast<std::uint32_t>(piece + 1)};
    };
    std::size_t compared = 0;
    for (support::RnMap_t& m : planned) {
        support::EncodeRoadMap(net, m, encoding);
        const support::MapDesc_t desc = mpltest::RoadMapDesc(m);
        mpltest::WriteMapImage(dir / (desc.name + ".img"), {desc});
        mpl::Map_t map;
        map.Open(0x00030001, mpl::ImageLocation_t(dir / (desc.name + ".img"), true, "", nullptr), desc.name);
        for (std::uint32_t r : m.roads) {
            SCOPED_TRACE(testing::Message() << desc.name << " road " << r);
            const std::uint32_t road = m.roadOffsets.at(r);
            const std::vector<MDB_node_info_type> places = map.RoadNodePlaces(road);
            const std::vector<std::int32_t> steps = map.RoadStepNodes(road);
            std::set<std::int32_t> nodes(steps.begin(), steps.end());
            nodes.erase(-1);
            EXPECT_EQ(places.size(), nodes.size()) << "every routing node of the road has its place";
            for (const MDB_node_info_type& place : places) {
                const MDB_node_info_type info = map.GetNodeInfo(road, static_cast<std::uint32_t>(place.node));
                EXPECT_EQ(place.piece, info.piece) << place.node;
                EXPECT_EQ(place.point, info.point) << place.node;
                EXPECT_EQ(place.step, info.step) << place.node;
                EXPECT_EQ(place.distance, info.distance) << place.node;
                EXPECT_EQ(place.pos.lat, info.pos.lat) << place.node;
                EXPECT_EQ(place.pos.lon, info.pos.lon) << place.node;
                EXPECT_EQ(map.CountRoadLinks(road, static_cast<std::uint32_t>(place.node)), info.step) << place.node;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 36u) << "the grid's junctions and the map edges";
}

// What a converted route shows of every node, in one line each.
std::string RouteGridDescribe(const mpl::AutoRoute_t& route)
{
    std::ostringstream out;
    out << route.length << ' ' << route.time << ' ' << route.startLength << '\n';
    for (std::size_t i = 0; i < route.nodes.size(); ++i) {
        const mpl::AbstNode_t& n = route.nodes[i];
        const auto place = n.PlaceOnRoad();
        out << n.GetMapId() << ' ' << n.GetRoadId() << ' ' << n.GetNodeId() << ' ' << n.GetLineId() << ' '
            << n.GetPosition().lat << ',' << n.GetPosition().lon << ' ' << n.GetDistanceAlongRoad() << ' '
            << place.first << '/' << place.second << ' ' << int(n.GetManeuver().GetKind()) << " [" << n.GetRoadName()
            << "] " << n.text << '\n';
    }
    return out.str();
}

TEST(MplRouteGrid, RouteMapsServeWhatTheyReadOfAMapAgainOnlyWhenTheSameMapComesBack)
{
    // Two images of one map id with the same streets, the second's blocks a fifth longer and
    // moved a little: their roads and nodes lie at the same places in the files, so a road or a
    // node read from the one would pass for the other's.
    support::TempDir_t dir;
    std::vector<mpl::Map_t> versions;
    std::vector<std::pair<MDB_position_type, MDB_position_type>> ends;
    const support::RoadNetwork_t grid = GridStreets(5);
    for (int stretched : {0, 1}) {
        support::RoadNetwork_t net = grid;
        if (stretched)
            for (auto& j : net.junctions) {
                j.lat = 2300020 + (j.lat - 2300000) * 6 / 5;
                j.lon = 400020 + (j.lon - 400000) * 6 / 5;
            }
        std::vector<support::RnMap_t> planned = support::PlanRoadNetwork(net, support::RnOptions_t{});
        ASSERT_EQ(planned.size(), 1u);
        support::RnEncoding_t encoding;
        encoding.lineIds = [](std::size_t piece) {
            return std::vector<std::uint32_t>{(1u << 16) | static_cast<std::uint32_t>(piece + 1)};
        };
        support::EncodeRoadMap(net, planned[0], encoding);
        const support::MapDesc_t desc = mpltest::RoadMapDesc(planned[0]);
        const std::string path = dir / (std::string(stretched ? "stretched" : "grid") + ".img");
        mpltest::WriteMapImage(path, {desc});
        versions.emplace_back();
        versions.back().Open(0x00030001, mpl::ImageLocation_t(path, true, "", nullptr), desc.name);
        ends.emplace_back(MDB_position_type{(net.junctions[0].lat + 3) * 256, net.junctions[0].lon * 256},
                          MDB_position_type{(net.junctions[24].lat - 3) * 256, net.junctions[24].lon * 256});
    }
    ASSERT_EQ(versions[0].GetMapId(), versions[1].GetMapId());
    // A leg over route maps that never saw another leg.
    const auto alone = [&](int version) {
        const mpl::Map_t& map = versions[version];
        mpl::RouteMaps_t maps;
        MDB_rte_cfg_type cfg;
        const mpl::RouteAnswer_t answer =
            mpl::CalculateRoute(map, ends[version].first, map, ends[version].second, map, cfg, maps, 200);
        EXPECT_EQ(answer.outcome, mpl::RouteOutcome_t::kRoute);
        return RouteGridDescribe(answer.route);
    };
    const std::string legs[2] = {alone(0), alone(1)};
    ASSERT_NE(legs[0], legs[1]);

    // One worker's route maps, emptied for every leg: copies of the same map, then the other
    // image, then the first again, each leg as over route maps of its own.
    mpl::RouteMaps_t maps;
    std::vector<std::uint32_t> roadIds[2];
    // A road loaded in the first leg is held across the legs whose other image makes the maps
    // forget it: the handle keeps it whole.
    std::shared_ptr<const mpl::RouteRoad_t> held;
    mpl::RouteRoad_t heldCopy;
    for (int version : {0, 0, 1, 1, 0}) {
        SCOPED_TRACE(version);
        const mpl::Map_t copy(versions[version]);
        MDB_rte_cfg_type cfg;
        const mpl::RouteAnswer_t answer =
            mpl::CalculateRoute(copy, ends[version].first, copy, ends[version].second, copy, cfg, maps, 200);
        ASSERT_EQ(answer.outcome, mpl::RouteOutcome_t::kRoute);
        EXPECT_EQ(RouteGridDescribe(answer.route), legs[version]);
        roadIds[version].clear();
        for (std::size_t i = 0; i < answer.route.nodes.size(); ++i) roadIds[version].push_back(answer.route.nodes[i].GetRoadId());
        // A road's kept shape is the one of this leg's image, also once the other image's was kept.
        ASSERT_GE(roadIds[version].size(), 2u);
        {
            mpl::RouteMaps_t fresh;
            fresh.Add(copy);
            const std::uint32_t road = roadIds[version][1];
            EXPECT_EQ(maps.KeptRoadGeometry(copy.GetMapId(), road).pieces,
                      mpl::LoadRoadGeometry(fresh, copy.GetMapId(), road).pieces);
        }
        if (!held) {
            ASSERT_GE(roadIds[version].size(), 2u);
            held = maps.LoadRoad(copy.GetMapId(), roadIds[version][1]);
            heldCopy = *held;
            ASSERT_FALSE(heldCopy.pieces.empty());
        }
    }
    EXPECT_EQ(held->roadId, heldCopy.roadId);
    EXPECT_EQ(held->name, heldCopy.name);
    ASSERT_EQ(held->pieces.size(), heldCopy.pieces.size());
    for (std::size_t p = 0; p < held->pieces.size(); ++p) {
        EXPECT_EQ(held->pieces[p].lineId, heldCopy.pieces[p].lineId);
        EXPECT_EQ(held->pieces[p].points.size(), heldCopy.pieces[p].points.size());
    }
    EXPECT_EQ(roadIds[0], roadIds[1]) << "both images route over roads at the same places";

    // Emptied, the route maps read nothing of a map until it is added again.
    ASSERT_FALSE(roadIds[0].empty());
    maps.Clear();
    const std::uint32_t id = versions[0].GetMapId();
    EXPECT_THROW(maps.LoadRoad(id, roadIds[0][1]), mpl::AutoRoutingMapException_t);
    EXPECT_THROW(maps.ReadNode(id, roadIds[0][1], 0), mpl::AutoRoutingMapException_t);
    EXPECT_THROW(maps.CountRoadLinks(id, roadIds[0][1], 0), mpl::AutoRoutingMapException_t);
}

} // namespace
