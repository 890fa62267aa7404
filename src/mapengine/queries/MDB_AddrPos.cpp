// MDB_AddrPos.cpp - address hits and projected positions turned into road positions with the
// house numbers, cities and postal codes on both sides.

#include "mapengine/queries/MDB_AddrPos.h"

#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/network/MDB_ULine.h"
#include "mapengine/queries/MDB_AddrData.h"

#include <algorithm>
#include <limits>

namespace {

// Finds a place on a road by walking its pieces point by point, then reads the address data of the
// number node holding that place. MDB_addr_to_road_pos sets up a Walk_t from either kind of input,
// and walkPieces fills in its position, heading, node and node length. Only then can stepNodes
// bring the address block to that node and fillAddress work out numbers, cities and postal codes.
// The node length matters as much as the position, because house numbers are spread evenly over
// it.
constexpr std::uint16_t kNoNode = 0x7FFF;
// Number nodes and second-stream ranges walked per node at most (the node count has 10 bits).
constexpr std::uint32_t kMaxNodes = 1024;

// Saturates instead of wrapping, so an oversized length or number stays at the limit and keeps its
// sign.
std::int32_t clamp32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::max<std::int64_t>(std::numeric_limits<std::int32_t>::min(),
                                                            std::min<std::int64_t>(std::numeric_limits<std::int32_t>::max(), v)));
}

// The map's most detailed level for the time of one call.
struct DetailLevel_t {
    MDB_map_type* map;
    std::uint8_t level;
    // The initialisers save the old level before the body overwrites it, and the destructor puts
    // it back on every return path, failures included.
    explicit DetailLevel_t(MDB_map_type* m) : map(m), level(m->query.level) { m->query.level = m->tre.lowest_level; }
    ~DetailLevel_t() { map->query.level = level; }
};

std::int32_t headingOf(std::int32_t c, std::int32_t dlat, std::int32_t dlon)
{
    // Longitude is scaled by the cosine c to match latitude lengths. Negating it and taking off a
    // quarter turn makes the angle run clockwise from north: due north comes out as 0, due east as
    // 0x40000000.
    return MDB_wrap_sub(MDB_fx_atan2(MDB_wrap_sub(0, MDB_fx_mul(c, dlon)), dlat), 0x40000000);
}

std::uint32_t stepLength(const MDB_position_type& p, const MDB_position_type& q, std::int32_t c)
{
    // The wrapping differences keep a step across the 180 degree meridian short.
    return MDB_dist_semicircles(MDB_wrap_sub(q.lon, p.lon), MDB_wrap_sub(q.lat, p.lat), c);
}

// What the walk over the road's pieces looks for, and what it found.
struct Walk_t {
    bool address = false;  // the road has address data: its points mark number nodes
    bool nearest = false;
    // Address mode.
    std::uint32_t distance = 0;
    // Counted from 0 at the road's first point; the walk compares it with the nodes passed so far.
    std::uint16_t node = 0;
    // Nearest mode.
    std::uint32_t piece = 0;
    std::uint16_t segment = 0;
    MDB_position_type position{0, 0};
    // Found.
    bool found = false;
    bool pendingHeading = false;  // found on a step of zero length: the next step's heading
    MDB_position_type at{0, 0};
    std::int32_t heading = 0;
    std::uint32_t along = 0;
    std::uint32_t foundNode = 0;
    // Known only once the walk reaches the node's end, which is why it goes on after the position
    // is found.
    std::uint32_t nodeLength = 0;  // L of the node that holds the position
};

