#ifndef LOC_DOCUMENT_H
#define LOC_DOCUMENT_H
// LOC_Document.h - a LOC waypoint file, read and validated against the LOC schema.

#include "glo/GLO_Exception.h"
#include "glo/GLO_NonCopyable.h"
#include "glo/GLO_SmartPtr.h"
#include "loc/LOC_Types.h"
#include "xml/XML_NamespaceMap.h"

#include <cstdint>
#include <memory>
#include <string>

namespace udb {
class Database_t;
}
namespace xml {
class IStream_t;
}

namespace loc {

inline constexpr std::uint16_t kLocSchemaId = 10600;

// The file's root is not a LOC root.
class InvalidLocFile_t : public glo::Exception_t {
public:
    InvalidLocFile_t(const char* sourceFile, unsigned line, std::string message = {});
};

// No namespace, schema kLocSchemaId, root "loc".
xml::SchemaTable_t MakeSchemaTable();

class Document_t : public glo::NonCopyable_t {
public:
    // Reads the file. A file that cannot be read, is malformed or does not validate throws
    // xml::Exception_t naming line and column; another root throws loc::InvalidLocFile_t.
    explicit Document_t(const std::string& path);
    // The same for a document in memory.
    static std::unique_ptr<Document_t> FromText(const std::string& bytes);
    virtual ~Document_t() = default;

    const loc1::Loc_t& GetRoot() const { return *root_; }

    // Adds every waypoint to the database, in file order, as one change: its identifier the name,
    // its text the comment, a type "Geocache" (any case) the geocache symbol, the link's address
    // the link. A waypoint whose name and record are already there is skipped; other name
    // collisions are resolved as the GPX import does. All or nothing: a failure undoes the
    // import and throws gpx::InvalidGpxFile_t naming the waypoint. The caller ends the transaction.
    void Import(udb::Database_t& database) const;

private:
    Document_t() = default;
    void Read(xml::IStream_t& stream);
    glo::SmartPtr_t<loc1::Loc_t> root_;
};

} // namespace loc

#endif
