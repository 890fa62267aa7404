// MDB_MdrPlace.cpp - positions of the cities and points of interest of a search index.

#include "mapengine/queries/MDB_MdrPlace.h"

#include "mapengine/queries/MDB_LblCities.h"
#include "mapengine/network/MDB_Search.h"
#include "mapengine/reading/MDB_Failure.h"
#include "mapengine/reading/MDB_Status.h"

namespace {

// Reads the point of object id `object` of the record's map into out.
int mdrPlaceReadPoint(MDB_mdr_type* mdr, std::uint32_t map_number, bool city, std::uint32_t city_index,
                      std::uint32_t object, MDB_mdr_place_pos_type* out)
{
    if (!mdr->map_open) return MDB_NOT_FOUND;
    MDB_map_type* map = nullptr;
    int st = mdr->map_open(mdr->map_user, map_number, &map);
    if (st == MDB_OK && !map) st = MDB_NOT_FOUND;
    if (st == MDB_OK && city) {
        MDB_lbl_place_type place;
        place.kind = 1;
        place.number = city_index;
        st = MDB_lbl_place_get(map, &place);
        // The index names a city its map does not have.
        if (st == MDB_NOT_FOUND) st = MDB_fail("MDR city: no such city in its map", city_index);
        else if (st == MDB_OK && place.ref == -1) st = MDB_NOT_FOUND;
        else if (st == MDB_OK) object = static_cast<std::uint32_t>(place.ref);
    }
    if (st == MDB_OK) {
        MDB_point_type point;
        point.subdivision = static_cast<std::uint16_t>(object >> 16);
        point.index = static_cast<std::uint16_t>(object & 0xFFFF);
        st = MDB_point_get(map, &point, nullptr);
        // A record that names an object its map lacks is bad data, not a missing point.
        if (st == MDB_NOT_FOUND) st = MDB_fail("MDR place: the map has no such point", object);
        if (st == MDB_OK) {
            out->object = object;
            out->latitude = point.latitude;
            out->longitude = point.longitude;
            out->type = point.type;
            out->subtype = point.subtype;
        }
    }
    if (map && mdr->map_close) mdr->map_close(mdr->map_user, map);
    return st;
}

} // namespace

int MDB_mdr_city_position(MDB_mdr_type* mdr, std::uint32_t n, MDB_mdr_place_pos_type* out)
{
    *out = MDB_mdr_place_pos_type{};
    MDB_mdr_city_type city;
    if (int st = MDB_mdr_get_city(mdr, &city, n)) return st;
    out->map = city.map;
    return mdrPlaceReadPoint(mdr, city.map, true, city.city_index, 0, out);
}

int MDB_mdr_poi_position(MDB_mdr_type* mdr, std::uint32_t n, MDB_mdr_place_pos_type* out)
{
    *out = MDB_mdr_place_pos_type{};
    MDB_mdr_poi_type poi;
    if (int st = MDB_mdr_get_poi(mdr, &poi, n)) return st;
    out->map = poi.map;
    return mdrPlaceReadPoint(mdr, poi.map, false, 0, poi.object, out);
}
