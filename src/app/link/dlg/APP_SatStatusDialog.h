#ifndef APP_SATSTATUSDIALOG_H
#define APP_SATSTATUSDIALOG_H
// APP_SatStatusDialog.h - the satellite page of the information sheet: the receiver's fix state,
// the signal strength bars, the accuracy, position and time of the last fix, and two buttons
// that send commands to the unit (the receiver mode, whose state the unit reports back, and a
// single command). It listens to the position server and to the frame server for the unit's
// monitor report and mode state.

#include "afx/AFX_PropertySheet.h"
#include "app/link/APP_PvtServer.h"
#include "app/link/dlg/APP_GpsFieldCtrl.h"
#include "app/link/dlg/APP_SignalStrCtrl.h"
#include "cel/gui/CEL_SatelliteViewCtrl.h"
#include "mat/MAT_UnitConverter.h"
#include "pal/gui/PAL_Controls.h"

#include <cstdint>
#include <optional>

namespace app {

class Simulator_t;

// Sends device commands through the frame server; on identification it registers its owner for
// the mode state and asks the unit for it.
class SatCommandChannel_t {
public:
    enum : std::uint16_t { kModeOn = 107, kModeOff = 108, kAskMode = 109, kCommand = 16 };

    explicit SatCommandChannel_t(FrameServer_t& frames) : frames_(&frames) {}
    virtual ~SatCommandChannel_t() = default;
    void SetOwner(FrameListener_t* owner) noexcept { owner_ = owner; }
    void Send(std::uint16_t command);
    void OnIdentified();

private:
    FrameServer_t* frames_;
    FrameListener_t* owner_ = nullptr;
};

class SatStatusDialog_t : public afx::ResizablePropertyPage_t, public PvtListener_t, public FrameListener_t {
public:
    enum : std::int32_t {
        kTemplate = 748, kSkyPlot = 1583, kSignalBars = 1584, kFixState = 1585, kAccuracy = 1217,
        kPosition = 1621, kModeButton = 1600, kCommandButton = 1601, kTime = 1622,
    };

    // distanceUnits formats the accuracy (the map display's distance unit); simulator, when
    // given, is asked whether fixes are simulated.
    SatStatusDialog_t(const mat::UnitEntry_t& distanceUnits, PvtServer_t& positions = PvtServer_t::Instance(),
                      FrameServer_t& frames = FrameServer_t::Instance(), const Simulator_t* simulator = nullptr);
    ~SatStatusDialog_t() override;

    void SetColorScheme(int scheme);
    bool IsModeOn() const noexcept { return modeOn_; }

    void OnPvt(const ioa::PvtData_t& fix) override;
    void OnSatData(const ioa::SatDataMsg_t& report) override;
    void OnFrame(const iol::Frame_t& frame) override;
    void OnConnectionStatus(ConnectionStatus_t::Status_t status) override;

    // The sky plot of the template's size, or, where the page has room to the right of its
    // fields, a square of the page's height there (its numbers apart); the signal bars then take
    // the row the plot left.
    void OnResize(std::int32_t width, std::int32_t height) override;
    // Where the sky plot and the signal bars stand for a page of that size (pixels), given the
    // template's rectangles of both and the right edge of the fields.
    struct SatLayout_t {
        pal::gui::Rect_t sky, bars;
    };
    static SatLayout_t LayOutSky(const pal::gui::Rect_t& templateSky, const pal::gui::Rect_t& templateBars, std::int32_t fieldsRight,
                                 std::int32_t width, std::int32_t height);

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    void SetFixState(std::uint32_t stringId);
    void EmptyFields();
    void ShowMode();

    const mat::UnitEntry_t* distanceUnits_;
    PvtServer_t* positions_;
    FrameServer_t* frames_;
    const Simulator_t* simulator_;
    int colorScheme_ = 0;
    cel::SatelliteViewCtrl_t skyPlot_;
    SignalStrCtrl_t signalBars_;
    pal::gui::Window_t* fixState_ = nullptr;
    GpsFieldCtrl_t accuracy_, position_;
    pal::gui::Window_t* modeButton_ = nullptr;
    SatCommandChannel_t channel_;
    bool modeOn_ = false;
    GpsFieldCtrl_t time_;
    std::optional<pal::gui::Rect_t> templateSky_, templateBars_;  // as the template placed them
    std::int32_t fieldsRight_ = 0;
    bool registered_ = false;
    // Each change of the link reaches the page from both servers; the second is dropped. Kept
    // per page, so that a page made later still reacts to the status it is given at once.
    std::optional<ConnectionStatus_t::Status_t> lastStatus_;
};

} // namespace app

#endif
