// Parsing: well-formedness and validity errors with their positions, hostile documents, schemas
// from the resources, prefix-based lookup and the DOM wrappers.

#include "XML_TestBinding.h"
#include "support/TestSupport.h"
#include "xml/XML_DomDocument.h"
#include "xml/XML_Exception.h"
#include "xml/XML_IStream.h"
#include "xml/XML_LSParser.h"
#include "xml/XML_Reader.h"
#include "xml/XML_SaxReader.h"
#include "xml/XML_Utilities.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <gtest/gtest.h>

namespace {

using testbinding::CatalogNamespaces;
using testbinding::PointNamespaces;

// The message of the xml::Exception_t that reading the bytes throws, "" when it reads. The
// streaming reader must give the same message as the DOM reader.
std::string ReadError(const std::string& bytes, const xml::NamespaceMap_t& namespaces = {})
{
    // Each string stays empty when its reader succeeds, so "" means that the document was read.
    // Only xml::Exception_t is caught below, and any other exception passes through to the test.
    std::string dom;
    try {
        xml::IStringStream_t stream(bytes, namespaces);
        // Constructing the reader does the parsing, so no further call is needed to bring out an
        // error. The streaming reader below needs its own stream object and an explicit Parse.
        xml::Reader_t reader(stream.GetInputSource(), stream.GetNamespaces());
    } catch (const xml::Exception_t& e) {
        dom = e.what();
    }
    std::string streamed;
    try {
        xml::IStringStream_t stream(bytes, namespaces);
        xml::SaxReader_t reader(stream.GetNamespaces());
        reader.Parse(stream.GetInputSource(), nullptr);
    } catch (const xml::Exception_t& e) {
        streamed = e.what();
    }
    // Documents without a document type must give exactly the same message in both readers. Those
    // with one are compared in two parts, leaving out the column number between "char: " and the
    // message line.
    if (bytes.find("<!DOCTYPE") == std::string::npos) {
        EXPECT_EQ(streamed, dom) << "the streaming reader differs";
    } else {
        // A refused document type: the same line and message, the column where the parser stands.
        const auto column = [](const std::string& text) { return text.substr(0, text.find("char: ")); };
        // This part expects a read that failed: on a text without a message line, find gives npos
        // and substr throws std::out_of_range. Documents with a document type are refused, so both
        // texts have the line.
        const auto message = [](const std::string& text) { return text.substr(text.find("\nMessage: ")); };
        EXPECT_EQ(column(streamed), column(dom));
        EXPECT_EQ(message(streamed), message(dom));
    }
    return dom;
}

// Searching backwards from position 0 can match only there, so a long text is not scanned to its
// end as a forward search would do.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

TEST(XmlParser, CommentsNeverReachTheDom)
{
    xml::IStringStream_t stream("<a><!-- one --><b/><!-- two --></a>", {});
    xml::Reader_t reader(stream.GetInputSource(), {});
    const xercesc::DOMElement* root = reader.GetRootElement().Get();
    int children = 0;
    // The count goes up in the loop's step, so it covers nodes of every kind. Skipped comments
    // must not leave an empty text node behind either, and just the element b remains.
    for (const xercesc::DOMNode* n = root->getFirstChild(); n; n = n->getNextSibling(), ++children)
        EXPECT_NE(n->getNodeType(), xercesc::DOMNode::COMMENT_NODE);
    EXPECT_EQ(children, 1);
}

TEST(XmlParser, MalformedDocumentsGiveAFatalErrorWithItsPosition)
{
    struct Case_t {
        const char* label;
        std::string bytes;
        std::string start;  // expected start of the message
    };
    // Positions as the parser counts them: 1-based lines, the column after the offending text.
    const Case_t cases[] = {
        {"mismatched end tag", "<a>\n  <b>x</c>\n</a>", "Fatal Error: \nFile Path: String Stream, line: 2, char: 9"},
        {"truncated", "<a><b>x</b", "Fatal Error: \nFile Path: String Stream, line: 1, char: 11"},
        {"unterminated root", "<a>", "Fatal Error: \nFile Path: String Stream, line: 1, char: 4"},
        {"empty", "", "Fatal Error: \nFile Path: String Stream, line: 1, char: 1"},
        {"not XML", "hello", "Fatal Error: \nFile Path: String Stream, line: 1, char: 1"},
        {"bad UTF-8", "<a>\xff\xfe</a>", "Fatal Error: \nFile Path: String Stream, line: 1, char: "},
        {"unknown encoding", "<?xml version='1.0' encoding='X-NONE'?><a/>", "Fatal Error: \nFile Path: String Stream"},
        {"undecodable declaration", "<?xml verslns=\"x\" c=\"\xd4\xc1\"?><a/>", "Fatal Error: \nMessage: unable to decode"},
        {"two roots", "<a/><b/>", "Fatal Error: \nFile Path: String Stream, line: 1, char: 5"},
        {"undefined entity", "<a>&nope;</a>", "Fatal Error: \nFile Path: String Stream, line: 1, char: "},
        {"undeclared prefix", "<p:a/>", "Fatal Error: \nFile Path: String Stream, line: 1, char: "},
    };
    // Some expected starts end at "char: " or earlier because the exact column is not fixed for
    // them. Where it is given it can be counted: "<a>" has three characters, so its missing end is
    // reported at 4.
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string message = ReadError(c.bytes);
        EXPECT_TRUE(StartsWith(message, c.start)) << message;
        // Checked apart from the start because the position line is optional: the undecodable
        // declaration has no path or line and goes straight from the severity to its message.
        EXPECT_NE(message.find("\nMessage: "), std::string::npos) << message;
    }
}

