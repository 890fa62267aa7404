#ifndef UDB_CLIPBOARD_H
#define UDB_CLIPBOARD_H
// UDB_Clipboard.h - the clipboard items of user data: a whole database, one track or a list of
// waypoints, each a user-data stream (header, then content) offered twice, in the current and in
// the previous version, under the format names "VELMOR UDB<data version> <kind>".
//
// The system clipboard itself is the toolkit's: it hands the items over through these interfaces.

#include "udb/UDB_Database.h"

#include <map>
#include <string>
#include <vector>

namespace udb {

enum class ClipboardKind_t { kWaypoints, kTrack, kDatabase };

std::string ClipboardFormatName(const doc::Info_t& header, ClipboardKind_t kind);

struct ClipboardItem_t {
    std::string format;
    std::string bytes;
};

// What a paste reads from: the formats on offer and their bytes (false when they cannot be had).
class ClipboardSource_t {
public:
    virtual ~ClipboardSource_t() = default;
    virtual bool IsFormatAvailable(const std::string& format) const = 0;
    virtual bool GetBytes(const std::string& format, std::string& bytes) const = 0;
};

using WaypointList_t = std::vector<std::pair<WaypointId_t, Waypoint_t>>;

// The two items of a copy, current version first.
std::vector<ClipboardItem_t> CopyDatabaseToClipboard(const Database_t& database);
std::vector<ClipboardItem_t> CopyTrackToClipboard(const Track_t& track);
std::vector<ClipboardItem_t> CopyWaypointsToClipboard(const WaypointList_t& waypoints);

bool CanPaste(const ClipboardSource_t& source, ClipboardKind_t kind);
// Each reads the current version when offered, else the previous one; false when neither could be
// had. Content that does not parse throws BadStream_t (the header's own errors pass through);
// paste into a temporary database and merge it only after success.
bool PasteDatabase(const ClipboardSource_t& source, Database_t& database);
bool PasteTrack(const ClipboardSource_t& source, Track_t& track);
bool PasteWaypoints(const ClipboardSource_t& source, WaypointList_t& waypoints);

// Readers of one item's bytes (the fuzz targets call these).
void ReadDatabaseItem(const std::string& bytes, Database_t& database);
void ReadTrackItem(const std::string& bytes, Track_t& track);
void ReadWaypointsItem(const std::string& bytes, WaypointList_t& waypoints);

} // namespace udb

#endif
