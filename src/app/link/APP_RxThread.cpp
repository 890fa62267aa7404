// APP_RxThread.cpp - connection attempts, the receive loop and the error ladder.

#include "app/link/APP_RxThread.h"

#include "app/link/APP_DeviceStatus.h"
#include "app/link/APP_LinkProxies.h"
#include "dio/DIO_Exception.h"
#include "err/ERR_FatalDialog.h"
#include "ios/IOS_SerialLink.h"
#include "ps1/PS1_PdaStatus.h"
#include "spo/SPO_Exception.h"
#include "win/WIN_Exception.h"
#include "xfr/XFR_GpsDetect.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstring>
#include <iostream>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace app {

namespace {

// Runs the worker thread that keeps a unit connected. Run repeats connection attempts; each one
// opens a link from the current settings, builds a channel on it, delivers the unit's identity,
// compares almanac and clock, then stays in the receive loop, which passes frames to the user
// interface and sends queued ones. A false result means no unit was reached and the attempt is
// repeated quietly; true means a connection ended and status 0 is announced again. Communication
// errors end one connection, a stop request unwinds the thread as Terminate_t, and other errors
// are reported before the thread ends.
std::atomic<bool> gUsbUnitMissingShown{false};
std::atomic<bool> gPortMissingShown{false};
std::atomic<bool> gNoPositionProtocolShown{false};

constexpr std::uint32_t kLinkSpeed = 9600;
constexpr std::uint32_t kLastWordTimeout = 200;
// In seconds, so half an hour in either direction passes without a question.
constexpr double kClockTolerance = 1800;

std::string FillPlaceholders(std::string text, const std::vector<std::string>& args)
{
    // Ten marks at most, %0 to %9: "%10" would already have been taken as "%1" followed by a zero.
    // The search resumes behind the inserted text, so an argument that contains its own mark
    // cannot cause an endless loop.
    for (std::size_t i = 0; i < args.size() && i < 10; ++i) {
        const std::string mark = "%" + std::to_string(i);
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + args[i].size()))
            text.replace(at, mark.size(), args[i]);
    }
    return text;
}

// The computer's clock; without the right to set it (CAP_SYS_TIME) win::Error_t says so.
void SetSystemClock(glo::Time_t time)
{
    const timespec value {static_cast<std::time_t>(time.GetSeconds()), 0};
    if (clock_settime(CLOCK_REALTIME, &value) != 0) throw win::Error_t("RxThread", __LINE__);
}

