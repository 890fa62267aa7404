// MDB_LblPlaces.cpp - postal codes and highways.
//
// Postal-code record: 3 bytes, the label offset in the low 22 bits. Highway record: label
// offset (3 bytes, low 22 bits) and the number of its first highway data record (3 bytes, low
// 22 bits; its low 16 bits count the records).

#include "mapengine/objects/MDB_LblPlaces.h"

#include "mapengine/reading/MDB_Bytes.h"
#include "mapengine/reading/MDB_Section.h"

int MDB_get_postal_code(MDB_map_type* map, std::uint32_t number, std::uint32_t* label)
{
    if (!map || !label) return MDB_BAD_DATA;
    *label = 0;
    if (number == 0) return MDB_OK;
    const MDB_lbl_section_type& sec = map->lbl.section[MDB_LBL_POSTAL_CODES];
    if (sec.count <= 0 || number > static_cast<std::uint32_t>(sec.count)) {
        *label = 0xFFFFFFFFu;
        return MDB_NOT_FOUND;
    }
    std::uint8_t b[3];
    const std::uint64_t pos = sec.offset + static_cast<std::uint64_t>(sec.rec_size) * (number - 1);
    if (int st = MDB_record_at(map->lbl.file, pos, b, 3, "LBL postal code record")) return st;
    *label = MDB_le24(b) & 0x3FFFFF;
    return MDB_OK;
}

int MDB_get_highway(MDB_map_type* map, MDB_highway_type* highway)
{
    if (!map || !highway) return MDB_BAD_DATA;
    highway->label = 0xFFFFFFFFu;
    highway->first_data = 0xFFFFFFFFu;
    highway->data_count = 0;
    const MDB_lbl_section_type& sec = map->lbl.section[MDB_LBL_HIGHWAYS];
    const std::uint32_t n = highway->number;
    if (n < 1 || sec.count <= 0 || n > static_cast<std::uint32_t>(sec.count)) return MDB_NOT_FOUND;
    const bool last = n == static_cast<std::uint32_t>(sec.count);
    std::uint8_t b[6];
    const std::uint64_t pos = sec.offset + static_cast<std::uint64_t>(sec.rec_size) * (n - 1);
    int st = MDB_record_at(map->lbl.file, pos, b, 6, "LBL highway record");
    if (st == MDB_OK) {
        highway->label = MDB_le24(b) & 0x3FFFFF;
        highway->first_data = MDB_le24(b + 3) & 0x3FFFFF;
    }
    const std::uint32_t first = highway->first_data & 0xFFFF;
    if (last) {
        // The count is known without the record of a next highway.
        const std::int64_t count = static_cast<std::int64_t>(map->lbl.section[MDB_LBL_HIGHWAY_DATA].count) - first + 1;
        highway->data_count = count > 0 ? static_cast<std::uint32_t>(count) : 0;
        return st;
    }
    if (st != MDB_OK) return st;
    // The next highway's record, wherever the record size puts it.
    if ((st = MDB_record_at(map->lbl.file, pos + sec.rec_size, b, 6, "LBL highway record: the next one"))) return st;
    const std::uint32_t next = MDB_le24(b + 3) & 0xFFFF;
    // Records out of order are bad data; no count runs below 0.
    highway->data_count = next >= first ? next - first : 0;
    return MDB_OK;
}
