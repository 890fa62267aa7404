// SUP_RoadNetwork.cpp - road networks cut into maps and written as NET and NOD subfiles.

#include "support/SUP_RoadNetwork.h"

#include "support/SUP_MapNet.h"

#include "mapengine/reading/MDB_Geometry.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <stdexcept>

namespace support {

namespace {

constexpr double kRnCircumference = 40076594.0;  // metres per full circle, as the link lengths use
constexpr double kRnUnitsPerCircle = 16777216.0;  // map units
constexpr unsigned kRnLengthShift = 1;            // link lengths in units of 2 semicircles
// NOD flag word: link length shift 8 - 7 = 1.
constexpr std::uint32_t kRnNodFlags = 0x2000 | (7u << 5);
constexpr std::uint32_t kRnSection = 0x80;        // NOD position of the node section
constexpr std::uint32_t kRnMaxRecordBytes = 7000; // keeps relative targets within 14 bits
// A relative target has e + 5 = 14 bits with its sign, so it reaches from -8192 to 8191 bytes. The
// record limit above stays below that, with room for the error of the size estimate in Group.
constexpr unsigned kRnTargetBits = 9;             // e of every relative target

// A full circle has 2^24 map units, so 4194304 units are a quarter turn, or pi / 2. Latitudes and
// longitudes use the same unit.
double RnRadians(std::int32_t units) { return units * (2 * M_PI / kRnUnitsPerCircle); }

// The value of a number entry of a sign: its decimal digits one in each 4 bits, the first
// highest, as the engine reads them back (at most six digits in the 23-bit value).
std::uint32_t RnSignNumber(const std::string& digits)
{
    // "120" becomes 0x120, which is 288, not 120. An overlong text may shift digits out at the
    // top, but the length test below rejects it.
    std::uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') throw std::invalid_argument("a sign number is decimal digits: " + digits);
        value = value << 4 | static_cast<std::uint32_t>(c - '0');
    }
    // Six digits fill 24 bits and the value has 23, so the first of six digits can be 7 at most:
    // "799999" passes and "800000" is refused. An empty text is refused as well.
    if (digits.empty() || digits.size() > 6 || value > 0x7FFFFF)
        throw std::invalid_argument("a sign number of 1 to 6 digits below 800000: " + digits);
    return value;
}

// Semicircles of a whole number of metres, as the link records convert them back.
std::uint32_t RnToMetres(std::uint64_t semicircles) { return static_cast<std::uint32_t>((semicircles * 40076594u) >> 32); }
// The inverse of RnToMetres, which rounds down: finds the smallest number of semicircles that
// converts back to at least the given metres. One metre is 107.17 semicircles, so 1 gives 108; 107
// would read back as 0 metres.
std::uint64_t RnSemicircles(std::uint32_t metres)
{
    std::uint64_t u = ((std::uint64_t{metres} << 32) + 40076593u) / 40076594u;
    while (RnToMetres(u) < metres) ++u;
    return u;
}

// The grid of maps: the edges of its columns and rows (first and last the network's box).
struct RnCell_t {
    // The edges ascend, so columns count from west to east and rows from south to north. Both
    // lists include the outer edges, hence one entry more than there are cells.
    std::vector<std::int32_t> lons, lats;  // columns + 1, rows + 1 edges
    std::uint32_t columns = 1, rows = 1;
    static std::uint32_t Find(const std::vector<std::int32_t>& edges, double v)
    {
        // The search leaves out the first and last edge, so a value outside the box falls into the
        // first or last cell. A value on an inner edge belongs to the higher cell: with edges 0,
        // 10, 20 the value 9 gives 0, 10 gives 1 and 25 gives 1.
        const auto it = std::upper_bound(edges.begin() + 1, edges.end() - 1, v);
        return static_cast<std::uint32_t>(it - edges.begin() - 1);
    }
    std::uint32_t Column(double lon) const { return Find(lons, lon); }
    std::uint32_t Row(double lat) const { return Find(lats, lat); }
    std::int32_t Lon(std::uint32_t c) const { return lons[c]; }
    std::int32_t Lat(std::uint32_t r) const { return lats[r]; }
};

// Edges of n equal parts of [low, high], each inner edge moved off the coordinates in use, so
// that no junction or shape point lies on a map edge (turn bans then never span two maps).
std::vector<std::int32_t> RnEdges(std::int32_t low, std::int32_t high, std::uint32_t n, const std::set<std::int32_t>& used)
{
    // For 0 to 100 in 4 parts the edges are 0, 25, 50, 75 and 100; if 25 and 26 are coordinates in
    // use, the second edge moves up to 27. The two outer edges stay where the caller put them, so
    // the caller must pass a box that is already wider than the coordinates.
    std::vector<std::int32_t> edges;
    const std::int64_t width = std::int64_t{high} - low;
    for (std::uint32_t k = 0; k <= n; ++k) {
        auto e = static_cast<std::int32_t>(low + width * k / n);
        if (k > 0 && k < n)
            while (used.count(e)) ++e;
        edges.push_back(e);
    }
    return edges;
}

// A polyline with the points where it crosses the grid lines put in.
struct RnCut_t {
    std::vector<RnPos_t> points;      // from the edge's first junction to its last
    std::vector<double> share;        // running share of the length at each point
    // Also set for the nodes that RnSplitLongStretches puts in, which need not lie on a grid line.
    // The two ends of the line keep false; Stretches knows them by their position.
    std::vector<bool> crossing;       // the point lies on a grid line (a boundary node)
};

// The length field of a link holds less than 2^20 units of 2 semicircles (19.5 km): a longer
// stretch between two nodes (a motorway between towns, a road across empty land) is cut by plain
// nodes in between, none of its pieces longer than this.
constexpr double kRnLongestStretch = 15000;

// Walks along the line and puts a node wherever the distance from the last node exceeds the
// longest stretch. A straight edge of 40000 m has a step of 0.375 in shares, so nodes go in at
// 0.375 and 0.75 and the pieces measure 15000, 15000 and 10000 m. The given metres count here, not
// the drawn length, as they are what the links will store.
void RnSplitLongStretches(RnCut_t& cut, std::uint32_t metres)
{
    if (metres <= kRnLongestStretch || cut.points.size() < 2) return;
    const double step = kRnLongestStretch / metres;  // in shares of the length
    RnCut_t out;
    const auto push = [&out](const RnPos_t& p, double share, bool crossing) {
        out.points.push_back(p);
        out.share.push_back(share);
        out.crossing.push_back(crossing);
    };
    push(cut.points[0], cut.share[0], cut.crossing[0]);
    double lastNode = cut.share[0];
    for (std::size_t k = 1; k < cut.points.size(); ++k) {
        const double s0 = cut.share[k - 1], s1 = cut.share[k];
        const RnPos_t& a = cut.points[k - 1];
        const RnPos_t& b = cut.points[k];
        // The second condition keeps two points with the same share from dividing by zero below.
        while (s1 - lastNode > step && s1 > s0) {
            const double at = lastNode + step;
            const double t = std::clamp((at - s0) / (s1 - s0), 0.0, 1.0);
            const RnPos_t p{static_cast<std::int32_t>(std::lround(a.lat + t * (double(b.lat) - a.lat))),
                            static_cast<std::int32_t>(std::lround(a.lon + t * (double(b.lon) - a.lon)))};
            // A position that rounds onto a neighbouring point is not put in, as it would make a
            // stretch without extent. The distance is counted on from there all the same,
            // otherwise the loop would not end.
            if (!(p == out.points.back()) && !(p == b)) push(p, at, true);
            lastNode = at;
        }
        push(b, s1, cut.crossing[k]);
        // A grid crossing is a node already, so the distance starts again from it.
        if (cut.crossing[k]) lastNode = s1;
    }
    cut = std::move(out);
}

// Puts a point into the line wherever it passes an inner grid line, and notes for each point its
// share of the whole length. Shares are used instead of metres because an edge may have a given
// length that differs from the drawn one; Stretches multiplies them by that length.
RnCut_t RnCutPolyline(const std::vector<RnPos_t>& line, const RnCell_t& cell)
{
    std::vector<double> along(1, 0);
    for (std::size_t i = 1; i < line.size(); ++i) along.push_back(along.back() + RnMetres(line[i - 1], line[i]));
    // A line whose points all coincide has length 0; dividing by 1 instead gives shares of 0.
    const double total = along.back() > 0 ? along.back() : 1;
    RnCut_t cut;
    cut.points.push_back(line.front());
    cut.share.push_back(0);
    cut.crossing.push_back(false);
    for (std::size_t i = 1; i < line.size(); ++i) {
        const RnPos_t& p = line[i - 1];
        const RnPos_t& q = line[i];
        std::vector<double> ts;
        const auto lines = [&](double from, double to, std::uint32_t n, auto position) {
            for (std::uint32_t k = 1; k < n; ++k) {
                const double g = position(k);
                // The comparison is strict on both sides, so a segment that merely starts or ends
                // on a grid line gets no crossing there.
                if ((from < g && g < to) || (to < g && g < from)) ts.push_back((g - from) / (to - from));
            }
        };
        lines(p.lon, q.lon, cell.columns, [&](std::uint32_t k) { return double(cell.Lon(k)); });
        lines(p.lat, q.lat, cell.rows, [&](std::uint32_t k) { return double(cell.Lat(k)); });
        // Column and row crossings were collected one after the other, so they must be put into
        // the order in which the segment meets them.
        std::sort(ts.begin(), ts.end());
        for (double t : ts) {
            const RnPos_t x{static_cast<std::int32_t>(std::lround(p.lat + t * (q.lat - p.lat))),
                            static_cast<std::int32_t>(std::lround(p.lon + t * (q.lon - p.lon)))};
            // A segment through a corner of the grid meets a column line and a row line at one
            // place; the second crossing is dropped, so a single node remains.
            if (x == cut.points.back()) continue;
            cut.points.push_back(x);
            cut.share.push_back((along[i - 1] + t * (along[i] - along[i - 1])) / total);
            cut.crossing.push_back(true);
        }
        cut.points.push_back(q);
        cut.share.push_back(along[i] / total);
        cut.crossing.push_back(false);
    }
    return cut;
}

// Fills the maps with nodes, links and pieces. Edge makes the line of one part of a road,
// Stretches cuts it and hands each stretch to the map it lies in, and NodeAt creates the nodes
// there on first use. Node numbers therefore follow the order of the calls: PlanRoadNetwork and
// RnReplanner_t::Plan must visit roads and edges in the same order to get equal numbers.
struct RnPlanner_t {
    const RoadNetwork_t& net;
    RnCell_t cell;
    std::vector<RnMap_t> maps;
    std::vector<std::map<std::pair<std::int32_t, std::int32_t>, std::uint32_t>> crossings;  // per map: position -> node
    std::int64_t only = -1;  // the one map planned (the others stay empty), -1 every map
    bool links = true;       // false: links counted only

    // Cells are numbered row by row from the south-west, the same numbering by which the maps are
    // laid out in the plan.
    std::uint32_t CellOf(const RnPos_t& p) const { return cell.Row(p.lat) * cell.columns + cell.Column(p.lon); }

    // Gives the junction's node in this map, making it at the first call. A junction has at most
    // one node per map, but may have one in each of several maps.
    std::uint32_t Junction(std::uint32_t map, std::uint32_t j)
    {
        RnMap_t& m = maps[map];
        const std::uint32_t known = m.junctionNode.at(j);
        if (known != kRnNone) return known;
        const auto node = static_cast<std::uint32_t>(m.nodes.size());
        m.junctionNode.Set(j, node);
        RnNode_t n;
        n.pos = net.junctions.at(j);
        n.junction = j;
        m.nodes.push_back(n);
        return node;
    }
    std::uint32_t Crossing(std::uint32_t map, const RnPos_t& p)
    {
        // The exact position is the key, so two roads that cross a map edge at the same point of
        // this map meet in one node. The boundary flag set here is provisional: it is decided
        // again when all stretches are in place.
        auto& index = crossings[map];
        const auto key = std::make_pair(p.lat, p.lon);
        auto it = index.find(key);
        if (it != index.end()) return it->second;
        RnNode_t n;
        n.pos = p;
        n.boundary = true;
        maps[map].nodes.push_back(n);
        const auto id = static_cast<std::uint32_t>(maps[map].nodes.size() - 1);
        index[key] = id;
        return id;
    }
    // The node of a point of an edge in the map: its junction, or a crossing.
    std::uint32_t NodeAt(std::uint32_t map, const RnCut_t& cut, std::size_t i, std::uint32_t ja, std::uint32_t jb)
    {
        // The first and last point of the cut are the junctions of the edge, whatever their
        // crossing flags say; the points between them that get here are crossings or nodes of a
        // split stretch.
        if (i == 0) return Junction(map, ja);
        if (i + 1 == cut.points.size()) return Junction(map, jb);
        return Crossing(map, cut.points[i]);
    }

