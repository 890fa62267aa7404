// MapgenHouse.cpp - house numbers on the roads of a product made from an extract.

#include "MapgenHouse.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"

#include "mapengine/core/MDB_Srt.h"
#include "mapengine/search/MDB_HouseNum.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace mapgen {

namespace {

// An address goes to no road farther than this (map units, about 500 m).
constexpr double kHouseReach = 210.0;
// Number nodes of a road at most (the node count has 10 bits).
constexpr std::size_t kHouseMaxNodes = 1023;
// Half the length of a number's node along its road (map units, about 4 m).
constexpr double kHouseHalfNode = 2.0;

struct HouseProj_t {
    double d2 = 1e300;
    std::uint32_t segment = 0;
    double t = 0;
    double lat = 0, lon = 0;
};

HouseProj_t HouseProject(const std::vector<support::RnPos_t>& pts, const support::RnPos_t& p, double c)
{
    HouseProj_t best;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const double ax = pts[i].lon * c, ay = pts[i].lat, bx = pts[i + 1].lon * c, by = pts[i + 1].lat;
        const double px = p.lon * c, py = p.lat;
        const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double qx = ax + t * dx, qy = ay + t * dy;
        const double d2 = (qx - px) * (qx - px) + (qy - py) * (qy - py);
        if (d2 < best.d2) {
            best.d2 = d2;
            best.segment = static_cast<std::uint32_t>(i);
            best.t = t;
            best.lat = qy;
            best.lon = qx / c;
        }
    }
    return best;
}

} // namespace

bool HousePlainNumber(const std::string& text, std::int32_t* number)
{
    // The number as the search reads what a user types: its most likely reading, when that
    // is a plain number ("12a" reads as 12, the letter is not kept).
    if (text.empty() || text.size() > 15 || text[0] < '0' || text[0] > '9') return false;
    MDB_hnum_type readings[4];
    if (MDB_parse_house_number(text.c_str(), readings, 4) == 0 || readings[0].format != 0) return false;
    if (readings[0].number < 0 || readings[0].number > 999999) return false;
    *number = readings[0].number;
    return true;
}

HousePlan_t PlanHouses(const std::vector<HouseAddress_t>& addresses, const support::RoadNetwork_t& network,
                       const std::vector<support::RnMap_t>& maps)
{
    HousePlan_t plan;
    plan.feet.resize(maps.size());
    std::unordered_map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> byName;
    for (std::size_t m = 0; m < maps.size(); ++m)
        for (std::size_t p = 0; p < maps[m].pieces.size(); ++p) {
            const support::RnRoad_t& road = network.roads.at(maps[m].pieces[p].road);
            if (!road.names.empty() && !road.names[0].empty()) byName[road.names[0]].push_back({m, p});
        }
    for (std::uint32_t a = 0; a < addresses.size(); ++a) {
        const HouseAddress_t& addr = addresses[a];
        const auto it = byName.find(addr.street);
        std::int32_t number = 0;
        if (it == byName.end() || !HousePlainNumber(addr.number, &number)) {
            ++plan.unplaced;
            continue;
        }
        const double c = std::cos(addr.pos.lat * M_PI / (1 << 23));
        HouseProj_t best;
        std::size_t bestMap = 0, bestPiece = 0;
        for (const auto& [m, p] : it->second) {
            const HouseProj_t q = HouseProject(maps[m].pieces[p].points, addr.pos, c);
            if (q.d2 < best.d2) {
                best = q;
                bestMap = m;
                bestPiece = p;
            }
        }
        if (best.d2 > kHouseReach * kHouseReach) {
            ++plan.unplaced;
            continue;
        }
        HouseFoot_t foot;
        foot.address = a;
        foot.segment = best.segment;
        foot.t = best.t;
        foot.at = {static_cast<std::int32_t>(std::lround(best.lat)), static_cast<std::int32_t>(std::lround(best.lon))};
        plan.feet[bestMap][bestPiece].push_back(foot);
        ++plan.placed;
    }
    for (auto& pieces : plan.feet)
        for (auto& [p, feet] : pieces)
            std::stable_sort(feet.begin(), feet.end(), [](const HouseFoot_t& x, const HouseFoot_t& y) {
                return x.segment != y.segment ? x.segment < y.segment : x.t < y.t;
            });
    return plan;
}

std::set<std::pair<std::int32_t, std::int32_t>> HouseInsertFeet(std::vector<support::RnPos_t>& points,
                                                                std::vector<HouseFoot_t>& feet)
{
    std::set<std::pair<std::int32_t, std::int32_t>> marked;
    std::vector<support::RnPos_t> out;
    const auto push = [&out](const support::RnPos_t& p) {
        if (out.empty() || !(out.back() == p)) out.push_back(p);
    };
    const auto mark = [&](const support::RnPos_t& p) {
        push(p);
        marked.insert({p.lat, p.lon});
    };
    std::size_t f = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        push(points[i]);
        if (i + 1 >= points.size()) break;
        const support::RnPos_t a = points[i], b = points[i + 1];
        const double len = std::hypot(double(b.lat - a.lat), double(b.lon - a.lon));
        const double half = len > 0 ? kHouseHalfNode / len : 1;
        const auto along = [&](double t) {
            return support::RnPos_t{static_cast<std::int32_t>(std::lround(a.lat + t * (b.lat - a.lat))),
                                    static_cast<std::int32_t>(std::lround(a.lon + t * (b.lon - a.lon)))};
        };
        double lastEnd = 0;
        const HouseFoot_t* previous = nullptr;
        for (; f < feet.size() && feet[f].segment == i; ++f) {
            HouseFoot_t& foot = feet[f];
            if (previous && previous->at == foot.at) {  // the other side of the same place
                foot.start = previous->start;
                foot.end = previous->end;
                continue;
            }
            const double ts = std::max(lastEnd, std::clamp(foot.t - half, 0.0, 1.0));
            const double te = std::max(ts, std::clamp(foot.t + half, 0.0, 1.0));
            foot.start = along(ts);
            foot.end = along(te);
            mark(foot.start);
            mark(foot.end);
            lastEnd = te;
            previous = &foot;
        }
    }
    points = std::move(out);
    return marked;
}

