#ifndef GPX_RECORDFIELDS_H
#define GPX_RECORDFIELDS_H
// GPX_RecordFields.h - the fields the records above the points have in both GPX versions: those
// of routes and tracks, of a file's description (GPX 1.1's metadata, GPX 1.0's root) and of the
// roots. Each is read by the version's table of places (GPX_RecordTables.h) and read and written
// in schema order in runs, between which each version reads and writes the fields of its own.

#include "gpx/GPX_Children.h"
#include "gpx/GPX_Read.h"
#include "gpx/GPX_Time.h"
#include "xml/XML_Element.h"
#include "xml/XML_Optional.h"
#include "xml/XML_SchemaBuiltin.h"

#include <cstddef>
#include <string>
#include <vector>

namespace gpx::detail {

// Defined with the point sink (GPX_PointSink.h), where the records instantiate it.
template <class T, class Take_t>
std::vector<T> ReadPoints(const Children_t& children, std::size_t index, const xercesc::DOMElement* parent,
                          xml::IStream_t& stream, Take_t take);

// A route's or track's fields before its points: name to src, then the version's own (link or
// url and urlname), then number, then the version's own again (type and extensions, or other
// namespaces' elements).
struct RouteFields_t {
    // Places: Route10Places_t or Route11Places_t.
    template <class Places>
    void ReadFirst(const Children_t& children, xml::IStream_t& stream, Places)
    {
        name = ReadOptional<xml::String_t>(children, Places::kName, stream);
        cmt = ReadOptional<xml::String_t>(children, Places::kCmt, stream);
        desc = ReadOptional<xml::String_t>(children, Places::kDesc, stream);
        src = ReadOptional<xml::String_t>(children, Places::kSrc, stream);
    }
    template <class Places>
    void ReadNumber(const Children_t& children, xml::IStream_t& stream, Places)
    {
        number = ReadOptional<xml::UnsignedInt_t>(children, Places::kNumber, stream);
    }
    // name to src.
    void WriteFirst(const xml::DomElement_t& element) const;
    void WriteNumber(const xml::DomElement_t& element) const;

    xml::Optional_t<xml::String_t> name;
    xml::Optional_t<xml::String_t> cmt;
    xml::Optional_t<xml::String_t> desc;
    xml::Optional_t<xml::String_t> src;
    xml::Optional_t<xml::UnsignedInt_t> number;
};

// -90, 90, -180 and 180 degrees (which 0 to 3), the ends of both versions' latitude and
// longitude types.
const xml::Decimal_t& DegreeBound(int which);

// A box in degrees, its four corners as attributes; both versions' boundsType, of the version's
// latitude and longitude types.
template <class Latitude, class Longitude>
class Bounds_t : public xml::Element_t {
public:
    Bounds_t() = default;
    Bounds_t(const Latitude& minlat, const Longitude& minlon, const Latitude& maxlat, const Longitude& maxlon)
        : minlat(minlat), minlon(minlon), maxlat(maxlat), maxlon(maxlon)
    {
    }
    Bounds_t(const xercesc::DOMElement* element, xml::IStream_t& stream)
        : minlat(ReadAttribute<Latitude>(element, u"minlat", stream)),
          minlon(ReadAttribute<Longitude>(element, u"minlon", stream)),
          maxlat(ReadAttribute<Latitude>(element, u"maxlat", stream)),
          maxlon(ReadAttribute<Longitude>(element, u"maxlon", stream))
    {
    }
    void WriteContent(const xml::DomElement_t& element) const override
    {
        minlat.WriteAsAttribute(element, L"minlat");
        minlon.WriteAsAttribute(element, L"minlon");
        maxlat.WriteAsAttribute(element, L"maxlat");
        maxlon.WriteAsAttribute(element, L"maxlon");
    }

    Latitude minlat;
    Longitude minlon;
    Latitude maxlat;
    Longitude maxlon;
};

// What describes a file: name and desc, then the version's own (author, copyright and links, or
// author, email, url and urlname), then time, keywords and bounds. Bounds: the version's
// boundsType.
template <class Bounds>
struct DescriptionFields_t {
    // Places: Metadata11Places_t or Root10Places_t.
    template <class Places>
    void ReadFirst(const Children_t& children, xml::IStream_t& stream, Places)
    {
        name = ReadOptional<xml::String_t>(children, Places::kName, stream);
        desc = ReadOptional<xml::String_t>(children, Places::kDesc, stream);
    }
    template <class Places>
    void ReadSecond(const Children_t& children, xml::IStream_t& stream, Places)
    {
        time = ReadOptional<gpx::DateTime_t>(children, Places::kTime, stream);
        keywords = ReadOptional<xml::String_t>(children, Places::kKeywords, stream);
        bounds = ReadOptionalOrDrop<Bounds>(children, Places::kBounds, stream);
    }
    void WriteFirst(const xml::DomElement_t& element) const
    {
        name.Write(element, L"name");
        desc.Write(element, L"desc");
    }
    void WriteSecond(const xml::DomElement_t& element) const
    {
        time.Write(element, L"time");
        keywords.Write(element, L"keywords");
        bounds.Write(element, L"bounds");
    }

    xml::Optional_t<xml::String_t> name;
    xml::Optional_t<xml::String_t> desc;
    xml::Optional_t<gpx::DateTime_t> time;
    xml::Optional_t<xml::String_t> keywords;
    xml::Optional_t<Bounds> bounds;
};

// A root's waypoints, routes and tracks, and its two attributes. A root read from a file that
// failed validation may lack the attributes: its version is then the root's own, its creator
// empty.
template <class Wpt, class Rte, class Trk>
struct RootFields_t {
    RootFields_t(const wchar_t* version, const xml::String_t& creator)
        : version(std::wstring(version)), creator(creator)
    {
    }
    RootFields_t() = default;

    // Places: Root10Places_t or Root11Places_t; take: the point sink's member that hands over
    // the root's waypoints.
    template <class Places, class Take_t>
    void ReadLists(const Children_t& children, const xercesc::DOMElement* element, xml::IStream_t& stream, Places,
                   Take_t take)
    {
        wpt = ReadPoints<Wpt>(children, Places::kWpt, element, stream, take);
        rte = ReadList<Rte>(children, Places::kRte, stream);
        trk = ReadList<Trk>(children, Places::kTrk, stream);
    }
    void ReadAttributes(const xercesc::DOMElement* element, xml::IStream_t& stream, const wchar_t* ownVersion)
    {
        version = ReadAttributeOr(element, u"version", stream, xml::String_t(std::wstring(ownVersion)));
        creator = ReadAttributeOr(element, u"creator", stream, xml::String_t(std::wstring()));
    }
    void WriteAttributes(const xml::DomElement_t& element) const
    {
        version.WriteAsAttribute(element, L"version");
        creator.WriteAsAttribute(element, L"creator");
    }
    void WriteLists(const xml::DomElement_t& element) const
    {
        xml::WriteAll(wpt, element, L"wpt");
        xml::WriteAll(rte, element, L"rte");
        xml::WriteAll(trk, element, L"trk");
    }

    std::vector<Wpt> wpt;
    std::vector<Rte> rte;
    std::vector<Trk> trk;
    xml::String_t version;
    xml::String_t creator;
};

} // namespace gpx::detail

#endif
