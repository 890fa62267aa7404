// User-data streams and files: round trips in every version and file kind, damaged and newer
// files, the clipboard items, and a writer killed at random moments.
#include "UDB_TestSupport.h"

#include "udb/UDB_Clipboard.h"
#include "udb/UDB_File.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace udb;
using udbtest::Bytes_t;

std::string FileTestStrings(std::uint32_t id)
{
    return id == kRouteFromToString ? "%0 to %1" : "#" + std::to_string(id);
}

class TempFolder_t {
public:
    std::string File(const std::string& name) const { return dir_ / name; }

private:
    support::TempDir_t dir_;
};

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A database with every kind of record and values the older versions replace.
void Fill(Database_t& db, int seed)
{
    const WaypointId_t a(Name_t("Alpha" + std::to_string(seed)));
    const WaypointId_t b(Name_t("Bravo"), WaypointId_t::kMapIntersection, "ED", 5, 6, {31, 1, 2, 3, 4, 5, 6, 7}, 300, 99);
    Waypoint_t wa = udbtest::WaypointAt(100 * seed, -200);
    wa.color = 17;
    wa.symbol = 510;
    wa.link = "http://example.org";
    wa.time.Assign(glo::Time_t::FromSeconds(1600000000));
    wa.proximity.Assign(25.0);
    db.InsertWaypoint(a, wa);
    db.InsertWaypoint(b, udbtest::WaypointAt(5000, 6000));
    Route_t route;
    route.AppendWaypoint(a, Path_t());
    route.AppendWaypoint(b, Path_t(a, b, db));
    route.points[0].leg.linkKey = {9, 8, 7, 6, 5, 4, 3, 2};
    route.link = "http://route";
    RouteId_t key;
    db.InsertRoute(key, route);
    Track_t track;
    for (int i = 0; i < 250; ++i)
        track.AppendPoint(Trackpoint_t(geo::Position_t(i * 10, i * 20, 1.0 * i), glo::Time_t::FromSeconds(1000 + i),
                                       glo::Optional_t<double>(), 15.5));
    track.color = 17;
    track.name = "Evening";
    db.InsertTrack(TrackId_t("Sail"), track);
    db.SetActiveRoute(ActiveRoute_t{key, 3});
    Map_t map(7, 8, "Coast");
    map.values = {1, 2, 3};
    db.InsertMap(map);
    db.EndTransaction();
}

class UdbFile : public ::testing::Test {
protected:
    void SetUp() override { previous_ = glo::SetStringLoader(&FileTestStrings); }
    void TearDown() override { glo::SetStringLoader(previous_); }
    glo::StringLoader_t previous_ = nullptr;
};

TEST_F(UdbFile, RoundTripsInEveryVersionAndFileKind)
{
    Database_t db(Name_t("W"), 6);
    Fill(db, 1);
    TempFolder_t folder;
    struct Row_t {
        const char* label;
        const doc::Info_t& header;
        const char* file;
        bool keepsNewFields;
    } rows[] = {
        {"current .udb", FileHeader(), "DOZ.udb", true},
        {"previous .udb", FileHeaderPrevious(), "Old.udb", false},
        {"oldest .dvh", FileHeaderOldest(), "DOZ.dvh", false},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        const std::string path = folder.File(row.file);
        SaveDatabaseFile(path, db, row.header);
        const auto back = LoadDatabaseFile(path, Name_t("W"), 6);
        // Written again with the same header, the copy gives the same bytes.
        EXPECT_EQ(WriteDatabaseStream(*back, row.header), WriteDatabaseStream(db, row.header));
        const auto& w = back->GetWaypoints().begin()->second;
        EXPECT_EQ(w.symbol == 510, row.keepsNewFields);
        EXPECT_EQ(back->GetRoutes().begin()->second.points[0].leg.linkKey[0] == 9, row.keepsNewFields);
        EXPECT_EQ(back->GetTracks().begin()->second.PointCount(), 250u);
        EXPECT_EQ(back->GetActiveRoute().size(), 1u);
        EXPECT_EQ(back->GetMaps().begin()->values, (std::vector<std::uint32_t>{1, 2, 3}));
    }
    // The current form keeps everything.
    const auto back = LoadDatabaseFile(folder.File("DOZ.udb"), Name_t("W"), 6);
    EXPECT_EQ(back->GetWaypoints().begin()->second, db.GetWaypoints().begin()->second);
    EXPECT_TRUE(SameTrack(back->GetTracks().begin()->second, db.GetTracks().begin()->second));
}

