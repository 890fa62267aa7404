// Fuzz target: label reading over an LBL subfile made of the input, in every encoding, with
// and without the multilingual form, and collation over a sort table made of the input.
//
// Input: byte 0 the label encoding, byte 1 the code page selector, then the LBL subfile (its
// header gives the sections); the same bytes serve as a sort table file.

#include "mapengine/objects/MDB_Label.h"
#include "mapengine/queries/MDB_LabelRead.h"
#include "mapengine/objects/MDB_LblPlaces.h"
#include "mapengine/queries/MDB_LblCities.h"
#include "mapengine/objects/MDB_ObjInfo.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/reading/MDB_Srt.h"

#include "support/SUP_MapFiles.h"
#include "FUZZ_Check.h"

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    static const std::uint16_t kCodePages[4] = {1252, 932, 950, 1250};
    const std::uint8_t encoding = data[0] % 14;
    const std::uint16_t codePage = kCodePages[data[1] & 3];
    auto image = std::make_shared<support::MemImage_t>(1 + data[1] % 31);
    const support::Bytes_t file(data + 2, data + size);
    image->Put("FUZZ.LBL", file);
    image->Put("FUZZ.RGN", file);
    image->Put("FUZZ.SRT", file);
    MDB_map_type map;
    std::strcpy(map.name, "FUZZ");
    map.location = support::MemImage_t::Location(image);
    if (MDB_read_lbl_hdr(&map) == MDB_OK) {
        map.lbl.encoding = encoding;
        map.lbl.code_page = codePage;
        MDB_file_open(map.location, &map.rgn.file, "FUZZ.RGN");
        char text[64];
        for (std::uint32_t offset : {1u, 2u, 7u, 0x80000000u | 3u}) {
            for (std::uint32_t flags : {0u, 0x1u, std::uint32_t{MDB_LBLF_MULTILINGUAL}, 0x4u | 0x2u}) {
                std::uint32_t end = 0;
                std::memset(text, 0x55, sizeof text);
                const int st = MDB_lbl_read_text(&map, offset, text, sizeof text, flags, &end);
                fuzzsupport::Require(st >= 0 && st <= 3, "status in range");
                fuzzsupport::Require(std::memchr(text, 0, sizeof text) != nullptr, "text terminated");
            }
            std::uint32_t off = offset;
            MDB_read_label(&map, &off, MDB_LBL_KIND_OFFSET, text, 10, MDB_LBLF_UI_TEXT);
            fuzzsupport::Require(std::memchr(text, 0, 10) != nullptr, "short buffer terminated");
        }
        MDB_city_search_type ws;
        ws.mode = data[1] & 0x3F;
        if (MDB_city_first(&map, "B", false, data[0] & 1 ? 1 : -1, -1, &ws, nullptr) == MDB_OK)
            for (int i = 0; i < 8 && MDB_city_next(&map, &ws) == MDB_OK; ++i) {}
        std::uint32_t number = 1;
        MDB_read_label(&map, &number, MDB_LBL_KIND_POSTAL_CODE, text, sizeof text, 0);
    }
    // Information blocks of every kind over the same bytes, as if they were RGN data.
    if (MDB_file_open(map.location, &map.rgn.file, "FUZZ.RGN") == MDB_OK || MDB_file_is_open(map.rgn.file)) {
        static const struct { int cls; std::uint16_t type; std::uint8_t subtype; } kinds[] = {
            {12, 0x43, 1}, {12, 0x41, 8}, {18, 0x101, 0}, {18, 0x102, 0}, {18, 0x104, 0}, {18, 0x109, 3},
            {18, 0x10B, 0}, {12, 0x44, 0}, {2, 0x81, 4}};
        for (const auto& k : kinds) {
            std::uint32_t pos = data[0] % 8;
            MDB_obj_info_type info;
            const std::uint32_t before = pos;
            if (MDB_info_read(&map, k.cls, k.type, k.subtype, &pos, &info) == MDB_OK)
                fuzzsupport::Require(pos > before && pos <= size - 2, "block stepped over inside the data");
        }
    }
    MDB_srt_type srt;
    if (MDB_srt_open_at(&srt, map.location, "FUZZ.SRT", data[0], data[1]) == MDB_OK) {
        const char* a = "ab\x82\xA0" "ch";
        const char* b = "a\xE9" "b chx";
        const int r = MDB_srt_strncmp(&srt, a, b, 16, 8);
        fuzzsupport::Require(r >= -1 && r <= 1, "comparison result in range");
        MDB_srt_strncmp(&srt, b, a, 16, 0);
        MDB_lbl_strlen(&srt, b);
        MDB_srt_strstr(&srt, b, "b c");
        MDB_srt_base_char(&srt, 0xE9);
    }
    MDB_close_map(&map);
    return 0;
}
