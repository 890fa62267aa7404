#include "mpl/MPL_RouteRequest.h"

#include "mpl/MPL_Exception.h"

namespace mpl {

RouteBufferRun_t RunWithGrowingBuffer(const RouteEngineRun_t& engine, bool largestFirst)
{
    RouteBufferRun_t run;
    for (std::size_t l = largestFirst ? 8 : 1; l <= 8; l *= 2) {
        // The last buffer goes before the next one is made. The engine writes every byte of
        // its work area before it reads it: the buffer is not cleared.
        run.buffer.reset();
        run.buffer.reset(new std::uint8_t[l * kRouteBufferUnit]);
        run.size = l * kRouteBufferUnit;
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
