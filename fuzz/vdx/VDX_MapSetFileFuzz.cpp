// Fuzz target: the map-set file of a device's map image (DOVENHAL.DVH), as a map-list receive
// reads it from a drive or a data card: any bytes give the map list or a clean error, and a map
// list read goes into a database.
#include "VDX_MapBuilder.h"
#include "glo/GLO_Exception.h"
#include "udb/UDB_Database.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const vdx::MapSetFile_t file = vdx::ParseMapSetFile(bytes);
        udb::Database_t database("", 3);
        vdx::ReceiveMapList(file, database);
    } catch (const glo::Exception_t&) {
    }
    return 0;
}
