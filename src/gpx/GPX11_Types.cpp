#include "gpx/GPX11_Types.h"

#include "gpx/GPX_Constants.h"
#include "gpx/GPX_PointParts.h"
#include "gpx/GPX_PointTables.h"
#include "gpx/GPX_PointSink.h"
#include "gpx/GPX_Read.h"

#include <iterator>

namespace gpx11 {

using gpx::detail::Children_t;
using gpx::detail::ReadAttribute;
using gpx::detail::ReadList;
using gpx::detail::ReadOptional;
using String_t = xml::String_t;

namespace {

// Child names of each record in schema order; the indices below follow them.
const char16_t* const kLinkNames[] = {u"text", u"type"};
const char16_t* const kPersonNames[] = {u"name", u"email", u"link"};
const char16_t* const kCopyrightNames[] = {u"year", u"license"};
const char16_t* const kMetadataNames[] = {u"name",     u"desc",   u"author", u"copyright", u"link",
                                          u"time",     u"keywords", u"bounds", u"extensions"};
const char16_t* const kTrksegNames[] = {u"trkpt", u"extensions"};
// The points' name (rtept or trkseg) is added by the reader as the last entry.
const char16_t* const kRouteNames[] = {u"name", u"cmt", u"desc", u"src", u"link", u"number", u"type", u"extensions",
                                       u"rtept"};
const char16_t* const kTrackNames[] = {u"name", u"cmt", u"desc", u"src", u"link", u"number", u"type", u"extensions",
                                       u"trkseg"};
const char16_t* const kGpxNames[] = {u"metadata", u"wpt", u"rte", u"trk", u"extensions"};

// Bounds are decimal values made from these texts.
const xml::Decimal_t& Bound(int which)
{
    static const xml::Decimal_t kBounds[] = {xml::Decimal_t::FromText(L"-90.0"), xml::Decimal_t::FromText(L"90.0"),
                                             xml::Decimal_t::FromText(L"-180.0"),
                                             xml::Decimal_t::FromText(L"180.0")};
    return kBounds[which];
}

} // namespace

latitudeType::latitudeType(const xml::Decimal_t& value) : xml::Decimal_t(value)
{
    if (!(Get() >= Bound(0).Get())) throw glo::OutOfRange_t("GPX11_latitudeType", 47);
    if (!(Get() <= Bound(1).Get())) throw glo::OutOfRange_t("GPX11_latitudeType", 49);
}

longitudeType::longitudeType(const xml::Decimal_t& value) : xml::Decimal_t(value)
{
    if (Get() < Bound(2).Get()) throw glo::OutOfRange_t("GPX11_longitudeType", 47);
    // Also refuses a value that does not compare at all.
    if (!(Get() < Bound(3).Get())) throw glo::OutOfRange_t("GPX11_longitudeType", 49);
}

extensionsType::extensionsType(const xercesc::DOMElement* element, xml::IStream_t& stream)
    : wildcards(xml::ReadWildcards(element, stream))
{
}

void extensionsType::WriteContent(const xml::DomElement_t& element) const
{
    for (const xml::WildcardPtr_t& wildcard : wildcards) wildcard->WriteAsChild(element);
}

linkType::linkType(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, kLinkNames);
    text = ReadOptional<String_t>(children, 0, stream);
    type = ReadOptional<String_t>(children, 1, stream);
    href = ReadAttribute<String_t>(element, u"href", stream);
}

void linkType::WriteContent(const xml::DomElement_t& element) const
{
    text.Write(element, L"text");
    type.Write(element, L"type");
    href.WriteAsAttribute(element, L"href");
}

emailType::emailType(const xercesc::DOMElement* element, xml::IStream_t& stream)
    : id(ReadAttribute<String_t>(element, u"id", stream)), domain(ReadAttribute<String_t>(element, u"domain", stream))
{
}

void emailType::WriteContent(const xml::DomElement_t& element) const
{
    id.WriteAsAttribute(element, L"id");
    domain.WriteAsAttribute(element, L"domain");
}

personType::personType(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, kPersonNames);
    name = ReadOptional<String_t>(children, 0, stream);
    email = ReadOptional<emailType>(children, 1, stream);
    link = ReadOptional<linkType>(children, 2, stream);
}

void personType::WriteContent(const xml::DomElement_t& element) const
{
    name.Write(element, L"name");
    email.Write(element, L"email");
    link.Write(element, L"link");
}

copyrightType::copyrightType(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, kCopyrightNames);
    year = ReadOptional<xml::GYear_t>(children, 0, stream);
    license = ReadOptional<String_t>(children, 1, stream);
    author = ReadAttribute<String_t>(element, u"author", stream);
}

void copyrightType::WriteContent(const xml::DomElement_t& element) const
{
    year.Write(element, L"year");
    license.Write(element, L"license");
    author.WriteAsAttribute(element, L"author");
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

metadataType::metadataType(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, kMetadataNames);
    name = ReadOptional<String_t>(children, 0, stream);
    desc = ReadOptional<String_t>(children, 1, stream);
    author = ReadOptional<personType>(children, 2, stream);
    copyright = ReadOptional<copyrightType>(children, 3, stream);
    link = ReadList<linkType>(children, 4, stream);
    time = ReadOptional<gpx::DateTime_t>(children, 5, stream);
    keywords = ReadOptional<String_t>(children, 6, stream);
    bounds = gpx::detail::ReadOptionalOrDrop<boundsType>(children, 7, stream);
    extensions = ReadOptional<extensionsType>(children, 8, stream);
}