TEST(XmlParser, HostileDocumentsAreRefusedAndFetchNothing)
{
    support::TempDir_t dir;
    const std::string secret = dir / "secret.txt";
    support::WriteFile(secret, "TOP-SECRET-MARKER");
    // Nine levels of ten references each would expand to a thousand million copies of the
    // three-letter text, from a document of well under a thousand bytes. The parse has to stop
    // before any expansion.
    std::string laughs = "<!DOCTYPE a [<!ENTITY a0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        laughs += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) laughs += "&a" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><a>&a9;</a>";
    // The flat variant: one entity of 100000 characters used 5000 times makes 500 million
    // characters without nesting, so a limit on entity depth alone would not stop it.
    const std::string quadratic =
        "<!DOCTYPE a [<!ENTITY big \"" + std::string(100000, 'x') + "\">]><a>" + [] {
            std::string refs;
            for (int i = 0; i < 5000; ++i) refs += "&big;";
            return refs;
        }() + "</a>";
    struct Case_t {
        const char* label;
        std::string bytes;
    };
    const Case_t cases[] = {
        {"external DTD", "<!DOCTYPE a SYSTEM \"file://" + secret + "\"><a/>"},
        {"external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret + "\">]><a>&e;</a>"},
        {"parameter entity", "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + secret + "\"> %p;]><a/>"},
        {"network entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"http://127.0.0.1:9/x\">]><a>&e;</a>"},
        {"billion laughs", laughs},
        {"quadratic blowup", quadratic},
        {"harmless internal subset", "<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]><a/>"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case runs without and with schemas, since the validating set-up must refuse the
        // same documents. Even the harmless subset has to fail, which shows that the document type
        // itself is refused, not its content.
        for (const xml::NamespaceMap_t& namespaces : {xml::NamespaceMap_t(), PointNamespaces()}) {
            testbinding::SchemaResources_t schemas;
            const std::string message = ReadError(c.bytes, namespaces);
            EXPECT_TRUE(StartsWith(message, "Fatal Error: \nFile Path: String Stream, line: 1, char: ")) << message;
            // The message must not quote the file that the entities point to, since error texts
            // can end up in reports.
            EXPECT_EQ(message.find("TOP-SECRET"), std::string::npos);
        }
    }
}

// The parser's time grows with the square of the nesting depth: half a million nested elements
// would take it many minutes, so the parse stops at the limit.
TEST(XmlParser, NestingIsLimitedInDepth)
{
    const auto nested = [](std::size_t depth, const std::string& inner) {
        std::string s;
        for (std::size_t i = 0; i < depth; ++i) s += "<a>";
        s += inner;
        for (std::size_t i = 0; i < depth; ++i) s += "</a>";
        return s;
    };
    // The limit is inclusive: exactly kElementDepthLimit nested elements with text inside are
    // still read, and one more is refused below.
    EXPECT_EQ(ReadError(nested(xml::kElementDepthLimit, "text")), "");
    // Siblings at the deepest level do not add to the depth.
    EXPECT_EQ(ReadError(nested(xml::kElementDepthLimit - 1, "<b/><b/><b/>")), "");
    // Besides the first depth past the limit, a very deep document shows that the parse stops
    // early. If the depth were checked only after parsing, this row would run for minutes.
    for (std::size_t depth : {std::size_t{xml::kElementDepthLimit} + 1, std::size_t{500000}}) {
        const std::string message = ReadError(nested(depth, ""));
        // This message has no file path or position, unlike the parser's own errors, so code that
        // looks for a line number must not expect one in every fatal error.
        EXPECT_TRUE(StartsWith(message, "Fatal Error: \nMessage: elements nested more than")) << message;
    }
}

// A warning must not turn into an exception in either reader, because ReadError returns "" only if
// both of them finish.
TEST(XmlParser, AWarningDoesNotStopTheParse)
{
    // The declared encoding contradicts the bytes: the parser warns and reads them as UTF-8.
    EXPECT_EQ(ReadError("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"), "");
}

TEST(XmlParser, AnEmptyNamespaceMapReadsWithoutValidationAndFetchesNoSchema)
{
    // The two documents name schemas in both ways, for content without a namespace and with one.
    // Without a map these hints are plain attributes, so elements that no schema describes are
    // accepted.
    EXPECT_EQ(ReadError("<a xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                        " xsi:noNamespaceSchemaLocation=\"http://127.0.0.1:9/a.xsd\"><anything/></a>"),
              "");
    EXPECT_EQ(ReadError("<c:a xmlns:c=\"urn:q\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                        " xsi:schemaLocation=\"urn:q file:///etc/hostname\"><c:b/></c:a>"),
              "");
}

TEST(XmlParser, TheEmptyKeyValidatesDocumentsWithoutNamespaceOrLocation)
{
    testbinding::SchemaResources_t schemas;
    EXPECT_EQ(ReadError("<point lat=\"47.5\" lon=\"8.25\"><ele>410</ele></point>", PointNamespaces()), "");
    // Validity errors start with "Error: " and well-formedness errors with "Fatal Error: ", so
    // this prefix also tells that the document was parsed properly and failed against the schema.
    const std::string badValue = ReadError("<point lat=\"north\" lon=\"8.25\"/>", PointNamespaces());
    // The position is where the start tag ends: the tag has 31 characters, and the column after it
    // is 32.
    EXPECT_TRUE(StartsWith(badValue, "Error: \nFile Path: String Stream, line: 1, char: 32")) << badValue;
    const std::string missing = ReadError("<point lat=\"1\"/>", PointNamespaces());
    EXPECT_TRUE(StartsWith(missing, "Error: ")) << missing;
    const std::string stranger = ReadError("<point lat=\"1\" lon=\"2\"><extra/></point>", PointNamespaces());
    EXPECT_TRUE(StartsWith(stranger, "Error: ")) << stranger;
}

TEST(XmlParser, NamespacedDocumentsAreValidatedAgainstTheCachedSchemaWhateverLocationTheyName)
{
    testbinding::SchemaResources_t schemas;
    const std::string good =
        "<catalog xmlns=\"urn:velmor:test:catalog\" version=\"3\"><title>t</title>"
        "<item id=\"1\" price=\"2.5\"><name>n</name></item></catalog>";
    EXPECT_EQ(ReadError(good, CatalogNamespaces()), "");
    const std::string elsewhere =
        "<c:catalog xmlns:c=\"urn:velmor:test:catalog\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
        " xsi:schemaLocation=\"urn:velmor:test:catalog http://127.0.0.1:9/lax.xsd\" version=\"3\">\n"
        "<c:title>t</c:title><c:item price=\"2.5\"><c:name>n</c:name></c:item></c:catalog>";
    const std::string message = ReadError(elsewhere, CatalogNamespaces());
    EXPECT_TRUE(StartsWith(message, "Error: \nFile Path: String Stream, line: 3, char: ")) << message;
    // A namespace the map does not know has no grammar.
    EXPECT_TRUE(StartsWith(ReadError("<catalog xmlns=\"urn:other\"/>", CatalogNamespaces()), "Error: "));
}

// As GPX files do for the extensions of other makers: the named schemas are neither fetched nor
// needed, and the content of unknown namespaces is taken as it is.
TEST(XmlParser, SchemaLocationsOfOtherNamespacesDoNotFailTheDocument)
{
    testbinding::SchemaResources_t schemas;
    // The start tag is left open on purpose, so that each case can add its own attributes before
    // closing it.
    const std::string head =
        "<catalog xmlns=\"urn:velmor:test:catalog\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
    const std::string cases[] = {
        head + " xsi:schemaLocation=\"urn:velmor:test:catalog c.xsd urn:zip http://127.0.0.1:9/zip.xsd\" version=\"1\">"
               "<title>t</title><extensions><z:zip xmlns:z=\"urn:zip\" a=\"1\"/></extensions></catalog>",
        head + " version=\"1\"><title>t</title><extensions><z:zip xmlns:z=\"urn:zip\""
               " xsi:schemaLocation=\"urn:zip file:///etc/hostname\"/></extensions></catalog>",
        head + " version=\"1\"><title>t</title><extensions><z:zip xmlns:z=\"urn:zip\""
               " xsi:noNamespaceSchemaLocation=\"http://127.0.0.1:9/zip.xsd\"/></extensions></catalog>",
    };
    // The foreign location appears on the root next to the known one, on the extension itself, and
    // as a location without namespace. All three must read without error even though the foreign
    // schemas cannot be used.
    for (const std::string& bytes : cases) EXPECT_EQ(ReadError(bytes, CatalogNamespaces()), "") << bytes;
}

TEST(XmlParser, SchemaResourceFailuresPassThrough)
{
    testbinding::SchemaResources_t schemas;
    xml::NamespaceMap_t unknown;
    unknown[L"urn:x"].schemaId = 4711;
    // The loader's own exception comes through the parser and through ReadError, which catches
    // only xml::Exception_t. A missing resource is thus told apart from a bad document.
    EXPECT_THROW(ReadError("<a/>", unknown), std::out_of_range);

    // The new loader returns well-formed XML that is no schema, so the failure now lies in the
    // content, not in finding the resource. It surfaces as an xml::Exception_t, which ReadError
    // turns into text.
    const xml::ResourceLoader_t previous = xml::SetResourceLoader(
        [](std::uint16_t, const std::string&) -> std::string { return "<notaschema/>"; });
    const std::string message = ReadError("<a/>", unknown);
    // The loader is a setting shared by all reads, so it is put back before the check and before
    // the schemas object, declared first, is destroyed.
    xml::SetResourceLoader(previous);
    EXPECT_FALSE(message.empty());
}

TEST(XmlParser, FilesAreReadWhenParsed)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "a.xml", "<a><b/></a>");
    xml::IFileStream_t stream(dir / "a.xml", {});
    xml::Reader_t reader(stream.GetInputSource(), {});
    EXPECT_EQ(xml::FromXml(reader.GetRootElement().Get()->getTagName()), L"a");

    // Creating the stream for a missing file does not throw, since nothing is opened yet. The
    // error appears when a reader parses the source, and there as an XML exception.
    xml::IFileStream_t missing(dir / "missing.xml", {});
    EXPECT_THROW(xml::Reader_t(missing.GetInputSource(), {}), xml::Exception_t);
}

