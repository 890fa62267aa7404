// GPX records: the checked values, the written form of records (schema order, six decimals, UTC
// times, the extension prefix and schema location), copies, and records made from values that
// come back equal from a written file.

#include "GPX_TestSupport.h"
#include "gpx/GPX_Constants.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPXX2_Extensions.h"
#include "support/TestSupport.h"
#include "xml/XML_OStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using xml::Decimal_t;

// Writes any root record to memory, without a document object around it, so the tests can look at
// exactly the text the records produce.
std::string Written(const xml::Wildcard_t& root)
{
    xml::OStringStream_t stream;
    root.WriteDocument(stream);
    return stream.GetText();
}

// 1 March 2005 18:04:05 UTC (Python calendar.timegm).
const glo::Time_t kTime = glo::Time_t::FromSeconds(1109700245);

TEST(GpxValues, CheckedValuesRefuseWhatLiesOutsideTheirRange)
{
    // make is a function so that the value is built inside the try block below; built in the table
    // itself, it would throw before the loop starts. line and source are what the exception must
    // report as its place.
    struct Case_t {
        const char* label;
        std::function<void()> make;
        int line;  // 0: accepted
        const char* source;
    };
    const Case_t cases[] = {
        {"1.1 latitude -90", [] { gpx11::latitudeType(Decimal_t(-90.0)); }, 0, ""},
        {"1.1 latitude 90", [] { gpx11::latitudeType(Decimal_t(90.0)); }, 0, ""},
        {"1.1 latitude below", [] { gpx11::latitudeType(Decimal_t(-90.000001)); }, 47, "GPX11_latitudeType"},
        {"1.1 latitude above", [] { gpx11::latitudeType(Decimal_t(90.000001)); }, 49, "GPX11_latitudeType"},
        {"1.1 latitude NaN", [] { gpx11::latitudeType(Decimal_t(std::nan(""))); }, 47, "GPX11_latitudeType"},
        {"1.1 longitude -180", [] { gpx11::longitudeType(Decimal_t(-180.0)); }, 0, ""},
        {"1.1 longitude 179.999999", [] { gpx11::longitudeType(Decimal_t(179.999999)); }, 0, ""},
        {"1.1 longitude 180", [] { gpx11::longitudeType(Decimal_t(180.0)); }, 49, "GPX11_longitudeType"},
        {"1.1 longitude below", [] { gpx11::longitudeType(Decimal_t(-180.5)); }, 47, "GPX11_longitudeType"},
        {"1.1 longitude NaN", [] { gpx11::longitudeType(Decimal_t(std::nan(""))); }, 49, "GPX11_longitudeType"},
        {"1.0 longitude 180", [] { gpx10::longitudeType(Decimal_t(180.0)); }, 0, ""},
        {"1.0 longitude above", [] { gpx10::longitudeType(Decimal_t(180.5)); }, 49, "GPX10_longitudeType"},
        {"1.0 latitude below", [] { gpx10::latitudeType(Decimal_t(-91)); }, 47, "GPX10_latitudeType"},
        {"display mode", [] { gpxx2::DisplayMode_t(xml::String_t(L"SymbolAndName")); }, 0, ""},
        {"display mode lower case", [] { gpxx2::DisplayMode_t(xml::String_t(L"symbolandname")); }, 47,
         "GPXX2_DisplayMode_t"},
        {"display mode with a blank", [] { gpxx2::DisplayMode_t(xml::String_t(L"SymbolOnly ")); }, 47,
         "GPXX2_DisplayMode_t"},
        {"display mode empty", [] { gpxx2::DisplayMode_t(xml::String_t(L"")); }, 47, "GPXX2_DisplayMode_t"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            c.make();
            // Reached only when nothing was thrown, so a case that expects a refusal fails here
            // with its nonzero line.
            EXPECT_EQ(c.line, 0);
        } catch (const glo::OutOfRange_t& e) {
            EXPECT_EQ(static_cast<int>(e.GetLine()), c.line);
            EXPECT_STREQ(e.GetSourceFile(), c.source);
            // The exception has no text of its own; line and source are all it tells.
            EXPECT_STREQ(e.what(), "");
        }
    }
}