void metadataType::WriteContent(const xml::DomElement_t& element) const
{
    name.Write(element, L"name");
    desc.Write(element, L"desc");
    author.Write(element, L"author");
    copyright.Write(element, L"copyright");
    xml::WriteAll(link, element, L"link");
    time.Write(element, L"time");
    keywords.Write(element, L"keywords");
    bounds.Write(element, L"bounds");
    extensions.Write(element, L"extensions");
}

const gpx::detail::PointNames_t& wptType::ChildNames() { return gpx::detail::PointTable11().names; }

wptType::wptType(const xercesc::DOMElement* element, xml::IStream_t& stream)
    : wptType(gpx::detail::PointParts_t(element, ChildNames()), stream)
{
}

// Members are read straight into place: a long track holds millions of points.
using P = gpx::detail::Point11Places_t;

wptType::wptType(const gpx::detail::PointParts_t& parts, xml::IStream_t& stream)
    : gpx::detail::PointFields_t(parts, stream, P()),
      link(parts.List<linkType>(P::kLink, stream)),
      extensions(parts.Optional<extensionsType>(P::kExtensions, stream)),
      lat(parts.Attribute<latitudeType>(gpx::detail::kLatitude, stream)),
      lon(parts.Attribute<longitudeType>(gpx::detail::kLongitude, stream))
{
}

void wptType::WriteContent(const xml::DomElement_t& element) const
{
    lat.WriteAsAttribute(element, L"lat");
    lon.WriteAsAttribute(element, L"lon");
    WriteFirst(element);
    WriteSecond(element);
    xml::WriteAll(link, element, L"link");
    WriteThird(element);
    extensions.Write(element, L"extensions");
}

trksegType::trksegType(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, kTrksegNames);
    trkpt = gpx::detail::ReadPoints<wptType>(children, 0, element, stream, &gpx::detail::PointSink_t::Take11);
    extensions = ReadOptional<extensionsType>(children, 1, stream);
}

void trksegType::WriteContent(const xml::DomElement_t& element) const
{
    xml::WriteAll(trkpt, element, L"trkpt");
    extensions.Write(element, L"extensions");
}

std::vector<const xercesc::DOMElement*> routeOrTrackType::ReadHead(const xercesc::DOMElement* element,
                                                                   xml::IStream_t& stream,
                                                                   const char16_t* pointsName)
{
    const Children_t children(element, pointsName == kRouteNames[8] ? kRouteNames : kTrackNames);
    name = ReadOptional<String_t>(children, 0, stream);
    cmt = ReadOptional<String_t>(children, 1, stream);
    desc = ReadOptional<String_t>(children, 2, stream);
    src = ReadOptional<String_t>(children, 3, stream);
    link = ReadList<linkType>(children, 4, stream);
    number = ReadOptional<xml::UnsignedInt_t>(children, 5, stream);
    type = ReadOptional<String_t>(children, 6, stream);
    extensions = ReadOptional<extensionsType>(children, 7, stream);
    return children.All(8);
}

void routeOrTrackType::WriteHead(const xml::DomElement_t& element) const
{
    name.Write(element, L"name");
    cmt.Write(element, L"cmt");
    desc.Write(element, L"desc");
    src.Write(element, L"src");
    xml::WriteAll(link, element, L"link");
    number.Write(element, L"number");
    type.Write(element, L"type");
    extensions.Write(element, L"extensions");
}

rteType::rteType(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    ReadHead(element, stream, kRouteNames[8]);
    rtept = gpx::detail::ReadPoints<wptType>(Children_t(element, kRouteNames), 8, element, stream,
                                             &gpx::detail::PointSink_t::Take11);
}

void rteType::WriteContent(const xml::DomElement_t& element) const
{
    WriteHead(element);
    xml::WriteAll(rtept, element, L"rtept");
}

trkType::trkType(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const std::vector<const xercesc::DOMElement*> segments = ReadHead(element, stream, kTrackNames[8]);
    trkseg.reserve(segments.size());
    for (const xercesc::DOMElement* segment : segments) trkseg.emplace_back(segment, stream);
}

void trkType::WriteContent(const xml::DomElement_t& element) const
{
    WriteHead(element);
    xml::WriteAll(trkseg, element, L"trkseg");
}

gpxType::gpxType(const xml::String_t& creator, const xml::OptString_t& schemaLocation, const xml::OptString_t& prefix)
    : gpx::detail::Root_t(NamespaceUri(), schemaLocation, prefix, false), version(std::wstring(L"1.1")), creator(creator)
{
}

gpxType::gpxType(xercesc::DOMElement* element, xml::IStream_t& stream)
    : gpx::detail::Root_t(xml::DomElement_t(element))
{
    const Children_t children(element, kGpxNames);
    metadata = ReadOptional<metadataType>(children, 0, stream);
    wpt = gpx::detail::ReadPoints<wptType>(children, 1, element, stream, &gpx::detail::PointSink_t::Take11);
    rte = ReadList<rteType>(children, 2, stream);
    trk = ReadList<trkType>(children, 3, stream);
    extensions = ReadOptional<extensionsType>(children, 4, stream);
    // Only a file that failed validation gets here without them; its content is still usable.
    version = gpx::detail::ReadAttributeOr(element, u"version", stream, String_t(std::wstring(L"1.1")));
    creator = gpx::detail::ReadAttributeOr(element, u"creator", stream, String_t(std::wstring()));
}

std::wstring gpxType::NamespaceUri() { return gpx::kGpx11Namespace; }

void gpxType::WriteContent(const xml::DomElement_t& element) const
{
    version.WriteAsAttribute(element, L"version");
    creator.WriteAsAttribute(element, L"creator");
    metadata.Write(element, L"metadata");
    xml::WriteAll(wpt, element, L"wpt");
    xml::WriteAll(rte, element, L"rte");
    xml::WriteAll(trk, element, L"trk");
    extensions.Write(element, L"extensions");
}

} // namespace gpx11
