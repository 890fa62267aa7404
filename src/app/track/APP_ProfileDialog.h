#ifndef APP_PROFILEDIALOG_H
#define APP_PROFILEDIALOG_H
// APP_ProfileDialog.h - what the route and the track elevation profile dialogs share: the plot
// window (distance against elevation over earth-coloured bands, the curve red where elevations
// were filled in, route-point symbols for routes), its selector and elevation axis, and the
// dialog with its toolbar (markers A and B, zoom tool, zoom in and out, clear), size grip and
// saved window rectangle. The two dialogs differ in where the data come from and how a zoom
// gets its new data.

#include "app/track/APP_VerticalProfileScale.h"
#include "app/track/APP_VerticalProfileSelector.h"
#include "app/track/APP_VerticalProfiler.h"

#include "afx/AFX_Dialog.h"
#include "afx/AFX_DialogToolBar.h"
#include "pal/gui/PAL_Menu.h"
#include "plt/PLT_Window.h"

#include <memory>
#include <vector>

namespace app {

// Ids of the profile dialogs' template, controls and commands.
enum ProfileIds_t : std::int32_t {
    kProfileTemplate = 8741, kProfilePlot = 8918, kProfileToolBarPlace = 8822, kProfileMarkers = 9313,
    kProfileToolBar = 9262, kProfileAccelerators = 9357,
    kCmdProfileMarkerA = 9263, kCmdProfileMarkerB = 9260, kCmdProfileZoomTool = 9295, kCmdProfileZoomIn = 9296,
    kCmdProfileZoomOut = 9297, kCmdProfileClear = 9261,
    kStrProfileDistance = 9101, kStrProfileElevation = 9063,
};

constexpr std::int32_t kKnownElevationColour = 0x505050;
constexpr std::int32_t kEstimatedElevationColour = 0x0000FF;

// The plot settings of the profiles (the track's markers are yellow, the route's red).
plt::WindowSettings_t ProfileWindowSettings(pal::gui::Color_t markerBrush, const gdi::ImageList_t* symbols);

class VerticalProfileWindow_t : public plt::Window_t {
public:
    // Symbols may be null (the track profile has none).
    VerticalProfileWindow_t(const plt::WindowSettings_t& settings, const plt::CurveSeries_t& distances,
                            const plt::CurveSeries_t& elevations, const plt::SymbolSeries_t* symbolDistances,
                            const plt::SymbolSeries_t* symbolElevations, ProfileListenerIntf_t& listener);

    VerticalProfileSelector_t& Selector() { return *selector_; }
    VerticalProfileScale_t& ElevationScale() { return *elevation_; }
    plt::LinearXScale_t& DistanceScale() { return *distance_; }
    plt::AreaPlot_t& Area() { return *area_; }
    // The right click's work after the selector's: the elevation axis's settings. Tests answer
    // the dialog themselves.
    void SetScaleDialogRunner(VerticalProfileScale_t::RunDialog_t run) { runScaleDialog_ = std::move(run); }
    void OnRightUp(std::int32_t x, std::int32_t y) override;

private:
    plt::LinearInterpFunctor_t functor_;
    plt::LinearXScale_t* distance_;
    VerticalProfileScale_t* elevation_;
    plt::AreaPlot_t* area_;
    VerticalProfileSelector_t* selector_;
    VerticalProfileScale_t::RunDialog_t runScaleDialog_;
};

// Curve series from metres and samples: a point is red when it or the one before is estimated.
void MakeProfileSeries(const std::vector<double>& distances, const std::vector<ElevationSample_t>& elevations,
                       std::vector<plt::ConverterDataType_t>& xs, std::vector<plt::ConverterDataType_t>& ys);

// The display units of the map settings.
const mat::UnitEntry_t& ProfileDistanceUnit();
const mat::UnitEntry_t& ProfileElevationUnit();

class ProfileDialogBase_t : public afx::Dialog_t, public ProfileListenerIntf_t {
public:
    ProfileDialogBase_t(const char* source, pal::gui::Window_t* parent);
    ~ProfileDialogBase_t() override;

    VerticalProfileWindow_t& Window() { return *window_; }
    double VisibleLength() const noexcept { return visible_; }
    double TotalLength() const noexcept { return total_; }
    // The distance axis shows at least 5 ticks: zooming in is offered.
    bool CanZoomIn() const;
    bool CanZoomOut() const { return total_ - 1 >= visible_; }
    // The toolbar's and the accelerators' commands.
    bool RunCommand(std::int32_t id);

    // Zooms by the factor around the centre (metres from the start), the range kept inside.
    void Zoom(double centre, double factor);

    void OnZoomInAt() override;
    void OnZoomOutAt() override;
    void OnZoomToRange() override;

protected:
    // Shows [from, to] (metres) of the whole: the route samples it anew, the track clips.
    virtual void ShowRange(double from, double to) = 0;
    // After new data: the selector, the scales, the picture.
    void Refresh();
    // Builds the series from metres and samples with the units fixed at the first build.
    void RebuildSeries(const std::vector<double>& distances, const std::vector<ElevationSample_t>& elevations);
    void CreateWindow(const plt::WindowSettings_t& settings, const plt::SymbolSeries_t* symbolDistances,
                      const plt::SymbolSeries_t* symbolElevations);

    bool OnInitDialog() override;
    void OnCancel() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    void OnUpdateCommand(std::int32_t commandId, pal::gui::CommandState_t& state) override;
    bool PreTranslateKey(const pal::gui::KeyInput_t& key) override;
    void OnResize(std::int32_t width, std::int32_t height) override;

    plt::CurveSeries_t distances_, elevations_;
    plt::ConverterType_t distanceUnit_ = plt::kNoConverterType, elevationUnit_ = plt::kNoConverterType;
    double total_ = 0, visible_ = 0;

private:
    std::unique_ptr<VerticalProfileWindow_t> window_;
    bool initialised_ = false;
    afx::SizeGrip_t grip_;
    afx::DialogToolBar_t toolBar_;
    pal::gui::AcceleratorTable_t accelerators_;
};

} // namespace app

#endif
