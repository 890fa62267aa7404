// The fast road of track logs into an import: which points the filter takes past the parser (and
// what the parser is left to read), and that an import through it gives what the document's
// records give, for files at every edge of what the filter takes, faults after a taken run and
// documents that span many of the filter's reads.

#include "GPX_StreamingCompare.h"
#include "gpx/GPX_TrackRuns.h"
#include "xml/XML_XercesUser.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const std::string kRuns11 = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\">";
const std::string kRuns10 = "<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" version=\"1.0\" creator=\"t\">";

struct Taken_t {
    std::string counts;  // points taken per segment, "2,0,1"
    std::string rest;    // the bytes the parser reads
};

Taken_t TakeRuns(const std::string& bytes)
{
    const xml::XercesUser_t user;
    const xercesc::MemBufInputSource inner(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), u"t", false);
    gpx::detail::TrackRuns_t runs;
    const gpx::detail::TrackRunInputSource_t source(inner, runs);
    const std::unique_ptr<xercesc::BinInputStream> stream(source.makeStream());
    Taken_t taken;
    XMLByte buffer[7];  // small reads: the filter hands on what it decided in pieces
    while (const XMLSize_t count = stream->readBytes(buffer, sizeof buffer))
        taken.rest.append(reinterpret_cast<const char*>(buffer), count);
    for (const auto& segment : runs.segments) taken.counts += (taken.counts.empty() ? "" : ",") + std::to_string(segment.size());
    return taken;
}

