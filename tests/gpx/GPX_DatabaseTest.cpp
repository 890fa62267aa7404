// GPX and LOC files into and out of a user-data database: the real files with their points,
// times and elevations; the merge rules for names that collide; an import that fails leaves the
// database as it was; exported files read back into the same waypoints and tracks.

#include "GPX_TestSupport.h"
#include "gpx/GPX_Database.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Exception.h"
#include "gpx/GPX_Export.h"
#include "loc/LOC_Document.h"
#include "support/TestSupport.h"
#include "udb/UDB_Database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The text without its first time element (the metadata's, the moment of the export).
std::string WithoutFirstTime(std::string text)
{
    const std::size_t from = text.find("<time>");
    const std::size_t to = text.find("</time>", from);
    if (from != std::string::npos && to != std::string::npos) text.erase(from, to - from);
    return text;
}

std::unique_ptr<udb::Database_t> NewDatabase() { return std::make_unique<udb::Database_t>(udb::Name_t("WPT"), 30); }

const gpx::ImportSettings_t kSettings = [] {
    gpx::ImportSettings_t settings;
    for (int i = 0; i < 16; ++i) settings.categoryNames[i] = L"Category " + std::to_wstring(i + 1);
    return settings;
}();

void Import(udb::Database_t& database, const std::string& gpxText)
{
    gpx::ImportContent(database, gpx::ContentToImport(*gpx::CreateDocumentFromText(gpxText)), kSettings);
    database.EndTransaction();
}

std::string DatabaseGpx11(const std::string& body)
{
    return "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\">" + body + "</gpx>";
}

const udb::Waypoint_t& Waypoint(const udb::Database_t& database, const std::string& name)
{
    const auto found = database.GetWaypoints().find(udb::WaypointId_t(udb::Name_t(name)));
    if (found == database.GetWaypoints().end()) throw std::runtime_error("no waypoint " + name);
    return found->second;
}

std::vector<std::string> Names(const udb::Database_t& database)
{
    std::vector<std::string> names;
    for (const auto& entry : database.GetWaypoints())
        names.push_back(entry.first.name.GetText() + (entry.first.type == 0 ? "" : "/" + std::to_string(entry.first.type)));
    return names;
}

// Expected counts from python3's xml.etree walk over each file (no real file holds an empty route
// or track).
TEST(GpxDatabase, EveryRealFileImportsWithItsPointsTimesAndElevations)
{
    const std::vector<std::string> files = gpxtest::RealGpxFiles();
    if (files.empty()) GTEST_SKIP() << "no real GPX files: ../shared/data/gpx is absent (set VELMOR_SHARED_DATA)";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const auto expected = gpxtest::IndependentPoints("etree", path);
        ASSERT_TRUE(expected.has_value());
        std::size_t wpt = 0, rte = 0, trk = 0, trkpt = 0, timed = 0, elevated = 0;
        std::vector<std::size_t> rtept;
        for (const auto& p : *expected) {
            wpt += p.kind == "wpt";
            trk += p.kind == "trk";
            trkpt += p.kind == "trkpt";
            if (p.kind == "rte") ++rte, rtept.push_back(0);
            if (p.kind == "rtept") ++rtept.back();
            if (p.kind == "trkpt") timed += p.time.has_value(), elevated += p.ele.has_value();
        }
        auto database = NewDatabase();
        ASSERT_NO_THROW(gpx::ImportContent(*database, gpx::ContentToImport(*gpx::CreateDocument(path)), kSettings));
        database->EndTransaction();
        std::size_t users = 0;
        for (const auto& entry : database->GetWaypoints()) users += entry.first.type == 0;
        EXPECT_EQ(users, wpt);
        ASSERT_EQ(database->GetRoutes().size(), rte);
        std::vector<std::size_t> routePoints;
        for (const auto& entry : database->GetRoutes()) routePoints.push_back(entry.second.points.size());
        std::sort(routePoints.begin(), routePoints.end());
        std::sort(rtept.begin(), rtept.end());
        EXPECT_EQ(routePoints, rtept);
        EXPECT_EQ(database->GetTracks().size(), trk);
        std::size_t points = 0, withTime = 0, withElevation = 0;
        for (const auto& entry : database->GetTracks())
            for (const auto& point : entry.second.Points()) {
                ++points;
                withTime += point.time.IsSet();
                withElevation += point.position.GetElevation().IsSet();
            }
        EXPECT_EQ(points, trkpt);
        EXPECT_EQ(withTime, timed);
        EXPECT_EQ(withElevation, elevated);
    }
}

