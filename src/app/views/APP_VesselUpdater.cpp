// APP_VesselUpdater.cpp - fixes to vessel markers, the remembered position and the track logs.

#include "app/views/APP_VesselUpdater.h"

#include "app/shell/APP_Document.h"
#include "app/shell/APP_Registry.h"
#include "glo/GLO_Exception.h"
#include "win/WIN_Exception.h"
#include "win/WIN_RegKey.h"
#include "win/WIN_RegValue.h"

#include <cmath>
#include <cstring>

namespace app {

// The remembered vessel position as stored: latitude and longitude in degrees.
struct NavStoredPosition_t {
    double latitude = 0, longitude = 0;
};

} // namespace app

namespace win {
template <>
struct RegCodec_t<app::NavStoredPosition_t> {
    static constexpr std::uint32_t kType = kRegBinary;
    static constexpr std::uint32_t kSize = 16;
    static void Encode(const app::NavStoredPosition_t& p, std::uint8_t* out)
    {
        std::uint64_t bits[2];
        std::memcpy(&bits[0], &p.latitude, 8);
        std::memcpy(&bits[1], &p.longitude, 8);
        for (int i = 0; i < 2; ++i)
            for (int b = 0; b < 8; ++b) out[8 * i + b] = static_cast<std::uint8_t>(bits[i] >> (8 * b));
    }
    static app::NavStoredPosition_t Decode(const std::uint8_t* in)
    {
        std::uint64_t bits[2] = {0, 0};
        for (int i = 0; i < 2; ++i)
            for (int b = 0; b < 8; ++b) bits[i] |= std::uint64_t(in[8 * i + b]) << (8 * b);
        app::NavStoredPosition_t p;
        std::memcpy(&p.latitude, &bits[0], 8);
        std::memcpy(&p.longitude, &bits[1], 8);
        return p;
    }
};
} // namespace win

namespace app {

namespace {

// The raw-fix log's recording flag: one for the process.
bool g_vesselPvtRecording = false;

// The navigation preferences' values the updater uses. A stored value of the wrong type or size
// counts as absent and is overwritten by the next store (a damaged value must not stop the
// updater on every fix).
struct VesselNavValues_t {
    win::RegKey_t key;
    win::RegValue_t<bool> recordTrack;
    win::RegValue_t<bool> showPvtVessel;
    win::RegValue_t<NavStoredPosition_t> lastPosition;
    win::RegValue_t<double> lastBearing;

    explicit VesselNavValues_t(const win::RegKey_t& parent)
        : key(parent, "Navigation", win::RegKey_t::KeyCreator_t()),
          recordTrack(key, "RecordTrack", true),
          showPvtVessel(key, "ShowPvtVessel", false),
          lastPosition(VesselOptionalValue<NavStoredPosition_t>(key, "LastPosition")),
          lastBearing(VesselOptionalValue<double>(key, "LastBearing"))
    {
    }

    template <class T>
    static win::RegValue_t<T> VesselOptionalValue(const win::RegKey_t& key, const char* name)
    {
        try {
            return win::RegValue_t<T>(key, name, {});
        } catch (const win::RegError_t&) {
            VesselDeleteValue(key, name);
            return win::RegValue_t<T>(key, name, {});
        }
    }

    static void VesselDeleteValue(const win::RegKey_t& key, const char* name)
    {
        try {
            key.DeleteValue(name);
        } catch (const win::RegError_t&) {
        }
    }

    static VesselNavValues_t& Get()
    {
        static VesselNavValues_t values(Registry_t::Instance().root);
        return values;
    }
};

template <class T>
glo::Optional_t<T> VesselReadOptional(win::RegValue_t<T>& value)
{
    try {
        value.Read();
        return value.Get();
    } catch (const win::RegError_t&) {
        return {};
    }
}

bool VesselReadFlag(win::RegValue_t<bool>& value)
{
    try {
        value.Read();
    } catch (const win::RegError_t&) {
        value.Set(value.GetDefault().Get());
    }
    return value.Get();
}

} // namespace

// --- navigation preferences

bool NavPreferences_t::GetRecordTrack() { return VesselReadFlag(VesselNavValues_t::Get().recordTrack); }
void NavPreferences_t::SetRecordTrack(bool on) { VesselNavValues_t::Get().recordTrack.Set(on); }
bool NavPreferences_t::GetShowPvtVessel() { return VesselReadFlag(VesselNavValues_t::Get().showPvtVessel); }
void NavPreferences_t::SetShowPvtVessel(bool on) { VesselNavValues_t::Get().showPvtVessel.Set(on); }

glo::Optional_t<geo::Position_t> NavPreferences_t::GetLastPosition()
{
    const glo::Optional_t<NavStoredPosition_t> stored = VesselReadOptional(VesselNavValues_t::Get().lastPosition);
    if (!stored.IsSet()) return {};
    geo::Position_t position;
    try {
        position.SetLatitudeDegrees(stored.Get().latitude);
        position.SetLongitudeDegrees(stored.Get().longitude);
    } catch (const glo::OutOfRange_t&) {
        return {};  // not a position: as if none were stored
    }
    return position;
}

void NavPreferences_t::SetLastPosition(const geo::Position_t& position)
{
    VesselNavValues_t::Get().lastPosition.Set({position.GetLatitudeDegrees(), position.GetLongitudeDegrees()});
}

glo::Optional_t<double> NavPreferences_t::GetLastBearing()
{
    const glo::Optional_t<double> stored = VesselReadOptional(VesselNavValues_t::Get().lastBearing);
    if (stored.IsSet() && !std::isfinite(stored.Get())) return {};
    return stored;
}

void NavPreferences_t::SetLastBearing(double degrees) { VesselNavValues_t::Get().lastBearing.Set(degrees); }

void NavPreferences_t::ForgetLastPosition()
{
    VesselNavValues_t& values = VesselNavValues_t::Get();
    VesselNavValues_t::VesselDeleteValue(values.key, "LastPosition");
    VesselNavValues_t::VesselDeleteValue(values.key, "LastBearing");
    values.lastPosition = win::RegValue_t<NavStoredPosition_t>(values.key, "LastPosition", {});
    values.lastBearing = win::RegValue_t<double>(values.key, "LastBearing", {});
}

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
    default:
        settings.filterMethod.Set(udb::TrackFilterIntf_t::kAutomatic);
        return std::make_unique<udb::AutoFilter_t>(settings.autoFilterThreshold.Get());
    }
}

