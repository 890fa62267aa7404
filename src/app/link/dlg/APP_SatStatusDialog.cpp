// APP_SatStatusDialog.cpp - the satellite page.

#include "app/link/dlg/APP_SatStatusDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "app/link/APP_Simulator.h"
#include "geo/GEO_Settings.h"
#include "glo/GLO_Exception.h"

#include <QDateTime>

#include <algorithm>
#include <QLocale>
#include <QTimeZone>

namespace app {

namespace {

std::string FixTimeText(const glo::Time_t& time)
{
    const std::tm utc = time.GetUtcTm(0);
    const QDateTime when(QDate(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday), QTime(utc.tm_hour, utc.tm_min, utc.tm_sec),
                         QTimeZone::utc());
    const QDateTime local = when.toLocalTime();
    const QLocale locale = QLocale::system();
    return (locale.toString(local.date(), QLocale::ShortFormat) + "  " + locale.toString(local.time(), QLocale::ShortFormat))
        .toStdString();
}

} // namespace

void SatCommandChannel_t::Send(std::uint16_t command)
{
    frames_->Send(ioa::CommandPacket_t(command).Write(), frames_->timeout);
}

void SatCommandChannel_t::OnIdentified()
{
    if (owner_) frames_->AddListener(owner_, ioa::kPidSatMode);
    Send(kAskMode);
}

SatStatusDialog_t::SatStatusDialog_t(const mat::UnitEntry_t& distanceUnits, PvtServer_t& positions, FrameServer_t& frames,
                                     const Simulator_t* simulator)
    : afx::ResizablePropertyPage_t(kTemplate),
      distanceUnits_(&distanceUnits),
      positions_(&positions),
      frames_(&frames),
      simulator_(simulator),
      channel_(frames)
{
}

SatStatusDialog_t::~SatStatusDialog_t()
{
    if (!registered_) return;
    frames_->RemoveListener(this, ioa::kPidSvMonitor);
    frames_->RemoveListener(this, ioa::kPidSatMode);
    positions_->RemoveListener(this);
}

bool SatStatusDialog_t::OnInitDialog()
{
    afx::InitControlMember(*this, kSkyPlot, skyPlot_);
    afx::InitControlMember(*this, kSignalBars, signalBars_);
    fixState_ = GetDlgItem(kFixState);
    afx::InitControlMember(*this, kAccuracy, accuracy_);
    afx::InitControlMember(*this, kPosition, position_);
    modeButton_ = GetDlgItem(kModeButton);
    afx::InitControlMember(*this, kTime, time_);
    accuracy_.SetLabel(glo::LoadString(442));
    position_.SetLabel(glo::LoadString(445));
    time_.SetLabel(time_.GetText());
    channel_.SetOwner(this);
    const bool result = afx::ResizablePropertyPage_t::OnInitDialog();
    if (skyPlot_.HasWindow() && signalBars_.HasWindow() && accuracy_.HasWindow()) {
        templateSky_ = ScreenToClient(skyPlot_.GetWindowRect());
        templateBars_ = ScreenToClient(signalBars_.GetWindowRect());
        fieldsRight_ = ScreenToClient(accuracy_.GetWindowRect()).right;
    }
    ModifyStyle(pal::gui::kWsClipChildren, 0);
    registered_ = true;
    positions_->AddListener(this);
    frames_->AddListener(this, ioa::kPidSvMonitor);
    return result;
}

bool SatStatusDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kModeButton && code == pal::gui::kBnClicked) {
        modeOn_ = !modeOn_;
        channel_.Send(modeOn_ ? SatCommandChannel_t::kModeOn : SatCommandChannel_t::kModeOff);
        ShowMode();
        return true;
    }
    if (sourceId == kCommandButton && code == pal::gui::kBnClicked) {
        channel_.Send(SatCommandChannel_t::kCommand);
        return true;
    }
    return afx::ResizablePropertyPage_t::OnCommand(sourceId, code);
}

void SatStatusDialog_t::SetFixState(std::uint32_t stringId)
{
    if (fixState_) fixState_->SetText(glo::LoadString(stringId));
}

void SatStatusDialog_t::EmptyFields()
{
    accuracy_.SetText("");
    position_.SetText("");
    time_.SetText("");
}

