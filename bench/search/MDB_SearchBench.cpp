// Search as you type over a product's search index: one search per added letter of city and
// street names, points by name and by category, with the time to the first 50 results, over the
// Liechtenstein extract (when ../shared/data is there) and a generated index of 50,000 streets
// and 100,000 points of interest, each with the Latin table of the test fixtures and with the
// sort table velmor-mapgen writes, the latter also with the letters' sort codes read from the
// table at every comparison (as the search did before it read them once when the index opened).
// Prints percentiles against the goals (every keystroke's search under 10 ms at the 99th
// percentile).

#include "MapgenSearch.h"

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_AddrSearch.h"
#include "mapengine/queries/MDB_MdrSearch.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapNet.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapSearch.h"
#include "support/SUP_MapSrt.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock_t = std::chrono::steady_clock;

// One opened search index together with the names it was built from. The benches draw their typed
// text from these lists, so a query starts from a name the index was given. OpenIndex appends to
// the lists, so it needs a fresh Index_t; a second call on the same object would repeat each name.
struct Index_t {
    // Holds the index and sort table as in-memory files, so the timings involve no files on disk.
    // It belongs to the Index_t and lives as long as it does.
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>();
    MDB_mdr_type mdr;
    std::vector<std::string> cities, streets, pois;
    std::vector<std::pair<std::string, std::uint32_t>> cityStreets;  // street name, its city's record
    // Size of the index alone; the sort table is not counted.
    std::size_t bytes = 0;
};

// Builds the index in memory, stores it beside its sort table, copies out the names and opens the
// result. On failure it prints a line and returns false, and callers must then leave ix.mdr alone.
bool OpenIndex(Index_t& ix, const support::SearchIndexContent_t& indexContent)
{
    support::SearchIndexInfo_t info;
    const support::Bytes_t mdr = support::BuildSearchIndex(indexContent, &info);
    ix.bytes = mdr.size();
    // A street refers to its city by position in indexContent.cities, while a search within a city
    // wants the record number the builder assigned, which info.cityRec translates. Streets with a
    // negative city belong to no city and are left out, so CityTyping never draws them.
    for (const auto& st : indexContent.streets)
        if (st.city >= 0) ix.cityStreets.push_back({st.name, info.cityRec[static_cast<std::size_t>(st.city)]});
    ix.image->Put("SEARCH.MDR", mdr);
    ix.image->Put("SEARCH.SRT", support::Bytes_t(indexContent.srt.begin(), indexContent.srt.end()));
    for (const auto& c : indexContent.cities) ix.cities.push_back(c.name);
    for (const auto& s : indexContent.streets) ix.streets.push_back(s.name);
    for (const auto& p : indexContent.pois) ix.pois.push_back(p.name);
    // The image must already contain both files here. With an empty sort table the open gets a
    // null name instead of "SEARCH", so the index is opened without one.
    const bool ok = MDB_mdr_open(&ix.mdr, "SEARCH", indexContent.srt.empty() ? nullptr : "SEARCH",
                                 support::MemImage_t::Location(ix.image)) == MDB_OK;
    if (!ok) std::printf("  the index does not open\n");
    return ok;
}

// Timings of a run of searches. Both vectors gain one entry per search, in the same order, and the
// time in fifty includes the time in first.
struct Times_t {
    std::vector<double> first, fifty;  // ms
    std::size_t results = 0;
};

// One search: the first result, then up to 49 more.
template <typename First, typename Next>
void Time(Times_t& t, First first, Next next)
{
    const auto a = Clock_t::now();
    int st = first();
    const auto b = Clock_t::now();
    // Counts results, not calls. If first fails, n stays 0. If first and two steps succeed and the
    // third step fails, n ends at 3. With plenty of results the loop stops at n = 50 after 49
    // steps, so no 51st result is fetched.
    int n = 0;
    while (st == MDB_OK && ++n < 50) st = next();
    const auto c = Clock_t::now();
    t.first.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    t.fifty.push_back(std::chrono::duration<double, std::milli>(c - a).count());
    t.results += static_cast<std::size_t>(n);
}

