/*
 * Finds the places on a map where an asked house number lies, or comes nearest to lying.
 * MDB_mdr_addr_search takes candidate streets, opens the map of each one in turn, translates the
 * index's place and postal code into that map's own ids and calls MDB_addr_match_street. That call
 * finds the street's roads by binary search in the road-name table, walks their number nodes,
 * scores both sides of the road and keeps the best hits in score order. Finished hits get a
 * position on the road before MDB_mdr_addr_merge folds them into the results. The hits array is
 * work space refilled for each street that is matched, and a negative nearest marks its first
 * empty slot, where readers stop.
 */
#include "mapengine/queries/MDB_AddrSearch.h"

#include "mapengine/queries/MDB_AddrHouse.h"

#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Files.h"
#include "mapengine/reading/MDB_Geometry.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mapengine/queries/MDB_AddrData.h"
#include "mapengine/queries/MDB_AddrPos.h"

#include <cstring>

#include <algorithm>

void MDB_addr_query_init(MDB_addr_query_type* query, const MDB_addr_criteria_type* criteria)
{
    *query = MDB_addr_query_type{};
    // The query keeps this pointer, so the criteria must outlive it. Without criteria or text the
    // count stays 0, and MDB_addr_score_side then answers MDB_ADDR_NO_SCORE for whatever side it
    // gets.
    query->criteria = criteria;
    if (criteria && criteria->text) query->count = MDB_parse_house_number(criteria->text, query->candidates, 4);
}

namespace {

// Compares two format bytes whose low five bits are a code and whose bit 5 is a variant. For
// example 0x25 against 0x05 differs in bit 5 alone and has code 5, so it is near; 0x24 against
// 0x04 has code 4 and counts as another format.
std::uint32_t addrFormatBits(std::uint8_t wanted, std::uint8_t side)
{
    if (wanted == side) return 0;
    const unsigned code = wanted & 0x1F;
    if ((wanted ^ side) == 0x20 && code >= 5 && code <= 10) return MDB_ADDR_NEAR_FORMAT;
    return MDB_ADDR_OTHER_FORMAT;
}

bool addrParityOk(std::uint8_t parity, std::int32_t n)
{
    // Testing the remainder against 0 rather than 1 keeps negative odd numbers odd. Parity 0
    // matches nothing here.
    return parity == 3 || (parity == 1 && n % 2 == 0) || (parity == 2 && n % 2 != 0);
}

} // namespace

