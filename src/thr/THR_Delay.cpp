// THR_Delay.cpp - a pause that a cancel cuts short.

#include "thr/THR_Delay.h"

#include "glo/GLO_Exception.h"

namespace thr {

void Delay(std::uint32_t milliseconds, const Event_t& terminate)
{
    if (terminate.Wait(milliseconds)) throw glo::Terminate_t("THR_Delay", __LINE__);
}

} // namespace thr
