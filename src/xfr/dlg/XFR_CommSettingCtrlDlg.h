#ifndef XFR_COMMSETTINGCTRLDLG_H
#define XFR_COMMSETTINGCTRLDLG_H
// XFR_CommSettingCtrlDlg.h - the child dialog in which the user chooses how the unit is
// connected: the method (serial port or USB), the serial row (port list with the ports' stable
// names, optional speed list, detect button) and the USB row (attached units). It stores
// nothing: its host reads the choice on OK and writes the communication settings.

#include "iou/IOU_UsbLink.h"
#include "pal/gui/PAL_Controls.h"
#include "pal/gui/PAL_Dialog.h"
#include "xfr/XFR_CommSettings.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xfr {

class CommSettingCtrlDlg_t : public pal::gui::Dialog_t {
public:
    enum : std::int32_t { kWithSpeed = 5832, kWithoutSpeed = 5850, kSerialRadio = 5833, kUsbRadio = 5834,
                          kPortList = 5835, kSpeedList = 5836, kUsbList = 5837, kDetect = 5838, kSpeedLabel = 5841 };
    // What the dialog tells its host (the host's OnNotify, with the dialog's control id): the
    // port selected (from the list or by detection), the port text edited, the speed selected,
    // the USB unit selected, the method changed.
    enum : std::int32_t { kNotifyPortSelected = 0, kNotifyPortEdited = 1, kNotifySpeedSelected = 2,
                          kNotifyUnitSelected = 3, kNotifyMethodChanged = 4 };
    enum : std::uint32_t { kStrNoPort = 5814, kStrPortMissing = 5815, kStrPortBusy = 5829, kStrNoUnit = 5830,
                           kStrDriverTooNew = 5831 };

    // templateId: kWithSpeed with a speed, kWithoutSpeed without one. provider: the USB units
    // (null: the program's own).
    CommSettingCtrlDlg_t(std::int32_t templateId, std::string port, std::optional<std::uint32_t> speed,
                         std::optional<std::uint32_t> unitId, XferMethod_t method, iou::ProviderIntf_t* provider = nullptr);

    bool Create(pal::gui::Window_t& host);
    XferMethod_t GetMethod() const noexcept { return method_; }

    // Serial row: the device path of the selected port, or the typed text.
    std::string GetPortText() const;
    // The port when it can be opened with the link's settings.
    std::optional<std::string> GetPort() const;
    std::uint32_t GetSpeed() const;
    // Tells the user why a choice cannot be used.
    bool ValidateSerial() const;
    // Runs the GPS detection over the listed ports; true when it selected a different port (the
    // detect button then tells the host).
    bool Detect();

    // USB row. The drop-down list is as wide as its widest unit needs.
    void RefreshUnits();
    std::optional<std::pair<std::uint32_t, iou::DeviceInfo_t>> GetUnit() const;
    bool ValidateUsb() const;
    // A unit was plugged in or removed: the USB row follows.
    void OnDeviceChange(iou::DeviceEvent_t event);
    // True when the dialog hears of units coming and going from the system (no polling).
    bool HasDeviceNotices() const noexcept { return notifier_.IsRegistered(); }

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    // Units coming and going where the system tells nothing of them: the list of attached
    // units is looked at every second and the units identified again only when it changed.
    void OnTimer(std::uint32_t timerId) override;

private:
    void OnMethodClicked();
    void EnableRows();
    void ShowMessage(std::uint32_t id, const std::string& argument = {}) const;

    std::string initialPort_;
    std::optional<std::uint32_t> speed_;
    std::optional<std::uint32_t> initialUnitId_;
    XferMethod_t method_;
    iou::ProviderIntf_t* provider_;
    pal::gui::ComboBox_t portList_, speedList_, usbList_;
    std::vector<std::string> portPaths_;
    std::map<std::uint32_t, iou::DeviceInfo_t> units_;
    std::vector<std::string> unitPaths_;
    // Checked by notices posted from the provider's event thread: the dialog still exists.
    std::shared_ptr<CommSettingCtrlDlg_t*> alive_ = std::make_shared<CommSettingCtrlDlg_t*>(this);
    iou::Notifier_t notifier_;
};

// True when the port exists: it opens, or it exists but is in use or not open to the user.
bool IsPortPresent(const std::string& port);

} // namespace xfr

#endif