    void Edge(std::uint32_t r, std::size_t e);
    void Stretches(std::uint32_t r, const std::vector<RnPos_t>& line, std::uint32_t ja, std::uint32_t jb, std::uint32_t metres);
};

void RnPlanner_t::Edge(std::uint32_t r, std::size_t e)
{
    const RnRoad_t& road = net.roads[r];
    // A road without routing data is one line: it is handed on whole, with no junctions and a
    // length of 0, and the edge number is not used.
    if (!road.Routable()) {
        Stretches(r, road.line, kRnNone, kRnNone, 0);
        return;
    }
    const std::uint32_t ja = road.junctions[e], jb = road.junctions[e + 1];
    std::vector<RnPos_t> line = {net.junctions.at(ja)};
    // The list of shapes may be shorter than the road has edges; an edge without an entry is a
    // straight line between its junctions.
    if (e < road.shapes.size()) line.insert(line.end(), road.shapes[e].begin(), road.shapes[e].end());
    line.push_back(net.junctions.at(jb));
    Stretches(r, line, ja, jb, RnEdgeMetres(net, road, e));
}

// The stretches of a line between its junctions ja and jb (kRnNone for a road without routing
// data: pieces only) in the maps they fall into.
void RnPlanner_t::Stretches(std::uint32_t r, const std::vector<RnPos_t>& line, std::uint32_t ja, std::uint32_t jb,
                            std::uint32_t metres)
{
    const RnRoad_t& road = net.roads[r];
    const bool routed = ja != kRnNone;
    RnCut_t cut = RnCutPolyline(line, cell);
    if (routed) RnSplitLongStretches(cut, metres);
    // Stretches between the nodes of the cut (junctions and crossings), each in one map.
    std::size_t from = 0;
    // The metres already given to earlier stretches. Each stretch gets the difference of two
    // rounded running totals, so that the parts add up to the edge's length: 100 m cut at shares
    // 0.333 and 0.667 gives 33, 34 and 33. Rounding each part by itself could lose or gain metres.
    std::uint32_t usedMetres = 0;
    for (std::size_t i = 1; i < cut.points.size(); ++i) {
        const bool end = i + 1 == cut.points.size();
        // A plain shape point does not end a stretch; it is carried along as one of its points.
        if (!cut.crossing[i] && !end) continue;
        std::vector<RnPos_t> pts(cut.points.begin() + static_cast<std::ptrdiff_t>(from),
                                 cut.points.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        // The stretch's map: the cell of its middle.
        const RnPos_t& p = cut.points[from];
        // The middle of the stretch's first segment decides. Its ends will not do, as they may lie
        // on a grid line and belong to either side, while no grid line passes between two
        // neighbouring points of the cut.
        const RnPos_t& q = cut.points[from + 1];
        const std::uint32_t map = CellOf({static_cast<std::int32_t>((std::int64_t{p.lat} + q.lat) / 2),
                                          static_cast<std::int32_t>((std::int64_t{p.lon} + q.lon) / 2)});
        const std::uint32_t upto = end ? metres : static_cast<std::uint32_t>(std::lround(cut.share[i] * metres));
        const std::uint32_t length = std::max(upto, usedMetres) - usedMetres;
        usedMetres += length;
        // When one map is replanned, the stretches of the others are skipped here, after
        // usedMetres has been advanced. Skipping earlier would give the stretches that follow
        // other lengths than in the full plan.
        if (only >= 0 && map != only) {
            from = i;
            continue;
        }
        const std::uint32_t a = routed ? NodeAt(map, cut, from, ja, jb) : kRnNone;
        const std::uint32_t b = routed ? NodeAt(map, cut, i, ja, jb) : kRnNone;
        RnMap_t& m = maps[map];
        // A stretch that returns to the node it left gets no links, but its points still go into a
        // piece below, so the line is drawn.
        if (routed && a != b) {
            // Counted even when the links themselves are not kept, so a plan without links still
            // tells how many there would be.
            m.linkCount += 2;
            if (links) {
                RnLink_t fwd{a, b, r, true, length, RnBearing(pts[0], pts[1])};
                // The link back starts at the far end, so its heading is measured from the last
                // point towards the one before it.
                RnLink_t back{b, a, r, false, length, RnBearing(pts[pts.size() - 1], pts[pts.size() - 2])};
                m.links.push_back(fwd);
                m.links.push_back(back);
            }
        }
        // The last piece is continued while the road stays the same and the stretch begins where
        // the piece ends. A road that leaves the map and returns therefore has two pieces, and
        // NodeData gives node data just to roads with a single one.
        if (m.pieces.empty() || m.pieces.back().road != r || !(m.pieces.back().points.back() == pts.front()))
            m.pieces.push_back({r, {}, {}, {}});
        RnPiece_t& rp = m.pieces.back();
        // When a piece is continued, its last point is the first of this stretch and is not added
        // twice.
        for (std::size_t k = rp.points.empty() ? 0 : 1; k < pts.size(); ++k) {
            const std::uint32_t node = k == 0 ? a : k + 1 == pts.size() ? b : kRnNone;
            rp.points.push_back(pts[k]);
            rp.nodes.push_back(node);
            // Nodes count as steps; shape points do so just for roads that ask for it. NodeData
            // numbers the steps from these marks, and the map description copies them to the
            // line's points.
            rp.steps.push_back(node != kRnNone || road.shapeSteps);
        }
        from = i;
    }
}

} // namespace

std::uint32_t RnMetres(const RnPos_t& a, const RnPos_t& b)
{
    const double lat1 = RnRadians(a.lat), lat2 = RnRadians(b.lat);
    const double dlat = lat2 - lat1, dlon = RnRadians(b.lon) - RnRadians(a.lon);
    // The haversine formula, which stays exact for the short distances between neighbouring
    // points. Rounding can push the root slightly above 1, where the arc sine has no value, hence
    // the minimum below.
    const double h = std::sin(dlat / 2) * std::sin(dlat / 2) + std::cos(lat1) * std::cos(lat2) * std::sin(dlon / 2) * std::sin(dlon / 2);
    const double radius = kRnCircumference / (2 * M_PI);
    return static_cast<std::uint32_t>(std::lround(2 * radius * std::asin(std::min(1.0, std::sqrt(h)))));
}

std::uint32_t RnEdgeMetres(const RoadNetwork_t& net, const RnRoad_t& road, std::size_t i)
{
    // A length given for the edge wins over the drawn line; 0 stands for no length given.
    if (i < road.lengths.size() && road.lengths[i] != 0) return road.lengths[i];
    std::vector<RnPos_t> line = {net.junctions.at(road.junctions.at(i))};
    if (i < road.shapes.size()) line.insert(line.end(), road.shapes[i].begin(), road.shapes[i].end());
    line.push_back(net.junctions.at(road.junctions.at(i + 1)));
    double sum = 0;
    // The distances are summed unrounded and rounded once at the end. One map unit northward is
    // 2.39 m: ten such segments make 24 m here, while adding up RnMetres would make 20. The result
    // is at least 1, so no link gets a length of 0.
    for (std::size_t k = 1; k < line.size(); ++k) {
        const double lat1 = RnRadians(line[k - 1].lat), lat2 = RnRadians(line[k].lat);
        const double dlat = lat2 - lat1, dlon = RnRadians(line[k].lon) - RnRadians(line[k - 1].lon);
        const double h = std::sin(dlat / 2) * std::sin(dlat / 2) + std::cos(lat1) * std::cos(lat2) * std::sin(dlon / 2) * std::sin(dlon / 2);
        sum += kRnCircumference / M_PI * std::asin(std::min(1.0, std::sqrt(h)));
    }
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(sum)));
}

std::uint8_t RnBearing(const RnPos_t& a, const RnPos_t& b)
{
    // A degree of longitude shrinks with the cosine of the latitude, so the eastward part is
    // scaled by it before the angle is taken.
    const double mean = RnRadians(static_cast<std::int32_t>((std::int64_t{a.lat} + b.lat) / 2));
    const double dx = (b.lon - a.lon) * std::cos(mean), dy = b.lat - a.lat;
    // With east as the first argument and north as the second, the angle runs clockwise from
    // north: north is 0, east 64, south 128 and west 192 in units of 1/256 turn.
    double turn = std::atan2(dx, dy) / (2 * M_PI);
    if (turn < 0) turn += 1;
    // A direction just west of north can round to 256; the mask turns that into 0, which is north
    // again.
    return static_cast<std::uint8_t>(static_cast<int>(std::lround(turn * 256)) & 0xFF);
}

RoadNetwork_t GeneratedCountry(const CountryOptions_t& o)
{
    if (o.townsX == 0 || o.townsY == 0 || o.streets < 2) throw std::invalid_argument("a country needs towns of streets");
    RoadNetwork_t net;
    // All random choices come from this one generator in the order of the loops. An added or
    // removed draw changes everything generated after it for the same seed.
    std::mt19937 random(o.seed);
    const std::int32_t street = 42;                                             // map units, about 100 m
    const std::int32_t town = static_cast<std::int32_t>(o.streets) * street;   // a town's width
    const std::int32_t pitch = town * 3;                                        // between town corners
    const auto at = [&](std::uint32_t tx, std::uint32_t ty, std::uint32_t i, std::uint32_t j) {
        // Towns follow each other row by row, and so do the junctions inside a town. With 2 towns
        // across and 3 streets, junction i = 2, j = 1 of the second town is 9 + 3 + 2 = 14.
        return (std::size_t{ty} * o.townsX + tx) * o.streets * o.streets + std::size_t{j} * o.streets + i;
    };
    // Junctions: every town's grid, the town moved by up to a third of the gap between towns.
    net.junctions.resize(std::size_t{o.townsX} * o.townsY * o.streets * o.streets);
    // The shift is at most a third of a town's width either way. With 10 streets a town is 420
    // units wide and the pitch is 1260; two corners shifted towards each other by 140 each are
    // still 980 apart, so towns do not overlap.
    std::uniform_int_distribution<std::int32_t> jitter(-town / 3, town / 3);
    for (std::uint32_t ty = 0; ty < o.townsY; ++ty)
        for (std::uint32_t tx = 0; tx < o.townsX; ++tx) {
            const std::int32_t x0 = o.origin.lon + static_cast<std::int32_t>(tx) * pitch + jitter(random);
            const std::int32_t y0 = o.origin.lat + static_cast<std::int32_t>(ty) * pitch + jitter(random);
            for (std::uint32_t j = 0; j < o.streets; ++j)
                for (std::uint32_t i = 0; i < o.streets; ++i)
                    net.junctions[at(tx, ty, i, j)] = {y0 + static_cast<std::int32_t>(j) * street, x0 + static_cast<std::int32_t>(i) * street};
        }
    const auto road = [&](std::vector<std::uint32_t> junctions, std::uint8_t cls, std::uint8_t level, std::uint8_t type,
                          const std::string& name) {
        RnRoad_t r;
        r.junctions = std::move(junctions);
        r.roadClass = cls;
        r.level = level;
        r.lineType = type;
        r.speed = 7;
        if (!name.empty()) r.names.push_back(name);
        net.roads.push_back(std::move(r));
        // Callers keep the index and not a reference, since adding the next road may move the
        // whole vector.
        return static_cast<std::uint32_t>(net.roads.size() - 1);
    };
    std::uniform_int_distribution<int> percent(0, 99);
    const std::uint32_t mid = o.streets / 2;
    for (std::uint32_t ty = 0; ty < o.townsY; ++ty)
        for (std::uint32_t tx = 0; tx < o.townsX; ++tx) {
            const std::string townName = "Town " + std::to_string(ty * o.townsX + tx + 1);
            for (std::uint32_t k = 0; k < o.streets; ++k) {
                std::vector<std::uint32_t> row, column;
                for (std::uint32_t i = 0; i < o.streets; ++i) {
                    // Street k holds j fixed and avenue k holds i fixed, so the two meet at
                    // junction (k, k), the place where the turn ban below is set.
                    row.push_back(static_cast<std::uint32_t>(at(tx, ty, i, k)));
                    column.push_back(static_cast<std::uint32_t>(at(tx, ty, k, i)));
                }
                // The main streets carry the main roads to the neighbouring towns through the town
                // on the main roads' level, as a real map's through roads do: the roads of each
                // level form one network across the country.
                const bool main = k == mid;
                const std::uint8_t level = main ? 3 : 0;
                const std::uint32_t a = road(row, main ? 4 : 2, level, main ? 0x04 : 0x06, townName + " Street " + std::to_string(k + 1));
                const std::uint32_t b = road(column, main ? 4 : 2, level, main ? 0x04 : 0x06, townName + " Avenue " + std::to_string(k + 1));
                // The random number is drawn for side streets alone: the test of main comes first
                // and ends the evaluation. Main streets stay open in both directions.
                if (!main && percent(random) < 10) net.roads[a].oneWay = true;
                if (!main && percent(random) < 10) net.roads[b].oneWay = true;
                // No turn from the street onto the avenue where they cross, now and then.
                if (!main && percent(random) < 5) net.bans.push_back({a, static_cast<std::uint32_t>(at(tx, ty, k, k)), b});
            }
        }
    // Main roads between neighbouring towns, from the end of one main street to the start of the next.
    for (std::uint32_t ty = 0; ty < o.townsY; ++ty)
        for (std::uint32_t tx = 0; tx < o.townsX; ++tx) {
            // The last town of a row has no neighbour to the east, as the last row has none to the
            // north. These roads leave and enter at the middle street of each town, which has the
            // main roads' level.
            if (tx + 1 < o.townsX)
                road({static_cast<std::uint32_t>(at(tx, ty, o.streets - 1, mid)), static_cast<std::uint32_t>(at(tx + 1, ty, 0, mid))}, 5, 3,
                     0x03, "");
            if (ty + 1 < o.townsY)
                road({static_cast<std::uint32_t>(at(tx, ty, mid, o.streets - 1)), static_cast<std::uint32_t>(at(tx, ty + 1, mid, 0))}, 5, 3,
                     0x03, "");
        }
    // Motorways through the town centres of every few rows and columns, with tolls.
    const std::uint32_t every = std::max(1u, o.motorwayEvery);
    for (std::uint32_t ty = 0; ty < o.townsY; ty += every) {
        std::vector<std::uint32_t> js;
        for (std::uint32_t tx = 0; tx < o.townsX; ++tx) js.push_back(static_cast<std::uint32_t>(at(tx, ty, mid, mid)));
        // A road needs two junctions, so a country one town wide gets no motorway along its rows.
        // The junctions are the town centres, where the main street and main avenue cross, so the
        // motorway can be entered there.
        if (js.size() >= 2) net.roads[road(js, 7, 4, 0x01, "M" + std::to_string(ty + 1))].toll = true;
    }
    for (std::uint32_t tx = 0; tx < o.townsX; tx += every) {
        std::vector<std::uint32_t> js;
        for (std::uint32_t ty = 0; ty < o.townsY; ++ty) js.push_back(static_cast<std::uint32_t>(at(tx, ty, mid, mid)));
        // These motorways carry no toll, unlike those along the rows, so a route can be asked to
        // avoid the one kind and still use the other.
        if (js.size() >= 2) road(js, 7, 4, 0x01, "A" + std::to_string(tx + 1));
    }
    return net;
}

