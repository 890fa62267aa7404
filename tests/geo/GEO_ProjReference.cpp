/*
 * Builds a PROJ projection from its definition string, throws when PROJ refuses it, and converts
 * latitude-first degrees into the longitude-first radians PROJ expects before returning metres.
 */
#include "GEO_ProjReference.h"

#include <proj.h>

#include <stdexcept>

namespace geotest {

ProjReference_t::ProjReference_t(const std::string& definition) : pj_(proj_create(PJ_DEFAULT_CTX, definition.c_str()))
{
    if (!pj_) throw std::runtime_error("PROJ refuses " + definition);
}

ProjReference_t::~ProjReference_t() { proj_destroy(pj_); }

Metres_t ProjReference_t::Forward(double latitudeDegrees, double longitudeDegrees) const
{
    const PJ_COORD in = proj_coord(proj_torad(longitudeDegrees), proj_torad(latitudeDegrees), 0, 0);
    const PJ_COORD out = proj_trans(pj_, PJ_FWD, in);
    return Metres_t{out.xy.x, out.xy.y};
}

} // namespace geotest
