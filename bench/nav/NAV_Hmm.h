#ifndef BENCH_NAV_NAV_HMM_H
#define BENCH_NAV_NAV_HMM_H
// NAV_Hmm.h - the peer of the map matcher: a hidden Markov model after Newson and Krumm (2009)
// decoded online by Viterbi, fix by fix, over the same candidate road lines as the matcher (the
// nearest road lines within 125 m of the fix, from the same cached maps). Emission: a Gaussian of
// the fix's distance to the candidate (sigma from the receiver's error estimate); transition: an
// exponential of the difference between the route distance of two candidates (shortest path
// over the candidate lines of both fixes, lines joined where they share a vertex) and the
// distance between the fixes. Each fix's answer is the most likely candidate of the path so far.

#include "app/nav/APP_MmpMapMatcher.h"

#include <map>
#include <optional>
#include <vector>

namespace navbench {

class HmmMatcher_t {
public:
    explicit HmmMatcher_t(app::MmpMapCache_t::BaseMap_t baseMap);
    std::optional<geo::Position_t> Match(const ioa::PvtData_t& fix);

private:
    struct State_t {
        app::MatchedLine_t line;
        double logProbability = 0;
    };
    const std::vector<MDB_position_type>& Geometry(const app::MatchedLine_t& line);
    std::vector<double> RouteDistances(const State_t& from, const std::vector<app::MatchedLine_t>& to, double limit);

    app::MmpMapCache_t cache_;
    std::vector<State_t> states_;
    std::vector<app::MatchedLine_t> previousLines_;
    geo::Position_t previousFix_;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<MDB_position_type>> geometry_;
};

} // namespace navbench

#endif
