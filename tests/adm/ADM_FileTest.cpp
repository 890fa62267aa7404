// Whole user-data files, in memory and in a map image: the frame (header, list header, footer and
// its byte sum, versions), database to file to database (also from real GPX files), the merge
// rules of the reader, the undoing of a file that fails part way, and counts the file cannot hold.
#include "ADM_TestBytes.h"

#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Exceptions.h"
#include "gpx/GPX_Database.h"
#include "gpx/GPX_Document.h"
#include "transfertool/adm/ADM_Exceptions.h"
#include "transfertool/adm/ADM_File.h"
#include "support/SUP_ImageBuilder.h"
#include "support/SUP_ImageMedia.h"
#include "transfertool/adm/ADM_MemoryFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

using adm::MemoryFile_t;
using admtest::Bytes_t;
using admtest::Put16;
using admtest::Put32;
using admtest::Put8;

using Files_t = std::map<adm::FileKind_t, Bytes_t>;

// Writes the file of one kind into memory and returns its bytes. The progress object is new for
// each call, so the check at the end holds this one writer to the total it announced.
Bytes_t Write(const udb::Database_t& db, adm::FileKind_t kind)
{
    MemoryFile_t file(adm::FileName(kind));
    file.Open();
    thr::Progress_t progress;
    const adm::FileWriter_t writer(db);
    switch (kind) {
    case adm::kWaypointFile: writer.WriteWaypoints(file, progress); break;
    case adm::kProximityFile: writer.WriteProximityWaypoints(file, progress); break;
    case adm::kRouteFile: writer.WriteRoutes(file, progress); break;
    case adm::kTrackFile: writer.WriteTracks(file, progress); break;
    }
    EXPECT_EQ(progress.GetDone(), progress.GetTotal());
    return file.Bytes();
}

// One file of each kind, also for kinds the database has no objects for: these become files with a
// header, tables and a footer but no records.
Files_t WriteAll(const udb::Database_t& db)
{
    Files_t files;
    for (adm::FileKind_t kind : {adm::kWaypointFile, adm::kProximityFile, adm::kRouteFile, adm::kTrackFile})
        files[kind] = Write(db, kind);
    return files;
}

// Reads one file into the database behind the reader. The reader comes from the caller, so several
// files can go through the same one, and exceptions pass through for the tests to catch.
void Read(adm::FileReader_t& reader, const Bytes_t& bytes)
{
    // The same name serves all kinds, so the reader has to take the kind from the header and not
    // from the file name.
    MemoryFile_t file("USERDATA", bytes);
    file.Open();
    thr::Progress_t progress;
    adm::ReadFile(reader, file, progress);
}

// In the order of a receive.
void ReadAll(udb::Database_t& db, const Files_t& files)
{
    // One reader takes all four files. The order matters because a waypoint that is already stored
    // stays as it is when the waypoint file brings the same key: what the proximity file brought
    // before it is kept.
    adm::FileReader_t reader(db);
    for (adm::FileKind_t kind : {adm::kProximityFile, adm::kWaypointFile, adm::kRouteFile, adm::kTrackFile})
        Read(reader, files.at(kind));
}

// Expects a format error and an untouched database. The database is new and empty, so anything
// found in it afterwards would be left over from the refused file.
void ExpectRefused(const Bytes_t& bytes, const char* what)
{
    udb::Database_t db(udb::Name_t("T"), 15);
    adm::FileReader_t reader(db);
    EXPECT_THROW(Read(reader, bytes), adm::InvalidFileFormat_t) << what;
    EXPECT_TRUE(db.GetWaypoints().empty() && db.GetRoutes().empty() && db.GetTracks().empty()) << what;
}

// Stores a waypoint whose fields follow from its arguments, so tests can tell two points of the
// same name apart by latitude: "ONE" with 1000 lies at (1000, 2000) and has the comment "C ONE".
// Twice the latitude must still fit 32 bits. The returned key serves for routes and lookups.
udb::WaypointId_t AddWaypoint(udb::Database_t& db, const std::string& name, std::int32_t lat,
                              std::int32_t type = udb::WaypointId_t::kUser)
{
    const udb::WaypointId_t key(udb::Name_t(name), type);
    udb::Waypoint_t w;
    w.position = geo::Position_t(lat, lat * 2);
    w.comment = "C " + name;
    db.InsertWaypoint(key, w);
    return key;
}

