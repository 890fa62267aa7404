// The route result: byte-exact engine result records in, nodes, goals, manoeuvres and their
// instruction and sign texts out, over a scripted set of route maps.

#include "mpl/MPL_AutoRoute.h"

#include "mpl/MPL_Exception.h"
#include "support/SUP_ProductFile.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace {

using support::PutU16;
using support::PutU32;

std::string ArText(std::uint32_t id, const std::string& arg = std::string())
{
    return win::LoadResourceString(id, __FILE__, __LINE__).Format(arg, __FILE__, __LINE__);
}

struct ArRecordFields_t {
    std::uint32_t map, road;
    std::uint8_t maneuver;
    std::uint32_t node, length, time;
};

std::string ArRecordBytes(const ArRecordFields_t& r)
{
    std::string b;
    PutU32(b, r.map);
    PutU16(b, r.road & 0xFFFF);
    b += static_cast<char>(r.road >> 16);
    b += static_cast<char>(r.maneuver);
    PutU16(b, r.node & 0xFFFF);
    b += static_cast<char>(r.node >> 16);
    b += '\x5A';  // engine flags
    PutU32(b, r.length);
    PutU32(b, r.time);
    b += std::string(12, '\x77');  // engine data
    return b;
}

// A whole result: header, crossing entries (lat, lon, line, point) and records.
std::string ArResultBytes(const std::vector<std::array<std::uint32_t, 4>>& crossings,
                        const std::vector<ArRecordFields_t>& records, std::uint32_t startTime = 9)
{
    std::string b;
    PutU32(b, static_cast<std::uint32_t>(records.size()));
    PutU16(b, static_cast<std::uint32_t>(crossings.size()));
    PutU16(b, 0xBEEF);
    PutU32(b, 1000);  // cost
    PutU32(b, 2000);  // length
    PutU32(b, 3000);  // time
    PutU32(b, 40);    // start length
    PutU32(b, startTime);
    PutU32(b, crossings.empty() ? 0 : 36);
    PutU32(b, static_cast<std::uint32_t>(36 + 20 * crossings.size()));
    for (const auto& c : crossings) {
        PutU32(b, c[0]);
        PutU32(b, c[1]);
        PutU32(b, c[2]);
        PutU16(b, 0xAAAA);
        PutU16(b, c[3]);
        PutU32(b, 0xCCCCCCCC);
    }
    for (const ArRecordFields_t& r : records) b += ArRecordBytes(r);
    return b;
}