// Looks a junction up in the hash table while the map is being filled, and by binary search in the
// sorted list after Seal. The two are not searched together: as long as building_ holds something,
// sorted_ is not consulted.
std::uint32_t RnJunctionNodes_t::operator[](std::size_t junction) const
{
    if (!building_.empty()) {
        const auto it = building_.find(static_cast<std::uint32_t>(junction));
        return it == building_.end() ? none_ : it->second;
    }
    const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), junction,
                                     [](const std::pair<std::uint32_t, std::uint32_t>& e, std::size_t j) { return e.first < j; });
    return it == sorted_.end() || it->first != junction ? none_ : it->second;
}

std::uint32_t RnJunctionNodes_t::at(std::size_t junction) const
{
    // A number beyond the network's junctions is an error, while a junction that has no node in
    // this map is a normal case and yields none_.
    if (junction >= size_) throw std::out_of_range("no such junction");
    return (*this)[junction];
}

void RnJunctionNodes_t::Seal()
{
    sorted_.insert(sorted_.end(), building_.begin(), building_.end());
    // Swapping with an empty table gives the memory back; clearing the table may keep its buckets.
    // An empty building_ is also what switches the lookup over to the sorted list.
    std::unordered_map<std::uint32_t, std::uint32_t>().swap(building_);
    std::sort(sorted_.begin(), sorted_.end());
    // The pairs are sorted by junction and then by node, so of two entries for one junction the
    // lower node number stays.
    sorted_.erase(std::unique(sorted_.begin(), sorted_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }), sorted_.end());
    sorted_.shrink_to_fit();
}

// Plans the whole network at once: finds its box, lays the grid, runs the roads through the
// planner in their order, and then settles what needs the sight of all maps, such as which nodes
// are shared. The maps come back in the order of their cells, row by row from the south-west.
std::vector<RnMap_t> PlanRoadNetwork(const RoadNetwork_t& net, const RnOptions_t& options)
{
    if (options.columns == 0 || options.rows == 0) throw std::invalid_argument("a network needs one map at least");
    if (net.junctions.empty()) throw std::invalid_argument("a network without junctions");
    std::int32_t north = net.junctions[0].lat, south = north, east = net.junctions[0].lon, west = east;
    for (const RnPos_t& p : net.junctions) {
        north = std::max(north, p.lat);
        south = std::min(south, p.lat);
        east = std::max(east, p.lon);
        west = std::min(west, p.lon);
    }
    std::set<std::int32_t> lons, lats;
    // Widens the box and notes the coordinates in use, from which RnEdges keeps the inner map
    // edges away. Shape points and the lines of roads without routing may lie outside the box of
    // the junctions, so they are taken too.
    const auto take = [&](const RnPos_t& p) {
        north = std::max(north, p.lat);
        south = std::min(south, p.lat);
        east = std::max(east, p.lon);
        west = std::min(west, p.lon);
        lons.insert(p.lon);
        lats.insert(p.lat);
    };
    for (const RnPos_t& p : net.junctions) take(p);
    for (const RnRoad_t& road : net.roads) {
        for (const auto& shape : road.shapes)
            for (const RnPos_t& p : shape) take(p);
        for (const RnPos_t& p : road.line) take(p);
    }
    RnCell_t cell;
    cell.columns = options.columns;
    cell.rows = options.rows;
    // The box is made larger than its points, so that none lies on an outer edge: longitudes from
    // 100 to 200 give edges at 99 and 202.
    cell.lons = RnEdges(west - 1, east + 2, options.columns, lons);
    cell.lats = RnEdges(south - 1, north + 2, options.rows, lats);
    RnPlanner_t plan{net, cell, {}, {}};
    plan.links = !options.withoutLinks;
    const std::uint32_t count = options.columns * options.rows;
    plan.maps.resize(count);
    plan.crossings.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RnMap_t& m = plan.maps[i];
        m.number = options.firstMapNumber + i;
        m.name = std::to_string(m.number);
        m.family = i < options.families.size() ? options.families[i] : 0;
        // With 2 columns and 2 rows, map 0 is south-west, 1 south-east, 2 north-west and 3
        // north-east.
        const std::uint32_t c = i % options.columns, r = i / options.columns;
        m.west = plan.cell.Lon(c);
        m.east = plan.cell.Lon(c + 1);
        m.south = plan.cell.Lat(r);
        m.north = plan.cell.Lat(r + 1);
        m.junctionNode.assign(net.junctions.size(), kRnNone);
    }
    for (std::uint32_t r = 0; r < net.roads.size(); ++r) {
        const RnRoad_t& road = net.roads[r];
        if (road.names.size() > 4) throw std::invalid_argument("a road has four names at most");
        if (!road.Routable()) {
            if (road.line.size() < 2 || !road.junctions.empty()) throw std::invalid_argument("a road without routing needs a line and no junctions");
            plan.Edge(r, 0);
            continue;
        }
        if (road.junctions.size() < 2) throw std::invalid_argument("a road needs two junctions");
        // A junction named twice in a row makes no edge and is passed over. RnReplanner_t::Plan
        // applies the same test.
        for (std::size_t e = 0; e + 1 < road.junctions.size(); ++e)
            if (road.junctions[e] != road.junctions[e + 1]) plan.Edge(r, e);
    }
    // A junction that lies on a map edge belongs to both maps: a boundary node in each.
    std::vector<unsigned> mapsOf(net.junctions.size(), 0);
    // A junction has a node in each map that holds a stretch ending at it, so counting the nodes
    // tells how many maps share it. This needs all roads planned first.
    for (const RnMap_t& m : plan.maps)
        for (const RnNode_t& n : m.nodes)
            if (n.junction != kRnNone) ++mapsOf[n.junction];
    for (RnMap_t& m : plan.maps)
        for (RnNode_t& n : m.nodes)
            if (n.junction != kRnNone && mapsOf[n.junction] > 1) n.boundary = true;
    // A crossing whose stretches on both sides fell into the same map (a road that touches a
    // grid line and turns back) is a plain node of that map.
    std::map<std::pair<std::int32_t, std::int32_t>, unsigned> crossingMaps;
    for (const RnMap_t& m : plan.maps)
        for (const RnNode_t& n : m.nodes)
            if (n.junction == kRnNone) ++crossingMaps[{n.pos.lat, n.pos.lon}];
    // This replaces the provisional flag set in Crossing. The nodes that split long stretches were
    // flagged there as well; with the stretches on both sides in one map they are counted once and
    // become plain nodes.
    for (RnMap_t& m : plan.maps)
        for (RnNode_t& n : m.nodes)
            if (n.junction == kRnNone) n.boundary = crossingMaps[{n.pos.lat, n.pos.lon}] > 1;
    for (RnMap_t& m : plan.maps) {
        m.junctionNode.Seal();
        // Routable roads enter by their links and the others by their pieces; a plan without links
        // therefore lists just the latter. The set puts the road numbers in ascending order, and
        // NET records are written in that order.
        std::set<std::uint32_t> present;
        for (const RnLink_t& l : m.links) present.insert(l.road);
        for (const RnPiece_t& p : m.pieces)
            if (!net.roads[p.road].Routable()) present.insert(p.road);
        m.roads.assign(present.begin(), present.end());
    }
    // The maps are a member of a local object, which a plain return would copy.
    return std::move(plan.maps);
}

// Keeps from a finished plan what a single map cannot know by itself: the grid edges and the nodes
// shared between maps. With the box of cells that each road touches, Plan can then make one map
// again without planning the rest. The plans must be those of the same network and options, in
// their first order.
RnReplanner_t::RnReplanner_t(const RoadNetwork_t& net, const RnOptions_t& options, const std::vector<RnMap_t>& plans)
    : net_(net), options_(options)
{
    const std::size_t count = std::size_t{options.columns} * options.rows;
    if (plans.size() != count || count == 0) throw std::invalid_argument("a replanner needs the whole plan of the network");
    // The edges are read back from the maps rather than computed anew: the west edges of the first
    // row, closed by the east edge of its last map. The rows follow from the first map of each.
    for (std::uint32_t c = 0; c < options.columns; ++c) lons_.push_back(plans[c].west);
    lons_.push_back(plans[options.columns - 1].east);
    for (std::uint32_t r = 0; r < options.rows; ++r) lats_.push_back(plans[std::size_t{r} * options.columns].south);
    lats_.push_back(plans[count - 1].north);
    // The boundary flags that PlanRoadNetwork sets from all maps at once.
    for (const RnMap_t& m : plans)
        for (const RnNode_t& n : m.nodes) {
            // Flags are collected from every map, so a shared node appears once for each map it
            // lies in. The lists are sorted before duplicates are removed, as unique compares
            // neighbours only, and the binary search in Plan needs the order too.
            if (!n.boundary) continue;
            if (n.junction != kRnNone) sharedJunctions_.push_back(n.junction);
            else sharedCrossings_.push_back({n.pos.lat, n.pos.lon});
        }
    std::sort(sharedJunctions_.begin(), sharedJunctions_.end());
    sharedJunctions_.erase(std::unique(sharedJunctions_.begin(), sharedJunctions_.end()), sharedJunctions_.end());
    std::sort(sharedCrossings_.begin(), sharedCrossings_.end());
    sharedCrossings_.erase(std::unique(sharedCrossings_.begin(), sharedCrossings_.end()), sharedCrossings_.end());
    sharedJunctions_.shrink_to_fit();
    sharedCrossings_.shrink_to_fit();
    RnCell_t cell;
    cell.columns = options.columns;
    cell.rows = options.rows;
    cell.lons = lons_;
    cell.lats = lats_;
    // A stretch lies between two points of its road and goes to the cell of its middle: within
    // the cells of the road's box.
    spans_.reserve(net.roads.size());
    for (const RnRoad_t& road : net.roads) {
        // The limits start crossed over, so that the first point sets all four. If north is still
        // below south afterwards, the road had no points.
        std::int32_t north = INT32_MIN, south = INT32_MAX, east = INT32_MIN, west = INT32_MAX;
        const auto take = [&](const RnPos_t& p) {
            north = std::max(north, p.lat);
            south = std::min(south, p.lat);
            east = std::max(east, p.lon);
            west = std::min(west, p.lon);
        };
        for (const std::uint32_t j : road.junctions) take(net.junctions.at(j));
        for (const auto& shape : road.shapes)
            for (const RnPos_t& p : shape) take(p);
        for (const RnPos_t& p : road.line) take(p);
        if (north < south) {
            // A span whose first cell lies after its last matches no map in Plan.
            spans_.push_back({1, 0, 1, 0});  // nothing to plan
            continue;
        }
        spans_.push_back({cell.Column(west), cell.Column(east), cell.Row(south), cell.Row(north)});
    }
}

