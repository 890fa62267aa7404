// APP_DocumentFilesTest.cpp - user-data files that cannot be used as they stand: cut, junk, XML,
// unreadable, a folder in their place, newer. After a start and an exit the original bytes are still
// on disk, the user was told, and no half-written file is left. Saves killed half-way leave
// nothing behind after the next start.

#include "APP_ShellTestSupport.h"

#include "app/shell/APP_Document.h"
#include "pal/PAL_FileReplace.h"
#include "support/SUP_KilledWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using apptest::FilesStartingWith;

// The user data of a few weeks: waypoints, a route, three tracks of 2,000 points.
std::string RealisticUserData()
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    apptest::FillDatabase(db, 40);
    apptest::InsertStraightRoute(db, "To the lake", "W1", "W7");
    apptest::InsertStraightRoute(db, "Home", "W7", "W0");
    for (const char* name : {"Monday", "Tuesday", "Wednesday"}) db.InsertTrack(udb::TrackId_t(name), apptest::TrackOf(2000, 47.1, 9.5));
    db.EndTransaction();
    return udb::WriteDatabaseStream(db, udb::FileHeader());
}

// Where the records of a stream with header begin (the header's length), and every boundary
// between two records after it.
std::vector<std::size_t> RecordBoundaries(const std::string& bytes)
{
    // The header is as long as an empty database's stream without its one (map-set) record.
    const std::string empty = udb::WriteDatabaseStream(udb::Database_t(udb::Name_t("WPT"), 10), udb::FileHeader());
    std::size_t header = 0;
    for (; header + 5 <= empty.size(); ++header) {
        std::uint32_t length = 0;
        for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(empty[header + static_cast<std::size_t>(i)]);
        if (empty[header + 4] == 'V' && header + 5 + length == empty.size()) break;
    }
    std::vector<std::size_t> boundaries;
    for (std::size_t at = header; at < bytes.size();) {
        boundaries.push_back(at);
        std::uint32_t length = 0;
        for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        at += 5 + length;
    }
    return boundaries;
}

bool DocFilesIsFile(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Hidden temporaries of saves in a folder.
std::vector<std::string> Temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : FilesStartingWith(folder, "."))
        if (name.find(".tmp") != std::string::npos) found.push_back(name);
    return found;
}

struct Damage_t {
    std::string what;
    std::string bytes;        // written as DOZ.udb (unless a folder stands there)
    bool folder = false;      // a folder in its place
    bool unreadable = false;  // the user may not read it
};

