// MDB_ULine.cpp - routable line pieces of a road, for both road forms.

#include "mapengine/network/MDB_ULine.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/network/MDB_RoadNet.h"
#include "mapengine/network/MDB_Search.h"

#include <algorithm>

namespace {

// Layout of the road index table: key width and the width of the record index after the link.
struct IndexLayout_t {
    unsigned key = 3;
    unsigned record = 0;
    bool ok = false;
};

IndexLayout_t indexLayout(const MDB_map_type* map)
{
    IndexLayout_t l;
    const MDB_net_section_type& t = map->net.road_index;
    const unsigned k = map->net.road_index_key & 7;
    l.key = k >= 1 && k <= 4 ? k : 3;
    if (t.rec_size < l.key + 2 || t.rec_size > l.key + 5 || t.count == 0) return l;
    l.record = t.rec_size - l.key - 1;
    l.ok = MDB_file_is_open(map->net.file) && std::uint64_t{t.offset} + t.length <= map->net.file->size;
    return l;
}

struct IndexEntry_t {
    std::uint32_t key = 0;
    std::uint8_t link = 0;
    std::uint32_t record = 0;
};

int readIndexEntry(MDB_map_type* map, const IndexLayout_t& l, std::uint32_t n, IndexEntry_t* e)
{
    const MDB_net_section_type& t = map->net.road_index;
    if (n >= t.count) return MDB_BAD_DATA;
    // A key, the link and the record index, little-endian, inside the entry.
    MDB_section_type sec;
    const std::uint64_t at = t.offset + std::uint64_t{n} * t.rec_size;
    if (int st = MDB_section_open(&sec, map->net.file, at, t.rec_size, "NET road index entry")) return st;
    if (int st = MDB_section_uint(&sec, l.key, &e->key, "NET road index entry: key")) return st;
    if (int st = MDB_section_u8(&sec, &e->link, "NET road index entry: link")) return st;
    return MDB_section_uint(&sec, l.record, &e->record, "NET road index entry: record");
}

// The routing record and link of index table entry n, read as a road for decoding.
int readIndexedRoad(MDB_map_type* map, std::uint32_t n, MDB_road_rec_type* road)
{
    const IndexLayout_t l = indexLayout(map);
    if (!l.ok) return MDB_BAD_DATA;
    IndexEntry_t e;
    if (int st = readIndexEntry(map, l, n, &e)) return st;
    // A record number past 2^31 would need more NOD records than a file of 4 GiB holds.
    if (e.record > 0x7FFFFFFFu)
        return MDB_fail("road index: record number past any NOD record",
                        map->net.road_index.offset + std::uint64_t{n} * map->net.road_index.rec_size);
    // The line criteria of a running search do not apply to the pieces of a road.
    MDB_query_type& q = map->query;
    MDB_criteria_type* criteria = q.criteria;
    q.criteria = nullptr;
    const int st = MDB_road_read(map, static_cast<std::int32_t>(e.record), e.link, road);
    q.criteria = criteria;
    return st;
}

// The number of pieces of a road's geometry: 1 for a one-piece road, else its piece list's.
int geometryPieces(MDB_map_type* map, const MDB_road_rec_type& road, std::uint32_t* pieces)
{
    *pieces = 1;
    if (road.one_piece) return MDB_OK;
    MDB_bits_type rd;
    if (int st = MDB_road_stream(map, road.geometry, &rd, "road geometry")) return st;
    std::uint32_t blockLength = 0, width = 0;
    if (int st = MDB_bits_varnum_back(&rd, &blockLength)) return st;
    if (int st = MDB_road_level_counts(&rd, nullptr, nullptr, pieces, &width)) return st;
    return MDB_OK;
}

// Finds the road's entry in the road index table and the piece of its geometry that covers
// its start; sets the road's piece count to that of its geometry.
int findGeometry(MDB_map_type* map, MDB_ulnk_hdr_type* rec)
{
    if (rec->geometry >= 0 && rec->start_piece >= 0) return MDB_OK;
    const IndexLayout_t l = indexLayout(map);
    if (!l.ok) return MDB_BAD_DATA;
    const std::uint32_t key = static_cast<std::uint32_t>(rec->road) + 1;
    // The first entry whose key is not below the road's.
    std::uint32_t lo = 0, hi = map->net.road_index.count;
    while (lo < hi) {
        const std::uint32_t mid = lo + (hi - lo) / 2;
        IndexEntry_t e;
        if (int st = readIndexEntry(map, l, mid, &e)) return st;
        if (e.key < key) lo = mid + 1;
        else hi = mid;
    }
    // Of the entries with the road's key, the first whose routing record reads this road.
    int failed = MDB_NOT_FOUND;
    for (std::uint32_t n = lo; n < map->net.road_index.count; ++n) {
        IndexEntry_t e;
        if (int st = readIndexEntry(map, l, n, &e)) return st;
        if (e.key != key) break;
        MDB_road_rec_type road;
        const int st = readIndexedRoad(map, n, &road);
        if (st != MDB_OK || road.net_road != rec->road) {
            if (st != MDB_OK && failed == MDB_NOT_FOUND) failed = st;
            continue;
        }
        std::uint32_t pieces = 0;
        if (int s = geometryPieces(map, road, &pieces)) return s;
        if (pieces == 0 || pieces > 0xFFFF) return MDB_BAD_DATA;
        rec->geometry = static_cast<std::int32_t>(n);
        // A road read from its routing record stands on its first node: its first piece.
        rec->start_piece = 0;
        rec->pieces = static_cast<std::uint16_t>(pieces);
        return MDB_OK;
    }
    return failed;
}

void clearId(MDB_line_type* line)
{
    line->shape.subdivision = MDB_ULINE_NO_ID;
    line->shape.index = MDB_ULINE_NO_ID;
}

// Stored piece s of a road with its own geometry.
int geometryPiece(MDB_map_type* map, const MDB_ulnk_hdr_type* rec, std::uint32_t s, MDB_line_type* line,
                  std::uint32_t detail)
{
    // The road-reference cursor of the object decoders is kept as it stands.
    const MDB_roadref_cursor_type kept = map->labels.roadref;
    MDB_road_rec_type road;
    int st = readIndexedRoad(map, static_cast<std::uint32_t>(rec->geometry), &road);
    if (st == MDB_OK) {
        line->shape.points.clear();
        line->shape.type = road.line_type;
        line->shape.subtype = 0;
        line->shape.label = -1;
        line->net_road = rec->road;
        line->direction = static_cast<std::uint8_t>((road.flags >> 3) & 1);
        st = MDB_road_line_geometry(map, &road, static_cast<std::uint32_t>(rec->start_piece) + s, line, detail);
    }
    map->labels.roadref = kept;
    return st;
}

// Stored line reference s of a road of the older form, as an object id.
int lineRef(MDB_map_type* map, const MDB_ulnk_hdr_type* rec, std::uint32_t s, std::uint32_t* id)
{
    const std::uint64_t at = rec->refs + 3ull * s;
    if (at + 3 > rec->refs_end) return MDB_BAD_DATA;
    std::uint8_t b[3];
    if (int st = MDB_record_at(map->net.file, at, b, 3, "NET road record: line reference")) return st;
    *id = static_cast<std::uint32_t>(b[1] | b[2] << 8) << 16 | b[0];
    return MDB_OK;
}

int storedPiece(MDB_map_type* map, MDB_ulnk_hdr_type* rec, std::uint32_t s, MDB_line_type* line, std::uint32_t detail)
{
    int st;
    if (MDB_uline_own_geometry(map)) {
        st = geometryPiece(map, rec, s, line, detail);
    } else {
        std::uint32_t id = 0;
        st = lineRef(map, rec, s, &id);
        if (st == MDB_OK) {
            line->shape.subdivision = static_cast<std::uint16_t>(id >> 16);
            line->shape.index = static_cast<std::uint16_t>(id);
            st = MDB_line_get(map, line, detail, nullptr);
        }
    }
    clearId(line);
    return st;
}

int prepare(MDB_map_type* map, MDB_ulnk_hdr_type* rec)
{
    if (!map || !rec) return MDB_BAD_DATA;
    if (rec->road < 0) return MDB_NOT_FOUND;
    if (MDB_uline_own_geometry(map)) return findGeometry(map, rec);
    return MDB_OK;
}

} // namespace

