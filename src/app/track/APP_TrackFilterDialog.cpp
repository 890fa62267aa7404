// APP_TrackFilterDialog.cpp - the track filter dialog and the thinning of a run of points.
#include "app/track/APP_TrackFilterDialog.h"

#include "app/shell/APP_Registry.h"
#include "app/shell/APP_Text.h"

#include "afx/AFX_EditCtrl.h"
#include "map/MAP_Registry.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "pal/gui/PAL_Controls.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <QSlider>

#include <cmath>

namespace app {

namespace {

// Lets the user choose how a track's points are thinned, and thins a stretch of points by a given
// filter. A choice starts from the settings, the dialog edits its own copy, and Store is the one
// place that writes checked control values back into it. MakeTrackFilter turns methods 0 to 3 into
// a filter object, and ApplyTrackFilter runs such a filter over an inclusive range. The method
// number is also the index into this table of button ids, so the order here must match the method
// values.
constexpr std::int32_t kMethodIds[] = {TrackFilterDialog_t::kEveryPoint, TrackFilterDialog_t::kByTime,
                                       TrackFilterDialog_t::kByDistance, TrackFilterDialog_t::kAutomatic,
                                       TrackFilterDialog_t::kDouglas};

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
long RoundHalfAway(double v) { return std::lround(v); }

// Looked up at each call, so a changed unit setting takes effect at the next conversion.
const mat::UnitEntry_t& DistanceUnit() { return mat::UnitConverterTable_t::Instance().GetDistanceConverter(MapSettings().distanceUnitsType.Get()); }

} // namespace

TrackFilterChoice_t StoredTrackFilterChoice()
{
    const win::RegKey_t& key = win::AppSettingsKey();
    // The struct's own initialisers serve as the fallbacks below: each field is passed as the
    // default for its own setting.
    TrackFilterChoice_t c;
    c.method = win::RegValue_t<std::int32_t>(key, "FilterMethod", c.method).Get();
    c.timeThreshold = win::RegValue_t<double>(key, "TimeFilterThreshold", c.timeThreshold).Get();
    c.distanceThreshold = win::RegValue_t<double>(key, "DistanceFilterThreshold", c.distanceThreshold).Get();
    c.autoLevel = win::RegValue_t<std::int32_t>(key, "AutoFilterThreshold", c.autoLevel).Get();
    c.douglasThreshold = win::RegValue_t<std::uint32_t>(key, "DouglasFilterThreshold", c.douglasThreshold).Get();
    // A stored method outside the choices counts as the default.
    if (c.method < 0 || c.method > kDouglasPeucker) c.method = udb::TrackFilterIntf_t::kAutomatic;
    return c;
}

void StoreDouglasThreshold(std::uint32_t target)
{
    // The value name must stay the same as in StoredTrackFilterChoice, or the stored target is not
    // found again.
    win::RegValue_t<std::uint32_t>(win::AppSettingsKey(), "DouglasFilterThreshold", 100u).Set(target);
}

// Douglas-Peucker (method 4) has no filter object here: it reaches the assertion and yields null,
// so a caller must deal with it before calling.
std::unique_ptr<udb::TrackFilterIntf_t> MakeTrackFilter(const TrackFilterChoice_t& choice)
{
    switch (choice.method) {
    case udb::TrackFilterIntf_t::kEveryPoint: return std::make_unique<udb::NullFilter_t>();
    case udb::TrackFilterIntf_t::kByTime: return std::make_unique<udb::TimeFilter_t>(choice.timeThreshold);
    case udb::TrackFilterIntf_t::kByDistance: return std::make_unique<udb::DistanceFilter_t>(choice.distanceThreshold);
    case udb::TrackFilterIntf_t::kAutomatic: return std::make_unique<udb::AutoFilter_t>(choice.autoLevel);
    default: glo::Assert(false, "TrackFilterDialog", 300); return nullptr;
    }
}

// A run of one point cannot be thinned, so the selected range is preselected from two points up,
// the same limit at which OnInitDialog enables its button.
TrackFilterDialog_t::TrackFilterDialog_t(const TrackFilterChoice_t& choice, std::uint32_t runCount, pal::gui::Window_t* parent)
    : afx::NoRegDialog_t(kTrackTemplate, parent), trackMode_(true), runCount_(runCount), rangeChoice_(runCount > 1 ? 1 : 0),
      choice_(choice)
{
}

TrackFilterDialog_t::TrackFilterDialog_t(const TrackFilterChoice_t& choice, pal::gui::Window_t* parent)
    : afx::NoRegDialog_t(kLogTemplate, parent), trackMode_(false), choice_(choice)
{
    // The log dialog offers four methods, so a stored Douglas-Peucker choice falls back to
    // automatic instead of pointing at a button this mode does not use.
    if (choice_.method == kDouglasPeucker) choice_.method = udb::TrackFilterIntf_t::kAutomatic;
}

double TrackFilterDialog_t::DistanceLimit() const
{
    // 50000 metres in the small unit, rounded to a whole number because the field takes whole
    // numbers. With feet as the small unit the limit is 164042.
    return static_cast<double>(RoundHalfAway(DistanceUnit().BaseToSmall(50000)));
}

bool TrackFilterDialog_t::OnInitDialog()
{
    const bool result = afx::NoRegDialog_t::OnInitDialog();
    // Setting the texts below can raise change notifications; while this flag is set OnCommand
    // does not take them for the user's edits.
    loading_ = true;
    if (auto* slider = Item(kLevel) ? qobject_cast<QSlider*>(Item(kLevel)->GetWidget()) : nullptr) {
        slider->setRange(-2, 2);
        slider->setValue(choice_.autoLevel);
    }
    if (pal::gui::Window_t* unit = Item(kUnit)) unit->SetText(DistanceUnit().GetSmallName());
    if (pal::gui::Window_t* time = Item(kTime)) time->SetText(std::to_string(RoundHalfAway(choice_.timeThreshold)));
    // The stored metres are rounded in the user's unit and then held between 1 and the limit, so
    // the field opens with a value Store accepts. 100 metres shows as 328 in feet, and 0.1 metres
    // shows as 1.
    const double shown = std::clamp<double>(static_cast<double>(RoundHalfAway(DistanceUnit().BaseToSmall(choice_.distanceThreshold))), 1, DistanceLimit());
    if (pal::gui::Window_t* distance = Item(kDistance)) distance->SetText(std::to_string(static_cast<long>(shown)));
    if (trackMode_) {
        if (pal::gui::Window_t* target = Item(kTarget)) target->SetText(std::to_string(choice_.douglasThreshold));
        if (pal::gui::Window_t* selected = Item(kSelected)) selected->Enable(runCount_ >= 2);
        if (auto* b = dynamic_cast<pal::gui::Button_t*>(Item(rangeChoice_ == 1 ? kSelected : kWholeTrack))) b->SetCheck(pal::gui::kBstChecked);
    }
    // The method indexes the table directly, so it must be 0 to 4 by now.
    if (auto* b = dynamic_cast<pal::gui::Button_t*>(Item(kMethodIds[choice_.method]))) b->SetCheck(pal::gui::kBstChecked);
    loading_ = false;
    return result;
}

bool TrackFilterDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (!loading_ && code == pal::gui::kEnChange && (sourceId == kTime || sourceId == kDistance || sourceId == kTarget)) modified_ = true;
    if (code == pal::gui::kBnClicked) {
        // Clicking the button of the method already in the choice does not count as a change.
        for (int m = 0; m < 5; ++m)
            if (kMethodIds[m] == sourceId && m != choice_.method) modified_ = true;
    }
    return afx::NoRegDialog_t::OnCommand(sourceId, code);
}