// Picks the sample at the rounded rank, without interpolating; p runs from 0 to 1. For 100 samples
// and p = 0.99 the rank is 0.99 * 99 + 0.5 = 98.51, so v[98]; p = 1.0 gives v[99], the maximum.
// The vector is taken by value because sorting must not disturb the caller's order. An empty
// vector gives 0.
double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

void Report(const char* what, const Times_t& t, double goalMs)
{
    // The rate divides by the time spent inside the searches alone, leaving out the drawing of
    // names and other set-up: 2,000 searches adding up to 500 ms print as 4,000 /s.
    double total = 0;
    for (double x : t.fifty) total += x;
    // The goal is judged on the whole search of up to 50 results, not on the first result.
    const double p99 = Percentile(t.fifty, 0.99);
    std::printf("  %-34s %7zu searches  %9.0f /s  first p50 %6.3f ms  first 50: p50 %6.3f  p99 %6.3f  max %6.3f ms"
                "  goal p99 < %g ms: %s\n",
                what, t.fifty.size(), t.fifty.size() / (total / 1000.0), Percentile(t.first, 0.5), Percentile(t.fifty, 0.5),
                p99, Percentile(t.fifty, 1.0), goalMs, p99 < goalMs ? "met" : "MISSED");
}

// Output buffer for the result's name, shared by the searches of all benches. Each search
// overwrites it, so its content must not be relied on after the next call.
char gName[256];

// Draws sample names, with repeats possible, and runs one prefix search per added character:
// "Vaduz" gives five searches, "V" to "Vaduz". Longer names therefore weigh more in the
// percentiles. kind selects the search: 0 for cities, 1 for streets, anything else for points. An
// empty name list gives empty timings.
Times_t Typing(Index_t& ix, const std::vector<std::string>& names, std::size_t sample, int kind)
{
    Times_t t;
    // The fixed seed makes two indexes with the same name list receive the same queries, which is
    // what lets the runs with different sort tables be compared.
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < sample && !names.empty(); ++i) {
        const std::string& name = names[rng() % names.size()];
        for (std::size_t n = 1; n <= name.size(); ++n) {
            const std::string text = name.substr(0, n);
            // A new search state for each prefix, so nothing carries over from the previous
            // keystroke. The lambdas capture it and text by reference, which works because Time
            // calls them before it returns.
            MDB_mdr_search_type ws;
            ws.name = gName;
            ws.name_length = sizeof gName;
            ws.flags = MDB_MDR_MODE_PREFIX;
            if (kind == 0)
                Time(t, [&] { return MDB_mdr_city_first(&ix.mdr, text.c_str(), &ws, 0); },
                     [&] { return MDB_mdr_city_next(&ix.mdr, &ws); });
            else if (kind == 1)
                Time(t, [&] { return MDB_mdr_street_first(&ix.mdr, text.c_str(), &ws, 0); },
                     [&] { return MDB_mdr_street_next(&ix.mdr, &ws); });
            else
                Time(t, [&] { return MDB_mdr_poi_first(&ix.mdr, text.c_str(), &ws, 0); },
                     [&] { return MDB_mdr_poi_next(&ix.mdr, &ws); });
        }
    }
    return t;
}

// Street names typed within a city (the city chosen first): the name-prefix blocks of the
// city's own streets narrow each search.
Times_t CityTyping(Index_t& ix, std::size_t sample)
{
    Times_t t;
    std::mt19937 rng(11);
    for (std::size_t i = 0; i < sample && !ix.cityStreets.empty(); ++i) {
        const auto& [name, city] = ix.cityStreets[rng() % ix.cityStreets.size()];
        for (std::size_t n = 1; n <= name.size(); ++n) {
            const std::string text = name.substr(0, n);
            MDB_mdr_search_type ws;
            ws.name = gName;
            ws.name_length = sizeof gName;
            ws.flags = MDB_MDR_MODE_PREFIX;
            // These two fields confine the search to one city. place takes the city's record
            // number as stored in cityStreets, not its position in the city list.
            ws.place_kind = MDB_MDR_PLACE_CITY;
            ws.place = static_cast<std::int32_t>(city);
            Time(t, [&] { return MDB_mdr_street_first(&ix.mdr, text.c_str(), &ws, 0); },
                 [&] { return MDB_mdr_street_next(&ix.mdr, &ws); });
        }
    }
    return t;
}

