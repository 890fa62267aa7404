/*
 * Reads the LOC records from Xerces DOM elements and writes them back. The reading constructors
 * pick children by slot in a name table and take attributes directly, so constructing a Loc_t from
 * the root builds the whole tree below it. Writing goes down the same way: the root writes its
 * waypoints and each waypoint its children in table order. Text elements with an attribute are
 * written in two steps, the element first and its attribute after.
 */
#include "loc/LOC_Types.h"

#include "gpx/GPX_Read.h"

#include <xercesc/dom/DOM.hpp>

namespace loc1 {

using gpx::detail::Children_t;
using gpx::detail::ReadAttribute;
using gpx::detail::ReadList;
using gpx::detail::ReadOptional;

namespace {

// The position of a name here is the slot number the waypoint constructor reads by (0 name, 1
// coord, 2 type, 3 link), so table and slots must change together.
const char16_t* const kLocWaypointNames[] = {u"name", u"coord", u"type", u"link"};
const char16_t* const kLocRootNames[] = {u"waypoint"};

} // namespace

void TextWithAttribute_t::WriteAsChild(const xml::DomElement_t& parent, const std::wstring& localName) const
{
    xml::String_t::WriteAsChild(parent, localName);
    // The attribute goes on the parent's last element child, which is the new element only because
    // the base call has just appended it; nothing may be added to the parent in between.
    WriteOwnAttribute(xml::DomElement_t(parent.Get()->getLastElementChild()));
}

Name_t::Name_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
    : TextWithAttribute_t(element, stream), id(ReadAttribute<xml::String_t>(element, u"id", stream))
{
}

void Name_t::WriteOwnAttribute(const xml::DomElement_t& element) const { id.WriteAsAttribute(element, L"id"); }

Link_t::Link_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
    : TextWithAttribute_t(element, stream), text(ReadAttribute<xml::String_t>(element, u"text", stream))
{
}

void Link_t::WriteOwnAttribute(const xml::DomElement_t& element) const { text.WriteAsAttribute(element, L"text"); }

Position_t::Position_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
    : lat(ReadAttribute<Latitude_t>(element, u"lat", stream)), lon(ReadAttribute<Longitude_t>(element, u"lon", stream))
{
}

void Position_t::WriteContent(const xml::DomElement_t& element) const
{
    lat.WriteAsAttribute(element, L"lat");
    lon.WriteAsAttribute(element, L"lon");
}

Waypoint_t::Waypoint_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const Children_t children(element, kLocWaypointNames);
    name = Name_t(gpx::detail::RequireChild(children, 0, element, kLocWaypointNames[0]), stream);
    coord = Position_t(gpx::detail::RequireChild(children, 1, element, kLocWaypointNames[1]), stream);
    type = ReadOptional<xml::String_t>(children, 2, stream);
    link = ReadOptional<Link_t>(children, 3, stream);
}

void Waypoint_t::WriteContent(const xml::DomElement_t& element) const
{
    name.WriteAsChild(element, L"name");
    coord.WriteAsChild(element, L"coord");
    type.Write(element, L"type");
    link.Write(element, L"link");
}

Loc_t::Loc_t(const std::wstring& version, const std::wstring& src)
    : xml::Wildcard_t(xml::OptString_t(), xml::OptString_t(), xml::OptString_t(), false), version(version), src(src)
{
}

// The temporary Children_t lives until the initializer of waypoints is finished, long enough for
// ReadList to use it.
Loc_t::Loc_t(xercesc::DOMElement* element, xml::IStream_t& stream)
    : xml::Wildcard_t(xml::DomElement_t(element)),
      waypoints(ReadList<Waypoint_t>(Children_t(element, kLocRootNames), 0, stream)),
      version(ReadAttribute<xml::String_t>(element, u"version", stream)),
      src(ReadAttribute<xml::String_t>(element, u"src", stream))
{
}

void Loc_t::WriteContent(const xml::DomElement_t& element) const
{
    xml::WriteAll(waypoints, element, L"waypoint");
    version.WriteAsAttribute(element, L"version");
    src.WriteAsAttribute(element, L"src");
}

} // namespace loc1
