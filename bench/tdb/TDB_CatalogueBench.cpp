// Opening the product catalogue: 50 installed products, each a product file of 200 maps in 10
// regions with copyrights and names, registered in the standard hives of a scratch folder
// (VELMOR_REGISTRY_DIR). Also one large product file read and checked on its own.

#include "bin/BIN_FileStream.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"

#include "support/SUP_ProductFile.h"
#include "support/SUP_ProductRegistry.h"
#include "support/TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Builds the file's bytes in memory: each region is a composite under parent 0, followed by its
// maps, which name the region as their parent. Regions take ids from 1 and maps from 1001, so the
// two stay apart for up to 1000 regions.
std::string ProductFile(std::uint32_t code, int regions, int mapsPerRegion)
{
    support::ProductHeader_t header;
    header.code = code;
    header.name = "Product " + std::to_string(code);
    support::ProductFile_t file(header);
    std::uint32_t id = 1000;
    for (int r = 1; r <= regions; ++r) {
        file.Composite(static_cast<std::uint32_t>(r), 0, {r * 1000, r * 1000, 0, 0}, "Region " + std::to_string(r));
        for (int m = 0; m < mapsPerRegion; ++m) {
            support::LeafRecord_t leaf;
            leaf.id = ++id;
            leaf.parent = static_cast<std::uint32_t>(r);
            // Map boxes run up a diagonal, touching at the corners: m = 3 gives 400, 400, 300,
            // 300. They depend on m alone, so every region repeats the same boxes.
            leaf.box = {m * 100 + 100, m * 100 + 100, m * 100, m * 100};
            leaf.description = "Map " + std::to_string(id);
            leaf.sizes = {40000, 120000, 9000, 300};
            leaf.names = {"A.TRE", "A.RGN", "A.LBL", "A.NET"};
            file.Leaf(leaf);
        }
    }
    file.FlaggedCopyrights({{0x0A000306u, "Map data Velmor"}, {0x100u, "Survey data"}});
    // Two regions get names here, however many the file holds.
    file.RegionNames({{1, "North"}, {2, "South"}});
    return file.Signed();
}

// The installation, made once per process.
struct Installation_t {
    // The variable is set before the machine and user keys are asked for, so that they lead to the
    // scratch folder; the last argument replaces a value already in the environment.
    Installation_t()
    {
        ::setenv("VELMOR_REGISTRY_DIR", dir.Path().c_str(), 1);
        support::ProductInstallation_t install(dir.Path(), win::LocalMachineKey(), win::CurrentUserKey());
        // 10 regions of 20 maps make the 200 maps of each product. The codes differ, 0x00100001 to
        // 0x00100032.
        for (std::uint32_t i = 1; i <= 50; ++i)
            install.AddProduct("Product " + std::to_string(i), ProductFile(0x00100000 + i, 10, 20));
        registry = std::make_unique<tdb::Registry_t>(install.MakerMachineKey(), install.AppSettingsKey());
        large = dir / "large.tdb";
        // 50 regions of 400 maps: 20,000 maps. The file is written but not added as a product, so
        // the catalogue benchmarks still see 50.
        support::WriteFile(large, ProductFile(0x00200001, 50, 400));
    }

    // Declared first so that it is built before the registry that lies in it and destroyed after
    // it.
    support::TempDir_t dir;
    std::unique_ptr<tdb::Registry_t> registry;
    std::string large;
};

// The first caller builds the installation and later ones share it. Benchmarks call this ahead of
// their loops, or first for the file's bytes, so the building is not timed.
Installation_t& Installed()
{
    static Installation_t installation;
    return installation;
}

void BM_OpenCatalogueOf50Products(benchmark::State& state)
{
    const tdb::Registry_t& registry = *Installed().registry;
    for (auto _ : state) {
        // The directory is built and destroyed in each iteration, so both are in the time.
        const tdb::ProductDir_t products(registry);
        benchmark::DoNotOptimize(products.Count());
    }
}
BENCHMARK(BM_OpenCatalogueOf50Products)->Unit(benchmark::kMillisecond);

