#ifndef APP_COMPASSDIALOG_H
#define APP_COMPASSDIALOG_H
// APP_CompassDialog.h - the child dialog of the current status page that holds one compass:
// the heading comes from the map-matched positions (the matched road's when the position is
// locked on the road, else the position server's) in the heading reference of the position
// settings; the arrow points along the navigator's way to the next route point while it guides.

#include "app/link/dlg/APP_CompassCtrl.h"
#include "app/nav/APP_MmpServer.h"
#include "app/nav/APP_Navigator.h"
#include "pal/gui/PAL_Dialog.h"

#include <functional>

namespace app {

class CompassDialog_t : public pal::gui::Dialog_t, public MmpListener_t, public NavListener_t {
public:
    enum : std::int32_t { kTemplate = 747, kCompass = 1215 };

    // lockOnRoad: the "LockOnRoad" setting (null: the program's).
    CompassDialog_t(MmpServer_t& mmp = MmpServer_t::Instance(), Navigator_t& navigator = Navigator_t::Instance(),
                    PvtServer_t& positions = PvtServer_t::Instance(), std::function<bool()> lockOnRoad = nullptr,
                    pal::gui::Window_t* parent = nullptr);
    ~CompassDialog_t() override;

    CompassCtrl_t& GetCompass() noexcept { return compass_; }
    void SetColorScheme(int scheme);
    int GetColorScheme() const noexcept { return colorScheme_; }

    void OnMmp(const MmpData_t& data) override;
    void OnConnectionStatus(ConnectionStatus_t::Status_t status) override;
    void OnProgress() override;
    void OnState(std::int32_t state) override;

protected:
    bool OnInitDialog() override;
    // The night scheme's black background.
    bool OnEraseBackground(pal::gui::Dc_t& dc) override;

private:
    MmpServer_t* mmp_;
    Navigator_t* navigator_;
    PvtServer_t* positions_;
    std::function<bool()> lockOnRoad_;
    CompassCtrl_t compass_;
    int colorScheme_ = 0;
    bool registered_ = false;
};

// The "LockOnRoad" application setting.
bool ReadLockOnRoad();

} // namespace app

#endif
