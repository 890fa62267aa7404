// GPX roots made from plain values: every real file taken as an import would take it and written
// again as GPX 1.1 and 1.0 validates with xmllint and reads back into the same content; gpxpy
// reads the same points; empty content, unknown symbols and extension values.

#include "GPX_TestSupport.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Export.h"
#include "gpx/GPX_Import.h"
#include "udb/UDB_Database.h"
#include "support/TestSupport.h"
#include "xml/XML_OStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>

namespace {

// Rounding to six decimals moves a value by at most 0.0000005. The small excess leaves room for
// floating-point error in the subtraction.
constexpr double kWritten = 5.01e-7;  // six decimals are written
// A fixed moment instead of the clock, so that two writers given the same content can be compared
// byte for byte.
const glo::Time_t kNow = glo::Time_t::FromSeconds(1700000000);

bool Near(double a, double b) { return std::fabs(a - b) <= kWritten; }
// Two absent values are equal, but an absent one and a present one differ, even if the present one
// is zero. The test of a comes before the dereferencing; b is then known to be present as well.
bool Near(const std::optional<double>& a, const std::optional<double>& b)
{
    return a.has_value() == b.has_value() && (!a || Near(*a, *b));
}


// The first difference between two contents, or "". withExtensions: compare the values only GPX
// 1.1 carries (extension values, automatic route names of named routes).
std::string Difference(const gpx::ImportedWaypoint_t& a, const gpx::ImportedWaypoint_t& b, bool withExtensions)
{
    // The parts are appended without a separator, so several differences run together in one text.
    // Callers depend only on its being empty when nothing differs.
    std::ostringstream why;
    // The optionals themselves are compared, so a missing name differs from an empty one. The "-"
    // is only how a missing name is shown.
    if (a.name != b.name) why << "name " << gpxtest::Narrow(a.name.value_or(L"-")) << " / " << gpxtest::Narrow(b.name.value_or(L"-"));
    if (!Near(a.lat, b.lat) || !Near(a.lon, b.lon)) why << "position";
    if (!Near(a.ele, b.ele)) why << "elevation";
    if (a.comment != b.comment) why << "comment " << gpxtest::Narrow(a.comment) << " / " << gpxtest::Narrow(b.comment);
    if (a.symbol != b.symbol) why << "symbol " << a.symbol << " / " << b.symbol;
    // Whole seconds are compared, so a difference in the fraction alone does not count. Presence
    // is compared first, since only two present times can be read.
    if (a.time.has_value() != b.time.has_value() || (a.time && a.time->GetSeconds() != b.time->GetSeconds()))
        why << "time";
    if (a.link != b.link) why << "link " << gpxtest::Narrow(a.link) << " / " << gpxtest::Narrow(b.link);
    // GPX 1.0 output is compared without this group, because these values are not carried over to
    // it.
    if (withExtensions && (!Near(a.proximity, b.proximity) || !Near(a.depth, b.depth) ||
                           !Near(a.temperature, b.temperature) || a.displayMode != b.displayMode ||
                           a.categories != b.categories))
        why << "extension values";
    return why.str();
}

// Works from the outside in and returns at the first difference, with its position in front. Equal
// counts are established before each loop, because the loops index b with the bounds of a.
std::string Difference(const gpx::ImportedContent_t& a, const gpx::ImportedContent_t& b, bool withExtensions)
{
    if (a.waypoints.size() != b.waypoints.size() || a.routes.size() != b.routes.size() ||
        a.tracks.size() != b.tracks.size())
        return "different counts";
    for (std::size_t i = 0; i < a.waypoints.size(); ++i)
        if (auto d = Difference(a.waypoints[i], b.waypoints[i], withExtensions); !d.empty())
            return "waypoint " + std::to_string(i) + ": " + d;
    for (std::size_t r = 0; r < a.routes.size(); ++r) {
        if (a.routes[r].name != b.routes[r].name || a.routes[r].link != b.routes[r].link ||
            a.routes[r].points.size() != b.routes[r].points.size())
            return "route " + std::to_string(r);
        // Left out for GPX 1.0, like the extension values of the points.
        if (withExtensions && a.routes[r].autoNamed != b.routes[r].autoNamed) return "route naming";
        for (std::size_t i = 0; i < a.routes[r].points.size(); ++i)
            if (auto d = Difference(a.routes[r].points[i], b.routes[r].points[i], withExtensions); !d.empty())
                return "route point " + std::to_string(i) + ": " + d;
    }
    for (std::size_t t = 0; t < a.tracks.size(); ++t) {
        const auto& x = a.tracks[t];
        const auto& y = b.tracks[t];
        // A track is compared as one run of points, so the sizes must agree before the loop below.
        if (x.name != y.name || x.link != y.link || x.points.size() != y.points.size()) return "track " + std::to_string(t);
        for (std::size_t i = 0; i < x.points.size(); ++i) {
            const auto& p = x.points[i];
            const auto& q = y.points[i];
            // Points are compared here directly because a track point is a different type from a
            // waypoint. Depth and temperature count only when extensions are compared.
            const bool same = Near(p.lat, q.lat) && Near(p.lon, q.lon) && Near(p.ele, q.ele) &&
                              p.time.has_value() == q.time.has_value() &&
                              (!p.time || p.time->GetSeconds() == q.time->GetSeconds()) &&
                              (!withExtensions || (Near(p.depth, q.depth) && Near(p.temperature, q.temperature)));
            if (!same) return "track point " + std::to_string(i);
        }
    }
    return "";
}

// The helper returns void because the ASSERT in it needs that. A failed ASSERT leaves only this
// helper; the calling test records the failure and goes on.
void ExpectValid(const std::string& path, const char* schema)
{
    // xmllint judges the file independently of the project's own schema checks, so a mistake
    // shared by reader and writer can still be noticed.
    const gpxtest::RunResult_t lint = gpxtest::Run({"xmllint", "--noout", "--schema", gpxtest::SchemaSource(schema), path});
    ASSERT_NE(lint.status, -1) << "xmllint is not installed (Debian libxml2-utils)";
    EXPECT_EQ(lint.status, 0) << lint.errors;
}

TEST(GpxExport, RealFilesWrittenFromTheirContentValidateAndReadBackTheSame)
{
    const std::vector<std::string> files = gpxtest::RealGpxFiles();
    if (files.empty()) GTEST_SKIP() << "no real GPX files: ../shared/data/gpx is absent (set VELMOR_SHARED_DATA)";
    // Whether gpxpy can be used is found out once, with the first file. Without it the other
    // checks still run.
    const bool haveGpxpy = gpxtest::IndependentPoints("gpxpy", files.front()).has_value();
    // One directory serves the whole loop: each real file overwrites the two exports of the one
    // before.
    support::TempDir_t dir;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        // The document is a temporary that is gone after this statement, so the content has to
        // hold its own values.
        const gpx::ImportedContent_t content = gpx::ContentToImport(*gpx::CreateDocument(path));

        const std::string written11 = dir / "export11.gpx";
        gpx::Document11_t(gpx::MakeGpx11Root(content, L"Tarvik test", kNow)).WriteFile(written11);
        ExpectValid(written11, "gpx11.xsd");
        const auto again11 = gpx::CreateDocument(written11);
        EXPECT_EQ(again11->GetValidationWarning(), "");
        // The file read back is compared with the content first taken from the real file, so a
        // value lost on either way shows up.
        EXPECT_EQ(Difference(content, gpx::ContentToImport(*again11), true), "");
        if (haveGpxpy) {
            // Our own reading of the export is set against gpxpy's. Agreement within kWritten
            // means that the positions do not merely look right to the code that wrote them.
            const auto read = gpxtest::IndependentPoints("gpxpy", written11);
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(gpxtest::Compare(*read, gpxtest::DocumentPoints(*again11), kWritten), "");
        }

        const std::string written10 = dir / "export10.gpx";
        gpx::Document10_t(gpx::MakeGpx10Root(content, L"Tarvik test", kNow)).WriteFile(written10);
        ExpectValid(written10, "gpx10.xsd");
        const auto again10 = gpx::CreateDocument(written10);
        EXPECT_EQ(again10->GetValidationWarning(), "");
        // Compared without extension values: GPX 1.0 output is not expected to return them or the
        // automatic naming of routes.
        EXPECT_EQ(Difference(content, gpx::ContentToImport(*again10), false), "");
    }
    // The skip comes after the loop, so that a missing gpxpy is reported without leaving out the
    // checks that do not need it.
    if (!haveGpxpy) GTEST_SKIP() << "python3-gpxpy is not installed: the files were not read by gpxpy";
}

