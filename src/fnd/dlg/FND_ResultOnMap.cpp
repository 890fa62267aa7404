// FND_ResultOnMap.cpp - a find result's picture, popup and properties.

#include "fnd/dlg/FND_ResultOnMap.h"

#include "glo/GLO_Exception.h"
#include "map/MAP_PointSymbol.h"
#include "map/draw/MAP_FeatureImages.h"
#include "map/draw/MAP_MplLabels.h"
#include "map/draw/MAP_MplNearestMap.h"
#include "map/draw/MAP_MplProperties.h"
#include "map/gui/MAP_Window.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Map.h"
#include "udb/gui/UDB_WaypointImages.h"

#include <QPixmap>

namespace fnd {

namespace {

// Pictures from this one on are added after the feature strip; a result without its map shows
// the plain marker instead.
constexpr int kFirstLateImage = 82;

// The nearest-feature view of a result's map, which keeps the map alive with it.
struct ResultMapHolder_t {
    std::shared_ptr<mpl::Map_t> held;
};
class ResultNearestMap_t : private ResultMapHolder_t, public map::MplNearestMap_t {
public:
    explicit ResultNearestMap_t(std::shared_ptr<mpl::Map_t> map)
        : ResultMapHolder_t{std::move(map)}, map::MplNearestMap_t(*held)
    {
    }
};

bool HoldsFeature(const FindResult_t& result)
{
    return result.map != nullptr && result.featureId != FindResult_t::kNoFeature;
}

QIcon IconOf(const pal::gui::ImageList_t* images, int index)
{
    if (images == nullptr || index < 0 || index >= images->GetCount()) return QIcon();
    const QImage& image = images->Get(index);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace

int ResultImage(const FindResult_t& result, map::ImageList_t* images)
{
    // A user waypoint carries its symbol; its dialogs show that.
    glo::Assert(result.searchType != FindResult_t::Waypoint, __FILE__, __LINE__);
    if (HoldsFeature(result) && result.searchType != FindResult_t::Address) {
        if (result.physicalType == FindResult_t::Area) return map::SymbolImageFor(result.type, result.subtype);
        glo::Assert(result.physicalType == FindResult_t::Point, __FILE__, __LINE__);
        const mpl::Point_t point = result.map->GetPoint(result.featureId);
        return map::FeatureIconFor(map::PointSymbolInputOf(point), images ? images->MarineSource() : map::MarineImageSource_t());
    }
    const int image = map::SymbolImageFor(result.type, result.subtype);
    return result.map == nullptr && image >= kFirstLateImage ? 1 : image;
}

QIcon ResultIcon(const FindResult_t& result)
{
    try {
        if (result.searchType == FindResult_t::Waypoint) {
            udb::WaypointImagesHolder& waypoints = udb::GetWaypointImages();
            return IconOf(waypoints.GetImages(), result.type);
        }
        map::ImageList_t* images = map::GetFeatureImages().Images();
        return IconOf(images, ResultImage(result, images));
    } catch (const glo::Exception_t&) {
        // A point its map no longer gives, or no pictures: the row without one.
        return QIcon();
    }
}

QIcon NoResultsIcon()
{
    try {
        return IconOf(map::GetFeatureImages().Images(), map::SymbolImageFor(0, 255));
    } catch (const glo::Exception_t&) {
        return QIcon();
    }
}

void ShowOnMap(FindResult_t& result, map::Window_t& window)
{
    if (result.GetMap() != nullptr && result.featureId != FindResult_t::kNoFeature && result.searchType != FindResult_t::MapCity) {
        glo::Assert(result.physicalType <= FindResult_t::Area, __FILE__, __LINE__);
        if (result.physicalType == FindResult_t::Point) {
            try {
                window.ShowPointPopup(result.name, result.map->GetPoint(result.featureId));
                return;
            } catch (const mpl::Exception_t&) {
                // The point cannot be read again: its name at its place.
            }
        }
        window.ShowPopupText(result.name, result.GetPosition());
        return;
    }
    if (result.searchType != FindResult_t::Waypoint) {
        window.ShowPopupText(result.name, result.GetPosition());
        return;
    }
    udb::WaypointImagesHolder& waypoints = udb::GetWaypointImages();
    window.ShowPopupTextWithImage(result.name, result.GetPosition(), waypoints.GetImages(), result.type);
}

map::NrstFeature_t ResultFeature(FindResult_t& result, map::Window_t* window)
{
    if (result.featureId == FindResult_t::kNoFeature || result.GetMap() == nullptr) return map::NrstFeature_t();
    glo::Assert(result.physicalType <= FindResult_t::Area, __FILE__, __LINE__);
    const map::NrstFeature_t::Kind_t kind =
        result.physicalType == FindResult_t::Point ? map::NrstFeature_t::kPoint : map::NrstFeature_t::kArea;
    map::ImageList_t* images = map::GetFeatureImages().Images();
    int image = -1;
    if (result.searchType != FindResult_t::Waypoint) {
        try {
            image = ResultImage(result, images);
        } catch (const mpl::Exception_t&) {
            image = -1;
        }
    }
    return map::NrstFeature_t(window, kind, result.name, result.featureId, std::make_shared<ResultNearestMap_t>(result.map),
                              result.type, result.subtype, image, images, result.GetPosition(), std::nullopt, std::string(),
                              std::nullopt);
}

bool HasProperties(FindResult_t& result, map::Window_t* window)
{
    const map::NrstFeature_t feature = ResultFeature(result, window);
    return feature.MayHaveProperties() && feature.HasProperties(map::ReadObjectDetails(feature));
}

bool ShowProperties(FindResult_t& result, map::Window_t* window)
{
    const map::NrstFeature_t feature = ResultFeature(result, window);
    if (!feature.MayHaveProperties()) return false;
    return map::ShowProperties(feature, map::DisplayMarineUnits());
}

} // namespace fnd