// Builds the score by setting flag bits above a 24-bit distance, so a plain integer comparison
// ranks by the heaviest flag first and by distance last. Other code relies on this when it sorts
// or compares scores.
std::uint32_t MDB_addr_score_side(const MDB_addr_query_type* query, MDB_addr_hit_type* side)
{
    if (query->count == 0) {
        side->score = MDB_ADDR_NO_SCORE;
        return side->score;
    }
    // The bounds come in stream order and may run downwards, so they are sorted for the range test
    // while first and second stay as they were.
    const std::int32_t low = std::min(side->first, side->second), high = std::max(side->first, side->second);
    // A side without usable numbers keeps the preset distance 0x4FFFFFF and a nearest number of 0.
    // It is therefore still a filled hit, but ranks behind sides with real ranges when the other
    // flags are equal.
    const bool numbers = side->parity != 0 && !(side->first == 0 && side->second == 0);
    std::uint32_t best = 0xFFFFFFFF;
    std::int32_t bestNearest = 0;
    for (std::uint8_t i = 0; i < query->count; ++i) {
        const std::int32_t n = query->candidates[i].number;
        std::int32_t nearest = 0;
        std::uint32_t distance = 0x4FFFFFF;
        if (numbers) {
            if (n < low) {
                nearest = low;
                // The subtraction is done in 64 bits so that it cannot overflow, and the cap keeps
                // the gap out of the flag bits. With a range of 10 to 20 and n = 25, the branch
                // below gives nearest 20 and distance 5, hence 0x8000005 when the formats agree.
                distance = static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t(low) - n, 0xFFFFFF));
            } else if (n > high) {
                nearest = high;
                distance = static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t(n) - high, 0xFFFFFF));
            } else if (addrParityOk(side->parity, n)) {
                nearest = n;
                distance = 0;
            } else {
                // The number is in range but on the wrong parity: for even numbers 2 to 10 and n =
                // 7, nearest becomes 6 and the distance 1.
                nearest = n > 0 ? n - 1 : n;
                distance = 1;
            }
        }
        const std::uint32_t value =
            distance | (distance ? std::uint32_t{MDB_ADDR_INEXACT} : 0u) | addrFormatBits(query->candidates[i].format, side->format);
        // A strict comparison lets the earlier candidate win a tie, so the order given by the
        // parser matters.
        if (value < best) {
            best = value;
            bestNearest = nearest;
        }
    }
    const MDB_addr_criteria_type* c = query->criteria;
    // The flags from here on are the same for every candidate number, so they are added once after
    // the best candidate is chosen. The caller must have set road_exact for the current road.
    if (!(c && c->exact_street && query->road_exact)) best |= MDB_ADDR_NOT_EXACT_STREET;
    if (c && c->place != -1 && c->place_kind != 0) {
        // Only the side's main city is compared. A side that belongs to the place through an extra
        // city keeps the penalty and ranks behind a direct match.
        const bool same = (c->place_kind == 1 && side->city == c->place) ||
                          (c->place_kind == 2 && side->region == c->place) ||
                          (c->place_kind == 3 && side->country == c->place);
        if (!same) best |= MDB_ADDR_OTHER_PLACE;
    }
    // When no postal code is asked for, every scored side gets this flag, so it does not change
    // their order.
    if (!c || c->postal == -1 || side->postal != c->postal) best |= MDB_ADDR_OTHER_POSTAL;
    side->nearest = bestNearest;
    side->score = best;
    return best;
}

bool MDB_addr_place_match(const MDB_addr_criteria_type* criteria, const MDB_addr_hit_type* side, int* extra)
{
    *extra = -1;
    switch (criteria->place_kind) {
    case 1:
        if (side->city == criteria->place) return true;
        // The test for -1 must come before the mask: an unused entry masked to 30 bits would
        // become 0x3FFFFFFF and look like an id.
        for (int i = 0; i < 7; ++i)
            if (side->extra_city[i] != -1 && (side->extra_city[i] & 0x3FFFFFFF) == criteria->place) {
                *extra = i;
                return true;
            }
        return false;
    case 2: return side->region == criteria->place;
    case 3: return side->country == criteria->place;
    default: return false;
    }
}

// Expects hits sorted by rising score, with empty slots holding MDB_ADDR_NO_SCORE at the end.
// Inserting pushes the last entry out; a count of 0 inserts nothing.
bool MDB_addr_insert_hit(MDB_addr_hit_type* hits, std::uint32_t count, const MDB_addr_hit_type& hit, int pass)
{
    if (pass == 0 && (hit.score & MDB_ADDR_INEXACT)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const MDB_addr_hit_type& item = hits[i];
        // In the second pass an inexact hit is dropped when an exact one for the same street
        // label, city and postal code stands ahead of its insertion point, so a near miss does not
        // take a slot beside the true number.
        if (pass == 1 && item.nearest >= 0 && !(item.score & MDB_ADDR_INEXACT) && item.label == hit.label &&
            item.city == hit.city && item.postal == hit.postal)
            return false;
        if (item.score > hit.score) {
            // The ranges overlap and move to the right, so the copy has to run from the back. With
            // three slots scored 0, 5 and empty, a hit of 3 leaves 0, 3, 5.
            std::copy_backward(hits + i, hits + count - 1, hits + count);
            hits[i] = hit;
            return true;
        }
    }
    return false;
}

