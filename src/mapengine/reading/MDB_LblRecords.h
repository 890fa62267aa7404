#ifndef MDB_LBLRECORDS_H
#define MDB_LBLRECORDS_H
// MDB_LblRecords.h - the LBL part of the per-map record: the header fields and section
// descriptors.

#include "mapengine/reading/MDB_Files.h"

#include <cstdint>
#include <vector>

// A section descriptor of the LBL header.
struct MDB_lbl_section_type {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint16_t rec_size = 0;
    std::int32_t count = 0;  // length / record size, 0 when unknown
    std::uint32_t word = 0;
};

enum MDB_lbl_section : int {
    MDB_LBL_COUNTRIES, MDB_LBL_REGIONS, MDB_LBL_CITIES, MDB_LBL_POINT_INDEX, MDB_LBL_POINT_PROPS,
    MDB_LBL_POINT_TYPES, MDB_LBL_POSTAL_CODES, MDB_LBL_HIGHWAYS, MDB_LBL_EXITS, MDB_LBL_HIGHWAY_DATA,
    MDB_LBL_MARINE, MDB_LBL_TEXT_ENTITIES, MDB_LBL_PREFECTURES, MDB_LBL_JP_CITIES, MDB_LBL_HOUSING_AREAS,
    MDB_LBL_MULTILINGUAL, MDB_LBL_WORD_TABLE, MDB_LBL_NUMBER_PREFIXES, MDB_LBL_NUMBER_SUFFIXES,
    MDB_LBL_SECTIONS,
};

struct MDB_lbl_info_type {
    MDB_file_ptr file;
    std::uint32_t label_offset = 0;
    std::uint32_t label_length = 0;
    std::uint8_t label_shift = 0;
    std::uint8_t encoding = 0;
    std::uint16_t code_page = 0;
    std::uint8_t flags = 0;  // bits 0/1 cities, 2 regions, 3 countries
    MDB_lbl_section_type section[MDB_LBL_SECTIONS];
    std::uint8_t point_props_shift = 0;
    std::uint16_t sort_id[2] = {};
    std::uint32_t sort_words[4] = {};
    std::uint32_t spare_word = 0;  // the word after the sort table sections, kept
    std::uint32_t tide_words[3] = {};
    std::uint8_t text_entity_bytes[2] = {};
    std::uint32_t postal_suffix[3] = {};
    std::vector<std::uint8_t> work[2];  // the label reader's working buffers
    std::uint32_t hdr_offset = 0;
    std::uint16_t hdr_length = 0;
};

#endif
