// MDB_AddrPoint.cpp - address points tied to a road: their house number, city, postal code
// and street from the road's address data.

#include "mapengine/queries/MDB_AddrPoint.h"

#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/network/MDB_ULine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

// Builds the printed address of a point tied to a road from the road's address data.
// MDB_get_ext_point_info hands MDB_addr_point_info on as a callback. That method goes from the
// point to its line, its road and the piece holding the line, and counts number nodes up to the
// point. MDB_addr_walk_nodes then steps a freshly read block to that node. The lists and streams
// only move forward, so a block already walked has to be read again before another walk.
int MDB_addr_walk_nodes(MDB_map_type* map, MDB_addr_block_type* block, std::uint32_t k, std::uint32_t b)
{
    if (!map || !block || !block->present) return MDB_BAD_DATA;
    // A node beyond the block's nodes finds its lists and streams ended.
    const std::uint32_t nodes = std::min<std::uint32_t>(k, block->nodes);
    // The lists start ahead of node 0, so node k takes k + 1 steps: k = 2 steps three times.
    for (std::uint32_t i = 0; i <= nodes; ++i)
        if (int st = MDB_addr_runs_next(&block->postal)) return st;
    for (std::uint32_t i = 0; i <= nodes; ++i)
        if (int st = MDB_addr_runs_next(&block->city)) return st;
    for (std::uint32_t i = 0; i <= nodes; ++i)
        if (int st = MDB_hnum_next_range(&block->stream[0])) return st;
    MDB_hnum_stream_type& second = block->stream[1];
    // The ended mark tells the caller to take no numbers from this stream.
    if (!block->has_second || MDB_section_left(second.rd) == 0) {
        second.ended = true;
        return MDB_OK;
    }
    // Each range takes bytes of the stream, which bounds the walk.
    const auto step = [&second]() { return MDB_hnum_next_range(&second); };
    // A node may own several ranges here, and last_range closes its group, so whole groups are
    // passed over rather than single ranges.
    for (std::uint32_t i = 0; i < nodes && !second.ended; ++i)
        do {
            if (int st = step()) return st;
        } while (!second.last_range && !second.ended);
    if (int st = step()) return st;
    // The mask has bits for names 0 to 3; a higher b gives bit 0, matches no range and ends with
    // the ranges zeroed.
    const std::uint32_t bit = b < 4 ? 1u << b : 0;
    bool found = (second.label_mask & bit) != 0;
    while (!found && !second.last_range && !second.ended) {
        if (int st = step()) return st;
        found = (second.label_mask & bit) != 0;
    }
    // Without this the numbers of another name's range would stay behind and be read as this
    // name's.
    if (!found) second.start[0] = second.start[1] = second.end[0] = second.end[1] = 0;
    return MDB_OK;
}

