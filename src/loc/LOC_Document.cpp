/*
 * Reads a LOC file into a typed tree and imports its waypoints into a database. The path
 * constructor and FromText differ only in their stream; both go through Read, which fills root_ or
 * throws. Import needs that root and passes its loop to gpx::ImportAllOrNothing as a callback.
 */
#include "loc/LOC_Document.h"

#include "gpx/GPX_Database.h"
#include "gpx/GPX_Symbols.h"
#include "udb/UDB_Database.h"
#include "xml/XML_IStream.h"
#include "xml/XML_String.h"

namespace loc {

InvalidLocFile_t::InvalidLocFile_t(const char* sourceFile, unsigned line, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), std::string())
{
}

xml::SchemaTable_t MakeSchemaTable()
{
    xml::SchemaTable_t table;
    xml::SchemaEntry_t& entry = table[L""];
    entry.schemaId = kLocSchemaId;
    entry.factories[L"loc"] = xml::WildcardFactoryPtr_t(new xml::WildcardFactory_t<loc1::Loc_t>());
    return table;
}

Document_t::Document_t(const std::string& path)
{
    xml::IFileStream_t stream(path, MakeSchemaTable());
    Read(stream);
}

std::unique_ptr<Document_t> Document_t::FromText(const std::string& bytes)
{
    // Held by a unique_ptr from the start, so the document is freed if Read throws.
    std::unique_ptr<Document_t> document(new Document_t());
    xml::IStringStream_t stream(bytes, MakeSchemaTable());
    document->Read(stream);
    return document;
}

void Document_t::Read(xml::IStream_t& stream)
{
    const xml::WildcardPtr_t root = stream.Read();
    // The cast yields null for a root of another type as well as for no root, so both end in the
    // same exception.
    auto* locRoot = dynamic_cast<loc1::Loc_t*>(root.Get());
    if (!locRoot) throw InvalidLocFile_t("LOC_Document", 43, "The file is not a LOC file: its root is not \"loc\".");
    root_ = glo::SmartPtr_t<loc1::Loc_t>(locRoot);
}

namespace {

// Compares without regard to case, folding A to Z only, so the result does not depend on the
// locale. "GeoCache" matches; a longer type that merely begins with the word does not.
bool IsGeocacheType(const std::wstring& type)
{
    static const wchar_t kGeocache[] = L"geocache";
    if (type.size() != 8) return false;
    for (std::size_t i = 0; i < 8; ++i) {
        wchar_t c = type[i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != kGeocache[i]) return false;
    }
    return true;
}

} // namespace

void Document_t::Import(udb::Database_t& database) const
{
    glo::Assert(root_.Get() != nullptr, "LOC_Document", 75);
    gpx::ImportAllOrNothing(database, [&](std::string& item) {
        for (std::size_t i = 0; i < root_->waypoints.size(); ++i) {
            // Set before any conversion, so item already names the current waypoint, counted from
            // 1, if a later step throws.
            item = "waypoint " + std::to_string(i + 1);
            const loc1::Waypoint_t& in = root_->waypoints[i];
            udb::WaypointId_t key(udb::Name_t(xml::ToNarrow(in.name.id.Get())));
            udb::Waypoint_t record;
            record.position.SetLatitudeDegrees(in.coord.lat.Get());
            record.position.SetLongitudeDegrees(in.coord.lon.Get());
            record.SetText(xml::ToNarrow(in.name.Get()));
            if (in.type.IsSet() && IsGeocacheType(in.type.Get().Get())) record.symbol = gpx::kGeocacheSymbol;
            if (in.link.IsSet()) record.link = xml::ToNarrow(in.link.Get().Get());
            // Every LOC waypoint is a user waypoint: one equal to a waypoint of its name is not
            // taken over even from a route waypoint.
            const auto found = database.GetWaypoints().find(key);
            // Only a full match is skipped; a record of the same name with other contents goes on
            // to gpx::AddWaypoint.
            if (found != database.GetWaypoints().end() && found->second == record) continue;
            gpx::AddWaypoint(database, key, record);
        }
    });
}

} // namespace loc
