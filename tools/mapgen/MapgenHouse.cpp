// MapgenHouse.cpp - house numbers on the roads of a product made from an extract.

#include "MapgenHouse.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapNet.h"

#include "mapengine/reading/MDB_Srt.h"
#include "mapengine/queries/MDB_HouseNum.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace mapgen {

namespace {

// An address goes to no road farther than this (map units, about 500 m).
constexpr double kHouseReach = 210.0;
// Metres in one map unit of latitude.
constexpr double kHouseMetresPerUnit = 40075016.686 / 16777216.0;
// Number nodes of a road at most (the node count has 10 bits).
constexpr std::size_t kHouseMaxNodes = 1023;
// Half the length of a number's node along its road (map units, about 4 m).
constexpr double kHouseHalfNode = 2.0;
// The side of a grid cell of the piece finder (map units, a little above the reach).
constexpr std::int32_t kHouseCell = 256;
// A road has four names at most.
constexpr std::size_t kHouseMaxNames = 4;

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

// The grid cell of a coordinate (rounded down), and the key of a cell.
std::int64_t HouseCellOf(std::int32_t v) { return v >= 0 ? v / kHouseCell : (std::int64_t{v} - kHouseCell + 1) / kHouseCell; }
std::int64_t HouseCellKey(std::int64_t y, std::int64_t x) { return y * (std::int64_t{1} << 24) + x; }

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

bool HouseNumberRange(const std::string& text, HouseNumbers_t* out)
{
    // A range is two plain numbers around one dash (spaces allowed), the first the smaller,
    // at most 100 apart; anything else with a dash is no number we place.
    const std::size_t dash = text.find('-');
    if (dash != std::string::npos) {
        if (text.find('-', dash + 1) != std::string::npos) return false;
        const auto trim = [](std::string t) {
            while (!t.empty() && t.front() == ' ') t.erase(t.begin());
            while (!t.empty() && t.back() == ' ') t.pop_back();
            return t;
        };
        const std::string a = trim(text.substr(0, dash)), b = trim(text.substr(dash + 1));
        std::int32_t from = 0, to = 0;
        if (a.empty() || b.empty() || !HousePlainNumber(a, &from) || !HousePlainNumber(b, &to)) return false;
        if (to <= from || to - from > 100) return false;
        out->from = from;
        out->to = to;
        out->parity = (from - to) % 2 ? 3 : from % 2 ? 2 : 1;
        return true;
    }
    std::int32_t n = 0;
    if (!HousePlainNumber(text, &n)) return false;
    out->from = out->to = n;
    out->parity = n % 2 ? 2 : 1;
    return true;
}

HousePlan_t PlanHouses(const std::vector<HouseAddress_t>& addresses, const support::RoadNetwork_t& network,
                       const std::vector<support::RnMap_t>& maps)
{
    HousePlan_t plan;
    plan.feet.resize(maps.size());
    // The pieces of every map by the grid cells their boxes touch.
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    std::vector<std::array<std::int32_t, 4>> boxes;  // per piece: south, west, north, east
    std::unordered_map<std::int64_t, std::vector<std::uint32_t>> cells;
    for (std::size_t m = 0; m < maps.size(); ++m)
        for (std::size_t p = 0; p < maps[m].pieces.size(); ++p) {
            const std::vector<support::RnPos_t>& pts = maps[m].pieces[p].points;
            if (pts.size() < 2) continue;
            std::int32_t s = pts[0].lat, n = s, w = pts[0].lon, e = w;
            for (const support::RnPos_t& q : pts) {
                s = std::min(s, q.lat);
                n = std::max(n, q.lat);
                w = std::min(w, q.lon);
                e = std::max(e, q.lon);
            }
            const auto id = static_cast<std::uint32_t>(pieces.size());
            pieces.push_back({m, p});
            boxes.push_back({s, w, n, e});
            for (std::int64_t y = HouseCellOf(s); y <= HouseCellOf(n); ++y)
                for (std::int64_t x = HouseCellOf(w); x <= HouseCellOf(e); ++x) cells[HouseCellKey(y, x)].push_back(id);
        }
    // The names each road has so far: its own, then the streets it was given.
    const auto namesOf = [&](std::uint32_t road) -> std::vector<std::string> {
        if (const auto it = plan.names.find(road); it != plan.names.end()) return it->second;
        std::vector<std::string> own;
        for (const std::string& n : network.roads.at(road).names)
            if (!n.empty()) own.push_back(n);
        return own;
    };
    std::vector<std::uint32_t> seen(pieces.size(), UINT32_MAX);
    for (std::uint32_t a = 0; a < addresses.size(); ++a) {
        const HouseAddress_t& addr = addresses[a];
        HouseNumbers_t numbers;
        if (addr.street.empty() || !HouseNumberRange(addr.number, &numbers)) {
            ++plan.unplaced;
            continue;
        }
        const double c = std::cos(addr.pos.lat * M_PI / (1 << 23));
        struct Best_t {
            HouseProj_t proj;
            std::uint32_t piece = UINT32_MAX;
        } own, any, path;  // any: the nearest road routed on; path: the nearest other road
        const std::int64_t homeY = HouseCellOf(addr.pos.lat), homeX = HouseCellOf(addr.pos.lon);
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                const auto it = cells.find(HouseCellKey(homeY + dy, homeX + dx));
                if (it == cells.end()) continue;
                for (std::uint32_t id : it->second) {
                    if (seen[id] == a) continue;
                    seen[id] = a;
                    const auto [m, p] = pieces[id];
                    const std::uint32_t road = maps[m].pieces[p].road;
                    // A piece whose box lies farther than the nearest pieces found so far comes
                    // no nearer (a little room left for the rounding of the projection).
                    const Best_t& nearestSoFar = network.roads[road].Routable() ? any : path;
                    const auto& box = boxes[id];
                    const double px = addr.pos.lon * c, py = addr.pos.lat;
                    const double bx = std::max({0.0, box[1] * c - px, px - box[3] * c});
                    const double by = std::max({0.0, double(box[0]) - py, py - double(box[2])});
                    const double lower = bx * bx + by * by;
                    const auto beyond = [lower](double d2) { return d2 < 1e300 && lower > d2 * (1 + 1e-9) + 1.0; };
                    if (beyond(nearestSoFar.proj.d2) && beyond(own.proj.d2)) continue;
                    // As namesOf(road) would give them, without a copy for every piece near.
                    bool named = false;
                    std::size_t nameCount = 0;
                    if (const auto given = plan.names.find(road); given != plan.names.end()) {
                        nameCount = given->second.size();
                        named = std::find(given->second.begin(), given->second.end(), addr.street) != given->second.end();
                    } else {
                        for (const std::string& n : network.roads[road].names)
                            if (!n.empty()) ++nameCount, named = named || n == addr.street;
                    }
                    if (!named && nameCount >= kHouseMaxNames) continue;
                    const HouseProj_t q = HouseProject(maps[m].pieces[p].points, addr.pos, c);
                    if (named && q.d2 < own.proj.d2) own = {q, id};
                    Best_t& nearest = network.roads.at(road).Routable() ? any : path;
                    if (q.d2 < nearest.proj.d2) nearest = {q, id};
                }
            }
        // A footway or track takes the number of a street it is not named after only when no
        // road that is routed on runs within kHouseOwnStreet metres and it is nearer.
        const double ownMetres = std::sqrt(own.proj.d2) * kHouseMetresPerUnit;
        const double anyMetres = std::sqrt(any.proj.d2) * kHouseMetresPerUnit;
        const Best_t& other = any.piece != UINT32_MAX && (anyMetres <= kHouseOwnStreet || any.proj.d2 <= path.proj.d2) ? any : path;
        const Best_t& best = own.piece != UINT32_MAX && (ownMetres <= kHouseOwnStreet || own.proj.d2 <= other.proj.d2) ? own : other;
        if (best.piece == UINT32_MAX || best.proj.d2 > kHouseReach * kHouseReach) {
            ++plan.unplaced;
            continue;
        }
        const auto [bestMap, bestPiece] = pieces[best.piece];
        const std::uint32_t road = maps[bestMap].pieces[bestPiece].road;
        std::vector<std::string> names = namesOf(road);
        auto label = static_cast<std::size_t>(std::find(names.begin(), names.end(), addr.street) - names.begin());
        if (label == names.size()) {
            names.push_back(addr.street);
            plan.names[road] = names;
        }
        HouseFoot_t foot;
        foot.address = a;
        foot.label = static_cast<std::uint8_t>(label);
        foot.segment = best.proj.segment;
        foot.t = best.proj.t;
        foot.at = {static_cast<std::int32_t>(std::lround(best.proj.lat)), static_cast<std::int32_t>(std::lround(best.proj.lon))};
        plan.feet[bestMap][bestPiece].push_back(foot);
        ++plan.placed;
    }
    for (auto& byPiece : plan.feet)
        for (auto& [p, feet] : byPiece)
            std::stable_sort(feet.begin(), feet.end(), [](const HouseFoot_t& x, const HouseFoot_t& y) {
                return x.segment != y.segment ? x.segment < y.segment : x.t < y.t;
            });
    return plan;
}

