// Fuzz target: the postal-code suffix table of a map's LBL subfile. The input is 4 bytes of the
// table's flag word, 2 bytes of a group offset and 2 of an entry index, then the table's bytes;
// the map has three postal codes and a Huffman table of 4-bit codes. The text of the given entry
// and of the first entries of the first group is read.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_PostalSuffix.h"

#include "FUZZ_Check.h"
#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapLbl.h"

#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8 || size > 4096) return 0;
    support::LblBuilder_t lbl;
    for (const char* code : {"9490", "9494", "9485"}) lbl.AddPostalCode(lbl.AddLabel(code));
    const std::string built = lbl.Build();
    support::Bytes_t bytes(built.begin(), built.end());
    const auto at = static_cast<std::uint32_t>(bytes.size());
    bytes.insert(bytes.end(), data + 8, data + size);
    support::PutLe(bytes, 0x14E, at, 4);
    support::PutLe(bytes, 0x152, static_cast<std::uint32_t>(size - 8), 4);
    std::uint32_t flags = 0;
    std::memcpy(&flags, data, 4);
    support::PutLe(bytes, 0x156, flags, 4);
    support::MapDesc_t d;
    d.levels = {{0, 24}};
    support::MapSubdiv_t s;
    s.lat = 0x080000;
    s.lon = 0x040000;
    s.halfWidth = 0x100;
    s.halfHeight = 0x100;
    d.subdivs.push_back(s);
    std::vector<std::uint32_t> symbols;
    for (std::uint32_t i = 0; i < 16; ++i) symbols.push_back(i);
    d.tables = {support::HuffTable(0, 4, 8, false, {{0, 4, 0}}, {}, symbols)};
    d.raw["LBL"] = bytes;
    auto image = std::make_shared<support::MemImage_t>();
    support::BuildMap(d).InstallInto(*image);
    MDB_map_type map;
    if (MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)) == MDB_OK) {
        const std::uint32_t group = data[4] | std::uint32_t{data[5]} << 8;
        const std::uint16_t entry = static_cast<std::uint16_t>(data[6] | data[7] << 8);
        char text[16];
        for (int k = -1; k < 4; ++k) {
            std::memset(text, 'x', sizeof text);
            const int st = MDB_lbl_postal_suffix_text(&map, k < 0 ? group : 0, k < 0 ? entry : static_cast<std::uint16_t>(k),
                                                      text, sizeof text, 0);
            fuzzsupport::Require(std::memchr(text, 0, sizeof text) != nullptr, "text terminated");
            fuzzsupport::Require(st != MDB_OK || std::strlen(text) >= 4, "a text holds its postal code");
        }
    }
    MDB_close_map(&map);
    return 0;
}