TEST(XmlParser, UnknownParserParametersAreDomErrors)
{
    xml::LSParser_t parser;
    EXPECT_THROW(parser.SetFeature(u"no-such-feature", true), xml::DomException_t);
    EXPECT_NO_THROW(parser.SetValidation(1));
}

// Children are found by the parent's prefix, never by namespace.
TEST(XmlLookup, ChildElementsAreFoundByTheParentsPrefix)
{
    struct Case_t {
        const char* label;
        std::string bytes;
        std::vector<std::wstring> found;  // texts of FindChildElements (root, "child")
    };
    const Case_t cases[] = {
        {"prefixed parent", "<p:r xmlns:p=\"urn:x\" xmlns:q=\"urn:x\" xmlns=\"urn:x\">"
                            "<child>u</child><q:child>q</q:child><p:child>p1</p:child><p:other/><p:child>p2</p:child></p:r>",
         {L"p1", L"p2"}},
        {"unprefixed parent", "<r xmlns=\"urn:x\" xmlns:p=\"urn:x\"><p:child>p</p:child><child>u</child></r>", {L"u"}},
        {"no namespace", "<r><child>a</child>text<child>b</child></r>", {L"a", L"b"}},
        {"none", "<r><children/></r>", {}},
        {"no children", "<r/>", {}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        xml::IStringStream_t stream(c.bytes, {});
        xml::Reader_t reader(stream.GetInputSource(), {});
        xercesc::DOMElement* root = reader.GetRootElement().Get();
        std::vector<std::wstring> texts;
        // A child matches if its prefix equals the parent's and its local name is the one asked
        // for. Under p:r only p:child counts, although q:child and the plain child are in the same
        // namespace urn:x.
        for (xercesc::DOMElement* child : xml::FindChildElements(root, L"child"))
            texts.push_back(xml::FromXml(child->getTextContent()));
        EXPECT_EQ(texts, c.found);
        // The single lookup must agree with the list: it gives the first match in document order,
        // and null, not an exception, when there is none.
        xercesc::DOMElement* first = xml::FindChildElement(root, L"child");
        if (c.found.empty())
            EXPECT_EQ(first, nullptr);
        else
            EXPECT_EQ(xml::FromXml(first->getTextContent()), c.found.front());
    }
    // A missing child gives null but a missing parent is an assertion, so the result of one lookup
    // must be tested before it is used as the parent of the next.
    EXPECT_THROW(xml::FindChildElement(nullptr, L"child"), glo::Assert_t);
}

TEST(XmlLookup, AttributesAreFoundByTheirExactNodeName)
{
    xml::IStringStream_t stream("<r xmlns:p=\"urn:x\" a=\"1\" p:a=\"2\" B=\"3\"/>", {});
    xml::Reader_t reader(stream.GetInputSource(), {});
    xercesc::DOMElement* root = reader.GetRootElement().Get();
    ASSERT_NE(xml::FindAttribute(root, L"a"), nullptr);
    EXPECT_EQ(xml::FromXml(xml::FindAttribute(root, L"a")->getValue()), L"1");
    EXPECT_EQ(xml::FromXml(xml::FindAttribute(root, L"p:a")->getValue()), L"2");
    // Names are compared with their case, so "b" does not find "B". The prefix is part of the name
    // as well, which keeps a and p:a apart above.
    EXPECT_EQ(xml::FindAttribute(root, L"b"), nullptr);
    EXPECT_EQ(xml::FindAttribute(root, L"c"), nullptr);
}

TEST(XmlDom, CreatedDocumentsCarryNamespaceAndPrefix)
{
    // The second argument makes the wrapper the owner of the document. The one built from an
    // element further down has no such argument and only refers to the document the element
    // belongs to.
    xml::DomDocument_t document(xml::CreateDocument(std::wstring(L"urn:x"), std::wstring(L"p"), L"root"), true);
    const xml::DomElement_t root = document.GetDocumentElement();
    EXPECT_EQ(root.GetNamespaceURI().Get(), L"urn:x");
    EXPECT_EQ(root.GetPrefix().Get(), L"p");
    EXPECT_EQ(xml::FromXml(root.Get()->getTagName()), L"p:root");

    // A borrowed document is left alone; the owner releases it once.
    {
        xml::DomDocument_t borrowed(root);
        EXPECT_EQ(borrowed.Get(), document.Get());
    }
    // An element may be created with a prefix and no namespace, and keeps the prefix in its tag
    // name. Creating a whole document from the same combination throws further down.
    const xml::DomElement_t plain = document.CreateElementNS(xml::OptString_t(), std::wstring(L"p"), L"plain");
    EXPECT_FALSE(plain.GetNamespaceURI().IsSet());
    EXPECT_EQ(xml::FromXml(plain.Get()->getTagName()), L"p:plain");
    // Releasing frees the whole node tree, so root and plain must not be used after this line. The
    // wrapper itself stays usable in a limited way: Get gives null, and calls that need a document
    // raise the assertion.
    document.Release();
    EXPECT_EQ(document.Get(), nullptr);
    EXPECT_THROW(document.GetDocumentElement(), glo::Assert_t);

    xml::DomDocument_t noNamespace(xml::CreateDocument(xml::OptString_t(), xml::OptString_t(), L"root"), true);
    EXPECT_FALSE(noNamespace.GetDocumentElement().GetNamespaceURI().IsSet());
    // A prefix needs a namespace.
    EXPECT_THROW(xml::CreateDocument(xml::OptString_t(), std::wstring(L"p"), L"root"), xml::DomException_t);
    EXPECT_THROW(xml::DomElement_t().GetPrefix(), glo::Assert_t);
    EXPECT_THROW(document.CreateTextNode(L"x"), glo::Assert_t);
}

} // namespace