std::uint32_t HouseMapOf(const std::vector<support::RnMap_t>& plans, const support::RnPos_t& p)
{
    std::uint32_t best = 0;
    std::int64_t bestDist = INT64_MAX;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const support::RnMap_t& m = plans[i];
        const std::int64_t dy = p.lat < m.south ? m.south - p.lat : p.lat > m.north ? p.lat - m.north : 0;
        const std::int64_t dx = p.lon < m.west ? m.west - p.lon : p.lon > m.east ? p.lon - m.east : 0;
        const std::int64_t d = dx * dx + dy * dy;
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<std::uint32_t>(i);
        }
    }
    return best;
}

namespace {

// The settlements' grid of HouseNearestPlace: about two settlements a cell.
void HouseSettlementGrid(HouseNumbering_t& n, const std::vector<HousePlace_t>& places)
{
    if (n.settlements.size() < 16) return;  // a scan is as quick
    std::int32_t south = INT32_MAX, west = INT32_MAX, north = INT32_MIN, east = INT32_MIN;
    for (std::size_t i : n.settlements) {
        const support::RnPos_t& p = places[i].pos;
        south = std::min(south, p.lat), north = std::max(north, p.lat);
        west = std::min(west, p.lon), east = std::max(east, p.lon);
    }
    const double area = (double(north) - south + 1) * (double(east) - west + 1);
    const std::int64_t cell = std::max<std::int64_t>(16, static_cast<std::int64_t>(std::sqrt(area * 2.0 / double(n.settlements.size()))));
    n.gridSouth = south, n.gridWest = west;
    n.gridCell = static_cast<std::int32_t>(std::min<std::int64_t>(cell, INT32_MAX / 4));
    n.gridRows = static_cast<std::uint32_t>(std::min<std::int64_t>(4096, (std::int64_t{north} - south) / n.gridCell + 1));
    n.gridColumns = static_cast<std::uint32_t>(std::min<std::int64_t>(4096, (std::int64_t{east} - west) / n.gridCell + 1));
    std::vector<std::uint32_t> cellOf(n.settlements.size());
    n.gridFirst.assign(std::size_t{n.gridRows} * n.gridColumns + 1, 0);
    for (std::size_t k = 0; k < n.settlements.size(); ++k) {
        const support::RnPos_t& p = places[n.settlements[k]].pos;
        const std::int64_t r = std::min<std::int64_t>((std::int64_t{p.lat} - south) / n.gridCell, n.gridRows - 1);
        const std::int64_t q = std::min<std::int64_t>((std::int64_t{p.lon} - west) / n.gridCell, n.gridColumns - 1);
        cellOf[k] = static_cast<std::uint32_t>(r * n.gridColumns + q);
        ++n.gridFirst[cellOf[k] + 1];
    }
    for (std::size_t c = 1; c < n.gridFirst.size(); ++c) n.gridFirst[c] += n.gridFirst[c - 1];
    n.gridItems.resize(n.settlements.size());
    std::vector<std::uint32_t> at(n.gridFirst.begin(), n.gridFirst.end() - 1);
    for (std::size_t k = 0; k < n.settlements.size(); ++k) n.gridItems[at[cellOf[k]]++] = static_cast<std::uint32_t>(k);
}

} // namespace

