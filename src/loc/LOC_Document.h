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

private:
    Document_t() = default;
    void Read(xml::IStream_t& stream);
    glo::SmartPtr_t<loc1::Loc_t> root_;
};

} // namespace loc

#endif
