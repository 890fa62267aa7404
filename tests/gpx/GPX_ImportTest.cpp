// What an import takes from GPX documents: comments, symbols, links, extension values, route
// naming, tracks joined from their segments; GPX 1.0 and 1.1 alike.

#include "GPX_TestSupport.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Import.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The prefix is declared on the element itself, so the string can stand at any place in a
// document. It leaves the element open: whoever uses it appends the closing tag after the
// children.
const char kGpxxOpen[] = "<gpxx:WaypointExtension xmlns:gpxx=\"http://www.velmor.example/xmlschemas/GpxExtensions/v2\">";

// Each waypoint gets the same position, so a test tells them apart by their place in the list. An
// empty body gives a point with nothing but its coordinates. The children in body must already
// stand in schema order, since the tests that use this expect no validation warning.
std::string Waypoint(const std::string& body) { return "<wpt lat=\"1.5\" lon=\"-2.5\">" + body + "</wpt>"; }

TEST(GpxImport, WaypointsTakeTheValuesTheUserDataKeeps)
{
    // Five waypoints, checked below by index: 0 has both comment and description, 1 an empty name
    // and an unknown symbol, 2 nothing at all, 3 the full extension, 4 only a display mode.
    const std::string text =
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\">" +
        Waypoint("<ele>3.5</ele><time>2005-03-01T18:04:05Z</time><name>both</name><cmt>comment</cmt><desc>d</desc>"
                 "<link href=\"http://first\"/><link href=\"http://second\"/><sym>GEOCACHE</sym>") +
        Waypoint("<name/><desc>description only</desc><sym>No such symbol</sym>") + Waypoint("") +
        Waypoint("<extensions>" + std::string(kGpxxOpen) +
                 "<gpxx:Proximity>25</gpxx:Proximity><gpxx:Depth>4</gpxx:Depth>"
                 "<gpxx:DisplayMode>SymbolOnly</gpxx:DisplayMode><gpxx:Categories><gpxx:Category>b</gpxx:Category>"
                 "<gpxx:Category>a</gpxx:Category></gpxx:Categories></gpxx:WaypointExtension></extensions>") +
        Waypoint("<extensions>" + std::string(kGpxxOpen) +
                 "<gpxx:DisplayMode>SymbolAndDescription</gpxx:DisplayMode></gpxx:WaypointExtension></extensions>") +
        "</gpx>";
    const auto document = gpx::CreateDocumentFromText(text);
    // A text that breaks the schema ends the test here, so the values below are checked on a valid
    // file only.
    ASSERT_EQ(document->GetValidationWarning(), "");
    const gpx::ImportedContent_t content = gpx::ContentToImport(*document);
    ASSERT_EQ(content.waypoints.size(), 5u);
    const auto& first = content.waypoints[0];
    EXPECT_EQ(first.name, std::optional<std::wstring>(L"both"));
    // With both cmt and desc present, cmt is taken. The second waypoint has only desc, and there
    // desc becomes the comment.
    EXPECT_EQ(first.comment, L"comment");
    // Of several links the first in the document is kept.
    EXPECT_EQ(first.link, L"http://first");
    // The symbol name is matched without regard to case: GEOCACHE here and Geocache in the GPX 1.0
    // test give the same symbol.
    EXPECT_EQ(first.symbol, gpx::kGeocacheSymbol);
    EXPECT_EQ(first.ele, std::optional<double>(3.5));
    EXPECT_EQ(first.time->GetSeconds(), 1109700245);
    EXPECT_DOUBLE_EQ(first.lat, 1.5);
    EXPECT_DOUBLE_EQ(first.lon, -2.5);
    // No extension is present, so 1 is the value for a waypoint that names no display mode.
    // SymbolOnly gives 0 and SymbolAndDescription gives 2, as the checks further down show.
    EXPECT_EQ(first.displayMode, 1);

    const auto& second = content.waypoints[1];
    EXPECT_EQ(second.name, std::optional<std::wstring>(L""));  // present but empty: kept
    EXPECT_EQ(second.comment, L"description only");
    // A symbol name that is not known falls back to the default one; the waypoint itself still
    // comes in.
    EXPECT_EQ(second.symbol, gpx::kDefaultSymbol);
    EXPECT_FALSE(content.waypoints[2].name.has_value());  // absent: the import makes one
    EXPECT_FALSE(content.waypoints[2].ele.has_value());

    const auto& extended = content.waypoints[3];
    EXPECT_EQ(extended.proximity, std::optional<double>(25));
    EXPECT_EQ(extended.depth, std::optional<double>(4));
    // Temperature is missing from an extension that is otherwise read, and it must stay unset
    // instead of turning into 0, which would be a real temperature.
    EXPECT_FALSE(extended.temperature.has_value());
    EXPECT_EQ(extended.displayMode, 0);
    // Document order is kept: b stands before a in the file, so a sorted result would fail here.
    EXPECT_EQ(extended.categories, (std::vector<std::wstring>{L"b", L"a"}));
    EXPECT_EQ(content.waypoints[4].displayMode, 2);
}

