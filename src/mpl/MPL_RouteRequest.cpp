#include "mpl/MPL_RouteRequest.h"

#include "mpl/MPL_Exception.h"

namespace mpl {

RouteAnswer_t RunRouteRequest(bool firstFlag, const RouteEngineRun_t& engine, RouteMapsIntf_t& maps)
{
    RouteAnswer_t answer;
    for (std::size_t l = firstFlag ? 4 : 1;; l *= 2) {
        if (l > 8) {
            answer.outcome = RouteOutcome_t::kOutOfWorkMemory;
            return answer;
        }
        std::vector<std::uint8_t> buffer(l * kRouteBufferUnit, 0);
        answer.bufferSizes.push_back(buffer.size());
        RoadLocation_t start, end;
        const int status = engine(buffer.data(), buffer.size(), start, end);
        switch (status) {
        case 0:
            answer.route = AutoRoute_t::Convert(ReadRouteResult(buffer.data(), buffer.size()), start, maps, end);
            answer.outcome = RouteOutcome_t::kRoute;
            return answer;
        case 2:
        case 8: continue;
        case 5:
        case 6:
        case 7: answer.outcome = RouteOutcome_t::kNoRoute; return answer;
        default: throw MdbException_t(__FILE__, __LINE__, status, std::string());
        }
    }
}

} // namespace mpl
