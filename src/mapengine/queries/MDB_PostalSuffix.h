#ifndef MDB_POSTALSUFFIX_H
#define MDB_POSTALSUFFIX_H
// MDB_PostalSuffix.h - the postal-code suffix table of a map's LBL subfile: groups of entries
// that share one postal code of the map, each entry with a few suffix characters; the text of
// an entry is the postal code's label followed by its suffix.

#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

// The text of entry `entry` of the group at byte offset `group` of the table, cut to
// length - 1 characters and terminated. Status 0; 1 for a map without the table or without
// postal codes, a group beyond the table, more than 256 entries or an entry not in the group
// (no text then); otherwise the status of the Huffman table or of reading the label.
int MDB_lbl_postal_suffix_text(MDB_map_type* map, std::uint32_t group, std::uint16_t entry, char* buffer,
                               std::uint16_t length, std::uint32_t format_flags);

#endif