TEST_F(UdbFile, EmptyDatabaseAndHeaderOnly)
{
    Database_t empty(Name_t("W"), 6);
    const std::string bytes = WriteDatabaseStream(empty, FileHeader());
    Database_t back(Name_t("W"), 6);
    EXPECT_NO_THROW(ReadDatabaseStream(bytes, back));
    std::stringbuf buffer;
    basic_ostream headerOnly(FileHeader(), &buffer);
    Database_t none(Name_t("W"), 6);
    EXPECT_THROW(ReadDatabaseStream(buffer.str(), none), BadStream_t);
}

TEST_F(UdbFile, DamagedFilesAreErrorsNamingTheFile)
{
    Database_t db(Name_t("W"), 6);
    Fill(db, 2);
    const std::string good = WriteDatabaseStream(db, FileHeader());
    TempFolder_t folder;
    const std::string path = folder.File("Damaged.udb");
    // Every cut inside the body, and a few patched bytes.
    std::mt19937 random(3);
    std::size_t failures = 0;
    for (std::size_t n = good.size() - 1; n > 60; n -= 1 + random() % 40) {
        WriteFile(path, good.substr(0, n));
        try {
            LoadDatabaseFile(path, Name_t("W"), 6);
        } catch (const FileFormatError_t& e) {
            ++failures;
            EXPECT_EQ(e.GetPath(), path);
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
        }
    }
    EXPECT_GT(failures, 10u);
    // A record length far beyond the file: refused without allocating it.
    std::string huge = good;
    const std::size_t firstRecord = WriteDatabaseStream(Database_t(Name_t("W"), 6), FileHeader()).size() - 6 - 5;
    huge.replace(firstRecord, 4, Bytes_t().U32(0xFFFFFFF0).Str());
    WriteFile(path, huge);
    EXPECT_THROW(LoadDatabaseFile(path, Name_t("W"), 6), FileFormatError_t);
    // Duplicate waypoint keys: two identical 'W' records.
    Database_t one(Name_t("W"), 6);
    one.InsertWaypoint(WaypointId_t(Name_t("A")), Waypoint_t());
    const std::string single = WriteDatabaseStream(one, FileHeader());
    const std::string header = WriteDatabaseStream(Database_t(Name_t("W"), 6), FileHeader());
    const std::string wRecord = single.substr(header.size() - 11, single.size() - header.size());
    WriteFile(path, single.substr(0, header.size() - 11) + wRecord + single.substr(header.size() - 11));
    EXPECT_THROW(LoadDatabaseFile(path, Name_t("W"), 6), FileFormatError_t);
    // A newer data version is refused as such.
    std::string newer = good;
    newer[11] = 109;
    WriteFile(path, newer);
    EXPECT_THROW(LoadDatabaseFile(path, Name_t("W"), 6), NewerVersion_t);
    EXPECT_THROW(LoadDatabaseFile(folder.File("missing.udb"), Name_t("W"), 6), FileFormatError_t);
}

