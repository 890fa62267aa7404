// APP_DocumentTest.cpp - the document's files: loading, moving damaged and newer files aside,
// atomic saves (also when killed), import, export, the track log and undo.

#include "APP_ShellTestSupport.h"

#include "app/shell/APP_Document.h"
#include "app/shell/APP_MergeDatabase.h"
#include "app/shell/APP_Text.h"
#include "gpx/GPX_Document.h"
#include "support/SUP_KilledWriter.h"
#include "support/TestSupport.h"

#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using apptest::DatabaseBytes;
using apptest::FilesStartingWith;
using apptest::FillDatabase;

bool DocTestExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

class AppDocument : public ::testing::Test {
protected:
    support::TempDir_t dir;
    std::string Folder() const { return dir.Path() + "/"; }
    std::unique_ptr<app::Document_t> Open()
    {
        auto doc = std::make_unique<app::Document_t>(Folder(), udb::Name_t("WPT"), 10);
        doc->OnOpenDocument();
        return doc;
    }
};

TEST_F(AppDocument, FirstStartReadsNothingAndTheFirstSaveWritesBothFiles)
{
    auto doc = Open();
    EXPECT_TRUE(doc->collected.empty());
    EXPECT_TRUE(doc->GetDatabase().GetWaypoints().empty());
    ASSERT_TRUE(doc->Save());
    auto user = udb::LoadDatabaseFile(Folder() + "DOZ.udb", udb::Name_t("WPT"), 10);
    auto active = udb::LoadDatabaseFile(Folder() + "ActiveRte.udb", udb::Name_t("WPT"), 10);
    EXPECT_TRUE(user->GetWaypoints().empty());
    EXPECT_TRUE(active->GetTracks().empty());
    // Only the user may read them.
    struct stat st {};
    ASSERT_EQ(0, ::stat((Folder() + "DOZ.udb").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(AppDocument, OlderFilesAreReadAndGoWithTheFirstSave)
{
    support::WriteFile(Folder() + "DOZ.dvh", DatabaseBytes(3));
    support::WriteFile(Folder() + "ActiveRte.dvh", DatabaseBytes(0, {"Log"}));
    auto doc = Open();
    EXPECT_EQ(3u, doc->GetDatabase().GetWaypoints().size());
    // The track log moved into the user data.
    EXPECT_EQ(1u, doc->GetDatabase().GetTracks().size());
    EXPECT_TRUE(doc->GetActiveRouteDatabase().GetTracks().empty());
    ASSERT_TRUE(doc->Save());
    EXPECT_FALSE(DocTestExists(Folder() + "DOZ.dvh"));
    EXPECT_FALSE(DocTestExists(Folder() + "ActiveRte.dvh"));
    EXPECT_EQ(3u, udb::LoadDatabaseFile(Folder() + "DOZ.udb", "WPT", 10)->GetWaypoints().size());
}

// A damaged or newer file is put aside under a name with the time before anything is saved
// over it, the user is told where, and the other file is still read.
TEST_F(AppDocument, DamagedOrNewerFilesAreMovedAsideAndNeverOverwritten)
{
    std::string newer = DatabaseBytes(2);
    newer[4] = 103;  // header version 103: a newer program wrote it
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
        bool userFile;
    } cases[] = {
        {"DOZ.udb", std::string("DvRc\x66\x00garbage that is no record", 30), "damaged", true},
        {"DOZ.udb", newer, "newer", true},
        {"ActiveRte.udb", DatabaseBytes(1).substr(0, 40), "damaged", false},
        {"ActiveRte.udb", newer, "newer", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.why);
        support::TempDir_t folder;
        const std::string base = folder.Path() + "/";
        support::WriteFile(base + c.name, c.bytes);
        support::WriteFile(base + (c.userFile ? "ActiveRte.udb" : "DOZ.udb"), DatabaseBytes(c.userFile ? 0 : 4, c.userFile ? std::vector<std::string>{"Log"} : std::vector<std::string>{}));
        app::Document_t doc(base, "WPT", 10);
        doc.OnOpenDocument();
        const auto aside = FilesStartingWith(folder.Path(), std::string(c.name) + "." + c.why + "-");
        ASSERT_EQ(1u, aside.size());
        ASSERT_EQ(1u, doc.collected.size());
        EXPECT_NE(std::string::npos, doc.collected[0].text.find(base + aside[0])) << doc.collected[0].text;
        // The other file was read.
        if (c.userFile) EXPECT_EQ(1u, doc.GetDatabase().GetTracks().size());
        else EXPECT_EQ(4u, doc.GetDatabase().GetWaypoints().size());
        ASSERT_TRUE(doc.Save());
        EXPECT_EQ(c.bytes, support::ReadFile(base + aside[0]));
        EXPECT_NO_THROW(udb::LoadDatabaseFile(base + c.name, "WPT", 10));
    }
}

// Every track of the active-route database is kept, in the file and in the user data.
TEST_F(AppDocument, EveryTrackOfTheActiveRouteIsKept)
{
    app::Document_t doc(Folder(), "WPT", 10);
    FillDatabase(doc.GetActiveRouteDatabase(), 0, {"Log A", "Log B"});
    udb::Database_t file("WPT", 10);
    doc.BuildActiveRouteFile(doc.GetActiveRouteDatabase(), file);
    EXPECT_EQ(2u, file.GetTracks().size());
    doc.GetTrackLog();
    EXPECT_EQ(2u, doc.GetDatabase().GetTracks().size());
    EXPECT_TRUE(doc.GetActiveRouteDatabase().GetTracks().empty());
    // The raw position track joins too, under its own name, and nothing is journalled.
    FillDatabase(doc.GetPvtTrackDatabase(), 0, {"raw"});
    doc.StorePvtTrack();
    ASSERT_EQ(3u, doc.GetDatabase().GetTracks().size());
    EXPECT_EQ(1, std::count_if(doc.GetDatabase().GetTracks().begin(), doc.GetDatabase().GetTracks().end(),
                               [](const auto& t) { return t.first.Text().rfind("PvtTrack", 0) == 0; }));
    EXPECT_FALSE(doc.CanUndo());
}

TEST_F(AppDocument, UndoAndRedoFollowTheUserDatabase)
{
    auto doc = Open();
    udb::Database_t& db = doc->GetDatabase();
    db.InsertWaypoint(udb::WaypointId_t("HOME"), apptest::WaypointAtDegrees(47, 9));
    db.EndTransaction();
    ASSERT_TRUE(doc->CanUndo());
    EXPECT_TRUE(doc->IsModified());
    doc->OnEditUndo();
    EXPECT_TRUE(db.GetWaypoints().empty());
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(doc->CanRedo());
    doc->OnEditRedo();
    EXPECT_EQ(1u, db.GetWaypoints().size());
    // A new edit drops what could have been redone.
    doc->OnEditUndo();
    db.InsertWaypoint(udb::WaypointId_t("WORK"), apptest::WaypointAtDegrees(47, 9.1));
    db.EndTransaction();
    EXPECT_FALSE(doc->CanRedo());
}

TEST_F(AppDocument, ImportMergesGpxAndUserDataAndRefusesWhatItCannotRead)
{
    auto doc = Open();
    const std::string gpx = dir / "trip.gpx";
    support::WriteFile(gpx, R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="47.141" lon="9.521"><name>Vaduz</name></wpt>
  <wpt lat="47.166" lon="9.509"><name>Schaan</name></wpt>
  <trk><name>Walk</name><trkseg><trkpt lat="47.14" lon="9.52"/><trkpt lat="47.15" lon="9.53"/></trkseg></trk>
</gpx>
)");
    ASSERT_TRUE(doc->ImportFile(gpx)) << (doc->collected.empty() ? "" : doc->collected[0].text);
    EXPECT_EQ(2u, doc->GetDatabase().GetWaypoints().size());
    EXPECT_EQ(1u, doc->GetDatabase().GetTracks().size());
    EXPECT_TRUE(doc->IsModified());
    // A user-data file whose names collide: merged with new names, nothing lost.
    support::WriteFile(dir / "more.udb", DatabaseBytes(2));
    ASSERT_TRUE(doc->ImportFile(dir / "more.udb"));
    EXPECT_EQ(4u, doc->GetDatabase().GetWaypoints().size());
    // A LOC document under another extension is read as GPX and refused; damaged user data too.
    support::WriteFile(dir / "cache.xml", R"(<?xml version="1.0"?><loc version="1.0"><waypoint><name id="GC1">X</name><coord lat="47" lon="9"/></waypoint></loc>)");
    support::WriteFile(dir / "broken.udb", DatabaseBytes(5).substr(0, 60));
    // The header-less older form with one map entry twice (u8 type, u16 length, the payload).
    const std::string map("\x07\0\0\0\x08\0\0\0\0Coast\0\0\0\0\0\0", 19);
    const std::string oldRecord = std::string("L") + static_cast<char>(map.size()) + '\0' + map;
    support::WriteFile(dir / "colliding.udb", oldRecord + oldRecord);
    for (const std::string& bad : {dir / "cache.xml", dir / "broken.udb", dir / "colliding.udb", dir / "missing.gpx"}) {
        SCOPED_TRACE(bad);
        doc->collected.clear();
        EXPECT_FALSE(doc->ImportFile(bad));
        ASSERT_EQ(1u, doc->collected.size());
        EXPECT_NE(std::string::npos, doc->collected[0].text.find(bad));
        // User data that do not read are no file to import (not an unexpected error).
        if (bad.size() > 4 && bad.compare(bad.size() - 4, 4, ".udb") == 0)
            EXPECT_EQ(app::Text(8939, {bad, "Tarvik"}), doc->collected[0].text);
        EXPECT_EQ(4u, doc->GetDatabase().GetWaypoints().size());
    }
}

// What the user data cannot keep of a GPX file (a time after 2038, a track of two segments) is
// said, naming the file; a file the user data hold whole says nothing.
TEST_F(AppDocument, AGpxImportSaysWhatTheUserDataCouldNotKeep)
{
    auto doc = Open();
    const std::string gpx = dir / "later.gpx";
    support::WriteFile(gpx, R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="47.141" lon="9.521"><time>2069-05-01T10:00:00Z</time><name>Vaduz</name></wpt>
  <trk><name>Walk</name>
    <trkseg><trkpt lat="47.14" lon="9.52"/><trkpt lat="47.15" lon="9.53"/></trkseg>
    <trkseg><trkpt lat="47.16" lon="9.52"/><trkpt lat="47.17" lon="9.53"/></trkseg>
  </trk>
</gpx>
)");
    ASSERT_TRUE(doc->ImportFile(gpx));
    std::string told;
    for (const auto& message : doc->collected) told += message.text + "\n";
    EXPECT_NE(std::string::npos, told.find(gpx)) << told;
    EXPECT_NE(std::string::npos, told.find("Left out")) << told;
    EXPECT_EQ(2u, doc->GetDatabase().GetTracks().size());

    const std::string plain = dir / "plain.gpx";
    support::WriteFile(plain, R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <wpt lat="47.166" lon="9.509"><name>Schaan</name></wpt>
</gpx>
)");
    doc->collected.clear();
    ASSERT_TRUE(doc->ImportFile(plain));
    for (const auto& message : doc->collected) EXPECT_EQ(std::string::npos, message.text.find(plain)) << message.text;
}

// A file whose waypoint "HOME" has the name of another waypoint of the user data: the import
// takes the whole file, the file's HOME under a new name with its route following it, leaves
// the user's HOME as it was and is one undo step.
// The import's message counts the file's own waypoints and its routes' points apart (a GPX file
// of 2 waypoints and a route of 5 points said "7 waypoints"); the texts written out by hand.
// A GPX file that breaks its schema is refused with the rule it breaks in the user's words, as
// the validating parser found it (its message no longer the parser's "no declaration found for
// element 'gpx'"), and the line where it stands.
TEST_F(AppDocument, AGpxFileAgainstItsSchemaIsToldInTheUsersWords)
{
    auto doc = Open();  // the language file first: the texts below are its
    const std::string head = "<?xml version=\"1.0\"?>\n";
    const std::string gpx11 = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\">\n";
    struct Case_t {
        std::string content;
        std::string told;  // the user's words expected
    };
    const Case_t cases[] = {
        {head + "<gpx version=\"1.1\" creator=\"t\">\n<wpt lat=\"47\" lon=\"9\"/>\n</gpx>\n", "The file does not say which GPX version it follows"},
        {head + gpx11 + "<wpt lat=\"47\" lon=\"9\"><colour>red</colour></wpt>\n</gpx>\n", "The element \"colour\" is not part of GPX."},
        {head + gpx11 + "<wpt lat=\"47\" lon=\"9\"><name>a</name><ele>5</ele></wpt>\n</gpx>\n", "The element \"ele\" may not stand where it is"},
        {head + gpx11 + "<wpt lat=\"north\" lon=\"9\"/>\n</gpx>\n", "A value in the file is not of the kind GPX asks for there"},
        {head + gpx11 + "<wpt lon=\"9\"/>\n</gpx>\n", "An element lacks its attribute \"lat\", which GPX asks for."},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.told);
        const std::string path = dir / "broken.gpx";
        support::WriteFile(path, c.content);
        doc->collected.clear();
        doc->ImportFile(path);  // refused, or read as far as it is usable: told either way
        ASSERT_EQ(1u, doc->collected.size());
        const std::string& text = doc->collected[0].text;
        EXPECT_NE(text.find(c.told), std::string::npos) << text;
        EXPECT_NE(text.find(c.told.rfind("The file", 0) == 0 ? "(line 2)" : "(line 3)"), std::string::npos) << text;
        EXPECT_EQ(text.find("Message:"), std::string::npos) << text;
    }
}

TEST_F(AppDocument, TheImportMessageCountsWaypointsAndRoutePointsApart)
{
    // The texts come from the language file, which no document opened here has loaded yet.
    win::GetResourceModule();
    struct Case_t {
        std::vector<const char*> own;    // waypoints of the file outside its route
        std::vector<const char*> route;  // the route's points (none: no route)
        std::string told;
    };
    const Case_t cases[] = {
        {{"HOME", "HUT"}, {"R1", "R2", "R3", "R4", "R5"}, "Imported from trip.udb: 2 waypoints, one route, 5 route points."},
        {{"HOME"}, {"R1", "R2"}, "Imported from trip.udb: one waypoint, one route, 2 route points."},
        {{}, {"R1", "R2"}, "Imported from trip.udb: one route, 2 route points."},
        {{"HOME", "HUT"}, {}, "Imported from trip.udb: 2 waypoints."},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.told);
        udb::Database_t file(udb::Name_t("WPT"), 10);
        double latitude = 47.0;
        for (const char* name : c.own) file.InsertWaypoint(udb::WaypointId_t(name), apptest::WaypointAtDegrees(latitude += 0.01, 9.5));
        if (!c.route.empty()) {
            udb::Route_t route;
            for (const char* name : c.route) {
                file.InsertWaypoint(udb::WaypointId_t(name), apptest::WaypointAtDegrees(latitude += 0.01, 9.6));
                route.AppendWaypoint(udb::WaypointId_t(name), udb::Path_t());
            }
            udb::RouteId_t key{udb::Name_t("Trip")};
            file.InsertRoute(key, route);
        }
        file.EndTransaction();
        udb::Database_t into(udb::Name_t("WPT"), 10);
        app::MergeSummary_t summary;
        app::MergeDatabase(file, into, &summary);
        EXPECT_EQ(summary.waypointsAdded, c.own.size() + c.route.size());
        EXPECT_EQ(summary.routePointsAdded, c.route.size());
        EXPECT_EQ(app::DescribeImport("trip.udb", summary), c.told);
    }
}