// Each point gets a default path as its leg; after a round trip such a leg is expected to come
// back as a straight one with two points. The same key may occur more than once.
void AddRoute(udb::Database_t& db, const std::string& name, const std::vector<udb::WaypointId_t>& keys)
{
    udb::Route_t route;
    for (const auto& k : keys) route.AppendWaypoint(k, udb::Path_t());
    udb::RouteId_t key(udb::Name_t{name});
    db.InsertRoute(key, route);
}

// Pins the layout down by hand. The header takes 2 + 4 + 1 + 4 + 4 = 15 bytes, the list header 2 +
// 5 * 4 = 22, the ten descriptors 10 * 4 = 40. The footer therefore starts at 15 + 22 + 40 = 77,
// the value stored at byte 2, and its 10 bytes make 87.
TEST(AdmFile, EmptyWaypointFileByteForByte)
{
    Bytes_t expected;
    Put16(expected, 0);
    Put32(expected, 77);
    Put8(expected, 0);
    Put32(expected, 15);
    Put32(expected, 100);
    Put16(expected, 2);
    Put32(expected, 22 + 40);
    Put32(expected, 37);
    Put32(expected, 10);
    Put32(expected, 77);
    Put32(expected, 0);
    for (const auto& [id, width] : std::vector<std::pair<int, int>>{
             {0, 1}, {1, 4}, {2, 4}, {20, 0}, {21, 0}, {22, 2}, {23, 1}, {24, 4}, {25, 4}, {26, 4}}) {
        Put16(expected, id);
        Put16(expected, width);
    }
    // Taken before the footer is appended, so the sum covers the 77 bytes in front of the footer
    // and no byte of the footer itself.
    const std::uint32_t sum = admtest::Sum(expected, expected.size());
    Put16(expected, 1);
    Put32(expected, 10);
    Put32(expected, sum);
    ASSERT_EQ(expected.size(), 87u);

    udb::Database_t db(udb::Name_t("T"), 15);
    EXPECT_EQ(Write(db, adm::kWaypointFile), expected);
    // Each size is header, list header, descriptor tables and footer. The route file has two
    // tables, 12 and 76 bytes long, and a list header of 30: 15 + 30 + 12 + 76 + 10 = 143, which
    // puts its footer at 133.
    const std::pair<adm::FileKind_t, std::size_t> sizes[] = {
        {adm::kProximityFile, 15 + 22 + 80 + 10}, {adm::kRouteFile, 15 + 30 + 12 + 76 + 10}, {adm::kTrackFile, 15 + 30 + 20 + 24 + 10}};
    for (const auto& [kind, size] : sizes) {
        const Bytes_t bytes = Write(db, kind);
        EXPECT_EQ(bytes.size(), size) << int(kind);
        EXPECT_EQ(admtest::Get32(bytes, 2), size - 10);
        EXPECT_EQ(bytes[6], kind);
    }
    ReadAll(db, WriteAll(db));
    EXPECT_TRUE(db.GetWaypoints().empty() && db.GetRoutes().empty() && db.GetTracks().empty());
}