// All the fields are checked whichever method is chosen, and the first bad one stops the run with
// a message. Work is done on a copy, so a refusal leaves the choice as it was.
bool TrackFilterDialog_t::Store()
{
    const auto number = [this](std::int32_t id, double& value) {
        return Item(id) != nullptr && afx::EditCtrl_t::TryParseNumber(Item(id)->GetText(), value);
    };
    const auto refuse = [this](std::uint32_t text, const std::vector<std::string>& args) {
        pal::gui::MessageBox(Id(), Text(text, args), GetText(), pal::gui::kMbOk | pal::gui::kMbIconWarning);
        return false;
    };
    TrackFilterChoice_t c = choice_;
    if (auto* slider = Item(kLevel) ? qobject_cast<QSlider*>(Item(kLevel)->GetWidget()) : nullptr) {
        if (slider->value() < -2 || slider->value() > 2) return refuse(kStrLevel, {});
        // The slider's changes are not noticed in OnCommand, so the level is compared with the old
        // one here.
        if (slider->value() != c.autoLevel) modified_ = true;
        c.autoLevel = slider->value();
    }
    double time = 0, distance = 0;
    // The comparison with floor refuses fractions: 30 passes, 30.5 does not. A missing control or
    // unreadable text is refused with the same message.
    if (!number(kTime, time) || time != std::floor(time) || time < 1 || time > 3600) return refuse(kStrTimeRange, {"1", "3600"});
    c.timeThreshold = time;
    const double limit = DistanceLimit();
    if (!number(kDistance, distance) || distance != std::floor(distance) || distance < 1 || distance > limit)
        return refuse(kStrDistanceRange, {"1", std::to_string(static_cast<long>(limit))});
    // Back to metres, the unit the choice keeps: 328 feet becomes about 99.97.
    c.distanceThreshold = DistanceUnit().SmallToBase(distance);
    if (trackMode_) {
        double target = 0;
        if (!number(kTarget, target) || target < 2 || target != std::floor(target)) return refuse(kStrTarget, {"2"});
        c.douglasThreshold = static_cast<std::uint32_t>(target);
        if (auto* selected = dynamic_cast<pal::gui::Button_t*>(Item(kSelected)))
            rangeChoice_ = selected->GetCheck() == pal::gui::kBstChecked ? 1 : 0;
    }
    // Log mode stops before the Douglas-Peucker button. If no button is checked, the earlier
    // method stays.
    for (int m = 0; m < (trackMode_ ? 5 : 4); ++m)
        if (auto* b = dynamic_cast<pal::gui::Button_t*>(Item(kMethodIds[m])); b && b->GetCheck() == pal::gui::kBstChecked) c.method = m;
    choice_ = c;
    return true;
}