bool MDB_uline_own_geometry(const MDB_map_type* map)
{
    return map && map->net.road_index.count != 0;
}

int MDB_uline_count(MDB_map_type* map, MDB_ulnk_hdr_type* road, std::uint32_t* count)
{
    if (!count) return MDB_BAD_DATA;
    *count = 0;
    if (int st = prepare(map, road)) return st;
    *count = road->pieces;
    return MDB_OK;
}

int MDB_uline_get(MDB_map_type* map, MDB_ulnk_hdr_type* road, std::uint32_t n, MDB_line_type* line,
                  std::uint32_t detail)
{
    if (!line) return MDB_BAD_DATA;
    if (int st = prepare(map, road)) return st;
    if (n >= road->pieces) return MDB_NOT_FOUND;
    const std::uint32_t s = road->direction ? road->pieces - 1u - n : n;
    return storedPiece(map, road, s, line, detail);
}

int MDB_uline_first(MDB_map_type* map, MDB_ulnk_hdr_type* road, MDB_line_type* line, std::uint32_t detail)
{
    if (!road) return MDB_BAD_DATA;
    road->piece = 0;
    return MDB_uline_next(map, road, line, detail);
}

int MDB_uline_next(MDB_map_type* map, MDB_ulnk_hdr_type* road, MDB_line_type* line, std::uint32_t detail)
{
    if (!line) return MDB_BAD_DATA;
    if (int st = prepare(map, road)) return st;
    if (road->piece >= road->pieces) return MDB_NOT_FOUND;
    const int st = MDB_uline_get(map, road, road->piece, line, detail);
    // A piece that failed to read is not passed over: the iteration stands where it failed.
    if (st == MDB_OK) ++road->piece;
    return st;
}

