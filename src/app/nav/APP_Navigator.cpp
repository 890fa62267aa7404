// APP_Navigator.cpp - the navigator's construction, listeners, fix handling, lost fixes, state
// changes with "Navigating", and keeping the machine awake while guiding.

#include "app/nav/APP_Navigator.h"

#include "app/nav/APP_NavPreferences.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "glo/GLO_Exception.h"
#include "unt/vpm/VPM_VoicePlayer.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace app {

namespace {

constexpr double kNavMovingSpeed = 1.3;  // m/s: slower, the course over ground is noise

// Stands in when no voice is given, so voice_ always points to an object and OnFixLost() can speak
// without a null check.
class SilentVoice_t : public NavVoice_t {
public:
    void Say(std::uint8_t, std::int32_t, double, std::int32_t, bool) override {}
    void Say(vpm::Instruction_t, std::int32_t, double, std::int32_t, bool) override {}
    void Say(vpm::Target_t, std::int32_t, double, std::int32_t, bool) override {}
    void SetRequested(bool) override {}
};

class PlayerVoice_t : public NavVoice_t {
public:
    // The function is kept and run anew for each call, so no player is fetched at construction and
    // no reference to one is stored. An empty function would only show itself at the first call,
    // as std::bad_function_call.
    explicit PlayerVoice_t(std::function<vpm::VoicePlayer_t&()> player) : player_(std::move(player)) {}
    void Say(std::uint8_t m, std::int32_t a, double d, std::int32_t dir, bool then) override { player_().Say(m, a, d, dir, then); }
    void Say(vpm::Instruction_t i, std::int32_t a, double d, std::int32_t dir, bool then) override
    {
        player_().Say(i, a, d, dir, then);
    }
    void Say(vpm::Target_t t, std::int32_t a, double d, std::int32_t dir, bool then) override { player_().Say(t, a, d, dir, then); }
    void SetRequested(bool requested) override { player_().SetRequested(requested); }

private:
    std::function<vpm::VoicePlayer_t&()> player_;
};

} // namespace

std::unique_ptr<NavVoice_t> MakePlayerVoice(std::function<vpm::VoicePlayer_t&()> player)
{
    return std::make_unique<PlayerVoice_t>(std::move(player));
}

// The settings and databases are wrapped in callbacks that look them up at each use, so a changed
// setting or a document opened later is seen without rebuilding the context.
NavContext_t ProgramNavContext()
{
    NavContext_t c;
    c.positions = &PvtServer_t::Instance();
    c.matches = &MmpServer_t::Instance();
    c.prefs = &NavPreferences_t::Instance();
    c.lockOnRoad = [] { return Registry_t::Instance().lockOnRoad.Get(); };
    c.navigating = [] { return Registry_t::Instance().navigating.Get(); };
    c.setNavigating = [](bool on) { Registry_t::Instance().navigating.Set(on); };
    // Null means that no document exists at the moment of the call; callers have to expect that.
    c.userDatabase = []() -> udb::Database_t* { return Document_t::Exists() ? &Document_t::GetDatabase() : nullptr; };
    c.activeDatabase = []() -> udb::Database_t* {
        return Document_t::Exists() ? &Document_t::GetActiveRouteDatabase() : nullptr;
    };
    c.passedVias = []() -> std::set<udb::WaypointId_t>* {
        return Document_t::Exists() ? &Document_t::Get().PassedVias() : nullptr;
    };
    return c;
}

// Leaves the context empty and skips Init(): nothing is registered with the position servers, and
// detached_ keeps the destructor from touching the display.
Navigator_t::Navigator_t() : voice_(std::make_unique<SilentVoice_t>()), detached_(true) {}

// The parameter context has been moved from by the time the log is made, so the folder is read
// from the member context_. This needs context_ to be declared before log_ in the class.
Navigator_t::Navigator_t(NavContext_t context, std::unique_ptr<NavVoice_t> voice)
    : context_(std::move(context)), voice_(voice ? std::move(voice) : std::make_unique<SilentVoice_t>()),
      log_(std::make_unique<DebugServer_t>("NavDbg.txt", context_.logFolder))
{
    Init();
}

void Navigator_t::Init()
{
    // The stored position and bearing are loaded before the listeners are registered, so they
    // cannot overwrite a newer fix.
    if (context_.prefs) {
        const auto last = context_.prefs->GetLastPosition();
        if (last.IsSet()) position_ = last.Get();
        const auto bearing = context_.prefs->GetLastBearing();
        if (bearing.IsSet()) heading_ = bearing.Get();
    }
    if (context_.positions) context_.positions->AddListener(this);
    if (context_.matches) context_.matches->AddListener(this);
    // A missing callback counts as not navigating, and the active route is then cleared. With the
    // flag set, the database is kept for the resumed guidance.
    if (!(context_.navigating && context_.navigating())) {
        EmptyActiveDatabase();
    } else if (state_ != WaitingForFix) {
        // Guidance resumes with the next fix.
        WriteNavigating(true);
        // Set directly instead of through SetState(), so no OnState() goes out during
        // construction.
        state_ = WaitingForFix;
    }
}

