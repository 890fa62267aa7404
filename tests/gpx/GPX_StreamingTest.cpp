// The streaming reader against the whole-document reader: points bound straight from the
// parser's events must give the records that binding the points' DOM elements gives, and a bad
// document the same error (text, line and column), with Xerces' DOM parser as the reference.

#include "GPX_StreamingCompare.h"
#include "GPX_TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using gpxstream::Outcomes_t;

// Both readers read the bytes, validating and not; returns the validating outcome.
std::string ExpectSameAsDom(const std::string& bytes)
{
    // Each of the four readings turns its exception into text, so a failure is compared like a
    // document, by kind and message. That lets one helper serve both the good and the bad
    // documents.
    const Outcomes_t o = gpxstream::ReadBothWays(bytes);
    // The DOM result is the reference in both checks. EXPECT keeps the second comparison running
    // when the first fails; ASSERT would not compile in a function that returns a string.
    EXPECT_EQ(o.streamed, o.dom) << "validating";
    EXPECT_EQ(o.plainStreamed, o.plainDom) << "without validation";
    // Once the first check holds, this text stands for the DOM's as well, so callers need only ask
    // whether it is a document or a failure.
    return o.streamed;
}

// A written document starts with the XML declaration, while a failure starts with the exception's
// kind, such as "xml::Exception_t: ", or reads "no GPX root". rfind with start 0 can match at
// index 0 alone, so a message that quotes XML further on is not taken for a document.
bool IsDocument(const std::string& outcome) { return outcome.rfind("<?xml", 0) == 0; }

// The import read straight from the text gives what the document's records give.
void ExpectSameImport(const std::string& bytes)
{
    // first is the import through the document's records, second the one read from the text. Both
    // texts carry the validation warning, and a glo::Exception_t becomes a "failed: " line, so two
    // imports that fail alike count as equal.
    const auto imports = gpxstream::ImportBothWays(bytes);
    EXPECT_EQ(imports.second, imports.first);
}

// The root element is left open: a text built on it adds its own content and the closing tag. The
// truncated case below is made by stopping early.
const std::string kOpen11 = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\">";
const std::string kOpen10 = "<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" version=\"1.0\" creator=\"t\">";
// Belongs inside a start tag, after a space. It binds the prefix x on the extension element itself
// and not on the root, so the readers meet a namespace declaration in the middle of a point.
const std::string kGpxx = "xmlns:x=\"http://www.velmor.example/xmlschemas/GpxExtensions/v2\"";

