// APP_VerticalProfileScale.cpp - the profiles' elevation axis and its settings dialog.
#include "app/track/APP_VerticalProfileScale.h"

#include "afx/AFX_InitControlMember.h"
#include "glo/GLO_Exception.h"

namespace app {

namespace {

// The least gap between minimum and maximum, kept by both entry handlers.
constexpr double kSmallestRange = 20;

} // namespace

// --- the settings dialog

VerticalProfileScaleSettings_t::VerticalProfileScaleSettings_t(bool automatic, const mat::UnitEntry_t& unit,
                                                               plt::ConverterType_t type, double minimum,
                                                               double maximum, pal::gui::Window_t* parent)
    : afx::NoRegDialog_t(kTemplate, parent), unit_(&unit), type_(type), automatic_(automatic), minimum_(minimum),
      maximum_(maximum)
{
    // The rest of the class tests for the large unit only and treats everything else as the small
    // one, so no other type may get in.
    glo::Assert(type == plt::kSmallUnit || type == plt::kLargeUnit, "VerticalProfileScaleSettings", 106);
}

// Both the initial texts and the corrected entries pass through here, so an edit looks the same
// before and after a correction.
std::string VerticalProfileScaleSettings_t::FormatValue(double value) const
{
    return type_ == plt::kLargeUnit ? unit_->FormatValue(value, true) : unit_->FormatValueExact(value, true, 0);
}

bool VerticalProfileScaleSettings_t::OnInitDialog()
{
    afx::NoRegDialog_t::OnInitDialog();
    // The members must be bound to their controls before the lines below write texts and checks
    // through them.
    afx::InitControlMember(*this, kMinimum, minimumEdit_);
    afx::InitControlMember(*this, kMaximum, maximumEdit_);
    afx::InitControlMember(*this, kAutomatic, automaticButton_);
    const std::string unitName = type_ == plt::kLargeUnit ? unit_->GetLargeName() : unit_->GetSmallName();
    minimumEdit_.SetTextSilently(FormatValue(minimum_));
    maximumEdit_.SetTextSilently(FormatValue(maximum_));
    if (pal::gui::Window_t* w = Item(kMinimumUnit)) w->SetText(unitName);
    if (pal::gui::Window_t* w = Item(kMaximumUnit)) w->SetText(unitName);
    automaticButton_.SetCheck(automatic_ ? pal::gui::kBstChecked : pal::gui::kBstUnchecked);
    // The manual button has no member of its own. It is set opposite to the automatic one here and
    // never read later.
    if (auto* manual = dynamic_cast<pal::gui::Button_t*>(Item(kManual)))
        manual->SetCheck(automatic_ ? pal::gui::kBstUnchecked : pal::gui::kBstChecked);
    // Must follow SetCheck, because it reads the mode back from the automatic button and enables
    // or disables the edits to match.
    OnModeChanged();
    return true;
}

bool VerticalProfileScaleSettings_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if ((sourceId == kAutomatic || sourceId == kManual) && code == pal::gui::kBnClicked) {
        OnModeChanged();
        return true;
    }
    // The entries are checked when the focus leaves them, not while typing, so a half-typed number
    // is not corrected under the user's hands.
    if (sourceId == kMinimum && code == pal::gui::kEnKillFocus) {
        OnMinimumDone();
        return true;
    }
    if (sourceId == kMaximum && code == pal::gui::kEnKillFocus) {
        OnMaximumDone();
        return true;
    }
    return afx::NoRegDialog_t::OnCommand(sourceId, code);
}

void VerticalProfileScaleSettings_t::OnModeChanged()
{
    glo::Assert(automaticButton_.GetWidget() != nullptr, "VerticalProfileScaleSettings", __LINE__);
    // The automatic button alone decides the mode, whichever of the two was clicked.
    automatic_ = automaticButton_.GetCheck() == pal::gui::kBstChecked;
    minimumEdit_.Enable(!automatic_);
    maximumEdit_.Enable(!automatic_);
}

