/*
 * Binds three small document types to C++ classes in both directions. On reading, a constructor
 * takes a DOM element and picks its attributes and children by name, handing the stream on to each
 * member; on writing, WriteContent puts the same names back in schema order. The namespace maps
 * tie a namespace and root name to a factory, and a schema id to the text that the resource loader
 * returns. A SchemaResources_t therefore has to be alive while schemas are being loaded. An
 * element name occurs in the schema, the constructor and WriteContent, and the three must change
 * together.
 */
#ifndef TESTS_XML_XML_TESTBINDING_H
#define TESTS_XML_XML_TESTBINDING_H
// XML_TestBinding.h - a small hand-written binding of the kind the generated ones are, with its
// schemas, served from memory; shared by the xml tests, the benchmark and the fuzz target.
//
// <catalog xmlns="urn:velmor:test:catalog" version="3">      root, factory "catalog"
//   <title>...</title>
//   <item id="1" price="47.5" stock="true">                   zero or more
//     <name>...</name> <when>dateTime</when>? <year>gYear</year>?
//   </item>
//   <extensions> open content of other namespaces </extensions>?
// </catalog>
// <note xmlns="urn:velmor:test:note" text="..."/>            an extension root, factory "note"
// <point lat=".." lon=".."><ele>..</ele>?</point>            no namespace, validated without a location

#include "xml/XML_Element.h"
#include "xml/XML_IStream.h"
#include "xml/XML_Optional.h"
#include "xml/XML_Resources.h"
#include "xml/XML_SchemaBuiltin.h"
#include "xml/XML_Utilities.h"
#include "xml/XML_Wildcards.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace testbinding {

// These must equal the targetNamespace of the schemas below, since they are also the keys of the
// namespace maps.
inline const wchar_t kCatalogNamespace[] = L"urn:velmor:test:catalog";
inline const wchar_t kNoteNamespace[] = L"urn:velmor:test:note";

// The same ids are used by the loader and by the namespace maps. They must differ from one
// another, because the loader returns the first schema whose id matches.
constexpr std::uint16_t kCatalogSchemaId = 9101;
constexpr std::uint16_t kNoteSchemaId = 9102;
constexpr std::uint16_t kPointSchemaId = 9103;

// The xs:sequence fixes the order title, item, extensions, which the writing code has to follow.
// Inside extensions, ##other admits elements of a foreign namespace such as note but not a nested
// catalog, and lax validates an element only if a declaration for it is found.
inline const char kCatalogSchema[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:velmor:test:catalog"
           xmlns="urn:velmor:test:catalog" elementFormDefault="qualified">
  <xs:element name="catalog">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="title" type="xs:string"/>
        <xs:element name="item" type="itemType" minOccurs="0" maxOccurs="unbounded"/>
        <xs:element name="extensions" minOccurs="0">
          <xs:complexType>
            <xs:sequence>
              <xs:any namespace="##other" processContents="lax" minOccurs="0" maxOccurs="unbounded"/>
            </xs:sequence>
          </xs:complexType>
        </xs:element>
      </xs:sequence>
      <xs:attribute name="version" type="xs:unsignedShort" use="required"/>
    </xs:complexType>
  </xs:element>
  <xs:complexType name="itemType">
    <xs:sequence>
      <xs:element name="name" type="xs:string"/>
      <xs:element name="when" type="xs:dateTime" minOccurs="0"/>
      <xs:element name="year" type="xs:gYear" minOccurs="0"/>
    </xs:sequence>
    <xs:attribute name="id" type="xs:unsignedInt" use="required"/>
    <xs:attribute name="price" type="xs:decimal"/>
    <xs:attribute name="stock" type="xs:boolean"/>
  </xs:complexType>
</xs:schema>
)";

