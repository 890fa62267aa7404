// Positions of city and point hits: a city record of the index leads to its map's LBL city
// record, which names the point that stands for the city; a point record names its object. The
// map is built with a place point (indexed) and two points of interest; the positions come
// from the map's own subdivision centre and offsets, not from the index.
#include "mapengine/queries/MDB_MdrPlace.h"

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_MdrSearch.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapFiles.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapSearch.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr std::int32_t kMdrPlaceLat = 0x080000, kMdrPlaceLon = 0x010000;

// LBL city record: given by a point (index, subdivision) or by a label; with the language word.
void MdrPlaceCity(std::string& out, bool byPoint, std::uint32_t value, std::uint16_t subdivision)
{
    const std::uint32_t first = byPoint ? (value & 0xFF) | std::uint32_t(subdivision) << 8 : value;
    const std::uint32_t parent = byPoint ? 0x8000 : 0, word = byPoint ? (value >> 8) << 8 : 0;
    for (int k = 0; k < 3; ++k) out.push_back(static_cast<char>(first >> (8 * k)));
    for (std::uint32_t v : {parent, word})
        for (int k = 0; k < 2; ++k) out.push_back(static_cast<char>(v >> (8 * k)));
}

struct MdrPlaceMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;
    MdrPlaceMap_t()
    {
        support::LblBuilder_t lbl;
        const std::uint32_t vaduz = lbl.AddLabel("VADUZ"), mill = lbl.AddLabel("MILL"), bank = lbl.AddLabel("BANK");
        const std::uint32_t hamlet = lbl.AddLabel("HAMLET");
        MdrPlaceCity(lbl.cities.bytes, true, 1, 1);       // city 1: the indexed point 1
        MdrPlaceCity(lbl.cities.bytes, false, hamlet, 0); // city 2: a name only
        MdrPlaceCity(lbl.cities.bytes, true, 9, 1);       // city 3: a point the map lacks
        lbl.cities.recSize = 7;
        lbl.citiesWord = 0x80000000u | 1u;
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = kMdrPlaceLat;
        s.lon = kMdrPlaceLon;
        s.halfWidth = 0x1000;
        s.halfHeight = 0x1000;
        const auto point = [](std::uint8_t type, int subtype, std::int16_t dlat, std::int16_t dlon, std::uint32_t label) {
            support::MapPoint_t p;
            p.type = type;
            p.subtype = subtype;
            p.dlat = dlat;
            p.dlon = dlon;
            p.label = label;
            return p;
        };
        s.indexed = {point(0x0D, -1, 100, -200, vaduz)};
        s.points = {point(0x2A, 1, -300, 50, mill), point(0x2F, 6, 7, 8, bank)};
        d.subdivs.push_back(s);
        const std::string lblBytes = lbl.Build();
        d.raw["LBL"] = support::Bytes_t(lblBytes.begin(), lblBytes.end());
        support::BuildMap(d).InstallInto(*image);
        if (MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)) != MDB_OK)
            throw std::runtime_error("map does not open");
    }
    ~MdrPlaceMap_t() { MDB_close_map(&map); }
};

} // namespace