// Searches points by a random category filter combined with one of a few short texts. Unlike the
// typing benches it uses MDB_MDR_MODE_AT instead of prefix mode.
Times_t Categories(Index_t& ix, std::size_t rounds)
{
    Times_t t;
    std::mt19937 rng(9);
    const char* texts[] = {"", "B", "Ca", "Sch", "M"};
    for (std::size_t i = 0; i < rounds; ++i) {
        MDB_mdr_type_filter_type f;
        // Groups 2 to 9, the same range Generated draws for its points.
        f.group = static_cast<std::uint8_t>(2 + rng() % 8);
        // About half of the rounds also narrow to one subtype, given as a bit mask: a draw of 2
        // gives 1 << 2 = 4. The bits 0 to 2 match the subtypes 0 to 2 in Generated. In the other
        // rounds subtypes keeps its default.
        if (rng() % 2) f.subtypes = 1u << (rng() % 3);
        MDB_mdr_search_type ws;
        ws.name = gName;
        ws.name_length = sizeof gName;
        ws.flags = MDB_MDR_MODE_AT;
        // The search state points at f, so f has to outlive the calls that Time makes.
        ws.types = &f;
        ws.type_count = 1;
        const char* text = texts[rng() % 5];
        Time(t, [&] { return MDB_mdr_poi_first(&ix.mdr, text, &ws, 0); }, [&] { return MDB_mdr_poi_next(&ix.mdr, &ws); });
    }
    return t;
}

// Puts one index through the five benches and prints a line for each, all against a goal of 10 ms.
// The benches seed their own generators, so their order does not change the queries.
void Run(const char* title, Index_t& ix)
{
    std::printf("%s: %zu cities, %zu streets, %zu points, index %zu bytes\n", title, ix.cities.size(), ix.streets.size(),
                ix.pois.size(), ix.bytes);
    Report("city names as typed", Typing(ix, ix.cities, 300, 0), 10);
    Report("street names as typed", Typing(ix, ix.streets, 300, 1), 10);
    Report("street names in a city as typed", CityTyping(ix, 300), 10);
    Report("point names as typed", Typing(ix, ix.pois, 300, 2), 10);
    Report("points by category", Categories(ix, 2000), 10);
}

// Makes up an index from random syllables with a fixed seed, so repeated runs of one build get the
// same names. cities must not be 0, because streets and points take a remainder by it.
support::SearchIndexContent_t Generated(std::size_t cities, std::size_t streets, std::size_t pois)
{
    std::mt19937 rng(16);
    const char* syll[] = {"ba", "ka", "ri", "lo", "me", "tu", "sch", "an", "ber", "gi", "wa", "ld", "en", "dorf", "st", "ho"};
    auto word = [&](int parts) {
        std::string w;
        for (int i = 0; i < parts; ++i) w += syll[rng() % 16];
        // Capitalises the first letter by ASCII arithmetic. This relies on parts being at least 1
        // and on each syllable starting with a lower-case ASCII letter.
        w[0] = static_cast<char>(w[0] - 'a' + 'A');
        return w;
    };
    const char* kinds[] = {"strasse", "weg", "gasse", "platz", " Street", " Road", "allee"};
    support::SearchIndexContent_t indexContent;
    const std::uint32_t maps = 16;
    for (std::uint32_t m = 1; m <= maps; ++m) {
        indexContent.mapIds.push_back(1000 + m);
        indexContent.countries.push_back({"Velmoria", m, 1});
    }
    // Cities are numbered from 1 within their map; slot 0 is unused because maps also count from
    // 1. With 16 maps, city 0 is number 1 on map 1 and city 16 is number 2 on map 1. 5,000 cities
    // make at most 313 per map, well within 16 bits.
    std::vector<std::uint16_t> perMap(maps + 1, 0);
    for (std::size_t i = 0; i < cities; ++i) {
        const std::uint32_t m = 1 + static_cast<std::uint32_t>(i % maps);
        indexContent.cities.push_back({word(2 + static_cast<int>(rng() % 2)), m, ++perMap[m], 0, 1, 0});
    }
    for (std::size_t i = 0; i < streets; ++i) {
        // The city is drawn first so that the street can take over that city's map number and the
        // two agree.
        const auto city = static_cast<std::int32_t>(rng() % cities);
        indexContent.streets.push_back({word(2 + static_cast<int>(rng() % 2)) + kinds[rng() % 7], indexContent.cities[static_cast<std::size_t>(city)].map, city, 0, 0});
    }
    for (std::size_t i = 0; i < pois; ++i) {
        const auto city = static_cast<std::int32_t>(rng() % cities);
        indexContent.pois.push_back({word(2 + static_cast<int>(rng() % 3)), indexContent.cities[static_cast<std::size_t>(city)].map,
                             static_cast<std::uint8_t>(2 + rng() % 8), static_cast<std::uint8_t>(rng() % 3), city, 0, 0});
    }
    indexContent.srt = support::BuildSrt({support::LatinSrtSection()});
    return indexContent;
}

