#ifndef APP_BLUETOOTHPWRPAGE_H
#define APP_BLUETOOTHPWRPAGE_H
// APP_BluetoothPwrPage.h - the preferences page with the two power options of a Bluetooth GPS
// receiver: three-state boxes from the states the frame server kept (unknown: indeterminate),
// sent as device commands through the frame server when the sheet applies a changed page.

#include "afx/AFX_PropertySheet.h"
#include "app/link/APP_FrameServer.h"
#include "pal/gui/PAL_Controls.h"

#include <optional>

namespace app {

class BluetoothPwrPreferencesPage_t : public afx::PropertyPage_t {
public:
    enum : std::int32_t { kTemplate = 822, kFirstBox = 1639, kSecondBox = 1640 };
    enum : std::uint16_t { kFirstOn = 139, kFirstOff = 140, kSecondOn = 143, kSecondOff = 144 };

    explicit BluetoothPwrPreferencesPage_t(FrameServer_t& frames = FrameServer_t::Instance());
    BluetoothPwrPreferencesPage_t(const BluetoothPwrPreferencesPage_t&) = delete;
    BluetoothPwrPreferencesPage_t& operator=(const BluetoothPwrPreferencesPage_t&) = delete;

    void OnOK() override;
    const std::optional<bool>& GetFirst() const noexcept { return first_; }
    const std::optional<bool>& GetSecond() const noexcept { return second_; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(pal::gui::DataExchange_t& dx) override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    void Send(std::uint16_t command);

    FrameServer_t* frames_;
    std::optional<bool> first_;
    std::optional<bool> second_;
    pal::gui::Button_t firstBox_, secondBox_;
    bool changed_ = false;
    int shown_[2] = {pal::gui::kBstIndeterminate, pal::gui::kBstIndeterminate};
};

} // namespace app

#endif