// Makes one map of the plan again. It repeats the steps of PlanRoadNetwork for the roads that can
// touch the map, in the same order, so the nodes and links get the numbers they have in the full
// plan; the boundary flags come from the lists kept by the constructor.
RnMap_t RnReplanner_t::Plan(std::size_t map) const
{
    const std::uint32_t count = options_.columns * options_.rows;
    if (map >= count) throw std::out_of_range("no such map");
    RnCell_t cell;
    cell.columns = options_.columns;
    cell.rows = options_.rows;
    cell.lons = lons_;
    cell.lats = lats_;
    RnPlanner_t plan{net_, cell, {}, {}};
    plan.only = static_cast<std::int64_t>(map);
    // Slots for all maps are made though one is filled, since the planner addresses maps by cell
    // number. The vector is not resized later, so the reference taken below stays valid.
    plan.maps.resize(count);
    plan.crossings.resize(count);
    RnMap_t& m = plan.maps[map];
    const auto i = static_cast<std::uint32_t>(map);
    m.number = options_.firstMapNumber + i;
    m.name = std::to_string(m.number);
    m.family = i < options_.families.size() ? options_.families[i] : 0;
    const std::uint32_t c = i % options_.columns, r = i / options_.columns;
    m.west = cell.Lon(c);
    m.east = cell.Lon(c + 1);
    m.south = cell.Lat(r);
    m.north = cell.Lat(r + 1);
    m.junctionNode.assign(net_.junctions.size(), kRnNone);
    for (std::uint32_t k = 0; k < net_.roads.size(); ++k) {
        const Span_t& s = spans_[k];
        // A road whose box of cells leaves this map out has no stretch in it. Skipping it saves
        // the cutting and does not shift any node number.
        if (c < s.c0 || c > s.c1 || r < s.r0 || r > s.r1) continue;
        const RnRoad_t& road = net_.roads[k];
        if (!road.Routable()) {
            plan.Edge(k, 0);
            continue;
        }
        for (std::size_t e = 0; e + 1 < road.junctions.size(); ++e)
            if (road.junctions[e] != road.junctions[e + 1]) plan.Edge(k, e);
    }
    // Whether a node is shared depends on the other maps, which are empty here, so the provisional
    // flags are replaced from the stored lists.
    for (RnNode_t& n : m.nodes) {
        if (n.junction != kRnNone)
            n.boundary = std::binary_search(sharedJunctions_.begin(), sharedJunctions_.end(), n.junction);
        else
            n.boundary = std::binary_search(sharedCrossings_.begin(), sharedCrossings_.end(), std::make_pair(n.pos.lat, n.pos.lon));
    }
    m.junctionNode.Seal();
    std::set<std::uint32_t> present;
    for (const RnLink_t& l : m.links) present.insert(l.road);
    for (const RnPiece_t& p : m.pieces)
        if (!net_.roads[p.road].Routable()) present.insert(p.road);
    m.roads.assign(present.begin(), present.end());
    return std::move(m);
}

// A prefix code: the low bits of the first 4 tell the form, the free bits above them hold the
// lowest bits of the value, and the rest of the value follows. The forms hold 7, 10, 13, 16 and 20
// bits and take 8, 12, 16, 20 and 24. For example 100 is written as 8 in 4 bits (its low bits 100,
// then a 0) and 12 in 4 bits.
void RnPutLength(MsbBitWriter_t& w, std::uint32_t v)
{
    if (v < 0x80) {
        w.Put((v & 7) << 1, 4).Put(v >> 3, 4);
    } else if (v < 0x400) {
        w.Put((v & 3) << 2 | 1, 4).Put(v >> 2, 8);
    } else if (v < 0x2000) {
        w.Put((v & 1) << 3 | 3, 4).Put(v >> 1, 12);
    } else if (v < 0x10000) {
        w.Put(7, 4).Put(v, 16);
    } else if (v < 0x100000) {
        w.Put(15, 4).Put(v, 20);
    } else {
        // Links of a planned map keep clear of this: RnSplitLongStretches cuts at 15000 m, which
        // is about 803800 units of the 1048576 that fit.
        throw std::out_of_range("link too long for its length field");
    }
}

namespace {

// The number of bits that hold v, at least one: 0 and 1 give 1, 255 gives 8 and 256 gives 9.
unsigned RnBitsFor(std::uint64_t v)
{
    unsigned n = 1;
    while (n < 64 && (v >> n) != 0) ++n;
    return n;
}

// A routing record being filled: its nodes (map node indexes), roads and far-node targets.
struct RnRecord_t {
    std::vector<std::uint32_t> nodes;
    std::vector<std::uint32_t> roads;  // description roads, by road index
    std::vector<std::uint32_t> far;    // map node indexes
    std::uint32_t bytes = 0;           // estimate of its size
    std::int32_t lat = 0, lon = 0;     // bases
    std::map<std::uint32_t, std::uint32_t> roadIndex, farIndex;  // filled with Index()
    // Must run again whenever roads or far change, as the two lookups below read just these maps.
    // They throw for a road or node that is not in the tables, so a gap left by Group shows up at
    // once instead of as a wrong index.
    void Index()
    {
        roadIndex.clear();
        farIndex.clear();
        for (std::uint32_t i = 0; i < roads.size(); ++i) roadIndex[roads[i]] = i;
        for (std::uint32_t i = 0; i < far.size(); ++i) farIndex[far[i]] = i;
    }
    std::uint32_t RoadIndex(std::uint32_t road) const { return roadIndex.at(road); }
    std::uint32_t FarIndex(std::uint32_t node) const { return farIndex.at(node); }
};

// Restriction record headers of three nodes: a turn ban is kind 5 (closed by the configuration's
// kind-5 penalty, -1 unless a retry relaxes it), a prescribed path kind 7 with value 1 (the
// route description marks its turn as forced; the search does not restrict it).
constexpr std::uint32_t kRnBanHeader = 5u | (2u << 13);
constexpr std::uint32_t kRnPathHeader = 7u | (1u << 4) | (2u << 13);

struct RnBan_t {
    std::uint32_t before, after;  // map nodes
    std::uint32_t from, to;       // description roads
    bool prescribed = false;      // a prescribed path, not a ban
    Bytes_t when;                 // the time-condition list, empty when always
    int classTo = -1;             // a class override to this class, not a ban
    // A record along three links or more (a ban, a prescribed path or a class override): its
    // map nodes and the description road of each link (before, after, from and to unused).
    std::vector<std::uint32_t> path, pathRoads;

    // Bits 13 to 17 hold the number of links: 2 for an ordinary turn over three nodes, 4 for a
    // path of five. The constants carry the 2, which is cleared and replaced here. Five bits reach
    // 31, which is the limit that PreparePaths sets. Bit 8 announces a list of time conditions
    // after the roads.
    std::uint32_t Header() const
    {
        const std::uint32_t h = classTo >= 0 ? 8u | (2u << 4) | 0x1000u | (2u << 13) | (static_cast<std::uint32_t>(classTo) << 18)
                                : prescribed ? kRnPathHeader
                                             : kRnBanHeader;
        const std::uint32_t count = path.empty() ? h & (31u << 13) : static_cast<std::uint32_t>(path.size() - 1) << 13;
        return (h & ~(31u << 13)) | count | (when.empty() ? 0 : 0x100u);
    }
    // The record's nodes when it is listed at node n, and its roads.
    std::vector<std::uint32_t> Nodes(std::uint32_t n) const { return path.empty() ? std::vector<std::uint32_t>{before, n, after} : path; }
    std::vector<std::uint32_t> Roads() const { return path.empty() ? std::vector<std::uint32_t>{from, to} : pathRoads; }
    std::uint32_t Size() const
    {
        // Three bytes of header, two per node and one per road, with one road fewer than nodes: a
        // turn over three nodes takes 3 + 6 + 2 = 11 bytes. This must agree with Put, because
        // ClassicNode computes the offsets into the restriction table from it.
        const std::uint32_t nodes = path.empty() ? 3 : static_cast<std::uint32_t>(path.size());
        return 3 + 3 * nodes - 1 + static_cast<std::uint32_t>(when.size());
    }
    // The record as a node's list holds it (rec: the record of the listing node n).
    template <typename Rec>
    void Put(Bytes_t& out, std::uint32_t n, const Rec& rec) const
    {
        PutLe(out, out.size(), Header(), 3);
        // The nodes are named by their place in the far table, even the listing node itself and
        // others of the same record. Group therefore enters all nodes of a ban there.
        for (std::uint32_t x : Nodes(n)) PutLe(out, out.size(), rec.FarIndex(x), 2);
        for (std::uint32_t r : Roads()) out.push_back(static_cast<std::uint8_t>(rec.RoadIndex(r)));
        out.insert(out.end(), when.begin(), when.end());
    }
};

// The width in bytes of the from and until fields of a condition, which depends on its kind; both
// fields of one condition have the same width.
unsigned RnTimeWidth(std::uint8_t kind)
{
    return kind == 1 ? 3 : (kind == 2 || kind == 5 || kind == 9) ? 2 : 1;
}

// The hour comes first with its top bit set, then the minute: 450 minutes, or 7:30, become 87 1E.
void RnPutTime(Bytes_t& b, std::uint16_t minutes)
{
    b.push_back(static_cast<std::uint8_t>(0x80 | (minutes / 60)));
    b.push_back(static_cast<std::uint8_t>(minutes % 60));
}

} // namespace

// Writes each condition as a 16-bit word followed by the fields that the word's bits announce. One
// condition of kind 0 from 450 to 540, without the other flags, has the word 0x8C00 and gives 00
// 8C 87 1E 89 00. An empty list gives no bytes, and the ban's header then has no time flag.
Bytes_t RnTimeBlock(const std::vector<RnTimeCond_t>& conds)
{
    Bytes_t b;
    for (std::size_t i = 0; i < conds.size(); ++i) {
        const RnTimeCond_t& c = conds[i];
        if (c.kind > 10) throw std::invalid_argument("a time condition kind above 10");
        // These two pairs are not written as clock times: a single byte, 20 or 40, stands for both
        // ends and tells which one comes first. The word announces a start and no end for them.
        const bool special = (c.start == 1500 && c.end == 1501) || (c.start == 1501 && c.end == 1500);
        // A start of 0 and an end of 1439 are the limits of the day and are left out.
        const bool start = special || c.start != 0;
        const bool end = !special && c.end != 1439;
        std::uint32_t h = static_cast<std::uint32_t>(c.kind) << 5;
        if (c.kind != 0 && c.until != 0) h |= 0x200;
        if (start) h |= 0x400;
        if (end) h |= 0x800;
        if (c.negated) h |= 0x1000;
        if (c.fromEnd) h |= 0x2000;
        // The list has no count, so its last condition is marked.
        if (i + 1 == conds.size()) h |= 0x8000;
        PutLe(b, b.size(), h, 2);
        if (c.kind != 0) PutLe(b, b.size(), c.from, RnTimeWidth(c.kind));
        if (h & 0x200) PutLe(b, b.size(), c.until, RnTimeWidth(c.kind));
        if (special) b.push_back(c.start == 1500 ? 0x20 : 0x40);
        else if (start) RnPutTime(b, c.start);
        if (end) RnPutTime(b, c.end);
    }
    return b;
}

namespace {

// Turns one planned map into its NET and NOD bytes. Write first lays out NET, whose road offsets
// the node records need; Prepare then gathers links and bans per node and Group packs the nodes
// into records. Node ids are byte offsets in the node section, so the layout runs once for sizes
// and ids, and the bytes are written with the ids known. FinishNet comes last, as NET in turn
// stores node ids.
struct RnEncoder_t {
    const RoadNetwork_t& net;
    RnMap_t& map;
    const RnEncoding_t& enc;
    std::vector<std::vector<std::uint32_t>> linksAt;  // per node: link indexes, forward ones first
    std::vector<std::vector<RnBan_t>> bansAt;         // per node
    std::vector<std::uint32_t> recordOf;              // per node
    std::vector<RnRecord_t> records;
    std::uint32_t netBits = 8;
    bool sizing = false;  // laying out: node ids not known yet (sizes do not depend on them)