inline const char kNoteSchema[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:velmor:test:note"
           elementFormDefault="qualified">
  <xs:element name="note">
    <xs:complexType>
      <xs:attribute name="text" type="xs:string" use="required"/>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

// There is no targetNamespace, so point belongs to no namespace and is registered under the empty
// key in PointNamespaces.
inline const char kPointSchema[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:element name="point">
    <xs:complexType>
      <xs:sequence>
        <xs:element name="ele" type="xs:decimal" minOccurs="0"/>
      </xs:sequence>
      <xs:attribute name="lat" type="xs:decimal" use="required"/>
      <xs:attribute name="lon" type="xs:decimal" use="required"/>
    </xs:complexType>
  </xs:element>
</xs:schema>
)";

// Serves the schemas above as resources of type "XSD" for the life of the object.
class SchemaResources_t {
public:
    // Installs the loader and keeps the one it replaces. The lambda captures nothing, so it does
    // not depend on this object's address or lifetime.
    SchemaResources_t()
        : previous_(xml::SetResourceLoader([](std::uint16_t id, const std::string& type) -> std::string {
              if (type == "XSD" && id == kCatalogSchemaId) return kCatalogSchema;
              if (type == "XSD" && id == kNoteSchemaId) return kNoteSchema;
              if (type == "XSD" && id == kPointSchemaId) return kPointSchema;
              // An unknown id, or a known id with a type other than "XSD", throws instead of
              // returning an empty schema: 9104 ends here.
              throw std::out_of_range("no test resource " + std::to_string(id) + " of type " + type);
          }))
    {
    }
    // Puts back the loader found at construction. Nested objects must therefore end in reverse
    // order of creation, as locals do; otherwise an older loader would replace a newer one.
    ~SchemaResources_t() { xml::SetResourceLoader(previous_); }
    // A copy would restore the previous loader when it ended, while the other object still counted
    // on its own.
    SchemaResources_t(const SchemaResources_t&) = delete;
    SchemaResources_t& operator=(const SchemaResources_t&) = delete;

private:
    xml::ResourceLoader_t previous_;
};

class Item_t : public xml::Element_t {
public:
    Item_t() = default;
    // Attributes and children are looked up by name, so the order of attributes in the document
    // does not matter.
    Item_t(xercesc::DOMElement* element, xml::IStream_t& stream)
        : id(xml::FindAttribute(element, L"id"), stream),
          price(xml::FindAttribute(element, L"price"), stream),
          stock(xml::FindAttribute(element, L"stock"), stream),
          name(xml::FindChildElement(element, L"name"), stream),
          when(xml::FindChildElement(element, L"when"), stream),
          year(xml::FindChildElement(element, L"year"), stream)
    {
    }

    // name, when and year follow the xs:sequence of itemType; in another order the output would
    // not validate. The optional attributes are tested before Get() unwraps them, while the
    // optional children go through Optional_t's own Write.
    void WriteContent(const xml::DomElement_t& element) const override
    {
        id.WriteAsAttribute(element, L"id");
        if (price.IsSet()) price.Get().WriteAsAttribute(element, L"price");
        if (stock.IsSet()) stock.Get().WriteAsAttribute(element, L"stock");
        name.WriteAsChild(element, L"name");
        when.Write(element, L"when");
        year.Write(element, L"year");
    }

    xml::UnsignedInt_t id;
    // Optional_t mirrors the schema: price and stock lack use="required", when and year have
    // minOccurs="0". The plain members are required.
    xml::Optional_t<xml::Decimal_t> price;
    xml::Optional_t<xml::Boolean_t> stock;
    xml::String_t name;
    xml::Optional_t<xml::DateTime_t> when;
    xml::Optional_t<xml::GYear_t> year;
};

class Extensions_t : public xml::Element_t {
public:
    Extensions_t() = default;
    Extensions_t(xercesc::DOMElement* element, xml::IStream_t& stream)
        : content(xml::ReadWildcards(element, stream))
    {
    }
    void WriteContent(const xml::DomElement_t& element) const override
    {
        // Writes in vector order, so the elements keep the order in which they are held.
        for (const xml::WildcardPtr_t& wildcard : content) wildcard->WriteAsChild(element);
    }

    // Held by pointer to the common base, so elements of different types can stand side by side.
    std::vector<xml::WildcardPtr_t> content;
};

class Catalog_t : public xml::Wildcard_t {
public:
    // For building a catalog in memory. version and title start as default values and should be
    // filled before writing, as the schema requires both.
    Catalog_t(const xml::OptString_t& schemaLocation, const xml::OptString_t& prefix, bool declareInstanceNamespace)
        : xml::Wildcard_t(std::wstring(kCatalogNamespace), schemaLocation, prefix, declareInstanceNamespace)
    {
    }
    Catalog_t(xercesc::DOMElement* element, xml::IStream_t& stream)
        : xml::Wildcard_t(xml::DomElement_t(element)),
          version(xml::FindAttribute(element, L"version"), stream),
          title(xml::FindChildElement(element, L"title"), stream),
          extensions(xml::FindChildElement(element, L"extensions"), stream)
    {
        // Items repeat, so they are gathered here and not in the initialiser list. A catalog
        // without items leaves the vector empty, which the schema allows.
        for (xercesc::DOMElement* child : xml::FindChildElements(element, L"item")) items.emplace_back(child, stream);
    }

    // Must equal the key under which CatalogNamespaces registers the factory.
    std::wstring GetName() const override { return L"catalog"; }
    void WriteContent(const xml::DomElement_t& element) const override
    {
        version.WriteAsAttribute(element, L"version");
        title.WriteAsChild(element, L"title");
        xml::WriteAll(items, element, L"item");
        extensions.Write(element, L"extensions");
    }

    xml::UnsignedShort_t version;
    xml::String_t title;
    std::vector<Item_t> items;
    // Unset means no extensions element; a set value with empty content is a different state, an
    // element without children.
    xml::Optional_t<Extensions_t> extensions;
};

class Note_t : public xml::Wildcard_t {
public:
    // Meant for a note placed inside another document: the prefix is fixed to n, there is no
    // schema location, and the instance namespace is not declared.
    explicit Note_t(const std::wstring& value)
        : xml::Wildcard_t(std::wstring(kNoteNamespace), xml::OptString_t(), std::wstring(L"n"), false), text(value)
    {
    }
    Note_t(xercesc::DOMElement* element, xml::IStream_t& stream)
        : xml::Wildcard_t(xml::DomElement_t(element)), text(xml::FindAttribute(element, L"text"), stream)
    {
    }

    std::wstring GetName() const override { return L"note"; }
    void WriteContent(const xml::DomElement_t& element) const override { text.WriteAsAttribute(element, L"text"); }

    xml::String_t text;
};

// Has only the reading constructor, so a point comes from a parsed element, though it can be
// written again.
class Point_t : public xml::Wildcard_t {
public:
    Point_t(xercesc::DOMElement* element, xml::IStream_t& stream)
        : xml::Wildcard_t(xml::DomElement_t(element)),
          lat(xml::FindAttribute(element, L"lat"), stream),
          lon(xml::FindAttribute(element, L"lon"), stream),
          ele(xml::FindChildElement(element, L"ele"), stream)
    {
    }

    std::wstring GetName() const override { return L"point"; }
    void WriteContent(const xml::DomElement_t& element) const override
    {
        lat.WriteAsAttribute(element, L"lat");
        lon.WriteAsAttribute(element, L"lon");
        ele.Write(element, L"ele");
    }

    xml::Decimal_t lat;
    xml::Decimal_t lon;
    xml::Optional_t<xml::Decimal_t> ele;
};

// T is one of the root classes above, which share the constructor from a DOM element and a stream.
template <class T>
xml::WildcardFactoryPtr_t Factory()
{
    return xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<T>());
}

// The catalog namespace with its root, and optionally the note extension.
inline xml::NamespaceMap_t CatalogNamespaces(bool withNotes = true)
{
    xml::NamespaceMap_t namespaces;
    // The first use of the key creates the entry; the next line fills in the same one.
    namespaces[kCatalogNamespace].schemaId = kCatalogSchemaId;
    namespaces[kCatalogNamespace].factories[L"catalog"] = Factory<Catalog_t>();
    // Without notes, neither the schema nor the factory is registered. A note inside extensions
    // then has no declaration, which the lax wildcard tolerates.
    if (withNotes) {
        namespaces[kNoteNamespace].schemaId = kNoteSchemaId;
        namespaces[kNoteNamespace].factories[L"note"] = Factory<Note_t>();
    }
    return namespaces;
}

inline xml::NamespaceMap_t PointNamespaces()
{
    xml::NamespaceMap_t namespaces;
    // The empty string is the key for elements that have no namespace.
    namespaces[L""].schemaId = kPointSchemaId;
    namespaces[L""].factories[L"point"] = Factory<Point_t>();
    return namespaces;
}

} // namespace testbinding

#endif
