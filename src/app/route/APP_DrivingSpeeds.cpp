// APP_DrivingSpeeds.cpp - the driving speeds dialog.

#include "APP_DrivingSpeeds.h"

#include "app/shell/APP_Text.h"
#include "pal/gui/PAL_GuiTypes.h"

#include <QSpinBox>

#include <cmath>
#include <cstdlib>

namespace app {

namespace {

// Edits five speeds as whole numbers in the user's unit while speeds_ holds the exact stored
// doubles. The constructor copies them from the preferences, DoDataExchange moves them between
// speeds_ and the controls, and Run puts its own copy back unless the dialog ends with OK. The
// preferences change only in Store, which the owner calls after Run. While loading_ is set,
// filling the controls does not count as an edit.
constexpr std::int32_t kSpeedsMax = 32767;
constexpr std::uint32_t kSpeedsUnitText = 9113;
constexpr std::uint32_t kSpeedsRangeText = 62932;

// Edit and spin of index 0 to 4 ("CustomSpeed1" to "CustomSpeed5").
constexpr std::int32_t kSpeedsControls[5][2] = {{8817, 8818}, {8815, 8816}, {8813, 8814}, {8811, 8812}, {8809, 8810}};

} // namespace

// With a unit of 3.6 per metre per second, stored 250 converts to 900 and shows as 90;
// StoredSpeed(90) gives 250 back.
std::int32_t ShownSpeed(double stored, const mat::UnitEntry_t& units)
{
    const double shown = std::round(units.BaseToLarge(stored) * 0.1);
    // Tested before the cast, because converting a double outside the integer's range is
    // undefined.
    if (!std::isfinite(shown) || shown < 0 || shown > kSpeedsMax) return kSpeedsMax;
    if (shown < 1) return 1;
    return static_cast<std::int32_t>(shown);
}

double StoredSpeed(std::int32_t shown, const mat::UnitEntry_t& units) { return units.LargeToBase(shown) * 10.0; }

// prefs and units are kept by reference and must outlive the dialog.
DrivingSpeedsDialog_t::DrivingSpeedsDialog_t(RoutePreferences_t& prefs, const mat::UnitEntry_t& units,
                                             pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(kTemplate, pal::gui::LoadDialogTemplate(kTemplate), parent), prefs_(prefs), units_(units)
{
    for (std::size_t i = 0; i < speeds_.size(); ++i)
        speeds_[i] = Speed_t{kSpeedsControls[i][0], kSpeedsControls[i][1], prefs_.GetCustomSpeed(i).Get()};
}

bool DrivingSpeedsDialog_t::OnInitDialog()
{
    const bool result = pal::gui::Dialog_t::OnInitDialog();
    for (const Speed_t& speed : speeds_) {
        if (auto* spin = qobject_cast<QSpinBox*>(Item(speed.spin) ? Item(speed.spin)->GetWidget() : nullptr)) {
            const std::int32_t edit = speed.edit;
            QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), spin, [this, edit](int value) {
                if (loading_) return;
                if (pal::gui::Window_t* control = Item(edit)) control->SetText(std::to_string(value));
            });
        }
    }
    loading_ = true;
    UpdateData(false);
    loading_ = false;
    modified_ = false;
    return result;
}

void DrivingSpeedsDialog_t::SetSpin(std::int32_t spin, std::int32_t value)
{
    pal::gui::Window_t* control = Item(spin);
    if (auto* box = qobject_cast<QSpinBox*>(control ? control->GetWidget() : nullptr)) {
        // The range comes first: setValue clamps to the current range, and a new QSpinBox ends at
        // 99, so 120 would become 99.
        box->setRange(1, kSpeedsMax);
        box->setValue(value);
    }
}

void DrivingSpeedsDialog_t::DoDataExchange(pal::gui::DataExchange_t& dx)
{
    for (Speed_t& speed : speeds_) {
        if (!dx.IsSaving()) {
            const std::int32_t n = ShownSpeed(speed.stored, units_);
            std::string text = std::to_string(n);
            pal::gui::DDX_Text(dx, speed.edit, text);
            SetSpin(speed.spin, n);
            continue;
        }
        std::string text;
        pal::gui::DDX_Text(dx, speed.edit, text);
        char* end = nullptr;
        const long n = std::strtol(text.c_str(), &end, 10);
        // The whole text must be one number: "90x" stops at the x and "12.5" at the point. An
        // overflowing entry comes back as the largest long and fails the upper limit.
        if (text.empty() || end == nullptr || *end != '\0' || n < 1 || n > kSpeedsMax) {
            pal::gui::MessageBox(Id(), Text(kSpeedsRangeText), std::string(),
                                 pal::gui::kMbOk | pal::gui::kMbIconWarning);
            // Rows before the bad one have already been taken into speeds_; if the user then
            // cancels, Run undoes them.
            dx.Fail();
            return;
        }
        // Rounding loses digits, so an unchanged number must not be converted back: at 3.6, stored
        // 247 shows as 89, which would return as about 247.2.
        if (n != ShownSpeed(speed.stored, units_)) speed.stored = StoredSpeed(static_cast<std::int32_t>(n), units_);
    }
    unitLabel_ = Text(kSpeedsUnitText, {units_.GetLargeAbbreviation()});
    pal::gui::DDX_Text(dx, kUnitLabel, unitLabel_);
}

bool DrivingSpeedsDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kDefaults && code == pal::gui::kBnClicked) {
        RestoreDefaults();
        return true;
    }
    for (const Speed_t& speed : speeds_)
        if (sourceId == speed.edit && code == pal::gui::kEnChange && !loading_) modified_ = true;
    return pal::gui::Dialog_t::OnCommand(sourceId, code);
}

void DrivingSpeedsDialog_t::RestoreDefaults()
{
    for (std::size_t i = 0; i < speeds_.size(); ++i) {
        const auto& fallback = prefs_.GetCustomSpeed(i).GetDefault();
        // A speed without a default keeps its current value.
        if (fallback.IsSet()) speeds_[i].stored = fallback.Get();
        const std::int32_t n = ShownSpeed(speeds_[i].stored, units_);
        if (GetWidget() != nullptr) {
            SetSpin(speeds_[i].spin, n);
            // Set directly, since the spin box signals nothing when it already holds n, even if
            // the edit shows something else.
            if (pal::gui::Window_t* edit = Item(speeds_[i].edit)) edit->SetText(std::to_string(n));
        }
    }
    modified_ = true;
}

std::int32_t DrivingSpeedsDialog_t::Run()
{
    // Defaults and a partly accepted exchange change speeds_ at once, so the copy is taken before
    // the dialog opens.
    const std::array<Speed_t, 5> speeds = speeds_;
    const bool modified = modified_;
    const std::int32_t result = DoModal();
    if (result != pal::gui::kIdOk) {
        speeds_ = speeds;
        modified_ = modified;
    }
    return result;
}

void DrivingSpeedsDialog_t::Store()
{
    if (!modified_) return;
    for (std::size_t i = 0; i < speeds_.size(); ++i) prefs_.GetCustomSpeed(i).Set(speeds_[i].stored);
    // Cleared last: if a write throws, the mark stays and a later Store writes all five again.
    modified_ = false;
}

} // namespace app
