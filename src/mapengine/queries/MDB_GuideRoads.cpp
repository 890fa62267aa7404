// MDB_GuideRoads.cpp - road attributes, the straight-on link and sign texts for guidance.

#include "mapengine/queries/MDB_GuideRoads.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Files.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/reading/MDB_Section.h"
#include "mapengine/network/MDB_Graph.h"
#include "mapengine/queries/MDB_RouteGraph.h"
#include "mapengine/network/MDB_ULine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Class and level of a road by the line type of its first piece.
void GuideClassLevel(int type, int* level, int* road_class)
{
    struct Row {
        int level, cls;
    };
    // A type without a case keeps level 4 and class 0. Each row gives the level first and the
    // class second, so type 2 means level 3, class 5.
    Row r{4, 0};
    switch (type) {
    case 1: case 11: r = {4, 6}; break;
    case 2: r = {3, 5}; break;
    case 3: case 4: r = {2, 4}; break;
    case 5: r = {1, 3}; break;
    case 6: r = {0, 2}; break;
    case 7: case 10: r = {0, 1}; break;
    case 8: case 12: r = {4, 1}; break;
    case 9: r = {4, 5}; break;
    default: break;
    }
    if (level) *level = r.level;
    if (road_class) *road_class = r.cls;
}

// Deviation from straight on: 0 for a link opposite the arriving one, 128 for the arriving heading.
int GuideDeviation(std::uint8_t heading, std::uint8_t arriving)
{
    // Headings are bytes, 256 to the full circle. The difference wraps as a byte and is then read
    // as signed, so the result stays within 0 to 128 across the wrap. Arriving 10 and leaving 120
    // differ by 110, a deviation of 18; leaving 138 gives -128 and so 0.
    return 128 - std::abs(static_cast<int>(static_cast<std::int8_t>(static_cast<std::uint8_t>(heading - arriving))));
}

bool GuideAgainst(const MDB_link_type& l) { return (l.flags & 0x2) != 0; }

int GuideKind(const MDB_link_type& l, MDB_link_kind_fn kind_of, void* data)
{
    // Without a callback, or when it fails, the kind counts as 0, even if the failing callback has
    // written one.
    int kind = 0;
    if (!kind_of || kind_of(data, &l, &kind) != 0) return 0;
    return kind;
}

// A bounded cursor over a table's bytes.
struct GuideSpan_t {
    // The bytes are borrowed and must outlive the cursor. n is the end for the checks below;
    // parsers lower it to shut a read inside one table or group. A read refused at that end leaves
    // the position and *v as they were.
    const std::uint8_t* b;
    std::size_t n;
    std::size_t at = 0;
    bool Byte(std::uint32_t* v)
    {
        if (at >= n) return false;
        *v = b[at++];
        return true;
    }
    bool Le(std::size_t k, std::uint32_t* v)
    {
        // More than four bytes would not fit the 32-bit result.
        if (k > 4 || at + k > n) return false;
        *v = MDB_le_n(b + at, static_cast<unsigned>(k));
        at += k;
        return true;
    }
    // A field number (MDB_Bytes.h).
    bool VarNum(std::uint32_t* v)
    {
        if (at >= n) return false;
        const unsigned size = MDB_fieldnum_size(b[at]);
        if (at + size > n) return false;
        *v = MDB_fieldnum_value(b + at, size);
        at += size;
        return true;
    }
};

// Shifting a 32-bit value by 32 is undefined, hence the separate case for full width. Three bits
// give 7.
std::uint32_t GuideMask(unsigned bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1; }

// The node link entry i of a table.
bool GuideLinkEntry(const MDB_node_link_rec_type& rec, std::uint32_t i, std::uint32_t* first, std::uint32_t* second,
                    std::uint32_t* group, std::uint32_t* road)
{
    GuideSpan_t sp{rec.table.data(), rec.table.size(), rec.first_entry + std::size_t{i} * rec.entry_size};
    const unsigned w0 = rec.widths[0], w1 = rec.widths[1], w2 = rec.widths[2];
    std::uint32_t third = 0, v = 0, r = 0;
    // The widths are 2, 4, 8 or 16 for the first two fields and 0 or 2 for the third, so only 16 +
    // 16 + 2 passes 32 bits. The third field then sits in a fifth byte of its own.
    if (w0 + w1 + w2 >= 33) {
        if (!sp.Le(4, &v) || !sp.Byte(&third)) return false;
    } else {
        // The fields are packed from the lowest bit up and rounded to whole bytes. Widths 8, 8 and
        // 2 take 18 bits, so three bytes, with the third field in bits 16 and 17.
        if (!sp.Le((w0 + w1 + w2 + 7) / 8, &v)) return false;
        third = w2 ? (v >> (w0 + w1)) & GuideMask(w2) : 0;
    }
    *first = v & GuideMask(w0);
    *second = (v >> w0) & GuideMask(w1);
    // The last three bytes hold the road in the low 22 bits and the two low bits of the sign group
    // above them. A third field of 1 with top bits 2 gives group 6.
    if (!sp.Le(3, &r)) return false;
    *road = r & 0x3FFFFF;
    *group = third * 4 + ((r >> 22) & 3);
    return true;
}

