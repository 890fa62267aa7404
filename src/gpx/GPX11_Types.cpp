/*
 * Converts GPX 1.1 data between a parsed DOM tree and typed records, in both directions. Reading
 * starts at the gpxType constructor and descends: a record sorts its element's children into
 * numbered slots with Children_t, then builds its nested records from those slots. Writing mirrors
 * this, with WriteContent adding attributes and children to an element it is handed. Slot lookup
 * does not depend on the order of children in the input, but the schema fixes their sequence, so
 * the statement order in the writers is the order in the output. Fields shared with the other GPX
 * version come from gpx::detail bases, whose First, Second and Third steps are interleaved with
 * the fields read and written here.
 */
#include "gpx/GPX11_Types.h"

#include "gpx/GPX_Constants.h"
#include "gpx/GPX_PointParts.h"
#include "gpx/GPX_PointTables.h"
#include "gpx/GPX_PointSink.h"
#include "gpx/GPX_Read.h"
#include "gpx/GPX_RecordTables.h"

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

} // namespace

extensionsType::extensionsType(const xercesc::DOMElement* element, xml::IStream_t& stream)
    : wildcards(xml::ReadWildcards(element, stream))
{
}

void extensionsType::WriteContent(const xml::DomElement_t& element) const
{
    // Entries are dereferenced without a test, so a list passed to the constructor must hold no
    // null pointers.
    for (const xml::WildcardPtr_t& wildcard : wildcards) wildcard->WriteAsChild(element);
}

linkType::linkType(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, kLinkNames);
    text = ReadOptional<String_t>(children, 0, stream);
    type = ReadOptional<String_t>(children, 1, stream);
    // The href is an attribute, so it has no slot in kLinkNames and is looked up on the element
    // itself.
    href = ReadAttribute<String_t>(element, u"href", stream);
}

void linkType::WriteContent(const xml::DomElement_t& element) const
{
    text.Write(element, L"text");
    type.Write(element, L"type");
    href.WriteAsAttribute(element, L"href");
}

// The schema splits an address at the "@" into two attributes, so there are no child names to
// sort.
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
    // A person holds at most one link, whereas metadata, points, routes and tracks keep a list of
    // them.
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

using M = gpx::detail::Metadata11Places_t;

metadataType::metadataType(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, gpx::detail::kMetadata11Names);
    // M supplies the slot numbers for kMetadata11Names, both to the base class steps and to the
    // reads below, so the name table and M have to change together.
    ReadFirst(children, stream, M());
    author = ReadOptional<personType>(children, M::kAuthor, stream);
    copyright = ReadOptional<copyrightType>(children, M::kCopyright, stream);
    link = ReadList<linkType>(children, M::kLink, stream);
    ReadSecond(children, stream, M());
    extensions = ReadOptional<extensionsType>(children, M::kExtensions, stream);
}

void metadataType::WriteContent(const xml::DomElement_t& element) const
{
    WriteFirst(element);
    author.Write(element, L"author");
    copyright.Write(element, L"copyright");
    xml::WriteAll(link, element, L"link");
    WriteSecond(element);
    extensions.Write(element, L"extensions");
}

const gpx::detail::PointNames_t& wptType::ChildNames() { return gpx::detail::PointTable11().names; }

// Delegates to the constructor taking parts, so a point read from an element and one collected
// during parsing are built by the same code. The temporary parts object lives until that
// constructor has finished.
wptType::wptType(const xercesc::DOMElement* element, xml::IStream_t& stream)
    : wptType(gpx::detail::PointParts_t(element, ChildNames()), stream)
{
}

// Members are read straight into place: a long track holds millions of points.
using P = gpx::detail::Point11Places_t;

// Initialisation follows the declaration order in the class: the shared fields first, then link,
// extensions, lat and lon. Keep this list in that order when adding a member.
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
    // The schema places links after src and before sym, hence their position between the second
    // and third groups of shared fields.
    xml::WriteAll(link, element, L"link");
    WriteThird(element);
    extensions.Write(element, L"extensions");
}

using S = gpx::detail::Segment11Places_t;

trksegType::trksegType(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, gpx::detail::kSegment11Names);
    // ReadPoints receives the element and PointSink_t::Take11 besides the slot, since points can
    // come from parts collected while parsing and not only from child elements.
    trkpt = gpx::detail::ReadPoints<wptType>(children, S::kTrkpt, element, stream, &gpx::detail::PointSink_t::Take11);
    extensions = ReadOptional<extensionsType>(children, S::kExtensions, stream);
}

