// The binding run time: value converters, simple values from the DOM, optional values, roots and
// factories, open content, the written form of documents, files and streams.

#include "XML_TestBinding.h"
#include "support/TestSupport.h"
#include "xml/XML_Exception.h"
#include "xml/XML_IStream.h"
#include "xml/XML_OStream.h"
#include "xml/XML_Reader.h"
#include "xml/XML_Text.h"
#include "xml/XML_Utilities.h"
#include "xml/XML_Writer.h"
#include "win/WIN_Exception.h"

#include <xercesc/dom/DOM.hpp>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <ctime>

namespace {

using testbinding::Catalog_t;
using testbinding::CatalogNamespaces;
using testbinding::Item_t;
using testbinding::Note_t;

// The expected texts below are built as this string plus the root's own text, so the header is
// compared byte for byte too, including standalone="no" and the line feed before the root.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n";

// The converters run while the table is being filled, so the loop at the end only compares
// finished strings. An exception from one converter would end the test before any row is compared.
TEST(XmlConverters, ValuesAreWrittenInTheirSchemaForms)
{
    // The label serves the failure output alone: many rows differ in a digit or two, and the pair
    // of strings would not tell which converter produced them.
    struct Case_t {
        const char* label;
        std::wstring text;
        std::wstring expected;
    };
    // 1088685015 is 2004-07-01T12:30:15Z (Python calendar.timegm); 2147483647 is the last second of glo::Time_t.
    const Case_t cases[] = {
        {"true", xml::booleanConverter_t::ToText(true), L"true"},
        {"false", xml::booleanConverter_t::ToText(false), L"false"},
        {"negative integer", xml::integerConverter_t::ToText(-2147483647 - 1), L"-2147483648"},
        {"gYear", xml::gYearConverter_t::ToText(2004), L"2004"},
        {"gYear before 1000", xml::gYearConverter_t::ToText(999), L"0999"},
        {"gYear BC", xml::gYearConverter_t::ToText(-44), L"-0044"},
        {"unsignedInt", xml::unsignedIntConverter_t::ToText(4294967295u), L"4294967295"},
        {"unsignedShort", xml::unsignedShortConverter_t::ToText(65535), L"65535"},
        {"unsignedByte is a number", xml::unsignedByteConverter_t::ToText(65), L"65"},
        {"decimal", xml::decimalConverter_t::ToText(47.5), L"47.500000"},
        {"small negative decimal", xml::decimalConverter_t::ToText(-0.0001), L"-0.000100"},
        {"rounded decimal", xml::decimalConverter_t::ToText(2.0000005), L"2.000001"},
        {"large decimal", xml::decimalConverter_t::ToText(1e20), L"100000000000000000000.000000"},
        {"hexBinary", xml::hexBinaryConverter_t::ToText({0x0A, 0xFF}), L"0aff"},
        {"empty hexBinary", xml::hexBinaryConverter_t::ToText({}), L""},
        {"epoch", xml::FormatDateTime(glo::Time_t::FromSeconds(0)), L"1970-01-01T00:00:00Z"},
        {"dateTime", xml::FormatDateTime(glo::Time_t::FromSeconds(1088685015)), L"2004-07-01T12:30:15Z"},
        {"last second", xml::FormatDateTime(glo::Time_t::FromSeconds(2147483647)), L"2038-01-19T03:14:07Z"},
    };
    // Decimals come out with six digits after the point, padded or rounded: 47.5 gives 47.500000
    // and 2.0000005 gives 2.000001. Years are padded to four digits after the sign, so -44 gives
    // -0044.
    for (const Case_t& c : cases) EXPECT_EQ(c.text, c.expected) << c.label;
}

// Numbers are read as a prefix of the text: leading blanks are skipped, a sign is accepted for
// signed types, and reading stops at the first character that cannot belong to the number. What
// follows is ignored, so " 42abc" is 42.
TEST(XmlConverters, TextIsReadAsStreamExtractionWould)
{
    EXPECT_TRUE(xml::booleanConverter_t::FromText(L"1"));
    EXPECT_TRUE(xml::booleanConverter_t::FromText(L"true"));
    // Unlike the numbers, a boolean has no invalid input and skips no blanks: " true" and "TRUE"
    // are simply false, as is the empty text, and nothing is thrown.
    for (const wchar_t* text : {L"TRUE", L"yes", L" true", L"0", L"false", L""})
        EXPECT_FALSE(xml::booleanConverter_t::FromText(text)) << text;

    EXPECT_EQ(xml::integerConverter_t::FromText(L" 42abc"), 42);
    EXPECT_EQ(xml::integerConverter_t::FromText(L"+5"), 5);
    // The smallest value is spelled as a subtraction because 2147483648 does not fit an int, and
    // the minus sign of a literal is applied only after the digits have been read.
    EXPECT_EQ(xml::integerConverter_t::FromText(L"-2147483648"), -2147483647 - 1);
    EXPECT_EQ(xml::unsignedIntConverter_t::FromText(L"4294967295"), 4294967295u);
    EXPECT_EQ(xml::unsignedShortConverter_t::FromText(L"\t65535\n"), 65535);
    EXPECT_EQ(xml::gYearConverter_t::FromText(L"2004Z"), 2004);
    EXPECT_EQ(xml::gYearConverter_t::FromText(L"2004+01:00"), 2004);
    // The zone of a year is cut off by the prefix rule and has no effect on the value: the minus
    // after 2004 ends the number, while the leading minus in "-0044" below belongs to it.
    EXPECT_EQ(xml::gYearConverter_t::FromText(L"2004-05:00"), 2004);
    EXPECT_EQ(xml::gYearConverter_t::FromText(L"-0044"), -44);
    // Comparing doubles for equality is sound here, since 47.5, -0.25, 0.75 and 1500 all have
    // exact binary forms. A value such as 0.1 would depend on how the reading rounds.
    EXPECT_EQ(xml::decimalConverter_t::FromText(L"47.5"), 47.5);
    EXPECT_EQ(xml::decimalConverter_t::FromText(L" -0.25xyz"), -0.25);
    EXPECT_EQ(xml::decimalConverter_t::FromText(L".75"), 0.75);
    EXPECT_EQ(xml::decimalConverter_t::FromText(L"1.5e3"), 1500.0);

    // No number, or one the value type cannot hold: the stream would fail (or wrap, for a minus
    // sign before an unsigned type).
    const auto invalid = [](auto read, const wchar_t* text) {
        // The generic first parameter lets one check accept FromText of converters with different
        // result types. The text is printed because the loops below give several inputs to the
        // same line.
        EXPECT_THROW(read(text), glo::InvalidInput_t) << text;
    };
    // The last two inputs lie one step outside the 32-bit range on either side. The smallest value
    // itself, -2147483648, is accepted above, so together they fix that limit exactly.
    for (const wchar_t* text : {L"", L"abc", L"-", L"2147483648", L"-2147483649"})
        invalid(xml::integerConverter_t::FromText, text);
    for (const wchar_t* text : {L"-1", L"4294967296"}) invalid(xml::unsignedIntConverter_t::FromText, text);
    // "-0" is refused although zero would fit: for an unsigned type the minus sign alone makes the
    // text invalid, so the value behind it is not considered.
    for (const wchar_t* text : {L"65536", L"-0"}) invalid(xml::unsignedShortConverter_t::FromText, text);
    // "1e400" is a well-formed number beyond the largest double, about 1.8e308, and is refused
    // instead of becoming infinity. The words nan and inf are refused as well, although C's own
    // number parsing accepts them.
    for (const wchar_t* text : {L"", L".", L"abc", L"1e400", L"nan", L"inf"}) invalid(xml::decimalConverter_t::FromText, text);
    invalid(xml::gYearConverter_t::FromText, L"Z");

    // ParseShort reports a failure by its result instead of an exception, and hands the number
    // back through the reference. The variable's content after a failed call is not checked here,
    // so callers should not build on it.
    std::int16_t shortValue = 0;
    EXPECT_TRUE(xml::ParseShort(L"-32768", shortValue));
    EXPECT_EQ(shortValue, -32768);
    EXPECT_FALSE(xml::ParseShort(L"32768", shortValue));
}

TEST(XmlConverters, SimpleValuesFromTextAndAsMultiByteText)
{
    EXPECT_EQ(xml::Decimal_t::FromText(L"2.5").Get(), 2.5);
    EXPECT_EQ(xml::DateTime_t::FromText(L"1970-01-01T00:00:10Z").Get().GetSeconds(), 10);
    // The wrapper types pass on the converter's exception unchanged, so a caller handles bad text
    // in the same way whether it uses a converter or a value type.
    EXPECT_THROW(xml::UnsignedShort_t::FromText(L"x"), glo::InvalidInput_t);
    EXPECT_EQ(xml::ConvertToMultiByte(xml::String_t(std::wstring(L"Ridge 7")), std::locale::classic()), "Ridge 7");
}

TEST(XmlConverters, DateTimesReadWithTheirZone)
{
    struct Case_t {
        const wchar_t* text;
        std::int32_t seconds;
    };
    // Seconds from Python calendar.timegm of the UTC fields.
    const Case_t cases[] = {
        {L"2004-07-01T12:30:15Z", 1088685015},
        {L"2004-07-01T12:30:15+02:00", 1088677815},
        {L"2004-07-01T12:30:15-05:30", 1088704815},
        {L"2004-07-01T12:30:15.75Z", 1088685015},
        {L" 2004-07-01T12:30:15Z\n", 1088685015},
        {L"2004-07-01T24:00:00Z", 1088726400},
        {L"1970-01-01T01:00:00+01:00", 0},
        {L"2038-01-19T03:14:07Z", 2147483647},
    };
    // A zone offset is subtracted to reach UTC: 12:30:15+02:00 is 7200 seconds less than the Z
    // row, and -05:30 is 19800 more. Fractions of a second are dropped, and 24:00:00 counts as
    // midnight of the following day, 1088726400.
    for (const Case_t& c : cases) EXPECT_EQ(xml::ParseDateTime(c.text).GetSeconds(), c.seconds) << c.text;
}

TEST(XmlConverters, DateTimesWithoutZoneAreLocalStandardTime)
{
    {
        // The zone lives in its own block so that its destructor runs before the tzset call after
        // the block. The C library keeps the zone it read last, hence a tzset after each change of
        // the variable.
        support::ScopedEnv_t zone("TZ", "EST5");
        tzset();
        // EST5 lies five hours west of UTC and names no daylight time, so even a July time is
        // moved by exactly 18000 seconds: 1088685015 + 18000 = 1088703015.
        EXPECT_EQ(xml::ParseDateTime(L"2004-07-01T12:30:15").GetSeconds(), 1088703015);
    }
    // Without this second call the C library could go on using EST5 for local times in tests that
    // run later in the same process.
    tzset();
}

TEST(XmlConverters, MalformedOrUnrepresentableDateTimesAreInvalidInput)
{
    const wchar_t* malformed[] = {
        L"", L"2004-07-01", L"2004-7-01T12:30:15Z", L"2004-07-01 12:30:15Z", L"2004-13-01T00:00:00Z",
        L"2004-02-30T00:00:00Z", L"2004-07-01T25:00:00Z", L"2004-07-01T24:00:01Z", L"2004-07-01T12:60:00Z",
        L"2004-07-01T12:30:15+15:00", L"2004-07-01T12:30:15Zjunk", L"2004-07-01T12:30:15.Z", L"abcd-07-01T12:30:15Z",
        L"-2004-07-01T12:30:15Z", L"2004-07-01T12:30:15+0200",
    };
    // Several rows sit just beside an accepted form: 24:00:00 is valid but 24:00:01 is not, an
    // offset needs its colon, a fraction needs a digit after the point, and text after the zone is
    // an error here, unlike for numbers.
    for (const wchar_t* text : malformed) EXPECT_THROW(xml::ParseDateTime(text), glo::InvalidInput_t) << text;
    // These are well formed but fall outside 0 to 2147483647 seconds once turned into UTC.
    // 00:59:59+01:00 on the first day of 1970 is second -1, so the range has to be checked after
    // the offset is applied, not before.
    const wchar_t* outOfRange[] = {L"1969-12-31T23:59:59Z", L"2038-01-19T03:14:08Z", L"1970-01-01T00:59:59+01:00",
                                   L"99999-01-01T00:00:00Z"};
    for (const wchar_t* text : outOfRange) EXPECT_THROW(xml::ParseDateTime(text), glo::InvalidInput_t) << text;
    // The accepted counterpart to the refused 30 February: 2000 is a leap year because it is
    // divisible by 400, and its 29 February is day 11016 after the epoch, times 86400 seconds.
    EXPECT_TRUE(xml::dateTimeConverter_t::FromText(L"2000-02-29T00:00:00Z").GetSeconds() == 951782400);
}

// A document parsed without schemas, for reading values from its nodes.
class DomFixture_t : public ::testing::Test {
protected:
    // Both maps are empty, so the bytes only need to be well formed. The stream is kept along with
    // the reader because the value constructors take it as their second argument.
    void Load(const std::string& bytes)
    {
        stream_ = std::make_unique<xml::IStringStream_t>(bytes, xml::NamespaceMap_t());
        reader_ = std::make_unique<xml::Reader_t>(stream_->GetInputSource(), xml::NamespaceMap_t());
    }
    // Load has to run first, since reader_ is null until then. The pointers from this method and
    // the two below lead into the loaded document and are not released by the tests.
    xercesc::DOMElement* Root() const { return reader_->GetRootElement().Get(); }
    // Gives null when the root has no such child. The tests for optional values pass that null on
    // directly to stand for a missing node.
    xercesc::DOMElement* Child(const wchar_t* name) const { return xml::FindChildElement(Root(), name); }
    xercesc::DOMAttr* Attribute(const wchar_t* name) const { return xml::FindAttribute(Root(), name); }