void MDB_mdr_addr_merge(MDB_mdr_ainfo_type* results, std::uint32_t capacity, const MDB_addr_hit_type* hits,
                        std::uint32_t count, std::uint32_t map)
{
    if (capacity == 0) return;
    // An empty first slot means nothing has been merged yet, so the sorted hits can be copied
    // straight in. This also means that a real map id must not be 0.
    if (results[0].map == 0) {
        for (std::uint32_t i = 0; i < count && i < capacity && hits[i].nearest >= 0; ++i) {
            results[i].map = map;
            results[i].hit = hits[i];
        }
        return;
    }
    // Both lists are sorted, so the search for the next hit can start just after the last
    // insertion instead of at the front.
    std::uint32_t from = 0;
    for (std::uint32_t i = 0; i < count && hits[i].nearest >= 0; ++i) {
        std::uint32_t j = from;
        while (j < capacity && results[j].hit.score < hits[i].score) ++j;
        // No stored score is as high as this hit's, and later hits score no lower, so the merge
        // can end here. With capacity 3, results 2, 6 and empty, and hits 4 and 8, the 4 gives 2,
        // 4, 6 and the 8 ends the merge.
        if (j >= capacity) return;
        // The search stops at an equal score, so a new hit goes in front of an older one that ties
        // with it, the opposite of MDB_addr_insert_hit.
        std::copy_backward(results + j, results + capacity - 1, results + capacity);
        results[j] = MDB_mdr_ainfo_type{};
        results[j].map = map;
        results[j].hit = hits[i];
        from = j + 1;
    }
}

int MDB_addr_road_name_entry(MDB_map_type* map, std::uint32_t n, std::uint32_t* road, std::uint8_t* label_index)
{
    *road = 0;
    *label_index = 0;
    const MDB_net_section_type& t = map->net.sorted;
    if (t.count == 0 || t.rec_size == 0) return MDB_NOT_FOUND;
    if (n >= t.count) return MDB_fail("road-name table: entry past the table", t.offset);
    // Byte-sized records start at n * size bytes; the alternative table counts bits.
    const std::uint64_t bit = map->net.sorted_in_bits ? std::uint64_t(n) * t.rec_size : std::uint64_t(n) * t.rec_size * 8;
    // An entry uses 24 bits whatever the record size, so those bits must lie inside the table, not
    // just the start of the record.
    if (bit + 24 > std::uint64_t(t.length) * 8) return MDB_fail("road-name table: entry past the table", t.offset);
    const std::uint64_t at = t.offset + bit / 8;
    const unsigned shift = static_cast<unsigned>(bit % 8);
    // The number of bytes that hold the 24 bits once the starting bit is counted: 3 at shift 0, 4
    // at shifts 1 to 7, which is why the buffer has four. With 27-bit records, entry 5 starts at
    // bit 135, which is byte 16 with shift 7.
    const unsigned bytes = (24 + shift + 7) / 8;
    std::uint8_t b[4] = {};
    if (MDB_file_read_at(map->net.file, at, b, bytes) != MDB_OK) return MDB_fail("road-name table", at);
    std::uint32_t v = 0;
    // Bytes are joined from the last to the first because the value is stored with its lowest byte
    // first.
    for (unsigned i = bytes; i-- > 0;) v = v << 8 | b[i];
    // After this shift the low 22 bits are the road and the next two the label index; leftover
    // bits of a fourth byte are masked away below.
    v >>= shift;
    *road = v & 0x3FFFFF;
    *label_index = static_cast<std::uint8_t>((v >> 22) & 3);
    return MDB_OK;
}

