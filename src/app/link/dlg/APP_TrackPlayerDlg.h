#ifndef APP_TRACKPLAYERDLG_H
#define APP_TRACKPLAYERDLG_H
// APP_TrackPlayerDlg.h - the track player's window (a debugging aid): replays a track of the user
// database as if a GPS receiver drove it, one made-up fix per tick of its own timer, with the
// speed and bearing of the last fix shown. While it plays the device link is stopped and the
// position listeners see status 1; a stop reports status 2 and starts the link again unless the
// simulator runs. It never plays while the simulator runs. Keeps its window rectangle and
// "Visible" under the settings key, name "TrackPlayer". User-interface thread only.

#include "afx/AFX_Dialog.h"
#include "app/link/APP_TrackPlayer.h"
#include "app/link/dlg/APP_GpsFieldCtrl.h"
#include "mat/MAT_UnitConverter.h"
#include "pal/gui/PAL_Controls.h"
#include "udb/UDB_Database.h"
#include "win/WIN_RegKey.h"

#include <cstdint>
#include <functional>
#include <string>

namespace app {

// The application's settings key, Software\Velmor\Tarvik\Settings under the current user's
// key, created when missing; built on the first call, the same object ever after.
const win::RegKey_t& SettingsKey();

class TrackPlayer_t : public afx::ModelessDialog_t {
public:
    enum : std::int32_t {
        kTemplate = 761, kTrackList = 1586, kFillButton = 1589, kStartStop = 1590, kRateList = 1591,
        kNearPoints = 1597, kSpeed = 1580, kBearing = 1575,
    };
    static constexpr std::uint32_t kTimerId = 1;

    // database: the user database whose tracks are played (kept by reference); speedUnits
    // formats the speed field (the map display's speed unit). Creates the window (hidden until
    // shown, or shown when it was visible last time).
    TrackPlayer_t(const udb::Database_t& database, const mat::UnitEntry_t& speedUnits,
                  PvtServer_t& positions = PvtServer_t::Instance(), const win::RegKey_t& settingsKey = SettingsKey());
    ~TrackPlayer_t() override;

    // Whether the simulator runs; stopping the device link before a replay and starting it
    // again after one (the main frame's). Unset: no simulator, no link.
    std::function<bool()> simulatorRunning;
    std::function<void()> stopLink;
    std::function<void()> restartLink;

    void FillTrackList();
    bool IsPlaying() const noexcept { return playing_ != 0; }
    std::uint32_t GetInterval() const noexcept { return interval_; }
    const TrackReplay_t& GetReplay() const noexcept { return replay_; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    void OnTimer(std::uint32_t timerId) override;

private:
    void OnStartStop();
    void Stop();
    void StartTimer();
    void OnRateChange();
    void ShowStopped();
    void ShowFields();
    bool SimulatorRuns() const { return simulatorRunning && simulatorRunning(); }
    void Tell(const std::string& text);

    const udb::Database_t* database_;
    const mat::UnitEntry_t* speedUnits_;
    TrackReplay_t replay_;
    GpsFieldCtrl_t speed_;
    GpsFieldCtrl_t bearing_;
    pal::gui::ComboBox_t trackList_;
    pal::gui::ComboBox_t rateList_;
    pal::gui::Button_t startStop_;
    pal::gui::Button_t nearPoints_;
    std::uint32_t timerId_ = 0;
    int playing_ = 0;
    std::uint32_t interval_ = 1000;
};

} // namespace app

#endif