    // Declared before reader_ and therefore destroyed after it, so the reader does not outlive the
    // stream whose input source it was given.
    std::unique_ptr<xml::IStringStream_t> stream_;
    std::unique_ptr<xml::Reader_t> reader_;
};

TEST_F(DomFixture_t, SimpleValuesReadTheWholeTextOfTheirNode)
{
    Load("<r a=\"5\" e=\"\" t=\"2004-07-01T12:30:15Z\"><s>  spaced  </s><empty/><n>12</n>"
         "<c><![CDATA[x<y]]></c><u>\xF0\x9F\x97\xBA</u><bad><x/></bad><late>1960-01-01T00:00:00Z</late>"
         "<split>AT&amp;T <![CDATA[<b>]]> &#252;<?pi x?>!</split><pi><?pi x?>7</pi><mixed>7<x/></mixed></r>");
    EXPECT_EQ(xml::String_t(Child(L"s"), *stream_).Get(), L"  spaced  ");
    EXPECT_EQ(xml::String_t(Child(L"empty"), *stream_).Get(), L"");
    EXPECT_EQ(xml::String_t(Child(L"c"), *stream_).Get(), L"x<y");
    // The parser holds text as UTF-16, where this character takes two units. The value has to join
    // them into the form the wide literal has, instead of converting unit by unit.
    EXPECT_EQ(xml::String_t(Child(L"u"), *stream_).Get(), L"\U0001F5FA");
    EXPECT_EQ(xml::Integer_t(Child(L"n"), *stream_).Get(), 12);
    EXPECT_EQ(xml::Integer_t(Attribute(L"a"), *stream_).Get(), 5);
    // An empty attribute reads as 0, although the converter called directly refuses empty text.
    // Whoever changes either path should keep this difference in mind.
    EXPECT_EQ(xml::Integer_t(Attribute(L"e"), *stream_).Get(), 0);
    EXPECT_EQ(xml::DateTime_t(Attribute(L"t"), *stream_).Get().GetSeconds(), 1088685015);
    // The value is collected over several nodes: text with a resolved entity, a CDATA section, a
    // character reference, and text after a processing instruction. The instruction separates the
    // text but adds nothing itself.
    EXPECT_EQ(xml::String_t(Child(L"split"), *stream_).Get(), L"AT&T <b> \u00FC!");
    EXPECT_EQ(xml::Integer_t(Child(L"pi"), *stream_).Get(), 7);
    EXPECT_THROW(xml::String_t(Child(L"bad"), *stream_), glo::InvalidInput_t);
    // The text before the child element is a valid number, yet the value is refused: a simple
    // value may not contain elements, and reading just the first text node would miss that.
    EXPECT_THROW(xml::Integer_t(Child(L"mixed"), *stream_), glo::InvalidInput_t);
    EXPECT_THROW(xml::DateTime_t(Child(L"late"), *stream_), glo::InvalidInput_t);
    // A null node is treated as a caller's mistake and raises the assertion type, not
    // InvalidInput_t as bad content does. The cast gives the null pointer a definite node type for
    // choosing the constructor.
    EXPECT_THROW(xml::String_t(static_cast<xercesc::DOMNode*>(nullptr), *stream_), glo::Assert_t);
}

TEST_F(DomFixture_t, OptionalValuesAreEmptyForMissingNodesAndForTimesOutOfRange)
{
    Load("<r><n>12</n><late>1960-01-01T00:00:00Z</late><bad>x</bad></r>");
    xml::Optional_t<xml::Integer_t> present(Child(L"n"), *stream_);
    ASSERT_TRUE(present.IsSet());
    EXPECT_EQ(present.Get().Get(), 12);
    EXPECT_FALSE(xml::Optional_t<xml::Integer_t>(Child(L"missing"), *stream_).IsSet());
    // The same text makes a plain DateTime_t throw in the test above. The optional form turns that
    // failure, and the unreadable integer on the next line, into an unset value, so a caller
    // cannot tell bad content from a missing node.
    EXPECT_FALSE(xml::Optional_t<xml::DateTime_t>(Child(L"late"), *stream_).IsSet());
    EXPECT_FALSE(xml::Optional_t<xml::Integer_t>(Child(L"bad"), *stream_).IsSet());
    present.Reset();
    EXPECT_FALSE(present.IsSet());
}

TEST_F(DomFixture_t, MixedTextKeepsEachTextAndCdataChild)
{
    Load("<r>a<b/>c<![CDATA[d]]><!--x--></r>");
    // The pieces stay separate in document order, a CDATA section counts as a piece of its own,
    // and the child element and the comment leave no entry, not even an empty one.
    EXPECT_EQ(xml::ReadText(Root()), (std::vector<std::wstring>{L"a", L"c", L"d"}));

    xml::DomDocument_t document(xml::CreateDocument(xml::OptString_t(), xml::OptString_t(), L"r"), true);
    // The two strings are written next to each other without a separator and come out as one run
    // of text. Reading the result back would therefore not restore the division into two pieces.
    xml::WriteText(document.GetDocumentElement(), {L"x", L"y&"});
    xml::OStringStream_t out;
    xml::Writer_t().Write(out, document.Get());
    EXPECT_EQ(out.GetText(), std::string(kDeclaration) + "<r>xy&amp;</r>\n");
}

// The two items complement each other: the first sets price, stock and time but no year, the
// second has the largest 32-bit id and a year but none of the others. Together they show set and
// unset members in one document.
Catalog_t SampleCatalog(const xml::OptString_t& prefix)
{
    // The last argument is the flag that asks for the xsi declaration. It stays false here, and
    // the declaration in the expected text comes from the schema location alone.
    Catalog_t catalog(std::wstring(L"catalog.xsd"), prefix, false);
    catalog.version = 3;
    catalog.title = std::wstring(L"Huts & <passes>");
    Item_t hut;
    hut.id = 1;
    hut.price = xml::Decimal_t(47.5);
    hut.stock = xml::Boolean_t(true);
    // The name holds one character that takes two bytes in UTF-8 and one that takes four, so the
    // written bytes also check the conversion from wide text.
    hut.name = std::wstring(L"Z\u00FCrich \U0001F5FA");
    hut.when = xml::DateTime_t(glo::Time_t::FromSeconds(1088685015));
    Item_t pass;
    pass.id = 4294967295u;
    pass.name = std::wstring(L"Pass");
    pass.year = xml::GYear_t(-44);
    catalog.items = {hut, pass};
    return catalog;
}

// The written form other work compares files against: kept byte for byte.
const char kSampleCatalog[] =
    "<catalog xmlns=\"urn:velmor:test:catalog\" version=\"3\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
    " xsi:schemaLocation=\"urn:velmor:test:catalog catalog.xsd\">\n"
    "  <title>Huts &amp; &lt;passes&gt;</title>\n"
    "  <item id=\"1\" price=\"47.500000\" stock=\"true\">\n"
    "    <name>Z\xC3\xBCrich \xF0\x9F\x97\xBA</name>\n"
    "    <when>2004-07-01T12:30:15Z</when>\n"
    "  </item>\n"
    "  <item id=\"4294967295\">\n"
    "    <name>Pass</name>\n"
    "    <year>-0044</year>\n"
    "  </item>\n"
    "</catalog>\n";

TEST(XmlBinding, DocumentsAreWrittenByteForByte)
{
    xml::OStringStream_t out;
    SampleCatalog(xml::OptString_t()).WriteDocument(out);
    // Unset members leave no trace, neither an empty attribute nor an empty element. The xsi
    // attributes follow the root's own version attribute, an order the comparison fixes as well.
    EXPECT_EQ(out.GetText(), std::string(kDeclaration) + kSampleCatalog);
}

TEST(XmlBinding, PrefixedRootsWriteEveryChildWithTheirPrefix)
{
    xml::OStringStream_t out;
    SampleCatalog(std::wstring(L"c")).WriteDocument(out);
    const std::string text = out.GetText();
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // beginning of the text. The root's closing part is left out because schema attributes follow.
    EXPECT_EQ(text.rfind(std::string(kDeclaration) + "<c:catalog xmlns:c=\"urn:velmor:test:catalog\" version=\"3\"", 0), 0u)
        << text;
    for (const char* tag : {"<c:title>", "<c:item id=\"1\"", "<c:name>", "<c:when>", "<c:year>", "</c:catalog>"})
        EXPECT_NE(text.find(tag), std::string::npos) << tag;
    // The searched text has the equals sign directly after xmlns, so the prefixed declaration
    // xmlns:c= does not match. A hit would mean that a default namespace was declared besides the
    // prefix.
    EXPECT_EQ(text.find("xmlns=\""), std::string::npos) << text;
}

TEST(XmlBinding, WrittenDocumentsReadBackValidAndWriteAgainTheSame)
{
    // Set up before the first read and kept through both rounds, since reading with a filled
    // namespace map needs the test schemas as resources.
    testbinding::SchemaResources_t schemas;
    for (const xml::OptString_t& prefix : {xml::OptString_t(), xml::OptString_t(std::wstring(L"c"))}) {
        xml::OStringStream_t first;
        SampleCatalog(prefix).WriteDocument(first);
        xml::IStringStream_t in(first.GetText(), CatalogNamespaces());
        const xml::WildcardPtr_t root = in.Read();
        // The cast shows that the factory for this root made a Catalog_t. The pointer leads into
        // the object held by root, so root has to stay alive for all the checks below.
        const auto* catalog = dynamic_cast<const Catalog_t*>(root.Get());
        ASSERT_NE(catalog, nullptr);
        EXPECT_EQ(catalog->GetPrefix(), prefix);
        ASSERT_EQ(catalog->items.size(), 2u);
        const Item_t& hut = catalog->items[0];
        EXPECT_EQ(hut.name.Get(), L"Z\u00FCrich \U0001F5FA");
        // The outer Get opens the optional and the inner one the decimal value. The number
        // survives the trip exactly, since 47.500000 reads back as 47.5.
        EXPECT_EQ(hut.price.Get().Get(), 47.5);
        EXPECT_TRUE(hut.stock.Get().Get());
        EXPECT_EQ(hut.when.Get().Get().GetSeconds(), 1088685015);
        EXPECT_FALSE(catalog->items[1].when.IsSet());
        EXPECT_EQ(catalog->items[1].year.Get().Get(), -44);

        // Read roots carry no schema location of their own.
        Catalog_t again(*catalog);
        // Without this the second document would lack the xsi declaration and the schema location,
        // and the comparison with the first would fail. The copy is needed because the root is
        // reached through a const pointer.
        again.SetSchemaLocation(std::wstring(L"catalog.xsd"));
        xml::OStringStream_t second;
        again.WriteDocument(second);
        EXPECT_EQ(second.GetText(), first.GetText());
    }
}

// A root without content, for the schema-location attributes.
class Bare_t : public xml::Wildcard_t {
public:
    using xml::Wildcard_t::Wildcard_t;
    std::wstring GetName() const override { return L"bare"; }
    // Writing nothing makes the element empty, so each expected root ends in "/>" and holds no
    // more than the attributes that the base class adds.
    void WriteContent(const xml::DomElement_t&) const override {}
};

TEST(XmlBinding, SchemaLocationAttributes)
{
    const std::wstring ns = L"urn:x";
    const std::wstring location = L"bare.xsd";
    const std::string xsi = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    // The members stand in the order of the constructor's arguments, and the three optional
    // strings may each be left unset, which is different from an empty string.
    struct Case_t {
        const char* label;
        xml::OptString_t ns, location, prefix;
        bool declare;
        std::string root;
    };
    const Case_t cases[] = {
        {"namespace and location", ns, location, std::wstring(L"x"), false,
         "<x:bare xmlns:x=\"urn:x\" " + xsi + " xsi:schemaLocation=\"urn:x bare.xsd\"/>"},
        {"location only", {}, location, {}, false, "<bare " + xsi + " xsi:noNamespaceSchemaLocation=\"bare.xsd\"/>"},
        {"flag and location", {}, location, {}, true, "<bare " + xsi + " xsi:noNamespaceSchemaLocation=\"bare.xsd\"/>"},
        {"flag only", ns, {}, {}, true, "<bare xmlns=\"urn:x\" " + xsi + "/>"},
        {"neither", {}, {}, {}, false, "<bare/>"},
    };
    for (const Case_t& c : cases) {
        xml::OStringStream_t out;
        // Either a location or the flag is enough to declare xsi. With a namespace the location is
        // written as the pair "urn:x bare.xsd", without one it goes into
        // noNamespaceSchemaLocation, and the flag alone adds no location attribute.
        Bare_t(c.ns, c.location, c.prefix, c.declare).WriteDocument(out);
        EXPECT_EQ(out.GetText(), std::string(kDeclaration) + c.root + "\n") << c.label;
    }
}

TEST(XmlBinding, RootsWithoutFactoryAreUnknownAndWriteNothing)
{
    testbinding::SchemaResources_t schemas;
    struct Case_t {
        const char* label;
        std::string bytes;
        xml::NamespaceMap_t namespaces;
    };
    const Case_t cases[] = {
        {"empty map", "<catalog xmlns=\"urn:velmor:test:catalog\"/>", {}},
        {"namespace without factory of that name", "<n:note xmlns:n=\"urn:velmor:test:note\" text=\"t\"/>",
         [] {
             // Only the factories are removed, while the namespace entry itself stays in the map.
             // The case thus differs from the empty map: the namespace is known, but nothing can
             // build its root.
             xml::NamespaceMap_t namespaces = CatalogNamespaces();
             namespaces[testbinding::kNoteNamespace].factories.clear();
             return namespaces;
         }()},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        xml::IStringStream_t in(c.bytes, c.namespaces);
        const xml::WildcardPtr_t root = in.Read();
        // A root that cannot be built is no error: Read returns an UnknownWildcard_t, not a null
        // pointer. Its name is empty, and writing it produces nothing at all, not even the
        // declaration.
        ASSERT_NE(dynamic_cast<const xml::UnknownWildcard_t*>(root.Get()), nullptr);
        EXPECT_EQ(root->GetName(), L"");
        xml::OStringStream_t out;
        root->WriteDocument(out);
        EXPECT_EQ(out.GetText(), "");
    }
}

TEST(XmlBinding, OpenContentKeepsKnownExtensionsAndDropsUnknownOnesWhenWritten)
{
    testbinding::SchemaResources_t schemas;
    const std::string bytes =
        "<catalog xmlns=\"urn:velmor:test:catalog\" version=\"1\"><title>t</title><extensions>"
        "<n:note xmlns:n=\"urn:velmor:test:note\" text=\"kept\"/><z:zip xmlns:z=\"urn:zip\" a=\"1\"/>"
        "</extensions></catalog>";
    xml::IStringStream_t in(bytes, CatalogNamespaces());
    xml::WildcardPtr_t root;
    // Assign fills an existing pointer from the stream, the other way to the same result as Read.
    // The checks that follow rely on root holding the whole object tree.
    root.Assign(in);
    const auto* catalog = dynamic_cast<const Catalog_t*>(root.Get());
    ASSERT_NE(catalog, nullptr);
    const std::vector<xml::WildcardPtr_t>& content = catalog->extensions.Get().content;
    // The unknown element still takes its place in the list, as an UnknownWildcard_t, so positions
    // match the document. It disappears only in the written form below.
    ASSERT_EQ(content.size(), 2u);
    const auto* note = dynamic_cast<const Note_t*>(content[0].Get());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text.Get(), L"kept");
    EXPECT_EQ(note->GetNamespace().Get(), testbinding::kNoteNamespace);
    EXPECT_NE(dynamic_cast<const xml::UnknownWildcard_t*>(content[1].Get()), nullptr);

