/*
 * Holds the child element names of the records above the points, one array per record and version.
 * Each array is indexed by its places enum, so a name must stand exactly where the enum puts its
 * place.
 */
#include "gpx/GPX_RecordTables.h"

namespace gpx::detail {

// kCount fixes the size: a surplus name fails to compile, but a forgotten one leaves a null
// pointer at the end, so add a place and its name together.
const char16_t* const kRoute11Names[Route11Places_t::kCount] = {
    u"name", u"cmt", u"desc", u"src", u"link", u"number", u"type", u"extensions", u"rtept"};
// Differs from the route list only at place 8, kPoints, so routes and tracks can share one enum.
const char16_t* const kTrack11Names[Route11Places_t::kCount] = {
    u"name", u"cmt", u"desc", u"src", u"link", u"number", u"type", u"extensions", u"trkseg"};
const char16_t* const kRoute10Names[Route10Places_t::kCount] = {u"name", u"cmt",     u"desc",   u"src",
                                                                u"url",  u"urlname", u"number", u"rtept"};
const char16_t* const kTrack10Names[Route10Places_t::kCount] = {u"name", u"cmt",     u"desc",   u"src",
                                                                u"url",  u"urlname", u"number", u"trkseg"};
const char16_t* const kSegment11Names[Segment11Places_t::kCount] = {u"trkpt", u"extensions"};
const char16_t* const kSegment10Names[Segment10Places_t::kCount] = {u"trkpt"};
const char16_t* const kMetadata11Names[Metadata11Places_t::kCount] = {
    u"name", u"desc", u"author", u"copyright", u"link", u"time", u"keywords", u"bounds", u"extensions"};
const char16_t* const kRoot11Names[Root11Places_t::kCount] = {u"metadata", u"wpt", u"rte", u"trk", u"extensions"};
const char16_t* const kRoot10Names[Root10Places_t::kCount] = {u"name", u"desc",     u"author", u"email",
                                                              u"url",  u"urlname",  u"time",   u"keywords",
                                                              u"bounds", u"wpt",    u"rte",    u"trk"};

} // namespace gpx::detail
