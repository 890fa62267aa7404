/*
 * Decodes a node's link list one entry at a time from a bounded bit stream. Opening sets the
 * starting widths and marks, then each entry takes a head call, which settles the items present,
 * and an items call, which reads them in stored order. Entries have no stored size, so one item
 * misread or left out shifts everything after it. The list state carries widths and marks between
 * entries, and the caller updates the previous kind and forward mark and stops at flag bit 7.
 */
#include "mapengine/network/MDB_NodBits.h"

#include "mapengine/reading/MDB_Bytes.h"

#include <algorithm>

namespace {

// One row per compact code. Kind 2 rows have neither target nor length, and only codes 5 and 7
// carry a length; for the others the item's length stays 0.
struct LinkCode_t {
    std::int8_t kind;
    bool target, length, road, heading;
};

// Items of a compact list's entry by flag bits 4-6.
constexpr LinkCode_t kLinkCodes[8] = {{0, true, false, false, true},  {2, false, false, false, true},
                                      {0, true, false, false, false}, {2, false, false, false, false},
                                      {1, true, false, false, false}, {1, true, true, false, false},
                                      {1, true, false, true, false},  {1, true, true, true, true}};

} // namespace

bool MDB_nod_section_ok(const MDB_nod_info_type& nod)
{
    // The sum is taken in 64 bits, so a large offset plus length cannot wrap round and pass the
    // size test.
    return MDB_file_is_open(nod.file) && nod.node_length != 0 &&
           std::uint64_t{nod.node_offset} + nod.node_length <= nod.file->size;
}

int MDB_nod_read(const MDB_map_type* map, std::uint64_t pos, std::uint8_t* b, std::uint32_t n)
{
    return MDB_record_at(map->nod.file, pos, b, n, "NOD record");
}

int MDB_link_list_open(const MDB_map_type* map, const MDB_node_type* node, MDB_link_list_type* list,
                       std::uint64_t* start)
{
    const MDB_nod_info_type& nod = map->nod;
    *start = std::uint64_t{nod.node_offset} + node->offset + node->hdr_length;
    const std::uint64_t sectionEnd = std::uint64_t{nod.node_offset} + nod.node_length;
    // A header ending exactly at the section end fails too, since not even one flag could follow.
    // The start position is already stored by then, also on failure.
    if (!MDB_nod_section_ok(nod) || *start >= sectionEnd) return MDB_fail("NOD link list: start", *start);
    list->full = node->flags & 0x20;
    list->nine = node->flags & 0x40;
    list->node_id = static_cast<std::uint32_t>(node->id);
    list->nod_flags = nod.flags;
    list->flag_width = 8;
    list->head_width = 8;
    list->level = 6;
    list->prev_kind = 2;
    list->forward_seen = false;
    list->entry = 0;
    return MDB_bits_open_range(&list->bits, nod.file, *start,
                               std::min<std::uint64_t>(MDB_LINK_LIST_BYTES, sectionEnd - *start),
                               MDB_bit_order::msb_first, "NOD link list");
}

int MDB_link_list_head(MDB_link_list_type* list, MDB_link_item_type* item)
{
    *item = MDB_link_item_type{};
    std::uint32_t v = 0;
    if (int st = MDB_bits_reload(&list->bits)) return st;
    if (int st = MDB_bits_get_msb(&list->bits, &v, list->flag_width)) return st;
    // A 4-bit flag moves to the high half: 1010 becomes 0xA0. Its low bits are then zero, so the
    // level from the last 8-bit flag stays in force.
    std::uint32_t f = (v << (8 - list->flag_width)) & 0xFF;
    if (list->flag_width == 8) {
        list->level = f & 7;
        if (!list->full && (f & 8)) list->flag_width = 4;
    }
    if (list->entry++ == 0) {
        if (f & 0x20) list->head_width = 4;
        // Bit 5 of the first flag was spent on the heading width, so its item meaning is supplied
        // here. Full lists always get a road index; compact lists copy bit 6 down, so 0x40 becomes
        // 0x60, code 6, which has a road.
        f = list->full ? (f | 0x20) : ((f & ~0x20u) | ((f >> 1) & 0x20));
    }
    item->flag = f;
    if (list->full) {
        item->kind = (f & 0x10) ? 2 : static_cast<int>((f >> 6) & 1);
        item->has_target = item->has_length = !(f & 0x10);
        item->has_road = (f & 0x20) && !(f & 0x10);
        // The heading is left out only when the entry has a target, no new road and the same kind
        // as the one before.
        item->has_heading = (f & 0x30) || item->kind != list->prev_kind;
    } else {
        item->code = (f >> 4) & 7;
        const LinkCode_t& c = kLinkCodes[item->code];
        item->kind = c.kind;
        item->has_target = c.target;
        item->has_length = c.length;
        item->has_road = c.road;
        item->has_heading = c.heading;
    }
    return MDB_OK;
}

