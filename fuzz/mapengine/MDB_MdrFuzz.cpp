// Fuzz target: a product's search index opened and searched. The input is 8 bytes of search
// criteria followed by the MDR file: byte 0 the match mode and flags, bytes 1-4 the text (up to
// the first 0), byte 5 a place kind and number, byte 6 a type-filter group, byte 7 its subtypes.
// Every entry point runs: opening, the record readers, names by kind, place references, the
// country and region walks, the city, street, point and postal-code searches, the positions of
// city and point records and the candidate streets of the address and intersection searches.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_AddrSearch.h"
#include "mapengine/queries/MDB_Isect.h"
#include "mapengine/queries/MDB_MdrPlace.h"
#include "mapengine/queries/MDB_MdrSearch.h"

#include "FUZZ_Check.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapSearch.h"

#include <cstring>
#include <string>

namespace {

constexpr int kMdrFuzzSteps = 40;

template <typename First, typename Next>
void MdrFuzzWalk(MDB_mdr_search_type& ws, First first, Next next)
{
    char name[64];
    ws.name = name;
    ws.name_length = sizeof name;
    int st = first();
    for (int i = 0; st == MDB_OK && i < kMdrFuzzSteps; ++i) {
        fuzzsupport::Require(std::memchr(name, 0, sizeof name) != nullptr, "found name terminated");
        st = next();
    }
    fuzzsupport::Require(st >= MDB_OK && st <= MDB_STOPPED, "search status");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8) return 0;
    auto image = std::make_shared<support::MemImage_t>();
    image->Put("INDEX.MDR", support::Bytes_t(data + 8, data + size));
    MDB_mdr_type mdr;
    if (MDB_mdr_open(&mdr, "INDEX", nullptr, support::MemImage_t::Location(image)) != MDB_OK) return 0;
    const std::uint32_t flags = data[0] & 0x0F;
    char text[5] = {};
    std::memcpy(text, data + 1, 4);

    // Records and names of the first few records of every section.
    char name[48];
    for (std::uint32_t n = 0; n <= 3; ++n) {
        MDB_mdr_city_type city;
        if (MDB_mdr_get_city(&mdr, &city, n) == MDB_OK) MDB_mdr_get_name(&mdr, &city, MDB_MDR_NAME_CITY, name, sizeof name, 0);
        MDB_mdr_street_type street;
        for (int list : {7, 20, 21, 22})
            if (MDB_mdr_list_street(&mdr, list, n, &street) == MDB_OK)
                MDB_mdr_get_name(&mdr, &street, MDB_MDR_NAME_STREET_START, name, sizeof name, 0x20006);
        MDB_mdr_get_name(&mdr, &n, MDB_MDR_NAME_POI, name, sizeof name, 0);
        MDB_mdr_postal_type postal;
        if (MDB_mdr_get_postal_code(&mdr, &postal, n) == MDB_OK) {
            MDB_mdr_get_name(&mdr, &postal, MDB_MDR_NAME_POSTAL, name, sizeof name, 0);
            std::uint32_t first = 0, count = 0;
            MDB_mdr_postal_range(&mdr, n, &first, &count);
        }
        MDB_mdr_region_entry_type region;
        if (MDB_mdr_get_region_entry(&mdr, &region, n) == MDB_OK)
            MDB_mdr_get_name(&mdr, &region, MDB_MDR_NAME_REGION_ENTRY, name, sizeof name, 0);
        MDB_mdr_country_entry_type country;
        if (MDB_mdr_get_country_entry(&mdr, &country, n) == MDB_OK)
            MDB_mdr_get_name(&mdr, &country, MDB_MDR_NAME_COUNTRY_ENTRY, name, sizeof name, 0);
        std::uint32_t value = 0, city_ref = 0, region_ref = 0, country_ref = 0;
        MDB_mdr_get_street_bits(&mdr, &value, n, 1 + (data[7] & 31), n * 3);
        MDB_mdr_decode_place_ref(&mdr, 1, n | (std::uint32_t(data[5]) << 8), &city_ref, &region_ref, &country_ref, n & 1);
        MDB_mdr_table_rec_type rec;
        MDB_read_table_rec(&mdr, &rec, n);
        MDB_mdr_read_type_rec(&mdr, &rec, n);
        std::uint32_t id = 0;
        std::int32_t number = 0;
        MDB_mdr_get_map_id(&mdr, n, &id);
        MDB_mdr_find_map(&mdr, id + n, &number);
        for (unsigned block = 1; block <= 3; ++block) {
            MDB_mdr_prefix_type desc;
            std::uint32_t first = 0, count = 0;
            if (MDB_mdr_prefix_open(&mdr, block, mdr.sec[5].count, &desc) == MDB_OK)
                MDB_mdr_prefix_range(&mdr, &desc, &first, &count, text);
        }
    }

