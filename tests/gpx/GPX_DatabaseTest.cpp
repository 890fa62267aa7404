// GPX and LOC files into and out of a user-data database: the real files with their points,
// times and elevations; the merge rules for names that collide; an import that fails leaves the
// database as it was; exported files read back into the same waypoints and tracks.

#include "GPX_TestSupport.h"
#include "gpx/GPX_Database.h"
#include "geo/GEO_Position.h"
#include "gpx/GPX_Symbols.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Exception.h"
#include "gpx/GPX_Export.h"
#include "loc/LOC_Document.h"
#include "support/TestSupport.h"
#include "udb/UDB_Database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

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
            // The same position and elevation, exactly: the waypoint is equal to the one exported.
            EXPECT_EQ(a->second.position.GetLatitude(), b->second.position.GetLatitude());
            EXPECT_EQ(a->second.position.GetLongitude(), b->second.position.GetLongitude());
            EXPECT_TRUE(a->second == b->second) << a->first.name.GetText();
        }
        ASSERT_EQ(first->GetTracks().size(), second->GetTracks().size());
        for (auto a = first->GetTracks().begin(), b = second->GetTracks().begin(); a != first->GetTracks().end();
             ++a, ++b) {
            EXPECT_EQ(a->first.Text(), b->first.Text());
            const auto p = a->second.Points();
            const auto q = b->second.Points();
            ASSERT_EQ(p.size(), q.size());
            for (std::size_t i = 0; i < p.size(); ++i) {
                EXPECT_EQ(p[i].position.GetLatitude(), q[i].position.GetLatitude());
                EXPECT_EQ(p[i].position.GetLongitude(), q[i].position.GetLongitude());
                EXPECT_EQ(p[i].time.IsSet(), q[i].time.IsSet());
                if (p[i].time.IsSet()) {
                    EXPECT_EQ(p[i].time.Get().GetSeconds(), q[i].time.Get().GetSeconds());
                }
                ASSERT_EQ(p[i].position.GetElevation().IsSet(), q[i].position.GetElevation().IsSet());
                if (p[i].position.GetElevation().IsSet()) {
                    EXPECT_EQ(p[i].position.GetElevation().Get(), q[i].position.GetElevation().Get());
                }
            }
        }
        EXPECT_EQ(first->GetRoutes().size(), second->GetRoutes().size());
    }
}