namespace {

// Takes every element "take" and records what the streaming reader tells it.
struct TakeClaim_t : xml::ElementClaim_t {
    std::string log;
    // Elements handed over by Subtree no longer belong to the reader's document. They are
    // collected here because the test has to release them itself.
    std::vector<xercesc::DOMElement*> subtrees;

    bool Claim(const xercesc::DOMElement* parent, const XMLCh*, const XMLCh* localName,
               const xercesc::Attributes& attributes) noexcept override
    {
        // Returning false lets the element go into the DOM as usual. The parent given here is a
        // DOM element, so it can be asked for its name, while the claimed one comes only as names
        // and attributes.
        if (xml::ToNarrow(localName) != "take") return false;
        log += "claim under " + xml::ToNarrow(parent->getLocalName()) + " with " +
               std::to_string(attributes.getLength()) + " attribute(s);";
        return true;
    }
    bool StartInside(unsigned depth, const XMLCh*, const XMLCh* localName) noexcept override
    {
        const std::string name = xml::ToNarrow(localName);
        log += "start " + name + "@" + std::to_string(depth) + ";";
        // True asks for this element as a whole subtree, and no events follow for what is inside
        // it. False continues with single events for its children.
        return name == "sub";
    }
    void TextInside(unsigned depth, const XMLCh* text, XMLSize_t length) noexcept override
    {
        // A null text stands for a processing instruction between two runs of text. Otherwise the
        // string is built from the given length, so it does not depend on a terminating zero.
        log += "text@" + std::to_string(depth) + "=" +
               (text ? xml::ToNarrow(std::u16string(text, length).c_str()) : std::string("(pi)")) + ";";
    }
    void Subtree(xercesc::DOMElement* element) noexcept override
    {
        log += "subtree " + xml::ToNarrow(element->getLocalName()) + ";";
        subtrees.push_back(element);
    }
    void EndClaim() noexcept override { log += "end;"; }
};

} // namespace

