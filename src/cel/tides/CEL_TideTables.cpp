// CEL_TideTables.cpp - the built-in constituent codings of the tide module and the IOS
// satellite lists.
//
// Each constituent number has a written definition that is coded once, at first use, into the
// module's binary coding (CEL_Tides.h): a basic constituent as a mask of argument terms with one
// signed byte per term, or a compound one as a mask over the eleven base constituents with one
// multiplier each. Basic terms: T s h p p1 (the mean longitudes), x (xi), v (nu), v1 (nu'),
// w (2nu''), Q, R, a bare number for a constant phase in degrees (a multiple of 3.6) and fN for
// node-factor formula N. Compound terms name base constituents (NU2 is nu2).

#include "cel/tides/CEL_Tides.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The eleven base constituents, in the order of their slots.
constexpr const char* kBaseDefinitions[kTideBaseCount] = {
    "T -2s +h +90 +2x -v f3",          // O1
    "T +h -90 -v1 f12",                // K1
    "T -h +90",                        // P1
    "2T -2s +2h +2x -2v f6",           // M2
    "2T",                              // S2
    "2T -3s +2h +p +2x -2v f6",        // N2
    "2T -s +2h -p +180 +2x -2v -R f11", // L2
    "2T +2h -w f13",                   // K2
    "T -3s +h +p +90 +2x -v f3",       // Q1
    "2T -3s +4h -p +2x -2v f6",        // nu2
    "3T -3s +3h +3x -3v f9",           // M3
};

constexpr const char* kBaseNames[kTideBaseCount] = {"O1", "K1", "P1", "M2", "S2", "N2",
                                                    "L2", "K2", "Q1", "NU2", "M3"};

