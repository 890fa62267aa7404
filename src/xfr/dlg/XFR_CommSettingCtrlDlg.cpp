// XFR_CommSettingCtrlDlg.cpp - the communication settings child dialog.

#include "xfr/dlg/XFR_CommSettingCtrlDlg.h"

#include "afx/AFX_Dialog.h"
#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "geo/dlg/GEO_DialogFields.h"
#include "ios/IOS_SerialLink.h"
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "spo/SPO_Exception.h"
#include "win/WIN_AppMetaData.h"
#include "xfr/dlg/XFR_GpsDetectDlg.h"

#include <cerrno>

namespace xfr {

namespace {

constexpr std::uint32_t kSpeeds[] = {115200, 57600, 38400, 19200, 9600};
constexpr std::uint32_t kUnitWatchTimer = 1;
constexpr std::uint32_t kUnitWatchPeriod = 1000;

// Runs while the base class is being initialised, before any member exists, so it must stay a free
// function. The toolkit is installed before the template is loaded.
pal::DialogTemplate_t SettingsTemplate(std::int32_t id)
{
    afx::InstallToolkit();
    return afx::LoadDialogTemplate(static_cast<std::uint32_t>(id));
}

} // namespace

bool IsPortPresent(const std::string& port)
{
    try {
        spo::SerialPort_t probe;
        probe.Open(port, ios::LinkLineSettings(9600));
        return true;
    } catch (const spo::CommFileError_t& failure) {
        // These codes mean that the system knows the port but refuses it now: in use, or no
        // permission. Any other failure to open, such as ENOENT, counts as absent.
        return failure.GetCode() == EBUSY || failure.GetCode() == EACCES || failure.GetCode() == EPERM;
    }
}

// A speed is kept only with the kWithSpeed template. An empty speed_ therefore also means that
// speedList_ was never attached to a control, and code that uses that list has to test speed_
// first.
CommSettingCtrlDlg_t::CommSettingCtrlDlg_t(std::int32_t templateId, std::string port, std::optional<std::uint32_t> speed,
                                           std::optional<std::uint32_t> unitId, XferMethod_t method,
                                           iou::ProviderIntf_t* provider)
    : pal::gui::Dialog_t(static_cast<std::uint32_t>(templateId), SettingsTemplate(templateId)),
      initialPort_(std::move(port)),
      speed_(templateId == kWithSpeed ? speed : std::nullopt),
      initialUnitId_(unitId),
      method_(method),
      provider_(provider)
{
}

bool CommSettingCtrlDlg_t::Create(pal::gui::Window_t& host)
{
    return CreateModeless(&host);
}

bool CommSettingCtrlDlg_t::OnInitDialog()
{
    afx::InitControlMember(*this, kPortList, portList_);
    afx::InitControlMember(*this, kUsbList, usbList_);
    // The ports with the stable names the system gives them; the settings keep the path.
    for (const auto& port : spo::EnumeratePortDetails()) {
        // Row i of the list must stay portPaths_[i]: GetPortText and Detect turn one into the
        // other by index alone.
        portList_.AddString(port.DisplayName());
        portPaths_.push_back(port.path);
    }
    portList_.SetCurSel(-1);
    for (std::size_t i = 0; i < portPaths_.size(); ++i)
        if (portPaths_[i] == initialPort_) portList_.SetCurSel(static_cast<std::int32_t>(i));
    // A stored port that is not attached now is shown as typed text, so the user's setting is not
    // lost when the dialog opens without it.
    if (portList_.GetCurSel() < 0) portList_.SetText(initialPort_);
    if (speed_) {
        afx::InitControlMember(*this, kSpeedList, speedList_);
        for (std::uint32_t speed : kSpeeds) speedList_.SetItemData(speedList_.AddString(std::to_string(speed)), speed);
        // The first row, 115200, stands unless a row equals the given speed: 57600 moves the
        // selection to row 1, while 4800 is not listed and leaves 115200.
        speedList_.SetCurSel(0);
        for (std::int32_t i = 0; i < speedList_.GetCount(); ++i)
            if (speedList_.GetItemData(i) == *speed_) speedList_.SetCurSel(i);
    }
    // The units come before EnableRows, which looks at their count to decide whether the USB list
    // is usable.
    RefreshUnits();
    dynamic_cast<pal::gui::Button_t&>(*GetDlgItem(method_ == XferMethod_t::kSerial ? kSerialRadio : kUsbRadio))
        .SetCheck(pal::gui::kBstChecked);
    EnableRows();
    // Notices come on the provider's event thread and are handed to this thread; the dialog
    // may be gone by the time one arrives.
    std::weak_ptr<CommSettingCtrlDlg_t*> alive = alive_;
    iou::ProviderIntf_t& provider = provider_ ? *provider_ : iou::GetProvider();
    const bool notified = notifier_.Register(provider, [alive](iou::DeviceEvent_t event, const std::string&) {
        pal::gui::PostToUi([alive, event] {
            if (const auto self = alive.lock()) (*self)->OnDeviceChange(event);
        });
    });
    // Polling is only the fallback for a failed registration.
    if (!notified) SetTimer(kUnitWatchTimer, kUnitWatchPeriod);
    return false;
}

void CommSettingCtrlDlg_t::OnDeviceChange(iou::DeviceEvent_t event)
{
    if (event != iou::DeviceEvent_t::kArrival && event != iou::DeviceEvent_t::kRemoval) return;
    RefreshUnits();
    EnableRows();
}

void CommSettingCtrlDlg_t::OnTimer(std::uint32_t timerId)
{
    if (timerId != kUnitWatchTimer) return;
    iou::ProviderIntf_t& provider = provider_ ? *provider_ : iou::GetProvider();
    // RefreshUnits stores the new paths, so one change leads to one refresh and later ticks return
    // here.
    if (provider.ListPaths() == unitPaths_) return;
    RefreshUnits();
    EnableRows();
}

void CommSettingCtrlDlg_t::EnableRows()
{
    const bool serial = method_ == XferMethod_t::kSerial;
    // An item that the template lacks comes back null and is passed over, so one loop serves both
    // templates.
    for (std::int32_t id : {kPortList, kDetect, kSpeedList, kSpeedLabel})
        if (pal::gui::Window_t* item = GetDlgItem(id)) item->Enable(serial);
    usbList_.Enable(!serial && usbList_.GetCount() > 0);
}

void CommSettingCtrlDlg_t::OnMethodClicked()
{
    const std::int32_t checked = afx::GetCheckedRadioButton(*this, kSerialRadio);
    // Anything but the USB button, even no button checked, counts as serial.
    const XferMethod_t method = checked == kUsbRadio ? XferMethod_t::kUsb : XferMethod_t::kSerial;
    // Compared before method_ is overwritten. The parent is told last, when GetMethod and the rows
    // already show the new choice; a click on the button already chosen sends nothing.
    const bool changed = method != method_;
    method_ = method;
    // Units may have come or gone since the list was made.
    if (method_ == XferMethod_t::kUsb) RefreshUnits();
    EnableRows();
    if (changed) NotifyParent(kNotifyMethodChanged);
}

bool CommSettingCtrlDlg_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if ((sourceId == kSerialRadio || sourceId == kUsbRadio) && code == pal::gui::kBnClicked) {
        OnMethodClicked();
        return true;
    }
    if (sourceId == kDetect && code == pal::gui::kBnClicked) {
        if (Detect()) NotifyParent(kNotifyPortSelected);
        return true;
    }
    // The host hears of every change the user makes.
    if (sourceId == kPortList && (code == pal::gui::kCbnSelChange || code == pal::gui::kCbnEditChange)) {
        NotifyParent(code == pal::gui::kCbnSelChange ? kNotifyPortSelected : kNotifyPortEdited);
        return true;
    }
    if (sourceId == kSpeedList && code == pal::gui::kCbnSelChange) {
        NotifyParent(kNotifySpeedSelected);
        return true;
    }
    if (sourceId == kUsbList && code == pal::gui::kCbnSelChange) {
        NotifyParent(kNotifyUnitSelected);
        return true;
    }
    return pal::gui::Dialog_t::OnCommand(sourceId, code);
}