    xml::OStringStream_t out;
    catalog->WriteDocument(out);
    EXPECT_EQ(out.GetText(), std::string(kDeclaration) +
                                 "<catalog xmlns=\"urn:velmor:test:catalog\" version=\"1\">\n"
                                 "  <title>t</title>\n"
                                 "  <extensions>\n"
                                 "    <n:note xmlns:n=\"urn:velmor:test:note\" text=\"kept\"/>\n"
                                 "  </extensions>\n"
                                 "</catalog>\n");
}

TEST(XmlBinding, AnExtensionWithTheInstanceFlagDeclaresItOnItsParent)
{
    Catalog_t catalog(xml::OptString_t(), xml::OptString_t(), false);
    catalog.title = std::wstring(L"t");
    testbinding::Extensions_t extensions;
    // The concrete pointer is kept because the flag is set through it before the object is handed
    // to a WildcardPtr_t, which from then on stands for it in the content list.
    auto* note = new Note_t(L"x");
    note->SetDeclareInstanceNamespace(true);
    extensions.content.push_back(xml::WildcardPtr_t(note));
    catalog.extensions = extensions;
    xml::OStringStream_t out;
    catalog.WriteDocument(out);
    // The flag is set on the note, but the declaration is looked for on the element around it, so
    // the extensions element has to take the flags of its content into account when it is written.
    EXPECT_NE(out.GetText().find("<extensions xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"),
              std::string::npos)
        << out.GetText();
}