TEST(GpxDatabase, NamesThatCollideAreMergedOrMadeUnique)
{
    auto database = NewDatabase();
    Import(*database, DatabaseGpx11("<wpt lat=\"1\" lon=\"2\"><name>A</name></wpt>"
                            "<wpt lat=\"1\" lon=\"2\"><name>A</name></wpt>"      // equal: one waypoint
                            "<wpt lat=\"3\" lon=\"4\"><name>A</name></wpt>"      // different: a variant
                            "<wpt lat=\"5\" lon=\"6\"/>"                         // no name: generated
                            "<rte><name>R</name>"
                            "<rtept lat=\"1\" lon=\"2\"><name>A</name></rtept>"  // equal to the user waypoint
                            "<rtept lat=\"7\" lon=\"8\"><name>A</name></rtept>"  // same name, elsewhere
                            "</rte>"));
    EXPECT_EQ(Names(*database), (std::vector<std::string>{"A", "A1", "A2/8", "WPT001"}));
    EXPECT_EQ(Waypoint(*database, "A2").displayMode, 0);
    const udb::Route_t& route = database->GetRoutes().begin()->second;
    ASSERT_EQ(route.points.size(), 2u);
    EXPECT_EQ(route.points[0].id.name.GetText(), "A");
    EXPECT_EQ(route.points[0].id.type, 0);
    EXPECT_EQ(route.points[1].id.name.GetText(), "A2");
    // The leg runs straight from the merged waypoint to the renamed one.
    ASSERT_EQ(route.points[0].leg.points.size(), 2u);
    EXPECT_NEAR(route.points[0].leg.points[0].GetLatitudeDegrees(), 1.0, 1e-7);
    EXPECT_NEAR(route.points[0].leg.points[1].GetLongitudeDegrees(), 8.0, 1e-7);
    EXPECT_EQ(route.points[0].leg.type, udb::Path_t(route.points[0].id, route.points[1].id, *database).type);

    // A user waypoint that differs from the route waypoint of its name takes the name over.
    Import(*database, DatabaseGpx11("<wpt lat=\"9\" lon=\"9\"><name>A2</name></wpt>"));
    EXPECT_NEAR(Waypoint(*database, "A2").position.GetLatitudeDegrees(), 9.0, 1e-7);
    EXPECT_EQ(database->GetRoutes().begin()->second.points[1].id.name.GetText(), "A21");

    // Routes and tracks whose name is taken get the database's counter.
    Import(*database, DatabaseGpx11("<rte><name>R</name><rtept lat=\"1\" lon=\"2\"/></rte>"
                            "<rte><name>auto</name><extensions><x:RouteExtension xmlns:x=\"http://www.velmor.example/"
                            "xmlschemas/GpxExtensions/v2\"><x:IsAutoNamed>true</x:IsAutoNamed></x:RouteExtension>"
                            "</extensions><rtept lat=\"1\" lon=\"2\"/></rte>"
                            "<trk><name>T</name><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk>"
                            "<trk><name>T</name><trkseg><trkpt lat=\"2\" lon=\"2\"/></trkseg></trk>"));
    std::vector<std::string> routes, tracks;
    for (const auto& entry : database->GetRoutes()) routes.push_back(entry.first.name.GetText());
    for (const auto& entry : database->GetTracks()) tracks.push_back(entry.first.Text());
    EXPECT_EQ(routes.size(), 3u);
    EXPECT_NE(std::find(routes.begin(), routes.end(), "R 1"), routes.end());
    EXPECT_EQ(std::find(routes.begin(), routes.end(), "auto"), routes.end()) << "an automatic route gets a new name";
    EXPECT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks.front(), "T");
    EXPECT_EQ(tracks.back().rfind("T ", 0), 0u);
}

