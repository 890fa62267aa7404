// Outside files that would take memory without bound while they are read: a huge attribute or a
// huge text stops the reading with a fatal error that names it and where it begins; one within
// the limits reads as any other.

#include "gpx/GPX_Document.h"
#include "xml/XML_Exception.h"
#include "xml/XML_SaxReader.h"

#include <gtest/gtest.h>

namespace {

std::string LimitsGpx(const std::string& creator, const std::string& name)
{
    return "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"" +
           creator + "\">\n<wpt lat=\"1\" lon=\"2\"><name>" + name + "</name></wpt></gpx>";
}

// The same text as UTF-16 (little-endian, with its byte order mark), for ASCII text.
std::string Utf16(const std::string& text)
{
    std::string out = "\xFF\xFE";
    for (const char c : text) out += std::string{c, '\0'};
    return out;
}

TEST(GpxLimits, HugeAttributesAndTextsStopTheReadingWithTheirPlace)
{
    const std::string atLimit(xml::kMarkupSizeLimit - 200, 'c');
    const std::string overLimit(xml::kMarkupSizeLimit + 1, 'c');
    const std::string longText(xml::kTextSizeLimit + 1, 'n');
    struct Case_t {
        const char* label;
        std::string file;
        const char* message;  // null: reads
    };
    const Case_t cases[] = {
        {"an attribute within the limit", LimitsGpx(atLimit, "a"), nullptr},
        {"an attribute past the limit", LimitsGpx(overLimit, "a"), "line: 2, char: 1\nMessage: a tag (with its attributes) longer than"},
        {"the same in UTF-16", Utf16(LimitsGpx(overLimit, "a")), "line: 2, char: 1\nMessage: a tag (with its attributes) longer than"},
        {"a name past the text limit", LimitsGpx("t", longText), "line: 3, char: "},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            const gpx::ImportedContent_t content = gpx::ReadContentToImportFromText(c.file);
            EXPECT_EQ(c.message, nullptr) << "read";
            EXPECT_EQ(content.waypoints.size(), 1u);
        } catch (const xml::Exception_t& e) {
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