// Changes single bytes of a good file. Damage to the types, the contents or the sum has to give a
// format error, while offsets that lead outside the file give a position error from the file
// layer.
TEST(AdmFile, FrameChecks)
{
    udb::Database_t db(udb::Name_t("T"), 15);
    AddWaypoint(db, "ONE", 1000);
    const Bytes_t good = Write(db, adm::kWaypointFile);
    const std::uint32_t footer = admtest::Get32(good, 2);

    // The values are XORed into the file, not stored. As none is zero, each case surely changes
    // its byte: the list type 2 becomes 2 ^ 3 = 1, the footer type 1 becomes 0. Byte 40 lies in
    // the descriptor table, which starts at 37.
    const struct {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    } corrupt[] = {
        {"a byte of the list", 40, 0x5A},
        {"a byte of a record", footer - 3, 0x5A},
        {"the header type", 0, 1},
        {"the list type", 15, 3},
        {"the footer type", footer, 1},
        {"the byte sum", footer + 6, 0xFF},
    };
    for (const auto& c : corrupt) {
        Bytes_t bad = good;
        bad[c.at] ^= c.value;
        ExpectRefused(bad, c.what);
    }
    Bytes_t listType = good;
    listType[15] = 3;
    // With the sum made right again, only the check of the list type itself can refuse the file.
    admtest::FixSum(listType);
    ExpectRefused(listType, "the list type with a right sum");

    // The length stands in the footer, behind the bytes that are summed, so changing it from 10 to
    // 99 leaves the sum valid.
    Bytes_t length = good;
    length[footer + 2] = 99;
    udb::Database_t back(udb::Name_t("T"), 15);
    adm::FileReader_t reader(back);
    Read(reader, length);
    EXPECT_EQ(back.GetWaypoints().size(), 1u) << "the footer length is not checked";

    // The footer offset now points past the end of the file. The next case cuts the file to 10
    // bytes, fewer than the 15 of the header.
    Bytes_t beyond = good;
    admtest::Set32(beyond, 2, 5000);
    EXPECT_THROW(Read(reader, beyond), dsk::BadFilePosition_t);
    EXPECT_THROW(Read(reader, Bytes_t(good.begin(), good.begin() + 10)), dsk::BadFilePosition_t);
}

// Versions up to 199 are read, although the writer stores 100. The largest value guards against a
// signed comparison: taken as signed, 0xFFFFFFFF would be -1 and pass a test for less than 200.
TEST(AdmFile, VersionsAndUnknownKinds)
{
    udb::Database_t db(udb::Name_t("T"), 15);
    AddWaypoint(db, "ONE", 1000);
    const Bytes_t good = Write(db, adm::kWaypointFile);
    const struct {
        std::uint32_t version;
        bool accepted;
    } versions[] = {{0, true}, {100, true}, {199, true}, {200, false}, {0xFFFFFFFF, false}};
    for (const auto& v : versions) {
        Bytes_t bytes = good;
        admtest::Set32(bytes, 11, v.version);
        admtest::FixSum(bytes);
        udb::Database_t back(udb::Name_t("T"), 15);
        adm::FileReader_t reader(back);
        if (v.accepted) {
            Read(reader, bytes);
            EXPECT_EQ(back.GetWaypoints().size(), 1u) << v.version;
        } else {
            EXPECT_THROW(Read(reader, bytes), adm::VersionMismatch_t) << v.version;
            admtest::Set32(bytes, 2, 0);  // the footer check would fail as well: the version comes first
            EXPECT_THROW(Read(reader, bytes), adm::VersionMismatch_t) << v.version;
        }
    }
    // The writer's kinds end at 3 for tracks. A file of kind 4 with a valid frame is no error: it
    // is read without an exception and adds nothing.
    Bytes_t kind = good;
    kind[6] = 4;
    admtest::FixSum(kind);
    udb::Database_t back(udb::Name_t("T"), 15);
    adm::FileReader_t reader(back);
    Read(reader, kind);
    EXPECT_TRUE(back.GetWaypoints().empty());
}

