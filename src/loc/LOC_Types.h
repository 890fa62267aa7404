/*
 * Holds a LOC file in memory as a tree of plain values: a root with a vector of waypoints, each
 * with its name, position and two optional children. A record reads itself in the constructor that
 * takes a DOM element and writes itself through WriteContent or, for a text element with an
 * attribute, through WriteAsChild. The members are public, so a tree can equally be filled by hand
 * and then written.
 */
#ifndef LOC_TYPES_H
#define LOC_TYPES_H
// LOC_Types.h - the records of LOC waypoint files (no namespace):
//   <loc version=".." src="..">
//     <waypoint>                                   zero or more
//       <name id="identifier">descriptive name</name>
//       <coord lat="degrees" lon="degrees"/>
//       <type>Geocache</type>?  <link text="..">address</link>?
//     </waypoint>
//   </loc>

#include "xml/XML_Element.h"
#include "xml/XML_Optional.h"
#include "xml/XML_SchemaBuiltin.h"
#include "xml/XML_Wildcards.h"

#include <string>
#include <vector>

namespace loc1 {

using Latitude_t = xml::Decimal_t;
using Longitude_t = xml::Decimal_t;

// A text element with one text attribute (the name's "id", the link's "text").
class TextWithAttribute_t : public xml::String_t {
public:
    // Overridden so that whoever appends the record as a child gets the attribute too; a derived
    // record supplies just WriteOwnAttribute.
    void WriteAsChild(const xml::DomElement_t& parent, const std::wstring& localName) const override;
    // Writes the attribute on the element.
    virtual void WriteOwnAttribute(const xml::DomElement_t& element) const = 0;

protected:
    TextWithAttribute_t() = default;
    TextWithAttribute_t(const std::wstring& text) : xml::String_t(text) {}
    TextWithAttribute_t(const xercesc::DOMNode* node, xml::IStream_t& stream) : xml::String_t(node, stream) {}
};

class Name_t : public TextWithAttribute_t {
public:
    Name_t() = default;
    // The element's text comes first and the attribute second, and both are strings, so swapped
    // arguments compile. Name_t(L"Old mill", L"A1") is written as a name element with id "A1" and
    // text "Old mill".
    Name_t(const std::wstring& text, const std::wstring& id) : TextWithAttribute_t(text), id(id) {}
    Name_t(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteOwnAttribute(const xml::DomElement_t& element) const override;

    xml::String_t id;
};

class Link_t : public TextWithAttribute_t {
public:
    Link_t() = default;
    // The address is the element's content; the member named text is the attribute.
    Link_t(const std::wstring& address, const std::wstring& text) : TextWithAttribute_t(address), text(text) {}
    Link_t(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteOwnAttribute(const xml::DomElement_t& element) const override;

    xml::String_t text;
};

class Position_t : public xml::Element_t {
public:
    Position_t() = default;
    Position_t(double latitude, double longitude) : lat(latitude), lon(longitude) {}
    Position_t(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    // Latitude_t and Longitude_t are the same type, so the compiler does not catch the two being
    // exchanged.
    Latitude_t lat;
    Longitude_t lon;
};

class Waypoint_t : public xml::Element_t {
public:
    Waypoint_t() = default;
    Waypoint_t(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    Name_t name;
    Position_t coord;
    xml::Optional_t<xml::String_t> type;
    xml::Optional_t<Link_t> link;
};

class Loc_t : public xml::Wildcard_t {
public:
    Loc_t(const std::wstring& version, const std::wstring& src);
    Loc_t(xercesc::DOMElement* element, xml::IStream_t& stream);
    // The root names itself here, whereas the other records get their element name from the record
    // that writes them.
    std::wstring GetName() const override { return L"loc"; }
    void WriteContent(const xml::DomElement_t& element) const override;

    std::vector<Waypoint_t> waypoints;
    xml::String_t version;
    xml::String_t src;
};

} // namespace loc1

#endif
