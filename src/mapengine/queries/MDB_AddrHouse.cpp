// MDB_AddrHouse.cpp - a house number found on a road, moved to the address point of its house.

#include "mapengine/queries/MDB_AddrHouse.h"

#include "mapengine/network/MDB_Search.h"
#include "mapengine/objects/MDB_ExtObjects.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/queries/MDB_AddrPoint.h"
#include "mapengine/reading/MDB_Geometry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A number text as compared: letters in lower case, spaces left out ("3 D" reads as "3d").
std::string addrHouseKey(const char* text, std::size_t length)
{
    std::string out;
    for (std::size_t i = 0; i < length && text[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isspace(c)) out.push_back(static_cast<char>(std::tolower(c)));
    }
    return out;
}

// The numbers a house's number text stands for: its leading number, or a range of two ("3-7"
// holds 3 to 7). False without a leading number.
bool addrHouseRange(const std::string& key, std::int64_t* from, std::int64_t* to)
{
    std::size_t k = 0;
    *from = 0;
    while (k < key.size() && std::isdigit(static_cast<unsigned char>(key[k])) && *from < 0x7FFFFFFF) *from = *from * 10 + (key[k++] - '0');
    if (k == 0) return false;
    *to = *from;
    if (k + 1 < key.size() && key[k] == '-' && std::isdigit(static_cast<unsigned char>(key[k + 1]))) {
        std::int64_t end = 0;
        for (++k; k < key.size() && std::isdigit(static_cast<unsigned char>(key[k])) && end < 0x7FFFFFFF; ++k)
            end = end * 10 + (key[k] - '0');
        if (end >= *from) *to = end;
    }
    return true;
}

// How well a house's number fits the hit, lower is better: 0 the typed text itself, 1 the
// range of the hit's number node, 2 any other number that holds the hit's; 3 none.
int addrHouseFit(const std::string& number, const std::string& typed, const MDB_addr_hit_type& hit)
{
    std::int64_t from = 0, to = 0;
    if (!addrHouseRange(number, &from, &to) || hit.nearest < from || hit.nearest > to) return 3;
    if (!typed.empty() && number == typed) return 0;
    const std::int64_t low = std::min(hit.first, hit.second), high = std::max(hit.first, hit.second);
    return from == low && to == high ? 1 : 2;
}

// The query state a search of points changes: box, level and the points' search state.
struct AddrHouseQuery_t {
    MDB_map_type* map;
    MDB_box_type box;
    std::uint8_t level;
    std::uint32_t object;
    explicit AddrHouseQuery_t(MDB_map_type* m)
        : map(m), box(m->query.box), level(m->query.level), object(m->query.object[MDB_KIND_POINTS])
    {
    }
    ~AddrHouseQuery_t()
    {
        map->query.box = box;
        MDB_select_level(map, 24, 0);
        map->query.level = level;
        map->query.object[MDB_KIND_POINTS] = object;
    }
};

} // namespace

int MDB_addr_move_to_houses(MDB_map_type* map, const char* typed, MDB_addr_hit_type* hits, std::uint32_t count)
{
    if (!map || (!hits && count)) return MDB_BAD_DATA;
    // Houses are extended points: a map without any has none to look for.
    std::uint32_t placed = 0;
    while (placed < count && hits[placed].nearest >= 0) ++placed;
    if (placed == 0 || map->rgn.ext[MDB_EXT_SEC_POINTS][1] == 0) return MDB_OK;
    const std::string wanted = typed ? addrHouseKey(typed, std::strlen(typed)) : std::string();
    AddrHouseQuery_t kept(map);
    MDB_select_level(map, 24, 0);
    std::int32_t c = MDB_fx_cos(hits[0].lat);
    if (c == 0) c = 1;
    // One walk over the points around all the hits (each walk has a cost of its own).
    for (std::uint32_t i = 0; i < placed; ++i) {
        const MDB_position_type at{hits[i].lat, hits[i].lon};
        MDB_box_type around;
        MDB_box_around(&at, MDB_ADDR_HOUSE_RADIUS, c, &around);
        if (i == 0) {
            map->query.box = around;
        } else {
            MDB_box_extend(&map->query.box, around.north, around.east);
            MDB_box_extend(&map->query.box, around.south, around.west);
        }
    }
    // Per hit the best point so far: how its number fits (addrHouseFit, 3 none), its distance.
    struct Best_t {
        int kind = 3;
        std::uint32_t distance = 0xFFFFFFFFu;
        MDB_position_type where{0, 0};
    };
    std::vector<Best_t> best(placed);
    std::vector<std::uint32_t> d(placed);
    MDB_point_type point;
    int st = MDB_point_first(map, &point, nullptr);
    for (; st == MDB_OK; st = MDB_point_next(map, &point, nullptr)) {
        if (point.type < 0x10B || point.type > 0x111) continue;
        // A point beyond every hit's circle, or farther than a hit's point of the typed text,
        // is passed over before its record is read.
        bool wantedByAny = false;
        for (std::uint32_t i = 0; i < placed; ++i) {
            d[i] = MDB_dist_semicircles(MDB_wrap_sub(point.longitude, hits[i].lon), MDB_wrap_sub(point.latitude, hits[i].lat), c);
            wantedByAny = wantedByAny || (d[i] <= static_cast<std::uint32_t>(MDB_ADDR_HOUSE_RADIUS) &&
                                          !(best[i].kind == 0 && d[i] >= best[i].distance));
        }
        if (!wantedByAny) continue;
        MDB_ext_point_info_type info;
        const int read = MDB_get_ext_point_info(map, &info, &point, 0);
        if (read == MDB_NOT_FOUND) continue;
        if (read) return read;
        if (info.street < 0) continue;
        const std::string number = addrHouseKey(info.text, info.number_length);
        for (std::uint32_t i = 0; i < placed; ++i) {
            if (d[i] > static_cast<std::uint32_t>(MDB_ADDR_HOUSE_RADIUS)) continue;
            if ((static_cast<std::uint32_t>(info.street) & 0x3FFFFF) != (hits[i].label & 0x3FFFFF)) continue;
            const int kind = addrHouseFit(number, wanted, hits[i]);
            if (kind > best[i].kind || (kind == best[i].kind && d[i] >= best[i].distance)) continue;
            best[i] = {kind, d[i], {point.latitude, point.longitude}};
        }
    }
    if (st != MDB_NOT_FOUND) return st;
    for (std::uint32_t i = 0; i < placed; ++i)
        if (best[i].kind < 3) {
            hits[i].lat = best[i].where.lat;
            hits[i].lon = best[i].where.lon;
            hits[i].at_house = 1;
        }
    return MDB_OK;
}