// Constituent numbers 0 to 202. "M7" is the 3.5 x M2 rule.
constexpr const char* kDefinitions[kTideConstituentCount] = {
    "M2", "S2", "N2", "K1", "2M2", "O1", "3M2", "K1 +M2", "2S2", "M2 +N2",                       // 0
    "NU2", "3S2", "2T -4s +4h +2x -2v f6", "2T -4s +2h +2p +2x -2v f6",                          // 10
    "T +2s +h -90 -2x -v f5", "2T -s +p +180 +2x -2v f6", "T", "T -s +h -90 +x -v +Q f10",       // 14
    "T +s +h -p -90 -v f4", "s -p f1", "2h", "h", "S2 -M2", "2s -2x f2",                         // 18
    "T -3s +3h -p +90 +2x -v f3", "Q1", "2T -h +p1", "2T +h -p1 +180",                           // 24
    "T -4s +h +2p +90 +2x -v f3", "P1", "2S2 -M2", "M3", "L2", "2M2 -K1", "K2", "4M2",          // 28
    "M2 +S2",                                                                                    // 36
    "T -4s +3h +90 +2x -v f3", "T -2s +3h -90 -v f4", "T -s +3h -p -90 -v f4", "-O1 +2P1",       // 37
    "T +2s -h -90 -v f4", "M2 +S2 -N2", "M2 -S2 +N2", "O1 +P1", "M2 -S2 +K2", "-S2 +2N2",       // 41
    "M2 -2S2 +N2 +L2", "2M2 -2S2 +L2", "-M2 +S2 +K2", "2M2 +S2 -2K2", "M2 -2S2 +L2 +K2",        // 47
    "M2 -2S2 +2K2", "-M2 +2S2 +N2 -K2", "M2 -S2 -N2 +2K2", "O1 +S2", "K1 +S2", "O1 +N2",        // 52
    "M2 +K2", "S2 +N2", "2M2 -S2 +L2", "3M2 -S2", "M2 +L2", "2N2", "S2 +L2", "O1 +M2 +N2",      // 58
    "O1 +2M2", "K1 +2M2", "K1 +M2 +S2", "3K1 +M2", "P1 +2M2", "-P1 +3M2", "K1 +M2 +N2",         // 66
    "M2 +2S2", "2M2 +N2", "M2 +S2 +N2", "2M2 +S2", "M2 -S2 +2N2 +L2", "M2 +2N2", "M2 +S2 +L2",  // 73
    "2M2 +L2", "M2 +S2 +K2", "2M2 -S2 +N2 +L2", "3M2 -S2 +L2", "2M2 +K2", "O1 +2M2 +N2",        // 80
    "K1 +M2 +2N2", "O1 +2M2 +S2", "O1 +M2 +S2 +K2", "2M2 +S2 +N2", "3M2 +S2", "2M2 +2S2",       // 86
    "2M2 +2N2", "3M2 +N2", "2M2 +S2 +L2", "4M2 -S2 +L2", "3M2 +L2", "3M2 +K2", "2M2 +S2 +K2",   // 92
    "K1 +2M2 +2N2", "K1 +3M2 +N2", "K1 +4M2", "K1 +3M2 +S2", "4M2 +N2", "5M2", "3M2 +S2 +N2",   // 99
    "4M2 +S2", "3M2 +S2 +L2", "3M2 +2S2", "K1 +4M2 +S2", "4M2 +S2 +N2", "5M2 +S2",              // 106
    "4M2 +S2 +L2", "4M2 +2S2", "T -2h +p1 +90", "T +2h -p1 -90", "T +3h -90",                   // 112
    "T +s -h +p -90 -v f4", "2T +s +2h -p -2v f7", "3T", "2T -2s +h", "2T -2s +3h",             // 117
    "2T -3s +h +p +p1", "O1 +Q1", "O1 +M2", "S2 +K2", "2M2 -2S2 +N2", "3M2 -S2 -K2",           // 122
    "3M2 -2S2", "M2 -2S2 +N2 +K2", "S2 +N2 -K2", "2S2 -K2", "M2 +Q1", "-P1 +2M2", "2M2 -Q1",   // 128
    "3M2 -K2", "2M2 +S2 -K2", "-K1 +3M2", "M2 +M3", "-O1 +3M2", "2M2 -S2 +2N2", "3M2 -S2 +N2", // 135
    "4M2 -K2", "4M2 -S2", "2M2 +S2 +N2 -K2", "2M2 +NU2", "3M2 +S2 -K2", "4M2 -N2",             // 142
    "3M2 +S2 -N2", "M2 +L2 +K2", "2M2 +2N2", "M2 +S2 +N2 +K2", "2M2 +2S2", "4M2 +S2 +N2",      // 148
    "P1 +S2", "M2 +S2 -NU2", "2M2 -S2 +N2", "M2 +NU2", "3M2 -N2", "2M2 +S2 -N2", "O1 +M2 +S2", // 154
    "2M2 +S2 -2N2", "h -p1", "s -2h +p", "2s -2h", "T -5s +3h +p +90", "T -s -h +p -90",       // 161
    "T -s +h +p -90", "T +p1 -90", "T +3s +h -p -90", "2T -5s +2h +3p", "2T -5s +4h +p",        // 167
    "2T -2s +2p +180", "2T -2s +h +p1 +180", "2T -2s +3h -p1", "M7", "-O1 +S2",                 // 172
    "-2S2 +2N2 +K2", "2O1", "-2S2 +N2 +2K2", "2S2 -N2", "K1 +N2", "M2 +S2 +N2 -K2",             // 177
    "M2 -S2 +N2 +K2", "2M2 -S2 +K2", "N2 +K2", "K1 +2S2", "-S2 +3N2 +K2", "M2 -S2 +2N2 +K2",   // 183
    "2M2 -S2 +N2 +K2", "M2 +N2 +K2", "S2 +N2 +K2", "2M2 +2S2 -K2", "K1 +3M2",                  // 189
    "3M2 -S2 +N2 +K2", "2M2 +N2 +K2", "K1 +2M2 +2N2", "2M2 +S2 +N2 +K2", "6M2",                // 194
    "3M2 +S2 +N2 +K2", "K1 +M2 +K2", "2M2 -K2", "M2 -S2 +NU2",                                 // 199
};

constexpr const char* kTermNames[kTideArgCount] = {"T", "s", "h", "p", "p1", "", "x", "v", "v1", "w", "Q", "R"};

// One written term: its signed multiplier and its name ("" for a constant).
bool SplitTerm(const std::string& token, int& multiplier, std::string& name)
{
    std::size_t i = 0;
    int sign = 1;
    if (token[i] == '+' || token[i] == '-') sign = token[i++] == '-' ? -1 : 1;
    std::size_t digits = i;
    while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') ++digits;
    const int count = digits > i ? std::atoi(token.substr(i, digits - i).c_str()) : 1;
    name = token.substr(digits);
    multiplier = sign * count;
    return true;
}

std::vector<std::string> Tokens(const char* text)
{
    std::vector<std::string> out;
    std::string current;
    for (const char* c = text;; ++c) {
        if (*c == ' ' || *c == '\0') {
            if (!current.empty()) out.push_back(current);
            current.clear();
            if (*c == '\0') break;
        } else {
            current += *c;
        }
    }
    return out;
}

