// Fuzz target: text entities read whole over a fixture map whose LBL subfile is the input.
//
// Input: byte 0 selects the block size of the image and the entity offsets read; the rest is
// the LBL subfile.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/reading/MDB_Status.h"
#include "mapengine/objects/MDB_TextEntities.h"

#include "support/SUP_MapBuilder.h"
#include "FUZZ_Check.h"

#include <memory>
#include <vector>

namespace {

const support::BuiltMap_t& TextEntitiesFixture()
{
    static const support::BuiltMap_t built = [] {
        support::MapDesc_t d;
        d.name = "FUZZ";
        d.levels = {{0, 24}};
        d.subdivs.resize(1);
        // 'a' 0, 'b' 10, 'c' 110, NUL 111.
        d.tables = {support::HuffTable(0, 3, 8, false, {{0, 1, 0}, {4, 2, 1}, {6, 3, 2}}, {}, {'a', 'b', 'c', 0})};
        return support::BuildMap(d);
    }();
    return built;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint8_t sel = data[0];
    const support::Bytes_t lbl(data + 1, data + size);
    auto image = std::make_shared<support::MemImage_t>(1 + sel % 31);
    support::BuiltMap_t built = TextEntitiesFixture();
    built.files["FUZZ.LBL"] = lbl;
    built.InstallInto(*image);
    MDB_map_type map;
    if (MDB_open_map(&map, "FUZZ", nullptr, support::MemImage_t::Location(image)) != MDB_OK) return 0;
    for (std::uint32_t entity : {0u, 1u, std::uint32_t(sel >> 5), 0xFFFFFFu}) {
        std::vector<MDB_text_entity_type> parts;
        const int st = MDB_text_entities_read(&map, entity, &parts);
        fuzzsupport::Require(st >= 0 && st <= 3, "status in range");
        std::size_t total = 0;
        for (const MDB_text_entity_type& p : parts) {
            fuzzsupport::Require(p.kind <= 7, "kind in range");
            total += p.text.size();
        }
        fuzzsupport::Require(total <= 8 * lbl.size(), "text bounded by the subfile");
    }
    MDB_close_map(&map);
    return 0;
}
