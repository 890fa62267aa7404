// What an import keeps of the GPX files other programs write, each fault as a small file: a file
// without creator, times with offsets, times the user data cannot hold, fractions of seconds,
// tracks of several segments, a track's link; and what the import says it could not keep.

#include "gpx/GPX_Database.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Export.h"
#include "support/TestSupport.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_Route.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"
#include "xml/XML_OStream.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string KeepGpx11(const std::string& body, const std::string& attributes = " creator=\"t\"")
{
    return "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\"" + attributes +
           ">" + body + "</gpx>";
}

std::string KeepGpx10(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" version=\"1.0\" creator=\"t\">" +
           body + "</gpx>";
}

struct Kept_t {
    std::unique_ptr<udb::Database_t> database;
    std::vector<std::string> warnings;
};

Kept_t KeepImport(const std::string& text)
{
    Kept_t kept{std::make_unique<udb::Database_t>(udb::Name_t("WPT"), 30), {}};
    kept.warnings = gpx::ImportContent(*kept.database, gpx::ReadContentToImportFromText(text), gpx::ImportSettings_t());
    kept.database->EndTransaction();
    return kept;
}

// "name points seconds,seconds,-" for each track in the table's order ("-" a point without time).
std::string KeptTracks(const udb::Database_t& database)
{
    std::string text;
    for (const auto& [key, track] : database.GetTracks()) {
        text += (text.empty() ? "" : "; ") + key.Text() + " ";
        std::string times;
        for (const udb::Trackpoint_t& point : track.Points())
            times += (times.empty() ? "" : ",") + (point.time.IsSet() ? std::to_string(point.time.Get().GetSeconds()) : "-");
        text += times;
    }
    return text;
}

std::string KeptWarnings(const std::vector<std::string>& warnings)
{
    std::string text;
    for (const std::string& warning : warnings) text += warning + "\n";
    return text;
}