namespace {

constexpr int addrNameLen = 128;
// Limits the nodes walked on a road and also the extra ranges read at one node, so a damaged
// stream cannot keep the loops running.
constexpr std::uint32_t addrMaxNodes = 1024;

// What the binary search hands to addrNameCompare. The comparison can only return an ordering
// code, so a read error travels back through status, which the caller must check after the search.
struct AddrNameKey_t {
    MDB_map_type* map;
    const char* search;
    const char* full;  // null: search forms only
    int status;
};

// Follows one table entry to its text: entry to road reference, reference to road record, record
// to the label the entry's index picks. The reference is stored scaled down and needs the road
// section's shift to become an offset.
int addrRoadName(MDB_map_type* map, std::uint32_t n, std::uint32_t flags, char* text, int size, MDB_ulnk_hdr_type* rec,
                 std::uint8_t* index)
{
    std::uint32_t road = 0;
    if (int st = MDB_addr_road_name_entry(map, n, &road, index)) return st;
    if (int st = MDB_road_get(map, static_cast<std::int32_t>(road << map->net.roads.shift), rec)) return st;
    const std::int32_t label = rec->labels[*index & 3];
    if (label < 0) return MDB_fail("road-name table: road without that name", n);
    return MDB_lbl_read_text(map, static_cast<std::uint32_t>(label), text, size, flags);
}

// Returns 0 for equal, 1 when the key compares lower than entry i, 2 when it compares higher, and
// 3 on a failure whose cause is left in status.
int addrNameCompare(void* context, std::int32_t i)
{
    auto* c = static_cast<AddrNameKey_t*>(context);
    char text[addrNameLen];
    MDB_ulnk_hdr_type rec;
    std::uint8_t index = 0;
    if ((c->status = addrRoadName(c->map, static_cast<std::uint32_t>(i), 6, text, sizeof text, &rec, &index)))
        return 3;
    const MDB_srt_type* srt = MDB_map_srt(c->map);
    // The extra position takes in the end of the key, so a longer name that merely begins with it
    // is not taken as equal.
    signed char r = MDB_srt_strncmp(srt, c->search, text, MDB_lbl_bytelen(srt, c->search) + 1, 255);
    // The full form decides only between entries whose search forms are equal. The binary search
    // therefore depends on the table being ordered by search form first and full form second.
    if (r == 0 && c->full) {
        char full[addrNameLen];
        if ((c->status = addrRoadName(c->map, static_cast<std::uint32_t>(i), 0, full, sizeof full, &rec, &index)))
            return 3;
        // The longer of the two lengths is used so that neither name can match as a mere beginning
        // of the other.
        const int n = std::max(MDB_lbl_bytelen(srt, c->full), MDB_lbl_bytelen(srt, full)) + 1;
        r = MDB_srt_strncmp(srt, c->full, full, n, 255);
    }
    return r < 0 ? 1 : r > 0 ? 2 : 0;
}

// A side from a stream's range of the current node.
void addrStreamSide(const MDB_hnum_stream_type& s, int i, MDB_addr_hit_type* side)
{
    // The bounds are not sorted here, because addrPlace needs their order to know which way the
    // numbers run along the node.
    side->first = s.start[i];
    side->second = s.end[i];
    side->parity = s.parity[i];
    side->format = s.format[i];
}

// The node's best side of the query into *best (score MDB_ADDR_NO_SCORE when none).
void addrBetter(const MDB_addr_query_type* q, MDB_addr_hit_type side, MDB_addr_hit_type* best)
{
    MDB_addr_score_side(q, &side);
    if (side.score < best->score) *best = side;
}

// Place and postal code, which the score merely ranks, are strict conditions here: a side that
// fails either is refused.
bool addrAccept(const MDB_addr_criteria_type* c, MDB_addr_hit_type* best)
{
    if (best->score >= MDB_ADDR_NO_SCORE) return false;
    if (c->place != -1 && c->place_kind != 0) {
        int extra = -1;
        if (!MDB_addr_place_match(c, best, &extra)) return false;
        // The hit now reports the city that was asked for instead of its main one. The two kind
        // bits are removed so that the field holds a plain id.
        if (extra >= 0) best->city = best->extra_city[extra] & 0x3FFFFFFF;
    }
    return c->postal == -1 || best->postal == c->postal;
}

// Walks a road's number nodes; the best side over all nodes into *best.
int addrWalkRoad(MDB_map_type* map, const MDB_ulnk_hdr_type& rec, const MDB_addr_query_type* q,
                 const MDB_addr_hit_type& base, MDB_addr_hit_type* best)
{
    MDB_addr_block_type b;
    if (int st = MDB_addr_block_read(map, &rec, &b)) return st;
    // Ranges carry a mask of the road's names they apply to; ranges without the bit of the name
    // being searched are ignored.
    const std::uint32_t bit = 1u << (base.label_index & 3);
    for (std::uint32_t n = 0; n < b.nodes && n < addrMaxNodes; ++n) {
        // The streams are sequential, so each has to be advanced once per node, even when the node
        // yields no hit. Skipping one would pair later nodes with the wrong city, postal code or
        // numbers.
        if (int st = MDB_addr_runs_next(&b.postal)) return st;
        if (int st = MDB_addr_runs_next(&b.city)) return st;
        for (unsigned e = 0; e < b.extra_count; ++e)
            if (int st = MDB_addr_runs_next(&b.extra_city[e])) return st;
        if (int st = MDB_hnum_next_range(&b.stream[0])) return st;
        if (b.has_mask) {
            std::uint32_t mask = 0;
            if (int st = MDB_addr_mask_next(&b.mask, &mask)) return st;
            // Where the block has a separate mask stream, its value replaces the mask of the main
            // number stream before the sides are tested.
            b.stream[0].label_mask = mask;
        }
        MDB_addr_hit_type node = base;
        node.score = MDB_ADDR_NO_SCORE;
        MDB_addr_hit_type side[2] = {base, base};
        for (int i = 0; i < 2; ++i) {
            side[i].side = static_cast<std::uint8_t>(i);
            side[i].node = static_cast<std::uint16_t>(n);
            side[i].city = b.city.side[i];
            side[i].postal = b.postal.side[i];
            // The hit has room for seven extra cities, so further ones are advanced above but not
            // stored.
            for (unsigned e = 0; e < b.extra_count && e < 7; ++e)
                side[i].extra_city[e] = b.extra_city[e].side[i];
            if (b.stream[0].label_mask & bit) {
                MDB_addr_hit_type s = side[i];
                addrStreamSide(b.stream[0], i, &s);
                addrBetter(q, s, &node);
            }
        }
        if (b.has_second) {
            // Extra ranges belong to the same node and sides, so they compete for the same best
            // side.
            for (std::uint32_t r = 0; r < addrMaxNodes; ++r) {
                if (int st = MDB_hnum_next_range(&b.stream[1])) return st;
                for (int i = 0; i < 2; ++i) {
                    if (!(b.stream[1].label_mask & bit)) continue;
                    MDB_addr_hit_type s = side[i];
                    addrStreamSide(b.stream[1], i, &s);
                    // Index 0 stands for the main stream's range, so extra ranges count from 1,
                    // and the value is held at 255 to fit its byte.
                    s.range_index = static_cast<std::uint8_t>(std::min<std::uint32_t>(r + 1, 255));
                    addrBetter(q, s, &node);
                }
                // Tested after scoring, so the range that carries the end mark is still
                // considered.
                if (b.stream[1].last_range || b.stream[1].ended) break;
            }
        }
        // The acceptance test runs first and may rewrite the node's city. On equal scores the
        // earlier node stays.
        if (addrAccept(q->criteria, &node) && node.score < best->score) *best = node;
    }
    return MDB_OK;
}

// Places a hit on its road: the distance along its node and its position.
int addrPlace(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_addr_hit_type* hit)
{
    MDB_nrst_adr_type at;
    at.road = static_cast<std::int32_t>(hit->road << map->net.roads.shift);
    at.node = hit->node;
    at.label_index = hit->label_index;
    at.range_index = hit->range_index;
    // The position is asked for twice: the first call, with a distance beyond the end, yields the
    // node's length, and the second turns the computed distance into coordinates.
    at.distance = 0x7FFFFFFF;  // past the node's end: its length
    MDB_addr_pos_type pos;
    int st = MDB_addr_to_road_pos(map, line, detail, MDB_ADDR_MODE_ADDRESS, &at, &pos);
    if (st == MDB_NOT_FOUND) st = MDB_OK;
    if (st) return st;
    const std::uint32_t length = pos.distance;
    // The middle of the node serves when the range has a single number and so gives no direction
    // to interpolate in. Otherwise, with length 200, a range of 10 to 50 and nearest 20, the
    // distance is 200 * 10 / 40 = 50; for 50 down to 10 it is 150.
    std::uint32_t d = length / 2;
    if (hit->first != hit->second && length)
        d = static_cast<std::uint32_t>(std::max(0, MDB_muldiv_round(static_cast<std::int32_t>(length), hit->nearest - hit->first,
                                                                     hit->second - hit->first)));
    // Together with the lower limit of 0 above, this keeps the point on the node when the nearest
    // number falls outside the bounds.
    at.distance = std::min(d, length);
    st = MDB_addr_to_road_pos(map, line, detail, MDB_ADDR_MODE_ADDRESS, &at, &pos);
    if (st == MDB_NOT_FOUND) st = MDB_OK;
    if (st) return st;
    hit->distance = at.distance;
    hit->lat = pos.lat;
    hit->lon = pos.lon;
    return MDB_OK;
}

} // namespace

