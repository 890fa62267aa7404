// Names, keys and their payloads; the expected values are the worked examples of the key layout.
#include "UDB_TestSupport.h"

#include "glo/GLO_Locale.h"
#include "pal/PAL_Folders.h"
#include "pal/PAL_ResourceFile.h"
#include "udb/UDB_Symbols.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

using namespace udb;
using udbtest::Bytes_t;

// The collation of an ICU locale is installed for these tests (the program does so at start-up).
class UdbNames : public ::testing::Test {
protected:
    void SetUp() override { saved_ = std::locale::global(glo::ConstructLocale("English_United States.65001")); }
    void TearDown() override { std::locale::global(saved_); }
    std::locale saved_;
};

TEST_F(UdbNames, TrailingBlanksAreCutOtherWhiteSpaceStays)
{
    struct Row_t {
        const char* label;
        const char* text;
        const char* stored;
    } rows[] = {
        {"two trailing blanks", "Dock  ", "Dock"},
        {"blanks only", "   ", ""},
        {"a tab at the end", "Dock\t", "Dock\t"},
        {"inner blanks", " a b ", " a b"},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(Name_t(row.text).GetText(), row.stored);
    }
    EXPECT_TRUE(Name_t::IsEquivalent(Name_t("Dock  "), Name_t("Dock")));
}

TEST_F(UdbNames, CollationOrdersAndIdentifiesNames)
{
    // ICU's root collation sorts "apple" < "Banana" (case is a tertiary difference) and ignores
    // the soft hyphen U+00AD entirely: such names are one key.
    EXPECT_TRUE(Name_t("apple") < Name_t("Banana"));
    EXPECT_FALSE(Name_t("Banana") < Name_t("apple"));
    EXPECT_TRUE(Name_t::IsEquivalent(Name_t("Har\xC2\xAD" "bour"), Name_t("Harbour")));
    EXPECT_TRUE(Name_t::IsDifferent(Name_t("harbour"), Name_t("Harbour")));

    std::map<WaypointId_t, int> table;
    table.emplace(WaypointId_t(Name_t("Harbour")), 1);
    EXPECT_FALSE(table.emplace(WaypointId_t(Name_t("Har\xC2\xAD" "bour"), WaypointId_t::kMapPoint), 2).second);
}

// The order of names follows every change of the global locale, in the thread that compares
// and in any other: ICU's collation puts "apple" before "Banana" and ignores the soft hyphen,
// the classic locale orders the bytes ("B" is 0x42, "a" 0x61); Swedish and German place the
// umlaut apart.
TEST_F(UdbNames, CollationFollowsTheGlobalLocale)
{
    const std::locale icu = std::locale();
    struct Row_t {
        const char* label;
        std::locale locale;
        bool appleFirst;
        bool hyphenIgnored;
        bool umlautBeforeZ;  // Swedish sorts a-umlaut after "z", German beside "a"
    } rows[] = {
        {"ICU", icu, true, true, true},
        {"classic", std::locale::classic(), false, false, false},
        {"ICU again", icu, true, true, true},
        {"named C", std::locale("C"), false, false, false},
        {"Swedish", glo::ConstructLocale("Swedish_Sweden.65001"), true, true, false},
        {"German", glo::ConstructLocale("German_Germany.65001"), true, true, true},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        std::locale::global(row.locale);
        const auto check = [&row] {
            EXPECT_EQ(CollateLess("apple", "Banana"), row.appleFirst);
            EXPECT_EQ(CollateLess("Banana", "apple"), !row.appleFirst);
            EXPECT_EQ(Name_t::IsEquivalent(Name_t("Har\xC2\xAD" "bour"), Name_t("Harbour")), row.hyphenIgnored);
            EXPECT_EQ(CollateLess("\xC3\xA4", "z"), row.umlautBeforeZ);
            EXPECT_FALSE(CollateLess("Dock", "Dock"));
        };
        check();
        std::thread other(check);
        other.join();
    }
}