// A table's bytes read from NET from its length on; at is the position after the length (as the
// road record keeps it). The length's own bytes are found backwards: the encoding whose first
// byte announces exactly the bytes up to at.
int GuideReadTable(MDB_map_type* map, std::uint32_t at, std::vector<std::uint8_t>* out)
{
    if (at == 0 || !MDB_file_is_open(map->net.file)) return MDB_NOT_FOUND;
    std::uint8_t before[4] = {};
    // Close to the start of the file fewer than four bytes precede the table. They are placed at
    // the end of the buffer, so the byte just before the table is before[3] in either case.
    const std::uint32_t have = std::min<std::uint32_t>(4, at);
    if (int st = MDB_record_at(map->net.file, at - have, before + (4 - have), have, "NET guidance table: length"))
        return st;
    for (std::uint32_t k = 1; k <= have; ++k) {
        GuideSpan_t sp{before + (4 - k), k};
        std::uint32_t length = 0;
        // The encoding must use exactly the k bytes up to the table. One that needs more fails in
        // the cursor, and one that ends sooner leaves sp.at below k.
        if (!sp.VarNum(&length) || sp.at != k) continue;
        // The limit of 1 MiB keeps a damaged length from causing a huge allocation in the resize
        // below.
        if (length > (1u << 20)) return MDB_fail("NET guidance table: length", at - k);
        // The length bytes are kept in front of the contents because the table parsers start by
        // reading the length themselves.
        out->assign(before + (4 - k), before + 4);
        out->resize(k + length);
        if (length)
            if (int st = MDB_record_at(map->net.file, at, out->data() + k, length, "NET guidance table")) return st;
        return MDB_OK;
    }
    return MDB_fail("NET guidance table: length", at - have);
}

} // namespace

int MDB_node_link_table_first(const std::uint8_t* bytes, std::size_t size, MDB_node_link_rec_type* rec)
{
    if (!bytes || !rec) return MDB_BAD_DATA;
    // The range is half open: an entry matches from range[0] up to but not including range[1]. The
    // ends may come in either order, and equal ends match nothing.
    if (rec->range[0] > rec->range[1]) std::swap(rec->range[0], rec->range[1]);
    // MDB_node_links_first passes the record's own table. Assigning a vector from its own bytes is
    // not allowed, so the copy is made only for foreign bytes.
    if (rec->table.data() != bytes) rec->table.assign(bytes, bytes + size);
    GuideSpan_t sp{rec->table.data(), rec->table.size()};
    std::uint32_t length = 0, d = 0;
    if (!sp.VarNum(&length) || sp.at + length > sp.n || length == 0 || !sp.Byte(&d)) return MDB_BAD_DATA;
    // The length counts the header byte just read, hence the step back by one.
    const std::size_t end = sp.at - 1 + length;
    // The header byte fixes the entry layout. With 0x15 the widths are 4, 4 and 2; these 10 bits
    // take two bytes, and the three bytes of road and group make an entry size of 5. A length of
    // 11 then holds (11 - 1) / 5 = 2 entries.
    rec->widths[0] = static_cast<std::uint8_t>(2u << (d & 3));
    rec->widths[1] = static_cast<std::uint8_t>(2u << ((d >> 2) & 3));
    rec->widths[2] = static_cast<std::uint8_t>(2u * ((d >> 4) & 1));
    rec->entry_size = (rec->widths[0] + rec->widths[1] + rec->widths[2] + 7u) / 8 + 3;
    if (d & 0x20) {
        std::uint32_t c = 0, hi = 0;
        if (!sp.Byte(&c)) return MDB_BAD_DATA;
        // With bit 0x20 the entries' size in bytes is stored. The low bit of the first byte
        // announces a second one, worth 128 each: 0x0B followed by 1 gives 5 + 128 = 133 bytes.
        std::uint32_t bytesOf = c >> 1;
        if (c & 1) {
            if (!sp.Byte(&hi)) return MDB_BAD_DATA;
            bytesOf += hi * 128;
        }
        rec->entries = bytesOf / rec->entry_size;
    } else {
        rec->entries = (length - 1) / rec->entry_size;
    }
    rec->first_entry = static_cast<std::uint32_t>(sp.at);
    // Computed in 64 bits so that a large entry count cannot wrap and pass the check.
    if (rec->first_entry + std::uint64_t{rec->entries} * rec->entry_size > end) return MDB_BAD_DATA;
    rec->next = 0;
    // The search for the first match is the same as for later ones. The map is not used there, so
    // null will do.
    return MDB_node_links_next(nullptr, rec);
}