int MDB_addr_road_range(MDB_map_type* map, std::uint32_t label, bool full_compare, std::int32_t* first, std::int32_t* count)
{
    *first = 0;
    *count = 0;
    if (map->net.sorted.count == 0 || map->net.sorted.rec_size == 0) return MDB_NOT_FOUND;
    char search[addrNameLen], full[addrNameLen];
    if (int st = MDB_lbl_read_text(map, label, search, sizeof search, 6)) return st;
    if (full_compare) {
        if (int st = MDB_lbl_read_text(map, label, full, sizeof full, 0)) return st;
    }
    AddrNameKey_t key{map, search, full_compare ? full : nullptr, MDB_OK};
    *count = MDB_bsearch(addrNameCompare, &key, 0, static_cast<std::int32_t>(map->net.sorted.count) - 1, first);
    // The status tells a failed read from a street with no entries, since the latter returns
    // success with a count of 0.
    return key.status;
}

int MDB_addr_road_of_entry(MDB_map_type* map, std::uint32_t n, MDB_ulnk_hdr_type* rec, std::uint32_t* label,
                           std::uint8_t* label_index)
{
    char text[addrNameLen];
    // The text itself is discarded; the call is made for the road record and label index, and it
    // also fails when the entry's name is missing or unreadable.
    if (int st = addrRoadName(map, n, 6, text, sizeof text, rec, label_index)) return st;
    *label = static_cast<std::uint32_t>(rec->labels[*label_index & 3]) & 0x3FFFFF;
    return MDB_OK;
}