// A content without a single point has no bounds to write: nothing is made, and a document that
// exports an empty database keeps the root it had.
TEST(GpxExport, EmptyContentIsNotWritten)
{
    const gpx::ImportedContent_t empty;
    EXPECT_THROW(gpx::MakeGpx11Root(empty, L"t", kNow), glo::OutOfRange_t);
    EXPECT_THROW(gpx::MakeGpx10Root(empty, L"t", kNow), glo::OutOfRange_t);
    xml::OStringStream_t out;
    // The writer that goes straight to a stream must find out that there are no points before it
    // writes its first byte. The empty text afterwards proves it.
    EXPECT_THROW(gpx::WriteGpx11(out, empty, L"t", kNow), glo::OutOfRange_t);
    EXPECT_EQ(out.GetText(), "");

    gpx::ImportedContent_t one;
    one.waypoints.emplace_back();
    one.waypoints.back().name = L"kept";
    // The document first gets a root with one named waypoint, so that a later change to it can be
    // seen.
    gpx::Document11_t document(gpx::MakeGpx11Root(one, L"t", kNow));
    const udb::Database_t database(udb::Name_t("WPT"), 30);
    // The new root has to be complete before it replaces the old one. If the old one were cleared
    // first, the exception would leave the document without its waypoint "kept".
    EXPECT_THROW(document.Export(database, gpx::CategoryNames_t(), L"t"), glo::OutOfRange_t);
    EXPECT_EQ(document.GetRoot().wpt.at(0).name.Get().Get(), L"kept");
}

