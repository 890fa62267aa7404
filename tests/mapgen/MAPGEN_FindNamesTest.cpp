// Names as people type them, over the search index of each shared extract: every named street
// (footways, paths, cycleways, steps and pedestrian streets included), place and point of
// interest is found by its full name and by its first four letters, typed as the extract writes
// it and with the sharp s and the umlauts written out ("ss", "ae", "oe", "ue"), and a name with
// "ss" also when typed with the sharp s. The names come from the extract as libosmium reads it
// here, not from the index writer's reading or tables; the spellings typed are made by a table of
// this test, not by ICU. Every house number of each extract is then found through the index and
// the maps of a product velmor-mapgen makes, and placed within 30 m of its house.

#include "DemoFind.h"
#include "MAPGEN_SearchIndex.h"
#include "MapgenSearch.h"

#include "mapengine/queries/MDB_MdrSearch.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mapengine/reading/MDB_Status.h"
#include "pal/PAL_CodePage.h"
#include "support/SUP_MapFiles.h"

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
    MapgenTestIndex_t ix(data, "Testland");
    ASSERT_TRUE(ix.open);
    MDB_mdr_type& mdr = ix.mdr;
    const support::SearchIndexContent_t& content = ix.content;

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
    // The places are points of category 1 as well, so that the point search finds cities.
    std::set<std::string> placePoints;
    for (const auto& p : content.pois) (p.group == 1 ? placePoints : kinds[2].indexed).insert(p.name);
    EXPECT_EQ(placePoints, kinds[1].indexed) << file << ": the places are not all points of category 1";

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

// --- addresses

namespace {

// Metres between two positions in degrees (a local ellipsoidal approximation, good to well
// under a metre at these distances).
struct Local_t {
    double north = 0, east = 0;  // metres per degree
    explicit Local_t(double lat)
    {
        const double a = 6378137.0, e2 = 6.69437999014e-3, phi = lat * M_PI / 180;
        const double w = std::sqrt(1 - e2 * std::sin(phi) * std::sin(phi));
        north = a * (1 - e2) / (w * w * w) * M_PI / 180;
        east = a / w * std::cos(phi) * M_PI / 180;
    }
};

// A numbered house as the extract has it: a node, or a closed way's outline.
struct House_t {
    std::string street, number;  // UTF-8
    std::vector<osmium::Location> outline;  // one point for a node
};

// A car road of the extract: its points.
using Line_t = std::vector<osmium::Location>;

class HousesReader_t : public osmium::handler::Handler {
public:
    std::vector<House_t> houses;
    std::vector<Line_t> roads;
    std::vector<Line_t> ways;  // pedestrian streets, footways, paths
    std::size_t withoutStreet = 0, relations = 0;