TEST(AppDocumentFiles, ADamagedUserFileIsKeptTheUserToldAndNothingHalfWrittenLeft)
{
    const std::string real = RealisticUserData();
    std::vector<Damage_t> cases;
    const std::vector<std::size_t> boundaries = RecordBoundaries(real);
    ASSERT_GT(boundaries.size(), 40u);
    // Cut at every record boundary: what stands before the cut reads without a fault.
    for (std::size_t cut : boundaries) cases.push_back({"cut at the record boundary " + std::to_string(cut), real.substr(0, cut)});
    std::mt19937 random(35);
    for (int i = 0; i < 6; ++i) {
        const std::size_t cut = 8 + random() % (real.size() - 8);
        cases.push_back({"cut at byte " + std::to_string(cut), real.substr(0, cut)});
        std::string junk(64 + random() % 4000, '\0');
        for (char& c : junk) c = static_cast<char>(random());
        cases.push_back({"random bytes " + std::to_string(i), i % 2 ? real.substr(0, 12) + junk : junk});
    }
    cases.push_back({"XML junk", "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><wpt lat=\"47.1\" lon=\"9.5\"><name>Cut"});
    cases.push_back({"XML that is no GPX", "<html><body>not user data</body></html>"});
    // The header-less older form: one map entry twice (u8 type, u16 length, the payload).
    const std::string map("\x07\0\0\0\x08\0\0\0\0Coast\0\0\0\0\0\0", 19);
    const std::string oldRecord = std::string("L") + static_cast<char>(map.size()) + '\0' + map;
    cases.push_back({"a header-less file whose records collide", oldRecord + oldRecord});
    // Read, but what the user data do not hold (the extension) would be lost to the save.
    cases.push_back({"a GPX file", R"(<?xml version="1.0"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="47.1" lon="9.5"><name>Hut</name><extensions><x:depth xmlns:x="urn:test">4</x:depth></extensions></wpt>
</gpx>
)"});
    std::string newer = real;
    newer[4] = 103;  // a header version this program does not write
    cases.push_back({"a newer version", newer});
    cases.push_back({"a folder in its place", "", true});
    cases.push_back({"unreadable", real, false, true});

    // Each case on its own: a failed assertion ends that case only.
    const auto check = [](const Damage_t& c) {
        SCOPED_TRACE(c.what);
        support::TempDir_t dir;
        const std::string folder = dir.Path() + "/";
        const std::string path = folder + "DOZ.udb";
        if (c.folder) {
            ASSERT_EQ(0, ::mkdir(path.c_str(), 0700));
            support::WriteFile(path + "/inside", "kept");
        } else {
            support::WriteFile(path, c.bytes);
        }
        // Tests run as root, who reads every file: the refusal is then injected.
        const bool asRoot = ::geteuid() == 0;
        if (c.unreadable && !asRoot) ASSERT_EQ(0, ::chmod(path.c_str(), 0));
        std::string told;
        {
            app::Document_t doc(folder, "WPT", 10);
            if (c.unreadable && asRoot) doc.refuseRead = [&](const std::string& p) { return p == path; };
            doc.OnOpenDocument();
            // Told, with the file's name.
            ASSERT_FALSE(doc.collected.empty());
            EXPECT_NE(std::string::npos, doc.collected[0].text.find(path)) << doc.collected[0].text;
            told = doc.collected[0].text;
            // The exit's save.
            ASSERT_TRUE(doc.Save()) << (doc.collected.empty() ? "" : doc.collected.back().text);
            // What was saved instead reads, and the user was told where it went.
            EXPECT_NO_THROW(udb::LoadDatabaseFile(doc.UserFilePath(), "WPT", 10));
            if (doc.UserFilePath() != path) EXPECT_NE(std::string::npos, doc.collected[0].text.find(doc.UserFilePath()));
        }
        if (c.unreadable && !asRoot) ASSERT_EQ(0, ::chmod(path.c_str(), 0600));
        // The original is still there: moved aside, or left where it was.
        if (c.folder) {
            EXPECT_EQ("kept", support::ReadFile(path + "/inside"));
        } else {
            const auto aside = FilesStartingWith(dir.Path(), "DOZ.udb.");
            const bool untouched = DocFilesIsFile(path) && support::ReadFile(path) == c.bytes;
            const bool movedAside = aside.size() == 1 && support::ReadFile(folder + aside[0]) == c.bytes;
            EXPECT_TRUE(untouched || movedAside) << aside.size() << " files put aside";
            // And the user was told where.
            if (movedAside) EXPECT_NE(std::string::npos, told.find(folder + aside[0])) << told;
        }
        EXPECT_TRUE(Temporaries(dir.Path()).empty());
    };
    for (const Damage_t& c : cases) check(c);
}

// The routes held back at the start (so that the first map need not wait for them) come in
// before any save: the saved file holds what the file held. A route that does not read keeps
// the file (moved aside, the user told) while the rest of the user data stays loaded.
TEST(AppDocumentFiles, RoutesHeldAtTheStartAreNeverLost)
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    apptest::FillDatabase(db, 40, {"Monday"});
    apptest::InsertStraightRoute(db, "To the lake", "W1", "W7");
    // A route through a point that stands in routes only (not one of the user's waypoints).
    const udb::WaypointId_t via(udb::Name_t("Crossing"), udb::WaypointId_t::kMapIntersection, "ED", 5, 6, {}, 300, 99);
    db.InsertWaypoint(via, apptest::WaypointAtDegrees(47.2, 9.6));
    udb::Route_t route;
    route.points.emplace_back(udb::WaypointId_t(udb::Name_t("W2")), udb::Path_t());
    route.points.emplace_back(via, udb::Path_t());
    route.UpdateBox();
    udb::RouteId_t key{udb::Name_t("Over the crossing")};
    db.InsertRoute(key, route);
    db.EndTransaction();
    const std::string bytes = udb::WriteDatabaseStream(db, udb::FileHeader());
    {
        support::TempDir_t dir;
        const std::string folder = dir.Path() + "/";
        support::WriteFile(folder + "DOZ.udb", bytes);
        app::Document_t doc(folder, "WPT", 10);
        doc.OnOpenDocumentRoutesLater();
        EXPECT_TRUE(doc.HoldsRoutes());
        EXPECT_TRUE(doc.GetDatabase().GetRoutes().empty());
        EXPECT_EQ(doc.GetDatabase().GetWaypoints().size(), 40u);
        EXPECT_EQ(doc.GetDatabase().GetTracks().size(), 1u);
        // The exit's save before the routes were asked for.
        ASSERT_TRUE(doc.Save());
        EXPECT_FALSE(doc.HoldsRoutes());
        EXPECT_EQ(doc.GetDatabase().GetRoutes().size(), 2u);
        EXPECT_EQ(udb::WriteDatabaseStream(*udb::LoadDatabaseFile(folder + "DOZ.udb", "WPT", 10), udb::FileHeader()), bytes);
        EXPECT_TRUE(doc.collected.empty());
    }
    // The first route record's payload made unreadable: the start reads the rest.
    std::string damaged = bytes;
    bool patched = false;
    for (std::size_t at : RecordBoundaries(bytes)) {
        if (bytes[at + 4] != 'R') continue;
        std::uint32_t length = 0;
        for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(at + 5), damaged.begin() + static_cast<std::ptrdiff_t>(at + 5 + length), '\xFF');
        patched = true;
        break;
    }
    ASSERT_TRUE(patched);
    support::TempDir_t dir;
    const std::string folder = dir.Path() + "/";
    const std::string path = folder + "DOZ.udb";
    support::WriteFile(path, damaged);
    app::Document_t doc(folder, "WPT", 10);
    doc.OnOpenDocumentRoutesLater();
    EXPECT_EQ(doc.GetDatabase().GetWaypoints().size(), 40u);
    EXPECT_TRUE(doc.collected.empty());
    doc.LoadHeldRoutes();
    EXPECT_EQ(doc.GetDatabase().GetWaypoints().size(), 40u);
    EXPECT_EQ(doc.GetDatabase().GetTracks().size(), 1u);
    ASSERT_EQ(doc.collected.size(), 1u);
    const auto aside = FilesStartingWith(dir.Path(), "DOZ.udb.");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(support::ReadFile(folder + aside[0]), damaged);
    EXPECT_NE(std::string::npos, doc.collected[0].text.find(folder + aside[0])) << doc.collected[0].text;
    ASSERT_TRUE(doc.Save());
    EXPECT_EQ(support::ReadFile(folder + aside[0]), damaged);
    EXPECT_NO_THROW(udb::LoadDatabaseFile(doc.UserFilePath(), "WPT", 10));
}

