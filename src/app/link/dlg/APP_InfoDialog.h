#ifndef APP_INFODIALOG_H
#define APP_INFODIALOG_H
// APP_InfoDialog.h - the child dialog of the current status page with five live fields: speed,
// heading and altitude of the fix, the name of the matched road and a description of the
// map-matched position. It listens to the position server and to the map-matching server.

#include "app/link/dlg/APP_GpsFieldCtrl.h"
#include "app/nav/APP_MmpServer.h"
#include "mat/MAT_UnitConverter.h"
#include "pal/gui/PAL_Dialog.h"

#include <array>
#include <functional>

namespace app {

class InfoDialog_t : public pal::gui::Dialog_t, public PvtListener_t, public MmpListener_t {
public:
    enum : std::int32_t { kTemplate = 752, kSpeed = 1576, kHeading = 1579, kAltitude = 1578, kRoad = 1612,
                          kDescription = 1613 };
    enum : std::uint32_t { kStrSpeed = 407, kStrHeading = 408, kStrAltitude = 409 };

    // speedUnits and elevationUnits: the map display's units; lockOnRoad: the "LockOnRoad"
    // setting (null: the program's).
    InfoDialog_t(const mat::UnitEntry_t& speedUnits, const mat::UnitEntry_t& elevationUnits,
                 PvtServer_t& positions = PvtServer_t::Instance(), MmpServer_t& mmp = MmpServer_t::Instance(),
                 std::function<bool()> lockOnRoad = nullptr, pal::gui::Window_t* parent = nullptr);
    ~InfoDialog_t() override;

    void SetColorScheme(int scheme);
    int GetColorScheme() const noexcept { return colorScheme_; }
    GpsFieldCtrl_t& GetField(std::size_t index) { return fields_.at(index); }

    void OnPvt(const ioa::PvtData_t& fix) override;
    void OnMmp(const MmpData_t& data) override;
    // Both servers' statuses: a lost link empties every field.
    void OnConnectionStatus(ConnectionStatus_t::Status_t status) override;

protected:
    bool OnInitDialog() override;
    // The night scheme's black background.
    bool OnEraseBackground(pal::gui::Dc_t& dc) override;

private:
    void EmptyFields();

    const mat::UnitEntry_t* speedUnits_;
    const mat::UnitEntry_t* elevationUnits_;
    PvtServer_t* positions_;
    MmpServer_t* mmp_;
    std::function<bool()> lockOnRoad_;
    std::array<GpsFieldCtrl_t, 5> fields_;
    int colorScheme_ = 0;
    bool registered_ = false;
};

} // namespace app

#endif
