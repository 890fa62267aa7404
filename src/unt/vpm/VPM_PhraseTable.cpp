/*
 * Maps language numbers to voice folder names and phrase numbers to the words that make up a
 * phrase. A caller gets a language's row from FindPhraseRow and passes it with a phrase number to
 * PhraseNames, which splits the phrase text at its blanks. The tables are constant and live as
 * long as the program, so the pointers handed out stay valid. Numbers out of range give a null
 * pointer or an empty list rather than an error.
 */
#include "unt/vpm/VPM_PhraseTable.h"

#include <algorithm>

namespace vpm {

namespace {

// The position in this array is the language number, so an entry inserted or moved changes the
// folder of the languages after it. Number 0 is "AMERICAN ENG" and number 14 is "BRITISH ENG". The
// names contain blanks and therefore do not pass IsPlainBaseName.
constexpr std::array<const char*, 20> kFolders = {
    "AMERICAN ENG", "GERMAN", "FRENCH", "ITALIAN", "SPANISH", "SWEDISH", "DANISH",
    "PORTUGUESE", "DUTCH", "NORWEGIAN", "FINNISH", "POLISH", "CZECH", "HUNGARIAN",
    "BRITISH ENG", "SIMPLIFIED CHINESE", "TRADITIONAL CHINESE", "KOREAN", "JAPANESE", "THAI",
};

// The American English phrases; the voice files of this set are made at build time.
const PhraseRow_t kAmericanEnglishRow = {kAmericanEnglish, {
    /*   0 */ "1st",
    /*   1 */ "1khz_5sec 1khz_5sec 1khz_5sec 1khz_5sec 1khz_5sec 1khz_5sec 1khz_5sec 1khz_5sec 1khz_5sec 1khz_5sec 1khz_5sec 1khz_5sec",
    /*   2 */ "2nd",
    /*   3 */ "3rd",
    /*   4 */ "4th",
    /*   5 */ "5th",
    /*   6 */ "6th",
    /*   7 */ "7th",
    /*   8 */ "8th",
    /*   9 */ "9th",
    /*  10 */ "blank",
    /*  11 */ "blank",
    /*  12 */ "blank",
    /*  13 */ "blank",
    /*  14 */ "blank",
    /*  15 */ "blank",
    /*  16 */ "blank",
    /*  17 */ "blank",
    /*  18 */ "blank",
    /*  19 */ "blank",
    /*  20 */ "blank",
    /*  21 */ "blank",
    /*  22 */ "blank",
    /*  23 */ "blank",
    /*  24 */ "blank",
    /*  25 */ "blank",
    /*  26 */ "blank",
    /*  27 */ "blank",
    /*  28 */ "blank",
    /*  29 */ "blank",
    /*  30 */ "blank",
    /*  31 */ "blank",
    /*  32 */ "blank",
    /*  33 */ "blank",
    /*  34 */ "blank",
    /*  35 */ "blank",
    /*  36 */ "blank",
    /*  37 */ "blank",
    /*  38 */ "blank",
    /*  39 */ "blank",
    /*  40 */ "blank",
    /*  41 */ "blank",
    /*  42 */ "blank",
    /*  43 */ "blank",
    /*  44 */ "blank",
    /*  45 */ "blank",
    /*  46 */ "blank",
    /*  47 */ "blank",
    /*  48 */ "blank",
    /*  49 */ "blank",
    /*  50 */ "blank",
    /*  51 */ "blank",
    /*  52 */ "blank",
    /*  53 */ "blank",
    /*  54 */ "and",
    /*  55 */ "approaching destination",
    /*  56 */ "approaching via_point",
    /*  57 */ "e_fade space",
    /*  58 */ "arrive at destination",
    /*  59 */ "arrive at via_point",
    /*  60 */ "arriving at destination",
    /*  61 */ "arriving at via_point",
    /*  62 */ "at",
    /*  63 */ "at_end_of_road",
    /*  64 */ "bat_pwr_low",
    /*  65 */ "bear left",
    /*  66 */ "bear right",
    /*  67 */ "beep",
    /*  68 */ "board ferry",
    /*  69 */ "calculating",
    /*  70 */ "click",
    /*  71 */ "continue",
    /*  72 */ "destination",
    /*  73 */ "drive",
    /*  74 */ "driving",
    /*  75 */ "east",
    /*  76 */ "eight",
    /*  77 */ "eighteen",
    /*  78 */ "eighty",
    /*  79 */ "eighty",
    /*  80 */ "eleven",
    /*  81 */ "enter roundabout",
    /*  82 */ "enter roundabout then take 2nd right",
    /*  83 */ "exit",
    /*  84 */ "exit left",
    /*  85 */ "exit",
    /*  86 */ "exit right",
    /*  87 */ "ext_pwr_lost",
    /*  88 */ "feet",
    /*  89 */ "fifteen",
    /*  90 */ "fifty",
    /*  91 */ "fifty",
    /*  92 */ "five",
    /*  93 */ "five hundred",
    /*  94 */ "forty",
    /*  95 */ "forty",
    /*  96 */ "four",
    /*  97 */ "fourteen",
    /*  98 */ "gps_is_off",
    /*  99 */ "immediately",
    /* 100 */ "incom_audio",
    /* 101 */ "in one hundred meters turn left",
    /* 102 */ "in three hundred feet turn right",
    /* 103 */ "in five point one kilometers turn right",
    /* 104 */ "in five point one miles turn right",
    /* 105 */ "in",
    /* 106 */ "keep left",
    /* 107 */ "keep right",
    /* 108 */ "kilometer",
    /* 109 */ "kilometers",
    /* 110 */ "leave ferry",
    /* 111 */ "left",
    /* 112 */ "lost_sat_rcpt",
    /* 113 */ "make a u_turn",
    /* 114 */ "merge",
    /* 115 */ "meters",
    /* 116 */ "mile",
    /* 117 */ "miles",
    /* 118 */ "msg_dd_fade_l space",
    /* 119 */ "next",
    /* 120 */ "nine",
    /* 121 */ "nineteen",
    /* 122 */ "ninety",
    /* 123 */ "ninety",
    /* 124 */ "north",
    /* 125 */ "northeast",
    /* 126 */ "northwest",
    /* 127 */ "hundred",
    /* 128 */ "thousand",
    /* 129 */ "off route",
    /* 130 */ "msg_dd_fade_l space off route space recalculate",
    /* 131 */ "msg_dd_fade_l space off route space recalculating",
    /* 132 */ "one",
    /* 133 */ "one hundred",
    /* 134 */ "one thousand",
    /* 135 */ "one",
    /* 136 */ "on left",
    /* 137 */ "on right",
    /* 138 */ "point",
    /* 139 */ "blank",
    /* 140 */ "blank",
    /* 141 */ "blank",
    /* 142 */ "ready_to_nav",
    /* 143 */ "recalculate",
    /* 144 */ "recalculating",
    /* 145 */ "right",
    /* 146 */ "searching_4_sats",
    /* 147 */ "seven",
    /* 148 */ "seventeen",
    /* 149 */ "seventy",
    /* 150 */ "seventy",
    /* 151 */ "six",
    /* 152 */ "sixteen",
    /* 153 */ "sixty",
    /* 154 */ "sixty",
    /* 155 */ "south",
    /* 156 */ "southeast",
    /* 157 */ "southwest",
    /* 158 */ "space",
    /* 159 */ "cl_fade space",
    /* 160 */ "straight ahead",
    /* 161 */ "take",
    /* 162 */ "take ramp ahead",
    /* 163 */ "take ramp left",
    /* 164 */ "take ramp right",
    /* 165 */ "ten",
    /* 166 */ "then",
    /* 167 */ "then take",
    /* 168 */ "thirteen",
    /* 169 */ "thirty",
    /* 170 */ "thirty",
    /* 171 */ "three",
    /* 172 */ "msg_dd_fade_l",
    /* 173 */ "msg_ceg_l",
    /* 174 */ "cl_fade",
    /* 175 */ "e_fade",
    /* 176 */ "to destination",
    /* 177 */ "to the left",
    /* 178 */ "to the right",
    /* 179 */ "to via_point",
    /* 180 */ "triple_beep",
    /* 181 */ "turn",
    /* 182 */ "turn left",
    /* 183 */ "turn right",
    /* 184 */ "turn sharply left",
    /* 185 */ "turn sharply right",
    /* 186 */ "twelve",
    /* 187 */ "twenty",
    /* 188 */ "twenty",
    /* 189 */ "two",
    /* 190 */ "via_point",
    /* 191 */ "west",
    /* 192 */ "when possible",
    /* 193 */ "zero",
    /* 194 */ "blank",
    /* 195 */ "blank",
    /* 196 */ "blank",
    /* 197 */ "blank",
    /* 198 */ "blank",
    /* 199 */ "blank",
    /* 200 */ "blank",
    /* 201 */ "blank",
}};

} // namespace

// Null for a number past the end of the table: 19 gives "THAI", 20 gives null. A folder name does
// not mean that the language has a phrase row here.
const char* LanguageFolder(std::uint16_t language)
{
    return language < kFolders.size() ? kFolders[language] : nullptr;
}

// The language numbers in table order, which is not numeric: 14 follows 0, 10 comes before 9, and
// 7 is last. The numbers 11, 12 and 13 have folders but are not in this list, so it cannot stand
// in for the full range of languages. The vector is built on the first call and the same one is
// returned each time.
const std::vector<std::uint16_t>& PhraseTableOrder()
{
    static const std::vector<std::uint16_t> order = {0, 14, 1, 2, 3, 4, 5, 6, 8, 10, 9, 15, 16, 17, 18, 19, 7};
    return order;
}

// Only American English has a row; any other number gives null, even one that LanguageFolder
// knows, so the result has to be tested before it is passed on by reference to PhraseNames.
const PhraseRow_t* FindPhraseRow(std::uint16_t language)
{
    return language == kAmericanEnglish ? &kAmericanEnglishRow : nullptr;
}

// Words come back in spoken order with repeats kept. Underscores do not split, so phrase 56,
// "approaching via_point", gives "approaching" and "via_point". The word "blank" is returned like
// any other. The strings are copies and do not depend on the row.
std::vector<std::string> PhraseNames(const PhraseRow_t& row, std::uint32_t phrase)
{
    std::vector<std::string> names;
    // This is the only bounds check before the array is indexed; a number too large gives an empty
    // list.
    if (phrase >= kPhraseCount) return names;
    const std::string_view text = row.phrases[phrase];
    std::size_t start = 0;
    while (start <= text.size()) {
        // After the last word find returns npos, which min turns into the text's length. In phrase
        // 56 the first pass stops at 11; the second starts at 12, stops at 21 and takes 9
        // characters.
        const std::size_t blank = std::min(text.find(' ', start), text.size());
        // Nothing lies between two adjacent blanks or after a trailing one, so no empty name is
        // added.
        if (blank > start) names.emplace_back(text.substr(start, blank - start));
        // Steps past the blank. After the last word this makes start one more than the length,
        // which ends the loop; an empty text ends after one pass in the same way.
        start = blank + 1;
    }
    return names;
}

// Accepts 1 to 64 ASCII letters, digits and underscores. Dots, slashes and blanks fail, so an
// accepted name holds neither a path nor an extension: "1khz_5sec" passes, "a.wav" stops at the
// dot. PhraseNames does not apply this test to the names it returns.
bool IsPlainBaseName(std::string_view name)
{
    if (name.empty() || name.size() > 64) return false;
    for (const char c : name) {
        // Explicit ranges rather than isalnum keep the result independent of the locale, and bytes
        // above 127 fail whether char is signed or not.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

} // namespace vpm
