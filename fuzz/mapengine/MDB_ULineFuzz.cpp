// Fuzz target: routable line pieces and link-stretch line sources over two fixture road maps,
// one whose roads list their lines by line references and one whose roads carry their own
// geometry (with a NET road index table), the NET or NOD subfile patched by the input.
//
// Input: byte 0 selects the map and subfile (bit 0: the geometry map, bit 1: NOD instead of
// NET), byte 1 the block size of the map image, bytes 2 to 9 the stretch's range (four 16-bit
// values: first piece, first point, last piece, last point); then the bytes, XORed over the
// subfile at the position given by bytes 10 and 11.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_Nearest.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/network/MDB_ULine.h"

#include "support/SUP_MapRoads.h"
#include "FUZZ_Check.h"

#include <memory>

namespace {

void Patch(support::Bytes_t& target, const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || target.empty()) return;
    const std::size_t at = (data[0] | data[1] << 8) % target.size();
    for (std::size_t i = 2; i < size && at + i - 2 < target.size(); ++i) target[at + i - 2] ^= data[i];
}

std::int16_t Le16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8); }

bool StatusOk(int st) { return st >= 0 && st <= 3; }

void Exercise(MDB_map_type* map, std::int32_t road, const std::uint8_t* range)
{
    for (std::uint8_t direction : {0, 1}) {
        MDB_ulnk_hdr_type rec;
        if (MDB_road_get(map, road, &rec) != MDB_OK) return;
        rec.direction = direction;
        MDB_line_type line;
        int count = 0;
        int st = MDB_uline_first(map, &rec, &line, 300 | 0x8000);
        for (; st == MDB_OK && count <= 0x10000; st = MDB_uline_next(map, &rec, &line, 300 | 0x8000)) {
            ++count;
            fuzzsupport::Require(line.shape.index == MDB_ULINE_NO_ID, "pieces carry no id");
        }
        fuzzsupport::Require(StatusOk(st) && count <= rec.pieces, "piece walk ends");
        std::uint32_t piece = 0;
        for (std::uint32_t id : {0x00010001u, 0x00012002u, 0x00012004u})
            if (MDB_link_to_line(map, &rec, id, &piece) == MDB_OK)
                fuzzsupport::Require(piece < rec.pieces, "piece of a line within the road");
    }
    MDB_line_source_type source;
    source.road = road;
    source.start = {0x08000000, 0x10000000};
    source.end = {0x08000100, 0x10010000};
    source.first_piece = Le16(range);
    source.first_point = Le16(range + 2);
    source.last_piece = Le16(range + 4);
    source.last_point = Le16(range + 6);
    MDB_line_source_state_type state;
    MDB_line_type line;
    int count = 0;
    int st = MDB_line_source_first(map, &line, 300, &source, &state);
    for (; st == MDB_OK && count <= 0x10000; st = MDB_line_source_next(map, &line, 300, &source, &state)) ++count;
    fuzzsupport::Require(StatusOk(st) && count <= 0xFFFF, "stretch ends");
    MDB_line_match_type match;
    match.net_road = road;
    const MDB_position_type pos{0x08000000, 0x10000800};
    fuzzsupport::Require(StatusOk(MDB_line_info_at_pos(map, &pos, &line, 300, &match)), "road position status");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 12) return 0;
    const bool geometry = data[0] & 1;
    const char* ext = (data[0] & 2) ? "12345678.NOD" : "12345678.NET";
    std::unique_ptr<support::GeometryRoadMap_t> g;
    std::unique_ptr<support::LineRoadMap_t> l;
    std::shared_ptr<support::MemImage_t> image;
    MDB_map_type* map = nullptr;
    std::vector<std::int32_t> roads;
    if (geometry) {
        g = std::make_unique<support::GeometryRoadMap_t>();
        image = g->image;
        map = &g->map;
        for (std::uint32_t r : g->net.roadOffsets) roads.push_back(static_cast<std::int32_t>(r));
    } else {
        l = std::make_unique<support::LineRoadMap_t>(std::vector<int>{3, 1, 2, 4}, 4, 3);
        image = l->image;
        map = &l->map;
        roads.push_back(l->road);
    }
    MDB_close_map(map);
    support::Bytes_t* bytes = image->Find(ext);
    fuzzsupport::Require(bytes != nullptr, "fixture subfile");
    Patch(*bytes, data + 10, size - 10);
    image->SetBlockSize(1 + data[1] % 31);
    if (MDB_open_map(map, "12345678", nullptr, support::MemImage_t::Location(image)) != MDB_OK) return 0;
    for (std::int32_t road : roads) Exercise(map, road, data + 2);
    return 0;
}
