#ifndef TESTS_GPX_GPX_STREAMINGCOMPARE_H
#define TESTS_GPX_GPX_STREAMINGCOMPARE_H
// GPX_StreamingCompare.h - the streaming reader beside the whole-document reader, for the tests
// and the fuzz target: each reading of a text as a comparable outcome (the root written again,
// or the failure), and the content an import takes as text.

#include "gpx/GPX_Document.h"
#include "gpx/GPX_Exception.h"
#include "gpx/GPX_Import.h"
#include "gpx/GPX_PointSink.h"
#include "gpx/GPX_SchemaTables.h"
#include "xml/XML_Exception.h"
#include "xml/XML_IStream.h"
#include "xml/XML_OStream.h"
#include "xml/XML_Reader.h"
#include "xml/XML_SaxReader.h"

#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace gpxstream {

inline std::string StreamingNarrow(const std::wstring& text) { return xml::ToNarrow(text); }

// What one reading gives: the root written again, or the exception's kind and text.
inline std::string Outcome(const std::function<xml::WildcardPtr_t()>& read)
{
    try {
        const xml::WildcardPtr_t root = read();
        if (!root || root->GetName().empty()) return "no GPX root";
        xml::OStringStream_t out;
        root->WriteDocument(out);
        return out.GetText();
    } catch (const xml::Exception_t& e) {
        return std::string("xml::Exception_t: ") + e.what();
    } catch (const gpx::Exception_t& e) {
        return std::string("gpx::Exception_t: ") + e.what();
    } catch (const glo::Exception_t& e) {
        return std::string("glo::Exception_t: ") + e.what();
    }
}

struct Outcomes_t {
    std::string dom, streamed;            // validating against the GPX schemas, as a file is opened
    std::string plainDom, plainStreamed;  // without validation, as an invalid file is read again
};

inline Outcomes_t ReadBothWays(const std::string& bytes)
{
    Outcomes_t o;
    const xml::SchemaTable_t tables = gpx::GpxSchemaTables();
    o.dom = Outcome([&] {
        xml::IStringStream_t stream(bytes, tables);
        return stream.Read();
    });
    o.streamed = Outcome([&] {
        xml::IStringStream_t stream(bytes, tables);
        gpx::detail::PointSink_t points(stream);
        stream.SetElementClaim(&points);
        return stream.ReadStreaming();
    });
    o.plainDom = Outcome([&] {
        gpx::detail::BindingStream_t bindings;
        xml::IStringStream_t input(bytes, {});
        xml::Reader_t reader(input.GetInputSource(), {});
        return bindings.CreateRoot(reader.GetRootElement().Get());
    });
    o.plainStreamed = Outcome([&] {
        gpx::detail::BindingStream_t bindings;
        gpx::detail::PointSink_t points(bindings);
        bindings.SetElementClaim(&points);
        xml::IStringStream_t input(bytes, {});
        xml::SaxReader_t reader{xml::NamespaceMap_t()};
        return bindings.CreateRoot(reader.Parse(input.GetInputSource(), &points));
    });
    return o;
}

inline std::string Describe(const std::optional<double>& value) { return value ? std::to_string(*value) : "-"; }

// Everything an import takes from a file, as text; or the failure.
inline std::string DescribeImport(const std::function<gpx::ImportedContent_t(std::string*)>& read)
{
    std::ostringstream out;
    try {
        std::string warning;
        const gpx::ImportedContent_t content = read(&warning);
        out << "warning " << warning << "\n";
        const auto waypoint = [&](const gpx::ImportedWaypoint_t& w) {
            out << " w " << (w.name ? StreamingNarrow(*w.name) : "-") << " " << w.lat << " " << w.lon << " "
                << Describe(w.ele) << " " << StreamingNarrow(w.comment) << " " << w.symbol << " "
                << (w.time ? w.time->GetSeconds() : -1) << " " << StreamingNarrow(w.link) << " "
                << Describe(w.proximity) << Describe(w.temperature) << Describe(w.depth) << " " << w.displayMode
                << " " << w.categories.size() << "\n";
        };
        for (const auto& w : content.waypoints) waypoint(w);
        for (const auto& r : content.routes) {
            out << "rte " << (r.name ? StreamingNarrow(*r.name) : "-") << " " << r.autoNamed << "\n";
            for (const auto& w : r.points) waypoint(w);
        }
        for (const auto& t : content.tracks) {
            out << "trk " << (t.name ? StreamingNarrow(*t.name) : "-") << " " << StreamingNarrow(t.link) << " segments at";
            for (const std::size_t start : t.segmentStarts) out << " " << start;
            out << "\n";
            for (const auto& p : t.points)
                out << " p " << p.lat << " " << p.lon << " " << Describe(p.ele) << " "
                    << (p.time ? p.time->GetSeconds() : -1) << "." << (p.time ? p.time->nanoseconds : 0) << " "
                    << Describe(p.depth) << Describe(p.temperature) << "\n";
        }
        for (const std::string& w : content.warnings) out << "says " << w << "\n";
    } catch (const glo::Exception_t& e) {
        out << "failed: " << e.what();
    }
    return out.str();
}

// The import as the document's records give it, and as read straight from the text. withDocument,
// when given, is handed the document once it is read (so that a caller needs no reading of its own).
inline std::pair<std::string, std::string> ImportBothWays(
        const std::string& bytes, const std::function<void(const gpx::Document_t&)>& withDocument = nullptr)
{
    const std::string fromDocument = DescribeImport([&](std::string* warning) {
        const std::unique_ptr<gpx::Document_t> document = gpx::CreateDocumentFromText(bytes);
        *warning = document->GetValidationWarning();
        if (withDocument) withDocument(*document);
        return gpx::ContentToImport(*document);
    });
    const std::string streamed =
        DescribeImport([&](std::string* warning) { return gpx::ReadContentToImportFromText(bytes, warning); });
    return {fromDocument, streamed};
}

} // namespace gpxstream

#endif
