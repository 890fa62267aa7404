// APP_GpsSelectDialog.cpp - the GPS selection dialog.

#include "app/link/dlg/APP_GpsSelectDialog.h"

#include "afx/AFX_Resources.h"

namespace app {

namespace {

pal::DialogTemplate_t SelectTemplate()
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(GpsSelectDialog_t::kTemplate);
}

} // namespace

// The child starts from the current settings; the speed is passed only when it is to be shown, and
// the USB unit only when one is set. The settings are held by pointer until OnOK writes them, so
// they must outlive the dialog.
GpsSelectDialog_t::GpsSelectDialog_t(xfr::CommSettings_t& settings, bool withSpeed, iou::ProviderIntf_t* provider,
                                     pal::gui::Window_t* parent)
    : pal::gui::Dialog_t(kTemplate, SelectTemplate(), parent),
      settings_(&settings),
      child_(withSpeed ? xfr::CommSettingCtrlDlg_t::kWithSpeed : xfr::CommSettingCtrlDlg_t::kWithoutSpeed, settings.GetPort(),
             withSpeed ? std::optional<std::uint32_t>(settings.GetBaud()) : std::nullopt,
             settings.GetUsbUnitId().IsSet() ? std::optional<std::uint32_t>(settings.GetUsbUnitId().Get()) : std::nullopt,
             settings.GetTransferMethod(), provider)
{
}

bool GpsSelectDialog_t::OnInitDialog()
{
    pal::gui::Window_t* placeholder = GetDlgItem(kPlaceholder);
    pal::gui::Window_t* ok = GetDlgItem(pal::gui::kIdOk);
    pal::gui::Window_t* cancel = GetDlgItem(pal::gui::kIdCancel);
    glo::Assert(placeholder && ok && cancel, __FILE__, __LINE__);
    glo::Assert(child_.Create(*this), __FILE__, __LINE__);
    // The rectangles are read before anything moves, because the later steps work from the
    // original layout.
    const pal::gui::Rect_t place = placeholder->GetRectInParent();
    const pal::gui::Rect_t childRect = child_.GetWindowRect();
    const pal::gui::Rect_t own = GetWindowRect();
    // Grows by the child's height, and by the excess of its width over the placeholder's.
    const std::int32_t width = own.Width() + std::max(0, childRect.Width() - place.Width());
    // With a 200 by 150 child, a placeholder 180 wide and a dialog of 220 by 100, the dialog
    // becomes 240 by 250 and the buttons move down by 150.
    SetSize({width, own.Height() + childRect.Height()});
    for (pal::gui::Window_t* button : {ok, cancel}) button->MoveWindow(button->GetRectInParent().Offset(0, childRect.Height()));
    // The child keeps its own size; the placeholder gives only the top left corner.
    child_.MoveWindow({place.left, place.top, place.left + childRect.Width(), place.top + childRect.Height()});
    return true;
}

// A failed validation returns before anything is written, leaving the dialog open and the settings
// as they were.
void GpsSelectDialog_t::OnOK()
{
    if (child_.GetMethod() == xfr::XferMethod_t::kSerial) {
        if (!child_.ValidateSerial()) return;
        const auto port = child_.GetPort();
        glo::Assert(port.has_value(), __FILE__, __LINE__);
        settings_->SetPort(*port);
        settings_->SetBaud(child_.GetSpeed());
    } else {
        // Every method other than serial is handled as USB. The unit is dereferenced below without
        // a test, relying on this validation.
        if (!child_.ValidateUsb()) return;
        settings_->SetUsbUnitId(child_.GetUnit()->first);
    }
    // Written for both branches; the USB unit is left alone by a serial choice, and port and speed
    // by a USB one.
    settings_->SetTransferMethod(child_.GetMethod());
    EndDialog(pal::gui::kIdOk);
}

} // namespace app