// The common content of the round-trip tests: five waypoints, two routes and two tracks. It is
// chosen so that each of the four files carries something the others do not, and so that reading
// them gives the same keys again.
void FillDatabase(udb::Database_t& db)
{
    const auto a = AddWaypoint(db, "ALPHA", 100000);
    const auto b = AddWaypoint(db, "BRAVO", 200000);
    const auto c = AddWaypoint(db, "CHARLIE", -300000);
    // The stored waypoint is copied, changed and put back under its key, so the position and
    // comment from AddWaypoint remain.
    udb::Waypoint_t withProximity = db.GetWaypoints().find(b)->second;
    withProximity.proximity = 250.0;
    withProximity.depth = 3.5;
    withProximity.symbol = 8;
    db.UpdateWaypoint(b, withProximity);
    // The waypoint file holds user points but not map points, and SHOP is in no route. Its
    // proximity distance is what gets it into a file at all.
    const auto map = AddWaypoint(db, "SHOP", 400000, udb::WaypointId_t::kMapPoint);
    udb::Waypoint_t shop = db.GetWaypoints().find(map)->second;
    shop.proximity = 50.0;
    shop.address = "Städtle 1";
    db.UpdateWaypoint(map, shop);
    // ALPHA is visited twice. Both points have to come back as the one stored waypoint, or the
    // number of waypoints would grow.
    AddRoute(db, "TRIP", {a, c, a});
    // A map point without proximity, so the route SHOPPING is its only way into a file. Its key
    // has all parts filled, which makes the comparison of keys after the round trip meaningful.
    udb::Waypoint_t hut;
    hut.position = geo::Position_t(-5000, 6000);
    hut.address = "Alp 3";
    hut.crossRoad = "Weg";
    const udb::WaypointId_t hutKey(udb::Name_t("HUT"), udb::WaypointId_t::kMapPoint, {}, 7, 8, std::vector<std::uint8_t>(8, 3), 9);
    db.InsertWaypoint(hutKey, hut);
    // Route points carry no proximity: a route through SHOP or BRAVO would come back through
    // copies of them under names of their own.
    AddRoute(db, "SHOPPING", {c, hutKey});
    // Every second point has a depth, so the reader must keep set and unset values apart within
    // one track.
    udb::Track_t track;
    track.color = 5;
    for (int i = 0; i < 250; ++i)
        track.AppendPoint(udb::Trackpoint_t(geo::Position_t(i * 1000, -i * 700), glo::Time_t::FromSeconds(700000000 + i),
                                            i % 2 ? glo::Optional_t<double>(2.0) : glo::Optional_t<double>()));
    db.InsertTrack(udb::TrackId_t("MORNING RUN"), track);
    // The evening's points have elevations (every third none), which come back with them.
    udb::Track_t evening;
    // Same color, positions and times as the morning track, but hidden and without depths: the two
    // must not be merged or swapped.
    evening.color = 5;
    evening.display = false;
    for (int i = 0; i < 250; ++i) {
        geo::Position_t at(i * 1000, -i * 700);
        // The elevations run from 431.5 to 678.5. Halves of this size are exact in binary floating
        // point, even in 32 bits, so the test can compare them for equality.
        if (i % 3) at.SetElevation(430.5 + i);
        evening.AppendPoint(udb::Trackpoint_t(at, glo::Time_t::FromSeconds(700000000 + i)));
    }
    db.InsertTrack(udb::TrackId_t("EVENING"), evening);
}

// Compares everything field by field, not just by number. Equal sizes together with a successful
// lookup of each original key show that nothing was lost and nothing was added.
TEST(AdmFile, DatabaseToFilesToDatabase)
{
    udb::Database_t db(udb::Name_t("T"), 15);
    FillDatabase(db);
    udb::Database_t back(udb::Name_t("T"), 15);
    ReadAll(back, WriteAll(db));

    ASSERT_EQ(back.GetWaypoints().size(), db.GetWaypoints().size());
    for (const auto& [key, w] : db.GetWaypoints()) {
        const auto found = back.GetWaypoints().find(key);
        ASSERT_NE(found, back.GetWaypoints().end()) << key.name.GetText();
        // The lookup goes by the order of the map; this comparison also covers parts of the key
        // that the order may leave out.
        EXPECT_TRUE(udb::IdenticalKeys(found->first, key)) << key.name.GetText();
        EXPECT_TRUE(found->second == w) << key.name.GetText();
    }
    ASSERT_EQ(back.GetRoutes().size(), 2u);
    for (const auto& [key, route] : db.GetRoutes()) {
        const auto found = back.GetRoutes().find(key);
        ASSERT_NE(found, back.GetRoutes().end());
        ASSERT_EQ(found->second.points.size(), route.points.size());
        for (std::size_t i = 0; i < route.points.size(); ++i)
            EXPECT_TRUE(udb::IdenticalKeys(found->second.points[i].id, route.points[i].id)) << "the points reuse the waypoints";
        // Both routes have at least two points, so the first one has a leg to its successor.
        EXPECT_EQ(found->second.points[0].leg.points.size(), 2u) << "straight legs";
        EXPECT_EQ(found->second.points[0].leg.type, udb::Path_t::kStraight);
    }
    ASSERT_EQ(back.GetTracks().size(), 2u);
    for (const auto& [key, track] : db.GetTracks()) {
        const auto found = back.GetTracks().find(key);
        ASSERT_NE(found, back.GetTracks().end());
        EXPECT_EQ(found->second.display, track.display);
        EXPECT_EQ(found->second.color, track.color);
        const auto points = found->second.Points();
        const auto original = track.Points();
        // The sizes must agree before the loop may use one index for both tracks. It also shows
        // that the 250 points came back in one piece.
        ASSERT_EQ(points.size(), original.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_EQ(points[i].position, original[i].position);
            EXPECT_EQ(points[i].position.GetElevation().IsSet(), original[i].position.GetElevation().IsSet());
            if (original[i].position.GetElevation().IsSet())
                EXPECT_EQ(points[i].position.GetElevation().Get(), original[i].position.GetElevation().Get());
            EXPECT_EQ(points[i].time.Get(), original[i].time.Get());
            EXPECT_EQ(points[i].depth.IsSet(), original[i].depth.IsSet());
        }
    }
}