// Times: Python calendar.timegm of the UTC fields.
TEST(GpxKeep, EachFileKeepsItsTimesAndTracksAndSaysWhatItCannotKeep)
{
    const std::string trk = "<trk><name>A</name><trkseg>";
    struct Case_t {
        const char* label;
        std::string file;
        const char* tracks;            // KeptTracks
        std::vector<const char*> says;  // parts of the warnings, in order; none when empty
    };
    const Case_t cases[] = {
        {"a file without creator opens, with the schema's complaint", KeepGpx11(trk + "<trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>", ""),
         "A -", {"does not follow the GPX schema", "creator"}},
        {"a schema location without its namespace opens, with the schema's complaint",
         KeepGpx11(trk + "<trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>",
                   " creator=\"t\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                   "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1/gpx.xsd\""),
         "A -", {"does not follow the GPX schema", "schemaLocation does not contain namespace-location pairs"}},
        {"times with an offset, every one of them",
         KeepGpx11(trk + "<trkpt lat=\"1\" lon=\"2\"><time>2017-01-22T17:10:37+01:00</time></trkpt>"
                         "<trkpt lat=\"1\" lon=\"2.1\"><time>2017-01-22T17:10:38-00:30</time></trkpt></trkseg></trk>"),
         "A 1485101437,1485106838", {}},
        {"GPX 1.0 times with an offset",
         KeepGpx10(trk + "<trkpt lat=\"1\" lon=\"2\"><time>2017-01-22T17:10:37+01:00</time></trkpt></trkseg></trk>"),
         "A 1485101437", {}},
        {"a time without zone is UTC",
         KeepGpx11(trk + "<trkpt lat=\"1\" lon=\"2\"><time>2017-01-22T16:10:37</time></trkpt></trkseg></trk>"),
         "A 1485101437", {}},
        {"times after 2038 and before 1970 are left out and counted",
         KeepGpx11(trk + "<trkpt lat=\"1\" lon=\"2\"><time>2069-06-01T00:00:00Z</time></trkpt>"
                         "<trkpt lat=\"1\" lon=\"2.1\"><time>2038-01-19T03:14:07Z</time></trkpt>"
                         "<trkpt lat=\"1\" lon=\"2.2\"><time>1969-12-31T23:59:59Z</time></trkpt></trkseg></trk>"),
         "A -,2147483647,-", {"Left out 2 times", "2069-06-01T00:00:00Z"}},
        {"fractions of a second round to the nearest second",
         KeepGpx11(trk + "<trkpt lat=\"1\" lon=\"2\"><time>2017-01-22T16:10:37.5Z</time></trkpt>"
                         "<trkpt lat=\"1\" lon=\"2.1\"><time>2017-01-22T16:10:37.499Z</time></trkpt>"
                         "<trkpt lat=\"1\" lon=\"2.2\"><time>2017-01-22T16:10:37.000Z</time></trkpt></trkseg></trk>"),
         "A 1485101438,1485101437,1485101437", {"Rounded 2 times"}},
        {"two segments are two tracks; an empty one is none",
         KeepGpx11(trk + "<trkpt lat=\"1\" lon=\"2\"/><trkpt lat=\"1\" lon=\"2.1\"/></trkseg><trkseg/>"
                         "<trkseg><trkpt lat=\"3\" lon=\"2\"/></trkseg></trk>"),
         "A -,-; A (2) -", {"The 2 segments of track \"A\" became 2 tracks."}},
        {"GPX 1.0 segments too",
         KeepGpx10(trk + "<trkpt lat=\"1\" lon=\"2\"/></trkseg><trkseg><trkpt lat=\"3\" lon=\"2\"/></trkseg></trk>"),
         "A -; A (2) -", {"2 segments"}},
        {"waypoint times are kept and counted alike",
         KeepGpx11("<wpt lat=\"1\" lon=\"2\"><time>2100-01-01T00:00:00Z</time></wpt>"), "", {"Left out 1 time "}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        Kept_t kept;
        ASSERT_NO_THROW(kept = KeepImport(c.file));
        EXPECT_EQ(KeptTracks(*kept.database), c.tracks);
        const std::string said = KeptWarnings(kept.warnings);
        if (c.says.empty()) EXPECT_EQ(said, "");
        std::size_t at = 0;
        for (const char* part : c.says) {
            at = said.find(part, at);
            EXPECT_NE(at, std::string::npos) << "\"" << part << "\" in:\n" << said;
            if (at == std::string::npos) break;
        }
    }
}

// Joined, the two segments' length would count the 222 km between them.
TEST(GpxKeep, SegmentLengthsLeaveOutTheGapBetweenThem)
{
    const Kept_t kept = KeepImport(KeepGpx11("<trk><name>A</name><trkseg><trkpt lat=\"1\" lon=\"2\"/>"
                                             "<trkpt lat=\"1\" lon=\"2.001\"/></trkseg><trkseg><trkpt lat=\"3\" lon=\"2\"/>"
                                             "<trkpt lat=\"3\" lon=\"2.001\"/></trkseg></trk>"));
    double total = 0;
    for (const auto& entry : kept.database->GetTracks()) total += entry.second.GetSummary().distance;
    // Two legs of a thousandth of a degree of longitude: 111.3 m times the cosine of 1 and 3 degrees.
    EXPECT_NEAR(total, 111.3195 * (std::cos(1 * M_PI / 180) + std::cos(3 * M_PI / 180)), 0.01);
}

// A track's link, read from GPX 1.1 "link" and GPX 1.0 "url", kept in the user data and its file,
// and written by both exports.
TEST(GpxKeep, TrackLinksAreReadStoredAndWritten)
{
    const std::string points = "<trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg>";
    for (const std::string& file :
         {KeepGpx11("<trk><name>A</name><link href=\"http://example.com/a\"><text>x</text></link>" + points + "</trk>"),
          KeepGpx10("<trk><name>A</name><url>http://example.com/a</url>" + points + "</trk>")}) {
        const Kept_t kept = KeepImport(file);
        ASSERT_EQ(kept.database->GetTracks().size(), 1u);
        EXPECT_EQ(kept.database->GetTracks().begin()->second.link, "http://example.com/a");

        support::TempDir_t dir;
        udb::SaveDatabaseFile(dir / "DOZ.udb", *kept.database, udb::FileHeader());
        const auto stored = udb::LoadDatabaseFile(dir / "DOZ.udb", udb::Name_t("WPT"), 30);
        EXPECT_EQ(stored->GetTracks().begin()->second.link, "http://example.com/a");

        gpx::ExportFile11(*stored, gpx::CategoryNames_t(), L"t", dir / "11.gpx");
        gpx::Document10_t document10{glo::SmartPtr_t<gpx10::Gpx_t>()};
        document10.Export(*stored, gpx::CategoryNames_t(), L"t");
        document10.WriteFile(dir / "10.gpx");
        EXPECT_NE(support::ReadFile(dir / "11.gpx").find("<link href=\"http://example.com/a\"/>"), std::string::npos);
        EXPECT_NE(support::ReadFile(dir / "10.gpx").find("<url>http://example.com/a</url>"), std::string::npos);
        for (const char* written : {"11.gpx", "10.gpx"})
            EXPECT_EQ(KeepImport(support::ReadFile(dir / written)).database->GetTracks().begin()->second.link,
                      "http://example.com/a");
    }
}

// A track without a link is stored byte for byte as before; the link only adds itself at the end
// of the track's record, where a reader that knows none stops.
TEST(GpxKeep, TheTrackLinkAddsOnlyItselfToTheUserDataFile)
{
    udb::Database_t plain(udb::Name_t("WPT"), 30), linked(udb::Name_t("WPT"), 30);
    udb::Track_t track;
    track.AppendPoint(udb::Trackpoint_t(geo::Position_t(100, 200), glo::Optional_t<glo::Time_t>()));
    plain.InsertTrack(udb::TrackId_t(udb::Name_t("T")), track);
    track.link = "http://example.com/a";
    linked.InsertTrack(udb::TrackId_t(udb::Name_t("T")), track);
    const std::string without = udb::WriteDatabaseStream(plain, udb::FileHeader());
    const std::string with = udb::WriteDatabaseStream(linked, udb::FileHeader());
    EXPECT_EQ(with.size(), without.size() + track.link.size() + 1);
    EXPECT_NE(with.find(track.name + '\0' + track.link + '\0'), std::string::npos);
    udb::Database_t back(udb::Name_t("WPT"), 30);
    udb::ReadDatabaseStream(without, back);
    EXPECT_EQ(back.GetTracks().begin()->second.link, "");
}

// The GPX records keep a time beyond the user data's range and its fraction: a file read and
// written again has them as it had.
TEST(GpxKeep, WrittenAgainAFileKeepsItsTimesWhole)
{
    const auto document = gpx::CreateDocumentFromText(
        KeepGpx11("<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><time>2069-01-22T17:10:37.25+01:00</time></trkpt>"
                  "</trkseg></trk>"));
    xml::OStringStream_t out;
    document->Write(out);
    EXPECT_NE(out.GetText().find("<time>2069-01-22T16:10:37.25Z</time>"), std::string::npos) << out.GetText();
}

// A long route comes in whole (every point, in order) with the box of its legs as a route built
// point by point has it; also across the antimeridian, where the box is the short arc.
TEST(GpxImportRoute, ALongRouteComesInWholeWithTheBoxOfItsLegs)
{
    for (const double startLon : {9.0, 179.9}) {
        SCOPED_TRACE(startLon);
        std::string file = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\"><rte><name>Long</name>";
        const int n = 3000;
        for (int i = 0; i < n; ++i) {
            double lon = startLon + 0.0001 * i;
            if (lon > 180) lon -= 360;
            file += "<rtept lat=\"" + std::to_string(47.0 + 0.00005 * (i % 700)) + "\" lon=\"" + std::to_string(lon) + "\"><name>P" +
                    std::to_string(i) + "</name></rtept>";
        }
        file += "</rte></gpx>";
        udb::Database_t database(udb::Name_t("WPT"), 10);
        gpx::ImportContent(database, gpx::ReadContentToImportFromText(file), gpx::ImportSettings_t());
        ASSERT_EQ(database.GetRoutes().size(), 1u);
        const udb::Route_t& route = database.GetRoutes().begin()->second;
        ASSERT_EQ(route.points.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(route.points.front().id.name.GetText(), "P0");
        EXPECT_EQ(route.points.back().id.name.GetText(), "P" + std::to_string(n - 1));
        udb::Route_t stepwise;
        for (std::size_t i = 0; i < route.points.size(); ++i)
            stepwise.AppendWaypoint(route.points[i].id, i == 0 ? udb::Path_t() : route.points[i - 1].leg);
        const geo::Box_t a = route.GetBox(), b = stepwise.GetBox();
        ASSERT_FALSE(a.IsEmpty());
        EXPECT_EQ(a.North(), b.North());
        EXPECT_EQ(a.South(), b.South());
        EXPECT_EQ(a.East(), b.East());
        EXPECT_EQ(a.West(), b.West());
    }
}

} // namespace