TEST(XmlParser, ClaimedElementsComeAsEventsAndNeverReachTheDom)
{
    xml::IStringStream_t stream("<r><keep a=\"1\">x</keep><take id=\"7\" n=\"2\">t1<![CDATA[t2]]><sub><deep/>s</sub>"
                                "<?pi?>t3<other><x/></other></take><keep/></r>",
                                {});
    TakeClaim_t claim;
    xml::SaxReader_t reader{xml::NamespaceMap_t()};
    const xercesc::DOMElement* root = reader.Parse(stream.GetInputSource(), &claim);
    // Depth 0 is the claimed element's own text and 1 its child elements. Since sub was asked for
    // as a subtree, deep and s give no events, while x inside other is reported at depth 2.
    EXPECT_EQ(claim.log, "claim under r with 2 attribute(s);text@0=t1;text@0=t2;start sub@1;subtree sub;text@0=(pi);"
                         "text@0=t3;start other@1;start x@2;end;");
    // The subtree is whole: its child element and its text.
    ASSERT_EQ(claim.subtrees.size(), 1u);
    EXPECT_EQ(xml::ToNarrow(claim.subtrees[0]->getTextContent()), "s");
    EXPECT_NE(claim.subtrees[0]->getFirstElementChild(), nullptr);
    // The claim received these elements for good, so they are released here after the last look at
    // them.
    for (xercesc::DOMElement* subtree : claim.subtrees) subtree->release();
    std::string children;
    for (const xercesc::DOMElement* child = root->getFirstElementChild(); child; child = child->getNextElementSibling())
        children += xml::ToNarrow(child->getLocalName()) + " ";
    // Neither the claimed element nor a placeholder for it remains between its two neighbours, so
    // code that reads the DOM cannot see that something was taken.
    EXPECT_EQ(children, "keep keep ");
    EXPECT_EQ(xml::ToNarrow(root->getFirstElementChild()->getAttribute(u"a")), "1");
}

// XML 1.0 asks that a document labelled with a later 1.x version be read as XML 1.0. The parser
// does so (with a warning); the DOM reader cannot give its document such a version and fails
// without a position, the streaming reader reads the document.
TEST(XmlParser, TheStreamingReaderReadsALater1xVersionAsXml10)
{
    xml::IStringStream_t stream("<?xml version=\"1.5\"?><a><b/></a>", {});
    // ReadError cannot be used for this document, because it demands the same message from both
    // readers and they differ here by design.
    xml::SaxReader_t reader{xml::NamespaceMap_t()};
    const xercesc::DOMElement* root = reader.Parse(stream.GetInputSource(), nullptr);
    EXPECT_NE(root->getFirstElementChild(), nullptr);
}
