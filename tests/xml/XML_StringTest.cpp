// Text conversion between the program's forms and the parser's, optional strings, patterns,
// qualified names and the layer's exception texts.

#include "xml/XML_DomErrorHandler.h"
#include "xml/XML_Exception.h"
#include "xml/XML_String.h"
#include "xml/XML_Utilities.h"

#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMLocator.hpp>

#include <gtest/gtest.h>

namespace {

// One text in all three forms. The wide form holds one wchar_t per code point, so the table relies
// on a 32-bit wchar_t: U+1F5FA is four bytes in narrow, one unit in wide and the two units D83D
// DDFA in parser.
struct Utf_t {
    const char* label;
    std::string narrow;     // UTF-8
    std::wstring wide;      // UTF-32
    std::u16string parser;  // UTF-16
};

// Expected forms written out by hand from the Unicode code charts.
const Utf_t kUtf[] = {
    {"ascii", "abc", L"abc", u"abc"},
    {"two-byte", "Z\xC3\xBCrich", L"Z\u00FCrich", u"Z\u00FCrich"},
    {"three-byte", "\xE6\x9D\xB1\xE4\xBA\xAC", L"\u6771\u4EAC", u"\u6771\u4EAC"},
    {"surrogate pair", "\xF0\x9F\x97\xBA", L"\U0001F5FA", u"\U0001F5FA"},
    {"empty", "", L"", u""},
};

// Each conversion is compared with a literal from the table and not with the result of another
// conversion, so that two conversions with the same mistake cannot cancel out.
TEST(XmlString, ConvertsBetweenAllThreeForms)
{
    for (const Utf_t& c : kUtf) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(xml::ToXml(c.narrow), c.parser);
        EXPECT_EQ(xml::ToXml(c.wide), c.parser);
        EXPECT_EQ(xml::FromXml(c.parser.c_str()), c.wide);
        EXPECT_EQ(xml::ToNarrow(c.parser.c_str()), c.narrow);
        EXPECT_EQ(xml::ToNarrow(c.wide), c.narrow);
        EXPECT_EQ(xml::ToWide(c.narrow), c.wide);
    }
}

TEST(XmlString, TextThatDoesNotDecodeBecomesReplacementCharacters)
{
    struct Bad_t {
        const char* label;
        std::string narrow;
        std::u16string parser;
    };
    // In these rows each byte that cannot be decoded gives its own U+FFFD, not one for the whole
    // sequence: E6 9D at the end gives two, F4 90 80 80 gives four. Valid text around the damage
    // is kept.
    const Bad_t cases[] = {
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"truncated sequence at the end", "a\xE6\x9D", u"a\uFFFD\uFFFD"},
        {"overlong encoding", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const Bad_t& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(xml::ToXml(c.narrow), c.parser);
    }
    // The b after D800 has to survive: a high surrogate without its low half must not swallow the
    // unit that follows. The final 0 is the terminator, which a braced array does not get by
    // itself.
    const char16_t loneHigh[] = {u'a', 0xD800, u'b', 0};
    EXPECT_EQ(xml::FromXml(loneHigh), L"a\uFFFDb");
    const char16_t loneLow[] = {0xDC00, 0};
    // EF BF BD is U+FFFD in UTF-8.
    EXPECT_EQ(xml::ToNarrow(loneLow), "\xEF\xBF\xBD");
    // 0x110000 is the first value past the last code point, U+10FFFF.
    EXPECT_EQ(xml::ToXml(std::wstring(1, static_cast<wchar_t>(0x110000))), u"\uFFFD");
    // A null parser string reads as empty text here; MakeOptString is the call that keeps null and
    // empty apart.
    EXPECT_EQ(xml::FromXml(nullptr), L"");
}

