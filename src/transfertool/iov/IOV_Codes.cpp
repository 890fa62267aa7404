// IOV_Codes.cpp - the code tables of the unit's records and the coded fields over them.

#include "transfertool/iov/IOV_Codes.h"

#include "glo/GLO_Exception.h"

#include <utility>
#include <vector>

namespace iov {
namespace {

using Pairs_t = std::vector<CodeTable_t::Pair_t>;

// Builds two-way tables between the unit's codes and the database's values, and converts coded
// fields through them. A field object holds its code and a pointer to its rules, which in turn
// refer to a table, so rules and tables have to outlive the fields that use them; here they have
// static lifetime. Reading and construction go by code, Set and FromDatabase by database value,
// and a miss is settled by the rules of the field.
CodeTable_t MakeTable(const Pairs_t& pairs)
{
    return CodeTable_t(pairs.begin(), pairs.end());
}

// Codes first..last to database values from value on.
void AddRun(Pairs_t& pairs, std::uint32_t first, std::uint32_t last, std::int32_t value)
{
    // Both ends are included. The run {21, 37, 20} maps code 21 to value 20, 22 to 21, and so on
    // up to 37 to 36.
    for (std::uint32_t code = first; code <= last; ++code) pairs.emplace_back(code, value++);
}

// A run of consecutive codes, first and last included; value belongs to the first code and rises
// by one with each further code.
struct Run_t {
    std::uint32_t first, last;
    std::int32_t value;
};

// The symbol codes in the units' order; every database symbol 0 to 220 occurs once.
constexpr Run_t kSymbolRuns[] = {
    {0, 19, 0}, {21, 37, 20}, {150, 167, 37}, {169, 179, 55}, {8195, 8200, 66}, {8203, 8221, 72},
    {8226, 8227, 91}, {8233, 8246, 93}, {16384, 16384, 107}, {16388, 16395, 108}, {16402, 16402, 116},
    {8255, 8256, 117}, {8262, 8262, 119}, {8272, 8272, 120}, {8258, 8259, 121}, {8271, 8271, 123},
    {8273, 8275, 124}, {8263, 8266, 127}, {8261, 8261, 131}, {8268, 8268, 132}, {8276, 8276, 133},
    {8270, 8270, 134}, {8267, 8267, 135}, {8257, 8257, 136}, {8260, 8260, 137}, {8269, 8269, 138},
    {8282, 8282, 139}, {8286, 8286, 140}, {8284, 8285, 141}, {8289, 8289, 143}, {8287, 8288, 144},
    {8292, 8292, 146}, {8290, 8291, 147}, {8293, 8293, 149}, {181, 181, 150}, {8249, 8249, 151},
    {8251, 8253, 152}, {184, 193, 155}, {8294, 8296, 165}, {8299, 8305, 168}, {8308, 8309, 175},
    {8313, 8313, 177}, {8317, 8317, 178}, {8310, 8310, 179}, {8315, 8315, 180}, {8318, 8318, 181},
    {8311, 8311, 182}, {8314, 8314, 183}, {8319, 8319, 184}, {8312, 8312, 185}, {8316, 8316, 186},
    {8320, 8321, 187}, {8331, 8331, 189}, {8341, 8341, 190}, {8322, 8322, 191}, {8332, 8332, 192},
    {8342, 8342, 193}, {8323, 8323, 194}, {8333, 8333, 195}, {8343, 8343, 196}, {8324, 8324, 197},
    {8334, 8334, 198}, {8344, 8344, 199}, {8325, 8325, 200}, {8335, 8335, 201}, {8345, 8345, 202},
    {8326, 8326, 203}, {8336, 8336, 204}, {8346, 8346, 205}, {8327, 8327, 206}, {8337, 8337, 207},
    {8347, 8347, 208}, {8328, 8328, 209}, {8338, 8338, 210}, {8348, 8348, 211}, {8329, 8329, 212},
    {8339, 8339, 213}, {8349, 8349, 214}, {8330, 8330, 215}, {8340, 8340, 216}, {8350, 8353, 217},
};

// Built on the first call and shared afterwards; C++ makes the initialisation of a local static
// happen once even with several threads. The runs join without gaps on the database side: {150,
// 167, 37} ends at value 54 and {169, 179, 55} goes on from there.
const CodeTable_t& SymbolTable()
{
    static const CodeTable_t table = [] {
        Pairs_t pairs;
        for (const Run_t& run : kSymbolRuns) AddRun(pairs, run.first, run.last, run.value);
        return MakeTable(pairs);
    }();
    return table;
}

// Colours 0..count-1 to database colours 1..count, and an optional code for the default colour.
CodeTable_t ColourTable(std::uint32_t count, std::optional<std::uint32_t> defaultCode)
{
    // The count must be at least 1, as count - 1 is unsigned and would wrap around for 0. With 16
    // and 255, codes 0 to 15 become colours 1 to 16 and code 255 becomes colour 0; without a
    // default code, colour 0 has no row.
    Pairs_t pairs;
    AddRun(pairs, 0, count - 1, 1);
    if (defaultCode) pairs.emplace_back(*defaultCode, 0);
    return MakeTable(pairs);
}

// Classes 0x00, 0x40-0x46 and 0x80-0x84 to the database's waypoint types 0 to 12.
CodeTable_t Type108Table()
{
    // Code 0x43 gives type 4 and 0x82 gives type 10. The values 8 to 12 from the last run are
    // those the receiving code treats as map waypoints.
    Pairs_t pairs{{0, 0}};
    AddRun(pairs, 0x40, 0x46, 1);
    AddRun(pairs, 0x80, 0x84, 8);
    return MakeTable(pairs);
}

// The table is kept by reference and not copied, so it must be one that lasts as long as the
// rules, and a temporary must not be passed.
CodeRules_t Rules(const CodeTable_t& table, const char* source, bool rangeError, std::optional<std::uint32_t> miss)
{
    return CodeRules_t{table, source, rangeError, miss};
}

// Has rows for sixteen symbols only. Other database symbols take the miss code 0, which reads back
// as symbol 18.
const CodeTable_t kSymbol103 = MakeTable({{0, 18}, {1, 10}, {2, 8}, {3, 56}, {4, 7}, {5, 37}, {6, 0}, {7, 19},
                                          {8, 63}, {9, 14}, {10, 64}, {11, 38}, {12, 65}, {13, 57}, {14, 43},
                                          {15, 67}});
const CodeTable_t kDisplay103 = MakeTable({{0, 1}, {1, 0}, {2, 2}});
const CodeTable_t kDisplay104 = MakeTable({{1, 0}, {3, 1}, {5, 2}});
// Database colours other than 0, 10, 11 and 13 have no row here and go out as code 0.
const CodeTable_t kColour107 = MakeTable({{0, 0}, {1, 10}, {2, 11}, {3, 13}});
const CodeTable_t kColour108 = ColourTable(16, 255);
const CodeTable_t kColour109 = ColourTable(16, 31);
// Colour 0 has no row here, so it takes the miss code 0, and that code reads back as colour 1.
const CodeTable_t kColour110 = ColourTable(17, std::nullopt);
const CodeTable_t kType108 = Type108Table();
// In the tables for 150, 152 and 154, code 4 stands for database type 0, while codes 0 to 3 stand
// for 1 to 4. The codes are therefore not the database values and must go through the table.
const CodeTable_t kType150 = MakeTable({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {5, 5}, {6, 6}});
const CodeTable_t kType151 = MakeTable({{0, 1}, {1, 4}, {2, 0}});
const CodeTable_t kType152 = MakeTable({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}});
const CodeTable_t kType154 = MakeTable({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {5, 5}, {6, 6}, {7, 7}});
const CodeTable_t kType210 = MakeTable({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
const CodeTable_t kDirection210 = MakeTable({{0, 0}, {1, 1}, {2, 2}});

// Codes the classes accept beyond their tables: the locked classes, and D154's class 8.
bool ExtraCode(const CodeRules_t& rules, std::uint32_t code)
{
    // The table is recognised by its address, not its contents, so a copy of it would not match.
    // These codes can be held by a field but have no database value: a Type151_t built from 3 is
    // accepted, yet Get() on it is a failed assertion. Callers must test for them before
    // converting.
    if (&rules.table == &kType151) return code == 3;
    if (&rules.table == &kType152) return code == 5;
    if (&rules.table == &kType154) return code == 8 || code == 9;
    return false;
}

} // namespace

const CodeTable_t& Smbl102Table()
{
    return SymbolTable();
}

Code_t::Code_t(const CodeRules_t& rules, std::uint32_t code) : rules_(&rules), code_(code)
{
    // Holds() already works here because rules_ is set in the initialiser list.
    if (Holds(code) || ExtraCode(rules, code)) return;
    if (rules.rangeErrorOnBadCode) throw glo::OutOfRange_t(rules.source, __LINE__);
    glo::Assert(false, rules.source, __LINE__);
}

// Takes over the rules together with the code, since a code has a meaning only through its own
// table.
Code_t& Code_t::operator=(const Code_t& other)
{
    rules_ = other.rules_;
    code_ = other.code_;
    return *this;
}

// Looks in the table alone, so it is false for the extra codes that the constructor lets through.
bool Code_t::Holds(std::uint32_t code) const
{
    return rules_->table.FindFirst(code) != rules_->table.end();
}

void Code_t::Set(std::int32_t databaseValue)
{
    // Searches by database value; a hit stores the unit's code of that row.
    const auto it = rules_->table.FindSecond(databaseValue);
    if (it != rules_->table.end()) {
        code_ = it->first;
        return;
    }
    // Checked before the optional is read on the next line; fields without a default code rely on
    // this assertion.
    glo::Assert(rules_->missCode.has_value(), rules_->source, __LINE__);
    code_ = *rules_->missCode;
}

std::int32_t Code_t::Get() const
{
    // A field can hold a code without a row, such as one of the extra codes, so the lookup is
    // checked here again.
    const auto it = rules_->table.FindFirst(code_);
    glo::Assert(it != rules_->table.end(), rules_->source, __LINE__);
    return it->second;
}

namespace {
const CodeRules_t kSymbolRules = Rules(SymbolTable(), "IOV_Smbl102", true, std::nullopt);
}

Smbl102_t::Smbl102_t(std::uint32_t code) : Code_t(kSymbolRules, code) {}

void Smbl102_t::Read(iol::FrameStream_t& in)
{
    std::uint16_t code = 0;
    in.Get(code);
    // Unlike the constructor, reading accepts an unknown code and turns it into 18, so one odd
    // symbol does not stop a transfer.
    code_ = Holds(code) ? code : 18;
}

void Smbl102_t::Write(iol::FrameStream_t& out) const
{
    out.Put(static_cast<std::uint16_t>(code_));
}

void Smbl101_t::Read(iol::FrameStream_t& in)
{
    std::uint8_t code = 0;
    in.Get(code);
    // The byte reaches only the codes up to 255, and those among them without a row, such as 20,
    // become 18.
    code_ = Holds(code) ? code : 18;
}

void Smbl101_t::Write(iol::FrameStream_t& out) const
{
    // Without the test the cast would keep just the low byte: 8195 would go out as 3, which is a
    // different symbol in the table.
    out.Put(static_cast<std::uint8_t>(code_ <= 255 ? code_ : 18));
}

// Rules() keeps its result in a local static because each field stores a pointer to it. The
// qualified iov::Rules is needed, as inside the class the plain name means the member.
// FromDatabase starts from the first code in the table merely to have one that the constructor
// accepts; Set() then replaces it or applies the miss rule.
#define IOV_CODE_RULES(Name, tableName, source, rangeError, miss)                \
    const CodeRules_t& Name::Rules()                                         \
    {                                                                        \
        static const CodeRules_t rules = iov::Rules(tableName, source, rangeError, miss); \
        return rules;                                                        \
    }                                                                        \
    Name Name::FromDatabase(std::int32_t value)                              \
    {                                                                        \
        Name code(Rules().table.begin()->first);                             \
        code.Set(value);                                                     \
        return code;                                                         \
    }

// Stands in the miss column below for fields without a default code, where Set() asserts on a
// database value that has no row.
constexpr std::nullopt_t kAssert = std::nullopt;
// The last two arguments say whether a bad unit code is a range error, and which code an unknown
// database value takes. Each default is a code its own table holds, so Get() works after a miss:
// for Color108_t the value 40 becomes code 255, which reads back as colour 0. A new field must
// keep to this.
IOV_CODE_RULES(Smbl103_t, kSymbol103, "IOV_Smbl103", true, 0u)
IOV_CODE_RULES(Dspl103_t, kDisplay103, "IOV_Dspl103", false, kAssert)
IOV_CODE_RULES(Dspl104_t, kDisplay104, "IOV_Dspl104", false, kAssert)
IOV_CODE_RULES(Color107_t, kColour107, "IOV_Color107", false, 0u)
IOV_CODE_RULES(Color108_t, kColour108, "IOV_Color108", true, 255u)
IOV_CODE_RULES(Color110_t, kColour110, "IOV_Color110", true, 0u)
IOV_CODE_RULES(DsplColor109_t::Color_t, kColour109, "IOV_DsplColor109", false, 31u)
IOV_CODE_RULES(DsplColor109_t::Dspl_t, kDisplay103, "IOV_DsplColor109", false, 0u)
IOV_CODE_RULES(DsplColor110_t::Color_t, kColour110, "IOV_DsplColor110", false, 0u)
IOV_CODE_RULES(DsplColor110_t::Dspl_t, kDisplay103, "IOV_DsplColor110", false, 0u)
IOV_CODE_RULES(Type108_t, kType108, "IOV_Type108", false, 0u)
IOV_CODE_RULES(Type150_t, kType150, "IOV_Type150", false, 4u)
IOV_CODE_RULES(Type151_t, kType151, "IOV_Type151", false, 2u)
IOV_CODE_RULES(Type152_t, kType152, "IOV_Type152", false, 4u)
IOV_CODE_RULES(Type154_t, kType154, "IOV_Type154", false, 4u)
IOV_CODE_RULES(Type210_t, kType210, "IOV_Type210", false, kAssert)
IOV_CODE_RULES(Direction210_t, kDirection210, "IOV_Direction210", false, kAssert)

#undef IOV_CODE_RULES

} // namespace iov
