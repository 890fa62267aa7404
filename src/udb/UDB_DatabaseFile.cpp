// The body records of a user-data stream and their readers.
//
//   'W' waypoint key, waypoint     'R' route key, route     'T' track key, track
//   '0' route key, u8 value        'L' map entry            'V' map-set record
//
// Written in this order, each framed as a bin::record_t after the header. The header-less older
// form frames the same payloads as bin::oldrecord_t and is read with every version test false.

#include "udb/UDB_Database.h"
#include "udb/UDB_ByteBuffers.h"

#include "bin/BIN_Record.h"
#include "glo/GLO_MBString.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace udb {

namespace {

constexpr char kWaypointRecord = 'W';
constexpr char kRouteRecord = 'R';
constexpr char kTrackRecord = 'T';
constexpr char kActiveRouteRecord = '0';
constexpr char kMapRecord = 'L';
constexpr char kMapSetRecord = 'V';

// Builds the payload in memory first, because the length goes out before the bytes it counts. A
// record that fails or grows past the u32 limit adds nothing to out and leaves failbit there, so
// callers can test out once after all records.
template <class Writer>
void WriteBodyRecord(basic_ostream& out, char type, Writer&& write)
{
    // One payload buffer for all the records a thread writes, so that a record costs no allocation
    // once the buffer has grown to the largest payload.
    thread_local ByteSink_t buffer;
    // The buffer still holds the previous record of this thread.
    buffer.Clear();
    basic_ostream payload(out.Header(), &buffer, basic_ostream::PayloadTag_t{});
    write(payload);
    if (!payload.good() || buffer.Size() > std::numeric_limits<std::uint32_t>::max()) {
        out.setstate(std::ios_base::failbit);
        return;
    }
    // The record_t framing: u32 payload length, the type, the payload.
    bin::WriteU32(out, static_cast<std::uint32_t>(buffer.Size()));
    // The length leaves out the type byte: a 10-byte waypoint payload takes 15 bytes, 0A 00 00 00,
    // 'W' and the 10 bytes.
    out.put(type);
    out.write(buffer.Data(), static_cast<std::streamsize>(buffer.Size()));
}

// Reads the next record_t of a stream held in memory in place; the same states as bin::ReadRecord:
// failed at the end of the stream, failed and bad when the stream ends inside a record.
bool ReadRecordInPlace(basic_istream& in, ByteView_t& bytes, char& type, const char*& payload, std::size_t& length)
{
    std::uint32_t size = 0;
    bin::ReadU32(in, size);
    if (!in) {
        // Nothing read means a regular end between records; one to three bytes mean the length
        // itself was cut, and badbit tells the two apart.
        if (in.gcount() > 0) in.setstate(std::ios_base::failbit | std::ios_base::badbit);
        return false;
    }
    const auto t = in.get();
    // The length comes from the stream, so it is compared with the bytes left before payload is
    // handed out: length 20 with 12 bytes left is a cut record.
    if (!in || bytes.Left() < size) {
        in.setstate(std::ios_base::failbit | std::ios_base::badbit);
        return false;
    }
    type = std::char_traits<char>::to_char_type(t);
    // No copy is made: payload points into the memory behind bytes and lasts as long as that
    // memory does.
    payload = bytes.Position();
    length = size;
    // bytes is the buffer of in, so skipping here puts the next read at the following record's
    // length.
    bytes.Skip(size);
    return true;
}

// Reads key and value from a payload; a payload that does not parse is the stream's fault.
template <class... Fields>
void ReadPayload(basic_istream& payload, const char* what, Fields&... fields)
{
    (fields.Read(payload), ...);
    // The fold reads the fields in argument order, so callers pass the key before the value. Bytes
    // left over after the last field raise no error.
    if (payload.fail()) throw BadStream_t("UDB_Database", __LINE__, std::string(what) + " payload does not parse");
}

// ReadOldFile gives this header to each payload stream; with both versions at zero the field
// readers take the oldest layout.
doc::Info_t OldFileHeader()
{
    doc::Info_t header;
    header.signature = 0;
    header.dataVersion = 0;
    header.headerVersion = 0;
    return header;
}

} // namespace