TEST(XmlString, ParserStringConverterMakesTheOtherFormOnRequest)
{
    xml::ParserStringConverter_t fromNarrow(std::string("Gen\xC3\xA8ve"));
    // Copied into a u16string so that the characters are compared; two raw pointers would compare
    // by address.
    EXPECT_EQ(std::u16string(fromNarrow.GetWide()), u"Gen\u00E8ve");
    EXPECT_STREQ(fromNarrow.GetNarrow(), "Gen\xC3\xA8ve");

    xml::ParserStringConverter_t fromParser(u"\u6771");
    EXPECT_STREQ(fromParser.GetNarrow(), "\xE6\x9D\xB1");
    EXPECT_EQ(std::u16string(fromParser.GetWide()), u"\u6771");

    // The cast says that the null pointer stands for the narrow form.
    EXPECT_THROW(xml::ParserStringConverter_t(static_cast<const char*>(nullptr)), glo::Assert_t);
}

TEST(XmlString, OptionalStringsAreAbsentForNullParserStrings)
{
    EXPECT_FALSE(xml::MakeOptString(nullptr).IsSet());
    // A present but empty value stays set, so an attribute written as "" can be told from one that
    // is missing.
    const xml::OptString_t empty = xml::MakeOptString(u"");
    ASSERT_TRUE(empty.IsSet());
    EXPECT_EQ(empty.Get(), L"");
}

TEST(XmlString, QualifiedNameJoinsPrefixAndLocalName)
{
    EXPECT_EQ(xml::QualifiedName(std::wstring(L"gpx"), L"wpt"), L"gpx:wpt");
    // An unset prefix also drops the colon.
    EXPECT_EQ(xml::QualifiedName(xml::OptString_t(), L"wpt"), L"wpt");
}

TEST(XmlString, PatternsMatchTheWholeValueAsSchemaExpressions)
{
    // The part-number shape of the update messages: three, five and two upper-case letters or digits.
    const std::wstring partNumber = L"[A-Z0-9]{3}-[A-Z0-9]{5}-[A-Z0-9]{2}";
    struct Case_t {
        const wchar_t* value;
        bool matches;
    };
    // One value matches; the others each break one rule: a lower-case letter, one character too
    // many in front, one too many at the end, a middle group of four instead of five, and no text
    // at all.
    const Case_t cases[] = {
        {L"006-B0123-00", true},  {L"006-b0123-00", false}, {L"X006-B0123-00", false},
        {L"006-B0123-001", false}, {L"006-B012-00", false},  {L"", false},
    };
    for (const Case_t& c : cases) EXPECT_EQ(xml::MatchesPattern(c.value, partNumber), c.matches) << c.value;
    // Schema expressions have no anchors: ^ and $ are ordinary characters.
    EXPECT_TRUE(xml::MatchesPattern(L"^a$", L"^a$"));
    // \p{L} is the Unicode letter class, so accented letters count as well as ASCII ones.
    EXPECT_TRUE(xml::MatchesPattern(L"\u00E9t\u00E9", L"\\p{L}+"));
    // The character class is never closed, so the pattern itself is rejected, whatever the value.
    EXPECT_THROW(xml::MatchesPattern(L"a", L"[a-"), xml::Exception_t);
}

TEST(XmlException, MessagesNameTheDocumentOnlyWhenThereIsOne)
{
    EXPECT_EQ(xml::FormatXmlExceptionMessage("bad", ""), "Exception message is: bad");
    EXPECT_EQ(xml::FormatXmlExceptionMessage("bad", "a.gpx"), "Error in document: 'a.gpx'\nException message is: bad");
    EXPECT_EQ(xml::FormatSaxExceptionMessage("bad", ""), "Sax Exception message is: bad");
    EXPECT_EQ(xml::FormatSaxExceptionMessage("bad", "a.gpx"),
              "Sax Error in document: 'a.gpx'\nSax Exception message is: bad");
    // rfind with position 0 can match only at the start, which makes this a prefix test. The text
    // after the code is left open.
    EXPECT_EQ(xml::FormatDomExceptionMessage(8, "a.gpx").rfind("Dom Error in document: 'a.gpx'\nDom Exception code is: 8", 0),
              0u);
}