mpl::RouteResult_t ArResult(const std::string& bytes)
{
    return mpl::ReadRouteResult(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

struct ArLocationFields_t {
    std::int32_t lat, lon;
    std::uint32_t first, second, toFirst, toSecond;
    std::uint16_t lineType;
    std::uint32_t road, line;
    std::uint16_t piece, point;
    std::uint32_t along, map;
};

mpl::RoadLocation_t ArLocation(const ArLocationFields_t& s)
{
    std::string b(80, '\x33');
    auto put = [&b](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    put(0, static_cast<std::uint32_t>(s.lat), 4);
    put(4, static_cast<std::uint32_t>(s.lon), 4);
    put(8, s.first, 4);
    put(12, s.second, 4);
    put(20, s.toFirst, 4);
    put(24, s.toSecond, 4);
    put(36, s.lineType, 2);
    put(44, s.road, 4);
    put(48, s.line, 4);
    put(52, s.piece, 2);
    put(54, s.point, 2);
    put(64, s.along, 4);
    put(68, s.map, 4);
    std::uint8_t raw[80];
    std::memcpy(raw, b.data(), 80);
    return mpl::ReadRoadLocation(raw);
}

// Maps 1 and 2 with roads; every road has one piece of three points unless scripted otherwise.
class ArFakeMaps_t : public mpl::RouteMapsIntf_t {
public:
    std::set<std::uint32_t> present{1, 2};
    std::vector<std::uint32_t> opened;  // OpenRouting calls
    std::map<std::uint32_t, MDB_position_type> nodePos;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::pair<std::uint16_t, std::uint16_t>> nodePlace;
    std::map<std::uint32_t, mpl::RouteRoad_t> roads;
    std::map<std::uint32_t, std::uint32_t> linkCount;  // node -> position among its road's links
    // What GetNodeLinks answers for a segment's two link positions.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<mpl::RouteNodeLink_t>> links;
    std::map<std::uint32_t, std::vector<mpl::RoadSign_t::Entry_t>> signs;  // by link position; absent: status 3
    int lineReads = 0;

    bool HasMap(std::uint32_t mapId) const override { return present.count(mapId) != 0; }
    void OpenRouting(std::uint32_t mapId) override { opened.push_back(mapId); }
    NodeData_t ReadNode(std::uint32_t mapId, std::uint32_t roadId, std::uint32_t nodeId) override
    {
        NodeData_t d;
        d.position = nodePos.count(nodeId) ? nodePos[nodeId] : MDB_position_type{std::int32_t(nodeId), 0};
        d.lineId = roadId * 10 + mapId;
        d.distanceAlong = nodeId * 2;
        auto place = nodePlace.find({roadId, nodeId});
        if (place != nodePlace.end()) {
            d.pieceIndex = place->second.first;
            d.pointIndex = place->second.second;
        }
        return d;
    }
    LineData_t ReadLine(std::uint32_t mapId, std::uint32_t lineId) override
    {
        ++lineReads;
        return {static_cast<std::uint16_t>(lineId % 100), "Line " + std::to_string(lineId) + "@" + std::to_string(mapId)};
    }
    std::uint16_t PieceOfLine(std::uint32_t, std::uint32_t, std::uint32_t lineId) override
    {
        return static_cast<std::uint16_t>(lineId % 3);
    }
    // A cache that keeps nothing: every load is a road of its own, gone once its last holder lets
    // it go, so that a conversion holding on to a road it no longer owns reads freed memory.
    std::shared_ptr<const mpl::RouteRoad_t> LoadRoad(std::uint32_t, std::uint32_t roadId) override
    {
        ++roadLoads;
        auto it = roads.find(roadId);
        if (it != roads.end()) return std::make_shared<const mpl::RouteRoad_t>(it->second);
        mpl::RouteRoad_t road;
        road.roadId = roadId;
        road.firstLabel = 5;
        road.name = "Road " + std::to_string(roadId);
        road.pieces.push_back({2, 0, roadId * 10, {{0, 0}, {0, 1000}, {0, 2000}}});
        return std::make_shared<const mpl::RouteRoad_t>(std::move(road));
    }
    int roadLoads = 0;
    std::uint32_t CountRoadLinks(std::uint32_t, std::uint32_t, std::uint32_t nodeId) override
    {
        return linkCount.count(nodeId) ? linkCount[nodeId] : nodeId;
    }
    std::vector<mpl::RouteNodeLink_t> GetNodeLinks(std::uint32_t, std::uint32_t, std::uint32_t a, std::uint32_t b) override
    {
        auto it = links.find({a, b});
        return it == links.end() ? std::vector<mpl::RouteNodeLink_t>() : it->second;
    }
    mpl::RoadSign_t ReadRoadSign(std::uint32_t, const mpl::RouteNodeLink_t& link) override
    {
        auto it = signs.find(link.position);
        if (it == signs.end()) throw mpl::MdbException_t(__FILE__, __LINE__, 3, "");
        return mpl::RoadSign_t(it->second, 6);
    }
};

const ArLocationFields_t kArStart{100, 200, 11, 12, 300, 400, 6, 7, 71, 0, 1, 5000, 1};
const ArLocationFields_t kArEnd{900, 800, 21, 22, 500, 600, 6, 8, 81, 0, 1, 6000, 1};

TEST(MplRouteResult, ReadsTheEngineLayoutByteForByte)
{
    const std::string bytes =
        ArResultBytes({{0x11223344, 0x80000001, 0x0A0B0C0D, 0x1234}},
                    {{7, 0x00ABCDEF, 0xE2, 0x00123456, 1, 2}, {0x01020304, 0xFFFFFF, 0x14, 0xFFFFFF, 3, 4}});
    const mpl::RouteResult_t r = ArResult(bytes);
    EXPECT_EQ(r.header.recordCount, 2u);
    EXPECT_EQ(r.header.crossingCount, 1u);
    EXPECT_EQ(r.header.cost, 1000u);
    EXPECT_EQ(r.header.length, 2000u);
    EXPECT_EQ(r.header.time, 3000u);
    EXPECT_EQ(r.header.startLength, 40u);
    EXPECT_EQ(r.header.startTime, 9u);
    ASSERT_EQ(r.crossings.size(), 1u);
    EXPECT_EQ(r.crossings[0].lat, 0x11223344);
    EXPECT_EQ(r.crossings[0].lon, static_cast<std::int32_t>(0x80000001u));
    EXPECT_EQ(r.crossings[0].lineId, 0x0A0B0C0Du);
    EXPECT_EQ(r.crossings[0].pointIndex, 0x1234u);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].MapId(), 7u);
    EXPECT_EQ(r.records[0].RoadId(), 0xABCDEFu);
    EXPECT_EQ(r.records[0].GetManeuver().GetByte(), 0xE2u);
    EXPECT_EQ(r.records[0].NodeId(), 0x123456u);
    EXPECT_EQ(r.records[1].MapId(), 0x01020304u);
    EXPECT_EQ(r.records[1].RoadId(), mpl::kRouteNoId24);
    EXPECT_EQ(r.records[1].NodeId(), mpl::kRouteNoId24);
    EXPECT_EQ(std::memcmp(r.records[1].bytes.data(), bytes.data() + 36 + 20 + 32, 32), 0) << "kept whole";

    const mpl::RoadLocation_t l = ArLocation(kArStart);
    EXPECT_EQ(std::make_tuple(l.lat, l.lon, l.firstNode, l.secondNode, l.lengthToFirst, l.lengthToSecond),
              std::make_tuple(100, 200, 11u, 12u, 300u, 400u));
    EXPECT_EQ(std::make_tuple(l.lineType, l.roadId, l.lineId, l.pieceIndex, l.pointIndex, l.distanceAlong, l.mapId),
              std::make_tuple(std::uint16_t{6}, 7u, 71u, std::uint16_t{0}, std::uint16_t{1}, 5000u, 1u));

    // Counts or offsets beyond the buffer are refused, never read.
    for (std::size_t cut : {std::size_t{0}, std::size_t{35}, bytes.size() - 1}) {
        const std::string shorter = bytes.substr(0, cut);
        EXPECT_THROW(ArResult(shorter), mpl::MdbException_t) << cut;
    }
    std::string badOffset = bytes;
    badOffset[32] = 8;  // records inside the header
    EXPECT_THROW(ArResult(badOffset), mpl::MdbException_t);
    std::string hugeCount = bytes;
    hugeCount[3] = '\x7F';
    EXPECT_THROW(ArResult(hugeCount), mpl::MdbException_t);
}

TEST(MplAutoRoute, NoRecordsGivesStartAndDestination)
{
    ArFakeMaps_t maps;
    const mpl::AutoRoute_t route(ArResult(ArResultBytes({}, {})), ArLocation(kArStart), maps, ArLocation(kArEnd));
    ASSERT_EQ(route.nodes.size(), 2u);
    EXPECT_EQ(route.nodes[0].GetManeuver().GetKind(), 22u);
    EXPECT_EQ(route.nodes[1].GetManeuver().GetKind(), 23u);
    const auto& start = dynamic_cast<const mpl::Goal_t&>(route.nodes[0]);
    const auto& end = dynamic_cast<const mpl::Goal_t&>(route.nodes[1]);
    EXPECT_TRUE(start.TowardsFirstNode());
    EXPECT_TRUE(end.TowardsFirstNode());
    EXPECT_EQ(start.GetNodeId(), 12u);
    EXPECT_EQ(start.GetLength(), 300u);
    EXPECT_EQ(start.GetDistanceAlongRoad(), 5000u);
    EXPECT_EQ(start.GetTime(), 9.0);
    EXPECT_EQ(start.GetRoadName(), "Line 71@1");
    EXPECT_EQ(end.GetTime(), 0.0);
    EXPECT_EQ(route.nodeBehindStart, 12u);
    EXPECT_EQ(route.nodeBeyondEnd, 21u);
    EXPECT_EQ(std::make_tuple(route.cost, route.length, route.time, route.startLength),
              std::make_tuple(1000u, 2000u, 3000u, 40u));
    EXPECT_TRUE(maps.opened.empty());
}

TEST(MplAutoRoute, NodesGoalsAndMapCrossings)
{
    ArFakeMaps_t maps;
    // Start on map 1 towards its second node 12; a node on the start road (road taken from the
    // goal); a crossing out of map 1 and into map 2; a node on map 2; the end on map 2 reached
    // at its second node.
    ArLocationFields_t end = kArEnd;
    end.map = 2;
    end.first = 21;
    end.second = 31;
    const std::string bytes = ArResultBytes({{10, 20, 301, 4}, {11, 21, 302, 5}},
                                          {{1, 0xFFFFFF, 2, 12, 1, 6},
                                           {1, 9, 0x54, 0xFFFFFF, 70, 8},
                                           {2, 9, 0x35, 0xFFFFFF, 80, 9},
                                           {2, 9, 0xE8, 31, 90, 10}});
    const mpl::AutoRoute_t route(ArResult(bytes), ArLocation(kArStart), maps, ArLocation(end));
    ASSERT_EQ(route.nodes.size(), 6u);
    const auto& start = dynamic_cast<const mpl::Goal_t&>(route.nodes[0]);
    EXPECT_FALSE(start.TowardsFirstNode()) << "the route leaves by node 12, the second";
    EXPECT_EQ(start.GetNodeId(), 11u);
    EXPECT_EQ(start.GetLength(), 400u);
    EXPECT_EQ(start.PlaceOnRoad().second, 2u) << "point index one higher away from the first node";
    EXPECT_EQ(route.nodeBehindStart, 11u);

    const auto& node = dynamic_cast<const mpl::Node_t&>(route.nodes[1]);
    EXPECT_EQ(node.GetRoadId(), 7u) << "0xFFFFFF: the road of the goal before";
    EXPECT_EQ(node.GetNodeId(), 12u);
    EXPECT_EQ(node.GetLength(), 107u) << "1 m in map units, rounded";
    EXPECT_EQ(node.GetRoadName(), "Road 7");
    EXPECT_EQ(node.GetLineId(), 71u);

    // (Out of the bridge map, then into it again: each crossing takes the entry of its place.)
    const auto& out = dynamic_cast<const mpl::Goal_t&>(route.nodes[2]);
    EXPECT_EQ(out.GetManeuver().GetKind(), 20u);
    EXPECT_EQ(out.GetPosition().lat, 10) << "the route's first crossing uses the first entry";
    EXPECT_EQ(out.GetLineId(), 301u);
    EXPECT_EQ(out.PlaceOnRoad(), (std::pair<std::uint16_t, std::uint16_t>{301 % 3, 4}));
    EXPECT_EQ(out.GetLength(), 70u) << "the record's length unchanged";
    EXPECT_EQ(out.GetNodeId(), mpl::kRouteNoNode);
    const auto& in = dynamic_cast<const mpl::Goal_t&>(route.nodes[3]);
    EXPECT_EQ(in.GetManeuver().GetKind(), 21u);
    EXPECT_EQ(in.GetPosition().lat, 11) << "the second crossing the second entry";
    EXPECT_EQ(in.GetMapId(), 2u);

    EXPECT_EQ(maps.opened, (std::vector<std::uint32_t>{1, 2}));
    const auto& dest = dynamic_cast<const mpl::Goal_t&>(route.nodes[5]);
    EXPECT_FALSE(dest.TowardsFirstNode());
    EXPECT_EQ(dest.PlaceOnRoad().second, 2u);
    EXPECT_EQ(route.nodeBeyondEnd, 21u) << "the last node is the end's second node: the first lies beyond";

    // Clones are equal in every slot.
    for (std::size_t i = 0; i < route.nodes.size(); ++i) {
        const mpl::AbstNode_t& a = route.nodes[i];
        const std::unique_ptr<mpl::AbstNode_t> b = a.Clone();
        EXPECT_EQ(std::make_tuple(a.GetRoadName(), a.GetRoadId(), a.GetLineType(), a.GetLineId(), a.GetNodeId(),
                                  a.GetMapId(), a.GetManeuver().GetByte(), a.GetLength(), a.GetDistanceAlongRoad(),
                                  a.GetTime(), a.PlaceOnRoad(), a.text),
                  std::make_tuple(b->GetRoadName(), b->GetRoadId(), b->GetLineType(), b->GetLineId(), b->GetNodeId(),
                                  b->GetMapId(), b->GetManeuver().GetByte(), b->GetLength(), b->GetDistanceAlongRoad(),
                                  b->GetTime(), b->PlaceOnRoad(), b->text))
            << i;
    }
}

// The engine fills one entry per crossing record in route order: into the bridge map (21, sub
// code 1) and out of it (20, sub code 2), into another family before the search's two sides
// met (21, sub code 3) and after it (20, sub code 4). Entry k lies at latitude 10 + k.
TEST(MplAutoRoute, CrossingGoalsTakeTheirEntriesInRouteOrder)
{
    struct Crossing_t {
        std::uint32_t map;
        std::uint8_t maneuver;
    };
    struct Case_t {
        const char* label;
        std::vector<Crossing_t> crossings;
    };
    const Case_t cases[] = {
        {"into the bridge map and out of it", {{2, 0x35}, {2, 0x54}}},
        {"out of the bridge map the route starts in", {{1, 0x54}}},
        {"into another family before and after the meeting", {{2, 0x75}, {2, 0x94}}},
        {"three family changes", {{2, 0x75}, {1, 0x75}, {1, 0x94}}},
        {"a family change, then through the bridge map", {{2, 0x75}, {1, 0x35}, {1, 0x54}}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::array<std::uint32_t, 4>> entries;
        std::vector<ArRecordFields_t> records{{1, 7, 2, 12, 10, 1}};
        for (std::size_t k = 0; k < c.crossings.size(); ++k) {
            entries.push_back({static_cast<std::uint32_t>(10 + k), 20, static_cast<std::uint32_t>(301 + k), 4});
            records.push_back({c.crossings[k].map, 9, c.crossings[k].maneuver, 0xFFFFFF, 5, 1});
            records.push_back({c.crossings[k].map, 9, 0, static_cast<std::uint32_t>(40 + k), 5, 1});
        }
        ArLocationFields_t end = kArEnd;
        end.map = records.back().map;
        ArFakeMaps_t maps;
        const mpl::AutoRoute_t route(ArResult(ArResultBytes(entries, records)), ArLocation(kArStart), maps, ArLocation(end));
        std::vector<std::int32_t> seen;
        for (std::size_t i = 0; i < route.nodes.size(); ++i)
            if (route.nodes[i].GetManeuver().IsCrossing()) {
                seen.push_back(route.nodes[i].GetPosition().lat);
                EXPECT_EQ(route.nodes[i].GetLineId(), 301u + (seen.back() - 10));
            }
        std::vector<std::int32_t> expected;
        for (std::size_t k = 0; k < c.crossings.size(); ++k) expected.push_back(static_cast<std::int32_t>(10 + k));
        EXPECT_EQ(seen, expected);
    }
}

TEST(MplAutoRoute, MissingMapsAndBrokenCrossings)
{
    struct Case_t {
        std::set<std::uint32_t> present;
        std::string bytes;
        unsigned line;  // 0: glo::Assert_t
    };
    const Case_t cases[] = {
        {{2}, ArResultBytes({}, {}), 0 + 73},
        {{1}, ArResultBytes({}, {{2, 9, 2, 5, 1, 1}}), 97},
        {{1, 2}, ArResultBytes({{1, 1, 1, 1}}, {{1, 9, 0x34, 0xFFFFFF, 1, 1}}), 0},  // kind 20, sub code 1
        {{1, 2}, ArResultBytes({{1, 1, 1, 1}}, {{1, 9, 0x95, 0xFFFFFF, 1, 1}}), 0},  // kind 21, sub code 4
        {{1, 2}, ArResultBytes({{1, 1, 1, 1}}, {{1, 9, 0x75, 0xFFFFFF, 1, 1}, {1, 9, 0x94, 0xFFFFFF, 1, 1}}), 0},  // one entry short
        {{1, 2}, ArResultBytes({}, {{1, 9, 0x35, 0xFFFFFF, 1, 1}}), 0},              // no entries
        {{1, 2}, ArResultBytes({{1, 1, 1, 1}}, {{1, 9, 0x02, 0xFFFFFF, 1, 1}}), 0},  // not a crossing kind
    };
    for (const Case_t& c : cases) {
        ArFakeMaps_t maps;
        maps.present = c.present;
        try {
            mpl::AutoRoute_t(ArResult(c.bytes), ArLocation(kArStart), maps, ArLocation(kArEnd));
            ADD_FAILURE() << "no exception";
        } catch (const mpl::AutoRoutingMapException_t& e) {
            EXPECT_EQ(e.GetLine(), c.line);
            EXPECT_STREQ(e.GetSourceFile(), "MPL_AutoRoute");
            if (c.line == 73) {
                EXPECT_EQ(maps.lineReads, 0) << "before any node exists";
            }
        } catch (const glo::Assert_t&) {
            EXPECT_EQ(c.line, 0u);
        }
    }
    ArFakeMaps_t maps;
    ArLocationFields_t end = kArEnd;
    end.map = 3;
    try {
        mpl::AutoRoute_t(ArResult(ArResultBytes({}, {})), ArLocation(kArStart), maps, ArLocation(end));
        FAIL() << "no exception";
    } catch (const mpl::AutoRoutingMapException_t& e) {
        EXPECT_EQ(e.GetLine(), 153u);
    }
}

TEST(MplAutoRoute, StartHeadingAndManeuverTexts)
{
    EXPECT_EQ(mpl::CompassSectorText(22.5), 6525u);
    EXPECT_EQ(mpl::CompassSectorText(22.6), 6526u);
    EXPECT_EQ(mpl::CompassSectorText(337.5), 6532u);
    EXPECT_EQ(mpl::CompassSectorText(337.6), 6525u);
    EXPECT_EQ(mpl::CompassSectorText(180.0), 6529u);
    EXPECT_EQ(mpl::CompassSectorText(0.0), 6525u);

    // Two nodes: the heading from the start towards the destination (due east here).
    ArFakeMaps_t maps;
    ArLocationFields_t east = kArEnd;
    east.lat = kArStart.lat;
    east.lon = kArStart.lon + 100000;
    mpl::AutoRoute_t two(ArResult(ArResultBytes({}, {})), ArLocation(kArStart), maps, ArLocation(east));
    EXPECT_EQ(two.nodes[0].text, ArText(6527, "Road 7"));
    EXPECT_EQ(two.nodes[1].text, "") << "the destination gets no text here";
    // Within 2 m of the start: no text at all.
    ArLocationFields_t near = kArStart;
    near.toFirst = 214;
    mpl::AutoRoute_t none(ArResult(ArResultBytes({}, {})), ArLocation(near), maps, ArLocation(east));
    EXPECT_EQ(none.nodes[0].text, "");

    // Manoeuvres: a turn onto a ramp without a name, the same with the next-road flag, kind 9,
    // a turn on a named road, an exit (kind 10, left, second flag).
    maps.roads[50] = {50, -1, {{8, 0, 500, {{0, 0}, {10, 0}}}}, ""};
    maps.roads[51] = {51, 5, {{2, 0, 510, {{0, 0}, {10, 0}}}}, "Elm"};
    maps.nodePlace[{7, 12}] = {0, 2};
    const std::string bytes = ArResultBytes({}, {{1, 7, 2, 12, 10, 1},
                                               {1, 50, 2, 13, 10, 1},
                                               {1, 50, 0x22, 14, 10, 1},
                                               {1, 51, 9, 15, 10, 1},
                                               {1, 51, 5, 16, 10, 1},
                                               {1, 51, 0xCA, 17, 10, 1}});
    mpl::AutoRoute_t route(ArResult(bytes), ArLocation(kArStart), maps, ArLocation(kArEnd));
    ASSERT_EQ(route.nodes.size(), 8u);
    // The start road runs from point 1 (start) to point 2 (node 12): east.
    EXPECT_EQ(route.nodes[0].text, ArText(6527, "Road 7"));
    EXPECT_EQ(route.nodes[1].text, ArText(6541, "Road 7"));
    // Node 13 leaves on ramp 50, which leads on to road 51 ("Elm"): the ramp wording with the name.
    EXPECT_EQ(route.nodes[2].text, ArText(6540, "Elm"));
    EXPECT_EQ(route.nodes[3].text, ArText(6541, "Elm")) << "the next-road flag: the normal wording";
    EXPECT_EQ(route.nodes[4].text, "") << "kind 9 has no text";
    EXPECT_EQ(route.nodes[5].text, ArText(6550, "Elm")) << "code 5 is a sharp left";
    EXPECT_EQ(route.nodes[6].text, ArText(6551, "Elm"));
    EXPECT_EQ(route.nodes[7].text, "");
}

// A start at its node (within 2 m) whose only stretch ends at a destination found on another
// road of the next junction (a goal at a junction keeps the road it was found on): the start's
// heading is the one towards the destination. It failed an internal check, which stopped a
// recalculation near the goal.
TEST(MplAutoRoute, AStartAtItsNodeBeforeADestinationOnAnotherRoad)
{
    ArFakeMaps_t maps;
    ArLocationFields_t atNode = kArStart;
    atNode.toSecond = 100;  // node 12 lies under 2 m ahead
    maps.nodePos[12] = {0, 0};
    ArLocationFields_t end = kArEnd;  // on road 8, north-east of node 12
    end.lat = 10000;
    end.lon = 10000;
    ASSERT_NE(end.road, 7u);
    mpl::AutoRoute_t route(ArResult(ArResultBytes({}, {{1, 7, 2, 12, 10, 1}})), ArLocation(atNode), maps, ArLocation(end));
    ASSERT_EQ(route.nodes.size(), 3u);
    EXPECT_EQ(route.nodes[0].text, ArText(6526, "Road 7")) << "north-east, towards the destination";
}

// The manoeuvres the route records name by code and the voice speaks by the same codes: onto a
// ferry (12), off it (13), into a roundabout (14: no text, its exit names the way) and back (4).
TEST(MplAutoRoute, FerryRoundaboutAndTurnBackTexts)
{
    ArFakeMaps_t maps;
    maps.roads[51] = {51, 5, {{2, 0, 510, {{0, 0}, {10, 0}}}}, "Elm"};
    const std::string bytes = ArResultBytes({}, {{1, 7, 2, 12, 10, 1},
                                               {1, 51, 12, 13, 10, 1},
                                               {1, 51, 13, 14, 10, 1},
                                               {1, 51, 14, 15, 10, 1},
                                               {1, 51, 4, 16, 10, 1}});
    mpl::AutoRoute_t route(ArResult(bytes), ArLocation(kArStart), maps, ArLocation(kArEnd));
    ASSERT_EQ(route.nodes.size(), 7u);
    EXPECT_EQ(route.nodes[2].text, ArText(6559, "Elm")) << "onto the ferry";
    EXPECT_EQ(route.nodes[3].text, ArText(6571, "Elm")) << "off the ferry";
    EXPECT_EQ(route.nodes[4].text, "") << "entering a roundabout is no ferry";
    EXPECT_EQ(route.nodes[5].text, ArText(6562, "Elm")) << "turning back";
}

// The turn codes 1 to 7 by angle, as the engine writes them and the turn pictures draw them: each
// says the side and the sharpness of its own turn.
TEST(MplAutoRoute, TurnTextsFollowTheTurnCodes)
{
    ArFakeMaps_t maps;
    maps.roads[51] = {51, 5, {{2, 0, 510, {{0, 0}, {10, 0}}}}, "Elm"};
    const struct {
        std::uint8_t code;
        const char* text;
    } cases[] = {
        {1, "Turn slightly right onto Elm"}, {2, "Turn right onto Elm"}, {3, "Turn sharply right onto Elm"},
        {5, "Turn sharply left onto Elm"},   {6, "Turn left onto Elm"},  {7, "Turn slightly left onto Elm"},
    };
    for (const auto& c : cases) {
        const std::string bytes = ArResultBytes({}, {{1, 7, 2, 12, 10, 1}, {1, 51, c.code, 13, 10, 1}});
        mpl::AutoRoute_t route(ArResult(bytes), ArLocation(kArStart), maps, ArLocation(kArEnd));
        ASSERT_EQ(route.nodes.size(), 4u) << int(c.code);
        EXPECT_EQ(route.nodes[2].text, c.text) << "code " << int(c.code);
    }
}

// Onto a road without a name every instruction says so, in the words of the one with a name
// (never "Turn left onto " with nothing after it); the start too.
TEST(MplAutoRoute, InstructionsOntoARoadWithoutANameSaySo)
{
    ArFakeMaps_t maps;
    maps.roads[51] = {51, 5, {{2, 0, 510, {{0, 0}, {10, 0}}}}, ""};
    const struct {
        std::uint8_t code;
        const char* text;
    } cases[] = {
        {6, "Turn left onto an unnamed road"},     {2, "Turn right onto an unnamed road"},
        {1, "Turn slightly right onto an unnamed road"}, {7, "Turn slightly left onto an unnamed road"},
        {8, "Continue onto an unnamed road"},       {4, "Make a U-turn onto an unnamed road"},
        {25, "Keep right onto an unnamed road"},    {24, "Keep left onto an unnamed road"},
        {12, "Take the ferry"},                     {13, "Leave the ferry onto an unnamed road"},
    };
    for (const auto& c : cases) {
        const std::string bytes = ArResultBytes({}, {{1, 7, 2, 12, 10, 1}, {1, 51, c.code, 13, 10, 1}});
        mpl::AutoRoute_t route(ArResult(bytes), ArLocation(kArStart), maps, ArLocation(kArEnd));
        ASSERT_EQ(route.nodes.size(), 4u) << int(c.code);
        EXPECT_EQ(route.nodes[2].text, c.text) << "code " << int(c.code);
        EXPECT_EQ(route.nodes[1].text, "Turn right onto Road 7") << "a road with a name keeps it";
    }
    // The start road without a name (the fake roads run north).
    maps.roads[7] = {7, 5, {{2, 0, 70, {{0, 0}, {0, 1000}, {0, 2000}}}}, ""};
    const mpl::AutoRoute_t route(ArResult(ArResultBytes({}, {{1, 7, 2, 12, 10, 1}, {1, 51, 6, 13, 10, 1}})),
                                 ArLocation(kArStart), maps, ArLocation(kArEnd));
    ASSERT_EQ(route.nodes.size(), 4u);
    EXPECT_EQ(route.nodes[0].text.rfind("Head ", 0), 0u) << route.nodes[0].text;
    EXPECT_NE(route.nodes[0].text.find(" on an unnamed road"), std::string::npos) << route.nodes[0].text;
    EXPECT_EQ(route.nodes[1].text, "Turn right onto an unnamed road");
}

TEST(MplAutoRoute, SignTexts)
{
    // A chain of nodes 12..19 on road 7; link positions are the node ids. The sign link found
    // at the last segment matches a segment s-t back.
    auto run = [](std::size_t back, bool withSigns, std::uint32_t unpositioned = 0) {
        ArFakeMaps_t maps;
        // A node on a road without link positions (no node data there).
        if (unpositioned != 0) maps.linkCount[unpositioned] = mpl::kRouteNoLinkPosition;
        std::vector<ArRecordFields_t> records;
        for (std::uint32_t n = 12; n <= 19; ++n) records.push_back({1, 7, 2, n, 10, 1});
        ArLocationFields_t end = kArEnd;
        end.first = 20;
        maps.linkCount[20] = 20;
        // Segments: i=0 (start goal, 11->12), 1 (12->13), ..., 8 (19->destination, 20); only
        // the last one's links hold the sign link.
        const std::uint32_t a = 11 + static_cast<std::uint32_t>(8 - back);
        mpl::RouteNodeLink_t link;
        link.roadId = 7;
        link.position = a;
        maps.links[{19, 20}] = {link};
        if (withSigns) maps.signs[a] = {{2, "Exit City"}};
        return mpl::AutoRoute_t(ArResult(ArResultBytes({}, records)), ArLocation(kArStart), maps, ArLocation(end));
    };
    for (std::size_t back = 1; back <= 5; ++back) {
        const mpl::AutoRoute_t route = run(back, true);
        const std::size_t k = 8 - back + 1;  // the node after the matched segment
        const std::string sign = mpl::RoadSign_t({{2, "Exit City"}}, 6).GetText(mpl::Maneuver_t::FromByte(2), "");
        if (back <= 4)
            EXPECT_EQ(route.nodes[k].text, sign) << back;
        else
            EXPECT_EQ(route.nodes[k].text, ArText(6541, "Road 7")) << "five segments back is too far";
    }
    // Segments without link positions (node 18: the two segments that meet there) still take
    // their places in the look-back: three segments back applies, five stay too far.
    {
        const std::string sign = mpl::RoadSign_t({{2, "Exit City"}}, 6).GetText(mpl::Maneuver_t::FromByte(2), "");
        EXPECT_EQ(run(3, true, 18).nodes[6].text, sign);
        EXPECT_EQ(run(5, true, 18).nodes[4].text, ArText(6541, "Road 7"));
    }
    // A link without sign data keeps the manoeuvre text instead of losing the leg.
    const mpl::AutoRoute_t route = run(2, false);
    EXPECT_EQ(route.nodes.size(), 10u);
    EXPECT_EQ(route.nodes[7].text, ArText(6541, "Road 7"));
}

} // namespace
