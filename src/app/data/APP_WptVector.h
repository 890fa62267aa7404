#ifndef APP_WPTVECTOR_H
#define APP_WPTVECTOR_H
// APP_WptVector.h - a list of waypoint keys as it travels over the clipboard: copied in the
// current and in the previous data version (each its own format), pasted from the current one when
// offered, else from the previous one. The waypoints themselves are the database's: a copy looks
// each key up, a paste inserts the waypoints the database lacks and keeps its own of the others.
//
// The clipboard is outside input. A block whose length does not fit it, a count the bytes left
// cannot hold, an empty list or any record that does not read refuses the whole list: nothing is
// inserted and the destination stays as it was (udb::BadStream_t, afx::BadClipboardData_t).

#include "udb/UDB_Clipboard.h"
#include "udb/UDB_Database.h"

#include <vector>

namespace afx {
class IClipboard_t;
class OClipboard_t;
}

namespace app {

class WptVector_t : public std::vector<udb::WaypointId_t> {
public:
    using std::vector<udb::WaypointId_t>::vector;

    // The two clipboard items (current version first); every key must be in the database.
    std::vector<udb::ClipboardItem_t> Write(const udb::Database_t& database) const;
    // Reads the list from the source (false when it offers neither format) and inserts the
    // waypoints the database lacks, in the caller's transaction; the keys in the pasted order.
    bool Read(const udb::ClipboardSource_t& source, udb::Database_t& database);
};

// Puts the keys' waypoints on the clipboard in both versions, with their names as text.
void CopyWaypointsToClipboard(afx::OClipboard_t& clipboard, const WptVector_t& keys, const udb::Database_t& database);
// False when the clipboard holds no waypoint list; keys is then unchanged.
bool PasteWaypointsFromClipboard(const afx::IClipboard_t& clipboard, WptVector_t& keys, udb::Database_t& database);
// Whether the clipboard holds a waypoint list a paste may read (false when it cannot be read).
bool ClipboardHoldsWaypoints();

} // namespace app

#endif
