#include "gpx/GPX10_Types.h"

#include "gpx/GPX_Constants.h"
#include "gpx/GPX_PointParts.h"
#include "gpx/GPX_PointTables.h"
#include "gpx/GPX_PointSink.h"
#include "gpx/GPX_Read.h"

#include <iterator>

namespace gpx10 {

using gpx::detail::Children_t;
using gpx::detail::ReadAttribute;
using gpx::detail::ReadForeignElements;
using gpx::detail::ReadList;
using gpx::detail::ReadOptional;
using gpx::detail::WriteWildcards;
using String_t = xml::String_t;

namespace {

const char16_t* const kRouteNames[] = {u"name", u"cmt", u"desc", u"src", u"url", u"urlname", u"number", u"rtept"};
const char16_t* const kTrackNames[] = {u"name", u"cmt", u"desc", u"src", u"url", u"urlname", u"number", u"trkseg"};
const char16_t* const kTrackSegNames[] = {u"trkpt"};
const char16_t* const kGpxNames[] = {u"name", u"desc",     u"author", u"email", u"url", u"urlname",
                                     u"time", u"keywords", u"bounds", u"wpt",   u"rte", u"trk"};

const xml::Decimal_t& Gpx10Bound(int which)
{
    static const xml::Decimal_t kBounds[] = {xml::Decimal_t::FromText(L"-90.0"), xml::Decimal_t::FromText(L"90.0"),
                                             xml::Decimal_t::FromText(L"-180.0"),
                                             xml::Decimal_t::FromText(L"180.0")};
    return kBounds[which];
}

} // namespace

latitudeType::latitudeType(const xml::Decimal_t& value) : xml::Decimal_t(value)
{
    if (!(Get() >= Gpx10Bound(0).Get())) throw glo::OutOfRange_t("GPX10_latitudeType", 47);
    if (!(Get() <= Gpx10Bound(1).Get())) throw glo::OutOfRange_t("GPX10_latitudeType", 49);
}

longitudeType::longitudeType(const xml::Decimal_t& value) : xml::Decimal_t(value)
{
    if (!(Get() >= Gpx10Bound(2).Get())) throw glo::OutOfRange_t("GPX10_longitudeType", 47);
    if (!(Get() <= Gpx10Bound(3).Get())) throw glo::OutOfRange_t("GPX10_longitudeType", 49);
}

boundsType::boundsType(const xercesc::DOMElement* element, xml::IStream_t& stream)
    : minlat(ReadAttribute<latitudeType>(element, u"minlat", stream)),
      minlon(ReadAttribute<longitudeType>(element, u"minlon", stream)),
      maxlat(ReadAttribute<latitudeType>(element, u"maxlat", stream)),
      maxlon(ReadAttribute<longitudeType>(element, u"maxlon", stream))
{
}

void boundsType::WriteContent(const xml::DomElement_t& element) const
{
    minlat.WriteAsAttribute(element, L"minlat");
    minlon.WriteAsAttribute(element, L"minlon");
    maxlat.WriteAsAttribute(element, L"maxlat");
    maxlon.WriteAsAttribute(element, L"maxlon");
}

const gpx::detail::PointNames_t& Wpt_t::ChildNames() { return gpx::detail::PointTable10().names; }

using P = gpx::detail::Point10Places_t;

Wpt_t::Wpt_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
    : Wpt_t(gpx::detail::PointParts_t(element, ChildNames()), stream)
{
}

Wpt_t::Wpt_t(const gpx::detail::PointParts_t& parts, xml::IStream_t& stream)
    : gpx::detail::PointFields_t(parts, stream, P()),
      url(parts.Optional<String_t>(P::kUrl, stream)),
      urlname(parts.Optional<String_t>(P::kUrlname, stream)),
      wildcards(parts.Foreign(stream)),
      lat(parts.Attribute<latitudeType>(gpx::detail::kLatitude, stream)),
      lon(parts.Attribute<longitudeType>(gpx::detail::kLongitude, stream))
{
}

void Wpt_t::WriteFields(const xml::DomElement_t& element, const xml::Optional_t<degreesType>* course,
                        const xml::Optional_t<xml::Decimal_t>* speed) const
{
    lat.WriteAsAttribute(element, L"lat");
    lon.WriteAsAttribute(element, L"lon");
    WriteFirst(element);
    if (course) course->Write(element, L"course");
    if (speed) speed->Write(element, L"speed");
    WriteSecond(element);
    url.Write(element, L"url");
    urlname.Write(element, L"urlname");
    WriteThird(element);
    WriteWildcards(wildcards, element);
}

void Wpt_t::WriteContent(const xml::DomElement_t& element) const { WriteFields(element, nullptr, nullptr); }

TrackPoint_t::TrackPoint_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
    : TrackPoint_t(gpx::detail::PointParts_t(element, ChildNames()), stream)
{
}

TrackPoint_t::TrackPoint_t(const gpx::detail::PointParts_t& parts, xml::IStream_t& stream)
    : Wpt_t(parts, stream),
      course(parts.Optional<degreesType>(P::kCourse, stream)),
      speed(parts.Optional<xml::Decimal_t>(P::kSpeed, stream))
{
}

void TrackPoint_t::WriteContent(const xml::DomElement_t& element) const { WriteFields(element, &course, &speed); }

TrackSeg_t::TrackSeg_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
    : trkpt(gpx::detail::ReadPoints<TrackPoint_t>(Children_t(element, kTrackSegNames), 0, element, stream,
                                                  &gpx::detail::PointSink_t::TakeTrack10))
{
}

void TrackSeg_t::WriteContent(const xml::DomElement_t& element) const { xml::WriteAll(trkpt, element, L"trkpt"); }

std::vector<const xercesc::DOMElement*> RouteOrTrack_t::ReadHead(const xercesc::DOMElement* element,
                                                                 xml::IStream_t& stream, bool route)
{
    const Children_t children(element, route ? kRouteNames : kTrackNames);
    name = ReadOptional<String_t>(children, 0, stream);
    cmt = ReadOptional<String_t>(children, 1, stream);
    desc = ReadOptional<String_t>(children, 2, stream);
    src = ReadOptional<String_t>(children, 3, stream);
    url = ReadOptional<String_t>(children, 4, stream);
    urlname = ReadOptional<String_t>(children, 5, stream);
    number = ReadOptional<xml::UnsignedInt_t>(children, 6, stream);
    wildcards = ReadForeignElements(element, stream);
    return children.All(7);
}

void RouteOrTrack_t::WriteHead(const xml::DomElement_t& element) const
{
    name.Write(element, L"name");
    cmt.Write(element, L"cmt");
    desc.Write(element, L"desc");
    src.Write(element, L"src");
    url.Write(element, L"url");
    urlname.Write(element, L"urlname");
    number.Write(element, L"number");
    WriteWildcards(wildcards, element);
}

Rte_t::Rte_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    ReadHead(element, stream, true);
    rtept = gpx::detail::ReadPoints<Wpt_t>(Children_t(element, kRouteNames), 7, element, stream,
                                           &gpx::detail::PointSink_t::Take10);
}