int MDB_link_to_line(MDB_map_type* map, MDB_ulnk_hdr_type* road, std::uint32_t line_id, std::uint32_t* piece)
{
    if (!piece) return MDB_BAD_DATA;
    if (int st = prepare(map, road)) return st;
    std::uint32_t stored = 0;
    bool found = false;
    if (MDB_uline_own_geometry(map)) {
        // The line is a road-reference line: its entry names the road and the piece.
        MDB_line_type line;
        line.shape.subdivision = static_cast<std::uint16_t>(line_id >> 16);
        line.shape.index = static_cast<std::uint16_t>(MDB_ID_ROAD_REF | (line_id & 0x0FFF));
        const int st = MDB_line_get(map, &line, 0, nullptr);
        if (st != MDB_OK && st != MDB_NOT_FOUND) return st;
        const std::uint32_t p = map->labels.roadref.piece;
        if (st == MDB_OK && line.net_road == road->road && p >= static_cast<std::uint32_t>(road->start_piece) &&
            p - static_cast<std::uint32_t>(road->start_piece) < road->pieces) {
            stored = p - static_cast<std::uint32_t>(road->start_piece);
            found = true;
        }
    } else {
        for (std::uint32_t s = 0; s < road->pieces && !found; ++s) {
            std::uint32_t id = 0;
            if (int st = lineRef(map, road, s, &id)) return st;
            if (id == line_id) {
                stored = s;
                found = true;
            }
        }
    }
    if (!found) return MDB_BAD_DATA;
    *piece = road->direction ? road->pieces - 1u - stored : stored;
    return MDB_OK;
}