int MDB_node_links_next(MDB_map_type*, MDB_node_link_rec_type* rec)
{
    if (!rec) return MDB_BAD_DATA;
    while (rec->next < rec->entries) {
        std::uint32_t first = 0, second = 0, group = 0, road = 0;
        if (!GuideLinkEntry(*rec, rec->next, &first, &second, &group, &road)) return MDB_BAD_DATA;
        // Moved on before the range test, so the next call resumes behind this entry whether or
        // not it matched.
        ++rec->next;
        if (first < rec->range[0]) continue;
        // Entries are taken to be in ascending order of their first field, so nothing behind this
        // one can match.
        if (first >= rec->range[1]) break;
        rec->step = static_cast<std::uint16_t>(first);
        rec->ref_step = static_cast<std::uint16_t>(second);
        rec->sign_group = static_cast<std::uint16_t>(group);
        rec->road_ref = road;
        return MDB_OK;
    }
    // Marks the table as used up, so a further call returns MDB_NOT_FOUND at once instead of
    // testing the same entry again.
    rec->next = rec->entries;
    return MDB_NOT_FOUND;
}

int MDB_node_links_first(MDB_map_type* map, MDB_node_link_rec_type* rec)
{
    if (!map || !rec) return MDB_BAD_DATA;
    MDB_ulnk_hdr_type road;
    // The caller sets rec->road and rec->range beforehand; the remaining fields come from the
    // table.
    if (int st = MDB_road_get(map, rec->road, &road)) return st;
    if (road.link_table == 0) return MDB_NOT_FOUND;
    std::vector<std::uint8_t> bytes;
    if (int st = GuideReadTable(map, road.link_table, &bytes)) return st;
    rec->table = std::move(bytes);
    return MDB_node_link_table_first(rec->table.data(), rec->table.size(), rec);
}

int MDB_sign_table_signs(const std::uint8_t* bytes, std::size_t size, std::uint16_t step, std::uint16_t group,
                         std::uint32_t* entries, int max, int* count)
{
    if (!bytes || !count || (max > 0 && !entries)) return MDB_BAD_DATA;
    *count = 0;
    GuideSpan_t sp{bytes, size};
    std::uint32_t length = 0, h = 0, n = 0;
    // The table is read in one pass: length, header byte, number of index entries, an index from
    // step to offset, then for each step its groups, each with its own length in front.
    if (!sp.VarNum(&length) || sp.at + length > size || !sp.Byte(&h)) return MDB_BAD_DATA;
    sp.n = sp.at - 1 + length;  // nothing beyond the table
    if (!sp.Le((h & 0x10) ? 2 : 1, &n)) return MDB_BAD_DATA;
    const unsigned w0 = 2u << (h & 3), w1 = 2u << ((h >> 2) & 3);
    const std::size_t isz = (w0 + w1 + 7) / 8;
    const std::size_t indexEnd = sp.at + n * isz;
    if (indexEnd > sp.n) return MDB_BAD_DATA;
    std::uint32_t offset = 0;
    bool found = false;
    for (std::uint32_t k = 0; k < n && !found; ++k) {
        std::uint32_t v = 0;
        if (!sp.Le(isz, &v)) return MDB_BAD_DATA;
        const std::uint32_t s = v & GuideMask(w0);
        // The index ascends by step, so a larger step means that this one has no signs.
        if (s > step) return MDB_NOT_FOUND;
        if (s == step) {
            found = true;
            offset = (v >> w0) & GuideMask(w1);
        }
    }
    if (!found) return MDB_NOT_FOUND;
    // Offsets count from the end of the index. From there the groups before the wanted one are
    // skipped by their lengths; group 0 is the first.
    sp.at = indexEnd + offset;
    for (std::uint32_t g = 0; g < group; ++g) {
        std::uint32_t skip = 0;
        if (!sp.VarNum(&skip) || sp.at + skip > sp.n) return MDB_BAD_DATA;
        sp.at += skip;
    }
    std::uint32_t glen = 0, flags = 0;
    if (!sp.VarNum(&glen) || sp.at + glen > sp.n) return MDB_BAD_DATA;
    // The cursor now ends with the group, so a list without its end mark cannot run on into the
    // next group.
    sp.n = sp.at + glen;
    if (!sp.Byte(&flags)) return MDB_BAD_DATA;
    for (unsigned list = 0; list < 3; ++list) {
        if (!(flags & (1u << list))) continue;
        for (;;) {
            // A full output array ends the read with MDB_OK, so the caller cannot tell from the
            // status that signs were left out. A max of 0 gives a count of 0 here.
            if (*count >= max) return MDB_OK;
            std::uint32_t e = 0;
            if (!sp.Le(3, &e)) return MDB_BAD_DATA;
            // The list number and bit 22 together give a kind from 0 to 5: list 1 with the bit set
            // is kind 3.
            const std::uint32_t kind = 2 * list + ((e >> 22) & 1);
            entries[(*count)++] = (e & MDB_SIGN_VALUE_MASK) | kind << 23;
            // Bit 23 marks the last entry of a list. In the output the kind starts at that bit, so
            // the test must use the raw entry.
            if (e & 0x800000) break;
        }
    }
    return MDB_OK;
}

