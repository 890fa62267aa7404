// MPL_ExitFacility.cpp - counting and reading the facility records of highway exits.

#include "mpl/MPL_ExitFacility.h"

#include "mapengine/reading/MDB_Files.h"

namespace mpl {

namespace {

constexpr std::uint32_t kMplExitLastRecord = 0x800000;

bool MplExitInTable(const MDB_lbl_section_type& table, std::uint32_t index)
{
    // The sign test must come before the cast: a negative count turned unsigned would admit almost
    // any index.
    return index != 0 && table.count > 0 && index <= static_cast<std::uint32_t>(table.count);
}

std::uint64_t MplExitPosition(const MDB_lbl_section_type& table, std::uint32_t index)
{
    // Needs an index of at least 1, which MplExitInTable ensures. The product is formed in 64 bits
    // so that it cannot wrap; offset 100 and record size 5 put record 3 at 110.
    return table.offset + static_cast<std::uint64_t>(table.rec_size) * (index - 1);
}

} // namespace

int CountExitFacilities(MDB_map_type* map, std::uint32_t first, std::uint16_t* count)
{
    if (!map || !count) return MDB_BAD_DATA;
    *count = 0;
    const MDB_lbl_section_type& table = map->lbl.section[MDB_LBL_EXITS];
    if (!MplExitInTable(table, first)) {
        *count = 1;
        return MDB_NOT_FOUND;
    }
    // An exit ends at the record with the last-record bit, and at the latest with the table.
    for (std::uint32_t index = first; MplExitInTable(table, index) && *count < 0xFFFF; ++index) {
        std::uint8_t bytes[3];
        // Three bytes suffice for the last-record bit. After a failed read, *count keeps the
        // records counted so far.
        if (MDB_file_read_at(map->lbl.file, MplExitPosition(table, index), bytes, 3) != 0) return MDB_BAD_DATA;
        // The loop's limit of 0xFFFF keeps this 16-bit count from wrapping to 0.
        ++*count;
        const std::uint32_t value = bytes[0] | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16;
        if (value & kMplExitLastRecord) break;
    }
    return MDB_OK;
}

int ReadExitFacility(MDB_map_type* map, ExitFacility_t* facility)
{
    if (!map || !facility) return MDB_BAD_DATA;
    // Reset before the index is checked, so a failed call leaves nothing from an earlier record.
    facility->label = 0xFFFFFFFFu;
    facility->value = 0;
    facility->kind = 0;
    facility->flags = 0;
    const MDB_lbl_section_type& table = map->lbl.section[MDB_LBL_EXITS];
    if (!MplExitInTable(table, facility->index)) return MDB_NOT_FOUND;
    const bool withFlags = (table.word & 0x2) == 0;
    // Zeroed so that flags becomes 0 when only four bytes are read.
    std::uint8_t bytes[5] = {};
    if (MDB_file_read_at(map->lbl.file, MplExitPosition(table, facility->index), bytes, withFlags ? 5 : 4) != 0)
        return MDB_BAD_DATA;
    facility->label = (bytes[0] | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16) & 0x3FFFFF;
    // A byte of 0x65 gives value 3 and kind 5.
    facility->value = static_cast<std::uint8_t>(bytes[3] >> 5);
    facility->kind = static_cast<std::uint8_t>(bytes[3] & 0x1F);
    facility->flags = bytes[4];
    return MDB_OK;
}

} // namespace mpl
