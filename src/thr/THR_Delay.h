#ifndef THR_DELAY_H
#define THR_DELAY_H
// THR_Delay.h - a pause that a cancel cuts short.

#include "thr/THR_Event.h"

#include <cstdint>

namespace thr {

// Waits milliseconds; glo::Terminate_t when the event is set before (or while) it runs.
void Delay(std::uint32_t milliseconds, const Event_t& terminate);

} // namespace thr

#endif
