#ifndef APP_VESSELUPDATER_H
#define APP_VESSELUPDATER_H
// APP_VesselUpdater.h - turns the position service's fixes into vessel markers and track logs.
// The one updater tells the registered marker windows (the main map window, the mini map) where
// to draw the vessel, remembers the last position and heading in the navigation preferences, and
// records the track log of the document's active-route database through the chosen track filter
// (and, while the raw-fix marker is shown, a second log of the raw fixes). Losing the fix or the
// link, or switching recording off, moves a log into the user's tracks.
//
// With "LockOnRoad" on, the map-matched positions of the map-matching server drive the main
// marker and the track log once the updater listens to it (ListenToMatching); before that the
// raw fix stands in for them. User-interface thread only.

#include "app/link/APP_PvtServer.h"
#include "app/nav/APP_MmpServer.h"
#include "app/nav/APP_NavPreferences.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_NonCopyable.h"
#include "glo/GLO_Optional.h"
#include "glo/GLO_Time.h"
#include "udb/UDB_TrackFilter.h"

#include <functional>
#include <memory>
#include <set>

namespace app {

class Document_t;

// A window that shows vessel markers. The heading is in degrees clockwise from north; an absent
// heading means the position is a remembered one (no fix); an absent position: nothing known.
class VesselUpdateListener_t {
public:
    virtual void UpdateVessel(const glo::Optional_t<geo::Position_t>& /*position*/,
                              const glo::Optional_t<double>& /*heading*/) {}
    virtual void UpdatePvtVessel(const glo::Optional_t<geo::Position_t>& /*position*/,
                                 const glo::Optional_t<double>& /*heading*/) {}
    virtual void RemoveVessel() {}
    virtual void RemovePvtVessel() {}
    virtual ~VesselUpdateListener_t() = default;
};

class VesselUpdater_t : public glo::NonCopyable_t, public PvtListener_t {
public:
    // Builds the track filter from "FilterMethod", joins the position server and shows the
    // stored last position (to nobody yet).
    explicit VesselUpdater_t(PvtServer_t& positions = PvtServer_t::Instance());
    ~VesselUpdater_t() override;

    // Registers a marker window (held once) and tells every listener the stored position.
    void AddListener(VesselUpdateListener_t* listener);
    // A window that goes away before the program ends leaves the set (absent: nothing).
    void RemoveListener(VesselUpdateListener_t* listener);
    // Takes a copy as the filter of new logs and changes the live log's filter.
    void SetTrackLogFilter(const udb::TrackFilterIntf_t& filter);
    const udb::TrackFilterIntf_t& GetTrackLogFilter() const { return *filter_; }
    // The map window's "set position here": stored, and shown at once while the simulator runs.
    // The vessel jumps: the track log ends here, and the next fix starts a new one.
    virtual void SetPosition(const geo::Position_t& position);
    // The vessel jumps (a set position, a restarted source): the live logs end and go into the
    // user's tracks; the next recorded point starts a new one.
    void BreakTrack();

    // PvtListener_t
    void OnPvt(const ioa::PvtData_t& fix) override;
    void OnConnectionStatus(Status_t status) override;

    // The map-matching server's entry point: a matched position, its heading and the time of the
    // matched fix. Ignored with "LockOnRoad" off.
    void OnMatchedPosition(const geo::Position_t& position, double heading, const glo::Time_t& time);
    // Whether map-matched positions arrive (from ListenToMatching on).
    bool MapMatchingRuns() const noexcept { return matching_ != nullptr; }
    // The map-matching server's positions from now on (the application joins it at start-up).
    void ListenToMatching(MmpServer_t& server);

    // Whether the simulator runs (SetPosition shows the position at once then).
    std::function<bool()> simulatorRunning = [] { return false; };

    bool HasFix() const noexcept { return hasFix_; }
    bool IsRecording() const noexcept { return recording_; }

private:
    void ShowLastPosition();
    void UpdateVessels(const glo::Optional_t<geo::Position_t>& position, const glo::Optional_t<double>& heading);
    void UpdatePvtVessels(const glo::Optional_t<geo::Position_t>& position, const glo::Optional_t<double>& heading);
    void RemovePvtVessels();
    void LoseFix();
    void RecordTrackPoint(const geo::Position_t& position, const glo::Time_t& time);
    void RecordPvtTrackPoint(const geo::Position_t& position, const glo::Time_t& time);
    bool LockOnRoad() const;

    // Hears the matched positions (the connection status comes from the position server).
    struct MatchListener_t : public MmpListener_t {
        explicit MatchListener_t(VesselUpdater_t& owner) : owner_(owner) {}
        void OnMmp(const MmpData_t& data) override { owner_.OnMatchedPosition(data.position, data.heading, data.time); }
        void OnConnectionStatus(Status_t) override {}
        VesselUpdater_t& owner_;
    };

    PvtServer_t* positions_;
    MmpServer_t* matching_ = nullptr;
    MatchListener_t matchListener_{*this};
    bool hasFix_ = false;
    bool recording_ = false;
    std::unique_ptr<udb::TrackFilterIntf_t> filter_;
    std::set<VesselUpdateListener_t*> listeners_;
    // The last point handed to the track log since it began (absent at its start).
    glo::Optional_t<udb::Trackpoint_t> lastLogged_;
};

// Whether the leg from one recorded point to the next is a jump rather than a drive: longer
// than kTrackJumpMetres and faster than any vessel (or the simulator at its fastest) goes, or
// longer than that with no time between them or the time running back.
constexpr double kTrackJumpMetres = 100.0;
constexpr double kTrackFastestMetresPerSecond = 1500.0;
bool IsTrackJump(const udb::Trackpoint_t& from, const udb::Trackpoint_t& to);

// The filter "FilterMethod" chooses (0 none, 1 time, 2 distance, else automatic, stored back as
// 3), with its threshold setting.
std::unique_ptr<udb::TrackFilterIntf_t> MakeTrackLogFilter();

} // namespace app

#endif