TEST(GpxImport, RoutesAndTracksAreNamedJoinedAndDroppedWhenEmpty)
{
    // The extension that marks a route as automatically named. It is put into a route that also
    // has a name, to show that the mark counts even then.
    const std::string rteext = "<extensions><gpxx:RouteExtension xmlns:gpxx=\"http://www.velmor.example/xmlschemas/"
                               "GpxExtensions/v2\"><gpxx:IsAutoNamed>true</gpxx:IsAutoNamed></gpxx:RouteExtension>"
                               "</extensions>";
    // Four routes and two tracks go in; three routes and one track must come out. The route
    // "empty" and the track "no points" have names but no points, and a name alone does not keep
    // them.
    const std::string text =
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\">"
        "<rte><name>auto</name>" + rteext + "<rtept lat=\"1\" lon=\"2\"/></rte>"
        "<rte><name>named</name><link href=\"http://r\"/><rtept lat=\"1\" lon=\"2\"/><rtept lat=\"3\" lon=\"4\"/></rte>"
        "<rte><rtept lat=\"1\" lon=\"2\"/></rte>"
        "<rte><name>empty</name></rte>"
        "<trk><name>joined</name><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg><trkseg/>"
        "<trkseg><trkpt lat=\"2\" lon=\"2\"><extensions><gpxx:TrackPointExtension "
        "xmlns:gpxx=\"http://www.velmor.example/xmlschemas/GpxExtensions/v2\"><gpxx:Temperature>-3</gpxx:Temperature>"
        "</gpxx:TrackPointExtension></extensions></trkpt><trkpt lat=\"3\" lon=\"3\"/></trkseg></trk>"
        "<trk><name>no points</name><trkseg/></trk></gpx>";
    const auto document = gpx::CreateDocumentFromText(text);
    ASSERT_EQ(document->GetValidationWarning(), "");
    const gpx::ImportedContent_t content = gpx::ContentToImport(*document);
    ASSERT_EQ(content.routes.size(), 3u);
    // The three routes cover the ways autoNamed is decided: the extension says true; a name
    // without the extension gives false; neither name nor extension gives true.
    EXPECT_TRUE(content.routes[0].autoNamed);
    EXPECT_FALSE(content.routes[1].autoNamed);
    EXPECT_EQ(content.routes[1].link, L"http://r");
    EXPECT_EQ(content.routes[1].points.size(), 2u);
    EXPECT_TRUE(content.routes[2].autoNamed);
    ASSERT_EQ(content.tracks.size(), 1u);
    const auto& track = content.tracks[0];
    // One point from the first segment, none from the empty second, two from the third: 1 + 0 + 2
    // = 3.
    ASSERT_EQ(track.points.size(), 3u);
    // The latitudes were written as 1, 2, 3 across the segments, so this also proves that joining
    // keeps the order of segments and of the points in them.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(track.points[i].lat, i + 1);
    // The temperature belongs to the first point of the third segment, which is index 1 after
    // joining. It must stay with that point and not move when the empty segment is skipped.
    EXPECT_EQ(track.points[1].temperature, std::optional<double>(-3));
    EXPECT_FALSE(track.points[1].depth.has_value());
}

