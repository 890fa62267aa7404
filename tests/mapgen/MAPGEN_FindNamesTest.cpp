// Names as people type them, over the search index of each shared extract: every named street
// (footways, paths, cycleways, steps and pedestrian streets included), place and point of
// interest is found by its full name and by its first four letters, typed as the extract writes
// it and with the sharp s and the umlauts written out ("ss", "ae", "oe", "ue"), and a name with
// "ss" also when typed with the sharp s. The names come from the extract as libosmium reads it
// here, not from the index writer's reading or tables; the spellings typed are made by a table of
// this test, not by ICU.

#include "MapgenSearch.h"

#include "mapengine/queries/MDB_MdrSearch.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mapengine/reading/MDB_Status.h"
#include "pal/PAL_CodePage.h"
#include "support/SUP_MapFiles.h"

#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// What the extract names, as a reader that knows OSM's tagging sees it.
struct Named_t {
    std::set<std::string> streets, places, pois;  // UTF-8
};

class NamesReader_t : public osmium::handler::Handler {
public:
    Named_t named;

    void node(const osmium::Node& n)
    {
        const char* name = n.tags().get_value_by_key("name");
        if (!name || !*name) return;
        if (n.tags().has_key("place")) named.places.insert(name);
        else if (Poi(n.tags())) named.pois.insert(name);
    }
    void way(const osmium::Way& w)
    {
        const char* name = w.tags().get_value_by_key("name");
        if (!name || !*name) return;
        const char* highway = w.tags().get_value_by_key("highway");
        if (highway) {
            if (Street(highway)) named.streets.insert(name);
        } else if (!w.tags().has_key("place") && Poi(w.tags())) {
            named.pois.insert(name);
        }
    }

private:
    // Ways people drive, walk or cycle along.
    static bool Street(const char* highway)
    {
        static const std::set<std::string> kinds = {
            "motorway", "trunk", "primary", "secondary", "tertiary", "motorway_link", "trunk_link", "primary_link",
            "secondary_link", "tertiary_link", "unclassified", "residential", "road", "living_street", "service", "track",
            "pedestrian", "footway", "path", "cycleway", "steps", "bridleway"};
        return kinds.count(highway) != 0;
    }
    // Shops, food, lodging, sights, services, stations and stops.
    static bool Poi(const osmium::TagList& tags)
    {
        for (const char* key : {"amenity", "shop", "tourism", "historic", "leisure"})
            if (tags.has_key(key)) return true;
        return tags.has_tag("railway", "station") || tags.has_tag("public_transport", "station") ||
               tags.has_tag("highway", "bus_stop");
    }
};

// The other spellings of a name a person may type: the sharp s and the umlauts written out,
// and "ss" written as the sharp s.
std::vector<std::string> Spellings(const std::string& utf8)
{
    struct Swap_t {
        const char* from;
        const char* to;
    };
    static const Swap_t kOut[] = {{"\xC3\x9F", "ss"}, {"\xC3\xA4", "ae"}, {"\xC3\xB6", "oe"}, {"\xC3\xBC", "ue"},
                                  {"\xC3\x84", "Ae"}, {"\xC3\x96", "Oe"}, {"\xC3\x9C", "Ue"}};
    const auto replaced = [](std::string s, const char* from, const char* to) {
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + std::strlen(to)))
            s.replace(at, std::strlen(from), to);
        return s;
    };
    std::vector<std::string> out = {utf8};
    std::string plain = utf8;
    for (const Swap_t& s : kOut) plain = replaced(plain, s.from, s.to);
    if (plain != utf8) out.push_back(plain);
    if (utf8.find("ss") != std::string::npos) out.push_back(replaced(utf8, "ss", "\xC3\x9F"));
    return out;
}

// The first n characters of a UTF-8 text.
std::string Leading(const std::string& utf8, std::size_t n)
{
    std::size_t at = 0;
    for (std::size_t k = 0; k < n && at < utf8.size(); ++k) {
        ++at;
        while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) ++at;
    }
    return utf8.substr(0, at);
}