int MDB_addr_point_info(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point, std::uint32_t mode)
{
    MDB_addr_ref_type ref;
    if (int st = MDB_read_addr_ref(map, point, &ref)) return st;
    info->kind = MDB_XPI_SERVICES;
    info->name = point->label;
    std::memcpy(info->number, ref.phone, sizeof ref.phone);

    const std::uint32_t flags = point->group_value;
    MDB_line_type line;
    try {
        line.shape.points.reserve(2100);
    } catch (const std::bad_alloc&) {
        return MDB_NO_ROOM;
    }
    // The point names its line by its own subdivision and the low 12 bits of its group value;
    // lineId joins the same two parts for the search among the road's pieces.
    line.shape.subdivision = point->subdivision;
    line.shape.index = static_cast<std::uint16_t>(MDB_ID_ROAD_REF + (flags & 0xFFF));
    const std::uint32_t lineId = static_cast<std::uint32_t>(point->subdivision) << 16 | line.shape.index;
    if (int st = MDB_line_get(map, &line, 1, nullptr)) return st;
    MDB_ulnk_hdr_type rec;
    if (int st = MDB_road_get(map, line.net_road, &rec)) return st;
    std::uint32_t piece = 0;
    if (int st = MDB_link_to_line(map, &rec, lineId, &piece)) return st;
    // Number nodes of the pieces before the point's own.
    std::uint32_t k = 0;
    // Nodes are numbered along the whole road, while the point's group number counts within its
    // piece. The low latitude bit marks a node because the flag bits are asked for. With 3 marks
    // in earlier pieces and group number 2, k is 5.
    for (std::uint32_t i = 0; i < piece; ++i) {
        if (int st = MDB_uline_get(map, &rec, i, &line, 2 | MDB_DETAIL_FLAG_BITS)) return st;
        for (const MDB_position_type& p : line.shape.points)
            if (p.lat & 1) ++k;
    }
    k += static_cast<std::uint16_t>(point->group_number);

    MDB_addr_block_type block;
    // The next road is stored in the address block, so each hop reads a block before it can load
    // the following record. The labels and address data used below are those of the last record
    // reached.
    for (unsigned i = 0; i < ref.follow; ++i) {
        if (int st = MDB_addr_block_read(map, &rec, &block)) return st;
        const std::int32_t next = block.next_road == 0xFFFFFFFFu ? -1 : static_cast<std::int32_t>(block.next_road);
        if (int st = MDB_road_get(map, next, &rec)) return st;
    }
    if (!rec.has_address) return MDB_BAD_DATA;
    if (int st = MDB_addr_block_read(map, &rec, &block)) return st;
    if (int st = MDB_addr_walk_nodes(map, &block, k, ref.name_index)) return st;
    const int side = ref.second_side ? 1 : 0;
    info->city = block.city.side[side];
    info->postal_code = block.postal.side[side];
    const MDB_hnum_stream_type* stream = nullptr;
    // The first stream wins while it still has a range at this node; the second only stands in for
    // it.
    if (!block.stream[0].ended) stream = &block.stream[0];
    else if (block.has_second && !block.stream[1].ended) stream = &block.stream[1];
    if (!stream) return MDB_BAD_DATA;
    const std::int64_t start = stream->start[side], end = stream->end[side];
    // The stored number is an offset from the start, in the direction of the range: offset 4 gives
    // 14 in a range 10 to 20, and 16 in a range 20 to 10.
    const std::int64_t house = start < end ? start + ref.number : start - ref.number;

    char numberText[MDB_XPI_TEXT] = {};
    // Here the number is a label to be read as text, and the house computed above is not used.
    if (ref.number_is_label) {
        if (int st = MDB_xpi_label_text(map, ref.number, numberText, MDB_XPI_TEXT, mode)) return st;
    } else {
        std::snprintf(numberText, sizeof numberText, "%u", static_cast<unsigned>(static_cast<std::uint32_t>(house)));
    }
    char unit[MDB_XPI_NUMBER] = {};
    // The unit is split off before the lengths are taken, since it goes to the end of the text,
    // after the street.
    if (int st = MDB_split_unit(numberText, unit, MDB_XPI_NUMBER)) return st;
    char* text = info->text;
    std::memcpy(text, numberText, std::strlen(numberText) + 1);
    info->number_length = static_cast<std::uint8_t>(std::strlen(text));
    info->unit_length = static_cast<std::uint8_t>(std::strlen(unit));
    char street[MDB_XPI_TEXT] = {};
    // The record has four names; with a higher index or an unset label the street text stays empty
    // and info->street is not written.
    if (ref.name_index < 4 && rec.labels[ref.name_index] >= 0) {
        info->street = rec.labels[ref.name_index];
        if (int st = MDB_xpi_label_text(map, static_cast<std::uint32_t>(info->street), street, MDB_XPI_TEXT, mode)) return st;
    }
    // The parts are joined by single spaces and their lengths kept apart: "12", "Elm Road" and "B"
    // give "12 Elm Road B" with lengths 2, 8 and 1.
    if (text[0] && !MDB_xpi_append(text, MDB_XPI_TEXT, " ")) return MDB_NO_ROOM;
    if (!MDB_xpi_append(text, MDB_XPI_TEXT, street)) return MDB_NO_ROOM;
    info->street_length = static_cast<std::uint8_t>(std::strlen(street));
    if (unit[0] && (!MDB_xpi_append(text, MDB_XPI_TEXT, " ") || !MDB_xpi_append(text, MDB_XPI_TEXT, unit))) return MDB_NO_ROOM;
    return MDB_OK;
}

int MDB_get_ext_point_info(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point,
                           std::uint32_t mode)
{
    return MDB_ext_point_info_with(map, info, point, mode, MDB_addr_point_info);
}

int MDB_get_ext_point_info_near(MDB_map_type* map, MDB_ext_point_info_type* info, const MDB_point_type* point)
{
    return MDB_get_ext_point_info(map, info, point, 4);
}
