// MAP_NrstFeature.cpp - nearest feature records from search hits.

#include "map/MAP_NrstFeature.h"

#include "glo/GLO_Exception.h"
#include "map/MAP_FeatureTypeTable.h"
#include "mat/MAT_UnitConverterTable.h"

#include <locale>
#include <sstream>

namespace map {

// Turns hits of the nearest search into display records: the four From functions copy a hit's
// names, ids and map into one record, with index -1 and no image list for the kinds that have no
// picture. Both constructors end in the one taking a list of names, so a single name becomes a
// list of one. Hit values arrive as text and pass through ParseValue, which leaves the record's
// value empty when the text is not a plain number.
NrstFeature_t::NrstFeature_t(Window_t* w, Kind_t k, std::string name, std::uint32_t id, std::shared_ptr<NearestMap_t> m,
                             std::uint16_t t, std::uint8_t s, int image, const void* list,
                             std::optional<geo::Position_t> pos, std::optional<double> v, std::string extra,
                             std::optional<NearestAddress_t> adr)
    : NrstFeature_t(w, k, std::vector<std::string>{std::move(name)}, id, std::move(m), t, s, image, list, pos, v,
                    std::move(extra), adr)
{
}

NrstFeature_t::NrstFeature_t(Window_t* w, Kind_t k, std::vector<std::string> n, std::uint32_t id,
                             std::shared_ptr<NearestMap_t> m, std::uint16_t t, std::uint8_t s, int image,
                             const void* list, std::optional<geo::Position_t> pos, std::optional<double> v,
                             std::string extra, std::optional<NearestAddress_t> adr)
    : value(v), address(adr), objectId(id), map(std::move(m)), type(t), subtype(s), imageIndex(image), imageList(list),
      names(std::move(n)), position(pos), extraText(std::move(extra)), kind(k), window(w)
{
}

std::optional<double> NrstFeature_t::ParseValue(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    // Reading "12" runs to the end of the text and skips this block; "12 " stops at the blank and
    // needs the second look, while "12 m" still has the m left and gives empty.
    if (in.fail() || !in.eof()) {
        // Trailing characters after the number: not a plain number.
        if (in.fail()) return std::nullopt;
        in >> std::ws;
        if (!in.eof()) return std::nullopt;
    }
    return v;
}

NrstFeature_t NrstFeature_t::FromPoint(Window_t* w, const Nearest_t::NearestPoint_t& hit, const void* list,
                                       const ImageFor_t& imageFor, mat::ElevationUnits_t elevationUnit)
{
    geo::Position_t at(hit.point.latitude, hit.point.longitude);
    NrstFeature_t f(w, kPoint, hit.name, hit.objectId, hit.map, hit.type, hit.subtype, 0, list, at, std::nullopt, {},
                    std::nullopt);
    // Without a list or an image function the record keeps index 0 and its position; the map is
    // only required when an image has to be looked up.
    if (list && imageFor) {
        glo::Assert(hit.map != nullptr, "GLO_Optional", 105);
        const int image = imageFor(hit.map->GetPoint(hit.objectId));
        // Image 0 means no picture, so list and position are dropped together and the index stays
        // 0.
        if (image == 0) {
            f.imageList = nullptr;
            f.position.reset();
        } else {
            f.imageIndex = image;
        }
    }
    if (!hit.valueText.empty()) {
        f.value = ParseValue(hit.valueText);
        // Only features the type table classes as 30 get the suffix: "120" becomes ", 120 " and
        // the unit's short name. The text is used as it stands, even if it did not parse.
        if (GetFeatureTypeTable().Find(hit.point.type, hit.point.subtype) == 30)
            f.extraText = ", " + hit.valueText + " " +
                          mat::UnitConverterTable_t::Instance().GetElevationConverter(elevationUnit).GetSmallName();
    }
    return f;
}

NrstFeature_t NrstFeature_t::FromJunction(Window_t* w, const Nearest_t::NearestIntersection_t& hit)
{
    // A hit without a line has id -1, which converts to 0xFFFFFFFF, the same value as the record's
    // default object id.
    return NrstFeature_t(w, kJunction, hit.names, std::uint32_t(hit.lineId), hit.map, hit.type, hit.subtype, -1, nullptr,
                         hit.position, std::nullopt, {}, std::nullopt);
}

NrstFeature_t NrstFeature_t::FromLine(Window_t* w, const Nearest_t::NearestLine_t& hit)
{
    // The address is passed on only for hits named by address; otherwise one present in the hit is
    // left out.
    return NrstFeature_t(w, hit.byAddress ? kAddress : kLine, hit.name, hit.objectId, hit.map, hit.type, hit.subtype, -1,
                         nullptr, hit.position, ParseValue(hit.valueText), {},
                         hit.byAddress ? hit.address : std::nullopt);
}

NrstFeature_t NrstFeature_t::FromArea(Window_t* w, const Nearest_t::NearestArea_t& hit)
{
    return NrstFeature_t(w, kArea, hit.name, hit.objectId, hit.map, hit.type, hit.subtype, -1, nullptr, std::nullopt,
                         std::nullopt, {}, std::nullopt);
}

} // namespace map