using First_t = std::function<int(MDB_mdr_type*, const char*, MDB_mdr_search_type*)>;
using Next_t = std::function<int(MDB_mdr_type*, MDB_mdr_search_type*)>;

// The names (code page 1252) a prefix search for text returns.
std::set<std::string> Found(MDB_mdr_type* mdr, const std::string& text, const First_t& first, const Next_t& next)
{
    char name[256];
    MDB_mdr_search_type ws;
    ws.name = name;
    ws.name_length = sizeof name;
    ws.flags = MDB_MDR_MODE_PREFIX;
    std::set<std::string> out;
    for (int st = first(mdr, text.c_str(), &ws); st == MDB_OK && out.size() < 20000; st = next(mdr, &ws)) out.insert(name);
    return out;
}

void FindEveryName(const std::string& file)
{
    const std::string path = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/" + file;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << file << " is not in ../shared/data/osm";
    NamesReader_t reader;
    osmium::io::Reader input{path};
    osmium::apply(input, reader);
    input.close();

    const mapgen::SearchData_t data = mapgen::ReadSearchData(path);
    support::RnMap_t plan;
    plan.number = 78000001;
    plan.north = 0x7FFFFFFF;
    plan.east = 0x7FFFFFFF;
    plan.south = -0x7FFFFFFF;
    plan.west = -0x7FFFFFFF;
    const support::SearchIndexContent_t content = mapgen::SearchContent(data, {plan}, "Testland");
    auto image = std::make_shared<support::MemImage_t>();
    image->Put("SEARCH.MDR", support::BuildSearchIndex(content));
    image->Put("SEARCH.SRT", support::Bytes_t(content.srt.begin(), content.srt.end()));
    MDB_mdr_type mdr;
    ASSERT_EQ(MDB_mdr_open(&mdr, "SEARCH", "SEARCH", support::MemImage_t::Location(image)), MDB_OK);

    struct Kind_t {
        const char* what;
        const std::set<std::string>& names;
        First_t first;
        Next_t next;
        std::set<std::string> indexed;  // code page 1252
    };
    Kind_t kinds[] = {
        {"streets", reader.named.streets, [](auto* m, auto* t, auto* w) { return MDB_mdr_street_first(m, t, w, 0); },
         MDB_mdr_street_next, {}},
        {"places", reader.named.places, [](auto* m, auto* t, auto* w) { return MDB_mdr_city_first(m, t, w, 0); },
         MDB_mdr_city_next, {}},
        {"points of interest", reader.named.pois, [](auto* m, auto* t, auto* w) { return MDB_mdr_poi_first(m, t, w, 0); },
         MDB_mdr_poi_next, {}},
    };
    for (const auto& s : content.streets) kinds[0].indexed.insert(s.name);
    for (const auto& c : content.cities) kinds[1].indexed.insert(c.name);
    for (const auto& p : content.pois) kinds[2].indexed.insert(p.name);

    for (Kind_t& k : kinds) {
        // The index holds each name of the extract, and no other.
        std::set<std::string> latin;
        for (const std::string& n : k.names) latin.insert(pal::FromUtf8(1252, n));
        EXPECT_EQ(k.indexed, latin) << file << ": the " << k.what << " of the index are not those of the extract";
        std::size_t searches = 0, hits = 0, respelled = 0, respelledHits = 0;
        for (const std::string& name : k.names) {
            const std::string want = pal::FromUtf8(1252, name);
            const std::vector<std::string> spellings = Spellings(name);
            for (std::size_t s = 0; s < spellings.size(); ++s)
                for (const std::string& typed : {spellings[s], Leading(spellings[s], 4)}) {
                    const bool ok = Found(&mdr, pal::FromUtf8(1252, typed), k.first, k.next).count(want) != 0;
                    ++searches;
                    hits += ok;
                    respelled += s > 0;
                    respelledHits += s > 0 && ok;
                    if (!ok) ADD_FAILURE() << file << ": " << k.what << ": \"" << name << "\" not found by \"" << typed << "\"";
                }
        }
        std::cout << file << ": " << k.what << " " << k.names.size() << " names (libosmium), index " << k.indexed.size()
                  << "; searches " << searches << ", found " << hits << " (other spellings " << respelledHits << " / "
                  << respelled << ")\n";
        EXPECT_EQ(hits, searches) << file << " " << k.what;
    }
    MDB_mdr_close(&mdr);
}

} // namespace