TEST_F(AppDocument, ACollidingImportTakesTheWholeFileWithRenamedWaypoints)
{
    auto doc = Open();
    udb::Database_t& db = doc->GetDatabase();
    db.InsertWaypoint(udb::WaypointId_t("HOME"), apptest::WaypointAtDegrees(47.0, 9.0));
    db.InsertWaypoint(udb::WaypointId_t("W0"), apptest::WaypointAtDegrees(47.1, 9.5));
    db.EndTransaction();
    const auto userBytes = [&db] { return udb::WriteDatabaseStream(db, udb::FileHeader()); };
    const std::string original = userBytes();

    udb::Database_t file(udb::Name_t("WPT"), 10);
    file.InsertWaypoint(udb::WaypointId_t("W0"), apptest::WaypointAtDegrees(47.1, 9.5));  // the same: not doubled
    file.InsertWaypoint(udb::WaypointId_t("HOME"), apptest::WaypointAtDegrees(47.5, 9.5)); // another place
    file.InsertWaypoint(udb::WaypointId_t("PASS"), apptest::WaypointAtDegrees(47.6, 9.6));
    apptest::InsertStraightRoute(file, "Over the pass", "HOME", "PASS");
    file.InsertTrack(udb::TrackId_t("Walk"), apptest::TrackOf(20, 47.5, 9.5));
    file.EndTransaction();
    support::WriteFile(dir / "trip.udb", udb::WriteDatabaseStream(file, udb::FileHeader()));

    doc->collected.clear();
    ASSERT_TRUE(doc->ImportFile(dir / "trip.udb")) << (doc->collected.empty() ? "" : doc->collected[0].text);
    ASSERT_EQ(4u, db.GetWaypoints().size());
    EXPECT_NEAR(47.0, db.GetWaypoints().at(udb::WaypointId_t("HOME")).position.GetLatitudeDegrees(), 1e-6);
    udb::WaypointId_t renamed("HOME");
    for (const auto& [key, w] : db.GetWaypoints())
        if (std::abs(w.position.GetLatitudeDegrees() - 47.5) < 1e-6) renamed = key;
    EXPECT_NE("HOME", renamed.name.GetText());
    ASSERT_EQ(1u, db.GetRoutes().size());
    const udb::Route_t& merged = db.GetRoutes().begin()->second;
    ASSERT_EQ(2u, merged.points.size());
    EXPECT_EQ(renamed.name.GetText(), merged.points[0].id.name.GetText());
    EXPECT_EQ(1u, db.GetTracks().size());
    // The user hears which names changed.
    ASSERT_EQ(1u, doc->collected.size());
    EXPECT_NE(std::string::npos, doc->collected[0].text.find("HOME"));
    EXPECT_NE(std::string::npos, doc->collected[0].text.find(renamed.name.GetText()));

    // One undo takes the whole import back.
    doc->OnEditUndo();
    EXPECT_EQ(original, userBytes());
    doc->OnEditUndo();
    EXPECT_TRUE(db.GetWaypoints().empty());
}