void TrackFilterDialog_t::OnOK()
{
    // A refused value keeps the dialog open so that it can be corrected.
    if (Store()) EndDialog(pal::gui::kIdOk);
}

void ApplyTrackFilter(udb::Track_t& track, std::size_t first, std::size_t last, const udb::TrackFilterIntf_t& filter)
{
    // A copy of the points, since the track's own are replaced at the end while the parts before
    // and after the run are still needed.
    const std::vector<udb::Trackpoint_t> all = track.Points();
    // Both ends are inclusive, and a range that does not fit leaves the track unchanged.
    if (all.empty() || first > last || last >= all.size()) return;
    // The run through a fresh copy of the filter, as a recording would have kept it.
    udb::Track_t run;
    run.SetFilter(filter);
    for (std::size_t i = first; i <= last; ++i) run.AppendThroughFilter(all[i]);
    // The result is the points before the run, what the filter kept, and the points after. With
    // ten points and the range 3 to 6, points 0 to 2 and 7 to 9 pass untouched.
    std::vector<udb::Trackpoint_t> result(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(first));
    const std::vector<udb::Trackpoint_t> kept = run.Points();
    result.insert(result.end(), kept.begin(), kept.end());
    result.insert(result.end(), all.begin() + static_cast<std::ptrdiff_t>(last + 1), all.end());
    track.AssignPoints(std::move(result));
}

} // namespace app
