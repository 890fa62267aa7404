#ifndef APP_GUIDENAV_H
#define APP_GUIDENAV_H
// APP_GuideNav.h - the navigator's guidance message as the guidance displays take it: the form
// in which the navigator hands the message's manoeuvre to its listeners (NavListener_t::OnMessage
// and Navigator_t::Announce), and the manoeuvre's first byte, which picks the turn picture. A
// navigator that hands the manoeuvre in another form changes only this file.

#include "app/nav/APP_Navigator.h"
#include "glo/GLO_Optional.h"
#include "mpl/MPL_Maneuver.h"

#include <cstdint>
#include <optional>

namespace app {

using NavMessageManeuver_t = glo::Optional_t<mpl::Maneuver_t>;

inline std::optional<std::uint8_t> ManeuverByte(const NavMessageManeuver_t& maneuver)
{
    return maneuver.IsSet() ? std::optional<std::uint8_t>(maneuver.Get().GetByte()) : std::nullopt;
}
inline NavMessageManeuver_t MakeNavManeuver(std::uint8_t byte) { return NavMessageManeuver_t(mpl::Maneuver_t::FromByte(byte)); }

} // namespace app

#endif