// A failing item undoes the whole import: the database holds what it held before, and the error
// names the item.
TEST(GpxDatabase, AFailedImportLeavesTheDatabaseAsItWas)
{
    auto database = NewDatabase();
    Import(*database, DatabaseGpx11("<wpt lat=\"1\" lon=\"2\"><name>kept</name></wpt>"));
    gpx::ImportedContent_t content = gpx::ContentToImport(*gpx::CreateDocumentFromText(
        DatabaseGpx11("<wpt lat=\"1\" lon=\"2\"><name>kept</name><cmt>changed</cmt></wpt><wpt lat=\"3\" lon=\"4\"/>"
              "<trk><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk>")));
    content.waypoints.push_back(content.waypoints.back());
    content.waypoints.back().lat = 95;  // a position no file that validates holds
    const std::vector<std::string> before = Names(*database);
    try {
        gpx::ImportContent(*database, content, kSettings);
        FAIL() << "imported";
    } catch (const gpx::InvalidGpxFile_t& e) {
        EXPECT_NE(std::string(e.what()).find("waypoint 3"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Names(*database), before);
    EXPECT_EQ(Waypoint(*database, "kept").comment, "");
    EXPECT_TRUE(database->GetTracks().empty());
}

// Import, export as GPX 1.1, import again: what the user did not touch comes back.
TEST(GpxDatabase, ExportedFilesImportIntoTheSameWaypointsAndTracks)
{
    const std::vector<std::string> files = gpxtest::RealGpxFiles();
    if (files.empty()) GTEST_SKIP() << "no real GPX files: ../shared/data/gpx is absent (set VELMOR_SHARED_DATA)";
    support::TempDir_t dir;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        auto first = NewDatabase();
        gpx::ImportContent(*first, gpx::ContentToImport(*gpx::CreateDocument(path)), kSettings);
        first->EndTransaction();
        const std::string written = dir / "export.gpx";
        gpx::Document11_t exported(gpx11::gpxType(std::wstring(L"old"), {}, {}));
        exported.Export(*first, kSettings.categoryNames, L"Tarvik");
        exported.WriteFile(written);
        // The export straight from the database, point by point, writes the same file.
        const std::string streamed = dir / "streamed.gpx";
        gpx::ExportFile11(*first, kSettings.categoryNames, L"Tarvik", streamed);
        EXPECT_EQ(WithoutFirstTime(support::ReadFile(streamed)), WithoutFirstTime(support::ReadFile(written)));
        const gpxtest::RunResult_t lint =
            gpxtest::Run({"xmllint", "--noout", "--schema", gpxtest::SchemaSource("gpx11.xsd"), written});
        EXPECT_EQ(lint.status, 0) << lint.errors;
        auto second = NewDatabase();
        gpx::CreateDocument(written)->Import(*second, kSettings);
        second->EndTransaction();

        ASSERT_EQ(first->GetWaypoints().size(), second->GetWaypoints().size());
        for (auto a = first->GetWaypoints().begin(), b = second->GetWaypoints().begin();
             a != first->GetWaypoints().end(); ++a, ++b) {
            EXPECT_EQ(a->first.name.GetText(), b->first.name.GetText());
            EXPECT_EQ(a->second.comment, b->second.comment);
            EXPECT_EQ(a->second.symbol, b->second.symbol);
            EXPECT_EQ(a->second.link, b->second.link);
            EXPECT_EQ(a->second.time.IsSet(), b->second.time.IsSet());
            if (a->second.time.IsSet()) {
                EXPECT_EQ(a->second.time.Get().GetSeconds(), b->second.time.Get().GetSeconds());
            }
            EXPECT_NEAR(a->second.position.GetLatitudeDegrees(), b->second.position.GetLatitudeDegrees(), 6e-7);
            EXPECT_NEAR(a->second.position.GetLongitudeDegrees(), b->second.position.GetLongitudeDegrees(), 6e-7);
        }
        ASSERT_EQ(first->GetTracks().size(), second->GetTracks().size());
        for (auto a = first->GetTracks().begin(), b = second->GetTracks().begin(); a != first->GetTracks().end();
             ++a, ++b) {
            EXPECT_EQ(a->first.Text(), b->first.Text());
            const auto p = a->second.Points();
            const auto q = b->second.Points();
            ASSERT_EQ(p.size(), q.size());
            for (std::size_t i = 0; i < p.size(); ++i) {
                EXPECT_NEAR(p[i].position.GetLatitudeDegrees(), q[i].position.GetLatitudeDegrees(), 6e-7);
                EXPECT_EQ(p[i].time.IsSet(), q[i].time.IsSet());
                if (p[i].time.IsSet()) {
                    EXPECT_EQ(p[i].time.Get().GetSeconds(), q[i].time.Get().GetSeconds());
                }
                ASSERT_EQ(p[i].position.GetElevation().IsSet(), q[i].position.GetElevation().IsSet());
                if (p[i].position.GetElevation().IsSet()) {
                    EXPECT_NEAR(p[i].position.GetElevation().Get(), q[i].position.GetElevation().Get(), 6e-7);
                }
            }
        }
        EXPECT_EQ(first->GetRoutes().size(), second->GetRoutes().size());
    }
}

// A calculated route: GPX 1.1 writes its via points, GPX 1.0 every point.
TEST(GpxDatabase, ExportWritesViaPointsInGpx11AndEveryPointInGpx10)
{
    auto database = NewDatabase();
    Import(*database, DatabaseGpx11("<rte><name>R</name><rtept lat=\"1\" lon=\"1\"><name>A</name></rtept>"
                            "<rtept lat=\"2\" lon=\"2\"><name>B</name></rtept></rte>"));
    udb::WaypointId_t turn(udb::Name_t("turn"), udb::WaypointId_t::kMapPoint);
    turn.refBytes[0] = 31;
    udb::Waypoint_t turnPoint;
    turnPoint.position.SetLatitudeDegrees(1.5);
    database->InsertWaypoint(turn, turnPoint);
    auto route = database->GetRoutes().begin()->second;
    route.points.insert(route.points.begin() + 1, udb::RouteWaypoint_t(turn, udb::Path_t()));
    udb::RouteId_t key = database->GetRoutes().begin()->first;
    database->UpdateRoute(key, route);
    database->EndTransaction();

    gpx::Document11_t v11(gpx11::gpxType(std::wstring(L"t"), {}, {}));
    v11.Export(*database, kSettings.categoryNames, L"t");
    EXPECT_EQ(v11.GetRoot().rte.at(0).rtept.size(), 2u);
    gpx::Document10_t v10(gpx10::Gpx_t(std::wstring(L"t"), {}, {}));
    v10.Export(*database, kSettings.categoryNames, L"t");
    ASSERT_EQ(v10.GetRoot().rte.at(0).rtept.size(), 3u);
    EXPECT_EQ(v10.GetRoot().rte.at(0).rtept[1].name.Get().Get(), L"turn");
}

TEST(GpxDatabase, LocWaypointsImportWithTheirSymbolsCommentsAndLinks)
{
    const std::string listing =
        "<loc version=\"1.0\" src=\"s\">"
        "<waypoint><name id=\"GC1  \">A cache</name><coord lat=\"47.5\" lon=\"8.5\"/><type>geocache</type>"
        "<link text=\"not kept\">https://example.com/GC1</link></waypoint>"
        "<waypoint><name id=\"GC2\">Other</name><coord lat=\"1\" lon=\"2\"/><type>Geocache|Traditional</type>"
        "</waypoint></loc>";
    auto database = NewDatabase();
    const auto document = loc::Document_t::FromText(listing);
    document->Import(*database);
    database->EndTransaction();
    document->Import(*database);  // the same again: nothing new
    database->EndTransaction();
    EXPECT_EQ(Names(*database), (std::vector<std::string>{"GC1", "GC2"}));
    const udb::Waypoint_t& cache = Waypoint(*database, "GC1");
    EXPECT_EQ(cache.symbol, 117);
    EXPECT_EQ(cache.comment, "A cache");
    EXPECT_EQ(cache.link, "https://example.com/GC1");
    EXPECT_EQ(Waypoint(*database, "GC2").symbol, 18);
    EXPECT_TRUE(Waypoint(*database, "GC2").link.empty());

    loc::Document_t::FromText("<loc version=\"1.0\" src=\"s\"><waypoint><name id=\"GC2\">Moved</name>"
                              "<coord lat=\"3\" lon=\"4\"/></waypoint></loc>")
        ->Import(*database);
    EXPECT_EQ(Names(*database), (std::vector<std::string>{"GC1", "GC2", "GC21"}));
}

} // namespace
