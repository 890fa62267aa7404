#ifndef TESTS_MAPGEN_MAPGEN_ROADMAPCHECK_H
#define TESTS_MAPGEN_MAPGEN_ROADMAPCHECK_H
// MAPGEN_RoadMapCheck.h - a planned and encoded road map opened by the engine, and the check
// that every node and link of it reads back through the routing graph readers as planned.

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_RoadNetwork.h"

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/network/MDB_Graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace mapcheck {

using support::kRnNone;
using support::RnMap_t;
using support::RoadNetwork_t;

inline int ReadNode(MDB_map_type* map, std::int32_t id, MDB_node_type* node, MDB_route_rec_type* rec);
inline int ReadLinks(MDB_map_type* map, std::int32_t id, std::vector<MDB_link_type>* out, std::uint32_t* end);

// A planned and encoded map, opened by the engine.
struct OpenRoadMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(64);
    MDB_map_type map;
    int opened = -1;
    explicit OpenRoadMap_t(const RnMap_t& m)
    {
        support::MapDesc_t d;
        d.name = m.name;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = static_cast<std::int32_t>((std::int64_t{m.north} + m.south) / 2);
        s.lon = static_cast<std::int32_t>((std::int64_t{m.east} + m.west) / 2);
        s.halfWidth = static_cast<std::uint16_t>(std::min<std::int64_t>(0x7FFF, (std::int64_t{m.east} - m.west) / 2 + 1));
        s.halfHeight = static_cast<std::uint16_t>(std::min<std::int64_t>(0x7FFF, (std::int64_t{m.north} - m.south) / 2 + 1));
        d.subdivs.push_back(s);
        d.raw["NET"] = m.net;
        d.raw["NOD"] = m.nod;
        support::BuildMap(d).InstallInto(*image);
        opened = MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image));
    }
    ~OpenRoadMap_t() { MDB_close_map(&map); }

    int Node(std::int32_t id, MDB_node_type* node, MDB_route_rec_type* rec) { return ReadNode(&map, id, node, rec); }
    int Links(std::int32_t id, std::vector<MDB_link_type>* out, std::uint32_t* end = nullptr)
    {
        return ReadLinks(&map, id, out, end);
    }
};

// A node with its routing record and position; its links (all levels).
inline int ReadNode(MDB_map_type* map, std::int32_t id, MDB_node_type* node, MDB_route_rec_type* rec)
{
    node->id = id;
    if (int st = MDB_node_record(map, node)) return st;
    if (int st = MDB_road_record(map, node->record, rec)) return st;
    return MDB_read_node_pos(map, rec, node, 24, nullptr);
}
inline int ReadLinks(MDB_map_type* map, std::int32_t id, std::vector<MDB_link_type>* out, std::uint32_t* end = nullptr)
{
    MDB_node_type node;
    MDB_route_rec_type rec;
    if (int st = ReadNode(map, id, &node, &rec)) return st;
    out->assign(64, MDB_link_type());
    int count = 0;
    MDB_link_req_type req;
    req.node = &node;
    req.record = &rec;
    req.links = out->data();
    req.room = 64;
    req.count = &count;
    req.end_pos = end;
    req.all_levels = true;
    const int st = MDB_read_node_links(map, &req, nullptr);
    out->resize(static_cast<std::size_t>(count));
    return st;
}

// Every node of the map at its position with its boundary mark, and every link with its target,
// road, length, heading, one-way marks, class, levels, toll, access and speed; with labels (label
// offset -> text) the roads' names too. Adds the map's junctions and the metres of its forward
// links to the totals.
inline void ExpectRoadMapReadsBack(MDB_map_type* map, const RoadNetwork_t& net, const RnMap_t& m,
                                   const std::map<std::uint32_t, std::string>* labels, std::set<std::uint32_t>* seenJunctions,
                                   std::uint64_t* forwardMetres)
{
    for (std::uint32_t i = 0; i < m.nodes.size(); ++i) {
        const support::RnNode_t& n = m.nodes[i];
        if (n.junction != kRnNone) seenJunctions->insert(n.junction);
        MDB_node_type node;
        MDB_route_rec_type rec;
        ASSERT_EQ(MDB_OK, ReadNode(map, n.id, &node, &rec)) << "node " << i;
        EXPECT_EQ(n.pos.lat * 256, node.pos.lat);
        EXPECT_EQ(n.pos.lon * 256, node.pos.lon);
        EXPECT_EQ(n.boundary, (node.flags & 0x08) != 0);
        std::vector<MDB_link_type> links;
        ASSERT_EQ(MDB_OK, ReadLinks(map, n.id, &links, nullptr)) << "node " << i;
        // The map's links from this node, matched by target, road and direction.
        std::vector<const support::RnLink_t*> expected;
        for (const support::RnLink_t& l : m.links)
            if (l.from == i) expected.push_back(&l);
        ASSERT_EQ(expected.size(), links.size()) << "node " << i;
        for (std::size_t k = 0; k < links.size(); ++k) {
            const MDB_link_type& got = links[k];
            const support::RnLink_t* match = nullptr;
            for (const support::RnLink_t* l : expected)
                if (static_cast<std::uint32_t>(m.nodes[l->to].id) == got.target && m.roadOffsets[l->road] == got.road &&
                    l->forward == ((got.flags & MDB_LINK_DIRECTION) != 0))
                    match = l;
            ASSERT_NE(nullptr, match) << "link " << k << " of node " << i;
            const support::RnLink_t& want = *match;
            const support::RnRoad_t& road = net.roads[want.road];
            SCOPED_TRACE("link " + std::to_string(k) + " of node " + std::to_string(i));
            EXPECT_EQ(want.metres, got.length);
            EXPECT_EQ(want.heading, got.heading);
            const std::uint32_t oneWay = road.oneWay ? (want.forward ? 1u : 2u) : 0u;
            EXPECT_EQ(oneWay, got.flags & MDB_LINK_ONEWAY_MASK);
            EXPECT_EQ(road.roadClass, MDB_link_class(got));
            EXPECT_EQ(road.level, MDB_link_road_level(got));
            EXPECT_EQ(road.level, (got.flags >> MDB_LINK_LEVEL_SHIFT) & 7);
            EXPECT_EQ(road.toll, (got.flags & MDB_LINK_TOLL) != 0);
            EXPECT_EQ(road.access, MDB_link_access(got));
            EXPECT_EQ(road.speed, got.class_byte & 7);
            if (want.forward) *forwardMetres += got.length;
        }
    }
    // The roads' names.
    if (!labels) return;
    for (std::uint32_t r : m.roads) {
        MDB_ulnk_hdr_type rec;
        ASSERT_EQ(MDB_OK, MDB_road_get(map, static_cast<std::int32_t>(m.roadOffsets[r]), &rec));
        ASSERT_EQ(net.roads[r].names.size(), rec.label_count);
        for (std::size_t k = 0; k < net.roads[r].names.size(); ++k)
            EXPECT_EQ(net.roads[r].names[k], labels->at(static_cast<std::uint32_t>(rec.labels[k])));
    }
}

// The same over the map opened from the planned map's own subfiles.
inline void ExpectRoadMapReadsBack(const RoadNetwork_t& net, const RnMap_t& m, const std::map<std::uint32_t, std::string>* labels,
                                   std::set<std::uint32_t>* seenJunctions, std::uint64_t* forwardMetres)
{
    OpenRoadMap_t open(m);
    ASSERT_EQ(MDB_OK, open.opened) << m.name;
    ExpectRoadMapReadsBack(&open.map, net, m, labels, seenJunctions, forwardMetres);
}

} // namespace mapcheck

#endif