    void node(const osmium::Node& n) { Add(n.tags(), {n.location()}); }
    void way(const osmium::Way& w)
    {
        Line_t points;
        for (const osmium::NodeRef& r : w.nodes())
            if (r.location().valid()) points.push_back(r.location());
        if (points.empty()) return;
        static const std::set<std::string> car = {"motorway", "trunk", "primary", "secondary", "tertiary", "motorway_link",
                                                  "trunk_link", "primary_link", "secondary_link", "tertiary_link",
                                                  "unclassified", "residential", "road", "living_street", "service"};
        static const std::set<std::string> foot = {"pedestrian", "footway", "path", "steps", "cycleway", "bridleway", "track"};
        // A track is a road for cars only where its tags open it to them (velmor-mapgen's road model).
        const auto openToCars = [&] {
            static const std::set<std::string> open = {"yes", "designated", "permissive", "destination"};
            for (const char* key : {"motorcar", "motor_vehicle", "vehicle", "access"})
                if (const char* v = w.tags().get_value_by_key(key)) return open.count(v) != 0;
            return false;
        };
        const char* h = w.tags().get_value_by_key("highway");
        if (h && (car.count(h) || (std::string(h) == "track" && openToCars()))) roads.push_back(points);
        else if (h && foot.count(h)) ways.push_back(points);
        Add(w.tags(), points);
    }
    void relation(const osmium::Relation& r) { relations += r.tags().has_key("addr:housenumber"); }

private:
    void Add(const osmium::TagList& tags, Line_t points)
    {
        const char* number = tags.get_value_by_key("addr:housenumber");
        if (!number) return;
        const char* street = tags.get_value_by_key("addr:street");
        if (!street) {
            ++withoutStreet;
            return;
        }
        houses.push_back({street, number, std::move(points)});
    }
};

// Metres from a position to a house: 0 inside its outline, else to its outline (or node).
double MetresToHouse(const House_t& h, double lat, double lon)
{
    const Local_t m(lat);
    const auto xy = [&](const osmium::Location& l) { return std::make_pair((l.lon() - lon) * m.east, (l.lat() - lat) * m.north); };
    const auto& o = h.outline;
    if (o.size() == 1) return std::hypot(xy(o[0]).first, xy(o[0]).second);
    bool inside = false;
    double best = 1e18;
    for (std::size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
        const auto [ax, ay] = xy(o[i]);
        const auto [bx, by] = xy(o[j]);
        if ((ay > 0) != (by > 0) && 0 < ax + (bx - ax) * (0 - ay) / (by - ay)) inside = !inside;
        const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
        const double t = len > 0 ? std::clamp(-(ax * dx + ay * dy) / len, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
    }
    const bool closed = o.size() > 3 && o.front() == o.back();
    return closed && inside ? 0 : best;
}

// Metres from a house to the nearest of the lines.
double MetresToRoads(const House_t& h, const std::vector<Line_t>& roads)
{
    double best = 1e18;
    const Local_t m(h.outline[0].lat());
    for (const osmium::Location& p : h.outline)
        for (const Line_t& road : roads) {
            if (std::abs(road[0].lat() - p.lat()) > 0.05 || std::abs(road[0].lon() - p.lon()) > 0.05) continue;
            for (std::size_t i = 0; i + 1 < road.size(); ++i) {
                const double ax = (road[i].lon() - p.lon()) * m.east, ay = (road[i].lat() - p.lat()) * m.north;
                const double bx = (road[i + 1].lon() - p.lon()) * m.east, by = (road[i + 1].lat() - p.lat()) * m.north;
                const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
                const double t = len > 0 ? std::clamp(-(ax * dx + ay * dy) / len, 0.0, 1.0) : 0;
                best = std::min(best, std::hypot(ax + t * dx, ay + t * dy));
            }
        }
    return best;
}

// The numbers a user types for a house: the number itself, or each number of a range "3-7".
std::vector<std::string> Typed(const std::string& number)
{
    const std::size_t dash = number.find('-');
    if (dash == std::string::npos) return {number};
    const std::string a = number.substr(0, dash), b = number.substr(dash + 1);
    const auto digits = [](const std::string& s) {
        return !s.empty() && s.size() < 6 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(a) || !digits(b)) return {number};
    std::vector<std::string> out;
    const int from = std::stoi(a), to = std::stoi(b), step = (to - from) % 2 ? 1 : 2;
    for (int n = from; n <= to; n += step) out.push_back(std::to_string(n));
    return out;
}

int RunProgram(const std::string& program, const std::string& arguments)
{
    const std::string command = "'" + program + "' " + arguments + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

void FindEveryAddress(const std::string& file)
{
    const std::string path = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/" + file;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << file << " is not in ../shared/data/osm";
    HousesReader_t reader;
    {
        using Index_t = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
        Index_t index;
        osmium::handler::NodeLocationsForWays<Index_t> locations{index};
        locations.ignore_errors();
        osmium::io::Reader input{path};
        osmium::apply(input, locations, reader);
        input.close();
    }
    const std::string folder = std::filesystem::temp_directory_path() / ("mapgen_find_addr_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(RunProgram(VELMOR_MAPGEN_PROGRAM, "'" + path + "' '" + folder + "'"), 0);
    demo::AddressFinder_t finder(folder);

    // The leading digits of a number: the part the number format keeps of "12a" or "3 d".
    const auto digitsOf = [](const std::string& n) {
        std::size_t k = 0;
        while (k < n.size() && n[k] >= '0' && n[k] <= '9') ++k;
        return n.substr(0, k);
    };
    std::size_t searches = 0, found = 0, near = 0, sharing = 0;
    for (const House_t& h : reader.houses) {
        // How far the house stands back from every road and path (footways, paths, steps and
        // tracks closed to cars carry house numbers as roads do).
        const double setback = std::min(MetresToRoads(h, reader.roads), MetresToRoads(h, reader.ways));
        for (const std::string& typed : Typed(h.number)) {
            ++searches;
            // Metres from the nearest exact hit to a house.
            const auto nearest = [&](const House_t& house, bool* any) {
                std::vector<demo::AddressHit_t> hits;
                const int st = finder.Find(pal::FromUtf8(1252, h.street), typed, &hits);
                EXPECT_TRUE(st == MDB_OK || st == MDB_NOT_FOUND) << "status " << st;
                double metres = 1e18;
                for (const demo::AddressHit_t& hit : hits)
                    if (hit.exact) {
                        *any = true;
                        metres = std::min(metres, MetresToHouse(house, hit.lat * (180.0 / 2147483648.0), hit.lon * (180.0 / 2147483648.0)));
                    }
                return metres;
            };
            bool any = false;
            double metres = nearest(h, &any);
            if (!any) {
                ADD_FAILURE() << file << ": " << h.street << " " << typed << " (" << h.number << ") not found";
                continue;
            }
            ++found;
            if (metres <= 30) {
                ++near;
                continue;
            }
            // Houses of one street that give the same number (a number tagged twice, a range
            // "3-7" beside a node "5") share the one hit of their road, which lies at one of them.
            bool shared = false;
            for (const House_t& other : reader.houses) {
                if (&other == &h || other.street != h.street) continue;
                const std::vector<std::string> numbers = Typed(other.number);
                if (std::none_of(numbers.begin(), numbers.end(), [&](const std::string& n) { return digitsOf(n) == digitsOf(typed); }))
                    continue;
                bool at = false;
                shared = shared || nearest(other, &at) <= 30;
            }
            if (shared) {
                ++sharing;
                std::cout << "  " << h.street << " " << typed << " (" << h.number << "): at another house with that number\n";
                continue;
            }
            ADD_FAILURE() << file << ": " << h.street << " " << typed << " (" << h.number << ") placed " << metres
                          << " m from its house, which stands " << setback << " m from a road";
        }
    }
    std::cout << file << ": " << reader.houses.size() << " numbered houses with a street (libosmium; " << reader.withoutStreet
              << " without one, " << reader.relations << " relations, not searched), " << searches << " numbers searched, "
              << found << " found, " << near << " within 30 m of their house, "
              << sharing << " at another house of the street with that number\n";
    // Each number stands at its house's own address point, however far the house stands back
    // from the road that carries the number.
    EXPECT_EQ(found, searches);
    EXPECT_EQ(near + sharing, found);
    std::filesystem::remove_all(folder);
}

} // namespace

TEST(MapgenFindAddresses, Liechtenstein) { FindEveryAddress("liechtenstein-2013-08-03.osm.pbf"); }
TEST(MapgenFindAddresses, SmallTownCorner) { FindEveryAddress("small-town-corner.osm"); }
TEST(MapgenFindAddresses, ThreeRivers) { FindEveryAddress("three-rivers-intro_graph.osm"); }