TEST(XmlBinding, ValidationErrorsReachTheReaderOfABinding)
{
    testbinding::SchemaResources_t schemas;
    xml::IStringStream_t in("<catalog xmlns=\"urn:velmor:test:catalog\" version=\"70000\"><title/></catalog>",
                            CatalogNamespaces());
    // The error comes out of Read itself as an xml::Exception_t, so the caller gets no half-filled
    // root to look at.
    EXPECT_THROW(in.Read(), xml::Exception_t);
}

// Update checks and error reports read and write on worker threads, each with its own objects.
// A sink sees each element once it is complete, in document order; what it takes is gone from
// the document the binding reads, the rest stays.
TEST(XmlBinding, AnElementSinkTakesCompletedElementsOutOfTheDocument)
{
    struct ItemSink_t : xml::ElementSink_t {
        std::vector<std::wstring> seen;
        // Returning true takes the element, false leaves it in the document. The method is
        // noexcept, so an exception that left it would end the program instead of reaching the
        // caller of Read.
        bool TakeElement(xercesc::DOMElement* element) noexcept override
        {
            seen.push_back(xml::FromXml(element->getLocalName()));
            return seen.back() == L"item";
        }
    };
    testbinding::SchemaResources_t schemas;
    ItemSink_t sink;
    xml::IStringStream_t in(kSampleCatalog, CatalogNamespaces());
    // The stream is given the address of a local object, so the sink has to be set before Read and
    // must live until Read has returned.
    in.SetElementSink(&sink);
    const xml::WildcardPtr_t root = in.Read();
    const auto* catalog = dynamic_cast<const Catalog_t*>(root.Get());
    ASSERT_NE(catalog, nullptr);
    EXPECT_TRUE(catalog->items.empty());
    EXPECT_EQ(catalog->title.Get(), L"Huts & <passes>");
    // Elements are complete at their end tag, so children come before their parent and the root is
    // last. The names inside an item are reported before the item itself is taken.
    const std::vector<std::wstring> expected = {L"title", L"name", L"when", L"item", L"name", L"year", L"item", L"catalog"};
    EXPECT_EQ(sink.seen, expected);
}

