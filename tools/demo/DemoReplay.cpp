// DemoReplay.cpp - velmor-demo replay: a recorded track through the map matcher and the navigator.

#include "DemoReplay.h"

#include "DemoRoute.h"

#include "app/link/APP_FrameServer.h"
#include "app/link/APP_PvtServer.h"
#include "app/link/APP_TrackPlayer.h"
#include "app/nav/APP_MmpMapMatcher.h"
#include "app/nav/APP_NavPreferences.h"
#include "app/nav/APP_Navigator.h"
#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Import.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Map.h"
#include "pal/PAL_Registry.h"
#include "pal/gui/PAL_Application.h"
#include "tdb/TDB_ProductDir.h"
#include "udb/UDB_Database.h"
#include "win/WIN_Resource.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace demo {

namespace {

const char* ReplayStateName(std::int32_t state)
{
    // Indexed by the navigator's state number, so the order of the names must follow the numbering
    // of those states; a number outside 0 to 9 gives "?".
    static const char* const kNames[] = {"no fix",     "no route",  "route, no fix", "waiting for a fix", "calculating",
                                         "started",    "following", "left route",    "stopped",           "arrived"};
    return state >= 0 && state <= 9 ? kNames[state] : "?";
}

const char* ReplayInstructionName(vpm::Instruction_t i)
{
    switch (i) {
    case vpm::Instruction_t::ArrivingAtDestination: return "arriving at destination";
    case vpm::Instruction_t::ArrivingAtViaPoint: return "arriving at via point";
    case vpm::Instruction_t::ArriveAtDestination: return "arrive at destination";
    case vpm::Instruction_t::ArriveAtViaPoint: return "arrive at via point";
    case vpm::Instruction_t::Continue: return "continue";
    case vpm::Instruction_t::Drive: return "drive";
    case vpm::Instruction_t::Driving: return "driving";
    case vpm::Instruction_t::LostSatelliteReception: return "lost satellite reception";
    case vpm::Instruction_t::OffRoute: return "off route";
    case vpm::Instruction_t::ReadyToNavigate: return "ready to navigate";
    case vpm::Instruction_t::Recalculate: return "recalculate?";
    case vpm::Instruction_t::Recalculating: return "recalculating";
    case vpm::Instruction_t::SearchingForSatellites: return "searching for satellites";
    // An instruction without a case above still gets a word, so the event shows up in the output.
    default: return "instruction";
    }
}

// What the voice was asked to say during one fix.
class ReplayVoice_t : public app::NavVoice_t {
public:
    void Say(std::uint8_t m, std::int32_t, double d, std::int32_t, bool) override
    {
        // Only the low five bits of the code are printed, and the distance is rounded to whole
        // metres: 0x85 with 49.6 becomes "say manoeuvre 5 in 50 m".
        Add("say manoeuvre " + std::to_string(m & 0x1F) + " in " + std::to_string(std::lround(d)) + " m");
    }
    void Say(vpm::Instruction_t i, std::int32_t, double, std::int32_t, bool) override { Add(std::string("say ") + ReplayInstructionName(i)); }
    void Say(vpm::Target_t t, std::int32_t, double d, std::int32_t, bool) override
    {
        Add(std::string("say ") + (t == vpm::Target_t::Destination ? "destination" : "via point") + " in " +
            std::to_string(std::lround(d)) + " m");
    }
    void SetRequested(bool) override {}
    void Add(const std::string& text) { events.push_back(text); }
    // Collects in order of arrival; RunReplay prints the list on the fix's line and then clears
    // it.
    std::vector<std::string> events;
};

// Puts the navigator's messages and two of its state changes into the voice's list, so that spoken
// and shown events keep their common order.
class ReplayListener_t : public app::NavListener_t {
public:
    // Keeps a reference to a voice that the navigator owns, so the listener must not be called
    // after the navigator is gone.
    explicit ReplayListener_t(ReplayVoice_t& voice) : voice_(voice) {}
    void OnMessage(const std::string& text, const glo::Optional_t<mpl::Maneuver_t>&) override { voice_.Add("\"" + text + "\""); }
    void OnState(std::int32_t state) override
    {
        if (state == app::Navigator_t::LeftRoute) voice_.Add("off route");
        if (state == app::Navigator_t::Arrived) voice_.Add("arrived");
    }

private:
    ReplayVoice_t& voice_;
};

// The fixes the track player makes of the track, with the position server's heading after each
// (Tarvik's matcher reads that heading): the replay runs them through matcher and navigator.
struct ReplayFixes_t : public app::PvtListener_t {
    explicit ReplayFixes_t(const app::PvtServer_t& positions) : positions_(positions) {}
    // The heading is read inside the callback, because the server keeps just its current value;
    // read after the run, all fixes would get the last one.
    void OnPvt(const ioa::PvtData_t& fix) override { fixes.emplace_back(fix, positions_.GetHeading()); }
    void OnConnectionStatus(app::ConnectionStatus_t::Status_t) override {}
    std::vector<std::pair<ioa::PvtData_t, double>> fixes;

private:
    const app::PvtServer_t& positions_;
};

// Builds a private chain of queue, frame server and position server, plays the whole track through
// it, and returns what the listener gathered. The matcher and navigator are not involved yet, so
// RunReplay can step through the fixes at its own pace.
std::vector<std::pair<ioa::PvtData_t, double>> ReplayTrackFixes(const std::vector<ReplayPoint_t>& track)
{
    std::vector<app::TrackPoint_t> points;
    for (const ReplayPoint_t& p : track) {
        app::TrackPoint_t q;
        q.position.SetLatitudeDegrees(p.latitude);
        q.position.SetLongitudeDegrees(p.longitude);
        if (p.hasTime) q.time = glo::Time_t::FromSeconds(p.seconds);
        // Course and speed are passed on as a pair: a point that has just one of them hands over
        // neither.
        if (p.hasCourse && p.hasSpeed) {
            q.course = p.course;
            q.speed = p.speed;
        }
        points.push_back(q);
    }
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    ReplayFixes_t out(positions);
    positions.AddListener(&out);
    app::TrackReplay_t player(positions);
    // Tick is called again at once for as long as it returns true, with no wait in this loop. If
    // Start returns false, the loop is skipped.
    if (player.Start(points))
        while (player.Tick()) {
        }
    positions.RemoveListener(&out);
    // `fixes` is a member of a local object, so a plain return would copy it; the explicit move
    // avoids that.
    return std::move(out.fixes);
}

// Gives the time of day in UTC, without the date, or the point's index counted from 0 when it has
// no time. 3661 seconds gives "01:01:01"; an untimed first point gives "#0".
std::string ReplayClock(const ReplayPoint_t& p, std::size_t index)
{
    if (!p.hasTime) return "#" + std::to_string(index);
    const std::time_t t = static_cast<std::time_t>(p.seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &tm);
    return text;
}

// Accepts the text only if all of it is one finite number. "12.5" passes; "12.5x" fails because
// parsing stops at the x, an empty text because nothing was parsed, and "nan" or "inf" at
// isfinite. `value` is overwritten even when the result is false.
bool ReplayNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && std::isfinite(value);
}