// Walks the pieces; the walk ends as the modes say or with the road.
int walkPieces(MDB_map_type* map, MDB_ulnk_hdr_type* rec, MDB_line_type* line, std::uint32_t detail, Walk_t* w)
{
    // Flag bits are requested only for a road with address data; otherwise the low latitude bit is
    // no mark and is left alone.
    const std::uint32_t pieceDetail = detail | (w->address ? MDB_DETAIL_FLAG_BITS : 0);
    // running is the length since the current node began, and nodes is the index of that node.
    std::uint32_t running = 0, nodes = 0;
    bool first = true, carry = false, ended = false;
    MDB_position_type prev{0, 0};
    std::int32_t lastHeading = 0;
    int st = MDB_uline_first(map, rec, line, pieceDetail);
    for (std::uint32_t pieceNo = 0; st == MDB_OK && !ended; ++pieceNo) {
        std::vector<MDB_position_type>& pts = line->shape.points;
        std::vector<bool> marks(pts.size(), false);
        if (w->address)
            for (std::size_t k = 0; k < pts.size(); ++k) {
                // The mark is taken out of the latitude before any measuring, so lengths and the
                // returned position do not carry it.
                marks[k] = (pts[k].lat & 1) != 0;
                pts[k].lat &= ~1;
            }
        std::int32_t c = 0;
        // One cosine serves the whole piece, taken midway between the latitudes of its end points;
        // the sum is made in 64 bits so that it cannot overflow.
        if (!pts.empty()) c = MDB_fx_cos(static_cast<std::int32_t>((std::int64_t{pts.front().lat} + pts.back().lat) / 2));
        for (std::size_t k = 0; k < pts.size() && !ended; ++k) {
            const MDB_position_type q = pts[k];
            // A mark on the last point of a piece is held over to the first point of the next one.
            // A joint marked in both pieces therefore starts one node, not two.
            const bool mark = marks[k] || (k == 0 && carry);
            const bool lastOfPiece = k + 1 == pts.size();
            const std::uint32_t s = first ? 0 : stepLength(prev, q, c);
            // A step of zero length has no direction, so the heading of the last real step is
            // kept.
            if (!first && s != 0) {
                lastHeading = headingOf(c, MDB_wrap_sub(q.lat, prev.lat), MDB_wrap_sub(q.lon, prev.lon));
                if (w->pendingHeading) {
                    w->heading = lastHeading;
                    w->pendingHeading = false;
                }
            }
            // The sum stops at the largest value; a wrapped one would look like a short distance
            // and miss the test below.
            running = running + s < running ? 0xFFFFFFFFu : running + s;
            // This test comes before the node change further down, so a marked point still counts
            // as the end of the node before it, and a distance equal to the node's length lands
            // there.
            if (!w->nearest && !w->found && (!w->address || nodes == w->node) && running >= w->distance) {
                w->found = true;
                w->foundNode = w->node;
                w->along = w->distance;
                if (first || s == 0) {
                    w->at = q;
                } else if (w->distance == 0) {
                    w->at = prev;
                } else {
                    // Goes back from q by the overshoot. With running at 130 after a step of 50
                    // and a distance of 100, back is 30, so the place lies 30/50 of the step
                    // before q.
                    const std::int32_t back = clamp32(std::int64_t{running} - w->distance);
                    const std::int32_t len = clamp32(s);
                    w->at.lat = MDB_wrap_sub(q.lat, MDB_muldiv_round(MDB_wrap_sub(q.lat, prev.lat), back, len));
                    w->at.lon = MDB_wrap_sub(q.lon, MDB_muldiv_round(MDB_wrap_sub(q.lon, prev.lon), back, len));
                }
                if (!first && s != 0)
                    w->heading = lastHeading;
                else {
                    // The last heading stands in until a step with a length replaces it, and
                    // remains if the road ends first.
                    w->heading = lastHeading;
                    w->pendingHeading = true;
                }
            }
            // The road's first point already starts node 0, so its mark opens no further one; a
            // mark on a piece's last point waits for the next piece.
            if (w->address && mark && !first && !lastOfPiece) {
                const std::uint32_t length = running;
                ++nodes;
                running = 0;
                // The walk ends at the first mark after the wanted node, where running has just
                // become that node's full length.
                const bool past = w->nearest ? (w->found && nodes > w->foundNode) : nodes > w->node;
                if (past) {
                    w->nodeLength = length;
                    ended = true;
                }
            }
            // Tested after the node change, so a segment that begins at a marked point belongs to
            // the node starting there.
            if (!ended && w->nearest && !w->found && pieceNo == w->piece && k == w->segment) {
                w->found = true;
                w->at = w->position;
                w->along = running + stepLength(q, w->position, c);
                w->foundNode = w->address ? nodes : kNoNode;
                // The heading is that of the segment itself; the last point of a piece has no
                // segment after it and takes the heading of the step that led there.
                w->heading = k + 1 < pts.size() ? headingOf(c, MDB_wrap_sub(pts[k + 1].lat, q.lat), MDB_wrap_sub(pts[k + 1].lon, q.lon))
                                                : lastHeading;
            }
            carry = lastOfPiece && mark;
            prev = q;
            first = false;
        }
        // Without address data no node length is needed, so the walk stops after the piece where
        // the place was found.
        if (!w->address && w->found) ended = true;
        if (!ended) st = MDB_uline_next(map, rec, line, pieceDetail);
    }
    // MDB_NOT_FOUND here means that the pieces ran out, a normal end of the walk.
    if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
    // The road's last node has no closing mark; it reaches to the end of the road.
    if (!ended || !w->address) w->nodeLength = running;
    if (!w->found) {
        // Not met: the last point walked. A walk that ended by passing the wanted node ends at
        // that node's last point, with its length as the distance.
        w->at = prev;
        w->along = ended ? w->nodeLength : running;
        // Passing the node's end has already raised nodes by one. If the road ended first, its
        // last node is reported instead: asking for node 5 on a road with nodes 0 to 2 gives node
        // 2 at the road's end.
        w->foundNode = ended ? nodes - 1 : nodes;
        w->heading = lastHeading;
    }
    return MDB_OK;
}

