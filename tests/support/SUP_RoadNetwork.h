#ifndef TESTS_SUPPORT_SUP_ROADNETWORK_H
#define TESTS_SUPPORT_SUP_ROADNETWORK_H
// SUP_RoadNetwork.h - whole road networks as routable maps: a description of junctions, roads
// (class, speed, level, one-way, toll, access, names) and turn bans, cut into a grid of adjacent
// maps with boundary nodes where roads cross a map edge, and written as the NET road records and
// the NOD node section (routing records, node headers, full-form or compact link lists, the
// boundary-node table) of each map.
//
// Positions are map units (2^24 to the full circle). Link lengths are whole metres, as the link
// records report them; an edge without a given length gets its length along its shape.
//
// Nodes are written with 20-bit position deltas and 9-bit target codes (far-node table indexes
// for targets in other routing records, 14-bit relative ids within the record); link lengths in
// units of 2 semicircles. A boundary node carries node flag bit 3 with zero extra position bits.
//
// Turn bans at a node (node flag bit 4) are written right after the node's link list: a count
// byte, then per ban a restriction record: a 24-bit header (kind 7, node count - 1 in bits 13 to
// 17), three 16-bit node entries (far-node table indexes of the node before, the node itself and
// the node after) and two road indexes (arriving road, leaving road), a timed ban's time-condition list behind its record
// (header bit 8).

#include "support/SUP_MapBuilder.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace support {

struct AddrData_t;

struct RnPos_t {
    std::int32_t lat = 0;  // map units
    std::int32_t lon = 0;
    bool operator==(const RnPos_t& o) const { return lat == o.lat && lon == o.lon; }
};

struct RnRoad_t {
    std::vector<std::uint32_t> junctions;  // in the road's direction, two at least
    // Per edge (junction i to i + 1): optional shape points between them and the length in
    // metres (0: measured along the shape).
    std::vector<std::vector<RnPos_t>> shapes;
    std::vector<std::uint32_t> lengths;
    std::uint8_t roadClass = 0;  // 0 to 7
    std::uint8_t speed = 3;      // speed code 0 to 7
    std::uint8_t level = 0;      // routing level 0 to 4; the road's links carry it
    std::uint8_t lineType = 6;   // line type of its class run
    bool oneWay = false;
    bool toll = false;
    std::uint16_t access = 0;        // 10 access bits, 0 open to all
    std::vector<std::string> names;  // up to four label texts
    // The road's shape points count as steps of its node data too (steps that are no routing
    // nodes), as the points a line marks for other uses do.
    bool shapeSteps = false;
    // Restriction marks (bits 0 to 6) of the step at one of the road's junctions (`markedAt`, an
    // index into junctions; -1 none), written as the road's step mark table.
    std::int32_t markedAt = -1;
    std::uint8_t marks = 0;
    // The road record's flag (bit 1 of the byte before the record).
    bool recordFlag = false;
    // A road no vehicle is routed on (a footway, a track closed to every vehicle): its points
    // here and no junctions. Its map pieces carry its names and house numbers as any road's do,
    // but it has no nodes, no links and no node data, so no route starts, ends or passes on it.
    std::vector<RnPos_t> line;
    bool Routable() const { return line.empty(); }
};

// An exit sign on road `road`, posted at the step before junction `junction` for traffic in the
// road's direction (forward) or at the step after it for traffic against it, for the exit onto
// road `exit`, which leaves the junction in its own direction. Entries (kind, text): kind 0 a
// number (its decimal digits in text), 1 an exit reference, 2 and 3 destinations, 4 and 5 more;
// kinds 1 to 5 are label texts.
struct RnSign_t {
    std::uint32_t road = 0;
    std::uint32_t junction = 0;
    std::uint32_t exit = 0;
    bool forward = true;
    std::vector<std::pair<std::uint8_t, std::string>> entries;
};