// What is stored wins over what is read. The database has its own ALPHA at latitude 5, while the
// files have one at 100000. The waypoint file must not move the stored one, and the route file,
// which needs the other position, must not bend its route to it.
TEST(AdmFile, WaypointsAlreadyReceivedStayAsTheyAre)
{
    udb::Database_t db(udb::Name_t("T"), 15);
    FillDatabase(db);
    const Files_t files = WriteAll(db);
    udb::Database_t back(udb::Name_t("T"), 15);
    const auto kept = AddWaypoint(back, "ALPHA", 5);
    adm::FileReader_t reader(back);
    Read(reader, files.at(adm::kWaypointFile));
    EXPECT_EQ(back.GetWaypoints().find(kept)->second.position.GetLatitude(), 5);
    // The stored ALPHA plus BRAVO and CHARLIE from the file; the map points SHOP and HUT are not
    // in the waypoint file.
    EXPECT_EQ(back.GetWaypoints().size(), 3u);

    Read(reader, files.at(adm::kRouteFile));
    const auto trip = back.GetRoutes().find(udb::RouteId_t(udb::Name_t("TRIP")));
    ASSERT_NE(trip, back.GetRoutes().end());
    EXPECT_NE(trip->second.points[0].id.name.GetText(), "ALPHA") << "a different ALPHA gets a name of its own";
    EXPECT_EQ(back.GetWaypoints().find(trip->second.points[0].id)->second.position.GetLatitude(), 100000);

    // Without stored waypoints the first reading makes them from the route points. The second
    // finds identical ones under the same names, so only the routes double, from 2 to 4.
    udb::Database_t fresh(udb::Name_t("T"), 15);
    adm::FileReader_t again(fresh);
    Read(again, files.at(adm::kRouteFile));
    const std::size_t waypoints = fresh.GetWaypoints().size();
    Read(again, files.at(adm::kRouteFile));
    EXPECT_EQ(fresh.GetRoutes().size(), 4u) << "a second reading adds the routes under keys of their own";
    EXPECT_EQ(fresh.GetWaypoints().size(), waypoints) << "identical points reuse the waypoints";
}

// Here the names clash across types: the route brings a user point SHOP, the database already has
// a map area SHOP. Both must survive, and the plain name must then lead to the user point.
TEST(AdmFile, UserPointPushesAStoredMapPointAside)
{
    udb::Database_t db(udb::Name_t("T"), 15);
    AddRoute(db, "R", {AddWaypoint(db, "SHOP", 10)});
    udb::Database_t back(udb::Name_t("T"), 15);
    AddWaypoint(back, "SHOP", 20, udb::WaypointId_t::kMapArea);
    adm::FileReader_t reader(back);
    Read(reader, Write(db, adm::kRouteFile));
    ASSERT_EQ(back.GetWaypoints().size(), 2u);
    const auto shop = back.GetWaypoints().find(udb::WaypointId_t(udb::Name_t("SHOP")));
    EXPECT_EQ(shop->first.type, udb::WaypointId_t::kUser);
    // With two waypoints in the map, this picks the other one: if the user point is first, one
    // step on from the beginning, otherwise the beginning itself.
    EXPECT_EQ(std::next(back.GetWaypoints().begin(), shop == back.GetWaypoints().begin() ? 1 : 0)->first.type,
              udb::WaypointId_t::kMapArea);
}