    void Prepare();
    void Group();
    void PreparePathBans();
    std::uint32_t PreparePaths(const std::vector<RnPathBan_t>& paths, bool prescribed, const std::vector<std::uint8_t>& classOf,
                               const std::vector<std::vector<RnTimeCond_t>>& times);
    Bytes_t RecordBytes(const RnRecord_t& rec) const;
    Bytes_t NodeBytes(std::uint32_t node, const RnRecord_t& rec) const;
    void PutTarget(MsbBitWriter_t& w, std::uint32_t from, std::uint32_t to, const RnRecord_t& rec) const;
    std::uint32_t CompactLength(const RnLink_t& link) const;
    void Write();
    // The node data, sign and node link tables of the map's roads in g (ids and road offsets 0
    // until final: their sizes do not depend on them), and NET written again with them.
    void NodeData(NetGraph_t& g, bool final) const;
    void FinishNet(NetGraph_t& g);
    // The classic node groups.
    Bytes_t ClassicNode(std::uint32_t n, const RnRecord_t& rec, std::uint32_t group, std::uint32_t groupIndex) const;
    Bytes_t ClassicGroup(const RnRecord_t& rec) const;
    void WriteClassic();
    void WriteBoundary(Bytes_t& nod) const;
};

// Groups start at multiples of 256 bytes, so that a node can name its group by a count of blocks.
constexpr unsigned kRnClassicGroupShift = 8;
constexpr std::uint32_t kRnClassicRoadSize = 5;

// Link length units of the classic format: 256 semicircles.
std::uint32_t RnClassicUnits(std::uint32_t metres)
{
    // One unit is 256 semicircles, or 2.39 m: 100 m become 42 units. At least 1 is stored, so a
    // very short link does not end up with length 0.
    const double units = std::round(metres * 16777216.0 / kRnCircumference);
    return static_cast<std::uint32_t>(std::max(1.0, units));
}

// The bytes of one node: the way to its group, flags, position relative to the group's base, the
// links and the offsets of its restrictions. While sizing, the node ids are taken as 0; they do
// not change the number of bytes, so the sizes hold for the final pass.
Bytes_t RnEncoder_t::ClassicNode(std::uint32_t n, const RnRecord_t& rec, std::uint32_t group, std::uint32_t groupIndex) const
{
    const RnNode_t& node = map.nodes[n];
    const std::uint32_t self = sizing ? 0 : static_cast<std::uint32_t>(node.id);
    Bytes_t b;
    // Counts blocks from the node's own to the group's, less one: a node at 0x150 with its group
    // at 0x400 gives 4 - 1 - 1 = 2. The group has to start behind its nodes, which WriteClassic
    // sees to; otherwise the number would be negative.
    const std::int64_t d = sizing ? 0 : std::int64_t{groupIndex} - (self >> kRnClassicGroupShift) - 1;
    if (d < 0 || d > 255) throw std::out_of_range("a node too far from its group");
    b.push_back(static_cast<std::uint8_t>(d));
    std::uint8_t level = 0;
    // The node takes the highest level of the roads that meet in it.
    for (std::uint32_t l : linksAt[n]) level = std::max(level, net.roads[map.links[l].road].level);
    std::uint8_t flags = static_cast<std::uint8_t>((level & 7) | 0x20 | (linksAt[n].empty() ? 0 : 0x40));
    if (node.boundary) flags |= 0x08;
    if (!bansAt[n].empty()) flags |= 0x10;
    b.push_back(flags);
    const std::int64_t dlon = node.pos.lon - rec.lon, dlat = node.pos.lat - rec.lat;
    if (dlon < -32768 || dlon > 32767 || dlat < -32768 || dlat > 32767) throw std::out_of_range("a node far from its group's base");
    PutLe(b, b.size(), static_cast<std::uint32_t>(dlon) & 0xFFFF, 2);
    PutLe(b, b.size(), static_cast<std::uint32_t>(dlat) & 0xFFFF, 2);
    for (std::size_t k = 0; k < linksAt[n].size(); ++k) {
        const RnLink_t& link = map.links[linksAt[n][k]];
        const RnRoad_t& road = net.roads[link.road];
        if (k > 0) {
            // Comparing neighbours is enough: the planner adds the links of one road together, and
            // Prepare's stable sort keeps them together within each direction.
            const RnLink_t& prev = map.links[linksAt[n][k - 1]];
            if (prev.road == link.road && prev.forward == link.forward)
                throw std::out_of_range("two links of one road in one direction at a node");
        }
        std::uint32_t w = (road.level & 7u) | (link.forward ? 0x40u : 0u) | (k > 0 ? 0x80u : 0u);
        if (k + 1 == linksAt[n].size()) w |= 0x8000;
        Bytes_t target;
        // A target in another group is named by its place in the far table. Six bits of the link
        // word hold it, and 63 says that a byte follows: 10 gives 0x4A00, while 70 sets the bits
        // to 63 and adds the byte 70.
        if (recordOf[link.to] != group) {
            const std::uint32_t fi = rec.FarIndex(link.to);
            w |= 0x4000u | (std::min<std::uint32_t>(fi, 63) << 8);
            if (fi >= 63) target.push_back(static_cast<std::uint8_t>(fi));
        } else {
            // Within the group the distance in bytes is stored in 14 bits, the upper six in the
            // link word and the lower eight in a byte: -300 is 0x3ED4 and splits into 3E and D4.
            const std::int64_t rel = sizing ? 0 : std::int64_t{map.nodes[link.to].id} - self;
            if (rel < -8192 || rel > 8191) throw std::out_of_range("a group too large for relative targets");
            const std::uint32_t v = static_cast<std::uint32_t>(rel) & 0x3FFF;
            w |= (v >> 8) << 8;
            target.push_back(static_cast<std::uint8_t>(v & 0xFF));
        }
        const std::uint32_t u = RnClassicUnits(link.metres);
        Bytes_t length;
        bool headingBytes = false;
        // Up to 1023 units, two bits go into the link word and eight into a byte; 1000 gives 3 and
        // E8. In this form bit 5 of the word stays clear, and the longer forms set it. Their first
        // byte holds the lowest six bits, and its top two tell whether one or two bytes follow:
        // 2000 gives 90 1F.
        if (u <= 1023) {
            w |= ((u >> 8) & 3) << 3;
            length.push_back(static_cast<std::uint8_t>(u & 0xFF));
        } else if (u <= 16383) {
            w |= 0x38;
            length.push_back(static_cast<std::uint8_t>(0x80 | (u & 63)));
            length.push_back(static_cast<std::uint8_t>(u >> 6));
        } else {
            if ((u >> 6) > 0xFFFF) throw std::out_of_range("a classic link too long");
            w |= 0x38;
            length.push_back(static_cast<std::uint8_t>(0xC0 | (u & 63)));
            PutLe(length, length.size(), u >> 6, 2);
            headingBytes = true;
        }
        PutLe(b, b.size(), w, 2);
        b.insert(b.end(), target.begin(), target.end());
        b.push_back(static_cast<std::uint8_t>(rec.RoadIndex(link.road)));
        b.insert(b.end(), length.begin(), length.end());
        b.push_back(link.heading);  // the first entry's bit 7 is clear: whole heading bytes
        if (headingBytes) {
            b.push_back(31);  // straightness 248, the start heading follows
            b.push_back(link.heading);
        }
    }
    // Each restriction of the node is found by its offset in the group's table. The offsets are
    // summed from the sizes of the bans before it, so the walk over the nodes must go in the order
    // in which ClassicGroup writes the table.
    if (!bansAt[n].empty()) {
        // Offsets into the group's restriction table (the bans in node order).
        std::uint32_t before = 0;
        for (std::uint32_t m : rec.nodes) {
            if (m == n) break;
            for (const RnBan_t& ban : bansAt[m]) before += ban.Size();
        }
        std::uint32_t length = 0;
        for (std::uint32_t m : rec.nodes)
            for (const RnBan_t& ban : bansAt[m]) length += ban.Size();
        // The top bit of an offset marks the node's last restriction, so one byte serves for
        // tables shorter than 128. Two bans of 11 bytes at the first node give the offsets 00 and
        // 8B.
        const unsigned width = length < 128 ? 1 : length < 32767 ? 2 : 3;
        for (std::size_t k = 0; k < bansAt[n].size(); ++k) {
            std::uint32_t v = before;
            if (k + 1 == bansAt[n].size()) v |= 1u << (8 * width - 1);
            PutLe(b, b.size(), v, width);
            before += bansAt[n][k].Size();
        }
    }
    return b;
}

Bytes_t RnEncoder_t::ClassicGroup(const RnRecord_t& rec) const
{
    Bytes_t table;
    for (std::uint32_t n : rec.nodes)
        for (const RnBan_t& ban : bansAt[n]) {
            ban.Put(table, n, rec);
        }
    const std::uint32_t length = static_cast<std::uint32_t>(table.size());
    // The width of the length field depends on the table's size and is announced in the first
    // byte; 0 means that the group has neither a length field nor a table.
    const unsigned width = length == 0 ? 0 : length < 256 ? 1 : length < 65536 ? 2 : 3;
    Bytes_t b;
    b.push_back(static_cast<std::uint8_t>(width));
    PutLe(b, b.size(), static_cast<std::uint32_t>(rec.lon) & 0xFFFFFF, 3);
    PutLe(b, b.size(), static_cast<std::uint32_t>(rec.lat) & 0x7FFFFF, 3);
    b.push_back(static_cast<std::uint8_t>(rec.roads.size()));
    b.push_back(static_cast<std::uint8_t>(rec.far.size()));
    for (std::uint32_t r : rec.roads) {
        const RnRoad_t& road = net.roads[r];
        const std::uint32_t ref = map.roadOffsets.at(r);
        // The offset is stored in three bytes whose upper two bits are to stay clear.
        if (ref >= (1u << 22)) throw std::out_of_range("a NET offset beyond 22 bits");
        PutLe(b, b.size(), ref, 3);
        b.push_back(static_cast<std::uint8_t>((road.roadClass & 7) | (road.oneWay ? 8 : 0) | (road.level & 7) << 4 | (road.toll ? 0x80 : 0)));
        // The offset, the flags and the speed make the five bytes per road that kRnClassicRoadSize
        // announces in the header.
        b.push_back(static_cast<std::uint8_t>(road.speed & 7));
    }
    for (std::uint32_t x : rec.far) PutLe(b, b.size(), sizing ? 0u : static_cast<std::uint32_t>(map.nodes[x].id), 3);
    if (width) PutLe(b, b.size(), length, width);
    b.insert(b.end(), table.begin(), table.end());
    return b;
}

void RnEncoder_t::WriteClassic()
{
    const std::uint32_t align = 1u << kRnClassicGroupShift;
    Bytes_t section;
    std::vector<std::uint32_t> groupAt(records.size());
    // The first pass gives every node its id and every group its start; the second writes the
    // bytes with them. One pass cannot do both, as a node points forward to its group and to nodes
    // not yet placed.
    for (int pass = 0; pass < 2; ++pass) {
        sizing = pass == 0;
        section.clear();
        for (std::size_t g = 0; g < records.size(); ++g) {
            // The group's start follows its nodes: their sizes first.
            std::uint32_t at = static_cast<std::uint32_t>(section.size());
            if (sizing) {
                for (std::uint32_t n : records[g].nodes) {
                    map.nodes[n].id = static_cast<std::int32_t>(at);
                    at += static_cast<std::uint32_t>(ClassicNode(n, records[g], static_cast<std::uint32_t>(g), 0).size());
                }
                // Rounded up to the next block: nodes ending at 0x1A3 put their group at 0x200.
                groupAt[g] = (at + align - 1) & ~(align - 1);
                if (groupAt[g] == at && at == section.size()) groupAt[g] += align;  // a group after no node
                section.resize(groupAt[g], 0);
                const Bytes_t head = ClassicGroup(records[g]);
                section.insert(section.end(), head.begin(), head.end());
                // Padding after the group as well lets the nodes of the next one begin on a block.
                // Both passes must pad alike.
                section.resize((section.size() + align - 1) & ~std::size_t{align - 1}, 0);
                continue;
            }
            for (std::uint32_t n : records[g].nodes) {
                // The ids from the first pass are already used as link targets, so a node at
                // another place would make those links point into the wrong bytes.
                if (section.size() != static_cast<std::size_t>(map.nodes[n].id)) throw std::logic_error("classic node moved");
                const Bytes_t b = ClassicNode(n, records[g], static_cast<std::uint32_t>(g), groupAt[g] >> kRnClassicGroupShift);
                section.insert(section.end(), b.begin(), b.end());
            }
            section.resize(groupAt[g], 0);
            const Bytes_t head = ClassicGroup(records[g]);
            section.insert(section.end(), head.begin(), head.end());
            section.resize((section.size() + align - 1) & ~std::size_t{align - 1}, 0);
        }
    }
    // A map without nodes gets one block of zeros, so that its section has a length.
    if (section.empty()) section.assign(align, 0);
    if (section.size() > 0xFFFFFF) throw std::out_of_range("classic section beyond 24-bit node ids");
    Bytes_t nod = SubfileHeader("NOD", 0x7F);
    PutLe(nod, 0x1D, kRnNodFlags & ~(7u << 5), 4);  // length shift 0
    nod[0x21] = static_cast<std::uint8_t>(kRnClassicGroupShift);
    nod[0x22] = 0;
    PutLe(nod, 0x23, kRnClassicRoadSize, 2);
    nod.resize(kRnSection, 0);
    nod.insert(nod.end(), section.begin(), section.end());
    PutLe(nod, 0x15, kRnSection, 4);
    PutLe(nod, 0x19, static_cast<std::uint32_t>(section.size()), 4);
    // The fields at 0x67 and 0x6B give the place and size of the section in the other form; zeros
    // there leave the classic section at 0x15 and 0x19 as the one in use.
    PutLe(nod, 0x67, 0, 4);
    PutLe(nod, 0x6B, 0, 4);
    WriteBoundary(nod);
    map.nod = std::move(nod);
    map.records = static_cast<std::uint32_t>(records.size());
}


// Builds the lists of links and bans per node on which Group and the byte writers rely. Links
// leaving in the road's direction come first, and the stable sort leaves the rest of the order as
// planned.
void RnEncoder_t::Prepare()
{
    linksAt.assign(map.nodes.size(), {});
    bansAt.assign(map.nodes.size(), {});
    for (std::uint32_t i = 0; i < map.links.size(); ++i) linksAt[map.links[i].from].push_back(i);
    for (auto& list : linksAt)
        std::stable_sort(list.begin(), list.end(), [&](std::uint32_t a, std::uint32_t b) {
            return map.links[a].forward > map.links[b].forward;
        });
    const std::size_t plain = net.bans.size() + net.paths.size();
    // One index runs through three lists laid end to end. With 3 bans and 2 paths, k = 3 is the
    // first path and k = 5 the first class turn.
    for (std::size_t k = 0; k < plain + net.classTurns.size(); ++k) {
        const bool classTurn = k >= plain;
        const bool prescribed = !classTurn && k >= net.bans.size();
        const RnTurnBan_t& ban = classTurn ? net.classTurns[k - plain] : prescribed ? net.paths[k - net.bans.size()] : net.bans[k];
        const int classTo = classTurn ? net.classOf.at(k - plain) & 7 : -1;
        const std::uint32_t via = map.junctionNode.at(ban.via);
        const std::vector<RnTimeCond_t> when = !prescribed && k < net.banTimes.size() ? net.banTimes[k] : std::vector<RnTimeCond_t>{};
        // The junction has no node in this map, so the turn belongs to other maps.
        if (via == kRnNone) continue;
        // Every arrival on the road the ban comes from, against every departure on the road it
        // goes to.
        for (std::uint32_t in : linksAt[via])
            for (std::uint32_t out : linksAt[via]) {
                const RnLink_t& arrive = map.links[in];  // leaves via towards the node before
                const RnLink_t& leave = map.links[out];
                // A road that passes through the junction has two links there, so a ban between
                // two crossing through roads makes 2 x 2 = 4 records, one for each way to arrive
                // and to leave. The arrival is found by the link back to the node before, as each
                // stretch has links in both directions.
                if (arrive.road == ban.from && leave.road == ban.to)
                    bansAt[via].push_back({arrive.to, leave.to, ban.from, ban.to, prescribed, RnTimeBlock(when), classTo, {}, {}});
            }

        // NodeBytes writes the number of bans in one byte.
        if (bansAt[via].size() > 255) throw std::out_of_range("too many turn bans at a node");
    }
    PreparePathBans();
}

// The records along three links or more (bans, prescribed paths, class overrides) whose nodes
// and links all lie in this map, each listed at every node of it but the last (or only at its
// last but one, where a turn is banned or a class taken).
void RnEncoder_t::PreparePathBans()
{
    // The counts are of paths written and not of list entries; a caller can compare them with the
    // network to see which paths were cut by map edges.
    map.pathBansWritten = PreparePaths(net.pathBans, false, {}, net.pathBanTimes);
    map.longPathsWritten = PreparePaths(net.longPaths, true, {}, {});
    (void)PreparePaths(net.pathClasses, false, net.pathClassOf, {});
}

std::uint32_t RnEncoder_t::PreparePaths(const std::vector<RnPathBan_t>& paths, bool prescribed,
                                        const std::vector<std::uint8_t>& classOf,
                                        const std::vector<std::vector<RnTimeCond_t>>& times)
{
    std::uint32_t written = 0;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const RnPathBan_t& ban = paths[k];
        if (ban.junctions.size() < 4 || ban.roads.size() + 1 != ban.junctions.size() || ban.junctions.size() > 32)
            throw std::invalid_argument("a path of 3 to 31 links, a road per link");
        std::vector<std::uint32_t> nodes;
        for (std::uint32_t j : ban.junctions) nodes.push_back(map.junctionNode.at(j));
        // A path is taken when all its junctions have nodes here and each pair of neighbours is
        // joined by a link of the named road. Otherwise it is left out of this map without an
        // error. A grid crossing or the node of a split stretch between two junctions breaks the
        // path too, since the link then ends there.
        bool whole = std::find(nodes.begin(), nodes.end(), kRnNone) == nodes.end();
        for (std::size_t i = 0; whole && i + 1 < nodes.size(); ++i)
            whole = std::any_of(linksAt[nodes[i]].begin(), linksAt[nodes[i]].end(), [&](std::uint32_t l) {
                return map.links[l].to == nodes[i + 1] && map.links[l].road == ban.roads[i];
            });
        if (!whole) continue;
        ++written;
        const int classTo = classOf.empty() ? -1 : classOf.at(k) & 7;
        RnBan_t b{0, 0, 0, 0, prescribed, RnTimeBlock(k < times.size() ? times[k] : std::vector<RnTimeCond_t>{}),
                  classTo, nodes, ban.roads};
        // The last node is left out of the listing. A path over five nodes is listed at nodes 0 to
        // 3, or at node 3 alone when the encoding asks for the turn only; each listing holds the
        // complete path.
        for (std::size_t i = enc.pathBansAtTurn ? nodes.size() - 2 : 0; i + 1 < nodes.size(); ++i) {
            bansAt[nodes[i]].push_back(b);
            if (bansAt[nodes[i]].size() > 255) throw std::out_of_range("too many turn bans at a node");
        }
    }
    return written;
}

