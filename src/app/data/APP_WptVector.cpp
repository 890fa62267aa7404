// APP_WptVector.cpp - waypoint lists over the clipboard.

#include "APP_WptVector.h"

#include "afx/AFX_Clipboard.h"
#include "app/views/APP_ClipboardBridge.h"
#include "glo/GLO_Exception.h"
#include "udb/UDB_Exceptions.h"

namespace app {

// Turns a list of waypoint keys into clipboard items and back, looking the records up in the
// database and adding those it lacks. The free functions apply this to a real clipboard, using
// UserDataClipFormat and UserDataClipSource_t to map the formats.
std::vector<udb::ClipboardItem_t> WptVector_t::Write(const udb::Database_t& database) const
{
    udb::WaypointList_t list;
    list.reserve(size());
    for (const udb::WaypointId_t& key : *this) {
        const auto found = database.GetWaypoints().find(key);
        glo::Assert(found != database.GetWaypoints().end(), "WptVector", 33);
        list.emplace_back(found->first, found->second);
    }
    return udb::CopyWaypointsToClipboard(list);
}

bool WptVector_t::Read(const udb::ClipboardSource_t& source, udb::Database_t& database)
{
    udb::WaypointList_t list;
    if (!udb::PasteWaypoints(source, list)) return false;
    // Another program's list without a waypoint is no list.
    if (list.empty()) throw udb::BadStream_t("WptVector", __LINE__, "empty waypoint list");
    // Filled apart and moved into place last, so an exception from an insert leaves this list as
    // it was. Records inserted before it are the caller's transaction to undo.
    WptVector_t keys;
    keys.reserve(list.size());
    for (const auto& [key, waypoint] : list) {
        // The lookup runs again for each entry, so a key that occurs twice is inserted once but
        // listed twice.
        if (database.GetWaypoints().find(key) == database.GetWaypoints().end()) database.InsertWaypoint(key, waypoint);
        keys.push_back(key);
    }
    *this = std::move(keys);
    return true;
}

void CopyWaypointsToClipboard(afx::OClipboard_t& clipboard, const WptVector_t& keys, const udb::Database_t& database)
{
    for (const udb::ClipboardItem_t& item : keys.Write(database)) clipboard.AddBinary(UserDataClipFormat(item.format), item.bytes);
    std::string text;
    // The line break goes before a name and only once there is text, so A and B give A, CRLF, B
    // with none at the end.
    for (const udb::WaypointId_t& key : keys) text += (text.empty() ? "" : "\r\n") + key.name.GetText();
    clipboard.AddText(text);
}

bool PasteWaypointsFromClipboard(const afx::IClipboard_t& clipboard, WptVector_t& keys, udb::Database_t& database)
{
    return keys.Read(UserDataClipSource_t(clipboard), database);
}

bool ClipboardHoldsWaypoints()
{
    try {
        const afx::IClipboard_t in;
        return udb::CanPaste(UserDataClipSource_t(in), udb::ClipboardKind_t::kWaypoints);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace app
