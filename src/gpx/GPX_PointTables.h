#ifndef GPX_POINTTABLES_H
#define GPX_POINTTABLES_H
// GPX_PointTables.h - the children of a point (wpt, rtept, trkpt) of each GPX version, in schema
// order: one table per version with every field's place named, so that reading a point and
// taking a track point for an import are written once for both versions.

#include "gpx/GPX_PointParts.h"

#include <cstddef>

namespace gpx::detail {

// Places of the children of a GPX 1.1 point (wptType).
struct Point11Places_t {
    enum : std::size_t {
        kEle, kTime, kMagvar, kGeoidheight, kName, kCmt, kDesc, kSrc, kLink, kSym, kType, kFix, kSat, kHdop, kVdop,
        kPdop, kAgeofdgpsdata, kDgpsid, kExtensions, kCount
    };
};

// Places of the children of a GPX 1.0 point; course and speed belong to track points only.
struct Point10Places_t {
    enum : std::size_t {
        kEle, kTime, kCourse, kSpeed, kMagvar, kGeoidheight, kName, kCmt, kDesc, kSrc, kUrl, kUrlname, kSym, kType,
        kFix, kSat, kHdop, kVdop, kPdop, kAgeofdgpsdata, kDgpsid, kCount
    };
};

constexpr std::size_t kNoChild = ~std::size_t(0);

// A version's point children, and where the parts an import takes from a track point stand.
struct PointTable_t {
    PointNames_t names;
    std::size_t ele;
    std::size_t time;
    std::size_t link;        // complex, read for its failures only; kNoChild in GPX 1.0
    std::size_t extensions;  // the extensions element; kNoChild in GPX 1.0 (other namespaces' elements instead)
};

const PointTable_t& PointTable11();
const PointTable_t& PointTable10();

} // namespace gpx::detail

#endif
