// MAP_WindowContext.cpp - the right click: what lies under the point (8 pixels around it), a
// menu to choose one of several features, then the feature's context menu with its commands
// (centre on the feature, its properties).

#include "map/gui/MAP_Window.h"

#include "geo/GEO_Settings.h"
#include "map/MAP_FeatureTypeTable.h"
#include "map/MAP_NearbyFeatures.h"
#include "map/MAP_NrstFeature.h"
#include "map/draw/MAP_FeatureImages.h"
#include "map/draw/MAP_MplLabels.h"
#include "map/draw/MAP_MplNearestMap.h"
#include "map/draw/MAP_MplProperties.h"
#include "map/gui/MAP_Tool.h"
#include "mpl/MPL_SearchParameters.h"
#include "pal/gui/PAL_Menu.h"

#include <algorithm>
#include <utility>

namespace map {

namespace {

const NrstFeature_t& WindowContextEmptyFeature()
{
    static const NrstFeature_t empty;
    return empty;
}

// Puts the window's context state back to empty when the right click ends, however it ends.
class WindowContextReset_t {
public:
    WindowContextReset_t(std::shared_ptr<NrstFeature_t>& feature, std::optional<pal::gui::Point_t>& point)
        : feature_(feature), point_(point)
    {
        feature_.reset();
        point_.reset();
    }
    ~WindowContextReset_t()
    {
        feature_.reset();
        point_.reset();
    }
    WindowContextReset_t(const WindowContextReset_t&) = delete;
    WindowContextReset_t& operator=(const WindowContextReset_t&) = delete;

private:
    std::shared_ptr<NrstFeature_t>& feature_;
    std::optional<pal::gui::Point_t>& point_;
};

// The zoom level (from the least detailed end) a display class is shown at; none for the
// classes that only zoom in when the view is coarser.
std::optional<unsigned> WindowContextZoomForClass(int displayClass)
{
    if (displayClass >= 1 && displayClass <= 4) return 15;
    if (displayClass == 5 || displayClass == 6) return 17;
    if (displayClass >= 7 && displayClass <= 9) return 19;
    if (displayClass >= 10 && displayClass <= 13) return 23;
    return std::nullopt;
}

constexpr std::int32_t kWindowContextRadiusPixels = 8;

// The category a point's type falls in in the point-type catalogue, for the choice menu.
std::optional<std::string> WindowContextCategoryName(std::uint16_t type, std::uint8_t subtype)
{
    static const mpl::MdbSearchParameters_t catalogue;
    std::string category, subCategory;
    catalogue.GetCategoryNames(type, subtype, category, subCategory);
    if (category.empty()) return std::nullopt;
    return category;
}

} // namespace

const NrstFeature_t& Window_t::GetFeatureUnderCursor() const
{
    return featureUnderCursor_ ? *featureUnderCursor_ : WindowContextEmptyFeature();
}

NearbyResult_t Window_t::FindNearbyFeatures(pal::gui::Point_t point)
{
    if (!HasProduct() || !baseMap_.IsOpen()) return {};
    Nearest_t search;
    // Detailed maps only where they are drawn under the point, then the base map with the
    // layers it draws there.
    bool detailFound = false;
    if (DrawsDetailedMaps())
        for (auto& [id, entry] : detailMaps_)
            if (entry.usable && entry.coverage.Contains(point)) {
                search.maps.push_back({std::make_shared<MplNearestMap_t>(entry.map), true, true, true});
                detailFound = true;
            }
    // A base map drawn as one of the detailed maps is not drawn as the base map: it is searched
    // only as the detailed map it is (else its features came twice).
    const bool baseDrawn = !(detailFound && baseIsDetail_);
    const bool baseAreas = baseDrawn && (!detailFound || GetProduct().GetBaseMapFlag1() != 0);
    const bool baseLines = baseDrawn && (!detailFound || GetProduct().GetBaseMapFlag2() != 0);
    const bool basePoints = baseDrawn && (!detailFound || GetProduct().GetBaseMapFlag3() != 0);
    if (baseAreas || baseLines || basePoints)
        search.maps.push_back({std::make_shared<MplNearestMap_t>(baseMap_), baseAreas, baseLines, basePoints});
    search.centre = GetProjector().ScreenToPosition({point.x, point.y});
    // 8 pixels in metres at the current scale (the scale is semicircles of latitude per pixel).
    search.radius = static_cast<std::uint32_t>(std::max(1.0, 8 * GetProjector().GetScale() * 40007863.0 / 4294967296.0));
    search.level = static_cast<std::uint8_t>(std::min<int>(GetProjector().GetAdjustedDetailBits(), baseMap_.FinestLevelBits()));
    // Points the map hides are left out, except near the position a find dialog points out.
    bool requestNear = false;
    if (HasPopupRequest()) {
        const geo::Box_t bounds(GetProjector().ScreenToPosition({point.x + kWindowContextRadiusPixels, point.y - kWindowContextRadiusPixels}),
                                GetProjector().ScreenToPosition({point.x - kWindowContextRadiusPixels, point.y + kWindowContextRadiusPixels}));
        const std::int32_t lat = popupRequest_.position.GetLatitude();
        requestNear = !bounds.IsEmpty() && lat >= bounds.GetSouthWest().GetLatitude() &&
                      lat <= bounds.GetNorthEast().GetLatitude() &&
                      bounds.ContainsLongitude(popupRequest_.position.GetLongitude());
    }
    if (requestNear) return map::FindNearbyFeatures(search, NearbyPointFilter(nullptr));
    const CategoryFilter_t hidden = GetHiddenPointFilter();
    return map::FindNearbyFeatures(search, NearbyPointFilter(&hidden));
}

CategoryFilter_t Window_t::GetHiddenPointFilter() const
{
    CategoryFilter_t f(0, {{264, SubtypeBits({1})}});
    const int bits = GetProjector().GetAdjustedDetailBits();
    if (displayOptions_.services == 2 || (displayOptions_.services == 0 && bits < 24)) {
        for (std::uint16_t t : {41, 42, 43, 44, 45, 46, 48, 49, 64, 69, 70, 77, 267, 268, 269, 270, 271, 273}) f.Add({t});
        // Subtypes 0 to 23 but 4 of the two mixed types.
        const std::uint32_t mixed = 0x00FFFFFFu & ~(1u << 4);
        f.Add({47, mixed});
        f.Add({272, mixed});
    }
    if (!displayOptions_.soundings) {
        f.Add({259, SubtypeBits({1, 2})});
        f.Add({98});
    }
    return f;
}

void Window_t::SetPopupRequest(std::string text, const geo::Position_t& position, bool largeFont)
{
    popupRequest_.Set(popupHost_.get(), &GetProjector(), std::move(text), position, largeFont);
    if (HasWindow()) Invalidate(true);
}

void Window_t::ClearPopupRequest()
{
    const bool was = HasPopupRequest();
    popupRequest_.Clear();
    if (was && HasWindow()) Invalidate(true);
}

void Window_t::ShowPopupText(std::string text, const geo::Position_t& position)
{
    popupRequest_.Set(popupHost_.get(), &GetProjector(), std::move(text), position, true);
}

void Window_t::ShowPopupTextWithImage(std::string text, const geo::Position_t& position,
                                      const pal::gui::ImageList_t* images, int imageIndex)
{
    popupRequest_.SetWithImage(popupHost_.get(), &GetProjector(), std::move(text), position, images, imageIndex, true);
}

void Window_t::ShowPointPopup(std::string text, const mpl::Point_t& point)
{
    const geo::Position_t position(point.point.latitude, point.point.longitude);
    // Without pictures to be had: the text alone.
    ImageList_t* pictures = GetFeatureImages().Images();
    const int image = pictures ? FeatureIconFor(PointSymbolInputOf(point), pictures->MarineSource()) : 0;
    if (pictures && image != 0 && image < pictures->GetImageCount())
        ShowPopupTextWithImage(std::move(text), position, pictures, image);
    else
        ShowPopupText(std::move(text), position);
}

void Window_t::OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point)
{
    EndDragging();
    if (!currentTool_) return;
    if (!ScreenRegion().Contains(point) || currentTool_->IsLeftDown() || redrawPending_) {
        currentTool_->ResetRightButton();
        return;
    }
    WindowContextReset_t reset(featureUnderCursor_, contextPoint_);
    contextPoint_ = point;
    if (!SelectFeatureAt(point)) {
        currentTool_->ResetRightButton();
        popupRequest_.Clear();
        if (HasWindow()) Invalidate(true);
        return;
    }
    std::vector<pal::MenuItem_t> menu;
    FillContextMenu(menu, point);
    std::uint32_t id = 0;
    if (!menu.empty()) id = pal::gui::TrackPopupMenu(this, HasWindow() ? ClientToScreen(point) : point, menu);
    if (OnContextCommand(flags, point, id)) popupRequest_.Clear();
    if (HasWindow()) Invalidate(true);
}

