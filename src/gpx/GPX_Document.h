#ifndef GPX_DOCUMENT_H
#define GPX_DOCUMENT_H
// GPX_Document.h - a GPX 1.0 or 1.1 document: one root record, read from a file with version
// detection, written as a whole document.

#include "glo/GLO_NonCopyable.h"
#include "glo/GLO_SmartPtr.h"
#include "gpx/GPX10_Types.h"
#include "gpx/GPX11_Types.h"
#include "gpx/GPX_Database.h"

#include <memory>
#include <string>
#include <vector>

namespace xml {
class IStream_t;
class OStream_t;
}

namespace gpx {

class DocumentIntf_t : public glo::NonCopyable_t {
public:
    virtual ~DocumentIntf_t() = default;
    virtual bool IsEmpty() const = 0;
    // Replaces the root by the one read from the stream; a root of the other version or none at
    // all throws gpx::InvalidGpxFile_t and keeps the previous root.
    virtual void Read(xml::IStream_t& stream) = 0;
    // Writes the root as a whole document; asserts that there is one.
    virtual void Write(xml::OStream_t& stream) const = 0;
};

class Document_t : public DocumentIntf_t {
public:
    // Adds the document's waypoints, routes and tracks to the database as one change (see
    // gpx::ImportContent); the caller ends the database's transaction.
    void Import(udb::Database_t& database, const ImportSettings_t& settings) const;
    // Replaces the root by one made from the database, which is only read; on failure the root
    // stays as it was. The metadata time is the current time.
    virtual void Export(const udb::Database_t& database, const CategoryNames_t& categoryNames,
                        const std::wstring& creator) = 0;

    // Writes the document to a file, which is replaced only once the whole document is written.
    void WriteFile(const std::string& path) const;

    // Empty when the file validated against the schemas. Otherwise the parser's first complaint
    // (with its line and column): the file was read without validation, as far as its content
    // is usable (see CreateDocument).
    const std::string& GetValidationWarning() const noexcept { return warning_; }
    void SetValidationWarning(std::string warning) { warning_ = std::move(warning); }

    // What an import takes from the root (see gpx::ContentToImport); bound, when given, holds
    // the track points bound straight for the import, one list per segment record in order.
    virtual ImportedContent_t Content(std::vector<std::vector<ImportedTrackPoint_t>>* bound) const = 0;
    // Every point of the root lies within -90 to 90 degrees of latitude and -180 to 180 of
    // longitude (a file read without validation may hold others).
    virtual bool PositionsInRange() const = 0;

private:
    std::string warning_;
};

// A document of one GPX version, over the version's root class (gpx10::Gpx_t or gpx11::gpxType).
template <class Root>
class RootDocument_t : public Document_t {
public:
    explicit RootDocument_t(const Root& root) : root_(new Root(root)) {}
    // Takes the root over without copying it.
    explicit RootDocument_t(glo::SmartPtr_t<Root> root) : root_(std::move(root)) {}

    bool IsEmpty() const override { return !root_; }
    void Read(xml::IStream_t& stream) override;
    void Write(xml::OStream_t& stream) const override;
    void Export(const udb::Database_t& database, const CategoryNames_t& categoryNames,
                const std::wstring& creator) override;
    ImportedContent_t Content(std::vector<std::vector<ImportedTrackPoint_t>>* bound) const override;
    bool PositionsInRange() const override;
    // Asserts that there is a root.
    const Root& GetRoot() const;

private:
    glo::SmartPtr_t<Root> root_;
};

extern template class RootDocument_t<gpx10::Gpx_t>;
extern template class RootDocument_t<gpx11::gpxType>;

// GPX 1.0: no extensions; its export writes a route's via points, as GPX 1.1 does.
class Document10_t : public RootDocument_t<gpx10::Gpx_t> {
public:
    using RootDocument_t::RootDocument_t;
};

// GPX 1.1: its export writes a route's via points.
class Document11_t : public RootDocument_t<gpx11::gpxType> {
public:
    using RootDocument_t::RootDocument_t;
};

// Writes the database's content as a GPX 1.1 file: what Document11_t::Export then WriteFile write,
// but as the points are visited (see WriteGpx11). The file is replaced only once it is complete.
void ExportFile11(const udb::Database_t& database, const CategoryNames_t& categoryNames, const std::wstring& creator,
                  const std::string& path);

// Writes the root as Writer_t writes its whole document, byte for byte, but in pieces: the points
// are written batchSize at a time and no tree of the whole document is ever built.
void WritePieces(const gpx11::gpxType& root, xml::OStream_t& stream, size_t batchSize = 512);
// The same for GPX 1.0; a root holding elements of other namespaces of its own is written whole.
void WritePieces(const gpx10::Gpx_t& root, xml::OStream_t& stream, size_t batchSize = 512);

// Opens a GPX file: parsed and validated against the GPX 1.0, GPX 1.1 and extension schemas; the
// namespace of the root "gpx" decides the version. Never returns null.
//
// Files that are well-formed but not valid are common (attributes in the wrong case, elements out
// of order, no namespace at all). Such a file is read again without validation and opened when
// the reader finds what it needs: a root "gpx" of a GPX namespace (or without namespace, with
// version "1.0" or "1.1"), its version and creator, and a latitude and longitude within range on
// every point. The document then carries the validation error as its warning.
//
// Failures: xml::Exception_t when the file cannot be read or is malformed (the message names line
// and column); gpx::InvalidGpxFile_t when the root is not a GPX root or an invalid file's content
// is unusable (the message holds the validation error with its line and column).
std::unique_ptr<Document_t> CreateDocument(const std::string& path);
// The same for a document held in memory (named "String Stream" in messages).
std::unique_ptr<Document_t> CreateDocumentFromText(const std::string& bytes);

// What ContentToImport gives for the document CreateDocument opens, with the same failures, but
// without records of the track points: each is bound straight into the import's form as it is
// parsed, so that a track of millions of points is imported in a fraction of the time and memory.
// warning, when given, receives the document's validation warning.
ImportedContent_t ReadContentToImport(const std::string& path, std::string* warning = nullptr);
ImportedContent_t ReadContentToImportFromText(const std::string& bytes, std::string* warning = nullptr);

} // namespace gpx

#endif
