// FND_MapCitySearch.cpp - cities of a map's own place tables.

#include "fnd/FND_MapCitySearch.h"

#include "fnd/FND_WaypointSearch.h"
#include "glo/GLO_Exception.h"
#include "mapengine/queries/MDB_LblCities.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Map.h"

#include <algorithm>

namespace fnd {

namespace {

constexpr std::uint32_t kMapCityNameFlags = 0x800;

// Every city of the map's table in the table's order, with its references, until visit says
// stop. The table is walked whole: a table kept in the order of the search index (not by name)
// cannot be searched by halves.
template <class Visit_t>
void ForEachMapCity(mpl::Map_t& map, const Visit_t& visit)
{
    MDB_city_search_type ws;
    ws.mode = 0;
    int matches = 0;
    int status = MDB_city_first(map.Record(), nullptr, false, -1, -1, &ws, &matches);
    while (status == MDB_OK) {
        MDB_point_addr_refs_type refs;
        refs.city = ws.found;
        if (MDB_point_addr_refs(map.Record(), &refs, true) == MDB_OK && !visit(refs)) return;
        status = MDB_city_next(map.Record(), &ws);
    }
    mpl::ThrowOnMdbError(status, __FILE__, __LINE__, mpl::MdbCheck_t::kEndAllowed, map.GetMapId());
}

std::string MapCityName(mpl::Map_t& map, const MDB_point_addr_refs_type& refs)
{
    return refs.city_label >= 0 ? MapLabelText(map, static_cast<std::uint32_t>(refs.city_label), kMapCityNameFlags)
                                : std::string();
}

} // namespace

std::vector<std::string> MapCityNames(mpl::Map_t& map, const std::string& text, std::size_t max)
{
    std::vector<std::string> names;
    if (text.empty() || max == 0 || !map.IsOpen()) return names;
    ForEachMapCity(map, [&](const MDB_point_addr_refs_type& refs) {
        const std::string name = MapCityName(map, refs);
        if (name.empty() || !BeginsNoCase(name, text) || std::find(names.begin(), names.end(), name) != names.end())
            return true;
        names.push_back(name);
        return names.size() < max;
    });
    return names;
}

std::vector<FindResult_t> FindMapCities(const std::shared_ptr<mpl::Map_t>& map, const std::string& text, std::size_t limit,
                                        std::uint32_t productCode)
{
    std::vector<FindResult_t> results;
    if (!map || !map->IsOpen() || limit == 0) return results;
    ForEachMapCity(*map, [&](const MDB_point_addr_refs_type& refs) {
        const std::string name = MapCityName(*map, refs);
        if (refs.point < 0 || !BeginsNoCase(name, text)) return true;
        const mpl::Point_t point = map->GetPoint(static_cast<std::uint32_t>(refs.point));
        FindResult_t result;
        result.searchType = FindResult_t::MapCity;
        result.name = name;
        result.position = geo::Position_t(point.point.latitude, point.point.longitude);
        result.productId = productCode;
        result.mapId = map->GetMapId();
        result.featureId = static_cast<std::uint32_t>(refs.point);
        result.type = point.point.type;
        result.subtype = point.point.subtype;
        const auto label = [&map](std::int32_t id) {
            return id > 0 ? MapLabelText(*map, static_cast<std::uint32_t>(id), 0x10) : std::string();
        };
        result.locationName = JoinLocation(std::string(), label(refs.region_label), label(refs.country_label));
        result.map = map;
        results.push_back(std::move(result));
        return results.size() < limit;
    });
    return results;
}

} // namespace fnd