HouseNumbering_t HouseNumbers(const std::vector<HousePlace_t>& places, const std::vector<HousePostal_t>& postals,
                              const std::vector<support::RnMap_t>& plans, const std::vector<HouseAddress_t>* houses)
{
    HouseNumbering_t n;
    n.cities.resize(plans.size());
    n.postals.resize(plans.size());
    for (std::uint32_t i = 0; i < places.size(); ++i) {
        const std::uint32_t map = HouseMapOf(plans, places[i].pos);
        n.cities[map].push_back(i);
        n.placeMap.push_back(map);
        n.placeIndex.push_back(static_cast<std::uint16_t>(n.cities[map].size()));
        n.placeRecord[{i, map}] = n.placeIndex.back();
    }
    for (std::size_t i = 0; i < places.size(); ++i) {
        const std::string& k = places[i].kind;
        if (k == "city" || k == "town" || k == "village" || k == "hamlet" || k == "suburb") n.settlements.push_back(i);
    }
    if (n.settlements.empty())
        for (std::size_t i = 0; i < places.size(); ++i) n.settlements.push_back(i);
    HouseSettlementGrid(n, places);
    // A house near another map than its place's: the place becomes a city of that map too.
    if (houses && !places.empty()) {
        const double unitsPerMetre = 16777216.0 / 40075016.686;
        for (const HouseAddress_t& h : *houses) {
            const std::int32_t place = HouseNearestPlace(n, places, h.pos);
            if (place < 0) continue;
            const double c = std::max(0.01, std::cos(h.pos.lat * M_PI / (1 << 23)));
            const double reachLat = kHouseOtherMap * unitsPerMetre, reachLon = reachLat / c;
            for (std::uint32_t m = 0; m < plans.size(); ++m) {
                const support::RnMap_t& box = plans[m];
                if (h.pos.lat < box.south - reachLat || h.pos.lat > box.north + reachLat || h.pos.lon < box.west - reachLon ||
                    h.pos.lon > box.east + reachLon)
                    continue;
                const auto key = std::make_pair(static_cast<std::uint32_t>(place), m);
                if (n.placeRecord.count(key)) continue;
                n.cities[m].push_back(static_cast<std::uint32_t>(place));
                n.placeRecord[key] = static_cast<std::uint16_t>(n.cities[m].size());
            }
        }
    }
    for (const HousePostal_t& p : postals) {
        if (p.code.empty()) continue;
        const std::uint32_t map = HouseMapOf(plans, p.pos);
        if (n.postalId.count({p.code, map})) continue;
        n.postals[map].push_back(p.code);
        n.postalId[{p.code, map}] = static_cast<std::uint32_t>(n.postals[map].size());
    }
    return n;
}

