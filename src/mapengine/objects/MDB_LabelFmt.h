#ifndef MDB_LABELFMT_H
#define MDB_LABELFMT_H
// MDB_LabelFmt.h - raw label text to display text: the two parts around a separator, a leading
// shield code replaced by its prefix text, and the marked part of a name.

#include <cstdint>

// Control bytes of raw label text.
enum : unsigned char {
    MDB_LBL_SEPARATOR = 0x1D,     // between a first and a second part
    MDB_LBL_MARK_START = 0x1E,    // marked part starts, shown after a blank
    MDB_LBL_MARK_END = 0x1F,      // marked part ends, followed by a blank
    MDB_LBL_MARK_START_NB = 0x1B, // marked part starts, no blank
    MDB_LBL_MARK_END_NB = 0x1C,   // marked part ends, no blank
};

// Formatting flags (bits of the label reader's flag word).
enum : std::uint32_t {
    MDB_FMT_RAW = 0x1,             // keep separator and markers
    MDB_FMT_MARKED_PART = 0x2,     // the marked part only; a shield code becomes a blank
    MDB_FMT_SHIELD_PREFIX = 0x4,   // leading shield code replaced by its prefix text
    MDB_FMT_SECOND_PART = 0x10,    // the part after the separator
    MDB_FMT_SECOND_ONLY = 0x80,    // the part after the separator; none gives an empty text
    MDB_FMT_CONTOUR = 0x100,       // markers untouched
    MDB_FMT_HEIGHT = 0x200,        // start markers become blanks
    MDB_FMT_DEPTH = 0x1000,        // markers untouched
    MDB_FMT_HEIGHT2 = 0x2000,      // start markers become blanks
    MDB_FMT_SHIELD_MARK = 0x20000, // with the prefix: a no-blank start marker after it
    MDB_FMT_AFTER_MARKED = 0x40000,// the part after the marked part only
    MDB_FMT_PREFIX_VARIANT = 0x80000, // prefix texts in their second variant
};

// Formats text in place inside a buffer of size bytes; the text stays NUL-terminated. Returns 0.
int MDB_fmt_label(char* text, int size, std::uint32_t flags);

#endif