TEST(XmlBinding, ThreadsReadAndWriteSideBySide)
{
    testbinding::SchemaResources_t schemas;
    xml::OStringStream_t sample;
    SampleCatalog(xml::OptString_t()).WriteDocument(sample);
    const std::string bytes = sample.GetText();
    // Four threads count into it at once, so it has to be atomic. The captured locals are shared
    // by reference, and the byte string is only read.
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                xml::IStringStream_t in(bytes, CatalogNamespaces());
                const xml::WildcardPtr_t root = in.Read();
                xml::OStringStream_t out;
                root->WriteDocument(out);
                // The threads just count successes and leave the checking to the main thread after
                // the joins: 4 threads times 10 rounds must give 40, and a lost or damaged
                // document shows as a smaller number.
                if (out.GetText().find("<name>Pass</name>") != std::string::npos) ++good;
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(good.load(), 40);
}

TEST(XmlFiles, IsXmlFileTellsXmlFromAnythingElse)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "good.gpx", "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"/>\n");
    // The length is passed because the content has zero bytes: built from the bare literal, the
    // string would end after its first byte and the file would no longer look like binary data.
    support::WriteFile(dir / "user.dat", std::string("\x01\x00\x00\x00WPT", 7));
    support::WriteFile(dir / "broken.gpx", "<gpx><wpt></gpx>");
    EXPECT_TRUE(xml::IsXmlFile(dir / "good.gpx"));
    EXPECT_FALSE(xml::IsXmlFile(dir / "user.dat"));
    EXPECT_FALSE(xml::IsXmlFile(dir / "broken.gpx"));
    EXPECT_FALSE(xml::IsXmlFile(dir / "missing.gpx"));
    EXPECT_FALSE(xml::IsXmlFile(dir.Path()));
    EXPECT_FALSE(xml::IsXmlFile("/dev/null"));
    // Opening a pipe for reading normally waits for a writer, and here there is none. A check that
    // simply opened the path would hang the test instead of returning false.
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(xml::IsXmlFile(dir / "pipe"));
}