    // The walks and searches.
    char walkName[32], walkCountry[32];
    MDB_mdr_walk_type walk;
    walk.name = walkName;
    walk.name_length = sizeof walkName;
    walk.country_name = walkCountry;
    walk.country_name_length = sizeof walkCountry;
    for (int st = MDB_mdr_country_first(&mdr, &walk), i = 0; st == MDB_OK && i < kMdrFuzzSteps; ++i)
        st = MDB_mdr_country_next(&mdr, &walk);
    walk.country_filter = data[5] & 3;
    for (int st = MDB_mdr_region_first(&mdr, &walk), i = 0; st == MDB_OK && i < kMdrFuzzSteps; ++i)
        st = MDB_mdr_region_next(&mdr, &walk);

    const std::uint32_t placeKinds[] = {0, MDB_MDR_PLACE_CITY, MDB_MDR_PLACE_REGION, MDB_MDR_PLACE_COUNTRY};
    MDB_mdr_search_type ws;
    ws.flags = flags;
    ws.place_kind = placeKinds[(data[5] >> 4) & 3];
    ws.place = data[5] & 7;
    ws.filter_mode = static_cast<std::uint8_t>((data[6] >> 5) & 7);
    ws.country_text = "A";
    ws.region_text = "B";
    MdrFuzzWalk(ws, [&] { return MDB_mdr_city_first(&mdr, text, &ws, 0); }, [&] { return MDB_mdr_city_next(&mdr, &ws); });
    ws.place_kind = placeKinds[(data[5] >> 4) & 3];
    ws.place = data[5] & 7;
    MdrFuzzWalk(ws, [&] { return MDB_mdr_street_first(&mdr, text, &ws, data[0] >> 4); },
                [&] { return MDB_mdr_street_next(&mdr, &ws); });
    // The candidate streets of the street found first, and the address and intersection
    // searches with them over a fixture map (every map number opens it).
    static const support::SearchTestMap_t fixture = support::BuildSearchTestMap();
    static MDB_map_type map;
    static const bool opened =
        MDB_open_map(&map, fixture.mapName.c_str(), nullptr, support::MemImage_t::Location(fixture.image)) == MDB_OK;
    fuzzsupport::Require(opened, "fixture map opens");
    MDB_mdr_set_map_source(
        &mdr,
        [](void*, std::uint32_t, MDB_map_type** m) {
            *m = &map;
            return 0;
        },
        nullptr, nullptr);
    // Positions of the first city and point records in the fixture map.
    for (std::uint32_t n = 0; n <= 3; ++n) {
        MDB_mdr_place_pos_type at;
        const int c = MDB_mdr_city_position(&mdr, n, &at), p = MDB_mdr_poi_position(&mdr, n, &at);
        fuzzsupport::Require(c == MDB_OK || c == MDB_BAD_DATA || c == MDB_NOT_FOUND, "city position status");
        fuzzsupport::Require(p == MDB_OK || p == MDB_BAD_DATA || p == MDB_NOT_FOUND, "point position status");
    }
    // The walks' name buffer was theirs: the search writes its name here.
    char streetName[64];
    ws.name = streetName;
    ws.name_length = sizeof streetName;
    if (MDB_mdr_street_first(&mdr, text, &ws, 0) == MDB_OK) {
        MDB_mdr_cand_street_type candidates[4];
        std::uint32_t count = 0;
        const int st = MDB_mdr_find_streets(&mdr, &ws, nullptr, 0, data[6] & 1, data[6] & 2, candidates, 4, &count);
        fuzzsupport::Require(count <= 4 && (st == MDB_OK || st == MDB_BAD_DATA || st == MDB_NO_ROOM), "candidates");
        MDB_line_type line;
        MDB_addr_hit_type hits[4];
        MDB_mdr_ainfo_type results[4];
        const std::int32_t place = (data[5] & 0x80) ? data[5] & 7 : -1;
        MDB_mdr_addr_search(&mdr, candidates, count, text, place, static_cast<std::uint8_t>((data[6] >> 2) & 3),
                            (data[6] & 0x10) ? 1 : -1, results, 4, &line, 0, hits, 4, data[7] & 1);
        MDB_isect_hit_type meetings[4];
        MDB_mdr_iinfo_type iresults[4];
        MDB_mdr_isect_search(&mdr, candidates, count, candidates, count, place, 1, -1, &line, 0, iresults, 4, meetings, 4);
    }
    MdrFuzzWalk(ws, [&] { return MDB_mdr_postal_first(&mdr, text, &ws); }, [&] { return MDB_mdr_postal_next(&mdr, &ws); });
    MdrFuzzWalk(ws, [&] { return MDB_mdr_poi_first(&mdr, text, &ws, 0); }, [&] { return MDB_mdr_poi_next(&mdr, &ws); });
    MDB_mdr_type_filter_type types[2];
    types[0].group = data[6] & 15;
    types[0].subtypes = data[7];
    types[1].group = 3;
    ws.types = types;
    ws.type_count = 1 + (data[7] >> 7);
    MdrFuzzWalk(ws, [&] { return MDB_mdr_poi_first(&mdr, text, &ws, 0); }, [&] { return MDB_mdr_poi_next(&mdr, &ws); });
    MDB_mdr_close(&mdr);
    return 0;
}
