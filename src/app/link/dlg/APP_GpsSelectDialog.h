#ifndef APP_GPSSELECTDIALOG_H
#define APP_GPSSELECTDIALOG_H
// APP_GpsSelectDialog.h - the dialog in which the user chooses how the GPS receiver is
// connected: it hosts the communication settings child dialog at its placeholder and, on OK,
// validates the choice and writes it into the communication settings.

#include "xfr/dlg/XFR_CommSettingCtrlDlg.h"

namespace app {

class GpsSelectDialog_t : public pal::gui::Dialog_t {
public:
    enum : std::int32_t { kTemplate = 8738, kPlaceholder = 8880 };
    GpsSelectDialog_t(xfr::CommSettings_t& settings, bool withSpeed, iou::ProviderIntf_t* provider = nullptr,
                      pal::gui::Window_t* parent = nullptr);
    xfr::CommSettingCtrlDlg_t& GetChild() noexcept { return child_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    xfr::CommSettings_t* settings_;
    xfr::CommSettingCtrlDlg_t child_;
};

} // namespace app

#endif