// A file cut anywhere, at a record boundary above all (where the records before the cut read
// without a fault), is damaged in every version: never half of the data taken as the whole.
TEST_F(UdbFile, EveryCutOfAStreamIsDamaged)
{
    Database_t db(Name_t("W"), 6);
    Fill(db, 1);
    for (const doc::Info_t* header : {&FileHeader(), &FileHeaderPrevious(), &FileHeaderOldest()}) {
        SCOPED_TRACE(header->dataVersion);
        const std::string whole = WriteDatabaseStream(db, *header);
        Database_t back(Name_t("W"), 6);
        ASSERT_NO_THROW(ReadDatabaseStream(whole, back));
        std::size_t boundaries = 0;
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            Database_t part(Name_t("W"), 6);
            try {
                ReadDatabaseStream(whole.substr(0, cut), part);
                ADD_FAILURE() << "a stream cut at " << cut << " of " << whole.size() << " bytes read without a fault";
            } catch (const BadStream_t& e) {
                if (e.Reason() == "the stream ends before its last record") ++boundaries;
            } catch (const glo::Exception_t&) {
            }
        }
        // A boundary after each record before the map set: 2 waypoints, a route, a track, the
        // active route and a map entry.
        EXPECT_EQ(boundaries, 6u);
    }
}

TEST_F(UdbFile, NamesThatAreNotTextAndCollidingKeys)
{
    // Two waypoints whose names collate equal but whose keys differ, and one name with bytes that
    // are not UTF-8: both come back under unique names, listed in the conversions.
    Bytes_t body;
    const doc::Info_t h = FileHeader();
    const auto wRecord = [&](const WaypointId_t& key) {
        return Bytes_t().Raw(udbtest::Payload(key, h)).Raw(udbtest::Payload(Waypoint_t(), h)).Str();
    };
    body.Record('W', wRecord(WaypointId_t(Name_t("Mark"))));
    body.Record('W', wRecord(WaypointId_t(Name_t("Mark"), 8)));
    body.Record('W', wRecord(WaypointId_t(Name_t("Bad\xFF"))));
    Route_t route;
    route.AppendWaypoint(WaypointId_t(Name_t("Bad\xFF")), Path_t());
    body.Record('R', Bytes_t().Raw(udbtest::Payload(RouteId_t(Name_t("R")), h)).Raw(udbtest::Payload(route, h)).Str());
    // A whole stream ends with its map-set record.
    body.Record('V', Bytes_t().Z("").U8(1).Str());
    std::stringbuf buffer;
    basic_ostream out(h, &buffer);
    Database_t db(Name_t("W"), 6);
    const auto conversions = ReadDatabaseStream(buffer.str() + body.Str(), db);
    EXPECT_EQ(db.GetWaypoints().size(), 3u);
    EXPECT_EQ(conversions.size(), 2u);
    const auto& converted = conversions.at(WaypointId_t(Name_t("Bad\xFF")));
    EXPECT_EQ(converted.name.GetText(), "Bad?");
    EXPECT_EQ(db.GetRoutes().begin()->second.points[0].id.name.GetText(), "Bad?");
}