// Asked, the import offers each waypoint and track the file holds with other contents than the
// user data; the answers decide which record stays, "to all" ends the questions, nothing is
// renamed, the route through a clashing waypoint is calculated again, the summary counts what
// came of it and one undo takes the whole import back.
TEST_F(AppDocument, AnAskingImportReplacesOrKeepsEachClashAsAnswered)
{
    using Q = app::MergeQuestions_t;
    struct Case_t {
        const char* what;
        std::vector<int> answers;  // in the order asked: HOME, HUT, then the track Walk
        std::size_t asked;
        bool homeReplaced, hutReplaced, walkReplaced;
    };
    const Case_t cases[] = {
        {"yes, no, yes", {Q::kYes, 7, Q::kYes}, 3, true, false, true},
        {"no to each", {7, 7, 7}, 3, false, false, false},
        {"yes to all at the first", {Q::kYesToAll}, 1, true, true, true},
        {"no to all at the first", {Q::kNoToAll}, 1, false, false, false},
        {"yes, then no to all", {Q::kYes, Q::kNoToAll}, 2, true, false, false},
    };
    udb::Database_t file(udb::Name_t("WPT"), 10);
    file.InsertWaypoint(udb::WaypointId_t("W0"), apptest::WaypointAtDegrees(47.1, 9.5));  // the same: there already
    file.InsertWaypoint(udb::WaypointId_t("HOME"), apptest::WaypointAtDegrees(47.5, 9.5));
    file.InsertWaypoint(udb::WaypointId_t("HUT"), apptest::WaypointAtDegrees(46.5, 8.5));
    file.InsertWaypoint(udb::WaypointId_t("PASS"), apptest::WaypointAtDegrees(47.6, 9.6));
    apptest::InsertStraightRoute(file, "Over the pass", "HOME", "PASS");
    file.InsertTrack(udb::TrackId_t("Walk"), apptest::TrackOf(20, 47.5, 9.5));
    file.EndTransaction();
    support::WriteFile(dir / "trip.udb", udb::WriteDatabaseStream(file, udb::FileHeader()));
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = Open();
        udb::Database_t& db = doc->GetDatabase();
        db.InsertWaypoint(udb::WaypointId_t("HOME"), apptest::WaypointAtDegrees(47.0, 9.0));
        db.InsertWaypoint(udb::WaypointId_t("HUT"), apptest::WaypointAtDegrees(46.0, 8.0));
        db.InsertWaypoint(udb::WaypointId_t("W0"), apptest::WaypointAtDegrees(47.1, 9.5));
        db.InsertTrack(udb::TrackId_t("Walk"), apptest::TrackOf(20, 47.0, 9.0));
        db.EndTransaction();
        const std::string original = udb::WriteDatabaseStream(db, udb::FileHeader());
        std::vector<std::string> questions;
        std::size_t recalculated = 0;
        Q q;
        q.ask = [&](const std::string& text, const std::string&) {
            questions.push_back(text);
            return questions.size() <= c.answers.size() ? c.answers[questions.size() - 1] : 7;
        };
        // A recalculated route stores points of its own, which the summary does not count.
        q.recalculate = [&recalculated](udb::Route_t&, udb::Database_t& into) {
            ++recalculated;
            into.InsertWaypoint(udb::WaypointId_t("ROUTEPT"), apptest::WaypointAtDegrees(47.55, 9.55));
        };
        app::MergeSummary_t summary;
        doc->collected.clear();
        ASSERT_TRUE(doc->ImportFile(dir / "trip.udb", &summary, &q));
        ASSERT_EQ(c.asked, questions.size());
        EXPECT_NE(std::string::npos, questions[0].find("HOME")) << questions[0];
        const auto latitude = [&db](const char* name) { return db.GetWaypoints().at(udb::WaypointId_t(name)).position.GetLatitudeDegrees(); };
        EXPECT_NEAR(c.homeReplaced ? 47.5 : 47.0, latitude("HOME"), 1e-6);
        EXPECT_NEAR(c.hutReplaced ? 46.5 : 46.0, latitude("HUT"), 1e-6);
        const udb::Track_t& walk = db.GetTracks().at(udb::TrackId_t("Walk"));
        EXPECT_NEAR(c.walkReplaced ? 47.5 : 47.0, walk.BeginPoints()->position.GetLatitudeDegrees(), 1e-6);
        // Nothing renamed, nothing doubled: the file's new waypoint and route came in (and the
        // route's own point).
        EXPECT_EQ(5u, db.GetWaypoints().size());
        EXPECT_EQ(1u, db.GetTracks().size());
        ASSERT_EQ(1u, db.GetRoutes().size());
        EXPECT_EQ(1u, recalculated);
        EXPECT_TRUE(doc->collected.empty()) << doc->collected.front().text;
        const std::size_t replaced = std::size_t{c.homeReplaced} + std::size_t{c.hutReplaced};
        EXPECT_EQ(1u, summary.waypointsAdded);
        EXPECT_EQ(1u, summary.waypointsThere);
        EXPECT_EQ(1u, summary.routesAdded);
        EXPECT_EQ(replaced, summary.waypointsReplaced);
        EXPECT_EQ(2u - replaced, summary.waypointsKept);
        EXPECT_EQ(std::size_t{c.walkReplaced}, summary.tracksReplaced);
        EXPECT_EQ(std::size_t{!c.walkReplaced}, summary.tracksKept);
        const std::string told = app::DescribeImport("trip.udb", summary);
        EXPECT_EQ(replaced + c.walkReplaced > 0, told.find(app::Text(62011, {""}).substr(0, 10)) != std::string::npos) << told;
        EXPECT_EQ(replaced + c.walkReplaced < 3, told.find(app::Text(62012, {""}).substr(0, 10)) != std::string::npos) << told;
        doc->OnEditUndo();
        EXPECT_EQ(original, udb::WriteDatabaseStream(db, udb::FileHeader()));
    }
}

