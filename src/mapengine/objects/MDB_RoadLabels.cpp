// MDB_RoadLabels.cpp - label references of NET road records.
//
// A NET road record starts with 3-byte label entries: bits 0-21 the label offset, bit 22 an
// attached 3-byte value follows, bit 23 the last entry. The road's flag byte follows the labels.

#include "mapengine/objects/MDB_RoadLabels.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Section.h"

#include <algorithm>

namespace {

constexpr int kSlots = 4;
constexpr std::uint32_t kMaxRecordBytes = 25;

// The file position of a road's NET record and the bytes the file holds from there: 3 for no
// such road, 1 for a record past the file's end.
int roadRecordAt(const MDB_map_type* map, std::int32_t road, std::uint64_t* pos, std::uint32_t* left)
{
    const MDB_net_section_type& sec = map->net.roads;
    if (road < 0 || !MDB_file_is_open(map->net.file)) return MDB_NOT_FOUND;
    const std::uint64_t rel = static_cast<std::uint64_t>(road) << (sec.shift & 31);
    if (rel >= sec.length) return MDB_NOT_FOUND;
    *pos = sec.offset + rel;
    const std::uint32_t fileSize = map->net.file->size;
    if (*pos >= fileSize) return MDB_BAD_DATA;
    *left = fileSize - static_cast<std::uint32_t>(*pos);
    return MDB_OK;
}

} // namespace

int MDB_road_labels(MDB_map_type* map, std::int32_t road, std::int32_t wanted, int index, std::int32_t labels[4],
                    std::uint32_t* kind)
{
    if (!map || !labels || index < 0 || index > kSlots) return MDB_BAD_DATA;
    for (int i = 0; i < kSlots; ++i) labels[i] = -1;
    if (kind) *kind = 0;
    std::uint64_t pos = 0;
    std::uint32_t left = 0;
    if (int st = roadRecordAt(map, road, &pos, &left)) return st;
    std::uint32_t want = (wanted < 0 && index < kSlots) ? 6u * (index + 1) : kMaxRecordBytes;
    want = std::min<std::uint32_t>(want, left);
    std::uint8_t b[kMaxRecordBytes + 1] = {};
    if (int st = MDB_record_at(map->net.file, pos, b, want, "NET road record: labels")) return st;
    // At most four labels, and never past the bytes read.
    std::int32_t found[kSlots];
    int count = 0;
    std::uint32_t at = 0;
    bool ended = false;
    std::int32_t match = -1;
    while (count < kSlots && at + 3 <= want) {
        const std::uint32_t e = MDB_le24(b + at);
        at += 3;
        found[count] = static_cast<std::int32_t>(e & 0x3FFFFF);
        if (e & 0x400000u) {
            if (at + 3 > want) break;
            if (wanted >= 0 && match < 0 && static_cast<std::int32_t>(MDB_le24(b + at) & 0x3FFFFF) == wanted)
                match = found[count];
            at += 3;
        }
        ++count;
        if (e & 0x800000u) {
            ended = true;
            break;
        }
    }
    if (kind && ended && at < want) {
        const std::uint8_t flagByte = b[at];
        std::uint8_t before = 0;
        if (!(flagByte & 0x04) && pos > 0 && MDB_record_at(map->net.file, pos - 1, &before, 1, "NET road record: kind byte") == MDB_OK) {
            *kind = before & 7;
            if ((flagByte & 0x80) && (before & 0x0C)) *kind += 8;
        }
    }
    if (wanted >= 0) {
        if (match < 0) return MDB_NOT_FOUND;
        labels[0] = match;
        return MDB_OK;
    }
    if (index == kSlots) {
        std::copy(found, found + count, labels);
        return count > 0 ? MDB_OK : MDB_NOT_FOUND;
    }
    if (index >= count) return MDB_NOT_FOUND;
    labels[0] = found[index];
    return MDB_OK;
}

int MDB_road_line_id(MDB_map_type* map, std::int32_t road, std::uint32_t* id)
{
    if (!map || !id) return MDB_BAD_DATA;
    *id = 0;
    std::uint64_t pos = 0;
    std::uint32_t left = 0;
    if (int st = roadRecordAt(map, road, &pos, &left)) return st;
    // Four labels with their values, flag byte, length and a long level list fit in 64 bytes;
    // the walk never goes past the bytes read.
    constexpr std::uint32_t kWindow = 64;
    const std::uint32_t n = std::min<std::uint32_t>(kWindow, left);
    std::uint8_t b[kWindow];
    if (int st = MDB_record_at(map->net.file, pos, b, n, "NET road record: labels")) return st;
    std::uint32_t at = 0;
    for (int label = 0;; ++label) {
        if (label >= kSlots || at + 3 > n) return MDB_BAD_DATA;
        const std::uint32_t e = MDB_le24(b + at);
        at += (e & 0x400000u) ? 6 : 3;
        if (e & 0x800000u) break;
    }
    if (at + 4 > n) return MDB_BAD_DATA;
    const std::uint8_t flags = b[at];
    at += 1 + 3;
    const unsigned width = (flags & 1) ? 2 : 1;
    for (;;) {
        if (at + width > n) return MDB_BAD_DATA;
        const std::uint32_t v = width == 2 ? MDB_le16(b + at) : b[at];
        at += width;
        if (v & (width == 2 ? 0x8000u : 0x80u)) break;
    }
    if (at + 3 > n) return MDB_BAD_DATA;
    *id = static_cast<std::uint32_t>(b[at + 1] | b[at + 2] << 8) << 16 | b[at];
    return MDB_OK;
}