void trksegType::WriteContent(const xml::DomElement_t& element) const
{
    xml::WriteAll(trkpt, element, L"trkpt");
    extensions.Write(element, L"extensions");
}

using R = gpx::detail::Route11Places_t;

// Serves routes and tracks alike, although each passes children sorted by its own name table. The
// R slot numbers index both, so the shared names must sit at the same positions in kRoute11Names
// and kTrack11Names. Only the meaning of R::kPoints differs: rtept for a route, trkseg for a
// track.
void routeOrTrackType::ReadHead(const Children_t& children, xml::IStream_t& stream)
{
    ReadFirst(children, stream, R());
    link = ReadList<linkType>(children, R::kLink, stream);
    ReadNumber(children, stream, R());
    type = ReadOptional<String_t>(children, R::kType, stream);
    extensions = ReadOptional<extensionsType>(children, R::kExtensions, stream);
}

void routeOrTrackType::WriteHead(const xml::DomElement_t& element) const
{
    WriteFirst(element);
    xml::WriteAll(link, element, L"link");
    // The number stands between the links and type in the schema, which is why the base writes it
    // in a step separate from WriteFirst.
    WriteNumber(element);
    type.Write(element, L"type");
    extensions.Write(element, L"extensions");
}

rteType::rteType(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, gpx::detail::kRoute11Names);
    ReadHead(children, stream);
    rtept = gpx::detail::ReadPoints<wptType>(children, R::kPoints, element, stream, &gpx::detail::PointSink_t::Take11);
}

void rteType::WriteContent(const xml::DomElement_t& element) const
{
    // The head includes the extensions, which in routes and tracks precede the points. Segments
    // and the root are the other way round, with extensions last.
    WriteHead(element);
    xml::WriteAll(rtept, element, L"rtept");
}

trkType::trkType(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, gpx::detail::kTrack11Names);
    ReadHead(children, stream);
    // Segments are read as ordinary child records. The point handling with Take11 happens inside
    // each trksegType.
    trkseg = ReadList<trksegType>(children, R::kPoints, stream);
}

void trkType::WriteContent(const xml::DomElement_t& element) const
{
    WriteHead(element);
    xml::WriteAll(trkseg, element, L"trkseg");
}

// Used as the version of a newly made root and as the version handed to ReadAttributes when a root
// is read.
const wchar_t kVersion11[] = L"1.1";

// NamespaceUri is static, so it can be called here before the bases exist.
gpxType::gpxType(const xml::String_t& creator, const xml::OptString_t& schemaLocation, const xml::OptString_t& prefix)
    : gpx::detail::Root_t(NamespaceUri(), schemaLocation, prefix, false), RootFields_t(kVersion11, creator)
{
}

using G = gpx::detail::Root11Places_t;

gpxType::gpxType(xercesc::DOMElement* element, xml::IStream_t& stream)
    : gpx::detail::Root_t(xml::DomElement_t(element))
{
    // Children are matched against the root's own namespace. A root without a namespace therefore
    // finds its children only if they have none either, and the file is still read.
    const Children_t children(element, gpx::detail::kRoot11Names);
    metadata = ReadOptional<metadataType>(children, G::kMetadata, stream);
    // Fills the waypoint, route and track lists. The element and Take11 go along for the same
    // reason as in a track segment.
    ReadLists(children, element, stream, G(), &gpx::detail::PointSink_t::Take11);
    extensions = ReadOptional<extensionsType>(children, G::kExtensions, stream);
    ReadAttributes(element, stream, kVersion11);
}

std::wstring gpxType::NamespaceUri() { return gpx::kGpx11Namespace; }

// Ends just before the waypoints. After calling it alone, the lists and then the extensions must
// still follow to keep schema order.
void gpxType::WriteHead(const xml::DomElement_t& element) const
{
    WriteAttributes(element);
    metadata.Write(element, L"metadata");
}

void gpxType::WriteContent(const xml::DomElement_t& element) const
{
    WriteHead(element);
    WriteLists(element);
    // Extensions close the root element, after all waypoints, routes and tracks.
    extensions.Write(element, L"extensions");
}

} // namespace gpx11
