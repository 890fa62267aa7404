// Writes the seed corpus of the product file reader into <folder>: small valid product files
// made by the test builder, and damaged ones beside them.
//
//   make_tdb_seeds fuzz/corpus/tdb_product

#include "support/SUP_ProductFile.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Writes to a .tmp file and renames it, so the final name never shows a partly written seed. The
// folder is not created here and must exist.
void Put(const std::string& folder, const std::string& name, const std::string& bytes)
{
    const std::string path = folder + "/" + name, temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot replace " + path);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_tdb_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    using namespace support;

    ProductHeader_t header;
    header.firstA = 3;
    header.firstB = 4;
    header.north = 1 << 28;
    header.east = 1 << 27;
    ProductFile_t full(header);
    // The ids tie the records together: the leaf's parent 1 is the composite added below, region
    // name 1 is "North", and the leaf's pair {1, 2} is the key of "Coast". Change them together.
    LeafRecord_t leaf;
    leaf.id = 12;
    leaf.parent = 1;
    leaf.sizes = {1000, 24};
    leaf.names = {"12.TRE", "12.RGN"};
    leaf.pairs = {{1, 2}};
    // The calls add to full itself, which is signed again below for the truncated and damaged
    // seeds.
    full.Composite(1, 0, {100, 200, 0, 50}, "Region")
        .Leaf(leaf)
        .FlaggedCopyrights({{0x0A000306u, "Map data"}, {0x101u, "Hidden"}})
        .RegionNames({{1, "North"}})
        .SubRegionNames({{{1, 2}, "Coast"}})
        .Add('X', "unknown");
    Put(folder, "full.tdb", full.Signed());

    ProductHeader_t old;
    old.formatVersion = 300;
    old.optionalGroups = 0;
    old.integrityFlag = 0;
    // Written unsigned, in line with the integrity flag of 0 set above.
    Put(folder, "old-header.tdb", ProductFile_t(old).Copyrights({"COPYRIGHT 1995-1999 VELMOR LTD."}).Unsigned());

    ProductHeader_t legacy;
    legacy.legacy = true;
    legacy.name = "Harbour Charts West";
    Put(folder, "legacy.tdb", ProductFile_t(legacy).Signed());

    std::string truncated = full.Signed();
    // Cut after signing, so the end of the signed file is gone.
    truncated.resize(truncated.size() / 2);
    Put(folder, "truncated.tdb", truncated);
    std::string damaged = full.Signed();
    // Flips a single bit after signing and keeps the length, so the content no longer matches what
    // was signed.
    damaged[10] ^= 0x20;
    Put(folder, "damaged.tdb", damaged);
    return 0;
}