// Builds a track file by hand, with fewer fields than the writer's. Its two records are one
// without points, which must give no track, and one with five points, which must give three.
TEST(AdmFile, SplitTracksAndEmptyRecords)
{
    Bytes_t b;
    Put16(b, 0);
    Put32(b, 0);
    Put8(b, 3);
    Put32(b, 15);
    Put32(b, 100);
    // The list header takes 2 + 7 * 4 = 30 bytes and a descriptor 4. Table A thus starts at 45,
    // table B at 45 + 2 * 4 = 53, and the records at 53 + 3 * 4 = 65.
    const std::uint32_t tableA = 15 + 30, tableB = tableA + 8;
    const std::uint32_t first = tableB + 12;
    Put16(b, 2);
    for (std::uint32_t v : {0u, tableA, 2u, tableB, 3u, first, 2u}) Put32(b, v);
    for (int v : {301, 2, 304, 4, 500, 4, 501, 4, 504, 1}) Put16(b, v);
    Put16(b, 0);  // a record without points
    Put32(b, first + 6);
    Put16(b, 5);
    // A record is a 16-bit count and a 32-bit offset, 6 bytes. The points follow the two records,
    // at 65 + 12 = 77.
    Put32(b, first + 12);
    for (int i = 0; i < 5; ++i) {
        Put32(b, i * 100);
        Put32(b, i * 200);
        // A set flag starts a new piece at its point. Points 0 and 1 form the first piece, point 2
        // stands alone because point 3 starts again, and 3 and 4 form the last: 2, 1 and 2 points.
        Put8(b, i == 2 || i == 3 ? 1 : 0);
    }
    // The footer offset was left 0 in the header, as the size was not known then. It must be
    // filled in before the sum is taken, because the sum includes it.
    admtest::Set32(b, 2, static_cast<std::uint32_t>(b.size()));
    const std::uint32_t sum = admtest::Sum(b, b.size());
    Put16(b, 1);
    Put32(b, 10);
    Put32(b, sum);
    udb::Database_t db(udb::Name_t("T"), 15);
    adm::FileReader_t reader(db);
    Read(reader, b);
    std::vector<std::size_t> counts;
    for (const auto& [key, track] : db.GetTracks()) counts.push_back(track.PointCount());
    // The tracks come in the order of their keys, which need not be that of the file; sorting
    // makes the result independent of it.
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2, 2})) << "three pieces, each under a key of its own";
}

// Gives the offset of the first occurrence, or the size of the bytes if there is none, so a caller
// has to compare the result with the size before using it.
std::size_t Find(const Bytes_t& b, const std::string& text)
{
    return static_cast<std::size_t>(std::search(b.begin(), b.end(), text.begin(), text.end()) - b.begin());
}

// A file is taken whole or not at all. The damage sits in the last of three routes, so the reader
// has good routes and points behind it when it fails. These must go again, while the waypoints of
// the file read before stay.
TEST(AdmFile, AFailingFileIsUndoneAndEarlierFilesStay)
{
    udb::Database_t db(udb::Name_t("T"), 15);
    const auto a = AddWaypoint(db, "WA", 1);
    AddRoute(db, "RTA", {AddWaypoint(db, "PA1", 10), AddWaypoint(db, "PA2", 11)});
    AddRoute(db, "RTB", {AddWaypoint(db, "PB1", 20)});
    AddRoute(db, "RTC", {AddWaypoint(db, "PC1", 30), a});
    Bytes_t routes = Write(db, adm::kRouteFile);
    const std::size_t header = Find(routes, "RTC");
    ASSERT_LT(header, routes.size());
    // Behind the three letters of the name and four more bytes stands the offset of the route's
    // points. The latitude begins one byte into the first point.
    const std::uint32_t point = admtest::Get32(routes, header + 3 + 4);
    admtest::Set32(routes, point + 1, 0x40000001u);  // the latitude of PC1 beyond the pole
    // The sum has to fit the changed bytes, or the file would be refused for its sum before the
    // position is looked at.
    admtest::FixSum(routes);

    udb::Database_t back(udb::Name_t("T"), 15);
    adm::FileReader_t reader(back);
    Read(reader, Write(db, adm::kWaypointFile));
    // The waypoint file has brought all five points the routes use, so any further waypoint after
    // the failure would be a leftover of the route file.
    const std::size_t before = back.GetWaypoints().size();
    EXPECT_THROW(Read(reader, routes), glo::OutOfRange_t);
    EXPECT_TRUE(back.GetRoutes().empty());
    EXPECT_EQ(back.GetWaypoints().size(), before);
    // This file has no tracks; that it is read without an exception is the point.
    Read(reader, Write(db, adm::kTrackFile));
    EXPECT_EQ(back.GetWaypoints().size(), before) << "the reader goes on after a failed file";
}