Navigator_t::~Navigator_t()
{
    // An exception leaving a destructor would end the program, so failures while unregistering are
    // swallowed.
    try {
        if (context_.positions) context_.positions->RemoveListener(this);
        if (context_.matches) context_.matches->RemoveListener(this);
        if (!detached_ && host_.keepAwake) host_.keepAwake(false);
    } catch (...) {
    }
}

namespace {
std::atomic<Navigator_t*> g_navigator{nullptr};
}

Navigator_t& Navigator_t::Instance()
{
    static Navigator_t navigator(ProgramNavContext(), {});
    // Stored only after construction has finished. Until then Find() returns null, and it never
    // creates the navigator itself.
    g_navigator = &navigator;
    return navigator;
}

Navigator_t* Navigator_t::Find() noexcept
{
    return g_navigator.load();
}

void Navigator_t::SetVoice(std::unique_ptr<NavVoice_t> voice)
{
    voice_ = voice ? std::move(voice) : std::make_unique<SilentVoice_t>();
}

void Navigator_t::AddListener(NavListener_t* listener)
{
    glo::Assert(listener != nullptr, __FILE__, __LINE__);
    listeners_.insert(listener);
}

void Navigator_t::RemoveListener(NavListener_t* listener)
{
    listeners_.erase(listener);
}

// Listeners may come and go inside a call: each is called only while still registered.
template <class F>
void Navigator_t::Broadcast(F call)
{
    // The copy keeps the loop valid when a listener changes listeners_. One removed by an earlier
    // call is skipped, and one added during the round is first called in the next.
    const std::vector<NavListener_t*> listeners(listeners_.begin(), listeners_.end());
    for (NavListener_t* listener : listeners)
        if (listeners_.count(listener)) call(*listener);
}

void Navigator_t::Log(const std::string& text)
{
    if (log_) log_->Write(text);
}

// ----- settings and documents

bool Navigator_t::LockOnRoad() const
{
    return context_.lockOnRoad ? context_.lockOnRoad() : true;
}

void Navigator_t::WriteNavigating(bool on)
{
    if (context_.setNavigating) context_.setNavigating(on);
}

std::uint32_t Navigator_t::OffRouteThreshold() const
{
    return context_.prefs ? context_.prefs->offRouteThreshold.Get() : 6u;
}

std::int32_t Navigator_t::PromptDistance() const
{
    return context_.prefs ? context_.prefs->promptDistance.Get() : 50;
}

udb::Database_t& Navigator_t::Active() const
{
    // Unlike EmptyActiveDatabase(), which returns quietly without a database, this requires one,
    // so call it only while a document exists.
    udb::Database_t* database = context_.activeDatabase ? context_.activeDatabase() : nullptr;
    glo::Assert(database != nullptr, __FILE__, __LINE__);
    return *database;
}

std::set<udb::WaypointId_t>* Navigator_t::PassedVias() const
{
    return context_.passedVias ? context_.passedVias() : nullptr;
}

void Navigator_t::EmptyActiveDatabase()
{
    udb::Database_t* database = context_.activeDatabase ? context_.activeDatabase() : nullptr;
    if (database == nullptr) return;
    database->EraseAllRoutes();
    database->EraseAllWaypoints();
    database->EndTransaction();
}

// ----- fixes

void Navigator_t::OnPvt(const ioa::PvtData_t& fix)
{
    if (!fix.HasFix()) {
        // Raised before OnFixLost(), which hands the number to the voice, so the message carries
        // the number of this event.
        ++announcement_;
        OnFixLost();
        return;
    }
    hasFix_ = true;
    progress_.fixTime = fix.GetTime();
    const double east = fix.eastVelocity, north = fix.northVelocity;
    // Speed over ground from its two components: 3 east and 4 north give 5 m/s. A component that
    // is not finite gives 0, which also resets the course below.
    speed_ = std::isfinite(east) && std::isfinite(north) ? std::sqrt(east * east + north * north) : 0.0;
    if (speed_ > kNavMovingSpeed) course_ = fix.GetHeading();
    else course_.Reset();
    fixPosition_ = fix.GetPosition();
    // With the lock on, position_, heading_ and the state wait for OnMmp(), so one fix does not
    // drive guidance twice.
    if (LockOnRoad()) return;  // the map-matched position drives guidance
    position_ = fix.GetPosition();
    // At low speed heading_ keeps its last value, whereas course_ is reset. With 1.0 east and 0.8
    // north the speed is about 1.28, just too slow for either to be updated.
    if (speed_ > kNavMovingSpeed) heading_ = fix.GetHeading();
    ++announcement_;
    UpdateOnFix();
}

