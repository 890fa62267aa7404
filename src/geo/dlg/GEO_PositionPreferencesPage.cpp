// GEO_PositionPreferencesPage.cpp - the position preferences page.
#include "geo/dlg/GEO_PositionPreferencesPage.h"

#include "afx/AFX_Ddx.h"
#include "afx/AFX_InitControlMember.h"
#include "geo/GEO_DatumNames.h"
#include "geo/dlg/GEO_DialogFields.h"
#include "geo/dlg/GEO_GridHeading.h"
#include "geo/dlg/GEO_LoranTDDialog.h"
#include "geo/dlg/GEO_UserGridDialog.h"
#include "glo/GLO_Exception.h"

namespace geo {

namespace {

void AddEntry(pal::gui::ComboBox_t& list, const std::string& name, std::int64_t id)
{
    // The id is attached at the index the list reports, not at an assumed last position.
    const std::int32_t index = list.AddString(name);
    glo::Assert(index >= 0, __FILE__, __LINE__);
    list.SetItemData(index, id);
    glo::Assert(list.GetItemData(index) == id, __FILE__, __LINE__);
}

void InsertFirst(pal::gui::ComboBox_t& list, const std::string& name, std::int64_t id)
{
    const std::int32_t index = list.InsertString(0, name);
    glo::Assert(index == 0, __FILE__, __LINE__);
    list.SetItemData(index, id);
    glo::Assert(list.GetItemData(index) == id, __FILE__, __LINE__);
}

// Selects the entry of exactly this text (no change when there is none).
void SelectExact(pal::gui::ComboBox_t& list, const std::string& text)
{
    const std::int32_t index = FindStringExact(list, text);
    if (index >= 0) list.SetCurSel(index);
}

} // namespace

PositionPreferencesPage_t::PositionPreferencesPage_t() : PositionPreferencesPage_t(GetSettings()) {}

// Everything is copied except settings_, a reference that OnOK writes through, so the settings
// must outlive the page.
PositionPreferencesPage_t::PositionPreferencesPage_t(Settings_t& settings)
    : afx::PropertyPage_t(5382), settings_(settings), grid_(settings.GetGrid().GetId()), datum_(settings.GetDatum().id),
      loran_(settings.GetLoranTD()), userGrid_(settings.GetUserGrid()),
      userDatum_(UserDatumParameters_t::FromDatum(settings.GetUserDatum()))
{
    const GridDatumRule_t rule = GridDatumRule(grid_);
    // A stored datum that the grid does not allow is replaced in the copy: grid 14 opens with
    // datum 52 whatever was stored. This does not set changed_, so the correction alone is not
    // written back.
    if (rule.datum != datum_ && !rule.anyDatum) datum_ = rule.datum;
}

bool PositionPreferencesPage_t::OnInitDialog()
{
    afx::InitControlMember(*this, kGridList, gridList_);
    afx::InitControlMember(*this, kDatumList, datumList_);
    afx::InitControlMember(*this, kGridParametersButton, gridParametersButton_);
    afx::InitControlMember(*this, kUserDatumButton, userDatumButton_);

    AddEntry(gridList_, GridName(kLoranGrid), kLoranGrid);
    for (const auto& entry : GridCatalogue()) AddEntry(gridList_, GridName(entry.first), entry.first);
    // Added after the others but placed at index 0, so the user grid heads the list.
    InsertFirst(gridList_, GridName(kUserGrid), kUserGrid);
    // Measured once all entries are in, because the width comes from the entries present.
    app::SetComboDroppedWidth(gridList_, app::GetComboDroppedWidth(gridList_));
    ShowGridParametersButton();

    // kLastDatum gets no entry here, and the user datum is put in front separately below.
    for (const auto& entry : DatumTable())
        if (entry.first != kLastDatum) AddEntry(datumList_, DatumName(entry.first), entry.first);
    InsertFirst(datumList_, DatumName(kUserDatum), kUserDatum);
    app::SetComboDroppedWidth(datumList_, app::GetComboDroppedWidth(datumList_));
    UpdateDatumArea();

    UpdateData(false);
    // Cleared after the controls are set up, so the page opens as unchanged.
    changed_ = false;
    return true;
}

void PositionPreferencesPage_t::DoDataExchange(pal::gui::DataExchange_t& dx)
{
    // The page keeps its ids; the lists only show them.
    if (dx.IsSaving()) return;
    SelectExact(gridList_, GridName(grid_));
    SelectExact(datumList_, DatumName(datum_));
}

void PositionPreferencesPage_t::ShowGridParametersButton()
{
    // These two grids are the ones with a parameter dialog; OnGridParameters relies on this when
    // it treats every grid other than Loran as the user grid.
    gridParametersButton_.Show(grid_ == kLoranGrid || grid_ == kUserGrid);
}

void PositionPreferencesPage_t::UpdateDatumArea()
{
    // The list's enabled state is left alone here: no grid in the rule table is tied to the user
    // datum, so it occurs only with grids that accept any datum.
    if (datum_ == kUserDatum) {
        userDatumButton_.Show(true);
        return;
    }
    userDatumButton_.Show(false);
    datumList_.Enable(GridDatumRule(grid_).anyDatum);
}

void PositionPreferencesPage_t::MarkChanged()
{
    // SetModified informs the sheet, while changed_ decides whether OnOK writes anything.
    SetModified(true);
    changed_ = true;
}

void PositionPreferencesPage_t::OnGridChanged()
{
    const int grid = static_cast<int>(GetComboChoice(gridList_));
    if (grid != grid_) {
        const GridDatumRule_t rule = GridDatumRule(grid);
        // The datum is kept only when both the old and the new grid accept any datum. Going from
        // grid 2 to 3 keeps it, from 2 to 14 sets 52, and from 14 back to 2 sets WGS 84, so a
        // national datum does not linger.
        if (!rule.anyDatum || !GridDatumRule(grid_).anyDatum) {
            if (rule.datum != datum_) {
                const std::int32_t index = FindStringExact(datumList_, DatumName(rule.datum));
                glo::Assert(index >= 0, __FILE__, __LINE__);
                datumList_.SetCurSel(index);
                glo::Assert(datumList_.GetCurSel() == index, __FILE__, __LINE__);
                datum_ = rule.datum;
            }
        }
        MarkChanged();
    }
    // Assigned only now because the test above needs the old grid's rule, and before the two calls
    // below because they read grid_.
    grid_ = grid;
    ShowGridParametersButton();
    UpdateDatumArea();
}

void PositionPreferencesPage_t::OnDatumChanged()
{
    const Datums_t datum = static_cast<Datums_t>(GetComboChoice(datumList_));
    if (datum != datum_) MarkChanged();
    // Must precede UpdateDatumArea, which shows the user datum button according to datum_.
    datum_ = datum;
    UpdateDatumArea();
}

void PositionPreferencesPage_t::OnUserDatum()
{
    UserDatumDialog_t dialog(userDatum_, this);
    dialog.DoModal();
    // The result of DoModal is not needed, since the dialog's OnCancel clears its changed flag.
    if (!dialog.IsChanged()) return;
    userDatum_ = dialog.GetParameters();
    MarkChanged();
}

void PositionPreferencesPage_t::OnGridParameters()
{
    // The copy loran_ goes in and comes back, so reopening the dialog before the sheet applies
    // shows the latest edits.
    if (grid_ == settings_.GetLoranTD().GetId()) {
        LoranTDDialog_t dialog(loran_, this);
        dialog.DoModal();
        if (!dialog.IsChanged()) return;
        loran_ = dialog.GetLoranTD();
    } else {
        UserGridDialog_t dialog(userGrid_, this);
        dialog.DoModal();
        if (!dialog.IsChanged()) return;
        userGrid_ = dialog.GetUserGrid();
    }
    MarkChanged();
}

bool PositionPreferencesPage_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kGridList && code == pal::gui::kCbnSelChange) OnGridChanged();
    else if (sourceId == kDatumList && code == pal::gui::kCbnSelChange) OnDatumChanged();
    else if (sourceId == kUserDatumButton && code == pal::gui::kBnClicked) OnUserDatum();
    else if (sourceId == kGridParametersButton && code == pal::gui::kBnClicked) OnGridParameters();
    else return afx::PropertyPage_t::OnCommand(sourceId, code);
    // Reached only when one of the handlers above ran; other commands have gone to the base class.
    return true;
}

void PositionPreferencesPage_t::OnOK()
{
    // An untouched page leaves the settings as they are.
    if (!changed_) return;
    settings_.SetGrid(grid_);
    settings_.SetDatum(datum_);
    settings_.SetLoranTD(loran_);
    settings_.SetUserGrid(userGrid_);
    // The elevation flag is not among the five parameters, so it is carried over from the record
    // being replaced.
    settings_.SetUserDatum(userDatum_.ToDatum(settings_.GetUserDatum().shiftsElevation));
    // A second apply without further edits then writes nothing.
    changed_ = false;
}

} // namespace geo