// Counts come from the file and must be checked against its size before memory is reserved for
// them. The values also aim at 32-bit products: 0x40000000 descriptors of 4 bytes make 2^32, which
// wraps to 0 and would look like an empty table. The route point count lies one byte into the
// first route record, which starts at 15 + 30 + 12 + 76 = 133.
TEST(AdmFile, CountsBeyondTheFileAreRefusedBeforeAnythingIsReserved)
{
    udb::Database_t db(udb::Name_t("T"), 15);
    AddWaypoint(db, "ONE", 1);
    AddRoute(db, "R", {AddWaypoint(db, "TWO", 2)});
    const Bytes_t wpt = Write(db, adm::kWaypointFile);
    const Bytes_t rte = Write(db, adm::kRouteFile);
    const struct {
        const char* what;
        const Bytes_t& file;
        std::size_t at;
        std::uint32_t value;
    } cases[] = {
        {"descriptor count", wpt, 15 + 10, 0xFFFFFFFFu},
        {"waypoint count", wpt, 15 + 18, 0xFFFFFFFFu},
        {"waypoint count of zero-width records", wpt, 15 + 10, 0},
        {"route count", rte, 15 + 26, 0x40000000u},
        {"table B count", rte, 15 + 18, 0x40000000u},
        {"route point count", rte, 15 + 30 + 12 + 76 + 1 + 0, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        Bytes_t bad = c.file;
        admtest::Set32(bad, c.at, c.value);
        // Without descriptors a record is 0 bytes wide, and any number of records times 0 fits
        // into the file. The huge count has to be refused even so.
        if (std::string(c.what).find("zero-width") != std::string::npos) admtest::Set32(bad, 15 + 18, 0xFFFFFFFFu);
        admtest::FixSum(bad);
        ExpectRefused(bad, c.what);
    }
}

// A track record stores its number of points in 16 bits, so 65535 is the most it can hold and
// 65536 would be written as 0. The writer has to notice this before its first byte, so that no
// partial file is left.
TEST(AdmFile, TracksBeyondARecordAreRefusedBeforeAnythingIsWritten)
{
    thr::Progress_t progress;
    udb::Database_t big(udb::Name_t("T"), 15);
    udb::Track_t track;
    std::vector<udb::Trackpoint_t> points(65536, udb::Trackpoint_t(geo::Position_t(1, 1), {}));
    track.AssignPoints(points);
    big.InsertTrack(udb::TrackId_t("HUGE"), track);
    MemoryFile_t trk;
    EXPECT_THROW(adm::FileWriter_t(big).WriteTracks(trk, progress), adm::TooLarge_t);
    EXPECT_EQ(trk.GetSize(), 0u) << "nothing is written";
}

} // namespace

