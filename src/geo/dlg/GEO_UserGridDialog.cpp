// GEO_UserGridDialog.cpp - the user grid dialog.
#include "geo/dlg/GEO_UserGridDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "geo/GEO_LatLon.h"
#include "geo/dlg/GEO_DialogFields.h"
#include "glo/GLO_Exception.h"

#include <cmath>
#include <cstdio>

namespace geo {

UserGridDialog_t::UserGridDialog_t(const UserGrid_t& grid, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(5402, (afx::InstallToolkit(), afx::LoadDialogTemplate(5402)), parent), gridId_(grid.GetId()),
      meridian_(grid.GetCentralMeridian()), scale_(grid.GetScale()), falseEasting_(grid.GetFalseEasting()),
      falseNorthing_(grid.GetFalseNorthing())
{
}

UserGrid_t UserGridDialog_t::GetUserGrid() const
{
    // The working meridian is in radians, whereas this constructor takes degrees.
    return UserGrid_t(gridId_, meridian_ * kDegreesPerRadian, scale_, falseEasting_, falseNorthing_);
}

std::string UserGridDialog_t::FormatMeridian(double radians)
{
    const double degrees = radians * kDegreesPerRadian;
    char buffer[64];
    // The sign becomes a letter: -0.15708 radians is about -9 degrees and shows as W9.0000. Zero
    // shows as E0.0000.
    std::snprintf(buffer, sizeof buffer, "%c%.4f", degrees < 0 ? 'W' : 'E', std::fabs(degrees));
    return buffer;
}

bool UserGridDialog_t::OnInitDialog()
{
    const std::int32_t ids[4] = {kFalseEasting, kFalseNorthing, kMeridian, kScale};
    for (int i = 0; i < 4; ++i) {
        afx::InitControlMember(*this, ids[i], edits_[i]);
        edits_[i].Enable(true);
    }
    UpdateData(false);
    // Reset after the fields are filled, so that filling them does not count as an edit.
    changed_ = false;
    return true;
}

void UserGridDialog_t::DoDataExchange(pal::gui::DataExchange_t& dx)
{
    if (!dx.IsSaving()) {
        // The meridian is shown as a coordinate with its letter, so it bypasses DDX_Double, which
        // accepts plain numbers only.
        dx.Control(kMeridian).SetText(FormatMeridian(meridian_));
        DDX_Double(dx, kScale, scale_);
        DDX_Double(dx, kFalseEasting, falseEasting_);
        DDX_Double(dx, kFalseNorthing, falseNorthing_);
        return;
    }
    LatLon_t::Coordinate_t meridian;
    try {
        // Text that cannot be parsed throws, and the exception's own text becomes the message in
        // the box.
        meridian = LatLon_t::ParseCoordinate(dx.Control(kMeridian).GetText());
    } catch (const glo::InvalidInput_t& e) {
        RefuseField(dx, kMeridian, e.GetText());
        return;
    }
    if (meridian.isLatitude) {
        RefuseField(dx, kMeridian, glo::LoadString(dlgtext::kMeridianNotLongitude));
        return;
    }
    // Numbers are read into copies, so a refusal at any field leaves all four members unchanged.
    double scale = scale_, falseEasting = falseEasting_, falseNorthing = falseNorthing_;
    DDX_Double(dx, kScale, scale);
    if (dx.HasFailed()) return;
    // Zero is refused as well. The check comes before the false easting is read, so fields are
    // refused one at a time.
    if (scale <= 0) {
        RefuseField(dx, kScale, glo::LoadString(dlgtext::kScaleNotPositive));
        return;
    }
    DDX_Double(dx, kFalseEasting, falseEasting);
    if (!dx.HasFailed()) DDX_Double(dx, kFalseNorthing, falseNorthing);
    if (dx.HasFailed()) return;
    // Reached only when every field was accepted. Degrees go back to radians here: 9 becomes about
    // 0.15708.
    meridian_ = meridian.degrees / kDegreesPerRadian;
    scale_ = scale;
    falseEasting_ = falseEasting;
    falseNorthing_ = falseNorthing;
}

void UserGridDialog_t::OnCancel()
{
    // Tells a caller that tests IsChanged to ignore this dialog's values.
    changed_ = false;
    pal::gui::Dialog_t::OnCancel();
}

bool UserGridDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    // The range test counts on the ids of the scale and false easting fields lying between these
    // two.
    if (code == pal::gui::kEnChange && sourceId >= kMeridian && sourceId <= kFalseNorthing) {
        Invalidate();
        changed_ = true;
        return true;
    }
    return pal::gui::Dialog_t::OnCommand(sourceId, code);
}

} // namespace geo