void VerticalProfileScaleSettings_t::OnMinimumDone()
{
    try {
        // With a maximum of 500, an entry of 490 becomes 480, while 100 is taken as it is. The
        // maximum does not move.
        minimum_ = std::min(minimumEdit_.GetValue(), maximum_ - kSmallestRange);
    } catch (const glo::InvalidInput_t&) {
        minimum_ = 0;
    }
    // Writes the value back even if it was accepted unchanged, so that the edit shows what
    // GetMinimum will return.
    minimumEdit_.SetTextSilently(FormatValue(minimum_));
}

void VerticalProfileScaleSettings_t::OnMaximumDone()
{
    try {
        // The mirror of the minimum's rule: with a minimum of 100, an entry of 110 becomes 120.
        maximum_ = std::max(maximumEdit_.GetValue(), minimum_ + kSmallestRange);
    } catch (const glo::InvalidInput_t&) {
        maximum_ = minimum_ + kSmallestRange;
    }
    maximumEdit_.SetTextSilently(FormatValue(maximum_));
}

// --- the scale

VerticalProfileScale_t::VerticalProfileScale_t(const plt::ScaleSettings_t& settings, const plt::SeriesIntf_t& series,
                                               const pal::gui::Rect_t& yAxis)
    : plt::LinearYScale_t(settings, series), yAxis_(&yAxis)
{
}

// Gives the fixed end in place of the data's. EditRange also reads it to fill the settings dialog,
// which therefore opens with the range now in force.
double VerticalProfileScale_t::DataMin() const { return IsFixed() ? fixedMin_.Get() : plt::LinearYScale_t::DataMin(); }

double VerticalProfileScale_t::DataMax() const { return IsFixed() ? fixedMax_.Get() : plt::LinearYScale_t::DataMax(); }

void VerticalProfileScale_t::ZoomFull()
{
    if (!IsFixed()) {
        plt::LinearYScale_t::ZoomFull();
        return;
    }
    // The ticks belong to the old visible range and must be made again for the one set below.
    ticksDirty_ = true;
    // The fixed ends are taken as they are, without margins.
    visibleMin_ = fixedMin_.Get();
    visibleMax_ = fixedMax_.Get();
}

bool VerticalProfileScale_t::MakeTicks()
{
    // Automatic ranges leave the ticks to the base class. A fixed one gets exact ticks, provided
    // BeginTicks agrees that there is something to do.
    if (!IsFixed()) return plt::LinearYScale_t::MakeTicks();
    if (!BeginTicks()) return false;
    MakeExactTicks();
    return true;
}

// Sets or clears both ends together, as IsFixed needs both. The numbers are not checked here, so
// the caller must pass the minimum below the maximum; with automatic they are ignored.
void VerticalProfileScale_t::SetRange(bool automatic, double minimum, double maximum)
{
    if (automatic) {
        fixedMin_.Reset();
        fixedMax_.Reset();
    } else {
        fixedMin_ = minimum;
        fixedMax_ = maximum;
    }
    Reset();
}

bool VerticalProfileScale_t::EditRange(std::int32_t x, std::int32_t y, pal::gui::Window_t* parent, const RunDialog_t& run)
{
    const pal::gui::Rect_t& r = *yAxis_;
    // The left and top edges belong to the axis, the right and bottom ones do not: with left 0 and
    // right 40, x = 39 hits and x = 40 misses. Without data there is no range to edit.
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom || AllEmpty()) return false;
    // The dialog shows its values in the unit of the series, which only a converter series can
    // name.
    const auto* converter = dynamic_cast<const plt::ConverterIntf_t*>(&FirstSeries());
    glo::Assert(converter != nullptr, "VerticalProfileScale", __LINE__);
    VerticalProfileScaleSettings_t dialog(!IsFixed(), converter->GetConverter(), converter->GetConverterType(),
                                          DataMin(), DataMax(), parent);
    // A given run stands in for the modal loop and its answer counts as OK or cancel. On cancel
    // the range stays untouched.
    const bool ok = run ? run(dialog) : dialog.DoModal() == pal::gui::kIdOk;
    if (!ok) return false;
    SetRange(dialog.IsAutomatic(), dialog.GetMinimum(), dialog.GetMaximum());
    return true;
}

} // namespace app
