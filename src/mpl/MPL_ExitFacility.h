#ifndef MPL_EXITFACILITY_H
#define MPL_EXITFACILITY_H
// MPL_ExitFacility.h - the facilities of a highway exit, from the exit-facility table of LBL.
// A record: a 24-bit value (bits 0-21 the label offset of the facility's text, bit 23 set on
// the exit's last record), a byte of kind (bits 0-4) and a 3-bit value (bits 5-7), and unless
// the table's flag 0x2 is set a byte of flags.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

namespace mpl {

struct ExitFacility_t {
    std::uint32_t index = 0;  // 1-based record number, set by the caller
    std::uint32_t label = 0xFFFFFFFFu;
    std::uint8_t value = 0;
    std::uint8_t kind = 0;
    std::uint16_t flags = 0;
};

// The facilities of the exit whose first record is first: 0, or 3 (count 1) for an index
// outside the table, 1 for a failed read. The count stops at the table's end.
int CountExitFacilities(MDB_map_type* map, std::uint32_t first, std::uint16_t* count);
// Reads the record the facility's index names: 0, 3 outside the table, 1 for a failed read.
int ReadExitFacility(MDB_map_type* map, ExitFacility_t* facility);

} // namespace mpl

#endif
