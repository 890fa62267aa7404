// APP_MainFrameGuidance.cpp - the main frame's part in route guidance: the navigator's voice,
// its recalculation timer, keeping the machine awake while guiding, the guidance commands, the
// simulator driving the active route, and the route dialog's driving directions.

#include "APP_MainFrame.h"

#include "APP_Power.h"
#include "APP_ShellDialogs.h"
#include "APP_RouteDirectionsTab.h"
#include "app/link/APP_Simulator.h"
#include "app/nav/APP_Navigator.h"
#include "app/shell/APP_Document.h"
#include "app/shell/APP_MergeDatabase.h"
#include "app/shell/APP_Text.h"
#include "app/views/APP_Selection.h"
#include "app/voice/APP_Voice.h"
#include "udb/UDB_WaypointPreferences.h"

#include <QTimer>

#include <algorithm>
#include <initializer_list>

namespace app {

namespace {

constexpr std::uint32_t kFrameHomeName = 529;
enum : std::uint32_t { kSaveRouteTitle = 465, kSaveRouteName = 466, kSaveRoutePrompt = 514, kSaveRouteTaken = 516 };

bool FrameGuidanceStarted()
{
    const Navigator_t::State_t state = Navigator_t::Instance().GetState();
    return state != Navigator_t::NoFix && state != Navigator_t::FixNoRoute && state != Navigator_t::Stopped;
}

bool FrameHasActiveRoute()
{
    return Document_t::Exists() && Document_t::GetActiveRouteDatabase().GetRoutes().size() == 1;
}

bool FrameStateIn(std::initializer_list<Navigator_t::State_t> states)
{
    return std::find(states.begin(), states.end(), Navigator_t::Instance().GetState()) != states.end();
}

// Guidance along the active route is under way or has just arrived (the route it holds is worth keeping).
bool FrameCanSaveActiveRoute()
{
    return FrameStateIn({Navigator_t::RouteNoFix, Navigator_t::RouteStarted, Navigator_t::FollowingRoute, Navigator_t::LeftRoute,
                         Navigator_t::Arrived});
}

// Copies the active route's waypoints into the scratch database; the user waypoints that the
// user data does not hold unchanged are shown by their symbol only, and their keys returned.
std::vector<udb::WaypointId_t> CopyActiveRouteWaypoints(const udb::Database_t& active, const udb::Database_t& user,
                                                        udb::Database_t& scratch)
{
    std::vector<udb::WaypointId_t> changed;
    for (const auto& [key, record] : active.GetWaypoints()) {
        udb::Waypoint_t copy = record;
        if (key.type == udb::WaypointId_t::kUser) {
            const auto found = user.GetWaypoints().find(key);
            if (found == user.GetWaypoints().end() || found->first.type != udb::WaypointId_t::kUser || !(found->second == record)) {
                copy.displayMode = 0;
                changed.push_back(key);
            }
        }
        scratch.InsertWaypoint(key, copy);
    }
    return changed;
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

std::optional<udb::RouteId_t> SaveActiveRoute(const udb::Database_t& active, udb::Database_t& user, udb::Database_t& scratch,
                                              const SaveActiveRouteUi_t& ui)
{
    if (active.GetRoutes().empty()) return std::nullopt;
    const std::vector<udb::WaypointId_t> changed = CopyActiveRouteWaypoints(active, user, scratch);
    udb::RouteId_t offered{udb::Name_t(Text(kSaveRouteName))};
    if (user.GetRoutes().count(offered) != 0) user.MakeRouteKeyUnique(offered);
    std::string shown = offered.name.GetText();
    for (;;) {
        const std::optional<std::string> entered = ui.askName(shown);
        if (!entered) return std::nullopt;
        shown = *entered;
        udb::RouteId_t key{udb::Name_t(*entered)};
        if (user.GetRoutes().count(key) != 0) {
            ui.refuse(Text(kSaveRouteTaken));
            continue;
        }
        scratch.InsertRoute(key, active.GetRoutes().begin()->second);
        for (const udb::WaypointId_t& id : changed) {
            udb::WaypointId_t mapPoint = id;
            mapPoint.type = udb::WaypointId_t::kMapPoint;
            scratch.ChangeWaypointKey(id, mapPoint);
        }
        const udb::WaypointIdConversions_t renamed = MergeDatabase(scratch, user);
        user.EndTransaction();
        if (!renamed.empty() && ui.renamed) ui.renamed(renamed);
        return key;
    }
}

void MainFrame_t::OnSaveActiveRoute()
{
    Document_t& document = Document_t::Get();
    // The copy is named as new waypoints are (the waypoint preferences' defaults).
    udb::Database_t scratch(udb::Name_t(udb::WaypointPreferences().name.Get()), udb::WaypointPreferences().NameLength());
    std::string title = Text(kSaveRouteTitle);
    title.erase(std::remove(title.begin(), title.end(), '&'), title.end());
    // One dialog for every round: it comes back with the name last entered.
    GenericInputDialog_t<std::string> dialog(Text(kSaveRoutePrompt), title, "", false, 1);
    SaveActiveRouteUi_t ui;
    ui.askName = [&dialog](const std::string& offered) -> std::optional<std::string> {
        dialog.SetValue(offered);
        if (dialog.DoModal() != pal::gui::kIdOk) return std::nullopt;
        return dialog.GetValue();
    };
    ui.refuse = [](const std::string& text) { ShellMessageBox(text, pal::gui::kMbOk | pal::gui::kMbIconWarning); };
    // The waypoints renamed on the way in are listed as for every merge.
    ui.renamed = document.reportConversions;
    if (SaveActiveRoute(Document_t::GetActiveRouteDatabase(), Document_t::GetDatabase(), scratch, ui) && document.updateViews)
        document.updateViews(0);
}

void MainFrame_t::ConnectGuidance()
{
    Navigator_t& navigator = Navigator_t::Instance();
    // The voice player is built by the first prompt; a warning of its voice choice (no voice
    // installed, no alert sound) is shown once, after the prompt's work, since a message box
    // runs events. The navigator keeps its voice past the frame: the warning needs nothing of it.
    const vpm::VoicePlayer_t::Warn_t warn = [](std::uint32_t id, const std::string& folder) {
        QTimer::singleShot(0, [text = VoiceWarningText(id, folder)] {
            ShellMessageBox(text, pal::gui::kMbOk | pal::gui::kMbIconWarning);
        });
    };
    navigator.SetVoice(MakePlayerVoice([warn]() -> vpm::VoicePlayer_t& { return GuidanceVoice(warn); }));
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
    // Every route dialog shows the route's driving directions on its second tab.
    ConnectRouteDirections();

    const auto guarded = [this](std::function<void()> run) { return [this, run] { Guarded("route guidance", run); }; };
    commands_[33872] = CommandInfo_t{guarded([] { Navigator_t::Instance().AnnounceOnRequest(); }), {}, {}};
    commands_[33892] = CommandInfo_t{guarded([] { Navigator_t::Instance().StopNavigation(); }), &FrameGuidanceStarted, {}};
    // One recalculation: Start Guidance after a stop or an arrival, Recalculate while guiding.
    commands_[33893] = CommandInfo_t{guarded([] { Navigator_t::Instance().RecalcFromPosition(); }),
                                     [] { return FrameHasActiveRoute() && FrameStateIn({Navigator_t::Stopped, Navigator_t::Arrived}); }, {}};
    commands_[33894] = CommandInfo_t{guarded([] { Navigator_t::Instance().RecalcFromPosition(); }), [] {
                                         return FrameStateIn({Navigator_t::CalculatingRoute, Navigator_t::RouteStarted,
                                                              Navigator_t::FollowingRoute, Navigator_t::LeftRoute});
                                     },
                                     {}};
    commands_[33897] = CommandInfo_t{guarded([] {
                                         const auto& routes = Selection_t::Instance().GetRoutes();
                                         if (routes.size() == 1) Navigator_t::Instance().NavigateRoute(*routes.begin());
                                     }),
                                     [] { return Selection_t::Instance().GetRoutes().size() == 1; }, {}};
    commands_[33899] = CommandInfo_t{guarded([this] { OnSaveActiveRoute(); }), &FrameCanSaveActiveRoute, {}};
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