TEST(GpxExport, ExtensionValuesRoundTripAndUnnamedSymbolsFailTheExport)
{
    gpx::ImportedContent_t content;
    gpx::ImportedWaypoint_t waypoint;
    waypoint.name = L"W";
    // Rounded to six decimals, these become 89.999999 and -180.000000, each 0.0000004 away and so
    // within kWritten. The western limit of -180 is allowed in GPX 1.1, unlike 180 in the east.
    waypoint.lat = 89.9999994;
    waypoint.lon = -179.9999996;
    waypoint.symbol = 507;
    waypoint.proximity = 40;
    waypoint.temperature = -2.5;
    // Zero is a depth like any other: it must be written and come back as present, since Near
    // tells it from an absent one.
    waypoint.depth = 0;
    waypoint.displayMode = 2;
    waypoint.categories = {L"Huts", L"Passes"};
    content.waypoints.push_back(waypoint);
    gpx::ImportedRoute_t route;
    route.name = L"Route 1";
    route.autoNamed = true;
    // The points of a route are waypoints with the full set of values, so their extension values
    // make the round trip too.
    route.points = {waypoint, waypoint};
    content.routes.push_back(route);
    gpx::ImportedTrack_t track;
    // One track point without extension values and one with a temperature, to show that the choice
    // is made for each point.
    gpx::ImportedTrackPoint_t plain, warm;
    warm.temperature = 21.5;
    track.points = {plain, warm};
    content.tracks.push_back(track);

    gpx::ImportedContent_t unnamed = content;
    // Only the second route point is changed; the waypoint and the first route point keep symbol
    // 507. The export therefore has to look up the symbols of route points as well, down to the
    // last.
    unnamed.routes[0].points[1].symbol = 300;  // no name
    EXPECT_THROW(gpx::MakeGpx11Root(unnamed, L"t", kNow), glo::OutOfRange_t);
    EXPECT_THROW(gpx::MakeGpx10Root(unnamed, L"t", kNow), glo::OutOfRange_t);

    const gpx11::gpxType root = gpx::MakeGpx11Root(content, L"t", kNow);
    // A point with nothing to extend gets no extensions element at all, not an empty one.
    EXPECT_FALSE(root.trk.at(0).trkseg.at(0).trkpt.at(0).extensions.IsSet());
    xml::OStringStream_t out;
    root.WriteDocument(out);
    const gpx::ImportedContent_t read = gpx::ContentToImport(*gpx::CreateDocumentFromText(out.GetText()));
    EXPECT_EQ(Difference(content, read, true), "");
}

