#ifndef IOA_PHASE_H
#define IOA_PHASE_H
// IOA_Phase.h - the phases of a transfer to or from a GPS unit (or a handheld), as its progress
// object reports them.

#include "thr/THR_Progress.h"

namespace ioa {

enum class Phase_t : int {
    kStart = 0,
    kImageBuild = 1,
    kIndexBuild = 2,
    kWaitingForUnit = 3,
    kCategories = 4,
    kProximityWaypoints = 5,
    kWaypoints = 6,
    kRoutes = 7,
    kTracks = 8,
    kMapStep = 9,
    kDone = 11,
};

using Progress_t = thr::PhasedProgress_t<Phase_t>;

} // namespace ioa

#endif
