#include "mapengine/search/MDB_AddrSearch.h"

#include "mapengine/core/MDB_Failure.h"
#include "mapengine/core/MDB_Files.h"

#include <algorithm>

void MDB_addr_query_init(MDB_addr_query_type* query, const MDB_addr_criteria_type* criteria)
{
    *query = MDB_addr_query_type{};
    query->criteria = criteria;
    if (criteria && criteria->text) query->count = MDB_parse_house_number(criteria->text, query->candidates, 4);
}

namespace {

std::uint32_t addrFormatBits(std::uint8_t wanted, std::uint8_t side)
{
    if (wanted == side) return 0;
    const unsigned code = wanted & 0x1F;
    if ((wanted ^ side) == 0x20 && code >= 5 && code <= 10) return MDB_ADDR_NEAR_FORMAT;
    return MDB_ADDR_OTHER_FORMAT;
}

bool addrParityOk(std::uint8_t parity, std::int32_t n)
{
    return parity == 3 || (parity == 1 && n % 2 == 0) || (parity == 2 && n % 2 != 0);
}

} // namespace

std::uint32_t MDB_addr_score_side(const MDB_addr_query_type* query, MDB_addr_hit_type* side)
{
    if (query->count == 0) {
        side->score = MDB_ADDR_NO_SCORE;
        return side->score;
    }
    const std::int32_t low = std::min(side->first, side->second), high = std::max(side->first, side->second);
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
                distance = static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t(low) - n, 0xFFFFFF));
            } else if (n > high) {
                nearest = high;
                distance = static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t(n) - high, 0xFFFFFF));
            } else if (addrParityOk(side->parity, n)) {
                nearest = n;
                distance = 0;
            } else {
                nearest = n > 0 ? n - 1 : n;
                distance = 1;
            }
        }
        const std::uint32_t value =
            distance | (distance ? std::uint32_t{MDB_ADDR_INEXACT} : 0u) | addrFormatBits(query->candidates[i].format, side->format);
        if (value < best) {
            best = value;
            bestNearest = nearest;
        }
    }
    const MDB_addr_criteria_type* c = query->criteria;
    if (!(c && c->exact_street && query->road_exact)) best |= MDB_ADDR_NOT_EXACT_STREET;
    if (c && c->place != -1 && c->place_kind != 0) {
        const bool same = (c->place_kind == 1 && side->city == c->place) ||
                          (c->place_kind == 2 && side->region == c->place) ||
                          (c->place_kind == 3 && side->country == c->place);
        if (!same) best |= MDB_ADDR_OTHER_PLACE;
    }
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

bool MDB_addr_insert_hit(MDB_addr_hit_type* hits, std::uint32_t count, const MDB_addr_hit_type& hit, int pass)
{
    if (pass == 0 && (hit.score & MDB_ADDR_INEXACT)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const MDB_addr_hit_type& item = hits[i];
        if (pass == 1 && item.nearest >= 0 && !(item.score & MDB_ADDR_INEXACT) && item.label == hit.label &&
            item.city == hit.city && item.postal == hit.postal)
            return false;
        if (item.score > hit.score) {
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
    if (results[0].map == 0) {
        for (std::uint32_t i = 0; i < count && i < capacity && hits[i].nearest >= 0; ++i) {
            results[i].map = map;
            results[i].hit = hits[i];
        }
        return;
    }
    std::uint32_t from = 0;
    for (std::uint32_t i = 0; i < count && hits[i].nearest >= 0; ++i) {
        std::uint32_t j = from;
        while (j < capacity && results[j].hit.score < hits[i].score) ++j;
        if (j >= capacity) return;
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
    if (bit + 24 > std::uint64_t(t.length) * 8) return MDB_fail("road-name table: entry past the table", t.offset);
    const std::uint64_t at = t.offset + bit / 8;
    const unsigned shift = static_cast<unsigned>(bit % 8);
    const unsigned bytes = (24 + shift + 7) / 8;
    std::uint8_t b[4] = {};
    if (MDB_file_read_at(map->net.file, at, b, bytes) != MDB_OK) return MDB_fail("road-name table", at);
    std::uint32_t v = 0;
    for (unsigned i = bytes; i-- > 0;) v = v << 8 | b[i];
    v >>= shift;
    *road = v & 0x3FFFFF;
    *label_index = static_cast<std::uint8_t>((v >> 22) & 3);
    return MDB_OK;
}
