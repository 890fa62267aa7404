// Reading a large document through the binding layer (parse, validate, bind) and writing it back,
// against a plain DOM parse of the same bytes by the parser alone, measured in the same run.

#include "XML_TestBinding.h"
#include "xml/XML_IStream.h"
#include "xml/XML_OStream.h"
#include "xml/XML_XercesUser.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// A lower bound, not the exact size: the loop in Document() stops after the first item that brings
// the text to 20 * 1048576 = 20971520 bytes or more.
constexpr std::size_t kDocumentBytes = 20u << 20;

// Many small elements with attributes, as track logs and waypoint files are.
const std::string& Document()
{
    // Built once, on the first call, and then shared by reference, so the benchmarks work from
    // identical bytes and the buffer stays valid until program exit.
    static const std::string document = [] {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<catalog xmlns=\"urn:velmor:test:catalog\" version=\"3\">\n  <title>Benchmark</title>\n";
        char item[256];
        for (unsigned i = 0; text.size() < kDocumentBytes; ++i) {
            // The values depend only on i and stay in range for their fields. For i = 31 the price
            // is 31.31, stock is "true" (31 % 3 is 1) and the time is 2004-07-04T07:31:37Z, the
            // seconds being 217 % 60.
            std::snprintf(item, sizeof item,
                          "  <item id=\"%u\" price=\"%u.%02u\" stock=\"%s\">\n    <name>Hut %u on the ridge</name>\n"
                          "    <when>2004-07-%02uT%02u:%02u:%02uZ</when>\n  </item>\n",
                          i, i % 1000, i % 100, i % 3 ? "true" : "false", i, 1 + i % 28, i % 24, i % 60, (i * 7) % 60);
            text += item;
        }
        return text + "</catalog>\n";
    }();
    return document;
}

void BareDomParse(benchmark::State& state)
{
    xml::XercesUser_t user;
    static const XMLCh kLS[] = {u'L', u'S', 0};
    auto* implementation = static_cast<xercesc::DOMImplementationLS*>(
        xercesc::DOMImplementationRegistry::getDOMImplementation(kLS));
    const std::string& bytes = Document();
    for (auto _ : state) {
        // The parser is created and released inside the timed loop, so setup and freeing count. It
        // owns the DOM that parse() returns, which is gone after release().
        xercesc::DOMLSParser* parser = implementation->createLSParser(xercesc::DOMImplementationLS::MODE_SYNCHRONOUS, nullptr);
        parser->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMNamespaces, true);
        // The wrapper adopts the heap-allocated source and deletes it. The final false keeps that
        // source from adopting the bytes, which belong to Document().
        xercesc::Wrapper4InputSource input(new xercesc::MemBufInputSource(
            reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), "bench", false));
        benchmark::DoNotOptimize(parser->parse(&input));
        parser->release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BindingRead(benchmark::State& state)
{
    xml::XercesUser_t user;
    testbinding::SchemaResources_t schemas;
    const xml::NamespaceMap_t namespaces = testbinding::CatalogNamespaces(false);
    std::size_t items = 0;
    for (auto _ : state) {
        xml::IStringStream_t in(Document(), namespaces);
        const xml::WildcardPtr_t root = in.Read();
        // The cast to a reference throws std::bad_cast if the root was bound to another type, so a
        // wrong binding cannot pass as a fast one.
        items = dynamic_cast<const testbinding::Catalog_t&>(*root).items.size();
    }
    state.counters["items"] = static_cast<double>(items);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Document().size()));
}

void BindingWrite(benchmark::State& state)
{
    xml::XercesUser_t user;
    testbinding::SchemaResources_t schemas;
    // Reading happens once, before the loop, so that only writing is timed.
    xml::IStringStream_t in(Document(), testbinding::CatalogNamespaces(false));
    const xml::WildcardPtr_t root = in.Read();
    std::size_t written = 0;
    for (auto _ : state) {
        xml::OStringStream_t out;
        root->WriteDocument(out);
        // Throughput is based on the length of the output, which need not equal that of the source
        // document.
        written = out.GetText().size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
}

// Prints the figures as usual, then the ratio of each run to the bare parse.
class RatioReporter_t : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            // The key drops everything from the first slash: "BindingRead/min_time:2.000" becomes
            // "BindingRead". A name without a slash is kept whole, and a later run with the same
            // key replaces the earlier figure.
            seconds_[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto bare = seconds_.find("BareDomParse");
        // A filter on the command line can leave out the bare parse; then there is nothing to
        // divide by and no ratios are printed.
        if (bare == seconds_.end()) return;
        std::printf("\nDocument: %.1f MB. Ratio to the bare DOM parse (goal for BindingRead: at most 1.50):\n",
                    Document().size() / 1048576.0);
        for (const auto& entry : seconds_)
            std::printf("  %-14s %8.1f ms  %.2f\n", entry.first.c_str(), entry.second, entry.second / bare->second);
    }

private:
    // Time per iteration in the unit set at registration, here milliseconds. The ratios hold only
    // while the benchmarks share one unit.
    std::map<std::string, double> seconds_;
};

} // namespace

// Finalize() looks this function up by its name as text, so renaming it silently drops the ratio
// table.
BENCHMARK(BareDomParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BindingRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BindingWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter_t reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
