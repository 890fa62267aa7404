#ifndef GPX10_TYPES_H
#define GPX10_TYPES_H
// GPX10_Types.h - the records of the GPX 1.0 schema. GPX 1.0 has no "extensions" element: elements
// of other namespaces stand directly in gpx, wpt, rtept, rte, trk and trkpt and are kept in each
// record's `wildcards` (extension records of registered schemas, unknown entries otherwise).

#include "gpx/GPX_VersionTypes.h"

#include <vector>

namespace gpx10 {

// GPX 1.0's table: latitudes of -90 to 90 degrees and longitudes of -180 to 180, both ends
// included.
inline constexpr gpx::detail::DegreeRange_t kLatitudeRange{0, 1, false, "GPX10_latitudeType"};
inline constexpr gpx::detail::DegreeRange_t kLongitudeRange{2, 3, false, "GPX10_longitudeType"};
using latitudeType = gpx::detail::Degrees_t<kLatitudeRange>;
using longitudeType = gpx::detail::Degrees_t<kLongitudeRange>;
using gpx::detail::degreesType, gpx::detail::dgpsStationType, gpx::detail::fixType;
using emailType = xml::String_t;

using boundsType = gpx::detail::Bounds_t<latitudeType, longitudeType>;

// A waypoint or route point: the fields both versions share (see gpx11::wptType), then GPX
// 1.0's own.
class Wpt_t : public xml::Element_t, public gpx::detail::PointFields_t {
public:
    Wpt_t() = default;
    Wpt_t(const latitudeType& lat, const longitudeType& lon) : lat(lat), lon(lon) {}
    Wpt_t(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    xml::Optional_t<xml::String_t> url;
    xml::Optional_t<xml::String_t> urlname;
    std::vector<xml::WildcardPtr_t> wildcards;
    latitudeType lat;
    longitudeType lon;

    // From the parts of a point, parsed or collected while parsing.
    Wpt_t(const gpx::detail::PointParts_t& parts, xml::IStream_t& stream);
    // The names of the children of waypoints and track points, for collecting their parts.
    static const gpx::detail::PointNames_t& ChildNames();

protected:
    // With course and speed (track points) after the time.
    void WriteFields(const xml::DomElement_t& element, const xml::Optional_t<degreesType>* course,
                     const xml::Optional_t<xml::Decimal_t>* speed) const;
};

// A track point: a waypoint's fields with course and speed.
class TrackPoint_t : public Wpt_t {
public:
    TrackPoint_t() = default;
    TrackPoint_t(const latitudeType& lat, const longitudeType& lon) : Wpt_t(lat, lon) {}
    TrackPoint_t(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    xml::Optional_t<degreesType> course;
    xml::Optional_t<xml::Decimal_t> speed;

    TrackPoint_t(const gpx::detail::PointParts_t& parts, xml::IStream_t& stream);
};

class TrackSeg_t : public xml::Element_t {
public:
    TrackSeg_t() = default;
    TrackSeg_t(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    std::vector<TrackPoint_t> trkpt;
};

// The fields Rte_t and Trk_t share, before their points: those of both versions (see
// gpx::detail::RouteFields_t) with GPX 1.0's url and urlname and other namespaces' elements.
class RouteOrTrack_t : public xml::Element_t, public gpx::detail::RouteFields_t {
public:
    xml::Optional_t<xml::String_t> url;
    xml::Optional_t<xml::String_t> urlname;
    std::vector<xml::WildcardPtr_t> wildcards;

    // The shared fields as children of element.
    void WriteHead(const xml::DomElement_t& element) const;

protected:
    RouteOrTrack_t() = default;
    void ReadHead(const xercesc::DOMElement* element, const gpx::detail::Children_t& children,
                  xml::IStream_t& stream);
};

class Rte_t : public RouteOrTrack_t {
public:
    Rte_t() = default;
    Rte_t(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    std::vector<Wpt_t> rtept;
};

class Trk_t : public RouteOrTrack_t {
public:
    Trk_t() = default;
    Trk_t(const xercesc::DOMElement* element, xml::IStream_t& stream);
    void WriteContent(const xml::DomElement_t& element) const override;

    std::vector<TrackSeg_t> trkseg;
};

using RootFields_t = gpx::detail::RootFields_t<Wpt_t, Rte_t, Trk_t>;

// The document root "gpx": what describes the file (see gpx::detail::DescriptionFields_t), the
// waypoints, routes and tracks (see gpx::detail::RootFields_t), then other namespaces' elements.
class Gpx_t : public gpx::detail::Root_t,
              public gpx::detail::DescriptionFields_t<boundsType>,
              public RootFields_t {
public:
    // version "1.0", the GPX 1.0 namespace.
    Gpx_t(const xml::String_t& creator, const xml::OptString_t& schemaLocation, const xml::OptString_t& prefix);
    // A missing version is this version's, a missing creator empty.
    Gpx_t(xercesc::DOMElement* element, xml::IStream_t& stream);
    std::wstring GetName() const override { return L"gpx"; }
    std::unique_ptr<gpx::Document_t> NewDocument() override;
    void WriteContent(const xml::DomElement_t& element) const override;
    // The attributes and what stands before the waypoints.
    void WriteHead(const xml::DomElement_t& element) const;
    static std::wstring NamespaceUri();
    // Gives a root read from an element without namespace the standard namespace and no prefix, so
    // that it is written as a standard document.
    void UseStandardNamespace()
    {
        namespace_ = NamespaceUri();
        prefix_ = xml::OptString_t();
    }

    xml::Optional_t<xml::String_t> author;
    xml::Optional_t<emailType> email;
    xml::Optional_t<xml::String_t> url;
    xml::Optional_t<xml::String_t> urlname;
    std::vector<xml::WildcardPtr_t> wildcards;
};

} // namespace gpx10

#endif
