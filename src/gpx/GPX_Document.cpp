/*
 * Opens GPX text as a document of version 1.0 or 1.1 and writes such documents out piece by piece.
 * OpenDocument reads with the schemas first; a file that fails validation is opened again and read
 * without them, then has its positions checked. For an import the track points are collected in
 * separate segments by the point sink, and the document and these segments are joined again in
 * ContentToImport. Writing goes through WriteRootPieces, which gets what differs between the
 * versions from DocumentVersion_t.
 */
#include "gpx/GPX_Document.h"

#include "gpx/GPX_Children.h"
#include "gpx/GPX_Exception.h"
#include "gpx/GPX_Export.h"
#include "gpx/GPX_Import.h"
#include "gpx/GPX_PlainPoints.h"
#include "gpx/GPX_PointSink.h"
#include "gpx/GPX_SchemaTables.h"
#include "gpx/GPX_TrackRuns.h"
#include "xml/XML_Exception.h"
#include "xml/XML_IStream.h"
#include "xml/XML_OStream.h"
#include "xml/XML_PieceWriter.h"
#include "xml/XML_SaxReader.h"
#include "xml/XML_String.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/Wrapper4DOMLSInput.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>

#include <functional>
#include <optional>

namespace gpx {

namespace {

// A root "gpx" without namespace: read by the version its attribute names, then given the
// standard namespace.
class UnqualifiedRootFactory_t : public xml::WildcardFactoryBase_t {
public:
    // Only the exact texts "1.0" and "1.1" pick a version. Another text, or no version attribute
    // at all, gives an unknown element, which MakeDocument then refuses as no GPX root.
    xml::Wildcard_t* Create(xercesc::DOMElement* element, xml::IStream_t& stream) override
    {
        const xercesc::DOMAttr* version = detail::FindAttribute(element, u"version");
        const std::wstring text = version ? xml::FromXml(version->getValue()) : std::wstring();
        if (text == L"1.0") {
            auto* root = new gpx10::Gpx_t(element, stream);
            root->UseStandardNamespace();
            return root;
        }
        if (text == L"1.1") {
            auto* root = new gpx11::gpxType(element, stream);
            root->UseStandardNamespace();
            return root;
        }
        return new xml::UnknownWildcard_t(xml::DomElement_t(element));
    }
};

// Every point of a root of either version within the ranges of latitude and longitude.
template <class Root_t>
bool RootPositionsInRange(const Root_t& root)
{
    // The limits themselves are valid, so a longitude of 180 passes and 180.1 fails. A NaN fails
    // as well, because every comparison with it is false.
    const auto ok = [](const auto& point) {
        const double lat = point.lat.Get();
        const double lon = point.lon.Get();
        return lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0;
    };
    for (const auto& point : root.wpt)
        if (!ok(point)) return false;
    for (const auto& route : root.rte)
        for (const auto& point : route.rtept)
            if (!ok(point)) return false;
    for (const auto& track : root.trk)
        for (const auto& segment : track.trkseg)
            for (const auto& point : segment.trkpt)
                if (!ok(point)) return false;
    return true;
}

// Picks the document by the root's own version; anything but a GPX root is no GPX file.
std::unique_ptr<Document_t> MakeDocument(const xml::WildcardPtr_t& root)
{
    // NewDocument is virtual, so the root read from the file decides which document type is made.
    if (auto* gpxRoot = dynamic_cast<detail::Root_t*>(root.Get())) return gpxRoot->NewDocument();
    throw InvalidGpxFile_t(__FILE__, __LINE__, "The file is not a GPX file: its root is not a GPX element \"gpx\".");
}

using DocumentSegmentPoints_t = std::vector<std::vector<ImportedTrackPoint_t>>;

bool PositionsInRange(const DocumentSegmentPoints_t& segments)
{
    // The test negates the valid range instead of asking for values outside it; that way a NaN is
    // refused too.
    for (const auto& segment : segments)
        for (const ImportedTrackPoint_t& point : segment)
            if (!(point.lat >= -90.0 && point.lat <= 90.0 && point.lon >= -180.0 && point.lon <= 180.0)) return false;
    return true;
}

// The second reading of a file that failed validation (see CreateDocument). With segments, track
// points are bound for an import into them (see detail::PointSink_t).
std::unique_ptr<Document_t> ReadWithoutValidation(xml::IStream_t& input, const xml::Exception_t& invalid,
                                                  DocumentSegmentPoints_t* segments)
{
    // Added to each error thrown below, so that the user also learns why the file failed
    // validation in the first place.
    const std::string reason = std::string("\n") + invalid.what();
    detail::BindingStream_t bindings;
    detail::PointSink_t points(bindings);
    if (segments) points.BindTrackPointsForImport();
    // The sink must be in place before the parse, as it takes points while the reader runs.
    bindings.SetElementClaim(&points);
    // The reader gets an empty table and so does not validate. The bindings stream has its own
    // tables, which tell it what objects to make from the elements.
    xml::SaxReader_t reader{xml::SchemaTable_t()};
    xercesc::DOMElement* element = reader.Parse(input.GetInputSource(), &points);
    xml::WildcardPtr_t root;
    // Faults met while binding come out as InvalidGpxFile_t with the reason added. The parse above
    // stands outside the try block, so its own exceptions pass through as they are.
    try {
        root = bindings.CreateRoot(element);
    } catch (const glo::InvalidInput_t& e) {
        throw InvalidGpxFile_t(__FILE__, __LINE__, e.what() + reason);
    } catch (const Exception_t& e) {
        throw InvalidGpxFile_t(__FILE__, __LINE__, e.what() + reason);
    }
    std::unique_ptr<Document_t> document;
    try {
        document = MakeDocument(root);
    } catch (const Exception_t& e) {
        throw InvalidGpxFile_t(__FILE__, __LINE__, e.what() + reason);
    }
    if (segments) *segments = points.TakeImportedSegments();
    // Points bound for an import are collected in the segments, so checking the document alone
    // would miss them.
    const bool inRange = document->PositionsInRange() && (!segments || PositionsInRange(*segments));
    if (!inRange)
        throw InvalidGpxFile_t(__FILE__, __LINE__, "A position of the file lies outside the valid range." + reason);
    document->SetValidationWarning(invalid.what());
    return document;
}

using DocumentOpenStream_t = std::function<std::unique_ptr<xml::IStream_t>(const xml::SchemaTable_t&)>;

// An import's reading with the runs of plain track points taken past the parser (see
// GPX_TrackRuns.h). Null when the file must be read again without them: the parser found a
// fault, which must be told as the parser tells it of the file as it stands.
std::unique_ptr<Document_t> OpenWithTrackRuns(const DocumentOpenStream_t& open, DocumentSegmentPoints_t& segments)
{
    // Declared before the input source that fills it, so it outlives that source and can still be
    // merged after the parse.
    detail::TrackRuns_t runs;
    try {
        std::unique_ptr<xml::IStream_t> strict = open(GpxSchemaTables());
        detail::PointSink_t points(*strict);
        points.BindTrackPointsForImport();
        strict->SetElementClaim(&points);
        // With false the wrapper does not own the input source, which stays with the strict
        // stream; with true the second wrapper deletes the new TrackRunInputSource_t.
        xercesc::Wrapper4DOMLSInput input(strict->GetInputSource(), nullptr, false);
        xercesc::Wrapper4InputSource filtered(new detail::TrackRunInputSource_t(input, runs), true);
        xml::SaxReader_t reader(strict->GetNamespaces());
        const xml::WildcardPtr_t root = strict->CreateRoot(reader.Parse(&filtered, &points));
        std::unique_ptr<Document_t> document = MakeDocument(root);
        // May be set even when the merge below fails and null is returned. That does no harm, as
        // OpenDocument then reads the file again and replaces the segments.
        segments = points.TakeImportedSegments();
        if (!detail::MergeTrackRuns(runs, segments)) return nullptr;
        return document;
    } catch (...) {
        // Even with nothing taken the parser met the file in other pieces, and the first fault
        // it tells may be another (an undecodable byte is found where its piece is decoded).
        return nullptr;
    }
}

// Each attempt calls open for a fresh stream, since the one before has already been read. An
// import can need three: with track runs, with validation only, and without validation. Only an
// InvalidDocument_t leads to the last one; other exceptions of the validating read go to the
// caller.
std::unique_ptr<Document_t> OpenDocument(const DocumentOpenStream_t& open, DocumentSegmentPoints_t* segments)
{
    if (segments)
        if (std::unique_ptr<Document_t> document = OpenWithTrackRuns(open, *segments)) return document;
    std::unique_ptr<xml::IStream_t> strict = open(GpxSchemaTables());
    detail::PointSink_t points(*strict);
    if (segments) points.BindTrackPointsForImport();
    strict->SetElementClaim(&points);
    xml::WildcardPtr_t root;
    try {
        root = strict->ReadStreaming();
    } catch (const xml::InvalidDocument_t& e) {
        // Lets go of the first stream before the same file is opened again.
        strict.reset();
        std::unique_ptr<xml::IStream_t> input = open(xml::SchemaTable_t());
        return ReadWithoutValidation(*input, e, segments);
    }
    strict.reset();
    std::unique_ptr<Document_t> document = MakeDocument(root);
    if (segments) *segments = points.TakeImportedSegments();
    return document;
}

// The warning may be null when the caller does not want it. The segments are moved on together
// with the document, which was read without those track points.
ImportedContent_t DocumentOpenForImport(const DocumentOpenStream_t& open, std::string* warning)
{
    DocumentSegmentPoints_t segments;
    const std::unique_ptr<Document_t> document = OpenDocument(open, &segments);
    if (warning) *warning = document->GetValidationWarning();
    return detail::ContentToImport(*document, std::move(segments));
}

std::unique_ptr<xml::IStream_t> DocumentFileStream(const std::string& path, const xml::SchemaTable_t& tables)
{
    return std::make_unique<xml::IFileStream_t>(path, tables);
}

std::unique_ptr<xml::IStream_t> DocumentTextStream(const std::string& bytes, const xml::SchemaTable_t& tables)
{
    return std::make_unique<xml::IStringStream_t>(bytes, tables);
}

} // namespace

namespace detail {

// Starts from the usual tables and adds a factory for a root without namespace. The change is made
// to a local copy, so the validating reads do not get this factory.
BindingStream_t::BindingStream_t()
    : xml::IStream_t([] {
          xml::SchemaTable_t tables = GpxSchemaTables();
          tables[L""].factories[L"gpx"] = xml::WildcardFactoryPtr_t(new UnqualifiedRootFactory_t());
          return tables;
      }())
{
}

} // namespace detail

namespace {

// The first Get takes the schema type out of the optional, the second the plain value out of the
// schema type.
template <class T>
std::optional<typename T::Value_t> DocumentOptional(const xml::Optional_t<T>& value)
{
    return value.IsSet() ? std::optional<typename T::Value_t>(value.Get().Get()) : std::nullopt;
}

// Writes what a function writes into an element.
class DocumentContent_t : public xml::Element_t {
public:
    // Lets a lambda stand in for an element. The lambdas below capture by reference, so such an
    // object must not outlive what they refer to.
    explicit DocumentContent_t(std::function<void(const xml::DomElement_t&)> content) : content_(std::move(content)) {}
    void WriteContent(const xml::DomElement_t& element) const override { content_(element); }

private:
    std::function<void(const xml::DomElement_t&)> content_;
};

} // namespace

namespace {

// What a version's document does its own way.
template <class Root>
struct DocumentVersion_t;

// The members have the same names and parameters in both specializations, because WriteRootPieces
// calls them for either root. A tail that version 1.0 does not have is therefore an empty
// function.
template <>
struct DocumentVersion_t<gpx10::Gpx_t> {
    static constexpr const char* kFile = "GPX_Document10";
    static constexpr const char* kOtherRoot = "The document's root is not a GPX 1.0 root.";
    static gpx10::Gpx_t Make(const ImportedContent_t& content, const std::wstring& creator)
    {
        return MakeGpx10Root(content, creator, glo::Time_t());
    }
    // Elements of other namespaces after the tracks may declare a namespace on the root itself,
    // which a piece cannot: such a root is written whole.
    static bool WrittenWhole(const gpx10::Gpx_t& root) { return !root.wildcards.empty(); }
    static void SegmentTail(xml::PieceWriter_t&, const gpx10::TrackSeg_t&) {}
    // A point of position, elevation and time only, which the plain point writer writes.
    static bool IsPlain(const gpx10::TrackPoint_t& point)
    {
        return point.OnlyEleAndTime() && !point.course.IsSet() && !point.speed.IsSet() && !point.url.IsSet() &&
               !point.urlname.IsSet() && point.wildcards.empty();
    }
    static void RootTail(xml::PieceWriter_t&, const gpx10::Gpx_t&) {}
};

template <>
struct DocumentVersion_t<gpx11::gpxType> {
    static constexpr const char* kFile = "GPX_Document11";
    static constexpr const char* kOtherRoot = "The document's root is not a GPX 1.1 root.";
    static gpx11::gpxType Make(const ImportedContent_t& content, const std::wstring& creator)
    {
        return MakeGpx11Root(content, creator, glo::Time_t());
    }
    // Extensions are no obstacle to writing in pieces here: RootTail adds them after the last
    // track.
    static bool WrittenWhole(const gpx11::gpxType&) { return false; }
    static bool IsPlain(const gpx11::wptType& point)
    {
        return point.OnlyEleAndTime() && point.link.empty() && !point.extensions.IsSet();
    }
    static void SegmentTail(xml::PieceWriter_t& writer, const gpx11::trksegType& segment)
    {
        if (segment.extensions.IsSet()) writer.Child(segment.extensions.Get(), L"extensions");
    }
    static void RootTail(xml::PieceWriter_t& writer, const gpx11::gpxType& root)
    {
        if (root.extensions.IsSet()) writer.Child(root.extensions.Get(), L"extensions");
    }
};

// The parts go out in the order the schemas demand: head, waypoints, routes, tracks, then the
// extensions. Each Open needs its Close, segment inside track, and Finish comes last.
template <class Root>
void WriteRootPieces(const Root& root, xml::OStream_t& stream, size_t batchSize)
{
    using Version = DocumentVersion_t<Root>;
    if (Version::WrittenWhole(root)) {
        root.WriteDocument(stream);
        return;
    }
    xml::PieceWriter_t writer(stream, root, [&](const xml::DomElement_t& element) { root.WriteHead(element); },
                              batchSize);
    for (const auto& point : root.wpt) writer.Child(point, L"wpt");
    for (const auto& route : root.rte) writer.Child(route, L"rte");
    const DocumentContent_t nothing([](const xml::DomElement_t&) {});
    detail::PlainTrackPoints_t plain(writer);
    for (const auto& track : root.trk) {
        writer.Open(DocumentContent_t([&](const xml::DomElement_t& element) { track.WriteHead(element); }), L"trk");
        for (const auto& segment : track.trkseg) {
            writer.Open(nothing, L"trkseg");
            // Plain points are gathered and written together. For two plain points, one with a
            // link and another plain one, the calls are Add, Add, Flush, Child, Add and the Flush
            // after the loop.
            for (const auto& point : segment.trkpt) {
                if (Version::IsPlain(point)) {
                    plain.Add(point.lat.Get(), point.lon.Get(), DocumentOptional(point.ele),
                              DocumentOptional(point.time));
                    continue;
                }
                // Without this flush the gathered points would come after this one, and the track
                // would change its course.
                plain.Flush();
                writer.Child(point, L"trkpt");
            }
            // Must come before the tail and Close, or the last points would end up behind the
            // extensions or outside their segment.
            plain.Flush();
            Version::SegmentTail(writer, segment);
            writer.Close();
        }
        writer.Close();
    }
    Version::RootTail(writer, root);
    writer.Finish();
}

} // namespace

// The two overloads let RootDocument_t::Write call WritePieces by the type of its root, while the
// template itself stays local.
void WritePieces(const gpx11::gpxType& root, xml::OStream_t& stream, size_t batchSize)
{
    WriteRootPieces(root, stream, batchSize);
}

void WritePieces(const gpx10::Gpx_t& root, xml::OStream_t& stream, size_t batchSize)
{
    WriteRootPieces(root, stream, batchSize);
}

void ExportFile11(const udb::Database_t& database, const CategoryNames_t& categoryNames, const std::wstring& creator,
                  const std::string& path)
{
    // Gathered before the output is opened, so an assertion that fails while reading the database
    // does not touch the file at the path.
    const ImportedContent_t content = ContentOfDatabase(database, categoryNames);
    xml::OFileStream_t stream(path);
    WriteGpx11(stream, content, creator, glo::Time_t());
}

void Document_t::WriteFile(const std::string& path) const
{
    xml::OFileStream_t stream(path);
    Write(stream);
}

void Document_t::Import(udb::Database_t& database, const ImportSettings_t& settings) const
{
    ImportContent(database, ContentToImport(*this), settings);
}

template <class Root>
void RootDocument_t<Root>::Export(const udb::Database_t& database, const CategoryNames_t& categoryNames,
                                  const std::wstring& creator)
{
    using Version = DocumentVersion_t<Root>;
    // The new root is complete before it replaces the old one; if making it throws, the document
    // keeps what it had.
    root_ = glo::SmartPtr_t<Root>(
        new Root(Version::Make(ContentOfDatabase(database, categoryNames), creator)));
}

template <class Root>
void RootDocument_t<Root>::Read(xml::IStream_t& stream)
{
    const xml::WildcardPtr_t root = stream.Read();
    auto* versionRoot = dynamic_cast<Root*>(root.Get());
    // The check comes before the assignment, so a file of the other version leaves the present
    // root in place.
    if (!versionRoot) throw InvalidGpxFile_t(DocumentVersion_t<Root>::kFile, 89, DocumentVersion_t<Root>::kOtherRoot);
    root_ = glo::SmartPtr_t<Root>(versionRoot);
}

template <class Root>
void RootDocument_t<Root>::Write(xml::OStream_t& stream) const
{
    WritePieces(GetRoot(), stream);
}

template <class Root>
ImportedContent_t RootDocument_t<Root>::Content(DocumentSegmentPoints_t* bound) const
{
    return detail::ContentOfRoot(GetRoot(), bound);
}

template <class Root>
bool RootDocument_t<Root>::PositionsInRange() const
{
    return RootPositionsInRange(GetRoot());
}

template <class Root>
const Root& RootDocument_t<Root>::GetRoot() const
{
    // Write, Content and PositionsInRange all get the root through here, so using a document
    // without a root stops at this assertion and not at a null pointer.
    glo::Assert(!IsEmpty(), DocumentVersion_t<Root>::kFile, 102);
    return *root_;
}

// The member functions are defined in this source file, so other sources can link only to the
// versions instantiated here. A further root type needs a line here and its own DocumentVersion_t.
template class RootDocument_t<gpx10::Gpx_t>;
template class RootDocument_t<gpx11::gpxType>;

// Without segments the track points stay in the document, and the reading with track runs is not
// tried.
std::unique_ptr<Document_t> CreateDocument(const std::string& path)
{
    return OpenDocument([&](const xml::SchemaTable_t& tables) { return DocumentFileStream(path, tables); }, nullptr);
}

std::unique_ptr<Document_t> CreateDocumentFromText(const std::string& bytes)
{
    return OpenDocument([&](const xml::SchemaTable_t& tables) { return DocumentTextStream(bytes, tables); }, nullptr);
}

// Unlike CreateDocument, this returns only the content; the document itself ends with the call.
ImportedContent_t ReadContentToImport(const std::string& path, std::string* warning)
{
    return DocumentOpenForImport([&](const xml::SchemaTable_t& tables) { return DocumentFileStream(path, tables); }, warning);
}

ImportedContent_t ReadContentToImportFromText(const std::string& bytes, std::string* warning)
{
    return DocumentOpenForImport([&](const xml::SchemaTable_t& tables) { return DocumentTextStream(bytes, tables); }, warning);
}

} // namespace gpx

// Hands this very object to the document, not a copy, so it must have been created with new, as
// the factories do.
std::unique_ptr<gpx::Document_t> gpx10::Gpx_t::NewDocument()
{
    return std::make_unique<gpx::Document10_t>(glo::SmartPtr_t<gpx10::Gpx_t>(this));
}

std::unique_ptr<gpx::Document_t> gpx11::gpxType::NewDocument()
{
    return std::make_unique<gpx::Document11_t>(glo::SmartPtr_t<gpx11::gpxType>(this));
}
