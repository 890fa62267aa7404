// APP_ProfileDialog.cpp - the profile window and the dialog base of the route and track profiles.
#include "app/track/APP_ProfileDialog.h"

#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"

#include "afx/AFX_InitControlMember.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/PAL_ResourceTemplates.h"
#include "win/WIN_Exception.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_Resource.h"

namespace app {

namespace {

constexpr std::uint32_t kResourceMissing = 1814;  // the resource name is not found
constexpr pal::gui::Color_t kBlack = 0, kWhite = 0xFFFFFF;

plt::PenSettings_t Solid(std::int32_t width, pal::gui::Color_t colour)
{
    return {pal::gui::PenStyle_t::kSolid, width, colour};
}

// Runs in the dialog's initialiser list, so a missing resource throws before the dialog object is
// complete. The source text names the calling dialog in the error.
pal::gui::AcceleratorTable_t LoadProfileAccelerators(const char* source)
{
    const auto& module = win::GetResourceModule();
    const auto bytes = module.GetFile().Find(pal::ResourceKind_t::kAccelerators, kProfileAccelerators);
    if (!bytes) throw win::Error_t(source, __LINE__, kResourceMissing);
    return pal::gui::AcceleratorTable_t(pal::DecodeAccelerators(*bytes, module.GetPath(), "accelerators 9357"));
}

} // namespace

plt::WindowSettings_t ProfileWindowSettings(pal::gui::Color_t markerBrush, const gdi::ImageList_t* symbols)
{
    plt::WindowSettings_t s;
    s.frame = Solid(1, kBlack);
    s.background = kWhite;
    s.x = {Text(kStrProfileDistance), 0, 5, 2, kBlack};
    s.y = {Text(kStrProfileElevation), 4, 5, 2, kBlack};
    s.stripes = {0x6694B9, 0xBDF39C, Solid(1, kBlack)};
    s.area.fillToBottom = false;
    s.area.markerRadius = 0;
    s.area.markerPen = Solid(1, kBlack);
    s.area.markerBrush = markerBrush;
    s.area.lineWidth = 2;
    s.area.fill = 0xFEFFDD;
    s.overlay = {symbols, Solid(1, kBlack), kWhite};
    s.selector = {Solid(1, kBlack), kBlack};
    return s;
}

// --- the window

VerticalProfileWindow_t::VerticalProfileWindow_t(const plt::WindowSettings_t& settings,
                                                 const plt::CurveSeries_t& distances,
                                                 const plt::CurveSeries_t& elevations,
                                                 const plt::SymbolSeries_t* symbolDistances,
                                                 const plt::SymbolSeries_t* symbolElevations,
                                                 ProfileListenerIntf_t& listener)
    : plt::Window_t(settings), functor_(distances, elevations)
{
    // The scales come first because the projector, the plots and the background are built on them.
    // The raw pointers kept in the members stay valid when the unique pointers are moved to the
    // base class, as only the ownership changes hands.
    auto x = std::make_unique<plt::LinearXScale_t>(settings.x, distances);
    auto y = std::make_unique<VerticalProfileScale_t>(settings.y, elevations, YAxisRect());
    distance_ = x.get();
    elevation_ = y.get();
    auto projector = std::make_unique<plt::BasicProjector_t>(PlotRect(), *x, *y, functor_);
    auto area = std::make_unique<plt::AreaPlot_t>(settings.area, *projector, distances, elevations);
    area_ = area.get();
    auto selector = std::make_unique<VerticalProfileSelector_t>(settings.selector, *projector, distances, elevations,
                                                                PlotRect(), listener);
    selector_ = selector.get();
    // The hand-over to the base class starts here, but x, y and projector go last: the background
    // and the overlay still dereference them, and a moved unique pointer is null.
    SetBackground(std::make_unique<plt::StripedBackground_t>(settings.stripes, *y));
    AddPlot(std::move(area));
    // The overlay needs both coordinates, so a profile that lacks either series gets no symbols.
    if (symbolDistances != nullptr && symbolElevations != nullptr)
        AddPlot(std::make_unique<plt::SymbolOverlay_t>(settings.overlay, *projector, *symbolDistances,
                                                       *symbolElevations));
    SetXScale(std::move(x));
    SetYScale(std::move(y));
    SetProjector(std::move(projector));
    SetSelector(std::move(selector));
}

void VerticalProfileWindow_t::OnRightUp(std::int32_t x, std::int32_t y)
{
    // The base class goes first, so that the selector has dealt with the click before the
    // elevation axis looks at the same point. The repaint that follows happens whether or not the
    // range was changed.
    plt::Window_t::OnRightUp(x, y);
    elevation_->EditRange(x, y, this, runScaleDialog_);
    Invalidate(true);
}

void MakeProfileSeries(const std::vector<double>& distances, const std::vector<ElevationSample_t>& elevations,
                       std::vector<plt::ConverterDataType_t>& xs, std::vector<plt::ConverterDataType_t>& ys)
{
    xs.clear();
    ys.clear();
    xs.reserve(distances.size());
    ys.reserve(distances.size());
    // The shorter of the two vectors sets the length, so a missing sample ends the curve instead
    // of being read past the end.
    for (std::size_t i = 0; i < distances.size() && i < elevations.size(); ++i) {
        // An estimated sample also marks the point after it. If only sample 2 of 0 to 4 is
        // estimated, points 2 and 3 turn red and the others keep the normal colour.
        const bool estimated = elevations[i].estimated || (i > 0 && elevations[i - 1].estimated);
        // Only the elevation values carry the curve's colour; the distance values get a plain 0.
        xs.emplace_back(distances[i], 0);
        ys.emplace_back(elevations[i].elevation, estimated ? kEstimatedElevationColour : kKnownElevationColour);
    }
}

// The unit is looked up at each call, so a changed map setting takes effect when the series are
// next built.
const mat::UnitEntry_t& ProfileDistanceUnit()
{
    return mat::UnitConverterTable_t::Instance().GetDistanceConverter(MapSettings().distanceUnitsType.Get());
}

const mat::UnitEntry_t& ProfileElevationUnit()
{
    return mat::UnitConverterTable_t::Instance().GetElevationConverter(
        static_cast<mat::ElevationUnits_t>(MapSettings().elevationUnits.Get()));
}

// --- the dialog base

ProfileDialogBase_t::ProfileDialogBase_t(const char* source, pal::gui::Window_t* parent)
    : afx::Dialog_t(kProfileTemplate, win::AppSettingsKey(), "VerticalProfile", parent),
      accelerators_(LoadProfileAccelerators(source))
{
}

ProfileDialogBase_t::~ProfileDialogBase_t() = default;

// The window is given the member series themselves. RebuildSeries assigns new contents to these
// same objects, so the window need not be made again after a zoom. A derived dialog must call this
// before OnInitDialog, which uses window_ without a check.
void ProfileDialogBase_t::CreateWindow(const plt::WindowSettings_t& settings, const plt::SymbolSeries_t* symbolDistances,
                                       const plt::SymbolSeries_t* symbolElevations)
{
    window_ = std::make_unique<VerticalProfileWindow_t>(settings, distances_, elevations_, symbolDistances,
                                                        symbolElevations, *this);
}

bool ProfileDialogBase_t::CanZoomIn() const
{
    return window_ && window_->DistanceScale().TickCount() >= 5;
}

void ProfileDialogBase_t::RebuildSeries(const std::vector<double>& distances,
                                        const std::vector<ElevationSample_t>& elevations)
{
    std::vector<plt::ConverterDataType_t> xs, ys;
    // A curve needs two points; fewer show as no curve at all.
    if (distances.size() >= 2) MakeProfileSeries(distances, elevations, xs, ys);
    // The first build that has points lets the series choose their converter types, which are then
    // stored. Later builds pass the stored types in, so a zoom does not switch the axis to another
    // unit under the user.
    if (distanceUnit_ == plt::kNoConverterType && !xs.empty()) {
        distances_ = plt::CurveSeries_t(xs, ProfileDistanceUnit());
        elevations_ = plt::CurveSeries_t(ys, ProfileElevationUnit());
        distanceUnit_ = distances_.GetConverterType();
        elevationUnit_ = elevations_.GetConverterType();
    } else {
        // Also reached by an empty series before the first real build. It uses the small unit for
        // now but stores nothing, so the choice stays open until points arrive.
        distances_ = plt::CurveSeries_t(xs, ProfileDistanceUnit(), distanceUnit_ ? distanceUnit_ : plt::kSmallUnit);
        elevations_ = plt::CurveSeries_t(ys, ProfileElevationUnit(), elevationUnit_ ? elevationUnit_ : plt::kSmallUnit);
    }
    // The first build may come before CreateWindow; then there is no axis to adjust yet.
    if (!window_) return;
    // End label digits are set only while more than a metre is hidden: with a total of 1000, a
    // visible length of 998 sets them and 999.5 clears them.
    if (total_ - 1 > visible_)
        window_->DistanceScale().SetEndLabelDigits();
    else
        window_->DistanceScale().ClearEndLabelDigits();
}

// To be called after the series have changed, and only once the window exists. The selector is
// revalidated first, then the window is reset and finally repainted.
void ProfileDialogBase_t::Refresh()
{
    window_->Selector().Revalidate();
    window_->Reset();
    window_->Invalidate(true);
}

void ProfileDialogBase_t::Zoom(double centre, double factor)
{
    // Capping at the total lets zooming out end at the whole profile. It also guarantees that the
    // range fits, so the shift below cannot push it out at the other end.
    visible_ = std::min(visible_ * factor, total_);
    const double h = visible_ / 2;
    // Near an end the range is shifted, not cut. With a total of 1000 and 400 visible, a factor of
    // 0.75 gives 300 and h = 150: a centre of 100 moves to 150 and shows 0 to 300, a centre of 950
    // moves to 850 and shows 700 to 1000.
    if (centre - h < 0)
        centre = h;
    else if (centre + h > total_)
        centre = total_ - h;
    ShowRange(centre - h, centre + h);
    Refresh();
}

void ProfileDialogBase_t::OnZoomInAt()
{
    if (CanZoomIn()) Zoom(window_->Selector().GetClickPoint().first, 0.75);
}

// The inverse of the 0.75 for zooming in, so 400 goes to 300 and back to 400. No check is needed
// here, since Zoom caps the length at the total.
void ProfileDialogBase_t::OnZoomOutAt() { Zoom(window_->Selector().GetClickPoint().first, 4.0 / 3.0); }

void ProfileDialogBase_t::OnZoomToRange()
{
    if (CanZoomIn()) {
        double a = window_->Selector().GetZoomStart().first, b = window_->Selector().GetZoomEnd().first;
        // The user may drag from right to left, while ShowRange and the visible length need the
        // smaller distance first.
        if (a > b) std::swap(a, b);
        visible_ = b - a;
        ShowRange(a, b);
    }
    // Refreshed even when the zoom was refused, so the picture is redrawn after the drag in either
    // case.
    Refresh();
}

// Serves both the toolbar and the accelerators. A known id returns true even when its command had
// nothing to do, so OnCommand passes only foreign ids on to the base class.
bool ProfileDialogBase_t::RunCommand(std::int32_t id)
{
    VerticalProfileSelector_t& selector = window_->Selector();
    switch (id) {
    case kCmdProfileMarkerA: selector.SetMode(VerticalProfileSelector_t::kMarkerA); break;
    case kCmdProfileMarkerB: selector.SetMode(VerticalProfileSelector_t::kMarkerB); break;
    case kCmdProfileZoomTool: selector.SetMode(VerticalProfileSelector_t::kZoom); break;
    case kCmdProfileZoomIn:
        if (CanZoomIn() && !distances_.IsEmpty()) Zoom(selector.GetDataCentre().first, 0.75);
        break;
    case kCmdProfileZoomOut:
        if (!distances_.IsEmpty()) Zoom(selector.GetDataCentre().first, 4.0 / 3.0);
        break;
    case kCmdProfileClear:
        // Clears the marker whose tool is active; with the zoom tool active both markers stay.
        if (selector.GetMode() == VerticalProfileSelector_t::kMarkerA) selector.SetMarkerA({});
        if (selector.GetMode() == VerticalProfileSelector_t::kMarkerB) selector.SetMarkerB({});
        window_->Invalidate(true);
        break;
    default: return false;
    }
    return true;
}

bool ProfileDialogBase_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (RunCommand(sourceId)) return true;
    return afx::Dialog_t::OnCommand(sourceId, code);
}

