// LOC waypoint files: reading against the LOC schema, the refused files, writing back.

#include "loc/LOC_Document.h"
#include "support/TestSupport.h"
#include "xml/XML_Exception.h"
#include "xml/XML_OStream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sys/resource.h>

namespace {

// As geocache listing sites write them.
const char kListing[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<loc version="1.0" src="Listing">
<waypoint>
  <name id="GC1ABCD  "><![CDATA[A cache & more]]></name>
  <coord lat="47.366667" lon="8.55"/>
  <type>Geocache</type>
  <link text="Cache Details">https://example.com/cache?id=GC1ABCD</link>
  <difficulty>1.5</difficulty>
  <terrain>2</terrain>
  <container>2</container>
</waypoint>
<waypoint>
  <name id="TRAIL">Trail head</name>
  <coord lat="-0.5" lon="-180"/>
</waypoint>
</loc>
)";

TEST(LocDocument, WaypointsAreReadWithTheirNamesPositionsTypesAndLinks)
{
    const auto document = loc::Document_t::FromText(kListing);
    const loc1::Loc_t& root = document->GetRoot();
    EXPECT_EQ(root.src.Get(), L"Listing");
    ASSERT_EQ(root.waypoints.size(), 2u);
    const loc1::Waypoint_t& cache = root.waypoints[0];
    EXPECT_EQ(cache.name.id.Get(), L"GC1ABCD  ");
    EXPECT_EQ(cache.name.Get(), L"A cache & more");
    EXPECT_DOUBLE_EQ(cache.coord.lat.Get(), 47.366667);
    EXPECT_DOUBLE_EQ(cache.coord.lon.Get(), 8.55);
    EXPECT_EQ(cache.type.Get().Get(), L"Geocache");
    EXPECT_EQ(cache.link.Get().Get(), L"https://example.com/cache?id=GC1ABCD");
    EXPECT_EQ(cache.link.Get().text.Get(), L"Cache Details");
    EXPECT_FALSE(root.waypoints[1].type.IsSet());
    EXPECT_FALSE(root.waypoints[1].link.IsSet());

    // Written and read again: the same waypoints.
    xml::OStringStream_t out;
    root.WriteDocument(out);
    const auto again = loc::Document_t::FromText(out.GetText());
    ASSERT_EQ(again->GetRoot().waypoints.size(), 2u);
    EXPECT_EQ(again->GetRoot().waypoints[0].name.id.Get(), L"GC1ABCD  ");
    EXPECT_EQ(again->GetRoot().waypoints[0].link.Get().text.Get(), L"Cache Details");
    EXPECT_DOUBLE_EQ(again->GetRoot().waypoints[1].coord.lon.Get(), -180);
}

TEST(LocDocument, BadFilesAreRefusedNamingLineAndColumn)
{
    EXPECT_TRUE(loc::Document_t::FromText("<loc version=\"1.0\" src=\"s\"/>")->GetRoot().waypoints.empty());
    struct Case_t {
        const char* label;
        std::string text;
    };
    const Case_t cases[] = {
        {"latitude beyond 90",
         "<loc version=\"1.0\" src=\"s\"><waypoint><name id=\"a\">a</name><coord lat=\"91\" lon=\"1\"/>"
         "</waypoint></loc>"},
        {"coordinate missing", "<loc version=\"1.0\" src=\"s\"><waypoint><name id=\"a\">a</name></waypoint></loc>"},
        {"root in a namespace", "<loc xmlns=\"urn:x\" version=\"1.0\" src=\"s\"/>"},
        {"other root", "<gpx version=\"1.1\" creator=\"t\"/>"},
        {"document type", "<!DOCTYPE loc [<!ENTITY e \"x\">]>\n<loc version=\"1.0\" src=\"&e;\"/>"},
        {"not well-formed", "<loc version=\"1.0\" src=\"s\">\n<waypoint>\n</loc>"},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            loc::Document_t::FromText(c.text);
            ADD_FAILURE() << "read";
        } catch (const xml::Exception_t& e) {
            // The validating parse refuses a foreign root before the reader could.
            EXPECT_TRUE(std::regex_search(e.what(), std::regex("line: [0-9]+, char: [0-9]+"))) << e.what();
        }
    }
}

// The peak memory of this process so far, in bytes.
long LocPeakMemory()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// A file with a 100 MB attribute or text is refused at the first megabyte, naming where the tag
// or text begins, and without holding what runs past it (the parser would keep several copies
// of it); a long one within the limits reads. The files are written piece by piece, so that the
// reading alone could raise the peak.
TEST(LocDocument, HugeAttributesAndTextsAreRefusedWithoutHoldingThem)
{
    support::TempDir_t dir;
    struct Case_t {
        const char* label;
        const char* before;
        std::size_t size;  // of the run of 'x' between before and after
        const char* after;
        const char* message;  // null: reads
    };
    const char* head = "<loc version=\"1.0\" src=\"s\">\n<waypoint><name id=\"";
    const Case_t cases[] = {
        {"an id of 100 MB", head, 100u << 20, "\">a</name><coord lat=\"1\" lon=\"2\"/></waypoint></loc>",
         "line: 2, char: 11\nMessage: a tag (with its attributes) longer than 1048576 characters"},
        {"a name of 100 MB", "<loc version=\"1.0\" src=\"s\">\n<waypoint><name id=\"a\">", 100u << 20,
         "</name><coord lat=\"1\" lon=\"2\"/></waypoint></loc>", "line: 2, char: 24\nMessage: a text longer than 1048576 characters"},
        {"text of 100 MB after the root", "<loc version=\"1.0\" src=\"s\"/>\n<!--", 100u << 20, "-->",
         "line: 2, char: 3\nMessage: a text longer than 1048576 characters"},
        {"an id of 512 KB", head, 512u << 10, "\">a</name><coord lat=\"1\" lon=\"2\"/></waypoint></loc>", nullptr},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir / "huge.loc";
        {
            std::ofstream out(path, std::ios::binary);
            out << c.before;
            const std::string piece(1u << 20, 'x');
            for (std::size_t left = c.size; left > 0; left -= std::min(left, piece.size()))
                out.write(piece.data(), static_cast<std::streamsize>(std::min(left, piece.size())));
            out << c.after;
        }
        const long before = LocPeakMemory();
        try {
            const loc::Document_t document(path);
            EXPECT_EQ(c.message, nullptr) << "read";
            ASSERT_EQ(1u, document.GetRoot().waypoints.size());
        } catch (const xml::Exception_t& e) {
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_LT(LocPeakMemory() - before, 64L << 20);
    }
}

} // namespace
