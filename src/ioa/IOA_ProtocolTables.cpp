// IOA_ProtocolTables.cpp - the protocol lists of units that report none, and the entries
// added to the lists of units that report an incomplete one. Each row: product id, the
// lowest software version it applies from, then the entries.

#include "ioa/IOA_Channel.h"

#include <map>
#include <sstream>

namespace ioa {

namespace {

// Supplies protocol lists from rows of text, chosen by product id and software version. Each of
// the two tables is parsed once, on its first lookup, into a map keyed by product id and lowest
// version, and one shared search picks the row for a unit. The complete table gets a common tail
// behind each row; the additions table does not, since its entries join a list the unit has
// reported itself. The order of rows in the text does not matter, but the order of entries within
// a row does: the 'D' entries must directly follow the protocol they describe.
const char* const kCompleteRows[] = {
    "7 0 L001 A010 A100 D100 A200 D200 D100 A500 D500",
    "13 0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    "18 0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    "23 0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    "24 0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    "25 0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    "35 0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    "42 0 L001 A010 A100 D100 A200 D200 D100 A300 D300 A400 D400 A500 D500",
    "14 0 L001 A010 A100 D100 A200 D200 D100 A400 D400 A500 D500",
    "15 0 L001 A010 A100 D151 A200 D200 D151 A400 D151 A500 D500",
    "20 0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D550",
    "33 0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D550",
    "34 0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D550",
    "52 0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D550",
    "22 0 L001 A010 A100 D152 A200 D200 D152 A300 D300 A400 D152 A500 D500 A903",
    "36 0 L001 A010 A100 D152 A200 D200 D152 A300 D300 A400 D152 A500 D500 A903",
    "29 0 L001 A010 A100 D101 A200 D201 D101 A300 D300 A400 D101 A500 D500",
    "44 0 L001 A010 A100 D101 A200 D201 D101 A300 D300 A400 D101 A500 D500",
    "29 400 L001 A010 A100 D102 A200 D201 D102 A300 D300 A400 D102 A500 D500",
    "31 0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    "41 0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    "47 0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    "55 0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    "56 0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    "59 0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    "61 0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    "62 0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    "74 0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A500 D500",
    "36 300 L001 A010 A100 D152 A200 D200 D152 A300 D300 A500 D500 A903",
    "39 0 L001 A010 A100 D151 A200 D201 D151 A300 D300 A500 D500 A903",
    "45 0 L001 A010 A100 D152 A200 D201 D152 A300 D300 A500 D500 A903",
    "48 0 L001 A010 A100 D154 A200 D201 D154 A300 D300 A500 D501 A903",
    "49 0 L001 A010 A100 D102 A200 D201 D102 A300 D300 A400 D102 A500 D501",
    "76 0 L001 A010 A100 D102 A200 D201 D102 A300 D300 A400 D102 A500 D501",
    "88 0 L001 A010 A100 D102 A200 D201 D102 A300 D300 A400 D102 A500 D501",
    "50 0 L001 A010 A100 D152 A200 D201 D152 A300 D300 A500 D501",
    "53 0 L001 A010 A100 D152 A200 D201 D152 A300 D300 A500 D501 A903",
    "112 0 L001 A010 A100 D152 A200 D201 D152 A300 D300 A500 D501 A903",
    "64 0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D551",
    "98 0 L002 A011 A100 D150 A200 D201 D150 A400 D450 A500 D551",
    "71 0 L001 A010 A100 D155 A200 D201 D155 A300 D300 A500 D501 A903",
    "72 0 L001 A010 A100 D104 A200 D201 D104 A300 D300 A500 D501",
    "73 0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A500 D501",
    "77 350 L001 A010 A100 D103 A200 D201 D103 A300 D300 A500 D501",
    "97 0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A500 D501",
    "103 0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A500 D501",
    "77 0 L001 A010 A100 D100 A200 D201 D100 A300 D300 A400 D400 A500 D501",
    "77 301 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    "77 361 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    "87 0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    "95 0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    "96 0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    "100 0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    "105 0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
    "106 0 L001 A010 A100 D103 A200 D201 D103 A300 D300 A400 D403 A500 D501",
};

// Appended to every complete list.
const char* const kDefaultTail = "P000 A000 A600 D600 A700 D700";

// A row without entries ends an addition. Product 67 gets A900 from version 202 to 204 and nothing
// from 205 on, because the row for 205 is then the highest that applies and it is empty. Removing
// such a row would extend the addition to all later versions.
const char* const kAdditionRows[] = {
    "22 0 A903",   "36 0 A903",   "39 0 A903",  "45 0 A903",   "48 0 A903",  "53 0 A903",   "67 202 A900",
    "67 205",      "71 0 A903",   "78 200 A900", "78 206",     "112 0 A903", "118 202 A900", "118 204",
    "119 200 A900", "119 203",    "128 0 A903", "129 200 A900", "129 202",
};

// (product id, from version) -> entries; the highest from-version not above the unit's wins.
using ProtocolTable_t = std::map<std::pair<std::uint16_t, std::int16_t>, std::vector<Protocol_t>>;

// Parses the rows from first up to, not including, end. The tail may be null, and then nothing is
// appended.
ProtocolTable_t BuildProtocolTable(const char* const* first, const char* const* end, const char* tail)
{
    ProtocolTable_t table;
    for (; first != end; ++first) {
        std::istringstream row(*first);
        int productId = 0;
        int fromVersion = 0;
        row >> productId >> fromVersion;
        std::string rest;
        // What is left of the line after the two numbers, with its leading space; the parser skips
        // blanks. For a row with numbers alone this is empty and gives an empty list.
        std::getline(row, rest);
        // The space keeps the words apart: without it D500 and P000 would run together as one
        // word, which ParseProtocolText rejects.
        if (tail) rest += std::string(" ") + tail;
        // A second row with the same product id and version would replace the first without
        // notice, so each pair should stand once in a table.
        table[{static_cast<std::uint16_t>(productId), static_cast<std::int16_t>(fromVersion)}] = ParseProtocolText(rest);
    }
    return table;
}

// Finds the row with the highest starting version that the unit has reached. Product 77 has
// complete rows from 0, 301, 350 and 361: version 320 takes the row of 301, 355 that of 350, and
// 400 that of 361.
std::vector<Protocol_t> LookUp(const ProtocolTable_t& table, std::uint16_t productId, std::int16_t version)
{
    const std::vector<Protocol_t>* best = nullptr;
    std::int16_t bestFrom = 0;
    for (const auto& row : table) {
        if (row.first.first != productId || row.first.second > version) continue;
        // The null test lets the first match in whatever its version; a row from version 0 would
        // not pass the comparison with the initial bestFrom of 0.
        if (best == nullptr || row.first.second > bestFrom) {
            best = &row.second;
            bestFrom = row.first.second;
        }
    }
    // An unknown product and a version below all its rows both give an empty list, the same result
    // as a row without entries. The caller gets its own copy, so it can change the list without
    // touching the table.
    return best ? *best : std::vector<Protocol_t>{};
}

} // namespace

std::vector<Protocol_t> LookUpCompleteProtocols(std::uint16_t productId, std::int16_t softwareVersion)
{
    // Built at the first call, not at program start. A malformed row makes that call throw
    // glo::OutOfRange_t, and the next call tries to build the table again.
    static const ProtocolTable_t table =
        BuildProtocolTable(std::begin(kCompleteRows), std::end(kCompleteRows), kDefaultTail);
    return LookUp(table, productId, softwareVersion);
}

std::vector<Protocol_t> LookUpProtocolAdditions(std::uint16_t productId, std::int16_t softwareVersion)
{
    // No tail here: it would add its entries to the list of a unit that already reports its own.
    static const ProtocolTable_t table = BuildProtocolTable(std::begin(kAdditionRows), std::end(kAdditionRows), nullptr);
    return LookUp(table, productId, softwareVersion);
}

} // namespace ioa