int MDB_get_road_signs(MDB_map_type* map, const MDB_node_link_rec_type* rec, std::uint32_t* entries, int max, int* count)
{
    if (!map || !rec || !count) return MDB_BAD_DATA;
    *count = 0;
    MDB_ulnk_hdr_type road;
    if (int st = MDB_road_get(map, static_cast<std::int32_t>(rec->road_ref), &road)) return st;
    if (road.sign_table == 0) return MDB_NOT_FOUND;
    std::vector<std::uint8_t> bytes;
    if (int st = GuideReadTable(map, road.sign_table, &bytes)) return st;
    // The signs are looked up in the table of the referenced road, under that road's own step and
    // the group from the link entry. At most 20 are returned, whatever max says.
    return MDB_sign_table_signs(bytes.data(), bytes.size(), rec->ref_step, rec->sign_group, entries, std::min(max, 20), count);
}

int MDB_road_sign_pos(MDB_map_type* map, std::uint32_t* position, std::int32_t road, std::uint32_t* flags)
{
    if (!map || !position || !flags) return MDB_BAD_DATA;
    *flags = 0;
    *position = 0;
    MDB_ulnk_hdr_type rec;
    if (int st = MDB_road_get(map, road, &rec)) return st;
    if (rec.link_table) *flags |= 1;
    if (rec.sign_table) *flags |= 2;
    // Bit 0 of flags stands for the link table and bit 1 for the sign table. When the road has
    // both, the position is that of the link table.
    if (*flags == 0) return MDB_NOT_FOUND;
    *position = rec.link_table ? rec.link_table : rec.sign_table;
    return MDB_OK;
}

int MDB_road_kind_of_type(int line_type)
{
    switch (line_type) {
    case 8: case 9: return MDB_ROAD_KIND_RAMP;
    case 12: return MDB_ROAD_KIND_ROUNDABOUT;
    case 27: return MDB_ROAD_KIND_FERRY;
    default: return MDB_ROAD_KIND_ORDINARY;
    }
}

int MDB_road_attrs(MDB_map_type* map, MDB_ulnk_hdr_type* road, int* level, int* road_class, int* kind, bool* whole_road,
                   bool* one_way)
{
    if (whole_road) *whole_road = false;
    if (one_way) *one_way = false;
    if (!map || !road) return MDB_BAD_DATA;
    MDB_road_nodes_type nodes;
    const int nst = MDB_road_node_data(map, road, &nodes);
    // The flag byte is used even if the node bits could not be read, as long as the road has a
    // node block. With 0x35 the class is 2 and the level 3.
    if (nst == MDB_OK || road->node_block != 0) {
        // The node data's flag byte holds class and level.
        if (road_class) *road_class = (road->node_flags >> 1) & 7;
        if (level) *level = (road->node_flags >> 4) & 7;
        // The road counts as whole when its first and last steps are both routing nodes. The test
        // for steps above 0 comes first because steps - 1 would wrap.
        if (whole_road && nst == MDB_OK) *whole_road = nodes.steps > 0 && nodes.IsNode(0) && nodes.IsNode(nodes.steps - 1u);
        if (!kind) return MDB_OK;
        // From here only the kind is still wanted. Clearing the pointers keeps the line type below
        // from overwriting the class and level just taken from the node data.
        level = nullptr;
        road_class = nullptr;
    }
    const MDB_box_type box = map->query.box;
    const int saved_level = map->query.level;
    MDB_select_level(map, 24, 0);
    MDB_line_type line;
    const int st = MDB_uline_first(map, road, &line, 0);
    // The query state is shared with the map's other users, so it is put back before the status is
    // looked at, on failure too. The level is written last so that the saved value stands.
    map->query.box = box;
    MDB_select_level(map, 24, 0);
    map->query.level = saved_level;
    if (st != MDB_OK) return st;
    const int type = line.shape.type & 0x3F;
    GuideClassLevel(type, level, road_class);
    if (kind) *kind = MDB_road_kind_of_type(type);
    return MDB_OK;
}