std::vector<std::pair<std::int32_t, std::int32_t>> HouseLinePoints(const support::MapShape_t& line, std::int32_t lat,
                                                                   std::int32_t lon)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> out;
    std::int32_t y = lat + line.dlat, x = lon + line.dlon;
    out.push_back({y, x});
    for (const auto& [dx, dy] : line.deltas) {
        x += dx;
        y += dy;
        out.push_back({y, x});
    }
    return out;
}

bool HouseRoadAddress(const std::vector<HouseLine_t>& lines, const std::vector<const HouseFoot_t*>& feet,
                      const std::vector<HouseAddress_t>& addresses, support::AddrData_t* out, std::uint32_t* written)
{
    // The nodes as the reader walks them: a marked point starts one unless it is the road's
    // first point; a mark on a line's last point starts it at the next line's first point.
    struct Node_t {
        std::pair<std::int32_t, std::int32_t> start, end;
        support::HnumRange_t range;
        int used = 0;
    };
    std::vector<Node_t> nodes;
    bool first = true, carry = false;
    for (const HouseLine_t& line : lines) {
        for (std::size_t k = 0; k < line.points.size(); ++k) {
            const bool mark = (k < line.marks.size() && line.marks[k]) || (k == 0 && carry);
            const bool last = k + 1 == line.points.size();
            if (first) {
                nodes.push_back({line.points[k], line.points[k], {}, 0});
            } else {
                nodes.back().end = line.points[k];
                if (mark && !last) nodes.push_back({line.points[k], line.points[k], {}, 0});
            }
            carry = last && mark;
            first = false;
        }
    }
    if (nodes.empty() || nodes.size() > kHouseMaxNodes) return false;
    std::uint32_t count = 0;
    for (const HouseFoot_t* foot : feet) {
        std::int32_t n = 0;
        if (!HousePlainNumber(addresses.at(foot->address).number, &n)) continue;
        const std::uint8_t parity = n % 2 ? 2 : 1;
        bool done = false;
        // The node that starts at the foot's start holds n alone (the number at its middle).
        for (Node_t& node : nodes) {
            if (node.used >= 2 || node.start != std::make_pair(foot->start.lat, foot->start.lon)) continue;
            node.range.side[node.used++] = support::HnumSide_t{n, n, parity, 0};
            done = true;
            break;
        }
        if (done) ++count;
    }
    if (!count) return false;
    support::AddrData_t d;
    d.nodes = static_cast<std::uint16_t>(nodes.size());
    d.postal.mode = 3;
    d.city.mode = 3;
    d.first.start = 0;
    // Skips are differences of numbers (signed), lengths 0; the stream may pass 255 bytes.
    std::int32_t largest = 1;
    for (const Node_t& node : nodes)
        for (int k = 0; k < node.used; ++k) largest = std::max(largest, node.range.side[k].from);
    unsigned bits = 2;
    while (bits < 21 && (std::int64_t{1} << (bits - 1)) <= largest) ++bits;
    d.first.skipBits = std::max(6u, bits);
    d.first.lengthBits = 4;
    d.longFirstLength = true;
    for (Node_t& node : nodes) {
        if (!node.used) {
            d.first.nodes.push_back({});
            continue;
        }
        for (int s = node.used; s < 2; ++s) node.range.side[s] = support::HnumSide_t{0, 0, 0, 0};
        d.first.nodes.push_back({node.range});
    }
    *out = d;
    *written += count;
    return true;
}

void HouseRoadNameTable(std::vector<std::uint8_t>& net, std::vector<std::pair<std::uint32_t, std::string>> roads,
                        const std::string& srt)
{
    if (roads.empty() || net.size() < 0x31) return;
    auto image = std::make_shared<support::MemImage_t>();
    image->Put("SORT.SRT", support::Bytes_t(srt.begin(), srt.end()));
    MDB_srt_type table;
    if (MDB_srt_open_at(&table, support::MemImage_t::Location(image), "SORT.SRT", 1, 1) != 0)
        throw std::runtime_error("road-name table: the sort table does not open");
    std::stable_sort(roads.begin(), roads.end(), [&table](const auto& a, const auto& b) {
        const int n = static_cast<int>(std::max(a.second.size(), b.second.size())) * 8 + 8;
        return MDB_srt_strncmp(&table, a.second.c_str(), b.second.c_str(), n, 255) < 0;
    });
    const auto at = static_cast<std::uint32_t>(net.size());
    for (const auto& [offset, name] : roads) {
        if (offset > 0x3FFFFF) throw std::out_of_range("road-name table: a road offset beyond 22 bits");
        for (int i = 0; i < 3; ++i) net.push_back(static_cast<std::uint8_t>(offset >> (8 * i)));
    }
    support::PutLe(net, 0x27, at, 4);
    support::PutLe(net, 0x2B, static_cast<std::uint32_t>(roads.size() * 3), 4);
    support::PutLe(net, 0x2F, 3, 2);
}

} // namespace mapgen
