#include "gpx/GPX10_Types.h"

#include "gpx/GPX_Constants.h"
#include "gpx/GPX_PointParts.h"
#include "gpx/GPX_PointTables.h"
#include "gpx/GPX_PointSink.h"
#include "gpx/GPX_Read.h"
#include "gpx/GPX_RecordTables.h"

#include <iterator>

namespace gpx10 {

using gpx::detail::Children_t;
using gpx::detail::ReadForeignElements;
using gpx::detail::ReadList;
using gpx::detail::ReadOptional;
using gpx::detail::WriteWildcards;
using String_t = xml::String_t;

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
    : trkpt(gpx::detail::ReadPoints<TrackPoint_t>(Children_t(element, gpx::detail::kSegment10Names),
                                                  gpx::detail::Segment10Places_t::kTrkpt, element, stream,
                                                  &gpx::detail::PointSink_t::TakeTrack10))
{
}

void TrackSeg_t::WriteContent(const xml::DomElement_t& element) const { xml::WriteAll(trkpt, element, L"trkpt"); }

using R = gpx::detail::Route10Places_t;

void RouteOrTrack_t::ReadHead(const xercesc::DOMElement* element, const Children_t& children, xml::IStream_t& stream)
{
    ReadFirst(children, stream, R());
    url = ReadOptional<String_t>(children, R::kUrl, stream);
    urlname = ReadOptional<String_t>(children, R::kUrlname, stream);
    ReadNumber(children, stream, R());
    wildcards = ReadForeignElements(element, stream);
}

void RouteOrTrack_t::WriteHead(const xml::DomElement_t& element) const
{
    WriteFirst(element);
    url.Write(element, L"url");
    urlname.Write(element, L"urlname");
    WriteNumber(element);
    WriteWildcards(wildcards, element);
}

Rte_t::Rte_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, gpx::detail::kRoute10Names);
    ReadHead(element, children, stream);
    rtept = gpx::detail::ReadPoints<Wpt_t>(children, R::kPoints, element, stream, &gpx::detail::PointSink_t::Take10);
}

void Rte_t::WriteContent(const xml::DomElement_t& element) const
{
    WriteHead(element);
    xml::WriteAll(rtept, element, L"rtept");
}

Trk_t::Trk_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, gpx::detail::kTrack10Names);
    ReadHead(element, children, stream);
    trkseg = ReadList<TrackSeg_t>(children, R::kPoints, stream);
}

void Trk_t::WriteContent(const xml::DomElement_t& element) const
{
    WriteHead(element);
    xml::WriteAll(trkseg, element, L"trkseg");
}

const wchar_t kVersion10[] = L"1.0";

Gpx_t::Gpx_t(const xml::String_t& creator, const xml::OptString_t& schemaLocation, const xml::OptString_t& prefix)
    : gpx::detail::Root_t(NamespaceUri(), schemaLocation, prefix, false), RootFields_t(kVersion10, creator)
{
}

using G = gpx::detail::Root10Places_t;

Gpx_t::Gpx_t(xercesc::DOMElement* element, xml::IStream_t& stream)
    : gpx::detail::Root_t(xml::DomElement_t(element))
{
    const Children_t children(element, gpx::detail::kRoot10Names);
    ReadFirst(children, stream, G());
    author = ReadOptional<String_t>(children, G::kAuthor, stream);
    email = ReadOptional<emailType>(children, G::kEmail, stream);
    url = ReadOptional<String_t>(children, G::kUrl, stream);
    urlname = ReadOptional<String_t>(children, G::kUrlname, stream);
    ReadSecond(children, stream, G());
    ReadLists(children, element, stream, G(), &gpx::detail::PointSink_t::Take10);
    wildcards = ReadForeignElements(element, stream);
    ReadAttributes(element, stream, kVersion10);
}

std::wstring Gpx_t::NamespaceUri() { return gpx::kGpx10Namespace; }

void Gpx_t::WriteHead(const xml::DomElement_t& element) const
{
    WriteAttributes(element);
    WriteFirst(element);
    author.Write(element, L"author");
    email.Write(element, L"email");
    url.Write(element, L"url");
    urlname.Write(element, L"urlname");
    WriteSecond(element);
}

void Gpx_t::WriteContent(const xml::DomElement_t& element) const
{
    WriteHead(element);
    WriteLists(element);
    WriteWildcards(wildcards, element);
}

} // namespace gpx10
