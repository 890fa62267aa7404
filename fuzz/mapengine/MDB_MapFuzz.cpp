// Fuzz target: opening a map and decoding every object of every level, over a fixture map whose
// subfiles the input patches.
//
// Input: byte 0 options (bit 0 one container file, bit 1 extra precision, bit 2 its second
// refinement form, bit 3 NET and NOD subfiles, bit 4 point classes, bit 5 the class filter, bit 6
// extended points with blocks of grouped address points), byte 1 the peek block size, then
// patches of three bytes each: a 16-bit
// position (bit 15 picks RGN over TRE for separate files) and the byte to store there.

#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/queries/MDB_AddrPoint.h"

#include "support/SUP_MapSamples.h"
#include "FUZZ_Check.h"

#include <cstring>
#include <memory>

namespace {

// Extended points of every subdivision: a plain one, a block of three grouped address points
// with a number, a label, a text in its field and differences of both signs, a block of one
// member, and an address point with its address record (house number, street, city, phone).
void AddGroupBlocks(support::MapSubdiv_t& s)
{
    support::MapExtPoint_t plain;
    plain.type = 5;
    plain.label = 0x44;
    support::MapExtPoint_t block;
    block.dlon = 3;
    block.base = 0x1FF;
    block.extension = 2;
    block.lonSign = 0;
    support::MapAddrMember_t m;
    m.label = 0x12;
    m.number = 0x2B;
    block.members.push_back(m);
    m.number = -1;
    m.kind = 3;
    m.dlon = -2;
    m.dlat = 1;
    block.members.push_back(m);
    m.text = {'1', '2', 'A'};
    m.dlon = 5;
    m.dlat = 0;
    block.members.push_back(m);
    support::MapExtPoint_t single;
    single.members.resize(1);
    support::MapExtPoint_t address;
    address.type = 0x0B;
    address.info = {0xF0, 0x15, 0x00, 0x00, 0xE0, 0x9F, 0xC0, 0x22, 0x11, 0x00, 0x07, 0x00, 0x00};
    s.extPoints = {plain, block, single, address};
    for (support::MapSubdiv_t& c : s.children) AddGroupBlocks(c);
}

void DecodeSubdivision(MDB_map_type* map, std::uint16_t subdivision)
{
    MDB_point_type p;
    MDB_line_type l;
    MDB_area_type a;
    for (std::uint16_t i = 1; i < 40; ++i) {
        p.subdivision = subdivision;
        p.index = i;
        const int ps = MDB_point_decode(map, &p, nullptr);
        MDB_ext_point_info_type info;
        if (ps == MDB_OK) MDB_get_ext_point_info(map, &info, &p, 0);
        l.shape.subdivision = subdivision;
        l.shape.index = i;
        const int ls = MDB_line_decode(map, &l, (i & 1) ? 257 : (2 | MDB_DETAIL_FLAG_BITS), nullptr);
        a.subdivision = subdivision;
        a.index = i;
        const int as = MDB_area_decode(map, &a, nullptr, i % 3);
        fuzzsupport::Require(ps >= 0 && ps <= 3 && ls >= 0 && ls <= 3 && as >= 0 && as <= 3, "status in range");
        if (ps != MDB_OK && ls != MDB_OK && as != MDB_OK) break;
    }
    for (std::uint16_t i = 1; i < 8; ++i) {
        p.subdivision = l.shape.subdivision = a.subdivision = subdivision;
        p.index = l.shape.index = a.index = static_cast<std::uint16_t>(MDB_ID_EXTENDED | i);
        if (MDB_point_decode(map, &p, nullptr) == MDB_OK) {
            MDB_ext_point_info_type info;
            const int is = MDB_get_ext_point_info(map, &info, &p, 0);
            fuzzsupport::Require(is >= 0 && is <= 3, "information status in range");
            fuzzsupport::Require(std::memchr(info.text, 0, sizeof info.text) && std::memchr(info.number, 0, sizeof info.number),
                                 "information texts end inside their buffers");
        }
        MDB_line_decode(map, &l, 257, nullptr);
        MDB_area_decode(map, &a, nullptr, 258);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const std::uint8_t options = data[0];
    const bool container = options & 1;
    support::MapDesc_t desc = support::SmallSampleMap((options & 2) ? 2 : 0, (options & 4) ? 1 : 0);
    desc.container = container;
    desc.withNet = desc.withNod = (options & 8) != 0;
    desc.pointClasses = (options & 16) != 0;
    if (options & 64)
        for (support::MapSubdiv_t& s : desc.subdivs) AddGroupBlocks(s);
    support::BuiltMap_t built = support::BuildMap(desc);
    for (std::size_t i = 2; i + 3 <= size; i += 3) {
        const std::uint32_t at = data[i] | (data[i + 1] << 8);
        support::Bytes_t& file = container ? built.files.begin()->second
                                           : built.files.at((at & 0x8000) ? "12345678.RGN" : "12345678.TRE");
        const std::uint32_t pos = container ? at : (at & 0x7FFF);
        if (pos < file.size()) file[pos] = data[i + 2];
    }
    auto image = std::make_shared<support::MemImage_t>(1 + data[1]);
    built.InstallInto(*image);
    MDB_map_type map;
    if (MDB_open_map(&map, "12345678", nullptr, support::MemImage_t::Location(image)) != MDB_OK) {
        fuzzsupport::Require(map.map_id == 0 && !map.tre.file, "a failed opening leaves the record closed");
        return 0;
    }
    for (int level = 0; level < MDB_LEVELS; ++level) {
        MDB_reset_walk(&map);
        map.query.level = static_cast<std::uint8_t>(level);
        std::uint16_t types[64];
        std::uint32_t masks[64];
        MDB_class_entry_type classes[16];
        std::uint16_t count = 0, classCount = 0;
        MDB_list_point_types(&map, types, 64, &count, masks, classes, 16, &classCount);
        MDB_list_line_types(&map, types, 64, &count, masks, classes, 16, &classCount);
        MDB_criteria_type want;
        want.mode = 1;
        want.types[0x30] = 0xFFFFFFFFu;
        MDB_type_filter_type& filter = map.filter[2];
        MDB_build_type_filter(&map, &want, &map.tre.overview[2], &map.tre.ext_overview[2], 8, &filter);
        map.query.classes = (options & 32) ? MDB_wanted_classes(&map, &filter, &want) : 0;
        int steps = 0;
        while (MDB_next_subdivision(&map, static_cast<std::uint8_t>(level)) == MDB_OK) {
            fuzzsupport::Require(++steps < 100000, "the subdivision walk ends");
            DecodeSubdivision(&map, map.tre.subdiv.number);
        }
    }
    for (std::uint32_t n = 0; n <= map.tre.total_subdivs + 1u && n < 200; ++n)
        DecodeSubdivision(&map, static_cast<std::uint16_t>(n));
    MDB_close_map(&map);
    return 0;
}