// One line of gpx_points.py's "fields": kind, name, sym, cmt, lat, lon, ele, time.
std::vector<std::vector<std::string>> IndependentFields(const std::string& path)
{
    const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const gpxtest::RunResult_t run = gpxtest::Run({python, VELMOR_SOURCE_ROOT "/tests/gpx/gpx_points.py", "fields", path});
    EXPECT_EQ(run.status, 0) << run.errors;
    std::vector<std::vector<std::string>> lines;
    std::istringstream text(run.output);
    for (std::string line; std::getline(text, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        lines.push_back(fields);
    }
    return lines;
}

// A route the user made of four stops and had calculated along roads (the road points between the
// stops stored as generated points named "053" and on), and a waypoint made at the map's cursor (a
// position between the file's six decimals, the terrain's elevation, a time, a comment, a symbol
// and a category). Both versions write the four stops as the route's points, never the road
// points, and the waypoint as it is: the file validates, an independent reader (gpxpy, or
// xml.etree without it) sees the same values, and the waypoint comes back equal, so that the file
// imported into the same user data again adds nothing.
TEST(GpxDatabase, ExportsWriteTheUsersStopsAndWaypointsAsTheyAre)
{
    auto database = NewDatabase();
    udb::Waypoint_t cursor;
    cursor.position.SetLatitudeDegrees(47.37712345);
    cursor.position.SetLongitudeDegrees(-8.54123456);
    cursor.position.SetElevation(glo::Optional_t<double>(645.97712345));
    cursor.comment = "12/29/2026 23:40:01";
    cursor.symbol = 8;
    cursor.displayMode = 1;
    cursor.categories.set(2);
    cursor.time = glo::Optional_t<glo::Time_t>(glo::Time_t::FromSeconds(1767051601));  // 2025-12-29T23:40:01Z
    database->InsertWaypoint(udb::WaypointId_t(udb::Name_t("001")), cursor);
    Import(*database, DatabaseGpx11("<rte><name>R</name><rtept lat=\"1\" lon=\"1\"><name>A</name></rtept>"
                                    "<rtept lat=\"2\" lon=\"2\"><name>B</name></rtept>"
                                    "<rtept lat=\"3\" lon=\"3\"><name>C</name></rtept>"
                                    "<rtept lat=\"4\" lon=\"4\"><name>D</name></rtept></rte>"));
    udb::RouteId_t key = database->GetRoutes().begin()->first;
    const udb::Route_t stops = database->GetRoutes().begin()->second;
    udb::Route_t calculated;
    int number = 53;
    for (std::size_t i = 0; i < stops.points.size(); ++i) {
        calculated.points.push_back(stops.points[i]);
        for (int k = 1; i + 1 < stops.points.size() && k <= 3; ++k) {
            char name[8];
            std::snprintf(name, sizeof name, "%03d", number++);
            udb::WaypointId_t road(udb::Name_t(name), udb::WaypointId_t::kMapPoint);
            road.refBytes[0] = 31;
            udb::Waypoint_t point;
            point.position.SetLatitudeDegrees(1.0 + static_cast<double>(i) + 0.25 * k);
            point.position.SetLongitudeDegrees(1.0 + static_cast<double>(i));
            database->InsertWaypoint(road, point);
            calculated.points.emplace_back(road, udb::Path_t());
        }
    }
    database->UpdateRoute(key, calculated);
    database->EndTransaction();

    support::TempDir_t dir;
    for (const bool gpx10 : {false, true}) {
        SCOPED_TRACE(gpx10 ? "GPX 1.0" : "GPX 1.1");
        const std::string path = dir / (gpx10 ? "10.gpx" : "11.gpx");
        if (gpx10) {
            gpx::Document10_t document(gpx10::Gpx_t(std::wstring(L"t"), {}, {}));
            document.Export(*database, kSettings.categoryNames, L"t");
            document.WriteFile(path);
        } else {
            gpx::ExportFile11(*database, kSettings.categoryNames, L"t", path);
        }
        const gpxtest::RunResult_t lint = gpxtest::Run(
                {"xmllint", "--noout", "--schema", gpxtest::SchemaSource(gpx10 ? "gpx10.xsd" : "gpx11.xsd"), path});
        ASSERT_NE(lint.status, -1) << "xmllint is not installed (Debian libxml2-utils)";
        EXPECT_EQ(lint.status, 0) << lint.errors;

        const auto lines = IndependentFields(path);
        ASSERT_EQ(lines.size(), 7u) << support::ReadFile(path);  // the reader, 1 wpt, rte, 4 rtept
        const std::vector<std::string>& w = lines[1];
        ASSERT_EQ(w.size(), 8u);
        EXPECT_EQ(w[0], "wpt");
        EXPECT_EQ(w[1], "001");
        EXPECT_EQ(w[2], gpx::SymbolToName(8));
        EXPECT_EQ(w[3], cursor.comment);
        EXPECT_EQ(geo::DegreesToSemicircles(std::stod(w[4])), cursor.position.GetLatitude());
        EXPECT_EQ(geo::DegreesToSemicircles(std::stod(w[5])), cursor.position.GetLongitude());
        EXPECT_EQ(std::stod(w[6]), 645.97712345);
        EXPECT_EQ(w[7], "2025-12-29T23:40:01Z");
        EXPECT_EQ(lines[2], std::vector<std::string>{"rte"});
        std::vector<std::string> routePoints;
        for (std::size_t i = 3; i < lines.size(); ++i) routePoints.push_back(lines[i].at(1));
        EXPECT_EQ(routePoints, (std::vector<std::string>{"A", "B", "C", "D"}));

        // Into fresh user data: the same waypoint (GPX 1.0 has no display mode or categories).
        auto back = NewDatabase();
        gpx::CreateDocument(path)->Import(*back, kSettings);
        back->EndTransaction();
        const udb::Waypoint_t& read = Waypoint(*back, "001");
        udb::Waypoint_t expected = cursor;
        if (gpx10) expected.categories.reset();
        EXPECT_TRUE(read == expected);
        EXPECT_EQ(read.position.GetElevation().Get(), 645.97712345);
        ASSERT_TRUE(read.time.IsSet());
        EXPECT_EQ(read.time.Get().GetSeconds(), cursor.time.Get().GetSeconds());
        ASSERT_EQ(back->GetRoutes().size(), 1u);
        EXPECT_EQ(back->GetRoutes().begin()->second.points.size(), 4u);
    }
    // Imported into the user data it came from, the GPX 1.1 file merges into what is there.
    const std::size_t waypoints = database->GetWaypoints().size();
    gpx::CreateDocument(dir / "11.gpx")->Import(*database, kSettings);
    database->EndTransaction();
    EXPECT_EQ(database->GetWaypoints().size(), waypoints) << "a waypoint that did not come back the same is added again";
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