// Changes the user makes between the window showing and the held routes coming in: the routes
// of the file join them (merged as an import is) instead of the file being taken for damaged,
// and the change stays - in the data, in the saved file and after a start from it.
TEST(AppDocumentFiles, ChangesBeforeTheHeldRoutesComeInKeepBoth)
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    apptest::FillDatabase(db, 10);
    apptest::InsertStraightRoute(db, "To the lake", "W1", "W7");
    apptest::InsertStraightRoute(db, "Home", "W2", "W3");
    db.EndTransaction();
    const std::string bytes = udb::WriteDatabaseStream(db, udb::FileHeader());
    struct Case_t {
        const char* what;
        std::function<void(udb::Database_t&)> change;
        std::function<void(const udb::Database_t&)> expect;
    };
    const auto routeThrough = [](const udb::Database_t& d, const char* from, const char* to) {
        std::size_t n = 0;
        for (const auto& [key, route] : d.GetRoutes())
            if (route.points.size() == 2 && route.points.front().id.name.GetText() == std::string(from) &&
                route.points.back().id.name.GetText() == std::string(to))
                ++n;
        return n;
    };
    const std::vector<Case_t> cases = {
        {"a new route under the name of one of the file's",
         [](udb::Database_t& d) { apptest::InsertStraightRoute(d, "To the lake", "W4", "W5"); },
         [&](const udb::Database_t& d) {
             EXPECT_EQ(d.GetRoutes().size(), 3u);
             const auto mine = d.GetRoutes().find(udb::RouteId_t{udb::Name_t("To the lake")});
             ASSERT_NE(mine, d.GetRoutes().end());
             EXPECT_EQ(mine->second.points.front().id.name.GetText(), "W4");
             EXPECT_EQ(routeThrough(d, "W1", "W7"), 1u);
             EXPECT_EQ(routeThrough(d, "W2", "W3"), 1u);
         }},
        {"a waypoint of a file's route deleted (no route used it yet)",
         [](udb::Database_t& d) { EXPECT_EQ(d.EraseWaypoint(udb::WaypointId_t(udb::Name_t("W7"))), 1u); },
         [&](const udb::Database_t& d) {
             EXPECT_EQ(d.GetRoutes().size(), 2u);
             EXPECT_EQ(routeThrough(d, "W1", "W7"), 1u);
             EXPECT_EQ(d.GetWaypoints().count(udb::WaypointId_t(udb::Name_t("W7"))), 1u);
         }},
        {"a waypoint added",
         [](udb::Database_t& d) { d.InsertWaypoint(udb::WaypointId_t(udb::Name_t("New")), apptest::WaypointAtDegrees(47.5, 9.1)); },
         [&](const udb::Database_t& d) {
             EXPECT_EQ(d.GetRoutes().size(), 2u);
             EXPECT_EQ(d.GetWaypoints().count(udb::WaypointId_t(udb::Name_t("New"))), 1u);
         }},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        support::TempDir_t dir;
        const std::string folder = dir.Path() + "/";
        support::WriteFile(folder + "DOZ.udb", bytes);
        {
            app::Document_t doc(folder, "WPT", 10);
            doc.OnOpenDocumentRoutesLater();
            ASSERT_TRUE(doc.HoldsRoutes());
            c.change(doc.GetDatabase());
            doc.GetDatabase().EndTransaction();
            doc.LoadHeldRoutes();
            EXPECT_FALSE(doc.HoldsRoutes());
            EXPECT_TRUE(doc.collected.empty()) << doc.collected.front().text;
            EXPECT_TRUE(FilesStartingWith(dir.Path(), "DOZ.udb.").empty());
            c.expect(doc.GetDatabase());
            ASSERT_TRUE(doc.Save());
        }
        app::Document_t again(folder, "WPT", 10);
        again.OnOpenDocument();
        EXPECT_TRUE(again.collected.empty());
        c.expect(again.GetDatabase());
    }
    // The routes' coming in is no step of its own: an undo takes back at most the user's change,
    // never the file's routes.
    for (const Case_t* c : {&cases[0], &cases[2]}) {
        SCOPED_TRACE(c->what);
        support::TempDir_t dir;
        const std::string folder = dir.Path() + "/";
        support::WriteFile(folder + "DOZ.udb", bytes);
        app::Document_t doc(folder, "WPT", 10);
        doc.OnOpenDocumentRoutesLater();
        c->change(doc.GetDatabase());
        doc.GetDatabase().EndTransaction();
        doc.LoadHeldRoutes();
        doc.OnEditUndo();
        EXPECT_EQ(routeThrough(doc.GetDatabase(), "W1", "W7"), 1u);
        EXPECT_EQ(routeThrough(doc.GetDatabase(), "W2", "W3"), 1u);
    }
    // Saved in the window (a quit before the first map): the file's routes and the change both.
    support::TempDir_t dir;
    const std::string folder = dir.Path() + "/";
    support::WriteFile(folder + "DOZ.udb", bytes);
    {
        app::Document_t doc(folder, "WPT", 10);
        doc.OnOpenDocumentRoutesLater();
        cases[0].change(doc.GetDatabase());
        doc.GetDatabase().EndTransaction();
        ASSERT_TRUE(doc.Save());
        EXPECT_TRUE(doc.collected.empty());
    }
    app::Document_t again(folder, "WPT", 10);
    again.OnOpenDocument();
    cases[0].expect(again.GetDatabase());
}