// 179.9999996 is within range but would be written 180.000000, which GPX 1.1 refuses.
// A longitude just below 180 (the easternmost the user data holds is 179.99999991618...) is written
// as it is: it stays valid for GPX 1.1, which leaves 180 out, and reads back as the same value.
TEST(GpxExport, ALongitudeJustBelow180IsWrittenAsItIs)
{
    gpx::ImportedContent_t content;
    gpx::ImportedWaypoint_t waypoint;
    // Rounded to six decimals this would be 180.000000, the very value that GPX 1.1 excludes.
    waypoint.lon = 179.9999996;
    content.waypoints.push_back(waypoint);
    gpx::ImportedTrack_t track;
    gpx::ImportedTrackPoint_t point;
    // The divisor is 2^32 / 360, so the largest signed 32-bit integer gives a longitude one step
    // short of 180. It is a double, so the division is not done in integers.
    point.lon = 2147483647 / 11930464.711111112;
    track.points = {point};
    content.tracks.push_back(track);
    support::TempDir_t dir;
    gpx::Document11_t(gpx::MakeGpx11Root(content, L"t", kNow)).WriteFile(dir / "east.gpx");
    ExpectValid(dir / "east.gpx", "gpx11.xsd");
    const gpx::ImportedContent_t read = gpx::ContentToImport(*gpx::CreateDocument(dir / "east.gpx"));
    // Compared with ==, not Near: such a longitude must be written with enough digits to give the
    // same double again.
    EXPECT_EQ(read.waypoints.at(0).lon, 179.9999996);
    EXPECT_EQ(read.tracks.at(0).points.at(0).lon, point.lon);
}

TEST(GpxExport, PositionsOutsideTheVersionsRangesFailTheExport)
{
    gpx::ImportedContent_t content;
    gpx::ImportedWaypoint_t waypoint;
    // 180 is the value on which the versions disagree: GPX 1.1 refuses it here, and further down
    // GPX 1.0 accepts the same content.
    waypoint.lon = 180;
    content.waypoints.push_back(waypoint);
    EXPECT_THROW(gpx::MakeGpx11Root(content, L"t", kNow), glo::OutOfRange_t);
    {
        // Written piece by piece over an existing file: that file stays as it was.
        support::TempDir_t dir;
        const std::string path = dir / "kept.gpx";
        support::WriteFile(path, "before");
        {
            // The inner block destroys the stream before the file is read. Neither opening it, nor
            // the failed export, nor its destructor may touch the old content.
            xml::OFileStream_t stream(path);
            EXPECT_THROW(gpx::WriteGpx11(stream, content, L"t", kNow), glo::OutOfRange_t);
        }
        EXPECT_EQ(support::ReadFile(path), "before");
    }
    EXPECT_NO_THROW(gpx::MakeGpx10Root(content, L"t", kNow));
    // The longitude of 180 has just been accepted by GPX 1.0, so only the latitude can cause this
    // exception.
    content.waypoints[0].lat = 90.5;
    EXPECT_THROW(gpx::MakeGpx10Root(content, L"t", kNow), glo::OutOfRange_t);
    // Starts again from a default waypoint, so that the position is no longer a reason to fail. A
    // display mode of 3 is reported as glo::Assert_t, unlike a position out of range.
    content.waypoints[0] = gpx::ImportedWaypoint_t();
    content.waypoints[0].displayMode = 3;
    EXPECT_THROW(gpx::MakeGpx11Root(content, L"t", kNow), glo::Assert_t);
}

} // namespace