// The order serves Merge: routes come after the waypoints their points name, the active route
// after the routes it is looked up in. The map-set record is written even for an empty database,
// so a stream holds at least one record, and it stands last, where CheckStreamEnd expects it.
void Database_t::Write(basic_ostream& out) const
{
    for (const auto& w : waypoints_)
        WriteBodyRecord(out, kWaypointRecord, [&](basic_ostream& p) {
            // Key, then value, the order in which ReadPayload takes them back.
            w.first.Write(p);
            w.second.Write(p);
        });
    for (const auto& r : routes_)
        WriteBodyRecord(out, kRouteRecord, [&](basic_ostream& p) {
            r.first.Write(p);
            r.second.Write(p);
        });
    for (const auto& t : tracks_)
        WriteBodyRecord(out, kTrackRecord, [&](basic_ostream& p) {
            t.first.Write(p);
            t.second.Write(p);
        });
    // Only the front entry is written; without an active route there is no such record.
    if (!activeRoute_.empty())
        WriteBodyRecord(out, kActiveRouteRecord, [&](basic_ostream& p) { activeRoute_.front().Write(p); });
    for (const Map_t& m : maps_) WriteBodyRecord(out, kMapRecord, [&](basic_ostream& p) { m.Write(p); });
    WriteBodyRecord(out, kMapSetRecord, [&](basic_ostream& p) { GetMapSet().Write(p); });
}

// The working state of one Merge.
class MergeReader_t {
public:
    // earlier is copied, so the default temporary may go; it lets a routes-only read follow
    // waypoints renamed by a former read.
    MergeReader_t(Database_t& db, basic_istream& in, StreamPart_t part = StreamPart_t::kAll,
                  const WaypointIdConversions_t& earlier = {})
        : db_(db), in_(in), part_(part), conversions_(earlier)
    {
    }

    // Reads to the end, then places what had to wait: queued routes, queued tracks, pending
    // waypoints. A cut or empty stream is reported only after that, so db_ may already be changed
    // when Run throws.
    WaypointIdConversions_t Run()
    {
        // The waypoints are put into waypoints_ directly below, so the index is dropped first.
        db_.InvalidateWaypointIndex();
        if (auto* bytes = dynamic_cast<ByteView_t*>(in_.rdbuf())) {
            char type = 0;
            const char* at = nullptr;
            std::size_t length = 0;
            while (ReadRecordInPlace(in_, *bytes, type, at, length)) {
                ByteView_t view(at, at + length);
                basic_istream payload(in_.Header(), &view);
                Dispatch(type, payload);
            }
        } else {
            bin::record_t record;
            for (;;) {
                bin::ReadRecord(in_, record);
                if (in_.fail()) break;
                basic_istream payload(in_.Header(), record.rdbuf());
                Dispatch(record.GetType(), payload);
            }
        }
        const bool cutShort = in_.bad();
        // Repaired names are placed after all valid ones, so they are the ones that give way in a
        // clash.
        for (auto& entry : queuedRoutes_) {
            entry.first.name = Name_t(glo::MbSanitize(entry.first.name.GetText()));
            entry.first.autoNamed = 0;
            if (db_.routes_.count(entry.first) != 0) db_.MakeRouteKeyUnique(entry.first);
            InsertMergedRoute(entry.first, entry.second);
        }
        for (auto& entry : queuedTracks_) {
            TrackId_t key(glo::MbSanitize(entry.first.Text()));
            if (db_.tracks_.count(key) != 0) db_.MakeTrackKeyUnique(key);
            db_.Raise(kTracksChanged);
            if (!db_.tracks_.emplace(key, std::move(entry.second)).second)
                throw BadStream_t("UDB_Database", __LINE__, "track cannot be stored");
        }
        if (!pending_.empty()) InsertPending();
        db_.UpdateMapSetName();
        if (cutShort) throw BadStream_t("UDB_Database", __LINE__, "the stream ends inside a record");
        if (!recordRead_) throw BadStream_t("UDB_Database", __LINE__, "the stream holds no record");
        return conversions_;
    }

