#ifndef MDB_HOUSENUM_H
#define MDB_HOUSENUM_H
// MDB_HouseNum.h - house numbers as the engine keeps them: a format byte and one 32-bit number
// that packs every part of the written form, so that ranges along a road compare as integers;
// the text form in both directions.
//
// Format byte: bits 0-4 the format code (0 to 16), bits 5-7 the variant v. Codes: 0 "12";
// 1-4 a leading letter ('A' + (code - 1) * 8 + v); 5 a leading direction letter (N S E W by v);
// 6 a trailing E (v 0) or W (v 1); 7 "12E005" (n / 1000, direction letter, n % 1000); 8-10 grid
// addresses "N12W345" with 3, 4 or 5 digits after the second letter; 11-13 "12-05" with 2, 3 or
// 4 digits after the dash; 14 leading zeros ("007", "0123", "01234"); 15 "12A005" (n / 26000,
// letter, n % 1000); 16 two or three leading letters, then the number or a dash and the number.

#include <cstdint>

struct MDB_hnum_type {
    std::uint8_t format = 0;
    std::int32_t number = 0;
};

constexpr std::uint8_t MDB_hnum_format(unsigned code, unsigned variant)
{
    return static_cast<std::uint8_t>((code & 0x1F) | (variant & 7) << 5);
}

// Writes the text of number in the given format, cut to size - 1 characters and terminated.
// An unknown format code gives an empty text.
void MDB_fmt_house_number(char* text, int size, std::int32_t number, std::uint8_t format);

// The readings of a typed house number, most likely first, at most room of them. Returns how
// many were written: at least 1 (the plain number) when room is at least 1, 0 without room.
// Typed numbers too large for the format saturate at the largest 32-bit value.
std::uint8_t MDB_parse_house_number(const char* text, MDB_hnum_type* out, std::uint8_t room);

#endif