namespace {

// The files in sorted order, since a directory iterator promises none; without the folder the list
// is empty and the test is skipped. The extension is compared exactly, so ".GPX" does not count.
std::vector<std::string> RealGpxFiles()
{
    std::vector<std::string> files;
    const std::filesystem::path folder = std::filesystem::path(VELMOR_SOURCE_DIR) / "../shared/data/gpx";
    if (!std::filesystem::exists(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".gpx") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The sum over all tracks. It does not depend on the keys the tracks have, so two databases can be
// compared even where a track came back under another name.
std::size_t TrackPoints(const udb::Database_t& db)
{
    std::size_t n = 0;
    for (const auto& [key, track] : db.GetTracks()) n += track.PointCount();
    return n;
}

// Real GPX files of other programs, imported as a user would, sent to the card's files and
// received into an empty database: every waypoint, route and track point arrives.
TEST(AdmFile, RealGpxFilesMakeTheRoundTrip)
{
    const std::vector<std::string> files = RealGpxFiles();
    if (files.empty()) GTEST_SKIP() << "no real GPX files: ../shared/data/gpx is absent";
    for (const std::string& path : files) {
        // Adds the path to each failure message of this pass, as the checks below do not name the
        // file.
        SCOPED_TRACE(path);
        udb::Database_t db(udb::Name_t("T"), 15);
        gpx::ImportContent(db, gpx::ReadContentToImport(path), gpx::ImportSettings_t{});
        db.EndTransaction();
        udb::Database_t back(udb::Name_t("T"), 15);
        Files_t sent;
        try {
            sent = WriteAll(db);
        } catch (const adm::TooLarge_t& e) {
            // A track that does not fit a record has more than 65535 points, and so has the whole
            // database. A refusal with a smaller total would be wrong and fails here.
            EXPECT_GT(TrackPoints(db), 65535u) << e.what();
            continue;
        }
        ReadAll(back, sent);
        std::size_t user = 0;
        for (const auto& [key, w] : db.GetWaypoints()) {
            // Map points are left out: they get into the files only through a proximity distance
            // or a route, so not each of them has to come back.
            if (key.type != udb::WaypointId_t::kUser) continue;
            ++user;
            const auto found = back.GetWaypoints().find(key);
            ASSERT_NE(found, back.GetWaypoints().end()) << key.name.GetText();
            EXPECT_EQ(found->second.position.GetLatitude(), w.position.GetLatitude());
            EXPECT_EQ(found->second.position.GetLongitude(), w.position.GetLongitude());
            EXPECT_EQ(found->second.comment, w.comment);
        }
        // Only a lower bound: map points may arrive as well, and route points that differ from a
        // stored waypoint are added as copies under other names.
        EXPECT_GE(back.GetWaypoints().size(), user);
        EXPECT_EQ(back.GetRoutes().size(), db.GetRoutes().size());
        EXPECT_EQ(back.GetTracks().size(), db.GetTracks().size());
        EXPECT_EQ(TrackPoints(back), TrackPoints(db));
    }
}

} // namespace

namespace {

// The four files written into a map image's files and read back from them, as a send and a
// receive do with the card's files.
TEST(AdmFile, FilesOfAnImageMakeTheRoundTrip)
{
    udb::Database_t db(udb::Name_t("T"), 15);
    FillDatabase(db);
    // The four files are created in the image by the test itself, so spare records and blocks are
    // asked for when it is built.
    support::ImageOptions_t options;
    options.spareRecords = 4;
    options.spareBlocks = 64;
    support::MemoryMedia_t media(support::BuildImage({}, options));
    dsk::Disk_t disk(media, 8);
    dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
    const adm::FileWriter_t writer(db);
    thr::Progress_t progress;
    // The writer's methods take the file interface, so the same code that filled memory files
    // above now writes to files of the disk. The table pairs each method with the kind that gives
    // the file its name.
    const std::pair<adm::FileKind_t, void (adm::FileWriter_t::*)(dsk::FileIntf_t&, thr::Progress_t&) const> writers[] = {
        {adm::kWaypointFile, &adm::FileWriter_t::WriteWaypoints},
        {adm::kProximityFile, &adm::FileWriter_t::WriteProximityWaypoints},
        {adm::kRouteFile, &adm::FileWriter_t::WriteRoutes},
        {adm::kTrackFile, &adm::FileWriter_t::WriteTracks},
    };
    for (const auto& [kind, write] : writers) {
        dsk::File_t file(adm::FileName(kind), root, dsk::File_t::kWrite);
        (writer.*write)(file, progress);
        // Closed before the next file is created in the same directory and before the loop below
        // opens it again for reading.
        file.Close();
    }
    udb::Database_t back(udb::Name_t("T"), 15);
    adm::FileReader_t reader(back);
    for (adm::FileKind_t kind : {adm::kProximityFile, adm::kWaypointFile, adm::kRouteFile, adm::kTrackFile}) {
        // Found again by the name the writing loop used, in the order of a receive, with proximity
        // points before waypoints.
        dsk::File_t file(adm::FileName(kind), root, dsk::File_t::kRead);
        adm::ReadFile(reader, file, progress);
    }
    // Numbers are enough here: the contents are compared field by field in the test with memory
    // files, and this one is about the way through the disk.
    EXPECT_EQ(back.GetWaypoints().size(), db.GetWaypoints().size());
    EXPECT_EQ(back.GetRoutes().size(), db.GetRoutes().size());
    EXPECT_EQ(TrackPoints(back), TrackPoints(db));
    disk.Close();
}

} // namespace
