// APP_VesselUpdater.cpp - fixes to vessel markers, the remembered position and the track logs.

#include "app/views/APP_VesselUpdater.h"

#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_Exception.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <cmath>
#include <cstring>

namespace app {

namespace {

// The raw-fix log's recording flag: one for the process.
bool g_vesselPvtRecording = false;

} // namespace

// --- the track filter

std::unique_ptr<udb::TrackFilterIntf_t> MakeTrackLogFilter()
{
    Registry_t& settings = Registry_t::Instance();
    switch (settings.filterMethod.Get()) {
    case udb::TrackFilterIntf_t::kEveryPoint:
        return std::make_unique<udb::NullFilter_t>();
    case udb::TrackFilterIntf_t::kByTime:
        return std::make_unique<udb::TimeFilter_t>(settings.timeFilterThreshold.Get());
    case udb::TrackFilterIntf_t::kByDistance:
        return std::make_unique<udb::DistanceFilter_t>(settings.distanceFilterThreshold.Get());
    // This takes the automatic method and also a stored value that matches none of the cases.
    // Writing the setting back replaces such a value, so the settings and the filter in use agree.
    default:
        settings.filterMethod.Set(udb::TrackFilterIntf_t::kAutomatic);
        return std::make_unique<udb::AutoFilter_t>(settings.autoFilterThreshold.Get());
    }
}

// --- jumps

bool IsTrackJump(const udb::Trackpoint_t& from, const udb::Trackpoint_t& to)
{
    const double metres = geo::Vector_t(geo::PositionPair_t(from.position, to.position)).GetDistance();
    // Written as a negation so that a distance that is not a number also counts as no jump. Short
    // distances end here whatever the times say.
    if (!(metres > kTrackJumpMetres)) return false;
    if (!from.time.IsSet() || !to.time.IsSet()) return false;  // no times: no speed to judge
    // Both times are turned into double before the subtraction, so a later time in from gives a
    // negative number and not a wrapped one.
    const double seconds = static_cast<double>(to.time.Get().GetSeconds()) - from.time.Get().GetSeconds();
    // A long distance in no time, or backwards in time, is a jump, and the test also keeps the
    // division below from a zero divisor. Otherwise the speed decides: 6000 metres in 60 seconds
    // is 100 metres per second, compared with the limit.
    if (seconds <= 0) return true;
    return metres / seconds > kTrackFastestMetresPerSecond;
}

// --- the updater

VesselUpdater_t::VesselUpdater_t(PvtServer_t& positions) : positions_(&positions), filter_(MakeTrackLogFilter())
{
    // The filter is already built in the initialiser list, so a fix that arrives as soon as the
    // listener is registered can be recorded. The server must outlive this object, whose
    // destructor still calls it.
    positions_->AddListener(this);
    ShowLastPosition();
}

VesselUpdater_t::~VesselUpdater_t()
{
    // Exceptions stop here because one leaving a destructor would end the program.
    try {
        positions_->RemoveListener(this);
        if (matching_ != nullptr) matching_->RemoveListener(&matchListener_);
    } catch (...) {
    }
}

void VesselUpdater_t::ListenToMatching(MmpServer_t& server)
{
    // Leaving the previous server first means that matched positions come from one server at a
    // time. Passing the same server again simply registers it anew.
    if (matching_ != nullptr) matching_->RemoveListener(&matchListener_);
    matching_ = &server;
    matching_->AddListener(&matchListener_);
}

bool VesselUpdater_t::LockOnRoad() const { return Registry_t::Instance().lockOnRoad.Get(); }

void VesselUpdater_t::AddListener(VesselUpdateListener_t* listener)
{
    glo::Assert(listener != nullptr, "VesselUpdater", 299);
    listeners_.insert(listener);
    const glo::Optional_t<geo::Position_t> last = NavPreferences_t::Instance().GetLastPosition();
    const glo::Optional_t<double> heading(positions_->GetHeading());
    // All listeners are told, not just the new one. With no remembered position they still get the
    // call, with an unset position, unlike in ShowLastPosition, which then stays silent.
    UpdateVessels(last, heading);
    if (NavPreferences_t::Instance().GetShowPvtVessel()) UpdatePvtVessels(last, heading);
}

void VesselUpdater_t::RemoveListener(VesselUpdateListener_t* listener) { listeners_.erase(listener); }

void VesselUpdater_t::SetTrackLogFilter(const udb::TrackFilterIntf_t& filter)
{
    // The clone belongs to filter_, so the caller keeps its own filter. The database gets the
    // filter as well, so that its track log setting matches what the recording here uses.
    filter_.reset(filter.Clone());
    Document_t::GetActiveRouteDatabase().SetTrackLogFilter(filter);
}

void VesselUpdater_t::BreakTrack()
{
    // Without this reset the next point would be compared with one from before the break. It comes
    // before the document check so that it also happens when there is no document.
    lastLogged_.Reset();
    if (!Document_t::Exists()) return;
    Document_t::GetActiveRouteDatabase().ForgetTrackLogKey();
    Document_t::Get().ArchiveTrackLog();
    Document_t::Get().GetPvtTrackDatabase().ForgetTrackLogKey();
    Document_t::Get().ArchivePvtTrack();
}

void VesselUpdater_t::SetPosition(const geo::Position_t& position)
{
    // The jump to a position set by hand must not become a leg in either log, so both are closed
    // before the position changes.
    BreakTrack();
    NavPreferences_t::Instance().SetLastPosition(position);
    // An unset callback counts as a simulator that is not running. A running one keeps its heading
    // on the markers, while the other branch shows the position without a heading, reading back
    // what was stored just above.
    if (simulatorRunning && simulatorRunning()) {
        const glo::Optional_t<geo::Position_t> at(position);
        const glo::Optional_t<double> heading(positions_->GetHeading());
        UpdateVessels(at, heading);
        if (NavPreferences_t::Instance().GetShowPvtVessel()) UpdatePvtVessels(at, heading);
    } else {
        ShowLastPosition();
    }
}

void VesselUpdater_t::UpdateVessels(const glo::Optional_t<geo::Position_t>& position,
                                    const glo::Optional_t<double>& heading)
{
    // A copy: a listener may register another while being told.
    const std::set<VesselUpdateListener_t*> listeners = listeners_;
    for (VesselUpdateListener_t* listener : listeners) listener->UpdateVessel(position, heading);
}

void VesselUpdater_t::UpdatePvtVessels(const glo::Optional_t<geo::Position_t>& position,
                                       const glo::Optional_t<double>& heading)
{
    // The copy is walked for the same reason as in UpdateVessels. A listener removed during the
    // round is still in the copy and still gets its call, so it must exist until the round is
    // over.
    const std::set<VesselUpdateListener_t*> listeners = listeners_;
    for (VesselUpdateListener_t* listener : listeners) listener->UpdatePvtVessel(position, heading);
}

void VesselUpdater_t::RemovePvtVessels()
{
    const std::set<VesselUpdateListener_t*> listeners = listeners_;
    for (VesselUpdateListener_t* listener : listeners) listener->RemovePvtVessel();
}

void VesselUpdater_t::ShowLastPosition()
{
    const glo::Optional_t<geo::Position_t> last = NavPreferences_t::Instance().GetLastPosition();
    if (!last.IsSet()) return;
    // The empty heading tells the listeners that the direction is not known, so the remembered
    // position is not shown as a live fix.
    UpdateVessels(last, {});
    if (NavPreferences_t::Instance().GetShowPvtVessel()) UpdatePvtVessels(last, {});
}

void VesselUpdater_t::LoseFix()
{
    ShowLastPosition();
    Document_t::Get();  // asserts that the document exists
    Document_t::GetActiveRouteDatabase().ForgetTrackLogKey();
    Document_t::Get().ArchiveTrackLog();
    lastLogged_.Reset();
    // Clearing the flag makes OnPvt ignore further reports without a fix, so the log is closed
    // once per loss and not at each report.
    hasFix_ = false;
}

void VesselUpdater_t::OnPvt(const ioa::PvtData_t& fix)
{
    if (!fix.HasFix()) {
        if (hasFix_) LoseFix();
        return;
    }
    hasFix_ = true;
    const double heading = positions_->GetHeading();
    const geo::Position_t position = fix.GetPosition();
    const glo::Time_t time = fix.GetTime();
    const bool showPvt = NavPreferences_t::Instance().GetShowPvtVessel();
    // Without the road lock the raw fix drives the main marker and the separate raw-fix marker is
    // removed. With it, the raw fix moves only the raw-fix marker, and the main marker waits for
    // OnMatchedPosition.
    if (!LockOnRoad()) {
        NavPreferences_t::Instance().SetLastPosition(position);
        NavPreferences_t::Instance().SetLastBearing(heading);
        RecordTrackPoint(position, time);
        RemovePvtVessels();
        UpdateVessels(position, heading);
    } else {
        if (showPvt) UpdatePvtVessels(position, heading);
        // Without map matching the raw fix stands in for the matched position.
        if (!MapMatchingRuns()) OnMatchedPosition(position, heading, time);
    }
    // The raw track is recorded in both modes but only while the raw-fix marker is switched on. It
    // comes after RecordTrackPoint, so when a jump there breaks both logs, this fix already starts
    // the new raw log.
    if (showPvt) RecordPvtTrackPoint(position, time);
}

void VesselUpdater_t::OnMatchedPosition(const geo::Position_t& position, double heading, const glo::Time_t& time)
{
    // Without the lock OnPvt has already moved the marker and recorded the fix, so a matched
    // position arriving now would record the drive a second time.
    if (!LockOnRoad()) return;
    NavPreferences_t::Instance().SetLastPosition(position);
    NavPreferences_t::Instance().SetLastBearing(heading);
    RecordTrackPoint(position, time);
    UpdateVessels(position, heading);
}

void VesselUpdater_t::OnConnectionStatus(Status_t status)
{
    // No unit only shows the remembered position again, whereas a lost connection also closes the
    // track log. Other states change nothing here.
    if (status == kNoUnit) {
        ShowLastPosition();
    } else if (status == kLost) {
        LoseFix();
    }
}

void VesselUpdater_t::RecordTrackPoint(const geo::Position_t& position, const glo::Time_t& time)
{
    if (NavPreferences_t::Instance().GetRecordTrack()) {
        glo::Assert(filter_ != nullptr, "VesselUpdater", 224);
        recording_ = true;
        const udb::Trackpoint_t point(position, time);
        // A jump is no leg of the drive: the log ends before it and a new one starts here.
        if (lastLogged_.IsSet() && IsTrackJump(lastLogged_.Get(), point)) BreakTrack();
        udb::Database_t& log = Document_t::GetActiveRouteDatabase();
        log.AppendActiveTrackPoint(point, *filter_);
        log.EndTransaction();
        // The point is remembered as handed over, without asking whether the filter kept it, so
        // the jump test compares successive fixes and not successive stored points.
        lastLogged_ = point;
    } else if (recording_) {
        recording_ = false;
        lastLogged_.Reset();
        Document_t::GetActiveRouteDatabase().ForgetTrackLogKey();
        Document_t::Get().ArchiveTrackLog();
    }
}

void VesselUpdater_t::RecordPvtTrackPoint(const geo::Position_t& position, const glo::Time_t& time)
{
    if (NavPreferences_t::Instance().GetRecordTrack()) {
        glo::Assert(filter_ != nullptr, "VesselUpdater", 252);
        g_vesselPvtRecording = true;
        udb::Database_t& log = Document_t::Get().GetPvtTrackDatabase();
        // The same filter object serves this log and the main one. There is no jump test here;
        // breaks come from BreakTrack, which closes both logs.
        log.AppendActiveTrackPoint(udb::Trackpoint_t(position, time), *filter_);
        log.EndTransaction();
    } else if (g_vesselPvtRecording) {
        g_vesselPvtRecording = false;
        Document_t::Get().GetPvtTrackDatabase().ForgetTrackLogKey();
        Document_t::Get().ArchivePvtTrack();
    }
}

} // namespace app