int MDB_addr_match_street(MDB_map_type* map, const MDB_addr_criteria_type* criteria, MDB_addr_hit_type* hits,
                          std::uint32_t count, bool full_compare, MDB_line_type* line, std::uint32_t detail)
{
    // Clearing comes before the checks, so an early return leaves no hits of an earlier street
    // behind.
    for (std::uint32_t i = 0; i < count; ++i) hits[i] = MDB_addr_hit_type{};
    if (!map || !criteria || !line) return MDB_BAD_DATA;
    if (map->net.sorted.count == 0 || map->net.sorted.rec_size == 0) return MDB_NOT_FOUND;
    MDB_addr_query_type q;
    MDB_addr_query_init(&q, criteria);
    char search[addrNameLen], full[addrNameLen];
    if (int st = MDB_lbl_read_text(map, criteria->label, search, sizeof search, 6)) return st;
    if (full_compare) {
        if (int st = MDB_lbl_read_text(map, criteria->label, full, sizeof full, 0)) return st;
    }
    AddrNameKey_t key{map, search, full_compare ? full : nullptr, MDB_OK};
    std::int32_t first = 0;
    const int roads = MDB_bsearch(addrNameCompare, &key, 0, static_cast<std::int32_t>(map->net.sorted.count) - 1, &first);
    if (key.status) return key.status;
    // The roads are walked twice: the first pass admits exact numbers only, the second fills what
    // room is left with inexact ones, which insertion can then check against the exact hits
    // already kept.
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < roads; ++r) {
            const std::uint32_t n = static_cast<std::uint32_t>(first + r);
            // The worst kept score, read again for each road because insertions change it. With a
            // count of 0 the threshold is 0, which no score can beat.
            const std::uint32_t threshold = count ? hits[count - 1].score : 0;
            char text[addrNameLen];
            MDB_ulnk_hdr_type rec;
            std::uint8_t index = 0;
            if (int st = addrRoadName(map, n, 6, text, sizeof text, &rec, &index)) return st;
            MDB_addr_hit_type base;
            // The status can be ignored because addrRoadName has just read the same entry
            // successfully.
            MDB_addr_road_name_entry(map, n, &base.road, &base.label_index);
            base.label = static_cast<std::uint32_t>(rec.labels[index & 3]) & 0x3FFFFF;
            q.road_exact = base.label == (criteria->label & 0x3FFFFF) ? 1 : 0;
            MDB_addr_hit_type best = base;
            best.score = MDB_ADDR_NO_SCORE;
            if (rec.has_address) {
                if (int st = addrWalkRoad(map, rec, &q, base, &best)) return st;
            } else if (criteria->place == -1 && criteria->postal == -1) {
                best = base;
                // Zero bounds and parity make the scoring treat the road as having no numbers. It
                // gets the inexact flag, so it can enter only in the second pass, and addrPlace
                // later puts it in the middle of its node.
                best.first = best.second = 0;
                best.parity = 0;
                MDB_addr_score_side(&q, &best);
                best.node = 0;
            }
            // Exact numbers were kept in pass 0; pass 1 adds the others.
            const bool exact = !(best.score & MDB_ADDR_INEXACT);
            if (best.score < threshold && (pass == 0 || !exact)) MDB_addr_insert_hit(hits, count, best, pass);
        }
    }
    for (std::uint32_t i = 0; i < count && hits[i].nearest >= 0; ++i)
        if (int st = addrPlace(map, line, detail, &hits[i])) return st;
    // This step has to follow addrPlace, which would otherwise overwrite a house's own position
    // with the point on the road.
    return MDB_addr_move_to_houses(map, criteria->text, hits, count);
}

