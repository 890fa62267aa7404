#ifndef APP_LINKPROXIES_H
#define APP_LINKPROXIES_H
// APP_LinkProxies.h - how the receive thread reaches user-interface objects: the frame listener
// (key 8/1), the message box (key 1/1, the toolkit's layout) and the clock question (key 9/1),
// each a worker-side proxy with its user-interface reference. A frame travels by value (its
// bytes), never by address.

#include "app/link/APP_FrameServer.h"
#include "dio/DIO_Proxy.h"
#include "dio/DIO_UIAccessPoint.h"

#include <deque>
#include <memory>
#include <string>

namespace app {

enum : std::uint32_t { kClockQuestionInterface = 9 };

class ProxyFrameListener_t : public FrameListener_t, public dio::Proxy_t {
public:
    explicit ProxyFrameListener_t(dio::ReferenceIntf_t& reference) : dio::Proxy_t(reference) {}
    void OnFrame(const iol::Frame_t& frame) override;
    void OnConnectionStatus(Status_t status) override;
};

// The receive thread's frame listener. A frame is posted to the user-interface thread and the
// thread goes straight back to the unit: the next frame never waits behind the delivery of the
// last one. At most kMaxUnserved frames are on their way; another waits for the oldest to be
// served. A status waits for its reply, and so for every frame posted before it. A frame that
// failed on the user-interface side is reported (as dio::CallFailed_t) at the next call.
class PostedFrameListener_t : public FrameListener_t {
public:
    static constexpr std::size_t kMaxUnserved = 64;

    // maxUnserved: how many frames may be on their way (at least 1).
    PostedFrameListener_t(dio::Key_t key, dio::UIAccessPoint_t& accessPoint, std::size_t maxUnserved = kMaxUnserved);
    void OnFrame(const iol::Frame_t& frame) override;
    void OnConnectionStatus(Status_t status) override;

private:
    // Lets go of the served calls (oldest first), waiting for the oldest while more than keep are left.
    void Settle(std::size_t keep);

    dio::Key_t key_;
    dio::UIAccessPoint_t* accessPoint_;
    std::size_t maxUnserved_;
    dio::RemoteReference_t reference_;
    ProxyFrameListener_t proxy_;
    std::deque<std::shared_ptr<dio::CallRecord_t>> unserved_;
};

class FrameListenerRef_t : public dio::ReferenceIntf_t {
public:
    explicit FrameListenerRef_t(FrameListener_t& target) : target_(&target) {}
    void CallDirect(dio::Stack_t& stack) override { Call(stack); }
    // A malformed call throws dio::Exception_t.
    void Call(dio::Stack_t& stack) override;

private:
    FrameListener_t* target_;
};

class MessageBoxIntf_t {
public:
    virtual ~MessageBoxIntf_t() = default;
    virtual std::int32_t Show(const std::string& text, std::uint32_t type, std::uint32_t helpId) = 0;
};

// Styles and answers of the message box.
enum : std::uint32_t { kMbExclamation = 48, kMbYesNoQuestion = 0x24 };
enum : std::int32_t { kIdYes = 6, kIdNo = 7 };

class ProxyMessageBox_t : public MessageBoxIntf_t, public dio::Proxy_t {
public:
    explicit ProxyMessageBox_t(dio::ReferenceIntf_t& reference) : dio::Proxy_t(reference) {}
    std::int32_t Show(const std::string& text, std::uint32_t type, std::uint32_t helpId) override;
};

class MessageBoxRef_t : public dio::ReferenceIntf_t {
public:
    explicit MessageBoxRef_t(MessageBoxIntf_t& target) : target_(&target) {}
    void CallDirect(dio::Stack_t& stack) override { Call(stack); }
    void Call(dio::Stack_t& stack) override;

private:
    MessageBoxIntf_t* target_;
};

// The clock comparison: the unit's and the computer's time as texts; the answer is a button.
enum : std::int32_t { kTakeUnitTime = 1601, kTakeComputerTime = 1602, kLeaveClocks = 1603, kCancel = 2 };

class ClockQuestionIntf_t {
public:
    virtual ~ClockQuestionIntf_t() = default;
    virtual std::int32_t Ask(const std::string& unitTime, const std::string& computerTime) = 0;
};

class ProxyClockQuestion_t : public ClockQuestionIntf_t, public dio::Proxy_t {
public:
    explicit ProxyClockQuestion_t(dio::ReferenceIntf_t& reference) : dio::Proxy_t(reference) {}
    std::int32_t Ask(const std::string& unitTime, const std::string& computerTime) override;
};

class ClockQuestionRef_t : public dio::ReferenceIntf_t {
public:
    explicit ClockQuestionRef_t(ClockQuestionIntf_t& target) : target_(&target) {}
    void CallDirect(dio::Stack_t& stack) override { Call(stack); }
    void Call(dio::Stack_t& stack) override;

private:
    ClockQuestionIntf_t* target_;
};

} // namespace app

#endif