std::string DefaultTimeText(glo::Time_t time)
{
    const std::tm utc = time.GetUtcTm(0);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

// Everything one connection attempt holds, destroyed in reverse order: record, channel, link.
struct Connection_t {
    // Declared before the channel, which is built on *link, so the link is still alive while the
    // channel is destroyed.
    std::unique_ptr<iol::Link_t> link;
    std::unique_ptr<ioa::Channel_t> channel;
};

class RxThread_t {
public:
    // The initialisers depend on the declaration order of the members: services_ and accessPoint_
    // come first because the later ones read them, and each reference precedes the proxy built on
    // it.
    RxThread_t(RxServices_t services, dio::UIAccessPoint_t accessPoint)
        : services_(std::move(services)),
          accessPoint_(std::move(accessPoint)),
          terminate_(accessPoint_.GetTerminateEvent().Duplicate()),
          fatalRef_(dio::Key_t{dio::kFatalDialogInterface, 1}, accessPoint_),
          frames_(dio::Key_t{dio::kFrameListenerInterface, 1}, accessPoint_, services_.framesInFlight),
          messageRef_(dio::Key_t{dio::kMessageBoxInterface, 1}, accessPoint_),
          messages_(messageRef_),
          clockRef_(dio::Key_t{kClockQuestionInterface, 1}, accessPoint_),
          clock_(clockRef_)
    {
        // Fills in the process-wide settings and the default time functions where the caller gave
        // none.
        if (!services_.settings) services_.settings = &xfr::CommSettings();
        if (!services_.formatTime) services_.formatTime = DefaultTimeText;
        if (!services_.setComputerClock) services_.setComputerClock = SetSystemClock;
    }

    void Run();

private:
    bool RunConnection();
    bool RunIdentified(Connection_t& connection, xfr::XferMethod_t method, const std::string& port,
                       const glo::Optional_t<std::uint32_t>& usbUnitId);
    void ReceiveLoop(Connection_t& connection, xfr::XferMethod_t method, const std::string& port,
                     const glo::Optional_t<std::uint32_t>& usbUnitId);
    std::unique_ptr<iol::Link_t> OpenSerial(const std::string& port);
    std::unique_ptr<iol::Link_t> OpenUsb(const glo::Optional_t<std::uint32_t>& unitId, std::string& description);
    void SyncAlmanac(ioa::Channel_t& channel);
    void CheckUnitClock(ioa::Channel_t& channel);
    void ReportLost();
    void Report(ConnectionStatus_t::Status_t status);
    void ShowOnce(std::atomic<bool>& shown, const std::string& text);
    void ReportFailure(const std::function<void()>& report);
    void LastWord(iol::Link_t& link) noexcept;
    const std::string& StatusPath();

    RxServices_t services_;
    dio::UIAccessPoint_t accessPoint_;
    thr::Event_t terminate_;
    dio::RemoteReference_t fatalRef_;
    PostedFrameListener_t frames_;
    dio::RemoteReference_t messageRef_;
    ProxyMessageBox_t messages_;
    dio::RemoteReference_t clockRef_;
    ProxyClockQuestion_t clock_;
    // The last status delivered, kFailed excepted. ReportLost relies on it to tell whether an
    // identified connection is there to be lost.
    ConnectionStatus_t::Status_t lastStatus_ = ConnectionStatus_t::kNoUnit;
    std::string statusPath_;
    // A USB receiver plugged in ends the pause between attempts at once.
    thr::Event_t unitArrived_{false, false};
    // Its callback holds a pointer to unitArrived_, so it is declared after the event and
    // destroyed before it.
    iou::Notifier_t usbNotices_;
};

void RxThread_t::Report(ConnectionStatus_t::Status_t status)
{
    // Blocks until the user interface has served the status and the frames posted before it. If
    // that throws, lastStatus_ keeps its old value.
    frames_.OnConnectionStatus(status);
    if (status != ConnectionStatus_t::kFailed) lastStatus_ = status;
}

// An identified connection ended: status 2, and nothing queued for this unit goes to the next.
void RxThread_t::ReportLost()
{
    // Lets callers report a loss without checking first: an attempt that failed before
    // identification gives no status 2, and a second call for the same connection does nothing.
    if (lastStatus_ != ConnectionStatus_t::kIdentified) return;
    Report(ConnectionStatus_t::kLost);
    services_.queue->Clear();
}

void RxThread_t::ShowOnce(std::atomic<bool>& shown, const std::string& text)
{
    // exchange sets the flag and returns its old value in one step. The flags belong to the
    // process, not to this object, so a restarted thread does not repeat a notice until
    // ResetRxMessageFlags or, for the position protocol, a suitable unit clears it.
    if (shown.exchange(true)) return;
    messages_.Show(text, kMbExclamation, 0);
}

const std::string& RxThread_t::StatusPath()
{
    if (statusPath_.empty()) statusPath_ = services_.statusFilePath.empty() ? DeviceStatusFilePath() : services_.statusFilePath;
    return statusPath_;
}

void RxThread_t::Run()
{
    try {
        iou::ProviderIntf_t& provider = services_.usbProvider ? *services_.usbProvider : iou::GetProvider();
        thr::Event_t* arrived = &unitArrived_;
        // Only arrivals wake the loop; a removal shows itself as an error or silence on the link.
        usbNotices_.Register(provider, [arrived](iou::DeviceEvent_t event, const std::string&) {
            if (event == iou::DeviceEvent_t::kArrival) arrived->Set();
        });
        for (;;) {
            // Stays outside the inner loop so that repeated failed attempts do not announce status
            // 0 again and again.
            Report(ConnectionStatus_t::kNoUnit);
            for (;;) {
                const bool ended = RunConnection();
                if (terminate_.Wait(0)) return;
                // Index 0 is the terminate event. A timeout or a plugged-in USB unit leads to the
                // next attempt, so the pause also keeps a missing unit from causing a busy loop.
                if (thr::WaitForAny({&terminate_, &unitArrived_}, services_.attemptPause) == 0) return;
                if (ended) break;
            }
        }
    } catch (const glo::Terminate_t&) {
    } catch (const dio::Exception_t& broken) {
        // The channel to the user interface is broken: nobody can be told but the log.
        std::cerr << "Receive thread: " << broken.what() << std::endl;
    } catch (const win::Error_t& failure) {
        // Windows-style system errors get a plain message box with their text; the handlers below
        // use the fatal-error dialog. Handlers are tried from the top, so a more specific type has
        // to stay above a more general one.
        const std::string text = failure.what();
        ReportFailure([&] { messages_.Show(text, kMbExclamation, 0); });
    } catch (const win::StructuredException_t& fault) {
        ReportFailure([&] { err::ProxyFatalDialog_t(fatalRef_, "RxThread", __LINE__, fault); });
    } catch (const glo::Exception_t& failure) {
        ReportFailure([&] { err::ProxyFatalDialog_t(fatalRef_, failure); });
    } catch (const std::exception& failure) {
        ReportFailure([&] { err::ProxyFatalDialog_t(fatalRef_, "RxThread", __LINE__, failure); });
    } catch (...) {
        ReportFailure([&] { err::ProxyFatalDialog_t(fatalRef_, "RxThread", __LINE__, std::string("Unknown error")); });
    }
    DeleteDeviceStatus(statusPath_);
}

// After an error: tell the user, then statuses 2 and 3 (the question whether to restart).
void RxThread_t::ReportFailure(const std::function<void()>& report)
{
    // The report itself crosses to the user interface and may fail; the statuses are attempted all
    // the same.
    try {
        report();
    } catch (...) {
    }
    try {
        // Sent whatever the last status was, unlike ReportLost, so listeners see the link as lost
        // before status 3 arrives. The queue is emptied in between, before any restart can begin.
        Report(ConnectionStatus_t::kLost);
        services_.queue->Clear();
        Report(ConnectionStatus_t::kFailed);
        lastStatus_ = ConnectionStatus_t::kLost;
    } catch (...) {
    }
}

std::unique_ptr<iol::Link_t> RxThread_t::OpenSerial(const std::string& port)
{
    try {
        // A trial opening separates a port that cannot be opened, which is shown once and retried,
        // from later communication errors. The probe ends with this block, before the port is used
        // for the wake-up and the real link.
        spo::SerialPort_t probe;
        probe.Open(port, ios::LinkLineSettings(kLinkSpeed));
    } catch (const spo::CommFileError_t& failure) {
        ShowOnce(gPortMissingShown, FillPlaceholders(services_.loadString(kStrPortMissing), {port}) + "\n\n" + failure.what());
        return nullptr;
    }
    // Checked here so that a stop does not first have to sit through the wake-up and the opening.
    if (terminate_.Wait(0)) throw glo::Terminate_t("RxThread", __LINE__);
    if (services_.wakeUp) xfr::WakeUpSerialUnit(port);
    return std::make_unique<ios::SerialLink_t>(terminate_, port, kLinkSpeed);
}

std::unique_ptr<iol::Link_t> RxThread_t::OpenUsb(const glo::Optional_t<std::uint32_t>& unitId, std::string& description)
{
    iou::ProviderIntf_t& provider = services_.usbProvider ? *services_.usbProvider : iou::GetProvider();
    iou::DeviceInfo_t found;
    bool present = false;
    // Only the unit chosen in the settings is accepted. With no id set, or with that unit absent,
    // the result is null even when other units are plugged in.
    if (unitId.IsSet()) {
        const auto units = iou::EnumerateUnits(provider);
        const auto at = units.find(unitId.Get());
        if (at != units.end()) {
            found = at->second;
            present = true;
        }
    }
    if (!present) {
        ShowOnce(gUsbUnitMissingShown, services_.loadString(kStrUsbUnitMissing));
        return nullptr;
    }
    description = found.description;
    return std::make_unique<iou::UsbLink_t>(terminate_, provider.Open(found.path));
}

bool RxThread_t::RunConnection()
{
    // Method, port and unit id are read once per attempt and handed down, so that ReceiveLoop can
    // compare them with the live settings and notice a change.
    const xfr::XferMethod_t method = services_.settings->GetTransferMethod();
    const std::string port = services_.settings->GetPort();
    const glo::Optional_t<std::uint32_t> usbUnitId = services_.settings->GetUsbUnitId();
    Connection_t connection;
    try {
        std::string usbDescription;
        if (method == xfr::XferMethod_t::kUsb) {
            connection.link = OpenUsb(usbUnitId, usbDescription);
        } else {
            glo::Assert(method == xfr::XferMethod_t::kSerial, "RxThread", __LINE__);
            connection.link = OpenSerial(port);
        }
        if (!connection.link) return false;
        // The USB description serves as the unit's name and is posted ahead of the identity
        // frames.
        if (method == xfr::XferMethod_t::kUsb) frames_.OnFrame(ioa::UnitNamePacket_t(usbDescription).Write());
        // A failure here means that no unit answered on an open link. It counts as a failed
        // attempt, not as an ended connection, so no status is sent.
        try {
            connection.channel = std::make_unique<ioa::Channel_t>(*connection.link);
        } catch (const glo::CommunicationsError_t&) {
            return false;
        }
        return RunIdentified(connection, method, port, usbUnitId);
    } catch (const glo::CommunicationsError_t&) {
        // Reached from before or after identification; ReportLost sends status 2 only in the
        // second case.
        ReportLost();
        return true;
    }
}

bool RxThread_t::RunIdentified(Connection_t& connection, xfr::XferMethod_t method, const std::string& port,
                               const glo::Optional_t<std::uint32_t>& usbUnitId)
{
    ioa::Channel_t& channel = *connection.channel;
    // Identity frames go out before status 1. Since Report waits for the frames posted earlier, a
    // listener that receives kIdentified finds the identity already delivered.
    frames_.OnFrame(channel.GetProductData().Write());
    frames_.OnFrame(channel.GetProtocols().Write());
    // Stays 0 when the unit does not answer in time: no id frame is posted, the connection goes
    // on, and the device status is built with 0.
    std::uint32_t unitId = 0;
    try {
        unitId = channel.GetUnitId();
        frames_.OnFrame(ioa::UnitIdPacket_t(unitId).Write());
    } catch (const glo::Timeout_t&) {
    }
    Report(ConnectionStatus_t::kIdentified);
    SyncAlmanac(channel);
    CheckUnitClock(channel);
    WriteDeviceStatus(StatusPath(), ps1::BuildPdaStatus(channel.GetProtocols(), channel.GetProductData(), unitId,
                                                        channel.GetUnitDescription("")));
    // Without this protocol there would be no positions to receive. The connection is ended as
    // lost, and Run tries again after the pause, this time without the notice.
    if (!channel.GetProtocols().Holds({'A', 800})) {
        ShowOnce(gNoPositionProtocolShown, services_.loadString(kStrNoPositionProtocol));
        ReportLost();
        return true;
    }
    // A suitable unit re-arms the notice for the next one that lacks the protocol.
    gNoPositionProtocolShown = false;
    try {
        ReceiveLoop(connection, method, port, usbUnitId);
    } catch (const glo::Terminate_t&) {
        // The link is still open here, so the request can be withdrawn; the rethrow then carries
        // the stop up to Run.
        LastWord(*connection.link);
        throw;
    } catch (const spo::Exception_t&) {
        ReportLost();
    }
    return true;
}

void RxThread_t::ReceiveLoop(Connection_t& connection, xfr::XferMethod_t method, const std::string& port,
                             const glo::Optional_t<std::uint32_t>& usbUnitId)
{
    iol::Link_t& link = *connection.link;
    ioa::Channel_t& channel = *connection.channel;
    bool satRequestPending = false;
    bool positionSeen = false;
    bool probePending = false;
    bool powerQueried = false;
    // A unit that does not list A801 is sent a data request first; satRequestPending remembers
    // that it must be withdrawn once a satellite report has come.
    if (!channel.GetProtocols().Holds({'A', 801})) {
        channel.RequestData({7});
        satRequestPending = true;
    }
    channel.SendCommand(ioa::kCmdStartPvt);
    for (;;) {
        iol::Frame_t frame;
        bool received = true;
        try {
            // A timeout is a normal result here and leads to the probe below; other errors leave
            // the loop and end the connection.
            link.Receive(frame, services_.watchdogTimeout());
        } catch (const glo::Timeout_t&) {
            received = false;
        }
        if (received) {
            // Passed on before the reactions below, so the user interface gets the frame even if
            // answering the unit fails.
            frames_.OnFrame(frame);
            if (frame.id == ioa::kPidSatData && satRequestPending) {
                // The first satellite report ends the special request: an empty one replaces it,
                // and positions are started again. The cleared flag keeps this to once per
                // connection.
                channel.RequestData();
                channel.SendCommand(ioa::kCmdStartPvt);
                satRequestPending = false;
            } else if (frame.id == ioa::kPidPvt) {
                positionSeen = true;
            } else if (frame.id == ioa::kPidBattery && !powerQueried) {
                // Asked once per connection, after a battery frame has come, however many follow.
                channel.SendCommand(ioa::kCmdPowerQuery);
                powerQueried = true;
            } else if (frame.id == ioa::kPidPower169) {
                channel.SendCommand(ioa::kCmdPowerAnswer);
            }
            // Any frame after a probe shows that the unit is alive, so positions are requested
            // again and the next silence gets a fresh probe.
            if (probePending) channel.SendCommand(ioa::kCmdStartPvt);
            // Silence is judged by what came before. Before any position, the first timeout sends
            // a date and time request and a second one in a row ends the connection; once a
            // position has been seen, a single timeout is enough.
            probePending = false;
        } else if (positionSeen || probePending) {
            ReportLost();
            return;
        } else {
            link.SendPacket(ioa::CommandPacket_t(ioa::kCmdDateTime), link.timeout);
            probePending = true;
        }
        const auto& settings = *services_.settings;
        // A changed method, port or unit id ends the loop without status 2; Run then announces
        // status 0 and the next attempt reads the new settings.
        if (settings.GetTransferMethod() != method) return;
        if (method == xfr::XferMethod_t::kSerial && settings.GetPort() != port) return;
        if (method == xfr::XferMethod_t::kUsb && settings.GetUsbUnitId() != usbUnitId) return;
        iol::Frame_t queued;
        // At most one queued frame is sent per pass, after a frame or a timeout. Queued frames
        // thus keep their order but can wait as long as the watchdog timeout when the unit is
        // silent.
        if (services_.queue->TryPop(queued)) link.Send(queued, link.timeout);
    }
}

// On the way out after a stop: withdraw the data request with one short write that waits for
// nothing, so the owner's stop is never held up and its event is never reset.
void RxThread_t::LastWord(iol::Link_t& link) noexcept
{
    const iol::Frame_t request = ioa::DataRqst_t().Write();
    // The concrete type is needed because the best-effort write is called on the two link classes,
    // not on Link_t; a link of another type sends nothing.
    if (auto* serial = dynamic_cast<ios::SerialLink_t*>(&link)) serial->SendBestEffort(request, kLastWordTimeout);
    if (auto* usb = dynamic_cast<iou::UsbLink_t*>(&link)) usb->SendBestEffort(request, kLastWordTimeout);
}

void RxThread_t::SyncAlmanac(ioa::Channel_t& channel)
{
    // A unit that keeps no almanac is connected all the same.
    try {
        // Built only for its exception, which tells that the unit's protocols include no almanac.
        ioa::AlmanacEntry_t probe(channel.GetProtocols());
    } catch (const ioa::ProtocolNotSupportedException_t&) {
        return;
    }
    ioa::Almanac_t unitAlmanac;
    channel.ReceiveAlmanac(unitAlmanac);
    const glo::Optional_t<ioa::Almanac_t> stored = services_.loadAlmanac ? services_.loadAlmanac() : glo::Optional_t<ioa::Almanac_t>();
    // With nothing stored there is nothing to compare, so the unit's almanac becomes the stored
    // one.
    if (!stored.IsSet()) {
        if (services_.storeAlmanac) services_.storeAlmanac(unitAlmanac);
        return;
    }
    // The first entry's week stands for the whole almanac. Weeks count modulo 1024, so the shorter
    // way round decides: unit 5 against stored 1020 gives -1015, corrected to 9, and the unit is
    // newer. Equal weeks leave both sides alone.
    int d = static_cast<std::int16_t>(unitAlmanac[0].week) - static_cast<std::int16_t>(stored.Get()[0].week);
    if (d > 512) d -= 1024;
    if (d < -512) d += 1024;
    if (d > 0 && services_.storeAlmanac) services_.storeAlmanac(unitAlmanac);
    if (d < 0) {
        // Sent in the unit's own record layout.
        ioa::Almanac_t outgoing = stored.Get();
        const ioa::AlmanacEntry_t layout(channel.GetProtocols());
        // The stored almanac may come from a unit with another layout, so the optional fields
        // follow this unit's protocols. Where a satellite number is needed, the entry's index
        // supplies it.
        for (std::size_t i = 0; i < outgoing.size(); ++i) {
            outgoing[i].hasSatelliteNumber = layout.hasSatelliteNumber;
            outgoing[i].hasHealth = layout.hasHealth;
            if (layout.hasSatelliteNumber) outgoing[i].satelliteNumber = static_cast<std::uint8_t>(i);
        }
        channel.SendAlmanac(outgoing);
    }
}

void RxThread_t::CheckUnitClock(ioa::Channel_t& channel)
{
    const ioa::TimeData_t unitFields = channel.GetDateTime();
    const glo::Time_t computer = services_.now();
    // Just a starting value, replaced by ToTime or left unused when the unit's fields form no
    // valid time.
    glo::Time_t unit = computer;
    try {
        unit = unitFields.ToTime();
    } catch (const glo::OutOfRange_t&) {
        if (IsPlausibleClockYear(computer)) channel.SetDateTime(ioa::TimeData_t(computer));
        return;
    }
    // An implausible computer clock can neither correct the unit nor serve as a comparison, so
    // nothing is changed.
    if (!IsPlausibleClockYear(computer)) return;
    if (!IsPlausibleClockYear(unit)) {
        channel.SetDateTime(ioa::TimeData_t(computer));
        return;
    }
    // 20 minutes apart is 1200 seconds and passes; 40 minutes is 2400 and brings up the question.
    // The receive thread waits for the answer before it enters the receive loop.
    if (std::fabs(glo::TimeSpan_t(glo::Time_t::Difference(unit, computer)).GetSeconds()) <= kClockTolerance) return;
    const std::int32_t button = clock_.Ask(services_.formatTime(unit), services_.formatTime(computer));
    switch (button) {
    case kTakeUnitTime:
        // Changing the computer's clock needs a second confirmation; any answer but yes leaves
        // both clocks as they are.
        if (messages_.Show(services_.loadString(kStrSetComputerClock), kMbYesNoQuestion, 0) == kIdYes) {
            services_.setComputerClock(unit);
        }
        break;
    case kTakeComputerTime: channel.SetDateTime(ioa::TimeData_t(computer)); break;
    case kLeaveClocks:
    case kCancel: channel.SendCommand(ioa::kCmdLeaveClocks); break;
    default: glo::Assert(false, "RxThread", __LINE__);
    }
}

// The kernel's struct sched_attr (sched_setattr(2)); glibc has no wrapper for the call.
struct RxThreadSchedAttr_t {
    // The kernel reads this structure as raw memory, so order and widths are fixed: the fields add
    // up to 48 bytes without padding, and size tells the kernel so.
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;
    std::uint64_t deadline;
    std::uint64_t period;
};

// 0.1 ms, passed as the runtime. Kernels that accept a time slice for ordinary threads take it
// from there, and a short slice lets a waking thread run sooner.
constexpr std::uint64_t kRxQuickSliceNs = 100000;

} // namespace

