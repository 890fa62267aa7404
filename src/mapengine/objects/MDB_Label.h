#ifndef MDB_LABEL_H
#define MDB_LABEL_H
// MDB_Label.h - label offsets to text: the label encodings (6-bit packed, 7-bit, 8-bit with
// escapes and 2-byte characters, Huffman-compressed with a word table), multilingual forms,
// and the kinds and flags of MDB_read_label (MDB_LabelRead.h).
//
// A label offset is 0 (no label), 0xFFFFFFFF (absent), a position in RGN when bit 31 is set,
// else an offset into the LBL label section in units of the label offset shift.

#include "mapengine/objects/MDB_ObjectRecords.h"
#include "mapengine/reading/MDB_MapRecord.h"

#include <cstdint>

constexpr std::uint32_t MDB_LABEL_ABSENT = 0xFFFFFFFFu;

// Flags of MDB_read_label; bits not listed pass on to MDB_fmt_label.
enum : std::uint32_t {
    MDB_LBLF_NO_EXIT_PREFIX = 0x2,
    MDB_LBLF_TYPE_NAME = 0x8,
    MDB_LBLF_BEST_ROAD_LABEL = 0x20,
    MDB_LBLF_RAIL_TYPE_NAME = 0x40,
    MDB_LBLF_UI_TEXT = 0x800,
    MDB_LBLF_DIRECTION = 0x8000,
    MDB_LBLF_MAP_LANGUAGE = 0x10000,
    MDB_LBLF_BASE_CHARS = 0x100000,
    MDB_LBLF_MULTILINGUAL = 0x200000,
};

// Object kinds of MDB_read_label.
enum : int {
    MDB_LBL_KIND_AREA = 0,
    MDB_LBL_KIND_HIGHWAY = 1,
    MDB_LBL_KIND_LINE = 2,
    MDB_LBL_KIND_ROAD = 3,
    MDB_LBL_KIND_POINT = 4,
    MDB_LBL_KIND_OFFSET = 5,
    MDB_LBL_KIND_POSTAL_CODE = 6,
    MDB_LBL_KIND_ROAD_SEGMENT = 7,
};

// What a text read holds, as far as its reading tells: a byte below 0x20, a byte of 0x80 or
// above (bits of a set; both when it cannot tell).
enum : std::uint8_t { MDB_TEXT_CONTROL = 1, MDB_TEXT_HIGH = 2 };

// Reads and formats the text at a label offset; *end receives the file position after the
// label, its escape payloads and (with MDB_LBLF_MULTILINGUAL) its multilingual form; *seen what
// the text holds (0: plain ASCII that formatting left as it was).
int MDB_lbl_read_text(MDB_map_type* map, std::uint32_t offset, char* text, int size, std::uint32_t flags,
                      std::uint32_t* end = nullptr, std::uint8_t* seen = nullptr);

// Expands the word-table bytes of a decoded compressed label in place.
int MDB_lbl_expand_words(MDB_map_type* map, char* text, int size);

// The character of a 6-bit code in the first character set: 1 for a code above 63.
int MDB_sixbit_char(int code, char* ch);

// Converts a label in the map's code page into the user-interface text (UTF-8) in place; the
// result is cut at a character boundary to fit size.
void MDB_label_to_ui_text(const MDB_map_type* map, char* text, int size);
// Whether the map's code page keeps ASCII as it is in user-interface text (a plain ASCII label
// is then its own).
bool MDB_label_ui_keeps_ascii(const MDB_map_type* map);

#endif