std::string CommSettingCtrlDlg_t::GetPortText() const
{
    const std::int32_t selected = portList_.GetCurSel();
    // The row counts only while the text still equals it. Once the user types over a selected row,
    // the typed text is returned as it stands and not the path of that row.
    if (selected >= 0 && static_cast<std::size_t>(selected) < portPaths_.size() &&
        portList_.GetText() == portList_.GetLBText(selected))
        return portPaths_[static_cast<std::size_t>(selected)];
    return portList_.GetText();
}

std::optional<std::string> CommSettingCtrlDlg_t::GetPort() const
{
    // The port is proved usable by really opening it; the probe is a local, gone again when the
    // caller gets the result.
    const std::string port = GetPortText();
    try {
        spo::SerialPort_t probe;
        probe.Open(port, ios::LinkLineSettings(9600));
        return port;
    } catch (const spo::Exception_t&) {
        return std::nullopt;
    }
}

std::uint32_t CommSettingCtrlDlg_t::GetSpeed() const
{
    if (!speed_) return 9600;
    // OnInitDialog selects a row whenever there is a speed list, so a missing selection is a
    // programming error and not a user's mistake.
    glo::Assert(speedList_.GetCurSel() >= 0, "XFR_SerialCommSettingCtrl", __LINE__);
    return static_cast<std::uint32_t>(speedList_.GetItemData(speedList_.GetCurSel()));
}