int MDB_link_road_kind(void* map, const MDB_link_type* link, int* kind)
{
    auto* m = static_cast<MDB_map_type*>(map);
    if (!m || !link || !kind) return MDB_BAD_DATA;
    // Both values are taken as a link without a road.
    if (link->road == 0xFFFFFFFFu || link->road == 0xFFFFFF) return MDB_NOT_FOUND;
    MDB_ulnk_hdr_type rec;
    if (int st = MDB_road_get(m, static_cast<std::int32_t>(link->road), &rec)) return st;
    return MDB_road_attrs(m, &rec, nullptr, nullptr, kind, nullptr, nullptr);
}

bool MDB_straight_link(const MDB_link_type* links, int count, int arriving, int* continuing, bool allow_dead_ends,
                       MDB_link_kind_fn kind_of, void* data)
{
    if (!links || !continuing || arriving < 0 || arriving >= count) return false;
    const MDB_link_type& arr = links[arriving];
    const bool arrRamp = GuideKind(arr, kind_of, data) == MDB_ROAD_KIND_RAMP;
    // A candidate is any link but the arriving one that does not have flag bit 0x2 set. One
    // without a target is accepted only when dead ends are allowed.
    const auto usable = [&](int i) {
        return i != arriving && !GuideAgainst(links[i]) && (allow_dead_ends || links[i].target != 0xFFFFFFFFu);
    };
    const auto rampOk = [&](int i) { return arrRamp || GuideKind(links[i], kind_of, data) != MDB_ROAD_KIND_RAMP; };
    // A link on the arriving road takes the arriving link's level, so both sides of one road
    // compare as equal.
    const auto levelOf = [&](int i) { return links[i].road == arr.road ? MDB_link_road_level(arr) : MDB_link_road_level(links[i]); };
    // 256 lies above every possible deviation, so the first suitable link is accepted.
    int best = -1, bestDev = 256;
    for (int i = 0; i < count; ++i) {
        if (!usable(i)) continue;
        const int dev = GuideDeviation(links[i].heading, arr.heading);
        const bool sameRoad = links[i].road == arr.road;
        // The limit of 32 is 45 degrees. It is dropped when the node has just two links, since the
        // other one is then the only way on. A link on the arriving road may replace a straighter
        // one, but has to keep the same limit.
        if (!((dev < bestDev || sameRoad) && (dev <= 32 || count == 2))) continue;
        if (!rampOk(i)) continue;
        best = i;
        bestDev = dev;
        if (sameRoad) break;
    }
    if (best < 0) return false;
    const bool bestOnRoad = links[best].road == arr.road;
    for (int i = 0; i < count; ++i) {
        if (i == best || !usable(i)) continue;
        const int dev = GuideDeviation(links[i].heading, arr.heading);
        // A second link competes when it deviates by less than 48 and by at most 32 more than the
        // best. With the best on the arriving road at deviation 10 and level 3, a rival at 40
        // makes the case unclear at level 3 but not at level 2. On false, *continuing is left
        // untouched.
        if (dev >= 48 || dev > bestDev + 32 || !rampOk(i)) continue;
        if (levelOf(i) >= levelOf(best) || !bestOnRoad) return false;
    }
    *continuing = best;
    return true;
}

void MDB_text_append(const char* separator, int size, char* buffer, const char* text)
{
    if (!buffer || size <= 0) return;
    std::size_t used = std::strlen(buffer);
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    if (used > room) return;
    const std::size_t sep = separator ? std::strlen(separator) : 0;
    // The separator is added whole or not at all, and only behind existing text, while the text
    // itself is cut to the room left. With size 8, "AB" plus ", " and "CDEF" becomes "AB, CDE".
    if (used > 0 && sep > 0 && used + sep <= room) {
        std::memcpy(buffer + used, separator, sep);
        used += sep;
    }
    const std::size_t n = text ? std::min(std::strlen(text), room - used) : 0;
    std::memcpy(buffer + used, text ? text : "", n);
    buffer[used + n] = '\0';
}

