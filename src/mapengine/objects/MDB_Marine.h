#ifndef MDB_MARINE_H
#define MDB_MARINE_H
// MDB_Marine.h - what marine charts carry beyond road maps: the chart information records of
// LBL, the sectors and flash rhythms of navigation lights (RGN data reached through a point's
// information record) and text entities, long texts of several plain or Huffman-coded parts.

#include "mapengine/objects/MDB_ObjInfo.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>
#include <vector>

// A date of a chart record.
struct MDB_marine_date_type {
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint16_t year = 0;
};

// A chart information record. The engine hands the kinds, coordinates and values on as the
// chart stores them.
struct MDB_marine_info_type {
    std::uint32_t number = 0;  // 1-based, set by the caller
    std::uint8_t scale_kind = 0;  // 0, 2 or 4; a stored code of 3 leaves the caller's value
    std::uint8_t chart_kind = 0;
    std::uint8_t chart_type = 0;  // 0 to 28
    std::uint32_t label1 = 0;
    std::uint32_t label2 = 0;
    std::int32_t coord[6] = {};  // semicircles
    std::uint32_t value = 0;
    std::uint32_t label3 = 0;
    std::uint32_t label4 = 0;
    MDB_marine_date_type date1;
    MDB_marine_date_type date2;
    MDB_marine_date_type date3;
    // The chart's text entity: bits 0-15 and 16-23 of its id.
    std::uint16_t text_entity_low = 0;
    std::uint16_t text_entity_high = 0;
};

// 3 for number 0, a record size of 0 or a number beyond the table.
int MDB_get_marine_info(MDB_map_type* map, MDB_marine_info_type* info);

// One sector of a light: bearings in tenths of a degree, clockwise from start to end.
struct MDB_light_sctr_type {
    std::uint16_t start = 0;
    std::uint16_t end = 0;
    std::uint8_t colour = 0;
    std::uint8_t range = 0;
};

struct MDB_light_sctr_sws_type {
    std::uint32_t position = 0;         // next boundary in RGN
    std::uint32_t colour_position = 0;  // colour nibbles in RGN, 0 none
    std::uint16_t first_bearing = 0;
    std::uint16_t prev_bearing = 0;
    std::uint8_t colour = 0;
    std::uint8_t range = 0;
    std::uint16_t sector_start = 0;
    std::uint8_t last = 0;  // the boundary read last closes the list
    std::uint8_t done = 0;
    std::uint16_t count = 0;  // sectors handed out
};

// The light's information record is one of kind 7 (a light with sectors), else 3.
int MDB_light_sctr_first(MDB_map_type* map, const MDB_obj_info_type* aux, MDB_light_sctr_sws_type* ws,
                         MDB_light_sctr_type* sector);
// 3 after the last sector.
int MDB_light_sctr_next(MDB_map_type* map, MDB_light_sctr_sws_type* ws, MDB_light_sctr_type* sector);

// One flash of a light's rhythm: two durations.
struct MDB_light_flash_type {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
};

struct MDB_light_flash_sws_type {
    std::uint32_t position1 = 0;
    std::uint32_t position2 = 0;
    std::uint16_t value1 = 0;
    std::uint16_t value2 = 0;
    std::uint16_t left = 0;  // pairs still to come
    std::uint8_t repeat1 = 0;
    std::uint8_t repeat2 = 0;
};

// Lights of kind 7 and 8; 3 when the light has no flash data.
int MDB_light_flash_first(MDB_map_type* map, const MDB_obj_info_type* aux, MDB_light_flash_sws_type* ws,
                          MDB_light_flash_type* flash);
// 3 when no pair is left.
int MDB_light_flash_next(MDB_map_type* map, MDB_light_flash_sws_type* ws, MDB_light_flash_type* flash);

// Reading state of a text entity. The caller sets the entity offset and the text buffer; each
// call hands out the next piece of text, NUL-terminated; more is set while the current part
// has text left that did not fit.
struct MDB_text_entity_ws_type {
    std::uint32_t entity = 0;  // offset in the text entity table, before its shift
    char* text = nullptr;
    std::int32_t size = 0;
    std::uint32_t position = 0;   // LBL position of the next part, or of the current part's next byte
    std::uint32_t parts = 0;
    std::uint32_t parts_read = 0;
    std::uint32_t remaining = 0;  // plain: bytes of the part left; compressed: decoded bytes left
    std::uint32_t offset = 0;     // decoded bytes handed out of a compressed part
    std::uint32_t decompressed = 0;
    std::uint16_t part_word = 0;  // kept for the caller; bits 0-9 are not interpreted here
    std::uint8_t compression = 0; // bits 10-12 of the part word
    std::uint8_t table = 0;       // Huffman table of a compressed part
    bool more = false;
    std::uint32_t part_end = 0;   // LBL position just after the current part
    std::vector<std::uint8_t> decoded;  // the decoded text of the current compressed part
};

// First: 3 for an entity outside the table; Next: 3 after the last part. 2 when a compressed
// part claims more text than the LBL subfile could hold, or memory runs out.
int MDB_text_entity_first(MDB_map_type* map, MDB_text_entity_ws_type* ws);
int MDB_text_entity_next(MDB_map_type* map, MDB_text_entity_ws_type* ws);

#endif
