// SIM_SerialUnit.cpp - the simulated unit's serial face.

#include "SIM_SerialUnit.h"

#include "iol/IOL_Link.h"

#include <chrono>
#include <ctime>
#include <pthread.h>

namespace sim {

namespace {

constexpr std::uint32_t kAckWait = 300;
constexpr int kAttempts = 6;

} // namespace

SerialUnit_t::SerialUnit_t(Unit_t unit, std::unique_ptr<spo::PortIntf_t> port, std::uint32_t periodMs)
    : unit_(std::move(unit)), port_(std::move(port)), periodMs_(periodMs)
{
    thread_ = std::thread([this] { Run(); });
}

SerialUnit_t::~SerialUnit_t()
{
    stop_.Set();
    thread_.join();
}

void SerialUnit_t::SetFaults(const Faults_t& faults)
{
    std::lock_guard<std::mutex> hold(mutex_);
    faults_ = faults;
}

void SerialUnit_t::SetWriteObserver(WriteObserver_t observer)
{
    std::lock_guard<std::mutex> hold(mutex_);
    observer_ = std::move(observer);
}

double SerialUnit_t::GetThreadCpuSeconds()
{
    clockid_t clock {};
    timespec used {};
    if (pthread_getcpuclockid(thread_.native_handle(), &clock) != 0 || clock_gettime(clock, &used) != 0) return 0;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

void SerialUnit_t::SetPresent(bool present)
{
    present_ = present;
}

void SerialUnit_t::Run()
{
    std::uint32_t lastTick = iol::TickCount();
    while (!stop_.Wait(0)) {
        const std::uint8_t* bytes = nullptr;
        std::size_t count = 0;
        try {
            count = port_->Read(bytes, 10, stop_);
        } catch (const glo::Timeout_t&) {
        } catch (const glo::Exception_t&) {
            return;
        }
        std::lock_guard<std::mutex> hold(mutex_);
        const std::uint32_t now = iol::TickCount();
        // A unit at another rate than 9600 that hears nothing for half a second goes back.
        if (count > 0) lastHeard_ = now;
        else if (speedChanged_ && static_cast<std::uint32_t>(now - lastHeard_) > 500) {
            port_->SetSpeed(9600);
            speedChanged_ = false;
        }
        if (!present_) {
            // Gone: what arrives is lost, nothing is owed.
            machine_ = ios::ByteMachine_t();
            outgoing_.clear();
            awaitingAck_ = false;
            continue;
        }
        machine_.Feed(bytes, count);
        while (!machine_.IsEmpty()) {
            try {
                HandleHostFrame(machine_.Pop());
            } catch (const ios::BadRcvBlock_t& bad) {
                const std::uint8_t id = bad.GetBlockId();
                ios::EncodeBlock(ios::kNakId, &id, 1, line_);
                WriteLine(false);
            }
        }
        if (static_cast<std::uint32_t>(now - lastTick) >= periodMs_) {
            lastTick = now;
            for (auto& report : unit_.Tick()) outgoing_.push_back(report);
        }
        if (awaitingAck_ && iol::HasTimedOut(sentAt_, kAckWait)) {
            if (attempts_ >= kAttempts) {
                outgoing_.pop_front();
                awaitingAck_ = false;
            } else {
                awaitingAck_ = false;  // resend below
            }
        }
        if (!awaitingAck_) SendNext();
    }
}

void SerialUnit_t::HandleHostFrame(const iol::Frame_t& frame)
{
    if (frame.id == ios::kAckId) {
        if (awaitingAck_ && frame.GetLength() > 0 && frame.GetBytes()[0] == outgoing_.front().id) {
            // The host has the unit's speed answer: the unit's line moves to that rate.
            if (outgoing_.front().id == 49 && outgoing_.front().GetLength() >= 4) {
                const auto& b = outgoing_.front().GetBytes();
                port_->SetSpeed(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
                speedChanged_ = true;
            }
            outgoing_.pop_front();
            awaitingAck_ = false;
            attempts_ = 0;
        }
        return;
    }
    if (frame.id == ios::kNakId) {
        // The block waiting for its answer goes again at once; a refused block of the
        // unacknowledged kind has gone for good.
        if (frame.GetLength() == 0 || frame.GetBytes()[0] != ios::kUnacknowledgedId) awaitingAck_ = false;
        return;
    }
    if (frame.id != ios::kUnacknowledgedId) {
        const std::uint8_t ack[2] = {static_cast<std::uint8_t>(frame.id), 0};
        ios::EncodeBlock(ios::kAckId, ack, sizeof ack, line_);
        WriteLine(false);
    }
    if (frame.id == ios::kSegmentStartId && frame.GetLength() >= 6) {
        // Requests the host sends segmented are short: all of it is in the start frame.
        const auto& b = frame.GetBytes();
        const iol::Frame_t request(static_cast<std::uint16_t>(b[4] | b[5] << 8), b.data() + 6, b.size() - 6);
        for (auto& reply : unit_.Handle(request)) outgoing_.push_back(std::move(reply));
        return;
    }
    for (auto& reply : unit_.Handle(frame)) outgoing_.push_back(std::move(reply));
}

void SerialUnit_t::SendNext()
{
    // The host acknowledges no block of the unacknowledged kind: a run of them goes at once,
    // each once (waiting for an answer that never comes would hold every block for the whole
    // wait and send it again).
    while (!outgoing_.empty() && outgoing_.front().id == ios::kUnacknowledgedId) {
        ios::EncodeBlock(outgoing_.front(), line_);
        WriteLine(true);
        if (observer_) observer_(outgoing_.front(), std::chrono::steady_clock::now());
        outgoing_.pop_front();
    }
    if (outgoing_.empty()) {
        attempts_ = 0;
        return;
    }
    ++attempts_;
    ios::EncodeBlock(outgoing_.front(), line_);
    WriteLine(true);
    if (observer_) observer_(outgoing_.front(), std::chrono::steady_clock::now());
    awaitingAck_ = true;
    sentAt_ = iol::TickCount();
}

void SerialUnit_t::WriteLine(bool damageAllowed)
{
    std::vector<std::uint8_t>& bytes = line_;
    if (damageAllowed) {
        ++blocksSent_;
        if (faults_.corruptEvery > 0 && blocksSent_ % static_cast<std::uint32_t>(faults_.corruptEvery) == 0) {
            bytes[bytes.size() / 2] ^= 0x5A;
            ++damaged_;
        } else if (faults_.dropEvery > 0 && blocksSent_ % static_cast<std::uint32_t>(faults_.dropEvery) == 0) {
            bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
            ++damaged_;
        }
        if (faults_.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(faults_.delayMs));
    }
    try {
        if (damageAllowed && faults_.split) {
            for (std::size_t at = 0; at < bytes.size(); at += 3) {
                port_->Write(bytes.data() + at, std::min<std::size_t>(3, bytes.size() - at), 1000, stop_);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } else {
            port_->Write(bytes.data(), bytes.size(), 1000, stop_);
        }
    } catch (const glo::Exception_t&) {
        // The line is gone or stuck: the block counts as sent and is retried after the wait.
    }
}

} // namespace sim