int MDB_get_sign_text(MDB_map_type* map, std::uint32_t entry, char* buffer, int size)
{
    if (!buffer || size <= 0) return MDB_BAD_DATA;
    buffer[0] = '\0';
    const int kind = MDB_sign_kind(entry);
    std::uint32_t value = entry & MDB_SIGN_VALUE_MASK;
    if (kind > 5) return MDB_BAD_DATA;
    if (kind == 0) {
        char digits[8];
        int n = 0;
        // Digits come out lowest first and are reversed below; the loop runs at least once, so 0
        // gives "0". Value 0x1A3 becomes "1A3", or "1A" with MDB_NO_ROOM when size is 3.
        do {
            digits[n++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        int i = 0;
        for (; i < n && i < size - 1; ++i) buffer[i] = digits[n - 1 - i];
        buffer[i] = '\0';
        return i < n ? MDB_NO_ROOM : MDB_OK;
    }
    if (!map) return MDB_BAD_DATA;
    // Kinds 1 to 5 hold a label offset. Kind 1 is read without the flag 2048 that the others
    // carry.
    const std::uint32_t flags = kind == 1 ? 76u : 2124u;
    return MDB_read_label(map, &value, MDB_LBL_KIND_OFFSET, buffer, size, flags);
}

// --- Node data, step marks and the walk over a road's steps.

int MDB_road_node_data(MDB_map_type* map, const MDB_ulnk_hdr_type* road, MDB_road_nodes_type* out)
{
    if (!map || !road || !out) return MDB_BAD_DATA;
    *out = MDB_road_nodes_type{};
    if (road->node_block == 0 || !(road->node_flags & 1) || road->step_bits == 0) return MDB_NOT_FOUND;
    out->flags = road->node_flags;
    out->first_node = road->first_node;
    out->steps = road->steps;
    // One bit per step, rounded up to whole bytes: 9 steps take 2 bytes.
    out->bitmap.assign((std::size_t{road->steps} + 7) / 8, 0);
    if (!out->bitmap.empty())
        if (int st = MDB_record_at(map->net.file, road->step_bits, out->bitmap.data(),
                                   static_cast<std::uint32_t>(out->bitmap.size()), "NET road steps: node bits"))
            return st;
    return MDB_OK;
}

std::uint8_t MDB_step_mark_table(int kind, const std::uint8_t* bytes, std::size_t size, std::uint16_t step)
{
    if (!bytes) return 0;
    GuideSpan_t sp{bytes, size};
    std::uint32_t v = 0;
    if (kind == 1) {
        if (!sp.Byte(&v) || (v & 0xF) != step) return 0;
        // The single byte holds the step in its low four bits and marks 0, 3, 4 and 5 above it.
        // 0x92 is step 2 with marks 0 and 5, so 0x21 is returned.
        return static_cast<std::uint8_t>((v >> 4 & 1) | (v >> 5 & 1) << 3 | (v >> 6 & 1) << 4 | (v >> 7 & 1) << 5);
    }
    if (kind == 2) {
        if (!sp.Le(2, &v) || (v & 0xFF) != step) return 0;
        return static_cast<std::uint8_t>((v >> 8) & 0x7F);
    }
    if (kind != 3) return 0;
    std::uint32_t length = 0, h = 0, entrySize = 0, count = 0;
    if (!sp.VarNum(&length) || sp.at + length > size || length < 2) return 0;
    sp.n = sp.at + length;
    if (!sp.Le(2, &h)) return 0;
    // The two header bytes give a step width of 3 to 10 bits, the entry size (codes 0 to 2 mean 1
    // to 3 bytes, 3 means a byte follows), whether a count is stored, and which of the seven marks
    // the entries carry.
    const unsigned stepBits = (h & 7) + 3;
    const std::uint32_t sizeCode = (h >> 3) & 3;
    const bool sizeByte = sizeCode == 3;
    if (sizeByte) {
        if (!sp.Byte(&entrySize)) return 0;
    } else {
        entrySize = sizeCode + 1;
    }
    if (entrySize == 0 || entrySize > 4) return 0;
    if (h & 0x20) {
        std::uint32_t c = 0, hi = 0;
        if (!sp.Byte(&c)) return 0;
        if (c & 1) {
            if (!sp.Byte(&hi)) return 0;
            c |= hi << 8;
        }
        // This count is in entries, not in bytes as in the node link table. 0x05 followed by 1 is
        // 0x105, so 130 entries.
        count = c >> 1;
    } else {
        count = (length - 2 - (sizeByte ? 1 : 0)) / entrySize;
    }
    const std::uint32_t carried = (h >> 6) & 0x7F;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t e = 0;
        if (!sp.Le(entrySize, &e)) return 0;
        const std::uint32_t s = e & GuideMask(stepBits);
        if (s > step) return 0;
        if (s != step) continue;
        std::uint8_t marks = 0;
        // Only the carried marks have a bit in the entry, packed right above the step. With 4 step
        // bits and carried 0x05, entry bit 4 is mark 0 and bit 5 is mark 2.
        unsigned bit = stepBits;
        for (unsigned m = 0; m < 7; ++m) {
            if (!(carried >> m & 1)) continue;
            if (bit < 32 && (e >> bit & 1)) marks = static_cast<std::uint8_t>(marks | 1u << m);
            ++bit;
        }
        return marks;
    }
    return 0;
}

std::uint8_t MDB_road_step_marks(MDB_map_type* map, const MDB_ulnk_hdr_type* road, std::uint16_t step)
{
    if (!map || !road || road->mark_kind == 0 || road->mark_table == 0) return 0;
    // For these two kinds the kind is also the size in bytes, and the position leads straight to
    // the entry, with no length in front. Other kinds are read as a table with a length. A failed
    // read gives 0, the same as no marks.
    if (road->mark_kind == 1 || road->mark_kind == 2) {
        std::uint8_t b[2] = {};
        if (MDB_record_at(map->net.file, road->mark_table, b, road->mark_kind, "NET road steps: mark entry") != MDB_OK)
            return 0;
        return MDB_step_mark_table(road->mark_kind, b, road->mark_kind, step);
    }
    std::vector<std::uint8_t> bytes;
    if (GuideReadTable(map, road->mark_table, &bytes) != MDB_OK) return 0;
    return MDB_step_mark_table(3, bytes.data(), bytes.size(), step);
}

MDB_query_keep_type::~MDB_query_keep_type()
{
    m->query.box = box;
    MDB_select_level(m, 24, 0);
    m->query.level = level;
}

namespace {

// The routing node at the walk's current step.
int GuideStepNode(MDB_road_links_type* it, std::int32_t* node)
{
    // A step without a routing node is no error: the node is -1, and last_node is kept so that the
    // next routing node can be found from it.
    if (!it->nodes.IsNode(it->step)) {
        it->node = -1;
        *node = -1;
        return MDB_OK;
    }
    if (it->last_node < 0) {
        it->node = static_cast<std::int32_t>(it->nodes.first_node);
    } else {
        // Only the first routing node is stored with the road. Each later one is the target of the
        // link that leaves the previous node along this road, so steps must be taken in order.
        MDB_link_type link;
        const int st = MDB_link_by_road(nullptr, &it->slot, it->last_node, static_cast<std::uint32_t>(it->road), true, &link);
        if (st != MDB_OK) return MDB_BAD_DATA;
        it->node = static_cast<std::int32_t>(link.target);
    }
    // A node at step 0 is not counted. With nodes at steps 0, 3 and 5, passed is 0, 1 and 2.
    if (it->step > 0) ++it->passed;
    it->last_node = it->node;
    *node = it->node;
    return MDB_OK;
}

} // namespace

int MDB_road_links_start(MDB_map_type* map, MDB_road_links_type* it, std::int32_t* node)
{
    if (!map || !it || !node) return MDB_BAD_DATA;
    *node = -1;
    // The road number is the caller's input and has to survive the reset of the walk.
    const std::int32_t road = it->road;
    *it = MDB_road_links_type{};
    it->road = road;
    MDB_ulnk_hdr_type rec;
    if (int st = MDB_road_get(map, road, &rec)) return st;
    if (int st = MDB_road_node_data(map, &rec, &it->nodes)) return st;
    if (it->nodes.steps == 0) return MDB_NOT_FOUND;
    if (int st = MDB_open_route_map(map, &it->slot, false, false)) return st;
    it->started = true;
    return GuideStepNode(it, node);
}

int MDB_road_links_next(MDB_map_type*, MDB_road_links_type* it, std::int32_t* node)
{
    if (!it || !node) return MDB_BAD_DATA;
    *node = -1;
    if (!it->started || it->step + 1 >= it->nodes.steps) return MDB_NOT_FOUND;
    ++it->step;
    return GuideStepNode(it, node);
}

int MDB_road_link_count(MDB_map_type* map, std::int32_t node, const MDB_ulnk_hdr_type* road, std::uint16_t* step,
                        std::uint16_t* count)
{
    if (!step) return MDB_BAD_DATA;
    *step = 0;
    if (count) *count = 0;
    if (!map || !road || node < 0) return MDB_BAD_DATA;
    MDB_road_links_type it;
    it.road = road->road;
    std::int32_t at = -1;
    // Walks from the road's start until the node turns up, reading a link for each routing node
    // after the first. A read that fails ends the loop like the end of the road, so both give
    // MDB_NOT_FOUND.
    for (int st = MDB_road_links_start(map, &it, &at); st == MDB_OK; st = MDB_road_links_next(map, &it, &at)) {
        if (at != node) continue;
        *step = static_cast<std::uint16_t>(it.step);
        if (count) *count = static_cast<std::uint16_t>(it.passed);
        return MDB_OK;
    }
    return MDB_NOT_FOUND;
}

int MDB_road_steps_walk(MDB_map_type* map, const MDB_ulnk_hdr_type* road, MDB_line_type* line, std::uint32_t detail,
                        MDB_road_step_fn visit, void* data)
{
    if (!map || !road || !line || !visit) return MDB_BAD_DATA;
    MDB_ulnk_hdr_type stored = *road;
    stored.direction = 0;
    const std::uint32_t points = detail | MDB_DETAIL_FLAG_BITS;
    MDB_road_step_type at;
    std::uint32_t marked = 0;
    bool any = false;
    int st = MDB_uline_first(map, &stored, line, points);
    for (std::uint16_t piece = 0; st == MDB_OK; st = MDB_uline_next(map, &stored, line, points), ++piece) {
        const auto& pts = line->shape.points;
        for (std::size_t k = 0; k < pts.size(); ++k) {
            MDB_position_type p = pts[k];
            // The lowest latitude bit carries the mark, so it is cleared before the position is
            // used for distances or handed on. The road's first point counts as marked even
            // without the bit.
            const bool mark = (p.lat & 1) != 0 || !any;
            p.lat &= ~1;
            if (any) at.along += MDB_point_dist(&at.pos, &p);
            any = true;
            at.pos = p;
            at.piece = piece;
            at.point = static_cast<std::uint16_t>(k);
            if (mark) {
                at.step = marked++;
                // A visitor that returns false ends the walk early, which is still a success.
                if (!visit(data, &at)) return MDB_OK;
            }
        }
    }
    if (st != MDB_NOT_FOUND) return st;
    if (any) {
        // After the last piece the visitor gets the final point once more under the next number:
        // three marked points give steps 0, 1, 2 and then 3. This lets a search find a last node
        // that has no mark.
        at.step = marked;
        visit(data, &at);
    }
    return MDB_OK;
}

int MDB_link_node_info(MDB_map_type* map, MDB_line_type* line, std::uint32_t detail, MDB_node_info_type* info)
{
    if (!map || !line || !info || info->road == -1 || info->node == -1) return MDB_BAD_DATA;
    info->word = -1;
    // The most detailed level's pieces; the caller's query rectangle and level are kept.
    MDB_query_keep_type keep(map);
    MDB_select_level(map, 24, 0);
    MDB_ulnk_hdr_type road;
    if (int st = MDB_road_get(map, info->road, &road)) return st;
    int level = 0, cls = 0;
    bool whole = false, oneWay = false;
    if (int st = MDB_road_attrs(map, &road, &level, &cls, nullptr, &whole, &oneWay)) return st;
    // Class in bits 0 to 2, level in bits 3 to 5, then the two flags. Class 2, level 3 and a whole
    // road give 0x9A.
    info->attrs = static_cast<std::uint8_t>((cls & 7) | (level & 7) << 3 | (oneWay ? 0x40 : 0) | (whole ? 0x80 : 0));
    if (int st = MDB_road_link_count(map, info->node, &road, &info->step, &info->nodes_before)) return st;
    // The node is the (step + 1)-th marked point along the road's pieces, or the road's last
    // point when the pieces end one node short.
    struct Find_t {
        std::uint32_t step = 0;
        bool any = false, found = false;
        MDB_road_step_type at;
    } find;
    find.step = info->step;
    const auto visit = [](void* data, const MDB_road_step_type* step) {
        Find_t& f = *static_cast<Find_t*>(data);
        f.any = true;
        if (step->step > f.step) return false;
        f.at = *step;
        // Steps arrive in ascending order, so the walk stops at the match, and the distance so far
        // is the one from the road's start to the node.
        f.found = step->step == f.step;
        return !f.found;
    };
    const std::uint32_t points = std::max<std::uint32_t>(detail & 0x7FFF, 2);  // every point
    if (int st = MDB_road_steps_walk(map, &road, line, points, visit, &find)) return st;
    if (!find.any || !find.found) return MDB_NOT_FOUND;
    info->piece = find.at.piece;
    info->point = find.at.point;
    info->pos = find.at.pos;
    // The running distance is capped at the largest 32-bit value instead of wrapping.
    info->distance = static_cast<std::uint32_t>(std::min<std::uint64_t>(find.at.along, 0xFFFFFFFFu));
    return MDB_OK;
}
