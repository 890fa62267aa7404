#ifndef APP_MMPSERVER_H
#define APP_MMPSERVER_H
// APP_MmpServer.h - the map-matching server: a position listener that matches every fix, keeps
// the result as the last map-matched position and hands it to its own listeners, with the
// connection status. Everything runs on the user-interface thread.
//
// The server's first result is the remembered last position (unmatched) when the navigation
// settings hold both the position and the heading. Only fixes with a position reach the
// listeners; every fix replaces the last result.

#include "app/link/APP_PvtServer.h"
#include "app/nav/APP_MmpData.h"
#include "app/nav/APP_MmpMapMatcher.h"
#include "glo/GLO_Optional.h"

#include <memory>
#include <set>

namespace app {

class MmpListener_t : public ConnectionStatus_t {
public:
    MmpListener_t() = default;
    MmpListener_t(const MmpListener_t&) = delete;
    MmpListener_t& operator=(const MmpListener_t&) = delete;
    virtual ~MmpListener_t() = default;
    virtual void OnMmp(const MmpData_t& data) = 0;
    virtual void OnConnectionStatus(Status_t status) = 0;
};

class MmpServer_t : public PvtListener_t {
public:
    // Without a matcher, the map matcher over the program's navigation settings.
    explicit MmpServer_t(PvtServer_t& positions = PvtServer_t::Instance(), std::unique_ptr<MmpMapMatcher_t> matcher = {});
    ~MmpServer_t() override;
    MmpServer_t(const MmpServer_t&) = delete;
    MmpServer_t& operator=(const MmpServer_t&) = delete;
    static MmpServer_t& Instance();

    // A new listener hears the known connection status at once, not the last result.
    void AddListener(MmpListener_t* listener);
    void RemoveListener(MmpListener_t* listener);

    void OnPvt(const ioa::PvtData_t& fix) override;
    void OnConnectionStatus(Status_t status) override;

    const glo::Optional_t<MmpData_t>& GetLastData() const noexcept { return lastData_; }
    MmpMapMatcher_t& GetMatcher() noexcept { return *matcher_; }
    const glo::Optional_t<Status_t>& GetStatus() const noexcept { return status_; }

private:
    template <class F>
    void Broadcast(F call);

    PvtServer_t* positions_;
    glo::Optional_t<Status_t> status_;
    std::unique_ptr<MmpMapMatcher_t> matcher_;
    std::set<MmpListener_t*> listeners_;
    glo::Optional_t<MmpData_t> lastData_;
};

} // namespace app

#endif