TEST(MdrPlace, CitiesAndPointsAtTheirPoints)
{
    MdrPlaceMap_t m;
    support::SearchIndexContent_t content;
    content.mapIds = {101, 102};
    content.countries = {{"Arland", 1, 1}};
    // Cities: by point, by name only, a point the map lacks, an index beyond the map's table,
    // and a city of map 2, which is not available.
    content.cities = {{"Vaduz", 1, 1, 0, 1, 0}, {"Hamlet", 1, 2, 0, 1, 0}, {"Lost", 1, 3, 0, 1, 0},
                      {"Nowhere", 1, 9, 0, 1, 0}, {"Far", 2, 1, 0, 1, 0}};
    // Points: both points of the map (indexes after the one indexed point) and one beyond.
    content.pois = {{"Mill", 1, 2, 1, 0, 0x00010002, 0}, {"Bank", 1, 6, 0, 0, 0x00010003, 0},
                    {"Ghost", 1, 6, 0, 0, 0x00010007, 0}};
    support::SearchIndexInfo_t info;
    auto image = std::make_shared<support::MemImage_t>();
    image->Put("INDEX.MDR", support::BuildSearchIndex(content, &info));
    MDB_mdr_type mdr;
    ASSERT_EQ(MDB_mdr_open(&mdr, "INDEX", nullptr, support::MemImage_t::Location(image)), MDB_OK);

    MDB_mdr_place_pos_type at;
    // Without a map source nothing can be placed.
    EXPECT_EQ(MDB_mdr_city_position(&mdr, info.cityRec[0], &at), MDB_NOT_FOUND);
    struct Opened_t {
        MDB_map_type* map;
        int open = 0, closed = 0;
    } opened{&m.map};
    MDB_mdr_set_map_source(
        &mdr,
        [](void* user, std::uint32_t number, MDB_map_type** map) {
            auto* o = static_cast<Opened_t*>(user);
            if (number == 1) ++o->open;  // a map handed out
            *map = number == 1 ? o->map : nullptr;
            return number == 1 ? 0 : 3;
        },
        [](void* user, MDB_map_type*) { ++static_cast<Opened_t*>(user)->closed; }, &opened);

    const auto semi = [](std::int32_t units) { return units * 256; };
    struct Case_t {
        const char* what;
        bool city;
        std::uint32_t record;
        int status;
        std::uint32_t object;
        std::int32_t lat, lon;  // map units
        std::uint16_t type;
    };
    const Case_t cases[] = {
        {"city given by its point", true, info.cityRec[0], MDB_OK, 0x00010001, kMdrPlaceLat + 100, kMdrPlaceLon - 200, 0x0D},
        {"city given by a label", true, info.cityRec[1], MDB_NOT_FOUND, 0, 0, 0, 0},
        {"city whose point the map lacks", true, info.cityRec[2], MDB_BAD_DATA, 0, 0, 0, 0},
        {"city beyond the map's table", true, info.cityRec[3], MDB_BAD_DATA, 0, 0, 0, 0},
        {"city of a map that is not available", true, info.cityRec[4], MDB_NOT_FOUND, 0, 0, 0, 0},
        {"city record 0", true, 0, MDB_BAD_DATA, 0, 0, 0, 0},
        {"first point after the indexed one", false, info.poiRec[0], MDB_OK, 0x00010002, kMdrPlaceLat - 300, kMdrPlaceLon + 50, 0x2A},
        {"second point", false, info.poiRec[1], MDB_OK, 0x00010003, kMdrPlaceLat + 7, kMdrPlaceLon + 8, 0x2F},
        {"point the map lacks", false, info.poiRec[2], MDB_BAD_DATA, 0, 0, 0, 0},
        {"point beyond the section", false, 4, MDB_BAD_DATA, 0, 0, 0, 0},
    };
    for (const Case_t& k : cases) {
        opened.open = opened.closed = 0;
        const int st = k.city ? MDB_mdr_city_position(&mdr, k.record, &at) : MDB_mdr_poi_position(&mdr, k.record, &at);
        EXPECT_EQ(st, k.status) << k.what;
        // Every map handed out is closed again, also after a failure.
        EXPECT_EQ(opened.open, opened.closed) << k.what;
        if (st != MDB_OK || k.status != MDB_OK) continue;
        EXPECT_EQ(at.map, 1u) << k.what;
        EXPECT_EQ(at.object, k.object) << k.what;
        EXPECT_EQ(at.latitude, semi(k.lat)) << k.what;
        EXPECT_EQ(at.longitude, semi(k.lon)) << k.what;
        EXPECT_EQ(at.type, k.type) << k.what;
    }
    MDB_mdr_close(&mdr);
}
