// Search as you type over a product's search index: one search per added letter of city and
// street names, points by name and by category, with the time to the first 50 results, over the
// Liechtenstein extract (when ../shared/data is there) and a generated index of 50,000 streets
// and 100,000 points of interest. Prints percentiles against the goals (every keystroke's search
// under 10 ms at the 99th percentile).

#include "MapgenSearch.h"

#include "mapengine/search/MDB_MdrSearch.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapSearch.h"
#include "support/SUP_MapSrt.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock_t = std::chrono::steady_clock;

struct Index_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>();
    MDB_mdr_type mdr;
    std::vector<std::string> cities, streets, pois;
    std::size_t bytes = 0;
};

bool OpenIndex(Index_t& ix, const support::SearchIndexSpec_t& spec)
{
    const support::Bytes_t mdr = support::BuildSearchIndex(spec);
    ix.bytes = mdr.size();
    ix.image->Put("SEARCH.MDR", mdr);
    ix.image->Put("SEARCH.SRT", support::Bytes_t(spec.srt.begin(), spec.srt.end()));
    for (const auto& c : spec.cities) ix.cities.push_back(c.name);
    for (const auto& s : spec.streets) ix.streets.push_back(s.name);
    for (const auto& p : spec.pois) ix.pois.push_back(p.name);
    return MDB_mdr_open(&ix.mdr, "SEARCH", "SEARCH", support::MemImage_t::Location(ix.image)) == MDB_OK;
}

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
    int n = 0;
    while (st == MDB_OK && ++n < 50) st = next();
    const auto c = Clock_t::now();
    t.first.push_back(std::chrono::duration<double, std::milli>(b - a).count());
    t.fifty.push_back(std::chrono::duration<double, std::milli>(c - a).count());
    t.results += static_cast<std::size_t>(n);
}

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

void Report(const char* what, const Times_t& t, double goalMs)
{
    double total = 0;
    for (double x : t.fifty) total += x;
    const double p99 = Percentile(t.fifty, 0.99);
    std::printf("  %-34s %7zu searches  %9.0f /s  first p50 %6.3f ms  first 50: p50 %6.3f  p99 %6.3f  max %6.3f ms"
                "  goal p99 < %g ms: %s\n",
                what, t.fifty.size(), t.fifty.size() / (total / 1000.0), Percentile(t.first, 0.5), Percentile(t.fifty, 0.5),
                p99, Percentile(t.fifty, 1.0), goalMs, p99 < goalMs ? "met" : "MISSED");
}

char gName[256];

Times_t Typing(Index_t& ix, const std::vector<std::string>& names, std::size_t sample, int kind)
{
    Times_t t;
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < sample && !names.empty(); ++i) {
        const std::string& name = names[rng() % names.size()];
        for (std::size_t n = 1; n <= name.size(); ++n) {
            const std::string text = name.substr(0, n);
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

Times_t Categories(Index_t& ix, std::size_t rounds)
{
    Times_t t;
    std::mt19937 rng(9);
    const char* texts[] = {"", "B", "Ca", "Sch", "M"};
    for (std::size_t i = 0; i < rounds; ++i) {
        MDB_mdr_type_filter_type f;
        f.group = static_cast<std::uint8_t>(2 + rng() % 8);
        if (rng() % 2) f.subtypes = 1u << (rng() % 3);
        MDB_mdr_search_type ws;
        ws.name = gName;
        ws.name_length = sizeof gName;
        ws.flags = MDB_MDR_MODE_AT;
        ws.types = &f;
        ws.type_count = 1;
        const char* text = texts[rng() % 5];
        Time(t, [&] { return MDB_mdr_poi_first(&ix.mdr, text, &ws, 0); }, [&] { return MDB_mdr_poi_next(&ix.mdr, &ws); });
    }
    return t;
}

void Run(const char* title, Index_t& ix)
{
    std::printf("%s: %zu cities, %zu streets, %zu points, index %zu bytes\n", title, ix.cities.size(), ix.streets.size(),
                ix.pois.size(), ix.bytes);
    Report("city names as typed", Typing(ix, ix.cities, 300, 0), 10);
    Report("street names as typed", Typing(ix, ix.streets, 300, 1), 10);
    Report("point names as typed", Typing(ix, ix.pois, 300, 2), 10);
    Report("points by category", Categories(ix, 2000), 10);
}

support::SearchIndexSpec_t Generated(std::size_t cities, std::size_t streets, std::size_t pois)
{
    std::mt19937 rng(16);
    const char* syll[] = {"ba", "ka", "ri", "lo", "me", "tu", "sch", "an", "ber", "gi", "wa", "ld", "en", "dorf", "st", "ho"};
    auto word = [&](int parts) {
        std::string w;
        for (int i = 0; i < parts; ++i) w += syll[rng() % 16];
        w[0] = static_cast<char>(w[0] - 'a' + 'A');
        return w;
    };
    const char* kinds[] = {"strasse", "weg", "gasse", "platz", " Street", " Road", "allee"};
    support::SearchIndexSpec_t spec;
    const std::uint32_t maps = 16;
    for (std::uint32_t m = 1; m <= maps; ++m) {
        spec.mapIds.push_back(1000 + m);
        spec.countries.push_back({"Velmoria", m, 1});
    }
    std::vector<std::uint16_t> perMap(maps + 1, 0);
    for (std::size_t i = 0; i < cities; ++i) {
        const std::uint32_t m = 1 + static_cast<std::uint32_t>(i % maps);
        spec.cities.push_back({word(2 + static_cast<int>(rng() % 2)), m, ++perMap[m], 0, 1, 0});
    }
    for (std::size_t i = 0; i < streets; ++i) {
        const auto city = static_cast<std::int32_t>(rng() % cities);
        spec.streets.push_back({word(2 + static_cast<int>(rng() % 2)) + kinds[rng() % 7], spec.cities[static_cast<std::size_t>(city)].map, city, 0, 0});
    }
    for (std::size_t i = 0; i < pois; ++i) {
        const auto city = static_cast<std::int32_t>(rng() % cities);
        spec.pois.push_back({word(2 + static_cast<int>(rng() % 3)), spec.cities[static_cast<std::size_t>(city)].map,
                             static_cast<std::uint8_t>(2 + rng() % 8), static_cast<std::uint8_t>(rng() % 3), city, 0, 0});
    }
    spec.srt = support::BuildSrt({support::LatinSrtSection()});
    return spec;
}

} // namespace

int main()
{
    const std::string extract = std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
    if (std::filesystem::exists(extract)) {
        const mapgen::SearchData_t data = mapgen::ReadSearchData(extract);
        support::RnMap_t plan;
        plan.number = 78000001;
        plan.north = plan.east = 0x7FFFFFFF;
        plan.south = plan.west = -0x7FFFFFFF;
        Index_t ix;
        if (!OpenIndex(ix, mapgen::SearchSpec(data, {plan}, "Liechtenstein"))) return 1;
        Run("Liechtenstein (Map data (c) OpenStreetMap contributors, ODbL)", ix);
    } else {
        std::printf("Liechtenstein: skipped, the extract is not in ../shared/data/osm\n");
    }
    const auto start = Clock_t::now();
    Index_t big;
    if (!OpenIndex(big, Generated(5000, 50000, 100000))) return 1;
    std::printf("generated index written in %.0f ms\n",
                std::chrono::duration<double, std::milli>(Clock_t::now() - start).count());
    Run("Generated", big);
    std::printf("  address search (street and number): not measured, the address search is not built yet\n");
    return 0;
}