std::vector<std::string> FolderEntries(const std::string& path)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
        closedir(dir);
    }
    // The system promises no order for folder entries, so the names are sorted to make them
    // comparable with a fixed list. A folder that cannot be opened gives an empty list, the same
    // as one without entries.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(XmlFiles, FilesAreReplacedOnlyByACompleteDocument)
{
    support::TempDir_t dir;
    const std::string path = dir / "out.xml";
    support::WriteFile(path, "old");
    {
        xml::OFileStream_t abandoned(path);
        // Writes past the document functions to leave a file that was begun but not finished. When
        // the block ends, the stream is destroyed without a complete document, so the old content
        // has to survive.
        abandoned.GetFormatTarget()->writeChars(reinterpret_cast<const XMLByte*>("partial"), 7, nullptr);
    }
    EXPECT_EQ(support::ReadFile(path), "old");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"out.xml"});

    xml::OFileStream_t out(path);
    SampleCatalog(xml::OptString_t()).WriteDocument(out);
    // The stream object still exists at this point, so it is the end of WriteDocument that puts
    // the new file in place, not the destructor. The folder check after it shows that no helper
    // file stays behind.
    EXPECT_EQ(support::ReadFile(path), std::string(kDeclaration) + kSampleCatalog);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"out.xml"});
    // One document per file stream.
    EXPECT_THROW(SampleCatalog(xml::OptString_t()).WriteDocument(out), glo::Assert_t);

    // A folder that does not exist is reported by the constructor already, before any document is
    // written, and with the system error type instead of an XML exception.
    EXPECT_THROW(xml::OFileStream_t(dir / "missing/out.xml"), win::Error_t);
}

