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

constexpr std::uint32_t kIndexCityFlags = 0x800;   // names of places and features, in display form
constexpr std::uint32_t kIndexRegionFlags = 0x10;   // region and country names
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

// The index's city, region and country of a point, as a hit of its map.
FeatureHit_t FeatureIndexHit(const mpl::FoundFeature_t& hit, mpl::MapDirectory_t& directory)
{
    FeatureHit_t place;
    place.featureId = hit.poi.object;
    place.kind = hit.type;
    place.subtype = hit.subtype;
    std::uint32_t city = 0, region = 0, country = 0;
    if (MDB_mdr_decode_place_ref(directory.Engine(), hit.poi.map, hit.poi.place, &city, &region, &country, false) !=
        MDB_OK)
        city = region = country = 0;
    const auto label = [&directory](std::uint32_t ref, std::uint32_t flags) {
        return ref == 0 || ref == 0xFFFFFFFFu ? std::string() : directory.GetLabel(ref, flags);
    };
    place.city = label(city, kIndexCityFlags);
    place.region = label(region, kIndexRegionFlags);
    place.country = label(country, kIndexRegionFlags);
    // A city lies in its own place: its name is not said twice.
    if (hit.type == 1 && directory.SameName(place.city, hit.name)) place.city.clear();
    return place;
}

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

FindResult_t MakeFeatureResult(const mpl::FoundFeature_t& hit, std::uint32_t kind, mpl::MapDirectory_t& directory,
                               std::shared_ptr<mpl::Map_t> map)
{
    const std::uint32_t searchType = kind == kFeatureKindCity ? FindResult_t::City : FindResult_t::PointOfInterest;
    FindResult_t result = MakeFeatureResult(map, directory.GetProductCode(), FeatureIndexHit(hit, directory), searchType);
    result.mapId = map->GetMapId();
    // A point its map gives no name: the index's name of it.
    if (result.name.empty()) result.name = hit.name;
    return result;
}

void RunFeatureSearch(FeatureSearchWork_t& work, NameSearchControl_t& control)
{
    glo::Assert(work.directory != nullptr, __FILE__, __LINE__);
    mpl::MapDirectory_t& directory = *work.directory;
    FeatureProgress_t progress{&control};
    const SmartMdrProgressCallback_t installed(directory, &OnFeatureSearchProgress, &progress);
    const CancelCheck_t cancelled = [&control] { return control.Cancelled(); };
    HitMaps_t maps(directory);
    for (const mpl::CscFilterInfo_t& candidate : work.candidates) {
        if (work.results.size() >= work.limit) break;
        CheckCancel(cancelled, __FILE__, __LINE__);
        SetCandidate(work.criteria, candidate);
        try {
            for (const mpl::FoundFeature_t& hit : directory.SearchFeatures(work.criteria)) {
                if (work.results.size() >= work.limit) break;
                CheckCancel(cancelled, __FILE__, __LINE__);
                std::shared_ptr<mpl::Map_t> map = maps.Get(hit.poi.map);
                // A hit of a map that is not there to read is no place to show.
                if (!map->IsOpen()) continue;
                work.results.push_back(MakeFeatureResult(hit, work.kind, directory, std::move(map)));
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