// One time condition of a restriction, as the NOD time-condition list holds it: kind 0 a
// time window alone, 1 to 10 a calendar value from `from` to `until` (0: `from` alone), the
// window from start to end in minutes of the day (1500 and 1501 the two special times).
struct RnTimeCond_t {
    std::uint8_t kind = 0;
    std::uint32_t from = 0;
    std::uint32_t until = 0;
    std::uint16_t start = 0;
    std::uint16_t end = 1439;
    bool negated = false;
    bool fromEnd = false;
};

// The bytes of a time-condition list (the last record marked).
Bytes_t RnTimeBlock(const std::vector<RnTimeCond_t>& conds);

// No turn at via from road from onto road to (road indexes of the description).
struct RnTurnBan_t {
    std::uint32_t from = 0;
    std::uint32_t via = 0;
    std::uint32_t to = 0;
};

// No route along junctions[0] -> junctions[1] -> ... -> junctions.back() (three links or more:
// a turn restriction with a via road between the first and the last link), roads[i] the road
// of the link from junctions[i] to junctions[i + 1]. Written as one restriction record of kind
// 5 (as turn bans are) with every node of the path, in the lists of the path's nodes.
struct RnPathBan_t {
    std::vector<std::uint32_t> junctions;
    std::vector<std::uint32_t> roads;
};

struct RoadNetwork_t {
    std::vector<RnPos_t> junctions;
    std::vector<RnRoad_t> roads;
    std::vector<RnTurnBan_t> bans;
    // The time conditions of bans[k] in banTimes[k] (none or missing: always): the ban's
    // records carry a time-condition list behind them.
    std::vector<std::vector<RnTimeCond_t>> banTimes;
    // Road-class overrides: arriving on from at via and leaving on to (or the other way round),
    // the link taken has class classOf[k] (0 to 7), written as kind 8 records.
    std::vector<RnTurnBan_t> classTurns;
    std::vector<std::uint8_t> classOf;
    std::vector<RnTurnBan_t> paths;  // prescribed turns: arriving on from at via, go on onto to
    std::vector<RnSign_t> signs;
    // Bans along three links or more, and the time conditions of pathBans[k] in pathBanTimes[k].
    // A map writes those whose links all lie in it (RnMap_t::pathBansWritten).
    std::vector<RnPathBan_t> pathBans;
    std::vector<std::vector<RnTimeCond_t>> pathBanTimes;
    // Prescribed paths along three links or more (kind 7 with value 1: guidance marks their
    // turns as forced where the route keeps to them; the search does not restrict them), and
    // road-class overrides along three links or more (kind 8: a route that drove the path's
    // other links takes its last link with class pathClassOf[k]), listed as pathBans are.
    std::vector<RnPathBan_t> longPaths;
    std::vector<RnPathBan_t> pathClasses;
    std::vector<std::uint8_t> pathClassOf;
};

// A generated country: towns of square street grids on a jittered grid of towns, each town with a
// main street through it each way; main roads join neighbouring towns, motorways every
// motorwayEvery-th row and column of towns through the town centres. Streets are 100 m apart;
// some are one-way, motorways carry tolls, and a few turns at town junctions are banned. Routing
// levels: streets 0, main streets and the main roads between towns 3, motorways 4, so that the
// roads of each level form one network. The same seed gives the same country.
struct CountryOptions_t {
    std::uint32_t townsX = 4, townsY = 4;
    std::uint32_t streets = 10;  // per town and direction
    std::uint32_t motorwayEvery = 2;
    std::uint32_t seed = 1;
    RnPos_t origin{2100000, 300000};  // south-west corner, map units (about 45 N, 6.4 E)
};
RoadNetwork_t GeneratedCountry(const CountryOptions_t& options);

// Metres between two positions on the sphere of the map's circumference.
std::uint32_t RnMetres(const RnPos_t& a, const RnPos_t& b);
// The length of edge i of a road: given, or measured along its shape (at least 1 m).
std::uint32_t RnEdgeMetres(const RoadNetwork_t& net, const RnRoad_t& road, std::size_t i);
// Bearing from a to b in 1/256 circle (0 north, 64 east).
std::uint8_t RnBearing(const RnPos_t& a, const RnPos_t& b);