bool Window_t::SelectFeatureAt(pal::gui::Point_t point)
{
    const NearbyResult_t result = FindNearbyFeatures(point);
    std::size_t index = 0;
    if (result.Count() > 1) {
        std::vector<pal::MenuItem_t> menu;
        for (std::string& text : FeatureChoiceTexts(result, WindowContextCategoryName)) {
            pal::MenuItem_t item;
            item.id = kChoiceCommandBase + static_cast<std::uint32_t>(menu.size());
            item.text = std::move(text);
            menu.push_back(std::move(item));
        }
        const std::uint32_t chosen = pal::gui::TrackPopupMenu(this, HasWindow() ? ClientToScreen(point) : point, menu);
        if (chosen < kChoiceCommandBase || chosen >= kChoiceCommandBase + menu.size()) return false;
        index = chosen - kChoiceCommandBase;
    }
    SetFeatureUnderCursor(result, index, point);
    return true;
}

void Window_t::SetFeatureUnderCursor(const NearbyResult_t& result, std::size_t index, pal::gui::Point_t point)
{
    // The records come in result order, one per entry.
    std::vector<NrstFeature_t> records = NearbyFeatureRecords(result, this, nullptr, {}, mat::ElevationUnits_t::Metres);
    if (index >= records.size()) return;
    featureUnderCursor_ = std::make_shared<NrstFeature_t>(std::move(records[index]));
    // The chosen feature is pointed out on the map while its menu is open.
    std::size_t at = index;
    const std::size_t points = result.points.size() + result.specialPoints.size();
    if (at < points) {
        const Nearest_t::NearestPoint_t& p =
            at < result.points.size() ? result.points[at] : result.specialPoints[at - result.points.size()];
        SetPopupRequest(p.name, geo::Position_t(p.point.latitude, p.point.longitude), true);
        return;
    }
    at -= points;
    if (result.junctionFound) {
        if (at == 0) {
            SetPopupRequest(result.junctionText, result.junction.position, true);
            return;
        }
        --at;
    }
    if (at < result.lines.size()) {
        SetPopupRequest(result.lines[at].name, result.lines[at].position, true);
        return;
    }
    // An area: its name under the click point.
    at -= result.lines.size();
    if (at < result.areas.size())
        SetPopupRequest(result.areas[at].name, GetProjector().ScreenToPosition({point.x, point.y}), true);
}

