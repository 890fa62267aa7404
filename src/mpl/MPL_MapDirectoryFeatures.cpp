// MPL_MapDirectoryFeatures.cpp - the point search of a product's map directory: the criteria
// become the engine's workspace (the text in the directory's code page, the category codes as
// type filters, the maps and the place), the engine's point records become found features.

#include "mpl/MPL_MapDirectory.h"

#include "glo/GLO_Exception.h"
#include "mapengine/queries/MDB_MdrSearch.h"
#include "mapengine/reading/MDB_Status.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_SearchParameters.h"
#include "pal/PAL_CodePage.h"

#include <cstring>

namespace mpl {

// Runs a point search over a map directory as a first/next pair behind a range. SearchFeatures
// hands the criteria and the two step methods to that range; GetFirstFeature fills a
// FeatureSearch_t workspace and asks the engine, and GetNextFeature goes on from the same
// workspace. The workspace owns the name buffer and the map and type lists, while the engine's
// struct inside it holds raw pointers to them, so Rebind must follow a copy or a change of the
// lists. The yes/no queries at the end read the engine's section counts.
void FeatureSearch_t::Rebind()
{
    ws.name = name;
    ws.name_length = sizeof name;
    // An empty list is passed as null with count 0, because data() of an empty vector may or may
    // not be null.
    ws.maps = maps.empty() ? nullptr : maps.data();
    ws.map_count = static_cast<std::uint32_t>(maps.size());
    ws.types = types.empty() ? nullptr : types.data();
    ws.type_count = static_cast<std::uint32_t>(types.size());
}

FeatureSearch_t& FeatureSearch_t::operator=(const FeatureSearch_t& other)
{
    if (this == &other) return *this;
    std::memcpy(name, other.name, sizeof name);
    ws = other.ws;
    maps = other.maps;
    types = other.types;
    codes = other.codes;
    // The copied ws still points into other's buffers here; without this call the copy would use
    // other's name and lists, and dangle once other is gone.
    Rebind();
    return *this;
}

namespace {

// The engine's place filter of a place filter's group.
void FeaturePlace(const FeatureCriteria_t& criteria, MDB_mdr_search_type& ws)
{
    ws.filter_mode = 0;
    switch (criteria.level) {
    case CscFilterInfo_t::kCity:
        ws.filter_mode = 1;
        ws.place_region = criteria.placeId;
        break;
    case CscFilterInfo_t::kState:
        ws.filter_mode = 3;
        ws.place_region = criteria.placeId;
        ws.place_country = criteria.countryId;
        break;
    case CscFilterInfo_t::kCountry:
        ws.filter_mode = 4;
        ws.place_country = criteria.countryId;
        break;
    default: break;
    }
}

void FillFoundFeature(MDB_mdr_type* mdr, FoundFeature_t& found, const FeatureSearch_t& ws, std::uint32_t codePage)
{
    found.record = ws.ws.current;
    ThrowOnMdbError(MDB_mdr_get_poi(mdr, &found.poi, found.record), __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
    found.name = pal::ToUtf8(codePage, ws.name);
    found.type = found.subtype = 0;
    // codes runs parallel to types, so one index reads both. With no type filters, or an index
    // past the list, type and subtype stay 0.
    if (ws.ws.type_index < ws.types.size()) {
        found.type = static_cast<std::uint8_t>(ws.codes[ws.ws.type_index]);
        found.subtype = ws.types[ws.ws.type_index].subtype;
    }
}

} // namespace

FeatureRange_t MapDirectory_t::SearchFeatures(const FeatureCriteria_t& criteria)
{
    using First_t = glo::GetFirst_t<MapDirectory_t, FoundFeature_t, FeatureSearch_t, FeatureCriteria_t>;
    using Next_t = glo::GetNext_t<MapDirectory_t, FoundFeature_t, FeatureSearch_t>;
    return FeatureRange_t(this, First_t(&MapDirectory_t::GetFirstFeature), Next_t(&MapDirectory_t::GetNextFeature),
                          criteria);
}

FoundFeature_t* MapDirectory_t::GetFirstFeature(FeatureSearch_t& ws, const FeatureCriteria_t& criteria)
{
    ws.maps = criteria.maps;
    ws.types.clear();
    ws.codes.clear();
    for (const auto& [code, bits] : criteria.types) {
        // The index's categories are 8-bit codes; a code it cannot hold finds nothing there.
        if (code > 0xFF) continue;
        MDB_mdr_type_filter_type f;
        f.group = static_cast<std::uint8_t>(code);
        // The mask for all subtypes is passed as 0, any other mask unchanged: bits 6 stay 6.
        f.subtypes = bits == kAllSubtypeBits ? 0 : bits;
        ws.types.push_back(f);
        ws.codes.push_back(code);
    }
    // Must come after the loop: push_back may move the vectors' storage, which would leave
    // pointers taken earlier dangling.
    ws.Rebind();
    ws.ws.flags = criteria.mode;
    FeaturePlace(criteria, ws.ws);
    // Criteria with type entries none of which the index can hold find nothing (not everything).
    if (!criteria.types.empty() && ws.types.empty()) return nullptr;
    const std::string text = pal::FromUtf8(codePage_, criteria.name);
    MDB_mdr_type* mdr = Engine();
    const int st = MDB_mdr_poi_first(mdr, text.c_str(), &ws.ws, 0);
    // No match is an ordinary empty result; other failures become an exception that carries the
    // searched name.
    if (st == MDB_NOT_FOUND) return nullptr;
    if (st != MDB_OK) throw SearchException_t(__FILE__, __LINE__, st, criteria.name);
    auto found = std::make_unique<FoundFeature_t>();
    FillFoundFeature(mdr, *found, ws, codePage_);
    // Until here the unique_ptr frees the record if FillFoundFeature throws. Afterwards the caller
    // owns it, and GetNextFeature refills or deletes it.
    return found.release();
}

void MapDirectory_t::GetNextFeature(FoundFeature_t*& current, FeatureSearch_t& ws)
{
    MDB_mdr_type* mdr = Engine();
    const int st = MDB_mdr_poi_next(mdr, &ws.ws);
    if (st == MDB_OK) {
        FillFoundFeature(mdr, *current, ws, codePage_);
        return;
    }
    // Deleted and nulled before the status check, so the caller holds no dangling pointer even if
    // the check throws.
    delete current;
    current = nullptr;
    ThrowOnMdbError(st, __FILE__, __LINE__, MdbCheck_t::kEndAllowed, 0);
}

bool MapDirectory_t::HasFeatures()
{
    return Engine()->sec[11].count != 0;
}

bool MapDirectory_t::HasStreets()
{
    return Engine()->sec[7].count != 0;
}

bool MapDirectory_t::HasPostalCodes()
{
    return Engine()->sec[6].count != 0;
}

bool MapDirectory_t::HasCityFeatures()
{
    MDB_mdr_type* mdr = Engine();
    // An empty section is answered here, so record 1 is read only when the section counts at least
    // one record.
    if (mdr->sec[9].count == 0) return false;
    MDB_mdr_table_rec_type first;
    ThrowOnMdbError(MDB_read_table_rec(mdr, &first, 1), __FILE__, __LINE__, MdbCheck_t::kStrict, 0);
    return first.first == 1;
}

FeatureCriteria_t MdrSearchParameters_t::BuildFeatureCriteria(const std::string& name, Items_t item, Items_t subItem,
                                                              const std::vector<std::uint32_t>& maps,
                                                              std::uint32_t mode) const
{
    FeatureCriteria_t criteria;
    criteria.name = name;
    const SubtypeMap_t codes = BuildCategoryMap(item, subItem);
    criteria.types.assign(codes.begin(), codes.end());
    criteria.maps = maps;
    criteria.mode = mode;
    return criteria;
}

} // namespace mpl