    bool LeftOut() const noexcept { return leftOut_; }

private:
    void Dispatch(char type, basic_istream& payload)
    {
        // A skipped record still counts as read, so a stream holding only the other part is not
        // reported as empty.
        if (part_ != StreamPart_t::kAll && !InPart(type, payload)) {
            recordRead_ = true;
            leftOut_ = true;
            return;
        }
        switch (type) {
        case kWaypointRecord: return Waypoint(payload);
        case kRouteRecord: return Route(payload);
        case kTrackRecord: return Track(payload);
        case kActiveRouteRecord: return ActiveRoute(payload);
        case kMapRecord: return Map(payload);
        case kMapSetRecord: return MapSet(payload);
        default: return;  // unknown records are skipped
        }
    }

    // Whether a record belongs to the part read; a waypoint's key tells whether it stands in
    // routes only (its payload is read again from the start when it is taken).
    bool InPart(char type, basic_istream& payload)
    {
        bool routes = false;
        switch (type) {
        case kRouteRecord:
        case kActiveRouteRecord: routes = true; break;
        case kWaypointRecord: {
            WaypointId_t key;
            key.Read(payload);
            if (payload.fail()) throw BadStream_t("UDB_Database", __LINE__, "waypoint payload does not parse");
            routes = key.type != WaypointId_t::kUser;
            payload.seekg(0);
            break;
        }
        default: break;
        }
        // A track leaves routes false: it is refused for kRoutesOnly and taken for the other part.
        return routes == (part_ == StreamPart_t::kRoutesOnly);
    }

    // A new key with a valid name is stored at once. One that equals a stored key in the map's
    // order but differs in some field, or whose name is not valid text, waits in pending_ for a
    // new name. A valid key identical to a stored one is a fault.
    void Waypoint(basic_istream& payload)
    {
        recordRead_ = true;
        WaypointId_t key;
        Waypoint_t waypoint;
        ReadPayload(payload, "waypoint", key, waypoint);
        const bool valid = glo::IsValidMbString(key.name.GetText());
        if (valid) {
            const auto existing = db_.waypoints_.find(key);
            if (existing == db_.waypoints_.end()) {
                db_.Raise(kWaypointsChanged);
                if (!db_.waypoints_.emplace(key, waypoint).second)
                    throw BadStream_t("UDB_Database", __LINE__, "waypoint cannot be stored");
                return;
            }
            if (IdenticalKeys(existing->first, key))
                throw BadStream_t("UDB_Database", __LINE__, "duplicate waypoint " + key.name.GetText());
        }
        if (!pending_.emplace(key, waypoint).second)
            throw BadStream_t("UDB_Database", __LINE__, "duplicate waypoint " + key.name.GetText());
    }

    // Only routes with invalid names wait; the rest are stored in stream order, after the
    // waypoints read before them.
    void Route(basic_istream& payload)
    {
        recordRead_ = true;
        RouteId_t key;
        Route_t route;
        ReadPayload(payload, "route", key, route);
        if (glo::IsValidMbString(key.name.GetText()))
            InsertMergedRoute(key, route);
        else
            queuedRoutes_.emplace_back(key, std::move(route));
    }

    void Track(basic_istream& payload)
    {
        recordRead_ = true;
        TrackId_t key;
        Track_t track;
        ReadPayload(payload, "track", key, track);
        // A repaired name is made unique at the end of Run, while a valid name that is already
        // taken is a fault.
        if (!glo::IsValidMbString(key.Text())) {
            queuedTracks_.emplace_back(key, std::move(track));
            return;
        }
        db_.Raise(kTracksChanged);
        if (!db_.tracks_.emplace(key, std::move(track)).second)
            throw BadStream_t("UDB_Database", __LINE__, "duplicate track " + key.Text());
    }