void Navigator_t::OnMmp(const MmpData_t& data)
{
    // Recorded even with the lock off, when the rest of the match is ignored.
    matched_ = !data.IsUnmatched();
    if (!LockOnRoad()) return;
    position_ = data.position;
    heading_ = data.heading;
    ++announcement_;
    UpdateOnFix();
}

void Navigator_t::OnConnectionStatus(ConnectionStatus_t::Status_t status)
{
    if (status != ConnectionStatus_t::kLost) return;
    ++announcement_;
    OnFixLost();
}

void Navigator_t::OnFixLost()
{
    // OnPvt() and OnConnectionStatus() can both report the same loss. Only the first report after
    // a valid fix is spoken and changes the state.
    if (!hasFix_) return;
    hasFix_ = false;
    if (!(host_.suspending && host_.suspending()))
        voice_->Say(vpm::Instruction_t::LostSatelliteReception, announcement_, 0, vpm::kNoDirection, false);
    // The three guiding states go to RouteNoFix, so the next update takes up the progress checks
    // again instead of falling back to FixNoRoute.
    if (state_ == RouteStarted || state_ == FollowingRoute || state_ == LeftRoute)
        SetState(RouteNoFix);
    else
        SetState(NoFix);
}

void Navigator_t::UpdateOnFix()
{
    switch (state_) {
    case NoFix: SetState(FixNoRoute); break;
    case FixNoRoute:
    case CalculatingRoute:
    case Stopped: break;
    case RouteNoFix:
        newStretch_ = true;
        if (roadRoute_) CheckOffRoute();
        else UpdateProgressUnmatched();
        break;
    case WaitingForFix:
        // Lets a number of updates pass before the timer is armed: with retryFixes_ at 2, the
        // third one arms it.
        if (retryFixes_ > 0) {
            --retryFixes_;
            break;
        }
        Log("Got a fix: starting timer\n");
        if (host_.armRecalcTimer) host_.armRecalcTimer();
        break;
    case RouteStarted:
    case FollowingRoute:
    case LeftRoute:
        if (roadRoute_) CheckOffRoute();
        else UpdateProgressUnmatched();
        DeferredAnnouncement();
        break;
    case Arrived: UpdateProgress(cursor_); break;
    default: glo::Assert(false, __FILE__, __LINE__);
    }
    // Reached from the states that do nothing else too, so the map follows the position without a
    // route.
    if (host_.followOnMap) host_.followOnMap();
}

void Navigator_t::SetState(State_t state)
{
    // The range check relies on NoFix being the first and Arrived the last value of the enum.
    glo::Assert(state >= NoFix && state <= Arrived, __FILE__, __LINE__);
    if (state == state_) return;
    // Calculating, waiting for a fix and a lost fix on a route count as navigating. Init() reads
    // this flag at construction to decide whether guidance resumes.
    const bool navigating = state != NoFix && state != FixNoRoute && state != Stopped && state != Arrived;
    WriteNavigating(navigating);
    if (state == Arrived) KeepDisplayAwake(false);
    state_ = state;
    // state_ is already set, so a listener that asks the navigator sees the new state. The
    // captured copy stays the same for the whole round, even if a listener changes the state
    // again.
    Broadcast([state](NavListener_t& listener) { listener.OnState(state); });
}

void Navigator_t::KeepDisplayAwake(bool on)
{
    if (host_.keepAwake) host_.keepAwake(on);
}

// ----- what displays set by hand

void Navigator_t::SetProgress(const Progress_t& progress, const Guidance_t& guidance)
{
    // Both values are stored before the broadcast because OnProgress() carries no data.
    progress_ = progress;
    guidance_ = guidance;
    Broadcast([](NavListener_t& listener) { listener.OnProgress(); });
}

void Navigator_t::Announce(const std::string& text, const glo::Optional_t<mpl::Maneuver_t>& maneuver)
{
    Broadcast([&](NavListener_t& listener) { listener.OnMessage(text, maneuver); });
}

void Navigator_t::Message(const std::string& text, const glo::Optional_t<mpl::Maneuver_t>& maneuver)
{
    Announce(text, maneuver);
}

} // namespace app
