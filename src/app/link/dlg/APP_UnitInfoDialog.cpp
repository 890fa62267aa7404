// APP_UnitInfoDialog.cpp - the unit information dialog.

#include "app/link/dlg/APP_UnitInfoDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "glo/GLO_Exception.h"

namespace app {

namespace {

// Fills three edit fields from the data the frame server holds on the unit and clears them when
// the unit is gone. OnInitDialog binds the fields before it registers as a listener, so a status
// report finds controls to write to, and the destructor takes the registration back.
// OnConnectionStatus passes over a status equal to lastStatus_ and otherwise reads the data
// afresh.
pal::DialogTemplate_t UnitInfoTemplate()
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(UnitInfoDialog_t::kTemplate);
}

} // namespace

UnitInfoDialog_t::UnitInfoDialog_t(FrameServer_t& frames, pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(kTemplate, UnitInfoTemplate(), parent), frames_(&frames)
{
}

UnitInfoDialog_t::~UnitInfoDialog_t()
{
    // A dialog destroyed before OnInitDialog ran was never registered.
    if (registered_) frames_->RemoveListener(this, 0);
}

bool UnitInfoDialog_t::OnInitDialog()
{
    const bool result = pal::gui::Dialog_t::OnInitDialog();
    afx::InitControlMember(*this, kDescription, description_);
    afx::InitControlMember(*this, kVersion, version_);
    afx::InitControlMember(*this, kUnitId, unitId_);
    registered_ = true;
    // A new registration hands over the known status at once: an identified unit fills the fields.
    frames_->AddListener(this, 0);
    return result;
}

void UnitInfoDialog_t::OnConnectionStatus(Status_t status)
{
    // lastStatus_ starts as kNoUnit, so a first report of that status leaves the fields alone.
    if (status == lastStatus_) return;
    switch (status) {
    case kNoUnit:
    case kLost:
        description_.SetTextSilently("");
        version_.SetTextSilently("");
        unitId_.SetTextSilently("");
        break;
    case kIdentified: {
        const glo::Optional_t<ioa::ProductData_t>& product = frames_->GetProductData();
        const bool known = product.IsSet();
        description_.SetTextSilently(known && !product.Get().descriptions.empty() ? product.Get().descriptions.front() : "");
        // The version is held in hundredths: 450 is passed on as 4.5.
        version_.SetTextSilently(known ? version_.FormatNumber(product.Get().softwareVersion * 0.01) : "");
        const glo::Optional_t<ioa::UnitIdPacket_t>& id = frames_->GetUnitId();
        unitId_.SetTextSilently(id.IsSet() ? std::to_string(id.Get().unitId) : "");
        break;
    }
    default: glo::Assert(false, __FILE__, __LINE__); return;
    }
    lastStatus_ = status;
}

} // namespace app
