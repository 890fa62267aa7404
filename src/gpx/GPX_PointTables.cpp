/*
 * Builds, for each GPX version, the table that ties a point's child names to their places, so that
 * one reader serves both versions. A place is the position of its name, so the lists here must
 * follow the order of the enums in the header.
 */
#include "gpx/GPX_PointTables.h"

#include <iterator>

namespace gpx::detail {

namespace {

const char16_t* const kPoint11Names[] = {u"ele",  u"time", u"magvar", u"geoidheight", u"name", u"cmt",  u"desc",
                                         u"src",  u"link", u"sym",    u"type",        u"fix",  u"sat",  u"hdop",
                                         u"vdop", u"pdop", u"ageofdgpsdata", u"dgpsid", u"extensions"};
// Only the number of names is checked, not their order: swapping sym (place 9) and type (place 10)
// would still compile, but mix up the two fields.
static_assert(std::size(kPoint11Names) == Point11Places_t::kCount, "a name for every GPX 1.1 point child");

const char16_t* const kPoint10Names[] = {u"ele",     u"time",   u"course", u"speed", u"magvar", u"geoidheight",
                                         u"name",    u"cmt",    u"desc",   u"src",   u"url",    u"urlname",
                                         u"sym",     u"type",   u"fix",    u"sat",   u"hdop",   u"vdop",
                                         u"pdop",    u"ageofdgpsdata", u"dgpsid"};
static_assert(std::size(kPoint10Names) == Point10Places_t::kCount, "a name for every GPX 1.0 point child");

} // namespace

// The mask has one bit per complex child: link is place 8 and extensions place 18, giving 256 +
// 262144 = 262400.
const PointTable_t& PointTable11()
{
    // link and extensions are complex; elements of other namespaces stand only inside extensions.
    static const PointTable_t kTable{
        {kPoint11Names, Point11Places_t::kCount, (1u << Point11Places_t::kLink) | (1u << Point11Places_t::kExtensions), false},
        Point11Places_t::kEle, Point11Places_t::kTime, Point11Places_t::kLink, Point11Places_t::kExtensions};
    return kTable;
}

// kNoChild is the largest size_t, so it never equals a real place, here 0 to 20.
const PointTable_t& PointTable10()
{
    // Every child is simple; elements of other namespaces stand in the point itself and are kept.
    static const PointTable_t kTable{{kPoint10Names, Point10Places_t::kCount, 0, true}, Point10Places_t::kEle, Point10Places_t::kTime,
                                     kNoChild, kNoChild};
    return kTable;
}

} // namespace gpx::detail
