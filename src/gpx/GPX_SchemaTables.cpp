/*
 * Builds the tables that lead from a namespace to its schema id and, within it, from an element
 * name to the factory for its class. Each GPX version and the extensions have a builder of their
 * own, and GpxSchemaTables merges the three results.
 */
#include "gpx/GPX_SchemaTables.h"

#include "gpx/GPX10_Types.h"
#include "gpx/GPX11_Types.h"
#include "gpx/GPXX2_Extensions.h"
#include "gpx/GPX_Constants.h"

namespace gpx {

namespace {

template <class T>
xml::WildcardFactoryPtr_t Factory()
{
    return xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<T>());
}

} // namespace

xml::SchemaTable_t Gpx10SchemaTable(std::uint16_t schemaId)
{
    xml::SchemaTable_t table;
    // Indexing creates the namespace's entry in the new table; the reference lets it be filled in
    // place.
    xml::SchemaEntry_t& entry = table[kGpx10Namespace];
    entry.schemaId = schemaId;
    entry.factories[L"gpx"] = Factory<gpx10::Gpx_t>();
    return table;
}

xml::SchemaTable_t Gpx11SchemaTable(std::uint16_t schemaId)
{
    xml::SchemaTable_t table;
    xml::SchemaEntry_t& entry = table[kGpx11Namespace];
    entry.schemaId = schemaId;
    entry.factories[L"gpx"] = Factory<gpx11::gpxType>();
    return table;
}

xml::SchemaTable_t GpxxSchemaTable(std::uint16_t schemaId)
{
    xml::SchemaTable_t table;
    xml::SchemaEntry_t& entry = table[kGpxxNamespace];
    entry.schemaId = schemaId;
    entry.factories[L"RouteExtension"] = Factory<gpxx2::RouteExtension_t>();
    entry.factories[L"TrackPointExtension"] = Factory<gpxx2::TrackPointExtension_t>();
    entry.factories[L"WaypointExtension"] = Factory<gpxx2::WaypointExtension_t>();
    return table;
}

void MergeSchemaTable(xml::SchemaTable_t& table, const xml::SchemaTable_t& more)
{
    // insert leaves an existing key untouched, so for a namespace in both tables the entry already
    // in table stays whole: neither its schema id nor its factories are combined with the other's.
    for (const auto& entry : more) table.insert(entry);
}

xml::SchemaTable_t GpxSchemaTables()
{
    xml::SchemaTable_t table = Gpx10SchemaTable(kGpx10SchemaId);
    MergeSchemaTable(table, Gpx11SchemaTable(kGpx11SchemaId));
    MergeSchemaTable(table, GpxxSchemaTable(kGpxxSchemaId));
    return table;
}

} // namespace gpx
