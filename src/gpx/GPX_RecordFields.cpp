/*
 * Supplies the shared degree limits and writes the common route and track fields in two runs, so
 * that a version can put its own elements between them.
 */
#include "gpx/GPX_RecordFields.h"

namespace gpx::detail {

const xml::Decimal_t& DegreeBound(int which)
{
    // Built once, on the first call; the index is not checked.
    static const xml::Decimal_t kBounds[] = {xml::Decimal_t::FromText(L"-90.0"), xml::Decimal_t::FromText(L"90.0"),
                                             xml::Decimal_t::FromText(L"-180.0"), xml::Decimal_t::FromText(L"180.0")};
    return kBounds[which];
}

void RouteFields_t::WriteFirst(const xml::DomElement_t& element) const
{
    name.Write(element, L"name");
    cmt.Write(element, L"cmt");
    desc.Write(element, L"desc");
    src.Write(element, L"src");
}

void RouteFields_t::WriteNumber(const xml::DomElement_t& element) const { number.Write(element, L"number"); }

} // namespace gpx::detail
