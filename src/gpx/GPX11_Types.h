#ifndef GPX11_TYPES_H
#define GPX11_TYPES_H
// GPX11_Types.h - the records of the GPX 1.1 schema: one class per schema type, fields in schema
// order. Each is read from a parsed element (children by namespace and local name, whatever their
// prefix; unknown children passed over), written into a DOM element in schema order, and copied
// deeply (extension entries are shared).

#include "gpx/GPX_VersionTypes.h"

#include <vector>

namespace gpx11 {

// GPX 1.1's table: latitudes of -90 to 90 degrees, longitudes of -180 up to but not
// including 180.
inline constexpr gpx::detail::DegreeRange_t kLatitudeRange{0, 1, false, "GPX11_latitudeType"};
inline constexpr gpx::detail::DegreeRange_t kLongitudeRange{2, 3, true, "GPX11_longitudeType"};
using latitudeType = gpx::detail::Degrees_t<kLatitudeRange>;
using longitudeType = gpx::detail::Degrees_t<kLongitudeRange>;
using gpx::detail::degreesType, gpx::detail::dgpsStationType, gpx::detail::fixType;

class extensionsType : public xml::Element_t {
public:
    extensionsType() = default;
    explicit extensionsType(std::vector<xml::WildcardPtr_t> entries) : wildcards(std::move(entries)) {}
    extensionsType(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    // Registered extension records and unknown entries (which write nothing), in document order.
    std::vector<xml::WildcardPtr_t> wildcards;
};

class linkType : public xml::Element_t {
public:
    linkType() = default;
    linkType(const xml::Optional_t<xml::String_t>& text, const xml::Optional_t<xml::String_t>& type,
             const xml::String_t& href)
        : text(text), type(type), href(href)
    {
    }
    linkType(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    xml::Optional_t<xml::String_t> text;
    xml::Optional_t<xml::String_t> type;
    xml::String_t href;
};

class emailType : public xml::Element_t {
public:
    emailType() = default;
    emailType(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    xml::String_t id;
    xml::String_t domain;
};

class personType : public xml::Element_t {
public:
    personType() = default;
    personType(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    xml::Optional_t<xml::String_t> name;
    xml::Optional_t<emailType> email;
    xml::Optional_t<linkType> link;
};

class copyrightType : public xml::Element_t {
public:
    copyrightType() = default;
    copyrightType(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    xml::Optional_t<xml::GYear_t> year;
    xml::Optional_t<xml::String_t> license;
    xml::String_t author;
};

using boundsType = gpx::detail::Bounds_t<latitudeType, longitudeType>;

// name and desc, author, copyright and links, then time, keywords and bounds (see
// gpx::detail::DescriptionFields_t), then extensions.
class metadataType : public xml::Element_t, public gpx::detail::DescriptionFields_t<boundsType> {
public:
    metadataType() = default;
    metadataType(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    xml::Optional_t<personType> author;
    xml::Optional_t<copyrightType> copyright;
    std::vector<linkType> link;
    xml::Optional_t<extensionsType> extensions;
};

// A waypoint, route point or track point: the fields both versions share (ele, time, magvar,
// geoidheight, name, cmt, desc, src, sym, type, fix, sat, hdop, vdop, pdop, ageofdgpsdata,
// dgpsid), then GPX 1.1's own.
class wptType : public xml::Element_t, public gpx::detail::PointFields_t {
public:
    wptType() = default;
    wptType(const latitudeType& lat, const longitudeType& lon) : lat(lat), lon(lon) {}
    wptType(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    std::vector<linkType> link;
    xml::Optional_t<extensionsType> extensions;
    latitudeType lat;
    longitudeType lon;

    // From the parts of a point, parsed or collected while parsing.
    wptType(const gpx::detail::PointParts_t& parts, xml::IStream_t& stream);
    // The names of its children, for collecting its parts.
    static const gpx::detail::PointNames_t& ChildNames();
};

class trksegType : public xml::Element_t {
public:
    trksegType() = default;
    trksegType(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    std::vector<wptType> trkpt;
    xml::Optional_t<extensionsType> extensions;
};

// The fields rteType and trkType share, before their points: those of both versions (see
// gpx::detail::RouteFields_t) with GPX 1.1's links, type and extensions.
class routeOrTrackType : public xml::Element_t, public gpx::detail::RouteFields_t {
public:
    std::vector<linkType> link;
    xml::Optional_t<xml::String_t> type;
    xml::Optional_t<extensionsType> extensions;

    // The shared fields as children of element.
    void WriteHead(const xml::DomElement_t& element) const;

protected:
    routeOrTrackType() = default;
    // Reads the shared fields from the children of a route or track.
    void ReadHead(const gpx::detail::Children_t& children, xml::IStream_t& stream);
};

class rteType : public routeOrTrackType {
public:
    rteType() = default;
    rteType(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    std::vector<wptType> rtept;
};

class trkType : public routeOrTrackType {
public:
    trkType() = default;
    trkType(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    std::vector<trksegType> trkseg;
};

using RootFields_t = gpx::detail::RootFields_t<wptType, rteType, trkType>;

// The document root "gpx": metadata, then the waypoints, routes and tracks (see
// gpx::detail::RootFields_t), then extensions.
class gpxType : public gpx::detail::Root_t, public RootFields_t {
public:
    // version "1.1", the GPX 1.1 namespace, no instance namespace flag.
    gpxType(const xml::String_t& creator, const xml::OptString_t& schemaLocation, const xml::OptString_t& prefix);
    // The root read from a file; a missing version is this version's, a missing creator empty.
    gpxType(xercesc::DOMElement* element, xml::IStream_t& stream);
    std::wstring GetName() const override { return L"gpx"; }
    std::unique_ptr<gpx::Document_t> NewDocument() override;
    void WriteContent(const xml::DomElement_t& element) const override;
    // The attributes and what stands before the waypoints.
    void WriteHead(const xml::DomElement_t& element) const;
    // The GPX 1.1 namespace, whatever the namespace of the element the root was read from.
    static std::wstring NamespaceUri();
    // Gives a root read from an element without namespace the standard namespace and no prefix, so
    // that it is written as a standard document.
    void UseStandardNamespace()
    {
        namespace_ = NamespaceUri();
        prefix_ = xml::OptString_t();
    }

    xml::Optional_t<metadataType> metadata;
    xml::Optional_t<extensionsType> extensions;
};

} // namespace gpx11

#endif
