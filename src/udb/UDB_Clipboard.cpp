/*
 * Turns user data into clipboard items and back. A copy runs one writer twice, once under each of
 * the two file headers, and a paste looks for the resulting format names in the same order,
 * current header first. The item readers work on plain bytes and know nothing of the clipboard;
 * the Paste functions join them to a source.
 */
#include "udb/UDB_Clipboard.h"

#include "udb/UDB_FileHeader.h"

#include <sstream>

namespace udb {

namespace {

// These words end up in the format names, so copying and pasting programs must agree on them.
const char* KindText(ClipboardKind_t kind)
{
    switch (kind) {
    case ClipboardKind_t::kWaypoints: return "Waypoints";
    case ClipboardKind_t::kTrack: return "Track";
    case ClipboardKind_t::kDatabase: return "Database";
    }
    return "";
}

template <class Writer>
std::vector<ClipboardItem_t> TwoItems(ClipboardKind_t kind, Writer&& write)
{
    std::vector<ClipboardItem_t> items;
    // The content is written from scratch for each header into a buffer of its own, so neither
    // item is converted from the other.
    for (const doc::Info_t* header : {&FileHeader(), &FileHeaderPrevious()}) {
        std::stringbuf buffer;
        basic_ostream out(*header, &buffer);
        write(out);
        items.push_back({ClipboardFormatName(*header, kind), buffer.str()});
    }
    return items;
}

template <class Reader>
bool PasteItem(const ClipboardSource_t& source, ClipboardKind_t kind, Reader&& read)
{
    for (const doc::Info_t* header : {&FileHeader(), &FileHeaderPrevious()}) {
        const std::string format = ClipboardFormatName(*header, kind);
        std::string bytes;
        // A format that is offered but whose bytes cannot be had counts as absent, and the
        // previous version is tried. An exception from read is passed on instead, without a second
        // try.
        if (!source.IsFormatAvailable(format) || !source.GetBytes(format, bytes)) continue;
        read(bytes);
        return true;
    }
    return false;
}

// The smallest waypoint payload: position, comment, proximity, three enumerations, city, state,
// facility, refHigh, depth, address, cross road (data version 101).
constexpr std::size_t kMinWaypointBytes = 9 + 1 + 1 + 12 + 3 + 1 + 1 + 1 + 1;

} // namespace

std::string ClipboardFormatName(const doc::Info_t& header, ClipboardKind_t kind)
{
    return "VELMOR UDB" + std::to_string(header.dataVersion) + " " + KindText(kind);
}

std::vector<ClipboardItem_t> CopyDatabaseToClipboard(const Database_t& database)
{
    return TwoItems(ClipboardKind_t::kDatabase, [&](basic_ostream& out) { database.Write(out); });
}

std::vector<ClipboardItem_t> CopyTrackToClipboard(const Track_t& track)
{
    return TwoItems(ClipboardKind_t::kTrack, [&](basic_ostream& out) { track.Write(out); });
}

std::vector<ClipboardItem_t> CopyWaypointsToClipboard(const WaypointList_t& waypoints)
{
    return TwoItems(ClipboardKind_t::kWaypoints, [&](basic_ostream& out) {
        bin::WriteU32(out, static_cast<std::uint32_t>(waypoints.size()));
        for (const auto& w : waypoints) {
            w.first.Write(out);
            w.second.Write(out);
        }
    });
}

bool CanPaste(const ClipboardSource_t& source, ClipboardKind_t kind)
{
    // Looks at the names on offer only; a paste can still return false when the bytes cannot be
    // had.
    return source.IsFormatAvailable(ClipboardFormatName(FileHeader(), kind)) ||
           source.IsFormatAvailable(ClipboardFormatName(FileHeaderPrevious(), kind));
}

void ReadDatabaseItem(const std::string& bytes, Database_t& database)
{
    std::stringbuf buffer(bytes, std::ios_base::in);
    basic_istream in(&buffer);
    database.Merge(in);
}

void ReadTrackItem(const std::string& bytes, Track_t& track)
{
    std::stringbuf buffer(bytes, std::ios_base::in);
    basic_istream in(&buffer);
    // Reads straight into the caller's track, which may be partly filled by the time a failure is
    // found below.
    track.Read(in);
    if (in.fail()) throw BadStream_t("UDB_Clipboard", __LINE__, "track item does not parse");
}

void ReadWaypointsItem(const std::string& bytes, WaypointList_t& waypoints)
{
    std::stringbuf buffer(bytes, std::ios_base::in);
    basic_istream in(&buffer);
    std::uint32_t count = 0;
    bin::ReadU32(in, count);
    // The count comes from the bytes themselves, so it is held against the smallest size of an
    // entry, the least key plus 30 bytes of payload, before it decides how much memory is
    // reserved.
    if (!CountFits(in, count, kMinWaypointKeyBytes + kMinWaypointBytes)) throw BadStream_t("UDB_Clipboard", __LINE__, "waypoint count");
    WaypointList_t list;
    list.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        WaypointId_t key;
        Waypoint_t waypoint;
        key.Read(in);
        waypoint.Read(in);
        // Tested after each entry, so a stream that ends early stops the loop at once rather than
        // adding empty waypoints up to the count.
        if (in.fail()) throw BadStream_t("UDB_Clipboard", __LINE__, "waypoint item does not parse");
        list.emplace_back(key, waypoint);
    }
    // Handed over only when the whole list has been read; a throw above leaves the caller's list
    // as it was.
    waypoints = std::move(list);
}

bool PasteDatabase(const ClipboardSource_t& source, Database_t& database)
{
    return PasteItem(source, ClipboardKind_t::kDatabase, [&](const std::string& b) { ReadDatabaseItem(b, database); });
}

bool PasteTrack(const ClipboardSource_t& source, Track_t& track)
{
    return PasteItem(source, ClipboardKind_t::kTrack, [&](const std::string& b) { ReadTrackItem(b, track); });
}

bool PasteWaypoints(const ClipboardSource_t& source, WaypointList_t& waypoints)
{
    return PasteItem(source, ClipboardKind_t::kWaypoints, [&](const std::string& b) { ReadWaypointsItem(b, waypoints); });
}

} // namespace udb
