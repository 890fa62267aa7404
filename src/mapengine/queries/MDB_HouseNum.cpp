// MDB_HouseNum.cpp - house-number text: formatting for display and the readings of a typed
// number.

#include "mapengine/queries/MDB_HouseNum.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Converts between a stored house number (an integer plus a format byte) and its text. The
// formatter takes a code from the format's low five bits and a variant from its high three, then
// splits the integer by the divisors of that code. The parser works the other way: one scan breaks
// the text into prefix, first number, middle mark, second number and suffix, and each code whose
// shape fits adds a candidate packed with the matching multipliers. The two must change together,
// or a parsed number no longer prints as typed.
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

char letter(std::int32_t k)
{
    return static_cast<char>('A' + k);
}

// N, S, E, W by variant; a blank for 4 to 7.
char direction(unsigned v)
{
    static const char kDir[] = "NSEW";
    return v < 4 ? kDir[v] : ' ';
}

// The two letters of a grid address by variant.
const char kGrid[8][2] = {{'N', 'W'}, {'N', 'E'}, {'S', 'W'}, {'S', 'E'},
                          {'E', 'S'}, {'E', 'N'}, {'W', 'N'}, {'W', 'S'}};

// Caps the upper end only; packed values are computed in 64 bits, so they reach this point without
// wrapping.
std::int32_t saturate(std::int64_t v)
{
    return static_cast<std::int32_t>(v > kMax ? kMax : v);
}

std::int64_t pow10(int i)
{
    std::int64_t p = 1;
    while (i-- > 0) p *= 10;
    return p;
}

bool isLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isDirection(char c)
{
    return c == 'N' || c == 'S' || c == 'E' || c == 'W';
}

int directionOf(char c)
{
    return c == 'N' ? 0 : c == 'S' ? 1 : c == 'E' ? 2 : 3;
}

// What one scan of a typed number found.
struct Scan_t {
    std::int64_t first = 0;
    std::int64_t second = 0;
    int d1 = 0;  // digits of the first number
    int d2 = 0;  // digits of the second number
    // Zeros typed before the second number's first significant digit: "005" gives d2 = 3 and z2 =
    // 2, so d2 - z2 is the fewest digits that hold the value.
    int z2 = 0;  // leading zeros of the second number
    int prefixes = 0;
    char prefix[4] = {};
    char middle = 0;
    char suffix = 0;
    bool zeroFirst = false;
};

// Adds a digit; beyond nine digits the value stays saturated.
void addDigit(std::int64_t* value, int digit)
{
    *value = *value * 10 + digit;
    if (*value > kMax) *value = kMax;
}

// Splits the text in one pass. Characters other than digits, capital letters and the hyphen are
// skipped, so blanks do not matter and lower-case letters are not seen. Null text gives an empty
// scan.
Scan_t scan(const char* text)
{
    Scan_t s;
    if (!text) return s;
    s.zeroFirst = text[0] == '0';
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            if (s.d2 > 0 || s.middle) {
                if (s.second == 0 && c == '0') ++s.z2;
                addDigit(&s.second, c - '0');
                ++s.d2;
            } else {
                addDigit(&s.first, c - '0');
                ++s.d1;
            }
        } else if (isLetter(c) || c == '-') {
            if (s.d1 == 0) {
                // Marks past the fourth are counted but not stored; the count then matches none of
                // the prefix shapes.
                if (s.prefixes < 4) s.prefix[s.prefixes] = c;
                ++s.prefixes;
            } else if (s.d2 == 0) {
                // A later mark replaces an earlier one until a digit of the second number arrives.
                s.middle = c;
            } else {
                s.suffix = c;
                break;
            }
        }
    }
    // With no second number the mark was trailing, so "12E" ends with suffix E and no middle.
    if (s.middle && s.d2 == 0) {
        s.suffix = s.middle;
        s.middle = 0;
    }
    return s;
}

// Collects candidates while room is left.
struct Out_t {
    MDB_hnum_type* out;
    std::uint8_t room;
    std::uint8_t count = 0;
    void add(unsigned code, unsigned variant, std::int64_t number)
    {
        // Candidates beyond the room are dropped silently, so the order of the add calls decides
        // which survive.
        if (count >= room) return;
        out[count].format = MDB_hnum_format(code, variant);
        out[count].number = saturate(number);
        ++count;
    }
};

void prefixCandidates(const Scan_t& s, Out_t* o)
{
    const std::int64_t a = s.prefix[0] - 'A';
    const std::int64_t b = s.prefix[1] - 'A';
    // The letters act as base-26 digits above three decimal ones: AB12 gives (0 * 26 + 1) * 1000 +
    // 12 = 1012.
    const std::int64_t two = (a * 26 + b) * 1000 + s.first;
    if (s.prefixes == 2) {
        o->add(16, 0, two);
        o->add(16, 1, two);
        return;
    }
    const char third = s.prefix[2];
    const std::int64_t three = ((a * 26 + b) * 26 + (third - 'A')) * 1000 + s.first;
    if (s.prefixes == 3 && isLetter(third)) {
        o->add(16, 2, three);
        o->add(16, 3, three);
    } else if (s.prefixes == 3 && third == '-') {
        // A typed hyphen puts the hyphenated variant first; without one the plain variant leads.
        o->add(16, 1, two);
        o->add(16, 0, two);
    } else if (s.prefixes == 4 && isLetter(third) && s.prefix[3] == '-') {
        o->add(16, 3, three);
        o->add(16, 2, three);
    }
}

// The grid variant whose first letter is the prefix and second the middle letter, or -1.
int gridVariant(char first, char second)
{
    for (int v = 0; v < 8; ++v)
        if (kGrid[v][0] == first && kGrid[v][1] == second) return v;
    return -1;
}

} // namespace