// The rest of a stream first, then its routes (with the active route and the waypoints that
// stand in routes only) into the same database: the same data as one read of the whole stream,
// renamed waypoints followed. Rows: every kind of record; a route through a waypoint whose name
// is not text (renamed by the first read); a stream without routes.
TEST_F(UdbFile, TheRoutesReadAfterTheRest)
{
    const doc::Info_t h = FileHeader();
    const std::string everyKind = [] {
        Database_t db(Name_t("W"), 6);
        Fill(db, 1);
        return WriteDatabaseStream(db, FileHeader());
    }();
    const std::string renamed = [&h] {
        Bytes_t body;
        const auto wRecord = [&](const WaypointId_t& key) {
            return Bytes_t().Raw(udbtest::Payload(key, h)).Raw(udbtest::Payload(Waypoint_t(), h)).Str();
        };
        body.Record('W', wRecord(WaypointId_t(Name_t("Bad\xFF"))));
        body.Record('W', wRecord(WaypointId_t(Name_t("Via"), WaypointId_t::kMapIntersection, "ED", 5, 6, {}, 300, 99)));
        Route_t route;
        route.AppendWaypoint(WaypointId_t(Name_t("Bad\xFF")), Path_t());
        route.AppendWaypoint(WaypointId_t(Name_t("Via"), WaypointId_t::kMapIntersection, "ED", 5, 6, {}, 300, 99), Path_t());
        body.Record('R', Bytes_t().Raw(udbtest::Payload(RouteId_t(Name_t("R")), h)).Raw(udbtest::Payload(route, h)).Str());
        body.Record('V', Bytes_t().Z("").U8(1).Str());
        std::stringbuf buffer;
        basic_ostream out(h, &buffer);
        return buffer.str() + body.Str();
    }();
    const std::string noRoutes = [] {
        Database_t db(Name_t("W"), 6);
        db.InsertWaypoint(WaypointId_t(Name_t("Home")), udbtest::WaypointAt(10, 20));
        return WriteDatabaseStream(db, FileHeader());
    }();
    const struct {
        const char* label;
        const std::string& stream;
        std::size_t routes;
    } rows[] = {{"every kind of record", everyKind, 1}, {"a renamed waypoint", renamed, 1}, {"no routes", noRoutes, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        Database_t whole(Name_t("W"), 6);
        ReadDatabaseStream(row.stream, whole);
        Database_t split(Name_t("W"), 6);
        bool leftOut = false;
        const WaypointIdConversions_t first = ReadDatabaseStream(row.stream, split, StreamPart_t::kWithoutRoutes, {}, &leftOut);
        EXPECT_EQ(leftOut, row.routes != 0);
        EXPECT_TRUE(split.GetRoutes().empty());
        EXPECT_TRUE(split.GetActiveRoute().empty());
        for (const auto& [key, waypoint] : split.GetWaypoints()) EXPECT_EQ(key.type, WaypointId_t::kUser);
        EXPECT_EQ(split.GetTracks().size(), whole.GetTracks().size());
        ReadDatabaseStream(row.stream, split, StreamPart_t::kRoutesOnly, first);
        EXPECT_EQ(split.GetRoutes().size(), row.routes);
        EXPECT_EQ(WriteDatabaseStream(split, h), WriteDatabaseStream(whole, h));
    }
}

TEST_F(UdbFile, HeaderlessOlderForm)
{
    const doc::Info_t zero = [] {
        doc::Info_t h;
        h.headerVersion = 0;
        return h;
    }();
    Waypoint_t w = udbtest::WaypointAt(77, 88);
    Bytes_t old;
    // The oldest key: a one-byte refWord and no refMap.
    Bytes_t key;
    key.Z("Old").I32(0).Z("").U32(0).U32(0xFFFFFFFF).Raw(std::string(8, '\xFF')).U8(0);
    old.OldRecord('W', key.Raw(udbtest::Payload(w, zero)));
    old.OldRecord('V', Bytes_t().Z("Set").U8(0));
    Database_t db(Name_t("W"), 6);
    journal::Journal_t journal;
    db.SetJournal(&journal);
    ReadDatabaseStream(old, db);
    EXPECT_TRUE(journal.IsEmpty());  // reading a file is not undoable
    db.SetJournal(nullptr);
    EXPECT_EQ(db.GetWaypoints().at(WaypointId_t(Name_t("Old"))), w);
    EXPECT_EQ(db.GetMapSet().name, "Set");
    Database_t cut(Name_t("W"), 6);
    EXPECT_THROW(ReadDatabaseStream(old.Str().substr(0, old.Str().size() - 2), cut), BadStream_t);
}

TEST_F(UdbFile, HeaderlessNamesThatAreNotTextReadAsInTheCurrentForm)
{
    // Names with bytes that are not UTF-8 in the header-less form: they come back sanitized as a
    // stream with header gives them, the route follows its renamed waypoint and the active route its
    // renamed route, valid names stay, and what is read writes a stream that reads back the same.
    const doc::Info_t zero = [] {
        doc::Info_t h;
        h.headerVersion = 0;
        return h;
    }();
    const doc::Info_t oldest = [] {
        doc::Info_t h;
        h.signature = 0;
        h.dataVersion = 0;
        h.headerVersion = 0;
        return h;
    }();
    const auto oldKey = [](const std::string& name) {
        return Bytes_t().Z(name).I32(0).Z("").U32(0).U32(0xFFFFFFFF).Raw(std::string(8, '\xFF')).U8(0).Str();
    };
    Bytes_t old;
    old.OldRecord('W', Bytes_t().Raw(oldKey("Good")).Raw(udbtest::Payload(udbtest::WaypointAt(1, 2), zero)).Str());
    old.OldRecord('W', Bytes_t().Raw(oldKey("Bad\xFF")).Raw(udbtest::Payload(udbtest::WaypointAt(3, 4), zero)).Str());
    // A route through both: the box of an empty route, two points with the oldest keys and legs.
    const std::string empty = udbtest::Payload(Route_t(), oldest);
    Bytes_t route;
    route.Raw(empty.substr(0, empty.size() - 4)).U32(2);
    // Legs too hold a one-byte refWord there (after name, type, road value and map id).
    const std::string leg = udbtest::Payload(Path_t(), oldest).erase(13, 1);
    for (const char* name : {"Good", "Bad\xFF"}) route.Raw(oldKey(name)).Raw(leg);
    old.OldRecord('R', Bytes_t().Raw(udbtest::Payload(RouteId_t(Name_t("Rte\xFE")), oldest)).Raw(route.Str()).Str());
    old.OldRecord('0', udbtest::Payload(ActiveRoute_t{RouteId_t(Name_t("Rte\xFE")), 2}, oldest));
    // A track named by the single byte 0xD2, as a fuzzer found it.
    old.Raw(std::string("\x54\x10\x00\xd2\x00\x00\x02\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff\x00", 19));

    Database_t db(Name_t("W"), 6);
    ReadDatabaseStream(old, db);
    std::vector<std::string> waypoints;
    for (const auto& w : db.GetWaypoints()) waypoints.push_back(w.first.name.GetText());
    EXPECT_EQ(waypoints, (std::vector<std::string>{"Bad?", "Good"}));
    ASSERT_EQ(db.GetRoutes().size(), 1u);
    const auto& stored = *db.GetRoutes().begin();
    EXPECT_EQ(stored.first.name.GetText(), "Rte?");
    ASSERT_EQ(stored.second.points.size(), 2u);
    EXPECT_EQ(stored.second.points[0].id.name.GetText(), "Good");
    EXPECT_EQ(stored.second.points[1].id.name.GetText(), "Bad?");
    ASSERT_EQ(db.GetActiveRoute().size(), 1u);
    EXPECT_EQ(db.GetActiveRoute().front().key.name.GetText(), "Rte?");
    ASSERT_EQ(db.GetTracks().size(), 1u);
    EXPECT_EQ(db.GetTracks().begin()->first.Text(), "?");

    const std::string written = WriteDatabaseStream(db, FileHeader());
    Database_t again(Name_t("W"), 6);
    ReadDatabaseStream(written, again);
    EXPECT_EQ(WriteDatabaseStream(again, FileHeader()), written);
}

class FakeClipboard_t : public ClipboardSource_t {
public:
    std::map<std::string, std::string> items;
    bool IsFormatAvailable(const std::string& f) const override { return items.count(f) != 0; }
    bool GetBytes(const std::string& f, std::string& bytes) const override
    {
        const auto i = items.find(f);
        if (i == items.end()) return false;
        bytes = i->second;
        return true;
    }
};

TEST_F(UdbFile, ClipboardItems)
{
    Database_t db(Name_t("W"), 6);
    Fill(db, 3);
    FakeClipboard_t clipboard;
    for (const auto& item : CopyDatabaseToClipboard(db)) clipboard.items[item.format] = item.bytes;
    EXPECT_EQ(clipboard.items.count("VELMOR UDB108 Database"), 1u);
    EXPECT_EQ(clipboard.items.count("VELMOR UDB107 Database"), 1u);
    EXPECT_TRUE(CanPaste(clipboard, ClipboardKind_t::kDatabase));
    EXPECT_FALSE(CanPaste(clipboard, ClipboardKind_t::kTrack));
    Database_t pasted(Name_t("W"), 6);
    ASSERT_TRUE(PasteDatabase(clipboard, pasted));
    EXPECT_EQ(WriteDatabaseStream(pasted, FileHeader()), WriteDatabaseStream(db, FileHeader()));
    // Only the previous version offered: it is read, without what that version does not carry.
    clipboard.items.erase("VELMOR UDB108 Database");
    Database_t previous(Name_t("W"), 6);
    ASSERT_TRUE(PasteDatabase(clipboard, previous));
    EXPECT_EQ(previous.GetWaypoints().begin()->second.symbol, 18);

    const Track_t& track = db.GetTracks().begin()->second;
    for (const auto& item : CopyTrackToClipboard(track)) clipboard.items[item.format] = item.bytes;
    Track_t back;
    ASSERT_TRUE(PasteTrack(clipboard, back));
    EXPECT_TRUE(SameTrack(back, track));

    WaypointList_t list(db.GetWaypoints().begin(), db.GetWaypoints().end());
    for (const auto& item : CopyWaypointsToClipboard(list)) clipboard.items[item.format] = item.bytes;
    WaypointList_t pastedList;
    ASSERT_TRUE(PasteWaypoints(clipboard, pastedList));
    ASSERT_EQ(pastedList.size(), 2u);
    EXPECT_EQ(pastedList[0].second, list[0].second);
    // A count that the bytes cannot hold, and a header that does not read.
    std::string bad = clipboard.items["VELMOR UDB108 Waypoints"];
    const std::size_t headerSize = bad.size() - udbtest::Payload(list[0].first, FileHeader()).size() -
                                   udbtest::Payload(list[0].second, FileHeader()).size() -
                                   udbtest::Payload(list[1].first, FileHeader()).size() -
                                   udbtest::Payload(list[1].second, FileHeader()).size() - 4;
    bad.replace(headerSize, 4, Bytes_t().U32(100000000).Str());
    EXPECT_THROW(ReadWaypointsItem(bad, pastedList), BadStream_t);
    Database_t junk(Name_t("W"), 6);
    EXPECT_THROW(ReadDatabaseItem("DvR", junk), BadStream_t);
    FakeClipboard_t empty;
    EXPECT_FALSE(PasteDatabase(empty, junk));
}

// A child process writes two versions of a file in turn until it is killed; every time, the file
// holds one of the versions complete.
TEST_F(UdbFile, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFile)
{
    Database_t first(Name_t("W"), 6);
    Fill(first, 4);
    Database_t second(Name_t("W"), 6);
    Fill(second, 5);
    for (int i = 0; i < 300; ++i)
        second.InsertWaypoint(WaypointId_t(Name_t("Extra" + std::to_string(i))), udbtest::WaypointAt(i, i));
    const std::string bytesA = WriteDatabaseStream(first, FileHeader());
    const std::string bytesB = WriteDatabaseStream(second, FileHeader());
    TempFolder_t folder;
    const std::string path = folder.File("DOZ.udb");
    const auto started = std::chrono::steady_clock::now();
    SaveDatabaseFile(path, first, FileHeader());
    // Kill within a few save times, so that some rounds end mid-write and others after a save.
    const auto saveMicros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    const auto window = static_cast<unsigned>(std::max<long long>(20000, 6 * saveMicros));
    std::mt19937 random(11);
    int seenB = 0;
    for (int round = 0; round < 200; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned i = 0;; ++i) {
                try {
                    SaveDatabaseFile(path, i % 2 ? first : second, FileHeader());
                } catch (...) {
                    ::_exit(3);
                }
            }
        }
        // Every tenth round waits long enough for the writer to get through a save even when the
        // machine is busy (otherwise a slow run may kill every writer mid-write).
        ::usleep(static_cast<useconds_t>(round % 10 == 9 ? 8 * window : random() % window));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer failed in round " << round;
        std::ifstream in(path, std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(now == bytesA || now == bytesB) << "round " << round << ": " << now.size() << " bytes";
        seenB += now == bytesB ? 1 : 0;
    }
    // The writer did get through: the file changed between the two versions.
    EXPECT_GT(seenB, 0);
    EXPECT_LT(seenB, 200);
    EXPECT_NO_THROW(LoadDatabaseFile(path, Name_t("W"), 6));
}

} // namespace