int MDB_link_list_items(MDB_link_list_type* list, MDB_link_item_type* item)
{
    MDB_bits_type* bits = &list->bits;
    std::uint32_t v = 0;
    if (item->has_road) {
        if (int st = MDB_bits_get_msb(bits, &v, 8)) return st;
        item->road = static_cast<std::int32_t>(v);
        list->forward_seen = false;
    }
    if (item->has_heading) {
        if (int st = MDB_bits_get_msb(bits, &v, list->head_width)) return st;
        item->heading = static_cast<int>((v << (8 - list->head_width)) & 0xFF);
    }
    if (item->has_length) {
        // The toggle bit is stored only until the caller sets the forward mark. A mark set late or
        // not cleared would misplace the length prefix.
        if (list->full && item->kind == 1 && !list->forward_seen) {
            if (int st = MDB_bits_get_msb(bits, &v, 1)) return st;
            item->toggle = v != 0;
        }
        std::uint32_t prefix = 0, more = 0;
        if (int st = MDB_bits_get_msb(bits, &prefix, 4)) return st;
        unsigned ones = 0;
        while (ones < 4 && ((prefix >> ones) & 1)) ++ones;
        if (int st = MDB_bits_get_msb(bits, &more, 4 * (ones + 1))) return st;
        // Prefix bits above the lowest zero are the low bits of the length. Prefix 0101 has one
        // low 1, so 8 more bits follow; if they hold 3, the length is 1 + (3 << 2) = 13.
        item->length = (prefix >> (ones + 1)) + (more << (ones < 4 ? 3 - ones : 0));
    }
    if (item->has_target) {
        std::uint32_t t = 0;
        if (int st = MDB_bits_get_msb(bits, &t, 9)) return st;
        // The shift clears bit 0, so without 9-bit codes a target is always an offset, with 6 high
        // bits in the code instead of 5.
        if (!list->nine) t <<= 1;
        item->target = t;
        if (t & 1) {
            item->far_index = t >> 1;
        } else {
            const unsigned nine = list->nine ? 1 : 0;
            const unsigned e = ((t >> 1) & 7) + nine + 1;
            std::uint32_t more = 0;
            if (int st = MDB_bits_get_msb(bits, &more, e)) return st;
            // Either form gives a signed offset of 7 to 14 bits. With 9-bit codes, 498 gives e = 3
            // and high bits 31; if the extra bits hold 5, 253 in 8 bits is -3, so node 100 leads
            // to 97.
            const std::int32_t rel = MDB_sign_extend(((t >> 4) << e) | more, e + 6 - nine);
            item->target_id = std::int64_t{list->node_id} + rel;
            if (item->target_id < 0 || item->target_id > 0xFFFFFF)
                return MDB_fail("NOD link list: target node", bits->sec.start + MDB_bits_used(bits) / 8);
        }
    }
    if (list->full && (item->flag & 8)) {
        item->chord = true;
        if (int st = MDB_bits_get_msb(bits, &v, 8)) return st;
        // Nonzero top bits pack both values into one byte: 0xA3 gives bearing 0x18 and
        // straightness 0xD0. Otherwise a second byte holds the full bearing.
        if (v >> 5) {
            item->chord_bearing = static_cast<int>((v << 3) & 0xFF);
            item->straightness = static_cast<int>(((v >> 5) | 8) << 4);
        } else {
            item->straightness = static_cast<int>((v << 3) & 0xFF);
            if (int st = MDB_bits_get_msb(bits, &v, 8)) return st;
            item->chord_bearing = static_cast<int>(v);
        }
    }
    // These values are dropped, but must be read to leave the stream at the next flag. In case 3
    // the low four bits give the count less one, so 0x02 means three more bytes.
    switch ((list->nod_flags >> 3) & 3) {
    case 1:
        if (int st = MDB_bits_get_msb(bits, &v, 8)) return st;
        break;
    case 2:
        if (int st = MDB_bits_get_msb(bits, &v, 16)) return st;
        break;
    case 3:
        if (int st = MDB_bits_get_msb(bits, &v, 8)) return st;
        for (std::uint32_t k = (v & 15) + 1; k > 0; --k)
            if (int st = MDB_bits_get_msb(bits, &v, 8)) return st;
        break;
    default:
        break;
    }
    return MDB_OK;
}