// A hold keeps the collation of its start for the thread that made it (nested holds too); the
// global locale is followed again once the last hold ends, and other threads never stop following.
TEST_F(UdbNames, CollationHoldKeepsTheOrderOfItsStart)
{
    const std::locale icu = std::locale();
    {
        const CollationHold_t hold;
        std::locale::global(std::locale::classic());
        {
            const CollationHold_t inner;
            EXPECT_TRUE(CollateLess("apple", "Banana"));
        }
        EXPECT_TRUE(CollateLess("apple", "Banana"));
        std::thread other([] { EXPECT_FALSE(CollateLess("apple", "Banana")); });
        other.join();
    }
    EXPECT_FALSE(CollateLess("apple", "Banana"));
    std::locale::global(icu);
    EXPECT_TRUE(CollateLess("apple", "Banana"));
}

TEST(UdbKeys, DisplayTables)
{
    // Worked values of the country table.
    struct Row_t {
        const char* code;
        std::uint32_t id;
    } rows[] = {{"AG", 4851}, {"ED", 4868}, {"HU", 4928}, {"K1", 4929}, {"K5", 4929}, {"LA", 4930},
                {"P ", 4994}, {"PC", 4995}, {"PL", 4995}, {"PM", 4999}, {"RJ", 5003}, {"RO", 5003},
                {"RP", 5005}, {"UE", 5039}, {"US", 5039}, {"UK", 5041}, {"UT", 5044}, {"VA", 5045},
                {"VQ", 5053}, {"WA", 5058}, {"WB", 5065}, {"WM", 5066}, {"WS", 5059}, {"YB", 5060},
                {"ZB", 5061}, {"ZK", 5062}, {"ZM", 5063}, {"ZY", 5061}};
    std::map<std::string, std::uint32_t> byCode;
    for (std::size_t i = 0; i < kCountryRows; ++i) byCode[CountryCode(i)] = CountryStringId(i);
    EXPECT_EQ(byCode.size(), kCountryRows);
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(byCode.at(row.code), row.id);
        EXPECT_EQ(CountryNames().at(row.code), glo::LoadString(row.id));
    }
    EXPECT_THROW(CountryCode(kCountryRows), glo::Assert_t);

    WaypointId_t key(Name_t("x"));
    key.countryCode = "XX";
    EXPECT_EQ(key.GetCountryName(), "XX");
    key.countryCode = "K5";
    EXPECT_EQ(key.GetCountryName(), glo::LoadString(4929));

    EXPECT_EQ(WaypointTypeStringId(1), 4827u);
    EXPECT_EQ(WaypointTypeStringId(2), 4840u);
    EXPECT_EQ(WaypointTypeDeviceClass(12), 0x84);
    key.type = 13;
    EXPECT_THROW(key.GetTypeName(), glo::OutOfRange_t);
    EXPECT_EQ(WaypointId_t(Name_t("a")).GetText(), "Waypoint: a");
    EXPECT_EQ(RouteId_t(Name_t("r")).GetText(), "Route: r");
    EXPECT_EQ(TrackId_t("t").GetText(), "Track: t");
}