// The older form is never removed while the usual file could not be read: it is the one left.
TEST(AppDocumentFiles, AnUnreadableFileKeepsItsOlderFormToo)
{
    support::TempDir_t dir;
    const std::string folder = dir.Path() + "/";
    const std::string old = apptest::DatabaseBytes(3);
    support::WriteFile(folder + "DOZ.udb", apptest::DatabaseBytes(5));
    support::WriteFile(folder + "DOZ.dvh", old);
    {
        app::Document_t doc(folder, "WPT", 10);
        doc.refuseRead = [&](const std::string& p) { return p == folder + "DOZ.udb"; };
        doc.OnOpenDocument();
        ASSERT_TRUE(doc.Save());
    }
    EXPECT_EQ(old, support::ReadFile(folder + "DOZ.dvh"));
    EXPECT_EQ(apptest::DatabaseBytes(5), support::ReadFile(folder + "DOZ.udb"));
}

// A user who keeps DOZ.udb elsewhere and links to it keeps the link: the saves reach its target.
TEST(AppDocumentFiles, ALinkedUserFileIsSavedWhereTheLinkPoints)
{
    support::TempDir_t dir, elsewhere;
    const std::string folder = dir.Path() + "/";
    const std::string target = elsewhere / "my-data.udb";
    support::WriteFile(target, apptest::DatabaseBytes(2));
    ASSERT_EQ(0, ::symlink(target.c_str(), (folder + "DOZ.udb").c_str()));
    for (int save = 0; save < 2; ++save) {
        app::Document_t doc(folder, "WPT", 10);
        doc.OnOpenDocument();
        ASSERT_EQ(2u + save, doc.GetDatabase().GetWaypoints().size());
        doc.GetDatabase().InsertWaypoint(udb::WaypointId_t(udb::Name_t("New" + std::to_string(save))), udb::Waypoint_t());
        doc.GetDatabase().EndTransaction();
        ASSERT_TRUE(doc.Save());
        struct stat st {};
        ASSERT_EQ(0, ::lstat((folder + "DOZ.udb").c_str(), &st));
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(3u + save, udb::LoadDatabaseFile(target, "WPT", 10)->GetWaypoints().size());
        EXPECT_TRUE(Temporaries(elsewhere.Path()).empty());
    }
}