namespace {

// The index of a place or postal code in one map: the record of the run whose map it is.
int addrResolve(MDB_mdr_type* mdr, std::uint8_t kind, std::uint32_t first, std::uint32_t run, std::uint32_t map,
                std::int32_t* id)
{
    *id = -1;
    // The first record for the map wins. When there is none, the id stays -1 with a success
    // status, which the caller reads as a reason to skip this map.
    for (std::uint32_t n = first; n < first + run; ++n) {
        if (kind == 1) {
            MDB_mdr_city_type city;
            if (int st = MDB_mdr_get_city(mdr, &city, n)) return st;
            if (city.map == map) *id = static_cast<std::int32_t>(city.city_index);
        } else if (kind == 2 || kind == 3) {
            MDB_mdr_place_rec_type rec;
            if (int st = kind == 2 ? MDB_mdr_get_region_ref(mdr, &rec, n) : MDB_mdr_get_country_ref(mdr, &rec, n)) return st;
            if (rec.map == map) *id = rec.index;
        } else {
            MDB_mdr_postal_type postal;
            if (int st = MDB_mdr_get_postal_code(mdr, &postal, n)) return st;
            if (postal.map == map) *id = static_cast<std::int32_t>(postal.id);
        }
        if (*id != -1) return MDB_OK;
    }
    return MDB_OK;
}

// The run of per-map references of a region (kind 2) or country (kind 3) entry.
int addrRefRun(MDB_mdr_type* mdr, std::uint8_t kind, std::uint32_t entry, std::uint32_t* first, std::uint32_t* run)
{
    return kind == 2 ? MDB_mdr_region_ref_run(mdr, entry, first, run) : MDB_mdr_country_ref_run(mdr, entry, first, run);
}

} // namespace

