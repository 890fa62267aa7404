/*
 * Turns address and intersection hits and user waypoints into find results, taking the shown texts
 * from the map a hit belongs to. Label numbers pass through MapLabelText, which yields UTF-8.
 * Region and country numbers are first looked up by MapPlaceName, and JoinLocation merges whatever
 * parts are not empty. The address and intersection makers need an open map and leave a share of
 * it in the result, while GetMap can open one later from the stored product and map numbers.
 */
#include "fnd/FND_FindResult.h"

#include "glo/GLO_Exception.h"
#include "mapengine/queries/MDB_LblCities.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Map.h"
#include "mpl/MPL_Utilities.h"
#include "pal/PAL_CodePage.h"
#include "win/WIN_Resource.h"

#include <vector>

namespace fnd {

namespace {

constexpr std::uint32_t kPlaceFlags = 0x800;   // names of places, in display form
constexpr std::uint32_t kRegionFlags = 0x10;   // region and country names
// Contains the 0x800 bit (0x86C & 0x800), so MapLabelText returns road names without a code page
// conversion.
constexpr std::uint32_t kRoadFlags = 0x86C;    // road names of addresses and intersections

std::string FormatString(std::uint32_t id, const std::vector<std::string>& args)
{
    return win::LoadResourceString(id, __FILE__, __LINE__).Format(args, __FILE__, __LINE__);
}

} // namespace

// Probes for record 2: only a "not found" answer shows that the table ends before it, so success
// and any other error both give an empty name. An empty table ends up empty as well, because
// MapPlaceName then finds no record 1.
std::string SinglePlaceName(mpl::Map_t& map, std::uint8_t kind)
{
    MDB_lbl_place_type second;
    second.kind = kind;
    second.number = 2;
    if (MDB_lbl_place_get(map.Record(), &second) != MDB_NOT_FOUND) return std::string();
    return MapPlaceName(map, kind, 1);
}

std::string MapPlaceName(mpl::Map_t& map, std::uint8_t kind, std::uint32_t number)
{
    if (number == 0) return std::string();
    MDB_lbl_place_type place;
    place.kind = kind;
    place.number = number;
    // A number past the map's table counts as none.
    if (MDB_lbl_place_get(map.Record(), &place) != MDB_OK || place.label < 0) return std::string();
    return MapLabelText(map, static_cast<std::uint32_t>(place.label), kRegionFlags);
}

std::string MapLabelText(mpl::Map_t& map, std::uint32_t label, std::uint32_t flags)
{
    if (label == 0xFFFFFFFFu) return std::string();
    // The user-interface form comes in the program's own text (UTF-8).
    if ((flags & 0x800u) != 0) return map.GetLabel(label, flags);
    // A map that reports code page 0 has its labels read as Windows-1252.
    const std::uint16_t codePage = map.GetCodePage();
    return pal::ToUtf8(codePage != 0 ? codePage : 1252, map.GetLabel(label, flags));
}

std::string JoinLocation(const std::string& city, const std::string& region, const std::string& country)
{
    std::vector<std::string> parts;
    for (const std::string* text : {&city, &region, &country})
        if (!text->empty()) parts.push_back(*text);
    // Without this return an empty list would select string 7345, the intersection pattern. One
    // part selects 7346, two 7347 and three 7348.
    if (parts.empty()) return std::string();
    return FormatString(7345 + static_cast<std::uint32_t>(parts.size()), parts);
}

std::string MapPlaceLocation(mpl::Map_t& map, std::int32_t city, std::uint16_t region, std::uint16_t country)
{
    // City numbers count from 1, so both -1 and 0 fall through to the region and country numbers
    // below.
    if (city > 0) {
        MDB_point_addr_refs_type refs;
        refs.city = static_cast<std::uint32_t>(city);
        // A city that cannot be read throws here, so the labels below are used only after a
        // successful read.
        mpl::ThrowOnMdbError(MDB_point_addr_refs(map.Record(), &refs, true), __FILE__, __LINE__, mpl::MdbCheck_t::kStrict,
                             map.GetMapId());
        const auto label = [&map](std::int32_t id, std::uint32_t flags) {
            return id > 0 ? MapLabelText(map, static_cast<std::uint32_t>(id), flags) : std::string();
        };
        return JoinLocation(label(refs.city_label, kPlaceFlags), label(refs.region_label, kRegionFlags),
                            label(refs.country_label, kRegionFlags));
    }
    std::string regionText = MapPlaceName(map, 2, region);
    std::string countryText = MapPlaceName(map, 3, country);
    // The fallback is applied to region and country separately: a hit with a valid country but
    // region 0 keeps its country and gains a region only if the map has exactly one.
    if (regionText.empty()) regionText = SinglePlaceName(map, 2);
    if (countryText.empty()) countryText = SinglePlaceName(map, 3);
    return JoinLocation(std::string(), regionText, countryText);
}

FindResult_t MakeAddressResult(const MDB_mdr_ainfo_type& hit, std::uint32_t productCode, std::shared_ptr<mpl::Map_t> map)
{
    // Must come first, since the label reads below dereference the map.
    glo::Assert(map != nullptr && map->IsOpen(), __FILE__, __LINE__);
    FindResult_t result;
    result.searchType = FindResult_t::Address;
    result.position = geo::Position_t(hit.hit.lat, hit.hit.lon);
    result.matchOrder.Assign(hit.hit.score);
    result.productId = productCode;
    const std::string street = MapLabelText(*map, hit.hit.label, kRoadFlags);
    // A hit without a house number shows the bare street. Otherwise the map itself decides the
    // order of number and street.
    if (hit.hit.nearest > 0) {
        result.name = map->FormatAddress(std::to_string(hit.hit.nearest), street);
    } else {
        result.name = street;
    }
    result.locationName = MapPlaceLocation(*map, hit.hit.city, hit.hit.region, hit.hit.country);
    // The move comes last because it empties the local pointer, which the name and location reads
    // above still use.
    result.map = std::move(map);
    return result;
}

std::string MakeIntersectionName(const std::string& first, const std::string& second)
{
    return FormatString(7345, {first, second});
}

FindResult_t MakeIntersectionResult(const MDB_mdr_iinfo_type& hit, std::uint32_t productCode,
                                    std::shared_ptr<mpl::Map_t> map)
{
    glo::Assert(map != nullptr && map->IsOpen(), __FILE__, __LINE__);
    FindResult_t result;
    result.searchType = FindResult_t::Intersection;
    result.position = geo::Position_t(hit.hit.lat, hit.hit.lon);
    result.matchOrder.Assign(hit.hit.score);
    result.productId = productCode;
    result.name = MakeIntersectionName(MapLabelText(*map, hit.hit.first.label, kRoadFlags),
                                       MapLabelText(*map, hit.hit.second.label, kRoadFlags));
    // 0xFFFF stands for no region or country in these hits and is turned into 0, the value
    // MapPlaceLocation takes as none, so the map's single region or country can still fill in.
    result.locationName = MapPlaceLocation(*map, hit.hit.city, hit.hit.region == 0xFFFF ? 0 : hit.hit.region,
                                           hit.hit.country == 0xFFFF ? 0 : hit.hit.country);
    result.map = std::move(map);
    return result;
}

// Leaves map and mapId unset, so GetMap gives null, and leaves the location empty, so the display
// name is the name alone.
FindResult_t MakeWaypointResult(const std::string& name, const geo::Position_t& position, std::uint32_t productCode,
                                std::uint16_t symbol)
{
    FindResult_t result;
    result.searchType = FindResult_t::Waypoint;
    result.name = name;
    result.position = position;
    result.productId = productCode;
    result.type = symbol;
    return result;
}

// The returned pointer stays owned by the result and is valid only while the result or another
// holder keeps the map. A failed open is not remembered, so the next call tries again.
mpl::Map_t* FindResult_t::GetMap()
{
    if (!map && mapId != 0 && productId != 0) {
        try {
            map = std::make_shared<mpl::Map_t>(mpl::OpenProductMaps(productId, mapId, std::string()));
        } catch (const mpl::Exception_t&) {
            // No longer installed: the result works without its map.
        }
    }
    return map.get();
}

std::string FindResult_t::GetDisplayName() const
{
    if (locationName.empty()) return name;
    // No separator is added here. The Japanese location text already ends in ", ", so it can stand
    // directly before the name.
    return searchType == JapaneseAddress ? locationName + name : name + locationName;
}

} // namespace fnd