// A settings store of its own for the replay, removed at the end: the user's are not touched.
struct ReplayScratch_t {
    std::filesystem::path folder;
    ReplayScratch_t()
    {
        // The process number keeps replays that run at the same time in separate folders.
        folder = std::filesystem::temp_directory_path() / ("velmor-replay-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~ReplayScratch_t()
    {
        // With an error code, a failed removal is ignored instead of thrown; an exception leaving
        // a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

} // namespace

// Flattens all tracks into one list, in file order, and then goes through the file a second time
// for the course and speed that GPX 1.0 points can carry.
std::vector<ReplayPoint_t> ReadReplayTrack(const std::string& path)
{
    std::vector<ReplayPoint_t> points;
    const gpx::ImportedContent_t content = gpx::ReadContentToImport(path);
    for (const gpx::ImportedTrack_t& track : content.tracks)
        for (const gpx::ImportedTrackPoint_t& q : track.points) {
            ReplayPoint_t p;
            p.latitude = q.lat;
            p.longitude = q.lon;
            if (q.time) {
                p.hasTime = true;
                p.seconds = q.time->GetSeconds();
            }
            points.push_back(p);
        }
    // GPX 1.0 track points may carry the receiver's course and speed: the same points in the
    // same order (tracks without points add none).
    const std::unique_ptr<gpx::Document_t> document = gpx::CreateDocument(path);
    // For a document that is not GPX 1.0 the cast gives null, and the points stay without course
    // and speed.
    if (const auto* v10 = dynamic_cast<const gpx::Document10_t*>(document.get()); v10 != nullptr && !v10->IsEmpty()) {
        // `k` runs on across tracks and segments and is never reset, since `points` is one flat
        // list. If the first segment has 3 points, the first point of the next one belongs to
        // points[3].
        std::size_t k = 0;
        for (const auto& track : v10->GetRoot().trk)
            for (const auto& segment : track.trkseg)
                for (const auto& q : segment.trkpt) {
                    // Guards the index should the document hold more points than the import kept;
                    // the extra ones are passed over.
                    if (k >= points.size()) break;
                    if (q.course.IsSet()) {
                        points[k].hasCourse = true;
                        points[k].course = q.course.Get().Get();
                    }
                    if (q.speed.IsSet()) {
                        points[k].hasSpeed = true;
                        points[k].speed = q.speed.Get().Get();
                    }
                    ++k;
                }
    }
    return points;
}

int RunReplay(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    // Returns the status as well as printing, so a caller can write `return usage()`.
    const auto usage = [&err] {
        err << "usage: velmor-demo replay PRODUCT TRACK.gpx --to LAT LON [--shortest]\n";
        return 2;
    };
    std::vector<std::string> plain;
    bool shortest = false, hasGoal = false;
    double goalLat = 0, goalLon = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--shortest") {
            shortest = true;
        } else if (a == "--to") {
            // The count is checked before the two words are read: with "--to" at index 2 and argc
            // 4, the longitude is missing and the usage text follows. Given twice, the last goal
            // wins.
            if (i + 2 >= argc || !ReplayNumber(argv[i + 1], goalLat) || !ReplayNumber(argv[i + 2], goalLon)) return usage();
            hasGoal = true;
            // Steps over both numbers so that they are not taken for PRODUCT or TRACK.
            i += 2;
        } else if (a.size() > 2 && a[0] == '-' && a[1] == '-') {
            return usage();
        } else {
            // A word with a single dash also lands here and counts as a plain argument.
            plain.push_back(a);
        }
    }
    if (plain.size() != 2 || !hasGoal) return usage();
    // ReplayNumber has already refused NaN, which would slip through these comparisons.
    if (std::fabs(goalLat) > 90 || std::fabs(goalLon) > 180) {
        err << "velmor-demo replay: latitudes lie within +-90 and longitudes within +-180 degrees\n";
        return 2;
    }
    try {
        // The track is read first, so an unreadable or empty one is reported before the product is
        // registered or any map opened.
        const std::vector<ReplayPoint_t> track = ReadReplayTrack(plain[1]);
        if (track.empty()) throw std::runtime_error("the file " + plain[1] + " holds no track point");
        std::vector<std::string> copyrights;
        InstalledImages(plain[0], &copyrights);  // registers the product for this process
        std::uint32_t code = 0;
        // Takes the first product in the directory that is not the built-in one.
        for (const auto& [c, product] : tdb::ProductDir_t::Instance())
            if (c != tdb::ProductDir_t::kBuiltInCode) {
                code = c;
                break;
            }
        const tdb::Product_t& product = tdb::ProductDir_t::Instance().GetProduct(code);
        mpl::ImageLocation_t image(product.GetBaseMapImage(), true, "", nullptr);
        mpl::Map_t base;
        base.Open(code, image, image.MapNames().front());
        if (!base.IsOpen()) throw std::runtime_error("the product's base map does not open");

        // The route calculation shows its progress dialog as in Tarvik, off screen.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // The count and the words are declared before the application and therefore outlive it.
        int qtArgc = 1;
        char qtName[] = "velmor-demo";
        char* qtArgv[] = {qtName, nullptr};
        pal::gui::Application_t application(qtArgc, qtArgv);

        // Declared ahead of the settings store and all that uses it. Locals are destroyed in
        // reverse order, so the folder is removed last, after the store has let go of its file.
        const ReplayScratch_t scratch;
        const auto store = std::make_shared<pal::Registry_t>((scratch.folder / "settings.db").string());
        const win::RegKey_t::KeyCreator_t create;
        const win::RegKey_t root(store, "HKCU");
        app::RoutePreferences_t routePrefs(win::RegKey_t(root, "Routing", create));
        routePrefs.calcType.Set(shortest ? app::RoutePreferences_t::CalcType_t::kShorter : app::RoutePreferences_t::CalcType_t::kFaster);
        app::NavPreferences_t navPrefs(win::RegKey_t(root, "Settings", create));

        // Two separate databases: `user` receives the destination waypoint below, and `active` is
        // the one handed out as the active database.
        udb::Database_t user{"WPT", 10}, active{"WPT", 10};
        std::set<udb::WaypointId_t> passed;
        bool navigating = false;
        // The callbacks refer to the locals above instead of copying them, so those locals must be
        // declared before the navigator and outlive it.
        app::NavContext_t context;
        context.prefs = &navPrefs;
        context.lockOnRoad = [] { return true; };
        context.navigating = [&navigating] { return navigating; };
        context.setNavigating = [&navigating](bool on) { navigating = on; };
        context.userDatabase = [&user] { return &user; };
        context.activeDatabase = [&active] { return &active; };
        context.passedVias = [&passed] { return &passed; };
        context.logFolder = scratch.folder.string();
        auto voiceOwner = std::make_unique<ReplayVoice_t>();
        // The reference is taken before the pointer is moved into the navigator. The move leaves
        // `voiceOwner` null, but the voice stays at the same address.
        ReplayVoice_t& voice = *voiceOwner;
        app::Navigator_t navigator(context, std::move(voiceOwner));
        // Stands in for a real timer: the navigator raises the flag through the host, and the loop
        // below answers it by calling OnRecalcTimer.
        bool timer = false;
        app::NavHost_t host;
        host.armRecalcTimer = [&timer] { timer = true; };
        // Calculates on the opened base map and returns when CalcRoute does, so the time measured
        // around the navigator's calls includes the routing.
        host.calculate = [&](udb::Route_t& route, udb::Database_t& database, const glo::Optional_t<double>& heading) {
            app::AutoRouter_t(app::AutoRouteRequest_t{routePrefs, route, base, database, false, heading, 500, false}).CalcRoute();
        };
        navigator.SetHost(host);
        ReplayListener_t listener(voice);
        navigator.AddListener(&listener);
        const mpl::Map_t* baseMap = &base;
        app::MmpMapMatcher_t matcher;
        matcher.GetMapCache().SetBaseMap([baseMap] { return baseMap; });
        // The legs are asked for whenever the matcher wants them, not copied once, so it follows
        // the route the navigator holds at that moment.
        matcher.SetLegSource([&navigator] { return std::make_pair(navigator.GetCurrentLegInfo(), navigator.GetNextManeuverLegInfo()); });

        udb::Waypoint_t goal;
        goal.position.SetLatitudeDegrees(goalLat);
        goal.position.SetLongitudeDegrees(goalLon);
        // GoTo names the waypoint by this same id, so it has to be in the user database before the
        // loop starts.
        user.InsertWaypoint(udb::WaypointId_t("Destination"), goal);
        user.EndTransaction();

        out << "# time, matched latitude longitude, road, state, to go (m), events\n";
        const std::vector<std::pair<ioa::PvtData_t, double>> fixes = ReplayTrackFixes(track);
        bool started = false;
        std::size_t arrivals = 0, recalculations = 0;
        // Fix i is printed with the clock of track point i, so the loop ends with the shorter of
        // the two lists.
        for (std::size_t i = 0; i < fixes.size() && i < track.size(); ++i) {
            const ioa::PvtData_t& fix = fixes[i].first;
            const double heading = fixes[i].second;
            // The fix is matched first; the navigator then gets the raw fix, followed by its
            // matched position.
            const app::MmpData_t data = matcher.Match(fix, heading);
            navigator.OnPvt(fix);
            navigator.OnMmp(data);
            // The destination is set once, after the first fix and its match have reached the
            // navigator.
            if (!started) {
                started = true;
                const auto t = std::chrono::steady_clock::now();
                navigator.GoTo(udb::WaypointId_t("Destination"));
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
                std::ostringstream what;
                what << "route planned in " << std::fixed << std::setprecision(1) << ms << " ms";
                // Put at the front, so the planning time is printed ahead of whatever was said
                // while the route was being made.
                voice.events.insert(voice.events.begin(), what.str());
            }
            if (timer) {
                // Cleared before the call, so that a timer armed again during OnRecalcTimer stays
                // pending for the next fix instead of being lost.
                timer = false;
                // Read before the call, which may change the state. It separates a recalculation
                // after leaving the route from a first calculation.
                const bool recalculating = navigator.GetState() == app::Navigator_t::LeftRoute;
                const auto t = std::chrono::steady_clock::now();
                navigator.OnRecalcTimer();
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
                std::ostringstream what;
                what << (recalculating ? "recalculated" : "calculated") << " in " << std::fixed << std::setprecision(1) << ms
                     << " ms";
                voice.Add(what.str());
                // The bool adds 1 or 0, so first calculations are timed and printed but not
                // counted.
                recalculations += recalculating;
            }
            const std::int32_t state = navigator.GetState();
            // Counts the fixes that end in the Arrived state, not separate arrivals; the summary
            // just asks whether there was one.
            arrivals += state == app::Navigator_t::Arrived;
            out << ReplayClock(track[i], i) << std::fixed << std::setprecision(6) << "  " << data.position.GetLatitudeDegrees()
                << " " << data.position.GetLongitudeDegrees() << "  "
                << (data.IsUnmatched() ? std::string("(unmatched)") : data.GetRoadName().empty() ? std::string("(no name)")
                                                                                                 : data.GetRoadName())
                << "  " << ReplayStateName(state) << "  ";
            // Relies on the numeric order of the states: from RouteStarted upwards there is a
            // distance to print, except when stopped. The others get "-", which keeps the columns
            // in place.
            if (state >= app::Navigator_t::RouteStarted && state != app::Navigator_t::Stopped)
                out << std::lround(navigator.GetProgress().distanceToDestination);
            else
                out << "-";
            for (const std::string& e : voice.events) out << "  | " << e;
            out << "\n";
            // Without this the next line would repeat the events of this one.
            voice.events.clear();
        }
        // The listener is declared after the navigator and so destroyed before it; removing it
        // here keeps the navigator from holding a dangling pointer.
        navigator.RemoveListener(&listener);
        out << "# " << fixes.size() << " fixes, " << recalculations << " recalculations, "
            << (arrivals > 0 ? "arrived" : "not arrived") << "\n";
        for (const std::string& c : copyrights) out << "# " << c << "\n";
        return 0;
    } catch (const std::exception& e) {
        err << "velmor-demo replay: " << e.what() << "\n";
        return 1;
    }
}

} // namespace demo