// A GPX file of one's own routes holds their stops only, not the road points a calculation put
// between them: read back, such a route is the one already there and is not asked about. A route
// of that name through another stop still is, and keeps its road points when kept.
TEST_F(AppDocument, ReimportingAnExportedGpxAsksOnlyAboutRoutesThatDiffer)
{
    auto doc = Open();
    udb::Database_t& db = doc->GetDatabase();
    db.InsertWaypoint(udb::WaypointId_t("HOME"), apptest::WaypointAtDegrees(47.5, 9.5));
    db.InsertWaypoint(udb::WaypointId_t("PASS"), apptest::WaypointAtDegrees(47.6, 9.6));
    db.InsertWaypoint(udb::WaypointId_t("HUT"), apptest::WaypointAtDegrees(47.7, 9.4));
    // The calculated route: HOME, a road point, PASS; and a straight one HOME to HUT.
    udb::WaypointId_t node(udb::Name_t("001"), udb::WaypointId_t::kMapIntersection);
    node.refBytes[0] = 31;
    db.InsertWaypoint(node, apptest::WaypointAtDegrees(47.55, 9.58));
    udb::Route_t calculated;
    calculated.points.emplace_back(udb::WaypointId_t("HOME"), udb::Path_t(udb::WaypointId_t("HOME"), node, db));
    calculated.points.emplace_back(node, udb::Path_t(node, udb::WaypointId_t("PASS"), db));
    calculated.points.emplace_back(udb::WaypointId_t("PASS"), udb::Path_t());
    calculated.UpdateBox();
    udb::RouteId_t pass(udb::Name_t("Over the pass"));
    db.InsertRoute(pass, calculated);
    apptest::InsertStraightRoute(db, "To the hut", "HOME", "HUT");
    db.EndTransaction();
    gpx::CategoryNames_t categories;
    const std::string exported = dir / "mine.gpx";
    gpx::ExportFile11(db, categories, L"test", exported);
    const std::string before = udb::WriteDatabaseStream(db, udb::FileHeader());

    std::vector<std::string> questions;
    app::MergeQuestions_t q;
    q.ask = [&questions](const std::string& text, const std::string&) {
        questions.push_back(text);
        return app::MergeQuestions_t::kNoToAll;
    };
    app::MergeSummary_t summary;
    ASSERT_TRUE(doc->ImportFile(exported, &summary, &q)) << (doc->collected.empty() ? "" : doc->collected[0].text);
    EXPECT_TRUE(questions.empty()) << questions.front();
    EXPECT_EQ(0u, summary.routesAdded);
    EXPECT_EQ(2u, summary.routesThere);
    EXPECT_EQ(0u, summary.routesKept);
    EXPECT_EQ(before, udb::WriteDatabaseStream(db, udb::FileHeader()));

    // The hut's route changed since the export: that one is asked about; kept, it stays as it is.
    udb::Route_t other = db.GetRoutes().at(udb::RouteId_t(udb::Name_t("To the hut")));
    other.points.back().id = udb::WaypointId_t("PASS");
    udb::RouteId_t hut(udb::Name_t("To the hut"));
    db.UpdateRoute(hut, other);
    db.EndTransaction();
    const std::string changed = udb::WriteDatabaseStream(db, udb::FileHeader());
    ASSERT_TRUE(doc->ImportFile(exported, &summary, &q));
    ASSERT_EQ(1u, questions.size());
    EXPECT_NE(std::string::npos, questions[0].find("To the hut")) << questions[0];
    EXPECT_EQ(1u, summary.routesThere);
    EXPECT_EQ(1u, summary.routesKept);
    EXPECT_EQ(changed, udb::WriteDatabaseStream(db, udb::FileHeader()));

    // A file whose route over the pass was calculated along another road is another route.
    udb::Database_t file(udb::Name_t("WPT"), 10);
    file.InsertWaypoint(udb::WaypointId_t("HOME"), apptest::WaypointAtDegrees(47.5, 9.5));
    file.InsertWaypoint(udb::WaypointId_t("PASS"), apptest::WaypointAtDegrees(47.6, 9.6));
    udb::WaypointId_t road(udb::Name_t("002"), udb::WaypointId_t::kMapIntersection);
    road.refBytes[0] = 31;
    file.InsertWaypoint(road, apptest::WaypointAtDegrees(47.52, 9.59));
    udb::Route_t elsewhere;
    elsewhere.points.emplace_back(udb::WaypointId_t("HOME"), udb::Path_t(udb::WaypointId_t("HOME"), road, file));
    elsewhere.points.emplace_back(road, udb::Path_t(road, udb::WaypointId_t("PASS"), file));
    elsewhere.points.emplace_back(udb::WaypointId_t("PASS"), udb::Path_t());
    elsewhere.UpdateBox();
    file.InsertRoute(pass, elsewhere);
    file.EndTransaction();
    support::WriteFile(dir / "other.udb", udb::WriteDatabaseStream(file, udb::FileHeader()));
    questions.clear();
    ASSERT_TRUE(doc->ImportFile(dir / "other.udb", &summary, &q));
    ASSERT_EQ(1u, questions.size());
    EXPECT_NE(std::string::npos, questions[0].find("Over the pass")) << questions[0];
}

