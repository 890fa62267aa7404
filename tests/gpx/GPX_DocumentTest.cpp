// GPX documents: version detection by the root's namespace, the errors of bad files (with line
// and column), files that fail validation, namespaces and prefixes, times that cannot be held.

#include "gpx/GPX_Document.h"
#include "gpx/GPX_Exception.h"
#include "gpx/GPXX2_Extensions.h"
#include "gpx/GPX_SchemaTables.h"
#include "xml/XML_Exception.h"
#include "support/TestSupport.h"
#include "xml/XML_IStream.h"
#include "xml/XML_OStream.h"

#include <ctime>

#include <gtest/gtest.h>

#include <regex>

namespace {

// The tag contains no line break, so whatever follows it in a document keeps a line number that
// can be worked out by hand. It is left open: a text built from it without Gpx11 has to add its
// own closing tag.
const std::string kGpx11Open =
    "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"test\">";
// The same opening for GPX 1.0. No helper wraps it, so each 1.0 text adds its declaration, where
// it wants one, and its closing tag by hand.
const std::string kGpx10Open =
    "<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" version=\"1.0\" creator=\"test\">";

std::string Gpx11(const std::string& body) { return "<?xml version=\"1.0\"?>\n" + kGpx11Open + "\n" + body + "\n</gpx>\n"; }

// The two WithWarning outcomes still mean that a document was opened, with a validation warning to
// go with it. The last two mean that nothing was opened: kInvalidGpx stands for
// gpx::InvalidGpxFile_t, kXmlError for xml::Exception_t.
enum class Outcome_t { kGpx10, kGpx10WithWarning, kGpx11, kGpx11WithWarning, kInvalidGpx, kXmlError };

// Every failure names the line and column where the parser found the fault.
bool NamesLineAndColumn(const std::string& message)
{
    // The position may stand anywhere in the message, hence a search and not a full match. Both
    // numbers need at least one digit, so an empty warning does not pass.
    return std::regex_search(message, std::regex("line: [0-9]+, char: [0-9]+"));
}

TEST(GpxDocument, VersionComesFromTheRootAndBadFilesFailWithLineAndColumn)
{
    // The text is a std::string because many cases are put together at run time from the shared
    // openings.
    struct Case_t {
        const char* label;
        std::string text;
        Outcome_t outcome;
    };
    // Neighbouring rows mark where one outcome turns into another. With a GPX namespace the
    // version attribute can only cause a warning; without any namespace it decides, so 1.1 opens
    // and 2.0 is refused. Latitude 95, a missing latitude and "north" are refused, whereas
    // longitude 180 and children in the wrong order open with a warning.
    const Case_t cases[] = {
        {"GPX 1.0 namespace", "<?xml version=\"1.0\"?>\n" + kGpx10Open + "<wpt lat=\"1\" lon=\"2\"/></gpx>",
         Outcome_t::kGpx10},
        {"GPX 1.1 namespace", Gpx11("<wpt lat=\"1\" lon=\"2\"/>"), Outcome_t::kGpx11},
        {"version attribute is not consulted",
         "<gpx xmlns=\"http://www.topografix.com/GPX/1/0\" version=\"1.1\" creator=\"t\"/>",
         Outcome_t::kGpx10WithWarning},
        {"prefixed root and children", "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
                                       "creator=\"t\"><g:wpt lat=\"1\" lon=\"2\"/></g:gpx>",
         Outcome_t::kGpx11},
        {"foreign namespace", "<gpx xmlns=\"urn:other\" version=\"1.1\" creator=\"t\"/>", Outcome_t::kInvalidGpx},
        {"extension element as root",
         "<WaypointExtension xmlns=\"http://www.velmor.example/xmlschemas/GpxExtensions/v2\"><Depth>3</Depth>"
         "</WaypointExtension>",
         Outcome_t::kInvalidGpx},
        {"no namespace, version 1.1", "<gpx version=\"1.1\" creator=\"t\"><wpt lat=\"1\" lon=\"2\"/></gpx>",
         Outcome_t::kGpx11WithWarning},
        {"no namespace, unknown version", "<gpx version=\"2.0\" creator=\"t\"/>", Outcome_t::kInvalidGpx},
        {"elements out of order", Gpx11("<wpt lat=\"1\" lon=\"2\"><name>a</name><ele>3</ele></wpt>"),
         Outcome_t::kGpx11WithWarning},
        {"latitude out of range", Gpx11("<wpt lat=\"95\" lon=\"2\"/>"), Outcome_t::kInvalidGpx},
        {"longitude 180 in GPX 1.1", Gpx11("<wpt lat=\"5\" lon=\"180\"/>"), Outcome_t::kGpx11WithWarning},
        {"latitude missing", Gpx11("<trk><trkseg><trkpt lon=\"2\"/></trkseg></trk>"), Outcome_t::kInvalidGpx},
        {"latitude not a number", Gpx11("<wpt lat=\"north\" lon=\"2\"/>"), Outcome_t::kInvalidGpx},
        {"creator missing", "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\"/>",
         Outcome_t::kGpx11WithWarning},
        {"route extension without IsAutoNamed",
         Gpx11("<rte><extensions><x:RouteExtension "
               "xmlns:x=\"http://www.velmor.example/xmlschemas/GpxExtensions/v2\"/></extensions></rte>"),
         Outcome_t::kInvalidGpx},
        {"not well-formed", Gpx11("<wpt lat=\"1\" lon=\"2\">"), Outcome_t::kXmlError},
        {"document type refused",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY a \"aaaa\">]>\n" + kGpx11Open + "</gpx>",
         Outcome_t::kXmlError},
        {"entity without declaration", Gpx11("<wpt lat=\"1\" lon=\"2\"><name>&a;</name></wpt>"),
         Outcome_t::kXmlError},
        {"not XML at all", "lat,lon\n1,2\n", Outcome_t::kXmlError},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        // The try block is inside the loop, so a case that ends in one of the two expected
        // exceptions does not keep the following cases from running.
        try {
            const std::unique_ptr<gpx::Document_t> document = gpx::CreateDocumentFromText(c.text);
            // The pointer form of dynamic_cast yields null for the other type instead of throwing,
            // so both questions can be asked of one document.
            const bool is10 = dynamic_cast<gpx::Document10_t*>(document.get()) != nullptr;
            const bool is11 = dynamic_cast<gpx::Document11_t*>(document.get()) != nullptr;
            const std::string& warning = document->GetValidationWarning();
            switch (c.outcome) {
            // A clean opening needs both the right type and an empty warning. If either is wrong,
            // the warning is printed, which usually tells which element was objected to.
            case Outcome_t::kGpx10: EXPECT_TRUE(is10 && warning.empty()) << warning; break;
            case Outcome_t::kGpx11: EXPECT_TRUE(is11 && warning.empty()) << warning; break;
            case Outcome_t::kGpx10WithWarning:
                EXPECT_TRUE(is10);
                EXPECT_TRUE(NamesLineAndColumn(warning)) << warning;
                break;
            case Outcome_t::kGpx11WithWarning:
                EXPECT_TRUE(is11);
                EXPECT_TRUE(NamesLineAndColumn(warning)) << warning;
                break;
            // Reached for kInvalidGpx and kXmlError: the text was opened although an exception was
            // expected.
            default: ADD_FAILURE() << "opened"; break;
            }
        } catch (const gpx::InvalidGpxFile_t& e) {
            // This also catches a case that should have opened: its outcome differs from
            // kInvalidGpx, so the comparison fails and prints the reason for the refusal.
            EXPECT_EQ(c.outcome, Outcome_t::kInvalidGpx) << e.what();
        } catch (const xml::Exception_t& e) {
            EXPECT_EQ(c.outcome, Outcome_t::kXmlError) << e.what();
            // Only the parser's own errors are checked for a position in this loop. The position
            // in an InvalidGpxFile_t is the subject of the next test.
            EXPECT_TRUE(NamesLineAndColumn(e.what())) << e.what();
        }
    }
}

TEST(GpxDocument, InvalidContentNamesTheValidationErrorsLine)
{
    try {
        gpx::CreateDocumentFromText(Gpx11("<wpt lat=\"1\" lon=\"2\"/>\n<wpt lat=\"95\" lon=\"2\"/>"));
        // Reached only if no exception was thrown. FAIL returns from the test and throws nothing
        // itself, so the handler below does not see it.
        FAIL() << "opened";
    } catch (const gpx::InvalidGpxFile_t& e) {
        // The text has just five lines, so "line: 4" cannot be the beginning of a larger line
        // number such as 40.
        EXPECT_NE(std::string(e.what()).find("line: 4"), std::string::npos) << e.what();
    }
}

// A file's times are kept as the file has them: any year, fractions of a second, offsets. One the
// schema refuses is left absent: never replaced by the time of reading.
TEST(GpxDocument, TimesAreKeptWhole)
{
    // The first time lies past the largest signed 32-bit count of seconds, 2147483647, and has a
    // fraction. The second is one second before 1970. The third has an offset that must be
    // subtracted: 18:04:05+01:00 is 17:04:05 UTC.
    const auto document = gpx::CreateDocumentFromText(
        Gpx11("<wpt lat=\"1\" lon=\"2\"><time>2069-01-01T00:00:00.125Z</time></wpt>"
              "<wpt lat=\"1\" lon=\"2\"><time>1969-12-31T23:59:59Z</time></wpt>"
              "<wpt lat=\"1\" lon=\"2\"><time>2005-03-01T18:04:05+01:00</time></wpt>"));
    // The reference form of dynamic_cast throws std::bad_cast if the document is not GPX 1.1, so
    // no null check is needed.
    const auto& root = dynamic_cast<gpx::Document11_t&>(*document).GetRoot();
    // An ASSERT, since the unchecked indexing below would run past the end if a waypoint were
    // lost.
    ASSERT_EQ(root.wpt.size(), 3u);
    // 3124224000, -1 and 2005-03-01T17:04:05Z (Python calendar.timegm).
    EXPECT_EQ(root.wpt[0].time.Get().Get(), gpx::Moment_t(3124224000LL, 125000000u));
    // The value -1 is a real moment here, although C functions such as mktime return it to report
    // failure. It must not be taken for a missing time.
    EXPECT_EQ(root.wpt[1].time.Get().Get(), gpx::Moment_t(-1, 0));
    EXPECT_EQ(root.wpt[2].time.Get().Get(), gpx::Moment_t(1109696645, 0));
    xml::OStringStream_t out;
    root.WriteDocument(out);
    // Writing must give back the fraction with its three digits, and the time before 1970 without
    // any.
    EXPECT_NE(out.GetText().find("<time>2069-01-01T00:00:00.125Z</time>"), std::string::npos) << out.GetText();
    EXPECT_NE(out.GetText().find("<time>1969-12-31T23:59:59Z</time>"), std::string::npos) << out.GetText();

    // Month 13 makes only the time unusable: the document still opens with a warning, and the
    // waypoint stays in its place with the time unset.
    const auto invalid = gpx::CreateDocumentFromText(Gpx11("<wpt lat=\"1\" lon=\"2\"><time>2005-13-01T00:00:00Z</time></wpt>"));
    EXPECT_FALSE(invalid->GetValidationWarning().empty());
    EXPECT_FALSE(dynamic_cast<gpx::Document11_t&>(*invalid).GetRoot().wpt.at(0).time.IsSet());
}

// GPX times are UTC: one written without a zone is not read as the computer's local time.
TEST(GpxDocument, TimesWithoutZoneAreUtc)
{
    // Declared outside the block so that the document outlives the changed time zone and is
    // examined after it.
    std::unique_ptr<gpx::Document_t> document;
    {
        // Tokyo is nine hours ahead of UTC. Read as local time, 18:04:05 would become 09:04:05
        // UTC, 32400 seconds too early. tzset makes the C library take up the variable, and is
        // called again once the block has ended.
        support::ScopedEnv_t zone("TZ", "Asia/Tokyo");
        ::tzset();
        document = gpx::CreateDocumentFromText(
            Gpx11("<wpt lat=\"1\" lon=\"2\"><time>2005-03-01T18:04:05</time></wpt>"
                  "<wpt lat=\"1\" lon=\"2\"><time> 2005-03-01T18:04:05.250-05:30 </time></wpt>"));
    }
    ::tzset();
    const auto& root = dynamic_cast<gpx::Document11_t&>(*document).GetRoot();
    // 2005-03-01T18:04:05Z and 2005-03-01T23:34:05Z (Python calendar.timegm).
    EXPECT_EQ(root.wpt.at(0).time.Get().Get().GetSeconds(), 1109700245);
    // The offset is added because it is negative: 1109700245 + 19800 seconds for 5:30 gives
    // 1109720045. The blanks around this time must not matter, and its fraction does not show in
    // the whole seconds.
    EXPECT_EQ(root.wpt.at(1).time.Get().Get().GetSeconds(), 1109720045);
}

// Children count by namespace and local name: another prefix for the same namespace is found, the
// same local name in another namespace is not taken for a GPX field.
TEST(GpxDocument, ChildrenAreMatchedByNamespaceNotPrefix)
{
    // Two prefixes are bound to one namespace: the root uses the default, the waypoint uses g. The
    // element o:name shares its local name with the GPX name but belongs to urn:other.
    const std::string text =
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" xmlns:g=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:o=\"urn:other\" version=\"1.1\" creator=\"t\">"
        "<g:wpt lat=\"1\" lon=\"2\"><g:name>prefixed</g:name><extensions>"
        "<ext:WaypointExtension xmlns:ext=\"http://www.velmor.example/xmlschemas/GpxExtensions/v2\">"
        "<ext:Depth>12.5</ext:Depth></ext:WaypointExtension><o:name>foreign</o:name></extensions></g:wpt></gpx>";
    const auto document = gpx::CreateDocumentFromText(text);
    EXPECT_EQ(document->GetValidationWarning(), "");
    const auto& point = dynamic_cast<gpx::Document11_t&>(*document).GetRoot().wpt.at(0);
    ASSERT_TRUE(point.name.IsSet());
    EXPECT_EQ(point.name.Get().Get(), L"prefixed");
    ASSERT_TRUE(point.extensions.IsSet());
    // Both children of extensions are kept, the known WaypointExtension as well as o:name, which
    // has no record type of its own here.
    ASSERT_EQ(point.extensions.Get().wildcards.size(), 2u);
    const auto* extension = gpxx2::FindExtension<gpxx2::WaypointExtension_t>(point.extensions.Get().wildcards);
    ASSERT_NE(extension, nullptr);
    ASSERT_TRUE(extension->Depth.IsSet());
    EXPECT_DOUBLE_EQ(extension->Depth.Get().Get(), 12.5);
    // A value that the file does not give stays unset; it does not turn into zero.
    EXPECT_FALSE(extension->Proximity.IsSet());
}

// GPX 1.0 keeps elements of other namespaces in its records; the maker's extensions among them
// become their records.
TEST(GpxDocument, Gpx10KeepsForeignElementsOfItsPoints)
{
    // Here the foreign elements are direct children of wpt, with no extensions element around them
    // as in GPX 1.1.
    const std::string text = "<?xml version=\"1.0\"?>\n" + kGpx10Open +
                             "<wpt lat=\"1\" lon=\"2\"><name>a</name><sym>Flag</sym>"
                             "<gpxx:WaypointExtension xmlns:gpxx=\"http://www.velmor.example/xmlschemas/"
                             "GpxExtensions/v2\"><gpxx:Proximity>40</gpxx:Proximity></gpxx:WaypointExtension>"
                             "<o:color xmlns:o=\"urn:other\">red</o:color></wpt>"
                             "<trk><trkseg><trkpt lat=\"3\" lon=\"4\"><ele>5</ele><course>90</course>"
                             "<speed>2.5</speed></trkpt></trkseg></trk></gpx>";
    const auto document = gpx::CreateDocumentFromText(text);
    EXPECT_EQ(document->GetValidationWarning(), "");
    const auto& root = dynamic_cast<gpx::Document10_t&>(*document).GetRoot();
    const auto& point = root.wpt.at(0);
    EXPECT_EQ(point.sym.Get().Get(), L"Flag");
    // The two are WaypointExtension and o:color. The GPX fields name and sym are not counted among
    // them.
    ASSERT_EQ(point.wildcards.size(), 2u);
    // The same search serves both versions, as each hands it a list of wildcards: this one from
    // the point itself, the GPX 1.1 one from its extensions.
    const auto* extension = gpxx2::FindExtension<gpxx2::WaypointExtension_t>(point.wildcards);
    ASSERT_NE(extension, nullptr);
    EXPECT_DOUBLE_EQ(extension->Proximity.Get().Get(), 40);
    const auto& trackPoint = root.trk.at(0).trkseg.at(0).trkpt.at(0);
    EXPECT_DOUBLE_EQ(trackPoint.course.Get().Get(), 90);
    EXPECT_DOUBLE_EQ(trackPoint.speed.Get().Get(), 2.5);
    EXPECT_DOUBLE_EQ(trackPoint.ele.Get().Get(), 5);
}

// Read has to parse and check the new content before it gives up the old root, otherwise a refused
// stream would leave the document empty or half filled.
TEST(GpxDocument, ReadKeepsTheRootWhenTheStreamHoldsAnotherVersion)
{
    const auto document = gpx::CreateDocumentFromText(Gpx11("<wpt lat=\"1\" lon=\"2\"/>"));
    auto& d11 = dynamic_cast<gpx::Document11_t&>(*document);
    // This text is a proper GPX 1.0 document, so it is the version that must cause the exception
    // and not a fault in the XML.
    xml::IStringStream_t other("<?xml version=\"1.0\"?>\n" + kGpx10Open + "</gpx>", gpx::GpxSchemaTables());
    EXPECT_THROW(d11.Read(other), gpx::InvalidGpxFile_t);
    EXPECT_EQ(d11.GetRoot().wpt.size(), 1u);
    // After the refusal the same document must still be able to read. This root has no waypoints,
    // so an empty list shows that the content was replaced and not added to.
    xml::IStringStream_t newer(Gpx11(""), gpx::GpxSchemaTables());
    d11.Read(newer);
    EXPECT_TRUE(d11.GetRoot().wpt.empty());
}

} // namespace