// Both numbers go through the checked types, so a position out of range throws here. Everything
// else in the record stays unset.
gpx11::wptType Point(double lat, double lon)
{
    return gpx11::wptType(gpx11::latitudeType(Decimal_t(lat)), gpx11::longitudeType(Decimal_t(lon)));
}

TEST(GpxWriter, ValuesAreWrittenInTheirSchemaFormsAndExtensionsWithTheirPrefix)
{
    gpx11::gpxType root(std::wstring(L"Tarvik 1.0"), std::wstring(gpx::kGpx11SchemaLocation), xml::OptString_t());
    gpx11::wptType point = Point(12.3456789, -122.25);
    // A set value of 0 must be written; only an unset one is left out. The second point, which
    // sets nothing, becomes a single closed tag.
    point.ele = gpx::detail::ExactDecimal_t(0.0);
    point.time = gpx::DateTime_t(kTime);
    root.wpt.push_back(point);
    root.wpt.push_back(Point(1, 2));
    gpx11::rteType route;
    // false is set on purpose: the element must appear in the file with that value instead of
    // being dropped.
    route.extensions = gpx11::extensionsType({gpxx2::MakeRouteExtension(false)});
    root.rte.push_back(route);

    const std::string text = Written(root);
    const char* expected[] = {
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"",
        "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\"",
        "lat=\"12.3456789\"",  // a coordinate keeps the decimals it has beyond six
        "lon=\"-122.250000\"",
        "<ele>0.000000</ele>",
        "<time>2005-03-01T18:04:05Z</time>",
        "<wpt lat=\"1.000000\" lon=\"2.000000\"/>",
        "<gpxx:RouteExtension xmlns:gpxx=\"http://www.velmor.example/xmlschemas/GpxExtensions/v2\"",
        ("xsi:schemaLocation=\"http://www.velmor.example/xmlschemas/GpxExtensions/v2 "
         "http://www.velmor.example/xmlschemas/GpxExtensions/v2/GpxExtensionsv2.xsd\""),
        "<gpxx:IsAutoNamed>false</gpxx:IsAutoNamed>",
    };
    // Only parts are searched for, so the layout between them is free. A failure prints the part
    // together with the whole text.
    for (const char* part : expected) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    // Schema order inside the point: ele before time.
    EXPECT_LT(text.find("<ele>"), text.find("<time>"));
    // Writing a second time shows that the first writing changed nothing in the records.
    EXPECT_EQ(Written(root), text) << "the same records give the same bytes";

    support::TempDir_t dir;
    support::WriteFile(dir / "out.gpx", text);
    // xmllint checks the file against the GPX 1.1 schema independently of the program's own
    // reader, and exits with 0 only when it is valid. It has to be installed where the tests run.
    const gpxtest::RunResult_t lint =
        gpxtest::Run({"xmllint", "--noout", "--schema", gpxtest::SchemaSource("gpx11.xsd"), dir / "out.gpx"});
    EXPECT_EQ(lint.status, 0) << lint.errors;
}