// An edit cut short (no end of its transaction) is rolled back: its changes go, no undo step is
// left of it, and the steps before it stay undoable.
TEST_F(AppDocument, CommitChangeRollsTheUnfinishedEditBackAndKeepsTheEarlierSteps)
{
    auto doc = Open();
    udb::Database_t& db = doc->GetDatabase();
    int updates = 0, lastHint = -1;
    doc->updateViews = [&](int hint) {
        ++updates;
        lastHint = hint;
    };
    db.InsertWaypoint(udb::WaypointId_t("HOME"), apptest::WaypointAtDegrees(47.0, 9.0));
    db.EndTransaction();
    ASSERT_TRUE(doc->CanUndo());

    // Half an edit: a waypoint in, another moved, then the edit stops.
    db.InsertWaypoint(udb::WaypointId_t("HALF"), apptest::WaypointAtDegrees(47.2, 9.2));
    db.EraseWaypoint(udb::WaypointId_t("HOME"));
    updates = 0;
    doc->CommitChange();
    EXPECT_LE(1, updates);
    EXPECT_EQ(1, lastHint);
    ASSERT_EQ(1u, db.GetWaypoints().size());
    EXPECT_EQ(1u, db.GetWaypoints().count(udb::WaypointId_t("HOME")));
    EXPECT_FALSE(doc->CanRedo());

    // The one step left is the first insert; after it nothing remains to undo.
    ASSERT_TRUE(doc->CanUndo());
    doc->OnEditUndo();
    EXPECT_TRUE(db.GetWaypoints().empty());
    EXPECT_FALSE(doc->CanUndo());

    // After a completed edit there is nothing to roll back.
    doc->OnEditRedo();
    doc->CommitChange();
    EXPECT_EQ(1u, db.GetWaypoints().size());
    EXPECT_TRUE(doc->CanUndo());
}