// Agreement alone would also hold if both readers refused a text, so each case must be valid
// against its schema and is required to come out as a document.
TEST(GpxStreaming, PointsBindAsFromTheirElements)
{
    struct Case_t {
        const char* label;
        std::string bytes;
    };
    // The label is what a failure shows, so it says which trait of the text is on trial. In the
    // case of text in pieces, the name joins a, the CDATA text <b>, c from &#x63;, & and d to
    // "a<b>c&d"; a reader that kept just one piece, or took the processing instruction for text,
    // would differ from the DOM.
    const Case_t cases[] = {
        {"every simple field of a waypoint",
         kOpen11 + "<wpt lat=\"47.1234567\" lon=\"-8.25\"><ele>412.50</ele><time>2021-03-04T05:06:07Z</time>"
                   "<magvar>12.5</magvar><geoidheight>48</geoidheight><name>N</name><cmt>C</cmt><desc>D</desc>"
                   "<src>S</src><sym>Flag</sym><type>T</type><fix>3d</fix><sat>7</sat><hdop>1.5</hdop>"
                   "<vdop>2.5</vdop><pdop>3.5</pdop><ageofdgpsdata>4</ageofdgpsdata><dgpsid>17</dgpsid></wpt></gpx>"},
        {"links and extensions of a waypoint",
         kOpen11 + "<wpt lat=\"1\" lon=\"2\"><link href=\"http://a.example/\"><text>a</text></link>"
                   "<link href=\"https://b.example/\"/><extensions><x:WaypointExtension " + kGpxx +
             "><x:Proximity>25</x:Proximity><x:Categories><x:Category>Food</x:Category>"
             "<x:Category>Fuel</x:Category></x:Categories></x:WaypointExtension></extensions></wpt></gpx>"},
        {"track point extensions on every point",
         kOpen11 + "<trk><name>t</name><trkseg><trkpt lat=\"1\" lon=\"2\"><extensions><x:TrackPointExtension " + kGpxx +
             "><x:Temperature>4.5</x:Temperature><x:Depth>3</x:Depth></x:TrackPointExtension></extensions></trkpt>"
             "<trkpt lat=\"1.5\" lon=\"2.5\"><ele>3</ele></trkpt></trkseg><trkseg/><trkseg>"
             "<trkpt lat=\"-1\" lon=\"-2\"/></trkseg></trk></gpx>"},
        {"route points, two routes",
         kOpen11 + "<rte><name>r1</name><rtept lat=\"1\" lon=\"2\"><name>a</name></rtept><rtept lat=\"3\" lon=\"4\"/>"
                   "</rte><rte><rtept lat=\"5\" lon=\"6\"><time>2020-01-01T00:00:00+02:00</time></rtept></rte></gpx>"},
        {"prefixed elements and a prefix changed on a point",
         "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\"><g:wpt lat=\"1\" "
         "lon=\"2\"><h:name xmlns:h=\"http://www.topografix.com/GPX/1/1\">n</h:name></g:wpt></g:gpx>"},
        {"text in pieces: CDATA, character references, a processing instruction",
         kOpen11 + "<wpt lat=\"1\" lon=\"2\"><name>a<![CDATA[<b>]]>&#x63;&amp;<?pi x?>d</name>"
                   "<cmt><?only a pi?></cmt><desc></desc><src/></wpt></gpx>"},
        {"white space around values", kOpen11 + "<wpt lat=\" 1.5 \" lon=\"2\"><ele> 7 </ele><name> n </name></wpt></gpx>"},
        {"time this program cannot hold", kOpen11 + "<wpt lat=\"1\" lon=\"2\"><time>9999-12-31T23:59:59Z</time></wpt></gpx>"},
        {"GPX 1.0 points with course, speed and foreign elements",
         kOpen10 + "<wpt lat=\"1\" lon=\"2\"><name>w</name><url>http://u.example/</url><urlname>u</urlname>"
                   "<q:z xmlns:q=\"urn:other\">x</q:z></wpt><rte><rtept lat=\"3\" lon=\"4\"/></rte><trk><trkseg>"
                   "<trkpt lat=\"5\" lon=\"6\"><ele>1</ele><time>2001-02-03T04:05:06Z</time><course>45.5</course>"
                   "<speed>3.25</speed></trkpt></trkseg></trk></gpx>"},
        {"many points in document order",
         [] {
             // A lambda called on the spot builds the long text, as the loops cannot stand in an
             // initializer. Latitudes run from 0 to 49 and so stay within the schema's limit of
             // 90.
             std::string s = kOpen11;
             for (int i = 0; i < 50; ++i) s += "<wpt lat=\"" + std::to_string(i) + "\" lon=\"1\"/>";
             s += "<trk><trkseg>";
             // Each point has its own longitude, so a lost or swapped point changes the output.
             // The last is 299 * 0.5 = 149.5; from i = 360 on the value would reach 180, which the
             // schema excludes, and the case would no longer be valid.
             for (int i = 0; i < 300; ++i) s += "<trkpt lat=\"1\" lon=\"" + std::to_string(i * 0.5) + "\"/>";
             return s + "</trkseg></trk></gpx>";
         }()},
    };
    for (const Case_t& c : cases) {
        // The checks sit in shared helpers, whose failures would otherwise not tell which case was
        // being read.
        SCOPED_TRACE(c.label);
        const std::string outcome = ExpectSameAsDom(c.bytes);
        EXPECT_TRUE(IsDocument(outcome)) << outcome;
        ExpectSameImport(c.bytes);
    }
}