TEST(XmlException, DomExceptionsKeepTheirCodeAndTheParserText)
{
    // Created before the DOMException and alive until the test ends, since Xerces needs its
    // platform initialised before its classes are used.
    xml::XercesUser_t user;
    try {
        xml::ThrowDomException(xercesc::DOMException(xercesc::DOMException::NOT_FOUND_ERR), "");
        FAIL();
    } catch (const xml::DomException_t& e) {
        EXPECT_EQ(e.GetCode(), xercesc::DOMException::NOT_FOUND_ERR);
        const std::string message = e.what();
        EXPECT_EQ(message.rfind("Dom Exception code is: 8", 0), 0u) << message;
        EXPECT_NE(message.find("\nDom Exception Message is: "), std::string::npos) << message;
        // Thrown exceptions may be copied, so a copy has to carry both the code and the text.
        const xml::DomException_t copy(e);
        EXPECT_EQ(copy.GetCode(), e.GetCode());
        EXPECT_STREQ(copy.what(), e.what());
    }
}

// A parser error as the parser hands it to the handler.
class FakeLocator_t : public xercesc::DOMLocator {
public:
    XMLFileLoc getLineNumber() const override { return 3; }
    XMLFileLoc getColumnNumber() const override { return 17; }
    XMLFilePos getByteOffset() const override { return 0; }
    XMLFilePos getUtf16Offset() const override { return 0; }
    xercesc::DOMNode* getRelatedNode() const override { return nullptr; }
    const XMLCh* getURI() const override { return uri; }
    const XMLCh* uri = u"String Stream";
};

class FakeError_t : public xercesc::DOMError {
public:
    // Keeps only the pointer, so the text must outlive the error; the tests pass string literals,
    // which do.
    FakeError_t(ErrorSeverity severity, const XMLCh* text) : severity_(severity), text_(text) {}
    ErrorSeverity getSeverity() const override { return severity_; }
    const XMLCh* getMessage() const override { return text_; }
    // The interface wants a non-const locator from a const method, which is why the member is
    // mutable.
    xercesc::DOMLocator* getLocation() const override { return &locator; }
    void* getRelatedData() const override { return nullptr; }
    const XMLCh* getType() const override { return u""; }
    void* getRelatedException() const override { return nullptr; }
    mutable FakeLocator_t locator;

private:
    ErrorSeverity severity_;
    const XMLCh* text_;
};

TEST(XmlErrorHandler, WarningsPassErrorsStopTheParseAndAreThrownAfterwards)
{
    xml::DomErrorHandler_t handler;
    // The return value tells the parser whether to go on: true after a warning, false after an
    // error. The error object is a temporary that is gone after this statement, so the handler
    // cannot go back to it later.
    EXPECT_TRUE(handler.handleError(FakeError_t(xercesc::DOMError::DOM_SEVERITY_WARNING, u"careful")));
    EXPECT_FALSE(handler.HasFailed());
    EXPECT_NO_THROW(handler.ThrowIfFailed());

    EXPECT_FALSE(handler.handleError(FakeError_t(xercesc::DOMError::DOM_SEVERITY_ERROR, u"bad value")));
    // Only the first error is kept.
    handler.handleError(FakeError_t(xercesc::DOMError::DOM_SEVERITY_FATAL_ERROR, u"later"));
    try {
        handler.ThrowIfFailed();
        FAIL();
    } catch (const xml::Exception_t& e) {
        EXPECT_STREQ(e.what(), "Error: \nFile Path: String Stream, line: 3, char: 17\nMessage: bad value");
    }
    // Throwing also clears the stored failure, so the same handler can take the next error as a
    // first one.
    EXPECT_FALSE(handler.HasFailed());

    FakeError_t fatal(xercesc::DOMError::DOM_SEVERITY_FATAL_ERROR, u"");
    fatal.locator.uri = u"";
    handler.handleError(fatal);
    // The inner catch checks the text and rethrows, so that EXPECT_THROW can still check the type
    // and fails if nothing was thrown.
    EXPECT_THROW(
        try { handler.ThrowIfFailed(); } catch (const xml::Exception_t& e) {
            EXPECT_STREQ(e.what(), "Fatal Error: ");
            throw;
        },
        xml::Exception_t);
}

} // namespace