void Rte_t::WriteContent(const xml::DomElement_t& element) const
{
    WriteHead(element);
    xml::WriteAll(rtept, element, L"rtept");
}

Trk_t::Trk_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const std::vector<const xercesc::DOMElement*> segments = ReadHead(element, stream, false);
    trkseg.reserve(segments.size());
    for (const xercesc::DOMElement* segment : segments) trkseg.emplace_back(segment, stream);
}

void Trk_t::WriteContent(const xml::DomElement_t& element) const
{
    WriteHead(element);
    xml::WriteAll(trkseg, element, L"trkseg");
}

Gpx_t::Gpx_t(const xml::String_t& creator, const xml::OptString_t& schemaLocation, const xml::OptString_t& prefix)
    : gpx::detail::Root_t(NamespaceUri(), schemaLocation, prefix, false), version(std::wstring(L"1.0")), creator(creator)
{
}

Gpx_t::Gpx_t(xercesc::DOMElement* element, xml::IStream_t& stream)
    : gpx::detail::Root_t(xml::DomElement_t(element))
{
    const Children_t children(element, kGpxNames);
    name = ReadOptional<String_t>(children, 0, stream);
    desc = ReadOptional<String_t>(children, 1, stream);
    author = ReadOptional<String_t>(children, 2, stream);
    email = ReadOptional<emailType>(children, 3, stream);
    url = ReadOptional<String_t>(children, 4, stream);
    urlname = ReadOptional<String_t>(children, 5, stream);
    time = ReadOptional<gpx::DateTime_t>(children, 6, stream);
    keywords = ReadOptional<String_t>(children, 7, stream);
    bounds = gpx::detail::ReadOptionalOrDrop<boundsType>(children, 8, stream);
    wpt = gpx::detail::ReadPoints<Wpt_t>(children, 9, element, stream, &gpx::detail::PointSink_t::Take10);
    rte = ReadList<Rte_t>(children, 10, stream);
    trk = ReadList<Trk_t>(children, 11, stream);
    wildcards = ReadForeignElements(element, stream);
    // Only a file that failed validation gets here without them; its content is still usable.
    version = gpx::detail::ReadAttributeOr(element, u"version", stream, String_t(std::wstring(L"1.0")));
    creator = gpx::detail::ReadAttributeOr(element, u"creator", stream, String_t(std::wstring()));
}

std::wstring Gpx_t::NamespaceUri() { return gpx::kGpx10Namespace; }

void Gpx_t::WriteContent(const xml::DomElement_t& element) const
{
    version.WriteAsAttribute(element, L"version");
    creator.WriteAsAttribute(element, L"creator");
    name.Write(element, L"name");
    desc.Write(element, L"desc");
    author.Write(element, L"author");
    email.Write(element, L"email");
    url.Write(element, L"url");
    urlname.Write(element, L"urlname");
    time.Write(element, L"time");
    keywords.Write(element, L"keywords");
    bounds.Write(element, L"bounds");
    xml::WriteAll(wpt, element, L"wpt");
    xml::WriteAll(rte, element, L"rte");
    xml::WriteAll(trk, element, L"trk");
    WriteWildcards(wildcards, element);
}

} // namespace gpx10