int MDB_mdr_addr_search(MDB_mdr_type* mdr, const MDB_mdr_cand_street_type* candidates, std::uint32_t count,
                        const char* text, std::int32_t place, std::uint8_t place_kind, std::int32_t postal,
                        MDB_mdr_ainfo_type* results, std::uint16_t capacity, MDB_line_type* line, std::uint32_t detail,
                        MDB_addr_hit_type* hits, std::uint16_t hit_capacity, bool full_compare)
{
    for (std::uint16_t i = 0; i < capacity; ++i) results[i] = MDB_mdr_ainfo_type{};
    if (!mdr || !candidates || !results || !hits || !line) return MDB_BAD_DATA;
    if (!mdr->map_open) return MDB_BAD_DATA;
    // Both 0 and -1 mean that no place was asked for, as does a kind outside 1 to 3.
    const bool placed = place != -1 && place != 0 && place_kind >= 1 && place_kind <= 3;
    std::uint32_t placeFirst = 0, placeRun = 0, postalFirst = 0, postalRun = 0;
    // The runs belong to the index and not to a single map, so they are looked up once here and
    // searched again for each candidate's map.
    if (placed) {
        const auto p = static_cast<std::uint32_t>(place);
        if (int st = place_kind == 1 ? MDB_mdr_city_names(mdr, p, &placeFirst, &placeRun)
                                     : addrRefRun(mdr, place_kind, p, &placeFirst, &placeRun))
            return st;
    }
    if (postal != -1) {
        if (int st = MDB_mdr_postal_range(mdr, static_cast<std::uint32_t>(postal), &postalFirst, &postalRun)) return st;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        const MDB_mdr_cand_street_type& cand = candidates[k];
        MDB_map_type* map = nullptr;
        if (int st = mdr->map_open(mdr->map_user, cand.map, &map)) return st;
        if (!map) return MDB_BAD_DATA;
        MDB_addr_criteria_type c;
        c.text = text;
        c.label = cand.label;
        c.exact_street = cand.name_equal;
        // From here errors are kept in st instead of being returned at once, so that the open map
        // is closed first.
        int st = MDB_OK;
        bool skip = false;
        if (placed) {
            st = addrResolve(mdr, place_kind, placeFirst, placeRun, cand.map, &c.place);
            c.place_kind = place_kind;
            // A place that was asked for but has no record in this map rules the street out.
            // Passing -1 on would instead search without the restriction.
            skip = c.place == -1;
        }
        if (st == MDB_OK && postal != -1) {
            // Kind 0 selects the postal-code branch of addrResolve.
            st = addrResolve(mdr, 0, postalFirst, postalRun, cand.map, &c.postal);
            skip = skip || c.postal == -1;
        }
        if (st == MDB_OK && !skip)
            st = MDB_addr_match_street(map, &c, hits, hit_capacity, cand.full_compare || full_compare, line, detail);
        if (mdr->map_close) mdr->map_close(mdr->map_user, map);
        if (st) return st;
        // Reports the share done as a rounded percentage, skipped streets included: with three
        // candidates it gives 33, 67 and 100. A stop returns before the merge, so the current
        // street's hits are left out while earlier results remain.
        if (mdr->progress &&
            !mdr->progress(1, static_cast<int>((std::uint64_t(k + 1) * 200 + count) / (2 * count)), mdr->progress_user))
            return MDB_STOPPED;
        // After a skip the hits still belong to the previous street, and merging them would list
        // them twice and under the wrong map. Merging after the close works because a hit holds
        // plain values and no pointers into the map.
        if (!skip) MDB_mdr_addr_merge(results, capacity, hits, hit_capacity, cand.map);
    }
    return MDB_OK;
}
