// Schemas compiled once per process (xml::KeepCompiledSchemas, which the GPX and LOC fuzz targets
// use): every reading of a document, validating or not, by the whole-document and the streaming
// readers, gives what it gives with the schemas compiled for each reader. The documents are the
// fuzz seeds and damaged copies of them (cut short, a value of the wrong type, an unknown
// element), so that valid and invalid ones alternate.

#include "GPX_SchemaFiles.h"
#include "GPX_StreamingCompare.h"
#include "gpx/GPX_Document.h"
#include "gpx/GPX_Exception.h"
#include "loc/LOC_Document.h"
#include "xml/XML_Exception.h"
#include "xml/XML_OStream.h"
#include "xml/XML_SchemaCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Documents()
{
    std::vector<std::string> docs;
    for (const char* folder : {"gpx", "loc"}) {
        // The first seeds by name (a folder a fuzzer wrote into may hold thousands).
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(std::string(VELMOR_FUZZ_CORPUS) + "/" + folder))
            paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());
        if (paths.size() > 4) paths.resize(4);
        for (const auto& path : paths) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            const std::string doc = s.str();
            docs.push_back(doc);
            docs.push_back(doc.substr(0, doc.size() / 2));
            std::string wrongType = doc;
            if (const std::size_t at = wrongType.find("lat=\""); at != std::string::npos) wrongType.insert(at + 5, "north ");
            docs.push_back(wrongType);
            std::string unknown = doc;
            if (const std::size_t at = unknown.rfind("</"); at != std::string::npos) unknown.insert(at, "<unknown>1</unknown>");
            docs.push_back(unknown);
        }
    }
    return docs;
}

// Everything the fuzz targets read of a document, as comparable text.
std::string Readings(const std::string& bytes)
{
    std::string all;
    try {
        xml::OStringStream_t out;
        gpx::CreateDocumentFromText(bytes)->Write(out);
        all += out.GetText();
    } catch (const std::exception& e) {
        all += std::string("failed: ") + e.what();
    }
    const gpxstream::Outcomes_t o = gpxstream::ReadBothWays(bytes);
    const auto imports = gpxstream::ImportBothWays(bytes);
    all += "\n" + o.dom + "\n" + o.streamed + "\n" + o.plainDom + "\n" + o.plainStreamed + "\n" + imports.first + "\n" +
           imports.second;
    try {
        xml::OStringStream_t out;
        loc::Document_t::FromText(bytes)->GetRoot().WriteDocument(out);
        all += "\n" + out.GetText();
    } catch (const std::exception& e) {
        all += std::string("\nfailed: ") + e.what();
    }
    return all;
}

TEST(XmlSchemaCache, CompiledOnceReadsEveryDocumentAsCompiledEachTime)
{
    fuzzgpx::ServeSchemaFiles();
    const std::vector<std::string> docs = Documents();
    ASSERT_GE(docs.size(), 8u);
    std::vector<std::string> each;
    for (const std::string& d : docs) each.push_back(Readings(d));
    xml::KeepCompiledSchemas();
    // Twice: the first round fills the pools, the second reads from the locked ones.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < docs.size(); ++i) EXPECT_EQ(each[i], Readings(docs[i])) << "document " << i << ", round " << round;
}

} // namespace