// The registry's share of opening the catalogue.
void BM_ReadRegistryEntriesOf50Products(benchmark::State& state)
{
    const tdb::Registry_t& registry = *Installed().registry;
    for (auto _ : state) benchmark::DoNotOptimize(registry.ReadProductEntries().size());
}
BENCHMARK(BM_ReadRegistryEntriesOf50Products)->Unit(benchmark::kMillisecond);

void BM_ReadProductFileOf20000Maps(benchmark::State& state)
{
    // Held in memory, so that the loop measures parsing and not the disk.
    const std::string bytes = support::ReadFile(Installed().large);
    for (auto _ : state) {
        // A new product for each pass, so that no pass adds to the records of the one before. Its
        // construction and destruction are timed too.
        tdb::Product_t product("maps", "base.img", Installed().large, {}, {}, {}, false);
        bin::basic_stringstream in(bytes, std::ios_base::in);
        product.Read(in);
        benchmark::DoNotOptimize(product.GetRegions().Count());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadProductFileOf20000Maps)->Unit(benchmark::kMillisecond);

void BM_CheckIntegrity(benchmark::State& state)
{
    const std::string bytes = support::ReadFile(Installed().large);
    tdb::Product_t product("maps", "base.img", Installed().large, {}, {}, {}, false);
    bin::basic_stringstream in(bytes, std::ios_base::in);
    product.Read(in);
    // The product was read once above; the loop times the check alone. The byte rate below relates
    // that time to the size of the file.
    for (auto _ : state) tdb::ProductDir_t::CheckIntegrity(product);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_CheckIntegrity)->Unit(benchmark::kMillisecond);

// A product file followed by 64 MiB of zeros (empty records of an unknown type), read from a
// file as the catalogue reads it: an old product without signature steps over the padding; a
// signed one is refused by its last bytes without reading it.
// Whole empty records: three bytes each.
constexpr std::size_t kPaddingBytes = 3 * ((64u << 20) / 3);

std::string PaddedProductFile(bool needsSignature)
{
    support::ProductHeader_t header;
    // A file without a signature needs both the older format version and a cleared integrity flag
    // in its header, besides being written by Unsigned().
    if (!needsSignature) {
        header.formatVersion = 300;
        header.integrityFlag = 0;
    }
    support::ProductFile_t file(header);
    file.Composite(1, 0, {}).Copyrights({"Data"});
    // The padding is 3 x 22,369,621 = 67,108,863 bytes, one short of 64 MiB, so that no partial
    // record is left at the end. It follows the signature, so a signed file no longer ends with
    // its signature.
    const std::string bytes = (needsSignature ? file.Signed() : file.Unsigned()) + std::string(kPaddingBytes, '\0');
    // Separate names let both files stand in the scratch folder at once.
    const std::string path = Installed().dir / (needsSignature ? "padded-signed.tdb" : "padded-old.tdb");
    support::WriteFile(path, bytes);
    return path;
}

void ReadPadded(benchmark::State& state, bool needsSignature)
{
    const std::string path = PaddedProductFile(needsSignature);
    for (auto _ : state) {
        // Opened anew in each iteration, so that every read starts at the first byte; the opening
        // is part of the time.
        bin::basic_ifstream in(path);
        tdb::Product_t product("maps", "base.img", path, {}, {}, {}, false);
        // For the signed file the refusal is the result being measured, so the exception ends the
        // read and not the benchmark.
        try {
            product.Read(in, true);
        } catch (const tdb::ProductDir_t::TdbFileError_t&) {
        }
        benchmark::DoNotOptimize(product.GetCopyright().Count());
    }
    // Both cases count the whole padding. The refused file's rate therefore includes bytes it
    // never reads; compare the times instead.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPaddingBytes));
}
void BM_ReadOldProductWith64MiBPadding(benchmark::State& state) { ReadPadded(state, false); }
void BM_RefuseSignedProductWith64MiBPadding(benchmark::State& state) { ReadPadded(state, true); }
BENCHMARK(BM_ReadOldProductWith64MiBPadding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseSignedProductWith64MiBPadding)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
