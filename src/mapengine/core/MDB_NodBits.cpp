/*
 * Decodes a node's list of links from a bit stream in either a full or a compact form.
 * MDB_link_list_read copies the bytes and opens the list; then, for each entry, MDB_link_list_head
 * must run before MDB_link_list_items, because the flags decide which items follow. The list
 * record carries flag width, heading width and entry count from one entry to the next, so entries
 * can be decoded only in order.
 */
#include "mapengine/core/MDB_NodBits.h"

#include "mapengine/core/MDB_Bytes.h"

#include <algorithm>

namespace {

// What follows the flags of a compact entry. Code 5, for example, is kind 1 with a target and a
// length, but no road and no heading.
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
    // The sum is made in 64 bits, so a large offset plus length cannot wrap and pass the test.
    return MDB_file_is_open(nod.file) && nod.node_length != 0 &&
           std::uint64_t{nod.node_offset} + nod.node_length <= nod.file->size;
}

int MDB_nod_read(const MDB_map_type* map, std::uint64_t pos, std::uint8_t* b, std::uint32_t n)
{
    const MDB_nod_info_type& nod = map->nod;
    if (!MDB_file_is_open(nod.file) || pos + n > nod.file->size) return MDB_BAD_DATA;
    return MDB_file_read_at(nod.file, pos, b, n);
}

int MDB_link_list_read(const MDB_map_type* map, const MDB_node_type* node, std::uint8_t* buf,
                       MDB_link_list_type* list, std::uint64_t* start)
{
    const MDB_nod_info_type& nod = map->nod;
    *start = std::uint64_t{nod.node_offset} + node->offset + node->hdr_length;
    const std::uint64_t sectionEnd = std::uint64_t{nod.node_offset} + nod.node_length;
    if (*start >= sectionEnd) return MDB_BAD_DATA;
    // Cut at the section end, so a node close to it gets a shorter buffer instead of an error. buf
    // needs room for MDB_LINK_LIST_BYTES.
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(MDB_LINK_LIST_BYTES, sectionEnd - *start));
    if (int st = MDB_nod_read(map, *start, buf, n)) return st;
    MDB_link_list_open(list, buf, n, node->flags, node->id, nod.flags);
    return MDB_OK;
}

void MDB_link_list_open(MDB_link_list_type* list, const std::uint8_t* b, std::uint32_t bytes, std::uint32_t node_flags,
                        std::uint32_t node_id, std::uint32_t nod_flags)
{
    *list = MDB_link_list_type{};
    list->bits = MDB_nod_bits_type{b, bytes * 8};
    list->full = node_flags & 0x20;
    list->nine = node_flags & 0x40;
    list->node_id = node_id;
    list->nod_flags = nod_flags;
}