// --- the updater

VesselUpdater_t::VesselUpdater_t(PvtServer_t& positions) : positions_(&positions), filter_(MakeTrackLogFilter())
{
    positions_->AddListener(this);
    ShowLastPosition();
}

VesselUpdater_t::~VesselUpdater_t()
{
    try {
        positions_->RemoveListener(this);
    } catch (...) {
    }
}

bool VesselUpdater_t::MapMatchingRuns() { return false; }

bool VesselUpdater_t::LockOnRoad() const { return Registry_t::Instance().lockOnRoad.Get(); }

void VesselUpdater_t::AddListener(VesselUpdateListener_t* listener)
{
    glo::Assert(listener != nullptr, "VesselUpdater", 299);
    listeners_.insert(listener);
    const glo::Optional_t<geo::Position_t> last = NavPreferences_t::GetLastPosition();
    const glo::Optional_t<double> heading(positions_->GetHeading());
    UpdateVessels(last, heading);
    if (NavPreferences_t::GetShowPvtVessel()) UpdatePvtVessels(last, heading);
}

void VesselUpdater_t::RemoveListener(VesselUpdateListener_t* listener) { listeners_.erase(listener); }

void VesselUpdater_t::SetTrackLogFilter(const udb::TrackFilterIntf_t& filter)
{
    filter_.reset(filter.Clone());
    Document_t::GetActiveRouteDatabase().SetTrackLogFilter(filter);
}

void VesselUpdater_t::SetPosition(const geo::Position_t& position)
{
    NavPreferences_t::SetLastPosition(position);
    if (simulatorRunning && simulatorRunning()) {
        const glo::Optional_t<geo::Position_t> at(position);
        const glo::Optional_t<double> heading(positions_->GetHeading());
        UpdateVessels(at, heading);
        if (NavPreferences_t::GetShowPvtVessel()) UpdatePvtVessels(at, heading);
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
    const glo::Optional_t<geo::Position_t> last = NavPreferences_t::GetLastPosition();
    if (!last.IsSet()) return;
    UpdateVessels(last, {});
    if (NavPreferences_t::GetShowPvtVessel()) UpdatePvtVessels(last, {});
}

void VesselUpdater_t::LoseFix()
{
    ShowLastPosition();
    Document_t::Get();  // asserts that the document exists
    Document_t::GetActiveRouteDatabase().ForgetTrackLogKey();
    Document_t::Get().GetTrackLog();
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
    const bool showPvt = NavPreferences_t::GetShowPvtVessel();
    if (!LockOnRoad()) {
        NavPreferences_t::SetLastPosition(position);
        NavPreferences_t::SetLastBearing(heading);
        RecordTrackPoint(position, time);
        RemovePvtVessels();
        UpdateVessels(position, heading);
    } else {
        if (showPvt) UpdatePvtVessels(position, heading);
        // Without map matching the raw fix stands in for the matched position.
        if (!MapMatchingRuns()) OnMatchedPosition(position, heading, time);
    }
    if (showPvt) RecordPvtTrackPoint(position, time);
}

void VesselUpdater_t::OnMatchedPosition(const geo::Position_t& position, double heading, const glo::Time_t& time)
{
    if (!LockOnRoad()) return;
    NavPreferences_t::SetLastPosition(position);
    NavPreferences_t::SetLastBearing(heading);
    RecordTrackPoint(position, time);
    UpdateVessels(position, heading);
}

void VesselUpdater_t::OnConnectionStatus(Status_t status)
{
    if (status == kNoUnit) {
        ShowLastPosition();
    } else if (status == kLost) {
        LoseFix();
    }
}

void VesselUpdater_t::RecordTrackPoint(const geo::Position_t& position, const glo::Time_t& time)
{
    if (NavPreferences_t::GetRecordTrack()) {
        glo::Assert(filter_ != nullptr, "VesselUpdater", 224);
        recording_ = true;
        udb::Database_t& log = Document_t::GetActiveRouteDatabase();
        log.AppendActiveTrackPoint(udb::Trackpoint_t(position, time), *filter_);
        log.EndTransaction();
    } else if (recording_) {
        recording_ = false;
        Document_t::GetActiveRouteDatabase().ForgetTrackLogKey();
        Document_t::Get().GetTrackLog();
    }
}

void VesselUpdater_t::RecordPvtTrackPoint(const geo::Position_t& position, const glo::Time_t& time)
{
    if (NavPreferences_t::GetRecordTrack()) {
        glo::Assert(filter_ != nullptr, "VesselUpdater", 252);
        g_vesselPvtRecording = true;
        udb::Database_t& log = Document_t::Get().GetPvtTrackDatabase();
        log.AppendActiveTrackPoint(udb::Trackpoint_t(position, time), *filter_);
        log.EndTransaction();
    } else if (g_vesselPvtRecording) {
        g_vesselPvtRecording = false;
        Document_t::Get().GetPvtTrackDatabase().ForgetTrackLogKey();
        Document_t::Get().StorePvtTrack();
    }
}

} // namespace app