TEST(GpxTrackRuns, TheFilterTakesThePlainPointsThatOpenASegment)
{
    const std::string p = "<trkpt lat=\"1.5\" lon=\"-2\"><ele>3</ele><time>2020-02-29T23:59:59.5+14:00</time></trkpt>";
    struct Case_t {
        const char* label;
        std::string bytes;
        const char* counts;
        std::string rest;  // empty: the bytes as they are
    };
    const Case_t cases[] = {
        {"points and the white space between them",
         kRuns11 + "<trk><trkseg>\n" + p + "\n<trkpt lat='1' lon = \"2\" /></trkseg>\n<trkseg/></trk></gpx>", "2,0",
         kRuns11 + "<trk><trkseg></trkseg>\n<trkseg/></trk></gpx>"},
        {"GPX 1.0 takes a longitude of 180", kRuns10 + "<trk><trkseg><trkpt lat=\"-90\" lon=\"180\"/></trkseg></trk></gpx>",
         "1", kRuns10 + "<trk><trkseg></trkseg></trk></gpx>"},
        {"GPX 1.1 does not", kRuns11 + "<trk><trkseg><trkpt lat=\"90\" lon=\"180\"/></trkseg></trk></gpx>", "0", ""},
        {"the run ends at a point with another child",
         kRuns11 + "<trk><trkseg>" + p + "<trkpt lat=\"1\" lon=\"2\"><name>n</name></trkpt>" + p + "</trkseg></trk></gpx>", "1",
         kRuns11 + "<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><name>n</name></trkpt>" + p + "</trkseg></trk></gpx>"},
        {"and at a comment",
         kRuns11 + "<trk><trkseg>" + p + "<!-- <trkseg> -->" + p + "</trkseg><trkseg>" + p + "</trkseg></trk></gpx>", "1,1",
         kRuns11 + "<trk><trkseg><!-- <trkseg> -->" + p + "</trkseg><trkseg></trkseg></trk></gpx>"},
        {"values in other forms than the plainest go to the parser",
         kRuns11 + "<trk><trkseg><trkpt lat=\" 1\" lon=\"2\"/></trkseg><trkseg><trkpt lat=\".5\" lon=\"2\"/></trkseg>"
                   "<trkseg><trkpt lat=\"1.1234567890123456\" lon=\"2\"/></trkseg><trkseg><trkpt lat=\"1\" lon=\"2\">"
                   "<time>2020-01-01T00:00:00.1234567891Z</time></trkpt></trkseg><trkseg><trkpt lat=\"1\" lon=\"2\">"
                   "<time>2021-02-29T00:00:00Z</time></trkpt></trkseg><trkseg><trkpt lat=\"1\" lon=\"2\"><ele>&#49;</ele>"
                   "</trkpt></trkseg><trkseg><trkpt lat=\"1\" lon=\"2\"><time>2020-01-01T00:00:00+14:01</time></trkpt>"
                   "</trkseg></trk></gpx>",
         "0,0,0,0,0,0,0", ""},
        {"time before elevation, a repeated attribute",
         kRuns11 + "<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><time>2020-01-01T00:00:00Z</time><ele>1</ele></trkpt></trkseg>"
                   "<trkseg><trkpt lat=\"1\" lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>",
         "0,0", ""},
        {"segments are counted in the root's namespace whatever their prefix",
         "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\"><g:trk><g:trkseg>"
         "<g:trkpt lat=\"1\" lon=\"2\"/></g:trkseg><trkseg xmlns=\"http://www.topografix.com/GPX/1/1\">"
         "<trkpt lat=\"1\" lon=\"2\"/></trkseg></g:trk></g:gpx>",
         "0,1",
         "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\"><g:trk><g:trkseg>"
         "<g:trkpt lat=\"1\" lon=\"2\"/></g:trkseg><trkseg xmlns=\"http://www.topografix.com/GPX/1/1\">"
         "</trkseg></g:trk></g:gpx>"},
        {"points of another namespace, segments elsewhere",
         kRuns11 + "<trk><trkseg xmlns=\"urn:other\"><trkpt lat=\"1\" lon=\"2\"/></trkseg><trkseg><trkpt lat=\"1\" "
                   "lon=\"2\" xmlns=\"urn:o\"/></trkseg></trk><extensions><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/>"
                   "</trkseg></trk></extensions></gpx>",
         "0", ""},
        {"documents in other encodings or with a document type go to the parser whole",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + kRuns11 + "<trk><trkseg>" + p + "</trkseg></trk></gpx>", "", ""},
        {"XML 1.1", "<?xml version=\"1.1\"?>" + kRuns11 + "<trk><trkseg>" + p + "</trkseg></trk></gpx>", "", ""},
        {"a document type", "<!DOCTYPE gpx>" + kRuns11 + "<trk><trkseg>" + p + "</trkseg></trk></gpx>", "", ""},
        {"UTF-8 declared, with a byte order mark",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" + kRuns11 + "<trk><trkseg>" + p + "</trkseg></trk></gpx>",
         "1", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>" + kRuns11 + "<trk><trkseg></trkseg></trk></gpx>"},
        {"cut short inside a point", kRuns11 + "<trk><trkseg>" + p + "<trkpt lat=\"1\" lon=\"2\"><ele>3", "1",
         kRuns11 + "<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><ele>3"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        const Taken_t taken = TakeRuns(c.bytes);
        EXPECT_EQ(taken.counts, c.counts);
        EXPECT_EQ(taken.rest, c.rest.empty() ? c.bytes : c.rest);
    }
}

// The import straight from the text (through the filter) against the import of the records of the
// document the parser read whole; validating, the two readers also agree.
void ExpectSameImportAsRecords(const std::string& bytes)
{
    const auto imports = gpxstream::ImportBothWays(bytes);
    EXPECT_EQ(imports.second, imports.first);
}

TEST(GpxTrackRuns, ImportsThroughTheFilterAreThoseOfTheRecords)
{
    const std::string p = "<trkpt lat=\"47.1234567\" lon=\"8.5\"><ele>412.25</ele><time>2017-01-22T17:10:37.25+01:00</time>"
                          "</trkpt>";
    const std::string named = "<trkpt lat=\"47\" lon=\"8\"><ele>1</ele><name>n</name></trkpt>";
    // Faults after a taken run: each is told with the file's own line and column.
    const std::string cases[] = {
        kRuns11 + "<trk><name>a</name><trkseg>\n" + p + "\n" + p + named + p + "</trkseg><trkseg/><trkseg>" + p +
            "</trkseg></trk><trk><trkseg>" + p + "</trkseg></trk></gpx>",
        kRuns10 + "<trk><trkseg>" + p + "<trkpt lat=\"1\" lon=\"180\"><course>3</course></trkpt></trkseg></trk></gpx>",
        kRuns11 + "<trk><trkseg>" + p + "<trkpt lat=\"1\" lon=\"180\"/></trkseg></trk></gpx>",
        kRuns11 + "<trk><trkseg>\n" + p + "\n" + p + "\n</trkseg></trk>\n<foo/></gpx>",
        kRuns11 + "<trk><trkseg>\n" + p + "\n" + p + "\n</trkseg></trk>\n<wpt lat=\"1\"/></gpx>",
        kRuns11 + "<trk><trkseg>\n" + p + "\n" + p + "\n</trkseg></trk>\n<wpt lat=\"1\" lon=\"2\">",
        kRuns11 + "<trk><trkseg>\n" + p + "\n" + p + "\nnot white</trkseg></trk></gpx>",
        kRuns11 + "<trk><trkseg>" + p + "<extensions/>" + p + "</trkseg></trk></gpx>",
        kRuns11 + "<trk><trkseg>" + p + "<trkpt lat=\"91\" lon=\"8\"/></trkseg></trk></gpx>",
        kRuns11 + "<trk><trkseg>" + p + "<trkpt lat=\"1\" lon=\"8\"><time>2020-13-01T00:00:00Z</time></trkpt></trkseg>"
                  "</trk></gpx>",
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\"><trk><trkseg>" + p + "</trkseg></trk></gpx>",
        "<gpx version=\"1.1\" creator=\"t\"><trk><trkseg>" + p + "</trkseg></trk></gpx>",
        kRuns11 + "<trk><trkseg>" + p + "</trkseg></trk><trk><trkseg><trkpt lat=\"1\" lon=\"8\"><time>2069-01-01T00:00:00Z"
                  "</time></trkpt></trkseg></trk></gpx>",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        ExpectSameImportAsRecords(bytes);
    }
}

// Long enough for many of the filter's reads, so that points, tags and values fall across the
// ends of its blocks at every place; runs broken here and there, and faults at the end.
TEST(GpxTrackRuns, LongDocumentsImportAsTheirRecords)
{
    std::string body;
    for (int s = 0; s < 4; ++s) {
        body += "<trkseg>";
        for (int i = 0; i < 2500; ++i) {
            const std::string lat = std::to_string(47 + (i % 97) * 0.0001234);
            body += "\n  <trkpt lat=\"" + lat + "\" lon=\"" + std::to_string(-(i % 13) * 1.5) + "\">";
            if (i % 3 != 0) body += "<ele>" + std::to_string(i % 500) + ".5</ele>";
            if (i % 5 != 0) body += "<time>2020-01-0" + std::to_string(1 + i % 9) + "T12:00:" + std::to_string(10 + i % 50) + "Z</time>";
            if (s == 2 && i == 1200) body += "<sym>Flag</sym>";  // the rest of this segment goes to the parser
            body += "</trkpt>";
        }
        body += "\n</trkseg>";
    }
    const std::string whole = kRuns11 + "<trk><name>long</name>" + body + "</trk></gpx>";
    ASSERT_GT(whole.size(), std::size_t(8) << 16);
    EXPECT_EQ(TakeRuns(whole).counts, "2500,2500,1200,2500");
    ExpectSameImportAsRecords(whole);
    ExpectSameImportAsRecords(whole.substr(0, whole.size() - 20));
    ExpectSameImportAsRecords(kRuns11 + "<trk><name>long</name>" + body + "</trk><bad/></gpx>");
}

} // namespace