// Writes at most size - 1 characters and a terminator. Unknown codes, and variants 4 to 7 of code
// 16, give empty text.
void MDB_fmt_house_number(char* text, int size, std::int32_t number, std::uint8_t format)
{
    if (!text || size <= 0) return;
    char work[16] = {};
    const unsigned code = format & 0x1F;
    const unsigned v = format >> 5;
    const std::int32_t n = number;
    const auto put = [&work](const char* fmt, auto... args) { std::snprintf(work, sizeof work, fmt, args...); };
    switch (code) {
    case 0: put("%d", n); break;
    case 1:
    case 2:
    case 3:
    // Four codes of eight variants cover the alphabet: K is index 10, thus code 2, variant 2.
    case 4: put("%c%d", letter(static_cast<std::int32_t>((code - 1) * 8 + v)), n); break;
    case 5: put("%c%d", direction(v), n); break;
    case 6: put("%d%c", n, v == 0 ? 'E' : v == 1 ? 'W' : ' '); break;
    case 7: put("%d%c%03d", n / 1000, direction(v), n % 1000); break;
    case 8: put("%c%d%c%03d", kGrid[v][0], n / 1000, kGrid[v][1], n % 1000); break;
    case 9: put("%c%d%c%04d", kGrid[v][0], n / 10000, kGrid[v][1], n % 10000); break;
    case 10: put("%c%d%c%05d", kGrid[v][0], n / 100000, kGrid[v][1], n % 100000); break;
    case 11: put("%d-%02d", n / 100, n % 100); break;
    case 12: put("%d-%03d", n / 1000, n % 1000); break;
    case 13: put("%d-%04d", n / 10000, n % 10000); break;
    // Keeps one or more leading zeros below 10000: 5 prints as 005, 123 as 0123.
    case 14: put(n < 100 ? "%03d" : n < 1000 ? "%04d" : "%05d", n); break;
    case 15: put("%d%c%d", n / 26000, letter((n % 26000) / 1000), n % 1000); break;
    case 16:
        if (v == 0 || v == 1)
            put(v == 0 ? "%c%c%d" : "%c%c-%d", letter(n / 26000), letter((n % 26000) / 1000), n % 1000);
        else if (v == 2 || v == 3)
            put(v == 2 ? "%c%c%c%d" : "%c%c%c-%d", letter(n / 676000), letter((n % 676000) / 26000),
                letter((n % 26000) / 1000), n % 1000);
        break;
    default: break;
    }
    text[size - 1] = 0;
    std::strncpy(text, work, static_cast<std::size_t>(size - 1));
}

// Returns the number of candidates written: 0 without an output or room, otherwise at least 1.
std::uint8_t MDB_parse_house_number(const char* text, MDB_hnum_type* out, std::uint8_t room)
{
    if (!out || room == 0) return 0;
    const Scan_t s = scan(text);
    Out_t o{out, room};
    const bool plain = s.d2 == 0 && !s.suffix;
    if (s.prefixes == 0 && plain && s.d1 > 0) {
        o.add(0, 0, s.first);
        if (s.zeroFirst) o.add(14, 0, s.first);
    }
    if (s.prefixes == 1 && isLetter(s.prefix[0]) && plain) {
        const int k = s.prefix[0] - 'A';
        o.add(1 + (k >> 3), k & 7, s.first);
        // A direction letter fits two codes: N12 yields code 2, variant 5 and then code 5, variant
        // 0.
        if (isDirection(s.prefix[0])) o.add(5, directionOf(s.prefix[0]), s.first);
    }
    if (s.prefixes >= 2 && s.prefixes <= 4 && isLetter(s.prefix[0]) && isLetter(s.prefix[1]) && !s.middle && plain)
        prefixCandidates(s, &o);
    if ((s.suffix == 'E' || s.suffix == 'W') && s.prefixes == 0 && s.d2 == 0)
        o.add(6, s.suffix == 'E' ? 0 : 1, s.first);
    if (isLetter(s.middle) && !s.suffix && s.prefixes == 0 && s.d1 > 0 && s.d2 >= 1 && s.d2 <= 3) {
        // 12B34 packs to (12 * 26 + 1) * 1000 + 34 = 313034; at most three digits are accepted
        // after the letter so that they stay below the 1000 multiplier.
        o.add(15, 0, (s.first * 26 + (s.middle - 'A')) * 1000 + s.second);
        if (isDirection(s.middle)) o.add(7, directionOf(s.middle), s.first * 1000 + s.second);
    }
    // The typed width does not settle the code, so each width from the significant digits up to
    // five is offered, narrowest first. N12W345 gives 12345 with code 8, 1200345 with code 10 and
    // 120345 with code 9 between them.
    if (s.prefixes == 1 && isLetter(s.middle) && !s.suffix && s.d2 >= 1 && s.d2 <= 5) {
        const int v = gridVariant(s.prefix[0], s.middle);
        if (v >= 0)
            for (int i = s.d2 - s.z2; i <= 5; ++i)
                if (i >= 3) o.add(static_cast<unsigned>(i + 5), static_cast<unsigned>(v), s.first * pow10(i) + s.second);
    }
    // Same widening for hyphens, from two to four digits: 12-34 gives 1234, 12034 and 120034 with
    // codes 11, 12 and 13.
    if (s.middle == '-' && s.prefixes == 0 && !s.suffix && s.d2 >= 1 && s.d2 <= 4)
        for (int i = s.d2 - s.z2; i <= 4; ++i)
            if (i >= 2) o.add(static_cast<unsigned>(i + 9), 0, s.first * pow10(i) + s.second);
    // Text that fits no shape falls back to its first number as a plain one, 0 if it has no
    // digits.
    if (o.count == 0) o.add(0, 0, s.first);
    return o.count;
}
