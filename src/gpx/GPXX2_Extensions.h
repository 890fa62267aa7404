#ifndef GPXX2_EXTENSIONS_H
#define GPXX2_EXTENSIONS_H
// GPXX2_Extensions.h - the records of the program's GPX extension schema (version 2, prefix
// "gpxx"): waypoint, route and track point extensions, found inside GPX "extensions" elements.

#include "xml/XML_Element.h"
#include "xml/XML_Optional.h"
#include "xml/XML_SchemaBuiltin.h"
#include "xml/XML_Wildcards.h"

#include <string>
#include <vector>

namespace gpxx2 {

using Meters_t = xml::Decimal_t;
using DegreesCelsius_t = xml::Decimal_t;

// "SymbolOnly", "SymbolAndName" or "SymbolAndDescription". Checked only when made from a value;
// a file's text is kept as it stands.
class DisplayMode_t : public xml::String_t {
public:
    DisplayMode_t() = default;
    // Any other text (case counts) throws glo::OutOfRange_t with an empty message.
    explicit DisplayMode_t(const xml::String_t& value);
    DisplayMode_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : xml::String_t(node, stream) {}
};

class Categories_t : public xml::Element_t {
public:
    Categories_t() = default;
    explicit Categories_t(std::vector<xml::String_t> names) : Category(std::move(names)) {}
    Categories_t(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;
    bool operator==(const Categories_t& other) const { return Category == other.Category; }

    std::vector<xml::String_t> Category;
};

// The namespace, schema location and prefix given to records made from values.
struct Placement_t {
    xml::OptString_t schemaLocation;
    xml::OptString_t prefix;
    // The extension schema's location and "gpxx", as the export writes them.
    static Placement_t Standard();
};

class WaypointExtension_t : public xml::Wildcard_t {
public:
    explicit WaypointExtension_t(const Placement_t& placement = Placement_t());
    WaypointExtension_t(xercesc::DOMElement* element, xml::IStream_t& stream);
    std::wstring GetName() const override { return L"WaypointExtension"; }
    void WriteContent(const xml::DomElement_t& element) const override;

    xml::Optional_t<Meters_t> Proximity;
    xml::Optional_t<DegreesCelsius_t> Temperature;
    xml::Optional_t<Meters_t> Depth;
    xml::Optional_t<DisplayMode_t> DisplayMode;
    xml::Optional_t<Categories_t> Categories;
};

class TrackPointExtension_t : public xml::Wildcard_t {
public:
    explicit TrackPointExtension_t(const Placement_t& placement = Placement_t());
    TrackPointExtension_t(xercesc::DOMElement* element, xml::IStream_t& stream);
    std::wstring GetName() const override { return L"TrackPointExtension"; }
    void WriteContent(const xml::DomElement_t& element) const override;

    xml::Optional_t<DegreesCelsius_t> Temperature;
    xml::Optional_t<Meters_t> Depth;
};

class RouteExtension_t : public xml::Wildcard_t {
public:
    RouteExtension_t(bool isAutoNamed, const Placement_t& placement = Placement_t());
    // A missing "IsAutoNamed" throws gpx::InvalidGpxFile_t.
    RouteExtension_t(xercesc::DOMElement* element, xml::IStream_t& stream);
    std::wstring GetName() const override { return L"RouteExtension"; }
    void WriteContent(const xml::DomElement_t& element) const override;

    xml::Boolean_t IsAutoNamed;
};

// The extension entry the export gives a route: its auto-named flag, standard placement.
xml::WildcardPtr_t MakeRouteExtension(bool isAutoNamed);

// The first entry of the list that is of the class T, or null.
template <class T>
const T* FindExtension(const std::vector<xml::WildcardPtr_t>& wildcards)
{
    for (const xml::WildcardPtr_t& wildcard : wildcards)
        if (const T* found = dynamic_cast<const T*>(wildcard.Get())) return found;
    return nullptr;
}

} // namespace gpxx2

#endif