// Only our own temporaries go, and only those older than the start.
TEST(AppDocumentFiles, TheStartRemovesOnlyStaleTemporariesOfOurOwnSaves)
{
    support::TempDir_t dir;
    const std::string folder = dir.Path() + "/";
    const struct {
        const char* name;
        bool stale;
        bool removed;
    } files[] = {
        {".DOZ.udb.tmpAbCdEf012345", true, true},
        {".ActiveRte.udb.tmpZZZZZZZZZZZZ", true, true},
        {".DOZ.udb.tmpAbCdEf012345x", true, false},   // not our pattern
        {".DOZ.udb.tmpAbCdEf01234", true, false},     // not our pattern
        {".DOZ.udb.tmpAbCd-f012345", true, false},    // not our alphabet
        {".Other.udb.tmpAbCdEf012345", true, false},  // another file's
        {"DOZ.udb.tmpAbCdEf012345", true, false},     // not hidden
        {".DOZ.udb.tmpNEWNEWNEWNEW", false, false},   // a save of a program still running
    };
    const timespec started = pal::ProcessStartTime();
    for (const auto& f : files) {
        support::WriteFile(folder + f.name, "half");
        if (f.stale) {
            const timespec old[2] = {{started.tv_sec - 60, 0}, {started.tv_sec - 60, 0}};
            ASSERT_EQ(0, ::utimensat(AT_FDCWD, (folder + f.name).c_str(), old, 0));
        }
    }
    // A link of our pattern is no temporary of ours: it stays, and what it names too.
    support::WriteFile(folder + "victim", "keep");
    ASSERT_EQ(0, ::symlink((folder + "victim").c_str(), (folder + ".DOZ.udb.tmpLINKLINKLINK").c_str()));
    app::Document_t doc(folder, "WPT", 10);
    doc.OnOpenDocument();
    for (const auto& f : files) EXPECT_EQ(!f.removed, DocFilesIsFile(folder + f.name)) << f.name;
    EXPECT_EQ("keep", support::ReadFile(folder + "victim"));
    struct stat st {};
    ASSERT_EQ(0, ::lstat((folder + ".DOZ.udb.tmpLINKLINKLINK").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// A child saves in turn until it is killed; after each kill at most one temporary is there,
// DOZ.udb is whole, and the next start (whose program began after the kill) leaves none.
TEST(AppDocumentFiles, SavesKilledHalfWayLeaveOneTemporaryAtMostAndNoneAfterTheNextStart)
{
    support::TempDir_t dir;
    const std::string folder = dir.Path() + "/";
    const app::Document_t::Snapshot_t a{folder, apptest::DatabaseBytes(10, {"T1"}), apptest::DatabaseBytes(0, {"L1"})};
    const app::Document_t::Snapshot_t b{folder, RealisticUserData(), apptest::DatabaseBytes(0, {"L1", "L2"})};
    const auto started = std::chrono::steady_clock::now();
    app::Document_t::WriteSnapshot(b);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    int leftBehind = 0;
    support::KilledWriter_t writer;
    writer.seed = 35;
    writer.windowMicros = static_cast<unsigned>(std::max<long long>(20000, 4 * micros));
    writer.write = [&](unsigned i) { app::Document_t::WriteSnapshot(i % 2 ? a : b); };
    writer.check = [&](int round) {
        const std::string user = support::ReadFile(folder + "DOZ.udb");
        ASSERT_TRUE(user == a.userBytes || user == b.userBytes) << "round " << round << ": " << user.size() << " bytes";
        const std::size_t temporaries = Temporaries(dir.Path()).size();
        ASSERT_LE(temporaries, 1u) << "round " << round;
        leftBehind += static_cast<int>(temporaries);
        // The next start: its program began after the kill.
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        app::Document_t next(folder, "WPT", 10);
        EXPECT_EQ(temporaries, next.RemoveStaleTemporaries(now));
        ASSERT_TRUE(Temporaries(dir.Path()).empty()) << "round " << round;
    };
    writer.Run();
    // Some kills came while a temporary was being written.
    EXPECT_GT(leftBehind, 0);
}

} // namespace
