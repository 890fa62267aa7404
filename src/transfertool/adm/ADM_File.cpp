/*
 * Turns database waypoints, routes and tracks into card files and merges such files back. A writer
 * first converts its records and widens the shared descriptor tables to their texts, then writes a
 * provisional header, the list and, through WriteFooter, the final header and byte sum. ReadFile
 * checks header, version, footer and sum before ReadList picks the list reader for the kind, which
 * stores record by record. Offsets in the headers count from the start of the file. The helpers
 * share the file's current position, so the order of seeks, reads and writes matters.
 */
#include "ADM_File.h"
#include "ADM_Exceptions.h"
#include "ADM_RouteTrack.h"

#include "udb/UDB_Key.h"

#include <algorithm>

namespace adm {

namespace {

constexpr std::uint16_t kHeaderType = 0;
constexpr std::uint16_t kFooterType = 1;
constexpr std::uint16_t kListType = 2;
// Both list header sizes must match the fields written: a 2-byte type with five 32-bit values
// gives 22, and with seven gives 30.
constexpr std::uint32_t kWptListHeaderSize = 22;
constexpr std::uint32_t kRteListHeaderSize = 30;

// The fields go to the file one by one, so padding in this struct does not matter; their sizes 2 +
// 4 + 1 + 4 + 4 make up kFileHeaderSize, 15. The defaults describe a file whose list directly
// follows the header.
struct FileHeader_t {
    std::uint16_t type = kHeaderType;
    // Stays 0 in the provisional header; WriteFooter fills it in once the end of the list is
    // known.
    std::uint32_t footerOffset = 0;
    std::uint8_t kind = 0;
    std::uint32_t listOffset = kFileHeaderSize;
    std::uint32_t version = kFileVersion;
};

// The 30-byte header of route and track lists.
struct PairListHeader_t {
    std::uint16_t type = kListType;
    // Counts from the first byte of this header to the end of the last record, so the 30 header
    // bytes are included.
    std::uint32_t size = 0;
    // Table A describes the header of each route or track, table B the points that follow it.
    std::uint32_t offsetA = 0;
    std::uint32_t countA = 0;
    std::uint32_t offsetB = 0;
    std::uint32_t countB = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

void WriteHeader(dsk::FileIntf_t& file, const FileHeader_t& h)
{
    file.SeekAbsolute(0);
    WriteU16(file, h.type);
    WriteU32(file, h.footerOffset);
    WriteU8(file, h.kind);
    WriteU32(file, h.listOffset);
    WriteU32(file, h.version);
}

FileHeader_t ReadHeader(dsk::FileIntf_t& file)
{
    file.SeekAbsolute(0);
    FileHeader_t h;
    h.type = ReadU16(file);
    h.footerOffset = ReadU32(file);
    h.kind = ReadU8(file);
    h.listOffset = ReadU32(file);
    h.version = ReadU32(file);
    return h;
}

void WritePairListHeader(dsk::FileIntf_t& file, const PairListHeader_t& h)
{
    WriteU16(file, h.type);
    // The order here is the file layout and must stay the same as in ReadPairListHeader.
    for (std::uint32_t v : {h.size, h.offsetA, h.countA, h.offsetB, h.countB, h.first, h.count}) WriteU32(file, v);
}

PairListHeader_t ReadPairListHeader(dsk::FileIntf_t& file, std::uint32_t offset, const char* source)
{
    file.SeekAbsolute(offset);
    PairListHeader_t h;
    h.type = ReadU16(file);
    // Checked before the other fields are read, so that a wrong offset is reported under the
    // caller's record name and not followed further.
    if (h.type != kListType) throw InvalidFileFormat_t(source, __LINE__);
    for (std::uint32_t* v : {&h.size, &h.offsetA, &h.countA, &h.offsetB, &h.countB, &h.first, &h.count})
        *v = ReadU32(file);
    return h;
}

// Progress starts again for each list, counted in records, so a long track is a single step.
void StartProgress(thr::Progress_t& progress, std::uint32_t total)
{
    progress.SetDone(0);
    progress.SetTotal(total);
}

std::uint32_t CheckedSize(std::uint64_t size)
{
    // Leaves room for the 15 header and 10 footer bytes, so the offset of the file's end still
    // fits 32 bits: the largest size accepted is 4294967270. The argument is 64 bits wide so that
    // a too large product arrives here uncut.
    if (size > 0xFFFFFFFFu - kFileHeaderSize - kFooterSize)
        throw TooLarge_t(__FILE__, __LINE__, "The user data do not fit one data card file (4 GiB).");
    return static_cast<std::uint32_t>(size);
}

// Needs the file positioned just after the last list byte, because that position becomes both the
// footer offset and the length of the sum.
void WriteFooter(dsk::FileIntf_t& file, std::uint8_t kind)
{
    const std::uint32_t end = file.Tell();
    FileHeader_t header;
    header.kind = kind;
    header.footerOffset = end;
    // The final header must be in place before the sum is taken, since the sum covers the header
    // with its footer offset; a sum over the provisional header would be refused by ReadFile.
    WriteHeader(file, header);
    const std::uint32_t sum = ByteSum(file, end);
    // WriteHeader and ByteSum have moved the position, so go back to the end before the footer is
    // written.
    file.SeekAbsolute(end);
    WriteU16(file, kFooterType);
    WriteU32(file, kFooterSize);
    WriteU32(file, sum);
}

// Writes the provisional header, the list (route and track lists get their size afterwards),
// and the footer.
template <class Record_t>
void WritePairFile(dsk::FileIntf_t& file, thr::Progress_t& progress, std::uint8_t kind,
                   const std::vector<Record_t>& records, const DescriptorTable_t& a, const DescriptorTable_t& b)
{
    // The provisional header reserves the first 15 bytes, so that p below is 15 and the list
    // starts where listOffset says.
    FileHeader_t header;
    header.kind = kind;
    WriteHeader(file, header);
    const std::uint32_t p = file.Tell();
    PairListHeader_t list;
    list.offsetA = p + kRteListHeaderSize;
    list.countA = static_cast<std::uint32_t>(a.size());
    // A descriptor takes 4 bytes in the file. With p = 15, five fields in a and six in b, table A
    // is at 45, table B at 45 + 20 = 65 and the first record at 65 + 24 = 89.
    list.offsetB = list.offsetA + 4 * list.countA;
    list.countB = static_cast<std::uint32_t>(b.size());
    list.first = list.offsetB + 4 * list.countB;
    list.count = static_cast<std::uint32_t>(records.size());
    WritePairListHeader(file, list);
    WriteDescriptorTable(file, a);
    WriteDescriptorTable(file, b);
    StartProgress(progress, list.count);
    for (const Record_t& r : records) {
        r.Write(file, a, b);
        progress.Step();
    }
    // The records differ in length with their number of points, so the size is measured after
    // writing, and the list header is then written a second time over the first.
    list.size = file.Tell() - p;
    file.SeekAbsolute(p);
    WritePairListHeader(file, list);
    // Back to the end of the list, where WriteFooter expects the position.
    file.SeekAbsolute(p + list.size);
    WriteFooter(file, kind);
}

void ReadWaypointList(udb::Database_t& db, dsk::FileIntf_t& file, std::uint32_t offset, thr::Progress_t& progress)
{
    file.SeekAbsolute(offset);
    if (ReadU16(file) != kListType) throw InvalidFileFormat_t("ADM_WptListHeaderRecord", __LINE__);
    ReadU32(file);  // the list size
    // The list header gives the place of the table and of the first record separately, so both are
    // reached by seeking and need not follow the header directly.
    const std::uint32_t tableOffset = ReadU32(file);
    const std::uint32_t n = ReadU32(file);
    const std::uint32_t first = ReadU32(file);
    const std::uint32_t count = ReadU32(file);
    const DescriptorTable_t table = ReadDescriptorTable(file, tableOffset, n);
    StartProgress(progress, count);
    file.SeekAbsolute(first);
    // The count comes from the file, so it is compared with the record size before the loop relies
    // on it.
    CheckCountFits(file, count, RecordSize(table), "ADM_WptListHeaderRecord", __LINE__);
    Waypoint_t record;
    const udb::CollationHold_t collation;
    for (std::uint32_t i = 0; i < count; ++i) {
        record.Read(file, table);
        auto [key, waypoint] = record.ToUdb();
        db.InsertWaypointIfAbsent(key, std::move(waypoint));
        progress.Step();
    }
}


// A route point's waypoint: a new name is stored; an identical waypoint is the stored one; a user
// waypoint pushes a stored map waypoint aside to a unique name; otherwise it gets a unique name.
udb::WaypointId_t MergeRoutePoint(udb::Database_t& db, const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint)
{
    // The lookup can match a key that differs in detail from the one asked for, which is why
    // IdenticalKeys is asked again below before the stored waypoint is taken as the same.
    const auto stored = db.GetWaypoints().find(key);
    if (stored == db.GetWaypoints().end()) {
        db.InsertWaypoint(key, waypoint);
        return key;
    }
    if (udb::IdenticalKeys(stored->first, key) && stored->second == waypoint) return stored->first;
    if (key.type == udb::WaypointId_t::kUser && IsMapType(stored->first.type)) {
        // A copy, because ChangeWaypointKey changes the very entry that stored points to.
        const udb::WaypointId_t old = stored->first;
        udb::WaypointId_t moved = old;
        udb::MakeWaypointNameUnique(db, moved);
        // The map waypoint must leave the name before the user waypoint is inserted under it.
        // Changing its key, rather than deleting it, keeps the waypoint in the database.
        db.ChangeWaypointKey(old, moved);
        db.InsertWaypoint(key, waypoint);
        return key;
    }
    udb::WaypointId_t unique = key;
    udb::MakeWaypointNameUnique(db, unique);
    db.InsertWaypoint(unique, waypoint);
    return unique;
}

// Rebuilds a route by merging each point's waypoint first and then appending the key under which
// it was really stored, which may differ from the name in the file.
void StoreRoute(udb::Database_t& db, const Route_t& record)
{
    udb::Route_t route;
    for (const Waypoint_t& point : record.points) {
        const auto [incoming, waypoint] = point.ToUdb();
        const udb::WaypointId_t key = MergeRoutePoint(db, incoming, waypoint);
        udb::Path_t leg;
        // The first point has no predecessor and gets an empty leg; each later leg is a straight
        // line from the previous point's stored position.
        if (!route.points.empty()) {
            const auto from = db.GetWaypoints().find(route.points.back().id);
            glo::Assert(from != db.GetWaypoints().end(), "ADM_FileReader", __LINE__);
            leg.SetStraight(from->second.position, waypoint.position);
        }
        route.AppendWaypoint(key, leg);
    }
    // A record without points adds no route, as its name alone is not worth a key.
    if (route.points.empty()) return;
    udb::RouteId_t key(udb::Name_t(record.name));
    if (db.GetRoutes().count(key) != 0) db.MakeRouteKeyUnique(key);
    db.InsertRoute(key, route);
}

// A record with several segments becomes several tracks. They all arrive under one name, so the
// first takes it if it is free and the following ones are made unique against it.
void StoreTrack(udb::Database_t& db, const Track_t& record)
{
    for (auto& [key, track] : record.ToUdb()) {
        // ToUdb returns one empty piece for a record without points; it is dropped here.
        if (track.PointCount() == 0) continue;
        udb::TrackId_t unique = key;
        if (db.GetTracks().count(unique) != 0) db.MakeTrackKeyUnique(unique);
        db.InsertTrack(unique, std::move(track));
    }
}

template <class Record_t, class Store_t>
void ReadPairList(udb::Database_t& db, dsk::FileIntf_t& file, std::uint32_t offset, thr::Progress_t& progress,
                  const char* source, Store_t store)
{
    const PairListHeader_t list = ReadPairListHeader(file, offset, source);
    const DescriptorTable_t a = ReadDescriptorTable(file, list.offsetA, list.countA);
    const DescriptorTable_t b = ReadDescriptorTable(file, list.offsetB, list.countB);
    StartProgress(progress, list.count);
    file.SeekAbsolute(list.first);
    // Only the record headers are counted here, the least that the list can occupy; ReadPoints
    // checks the points of each record in turn.
    CheckCountFits(file, list.count, RecordSize(a), source, __LINE__);
    // One record serves the whole loop, which works because Read resets it first; otherwise fields
    // absent from the table would keep the previous record's values.
    Record_t record;
    for (std::uint32_t i = 0; i < list.count; ++i) {
        record.Read(file, a, b);
        store(db, record);
        progress.Step();
    }
}

void ReadList(udb::Database_t& db, dsk::FileIntf_t& file, const FileHeader_t& header, thr::Progress_t& progress)
{
    switch (header.kind) {
    case kWaypointFile:
    // Proximity files have the same list layout as waypoint files, so one reader serves both.
    case kProximityFile: ReadWaypointList(db, file, header.listOffset, progress); break;
    case kRouteFile: ReadPairList<Route_t>(db, file, header.listOffset, progress, "ADM_RteListHeaderRecord", StoreRoute); break;
    case kTrackFile: ReadPairList<Track_t>(db, file, header.listOffset, progress, "ADM_TrkListHeaderRecord", StoreTrack); break;
    default: break;  // a kind we do not know adds nothing
    }
}

} // namespace

const char* FileName(FileKind_t kind)
{
    switch (kind) {
    case kWaypointFile: return "USERDATA.WPT";
    case kProximityFile: return "USERDATA.PRX";
    case kRouteFile: return "USERDATA.RTE";
    // Tracks are the default, so a value outside the enumeration also yields this name.
    default: return "USERDATA.TRK";
    }
}

// Moves the file position to length; callers that go on reading or writing must seek themselves.
// The sum is unsigned and wraps at 32 bits, equally when writing and when checking.
std::uint32_t ByteSum(dsk::FileIntf_t& file, std::uint32_t length)
{
    file.SeekAbsolute(0);
    std::uint8_t piece[256];
    std::uint32_t sum = 0;
    for (std::uint32_t left = length; left != 0;) {
        // The last piece may be shorter: 600 bytes are read as 256, 256 and 88.
        const std::uint32_t n = std::min<std::uint32_t>(left, sizeof piece);
        file.Read(piece, n);
        for (std::uint32_t i = 0; i < n; ++i) sum += piece[i];
        left -= n;
    }
    return sum;
}

void ReadFile(FileReader_t& reader, dsk::FileIntf_t& file, thr::Progress_t& progress)
{
    const FileHeader_t header = ReadHeader(file);
    if (header.type != kHeaderType) throw InvalidFileFormat_t("ADM_FileHeaderRecord", __LINE__);
    // Only the hundreds count: 199 / 100 is 1 and is read, 200 / 100 is 2 and is refused.
    if (header.version / 100 > 1) throw VersionMismatch_t("ADM_FileReader", __LINE__);
    file.SeekAbsolute(header.footerOffset);
    if (ReadU16(file) != kFooterType) throw InvalidFileFormat_t("ADM_FileFooterRecord", __LINE__);
    ReadU32(file);  // the footer length
    const std::uint32_t sum = ReadU32(file);
    // The sum covers everything before the footer, so a damaged list is noticed before its offsets
    // and counts are used. Up to here a failure needs no rollback, as the database has not been
    // changed.
    if (ByteSum(file, header.footerOffset) != sum) throw InvalidFileFormat_t("ADM_FileReader", __LINE__);
    udb::Database_t& db = reader.GetDatabase();
    try {
        ReadList(db, file, header, progress);
    } catch (...) {
        // Undo first, then pass the same exception on with its type intact, so the caller can
        // still tell a format error from other failures.
        reader.GetJournal().Rollback();
        throw;
    }
    // Closes this file's changes after a complete merge, so that a failure in a later file does
    // not undo them.
    db.EndTransaction();
}

// Uses the same test as the proximity filter in WriteWaypointList, so it is true exactly when that
// list would hold a record.
bool FileWriter_t::HasProximityWaypoints() const
{
    return std::any_of(database_.GetWaypoints().begin(), database_.GetWaypoints().end(),
                       [](const auto& entry) { return entry.second.proximity.IsSet(); });
}

void FileWriter_t::WriteWaypoints(dsk::FileIntf_t& file, thr::Progress_t& progress) const
{
    WriteWaypointList(file, progress, kWaypointFile, false);
}

void FileWriter_t::WriteProximityWaypoints(dsk::FileIntf_t& file, thr::Progress_t& progress) const
{
    WriteWaypointList(file, progress, kProximityFile, true);
}

void FileWriter_t::WriteWaypointList(dsk::FileIntf_t& file, thr::Progress_t& progress, FileKind_t kind,
                                     bool proximity) const
{
    // The kinds 0 and 1 serve directly as descriptor table numbers; routes and tracks name theirs
    // separately.
    DescriptorTable_t table = GetDescriptorTable(kind);
    std::vector<Waypoint_t> records;
    for (const auto& [key, waypoint] : database_.GetWaypoints()) {
        // A user waypoint with a proximity distance passes both filters and so goes into both
        // files.
        if (proximity ? !waypoint.proximity.IsSet() : key.type != udb::WaypointId_t::kUser) continue;
        records.push_back(Waypoint_t::FromUdb(key, waypoint));
        // One table describes all records, so every text must have been seen before the table or a
        // record is written.
        records.back().GrowTextWidths(table);
    }
    const std::uint32_t n = static_cast<std::uint32_t>(table.size());
    const std::uint32_t count = static_cast<std::uint32_t>(records.size());
    // Here all records have equal length, so the list size is known beforehand and the header
    // needs no second writing. The 64-bit count keeps the product from wrapping before CheckedSize
    // sees it.
    const std::uint32_t size = CheckedSize(kWptListHeaderSize + 4 * n + std::uint64_t{count} * RecordSize(table));
    FileHeader_t header;
    header.kind = kind;
    WriteHeader(file, header);
    const std::uint32_t tableOffset = file.Tell() + kWptListHeaderSize;
    WriteU16(file, kListType);
    // The table follows the 22-byte list header at 15 + 22 = 37, and the records follow the table:
    // with 10 fields the first one is at 37 + 40 = 77.
    for (std::uint32_t v : {size, tableOffset, n, tableOffset + 4 * n, count}) WriteU32(file, v);
    WriteDescriptorTable(file, table);
    StartProgress(progress, count);
    for (const Waypoint_t& w : records) {
        w.Write(file, table);
        progress.Step();
    }
    WriteFooter(file, kind);
}

void FileWriter_t::WriteRoutes(dsk::FileIntf_t& file, thr::Progress_t& progress) const
{
    // Table 3 describes the route header, table 2 the waypoints of the route.
    DescriptorTable_t a = GetDescriptorTable(3);
    DescriptorTable_t b = GetDescriptorTable(2);
    std::vector<Route_t> records;
    std::uint64_t size = 0;
    for (const auto& [key, route] : database_.GetRoutes()) {
        records.push_back(Route_t::FromUdb(database_, key, route));
        records.back().GrowTextWidths(a, b);
        size += 1 + records.back().points.size();
    }
    // Each header and each point is charged with both record sizes, which over-counts the records:
    // one route of 3 points with sizes 20 and 50 counts as 4 * 70 = 280 instead of 170.
    CheckedSize(size * (RecordSize(a) + RecordSize(b)));
    WritePairFile(file, progress, kRouteFile, records, a, b);
}

void FileWriter_t::WriteTracks(dsk::FileIntf_t& file, thr::Progress_t& progress) const
{
    DescriptorTable_t a = GetDescriptorTable(4);
    DescriptorTable_t b = GetDescriptorTable(5);
    std::vector<Track_t> records;
    std::uint64_t size = 0;
    bool elevations = false;
    for (const auto& [key, track] : database_.GetTracks()) {
        records.push_back(Track_t::FromUdb(key, track));
        // Checked while collecting, before the file is touched, so a track that is too long leaves
        // no half-written file.
        records.back().CheckPointCount();
        records.back().GrowTextWidths(a);
        size += 1 + records.back().points.size();
        // One point with an elevation is enough to give the field to every point of the file, as
        // all tracks share table b.
        for (const Trackpoint_t& p : records.back().points) elevations = elevations || p.position.GetElevation().IsSet();
    }
    // Points with elevations get field 506 (float32 metres) after the six of the table, so that
    // the elevations come back; a reader that does not know it skips it by its width. Without
    // elevations the file is the plain six-field form.
    if (elevations) b.push_back({kTrackpointElevation, 4});
    // Must follow the added elevation field, whose 4 bytes per point belong in the size.
    CheckedSize(size * (RecordSize(a) + RecordSize(b)));
    WritePairFile(file, progress, kTrackFile, records, a, b);
}

} // namespace adm