// Affects the calling thread only, since the system call gets thread id 0. False means the kernel
// refused or the call is unavailable; the thread then simply runs with its usual scheduling.
bool RequestQuickWakeups()
{
#ifdef SYS_sched_setattr
    RxThreadSchedAttr_t attr;
    std::memset(&attr, 0, sizeof attr);
    attr.size = sizeof attr;
    attr.policy = 0;  // SCHED_OTHER, the thread's niceness kept
    // The call sets the niceness along with the policy, so the current value is read back first; a
    // zero would reset a thread running at 5.
    attr.nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    attr.runtime = kRxQuickSliceNs;
    return syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
#else
    return false;
#endif
}

bool IsPlausibleClockYear(glo::Time_t time)
{
    // tm_year counts from 1900, so 104 is 2004, the first year accepted; 2200 is the last.
    const int year = time.GetUtcTm(0).tm_year + 1900;
    return year >= 2004 && year <= 2200;
}

void ResetRxMessageFlags()
{
    // Cleared flags let ShowOnce show each notice one more time.
    gUsbUnitMissingShown = false;
    gPortMissingShown = false;
    gNoPositionProtocolShown = false;
}

std::uint32_t RxThreadEntry(dio::ThreadParams_t* params)
{
    // Comes first so that a fault later on this thread can reach Run's StructuredException_t
    // handler.
    win::InstallStructuredExceptionTranslator();
    const auto services = params->GetUserDataAs<RxServices_t>();
    // A thread started without services gets the default ones and asks for quick wake-ups too. The
    // result is ignored because the thread works without them.
    if (!services || services->quickWakeups) RequestQuickWakeups();
    RxThread_t thread(services ? *services : RxServices_t{}, params->GetAccessPoint());
    thread.Run();
    // The exit code carries no failure; Run has already reported errors through the user interface
    // or the log.
    return 0;
}

} // namespace app
