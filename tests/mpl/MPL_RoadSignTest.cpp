// Manoeuvre bytes, the side of a manoeuvre and the road-sign instruction texts (templates from
// Tarvik_LANG.res).

#include "mpl/MPL_Maneuver.h"
#include "mpl/MPL_RoadSign.h"

#include "glo/GLO_Exception.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

namespace {

// Builds the expected text from the same string resource that GetText should pick. The tests
// therefore compare finished texts, not ids, and two ids whose templates read alike would not be
// told apart.
std::string RsTemplate(std::uint32_t id, const std::vector<std::string>& args)
{
    return win::LoadResourceString(id, __FILE__, __LINE__).Format(args, __FILE__, __LINE__);
}

mpl::Maneuver_t RsM(std::uint8_t byte)
{
    return mpl::Maneuver_t::FromByte(byte);
}

// The low five bits of the byte are the kind, and what bits 5-7 mean depends on it. 0xEA is 111
// 01010, so the kind is 10 whatever the upper bits hold.
TEST(MplManeuver, FieldsByKind)
{
    EXPECT_EQ(RsM(0xEA).GetKind(), 10u);
    // For kind 10, bit 6 is the left exit (0x4A is 010 01010) and bit 7 the second flag (0x8A is
    // 100 01010).
    EXPECT_TRUE(RsM(0x4A).IsLeftExit());
    EXPECT_FALSE(RsM(0x8A).IsLeftExit());
    EXPECT_TRUE(RsM(0x8A).GetKind10SecondFlag());
    // The sub code is bits 5-7 as a number: 0x54 is 010 10100, which gives 2 with kind 20.
    EXPECT_EQ(RsM(0x54).GetSubCode(), 2u);  // kind 20, sub code 2
    EXPECT_EQ(RsM(0x35).GetSubCode(), 1u);  // kind 21, sub code 1
    // The variant is bits 6-7 alone: 0xCF is 110 01111, so 3.
    EXPECT_EQ(RsM(0xCF).GetVariant(), 3u);  // kind 15
    EXPECT_TRUE(RsM(0x51).GetKind17Flag());
    EXPECT_TRUE(RsM(0x22).HasNextRoadFlag());
    EXPECT_FALSE(RsM(0x02).HasNextRoadFlag());
    EXPECT_EQ(mpl::Maneuver_t::OfKind(0xE2).GetByte(), 2u) << "bits 5-7 cleared";

    // Every field read on a kind that does not have it is an assertion.
    EXPECT_THROW(RsM(20).HasNextRoadFlag(), glo::Assert_t);
    EXPECT_THROW(RsM(21).HasNextRoadFlag(), glo::Assert_t);
    EXPECT_THROW(RsM(2).GetSubCode(), glo::Assert_t);
    EXPECT_THROW(RsM(10).GetVariant(), glo::Assert_t);
    EXPECT_THROW(RsM(2).IsLeftExit(), glo::Assert_t);
    EXPECT_THROW(RsM(16).GetKind17Flag(), glo::Assert_t);
    // OfKind leaves bits 5-7 clear, so it refuses these kinds instead of returning a byte for
    // them; they have to come through FromByte.
    for (std::uint8_t kind : {10, 15, 16, 18, 19, 20, 21}) EXPECT_THROW(mpl::Maneuver_t::OfKind(kind), glo::Assert_t);
}

TEST(MplRoadSign, SidesAndNumbers)
{
    // All values of the five kind bits, with the upper bits clear. Kind 10 is left out because its
    // side hangs on bit 6, and it is checked after the loop.
    for (int kind = 0; kind < 32; ++kind) {
        if (kind == 10) continue;
        // 0 is right, 1 is left and 2 is neither, as for kind 8.
        const int want = (kind >= 1 && kind <= 4) || kind == 15 || kind == 18 || kind == 25   ? 0
                         : (kind >= 5 && kind <= 7) || kind == 16 || kind == 19 || kind == 24 ? 1
                                                                                             : 2;
        EXPECT_EQ(mpl::ManeuverSide(RsM(static_cast<std::uint8_t>(kind))), want) << kind;
    }
    EXPECT_EQ(mpl::ManeuverSide(RsM(0x4A)), 1);
    EXPECT_EQ(mpl::ManeuverSide(RsM(0x0A)), 0);

    EXPECT_EQ(mpl::SignNumberText(0), "0");
    // Each hexadecimal digit of the number is one character of the text, so places above 9 come
    // out as letters.
    EXPECT_EQ(mpl::SignNumberText(0x12A), "12A");
    EXPECT_EQ(mpl::SignNumberText(0x3FFFFF), "3FFFFF");
    EXPECT_EQ(mpl::SignNumberText(0x105), "105") << "inner zero digits stay";
    // The entry kind starts at bit 23; a number with all its 22 bits set must not spill into it.
    EXPECT_EQ(mpl::SignEntryKind(2u << 23 | 0x3FFFFF), 2u);
}

TEST(MplRoadSign, TemplateChoice)
{
    using E = mpl::RoadSign_t::Entry_t;
    // The two signs differ only in their second argument, which alone moves manoeuvre 2 from
    // template 6624 to 6608.
    const mpl::RoadSign_t twoDestinations({{2, "A"}, {2, "B"}}, 6);
    const mpl::RoadSign_t rampDestinations({{2, "A"}, {2, "B"}}, 9);
    struct Case_t {
        const mpl::RoadSign_t* sign;
        std::uint8_t maneuver;
        std::uint32_t id;
    };
    // Kind 10 takes the ramp templates even on the sign made with 6: 0x4A gives 6609 like ramp
    // kind 24, and 0x0A gives 6608 like ramp kind 2.
    const Case_t cases[] = {
        {&twoDestinations, 25, 6623}, {&twoDestinations, 2, 6624}, {&twoDestinations, 24, 6625},
        {&twoDestinations, 6, 6626},  {&twoDestinations, 8, 6617}, {&rampDestinations, 2, 6608},
        {&rampDestinations, 24, 6609}, {&rampDestinations, 8, 6634}, {&twoDestinations, 0x4A, 6609},
        {&twoDestinations, 0x0A, 6608},
    };
    // The road name is passed each time but must not show, since the destinations already fill
    // group 2.
    for (const Case_t& c : cases)
        EXPECT_EQ(c.sign->GetText(RsM(c.maneuver), "Main Street"), RsTemplate(c.id, {"A/B"}))
            << "manoeuvre " << int(c.maneuver) << " want " << c.id;

    // No entries, no name: group 1 (empty) alone.
    const mpl::RoadSign_t none({}, 6);
    EXPECT_EQ(none.GetText(RsM(2), ""), RsTemplate(6602, {""}));
    EXPECT_EQ(none.GetText(RsM(5), ""), RsTemplate(6603, {""}));
    EXPECT_EQ(none.GetText(RsM(8), ""), RsTemplate(6631, {""}));
    // The road name stands in for group 2 only when groups 2 and 3 are absent.
    EXPECT_EQ(none.GetText(RsM(2), "Main"), RsTemplate(6624, {"Main"}));
    const mpl::RoadSign_t number({E{0, "12"}, E{1, "N"}}, 6);
    EXPECT_EQ(number.GetText(RsM(2), "Main"), RsTemplate(6612, {"12/N", "Main"}));
    EXPECT_EQ(number.GetText(RsM(25), ""), RsTemplate(6602, {"12/N"})) << "group 1: keep kinds make no difference";
    // Kinds 0 and 1 form group 1, 2 and 3 group 2, 4 and 5 group 3; kind 7 is dropped. Groups come
    // out in that order whatever the order of entries, while entries within a group keep theirs,
    // hence Z/W.
    const mpl::RoadSign_t all({E{4, "Z"}, E{0, "7"}, E{3, "Y"}, E{5, "W"}, E{7, "skipped"}}, 8);
    EXPECT_EQ(all.GetText(RsM(2), "Main"), RsTemplate(6614, {"7", "Y", "Z/W"}));
    const mpl::RoadSign_t further({E{4, "Z"}}, 6);
    EXPECT_EQ(further.GetText(RsM(25), "Main"), RsTemplate(6619, {"Z"})) << "the name is not used with group 3";
    EXPECT_EQ(further.GetText(RsM(9), "Main"), RsTemplate(6616, {"Z"}));
    const mpl::RoadSign_t both({E{2, "Y"}, E{4, "Z"}}, 6);
    EXPECT_EQ(both.GetText(RsM(24), ""), RsTemplate(6629, {"Y", "Z"}));
    EXPECT_EQ(both.GetText(RsM(0x0A), ""), RsTemplate(6610, {"Y", "Z"}));
}

} // namespace

#include "MPL_TestMaps.h"
#include "mpl/MPL_Map.h"
#include "support/SUP_MapSamples.h"
#include "support/TestSupport.h"

namespace {

TEST(MplRoadSign, NumberEntriesReadThroughAMap)
{
    // Declared before the map, so it is destroyed after the map that reads from it.
    support::TempDir_t dir;
    const support::MapDesc_t desc = support::SmallSampleMap();
    mpltest::WriteMapImage(dir / "00000009.img", {desc});
    mpl::Map_t map;
    map.Open(0x00090001, mpl::ImageLocation_t(dir / "00000009.img", true, "", nullptr), desc.name);
    EXPECT_EQ(map.SignText(0), "0");
    EXPECT_EQ(map.SignText(0x12A), "12A") << "three 4-bit places 1, 2 and 10";
    EXPECT_EQ(map.SignText(0x3FFFFF), "3FFFFF");
    EXPECT_THROW(map.SignText(6u << 23), mpl::MdbException_t) << "kind 6 does not occur";
    mpl::Map_t closed;
    // Value 0 gave a text on the open map, so it is the unopened map that throws here, not the
    // value.
    EXPECT_THROW(closed.SignText(0), glo::Exception_t);
}

} // namespace