// A side's number from a stream's range at distance d of a node of length L.
void fillSide(const MDB_hnum_stream_type& s, int i, std::uint32_t d, std::uint32_t length, MDB_addr_side_type* side)
{
    side->format = s.format[i];
    const std::uint8_t parity = s.parity[i];
    // Parity 0 means no numbers on this side, whatever start and end hold; 3 means every number,
    // and other values every second one.
    if (parity == 0) {
        side->number = 0;
        return;
    }
    const std::int64_t step = parity == 3 ? 1 : 2;
    const std::int64_t lo = std::min(s.start[i], s.end[i]), hi = std::max(s.start[i], s.end[i]);
    // A node without length offers nothing to divide by, so the lowest number is given.
    if (length == 0) {
        side->number = static_cast<std::int32_t>(lo);
        return;
    }
    // Counting goes up from the low number, so in a falling range the distance is measured from
    // the other end, and not below 0.
    const std::uint32_t dd = s.start[i] > s.end[i] ? (d > length ? 0 : length - d) : d;
    // Counting in steps of 2 keeps the parity of the low number. For 2 to 20 over length 300 at
    // distance 100, span is 9 and k is 3, giving 8; for 20 to 2, dd is 200 and k is 6, giving 14.
    const std::int64_t span = step == 2 ? (hi - lo) >> 1 : hi - lo;
    const std::int64_t k = MDB_muldiv_round(clamp32(span), clamp32(dd), clamp32(length));
    side->number = clamp32(lo + step * k);
}

bool emptyRange(const MDB_hnum_stream_type& s, int i)
{
    // A range from 0 to 0 stands for a side without numbers when choosing between the streams.
    return s.start[i] == 0 && s.end[i] == 0;
}

// Steps the block's lists and streams up to and including the node of the position.
int stepNodes(MDB_addr_block_type* b, std::uint32_t target, std::uint8_t selector, std::uint8_t rangeIndex)
{
    // Runs through target itself, since the first step lands on node 0; the cap bounds the walk
    // whatever node is asked for.
    for (std::uint32_t n = 0; n <= target && n < kMaxNodes; ++n) {
        if (int st = MDB_addr_runs_next(&b->postal)) return st;
        if (int st = MDB_addr_runs_next(&b->city)) return st;
        if (selector != 0)
            for (unsigned e = 0; e < b->extra_count; ++e)
                if (int st = MDB_addr_runs_next(&b->extra_city[e])) return st;
        if (int st = MDB_hnum_next_range(&b->stream[0])) return st;
        // When the block keeps the name masks in a list of their own, that list moves in step with
        // the nodes and its mask replaces the stream's after each range.
        if (b->has_mask) {
            std::uint32_t mask = 0;
            if (int st = MDB_addr_mask_next(&b->mask, &mask)) return st;
            b->stream[0].label_mask = mask;
        }
        if (!b->has_second) continue;
        // Nodes before the target have all their ranges passed over up to last_range. At the
        // target the walk stops at the chosen range: index 3 takes three steps, index 0 takes one,
        // and fewer if the node's ranges end first.
        const std::uint32_t ranges = n == target ? std::max<std::uint32_t>(1, rangeIndex) : kMaxNodes;
        for (std::uint32_t r = 0; r < ranges; ++r) {
            if (int st = MDB_hnum_next_range(&b->stream[1])) return st;
            if (b->stream[1].last_range) break;
        }
    }
    return MDB_OK;
}