void Window_t::SetHeldFeature(const NrstFeature_t& feature)
{
    featureUnderCursor_ = std::make_shared<NrstFeature_t>(feature);
}

std::optional<std::string> Window_t::GetPropertiesMenuText()
{
    const NrstFeature_t& f = GetFeatureUnderCursor();
    if (!f.MayHaveProperties() || !f.HasProperties(ReadObjectDetails(f))) return std::nullopt;
    return std::string("&Properties...");
}

std::optional<std::string> Window_t::GetFeatureMenuText()
{
    const NrstFeature_t& f = GetFeatureUnderCursor();
    if (f.kind != NrstFeature_t::kPoint || !f.position) return std::nullopt;
    return std::string("&Center on Feature");
}

void Window_t::AppendMenuSeparator(std::vector<pal::MenuItem_t>& menu)
{
    if (menu.empty()) return;
    pal::MenuItem_t separator;
    separator.kind = pal::MenuItemKind_t::kSeparator;
    menu.push_back(separator);
}

void Window_t::FillContextMenu(std::vector<pal::MenuItem_t>& menu, pal::gui::Point_t)
{
    const std::optional<std::string> featureText = GetFeatureMenuText();
    const std::optional<std::string> propertiesText = GetPropertiesMenuText();
    if (featureText || propertiesText) AppendMenuSeparator(menu);
    const auto add = [&menu](std::uint32_t id, std::string text) {
        pal::MenuItem_t item;
        item.id = id;
        item.text = std::move(text);
        menu.push_back(std::move(item));
    };
    if (featureText) add(kCmdCenterOnFeature, *featureText);
    const NrstFeature_t& f = GetFeatureUnderCursor();
    if (f.kind == NrstFeature_t::kPoint && f.type == 29) add(kCmdSpecialProperties, "&Properties...");
    else if (propertiesText) add(kCmdProperties, *propertiesText);
}

const geo::Grid_t& Window_t::PositionGrid() const { return geo::GetSettings().GetGrid(); }

bool Window_t::OnContextCommand(std::uint32_t, pal::gui::Point_t, std::uint32_t id)
{
    switch (id) {
    case kCmdCenterOnFeature:
        if (currentTool_) currentTool_->ResetRightButton();
        CenterOnFeature();
        break;
    case kCmdProperties:
    case kCmdSpecialProperties:
        ShowProperties(GetFeatureUnderCursor(), DisplayMarineUnits(), &PositionGrid());
        break;
    default:
        if (currentTool_) currentTool_->ResetRightButton();
        break;
    }
    return true;
}

void Window_t::CenterOnFeature()
{
    const NrstFeature_t& f = GetFeatureUnderCursor();
    // The menu offers the command only for features with a position.
    if (!f.position) return;
    SetCenter(*f.position);
    const unsigned count = scale_->GetTable().GetLevelCount();
    if (count == 0) return;
    const std::optional<unsigned> level = WindowContextZoomForClass(GetFeatureTypeTable().Find(f.type, f.subtype));
    // A level beyond this table's most detailed one shows the most detailed one.
    if (level) SelectZoomLevel(std::min(*level, count - 1));
    else SetZoomLevel(std::min(23u, count - 1));
}

} // namespace map
