// GEO_LoranTDDialog.cpp - the Loran TD dialog.
#include "geo/dlg/GEO_LoranTDDialog.h"

#include "afx/AFX_Ddx.h"
#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "glo/GLO_Exception.h"

namespace geo {

// The comma expression installs the toolkit before the template is loaded; it has to sit here
// because the base class is constructed ahead of the members and the body. The edits get no bounds
// of their own, since ExchangeOffset checks the range.
LoranTDDialog_t::LoranTDDialog_t(const LoranTD_t& loran, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(5404, (afx::InstallToolkit(), afx::LoadDialogTemplate(5404)), parent),
      offset1Edit_(std::nullopt, std::nullopt, false, 1), offset2Edit_(std::nullopt, std::nullopt, false, 1), loran_(loran),
      chain_(loran.GetChain()), station1_(loran.GetStation1()), station2_(loran.GetStation2()), offset1_(loran.GetOffset1()),
      offset2_(loran.GetOffset2())
{
}

bool LoranTDDialog_t::OnInitDialog()
{
    afx::InitControlMember(*this, kChain, chainList_);
    afx::InitControlMember(*this, kStation1, station1List_);
    afx::InitControlMember(*this, kStation2, station2List_);
    afx::InitControlMember(*this, kOffset1, offset1Edit_);
    afx::InitControlMember(*this, kOffset2, offset2Edit_);
    offset1Edit_.SetFixed(true);
    offset2Edit_.SetFixed(true);
    for (int c = kFirstLoranChain; c <= kLastLoranChain; ++c) chainList_.AddString(LoranChainName(LoranChainType_t(c)));
    // The lists must be filled before UpdateData below, which selects entries in them by name.
    FillStations();
    for (pal::gui::Window_t* w : {static_cast<pal::gui::Window_t*>(&chainList_), static_cast<pal::gui::Window_t*>(&station1List_),
                                  static_cast<pal::gui::Window_t*>(&station2List_), static_cast<pal::gui::Window_t*>(&offset1Edit_),
                                  static_cast<pal::gui::Window_t*>(&offset2Edit_)})
        w->Enable(true);
    UpdateData(false);
    // Cleared last, so that a change notification raised while the fields are being filled does
    // not count as an edit.
    changed_ = false;
    return true;
}

// Both station lists hold the secondaries present in the working chain, in slot order.
void LoranTDDialog_t::FillStations()
{
    // Emptied first because this runs again for each newly chosen chain.
    station1List_.ResetContent();
    station2List_.ResetContent();
    for (int s = kLoranSlotV; s <= kLoranSlotZ; ++s) {
        // Skipped slots make a list index differ from the slot number, so stations are looked up
        // by name and not by index.
        if (!LoranStationPresent(chain_, LoranStationType_t(s))) continue;
        station1List_.AddString(LoranStationName(LoranStationType_t(s)));
        station2List_.AddString(LoranStationName(LoranStationType_t(s)));
    }
}

// On saving, the number passes through text twice: 12.34 is accepted, formatted as 12.3 and read
// back, so offset holds exactly what the field would show. A refused entry leaves offset alone.
void LoranTDDialog_t::ExchangeOffset(pal::gui::DataExchange_t& dx, NumericEdit_t& edit, double& offset)
{
    if (!dx.IsSaving()) {
        edit.SetValue(offset);
        return;
    }
    const std::optional<double> value = ReadNumber(edit.GetText());
    // The limits are inclusive and apply before rounding: 999.9 passes, while 999.94 is refused
    // although it would round to 999.9.
    if (!value || *value < -kOffsetLimit || *value > kOffsetLimit) {
        static const std::string message = glo::LoadString(dlgtext::kOffsetOutOfRange);
        RefuseField(dx, edit.GetControlId(), message);
        return;
    }
    // Kept as shown: a tenth of a microsecond.
    offset = *ReadNumber(edit.Format(*value));
}

void LoranTDDialog_t::DoDataExchange(pal::gui::DataExchange_t& dx)
{
    // The same lines serve both directions. On loading, the name selects the list entry and
    // converts back to the same value; on saving, the exchange replaces the name with the list's
    // text, which then sets the member.
    std::string name = LoranChainName(chain_);
    afx::DDX_CBString(dx, kChain, name);
    chain_ = LoranChainFromName(name);
    name = LoranStationName(station1_);
    afx::DDX_CBString(dx, kStation1, name);
    station1_ = LoranStationFromName(name);
    name = LoranStationName(station2_);
    afx::DDX_CBString(dx, kStation2, name);
    station2_ = LoranStationFromName(name);
    // Working copies, so that a refused second offset does not leave the first one stored.
    double offset1 = offset1_, offset2 = offset2_;
    ExchangeOffset(dx, offset1Edit_, offset1);
    // Skipped after a refusal, which keeps the user to one message box and the focus on the first
    // bad field.
    if (!dx.HasFailed()) ExchangeOffset(dx, offset2Edit_, offset2);
    if (!dx.IsSaving() || dx.HasFailed()) return;
    offset1_ = offset1;
    offset2_ = offset2;
    // Rebuilt only after a complete save, so GetLoranTD returns the old parameters until then.
    loran_ = LoranTD_t(chain_, station1_, station2_, offset1_, offset2_);
}

void LoranTDDialog_t::OnChainChanged()
{
    // Set before FillStations, which reads chain_ to decide which stations to list.
    chain_ = LoranChainFromName(chainList_.GetLBText(chainList_.GetCurSel()));
    FillStations();
    // The former stations need not exist in the new chain, so the pair is settled before it is
    // looked up in the refilled lists; the assertion below requires both to be found.
    ChooseLoranStations(chain_, station1_, station2_);
    const std::int32_t first = FindStringExact(station1List_, LoranStationName(station1_));
    const std::int32_t second = FindStringExact(station2List_, LoranStationName(station2_));
    glo::Assert(first >= 0 && second >= 0, __FILE__, __LINE__);
    station1List_.SetCurSel(first);
    station2List_.SetCurSel(second);
    // The offsets were entered for the previous chain's stations and do not carry over.
    offset1_ = offset2_ = 0;
    offset1Edit_.SetValue(0);
    offset2Edit_.SetValue(0);
    Invalidate();
    changed_ = true;
}

void LoranTDDialog_t::OnStationChanged(pal::gui::ComboBox_t& list, LoranStationType_t& station, double& offset, NumericEdit_t& edit)
{
    const LoranStationType_t chosen = LoranStationFromName(list.GetLBText(list.GetCurSel()));
    // Choosing the same station again keeps its offset, though the dialog still counts as changed.
    if (chosen != station) {
        offset = 0;
        edit.SetValue(0);
        station = chosen;
    }
    Invalidate();
    changed_ = true;
}

void LoranTDDialog_t::OnCancel()
{
    // The preferences page looks at IsChanged and not at the result of DoModal, so cancelling has
    // to clear the flag for the edits to be dropped.
    changed_ = false;
    pal::gui::Dialog_t::OnCancel();
}

bool LoranTDDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (code == pal::gui::kCbnSelChange) {
        switch (sourceId) {
        case kChain: OnChainChanged(); return true;
        case kStation1: OnStationChanged(station1List_, station1_, offset1_, offset1Edit_); return true;
        case kStation2: OnStationChanged(station2List_, station2_, offset2_, offset2Edit_); return true;
        default: break;
        }
    }
    // Typing only marks the dialog as changed; offset1_ and offset2_ keep their values until the
    // exchange saves.
    if (code == pal::gui::kEnChange && (sourceId == kOffset1 || sourceId == kOffset2)) {
        Invalidate();
        changed_ = true;
        return true;
    }
    return pal::gui::Dialog_t::OnCommand(sourceId, code);
}

} // namespace geo