TEST_F(AppDocument, ExportWritesTheChosenVersionAndAddsOnlyAMissingExtension)
{
    auto doc = Open();
    FillDatabase(doc->GetDatabase(), 3);
    const bool modified = doc->IsModified();
    const struct {
        const char* name;
        app::ExportVersion_t version;
        const char* written;
        std::uint16_t dataVersion;
    } cases[] = {
        {"backup", app::ExportVersion_t::Oldest, "backup.dvh", 105},
        {"backup.", app::ExportVersion_t::Current, "backup.", 108},
        {"backup.txt", app::ExportVersion_t::Previous, "backup.txt", 107},
        {"plain", app::ExportVersion_t::Current, "plain.udb", 108},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dir / c.written, doc->Export(dir / c.name, c.version));
        const std::string bytes = support::ReadFile(dir / c.written);
        ASSERT_GT(bytes.size(), 8u);
        // The data version stands in the header's 'D' record.
        const std::size_t d = bytes.find('D', 6);
        ASSERT_NE(std::string::npos, d);
        if (c.dataVersion != 105) {
            udb::Database_t back("WPT", 10);
            udb::ReadDatabaseStream(bytes, back);
            EXPECT_EQ(3u, back.GetWaypoints().size());
        }
    }
    // An export changes neither the document's state nor its files.
    EXPECT_EQ(modified, doc->IsModified());
    EXPECT_FALSE(DocTestExists(Folder() + "DOZ.udb"));
    EXPECT_TRUE(doc->Export(dir / "no/such/folder/x", app::ExportVersion_t::Current).empty());
}

