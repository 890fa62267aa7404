#include "mpl/MPL_RouteRequest.h"

#include "mpl/MPL_Exception.h"

#include <cstdlib>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace mpl {

namespace {

constexpr std::size_t kRouteLargestBuffer = 8 * kRouteBufferUnit;
constexpr std::size_t kRouteHugePage = std::size_t{2} << 20;

// This thread's largest work buffer between its legs (null: none kept).
struct RouteKeptBuffer_t {
    std::uint8_t* buffer = nullptr;
    ~RouteKeptBuffer_t() { std::free(buffer); }
};
thread_local RouteKeptBuffer_t tRouteKept;

// A work buffer of size bytes: the kept one, or a new one (the largest in huge pages where the
// system offers them on request, asked for before the first byte is written).
std::uint8_t* RouteBufferTake(std::size_t size)
{
    if (size == kRouteLargestBuffer && tRouteKept.buffer) return std::exchange(tRouteKept.buffer, nullptr);
    const std::size_t align = size % kRouteHugePage == 0 ? kRouteHugePage : alignof(std::max_align_t);
    void* p = std::aligned_alloc(align, size);
    if (!p) throw std::bad_alloc();
#if defined(__linux__)
    if (align == kRouteHugePage) ::madvise(p, size, MADV_HUGEPAGE);
#endif
    return static_cast<std::uint8_t*>(p);
}

} // namespace

void RouteBufferRelease_t::operator()(std::uint8_t* buffer) const
{
    if (size == kRouteLargestBuffer && !tRouteKept.buffer)
        tRouteKept.buffer = buffer;
    else
        std::free(buffer);
}

RouteBufferRun_t RunWithGrowingBuffer(const RouteEngineRun_t& engine, bool largestFirst)
{
    RouteBufferRun_t run;
    for (std::size_t l = largestFirst ? 8 : 1; l <= 8; l *= 2) {
        // The last buffer goes before the next one is made. The engine writes every byte of
        // its work area before it reads it: the buffer is not cleared.
        run.buffer.reset();
        run.size = l * kRouteBufferUnit;
        run.buffer = std::unique_ptr<std::uint8_t[], RouteBufferRelease_t>(RouteBufferTake(run.size), RouteBufferRelease_t{run.size});
        run.start = RoadLocation_t();
        run.end = RoadLocation_t();
        run.sizes.push_back(run.size);
        run.status = engine(run.buffer.get(), run.size, run.start, run.end);
        if (run.status != 2 && run.status != 8) return run;
    }
    run.outOfRoom = true;
    return run;
}

RouteAnswer_t RunRouteRequest(const RouteEngineRun_t& engine, RouteMapsIntf_t& maps, bool largestFirst)
{
    RouteAnswer_t answer;
    RouteBufferRun_t run = RunWithGrowingBuffer(engine, largestFirst);
    answer.bufferSizes = run.sizes;
    if (run.outOfRoom) {
        answer.outcome = RouteOutcome_t::kOutOfWorkMemory;
        return answer;
    }
    switch (run.status) {
    case 0:
        answer.route = AutoRoute_t::Convert(ReadRouteResult(run.buffer.get(), run.size), run.start, maps, run.end);
        answer.outcome = RouteOutcome_t::kRoute;
        return answer;
    case 5:
    case 6:
    case 7: answer.outcome = RouteOutcome_t::kNoRoute; return answer;
    default: throw MdbException_t(__FILE__, __LINE__, run.status, std::string());
    }
}

} // namespace mpl
