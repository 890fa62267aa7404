// MAP_SlaveModeManager.cpp - publishing and receiving synchronised views.

#include "map/MAP_SlaveModeManager.h"

#include "glo/GLO_Exception.h"

#include <cmath>
#include <cstring>

namespace map {

namespace {

// Turns a map view into a fixed byte record for peer programs and turns received records back into
// a view. Publish sends only changed views, and only while enabled and not applying a received
// one. OnCopyData checks a record and parks the result as the pending view, which the owner
// collects with TakePendingView; nothing here moves the map itself.
constexpr double kSyncSemicirclesPerDegree = 11930464.711111112;
// The coarsest scale a view may carry: half a revolution of latitude per pixel.
constexpr double kSyncMaxScale = 2147483648.0;

void SyncPutDouble(std::uint8_t* at, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // Shifting makes the lowest byte come first whatever the byte order of the machine.
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

double SyncGetDouble(const std::uint8_t* at)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t(at[i]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

bool SyncScaleValid(double s)
{
    return std::isfinite(s) && s > 0 && s <= kSyncMaxScale;
}

} // namespace

SlaveModeManager_t::SlaveModeManager_t()
{
    // Starts at the coarsest scale, so a first view at any other scale counts as changed.
    last_.scale = kSyncMaxScale;
}

SyncRecord_t SlaveModeManager_t::Encode(std::uint32_t code, const ProjectorState_t& state)
{
    SyncRecord_t r{};
    for (int i = 0; i < 4; ++i) r[i] = static_cast<std::uint8_t>(code >> (8 * i));
    SyncPutDouble(&r[4], state.centre.GetLatitude() / kSyncSemicirclesPerDegree);
    SyncPutDouble(&r[12], state.centre.GetLongitude() / kSyncSemicirclesPerDegree);
    // A scale of about 11930.46 semicircles per pixel is 0.001 degrees, stored as 1000; code 0 in
    // OnCopyData reverses this.
    SyncPutDouble(&r[20], state.scale / kSyncSemicirclesPerDegree * 1e6);
    return r;
}

void SlaveModeManager_t::Publish(const ProjectorState_t& state)
{
    // Returning while applying keeps a received view from being echoed to its sender; last_ stays
    // untouched.
    if (!enabled_ || applying_) return;
    const bool changed = state.centre != last_.centre || state.scale != last_.scale;
    // Recorded even when nothing can be sent, so a peer that appears later gets a view only after
    // the next change.
    last_ = state;
    if (!changed || !transport_) return;
    if (transport_->PeerCount() == 0) return;
    transport_->SendToPeers(Encode(0, state));
}

bool SlaveModeManager_t::OnCopyData(std::uint32_t code, const std::uint8_t* data, std::size_t size,
                                    const ProjectorState_t& current)
{
    if (!enabled_ || size != 24 || !data) return false;
    const double lat = SyncGetDouble(data);
    const double lon = SyncGetDouble(data + 8);
    const double scaleValue = SyncGetDouble(data + 16);
    // Outside input: the whole world and nothing beyond it (the position setters would wrap a
    // longitude of 500 degrees into range).
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180) return false;
    geo::Position_t centre;
    try {
        centre.SetLatitudeDegrees(lat);
        centre.SetLongitudeDegrees(lon);
    } catch (const glo::Exception_t&) {
        return false;
    }
    // Steps build on a view not yet collected: from 1000, two records with code 0x21 give 2000 and
    // then 4000.
    const double base = pending_ ? pending_->scale : current.scale;
    double scale = base;
    switch (code) {
    case 0: scale = scaleValue * kSyncSemicirclesPerDegree * 1e-6; break;
    case 0x21: scale = base * 2; break;
    case 0x22: scale = base / 2; break;
    case 0x25: case 0x26: case 0x27: case 0x28: case 0xFFFFFFFCu: case 0xFFFFFFFFu: break;
    default: return false;
    }
    // Also stops doubling beyond the limit; a refused record leaves the earlier pending view in
    // place.
    if (!SyncScaleValid(scale)) return false;
    // Copying the current state keeps everything except centre and scale.
    auto view = std::make_unique<ProjectorState_t>(current);
    view->centre = centre;
    view->scale = scale;
    pending_ = std::move(view);
    return true;
}

SlaveModeManager_t& GetSlaveModeManager()
{
    static SlaveModeManager_t manager;
    return manager;
}

} // namespace map