// Nodes go into records in the order of a coarse grid walk, so that a record's nodes lie together.
void RnEncoder_t::Group()
{
    std::vector<std::uint32_t> order(map.nodes.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    const std::int64_t cellSize = 1 << 9;  // map units, about 1.2 km
    // Sorting by cells of 512 map units first and by position within them keeps neighbours
    // together, so that many links stay inside a record and the far tables stay short.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const RnPos_t& p = map.nodes[a].pos;
        const RnPos_t& q = map.nodes[b].pos;
        const auto key = [&](const RnPos_t& x) {
            return std::make_tuple(x.lat / cellSize, x.lon / cellSize, x.lat, x.lon);
        };
        return key(p) < key(q);
    });
    recordOf.assign(map.nodes.size(), kRnNone);
    RnRecord_t current;
    std::set<std::uint32_t> members, farSet, roadSet;
    // Closes the record being filled and gives its number to its nodes. Nothing is done for an
    // empty one, so the call after the last node does no harm.
    const auto flush = [&] {
        if (current.nodes.empty()) return;
        current.far.assign(farSet.begin(), farSet.end());
        current.roads.assign(roadSet.begin(), roadSet.end());
        for (std::uint32_t n : current.nodes) recordOf[n] = static_cast<std::uint32_t>(records.size());
        records.push_back(current);
        current = RnRecord_t();
        members.clear();
        farSet.clear();
        roadSet.clear();
    };
    // What a node adds to the record: its link targets outside it, the nodes of its bans, its roads.
    std::vector<std::uint32_t> addFar, addRoads;
    // Tells how large the far and road tables would become with node n, without changing them. The
    // node itself is taken off the count if it was a target outside until now. The counts serve to
    // decide where to split; the far tables are made anew below.
    const auto additions = [&](std::uint32_t n) {
        addFar.clear();
        addRoads.clear();
        const auto far = [&](std::uint32_t x) {
            if (!farSet.count(x) && std::find(addFar.begin(), addFar.end(), x) == addFar.end()) addFar.push_back(x);
        };
        for (std::uint32_t l : linksAt[n]) {
            const RnLink_t& link = map.links[l];
            if (!members.count(link.to) && link.to != n) far(link.to);
            if (!roadSet.count(link.road) && std::find(addRoads.begin(), addRoads.end(), link.road) == addRoads.end())
                addRoads.push_back(link.road);
        }
        for (const RnBan_t& b : bansAt[n]) {
            for (std::uint32_t x : b.Nodes(n)) far(x);
            for (std::uint32_t r : b.Roads())
                if (!roadSet.count(r) && std::find(addRoads.begin(), addRoads.end(), r) == addRoads.end()) addRoads.push_back(r);
        }
        return std::make_pair(farSet.size() + addFar.size() - (farSet.count(n) ? 1 : 0), roadSet.size() + addRoads.size());
    };
    for (std::uint32_t n : order) {
        auto sizes = additions(n);
        // An estimate from above for the links: in NodeBytes one takes at most 24 bits of flags,
        // road and heading, a mark bit, 24 of length and 18 of target. These 67 bits fit in 9
        // bytes.
        std::uint32_t bytes = 8 + 9 * static_cast<std::uint32_t>(linksAt[n].size());
        for (const RnBan_t& b : bansAt[n]) bytes += 1 + b.Size();
        // Roads and far nodes are indexed by one byte, and the size keeps relative targets in
        // reach. A first node is accepted whatever its size, as splitting could not help it.
        if (!current.nodes.empty() && (sizes.first > 255 || sizes.second > 255 || current.bytes + bytes > kRnMaxRecordBytes)) {
            flush();
            // The tables are empty after the flush, so what the node adds has to be worked out
            // again.
            sizes = additions(n);
        }
        if (sizes.first > 255 || sizes.second > 255) throw std::out_of_range("a node with too many links");
        // The node is now inside the record and is no longer a target outside it. New targets go
        // in afterwards.
        farSet.erase(n);
        farSet.insert(addFar.begin(), addFar.end());
        roadSet.insert(addRoads.begin(), addRoads.end());
        members.insert(n);
        current.nodes.push_back(n);
        current.bytes += bytes;
    }
    flush();
    // The far tables hold exactly the targets outside each record and the nodes of its bans.
    for (RnRecord_t& rec : records) {
        std::set<std::uint32_t> far;
        for (std::uint32_t n : rec.nodes) {
            // The record of each target is known only now that all nodes are placed, so the tables
            // can be made exact. Targets that joined the record later drop out, and ban nodes stay
            // in even when they lie inside it.
            for (std::uint32_t l : linksAt[n])
                if (recordOf[map.links[l].to] != recordOf[n]) far.insert(map.links[l].to);
            for (const RnBan_t& b : bansAt[n])
                for (std::uint32_t x : b.Nodes(n)) far.insert(x);
        }
        rec.far.assign(far.begin(), far.end());
        // Compact lists take the road index of a link back from the other node's record: one
        // road table for the whole map.
        if (enc.compact) {
            if (map.roads.size() > 255) throw std::out_of_range("a compact map takes 255 roads");
            rec.roads = map.roads;
        }
        rec.Index();
        std::int64_t lat = 0, lon = 0;
        // The mean position serves as base, so that the nodes lie on all sides of it and their
        // signed offsets stay small. The sums are taken in 64 bits.
        for (std::uint32_t n : rec.nodes) {
            lat += map.nodes[n].pos.lat;
            lon += map.nodes[n].pos.lon;
        }
        rec.lat = static_cast<std::int32_t>(lat / static_cast<std::int64_t>(rec.nodes.size()));
        rec.lon = static_cast<std::int32_t>(lon / static_cast<std::int64_t>(rec.nodes.size()));
    }
}

// The width of the NET offsets is stored less 8, so netBits must be at least 8. With 17 bits and
// an access table the flags are 0x24 + 0x800 + 0x2000 = 0x2824.
std::uint16_t RnRecordFlags(unsigned netBits, bool access)
{
    return static_cast<std::uint16_t>((netBits - 8) << 2 | (access ? 0x800 : 0) | 1u << 13);
}

