#ifndef MDB_LABEL_H
#define MDB_LABEL_H
// MDB_Label.h - label offsets to text: the label encodings (6-bit packed, 7-bit, 8-bit with
// escapes and 2-byte characters, Huffman-compressed with a word table), multilingual forms,
// the choice among a road's labels and the label of any object by kind.
//
// A label offset is 0 (no label), 0xFFFFFFFF (absent), a position in RGN when bit 31 is set,
// else an offset into the LBL label section in units of the label offset shift.

#include "mapengine/core/MDB_Types.h"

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

// A road given by its NET road offset (kind 3).
struct MDB_road_label_rec_type {
    std::int32_t road = -1;
    std::uint32_t label = MDB_LABEL_ABSENT;
    std::uint16_t type = 0;
    std::uint8_t subtype = 0;
};

// A road segment of the NET segment table (kind 7).
struct MDB_road_seg_rec_type {
    std::uint32_t segment = 0;
    std::int32_t road = -1;
    std::uint32_t label = MDB_LABEL_ABSENT;
};

// Writes the object's label, NUL-terminated, into text (with MDB_LBLF_MULTILINGUAL a language
// byte and then the text). A null text or a size of 0 only resolves the label offset into the
// object record. Status 0, 3 for an absent label, 1 bad data, 2 too many escapes.
int MDB_read_label(MDB_map_type* map, void* object, int kind, char* text, int size, std::uint32_t flags);

// Reads and formats the text at a label offset; *end receives the file position after the
// label, its escape payloads and (with MDB_LBLF_MULTILINGUAL) its multilingual form.
int MDB_lbl_read_text(MDB_map_type* map, std::uint32_t offset, char* text, int size, std::uint32_t flags,
                      std::uint32_t* end = nullptr);

// Expands the word-table bytes of a decoded compressed label in place.
int MDB_lbl_expand_words(MDB_map_type* map, char* text, int size);

// The character of a 6-bit code in the first character set: 1 for a code above 63.
int MDB_sixbit_char(int code, char* ch);

// Whether a road label is fit to show: kind is the road's label kind value, number the label's
// place among the road's labels.
bool MDB_is_display_name(int kind, int number, const char* text);

// Chooses the label to show for a road: the first display name in the map language, else the
// first display name, else the first label in the map language, else the first label; with
// prefer_shield a first label that starts with a shield code. With follow set the walk goes on
// from a record's fourth label to the road's next record (the reference that ends the record's
// address block). *road receives the record of the chosen label, *label its offset and *number
// its place among all labels walked. Status 0, or that of reading the first record.
int MDB_road_best_label(MDB_map_type* map, std::int32_t* road, std::uint32_t* label, int* number, bool follow,
                        bool prefer_shield);

// The display choice among up to four road labels: texts (the first 11 characters of each),
// their language numbers and the road's label kind value. Returns the index chosen.
int MDB_choose_road_label(const char* const* texts, const std::uint8_t* languages, int count, int kind,
                          std::uint8_t map_language, bool prefer_shield);

// The label offset that the multilingual list at an RGN position gives for the map language;
// label itself when the list names none. *index receives the entry's place.
int MDB_point_ml_label(MDB_map_type* map, std::uint32_t list_position, std::uint32_t label, std::uint32_t* out,
                       int* index = nullptr);

// Converts a label in the map's code page into the user-interface text (UTF-8) in place; the
// result is cut at a character boundary to fit size.
void MDB_label_to_ui_text(const MDB_map_type* map, char* text, int size);

#endif
