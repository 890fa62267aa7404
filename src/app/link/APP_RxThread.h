#ifndef APP_RXTHREAD_H
#define APP_RXTHREAD_H
// APP_RxThread.h - the receive thread: it owns the connection to the GPS receiver. Connection
// attempts follow one another a second apart: open the link the settings choose (serial port
// or USB unit), identify the unit, bring almanac and clock in line, write the device-status
// file, start position reporting and pump every frame to the frame server until the link is
// lost, the settings change or the thread is told to stop; a USB receiver plugged in starts
// the next attempt at once where the system tells of it. Between receives it sends one
// queued frame. Everything it shows goes through proxies to the user-interface thread.

#include "app/link/APP_FrameServer.h"
#include "app/link/APP_LinkProxies.h"
#include "dio/DIO_Thread.h"
#include "glo/GLO_Time.h"
#include "ioa/IOA_Channel.h"
#include "iou/IOU_UsbLink.h"
#include "xfr/XFR_CommSettings.h"

#include <functional>
#include <string>

namespace app {

// What the thread uses of the rest of the program; tests replace the pieces.
struct RxServices_t {
    xfr::CommSettings_t* settings = nullptr;  // null: xfr::CommSettings()
    SharedTxQueue_t* queue = &SharedTxQueue_t::Instance();
    // Milliseconds a receive waits ("WatchdogTimeout", 3000 by default).
    std::function<std::uint32_t()> watchdogTimeout = [] { return 3000u; };
    // The stored almanac ("NewAlmanac"): absent until one is stored.
    std::function<glo::Optional_t<ioa::Almanac_t>()> loadAlmanac;
    std::function<void(const ioa::Almanac_t&)> storeAlmanac;
    std::function<glo::Time_t()> now = [] { return glo::Time_t(); };
    // Sets the computer's clock; throws win::Error_t (no right to do so, ...).
    std::function<void(glo::Time_t)> setComputerClock;
    // The date and time as the user reads them.
    std::function<std::string(glo::Time_t)> formatTime;
    std::function<std::string(std::uint32_t)> loadString = glo::LoadString;
    iou::ProviderIntf_t* usbProvider = nullptr;  // null: iou::GetProvider()
    std::string statusFilePath;                  // empty: DeviceStatusFilePath()
    std::uint32_t attemptPause = 1000;
    bool wakeUp = true;
    // Ask the scheduler for short slices on the thread (see RequestQuickWakeups).
    bool quickWakeups = true;
    // Received frames on their way to the user-interface thread at most (PostedFrameListener_t);
    // 1 waits for each delivery before the next frame is handed on.
    std::size_t framesInFlight = PostedFrameListener_t::kMaxUnserved;
};

// Asks the scheduler to run the calling thread soon after it wakes, at the price of shorter
// turns (a 0.1 ms slice; Linux 6.12 and later honour it, needs no privilege). The receive
// thread and the thread that serves its calls use it, so a fix does not wait for busy
// programs' turns to end on the way to its listeners. False where the system refuses.
bool RequestQuickWakeups();

// Clock readings the check trusts: from 2004 on, far into the future.
bool IsPlausibleClockYear(glo::Time_t time);

// The thread procedure for dio::Thread_t; its user data is a std::shared_ptr<RxServices_t>.
std::uint32_t RxThreadEntry(dio::ThreadParams_t* params);

// Forget which one-time messages were shown (the program shows each once per run).
void ResetRxMessageFlags();

// Resource ids of what the thread shows.
enum : std::uint32_t {
    kStrUsbUnitMissing = 9156,
    kStrPortMissing = 418,
    kStrNoPositionProtocol = 517,
    kStrClockQuestion = 415,
    kStrSetComputerClock = 537,
};

} // namespace app

#endif
