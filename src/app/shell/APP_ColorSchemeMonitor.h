#ifndef APP_COLORSCHEMEMONITOR_H
#define APP_COLORSCHEMEMONITOR_H
// APP_ColorSchemeMonitor.h - the process-wide day and night scheme: from the "ColorScheme"
// setting, or in automatic mode from the sun at the last known position (at the last fix's time,
// or the computer's clock when there is no fix). Windows that follow it are its listeners.

#include "app/link/APP_PvtServer.h"
#include "app/shell/APP_DebugServer.h"
#include "app/shell/APP_Registry.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_Time.h"

#include <functional>
#include <set>

namespace app {

class ColorSchemeListener_t {
public:
    virtual ~ColorSchemeListener_t() = default;
    // scheme: Day or Night.
    virtual void OnColorSchemeChanged(Scheme_t scheme) = 0;
};

class ColorSchemeMonitor_t : public PvtListener_t {
public:
    // setting: the "ColorScheme" value as it stands at each call (0 automatic, 1 day, 2 night;
    // anything else counts as day). lastPosition: the stored last position, when there is one.
    ColorSchemeMonitor_t(std::function<Scheme_t()> setting, glo::Optional_t<geo::Position_t> lastPosition,
                         PvtServer_t* positions = nullptr);
    ~ColorSchemeMonitor_t() override;

    // Day or Night: the setting when it chooses one, the automatic result otherwise.
    Scheme_t GetCurrentScheme() const;
    Scheme_t GetAutomaticScheme() const noexcept { return automatic_; }

    void AddListener(ColorSchemeListener_t* listener) { listeners_.insert(listener); }
    void RemoveListener(ColorSchemeListener_t* listener) { listeners_.erase(listener); }

    // The automatic rule; tells the listeners when its result changed.
    void Evaluate();
    void NotifyListeners();

    void OnPvt(const ioa::PvtData_t& fix) override;
    void OnConnectionStatus(Status_t status) override;
    // The same for a fix given by its parts (the simulator and tests).
    void SetFix(const geo::Position_t& position, const glo::Optional_t<glo::Time_t>& time);

    // The computer's clock; tests replace it.
    std::function<glo::Time_t()> now = [] { return glo::Time_t(); };

private:
    std::function<Scheme_t()> setting_;
    PvtServer_t* positions_;
    glo::Optional_t<geo::Position_t> lastPosition_;
    glo::Optional_t<glo::Time_t> lastFixTime_;
    Scheme_t automatic_ = Scheme_t::Day;
    std::set<ColorSchemeListener_t*> listeners_;
    DebugServer_t log_{"ColorScheme_Debug.txt"};
};

// Seconds of the receiver's time scale (since 1989-12-31 00:00:00 UTC); empty for a time before it.
glo::Optional_t<std::uint32_t> ReceiverSeconds(glo::Time_t time);

} // namespace app

#endif
