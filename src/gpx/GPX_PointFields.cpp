/*
 * Writes the shared point fields in three fixed runs and tells whether a point is plain enough to
 * hold nothing beyond elevation and time. The calls within a run stand in schema order, so moving
 * one would change the order of the elements written.
 */
#include "gpx/GPX_PointFields.h"

namespace gpx::detail {

bool PointFields_t::OnlyEleAndTime() const
{
    // True also when ele and time are themselves unset. A field added to the struct has to be
    // tested here too, or a point holding it would still count as plain.
    return !magvar.IsSet() && !geoidheight.IsSet() && !name.IsSet() && !cmt.IsSet() && !desc.IsSet() && !src.IsSet() &&
           !sym.IsSet() && !type.IsSet() && !fix.IsSet() && !sat.IsSet() && !hdop.IsSet() && !vdop.IsSet() &&
           !pdop.IsSet() && !ageofdgpsdata.IsSet() && !dgpsid.IsSet();
}

void PointFields_t::WriteFirst(const xml::DomElement_t& element) const
{
    ele.Write(element, L"ele");
    time.Write(element, L"time");
}

void PointFields_t::WriteSecond(const xml::DomElement_t& element) const
{
    magvar.Write(element, L"magvar");
    geoidheight.Write(element, L"geoidheight");
    name.Write(element, L"name");
    cmt.Write(element, L"cmt");
    desc.Write(element, L"desc");
    src.Write(element, L"src");
}

void PointFields_t::WriteThird(const xml::DomElement_t& element) const
{
    sym.Write(element, L"sym");
    type.Write(element, L"type");
    fix.Write(element, L"fix");
    sat.Write(element, L"sat");
    hdop.Write(element, L"hdop");
    vdop.Write(element, L"vdop");
    pdop.Write(element, L"pdop");
    ageofdgpsdata.Write(element, L"ageofdgpsdata");
    dgpsid.Write(element, L"dgpsid");
}

} // namespace gpx::detail