// The same index with the sort table velmor-mapgen writes, which compares letters as they are
// written out in ASCII (some letters sort as two).
support::SearchIndexContent_t AsMapgenWrites(support::SearchIndexContent_t indexContent)
{
    // The content came in by value, so the caller's copy keeps its own table. Names and their
    // order stay the same, and the seeded benches ask both indexes the same questions.
    indexContent.srt = support::BuildSrt({mapgen::SearchSrtSection()});
    return indexContent;
}

// A map of streets x roads roads, each with one node of numbers, its road-name table, and an
// index of its street names: the address search (street found by name, candidates, numbers).
void AddressBench(int streets, int roadsPerStreet)
{
    std::mt19937 rng(5);
    support::LblBuilder_t lbl;
    std::vector<std::string> names;
    std::vector<std::uint32_t> labels;
    for (int i = 0; i < streets; ++i) {
        char name[32];
        // Zero padding gives the names equal length, so a prefix search for a full name matches
        // just that street, and their text order equals their numeric order.
        std::snprintf(name, sizeof name, "Street %05d", i);
        names.push_back(name);
        labels.push_back(lbl.AddLabel(name));
    }
    support::NetGraph_t g;
    g.shiftValue = 10;
    g.nodes.resize(2);
    g.nodes[0].links = {{0, 1}};
    for (int i = 0; i < streets; ++i)
        for (int k = 0; k < roadsPerStreet; ++k) {
            support::NetRoad_t r;
            r.labels = {labels[static_cast<std::size_t>(i)]};
            r.hasAddress = true;
            support::AddrData_t a;
            a.nodes = 1;
            a.postal.mode = 2;
            a.postal.single = 1;
            a.city.mode = 2;
            // Differs between the roads of one street, while the postal value above is the same on
            // each.
            a.city.single = 1 + k;
            // Road k covers the 40 numbers from 2 + 40k, evens on one side and odds on the other.
            // Road 0 has 2 to 40 and 3 to 41, road 1 has 42 to 80 and 43 to 81, so the roads of a
            // street join without gap or overlap.
            a.first.start = 2 + 40 * k;
            a.first.nodes = {{support::HnumRange_t{{support::HnumSide_t{2 + 40 * k, 40 + 40 * k, 1, 0},
                                                    support::HnumSide_t{3 + 40 * k, 41 + 40 * k, 2, 0}}}}};
            r.address = a;
            // The low half counts roads from 1, since the road is not yet in g.roads. It matches
            // the order in which the lines are added to the subdivision below, so the two loops
            // must keep the same order.
            r.lineIds = {0x00010000u + static_cast<std::uint32_t>(g.roads.size() + 1)};
            g.roads.push_back(r);
        }
    support::BuiltNet_t net = support::BuildNet(g);
    // Start of the road-name table, taken before anything is appended. Each entry is a road's
    // offset in 3 little-endian bytes: 0x012345 becomes 45 23 01. Roads were added street by
    // street, so the table is in name order.
    const auto at = static_cast<std::uint32_t>(net.net.size());
    for (std::size_t road = 0; road < g.roads.size(); ++road)
        for (int i = 0; i < 3; ++i) net.net.push_back(static_cast<std::uint8_t>(net.roadOffsets[road] >> (8 * i)));
    // Enters the table in the NET header: its offset, its length in bytes and its record size of
    // 3. This has to happen before net.net is copied into the map description.
    support::PutLe(net.net, 0x27, at, 4);
    support::PutLe(net.net, 0x2B, static_cast<std::uint32_t>(3 * g.roads.size()), 4);
    support::PutLe(net.net, 0x2F, 3, 2);
    support::MapDesc_t d;
    d.levels = {{0, 24}};
    support::MapSubdiv_t sub;
    sub.lat = 0x080000;
    sub.lon = 0x100000;
    sub.halfWidth = 0x4000;
    sub.halfHeight = 0x4000;
    for (std::size_t road = 0; road < g.roads.size(); ++road) {
        support::MapShape_t l;
        l.type = 6;
        l.netRoad = true;
        // With netRoad set, the label field carries the road's offset in NET, not a label offset.
        l.label = net.roadOffsets[road];
        // Lays the roads out in a grid 64 wide with steps of 200. The subtraction is unsigned and
        // wraps; narrowing to 16 bits yields the signed value, so road 0 gets -6400 and road 63
        // gets 6200, inside the subdivision's half width of 16384.
        l.dlon = static_cast<std::int16_t>((road % 64) * 200 - 6400);
        l.dlat = static_cast<std::int16_t>((road / 64) * 200 - 6400);
        l.deltas = {{0, 100}};
        l.flagBits = true;
        l.pointFlags = {0, 0};
        sub.lines.push_back(l);
    }
    d.subdivs.push_back(sub);
    const std::string lblBytes = lbl.Build();
    d.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());
    d.raw["NET"] = net.net;
    d.raw["NOD"] = net.nod;
    auto image = std::make_shared<support::MemImage_t>();
    support::BuildMap(d).InstallInto(*image);
    MDB_map_type map;
    if (MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)) != MDB_OK) {
        std::printf("  address search: the generated map does not open\n");
        return;
    }
    support::SearchIndexContent_t indexContent;
    indexContent.mapIds = {1};
    indexContent.countries = {{"Land", 1, 1}};
    indexContent.cities = {{"Town", 1, 1, 0, 1, 0}};
    // The index lists each street once, although the map has several roads of that name. The label
    // offset is the one the map's roads carry, which ties the two together.
    for (int i = 0; i < streets; ++i) indexContent.streets.push_back({names[static_cast<std::size_t>(i)], 1, 0, labels[static_cast<std::size_t>(i)], 0});
    Index_t ix;
    if (!OpenIndex(ix, indexContent)) return;
    // Hands the search the one open map whatever map number it asks for. map must therefore stay
    // open until the last query is done.
    MDB_mdr_set_map_source(
        &ix.mdr,
        [](void* user, std::uint32_t, MDB_map_type** m) {
            *m = static_cast<MDB_map_type*>(user);
            return 0;
        },
        nullptr, &map);
    Times_t t;
    std::size_t found = 0;
    MDB_line_type line;
    for (int q = 0; q < 2000; ++q) {
        const std::string& street = names[rng() % names.size()];
        // Stays within the numbers the roads cover: with 5 roads per street the draw gives 2 to
        // 201, and each of those lies on exactly one road.
        const std::string number = std::to_string(2 + rng() % (40 * roadsPerStreet));
        MDB_mdr_ainfo_type results[50];
        MDB_addr_hit_type work[16];
        MDB_mdr_search_type ws;
        ws.name = gName;
        ws.name_length = sizeof gName;
        ws.flags = MDB_MDR_MODE_PREFIX;
        Time(
            t,
            [&]() -> int {
                // Three steps make one query: find the street, collect its candidate roads from
                // the state left in ws, then look for the number on them. A failing step ends the
                // query early, and its time is still recorded.
                if (int st = MDB_mdr_street_first(&ix.mdr, street.c_str(), &ws, 0)) return st;
                MDB_mdr_cand_street_type cands[8];
                std::uint32_t n = 0;
                if (int st = MDB_mdr_find_streets(&ix.mdr, &ws, nullptr, 0, false, true, cands, 8, &n)) return st;
                const int st = MDB_mdr_addr_search(&ix.mdr, cands, n, number.c_str(), -1, 0, -1, results, 50, &line, 0,
                                                   work, 16, false);
                // Counts a query as exact when its first result has a map and its score lacks the
                // inexact bit; later results are not looked at.
                if (st == MDB_OK && results[0].map && !(results[0].hit.score & MDB_ADDR_INEXACT)) ++found;
                return MDB_NOT_FOUND;  // one search, no steps
            },
            []() -> int { return MDB_NOT_FOUND; });
    }
    std::printf("  address search (generated map of %d streets, %d roads each, numbers on every road): exact %zu / 2000\n",
                streets, roadsPerStreet, found);
    // The first and the first-50 columns cover the same work here, since the whole query runs
    // inside the first call.
    Report("address: street, candidates, number", t, 30);
    MDB_close_map(&map);
}

} // namespace

