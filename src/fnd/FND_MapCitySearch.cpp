// FND_MapCitySearch.cpp - cities of a map's own place tables.

#include "fnd/FND_MapCitySearch.h"

#include "fnd/FND_WaypointSearch.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_MBString.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/queries/MDB_LblCities.h"
#include "mapengine/reading/MDB_Srt.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Map.h"
#include "pal/PAL_CodePage.h"

#include <algorithm>

namespace fnd {

namespace {

constexpr std::uint32_t kMapCityNameFlags = 0x800;

// Whether the map's city table is kept in the order of its names (the map's city search works
// by halves over it; a table in the order of a search index is not).
bool MapCitiesSorted(const mpl::Map_t& map) { return (map.Record()->lbl.flags & 2) != 0; }

// The cities of the map from its city search (a table sorted by name), in its order, until visit
// says stop: with mode 3 the cities whose names begin with the text, the search ending at the
// first that does not; with mode 0 every city from the first that sorts at the text on, ended
// here at the first whose name does not begin with the text. The text is UTF-8; the search
// takes it in the map's code page, upper-cased in the map's locale.
template <class Visit_t>
void ForEachSearchedCity(mpl::Map_t& map, const std::string& text, std::uint32_t mode, const Visit_t& visit)
{
    mpl::MdbCityCriteria_t criteria;
    criteria.name = glo::ToUpper(pal::FromUtf8(map.GetCodePage(), text), map.GetLocale());
    criteria.mode = mode;
    const MDB_srt_type* srt = MDB_map_srt(map.Record());
    for (const mpl::FoundMdbCity_t& found : map.CitySearch(criteria)) {
        MDB_point_addr_refs_type refs;
        refs.city = found.city;
        mpl::ThrowOnMdbError(MDB_point_addr_refs(map.Record(), &refs, true), __FILE__, __LINE__, mpl::MdbCheck_t::kStrict,
                             map.GetMapId());
        if (mode == 0) {
            // A sorted table holds the names that begin with the text in one run.
            char name[152] = {};
            if (refs.city_label >= 0)
                MDB_lbl_read_text(map.Record(), static_cast<std::uint32_t>(refs.city_label), name, sizeof name, 0);
            if (!mpl::SortPrefixEqual(srt, name, criteria.name.c_str())) return;
        }
        if (!visit(refs)) return;
    }
}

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

// The cities for a text: through the map's city search where its table is sorted by name (mode
// 0 for suggestions, 3 for a find), else over the whole table; the visitor still tests names.
template <class Visit_t>
void ForEachCityFor(mpl::Map_t& map, const std::string& text, std::uint32_t mode, const Visit_t& visit)
{
    if (MapCitiesSorted(map) && !text.empty()) ForEachSearchedCity(map, text, mode, visit);
    else ForEachMapCity(map, visit);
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
    ForEachCityFor(map, text, 0, [&](const MDB_point_addr_refs_type& refs) {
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
    ForEachCityFor(*map, text, 3, [&](const MDB_point_addr_refs_type& refs) {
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
