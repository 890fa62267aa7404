/*
 * Lists where the roads of two streets meet by looking for shape points that both roads hold at
 * the same position. MDB_mdr_isect_search pairs candidate streets of the same map, translates
 * place and postal code into that map's ids, and merges the meetings MDB_isect_find returns. For a
 * pair of labels, MDB_isect_find discards roads by box and place, then takes a shared point
 * through isectPlace, isectScore and isectInsert; the score needs the place found, and the
 * insertion needs the score. A free meeting slot has score 0xFF, which insertion and merging read
 * as the end of the list.
 */
#include "mapengine/queries/MDB_Isect.h"

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/network/MDB_ULine.h"
#include "mapengine/queries/MDB_AddrData.h"
#include "mapengine/queries/MDB_LblCities.h"

#include <algorithm>
#include <vector>

namespace {

// Upper bound on the steps through a road's address runs, so a damaged block cannot keep the node
// loops going.
constexpr std::uint32_t isectMaxNodes = 1024;

// One piece of a road, copied out of the caller's MDB_line_type because the next MDB_uline call
// reuses that buffer. points, marks and nodeAt run in parallel, one entry per shape point.
struct IsectPiece_t {
    std::vector<MDB_position_type> points;  // bit 0 of lat cleared
    std::vector<std::uint8_t> marks;        // number-node marks
    std::vector<std::uint32_t> nodeAt;      // node index of each point along the road
    MDB_box_type box{};
    // Without a direction, isectCompass reports code 10 for the whole piece.
    bool directed = false;
    std::uint16_t type = 0;
};

// A road with its geometry in memory. The box spans the boxes of its pieces and is the first,
// cheapest test for a pair of roads.
struct IsectRoad_t {
    MDB_ulnk_hdr_type rec;
    std::uint32_t label = 0;
    std::uint8_t label_index = 0;
    std::vector<IsectPiece_t> pieces;
    MDB_box_type box{};
};

// The road's pieces with their points, number-node marks and the node index of every point.
int isectLoad(MDB_map_type* map, IsectRoad_t& r, MDB_line_type* line, std::uint32_t detail)
{
    r.pieces.clear();
    // Counts the marked points passed so far over the whole road, not per piece. A point takes the
    // count before its own mark raises it, and the road's first point does not count: marks
    // 1,0,1,0,1 give nodeAt 0,0,0,1,1.
    std::uint32_t node = 0;
    bool first = true;
    int st = MDB_uline_first(map, &r.rec, line, detail | MDB_DETAIL_FLAG_BITS);
    while (st == MDB_OK) {
        IsectPiece_t p;
        p.type = line->shape.type;
        p.directed = line->direction != 0;
        // The order is north, east, south, west. Starting inside out lets the first point set all
        // four sides.
        p.box = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
        for (std::size_t i = 0; i < line->shape.points.size(); ++i) {
            MDB_position_type q = line->shape.points[i];
            const bool mark = (q.lat & 1) != 0;
            // Bit 0 of the latitude is the mark, not position. It must be cleared before points of
            // different roads are compared for equality, or a marked and an unmarked copy of the
            // same point would differ.
            q.lat &= ~1;
            // A piece that continues at the previous piece's last point does not count it again.
            const bool repeat = i == 0 && !first && !r.pieces.empty() && !r.pieces.back().points.empty() &&
                                r.pieces.back().points.back().lat == q.lat && r.pieces.back().points.back().lon == q.lon;
            p.points.push_back(q);
            p.marks.push_back(mark ? 1 : 0);
            p.nodeAt.push_back(node);
            if (mark && !first && !repeat) ++node;
            first = false;
            p.box.north = std::max(p.box.north, q.lat);
            p.box.south = std::min(p.box.south, q.lat);
            p.box.east = std::max(p.box.east, q.lon);
            p.box.west = std::min(p.box.west, q.lon);
        }
        if (!p.points.empty()) r.pieces.push_back(std::move(p));
        st = MDB_uline_next(map, &r.rec, line, detail | MDB_DETAIL_FLAG_BITS);
    }
    // MDB_NOT_FOUND is the normal end of the piece walk; other codes are real failures.
    if (st != MDB_NOT_FOUND) return st;
    // A road without pieces keeps this inside-out box, and isectOverlap then rejects it against
    // other roads.
    r.box = {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    for (const IsectPiece_t& p : r.pieces) {
        r.box.north = std::max(r.box.north, p.box.north);
        r.box.south = std::min(r.box.south, p.box.south);
        r.box.east = std::max(r.box.east, p.box.east);
        r.box.west = std::min(r.box.west, p.box.west);
    }
    return MDB_OK;
}

// Edges are inclusive, so boxes that only touch still overlap. Streets that meet at their end
// points depend on this.
bool isectOverlap(const MDB_box_type& a, const MDB_box_type& b)
{
    return a.south <= b.north && b.south <= a.north && a.west <= b.east && b.west <= a.east;
}

// Tells whether the road has this label in one of its label slots. Negative slots are passed over,
// and only the low 22 bits are compared, as the upper bits are not part of the label number.
bool isectCarries(const IsectRoad_t& r, std::uint32_t label)
{
    for (std::int32_t l : r.rec.labels)
        if (l >= 0 && (static_cast<std::uint32_t>(l) & 0x3FFFFF) == label) return true;
    return false;
}

// Direction at point i is that of the segment arriving there, from i - 1 to i. The first point has
// no such segment, so the one leaving it, 0 to 1, is used instead. A single point has no
// direction.
std::uint8_t isectCompass(const IsectPiece_t& p, std::size_t i)
{
    if (!p.directed) return 10;
    if (p.points.size() < 2) return 10;
    const MDB_position_type& a = i == 0 ? p.points[0] : p.points[i - 1];
    const MDB_position_type& b = i == 0 ? p.points[1] : p.points[i];
    return static_cast<std::uint8_t>(MDB_compass_dir(&a, &b));
}

// Region and country numbers of a city of the map's own table; 0xFFFF when it has none there.
void isectCityRegion(MDB_map_type* map, std::int32_t city, MDB_isect_hit_type* m)
{
    // On failure the hit keeps its default 0xFFFF for both numbers; the read error itself is not
    // passed on.
    std::uint16_t region = 0, country = 0;
    if (city > 0 && MDB_map_city_region(map, static_cast<std::uint32_t>(city), &region, &country) == MDB_OK) {
        m->region = region;
        m->country = country;
    }
}

// The place of the outer road at a node (city, region, country, postal code), tested against
// the criteria: false when the meeting does not lie in them.
bool isectPlace(MDB_map_type* map, const IsectRoad_t& r, std::uint32_t node, const MDB_isect_criteria_type* c,
                MDB_isect_hit_type* m)
{
    // These fields start at 0xFF or -1 in a fresh hit. From here on, 0 in extra_list means the
    // main city list and 0 in second_side means the first side.
    m->city = -1;
    m->postal = -1;
    m->extra_list = 0;
    m->second_side = 0;
    // A road without address data can be accepted only when nothing was asked for, and then city
    // and postal stay -1.
    if (!r.rec.has_address) return c->place == -1 && c->postal == -1;
    MDB_addr_block_type b;
    if (MDB_addr_block_read(map, &r.rec, &b) != MDB_OK) return false;
    // The runs can only be read forward, so they are replayed from the start of the road. Node 0
    // already needs one step, hence n <= node. The lists advance together; otherwise their sides
    // would belong to different nodes.
    for (std::uint32_t n = 0; n <= node && n < isectMaxNodes; ++n) {
        if (MDB_addr_runs_next(&b.postal) || MDB_addr_runs_next(&b.city)) return false;
        for (unsigned e = 0; e < b.extra_count; ++e)
            if (MDB_addr_runs_next(&b.extra_city[e])) return false;
    }
    // With no postal code asked for, the first side's code is reported. Otherwise one of the two
    // sides must hold it, and second_side records when it was the second.
    if (c->postal == -1) {
        m->postal = b.postal.side[0];
    } else if (b.postal.side[0] == c->postal) {
        m->postal = c->postal;
    } else if (b.postal.side[1] == c->postal) {
        m->postal = c->postal;
        m->second_side = 1;
    } else {
        return false;
    }
    // A place with kind 0 counts as no place: the main city of the first side is then reported
    // without a test.
    const bool placed = c->place != -1 && c->place_kind != 0;
    bool found = false;
    if (!placed) {
        m->city = b.city.side[0];
        found = true;
    }
    // The main city list is tried on both sides before the extra lists, so an extra list decides
    // only when the main one does not match.
    for (int side = 0; side < 2 && !found; ++side)
        if (MDB_place_test(map, b.city.side[side], c->place, c->place_kind)) {
            m->city = b.city.side[side];
            if (side) m->second_side = 1;
            found = true;
        }
    for (unsigned e = 0; e < b.extra_count && !found; ++e)
        for (int side = 0; side < 2 && !found; ++side) {
            std::int32_t id = b.extra_city[e].side[side];
            // Positive ids in a kinded list carry two extra low bits that must go before the id is
            // looked up: 21 becomes 5.
            if (b.extra_city[e].kinded && id > 0) id >>= 2;
            if (!MDB_place_test(map, id, c->place, c->place_kind)) continue;
            // A match through a list of kind 1 reports the main city of that side and leaves
            // extra_list at 0. Other kinds report the matched id and the list's number, counted
            // from 1.
            m->city = b.extra_city[e].kind == 1 ? b.city.side[side] : id;
            if (b.extra_city[e].kind != 1) m->extra_list = static_cast<std::uint8_t>(e + 1);
            if (side) m->second_side = 1;
            found = true;
        }
    if (found) isectCityRegion(map, m->city, m);
    return found;
}

// Builds the score bit by bit. swapped tells that the outer road, stored in m.first, came from the
// second street, so labels and flags are exchanged before comparing. With both labels matching and
// flags 1, the score is 1 unswapped (the second street's flag is clear) and 2 swapped.
std::uint8_t isectScore(const MDB_isect_criteria_type* c, const MDB_isect_hit_type& m, bool swapped)
{
    const std::uint32_t firstLabel = swapped ? c->second_label : c->first_label;
    const std::uint32_t secondLabel = swapped ? c->first_label : c->second_label;
    const bool firstEqual = (c->flags & (swapped ? 2 : 1)) != 0;
    const bool secondEqual = (c->flags & (swapped ? 1 : 2)) != 0;
    std::uint8_t s = 0;
    if (m.second.label != secondLabel || !secondEqual) s |= 1;
    if (m.first.label != firstLabel || !firstEqual) s |= 2;
    if (c->place != -1 && c->place_kind != 0) {
        // Compares the city that was reported, not the one that matched. A place accepted through
        // an extra list of kind 1 reports the main city and can therefore still earn this bit.
        const std::int32_t at = c->place_kind == 1 ? m.city : c->place_kind == 2 ? m.region : m.country;
        if (at != c->place) s |= 4;
    }
    if (c->postal != -1 && m.postal != c->postal) s |= 8;
    return s;
}

// Keeps the list sorted by score with one entry per position. Slots from the first 0xFF on are
// free, and the last entry drops out when the list is full: scores 1,3,3 with a new 2 become
// 1,2,3.
void isectInsert(MDB_isect_hit_type* meetings, std::uint32_t count, const MDB_isect_hit_type& m)
{
    for (std::uint32_t i = 0; i < count && meetings[i].score != 0xFF; ++i)
        if (meetings[i].lat == m.lat && meetings[i].lon == m.lon) {
            // An equal or better meeting at this point stays. A worse one is taken out and its
            // slot closed up, so the new one can be sorted in below.
            if (m.score >= meetings[i].score) return;
            std::copy(meetings + i + 1, meetings + count, meetings + i);
            meetings[count - 1] = MDB_isect_hit_type{};
            break;
        }
    // The strict comparison puts a new meeting after those of equal score, which keeps them in the
    // order found.
    for (std::uint32_t i = 0; i < count; ++i)
        if (meetings[i].score > m.score) {
            std::copy_backward(meetings + i, meetings + count - 1, meetings + count);
            meetings[i] = m;
            return;
        }
}

// The index's progress callback handed to a map while its meetings are found.
bool isectIndexProgress(std::uint32_t done, std::uint32_t total, void* user)
{
    // user must be the index record, and its progress callback must be set; MDB_mdr_isect_search
    // installs this function only in that case.
    auto* mdr = static_cast<MDB_mdr_type*>(user);
    return mdr->progress(static_cast<int>(done), static_cast<int>(total), mdr->progress_user) != 0;
}

} // namespace

// Kind 1 compares ids directly; kinds 2 and 3 first look up the city's region and country. A
// lookup that fails counts as not in the place.
bool MDB_place_test(MDB_map_type* map, std::int32_t city, std::int32_t place, std::uint8_t kind)
{
    if (city == 0 || city == -1) return false;
    if (kind == 1) return city == place;
    if (kind != 2 && kind != 3) return false;
    std::uint16_t region = 0, country = 0;
    if (MDB_map_city_region(map, static_cast<std::uint32_t>(city), &region, &country) != MDB_OK) return false;
    return (kind == 2 ? region : country) == place;
}

// Steps through the road's nodes until one fits, so a road can be dropped before its points are
// compared. When both place and postal code are asked for, they must hold at the same node, though
// either side will do for each of them. A read error answers false.
bool MDB_road_has_place(MDB_map_type* map, const MDB_ulnk_hdr_type* road, const MDB_isect_criteria_type* c)
{
    const bool placed = c->place != -1 && c->place_kind != 0;
    if (!placed && c->postal == -1) return true;
    if (!road->has_address) return false;
    MDB_addr_block_type b;
    if (MDB_addr_block_read(map, road, &b) != MDB_OK) return false;
    const auto postalAt = [&] { return b.postal.side[0] == c->postal || b.postal.side[1] == c->postal; };
    for (std::uint32_t n = 0; n < isectMaxNodes; ++n) {
        bool more = false;
        for (MDB_addr_runs_type* list : {&b.postal, &b.city}) {
            if (MDB_addr_runs_next(list)) return false;
            // The walk goes on while at least one list still has runs, since the lists may end at
            // different nodes.
            more = more || !list->ended;
        }
        for (unsigned e = 0; e < b.extra_count; ++e) {
            if (MDB_addr_runs_next(&b.extra_city[e])) return false;
            more = more || !b.extra_city[e].ended;
        }
        if (!placed) {
            if (postalAt()) return true;
        } else {
            bool in = false;
            for (int side = 0; side < 2 && !in; ++side) {
                in = MDB_place_test(map, b.city.side[side], c->place, c->place_kind);
                for (unsigned e = 0; e < b.extra_count && !in; ++e) {
                    std::int32_t id = b.extra_city[e].side[side];
                    if (b.extra_city[e].kinded && id > 0) id >>= 2;
                    in = MDB_place_test(map, id, c->place, c->place_kind);
                }
            }
            if (in && (c->postal == -1 || postalAt())) return true;
        }
        // This comes after the test so that the values read in the last step are still checked.
        if (!more) return false;
    }
    return false;
}

// Overwrites the callback and its data together. A caller that borrows the map has to save the old
// pair first and set it again afterwards.
void MDB_set_map_progress(MDB_map_type* map, MDB_progress_fn fn, void* user)
{
    if (!map) return;
    map->query.progress = fn;
    map->query.progress_data = user;
}

bool MDB_segments_cross(const MDB_position_type a[2], const MDB_position_type b[2], MDB_position_type* at)
{
    // Bit 0 of a latitude is a node mark, so it is left out of the arithmetic.
    auto lat = [](const MDB_position_type& p) { return std::int64_t(p.lat & ~1); };
    const MDB_box_type ba{std::max(a[0].lat, a[1].lat), std::max(a[0].lon, a[1].lon), std::min(a[0].lat, a[1].lat),
                          std::min(a[0].lon, a[1].lon)};
    const MDB_box_type bb{std::max(b[0].lat, b[1].lat), std::max(b[0].lon, b[1].lon), std::min(b[0].lat, b[1].lat),
                          std::min(b[0].lon, b[1].lon)};
    if (!isectOverlap(ba, bb)) return false;
    // Segments joined at an end point meet there but do not cross.
    for (const MDB_position_type& p : {a[0], a[1]})
        for (const MDB_position_type& q : {b[0], b[1]})
            if (p.lon == q.lon && lat(p) == lat(q)) return false;
    // Sign of the cross product: which side of the line o to p the point q lies on, 0 when it is
    // on the line. The differences are taken in 64 bits because two 32-bit coordinates can lie
    // further apart than 32 bits hold.
    auto cross = [&](const MDB_position_type& o, const MDB_position_type& p, const MDB_position_type& q) {
        return (std::int64_t(p.lon) - o.lon) * (lat(q) - lat(o)) - (lat(p) - lat(o)) * (std::int64_t(q.lon) - o.lon);
    };
    const std::int64_t d1 = cross(b[0], b[1], a[0]), d2 = cross(b[0], b[1], a[1]);
    const std::int64_t d3 = cross(a[0], a[1], b[0]), d4 = cross(a[0], a[1], b[1]);
    // The ends of each segment must lie strictly on opposite sides of the other. A zero, from a
    // touching or collinear end, is not a crossing. Opposite signs also guarantee that d3 - d4
    // below is not zero.
    if (!(((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))) return false;
    // Fraction along b: d3 / (d3 - d4), in 31-bit fixed point.
    const std::int64_t t = static_cast<std::int64_t>((static_cast<__int128>(d3) << 31) / (d3 - d4));
    auto along = [&](std::int64_t from, std::int64_t to) {
        const std::int64_t v = from + static_cast<std::int64_t>((static_cast<__int128>(to - from) * t) >> 31);
        // Rounds to the nearest multiple of 256, also below zero: 1000 becomes 1024 and -200
        // becomes -256.
        return static_cast<std::int32_t>((v + 128) & ~std::int64_t(0xFF));
    };
    at->lat = along(lat(b[0]), lat(b[1]));
    at->lon = along(b[0].lon, b[1].lon);
    return true;
}

int MDB_isect_find(MDB_map_type* map, const MDB_isect_criteria_type* criteria, MDB_line_type* line,
                   std::uint32_t detail, MDB_isect_hit_type* meetings, std::uint32_t count)
{
    // Cleared before the arguments are checked, so the caller finds free slots after an early
    // error too.
    for (std::uint32_t i = 0; i < count; ++i) meetings[i] = MDB_isect_hit_type{};
    if (!map || !criteria || !line) return MDB_BAD_DATA;
    std::int32_t f0 = 0, fn = 0, s0 = 0, sn = 0;
    if (int st = MDB_addr_road_range(map, criteria->first_label, false, &f0, &fn)) return st;
    if (int st = MDB_addr_road_range(map, criteria->second_label, false, &s0, &sn)) return st;
    // The street with fewer label entries becomes the inner one, because its roads are all held in
    // memory at once while the outer roads are loaded one at a time. After a swap, m.first
    // describes a road of the second street.
    const bool swapped = sn > fn;
    if (swapped) {
        std::swap(f0, s0);
        std::swap(fn, sn);
    }
    const std::uint8_t level = map->query.level;
    // Searching needs the map's lowest level, but the level belongs to the caller. From here on
    // errors must go through status and not return directly, or the old level would not be
    // restored.
    map->query.level = map->tre.lowest_level;
    int status = MDB_OK;
    std::vector<IsectRoad_t> inner(static_cast<std::size_t>(sn));
    for (std::int32_t j = 0; j < sn && status == MDB_OK; ++j) {
        status = MDB_addr_road_of_entry(map, static_cast<std::uint32_t>(s0 + j), &inner[j].rec, &inner[j].label,
                                        &inner[j].label_index);
        if (status == MDB_OK) status = isectLoad(map, inner[j], line, detail);
    }
    for (std::int32_t i = 0; i < fn && status == MDB_OK; ++i) {
        IsectRoad_t outer;
        status = MDB_addr_road_of_entry(map, static_cast<std::uint32_t>(f0 + i), &outer.rec, &outer.label, &outer.label_index);
        if (status == MDB_OK) status = isectLoad(map, outer, line, detail);
        if (status != MDB_OK) break;
        // Asked once per outer road; a callback that answers zero ends the search with
        // MDB_STOPPED, keeping the meetings found so far.
        if (map->query.progress && !map->query.progress(0, 0, map->query.progress_data)) {
            status = MDB_STOPPED;
            break;
        }
        if (!MDB_road_has_place(map, &outer.rec, criteria)) continue;
        for (const IsectRoad_t& in : inner) {
            if (!isectOverlap(outer.box, in.box)) continue;
            if (!MDB_road_has_place(map, &in.rec, criteria)) continue;
            // A road does not meet itself, and two roads that both carry both names are not taken
            // as a meeting of the two streets.
            if (in.rec.road == outer.rec.road || (isectCarries(in, outer.label) && isectCarries(outer, in.label))) continue;
            for (std::size_t po = 0; po < outer.pieces.size(); ++po) {
                const IsectPiece_t& op = outer.pieces[po];
                // Pieces of types 8 and 9 take no part on either side. The piece is tried against
                // the whole inner road first, which saves looping over its pieces.
                if (op.type == 8 || op.type == 9 || !isectOverlap(op.box, in.box)) continue;
                for (std::size_t pi = 0; pi < in.pieces.size(); ++pi) {
                    const IsectPiece_t& ip = in.pieces[pi];
                    if (ip.type == 8 || ip.type == 9 || !isectOverlap(op.box, ip.box)) continue;
                    for (std::size_t a = 0; a < op.points.size(); ++a)
                        for (std::size_t b = 0; b < ip.points.size(); ++b) {
                            // Meetings are exact shared shape points. Lines that merely cross
                            // between points are not reported.
                            if (op.points[a].lat != ip.points[b].lat || op.points[a].lon != ip.points[b].lon) continue;
                            MDB_isect_hit_type m;
                            m.first = {isectCompass(op, a), outer.label_index, static_cast<std::uint8_t>(po), outer.label,
                                       static_cast<std::uint32_t>(outer.rec.road)};
                            m.second = {isectCompass(ip, b), in.label_index, static_cast<std::uint8_t>(pi), in.label,
                                        static_cast<std::uint32_t>(in.rec.road)};
                            m.lat = op.points[a].lat;
                            m.lon = op.points[a].lon;
                            // The place depends on the outer road's node alone, so another inner
                            // point at this position would fail as well.
                            if (!isectPlace(map, outer, op.nodeAt[a], criteria, &m)) break;
                            m.score = isectScore(criteria, m, swapped);
                            // The last slot holds the worst score, or 0xFF while there is room.
                            // Testing count first keeps count - 1 from being used with no slots.
                            if (count && m.score < meetings[count - 1].score) isectInsert(meetings, count, m);
                            break;
                        }
                }
            }
        }
    }
    map->query.level = level;
    return status;
}

int MDB_mdr_isect_search(MDB_mdr_type* mdr, const MDB_mdr_cand_street_type* first, std::uint32_t first_count,
                         const MDB_mdr_cand_street_type* second, std::uint32_t second_count, std::int32_t place,
                         std::uint8_t place_kind, std::int32_t postal, MDB_line_type* line, std::uint32_t detail,
                         MDB_mdr_iinfo_type* results, std::uint16_t capacity, MDB_isect_hit_type* meetings,
                         std::uint16_t meeting_capacity)
{
    for (std::uint16_t i = 0; i < capacity; ++i) results[i] = MDB_mdr_iinfo_type{};
    if (!mdr || !first || !second || !line || !results || !meetings || !mdr->map_open) return MDB_BAD_DATA;
    // A place of 0 or -1, or a kind outside 1 to 3, means that no place is asked for.
    const bool placed = place != -1 && place != 0 && place_kind >= 1 && place_kind <= 3;
    std::uint32_t placeFirst = 0, placeRun = 0, postalFirst = 0, postalRun = 0;
    if (placed) {
        const auto p = static_cast<std::uint32_t>(place);
        // The index stores a place as a run of references into the maps. The run is the same for
        // all pairs, so it is found once here and searched for the map's own id further down.
        if (int st = place_kind == 1   ? MDB_mdr_city_names(mdr, p, &placeFirst, &placeRun)
                     : place_kind == 2 ? MDB_mdr_region_ref_run(mdr, p, &placeFirst, &placeRun)
                                       : MDB_mdr_country_ref_run(mdr, p, &placeFirst, &placeRun))
            return st;
    }
    if (postal != -1) {
        if (int st = MDB_mdr_postal_range(mdr, static_cast<std::uint32_t>(postal), &postalFirst, &postalRun)) return st;
    }
    for (std::uint32_t i = 0; i < first_count; ++i)
        for (std::uint32_t j = 0; j < second_count; ++j) {
            if (first[i].map != second[j].map) continue;
            const std::uint32_t mapNumber = first[i].map;
            MDB_isect_criteria_type c;
            c.first_label = first[i].label;
            c.second_label = second[j].label;
            // Bit 0 belongs to the first street and bit 1 to the second, the layout isectScore
            // expects.
            c.flags = static_cast<std::uint8_t>((first[i].name_equal ? 1 : 0) | (second[j].name_equal ? 2 : 0));
            bool skip = false;
            if (placed) {
                std::int32_t id = -1;
                std::uint8_t asPostal = 0;
                if (int st = MDB_mdr_find_map_ref(mdr, mapNumber, placeFirst, placeRun, &id,
                                                  place_kind == 1 ? 1 : place_kind == 2 ? 9 : 10, &asPostal))
                    return st;
                if (asPostal) {
                    // The index holds this city as a postal code of the map.
                    c.postal = id;
                } else {
                    c.place = id;
                    c.place_kind = place_kind;
                }
                // The map has no counterpart of the place, so no meeting there can qualify.
                skip = id == -1;
            }
            if (postal != -1) {
                std::int32_t id = -1;
                if (int st = MDB_mdr_find_map_ref(mdr, mapNumber, postalFirst, postalRun, &id, 3, nullptr)) return st;
                // An explicit postal code replaces one taken from the place above.
                c.postal = id;
                skip = skip || id == -1;
            }
            MDB_map_type* map = nullptr;
            if (int st = mdr->map_open(mdr->map_user, mapNumber, &map)) return st;
            if (!map) return MDB_BAD_DATA;
            const MDB_progress_fn oldProgress = map->query.progress;
            void* const oldData = map->query.progress_data;
            if (mdr->progress) MDB_set_map_progress(map, &isectIndexProgress, mdr);
            int st = skip ? MDB_OK : MDB_isect_find(map, &c, line, detail, meetings, meeting_capacity);
            // The caller's callback is put back and the map closed before st is looked at, so that
            // a failed search releases the map as well.
            MDB_set_map_progress(map, oldProgress, oldData);
            if (mdr->map_close) mdr->map_close(mdr->map_user, map);
            if (st) return st;
            // Percentage of pairs done, rounded to nearest and computed in 64 bits: pair 1 of 3
            // gives 203 / 6 = 33, pair 2 gives 403 / 6 = 67.
            const std::uint64_t done = std::uint64_t(i) * second_count + j + 1, all = std::uint64_t(first_count) * second_count;
            if (mdr->progress && !mdr->progress(1, static_cast<int>((done * 200 + all) / (2 * all)), mdr->progress_user))
                return MDB_STOPPED;
            // MDB_isect_find did not run for a skipped pair, so meetings may still hold an earlier
            // pair's hits, which must not be merged again.
            if (skip) continue;
            // Meetings arrive in score order, so the search for the next slot resumes behind the
            // last insertion. Results 0,2 merged with meetings 1,2 become 0,1,2,2, with the new 2
            // ahead of the old one.
            std::uint32_t from = 0;
            for (std::uint16_t k = 0; k < meeting_capacity && meetings[k].score != 0xFF; ++k) {
                std::uint32_t at = from;
                while (at < capacity && results[at].map != 0 && results[at].hit.score < meetings[k].score) ++at;
                if (at >= capacity) break;
                std::copy_backward(results + at, results + capacity - 1, results + capacity);
                results[at].map = mapNumber;
                results[at].hit = meetings[k];
                from = at + 1;
            }
        }
    return MDB_OK;
}
