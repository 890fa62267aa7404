// APP_MainFrameGuidance.cpp - the main frame's part in route guidance: the navigator's voice,
// its recalculation timer, keeping the machine awake while guiding, the guidance commands, and
// the simulator driving the active route.

#include "APP_MainFrame.h"

#include "APP_Power.h"
#include "app/link/APP_Simulator.h"
#include "app/nav/APP_Navigator.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_Selection.h"
#include "app/voice/APP_Voice.h"

#include <QTimer>

namespace app {

namespace {

constexpr std::uint32_t kFrameHomeName = 529;

bool FrameGuidanceStarted()
{
    const Navigator_t::State_t state = Navigator_t::Instance().GetState();
    return state != Navigator_t::NoFix && state != Navigator_t::FixNoRoute && state != Navigator_t::Stopped;
}

bool FrameHasActiveRoute()
{
    return Document_t::Exists() && Document_t::GetActiveRouteDatabase().GetRoutes().size() == 1;
}

// The home waypoint of the user data, when there is one.
glo::Optional_t<udb::WaypointId_t> FrameHomeWaypoint()
{
    if (!Document_t::Exists()) return {};
    const auto& waypoints = Document_t::GetDatabase().GetWaypoints();
    const auto found = waypoints.find(udb::WaypointId_t(Text(kFrameHomeName)));
    if (found == waypoints.end()) return {};
    return found->first;
}

// Tells the simulator of the navigator's states: it drives the route once guidance starts.
class FrameSimulatorListener_t : public NavListener_t {
public:
    explicit FrameSimulatorListener_t(std::function<Simulator_t*()> simulator) : simulator_(std::move(simulator)) {}
    void OnState(std::int32_t state) override
    {
        if (Simulator_t* s = simulator_()) s->OnNavState(state);
    }

private:
    std::function<Simulator_t*()> simulator_;
};

} // namespace

bool FrameActiveRouteLegs(std::vector<SimLeg_t>& legs)
{
    if (!FrameHasActiveRoute()) return false;
    const udb::Database_t& active = Document_t::GetActiveRouteDatabase();
    const udb::Route_t& route = active.GetRoutes().begin()->second;
    for (const udb::RouteWaypoint_t& p : route.points) {
        SimLeg_t leg{p.leg.points, {}};
        const auto found = active.GetWaypoints().find(p.id);
        if (found != active.GetWaypoints().end()) leg.travelTime = found->second.ete;
        legs.push_back(std::move(leg));
    }
    return true;
}

void MainFrame_t::ConnectGuidance()
{
    Navigator_t& navigator = Navigator_t::Instance();
    navigator.SetVoice(MakePlayerVoice([]() -> vpm::VoicePlayer_t& { return GuidanceVoice(); }));
    auto* recalc = new QTimer(this);
    recalc->setObjectName("RecalcTimer");
    recalc->setSingleShot(true);
    recalc->setInterval(50);
    connect(recalc, &QTimer::timeout, this, [this] { Guarded("route guidance", [] { Navigator_t::Instance().OnRecalcTimer(); }); });
    NavHost_t& host = navigator.GetHost();
    host.armRecalcTimer = [recalc] { recalc->start(); };
    host.keepAwake = [this](bool on) {
        power_->InhibitSleep(on);
        power_->InhibitScreenSaver(on);
        screenSaverHeld_ = on;
    };
    host.suspending = [this] { return suspended_; };
    guidanceListener_ = std::make_unique<FrameSimulatorListener_t>([this] { return simulator_.get(); });
    navigator.AddListener(guidanceListener_.get());

    const auto guarded = [this](std::function<void()> run) { return [this, run] { Guarded("route guidance", run); }; };
    commands_[33872] = CommandInfo_t{guarded([] { Navigator_t::Instance().AnnounceOnRequest(); }), {}, {}};
    commands_[33892] = CommandInfo_t{guarded([] { Navigator_t::Instance().StopNavigation(); }), &FrameGuidanceStarted, {}};
    for (std::uint32_t id : {33893u, 33894u})
        commands_[id] = CommandInfo_t{guarded([] { Navigator_t::Instance().RecalcFromPosition(); }), &FrameHasActiveRoute, {}};
    commands_[33897] = CommandInfo_t{guarded([] {
                                         const auto& routes = Selection_t::Instance().GetRoutes();
                                         if (routes.size() == 1) Navigator_t::Instance().NavigateRoute(*routes.begin());
                                     }),
                                     [] { return Selection_t::Instance().GetRoutes().size() == 1; }, {}};
    commands_[33918] = CommandInfo_t{guarded([] { Navigator_t::Instance().RestartInitialRoute(); }), &FrameGuidanceStarted, {}};
    commands_[33920] = CommandInfo_t{guarded([] {
                                         if (const auto home = FrameHomeWaypoint(); home.IsSet()) Navigator_t::Instance().GoTo(home.Get());
                                     }),
                                     [] { return FrameHomeWaypoint().IsSet(); }, {}};
}

// The frame goes before the navigator: nothing of it may be called afterwards.
void MainFrame_t::DisconnectGuidance()
{
    Navigator_t* navigator = Navigator_t::Find();
    if (navigator == nullptr) return;
    if (guidanceListener_) navigator->RemoveListener(guidanceListener_.get());
    navigator->SetHost({});
}

} // namespace app
