#include "mpl/MPL_Maneuver.h"

#include "glo/GLO_Exception.h"

namespace mpl {

Maneuver_t Maneuver_t::OfKind(std::uint8_t kind)
{
    const std::uint8_t k = kind & 0x1F;
    glo::Assert(k != 10 && k != 15 && k != 16 && k != 18 && k != 19 && k != 20 && k != 21, __FILE__, __LINE__);
    return FromByte(k);
}

std::uint8_t Maneuver_t::GetSubCode() const
{
    glo::Assert(IsCrossing(), __FILE__, __LINE__);
    return static_cast<std::uint8_t>(byte_ >> 5);
}

bool Maneuver_t::HasNextRoadFlag() const
{
    glo::Assert(!IsCrossing(), __FILE__, __LINE__);
    return (byte_ & 0x20) != 0;
}

bool Maneuver_t::GetKind17Flag() const
{
    glo::Assert(GetKind() == 17, __FILE__, __LINE__);
    return (byte_ & 0x40) != 0;
}

std::uint8_t Maneuver_t::GetVariant() const
{
    const std::uint8_t k = GetKind();
    glo::Assert(k == 15 || k == 16 || k == 18 || k == 19, __FILE__, __LINE__);
    return static_cast<std::uint8_t>(byte_ >> 6);
}

bool Maneuver_t::IsLeftExit() const
{
    glo::Assert(GetKind() == 10, __FILE__, __LINE__);
    return (byte_ & 0x40) != 0;
}

bool Maneuver_t::GetKind10SecondFlag() const
{
    glo::Assert(GetKind() == 10, __FILE__, __LINE__);
    return (byte_ & 0x80) != 0;
}

} // namespace mpl