// The same content written as GPX 1.0: the url is the link, the extension values do not come
// across (GPX 1.0 has no extensions to import).
TEST(GpxImport, Gpx10TakesTheUrlAsLink)
{
    // In GPX 1.0 the url and any foreign element stand directly inside the waypoint, without an
    // extensions element around them. The Depth of 4 is there so that the check for an unset depth
    // below means something.
    const std::string text =
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" version=\"1.0\" creator=\"t\">"
        "<wpt lat=\"1\" lon=\"2\"><name>w</name><desc>d</desc><url>http://u</url><urlname>site</urlname>"
        "<sym>Geocache</sym>" + std::string(kGpxxOpen) + "<gpxx:Depth>4</gpxx:Depth></gpxx:WaypointExtension></wpt>"
        "<rte><rtept lat=\"1\" lon=\"2\"/></rte>"
        "<trk><url>http://t</url><trkseg><trkpt lat=\"1\" lon=\"2\"><ele>5</ele><course>9</course></trkpt>"
        "</trkseg></trk></gpx>";
    const auto document = gpx::CreateDocumentFromText(text);
    ASSERT_EQ(document->GetValidationWarning(), "");
    const gpx::ImportedContent_t content = gpx::ContentToImport(*document);
    ASSERT_EQ(content.waypoints.size(), 1u);
    EXPECT_EQ(content.waypoints[0].link, L"http://u");
    EXPECT_EQ(content.waypoints[0].comment, L"d");
    EXPECT_EQ(content.waypoints[0].symbol, gpx::kGeocacheSymbol);
    EXPECT_FALSE(content.waypoints[0].depth.has_value());
    // The at() calls throw when a route, track or point is missing, so a lost element fails the
    // test instead of reading past the end of a vector.
    EXPECT_TRUE(content.routes.at(0).autoNamed);
    EXPECT_EQ(content.tracks.at(0).link, L"http://t");
    EXPECT_EQ(content.tracks.at(0).points.at(0).ele, std::optional<double>(5));
}

// Every real file gives the import as many waypoints, route points and track points as an
// independent walk counts in it (no file holds an empty route or track).
TEST(GpxImport, RealFilesGiveTheirPoints)
{
    const std::vector<std::string> files = gpxtest::RealGpxFiles();
    // Without the data the test reports itself as skipped; a loop over no files would otherwise
    // count as a pass.
    if (files.empty()) GTEST_SKIP() << "no real GPX files: ../shared/data/gpx is absent (set VELMOR_SHARED_DATA)";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        // The document pointer is a temporary and is gone after this statement, so everything
        // below works from content alone.
        const gpx::ImportedContent_t content = gpx::ContentToImport(*gpx::CreateDocument(path));
        const auto expected = gpxtest::IndependentPoints("etree", path);
        ASSERT_TRUE(expected.has_value());
        // The first three counters and expectedWithTime come from the independent walk, withTime
        // from the import. Both time counters run over waypoints, route points and track points
        // together, so times are compared as one sum per file.
        std::size_t waypoints = 0, routePoints = 0, trackPoints = 0, withTime = 0, expectedWithTime = 0;
        for (const auto& p : *expected) {
            // Each comparison adds 1 when true and 0 when false; an entry of another kind adds to
            // none of the three.
            waypoints += p.kind == "wpt";
            routePoints += p.kind == "rtept";
            trackPoints += p.kind == "trkpt";
            expectedWithTime += p.time.has_value();
        }
        // Points are summed over all routes and all tracks, so the comparison does not depend on
        // how the import splits or joins them.
        std::size_t readRoutePoints = 0, readTrackPoints = 0;
        for (const auto& w : content.waypoints) withTime += w.time.has_value();
        for (const auto& r : content.routes) {
            readRoutePoints += r.points.size();
            for (const auto& w : r.points) withTime += w.time.has_value();
        }
        for (const auto& t : content.tracks) {
            readTrackPoints += t.points.size();
            for (const auto& p : t.points) withTime += p.time.has_value();
        }
        EXPECT_EQ(content.waypoints.size(), waypoints);
        EXPECT_EQ(readRoutePoints, routePoints);
        EXPECT_EQ(readTrackPoints, trackPoints);
        EXPECT_EQ(withTime, expectedWithTime);
    }
}