int MDB_link_list_head(MDB_link_list_type* list, MDB_link_item_type* item)
{
    *item = MDB_link_item_type{};
    std::uint32_t v = 0;
    if (!list->bits.get(list->flag_width, &v)) return MDB_BAD_DATA;
    // Narrow flags are moved up to the 8-bit layout: a 4-bit 5 becomes 0x50, and the tests below
    // serve both widths.
    std::uint32_t f = (v << (8 - list->flag_width)) & 0xFF;
    if (list->flag_width == 8) {
        list->level = f & 7;
        // Later compact entries then have no level bits, and the level read here stays in force.
        if (!list->full && (f & 8)) list->flag_width = 4;
    }
    if (list->entry++ == 0) {
        // In the first entry this bit sets the heading width for the list, so its usual meaning
        // must come from elsewhere: full lists take it as set, compact ones copy bit 6. A compact
        // 0x40 thus becomes 0x60, code 6.
        if (f & 0x20) list->head_width = 4;
        f = list->full ? (f | 0x20) : ((f & ~0x20u) | ((f >> 1) & 0x20));
    }
    item->flag = f;
    if (list->full) {
        item->kind = (f & 0x10) ? 2 : static_cast<int>((f >> 6) & 1);
        item->has_target = item->has_length = !(f & 0x10);
        item->has_road = (f & 0x20) && !(f & 0x10);
        // A heading is left out only when both bits are clear and the kind equals prev_kind, which
        // these functions reset on opening but do not update.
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
    MDB_nod_bits_type& bits = list->bits;
    std::uint32_t v = 0;
    if (item->has_road) {
        if (!bits.get(8, &v)) return MDB_BAD_DATA;
        item->road = static_cast<std::int32_t>(v);
        list->forward_seen = false;
    }
    if (item->has_heading) {
        if (!bits.get(list->head_width, &v)) return MDB_BAD_DATA;
        // A 4-bit heading is scaled to the 8-bit range: 5 becomes 80.
        item->heading = static_cast<int>((v << (8 - list->head_width)) & 0xFF);
    }
    if (item->has_length) {
        if (list->full && item->kind == 1 && !list->forward_seen) {
            if (!bits.get(1, &v)) return MDB_BAD_DATA;
            item->toggle = v != 0;
        }
        std::uint32_t prefix = 0, more = 0;
        if (!bits.get(4, &prefix)) return MDB_BAD_DATA;
        // The low one bits of the prefix tell how many more 4-bit groups follow, and its remaining
        // bits are the low end of the length. Prefix 5 (0101) has one such bit: 8 more bits
        // follow, and if they hold 9 the length is 1 + (9 << 2) = 37.
        unsigned ones = 0;
        while (ones < 4 && ((prefix >> ones) & 1)) ++ones;
        if (!bits.get(4 * (ones + 1), &more)) return MDB_BAD_DATA;
        item->length = (prefix >> (ones + 1)) + (more << (ones < 4 ? 3 - ones : 0));
    }
    if (item->has_target) {
        std::uint32_t t = 0;
        if (!bits.get(9, &t)) return MDB_BAD_DATA;
        // Without nine the shift clears the low bit, so the target is relative to this node and
        // never a far_index.
        if (!list->nine) t <<= 1;
        item->target = t;
        if (t & 1) {
            item->far_index = t >> 1;
        } else {
            const unsigned nine = list->nine ? 1 : 0;
            // With nine set, t = 0x1F2 gives e = 3; if the next 3 bits are 5, the joined value is
            // 253 in 8 bits, which is -3.
            const unsigned e = ((t >> 1) & 7) + nine + 1;
            std::uint32_t more = 0;
            if (!bits.get(e, &more)) return MDB_BAD_DATA;
            const std::int32_t rel = MDB_sign_extend(((t >> 4) << e) | more, e + 6 - nine);
            item->target_id = std::int64_t{list->node_id} + rel;
            if (item->target_id < 0 || item->target_id > 0xFFFFFF) return MDB_BAD_DATA;
        }
    }
    if (list->full && (item->flag & 8)) {
        item->chord = true;
        if (!bits.get(8, &v)) return MDB_BAD_DATA;
        // One byte can hold both values: 0x65 gives bearing 40 and straightness 176. Zero top bits
        // mean that the bearing has its own byte.
        if (v >> 5) {
            item->chord_bearing = static_cast<int>((v << 3) & 0xFF);
            item->straightness = static_cast<int>(((v >> 5) | 8) << 4);
        } else {
            item->straightness = static_cast<int>((v << 3) & 0xFF);
            if (!bits.get(8, &v)) return MDB_BAD_DATA;
            item->chord_bearing = static_cast<int>(v);
        }
    }
    // These trailing bytes are read just to reach the next entry. In case 3 a first byte of 2
    // skips three more; the count is taken before v is overwritten.
    switch ((list->nod_flags >> 3) & 3) {
    case 1:
        if (!bits.get(8, &v)) return MDB_BAD_DATA;
        break;
    case 2:
        if (!bits.get(16, &v)) return MDB_BAD_DATA;
        break;
    case 3:
        if (!bits.get(8, &v)) return MDB_BAD_DATA;
        for (std::uint32_t k = (v & 15) + 1; k > 0; --k)
            if (!bits.get(8, &v)) return MDB_BAD_DATA;
        break;
    default:
        break;
    }
    return MDB_OK;
}
