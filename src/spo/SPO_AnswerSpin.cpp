// SPO_AnswerSpin.cpp - the bounded busy wait on an edge-triggered epoll set.

#include "spo/SPO_AnswerSpin.h"

#include <algorithm>
#include <chrono>
#include <sys/epoll.h>
#include <unistd.h>

namespace spo {

AnswerSpin_t::AnswerSpin_t(int fd)
{
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll < 0) return;
    // Edge-triggered: an arrival is reported once, and epoll_wait looks at the descriptor
    // itself only then (a stale arrival, whose bytes another read took, is dropped there).
    epoll_event watch {};
    watch.events = EPOLLIN | EPOLLET;
    watch.data.fd = fd;
    if (::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &watch) != 0) {
        ::close(epoll);
        return;
    }
    epoll_ = epoll;
}

AnswerSpin_t::~AnswerSpin_t()
{
    if (epoll_ >= 0) ::close(epoll_);
}

AnswerSpin_t::End_t AnswerSpin_t::Spin(std::uint32_t microseconds, const thr::Event_t& abort)
{
    if (epoll_ < 0) return End_t::kLeftOut;
    std::uint32_t left = leaveOut_.load(std::memory_order_relaxed);
    while (left > 0)
        if (leaveOut_.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return End_t::kLeftOut;
    const End_t end = Watch(microseconds, abort);
    if (end == End_t::kBytes) {
        ranOut_.store(0, std::memory_order_relaxed);
    } else if (end == End_t::kRanOut) {
        // The n-th in a row leaves out the next 2^(n-1) - 1.
        const std::uint32_t run = std::min<std::uint32_t>(ranOut_.load(std::memory_order_relaxed) + 1, 7);
        ranOut_.store(run, std::memory_order_relaxed);
        leaveOut_.store(std::min((1u << (run - 1)) - 1, kMostWatchesLeftOut), std::memory_order_relaxed);
    }
    return end;
}

AnswerSpin_t::End_t AnswerSpin_t::Watch(std::uint32_t microseconds, const thr::Event_t& abort) const
{
    using Clock_t = std::chrono::steady_clock;
    const auto end = Clock_t::now() + std::chrono::microseconds(std::min(microseconds, kMaxAnswerSpinUs));
    for (;;) {
        epoll_event event {};
        if (::epoll_wait(epoll_, &event, 1, 0) > 0 && (event.events & (EPOLLIN | EPOLLHUP | EPOLLERR))) return End_t::kBytes;
        if (abort.Wait(0)) return End_t::kAborted;
        if (Clock_t::now() >= end) return End_t::kRanOut;
    }
}

} // namespace spo