TEST(UdbKeys, WaypointKeyPayloadByDataVersion)
{
    const auto body = [](bool wideWord, bool withRefMap, int firstRefByte) {
        Bytes_t b;
        b.Z("Pier").I32(8).Z("ED").U32(7).U32(0x11223344);
        b.U8(static_cast<std::uint32_t>(firstRefByte)).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).U8(8);
        if (wideWord) b.U16(0x0345); else b.U8(0x45);
        if (withRefMap) b.U32(0xAABBCCDD);
        return b.Str();
    };
    struct Row_t {
        const char* label;
        std::uint16_t version;
        std::string bytes;
        std::uint16_t refWord;
        std::uint32_t refValue2;
        std::uint32_t refMap;
    } rows[] = {
        {"100: one-byte refWord, no refMap", 100, body(false, false, 1), 0x45, 0x11223344, 0xFFFFFFFF},
        {"102: no refMap", 102, body(true, false, 1), 0x0345, 0x11223344, 0xFFFFFFFF},
        {"102 route node: fields exchanged", 102, body(true, false, 33), 0x0345, 0xFFFFFFFF, 0x11223344},
        {"103: all fields", 103, body(true, true, 31), 0x0345, 0x11223344, 0xAABBCCDD},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        WaypointId_t key;
        ASSERT_TRUE(udbtest::ReadPayload(row.bytes, udbtest::Header(102, row.version), key));
        EXPECT_EQ(key.name.GetText(), "Pier");
        EXPECT_EQ(key.type, 8);
        EXPECT_EQ(key.countryCode, "ED");
        EXPECT_EQ(key.refWord, row.refWord);
        EXPECT_EQ(key.refValue2, row.refValue2);
        EXPECT_EQ(key.refMap, row.refMap);
    }
    // A type of 13 fails the stream and keeps the key.
    WaypointId_t kept(Name_t("before"));
    std::string bad = body(true, true, 1);
    bad[5] = 13;
    EXPECT_FALSE(udbtest::ReadPayload(bad, udbtest::Header(102, 108), kept));
    EXPECT_EQ(kept.name.GetText(), "before");
    // Every cut of the payload fails and leaves the key alone.
    const std::string good = body(true, true, 1);
    for (std::size_t n = 0; n < good.size(); ++n) {
        WaypointId_t k(Name_t("before"));
        EXPECT_FALSE(udbtest::ReadPayload(good.substr(0, n), udbtest::Header(102, 108), k)) << n;
        EXPECT_EQ(k.name.GetText(), "before");
    }
    // The writer writes the current layout.
    WaypointId_t written;
    ASSERT_TRUE(udbtest::ReadPayload(good, udbtest::Header(102, 108), written));
    EXPECT_EQ(udbtest::Payload(written, udbtest::Header(102, 108)), good);
}

TEST(UdbKeys, RouteAndTrackKeys)
{
    RouteId_t r;
    EXPECT_EQ(r.autoNamed, 1);
    ASSERT_TRUE(udbtest::ReadPayload(Bytes_t().Z("").U8(0).Str(), udbtest::Header(102, 108), r));
    EXPECT_FALSE(r.IsAutomatic());
    EXPECT_EQ(udbtest::Payload(RouteId_t(Name_t("To sea")), udbtest::Header(102, 108)), Bytes_t().Z("To sea").U8(0).Str());
    TrackId_t t("old");
    ASSERT_TRUE(udbtest::ReadPayload(Bytes_t().Z("Log  ").Str(), udbtest::Header(102, 108), t));
    EXPECT_EQ(t.Text(), "Log");
}

TEST(UdbKeys, RouteNodeKeys)
{
    RouteNode_t node;
    node.mapId = 0x01020304;
    node.roadValue = 0xABCDEF;
    node.lineValue = 0x1234;
    node.nodeInfo = 0x55;
    node.roadLinkId = 0x0A0B0C;
    node.linkOffset = 0x00123400;
    node.recordOffset = 0x00567800;
    struct Row_t {
        std::uint8_t maneuver;
        std::int32_t type;
        std::vector<std::uint8_t> bytes;
    } rows[] = {
        // a = 0x00123480: bytes 2, 4, 5 = bits 24-31, 8-15, 16-23.
        {20, WaypointId_t::kMapLine, {33, 20, 0x00, 0, 0x34, 0x12, 0, 0}},
        // c = 0x00567880: bytes 3, 6, 7 = bits 24-31, 8-15, 16-23.
        {21, WaypointId_t::kMapLine, {33, 21, 0x00, 0x00, 0x34, 0x12, 0x78, 0x56}},
        // b = the road link id: bytes 2, 4, 5 = bits 16-23, 0-7, 8-15.
        {0x43, WaypointId_t::kMapIntersection, {31, 0x43, 0x0A, 0x00, 0x0C, 0x0B, 0x78, 0x56}},
    };
    for (const Row_t& row : rows) {
        node.maneuver = row.maneuver;
        const WaypointId_t key(node);
        EXPECT_EQ(key.type, row.type);
        EXPECT_EQ(key.refBytes, row.bytes) << int(row.maneuver);
        EXPECT_TRUE(key.IsRouteNode());
        EXPECT_EQ(key.refValue1, node.mapId);
        EXPECT_EQ(key.refValue2, node.nodeInfo);
        EXPECT_EQ(key.refMap, node.roadValue);
        EXPECT_EQ(key.refWord, node.lineValue);
    }
}