// The autosave's writing runs on a worker from a snapshot: the database may change meanwhile.
TEST_F(AppDocument, BackgroundSaveWritesTheSnapshotTakenWhenItStarted)
{
    auto doc = Open();
    FillDatabase(doc->GetDatabase(), 5);
    std::mutex m;
    std::condition_variable cv;
    bool finished = false, result = false;
    doc->SaveInBackground([&](bool ok) {
        std::lock_guard<std::mutex> lock(m);
        finished = true;
        result = ok;
        cv.notify_all();
    });
    doc->GetDatabase().InsertWaypoint(udb::WaypointId_t("LATER"), apptest::WaypointAtDegrees(47, 9));
    doc->GetDatabase().EndTransaction();
    {
        std::unique_lock<std::mutex> lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return finished; }));
    }
    EXPECT_TRUE(result);
    doc->WaitForBackgroundSave();
    EXPECT_EQ(5u, udb::LoadDatabaseFile(Folder() + "DOZ.udb", "WPT", 10)->GetWaypoints().size());
    // A failed background save is told and leaves the document modified.
    doc.reset();
    support::TempDir_t other;
    {
        app::Document_t gone(other.Path() + "/missing-folder/", "WPT", 10);
        FillDatabase(gone.GetDatabase(), 1);
        gone.SaveInBackground();
        gone.WaitForBackgroundSave();
        ASSERT_EQ(1u, gone.collected.size());
        EXPECT_TRUE(gone.IsModified());
    }
}