std::int32_t HouseCityRecord(const HouseNumbering_t& numbering, std::int32_t place, std::uint32_t map)
{
    if (place < 0) return -1;
    const auto it = numbering.placeRecord.find({static_cast<std::uint32_t>(place), map});
    return it == numbering.placeRecord.end() ? -1 : it->second;
}

std::int32_t HouseNearestPlace(const HouseNumbering_t& numbering, const std::vector<HousePlace_t>& places,
                               const support::RnPos_t& p)
{
    if (numbering.gridCell > 0 && !numbering.gridItems.empty()) {
        // Ring by ring of cells round the position's cell, until no place outside the rings
        // seen can be nearer: the same place as the scan below (of equals, the first settlement).
        const double c = std::cos(p.lat * M_PI / (1 << 23));
        const std::int64_t cell = numbering.gridCell;
        const std::int64_t r0 = std::clamp<std::int64_t>((std::int64_t{p.lat} - numbering.gridSouth) / cell, 0, numbering.gridRows - 1);
        const std::int64_t c0 = std::clamp<std::int64_t>((std::int64_t{p.lon} - numbering.gridWest) / cell, 0, numbering.gridColumns - 1);
        std::int64_t bestK = -1;
        double bestDist = 1e300;
        const std::int64_t rings = std::max(numbering.gridRows, numbering.gridColumns);
        for (std::int64_t k = 0; k <= rings; ++k) {
            for (std::int64_t r = r0 - k; r <= r0 + k; ++r) {
                if (r < 0 || r >= numbering.gridRows) continue;
                const bool edge = r == r0 - k || r == r0 + k;
                for (std::int64_t q = c0 - k; q <= c0 + k; q += edge ? 1 : 2 * k) {
                    if (q >= 0 && q < numbering.gridColumns) {
                        const std::size_t at = static_cast<std::size_t>(r * numbering.gridColumns + q);
                        for (std::uint32_t e = numbering.gridFirst[at]; e < numbering.gridFirst[at + 1]; ++e) {
                            const std::uint32_t k2 = numbering.gridItems[e];
                            const HousePlace_t& place = places[numbering.settlements[k2]];
                            const double dy = double(place.pos.lat - p.lat), dx = double(place.pos.lon - p.lon) * c;
                            const double d = dx * dx + dy * dy;
                            if (d < bestDist || (d == bestDist && k2 < bestK)) {
                                bestDist = d;
                                bestK = k2;
                            }
                        }
                    }
                    if (k == 0) break;
                }
            }
            // Every place outside the rings seen lies at least k cells away in one direction.
            const double reach = double(k) * double(cell) * std::min(1.0, std::fabs(c));
            if (bestK >= 0 && bestDist < reach * reach) break;
        }
        return bestK < 0 ? -1 : static_cast<std::int32_t>(numbering.settlements[static_cast<std::size_t>(bestK)]);
    }
    std::int32_t best = -1;
    double bestDist = 1e300;
    const double c = std::cos(p.lat * M_PI / (1 << 23));
    for (std::size_t i : numbering.settlements) {
        const double dy = double(places[i].pos.lat - p.lat), dx = double(places[i].pos.lon - p.lon) * c;
        const double d = dx * dx + dy * dy;
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<std::int32_t>(i);
        }
    }
    return best;
}