    void ActiveRoute(basic_istream& payload)
    {
        recordRead_ = true;
        ActiveRoute_t value;
        ReadPayload(payload, "active route", value);
        db_.Raise(kActiveRouteChanged);
        // The route must be stored already, and an active route present before the merge is not
        // replaced: the record is refused.
        if (!db_.activeRoute_.empty() || db_.routes_.count(value.key) == 0)
            throw BadStream_t("UDB_Database", __LINE__, "active route cannot be placed");
        db_.activeRoute_.push_back(value);
    }

    void Map(basic_istream& payload)
    {
        recordRead_ = true;
        Map_t map;
        ReadPayload(payload, "map entry", map);
        db_.Raise(kMapsChanged);
        if (!db_.maps_.insert(map).second) throw BadStream_t("UDB_Database", __LINE__, "duplicate map entry");
    }

    void MapSet(basic_istream& payload)
    {
        recordRead_ = true;
        MapSet_t set;
        ReadPayload(payload, "map set", set);
        // Overwrites the front entry, which must exist; of several map-set records the last one
        // wins.
        db_.mapSets_.front().name = set.name;
        db_.mapSets_.front().automatic = set.automatic;
    }

    // Takes route by value because its point ids are rewritten. Pending waypoints go in first:
    // only then does conversions_ know the ids they end up with, and CheckNewRoute sees the
    // waypoints the points name.
    void InsertMergedRoute(const RouteId_t& key, Route_t route)
    {
        if (!pending_.empty()) InsertPending();
        if (!conversions_.empty())
            for (RouteWaypoint_t& p : route.points) {
                const auto converted = conversions_.find(p.id);
                if (converted != conversions_.end()) p.id = converted->second;
            }
        try {
            db_.CheckNewRoute(key, route);
        } catch (const glo::Exception_t& e) {
            // Callers get one kind of failure for a bad stream, whatever the route check threw.
            throw BadStream_t("UDB_Database", __LINE__, e.what());
        }
        db_.Raise(kRoutesChanged);
        db_.routes_.emplace(key, route);
    }

    // Later batches (waypoint records after a route) extend the conversion map.
    void InsertPending()
    {
        for (auto& entry : pending_) {
            WaypointId_t key = entry.first;
            const std::string sane = glo::MbSanitize(key.name.GetText());
            if (sane != key.name.GetText()) key.name = Name_t(sane);
            MakeWaypointNameUnique(db_, key);
            db_.Raise(kWaypointsChanged);
            if (!db_.waypoints_.emplace(key, entry.second).second)
                throw BadStream_t("UDB_Database", __LINE__, "waypoint cannot be stored");
            // Filed under the id as read, since that is what route points carry: if A became B, a
            // point with A is set to B.
            conversions_[entry.first] = key;
        }
        // Emptied, or the next batch would insert these again under further names.
        pending_.clear();
    }

    Database_t& db_;
    basic_istream& in_;
    StreamPart_t part_;
    bool leftOut_ = false;
    // Ordered by all fields, so that two keys the waypoint map holds equal can wait side by side.
    std::map<WaypointId_t, Waypoint_t, LessAllFields_t> pending_;
    // Id as read to id as stored, starting from the conversions of an earlier read.
    WaypointIdConversions_t conversions_;
    std::deque<std::pair<RouteId_t, Route_t>> queuedRoutes_;
    std::deque<std::pair<TrackId_t, Track_t>> queuedTracks_;
    bool recordRead_ = false;
};

WaypointIdConversions_t Database_t::Merge(basic_istream& in)
{
    return MergeReader_t(*this, in).Run();
}

