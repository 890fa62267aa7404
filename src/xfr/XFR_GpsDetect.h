#ifndef XFR_GPSDETECT_H
#define XFR_GPSDETECT_H
// XFR_GpsDetect.h - finding the serial port a GPS unit is attached to: a worker tries the ports
// the dialog gives it one by one (wake-up sentence, link, identification) and reports the
// first that answers. The worker reaches the dialog only through the proxy (key 4/1).

#include "dio/DIO_Proxy.h"
#include "dio/DIO_Thread.h"
#include "ioa/IOA_Identity.h"

#include <string>
#include <vector>

namespace xfr {

class GpsDetectDlgIntf_t {
public:
    virtual ~GpsDetectDlgIntf_t() = default;
    virtual std::vector<std::string> GetPortList() = 0;
    virtual void ShowTesting(const std::string& port) = 0;
    virtual void ShowNotFound() = 0;
    virtual void ShowFound(const std::string& description, const std::string& port) = 0;
    virtual void ShowFoundWithRegion(const std::string& description, const ioa::VmapRgnInfo_t& region,
                                     const std::string& port) = 0;
    virtual void End() = 0;
};

class ProxyGpsDetectDlg_t : public GpsDetectDlgIntf_t, public dio::Proxy_t {
public:
    explicit ProxyGpsDetectDlg_t(dio::ReferenceIntf_t& reference) : dio::Proxy_t(reference) {}
    std::vector<std::string> GetPortList() override;
    void ShowTesting(const std::string& port) override;
    void ShowNotFound() override;
    void ShowFound(const std::string& description, const std::string& port) override;
    void ShowFoundWithRegion(const std::string& description, const ioa::VmapRgnInfo_t& region,
                             const std::string& port) override;
    void End() override;
};

class GpsDetectDlgRef_t : public dio::ReferenceIntf_t {
public:
    explicit GpsDetectDlgRef_t(GpsDetectDlgIntf_t& target) : target_(&target) {}
    void CallDirect(dio::Stack_t& stack) override { Call(stack); }
    void Call(dio::Stack_t& stack) override;

private:
    GpsDetectDlgIntf_t* target_;
};

// The wake-up sentence at the eight speeds, each error ignored.
void WakeUpSerialUnit(const std::string& port);

// The search itself (on the worker): glo::Terminate_t when told to stop.
void DetectGps(GpsDetectDlgIntf_t& dialog, const thr::Event_t& terminate, bool wakeUp = true);

// The worker's thread procedure: the search under the worker ladder, reports through key 2/1.
std::uint32_t GpsDetectThreadEntry(dio::ThreadParams_t* params);

} // namespace xfr

#endif
