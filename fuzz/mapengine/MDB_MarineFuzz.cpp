// Fuzz target: the marine readers (chart records, light sectors and flashes, text entities), the
// Japanese address tables and the map summary over a small fixture map whose LBL subfile is
// the input.
//
// Input: byte 0 selects the block size and the light's kind and counts, the rest is the LBL
// subfile. The same bytes are appended to the map's RGN subfile, where the lights read them.

#include "mapengine/queries/MDB_JpAddr.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/objects/MDB_Marine.h"
#include "mapengine/network/MDB_MapInfo.h"

#include "support/SUP_MapBuilder.h"
#include "FUZZ_Check.h"

#include <cstring>
#include <memory>

namespace {

const support::BuiltMap_t& Fixture()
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

bool Terminated(const char* text, int size) { return std::memchr(text, 0, static_cast<std::size_t>(size)) != nullptr; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint8_t sel = data[0];
    const support::Bytes_t lbl(data + 1, data + size);
    auto image = std::make_shared<support::MemImage_t>(1 + sel % 31);
    support::BuiltMap_t built = Fixture();
    support::Bytes_t& rgn = built.files.at("FUZZ.RGN");
    const auto tail = static_cast<std::int32_t>(rgn.size());
    rgn.insert(rgn.end(), lbl.begin(), lbl.end());
    built.files["FUZZ.LBL"] = lbl;
    built.InstallInto(*image);
    MDB_map_type map;
    if (MDB_open_map(&map, "FUZZ", nullptr, support::MemImage_t::Location(image)) != MDB_OK) return 0;

    for (std::uint32_t n : {0u, 1u, 2u, 0xFFFFFFFFu}) {
        MDB_marine_info_type info;
        info.number = n;
        const int st = MDB_get_marine_info(&map, &info);
        fuzzsupport::Require(st >= 0 && st <= 3, "marine status in range");
    }

    // Lights at a few positions of the appended bytes.
    for (std::int32_t at : {0, 1, 3}) {
        MDB_obj_info_type aux;
        aux.kind = (sel & 0x20) ? 8 : 7;
        aux.sectors = (sel & 0x40) ? -1 : tail + at;
        aux.extra_pos = (sel & 0x80) ? tail + at + 2 : -1;
        aux.flashes = aux.more = tail + at;
        aux.code7 = aux.code4 = static_cast<std::uint8_t>(sel & 0x7F);
        MDB_light_sctr_sws_type sws;
        MDB_light_sctr_type sector;
        int st = MDB_light_sctr_first(&map, &aux, &sws, &sector);
        for (int i = 0; i < 64 && st == MDB_OK; ++i) {
            fuzzsupport::Require(sector.start <= 0xFFF && (sector.end <= 0xFFF || sector.end == 3600), "bearings in range");
            st = MDB_light_sctr_next(&map, &sws, &sector);
        }
        MDB_light_flash_sws_type fws;
        MDB_light_flash_type flash;
        st = MDB_light_flash_first(&map, &aux, &fws, &flash);
        for (int i = 0; i < 200 && st == MDB_OK; ++i) {
            fuzzsupport::Require(flash.first <= 63 + 127 && flash.second <= 63 + 127, "durations in range");
            st = MDB_light_flash_next(&map, &fws, &flash);
        }
        fuzzsupport::Require(st == MDB_NOT_FOUND || st == MDB_BAD_DATA || st == MDB_OK, "flash status");
    }

    // Text entities with buffers of several sizes.
    for (std::uint32_t entity : {0u, 1u, static_cast<std::uint32_t>(sel)}) {
        for (int room : {0, 1, 3, 64}) {
            char text[64];
            MDB_text_entity_ws_type ws;
            ws.entity = entity;
            ws.text = room > 0 ? text : nullptr;
            ws.size = room;
            int st = MDB_text_entity_first(&map, &ws);
            for (int i = 0; i < 64 && st == MDB_OK; ++i) {
                if (room > 0) fuzzsupport::Require(Terminated(text, room), "text entity terminated");
                st = MDB_text_entity_next(&map, &ws);
            }
            fuzzsupport::Require(st >= 0 && st <= 3, "text entity status in range");
        }
    }

    // Japanese tables: records and the searches.
    for (std::uint32_t n : {1u, 2u, 3u}) {
        MDB_jpn_place_type p;
        MDB_jpn_harea_type a;
        MDB_jpn_pref_get(&map, n, &p);
        MDB_jpn_city_get(&map, n, &p);
        MDB_jpn_harea_get(&map, n, &a);
    }
    char name[32];
    for (const char* key : {"", "A", "\xFF"}) {
        MDB_jpn_search_type ws;
        ws.text = name;
        ws.size = sizeof name;
        ws.mode = sel & 0x08;
        int st = MDB_jpn_pref_first(&map, key, &ws);
        for (int i = 0; i < 16 && st == MDB_OK; ++i) {
            fuzzsupport::Require(Terminated(name, sizeof name), "prefecture name terminated");
            st = MDB_jpn_pref_next(&map, &ws);
        }
        for (std::uint32_t parent : {1u, 2u}) {
            ws.parent = parent;
            st = MDB_jpn_city_first(&map, key, &ws);
            for (int i = 0; i < 16 && st == MDB_OK; ++i) {
                fuzzsupport::Require(ws.current >= ws.first && ws.current <= ws.last, "city inside its prefecture");
                st = MDB_jpn_city_next(&map, &ws);
            }
            st = MDB_jpn_harea_first(&map, key, &ws);
            for (int i = 0; i < 16 && st == MDB_OK; ++i) st = MDB_jpn_harea_next(&map, &ws);
        }
    }

    MDB_map_info_type info;
    std::uint32_t slots[4];
    MDB_get_map_info(&map, &info, 4, slots);
    fuzzsupport::Require(info.level_count <= MDB_LEVELS, "level count in range");
    MDB_close_map(&map);
    return 0;
}
