/*
 * Reads and writes the waypoint, track point and route records of the gpxx extension schema. Each
 * record is an xml::Wildcard_t, so it can stand in the entry list of a GPX extensions element. It
 * is made either from values, with a Placement_t giving schema location and prefix, or from a DOM
 * element, whose children are sorted by Children_t. The number given to First or All is a position
 * in the matching name table, so table and constructor must be changed together.
 */
#include "gpx/GPXX2_Extensions.h"

#include "gpx/GPX_Children.h"
#include "gpx/GPX_Constants.h"

namespace gpxx2 {

namespace {

// Child names of each record, in reading and writing order.
const char16_t* const kWaypointNames[] = {u"Proximity", u"Temperature", u"Depth", u"DisplayMode", u"Categories"};
const char16_t* const kTrackPointNames[] = {u"Temperature", u"Depth"};
const char16_t* const kRouteNames[] = {u"IsAutoNamed"};
const char16_t* const kCategoriesNames[] = {u"Category"};


} // namespace

DisplayMode_t::DisplayMode_t(const xml::String_t& value) : xml::String_t(value)
{
    // The comparison is exact: "symbolonly" matches none of the three texts and throws, so no
    // object comes into being.
    const std::wstring& text = Get();
    if (text != L"SymbolOnly" && text != L"SymbolAndName" && text != L"SymbolAndDescription")
        throw glo::OutOfRange_t("GPXX2_DisplayMode_t", 47);
}

Categories_t::Categories_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
{
    const gpx::detail::Children_t children(element, kCategoriesNames);
    // Category may repeat, so all matches are taken in document order. With none, the list stays
    // empty.
    for (const xercesc::DOMElement* child : children.All(0)) Category.emplace_back(child, stream);
}

void Categories_t::WriteContent(const xml::DomElement_t& element) const { xml::WriteAll(Category, element, L"Category"); }

Placement_t Placement_t::Standard()
{
    // A default Placement_t sets neither value, so records that need the standard location and
    // prefix must ask for them here.
    return Placement_t{std::wstring(gpx::kGpxxSchemaLocation), std::wstring(gpx::kGpxxPrefix)};
}

// The namespace is fixed and only location and prefix vary. The optional fields start out default
// and are filled by the caller.
WaypointExtension_t::WaypointExtension_t(const Placement_t& placement)
    : xml::Wildcard_t(std::wstring(gpx::kGpxxNamespace), placement.schemaLocation, placement.prefix, false)
{
}

WaypointExtension_t::WaypointExtension_t(xercesc::DOMElement* element, xml::IStream_t& stream)
    : xml::Wildcard_t(xml::DomElement_t(element))
{
    const gpx::detail::Children_t children(element, kWaypointNames);
    // First returns null for a missing child and the earliest one for a repeated child, and
    // Optional_t receives that pointer as it is. Slot 3, for example, is DisplayMode. Its reading
    // constructor is used here, so the text is not checked against the three known values.
    Proximity = xml::Optional_t<Meters_t>(children.First(0), stream);
    Temperature = xml::Optional_t<DegreesCelsius_t>(children.First(1), stream);
    Depth = xml::Optional_t<Meters_t>(children.First(2), stream);
    DisplayMode = xml::Optional_t<DisplayMode_t>(children.First(3), stream);
    Categories = xml::Optional_t<Categories_t>(children.First(4), stream);
}

void WaypointExtension_t::WriteContent(const xml::DomElement_t& element) const
{
    Proximity.Write(element, L"Proximity");
    Temperature.Write(element, L"Temperature");
    Depth.Write(element, L"Depth");
    DisplayMode.Write(element, L"DisplayMode");
    Categories.Write(element, L"Categories");
}

TrackPointExtension_t::TrackPointExtension_t(const Placement_t& placement)
    : xml::Wildcard_t(std::wstring(gpx::kGpxxNamespace), placement.schemaLocation, placement.prefix, false)
{
}

TrackPointExtension_t::TrackPointExtension_t(xercesc::DOMElement* element, xml::IStream_t& stream)
    : xml::Wildcard_t(xml::DomElement_t(element))
{
    const gpx::detail::Children_t children(element, kTrackPointNames);
    // Temperature is slot 0 here but slot 1 in a waypoint, because each record has its own name
    // table.
    Temperature = xml::Optional_t<DegreesCelsius_t>(children.First(0), stream);
    Depth = xml::Optional_t<Meters_t>(children.First(1), stream);
}

void TrackPointExtension_t::WriteContent(const xml::DomElement_t& element) const
{
    Temperature.Write(element, L"Temperature");
    Depth.Write(element, L"Depth");
}

RouteExtension_t::RouteExtension_t(bool isAutoNamed, const Placement_t& placement)
    : xml::Wildcard_t(std::wstring(gpx::kGpxxNamespace), placement.schemaLocation, placement.prefix, false),
      IsAutoNamed(isAutoNamed)
{
}

RouteExtension_t::RouteExtension_t(xercesc::DOMElement* element, xml::IStream_t& stream)
    : xml::Wildcard_t(xml::DomElement_t(element))
{
    const gpx::detail::Children_t children(element, kRouteNames);
    // The flag is not optional, so a missing child ends the construction with an exception. The
    // name passed last only feeds the message, while the index selects the child.
    IsAutoNamed = xml::Boolean_t(gpx::detail::RequireChild(children, 0, element, kRouteNames[0]), stream);
}

void RouteExtension_t::WriteContent(const xml::DomElement_t& element) const
{
    IsAutoNamed.WriteAsChild(element, L"IsAutoNamed");
}

xml::WildcardPtr_t MakeRouteExtension(bool isAutoNamed)
{
    // The new record goes straight into a WildcardPtr_t, so callers never handle a raw pointer.
    return xml::WildcardPtr_t(new RouteExtension_t(isAutoNamed, Placement_t::Standard()));
}

} // namespace gpxx2