void CommSettingCtrlDlg_t::ShowMessage(std::uint32_t id, const std::string& argument) const
{
    std::string text = glo::LoadString(id);
    const std::size_t at = text.find("%0");
    // Only the first "%0" is replaced. A text without it is shown unchanged, which is why the
    // argument may be left out.
    if (at != std::string::npos) text.replace(at, 2, argument);
    pal::gui::MessageBox(Id(), text, GetText(), pal::gui::kMbIconWarning);
}

bool CommSettingCtrlDlg_t::ValidateSerial() const
{
    if (GetPort()) return true;
    const std::string text = GetPortText();
    if (text.empty()) {
        ShowMessage(kStrNoPort);
    } else {
        // GetPort only says that opening failed, so the port is probed again for the reason: EBUSY
        // leads to kStrPortBusy, ENOENT to kStrPortMissing.
        ShowMessage(IsPortPresent(text) ? kStrPortBusy : kStrPortMissing, text);
    }
    return false;
}

bool CommSettingCtrlDlg_t::Detect()
{
    // The search works on a copy, so portPaths_ keeps matching the rows of the list.
    std::vector<std::string> ports = portPaths_;
    GpsDetectDlg_t dialog(&ports, this);
    if (dialog.DoModal() != pal::gui::kIdOk) return false;
    const std::string found = dialog.GetFoundPort();
    // False also when the search confirms the port already shown; OnCommand then sends the host no
    // notice.
    if (found.empty() || found == GetPortText()) return false;
    for (std::size_t i = 0; i < portPaths_.size(); ++i) {
        if (portPaths_[i] != found) continue;
        portList_.SetCurSel(static_cast<std::int32_t>(i));
        return true;
    }
    // A found port without a row is entered as text, which GetPortText returns unchanged.
    portList_.SetText(found);
    return true;
}

void CommSettingCtrlDlg_t::RefreshUnits()
{
    std::optional<std::uint32_t> selected = initialUnitId_;
    // The current row outranks the initial unit and must be read before ResetContent clears the
    // list.
    if (usbList_.GetCurSel() >= 0) selected = static_cast<std::uint32_t>(usbList_.GetItemData(usbList_.GetCurSel()));
    iou::ProviderIntf_t& provider = provider_ ? *provider_ : iou::GetProvider();
    // The paths are noted before the units are identified, so a unit arriving in between makes the
    // next timer comparison differ and is picked up then.
    unitPaths_ = provider.ListPaths();
    try {
        units_ = iou::EnumerateUnits(provider);
    } catch (const iou::FutureApi_t&) {
        // The assignment did not take place, so units_ keeps its former content and the list below
        // is filled from that.
        ShowMessage(kStrDriverTooNew, win::GetAppMetaData().GetProductName());
    }
    usbList_.ResetContent();
    // The unit id goes along as item data, because GetUnit needs it to find the entry in units_.
    for (const auto& unit : units_) usbList_.SetItemData(usbList_.AddString(unit.second.description), unit.first);
    app::SetComboDroppedWidth(usbList_, app::GetComboDroppedWidth(usbList_));
    // Row 0 is the fallback. With units 5 and 9 and 9 selected before, the loop moves on to row 1;
    // if 9 was unplugged, row 0 stays.
    usbList_.SetCurSel(usbList_.GetCount() > 0 ? 0 : -1);
    for (std::int32_t i = 0; selected && i < usbList_.GetCount(); ++i)
        if (usbList_.GetItemData(i) == *selected) usbList_.SetCurSel(i);
}

std::optional<std::pair<std::uint32_t, iou::DeviceInfo_t>> CommSettingCtrlDlg_t::GetUnit() const
{
    const std::int32_t selected = usbList_.GetCurSel();
    if (selected < 0) return std::nullopt;
    const auto id = static_cast<std::uint32_t>(usbList_.GetItemData(selected));
    const auto at = units_.find(id);
    // RefreshUnits fills the list from units_, so each listed id must be found there. The caller
    // gets a copy, which a later refresh cannot change.
    glo::Assert(at != units_.end(), "XFR_UsbCommSettingCtrl", __LINE__);
    return *at;
}

bool CommSettingCtrlDlg_t::ValidateUsb() const
{
    if (GetUnit()) return true;
    ShowMessage(kStrNoUnit);
    return false;
}

} // namespace xfr