// A private document stays private when it is saved again, and a link planted at its name is
// replaced, not written through.
TEST(XmlFiles, AReplacedDocumentKeepsItsModeAndLinksAreNotFollowed)
{
    support::TempDir_t dir;
    // The mask belongs to the whole process, so it is set to a known value for the expected modes
    // and put back further down. With another mask the 0644 check would depend on who runs the
    // tests.
    const mode_t oldMask = ::umask(022);
    const std::string path = dir / "private.xml";
    support::WriteFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    {
        xml::OFileStream_t out(path);
        SampleCatalog(xml::OptString_t()).WriteDocument(out);
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // A file created afresh under this mask would get 0644, so 0600 shows that the mode was
    // carried over from the file being replaced.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string victim = dir / "victim";
    support::WriteFile(victim, "someone else's");
    const std::string linked = dir / "linked.xml";
    ASSERT_EQ(::symlink(victim.c_str(), linked.c_str()), 0);
    {
        xml::OFileStream_t out(linked);
        SampleCatalog(xml::OptString_t()).WriteDocument(out);
    }
    ::umask(oldMask);
    EXPECT_EQ(support::ReadFile(victim), "someone else's");
    EXPECT_EQ(support::ReadFile(linked), std::string(kDeclaration) + kSampleCatalog);
    // Asks about the name itself. A plain stat would follow a link and report a regular file in
    // either case, so it could not show whether the link was replaced.
    ASSERT_EQ(::lstat(linked.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The link's target lends nothing to the new file: the mode is what creation with 0666 under
    // the mask 022 gives.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "a new document is readable as any saved file";
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"linked.xml", "private.xml", "victim"}));
}

} // namespace
