#ifndef GPX_SCHEMATABLES_H
#define GPX_SCHEMATABLES_H
// GPX_SchemaTables.h - the schema tables through which a reading stream validates GPX files and
// finds the classes of their roots and extension elements.

#include "xml/XML_IStream.h"
#include "xml/XML_NamespaceMap.h"

#include <cstdint>

namespace gpx {

// GPX 1.0 namespace: "gpx" -> gpx10::Gpx_t.
xml::SchemaTable_t Gpx10SchemaTable(std::uint16_t schemaId);
// GPX 1.1 namespace: "gpx" -> gpx11::gpxType.
xml::SchemaTable_t Gpx11SchemaTable(std::uint16_t schemaId);
// Extension namespace: "RouteExtension", "TrackPointExtension", "WaypointExtension".
xml::SchemaTable_t GpxxSchemaTable(std::uint16_t schemaId);

// The three above with the program's schema resources, as a GPX file is read with.
xml::SchemaTable_t GpxSchemaTables();

// Adds the entries of `more` that `table` does not hold yet.
void MergeSchemaTable(xml::SchemaTable_t& table, const xml::SchemaTable_t& more);

} // namespace gpx

namespace gpx::detail {

// The bindings of an element tree parsed without validation: the GPX tables, and a root "gpx"
// without namespace read by the version its attribute names (then given the standard
// namespace). Never parses itself.
class BindingStream_t : public xml::IStream_t {
public:
    BindingStream_t();
    xercesc::DOMLSInput* GetInputSource() override { return nullptr; }
};

} // namespace gpx::detail

#endif
