// ROUTE_Peers.cpp - Boost's Dijkstra and Routino as route peers.

#include "ROUTE_Peers.h"

#include "support/SUP_RouteReference.h"

#include <routino.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace routebench {

// Runs the two peer routers and holds the helpers for timing, end points and the temporary folder.
// Both Route methods read the wall clock and the thread's processor clock before the search and
// again after it, and return the differences in a PeerRoute_t. BoostRouter_t passes its work to
// support::RouteReference_t, while RoutinoRouter_t prepares or reuses a database on disk and calls
// libroutino in-process. The processor clock belongs to the calling thread, so both of its
// readings must be taken on the same thread.
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::vector<std::uint32_t> JunctionsOnRoads(const support::RoadNetwork_t& net)
{
    // Marking first and collecting afterwards lists a junction once however many roads share it,
    // in ascending order: roads {3,1} and {1,4} give 1, 3, 4.
    std::vector<bool> onRoad(net.junctions.size(), false);
    for (const support::RnRoad_t& r : net.roads)
        for (std::uint32_t j : r.junctions) onRoad[j] = true;
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t j = 0; j < onRoad.size(); ++j)
        if (onRoad[j]) candidates.push_back(j);
    return candidates;
}

double PeerMs(std::chrono::steady_clock::time_point a)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

struct BoostRouter_t::Impl_t {
    std::unique_ptr<support::RouteReference_t> reference;
};

BoostRouter_t::BoostRouter_t(const support::RoadNetwork_t& net, std::function<double(const support::RnRoad_t&, std::uint32_t)> cost,
                             std::function<double(std::uint32_t, std::uint32_t, std::uint8_t, std::uint8_t)> turn)
    : impl_(new Impl_t)
{
    support::RefOptions_t options;
    options.cost = std::move(cost);
    options.turn = std::move(turn);
    impl_->reference = std::make_unique<support::RouteReference_t>(net, options);
}

BoostRouter_t::~BoostRouter_t() = default;

// The ends are junction indices, not degrees as in RoutinoRouter_t::Route. The seconds field is
// not filled and stays 0.
PeerRoute_t BoostRouter_t::Route(std::uint32_t from, std::uint32_t to) const
{
    PeerRoute_t out;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuMs();
    const support::RefRoute_t r = impl_->reference->Route(from, to);
    out.ms = PeerMs(start);
    out.cpuMs = ThreadCpuMs() - cpu;
    out.found = r.found;
    out.cost = r.cost;
    out.metres = double(r.metres);
    out.settled = r.settled;
    return out;
}

RoutinoRouter_t::RoutinoRouter_t(const std::string& extract, const std::string& folder)
{
    namespace fs = std::filesystem;
    const std::string share = "/usr/share/routino/";
    std::error_code ec;
    // With an error code the call does not throw; a folder that could not be made shows up in the
    // steps below.
    fs::create_directories(folder, ec);
    // An existing nodes.mem skips the build, so the extract is not read again; a changed extract
    // needs a fresh folder.
    if (!fs::exists(folder + "/nodes.mem")) {
        const std::string command = "planetsplitter --dir='" + folder + "' --tagging=" + share + "tagging.xml '" + extract +
                                    "' >'" + folder + "/planetsplitter.log' 2>&1";
        if (std::system(command.c_str()) != 0) {
            why_ = "planetsplitter failed (see " + folder + "/planetsplitter.log)";
            return;
        }
    }
    if (Routino_CheckAPIVersion() != ROUTINO_ERROR_NONE) {
        why_ = "libroutino has another API version";
        return;
    }
    database_ = Routino_LoadDatabase(folder.c_str(), nullptr);
    if (!database_) {
        why_ = "no Routino database in " + folder;
        return;
    }
    // Both files must be parsed before a profile or translation can be fetched by name below. A
    // nonzero result means failure.
    if (Routino_ParseXMLProfiles((share + "profiles.xml").c_str()) || Routino_ParseXMLTranslations((share + "translations.xml").c_str())) {
        why_ = "cannot read Routino's profiles or translations";
        return;
    }
    profile_ = Routino_GetProfile("motorcar");
    translation_ = Routino_GetTranslation("en");
    // The null tests come first, so validation runs only with a profile at hand. It also fits the
    // profile to this database, which routing relies on.
    if (!profile_ || !translation_ ||
        Routino_ValidateProfile(static_cast<Routino_Database*>(database_), static_cast<Routino_Profile*>(profile_)) !=
            ROUTINO_ERROR_NONE) {
        why_ = "Routino's motorcar profile does not fit the database";
        return;
    }
    // Set last: each early return above leaves it false with the reason in why_.
    ready_ = true;
}

RoutinoRouter_t::~RoutinoRouter_t()
{
    if (database_) Routino_UnloadDatabase(static_cast<Routino_Database*>(database_));
    // profile_ and translation_ point into lists the library owns, so they are released here with
    // those lists and not one by one.
    Routino_FreeXMLProfiles();
    Routino_FreeXMLTranslations();
}

PeerRoute_t RoutinoRouter_t::Route(double lat1, double lon1, double lat2, double lon2, bool fastest) const
{
    PeerRoute_t out;
    if (!ready_) return out;
    auto* db = static_cast<Routino_Database*>(database_);
    auto* profile = static_cast<Routino_Profile*>(profile_);
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuMs();
    // Finding the nearest points on the network counts towards the measured time. A null pointer
    // means that no usable point was found, and the route then stays not found.
    Routino_Waypoint* points[2] = {Routino_FindWaypoint(db, profile, lat1, lon1), Routino_FindWaypoint(db, profile, lat2, lon2)};
    if (points[0] && points[1]) {
        // The list of important junctions, as a route description needs (the plain text list
        // crashes libroutino 3.3.3 on this extract; the HTML one holds the same points).
        Routino_Output* route =
            Routino_CalculateRoute(db, profile, static_cast<Routino_Translation*>(translation_), points, 2,
                                   (fastest ? ROUTINO_ROUTE_QUICKEST : ROUTINO_ROUTE_SHORTEST) | ROUTINO_ROUTE_LIST_HTML, nullptr);
        if (route) {
            // Distance and time in the list add up from the start, so the last entry holds the
            // totals: 12.5 km and 7.5 minutes become 12500 metres and 450 seconds.
            const Routino_Output* last = route;
            while (last->next) last = last->next;
            out.found = true;
            out.metres = last->dist * 1000.0;
            out.seconds = last->time * 60.0;  // minutes, whatever the header says
            out.cost = fastest ? out.seconds : out.metres;
            // Frees the whole list, last included, so the totals have to be copied out before
            // this.
            Routino_DeleteRoute(route);
        }
    }
    out.ms = PeerMs(start);
    out.cpuMs = ThreadCpuMs() - cpu;
    // The caller owns the waypoints. Freeing a null one does nothing, so this also serves when
    // just one end was found.
    std::free(points[0]);
    std::free(points[1]);
    return out;
}

WorkFolder_t::WorkFolder_t(const std::string& name)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    // mkdtemp overwrites the six X in place, hence the writable buffer. path_ is set only on
    // success, which is what Empty reports.
    if (::mkdtemp(pattern.data())) path_ = pattern;
}

WorkFolder_t::~WorkFolder_t()
{
    std::error_code ec;
    // The variable counts as set even with an empty value. The error code keeps a failed removal
    // from throwing out of the destructor.
    if (!path_.empty() && !std::getenv("ROUTE_BENCH_KEEP")) std::filesystem::remove_all(path_, ec);
}

} // namespace routebench