// An empty document is a valid file, without bounds; extension elements of a schema nobody
// registered are dropped when written.
TEST(GpxWriter, EmptyDocumentIsValidAndForeignExtensionsAreDropped)
{
    const auto document = gpx::CreateDocumentFromText(
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\"><wpt lat=\"1\" lon=\"2\">"
        "<extensions><o:x xmlns:o=\"urn:other\">1</o:x></extensions></wpt></gpx>");
    // The cast to a reference throws if the text was not opened as a GPX 1.1 document, which fails
    // the test at once.
    const std::string withPoint = Written(dynamic_cast<gpx::Document11_t&>(*document).GetRoot());
    EXPECT_EQ(withPoint.find("urn:other"), std::string::npos) << withPoint;
    // The foreign child goes, but the extensions element that held it stays, now empty.
    EXPECT_NE(withPoint.find("<extensions/>"), std::string::npos) << withPoint;

    support::TempDir_t dir;
    gpx::Document11_t empty(gpx11::gpxType(std::wstring(L"t"), std::wstring(gpx::kGpx11SchemaLocation), {}));
    empty.WriteFile(dir / "empty.gpx");
    const gpxtest::RunResult_t lint =
        gpxtest::Run({"xmllint", "--noout", "--schema", gpxtest::SchemaSource("gpx11.xsd"), dir / "empty.gpx"});
    EXPECT_EQ(lint.status, 0) << lint.errors;
    // Without points there is nothing to enclose, so no bounds element may be made up from default
    // numbers.
    EXPECT_EQ(support::ReadFile(dir / "empty.gpx").find("bounds"), std::string::npos);
}

TEST(GpxRecords, CopiesShareExtensionEntriesAndDuplicateTheRest)
{
    gpx11::wptType point = Point(1, 2);
    point.name = xml::String_t(L"a");
    // The plain pointer is kept only to look at the object. Once it is wrapped in a WildcardPtr_t
    // on the next line its life is counted there, so it must not be deleted here.
    auto* extension = new gpxx2::WaypointExtension_t(gpxx2::Placement_t::Standard());
    point.extensions = gpx11::extensionsType({xml::WildcardPtr_t(extension)});
    // Taken after the point holds the extension, so the difference below comes from the copy alone
    // and does not depend on the absolute count.
    const std::int32_t before = extension->GetRefCount();
    gpx11::wptType copy = point;
    EXPECT_EQ(extension->GetRefCount(), before + 1);
    // Both records point at the same extension object, so a change made to it through one record
    // is seen in the other. A name, by contrast, belongs to one record: setting it to b in the
    // copy leaves a in the original.
    EXPECT_EQ(copy.extensions.Get().wildcards.at(0).Get(), extension);
    copy.name.Get().Set(L"b");
    EXPECT_EQ(point.name.Get().Get(), L"a");
}

