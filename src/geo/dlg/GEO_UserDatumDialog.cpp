// GEO_UserDatumDialog.cpp - the user datum dialog.
#include "geo/dlg/GEO_UserDatumDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "geo/dlg/GEO_DialogFields.h"

namespace geo {

namespace {

pal::DialogTemplate_t Template(std::uint32_t id)
{
    // The toolkit has to be in place before the template is loaded; doing both in a function lets
    // the constructor call it in its base initialiser.
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(id);
}

constexpr std::int32_t kFields[5] = {UserDatumDialog_t::kDeltaF, UserDatumDialog_t::kDeltaA, UserDatumDialog_t::kDeltaX,
                                     UserDatumDialog_t::kDeltaY, UserDatumDialog_t::kDeltaZ};

} // namespace

UserDatumParameters_t UserDatumParameters_t::FromDatum(const Datum_t& datum)
{
    // Differences run from the user datum to WGS 84: a semi-major axis of 6378388 m gives deltaA =
    // 6378137 - 6378388 = -251, and a dx of -87 gives deltaX = 87.
    const Ellipsoid_t& wgs = Wgs84Datum().ellipsoid;
    return {(wgs.f - datum.ellipsoid.f) * 10000.0, wgs.a - datum.ellipsoid.a, -datum.dx, -datum.dy, -datum.dz};
}

Datum_t UserDatumParameters_t::ToDatum(bool shiftsElevation) const
{
    // Undoes FromDatum term by term, so signs and the factor must change in both together. A
    // deltaF of 0.5 takes 0.00005 off the WGS 84 flattening.
    const Ellipsoid_t& wgs = Wgs84Datum().ellipsoid;
    Datum_t datum;
    datum.id = kUserDatum;
    datum.ellipsoid = {wgs.a - deltaA, wgs.f - deltaF * 0.0001};
    datum.dx = -deltaX;
    datum.dy = -deltaY;
    datum.dz = -deltaZ;
    datum.shiftsElevation = shiftsElevation;
    return datum;
}

UserDatumDialog_t::UserDatumDialog_t(const UserDatumParameters_t& parameters, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(5400, Template(5400), parent), parameters_(parameters)
{
}

bool UserDatumDialog_t::OnInitDialog()
{
    for (int i = 0; i < 5; ++i) {
        afx::InitControlMember(*this, kFields[i], edits_[i]);
        edits_[i].Enable(true);
    }
    UpdateData(false);
    changed_ = false;
    return true;
}

void UserDatumDialog_t::DoDataExchange(pal::gui::DataExchange_t& dx)
{
    // Each accepted number goes straight into parameters_, and the first refusal stops the rest,
    // so fields before the refused one are already stored.
    DDX_Double(dx, kDeltaF, parameters_.deltaF);
    if (!dx.HasFailed()) DDX_Double(dx, kDeltaA, parameters_.deltaA);
    if (!dx.HasFailed()) DDX_Double(dx, kDeltaX, parameters_.deltaX);
    if (!dx.HasFailed()) DDX_Double(dx, kDeltaY, parameters_.deltaY);
    if (!dx.HasFailed()) DDX_Double(dx, kDeltaZ, parameters_.deltaZ);
}

void UserDatumDialog_t::OnCancel()
{
    // Callers read the parameters only when IsChanged is true, so clearing it discards the edits.
    changed_ = false;
    pal::gui::Dialog_t::OnCancel();
}

bool UserDatumDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    // One range test covers the five edits because their ids run without a gap from 5390 to 5394;
    // a field with an id outside it would not mark the dialog as changed.
    if (code == pal::gui::kEnChange && sourceId >= kDeltaX && sourceId <= kDeltaF) {
        Invalidate();
        changed_ = true;
        return true;
    }
    return pal::gui::Dialog_t::OnCommand(sourceId, code);
}

} // namespace geo