// The piece writers against the whole-document writer: the same bytes for roots as read from real
// files (with their own metadata and extensions) and for their content, at batch sizes
// that put a batch boundary everywhere; plus tracks and segments without points, which the
// printer writes as empty elements, and text that needs escaping.
TEST(GpxExport, PiecesGiveTheBytesOfTheWholeDocument)
{
    // The roots are GPX 1.1 records and the contents plain values. The contents are used again
    // below, once to make GPX 1.0 roots and once for the writer that needs no records.
    std::vector<gpx11::gpxType> roots;
    std::vector<gpx::ImportedContent_t> contents;
    gpx::ImportedContent_t small;
    // The first track has a name full of characters to escape but no points, the second has a
    // single point with an extension value, and the third is entirely empty.
    small.tracks.resize(3);
    small.tracks[0].name = L"no points <&> \"here\"\nsecond line";
    small.tracks[1].points.push_back({});
    small.tracks[1].points.back().lat = 1.5, small.tracks[1].points.back().lon = -2.25;
    small.tracks[1].points.back().depth = 3.0;
    small.waypoints.resize(1);
    small.waypoints[0].name = L"a & b";
    small.waypoints[0].comment = L"line\nbreak";
    contents.push_back(small);
    // Track points at the ends of the ranges and of the calendar, each part present or not: the
    // export formats plain points itself and must give the printer's bytes.
    gpx::ImportedContent_t edges;
    edges.tracks.resize(2);
    // The dates sit where calendar arithmetic changes. 2000 has a 29 February, while in 2100 the
    // second after the one listed is already 1 March. Years before 1 and after 9999 do not fit the
    // usual four digits. The latitude -0.0000001 and the elevation 1e-7 both vanish at six
    // decimals, the first from below zero.
    const struct {
        double lat, lon;
        std::optional<double> ele;
        std::optional<gpx::Moment_t> time;
    } kEdgePoints[] = {
            {90.0, -180.0, std::nullopt, std::nullopt},
            {-90.0, 179.9999995, 0.0, std::nullopt},  // written as it is
            {-0.0000001, 0.0, std::nullopt, gpx::Moment_t(0, 0)},
            {12.3456789, -122.25, -411.5, gpx::Moment_t(951782400, 0)},     // 2000-02-29
            {1.0, 2.0, 8848.86, gpx::Moment_t(-2208988800LL, 0)},           // 1900-01-01
            {1.0, 2.0, 1e-7, gpx::Moment_t(4107542399LL, 0)},               // 2100-02-28T23:59:59
            {1.0, 2.0, std::nullopt, gpx::Moment_t(-62135596800LL, 0)},     // year 1
            {1.0, 2.0, std::nullopt, gpx::Moment_t(-62167219201LL, 0)},     // year -1
            {1.0, 2.0, std::nullopt, gpx::Moment_t(253402300800LL, 0)},     // year 10000
            {1.0, 2.0, 645.977, gpx::Moment_t(1700000000, 500000000)},      // a fraction
            {47.3, 8.5, 400.1, gpx::Moment_t(1700000000, 0)},
    };
    // Both tracks get the same eleven points. The first stays plain throughout, and the second is
    // changed below, so each point but two is written in both surroundings.
    for (const auto& p : kEdgePoints) {
        gpx::ImportedTrackPoint_t point;
        point.lat = p.lat, point.lon = p.lon, point.ele = p.ele, point.time = p.time;
        edges.tracks[0].points.push_back(point);
        edges.tracks[1].points.push_back(point);
    }
    edges.tracks[1].points[4].temperature = 21.5;  // points with extensions among the plain ones
    edges.tracks[1].points[5].depth = 3.0;
    // Taken as indices, 3 and 10 divide the eleven points into runs of 3, 7 and 1, so the last
    // segment consists of the last point alone.
    edges.tracks[0].segmentStarts = {3, 10};
    contents.push_back(edges);
    // Made by hand for shapes of empty element: a track without segments, then a track with an
    // empty segment followed by one that has a point.
    gpx11::gpxType emptySegments(xml::String_t(std::wstring(L"t")), std::wstring(L"http://www.topografix.com/GPX/1/1 x.xsd"), xml::OptString_t());
    emptySegments.trk.resize(2);
    emptySegments.trk[1].trkseg.resize(2);
    // The point comes from the second track of small, the one that has a point. Index 1 works
    // because the pointless first track also gets its trk element. push_back copies the point
    // before the temporary root is gone.
    emptySegments.trk[1].trkseg[1].trkpt.push_back(gpx::MakeGpx11Root(small, L"t", kNow).trk[1].trkseg[0].trkpt[0]);
    roots.push_back(emptySegments);
    for (const std::string& path : gpxtest::RealGpxFiles()) {
        const std::unique_ptr<gpx::Document_t> document = gpx::CreateDocument(path);
        contents.push_back(gpx::ContentToImport(*document));
        // Each file gives a content, but only a GPX 1.1 file also gives a root. The root is copied
        // into the vector, as the document ends with this round of the loop.
        if (auto* read = dynamic_cast<gpx::Document11_t*>(document.get())) roots.push_back(read->GetRoot());
    }
    for (std::size_t i = 0; i < roots.size(); ++i) {
        SCOPED_TRACE("root " + std::to_string(i));
        xml::OStringStream_t whole;
        roots[i].WriteDocument(whole);
        // A batch of 1 puts a boundary after each item; with 3, boundaries also fall inside longer
        // lists and leave incomplete last batches.
        for (const std::size_t batch : {1, 3}) {
            xml::OStringStream_t pieces;
            gpx::WritePieces(roots[i], pieces, batch);
            // ASSERT stops at the first mismatch, which matters here because a failure prints both
            // texts and the real files can be long.
            ASSERT_EQ(pieces.GetText(), whole.GetText()) << "batch " << batch;
        }
    }
    // GPX 1.0: the roots of the real files that are 1.0, and the roots made from every content.
    std::vector<gpx10::Gpx_t> roots10;
    // A second pass over the same files picks the GPX 1.0 ones, which the loop above used only for
    // their contents.
    for (const std::string& path : gpxtest::RealGpxFiles()) {
        const std::unique_ptr<gpx::Document_t> document = gpx::CreateDocument(path);
        if (auto* read = dynamic_cast<gpx::Document10_t*>(document.get())) roots10.push_back(read->GetRoot());
    }
    // Every content must therefore be valid for GPX 1.0 too, including any added to the list
    // later; one that is not would throw here and end the test.
    for (const auto& content : contents) roots10.push_back(gpx::MakeGpx10Root(content, L"t", kNow));
    for (std::size_t i = 0; i < roots10.size(); ++i) {
        SCOPED_TRACE("GPX 1.0 root " + std::to_string(i));
        xml::OStringStream_t whole;
        roots10[i].WriteDocument(whole);
        for (const std::size_t batch : {1, 3}) {
            xml::OStringStream_t pieces;
            gpx::WritePieces(roots10[i], pieces, batch);
            ASSERT_EQ(pieces.GetText(), whole.GetText()) << "batch " << batch;
        }
    }
    // Straight from the values, without records.
    for (std::size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE("content " + std::to_string(i));
        xml::OStringStream_t whole;
        // Here the expected bytes come from a complete root, while WriteGpx11 works from the
        // values. Both get the same kNow, so the time of the run cannot make them differ.
        gpx::MakeGpx11Root(contents[i], L"t", kNow).WriteDocument(whole);
        for (const std::size_t batch : {1, 3}) {
            xml::OStringStream_t pieces;
            // This is the path on which plain track points are formatted without the printer, so
            // the edge points above matter most here.
            gpx::WriteGpx11(pieces, contents[i], L"t", kNow, batch);
            ASSERT_EQ(pieces.GetText(), whole.GetText()) << "batch " << batch;
        }
    }
}
