#include "udb/UDB_Key.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

namespace udb {

namespace {

constexpr const char* kCountryCodeTexts[kCountryRows] = {
    "AG", "AN", "AY", "BG", "BI", "CF", "CY", "DA", "DB", "DF", "DG", "DI", "DN", "DR", "DT", "DX", "EB", "ED",
    "EE", "EF", "EG", "EH", "EI", "EK", "EL", "EN", "EP", "ES", "ET", "EV", "EY", "FA", "FB", "FC", "FD", "FE",
    "FG", "FH", "FI", "FJ", "FK", "FL", "FM", "FN", "FO", "FP", "FQ", "FS", "FT", "FV", "FW", "FX", "FY", "FZ",
    "GA", "GB", "GC", "GE", "GF", "GG", "GL", "GM", "GO", "GQ", "GU", "GV", "HA", "HB", "HC", "HD", "HE", "HH",
    "HK", "HL", "HR", "HS", "HT", "HU", "K1", "K2", "K3", "K4", "K5", "K6", "K7", "LA", "LB", "LC", "LD", "LE",
    "LF", "LG", "LH", "LI", "LJ", "LK", "LL", "LM", "LO", "LP", "LQ", "LR", "LS", "LT", "LU", "LV", "LW", "LX",
    "LY", "LZ", "MB", "MD", "MG", "MH", "MK", "MM", "MN", "MP", "MR", "MS", "MT", "MU", "MW", "MY", "MZ", "NC",
    "NF", "NG", "NI", "NL", "NS", "NT", "NV", "NW", "NZ", "OA", "OB", "OE", "OI", "OJ", "OK", "OL", "OM", "OO",
    "OP", "OR", "OS", "OT", "OY", "P ", "PA", "PC", "PG", "PH", "PJ", "PK", "PL", "PM", "PT", "PW", "RC", "RJ",
    "RK", "RO", "RP", "S1", "SA", "SB", "SC", "SE", "SF", "SG", "SK", "SL", "SM", "SO", "SP", "SU", "SV", "SY",
    "TA", "TB", "TD", "TF", "TG", "TI", "TJ", "TK", "TL", "TN", "TQ", "TR", "TT", "TU", "TV", "TX", "UA", "UB",
    "UE", "UG", "UH", "UI", "UK", "UL", "UM", "UN", "UO", "UR", "US", "UT", "UU", "UW", "VA", "VC", "VD", "VE",
    "VG", "VH", "VI", "VL", "VM", "VN", "VO", "VQ", "VR", "VT", "VV", "VY", "WA", "WB", "WI", "WM", "WP", "WR",
    "WS", "YB", "YM", "YP", "YS", "ZB", "ZG", "ZH", "ZK", "ZL", "ZM", "ZP", "ZS", "ZU", "ZW", "ZY",
};

// Rows whose code names a country an earlier row already names share that row's string.
struct CountryAlias_t {
    const char* code;
    const char* sameAs;
};
constexpr CountryAlias_t kCountryAliases[] = {
    {"K2", "K1"}, {"K3", "K1"}, {"K4", "K1"}, {"K5", "K1"}, {"K6", "K1"}, {"K7", "K1"}, {"PA", "K1"},
    {"PH", "K1"}, {"PL", "PC"}, {"RO", "RJ"}, {"UH", "UE"}, {"UI", "UE"}, {"UL", "UE"}, {"UN", "UE"},
    {"UO", "UE"}, {"US", "UE"}, {"UU", "UE"}, {"UW", "UE"}, {"VE", "VA"}, {"VI", "VA"}, {"VO", "VA"},
    {"WI", "WA"}, {"WP", "WA"}, {"WR", "WA"}, {"YM", "YB"}, {"YP", "YB"}, {"YS", "YB"}, {"ZG", "ZB"},
    {"ZH", "ZB"}, {"ZL", "ZB"}, {"ZP", "ZB"}, {"ZS", "ZB"}, {"ZU", "ZB"}, {"ZW", "ZB"}, {"ZY", "ZB"},
};
// Two rows whose strings stand out of the sequence.
constexpr CountryAlias_t kCountryOutOfSequence[] = {{"WB", "5065"}, {"WM", "5066"}};
constexpr std::uint32_t kFirstCountryString = 4851;

const std::array<std::uint32_t, kCountryRows>& CountryStringIds()
{
    static const std::array<std::uint32_t, kCountryRows> ids = [] {
        std::array<std::uint32_t, kCountryRows> result{};
        std::map<std::string, std::uint32_t> byCode;
        std::uint32_t next = kFirstCountryString;
        for (std::size_t row = 0; row < kCountryRows; ++row) {
            const std::string code = kCountryCodeTexts[row];
            std::uint32_t id = 0;
            for (const CountryAlias_t& a : kCountryAliases)
                if (code == a.code) id = byCode.at(a.sameAs);
            for (const CountryAlias_t& a : kCountryOutOfSequence)
                if (code == a.code) id = static_cast<std::uint32_t>(std::stoul(a.sameAs));
            if (id == 0) id = next++;
            byCode[code] = id;
            result[row] = id;
        }
        return result;
    }();
    return ids;
}

struct TypeRow_t {
    std::uint32_t stringId;
    std::uint8_t deviceClass;
};
constexpr TypeRow_t kTypeRows[WaypointId_t::kLastType + 1] = {
    {4839, 0x00}, {4827, 0x40}, {4840, 0x41}, {4841, 0x42}, {4842, 0x43}, {4843, 0x44}, {4844, 0x45},
    {4845, 0x46}, {4846, 0x80}, {4847, 0x81}, {4848, 0x82}, {4849, 0x83}, {4850, 0x84},
};

void PutBits(RefBytes_t& bytes, std::size_t index, std::uint32_t value, unsigned shift)
{
    bytes[index] = static_cast<std::uint8_t>((value >> shift) & 0xFF);
}

} // namespace

const std::string& CountryCode(std::size_t row)
{
    glo::Assert(row < kCountryRows, "UDB_WaypointId", __LINE__);
    static const std::vector<std::string> codes(std::begin(kCountryCodeTexts), std::end(kCountryCodeTexts));
    return codes[row];
}

std::uint32_t CountryStringId(std::size_t row)
{
    glo::Assert(row < kCountryRows, "UDB_WaypointId", __LINE__);
    return CountryStringIds()[row];
}

const std::map<std::string, std::string>& CountryNames()
{
    static const std::map<std::string, std::string> names = [] {
        std::map<std::string, std::string> result;
        for (std::size_t row = 0; row < kCountryRows; ++row)
            result.emplace(CountryCode(row), glo::LoadString(CountryStringId(row)));
        return result;
    }();
    return names;
}

std::uint32_t WaypointTypeStringId(std::int32_t type)
{
    glo::Assert(type >= 0 && type <= WaypointId_t::kLastType, "UDB_WaypointId", __LINE__);
    return kTypeRows[type].stringId;
}

std::uint8_t WaypointTypeDeviceClass(std::int32_t type)
{
    glo::Assert(type >= 0 && type <= WaypointId_t::kLastType, "UDB_WaypointId", __LINE__);
    return kTypeRows[type].deviceClass;
}

const glo::TwoWayLookupTable_t<std::int32_t, std::string>& WaypointTypeNames()
{
    static const glo::TwoWayLookupTable_t<std::int32_t, std::string> table = [] {
        glo::TwoWayLookupTable_t<std::int32_t, std::string> result;
        for (std::int32_t type = 0; type <= WaypointId_t::kLastType; ++type)
            result.Add(type, glo::LoadString(kTypeRows[type].stringId));
        return result;
    }();
    return table;
}

WaypointId_t::WaypointId_t() = default;

WaypointId_t::WaypointId_t(const Name_t& name_, std::int32_t type_, const std::string& countryCode_,
                           std::uint32_t refValue1_, std::uint32_t refValue2_,
                           const RefBytes_t& refBytes_, std::uint16_t refWord_, std::uint32_t refMap_)
    : name(name_), type(type_), countryCode(countryCode_), refValue1(refValue1_), refValue2(refValue2_),
      refBytes(refBytes_), refWord(refWord_), refMap(refMap_)
{
}

WaypointId_t::WaypointId_t(const RouteNode_t& node)
{
    refValue1 = node.mapId;
    refValue2 = node.nodeInfo;
    refWord = node.lineValue;
    refMap = node.roadValue;
    refBytes[1] = node.maneuver;
    const unsigned kind = node.maneuver & 0x1F;
    const bool alongLine = kind >= 20 && kind <= 23;
    if (alongLine) {
        type = kMapLine;
        refBytes[0] = 33;
        const std::uint32_t a = node.linkOffset + 128u;
        PutBits(refBytes, 2, a, 24);
        PutBits(refBytes, 4, a, 8);
        PutBits(refBytes, 5, a, 16);
        if (kind == 20 || kind == 23) {
            refBytes[3] = refBytes[6] = refBytes[7] = 0;
            return;
        }
    } else {
        type = kMapIntersection;
        refBytes[0] = 31;
        const std::uint32_t b = node.roadLinkId;
        PutBits(refBytes, 2, b, 16);
        PutBits(refBytes, 4, b, 0);
        PutBits(refBytes, 5, b, 8);
    }
    const std::uint32_t c = node.recordOffset + 128u;
    PutBits(refBytes, 3, c, 24);
    PutBits(refBytes, 6, c, 8);
    PutBits(refBytes, 7, c, 16);
}

bool WaypointId_t::LessAllFields(const WaypointId_t& other) const
{
    if (name < other.name) return true;
    if (other.name < name) return false;
    return std::tie(type, countryCode, refValue1, refValue2, refBytes, refWord, refMap) <
           std::tie(other.type, other.countryCode, other.refValue1, other.refValue2, other.refBytes, other.refWord,
                    other.refMap);
}

bool IdenticalKeys(const WaypointId_t& a, const WaypointId_t& b)
{
    return !a.LessAllFields(b) && !b.LessAllFields(a);
}

std::string WaypointId_t::GetTypeName() const
{
    const auto& table = WaypointTypeNames();
    const auto found = table.FindFirst(type);
    if (found == table.end()) throw glo::OutOfRange_t("UDB_WaypointId", __LINE__, "waypoint type");
    return found->second;
}

std::string WaypointId_t::GetCountryName() const
{
    const auto& names = CountryNames();
    const auto found = names.find(countryCode);
    return found == names.end() ? countryCode : found->second;
}

void WaypointId_t::Write(basic_ostream& out) const
{
    name.Write(out);
    bin::WriteLE(out, type);
    bin::WriteZString(out, countryCode);
    bin::WriteU32(out, refValue1);
    bin::WriteU32(out, refValue2);
    out.write(reinterpret_cast<const char*>(refBytes.data()), kRefBytes);
    bin::WriteU16(out, refWord);
    bin::WriteU32(out, refMap);
}

void WaypointId_t::Read(basic_istream& in)
{
    if (!in.good()) return;
    WaypointId_t key;
    key.name.Read(in);
    bin::ReadLE(in, key.type);
    bin::ReadZString(in, key.countryCode);
    bin::ReadU32(in, key.refValue1);
    bin::ReadU32(in, key.refValue2);
    in.read(reinterpret_cast<char*>(key.refBytes.data()), kRefBytes);
    if (in.DataVersion() <= 100) {
        std::uint8_t word = 0;
        bin::ReadLE(in, word);
        key.refWord = word;
    } else {
        bin::ReadU16(in, key.refWord);
    }
    if (in.DataVersion() >= 103) bin::ReadU32(in, key.refMap);
    if (!in.good()) return;
    if (in.DataVersion() == 102 && key.IsRouteNode()) std::swap(key.refValue2, key.refMap);
    if (key.type < 0 || key.type > kLastType) {
        in.setstate(std::ios_base::failbit);
        return;
    }
    *this = key;
}

void RouteId_t::Write(basic_ostream& out) const
{
    name.Write(out);
    bin::WriteLE(out, autoNamed);
}

void RouteId_t::Read(basic_istream& in)
{
    if (!in.good()) return;
    RouteId_t key;
    key.name.Read(in);
    bin::ReadLE(in, key.autoNamed);
    if (in.good()) *this = key;
}

} // namespace udb
