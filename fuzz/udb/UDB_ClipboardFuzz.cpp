// The readers of the three clipboard items (database, track, waypoint list); the first byte picks
// the reader, the rest is the item. Each reads or throws one of its errors, never more.

#include "FUZZ_Check.h"
#include "udb/UDB_Clipboard.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const std::string item(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 3) {
        case 0: {
            udb::Database_t db(udb::Name_t("WPT"), 6);
            udb::ReadDatabaseItem(item, db);
            break;
        }
        case 1: {
            udb::Track_t track;
            udb::ReadTrackItem(item, track);
            fuzzsupport::Require(udb::CountTrackPoints(track.BeginPoints(), track.EndPoints()) == track.PointCount(),
                                 "a pasted track counts its points");
            break;
        }
        default: {
            udb::WaypointList_t list;
            udb::ReadWaypointsItem(item, list);
            break;
        }
        }
    } catch (const glo::Assert_t&) {
        fuzzsupport::Require(false, "no assertion fails while pasting");
    } catch (const glo::Exception_t&) {
    }
    return 0;
}