// Times as files of other programs write them: an offset with or without its colon, a fraction,
// no zone (local time), and the century leap years. Expected seconds from Python's datetime
// (datetime.fromisoformat(...).timestamp()). A time the reader cannot take is left out of its
// point, and the import says so, however many there are, in the fast reader of track logs and in
// the full one (a point with a name goes through the full one).
TEST(GpxImport, TimesWithEitherOffsetFormAreTakenAndAnyTimeLeftOutIsSaid)
{
    // 11:11:59 at +01:00 is 10:11:59 UTC, and at -05:30 it is 16:41:59 UTC, which is 6.5 hours or
    // 23400 seconds later: 1485079919 + 23400 = 1485103319. The year 2000 has a 29 February
    // because 400 divides it; 1900 and 2100 have none. The refused offsets are hours alone, three
    // digits, five digits, one past 14:00, minutes of 60, and one set off by a blank.
    const struct {
        const char* text;
        std::optional<std::int64_t> seconds;  // none: not a time
    } cases[] = {
        {"2017-01-22T11:11:59+0100", 1485079919},
        {"2017-01-22T11:11:59+01:00", 1485079919},
        {"2017-01-22T11:11:59-0530", 1485103319},
        {"2017-01-22T11:11:59.25+0100", 1485079919},
        {"2000-02-29T12:00:00+0000", 951825600},
        {"2000-02-29T12:00:00Z", 951825600},
        {"1900-02-29T12:00:00Z", std::nullopt},
        {"2100-02-29T12:00:00Z", std::nullopt},
        {"2017-01-22T11:11:59+01", std::nullopt},
        {"2017-01-22T11:11:59+010", std::nullopt},
        {"2017-01-22T11:11:59+01000", std::nullopt},
        {"2017-01-22T11:11:59+1401", std::nullopt},
        {"2017-01-22T11:11:59+0160", std::nullopt},
        {"2017-01-22T11:11:59 +0100", std::nullopt},
    };
    for (const auto& c : cases) {
        // Each time is read in three forms: 0 is a plain GPX 1.1 point, 1 the same point with a
        // name, 2 a GPX 1.0 file. The outcome must be the same in all three.
        for (const int form : {0, 1, 2}) {
            const bool named = form == 1;
            SCOPED_TRACE(std::string(c.text) + (form == 0 ? ", a plain point" : form == 1 ? ", a named point" : ", GPX 1.0"));
            std::string points;
            // Three equal points, so that a refused time is met more than once in the same file.
            for (int i = 0; i < 3; ++i)
                points += std::string("<trkpt lat=\"47\" lon=\"8\"><time>") + c.text + "</time>" + (named ? "<name>n</name>" : "") +
                          "</trkpt>";
            const std::string file = std::string(form == 2 ? "<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" version=\"1.0\""
                                                           : "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\"") +
                                     " creator=\"t\"><trk><trkseg>" +
                                     points + "</trkseg></trk></gpx>";
            std::string warning;
            const gpx::ImportedContent_t content = gpx::ReadContentToImportFromText(file, &warning);
            ASSERT_EQ(1u, content.tracks.size());
            // The count holds for refused times as well: only the time is left out, the point
            // stays.
            ASSERT_EQ(3u, content.tracks[0].points.size());
            for (const auto& point : content.tracks[0].points) {
                // Both sides must agree on whether there is a time before the next line reads it.
                // The assertion is fatal, so a missing time is never dereferenced.
                ASSERT_EQ(c.seconds.has_value(), point.time.has_value());
                // Only whole seconds are compared: the case with the fraction .25 expects the same
                // number as the one without it.
                if (c.seconds) EXPECT_EQ(*c.seconds, point.time->seconds);
            }
            // The message may arrive in the warning argument or in the content's own list,
            // depending on the way the text was read, so both are joined before searching.
            std::string said = warning;
            for (const std::string& w : content.warnings) said += "\n" + w;
            // The message must quote the time as it stands in the file. For times that are
            // accepted nothing is required of the warnings.
            if (!c.seconds) EXPECT_NE(std::string::npos, said.find(c.text)) << said;
        }
    }
}

} // namespace
