// APP_ColorSchemeMonitor.cpp - the sun's day and night at the last position.

#include "app/shell/APP_ColorSchemeMonitor.h"

#include "app/shell/APP_UserTimeStr.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Constants.h"
#include "utl/UTL_Sun.h"

namespace app {

namespace {

// 1989-12-31 00:00:00 UTC in seconds since 1970.
constexpr std::int64_t kColorSchemeReceiverEpoch = 631065600;

const char* ColorSchemeName(Scheme_t scheme)
{
    return scheme == Scheme_t::Night ? "Night" : "Day";
}

} // namespace

// The result is empty for the epoch second itself as well as for times before it. One day after
// the epoch, 631152000 seconds since 1970, gives 86400.
glo::Optional_t<std::uint32_t> ReceiverSeconds(glo::Time_t time)
{
    // The subtraction is signed, so an earlier time comes out negative instead of wrapping to a
    // huge count.
    const std::int64_t s = static_cast<std::int64_t>(time.GetSeconds()) - kColorSchemeReceiverEpoch;
    if (s <= 0) return {};
    return static_cast<std::uint32_t>(s);
}

ColorSchemeMonitor_t::ColorSchemeMonitor_t(std::function<Scheme_t()> setting, glo::Optional_t<geo::Position_t> lastPosition,
                                           PvtServer_t* positions)
    : setting_(std::move(setting)), positions_(positions), lastPosition_(lastPosition)
{
    if (positions_) {
        positions_->AddListener(this);
        // A fix that arrived before this object was registered is taken in by hand, so the first
        // evaluation can already use its position and time.
        if (positions_->GetLastFix().IsSet()) OnPvt(positions_->GetLastFix().Get());
    }
    if (setting_() == Scheme_t::Automatic) Evaluate();
    // Set directly, because Evaluate() notifies only on a change and a first result of Day equals
    // the initial value.
    map::CurrentColorScheme = GetCurrentScheme() == Scheme_t::Night ? 1 : 0;
}

ColorSchemeMonitor_t::~ColorSchemeMonitor_t()
{
    if (positions_) positions_->RemoveListener(this);
}

Scheme_t ColorSchemeMonitor_t::GetCurrentScheme() const
{
    // The setting is asked for on each call, so a new choice shows here at once; the map's flag
    // and the listeners follow only through NotifyListeners().
    switch (setting_()) {
    case Scheme_t::Automatic: return automatic_;
    case Scheme_t::Night: return Scheme_t::Night;
    default: return Scheme_t::Day;
    }
}

void ColorSchemeMonitor_t::Evaluate()
{
    const Scheme_t old = automatic_;
    // Nobody needs telling here: the automatic result becomes Night only with a position, and a
    // position once set is never cleared.
    if (!lastPosition_.IsSet()) {
        automatic_ = Scheme_t::Day;
        return;
    }
    glo::Time_t when = lastFixTime_.IsSet() ? lastFixTime_.Get() : now();
    log_.Write(std::string(lastFixTime_.IsSet() ? "Using PVT Time (" : "Using Computer Time (") +
               UserTimeStr_t(when, true, 0).FormatDateTime() + "):\n");
    // A clock before the receiver's epoch (a machine without a set clock) cannot be taken to the
    // sun's table: it is day, as without a position.
    const auto seconds = ReceiverSeconds(when);
    Scheme_t result = Scheme_t::Day;
    if (seconds.IsSet()) {
        const utl_semi_position_type p{lastPosition_.Get().GetLatitude(), lastPosition_.Get().GetLongitude()};
        if (utl_sun_day_night(p, seconds.Get()) == UTL_SUN_DOWN) result = Scheme_t::Night;
    }
    automatic_ = result;
    if (automatic_ != old) NotifyListeners();
    log_.Write(std::string("\t") + ColorSchemeName(old) + " -> " + ColorSchemeName(automatic_) + "\n");
}

void ColorSchemeMonitor_t::NotifyListeners()
{
    map::CurrentColorScheme = GetCurrentScheme() == Scheme_t::Night ? 1 : 0;
    // A listener may add or remove listeners while it is being called, which would upset iteration
    // over the live set. The copy keeps the loop valid, and the lookup skips those removed
    // meanwhile; one added during the loop waits for the next change.
    const std::set<ColorSchemeListener_t*> copy = listeners_;
    for (ColorSchemeListener_t* l : copy)
        if (listeners_.count(l)) l->OnColorSchemeChanged(GetCurrentScheme());
}

void ColorSchemeMonitor_t::OnPvt(const ioa::PvtData_t& fix)
{
    if (fix.HasFix()) SetFix(fix.GetPosition(), fix.GetTime());
    else lastFixTime_.Reset();
}

void ColorSchemeMonitor_t::SetFix(const geo::Position_t& position, const glo::Optional_t<glo::Time_t>& time)
{
    // Only latitude and longitude are taken over. The scheme is not worked out here, but at the
    // next Evaluate().
    lastPosition_ = geo::Position_t(position.GetLatitude(), position.GetLongitude());
    lastFixTime_ = time;
}

void ColorSchemeMonitor_t::OnConnectionStatus(Status_t status)
{
    if (status == kNoUnit || status == kLost) lastFixTime_.Reset();
}

} // namespace app