// A basic definition as mask, bytes in bit order, then the formula number when bit 12 is set.
std::vector<std::uint8_t> CodeBasic(const char* text)
{
    std::int8_t bytes[kTideArgCount] = {};
    std::uint16_t mask = 0;
    int formula = -1;
    for (const std::string& token : Tokens(text)) {
        if (token[0] == 'f') {
            formula = std::atoi(token.c_str() + 1);
            continue;
        }
        int k = 0;
        std::string name;
        SplitTerm(token, k, name);
        int bit = -1;
        for (int b = 0; b < kTideArgCount; ++b)
            if (name == kTermNames[b]) bit = b;
        if (bit == 5) k = static_cast<int>(k / 3.6);  // degrees to hundredths of a cycle
        mask = static_cast<std::uint16_t>(mask | (1u << bit));
        bytes[bit] = static_cast<std::int8_t>(k);
    }
    if (formula >= 0) mask = static_cast<std::uint16_t>(mask | 0x1000u);
    std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(mask & 0xFF), static_cast<std::uint8_t>(mask >> 8)};
    for (int b = 0; b < kTideArgCount; ++b)
        if (mask & (1u << b)) out.push_back(static_cast<std::uint8_t>(bytes[b]));
    if (formula >= 0) out.push_back(static_cast<std::uint8_t>(formula));
    return out;
}

int BaseIndex(const std::string& name)
{
    for (int j = 0; j < kTideBaseCount; ++j)
        if (name == kBaseNames[j]) return j;
    return -1;
}

bool IsCompound(const char* text)
{
    int k = 0;
    std::string name;
    SplitTerm(Tokens(text)[0], k, name);
    return BaseIndex(name) >= 0;
}

std::vector<std::uint8_t> CodeCompound(const char* text)
{
    std::int8_t k[kTideBaseCount] = {};
    std::uint16_t mask = 0;
    for (const std::string& token : Tokens(text)) {
        int m = 0;
        std::string name;
        SplitTerm(token, m, name);
        const int j = BaseIndex(name);
        mask = static_cast<std::uint16_t>(mask | (1u << j));
        k[j] = static_cast<std::int8_t>(m);
    }
    std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(mask & 0xFF), static_cast<std::uint8_t>(mask >> 8)};
    for (int j = 0; j < kTideBaseCount; ++j)
        if (mask & (1u << j)) out.push_back(static_cast<std::uint8_t>(k[j]));
    return out;
}

// The coded tables: the pool of codings, the 16-bit locators of the 203 numbers and the base
// constituents' codings with their length byte in front.
struct Coded_t {
    std::vector<std::uint8_t> pool;
    std::array<std::uint16_t, kTideConstituentCount> entries{};
    std::vector<std::uint8_t> base;
};

const Coded_t& Coded()
{
    static const Coded_t coded = [] {
        Coded_t c;
        c.pool.push_back(0);  // offset 0 stays unused
        for (int i = 0; i < kTideConstituentCount; ++i) {
            const char* text = kDefinitions[i];
            if (std::strcmp(text, "M7") == 0) {
                c.entries[i] = 0;
                continue;
            }
            const bool compound = IsCompound(text);
            const std::vector<std::uint8_t> code = compound ? CodeCompound(text) : CodeBasic(text);
            c.entries[i] = static_cast<std::uint16_t>(c.pool.size() | (compound ? 0u : 0x8000u));
            c.pool.insert(c.pool.end(), code.begin(), code.end());
        }
        for (const char* text : kBaseDefinitions) {
            const std::vector<std::uint8_t> code = CodeBasic(text);
            c.base.push_back(static_cast<std::uint8_t>(code.size()));
            c.base.insert(c.base.end(), code.begin(), code.end());
        }
        return c;
    }();
    return coded;
}

} // namespace

std::uint16_t tide_table_entry(int number)
{
    return number >= 0 && number < kTideConstituentCount ? Coded().entries[static_cast<std::size_t>(number)] : 0;
}

const std::uint8_t* tide_table_coding(std::uint16_t entry)
{
    return Coded().pool.data() + (entry & 0x7FFF);
}

const std::uint8_t* tide_base_coding(int index)
{
    const std::uint8_t* p = Coded().base.data();
    for (int j = 0; j < index; ++j) p += 1 + *p;
    return p + 1;
}