// A child writes two versions in turn until it is killed; the files always hold one of them whole.
TEST_F(AppDocument, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFiles)
{
    app::Document_t::Snapshot_t a{Folder(), DatabaseBytes(10, {"T1"}), DatabaseBytes(0, {"L1"})};
    app::Document_t::Snapshot_t b{Folder(), DatabaseBytes(400, {"T1", "T2", "T3"}), DatabaseBytes(0, {"L1", "L2"})};
    const auto started = std::chrono::steady_clock::now();
    app::Document_t::WriteSnapshot(a);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
    int completedRounds = 0;
    support::KilledWriter_t writer;
    writer.seed = 24;
    writer.windowMicros = static_cast<unsigned>(std::max<long long>(20000, 6 * micros));
    writer.everyTenthLong = true;
    writer.write = [&](unsigned i) { app::Document_t::WriteSnapshot(i % 2 ? a : b); };
    writer.check = [&](int round) {
        const std::string user = support::ReadFile(Folder() + "DOZ.udb");
        const std::string active = support::ReadFile(Folder() + "ActiveRte.udb");
        ASSERT_TRUE(user == a.userBytes || user == b.userBytes) << "round " << round << ": " << user.size() << " bytes";
        ASSERT_TRUE(active == a.activeRouteBytes || active == b.activeRouteBytes) << "round " << round;
        udb::Database_t check("WPT", 10);
        ASSERT_NO_THROW(udb::ReadDatabaseStream(user, check));
        if (user == b.userBytes) ++completedRounds;
    };
    writer.Run();
    // Some rounds got through a whole save of the larger version.
    EXPECT_GT(completedRounds, 0);
}

} // namespace