int main()
{
    const std::string extract = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (std::filesystem::exists(extract)) {
        const mapgen::SearchData_t data = mapgen::ReadSearchData(extract);
        support::RnMap_t plan;
        plan.number = 78000001;
        // Bounds this wide make the single planned map take in the whole extract.
        plan.north = plan.east = 0x7FFFFFFF;
        plan.south = plan.west = -0x7FFFFFFF;
        const support::SearchIndexContent_t content = mapgen::SearchContent(data, {plan}, "Liechtenstein");
        Index_t ix;
        if (!OpenIndex(ix, content)) return 1;
        Run("Liechtenstein (Map data (c) OpenStreetMap contributors, ODbL)", ix);
        // The same index with every letter's codes read from the sort table at each comparison,
        // as the search did before it read them once when the index opened.
        Index_t perLetter;
        if (!OpenIndex(perLetter, content)) return 1;
        // Must come after OpenIndex, which prepares the codes; clearing the flag makes comparisons
        // go back to the table.
        perLetter.mdr.fold.ready = false;
        Run("Liechtenstein, codes read per comparison", perLetter);
        // The same names with the Latin table of the fixtures, as the index was written before
        // it compared letters as they are written out.
        support::SearchIndexContent_t latin = content;
        latin.srt = support::BuildSrt({support::LatinSrtSection()});
        Index_t before;
        if (!OpenIndex(before, latin)) return 1;
        Run("Liechtenstein with the Latin table", before);
    } else {
        std::printf("Liechtenstein: skipped, the extract is not in ../shared/data/osm\n");
    }
    // The span covers making up the names, building the index and opening it.
    const auto start = Clock_t::now();
    const support::SearchIndexContent_t generated = Generated(5000, 50000, 100000);
    Index_t big;
    if (!OpenIndex(big, generated)) return 1;
    std::printf("generated index written in %.0f ms\n",
                std::chrono::duration<double, std::milli>(Clock_t::now() - start).count());
    Run("Generated (Latin table)", big);
    Index_t folded;
    if (!OpenIndex(folded, AsMapgenWrites(generated))) return 1;
    Run("Generated with velmor-mapgen's sort table", folded);
    // Reuses the open index instead of building another. The run with prepared codes has to come
    // first, because the flag is not set again.
    folded.mdr.fold.ready = false;
    Run("Generated with velmor-mapgen's sort table, codes read per comparison", folded);
    AddressBench(400, 5);
    return 0;
}
