// APP_PvtServer.cpp - fixes, satellite reports and statuses to the position listeners.

#include "app/link/APP_PvtServer.h"

#include <cmath>
#include <vector>

namespace app {

// Listens to the frame server, decodes what arrives and fans the results out to its own listeners.
// The last fix, report and status are stored before each broadcast, so a listener that asks for
// them from inside its callback sees the new value.
PvtServer_t::PvtServer_t(FrameServer_t& frames, double initialHeading) : frames_(&frames), heading_(initialHeading)
{
    frames_->AddListener(this, ioa::kPidPvt);
    frames_->AddListener(this, ioa::kPidSatData);
    frames_->AddListener(this, ioa::kPidProductData);
}

PvtServer_t::~PvtServer_t()
{
    // An exception leaving a destructor would end the program, so a failed removal is swallowed.
    try {
        frames_->RemoveListener(this, ioa::kPidPvt);
        frames_->RemoveListener(this, ioa::kPidSatData);
        frames_->RemoveListener(this, ioa::kPidProductData);
    } catch (...) {
    }
}

PvtServer_t& PvtServer_t::Instance()
{
    static PvtServer_t server;
    return server;
}

void PvtServer_t::AddListener(PvtListener_t* listener)
{
    glo::Assert(listener != nullptr, __FILE__, __LINE__);
    listeners_.insert(listener);
    // A late listener learns the current status at once instead of waiting for the next change.
    if (status_.IsSet()) listener->OnConnectionStatus(status_.Get());
}

void PvtServer_t::RemoveListener(PvtListener_t* listener)
{
    listeners_.erase(listener);
}

template <class F>
void PvtServer_t::Broadcast(F call)
{
    const std::vector<PvtListener_t*> snapshot(listeners_.begin(), listeners_.end());
    for (PvtListener_t* listener : snapshot)
        if (listeners_.count(listener)) call(*listener);
}

void PvtServer_t::OnFrame(const iol::Frame_t& frame)
{
    switch (frame.id) {
    case ioa::kPidPvt: ProcessFix(ioa::PvtData_t(frame, productData_)); break;
    case ioa::kPidSatData: ProcessSatData(ioa::SatDataMsg_t(frame)); break;
    // Kept because PvtData_t takes it when decoding; fixes that arrive earlier are decoded with
    // whatever product data is held so far.
    case ioa::kPidProductData: productData_.Read(frame); break;
    default: glo::Assert(false, __FILE__, __LINE__);
    }
}

void PvtServer_t::ProcessFix(const ioa::PvtData_t& fix)
{
    if (fix.HasFix()) {
        const float east = fix.eastVelocity;
        const float north = fix.northVelocity;
        // Metres per second to miles per hour: 0.3 east alone gives 0.67, so the heading follows;
        // 0.2 gives 0.45 and the old heading stays.
        const double mph = std::sqrt(east * east + north * north) * 2.2369;
        if (mph >= kHeadingSpeedMph) heading_ = fix.GetHeading();
    }
    lastFix_ = fix;
    Broadcast([&fix](PvtListener_t& listener) { listener.OnPvt(fix); });
}

void PvtServer_t::ProcessSatData(const ioa::SatDataMsg_t& report)
{
    lastSatData_ = report;
    Broadcast([&report](PvtListener_t& listener) { listener.OnSatData(report); });
}

void PvtServer_t::OnConnectionStatus(Status_t status)
{
    status_ = status;
    // A position must not outlive its connection; the satellite report and the heading are kept.
    if (status == kNoUnit || status == kLost) lastFix_.Reset();
    Broadcast([status](PvtListener_t& listener) { listener.OnConnectionStatus(status); });
}

} // namespace app