void SatStatusDialog_t::ShowMode()
{
    if (modeButton_) modeButton_->SetText(glo::LoadString(modeOn_ ? 461 : 460));
}

void SatStatusDialog_t::OnPvt(const ioa::PvtData_t& fix)
{
    if (simulator_ && simulator_->IsRunning()) {
        if (!fix.HasFix()) return;
        SetFixState(527);
    } else {
        switch (fix.fixType) {
        case 0:
        case 1:
            SetFixState(9012);
            EmptyFields();
            return;
        case 2: SetFixState(9010); break;
        case 3: SetFixState(9008); break;
        case 4: SetFixState(9011); break;
        case 5: SetFixState(9009); break;
        default: glo::Assert(false, __FILE__, __LINE__); return;
        }
    }
    accuracy_.SetText(distanceUnits_->FormatWithUnit(fix.horizontalError * 0.5, true, 1));
    time_.SetText(FixTimeText(fix.GetTime()));
    std::string position;
    try {
        position = geo::FormatPosition(fix.GetPosition()).text;
    } catch (const glo::OutOfRange_t&) {
        // Outside the area the grid covers: no position text.
    }
    position_.SetText(position);
}

void SatStatusDialog_t::OnSatData(const ioa::SatDataMsg_t& report)
{
    skyPlot_.SetSatData(report);
    signalBars_.SetSatData(report);
}

void SatStatusDialog_t::OnConnectionStatus(ConnectionStatus_t::Status_t status)
{
    if (lastStatus_ && *lastStatus_ == status) return;
    // Kept first: registering for the mode state hands the page the status again at once.
    if (status == kNoUnit || status == kIdentified || status == kLost) lastStatus_ = status;
    switch (status) {
    case ConnectionStatus_t::kNoUnit:
    case ConnectionStatus_t::kLost:
        EmptyFields();
        skyPlot_.Clear();
        signalBars_.Clear();
        if (modeButton_) modeButton_->Enable(false);
        SetFixState(status == ConnectionStatus_t::kNoUnit ? 410 : 412);
        break;
    case ConnectionStatus_t::kIdentified:
        channel_.OnIdentified();
        SetFixState(429);
        break;
    default: glo::Assert(false, __FILE__, __LINE__); return;
    }
}

void SatStatusDialog_t::OnFrame(const iol::Frame_t& frame)
{
    if (frame.id == ioa::kPidSatMode) {
        if (modeButton_) modeButton_->Enable(true);
        modeOn_ = ioa::SatModePacket_t(frame).value;
        ShowMode();
    } else if (frame.id == ioa::kPidSvMonitor) {
        signalBars_.SetMonitorData(ioa::SvMonitorMsg_t(frame));
    }
}

void SatStatusDialog_t::SetColorScheme(int scheme)
{
    colorScheme_ = scheme;
    skyPlot_.SetColorScheme(scheme);
    signalBars_.SetColorScheme(scheme);
    accuracy_.SetColorScheme(scheme);
    position_.SetColorScheme(scheme);
    time_.SetColorScheme(scheme);
}

SatStatusDialog_t::SatLayout_t SatStatusDialog_t::LayOutSky(const pal::gui::Rect_t& sky, const pal::gui::Rect_t& bars,
                                                           std::int32_t fieldsRight, std::int32_t width, std::int32_t height)
{
    const std::int32_t margin = std::max<std::int32_t>(sky.top - 4, 8);
    const std::int32_t side = std::min(height - 2 * margin, width - fieldsRight - 2 * margin);
    // A plot no larger than the template's stays where the template put it.
    if (side <= std::max(sky.Width(), sky.Height())) return {sky, bars};
    const pal::gui::Rect_t plot{fieldsRight + margin, margin, fieldsRight + margin + side, margin + side};
    const pal::gui::Rect_t row{sky.left, bars.top, bars.right, bars.bottom};
    return {plot, row};
}

void SatStatusDialog_t::OnResize(std::int32_t width, std::int32_t height)
{
    afx::ResizablePropertyPage_t::OnResize(width, height);
    if (!templateSky_ || !templateBars_) return;
    const SatLayout_t at = LayOutSky(*templateSky_, *templateBars_, fieldsRight_, width, height);
    skyPlot_.MoveWindow(at.sky, true);
    signalBars_.MoveWindow(at.bars, true);
}

} // namespace app