constexpr std::uint32_t kRnNone = std::numeric_limits<std::uint32_t>::max();

// The maps are a grid of equal columns and rows over the network's box, each inner edge moved
// off the coordinates the network uses, so that a road crosses a map edge only between two of
// its points (at a boundary node of both maps) and turn bans stay within one map.
struct RnOptions_t {
    std::uint32_t columns = 1;  // maps: a grid over the network's box
    std::uint32_t rows = 1;
    std::uint32_t firstMapNumber = 10000001;  // map i is named and numbered firstMapNumber + i
    // The family of map i (its map information's family number); missing: 0. Maps of two
    // families meet at their edges without a common boundary-node table: a route goes from one
    // into the other at a road near the boundary node.
    std::vector<std::uint16_t> families;
    // Nodes and pieces only: the links are counted (RnMap_t::linkCount) but not kept, for a
    // whole plan whose maps are planned again one by one (RnReplanner_t) to be written.
    bool withoutLinks = false;
};

// A routing node of one map: a junction, or a point where a road crosses the map's edge.
struct RnNode_t {
    RnPos_t pos;
    std::uint32_t junction = kRnNone;  // of the description, kRnNone for an edge crossing
    bool boundary = false;
    std::int32_t id = -1;  // node id, once encoded
};

// A link of one map, from node from to node to on road (a description road), forward when it
// runs in the road's direction.
struct RnLink_t {
    std::uint32_t from = 0, to = 0;  // indexes into the map's nodes
    std::uint32_t road = 0;
    bool forward = true;
    std::uint32_t metres = 0;
    std::uint8_t heading = 0;  // leaving from
};

// One part of a description road inside a map: its points in the road's direction (nodes and
// shape points), for the map's lines.
struct RnPiece_t {
    std::uint32_t road = 0;
    std::vector<RnPos_t> points;
    std::vector<std::uint32_t> nodes;  // per point: its node (index into the map's nodes), kRnNone none
    std::vector<bool> steps;           // per point: a step of the road's node data (the line marks it)
};

// Per junction of the description: its node in one map (index into the map's nodes), kRnNone
// when the junction lies elsewhere. Only the map's own junctions are stored (a dense list per
// map would grow as junctions x maps); read as a list of every junction.
class RnJunctionNodes_t {
public:
    // Every one of `junctions` junctions without a node.
    void assign(std::size_t junctions, std::uint32_t none)
    {
        size_ = junctions;
        none_ = none;
        sorted_.clear();
        building_.clear();
    }
    std::size_t size() const { return size_; }
    std::uint32_t operator[](std::size_t junction) const;
    // As operator[]; throws std::out_of_range for a junction the description does not have.
    std::uint32_t at(std::size_t junction) const;
    void Set(std::uint32_t junction, std::uint32_t node) { building_[junction] = node; }
    // Done filling: the entries are kept as a sorted list.
    void Seal();

private:
    std::size_t size_ = 0;
    std::uint32_t none_ = kRnNone;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sorted_;
    std::unordered_map<std::uint32_t, std::uint32_t> building_;
};

struct RnMap_t {
    std::string name;
    std::uint32_t number = 0;
    std::int32_t north = 0, east = 0, south = 0, west = 0;  // map units: the grid cell
    std::uint16_t family = 0;
    std::vector<RnNode_t> nodes;
    std::vector<RnLink_t> links;  // both directions of every edge
    std::size_t linkCount = 0;    // links planned (also those left out by withoutLinks)
    std::vector<RnPiece_t> pieces;
    std::vector<std::uint32_t> roads;  // description roads present, in NET order
    // Filled by EncodeRoadMap.
    Bytes_t net, nod;
    std::vector<std::uint32_t> roadOffsets;  // per description road: NET offset, kRnNone when absent
    std::uint32_t records = 0;               // routing records written
    RnJunctionNodes_t junctionNode;          // per junction: index into nodes, kRnNone when elsewhere
    std::uint32_t pathBansWritten = 0;       // of the network's pathBans
    std::uint32_t longPathsWritten = 0;      // of its longPaths
    std::uint32_t NodeOfJunction(std::uint32_t junction) const { return junctionNode.at(junction); }
};

