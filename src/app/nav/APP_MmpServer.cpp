// APP_MmpServer.cpp - the map-matching server.

#include "app/nav/APP_MmpServer.h"

#include "app/nav/APP_NavPreferences.h"
#include "app/nav/APP_Navigator.h"
#include "app/route/APP_AutoRouteDlg.h"
#include "glo/GLO_Exception.h"

#include <cmath>
#include <vector>

namespace app {

MmpServer_t::MmpServer_t(PvtServer_t& positions, std::unique_ptr<MmpMapMatcher_t> matcher)
    : positions_(&positions),
      matcher_(matcher ? std::move(matcher)
                       : std::make_unique<MmpMapMatcher_t>(positions.GetHeading(), &NavPreferences_t::Instance()))
{
    lastData_ = matcher_->GetInitialData();
    // The navigator is asked at each match, not now: it registers with this server when it is
    // built, so neither may build the other (and a program without guidance has none).
    if (!matcher) {
        matcher_->SetLegSource([] {
            const Navigator_t* navigator = Navigator_t::Find();
            if (navigator == nullptr) return std::make_pair(NavLegInfo_t(), NavLegInfo_t());
            return std::make_pair(navigator->GetCurrentLegInfo(), navigator->GetNextManeuverLegInfo());
        });
    }
    positions_->AddListener(this);
}

MmpServer_t::~MmpServer_t()
{
    try {
        positions_->RemoveListener(this);
    } catch (...) {
    }
}

MmpServer_t& MmpServer_t::Instance()
{
    static MmpServer_t& server = [] () -> MmpServer_t& {
        static MmpServer_t made;
        // A route calculated from here starts on the road matched last.
        SetMatchedLinkSource([]() -> glo::Optional_t<MatchedLink_t> {
            const auto& last = MmpServer_t::Instance().GetLastData();
            if (!last.IsSet() || last.Get().IsUnmatched()) return {};
            const MatchedLine_t& line = last.Get().GetMatchedLine();
            // Lines outside the road network carry an id of their own (bit 30 set): no road to start on.
            if (line.mapId == 0 || line.linkId < 0 || (line.linkId & 0x40000000) != 0) return {};
            return MatchedLink_t{line.mapId, static_cast<std::uint32_t>(line.linkId)};
        });
        return made;
    }();
    return server;
}

void MmpServer_t::AddListener(MmpListener_t* listener)
{
    glo::Assert(listener != nullptr, "MmpServer", 76);
    listeners_.insert(listener);
    if (status_.IsSet()) listener->OnConnectionStatus(status_.Get());
}

void MmpServer_t::RemoveListener(MmpListener_t* listener)
{
    listeners_.erase(listener);
}

// Listeners may come and go inside a call: each is called only while still registered.
template <class F>
void MmpServer_t::Broadcast(F call)
{
    const std::vector<MmpListener_t*> listeners(listeners_.begin(), listeners_.end());
    for (MmpListener_t* listener : listeners)
        if (listeners_.count(listener)) call(*listener);
}

void MmpServer_t::OnPvt(const ioa::PvtData_t& fix)
{
    lastData_ = matcher_->Match(fix, positions_->GetHeading());
    if (!fix.HasFix()) return;
    const MmpData_t data = lastData_.Get();
    Broadcast([&data](MmpListener_t& listener) { listener.OnMmp(data); });
}

void MmpServer_t::OnConnectionStatus(Status_t status)
{
    if (status == kNoUnit || status == kLost) matcher_->Reset();
    // Only the three statuses of the link reach the listeners.
    if (status != kNoUnit && status != kIdentified && status != kLost) return;
    status_ = status;
    Broadcast([status](MmpListener_t& listener) { listener.OnConnectionStatus(status); });
}

} // namespace app