// The check marks are derived from the selector's mode each time, so at most one of the three
// tools shows as chosen and no separate state has to be kept in step.
void ProfileDialogBase_t::OnUpdateCommand(std::int32_t commandId, pal::gui::CommandState_t& state)
{
    const int mode = window_->Selector().GetMode();
    switch (commandId) {
    case kCmdProfileMarkerA: state.checked = mode == VerticalProfileSelector_t::kMarkerA; break;
    case kCmdProfileMarkerB: state.checked = mode == VerticalProfileSelector_t::kMarkerB; break;
    case kCmdProfileZoomTool: state.checked = mode == VerticalProfileSelector_t::kZoom; break;
    case kCmdProfileZoomIn: state.enabled = CanZoomIn(); break;
    case kCmdProfileZoomOut: state.enabled = CanZoomOut(); break;
    default: break;
    }
}

bool ProfileDialogBase_t::PreTranslateKey(const pal::gui::KeyInput_t& key)
{
    if (const auto command = accelerators_.Translate(key)) {
        // The key counts as handled whatever RunCommand returns, so an accelerator does not reach
        // the dialog a second time as an ordinary key.
        RunCommand(static_cast<std::int32_t>(*command));
        return true;
    }
    return afx::Dialog_t::PreTranslateKey(key);
}