// Numbers with the current label index (a nearest-mode side may switch it for the next side),
// then the cities and postal codes of both sides.
void fillAddress(const MDB_addr_block_type& b, const MDB_ulnk_hdr_type& rec, bool nearest, std::uint8_t selector,
                 std::uint8_t rangeIndex, std::uint32_t nodeLength, MDB_addr_pos_type* out)
{
    const MDB_hnum_stream_type& first = b.stream[0];
    const MDB_hnum_stream_type& second = b.stream[1];
    for (int i = 0; i < 2; ++i) {
        // Worked out anew for each side, because side 0 may have switched the label index in
        // nearest mode.
        const std::uint32_t bit = out->label_index < 4 ? 1u << out->label_index : 0;
        bool useSecond = false;
        // A range index says that the hit came from the second stream. Without one, the second
        // stream is used only if it has numbers on this side and the first is empty, or lacks the
        // current name while the second has it.
        if (rangeIndex != 0)
            useSecond = b.has_second;
        else
            useSecond = b.has_second && !emptyRange(second, i) &&
                        (emptyRange(first, i) || (!(first.label_mask & bit) && (second.label_mask & bit)));
        const MDB_hnum_stream_type& s = useSecond ? second : first;
        MDB_addr_side_type& side = out->side[i];
        if (!nearest) {
            // An address hit is tied to its name: a range that does not carry it leaves the side's
            // number and format at 0.
            if (s.label_mask & bit) fillSide(s, i, out->distance, nodeLength, &side);
        } else {
            fillSide(s, i, out->distance, nodeLength, &side);
            // A projected position has no fixed name, so the number is kept and the result takes
            // the lowest name index the range carries. A mask without any of the four leaves the
            // name as it was.
            if (!(s.label_mask & bit))
                for (int k = 0; k < 4; ++k)
                    if (s.label_mask & (1u << k)) {
                        out->label = rec.labels[k];
                        out->label_index = static_cast<std::uint8_t>(k);
                        break;
                    }
        }
    }
    // Selector 0, or one beyond the block's lists, falls back to the main city list.
    const bool extra = selector >= 1 && selector <= b.extra_count;
    for (int i = 0; i < 2; ++i) {
        if (extra) {
            const MDB_addr_runs_type& list = b.extra_city[selector - 1];
            const std::int32_t id = list.side[i];
            // In a kinded list the low two bits are not part of the city: 22 gives 5. A negative
            // id means no city and is passed on unshifted.
            out->side[i].city = list.kinded && id >= 0 ? id >> 2 : id;
        } else {
            out->side[i].city = b.city.side[i];
        }
        out->side[i].postal = b.postal.side[i];
    }
}

} // namespace

int MDB_addr_to_road_pos(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, std::uint8_t mode, void* input,
                         MDB_addr_pos_type* out)
{
    if (!map || !line || !input || !out) return MDB_BAD_DATA;
    *out = MDB_addr_pos_type();
    const bool nearest = mode != MDB_ADDR_MODE_ADDRESS;
    // Both views of the input are made here, but only the one that fits the mode is ever read.
    auto* hit = static_cast<MDB_nrst_adr_type*>(input);
    auto* piece = static_cast<MDB_piece_pos_type*>(input);
    const std::int32_t road = nearest ? piece->road : hit->road;
    if (road == -1) return MDB_NOT_FOUND;
    // Set before the first read, so the road, its pieces and its address data are all read at the
    // same level.
    DetailLevel_t level(map);
    MDB_ulnk_hdr_type rec;
    if (int st = MDB_road_get(map, road, &rec)) return st;

    Walk_t w;
    std::uint8_t selector = 0, rangeIndex = 0;
    if (!nearest) {
        out->label_index = hit->label_index;
        out->label = hit->label_index < 4 ? rec.labels[hit->label_index] : -1;
        selector = hit->extra_city;
        rangeIndex = hit->range_index;
        w.distance = hit->distance;
        w.node = hit->node;
    } else {
        std::int32_t held = road;
        std::uint32_t label = 0;
        int number = 0;
        // The search for a name may move held to another road record.
        if (int st = MDB_road_best_label(map, &held, &label, &number, true, false)) return st;
        if (held != road) {
            MDB_ulnk_hdr_type other;
            if (int st = MDB_road_get(map, held, &other)) return st;
            // Switching to a record without address data would lose the numbers, so the search is
            // repeated from the original road with its first flag off. Otherwise the other record
            // takes over for the pieces and address data too.
            if (!other.has_address && rec.has_address) {
                held = road;
                if (int st = MDB_road_best_label(map, &held, &label, &number, false, false)) return st;
            } else {
                rec = other;
            }
        }
        // Written back to the caller's input, which then names the record that supplied the label.
        piece->road = held;
        out->label = static_cast<std::int32_t>(label);
        out->label_index = static_cast<std::uint8_t>(number % 4);
        selector = piece->extra_city;
        w.nearest = true;
        w.piece = piece->piece;
        w.segment = piece->segment;
        w.position = piece->position;
    }
    // Taken after a possible change of record, since it decides whether points are read with node
    // marks.
    w.address = rec.has_address;
    if (int st = walkPieces(map, &rec, line, detail, &w)) return st;
    // fillAddress reads this distance and the label index from out, so both have to be set before
    // it runs.
    out->distance = w.along;
    out->lat = w.at.lat;
    out->lon = w.at.lon;
    out->heading = w.heading;
    out->node = static_cast<std::uint16_t>(w.foundNode);
    // The position is complete without address data; the sides keep number 0 and city and postal
    // code -1.
    if (!rec.has_address) return MDB_OK;

    MDB_addr_block_type block;
    if (int st = MDB_addr_block_read(map, &rec, &block)) return st;
    // Uses the node the walk ended on, not the one asked for, so the numbers fit the returned
    // position even when the road has fewer nodes.
    if (int st = stepNodes(&block, w.foundNode, selector, rangeIndex)) return st;
    fillAddress(block, rec, nearest, selector, rangeIndex, w.nodeLength, out);
    return MDB_OK;
}
