// APP_TrackPlayerDlg.cpp - the track player's window.

#include "app/link/dlg/APP_TrackPlayerDlg.h"

#include "afx/AFX_InitControlMember.h"
#include "afx/AFX_Resources.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include <cstdio>

namespace app {

namespace {

// The entries of the rate list, index 0 to 6 (string resources).
constexpr std::uint32_t kTrackPlayerDlgRateTexts[] = {1730, 1731, 1732, 1733, 1734, 1735, 1736};
constexpr std::uint32_t kTrackPlayerDlgStartText = 1737, kTrackPlayerDlgStopText = 1738, kTrackPlayerDlgSpeedText = 1739,
                        kTrackPlayerDlgBearingText = 1740, kTrackPlayerDlgSimulatorRuns = 1741, kTrackPlayerDlgNoTrack = 1742,
                        kTrackPlayerDlgStoppedBySimulator = 1743, kTrackPlayerDlgCaption = 1744;

std::vector<TrackPoint_t> TrackPlayerDlgPoints(const udb::Track_t& track)
{
    std::vector<TrackPoint_t> points;
    points.reserve(track.PointCount());
    for (const udb::Trackpoint_t& p : track.Points()) {
        TrackPoint_t point;
        point.position = p.position;
        point.time = p.time;
        points.push_back(point);
    }
    return points;
}

} // namespace

const win::RegKey_t& SettingsKey()
{
    static const win::RegKey_t product(win::MakerUserKey(), "Tarvik", win::RegKey_t::KeyCreator_t());
    static const win::RegKey_t settings(product, "Settings", win::RegKey_t::KeyCreator_t());
    return settings;
}

TrackPlayer_t::TrackPlayer_t(const udb::Database_t& database, const mat::UnitEntry_t& speedUnits, PvtServer_t& positions,
                             const win::RegKey_t& settingsKey)
    : afx::ModelessDialog_t((afx::InstallToolkit(), kTemplate), settingsKey, "TrackPlayer"), database_(&database),
      speedUnits_(&speedUnits), replay_(positions)
{
    // Every end of a replay comes through here: the button, the end of the track, a step
    // without a fix, the simulator.
    replay_.onStopped = [this] {
        KillTimer(timerId_);
        ShowStopped();
        playing_ = 0;
        if (!SimulatorRuns() && restartLink) restartLink();
    };
    glo::Assert(CreateModeless(), __FILE__, __LINE__);
}

TrackPlayer_t::~TrackPlayer_t()
{
    replay_.onStopped = nullptr;
    if (!HasWindow()) return;
    KillTimer(timerId_);
    // Closing the program keeps the place and whether the window was shown.
    SavePosition();
}

bool TrackPlayer_t::OnInitDialog()
{
    RestorePosition();
    afx::InitControlMember(*this, kTrackList, trackList_);
    afx::InitControlMember(*this, kRateList, rateList_);
    afx::InitControlMember(*this, kStartStop, startStop_);
    afx::InitControlMember(*this, kNearPoints, nearPoints_);
    afx::InitControlMember(*this, kSpeed, speed_);
    afx::InitControlMember(*this, kBearing, bearing_);
    speed_.SetLabel(glo::LoadString(kTrackPlayerDlgSpeedText));
    bearing_.SetLabel(glo::LoadString(kTrackPlayerDlgBearingText));
    startStop_.SetText(glo::LoadString(kTrackPlayerDlgStartText));
    rateList_.ResetContent();
    for (std::uint32_t text : kTrackPlayerDlgRateTexts) rateList_.AddString(glo::LoadString(text));
    FillTrackList();
    const bool result = afx::ModelessDialog_t::OnInitDialog();
    if (result) rateList_.SetCurSel(2);
    return result;
}

bool TrackPlayer_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    switch (sourceId) {
    case kFillButton:
        if (code == pal::gui::kBnClicked) FillTrackList();
        return true;
    case kStartStop:
        if (code == pal::gui::kBnClicked) OnStartStop();
        return true;
    case kRateList:
        if (code == pal::gui::kCbnSelChange) OnRateChange();
        return true;
    case kTrackList:
        return true;
    default: return afx::ModelessDialog_t::OnCommand(sourceId, code);
    }
}

void TrackPlayer_t::FillTrackList()
{
    trackList_.ResetContent();
    for (const auto& entry : database_->GetTracks()) trackList_.AddString(static_cast<const udb::Name_t&>(entry.first).GetText());
    trackList_.SetCurSel(0);
}

void TrackPlayer_t::Tell(const std::string& text)
{
    pal::gui::MessageBox(Id(), text, glo::LoadString(kTrackPlayerDlgCaption), pal::gui::kMbOk);
}

void TrackPlayer_t::OnStartStop()
{
    if (playing_) {
        Stop();
        return;
    }
    if (SimulatorRuns()) {
        Tell(glo::LoadString(kTrackPlayerDlgSimulatorRuns));
        return;
    }
    // The list's text: a chosen entry or a typed name (trailing blanks do not count).
    const udb::TrackId_t id{udb::Name_t(trackList_.GetText())};
    const auto found = database_->GetTracks().find(id);
    if (found == database_->GetTracks().end()) {
        Tell(glo::LoadString(kTrackPlayerDlgNoTrack));
        return;
    }
    std::vector<TrackPoint_t> points = TrackPlayerDlgPoints(found->second);
    if (points.empty()) return;
    if (stopLink) stopLink();
    replay_.skipNearPoints = nearPoints_.GetCheck() != 0;
    // Start reports status 1 and delivers the first fix; without one it has stopped again
    // (status 2, the link restarted) through onStopped.
    if (!replay_.Start(std::move(points))) return;
    ShowFields();
    StartTimer();
    startStop_.SetText(glo::LoadString(kTrackPlayerDlgStopText));
    trackList_.Enable(false);
    playing_ = 1;
}

void TrackPlayer_t::Stop()
{
    if (replay_.IsPlaying())
        replay_.Stop();
    else
        replay_.onStopped();
}

void TrackPlayer_t::ShowStopped()
{
    startStop_.SetText(glo::LoadString(kTrackPlayerDlgStartText));
    trackList_.Enable(true);
}

void TrackPlayer_t::ShowFields()
{
    speed_.SetText(speedUnits_->FormatWithUnit(replay_.lastSpeed, true, 1));
    char bearing[32];
    std::snprintf(bearing, sizeof bearing, "%.0f", replay_.lastBearing);
    bearing_.SetText(bearing);
}

void TrackPlayer_t::StartTimer()
{
    if (interval_ == 0) return;
    SetTimer(kTimerId, interval_);
    timerId_ = kTimerId;
}

void TrackPlayer_t::OnRateChange()
{
    const std::int32_t index = rateList_.GetCurSel();
    if (index < 0) return;
    KillTimer(timerId_);
    interval_ = TrackPlayerInterval(index);
    if (interval_ == 0) return;
    StartTimer();
}

void TrackPlayer_t::OnTimer(std::uint32_t timerId)
{
    if (timerId != timerId_ || playing_ != 1) return;
    KillTimer(timerId_);
    if (SimulatorRuns()) {
        Stop();
        Tell(glo::LoadString(kTrackPlayerDlgStoppedBySimulator));
        return;
    }
    replay_.skipNearPoints = nearPoints_.GetCheck() != 0;
    // The end of the track, or no fix: the replay has stopped itself (onStopped).
    if (!replay_.Tick()) return;
    ShowFields();
    StartTimer();
}

} // namespace app