bool ProfileDialogBase_t::OnInitDialog()
{
    const bool result = afx::Dialog_t::OnInitDialog();
    toolBar_.Create(*this, kProfileToolBar, kProfileToolBarPlace);
    // Attaches the plot window to the template's control, so CreateWindow must already have run;
    // the anchor below then moves that control with the dialog.
    window_->SubclassDlgItem(*this, kProfilePlot);
    AddAnchor(kProfilePlot, afx::kAnchorBoth, afx::kAnchorBoth);
    AddAnchor(pal::gui::kIdCancel, afx::kAnchorFar, afx::kAnchorNear);
    grip_.Create(*this);
    // The order matters: the minimum is taken from the template's size before a saved rectangle is
    // applied, and initialised_ is set before RestorePosition so that OnResize lays out the
    // controls for the restored size.
    RememberMinimumSize();
    initialised_ = true;
    RestorePosition();
    return result;
}

void ProfileDialogBase_t::OnCancel()
{
    // Saved while the window still has its rectangle, before the base class ends the dialog.
    SavePosition();
    afx::Dialog_t::OnCancel();
}

void ProfileDialogBase_t::OnResize(std::int32_t width, std::int32_t height)
{
    // Size messages can arrive while the dialog is still being set up, before the grip and the
    // anchors are in place.
    if (!initialised_) return;
    afx::Dialog_t::OnResize(width, height);
    grip_.Reposition();
    window_->Invalidate(true);
}

} // namespace app