// Cuts the network into its maps (nodes, links and pieces; nothing encoded yet).
std::vector<RnMap_t> PlanRoadNetwork(const RoadNetwork_t& net, const RnOptions_t& options);

// Makes the plan of one map again, as PlanRoadNetwork made it, from what a whole plan leaves
// once its maps' nodes, links and pieces are freed: the grid (the maps' boxes), the junctions and
// crossings found in more than one map, and each road's span of grid cells. A tool that writes
// many maps keeps the whole plan no longer than it needs it, and makes each map's plan again
// while it writes that map (several threads at once: Plan only reads).
class RnReplanner_t {
public:
    // plans: PlanRoadNetwork's result for net and options (with or without links), before
    // anything of it is freed.
    RnReplanner_t(const RoadNetwork_t& net, const RnOptions_t& options, const std::vector<RnMap_t>& plans);
    // The plan of map i, equal to plans[i] as PlanRoadNetwork returned it with links.
    RnMap_t Plan(std::size_t map) const;

private:
    const RoadNetwork_t& net_;
    RnOptions_t options_;
    std::vector<std::int32_t> lons_, lats_;  // grid edges
    std::vector<std::uint32_t> sharedJunctions_;  // sorted
    std::vector<std::pair<std::int32_t, std::int32_t>> sharedCrossings_;  // (lat, lon), sorted
    struct Span_t {
        std::uint32_t c0, c1, r0, r1;  // grid columns and rows of a road's points, inclusive
    };
    std::vector<Span_t> spans_;  // per road
};

// A road whose part in a map is one piece gets node data in its NET record: its first node,
// its steps (the piece's marked points) and which of them are routing nodes, its class and
// level; and, with signs, the sign table of the signed road and the node link table of the exit
// road. Roads of several pieces in a map get none.
//
// Encodes one planned map: NET records (labels from label(text), line references from
// lineIds(piece index), either may be empty) and the NOD subfile.
struct RnEncoding_t {
    std::function<std::uint32_t(const std::string&)> label;
    std::function<std::vector<std::uint32_t>(std::size_t)> lineIds;
    // Compact link lists: a link's length is coded as what it exceeds the straight line between
    // its nodes (a link shorter than that line gets the line's length), and a link against its
    // road's direction takes its length and road from the link back. Such a map holds at most
    // 255 roads, one forward link per road at a node and one backward link to each neighbour.
    bool compact = false;
    // The classic node format instead of the node section: node groups (group shift 8, a
    // group's header after its nodes), nodes with 16-bit position offsets and classic link
    // lists (a whole heading byte per link, lengths in units of 256 semicircles, so that a
    // link's metres are rounded to about 2.4 m), road-table entries of 5 bytes (22-bit NET
    // reference; road flags: class, one-way, level, toll; speed code) and the turn bans as
    // kind 7 records of the group's restriction table, listed after the via node's links.
    bool classic = false;
    // Bans along three links or more listed only at the node where their last link leaves (a
    // reader learns them there), instead of at every node of them but the last.
    bool pathBansAtTurn = false;
    // The address data of a road (its index in the description), when it returns true.
    std::function<bool(std::uint32_t, AddrData_t*)> address;
    // Whether a road (its index in the description) gets node data; all when empty.
    std::function<bool(std::uint32_t)> nodeData;
    // The names of a road's record instead of the road's own (nullptr: its own), where they are
    // given apart from the network.
    std::function<const std::vector<std::string>*(std::uint32_t road)> names;
};

// The metres a classic link list gives for a link of the given metres.
std::uint32_t RnClassicMetres(std::uint32_t metres);
void EncodeRoadMap(const RoadNetwork_t& net, RnMap_t& map, const RnEncoding_t& encoding);

// The NOD bits of one link-list length in coded units: the 4-bit prefix and its value bits.
void RnPutLength(MsbBitWriter_t& w, std::uint32_t units);

} // namespace support

#endif
