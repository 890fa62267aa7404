// XFR_GpsDetect.cpp - the port search and its cross-thread calls.

#include "xfr/XFR_GpsDetect.h"

#include "dio/DIO_Exception.h"
#include "dio/DIO_WorkerLadder.h"
#include "err/ERR_FatalDialog.h"
#include "ioa/IOA_Channel.h"
#include "ios/IOS_SerialLink.h"

namespace xfr {

namespace {

// Both ends of the call use these numbers: the proxy sends one with its arguments and
// GpsDetectDlgRef_t::Call switches on it. A new selector needs a method there and a branch here
// with matching push and pop order.
enum : std::uint32_t { kSelPorts = 0, kSelTesting = 1, kSelNotFound = 2, kSelFoundRegion = 3, kSelFound = 4, kSelEnd = 5 };

constexpr std::uint32_t kWakeUpSpeeds[] = {4800, 9600, 2400, 19200, 1200, 38400, 600, 300};
constexpr char kWakeUpSentence[] = "$PVLMO,,G\r\n";

// The stack returns the last value first, so PopRegion must read these four in exactly the reverse
// order.
void PushRegion(dio::Stack_t& stack, const ioa::VmapRgnInfo_t& region)
{
    stack.PushUInt32(region.first);
    stack.PushUInt32(region.second);
    stack.PushUInt32(region.third);
    stack.PushUInt32(region.kind);
}

ioa::VmapRgnInfo_t PopRegion(dio::Stack_t& stack)
{
    ioa::VmapRgnInfo_t region;
    // Each field travels as 32 bits; the casts bring it back to its own width, losing nothing that
    // PushRegion put in.
    region.kind = static_cast<std::uint8_t>(stack.PopUInt32(__FILE__, __LINE__));
    region.third = stack.PopUInt32(__FILE__, __LINE__);
    region.second = static_cast<std::uint16_t>(stack.PopUInt32(__FILE__, __LINE__));
    region.first = static_cast<std::uint16_t>(stack.PopUInt32(__FILE__, __LINE__));
    return region;
}

// Sends the worker's failures two ways: a dio::Exception_t is only printed to stderr, the others
// go through the fatal dialog's reference. It holds plain pointers, so both the reference and the
// dialog must outlive it.
class DetectReporter_t : public dio::WorkerReporter_t {
public:
    DetectReporter_t(dio::ReferenceIntf_t& fatal, GpsDetectDlgIntf_t& dialog) : fatal_(&fatal), dialog_(&dialog) {}
    void ReportHere(const dio::Exception_t& failure) override { std::fprintf(stderr, "GPS detection: %s\n", failure.what()); }
    void Report(const char* file, unsigned line, const win::StructuredException_t& fault) override
    {
        err::ProxyFatalDialog_t(*fatal_, file, line, fault);
    }
    void Report(const glo::Exception_t& failure) override { err::ProxyFatalDialog_t(*fatal_, failure); }
    void Report(const char* file, unsigned line, const std::string& text) override
    {
        err::ProxyFatalDialog_t(*fatal_, file, line, text);
    }
    void EndProgress() override { dialog_->End(); }

private:
    dio::ReferenceIntf_t* fatal_;
    GpsDetectDlgIntf_t* dialog_;
};

} // namespace

std::vector<std::string> ProxyGpsDetectDlg_t::GetPortList()
{
    dio::Stack_t stack;
    Call(kSelPorts, stack);
    // Everything left on the stack is taken as a port name, so the echoed selector must be off it
    // by now. The first name popped is the first port.
    std::vector<std::string> ports;
    while (!stack.IsEmpty()) ports.push_back(stack.PopString());
    return ports;
}

void ProxyGpsDetectDlg_t::ShowTesting(const std::string& port)
{
    dio::Stack_t stack;
    stack.PushString(port);
    Call(kSelTesting, stack);
}

void ProxyGpsDetectDlg_t::ShowNotFound()
{
    dio::Stack_t stack;
    Call(kSelNotFound, stack);
}

void ProxyGpsDetectDlg_t::ShowFound(const std::string& description, const std::string& port)
{
    dio::Stack_t stack;
    stack.PushString(description);
    stack.PushString(port);
    Call(kSelFound, stack);
}

void ProxyGpsDetectDlg_t::ShowFoundWithRegion(const std::string& description, const ioa::VmapRgnInfo_t& region,
                                              const std::string& port)
{
    dio::Stack_t stack;
    stack.PushString(description);
    PushRegion(stack, region);
    stack.PushString(port);
    Call(kSelFoundRegion, stack);
}

void ProxyGpsDetectDlg_t::End()
{
    dio::Stack_t stack;
    Call(kSelEnd, stack);
}

void GpsDetectDlgRef_t::Call(dio::Stack_t& stack)
{
    // The selector lies on top, above the arguments. Each branch pops its arguments in reverse of
    // the proxy's pushes and checks that nothing remains before it touches the target, so a
    // mismatch between the two ends shows up before the dialog acts.
    const std::uint32_t selector = stack.PopUInt32(__FILE__, __LINE__);
    switch (selector) {
    case kSelPorts: {
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        const auto ports = target_->GetPortList();
        // Pushed back to front so that popping restores the order: for ports A, B the stack
        // receives B, then A, and the proxy pops A first.
        for (auto port = ports.rbegin(); port != ports.rend(); ++port) stack.PushString(*port);
        break;
    }
    case kSelTesting: {
        const std::string port = stack.PopString();
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        target_->ShowTesting(port);
        break;
    }
    case kSelNotFound:
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        target_->ShowNotFound();
        break;
    case kSelFoundRegion: {
        const std::string port = stack.PopString();
        const ioa::VmapRgnInfo_t region = PopRegion(stack);
        const std::string description = stack.PopString();
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        target_->ShowFoundWithRegion(description, region, port);
        break;
    }
    case kSelFound: {
        const std::string port = stack.PopString();
        const std::string description = stack.PopString();
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        target_->ShowFound(description, port);
        break;
    }
    case kSelEnd:
        dio::Assert(stack.IsEmpty(), __FILE__, __LINE__);
        target_->End();
        break;
    default: throw dio::Exception_t("XFR_GpsDetectDlgRef", __LINE__);
    }
    // The echoed selector sits above the results.
    stack.PushUInt32(selector);
}

void WakeUpSerialUnit(const std::string& port)
{
    // Nothing signals this local event, so the terminate request given to DetectGps does not reach
    // these writes.
    const thr::Event_t never;
    for (std::uint32_t speed : kWakeUpSpeeds) {
        try {
            spo::SerialPort_t wake;
            wake.Open(port, ios::LinkLineSettings(speed));
            // sizeof counts the closing zero byte of the literal, so 11 of the array's 12 bytes
            // are sent.
            wake.Write(reinterpret_cast<const std::uint8_t*>(kWakeUpSentence), sizeof kWakeUpSentence - 1, 1000, never);
        } catch (const glo::Exception_t&) {
        }
    }
}

void DetectGps(GpsDetectDlgIntf_t& dialog, const thr::Event_t& terminate, bool wakeUp)
{
    // The list is fetched once, before the first port is tried; a port attached during the search
    // is not seen.
    for (const std::string& port : dialog.GetPortList()) {
        try {
            dialog.ShowTesting(port);
            // Each wake-up attempt uses its own port object, gone before the link below opens the
            // same port.
            if (wakeUp) WakeUpSerialUnit(port);
            ios::SerialLink_t link(terminate, port, 9600);
            ioa::Channel_t channel(link);
            // A unit without a description is found all the same, under its model name or none.
            const auto& descriptions = channel.GetProductData().descriptions;
            const std::string description = descriptions.empty() ? channel.GetUnitDescription("") : descriptions.front();
            // Only a unit that lists this protocol is asked for its region; others are reported
            // without one.
            if (channel.GetProtocols().Holds({'A', 900})) {
                ioa::VmapRgnInfo_t region;
                // A unit that lets the region request time out has already identified itself, so
                // it still counts as found and the search ends with a plain ShowFound instead of
                // moving on to the next port.
                try {
                    channel.GetRegionInfo(region);
                } catch (const glo::Timeout_t&) {
                    dialog.ShowFound(description, port);
                    return;
                }
                dialog.ShowFoundWithRegion(description, region, port);
                return;
            }
            dialog.ShowFound(description, port);
            return;
        } catch (const glo::CommunicationsError_t&) {
            // This port is abandoned; the next one is tried.
        }
    }
    // Reached when every port was abandoned, and also when the list was empty; each success
    // returns earlier.
    dialog.ShowNotFound();
}

std::uint32_t GpsDetectThreadEntry(dio::ThreadParams_t* params)
{
    dio::UIAccessPoint_t accessPoint = params->GetAccessPoint();
    dio::RemoteReference_t dialogRef(dio::Key_t{dio::kGpsDetectDlgInterface, 1}, accessPoint);
    dio::RemoteReference_t fatalRef(dio::Key_t{dio::kFatalDialogInterface, 1}, accessPoint);
    ProxyGpsDetectDlg_t dialog(dialogRef);
    // The reporter uses the same proxy as the search, so its EndProgress reaches the dialog as a
    // kSelEnd call.
    DetectReporter_t reporter(fatalRef, dialog);
    const thr::Event_t terminate = accessPoint.GetTerminateEvent().Duplicate();
    // The lambda captures the locals by reference, which holds because they live until RunWorker
    // returns. The wake-up is left at its default, on.
    return dio::RunWorker([&] { DetectGps(dialog, terminate); }, reporter, "XFR_GpsDetectThread");
}

} // namespace xfr