Bytes_t RnEncoder_t::RecordBytes(const RnRecord_t& rec) const
{
    // Roads with equal access share one mask. A road names its mask by number from 1, and 0 stands
    // for none, so two masks need the values 0 to 2 and thus two bits. If no road has a mask, the
    // table, its count and the index bits are all left out.
    std::vector<std::uint16_t> masks;
    for (std::uint32_t r : rec.roads)
        if (net.roads[r].access && std::find(masks.begin(), masks.end(), net.roads[r].access) == masks.end())
            masks.push_back(net.roads[r].access);
    if (rec.far.size() > 255 || rec.roads.size() > 255) throw std::out_of_range("a routing record with too many roads or far nodes");
    const bool access = !masks.empty();
    const unsigned indexBits = access ? RnBitsFor(masks.size()) : 0;
    // The road entries are packed by bits without gaps: 17 bits of offset and 2 of index make 12 +
    // 17 + 2 + 3 = 34 bits each. The sum must match what is put into the table below, since it is
    // stored as the entry size.
    const unsigned entryBits = 12 + netBits + indexBits + 3;
    Bytes_t b(19, 0);
    PutLe(b, 0, RnRecordFlags(netBits, access), 2);
    // Semicircle bases: the node deltas are map units.
    PutLe(b, 2, static_cast<std::uint32_t>(rec.lon) << 8, 4);
    PutLe(b, 6, static_cast<std::uint32_t>(rec.lat) << 8, 4);
    PutLe(b, 10, 0, 4);
    PutLe(b, 14, entryBits, 2);
    b[16] = static_cast<std::uint8_t>(rec.roads.size());
    b[17] = static_cast<std::uint8_t>(rec.far.size());
    b[18] = static_cast<std::uint8_t>(rec.roads.size());  // a class run per road
    if (access) b.push_back(static_cast<std::uint8_t>(masks.size()));
    MsbBitWriter_t table;
    for (std::uint32_t r : rec.roads) {
        const RnRoad_t& road = net.roads[r];
        const std::uint32_t h = (road.roadClass & 7u) | (road.oneWay ? 8u : 0) | (road.level & 7u) << 4 | (road.toll ? 0x80u : 0);
        table.Put(h, 12);
        table.Put(map.roadOffsets.at(r), netBits);
        if (access) {
            const auto at = std::find(masks.begin(), masks.end(), road.access);
            table.Put(road.access ? static_cast<std::uint32_t>(at - masks.begin()) + 1 : 0, indexBits);
        }
        table.Put(road.speed & 7u, 3);
    }
    b.insert(b.end(), table.bytes.begin(), table.bytes.end());
    for (std::uint32_t n : rec.far) PutLe(b, b.size(), static_cast<std::uint32_t>(map.nodes[n].id), 3);
    // Each road forms a run of its own, made of its line type and its index, which is why the
    // header repeats the number of roads as the number of runs.
    for (std::size_t i = 0; i < rec.roads.size(); ++i) {
        b.push_back(net.roads[rec.roads[i]].lineType & 0x3F);
        b.push_back(static_cast<std::uint8_t>(i));
    }
    for (std::uint16_t m : masks) PutLe(b, b.size(), m, 2);
    return b;
}

void RnEncoder_t::PutTarget(MsbBitWriter_t& w, std::uint32_t from, std::uint32_t to, const RnRecord_t& rec) const
{
    // The lowest of the 9 bits tells the two forms apart: 1 for a place in the far table, 0 for a
    // relative offset. Far index 5 is written as 11.
    if (recordOf[to] != recordOf[from]) {
        w.Put(rec.FarIndex(to) << 1 | 1, 9);
        return;
    }
    // A signed (e + 5)-bit offset: its top 5 bits in the code, the rest after it.
    const std::int64_t rel = std::int64_t{map.nodes[to].id} - map.nodes[from].id;
    const unsigned e = kRnTargetBits;
    // While sizing, ids may not be set yet, so the distance means nothing and is not checked. The
    // code takes 18 bits for any distance.
    if (!sizing && (rel < -(std::int64_t{1} << (e + 4)) || rel >= (std::int64_t{1} << (e + 4))))
        throw std::out_of_range("relative link target out of range");
    const std::uint32_t v = static_cast<std::uint32_t>(rel) & ((1u << (e + 5)) - 1);
    // An offset of 100 gives 14 and then 100, as its top five bits are 0. An offset of -100 is
    // 16284 in 14 bits: its top five bits are 31, which gives 510, and the remaining nine are 412.
    w.Put((v >> e) << 4 | (e - 2) << 1, 9);
    w.Put(v & ((1u << e) - 1), e);
}

// The coded length of a compact forward link: what the link's length exceeds the straight
// distance between its nodes, as the decoder measures it. The form has no room for a link
// shorter than that distance: a shortfall of rounding size (whole metres per point, the
// decoder's flat distance against the description's great circle) takes the straight line,
// a larger one is a description the form cannot hold (writing the straight line instead would
// make the maps disagree with their description without a word).
std::uint32_t RnEncoder_t::CompactLength(const RnLink_t& link) const
{
    const auto semi = [](const RnPos_t& p) { return MDB_position_type{p.lat * 256, p.lon * 256}; };
    const MDB_position_type a = semi(map.nodes[link.from].pos), b = semi(map.nodes[link.to].pos);
    std::int32_t c = MDB_fx_cos(a.lat / 2 + b.lat / 2);
    if (c == 0) c = 1;
    // The differences are taken without sign, so that two nodes on both sides of the 180th
    // meridian wrap around to a short distance instead of overflowing.
    const std::uint32_t raw = MDB_dist_semicircles(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lon) - static_cast<std::uint32_t>(a.lon)),
        static_cast<std::int32_t>(static_cast<std::uint32_t>(b.lat) - static_cast<std::uint32_t>(a.lat)), c);
    const std::uint64_t step = 1u << kRnLengthShift;
    const std::uint64_t d = (raw + step / 2) & ~(step - 1);
    std::uint64_t total = RnSemicircles(link.metres);
    if (total < d) {
        // The shortfall allowed is 2 m and one hundredth of the distance; anything beyond that is
        // refused rather than stretched.
        const std::uint64_t slack = RnSemicircles(2) + d / 100;
        if (d - total > slack) throw std::invalid_argument("a compact link shorter than the straight line between its nodes");
        total = d;
    }
    // Rounds the excess up to a whole unit before the shift: 5 semicircles become 6 and are stored
    // as 3.
    total += (total - d) % step;
    return static_cast<std::uint32_t>((total - d) >> kRnLengthShift);
}

// The bytes of one node: a head, the position relative to the record's base, then a bit stream of
// its links, and last the restrictions in whole bytes. As in ClassicNode the size does not depend
// on node ids, which the layout in Write relies on.
Bytes_t RnEncoder_t::NodeBytes(std::uint32_t n, const RnRecord_t& rec) const
{
    const RnNode_t& node = map.nodes[n];
    const bool compact = enc.compact;
    std::uint8_t head = 0x06 | 0x40;  // 20-bit deltas, 9-bit targets
    if (!compact) head |= 0x20;
    if (node.boundary) head |= 0x08;  // with zero extra position bits
    if (!bansAt[n].empty()) head |= 0x10;
    MsbBitWriter_t w;
    const std::int64_t dlon = std::int64_t{node.pos.lon} - rec.lon, dlat = std::int64_t{node.pos.lat} - rec.lat;
    if (std::max(std::llabs(dlon), std::llabs(dlat)) >= (1 << 19)) throw std::out_of_range("a node too far from its record's base");
    w.Put(head, 8);
    w.Put(static_cast<std::uint32_t>(node.pos.lon - rec.lon) & 0xFFFFF, 20);
    w.Put(static_cast<std::uint32_t>(node.pos.lat - rec.lat) & 0xFFFFF, 20);
    // The boundary flag in the head makes the reader expect one more byte here, so the two must be
    // set together.
    if (node.boundary) w.Put(0, 8);
    const auto& links = linksAt[n];
    if (links.empty()) {
        // A lone node: one entry without target.
        w.Put(0x90, 8).Put(0, 8);
    }
    std::set<std::uint32_t> forwardRoads;
    for (std::size_t i = 0; i < links.size(); ++i) {
        const RnLink_t& link = map.links[links[i]];
        const RnRoad_t& road = net.roads[link.road];
        const bool last = i + 1 == links.size();
        const std::uint32_t level = road.level & 7u;
        const std::uint32_t roadIndex = rec.RoadIndex(link.road);
        if (!compact) {
            // Road index, heading, (a mark bit for forward links), length, target.
            std::uint32_t f = level | (link.forward ? 0x40 : 0) | (last ? 0x80 : 0) | (i == 0 ? 0 : 0x20);
            w.Put(f, 8).Put(roadIndex, 8).Put(link.heading, 8);
            if (link.forward) w.Put(0, 1);
            // Halved with rounding up, so that the length does not read back shorter: 2 m are 215
            // semicircles and give 108 units, which are 216 semicircles and again 2 m.
            RnPutLength(w, static_cast<std::uint32_t>((RnSemicircles(link.metres) + 1) >> kRnLengthShift));
            PutTarget(w, n, link.to, rec);
            continue;
        }
        if (link.forward) {
            // Code 7: target, length, road index and heading.
            if (!forwardRoads.insert(link.road).second) throw std::invalid_argument("compact nodes take one forward link per road");
            // This limit concerns the compact form alone; the other form takes more links at a
            // node.
            if (forwardRoads.size() > 30) throw std::out_of_range("a compact node takes 30 forward roads");
            // On the first entry flag bit 5 would halve the heading width; bit 6 stands for it.
            w.Put(level | (i == 0 ? 0x50 : 0x70) | (last ? 0x80 : 0), 8).Put(roadIndex, 8).Put(link.heading, 8);
            RnPutLength(w, CompactLength(link));
        } else {
            // Code 0: target and heading; the rest comes from the link back.
            for (std::uint32_t other : links)
                if (other != links[i] && map.links[other].to == link.to && !map.links[other].forward)
                    throw std::invalid_argument("compact nodes take one link back to each node");
            w.Put(level | (last ? 0x80 : 0), 8).Put(link.heading, 8);
        }
        PutTarget(w, n, link.to, rec);
    }
    Bytes_t out = w.bytes;
    if (!bansAt[n].empty()) {
        // The count and the records start on a whole byte behind the link bits. The head's bit 4
        // announces them, so no count is written for a node without bans.
        out.push_back(static_cast<std::uint8_t>(bansAt[n].size()));
        for (const RnBan_t& b : bansAt[n]) b.Put(out, n, rec);
    }
    return out;
}

