#ifndef TESTS_APPLINK_FIXTURE_H
#define TESTS_APPLINK_FIXTURE_H
// APP_LinkFixture.h - the user-interface side of the receive thread for tests: the test thread
// serves the thread's calls (frame server, message box, fatal report, clock question) and the
// position listener records what arrives, in order.

#include "app/link/APP_DeviceStatus.h"
#include "app/link/APP_LinkProxies.h"
#include "app/link/APP_PvtServer.h"
#include "app/link/APP_RxThread.h"
#include "dio/DIO_LocalAccessPoint.h"
#include "dio/DIO_Thread.h"
#include "err/ERR_FatalDialog.h"
#include "pal/PAL_Registry.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace linktest {

struct Recorder_t : public app::PvtListener_t {
    void OnPvt(const ioa::PvtData_t& fix) override
    {
        fixes.push_back(fix);
        arrivals.push_back(std::chrono::steady_clock::now());
    }
    void OnSatData(const ioa::SatDataMsg_t& report) override { satellites.push_back(report); }
    void OnConnectionStatus(Status_t status) override { statuses.push_back(status); }
    std::vector<ioa::PvtData_t> fixes;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    std::vector<ioa::SatDataMsg_t> satellites;
    std::vector<int> statuses;
};

struct MessageBox_t : public app::MessageBoxIntf_t {
    std::int32_t Show(const std::string& text, std::uint32_t type, std::uint32_t) override
    {
        shown.push_back(text);
        return type == app::kMbYesNoQuestion ? answer : 1;
    }
    std::vector<std::string> shown;
    std::int32_t answer = app::kIdNo;
};

struct FatalDialog_t : public err::FatalDialogIntf_t {
    void Report(const err::ErrorInfo_t& info) override { reports.push_back(info.message); }
    std::vector<std::string> reports;
};

struct ClockQuestion_t : public app::ClockQuestionIntf_t {
    std::int32_t Ask(const std::string& unitTime, const std::string& computerTime) override
    {
        asked.push_back(unitTime + " / " + computerTime);
        return answer;
    }
    std::vector<std::string> asked;
    std::int32_t answer = app::kLeaveClocks;
};

class LinkFixture_t {
public:
    LinkFixture_t();
    ~LinkFixture_t();

    // Starts the receive thread with the fixture's services.
    void Start();
    // Stops it; true when it ended within the time.
    bool Stop(std::uint32_t milliseconds = 3000);
    // Serves the thread's calls until done() holds; false when the time passed first.
    bool ServeUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Serves calls for a while.
    void ServeFor(std::chrono::milliseconds span);

    std::filesystem::path dir;
    std::shared_ptr<pal::Registry_t> store;
    std::unique_ptr<xfr::CommSettings_t> settings;
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    Recorder_t recorder;
    MessageBox_t messageBox;
    FatalDialog_t fatal;
    ClockQuestion_t clock;
    std::shared_ptr<app::RxServices_t> services = std::make_shared<app::RxServices_t>();
    std::string statusPath;

private:
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::shared_ptr<dio::CallRecord_t>> calls_;
    bool closed_ = false;
    app::FrameListenerRef_t frameRef_{frames};
    app::MessageBoxRef_t messageRef_{messageBox};
    err::FatalDialogRef_t fatalRef_{fatal};
    app::ClockQuestionRef_t clockRef_{clock};
    dio::LocalAccessPoint_t local_;
    dio::UIServer_t server_{local_};
    std::unique_ptr<dio::Thread_t> thread_;
};

} // namespace linktest

#endif