TEST(MapgenFindNames, Liechtenstein) { FindEveryName("liechtenstein-2013-08-03.osm.pbf"); }
TEST(MapgenFindNames, SmallTownCorner) { FindEveryName("small-town-corner.osm"); }
TEST(MapgenFindNames, ThreeRivers) { FindEveryName("three-rivers-intro_graph.osm"); }

// The sort table of the index against a table of how the letters are written in ASCII: at the
// primary level a letter compares equal to its written-out form and to nothing else, and the
// comparison over all levels keeps them apart (so each name keeps its place in the lists).
TEST(MapgenFindNames, LettersCompareAsTheyAreWrittenOut)
{
    auto image = std::make_shared<support::MemImage_t>();
    const std::string srt = support::BuildSrt({mapgen::SearchSrtSection()});
    image->Put("S.SRT", support::Bytes_t(srt.begin(), srt.end()));
    MDB_srt_type table;
    ASSERT_EQ(MDB_srt_open_at(&table, support::MemImage_t::Location(image), "S.SRT", 1, 1), MDB_OK);
    struct Case_t {
        const char* utf8;
        const char* ascii;
        const char* unlike;  // a spelling it must not equal
    };
    const Case_t cases[] = {
        {"Stra\xC3\x9F" "e", "strasse", "strase"},
        {"M\xC3\xBCller", "MUELLER", "muller"},
        {"\xC3\x84pfel", "aepfel", "apfel"},
        {"\xC3\x96hrli", "oehrli", "ohrli"},
        {"K\xC3\xB8" "benhavn", "kobenhavn", "koebenhavn"},   // Nordic o slash: the base letter
        {"\xC3\x85lesund", "alesund", "aalesund"},            // a ring
        {"\xC3\x86r\xC3\xB8", "aero", "aro"},                 // ash
        {"C\xC5\x93ur", "coeur", "cour"},                     // oe ligature (code page 1252: 0x9C)
        {"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", "creme brulee", "creme bruelee"},
        {"Gar\xC3\xA7on", "garcon", "garon"},
        {"Sch\xC3\xA4" "fer-Stra\xC3\x9F" "e 12", "schaefer strasse12", "schafer strasse 12"},
    };
    for (const Case_t& c : cases) {
        const std::string a = pal::FromUtf8(1252, c.utf8), b = c.ascii, u = c.unlike;
        const int n = MDB_lbl_bytelen(&table, a.c_str()) + MDB_lbl_bytelen(&table, b.c_str()) + 2;
        EXPECT_EQ(MDB_srt_strncmp(&table, a.c_str(), b.c_str(), n, 0), 0) << c.utf8 << " against " << c.ascii;
        EXPECT_NE(MDB_srt_strncmp(&table, a.c_str(), u.c_str(), n + 8, 0), 0) << c.utf8 << " against " << c.unlike;
        EXPECT_NE(MDB_srt_strncmp(&table, a.c_str(), b.c_str(), n, 2), 0) << c.utf8 << " equals " << c.ascii << " at every level";
        // A typed start of the written-out form is a start of the name.
        const std::string start = b.substr(0, 4);
        EXPECT_EQ(MDB_srt_strncmp(&table, start.c_str(), a.c_str(), MDB_lbl_bytelen(&table, start.c_str()), 0), 0)
            << start << " does not begin " << c.utf8;
    }
}