// The exception's text must match as well as its kind, so a streaming reader that notices an error
// later than the DOM, or notices another one first, fails here.
TEST(GpxStreaming, BadDocumentsFailAsWithTheDom)
{
    struct Case_t {
        const char* label;
        std::string bytes;
    };
    // Some texts hold more than one error, and then both readers must settle on the same one. In
    // "a point after the error" a valid waypoint follows the bad one and must not hide its
    // failure.
    const Case_t cases[] = {
        {"latitude missing", kOpen11 + "<trk><trkseg><trkpt lon=\"2\"/></trkseg></trk></gpx>"},
        {"latitude out of range", kOpen11 + "<wpt lat=\"95\" lon=\"2\"/></gpx>"},
        {"track point out of range", kOpen10 + "<trk><trkseg><trkpt lat=\"5\" lon=\"-180.5\"/></trkseg></trk></gpx>"},
        {"a track point's link without address",
         kOpen11 + "<trk><trkseg><trkpt lat=\"5\" lon=\"6\"><link><text>t</text></link></trkpt></trkseg></trk></gpx>"},
        {"not a number", kOpen11 + "<wpt lat=\"1\" lon=\"2\"><ele>high</ele></wpt></gpx>"},
        {"element inside a value", kOpen11 + "<wpt lat=\"1\" lon=\"2\"><name>a<b/></name></wpt></gpx>"},
        {"children out of order", kOpen11 + "<wpt lat=\"1\" lon=\"2\"><name>a</name><ele>3</ele></wpt></gpx>"},
        {"unknown child", kOpen11 + "<wpt lat=\"1\" lon=\"2\"><speed>3</speed></wpt></gpx>"},
        {"broken inside a point", kOpen11 + "<wpt lat=\"1\" lon=\"2\"><name>a</wpt></gpx>"},
        {"broken inside a point's link",
         kOpen11 + "<wpt lat=\"1\" lon=\"2\"><link href=\"h\"><text>t</link></wpt></gpx>"},
        {"broken after a point's link", kOpen11 + "<wpt lat=\"1\" lon=\"2\"><link href=\"h\"/><sym>a</wpt></gpx>"},
        {"invalid after a point's link", kOpen11 + "<wpt lat=\"1\" lon=\"2\"><link href=\"h\"/><ele>1</ele></wpt></gpx>"},
        {"truncated in a track", kOpen11 + "<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><ele>3</ele>"},
        {"undefined entity in a point", kOpen11 + "<wpt lat=\"1\" lon=\"2\"><name>&a;</name></wpt></gpx>"},
        {"a point after the error", kOpen11 + "<wpt lat=\"1\"/><wpt lat=\"1\" lon=\"2\"/></gpx>"},
        {"values the schema refuses", kOpen11 + "<wpt lat=\"1\" lon=\"2\"><ele><?pi?></ele><sat>-3</sat><name><?pi?></name>"
                                      "<cmt>a<b>c</b></cmt><time>yesterday</time><ele>4</ele></wpt></gpx>"},
        {"a duplicate child", kOpen11 + "<wpt lat=\"1\" lon=\"2\"><name>a</name><name>b</name></wpt></gpx>"},
        {"a GPX 1.0 point in a GPX 1.1 route", kOpen11 + "<rte><rtept xmlns=\"http://www.topografix.com/GPX/1/0\" "
                                               "lat=\"1\" lon=\"2\"/></rte></gpx>"},
        {"a root without namespace", "<gpx version=\"1.1\" creator=\"t\"><wpt lat=\"1\" lon=\"2\"><ele>3</ele></wpt></gpx>"},
        {"a longitude of 180 and an empty elevation", kOpen10 + "<wpt lat=\"1\" lon=\"180\"><ele/></wpt></gpx>"},
        {"a schema location of an odd count of addresses",
         "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\" xmlns:xsi=\"http://www.w3.org/"
         "2001/XMLSchema-instance\" xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1\"><wpt lat=\"1\" lon=\"2\"/>"
         "</gpx>"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string outcome = ExpectSameAsDom(c.bytes);
        // This looks at the validating outcome alone. Without validation a text that is well
        // formed but breaks the schema may still be read, and there the two readers need only
        // agree.
        EXPECT_FALSE(IsDocument(outcome)) << outcome;
        // No failure is demanded of the import: both ways may give content with a warning, or both
        // may fail, as long as the texts are equal.
        ExpectSameImport(c.bytes);
    }
}

TEST(GpxStreaming, RealFilesReadAsWithTheDom)
{
    const std::vector<std::string> files = gpxtest::RealGpxFiles();
    // GTEST_SKIP returns from the test, so a machine without the files reports it as skipped and
    // not as passed. A folder that holds no .gpx file ends here too.
    if (files.empty()) GTEST_SKIP() << "no real GPX files: ../shared/data/gpx is absent (set VELMOR_SHARED_DATA)";
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        // Binary mode hands the readers the bytes as stored, with their line ends and encoding
        // untouched.
        std::ifstream file(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        // The outcome is dropped on purpose: a real file may break the schema, and then the same
        // error from both readers is what counts.
        ExpectSameAsDom(bytes.str());
        ExpectSameImport(bytes.str());
    }
}

} // namespace
