#ifndef APP_PVTSERVER_H
#define APP_PVTSERVER_H
// APP_PvtServer.h - the single source of position fixes: decodes fixes and satellite reports
// from the frame server, keeps the last of each and the connection status, derives a heading
// that changes only while moving at 0.5 mph or more, and passes everything on to its listeners
// on the user-interface thread. The simulator and the track player inject fixes directly.

#include "app/link/APP_FrameServer.h"
#include "ioa/IOA_Pvt.h"

#include <set>

namespace app {

class PvtListener_t : public ConnectionStatus_t {
public:
    virtual ~PvtListener_t() = default;
    virtual void OnPvt(const ioa::PvtData_t& fix) = 0;
    virtual void OnSatData(const ioa::SatDataMsg_t&) {}
    virtual void OnConnectionStatus(Status_t status) = 0;
};

class PvtServer_t : public FrameListener_t {
public:
    // Registers with the frame server for fixes, satellite reports and product data; heading
    // starts at the last stored bearing when there is one.
    explicit PvtServer_t(FrameServer_t& frames = FrameServer_t::Instance(), double initialHeading = 0.0);
    ~PvtServer_t() override;
    static PvtServer_t& Instance();

    void AddListener(PvtListener_t* listener);
    void RemoveListener(PvtListener_t* listener);

    void OnFrame(const iol::Frame_t& frame) override;
    void OnConnectionStatus(Status_t status) override;
    void ProcessFix(const ioa::PvtData_t& fix);
    void ProcessSatData(const ioa::SatDataMsg_t& report);

    const glo::Optional_t<ioa::PvtData_t>& GetLastFix() const noexcept { return lastFix_; }
    const glo::Optional_t<ioa::SatDataMsg_t>& GetLastSatData() const noexcept { return lastSatData_; }
    double GetHeading() const noexcept { return heading_; }
    const glo::Optional_t<Status_t>& GetStatus() const noexcept { return status_; }

private:
    // The listeners still registered, in set order, for one broadcast.
    template <class F>
    void Broadcast(F call);

    FrameServer_t* frames_;
    glo::Optional_t<Status_t> status_;
    glo::Optional_t<ioa::PvtData_t> lastFix_;
    glo::Optional_t<ioa::SatDataMsg_t> lastSatData_;
    ioa::ProductData_t productData_;
    std::set<PvtListener_t*> listeners_;
    double heading_;
};

// Miles per hour at which the heading follows the course over ground.
constexpr double kHeadingSpeedMph = 0.5;

} // namespace app

#endif
