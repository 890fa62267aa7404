#include "fnd/FND_FeatureSearch.h"

#include "fnd/FND_ResultComparison.h"
#include "fnd/FND_Strategy.h"
#include "glo/GLO_Exception.h"
#include "mapengine/queries/MDB_MdrSearch.h"
#include "mapengine/reading/MDB_Status.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Map.h"
#include "pal/PAL_CodePage.h"

#include <algorithm>
#include <map>

namespace fnd {

namespace {

constexpr std::uint32_t kFeaturePlaceFlags = 0x800;   // names of places and features, in display form
constexpr std::uint32_t kFeatureRegionFlags = 0x10;   // region and country names
constexpr std::size_t kFeatureTextChars = 150;

struct FeatureProgress_t {
    NameSearchControl_t* control = nullptr;
};

// The bar of a point search is indefinite: the engine's polls only ask for the cancel.
std::uint8_t OnFeatureSearchProgress(int, int, void* user)
{
    glo::Assert(user != nullptr, __FILE__, __LINE__);
    return static_cast<FeatureProgress_t*>(user)->control->Cancelled() ? 0 : 1;
}

// The number of UTF-8 characters of a text.
std::size_t FeatureCharCount(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// The index's city, region and country of a point.
std::string FeatureLocation(const mpl::FoundFeature_t& hit, mpl::MapDirectory_t& directory, mpl::Map_t* map)
{
    std::uint32_t city = 0, region = 0, country = 0;
    if (MDB_mdr_decode_place_ref(directory.Engine(), hit.poi.map, hit.poi.place, &city, &region, &country, false) !=
        MDB_OK)
        city = region = country = 0;
    const auto label = [&directory](std::uint32_t ref, std::uint32_t flags) {
        return ref == 0 || ref == 0xFFFFFFFFu ? std::string() : directory.GetLabel(ref, flags);
    };
    std::string cityText = label(city, kFeaturePlaceFlags);
    const std::string regionText = label(region, kFeatureRegionFlags), countryText = label(country, kFeatureRegionFlags);
    // A city lies in its own place: its name is not said twice.
    if (hit.type == 1 && directory.SameName(cityText, hit.name)) cityText.clear();
    // A point of no place of the index: the map's only region and country, if it has them.
    if (cityText.empty() && regionText.empty() && countryText.empty() && map != nullptr)
        return MapPlaceLocation(*map, -1, 0, 0);
    return JoinLocation(cityText, regionText, countryText);
}

// The maps of the hits, each opened once and shared by the results that lie in it.
class FeatureMaps_t {
public:
    explicit FeatureMaps_t(mpl::MapDirectory_t& directory) : directory_(directory) {}
    std::shared_ptr<mpl::Map_t> Get(std::uint32_t mapNumber)
    {
        std::shared_ptr<mpl::Map_t>& map = maps_[mapNumber];
        if (!map) map = std::make_shared<mpl::Map_t>(directory_.OpenMap(mapNumber));
        return map;
    }

private:
    mpl::MapDirectory_t& directory_;
    std::map<std::uint32_t, std::shared_ptr<mpl::Map_t>> maps_;
};

// The criteria's place and maps of one candidate.
void SetCandidate(mpl::FeatureCriteria_t& criteria, const mpl::CscFilterInfo_t& candidate)
{
    criteria.level = candidate.kind;
    criteria.placeId = candidate.placeId;
    criteria.countryId = candidate.countryId;
    criteria.maps.assign(candidate.maps.begin(), candidate.maps.end());
}

} // namespace

std::string CutText(const std::string& text, std::size_t max)
{
    std::size_t at = 0, chars = 0;
    while (at < text.size() && chars < max) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        ++chars;
    }
    return text.substr(0, at);
}

std::uint16_t FeatureKindType(std::uint8_t kind, bool* area)
{
    static const std::map<std::uint8_t, std::pair<std::uint16_t, bool>> kTypes = {
        {1, {0x0D, false}},  {2, {0x2A, false}},  {3, {0x2B, false}},  {4, {0x2C, false}},  {5, {0x2D, false}},
        {6, {0x2E, false}},  {7, {0x2F, false}},  {8, {0x30, false}},  {9, {0x28, false}},  {10, {0x59, false}},
        {11, {0x64, false}}, {12, {0x65, false}}, {13, {0x66, false}}, {14, {0x12, false}}, {64, {0x49, true}},
        {65, {0x65, true}},  {66, {0x65, true}},
    };
    const auto it = kTypes.find(kind);
    if (area != nullptr) *area = it != kTypes.end() && it->second.second;
    return it == kTypes.end() ? 0 : it->second.first;
}

FindResult_t MakeFeatureResult(const mpl::FoundFeature_t& hit, std::uint32_t kind, mpl::MapDirectory_t& directory,
                               std::shared_ptr<mpl::Map_t> map)
{
    FindResult_t result;
    result.featureId = hit.poi.object;
    result.subtype = hit.subtype;
    result.searchType = kind == kFeatureKindCity ? FindResult_t::City : FindResult_t::PointOfInterest;
    result.productId = directory.GetProductCode();
    result.mapId = map && map->IsOpen() ? map->GetMapId() : directory.GetMapId(hit.poi.map);
    bool area = false;
    result.type = FeatureKindType(hit.type, &area);
    result.physicalType = area ? FindResult_t::Area : FindResult_t::Point;
    result.name = hit.name;
    if (map && map->IsOpen()) {
        if (area) {
            const mpl::Area_t a = map->GetArea(hit.poi.object);
            result.position = geo::Position_t(a.area.south / 2 + (a.area.north - a.area.north / 2),
                                              a.area.west / 2 + (a.area.east - a.area.east / 2));
            if (a.area.label >= 0) result.name = MapLabelText(*map, static_cast<std::uint32_t>(a.area.label), kFeaturePlaceFlags);
        } else {
            const mpl::Point_t point = map->GetPoint(hit.poi.object);
            result.position = geo::Position_t(point.point.latitude, point.point.longitude);
            const std::string name = map->GetPointLabel(point.point, kFeaturePlaceFlags);
            if (!name.empty()) result.name = name;
            // A search without categories: the point's own type.
            if (result.type == 0) result.type = point.point.type;
        }
    }
    result.locationName = FeatureLocation(hit, directory, map.get());
    result.map = std::move(map);
    return result;
}

void RunFeatureSearch(FeatureSearchWork_t& work, NameSearchControl_t& control)
{
    glo::Assert(work.directory != nullptr, __FILE__, __LINE__);
    mpl::MapDirectory_t& directory = *work.directory;
    FeatureProgress_t progress{&control};
    const SmartMdrProgressCallback_t installed(directory, &OnFeatureSearchProgress, &progress);
    const CancelCheck_t cancelled = [&control] { return control.Cancelled(); };
    FeatureMaps_t maps(directory);
    for (const mpl::CscFilterInfo_t& candidate : work.candidates) {
        if (work.results.size() >= work.limit) break;
        CheckCancel(cancelled, __FILE__, __LINE__);
        SetCandidate(work.criteria, candidate);
        try {
            for (const mpl::FoundFeature_t& hit : directory.SearchFeatures(work.criteria)) {
                if (work.results.size() >= work.limit) break;
                CheckCancel(cancelled, __FILE__, __LINE__);
                work.results.push_back(MakeFeatureResult(hit, work.kind, directory, maps.Get(hit.poi.map)));
            }
        } catch (const mpl::SearchException_t&) {
            // The engine stopped by the cancel: the run ends as cancelled, not as a failure.
            CheckCancel(cancelled, __FILE__, __LINE__);
            throw;
        }
    }
    // A cancel that only the engine saw (it then ends its search with nothing) ends the run too.
    CheckCancel(cancelled, __FILE__, __LINE__);
    std::sort(work.results.begin(), work.results.end(),
              FeatureResultLess_t(directory.GetSortTable(), directory.GetCodePage()));
}

std::vector<std::string> FeatureNames(mpl::MapDirectory_t& directory, mpl::FeatureCriteria_t criteria,
                                      const std::string& text, std::size_t max)
{
    std::vector<std::string> names;
    if (text.empty() || max == 0) return names;
    criteria.name = CutText(text, kFeatureTextChars);
    criteria.mode = MDB_MDR_MODE_PREFIX;
    const MDB_srt_type* table = directory.GetSortTable();
    const std::uint16_t codePage = directory.GetCodePage();
    for (const mpl::FoundFeature_t& hit : directory.SearchFeatures(criteria)) {
        // Points of one name follow one another: each name once.
        if (!names.empty() && mpl::LabelEqual(table, pal::FromUtf8(codePage, names.back()), pal::FromUtf8(codePage, hit.name)))
            continue;
        names.push_back(hit.name);
        if (names.size() >= max) break;
    }
    return names;
}

std::string SelectFeatureText(mpl::MapDirectory_t& directory, mpl::FeatureCriteria_t criteria, const std::string& text,
                              bool partial)
{
    const std::string cut = CutText(text, kFeatureTextChars);
    if (cut.empty()) return std::string();
    criteria.name = cut;
    criteria.mode = MDB_MDR_MODE_PREFIX;
    mpl::FeatureRange_t range = directory.SearchFeatures(criteria);
    const auto first = range.begin();
    if (first == range.end()) return std::string();
    const std::size_t typed = FeatureCharCount(cut), found = FeatureCharCount(first->name);
    if (typed == found) return first->name;
    if (partial && typed < found) return cut;
    return std::string();
}

} // namespace fnd