// Names, descriptions, comments, symbols, links, times, elevations, extension values and the
// six written decimals survive writing and reading again.
TEST(GpxRecords, RecordsMadeFromValuesReadBackEqual)
{
    gpx11::gpxType root(std::wstring(L"Tarvik"), std::wstring(gpx::kGpx11SchemaLocation), {});
    gpx11::wptType point = Point(-33.8688197, 151.2092956);
    // The name mixes accented letters, characters that XML must escape, and two blanks at the end,
    // which have to survive as well.
    point.name = xml::String_t(L"Caf\u00e9 <Z\u00fcrich> & \"Co\"  ");
    point.cmt = xml::String_t(L"line one\nline two");
    point.desc = xml::String_t(L"\u6771\u4eac");
    point.sym = xml::String_t(L"Flag, Blue");
    point.ele = gpx::detail::ExactDecimal_t(-12.5);
    point.time = gpx::DateTime_t(kTime);
    // The address stands third; the two arguments before it are left unset. Its & has to be
    // escaped when written and restored when read.
    point.link.push_back(gpx11::linkType({}, {}, xml::String_t(L"https://example.com/a?b=1&c=2")));
    auto* extension = new gpxx2::WaypointExtension_t(gpxx2::Placement_t::Standard());
    extension->Depth = Decimal_t(3.25);
    extension->DisplayMode = gpxx2::DisplayMode_t(xml::String_t(L"SymbolOnly"));
    extension->Categories = gpxx2::Categories_t({xml::String_t(L"one"), xml::String_t(L"two"), xml::String_t(L"3")});
    point.extensions = gpx11::extensionsType({xml::WildcardPtr_t(extension)});
    root.wpt.push_back(point);

    // Reading back what was just written closes the circle; the empty warning on the next line
    // shows that the text also follows the schema.
    const auto document = gpx::CreateDocumentFromText(Written(root));
    EXPECT_EQ(document->GetValidationWarning(), "");
    // A reference into the document, which therefore has to live until the last check.
    const gpx11::wptType& read = dynamic_cast<gpx::Document11_t&>(*document).GetRoot().wpt.at(0);
    EXPECT_EQ(read.name.Get().Get(), point.name.Get().Get());
    EXPECT_EQ(read.cmt.Get().Get(), point.cmt.Get().Get());
    EXPECT_EQ(read.desc.Get().Get(), point.desc.Get().Get());
    EXPECT_EQ(read.sym.Get().Get(), point.sym.Get().Get());
    EXPECT_EQ(read.link.at(0).href.Get(), point.link.at(0).href.Get());
    EXPECT_EQ(read.time.Get().Get().GetSeconds(), kTime.GetSeconds());
    EXPECT_DOUBLE_EQ(read.ele.Get().Get(), -12.5);
    // Coordinates come back as they were, to the last decimal.
    EXPECT_EQ(read.lat.Get(), -33.8688197);
    // Compared exactly, without tolerance: cut to six decimals this longitude would be 151.209296
    // and fail.
    EXPECT_EQ(read.lon.Get(), 151.2092956);
    // The search by type gives a null pointer when no such extension is among the entries, hence
    // the assertion before its members are read.
    const auto* readExtension = gpxx2::FindExtension<gpxx2::WaypointExtension_t>(read.extensions.Get().wildcards);
    ASSERT_NE(readExtension, nullptr);
    EXPECT_DOUBLE_EQ(readExtension->Depth.Get().Get(), 3.25);
    EXPECT_EQ(readExtension->DisplayMode.Get().Get(), L"SymbolOnly");
    // The extension made above is still alive here because point and root hold it.
    EXPECT_TRUE(readExtension->Categories.Get() == extension->Categories.Get());
    // A value that was never set must come back unset, not as 0.
    EXPECT_FALSE(readExtension->Proximity.IsSet());
}

TEST(GpxRecords, CategoriesKeepTheirOrderAndMayBeEmpty)
{
    // open ends inside the Categories element and close begins with its end tag, so the children
    // are all that differs between the two cases.
    const std::string open =
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"t\"><wpt lat=\"1\" lon=\"2\">"
        "<extensions><gpxx:WaypointExtension xmlns:gpxx=\"http://www.velmor.example/xmlschemas/GpxExtensions/v2\">"
        "<gpxx:Categories>";
    const std::string close = "</gpxx:Categories></gpxx:WaypointExtension></extensions></wpt></gpx>";
    // In the first case the element is present without children: the extension must still be found
    // and its list be empty. In the second the names b, a, c are deliberately unsorted, so only
    // document order passes.
    for (const auto& [children, expected] :
         std::vector<std::pair<std::string, std::vector<std::wstring>>>{
             {"", {}},
             {"<gpxx:Category>b</gpxx:Category><gpxx:Category>a</gpxx:Category><gpxx:Category>c</gpxx:Category>",
              {L"b", L"a", L"c"}}}) {
        const auto document = gpx::CreateDocumentFromText(open + children + close);
        // The pointer leads into the document, which is why document is kept in a variable for the
        // whole round.
        const auto* extension = gpxx2::FindExtension<gpxx2::WaypointExtension_t>(
            dynamic_cast<gpx::Document11_t&>(*document).GetRoot().wpt.at(0).extensions.Get().wildcards);
        ASSERT_NE(extension, nullptr);
        std::vector<std::wstring> names;
        for (const auto& name : extension->Categories.Get().Category) names.push_back(name.Get());
        EXPECT_EQ(names, expected);
    }
}

} // namespace
