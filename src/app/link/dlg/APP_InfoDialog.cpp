// APP_InfoDialog.cpp - speed, heading, altitude, road and place of the current status page.

#include "app/link/dlg/APP_InfoDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "app/link/dlg/APP_CompassDialog.h"
#include "app/link/dlg/APP_DialogScheme.h"
#include "geo/GEO_Settings.h"
#include "geo/GEO_Vector.h"

#include <cmath>

namespace app {

namespace {

pal::DialogTemplate_t InfoDialogTemplate()
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(InfoDialog_t::kTemplate);
}

// Entry i is the control bound to fields_[i], so the order must match the enum below; a change to
// one needs the same change in the other.
constexpr std::int32_t kInfoDialogItems[5] = {InfoDialog_t::kSpeed, InfoDialog_t::kHeading, InfoDialog_t::kAltitude,
                                              InfoDialog_t::kRoad, InfoDialog_t::kDescription};
enum : std::size_t { kInfoSpeed, kInfoHeading, kInfoAltitude, kInfoRoad, kInfoDescription };

} // namespace

// The unit entries and servers are kept by pointer and must outlive the dialog. An empty
// lockOnRoad falls back to the application setting, so OnMmp can call it untested.
InfoDialog_t::InfoDialog_t(const mat::UnitEntry_t& speedUnits, const mat::UnitEntry_t& elevationUnits, PvtServer_t& positions,
                           MmpServer_t& mmp, std::function<bool()> lockOnRoad, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(kTemplate, InfoDialogTemplate(), parent),
      speedUnits_(&speedUnits),
      elevationUnits_(&elevationUnits),
      positions_(&positions),
      mmp_(&mmp),
      lockOnRoad_(lockOnRoad ? std::move(lockOnRoad) : std::function<bool()>(ReadLockOnRoad))
{
}

InfoDialog_t::~InfoDialog_t()
{
    // The listeners are added in OnInitDialog, so a dialog that was never initialised has nothing
    // to remove.
    if (!registered_) return;
    positions_->RemoveListener(this);
    mmp_->RemoveListener(this);
}

bool InfoDialog_t::OnInitDialog()
{
    for (std::size_t i = 0; i < fields_.size(); ++i) afx::InitControlMember(*this, kInfoDialogItems[i], fields_[i]);
    // Road and description get no caption, so their values are drawn in the large font, the one
    // FitsLargeValue measures with.
    fields_[kInfoSpeed].SetLabel(glo::LoadString(kStrSpeed));
    fields_[kInfoAltitude].SetLabel(glo::LoadString(kStrAltitude));
    fields_[kInfoHeading].SetLabel(glo::LoadString(kStrHeading));
    const bool result = pal::gui::Dialog_t::OnInitDialog();
    // Listening starts after the fields are bound and labelled, so an update finds them ready.
    registered_ = true;
    mmp_->AddListener(this);
    positions_->AddListener(this);
    return result;
}

// Clears the values and leaves the captions.
void InfoDialog_t::EmptyFields()
{
    for (auto& field : fields_) field.SetText("");
}

void InfoDialog_t::OnPvt(const ioa::PvtData_t& fix)
{
    if (!fix.HasFix()) {
        // Also clears heading, road and description, which OnMmp fills again with the next matched
        // position.
        EmptyFields();
        return;
    }
    // Ground speed from the two horizontal components, so climbing does not count: 3 east and 4
    // north give 5.
    const double speed = std::hypot(static_cast<double>(fix.eastVelocity), static_cast<double>(fix.northVelocity));
    fields_[kInfoSpeed].SetText(speedUnits_->FormatWithUnit(speed, true, 1));
    // Stays empty when the position has no altitude or cannot be formatted, so that an earlier
    // altitude is not left standing.
    std::string altitude;
    try {
        const geo::PositionText_t text = geo::FormatPosition(fix.GetPosition());
        if (text.altitude.IsSet()) altitude = elevationUnits_->FormatWithUnit(text.altitude.Get(), true);
    } catch (const glo::OutOfRange_t&) {
        // Outside the grid: no altitude either.
    }
    fields_[kInfoAltitude].SetText(altitude);
}

void InfoDialog_t::OnMmp(const MmpData_t& data)
{
    const double heading = lockOnRoad_() ? data.heading : positions_->GetHeading();
    std::string headingText;
    try {
        headingText = geo::GetSettings().GetHeading().GetText(geo::Vector_t(data.position, 1.0, heading), 0);
    } catch (const glo::OutOfRange_t&) {
        // Shows dashes where the compass falls back to the unconverted heading.
        headingText = "--";
    }
    fields_[kInfoHeading].SetText(headingText);
    fields_[kInfoRoad].SetText(data.GetRoadName());
    const std::string description = data.Describe();
    GpsFieldCtrl_t& field = fields_[kInfoDescription];
    // A description too wide for the field keeps its start in view.
    field.SetValueAlign(pal::gui::kTaBottom | (field.FitsLargeValue(description) ? pal::gui::kTaCenter : pal::gui::kTaLeft));
    field.SetText(description);
}

void InfoDialog_t::OnConnectionStatus(ConnectionStatus_t::Status_t status)
{
    // The last values would otherwise stay on view as if they were current.
    if (status == ConnectionStatus_t::kLost) EmptyFields();
}

void InfoDialog_t::SetColorScheme(int scheme)
{
    colorScheme_ = scheme;
    // The fields paint their own backgrounds, so each needs the scheme as well as the dialog.
    for (auto& field : fields_) field.SetColorScheme(scheme);
    RepaintForScheme(*this);
}

bool InfoDialog_t::OnEraseBackground(pal::gui::Dc_t& dc)
{
    // The base class erases only when the scheme did not paint, so the night background is not
    // painted over.
    return EraseSchemeBackground(*this, dc, colorScheme_) || pal::gui::Dialog_t::OnEraseBackground(dc);
}

} // namespace app
