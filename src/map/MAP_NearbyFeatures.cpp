// MAP_NearbyFeatures.cpp - the merged search under a pixel and its menu texts.

#include "map/MAP_NearbyFeatures.h"

#include "glo/GLO_Exception.h"
#include "map/MAP_FeatureTypeTable.h"

#include <algorithm>

namespace map {

namespace {

// Merges the searches of one Nearest_t into a NearbyResult_t and turns that result into feature
// records and menu texts. FindNearbyFeatures comes first, and what an earlier search found decides
// which lines and areas stay. NearbyFeatureRecords and FeatureChoiceTexts then walk the result in
// the same order, so entry n of the records and entry n of the texts are the same feature. An
// order changed in one must be changed in the other.
constexpr std::size_t kNearbyMaxPoints = 25;
constexpr std::uint32_t kNearbyFeatureString = 6118;
constexpr std::uint32_t kNearbyJunctionString = 6119;
constexpr std::uint32_t kNearbyFlaggedLineString = 6120;
constexpr std::uint32_t kNearbySpecialString = 6133;
constexpr std::uint32_t kNearbyCategoryString = 6160;
constexpr std::uint32_t kNearbySeparatorString = 4441;

// A digit with no matching argument disappears from the text, while a '%' without a digit after it
// is copied. Only one digit is read, so "%12" gives args[1] followed by "2".
std::string NearbyFormat(std::uint32_t id, const std::vector<std::string>& args)
{
    std::string text = glo::LoadString(id);
    // Placeholders in one pass, so a replacement holding "%1" is never read again.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            const std::size_t n = std::size_t(text[i + 1] - '0');
            if (n < args.size()) out += args[n];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The type 29 row must match the one in NearbyPointFilter, which leaves these points out of the
// other point search. If the two differ, a point shows up twice or not at all.
CategoryFilter_t NearbySpecialFilter() { return CategoryFilter_t(1, {{29, SubtypeBits({0, 1})}}); }

} // namespace

CategoryFilter_t NearbyPointFilter(const CategoryFilter_t* hidden)
{
    CategoryFilter_t f(0, {{20}, {21}, {30}, {31}, {261}, {262}, {259, SubtypeBits({1, 2})}, {264, SubtypeBits({1})},
                           {29, SubtypeBits({0, 1})}});
    if (hidden) {
        // The rows are merged as exclusions, so rows from a filter of another mode would be read
        // in the opposite sense. An empty filter adds nothing, whatever its mode.
        glo::Assert(hidden->Mode() == 0 || hidden->Rows().empty(), "MPL_Filter", 357);
        for (const auto& [type, bits] : hidden->Rows()) f.Add({type, bits});
    }
    return f;
}

NearbyResult_t FindNearbyFeatures(Nearest_t& search, const CategoryFilter_t& pointFilter)
{
    NearbyResult_t r;
    search.FindPoints(r.specialPoints, NearbySpecialFilter(), kNearbyMaxPoints);
    search.FindPoints(r.points, pointFilter, kNearbyMaxPoints);
    r.junction = search.FindJunction();
    // A junction of roads without names has nothing to say: no empty "Junction:" popup.
    std::vector<std::string>& named = r.junction.names;
    // The names are removed from the junction itself, so the record built later from r.junction
    // shows the same roads as junctionText.
    named.erase(std::remove_if(named.begin(), named.end(), [](const std::string& n) {
                    return n.find_first_not_of(" \t") == std::string::npos;
                }),
                named.end());
    r.junctionFound = !r.junction.names.empty();
    if (r.junctionFound) {
        static const std::string separator = glo::LoadString(kNearbySeparatorString);
        r.junctionText = r.junction.names.front();
        for (std::size_t i = 1; i < r.junction.names.size(); ++i) r.junctionText += separator + r.junction.names[i];
    }
    std::vector<Nearest_t::NearestLine_t> lines;
    search.Search(lines, true, NearestCategoriesForAvoidances());
    for (auto& l : lines) {
        // The first line of a name wins, also across maps, and keeps its place. Lines with an
        // empty name likewise shrink to one.
        const bool seen = std::any_of(r.lines.begin(), r.lines.end(), [&](const auto& k) { return k.name == l.name; });
        if (!seen) r.lines.push_back(std::move(l));
    }
    if (r.junctionFound) {
        r.lines.erase(std::remove_if(r.lines.begin(), r.lines.end(),
                                     [](const Nearest_t::NearestLine_t& l) {
                                         // The junction text already stands for the roads, so
                                         // these classes go; class 7 between the two ranges stays.
                                         const int c = GetLineTypeTable().Find(l.type, l.subtype);
                                         return (c >= 1 && c <= 6) || (c >= 8 && c <= 11);
                                     }),
                      r.lines.end());
    }
    search.FindAreas(r.areas);
    // Areas are left out of this sum, so Count() can't replace it: a spot with nothing but areas
    // must keep them all.
    if (r.points.size() + r.specialPoints.size() + r.lines.size() + (r.junctionFound ? 1 : 0) >= 1) {
        r.areas.erase(std::remove_if(r.areas.begin(), r.areas.end(),
                                     [](const Nearest_t::NearestArea_t& a) {
                                         return !((a.type == 0x87 || a.type == 0x81) && a.subtype == 4);
                                     }),
                      r.areas.end());
    }
    return r;
}

std::vector<NrstFeature_t> NearbyFeatureRecords(const NearbyResult_t& r, Window_t* window, const void* images,
                                                const NrstFeature_t::ImageFor_t& imageFor,
                                                mat::ElevationUnits_t elevationUnit)
{
    std::vector<NrstFeature_t> out;
    for (const auto& p : r.points) out.push_back(NrstFeature_t::FromPoint(window, p, images, imageFor, elevationUnit));
    for (const auto& p : r.specialPoints)
        out.push_back(NrstFeature_t::FromPoint(window, p, images, imageFor, elevationUnit));
    if (r.junctionFound) out.push_back(NrstFeature_t::FromJunction(window, r.junction));
    for (const auto& l : r.lines) {
        NrstFeature_t f = NrstFeature_t::FromLine(window, l);
        f.kind = NrstFeature_t::kLine;
        f.address.reset();
        // A value already set by FromLine has priority; the name is parsed only as a fallback.
        if (!f.value) f.value = NrstFeature_t::ParseValue(l.name);
        out.push_back(std::move(f));
    }
    for (const auto& a : r.areas) out.push_back(NrstFeature_t::FromArea(window, a));
    return out;
}

std::vector<std::string> FeatureChoiceTexts(const NearbyResult_t& r, const CategoryNameOf_t& categoryOf)
{
    std::vector<std::string> items;
    for (const auto& p : r.points) {
        // Calling an empty std::function throws, so the default categoryOf has to be tested first.
        const auto category = categoryOf ? categoryOf(p.type, p.subtype) : std::nullopt;
        items.push_back(category ? NearbyFormat(kNearbyCategoryString, {*category, p.name})
                                 : NearbyFormat(kNearbyFeatureString, {p.name}));
    }
    for (const auto& p : r.specialPoints) items.push_back(NearbyFormat(kNearbySpecialString, {p.name}));
    if (r.junctionFound) items.push_back(NearbyFormat(kNearbyJunctionString, {r.junctionText}));
    for (const auto& l : r.lines)
        items.push_back(NearbyFormat(l.byAddress ? kNearbyFlaggedLineString : kNearbyFeatureString, {l.name}));
    for (const auto& a : r.areas) items.push_back(NearbyFormat(kNearbyFeatureString, {a.name}));
    // Escaping comes last and once, so that it also covers the resource text; a second pass would
    // turn "&&" into "&&&&".
    for (auto& i : items) i = EscapeMenuText(i);
    return items;
}

std::string EscapeMenuText(std::string text)
{
    // The search resumes behind the pair just made: "R&D" becomes "R&&D" and goes on at index 3.
    // Resuming at index 2 would find the new '&' again and never end.
    for (std::size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 2)) text.insert(at, 1, '&');
    // The index stays put after an erase, so three quotes in a row also shrink to one. Writing i +
    // 1 < size instead of i < size - 1 keeps an empty text from wrapping around.
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == '"' && text[i + 1] == '"') text.erase(i, 1);
        else ++i;
    }
    return text;
}

} // namespace map