support::RoadNetwork_t HouseNamedNetwork(const support::RoadNetwork_t& network, const HousePlan_t& plan)
{
    support::RoadNetwork_t out = network;
    for (const auto& [road, names] : plan.names) out.roads.at(road).names = names;
    return out;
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
        // The feet of this segment in groups: the other side of the same place, of the same
        // street, shares a node.
        std::vector<std::vector<HouseFoot_t*>> groups;
        for (; f < feet.size() && feet[f].segment == i; ++f) {
            HouseFoot_t& foot = feet[f];
            if (!groups.empty()) {
                const HouseFoot_t& previous = *groups.back().front();
                if (previous.at == foot.at && previous.label == foot.label && groups.back().size() < 2) {
                    groups.back().push_back(&foot);
                    continue;
                }
            }
            groups.push_back({&foot});
        }
        if (groups.empty()) continue;
        // Each group's node is about 2 * kHouseHalfNode long around its foot, in order along
        // the segment; crowded nodes move apart (and shrink when the segment has no room), so
        // that every node starts before the segment's end.
        const double n = static_cast<double>(groups.size());
        const double width = std::min(2 * half, 1.0 / n);
        double lastEnd = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const double t = groups[g].front()->t;
            double ts = std::max(t - width / 2, lastEnd);
            ts = std::min(ts, 1.0 - width * (n - static_cast<double>(g)));
            ts = std::max(ts, lastEnd);
            const double te = std::min(1.0, ts + width);
            support::RnPos_t start = along(ts), end = along(te);
            if (start == end) end = b;
            for (HouseFoot_t* foot : groups[g]) {
                foot->start = start;
                foot->end = end;
            }
            mark(start);
            if (end == b)
                marked.insert({end.lat, end.lon});
            else
                mark(end);
            lastEnd = te;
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

namespace {

// Bytes of the ids of a table of so many records.
std::uint8_t HouseIdWidth(std::uint32_t records) { return records < 256 ? 1 : records < 65536 ? 2 : 3; }

// A city or postal-code list of a road's nodes: per node the ids of its two sides (-1 none).
support::AddrList_t HousePlaceList(const std::vector<std::array<std::int32_t, 2>>& ids, std::uint8_t width)
{
    support::AddrList_t list;
    list.mode = 3;
    std::set<std::int32_t> distinct;
    for (const auto& node : ids)
        for (std::int32_t id : node) distinct.insert(id);
    distinct.erase(-1);
    if (distinct.empty()) return list;
    if (distinct.size() == 1) {  // one id: both sides of every node
        list.mode = 2;
        list.single = static_cast<std::uint32_t>(*distinct.begin());
        return list;
    }
    for (const auto& node : ids) {
        support::AddrRun_t run;
        if (node[0] < 0 && node[1] < 0) {
            run.kind = 4;  // none on either side
        } else if (node[0] == node[1] || node[1] < 0) {
            run.kind = 0;  // the id on both sides (a side without numbers takes it too)
            run.ids = {static_cast<std::uint32_t>(node[0])};
        } else if (node[0] < 0) {
            run.kind = 2;
            run.ids = {static_cast<std::uint32_t>(node[1])};
        } else {
            run.kind = 3;
            run.ids = {static_cast<std::uint32_t>(node[0]), static_cast<std::uint32_t>(node[1])};
        }
        if (!list.runs.empty() && list.runs.back().kind == run.kind && list.runs.back().ids == run.ids &&
            list.runs.back().nodes < 32 * 32)
            ++list.runs.back().nodes;
        else
            list.runs.push_back(run);
    }
    const std::size_t bytes = support::EncodeRuns(list.runs, width).size();
    list.mode = bytes < 256 ? 0 : bytes < 65536 ? 1 : 3;
    if (list.mode == 3) list.runs.clear();
    return list;
}

} // namespace

bool HouseRoadAddress(const std::vector<HouseLine_t>& lines, const std::vector<const HouseFoot_t*>& feet,
                      const std::vector<HouseAddress_t>& addresses, support::AddrData_t* out, std::uint32_t* written,
                      const HousePlaceIds_t* places)
{
    // The nodes as the reader walks them: a marked point starts one unless it is the road's
    // first point; a mark on a line's last point starts it at the next line's first point.
    struct Node_t {
        std::pair<std::int32_t, std::int32_t> start, end;
        support::HnumRange_t range;
        int used = 0;
        int label = -1;  // which of the road's names its numbers belong to
        std::array<std::int32_t, 2> city{{-1, -1}}, postal{{-1, -1}};  // of its sides
    };
    std::vector<Node_t> nodes;
    bool first = true, carry = false;
    for (const HouseLine_t& line : lines) {
        for (std::size_t k = 0; k < line.points.size(); ++k) {
            const bool mark = (k < line.marks.size() && line.marks[k]) || (k == 0 && carry);
            const bool last = k + 1 == line.points.size();
            if (first) {
                nodes.push_back({line.points[k], line.points[k], {}, 0, -1, {{-1, -1}}, {{-1, -1}}});
            } else {
                nodes.back().end = line.points[k];
                if (mark && !last) nodes.push_back({line.points[k], line.points[k], {}, 0, -1, {{-1, -1}}, {{-1, -1}}});
            }
            carry = last && mark;
            first = false;
        }
    }
    if (nodes.empty() || nodes.size() > kHouseMaxNodes) return false;
    std::uint32_t count = 0;
    for (const HouseFoot_t* foot : feet) {
        HouseNumbers_t numbers;
        if (!HouseNumberRange(addresses.at(foot->address).number, &numbers)) continue;
        // The node that starts at the foot's start holds the number (the number at its middle,
        // a range from its start to its end).
        for (Node_t& node : nodes) {
            if (node.used >= 2 || node.start != std::make_pair(foot->start.lat, foot->start.lon)) continue;
            if (node.label >= 0 && node.label != foot->label) continue;
            if (places) {
                node.city[node.used] = places->city.at(foot->address);
                node.postal[node.used] = places->postal.at(foot->address);
            }
            node.range.side[node.used++] = support::HnumSide_t{numbers.from, numbers.to, numbers.parity, 0};
            node.label = foot->label;
            ++count;
            break;
        }
    }
    if (!count) return false;
    support::AddrData_t d;
    d.nodes = static_cast<std::uint16_t>(nodes.size());
    d.postal.mode = 3;
    d.city.mode = 3;
    d.first.start = 0;
    // Skips are differences of numbers (signed), lengths those of ranges (signed); the stream
    // may pass 255 bytes.
    std::int32_t largest = 1, longest = 1;
    bool otherNames = false;
    for (const Node_t& node : nodes) {
        for (int k = 0; k < node.used; ++k) {
            largest = std::max(largest, node.range.side[k].to);
            longest = std::max(longest, node.range.side[k].to - node.range.side[k].from);
        }
        otherNames = otherNames || node.label > 0;
    }
    const auto bitsFor = [](std::int32_t v, unsigned least, unsigned most) {
        unsigned bits = least;
        while (bits < most && (std::int64_t{1} << (bits - 1)) <= v) ++bits;
        return bits;
    };
    d.first.skipBits = bitsFor(largest, 6, 21);
    d.first.lengthBits = bitsFor(longest, 4, 18);
    d.longFirstLength = true;
    for (Node_t& node : nodes) {
        if (!node.used) {
            d.first.nodes.push_back({});
            continue;
        }
        for (int s = node.used; s < 2; ++s) node.range.side[s] = support::HnumSide_t{0, 0, 0, 0};
        d.first.nodes.push_back({node.range});
    }
    // The cities and postal codes of the numbers' sides.
    if (places) {
        std::vector<std::array<std::int32_t, 2>> cities, postals;
        for (const Node_t& node : nodes) {
            cities.push_back(node.city);
            postals.push_back(node.postal);
        }
        d.cityWidth = HouseIdWidth(places->cities);
        d.postalWidth = HouseIdWidth(places->postals);
        d.cityCount = places->cities;
        d.city = HousePlaceList(cities, d.cityWidth);
        d.postal = HousePlaceList(postals, d.postalWidth);
    }
    // Numbers of more than the first name: per node the name they belong to.
    if (otherNames) {
        d.labelMask = 0;
        for (const Node_t& node : nodes) {
            const std::uint32_t mask = node.label >= 0 ? 1u << node.label : 0xF;
            if (!d.maskList.empty() && d.maskList.back().value == mask && d.maskList.back().nodes < 64)
                ++d.maskList.back().nodes;
            else
                d.maskList.push_back({1, 1, mask});
        }
    }
    *out = d;
    *written += count;
    return true;
}

void HouseRoadNameTable(std::vector<std::uint8_t>& net, std::vector<HouseRoadName_t> roads, const std::string& srt)
{
    if (roads.empty() || net.size() < 0x31) return;
    auto image = std::make_shared<support::MemImage_t>();
    image->Put("SORT.SRT", support::Bytes_t(srt.begin(), srt.end()));
    MDB_srt_type table;
    if (MDB_srt_open_at(&table, support::MemImage_t::Location(image), "SORT.SRT", 1, 1) != 0)
        throw std::runtime_error("road-name table: the sort table does not open");
    std::stable_sort(roads.begin(), roads.end(), [&table](const HouseRoadName_t& a, const HouseRoadName_t& b) {
        const int n = static_cast<int>(std::max(a.name.size(), b.name.size())) * 8 + 8;
        return MDB_srt_strncmp(&table, a.name.c_str(), b.name.c_str(), n, 255) < 0;
    });
    const auto at = static_cast<std::uint32_t>(net.size());
    for (const HouseRoadName_t& r : roads) {
        if (r.offset > 0x3FFFFF) throw std::out_of_range("road-name table: a road offset beyond 22 bits");
        if (r.label > 3) throw std::out_of_range("road-name table: a road has four names at most");
        const std::uint32_t v = r.offset | std::uint32_t{r.label} << 22;
        for (int i = 0; i < 3; ++i) net.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    support::PutLe(net, 0x27, at, 4);
    support::PutLe(net, 0x2B, static_cast<std::uint32_t>(roads.size() * 3), 4);
    support::PutLe(net, 0x2F, 3, 2);
}

std::vector<std::string> HouseMapRegions(const HouseNumbering_t& numbering, const std::vector<HousePlace_t>& places,
                                         std::uint32_t map)
{
    std::vector<std::string> out;
    for (std::uint32_t place : numbering.cities.at(map)) {
        const std::string& r = places.at(place).region;
        if (!r.empty() && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    }
    return out;
}

std::string HouseNumberLabel(const std::string& number)
{
    std::string out;
    for (char c : number) {
        out.push_back(c);
        if (c == '-') out.push_back('-');
    }
    return out;
}

std::vector<std::uint8_t> HouseAddressRecord(std::uint32_t numberLabel, std::uint32_t streetLabel, std::int32_t city,
                                             std::uint32_t cities, std::int32_t postal, std::uint32_t postals)
{
    // A table index takes the bits of (size - 1), and none in a table of one record.
    const auto index = [](support::LsbBitWriter_t& b, std::int32_t record, std::uint32_t size) {
        if (record < 1 || static_cast<std::uint32_t>(record) > size) {
            b.Put(0, 1);
            return;
        }
        unsigned width = 0;
        for (std::uint32_t n = size - 1; n; n >>= 1) ++width;
        b.Put(1, 1).Put(static_cast<std::uint32_t>(record - 1), width);
    };
    support::LsbBitWriter_t b;
    b.Put(0, 22);  // the point carries no label of its own
    if (numberLabel) b.Put(1, 1).Put(numberLabel >> 16 & 0x3F, 8).Put(numberLabel & 0xFFFF, 16);
    else b.Put(0, 1);
    if (streetLabel) b.Put(1, 1).Put(streetLabel & 0x3FFFFF, 22);
    else b.Put(0, 1);
    index(b, city, cities);
    index(b, postal, postals);
    b.Put(0, 1);  // no phone number
    // Header: an address record whose label is an offset; then its length as a one-byte
    // variable-length number.
    std::vector<std::uint8_t> out;
    out.reserve(2 + b.bytes.size());
    out.push_back(0xF0);
    out.push_back(static_cast<std::uint8_t>(b.bytes.size() << 1 | 1));
    out.insert(out.end(), b.bytes.begin(), b.bytes.end());
    return out;
}

} // namespace mapgen