TEST(UdbKeys, FullKeyOrder)
{
    WaypointId_t a(Name_t("A"));
    WaypointId_t b(Name_t("A"), 1);
    EXPECT_TRUE(a.LessAllFields(b));
    EXPECT_FALSE(b.LessAllFields(a));
    b = a;
    b.refBytes[7] = 0;
    EXPECT_TRUE(b.LessAllFields(a));
    EXPECT_TRUE(IdenticalKeys(a, WaypointId_t(Name_t("A"))));
}

// Reference bytes given as a list fill the key's eight from the front; the rest stay 0xFF and a
// longer list is cut, so a key always writes its eight bytes (in the stored payload too).
TEST(UdbKeys, ReferenceBytesFromAList)
{
    const std::uint8_t f = 0xFF;
    struct Row_t {
        std::vector<std::uint8_t> given;
        std::vector<std::uint8_t> held;
    } rows[] = {
        {{}, {f, f, f, f, f, f, f, f}},
        {{31, 5, 0}, {31, 5, 0, f, f, f, f, f}},
        {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.given.size());
        const WaypointId_t key(Name_t("K"), 0, "", 0, 0, row.given);
        EXPECT_EQ(key.refBytes, row.held);
        WaypointId_t assigned;
        assigned.refBytes.assign(row.given.begin(), row.given.end());
        EXPECT_EQ(assigned.refBytes, row.held);
        // "K", type, "", two values: the bytes follow at 15.
        const std::string payload = udbtest::Payload(key, udbtest::Header(102, 108));
        ASSERT_GE(payload.size(), 23u);
        EXPECT_EQ(std::vector<std::uint8_t>(payload.begin() + 15, payload.begin() + 23), row.held);
        WaypointId_t back;
        ASSERT_TRUE(udbtest::ReadPayload(payload, udbtest::Header(102, 108), back));
        EXPECT_EQ(back.refBytes, row.held);
        EXPECT_TRUE(IdenticalKeys(back, key));
    }
    WaypointId_t filled;
    filled.refBytes.assign(3, 0);
    EXPECT_EQ(filled.refBytes, (std::vector<std::uint8_t>{0, 0, 0, f, f, f, f, f}));
}

// Every country row, waypoint type and built-in symbol names a text of Tarvik's language file: a
// missing id would show the user "#<id>" in the waypoint lists and the symbol picker.
TEST(UdbKeys, CountryTypeAndSymbolNamesAreInTheLanguageFile)
{
    const pal::ResourceFile_t file = pal::ResourceFile_t::Load(
        pal::FolderOf(win::GetModuleFileName(win::GetModuleHandle())) + "Tarvik_LANG.res");
    for (std::size_t row = 0; row < kCountryRows; ++row) {
        SCOPED_TRACE(CountryCode(row));
        const auto text = file.FindString(CountryStringId(row));
        ASSERT_TRUE(text.has_value());
        EXPECT_FALSE(text->empty());
    }
    for (std::int32_t type = 0; type <= WaypointId_t::kLastType; ++type)
        EXPECT_TRUE(file.FindString(WaypointTypeStringId(type)).has_value()) << type;
    std::set<std::string> symbolNames;
    for (Symbol_t symbol = 0; symbol <= 220; ++symbol) {
        const auto text = file.FindString(SymbolNameString(symbol));
        ASSERT_TRUE(text.has_value()) << symbol;
        EXPECT_TRUE(symbolNames.insert(std::string(*text)).second) << "two symbols named " << *text;
    }
}

} // namespace