WaypointIdConversions_t Database_t::Merge(basic_istream& in, StreamPart_t part, const WaypointIdConversions_t& earlier,
                                          bool* leftOut)
{
    MergeReader_t reader(*this, in, part, earlier);
    WaypointIdConversions_t conversions = reader.Run();
    // Not reached when Run throws; leftOut then keeps its value.
    if (leftOut) *leftOut = reader.LeftOut();
    return conversions;
}

// Unlike Merge, stores through the Insert and Set methods and repairs names as records come,
// without queues.
void Database_t::ReadOldFile(bin::basic_istream& in)
{
    const doc::Info_t header = OldFileHeader();
    bool recordRead = false;
    // Names that are not valid text get the sanitized names Merge gives them, so that what this
    // reads writes a stream that reads back the same. Renamed waypoints are followed in the routes
    // read after them, renamed routes in the active route.
    WaypointIdConversions_t waypointRenames;
    std::vector<std::pair<std::string, RouteId_t>> routeRenames;
    bin::oldrecord_t record;
    for (;;) {
        bin::ReadOldRecord(in, record);
        if (in.fail()) break;
        basic_istream payload(header, record.rdbuf());
        switch (record.GetType()) {
        case kActiveRouteRecord: {
            ActiveRoute_t value;
            ReadPayload(payload, "active route", value);
            for (const auto& renamed : routeRenames)
                if (renamed.first == value.key.name.GetText()) value.key = renamed.second;
            SetActiveRoute(value);
            break;
        }
        case kMapRecord: {
            Map_t map;
            ReadPayload(payload, "map entry", map);
            InsertMap(map);
            break;
        }
        case kRouteRecord: {
            RouteId_t key;
            Route_t route;
            ReadPayload(payload, "route", key, route);
            for (RouteWaypoint_t& p : route.points) {
                const auto converted = waypointRenames.find(p.id);
                if (converted != waypointRenames.end()) p.id = converted->second;
            }
            // Kept before key.name is replaced, since the active route still refers to the old
            // text.
            const std::string text = key.name.GetText();
            if (!glo::IsValidMbString(text)) {
                key.name = Name_t(glo::MbSanitize(text));
                key.autoNamed = 0;
                if (routes_.count(key) != 0) MakeRouteKeyUnique(key);
                routeRenames.emplace_back(text, key);
            }
            InsertRoute(key, route);
            break;
        }
        case kTrackRecord: {
            TrackId_t key;
            Track_t track;
            ReadPayload(payload, "track", key, track);
            if (!glo::IsValidMbString(key.Text())) {
                key = TrackId_t(glo::MbSanitize(key.Text()));
                if (tracks_.count(key) != 0) MakeTrackKeyUnique(key);
            }
            InsertTrack(key, std::move(track));
            break;
        }
        case kMapSetRecord: {
            MapSet_t set;
            ReadPayload(payload, "map set", set);
            SetMapSet(set);
            break;
        }
        case kWaypointRecord: {
            WaypointId_t key;
            Waypoint_t waypoint;
            ReadPayload(payload, "waypoint", key, waypoint);
            if (!glo::IsValidMbString(key.name.GetText())) {
                // The untouched copy is the key the route points carry.
                const WaypointId_t original = key;
                key.name = Name_t(glo::MbSanitize(key.name.GetText()));
                MakeWaypointNameUnique(*this, key);
                waypointRenames[original] = key;
            }
            InsertWaypoint(key, waypoint);
            break;
        }
        // Skips the line after the switch, so a stream of unknown records alone counts as holding
        // none.
        default: continue;
        }
        recordRead = true;
    }
    if (in.bad()) throw BadStream_t("UDB_Database", __LINE__, "the stream ends inside a record");
    if (!recordRead) throw BadStream_t("UDB_Database", __LINE__, "the stream holds no record");
    // Empties the journal, if there is one, once the read is complete.
    if (GetJournal() != nullptr) GetJournal()->Clear();
}

} // namespace udb
