#ifndef MDB_TEXTENTITIES_H
#define MDB_TEXTENTITIES_H
// MDB_TextEntities.h - the texts of one text entity, read whole: every part of the entity as one
// text (its pieces joined) with the kind that tells how it is laid out.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>
#include <string>
#include <vector>

// One part of a text entity. The kind is bits 0-2 of the part word: 0 and 3 plain left-aligned
// text, 1 right-aligned, 2 centred, 4 a table in a fixed-pitch face; 5 to 7 are handed on as
// they are stored (the display lays them out like 0).
struct MDB_text_entity_type {
    std::string text;  // in the map's code page
    std::uint8_t kind = 0;
};

// Size of the piece buffer each part is read through.
constexpr int MDB_TEXT_ENTITY_PIECE = 151;

// Appends the parts of entity `entity` (its offset in the text entity table) in stored order.
// 0 when the entity was read to its end, 3 for an entity outside the table or without parts; any other status is
// the reader's failure, with the parts read before it appended. The texts of one entity never
// grow beyond eight times the LBL subfile (a Huffman code takes at least one bit per
// character): a part that would is a failure (1).
int MDB_text_entities_read(MDB_map_type* map, std::uint32_t entity, std::vector<MDB_text_entity_type>* out);

#endif
