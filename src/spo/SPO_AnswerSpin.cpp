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

AnswerSpin_t::End_t AnswerSpin_t::Spin(std::uint32_t microseconds, const thr::Event_t& abort) const
{
    if (epoll_ < 0) return End_t::kRanOut;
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