// Fills the node data of the roads in g from the plan. It runs twice: before the node ids exist,
// to give the NET records their size, and once more from FinishNet with the real values. What it
// appends to must therefore be cleared or replaced on the second run.
void RnEncoder_t::NodeData(NetGraph_t& g, bool final) const
{
    std::map<std::uint32_t, std::vector<std::size_t>> piecesOf;
    for (std::size_t p = 0; p < map.pieces.size(); ++p) piecesOf[map.pieces[p].road].push_back(p);
    // Per description road: its index in g and the step of each of its junctions.
    std::map<std::uint32_t, std::size_t> indexOf;
    std::map<std::uint32_t, std::map<std::uint32_t, std::uint32_t>> stepOf;
    for (std::size_t i = 0; i < map.roads.size(); ++i) {
        const std::uint32_t r = map.roads[i];
        indexOf[r] = i;
        const auto it = piecesOf.find(r);
        // Node data describes one connected line, so a road in several pieces gets none, nor does
        // one without routing or one that the encoding leaves out.
        if (it == piecesOf.end() || it->second.size() != 1 || !net.roads[r].Routable() || (enc.nodeData && !enc.nodeData(r)))
            continue;
        const RnPiece_t& piece = map.pieces[it->second[0]];
        NetRoad_t& nr = g.roads[i];
        nr.hasNodes = true;
        nr.nodeClass = net.roads[r].roadClass;
        nr.nodeLevel = net.roads[r].level;
        nr.firstNodeId = final ? static_cast<std::uint32_t>(map.nodes.at(piece.nodes.at(0)).id) : 0;
        nr.stepNodes.clear();
        for (std::size_t k = 0; k < piece.points.size(); ++k) {
            // Steps are numbered over the marked points only: with marks 1, 0, 0, 1, 1 the fourth
            // point is step 1. The number is the size of stepNodes before the point is added.
            if (!piece.steps[k]) continue;
            const std::uint32_t n = piece.nodes[k];
            // A crossing or the node of a split stretch counts as a step too, but has no junction
            // by which a sign or a mark could name it.
            if (n != kRnNone && map.nodes[n].junction != kRnNone)
                stepOf[r][map.nodes[n].junction] = static_cast<std::uint32_t>(nr.stepNodes.size());
            nr.stepNodes.push_back(n != kRnNone);
        }
        // One marked step: a table of kind 2 (its step number and marks in one 16-bit value).
        const RnRoad_t& road = net.roads[r];
        if (road.markedAt >= 0 && static_cast<std::size_t>(road.markedAt) < road.junctions.size()) {
            const auto at = stepOf[r].find(road.junctions[static_cast<std::size_t>(road.markedAt)]);
            if (at == stepOf[r].end() || at->second > 255) throw std::invalid_argument("a marked step the road does not have");
            nr.markKind = 2;
            nr.markTable = {static_cast<std::uint8_t>(at->second), static_cast<std::uint8_t>(road.marks & 0x7F)};
        }
    }
    // Signs: per signed road its steps' groups, per exit road its node link entries.
    std::map<std::uint32_t, std::map<std::uint32_t, std::vector<std::vector<std::pair<std::uint8_t, std::uint32_t>>>>> groupsOf;
    std::map<std::uint32_t, std::vector<NodeLinkEntry_t>> entriesOf;
    for (const RnSign_t& sign : net.signs) {
        // A sign is left out of this map unless both its road and its exit road are here and have
        // a step at the junction.
        if (!indexOf.count(sign.road) || !indexOf.count(sign.exit)) continue;
        const auto at = stepOf[sign.road].find(sign.junction);
        const auto exitAt = stepOf[sign.exit].find(sign.junction);
        if (at == stepOf[sign.road].end() || exitAt == stepOf[sign.exit].end()) continue;
        const std::size_t steps = g.roads[indexOf[sign.road]].stepNodes.size();
        // The sign is tied to the step before the junction in the direction of travel: for a
        // junction at step 4 that is step 3 when going forward and step 5 when going back. The
        // first step has none before it, nor the last one in the other direction.
        if (sign.forward ? at->second == 0 : at->second + 1 >= steps)
            throw std::invalid_argument("a sign needs a step before its junction");
        const std::uint32_t step = sign.forward ? at->second - 1 : at->second + 1;
        auto& groups = groupsOf[sign.road][step];
        std::vector<std::pair<std::uint8_t, std::uint32_t>> group;
        for (const auto& [kind, text] : sign.entries)
            group.push_back({kind, kind == 0 ? RnSignNumber(text) : enc.label ? enc.label(text) : 0});
        // The number of groups is read before the new one is added, so it is the place that this
        // sign's group is about to take. Adding the group first would make the entry point one too
        // far.
        entriesOf[sign.exit].push_back({exitAt->second, step, static_cast<std::uint32_t>(groups.size()),
                                        final ? map.roadOffsets.at(sign.road) : 0});
        groups.push_back(std::move(group));
    }
    for (auto& [road, steps] : groupsOf) {
        std::vector<SignStep_t> table;
        for (auto& [step, groups] : steps) table.push_back({step, groups});
        g.roads[indexOf[road]].signTable = EncodeSignTable(table);
    }
    for (auto& [road, entries] : entriesOf) {
        // Entries go out in the order of the exit road's steps; those at one step keep the order
        // of the signs.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const NodeLinkEntry_t& x, const NodeLinkEntry_t& y) { return x.step < y.step; });
        g.roads[indexOf[road]].linkTable = EncodeNodeLinkTable(entries);
    }
}

// Writes NET again, now with node ids and road offsets in it. The node records already hold the
// offsets of the first layout, so a record that moved would break those references and is reported
// as an error.
void RnEncoder_t::FinishNet(NetGraph_t& g)
{
    NodeData(g, true);
    const BuiltNet_t built = BuildNet(g);
    for (std::size_t i = 0; i < map.roads.size(); ++i)
        if (built.roadOffsets[i] != map.roadOffsets[map.roads[i]]) throw std::logic_error("a NET record moved");
    map.net = built.net;
}

void RnEncoder_t::Write()
{
    // NET first: the road offsets size the road entries.
    NetGraph_t g;
    g.nodes.resize(1);
    // Length per road within this map. Each stretch has two links, so just the forward ones are
    // summed; a road without routing is measured along its pieces.
    std::map<std::uint32_t, std::uint64_t> metresOf;
    for (const RnLink_t& l : map.links)
        if (l.forward) metresOf[l.road] += l.metres;
    for (const RnPiece_t& p : map.pieces)
        if (!net.roads[p.road].Routable())
            for (std::size_t k = 1; k < p.points.size(); ++k) metresOf[p.road] += RnMetres(p.points[k - 1], p.points[k]);
    std::map<std::uint32_t, std::vector<std::size_t>> piecesOf;
    for (std::size_t p = 0; p < map.pieces.size(); ++p) piecesOf[map.pieces[p].road].push_back(p);
    for (std::uint32_t r : map.roads) {
        const RnRoad_t& road = net.roads[r];
        NetRoad_t nr;
        nr.cls = road.lineType;
        nr.oneWay = road.oneWay;
        if (road.recordFlag) nr.kind = 0x02;
        nr.lineIds.clear();
        const std::vector<std::string>* given = enc.names ? enc.names(r) : nullptr;
        for (const std::string& name : given ? *given : road.names) nr.labels.push_back(enc.label ? enc.label(name) : 0);
        if (nr.labels.empty()) nr.label = 0;
        // Converted to map units and held to 24 bits: 1000 m become 418.
        nr.length = static_cast<std::uint32_t>(std::min<std::uint64_t>(0xFFFFFF, metresOf[r] * kRnUnitsPerCircle / kRnCircumference));
        if (enc.lineIds)
            for (std::size_t p : piecesOf[r])
                for (std::uint32_t id : enc.lineIds(p)) nr.lineIds.push_back(id);
        if (nr.lineIds.size() > 127) nr.lineIds.resize(127);
        if (enc.address) nr.hasAddress = enc.address(r, &nr.address);
        // House numbers need the NET shift value (their streams' start numbers).
        if (nr.hasAddress) g.shiftValue = 10;
        g.roads.push_back(nr);
    }
    NodeData(g, false);
    const BuiltNet_t built = BuildNet(g);
    map.net = built.net;
    // Roads that are not in this map keep kRnNone, so the table can be read with the road numbers
    // of the whole network.
    map.roadOffsets.assign(net.roads.size(), kRnNone);
    std::uint32_t most = 0;
    for (std::size_t i = 0; i < map.roads.size(); ++i) {
        map.roadOffsets[map.roads[i]] = built.roadOffsets[i];
        most = std::max(most, built.roadOffsets[i]);
    }
    // At least 8 bits, because RnRecordFlags stores the width less 8. The largest offset decides,
    // as all entries have the same width.
    netBits = std::max(8u, RnBitsFor(most));
    if (netBits > 31) throw std::out_of_range("NET too large");

    Prepare();
    Group();
    if (enc.classic) {
        WriteClassic();
        FinishNet(g);
        return;
    }
    // Node ids are their offsets in the node section; sizes do not depend on them.
    std::vector<Bytes_t> recordBytes(records.size());
    std::uint32_t at = 0;
    std::vector<std::uint32_t> ends;
    // A node's id is its offset, and its links hold the ids of nodes that may come later. The
    // first pass finds the ids from the sizes alone; the second repeats the layout with them, now
    // with the range checks of PutTarget in force.
    for (int pass = 0; pass < 2; ++pass) {
        sizing = pass == 0;
        at = 0;
        ends.clear();
        for (std::size_t r = 0; r < records.size(); ++r) {
            recordBytes[r] = RecordBytes(records[r]);
            at += static_cast<std::uint32_t>(recordBytes[r].size());
            for (std::uint32_t n : records[r].nodes) {
                map.nodes[n].id = static_cast<std::int32_t>(at);
                at += static_cast<std::uint32_t>(NodeBytes(n, records[r]).size());
            }
            // Where each record's last node ends, counted from the start of the section. These
            // become the table of record ends behind it.
            ends.push_back(at);
        }
    }
    if (at > 0xFFFFFF) throw std::out_of_range("node section beyond 24-bit node ids");
    Bytes_t section;
    for (std::size_t r = 0; r < records.size(); ++r) {
        const Bytes_t rec = RecordBytes(records[r]);
        section.insert(section.end(), rec.begin(), rec.end());
        for (std::uint32_t n : records[r].nodes) {
            // Guards the assumption that the sizes did not change after the ids were given out.
            if (section.size() != static_cast<std::size_t>(map.nodes[n].id)) throw std::logic_error("node moved");
            const Bytes_t b = NodeBytes(n, records[r]);
            section.insert(section.end(), b.begin(), b.end());
        }
    }
    // An empty map still gets a record, so that its section has a length.
    if (section.empty()) {
        RnRecord_t empty;
        section = RecordBytes(empty);
        ends.push_back(static_cast<std::uint32_t>(section.size()));
    }

    Bytes_t nod = SubfileHeader("NOD", 0x7F);
    PutLe(nod, 0x1D, kRnNodFlags, 4);
    nod[0x21] = 0;
    nod[0x22] = 0;
    nod.resize(kRnSection, 0);
    nod.insert(nod.end(), section.begin(), section.end());
    PutLe(nod, 0x67, kRnSection, 4);
    PutLe(nod, 0x6B, static_cast<std::uint32_t>(section.size()), 4);
    PutLe(nod, 0x6F, 2, 2);
    // The place of the table of ends is the present size, so it must be noted before the ends are
    // appended. WriteBoundary appends behind them and works the same way.
    PutLe(nod, 0x71, static_cast<std::uint32_t>(nod.size()), 4);
    PutLe(nod, 0x75, static_cast<std::uint32_t>(4 * ends.size()), 4);
    PutLe(nod, 0x79, 4, 2);
    PutLe(nod, 0x7B, 3, 4);
    for (std::uint32_t e : ends) PutLe(nod, nod.size(), e, 4);
    WriteBoundary(nod);
    map.nod = std::move(nod);
    map.records = static_cast<std::uint32_t>(records.size());
    FinishNet(g);
}

} // namespace

void RnEncoder_t::WriteBoundary(Bytes_t& nod) const
{
    // Boundary nodes, sorted by longitude then latitude.
    std::vector<std::uint32_t> boundary;
    for (std::uint32_t n = 0; n < map.nodes.size(); ++n)
        if (map.nodes[n].boundary) boundary.push_back(n);
    // The coordinates are compared as the 24-bit values that are stored, so the order holds for
    // whoever reads the table: a longitude of -1 counts as 0xFFFFFF and comes after the positive
    // ones.
    std::sort(boundary.begin(), boundary.end(), [&](std::uint32_t a, std::uint32_t b) {
        const RnPos_t& p = map.nodes[a].pos;
        const RnPos_t& q = map.nodes[b].pos;
        return std::make_pair(static_cast<std::uint32_t>(p.lon) & 0xFFFFFF, static_cast<std::uint32_t>(p.lat) & 0xFFFFFF) <
               std::make_pair(static_cast<std::uint32_t>(q.lon) & 0xFFFFFF, static_cast<std::uint32_t>(q.lat) & 0xFFFFFF);
    });
    // The size of an entry, three fields of three bytes, is given even when the map has no
    // boundary nodes; place and length of the table are then left as they are.
    PutLe(nod, 0x39, 9, 2);
    if (!boundary.empty()) {
        PutLe(nod, 0x31, static_cast<std::uint32_t>(nod.size()), 4);
        PutLe(nod, 0x35, static_cast<std::uint32_t>(9 * boundary.size()), 4);
        for (std::uint32_t n : boundary) {
            PutLe(nod, nod.size(), static_cast<std::uint32_t>(map.nodes[n].pos.lon), 3);
            PutLe(nod, nod.size(), static_cast<std::uint32_t>(map.nodes[n].pos.lat), 3);
            PutLe(nod, nod.size(), static_cast<std::uint32_t>(map.nodes[n].id), 3);
        }
    }
}

// The metres that a length becomes once stored in classic units: 100 stays 100, while 1 takes the
// smallest unit and reads back as 2. Tests of classic maps can compare with this value.
std::uint32_t RnClassicMetres(std::uint32_t metres)
{
    return static_cast<std::uint32_t>((std::uint64_t{RnClassicUnits(metres)} * 256 * 40076594u) >> 32);
}

// Fills the map in place with its NET and NOD bytes, node ids, road offsets and number of records.
// The map must come from a plan of this same network with its links kept. The initialisers follow
// the order of the members of RnEncoder_t, so a new member there has to be considered here.
void EncodeRoadMap(const RoadNetwork_t& net, RnMap_t& map, const RnEncoding_t& encoding)
{
    RnEncoder_t enc{net, map, encoding, {}, {}, {}, {}, 8, false};
    enc.Write();
}

} // namespace support
