// The application channel against a simulated unit on a direct link: identification with the
// built-in protocol tables, descriptions, and the almanac and clock exchanges.

#include "ioa/IOA_Channel.h"

#include "SIM_DirectLink.h"

#include <gtest/gtest.h>

namespace {

bool Lists(const ioa::Protocols_t& protocols, const char* text)
{
    for (const auto& entry : ioa::ParseProtocolText(text))
        if (!protocols.Holds(entry)) return false;
    return true;
}

struct Unit_t {
    explicit Unit_t(sim::UnitConfig_t config) : unit(std::move(config)), link(abort, unit) {}
    thr::Event_t abort;
    sim::Unit_t unit;
    sim::DirectLink_t link;
};

TEST(IoaChannel, OpeningIdentifiesTheUnitAndAddsA001)
{
    sim::UnitConfig_t config;
    config.protocols = "P000 L001 A010 A100 D110";
    Unit_t fixture(config);
    ioa::Channel_t channel(fixture.link);
    EXPECT_EQ(channel.GetProductData().productId, 160);
    EXPECT_EQ(ioa::ParseProtocolText("P000 L001 A010 A100 D110 A001"), channel.GetProtocols().entries);
    ASSERT_EQ(fixture.link.sent.size(), 2u);
    EXPECT_EQ(fixture.link.sent[0], iol::Frame_t(254));
    EXPECT_EQ(fixture.link.sent[1], ioa::DataRqst_t().Write());
}

TEST(IoaChannel, SilentUnitsGetTheBuiltInListOfTheirVersion)
{
    struct Row_t {
        std::uint16_t product;
        std::int16_t version;
        const char* holds;     // entries the list must hold
        const char* lacks;     // an entry it must not hold (empty: none to check)
        bool empty;
    } rows[] = {
        {77, 340, "A400 D403 A500 D501 P000 A000 A600 D600 A700 D700", "", false},  // row 77/301
        {77, 355, "D103 A500 D501", "A400", false},                                  // row 77/350
        {77, 361, "A400 D403", "", false},                                           // row 77/361
        {77, 299, "A400 D400 D100", "D403", false},                                  // row 77/0
        {7, 0, "L001 A500 D500", "A300", false},
        {9999, 0, "", "", true},
    };
    for (const auto& row : rows) {
        sim::UnitConfig_t config;
        config.productId = row.product;
        config.softwareVersion = row.version;
        config.protocols.clear();
        Unit_t fixture(config);
        ioa::Channel_t channel(fixture.link);
        EXPECT_EQ(channel.GetProtocols().entries.empty(), row.empty) << row.product << "/" << row.version;
        EXPECT_TRUE(Lists(channel.GetProtocols(), row.holds)) << row.product << "/" << row.version;
        if (*row.lacks) {
            EXPECT_FALSE(Lists(channel.GetProtocols(), row.lacks)) << row.product << "/" << row.version;
        }
    }
}

TEST(IoaChannel, ReportedListsGetTheAdditionsOfTheirVersion)
{
    struct Row_t {
        std::uint16_t product;
        std::int16_t version;
        bool a900;
    } rows[] = {{67, 201, false}, {67, 203, true}, {67, 205, false}, {67, 300, false}, {129, 201, true}};
    for (const auto& row : rows) {
        sim::UnitConfig_t config;
        config.productId = row.product;
        config.softwareVersion = row.version;
        config.protocols = "A100 D110";
        Unit_t fixture(config);
        ioa::Channel_t channel(fixture.link);
        EXPECT_EQ(channel.GetProtocols().Holds({'A', 900}), row.a900) << row.product << "/" << row.version;
    }
    EXPECT_EQ(ioa::LookUpProtocolAdditions(22, 0), ioa::ParseProtocolText("A903"));
}

TEST(IoaChannel, DescriptionIsTheNameOrTheModelWithTheExtraText)
{
    sim::UnitConfig_t plain;
    plain.protocols = "A100 D110";
    Unit_t withoutName(plain);
    ioa::Channel_t channel(withoutName.link);
    EXPECT_EQ(channel.GetUnitDescription("Unit ID 5"), "Trailmaster 60 (Unit ID 5)");
    EXPECT_EQ(channel.GetUnitDescription(""), "Trailmaster 60");

    sim::UnitConfig_t named = plain;
    named.protocols = "A100 D110 A601";
    Unit_t withName(named);
    ioa::Channel_t namedChannel(withName.link);
    EXPECT_EQ(namedChannel.GetUnitDescription("Unit ID 5"), "Boat");

    sim::UnitConfig_t anonymous = plain;
    anonymous.descriptions.clear();
    Unit_t withoutDescription(anonymous);
    ioa::Channel_t anonymousChannel(withoutDescription.link);
    EXPECT_EQ(anonymousChannel.GetUnitDescription("Unit ID 5"), "(Unit ID 5)");
}

TEST(IoaChannel, AlmanacWithoutSatelliteNumbersIsStoredInArrivalOrder)
{
    Unit_t fixture(sim::UnitConfig_t{});  // D501: health byte, no satellite numbers
    ioa::Channel_t channel(fixture.link);
    ioa::Almanac_t almanac;
    channel.ReceiveAlmanac(almanac);
    for (std::size_t i = 0; i < almanac.size(); ++i) {
        EXPECT_EQ(almanac[i].week, 2300);
        EXPECT_EQ(almanac[i].parameters[0], static_cast<float>(i) * 0.5f);
    }
    channel.SendAlmanac(almanac);
    EXPECT_EQ(fixture.unit.GetReceivedAlmanacWeeks().size(), 32u);
}

TEST(IoaChannel, AlmanacRecordsBeyondTheThirtyTwoAreSkippedAndBadTransfersRefused)
{
    sim::UnitConfig_t config;
    config.protocols = "A500 D551";
    Unit_t fixture(config);
    ioa::Channel_t channel(fixture.link);
    ioa::AlmanacEntry_t layout(channel.GetProtocols());
    auto push = [&](std::uint8_t sat, std::uint16_t week) {
        ioa::AlmanacEntry_t entry = layout;
        entry.satelliteNumber = sat;
        entry.week = week;
        fixture.link.Push(entry.Write());
    };
    // The command is answered by the unit itself with 32 records; replace that transfer.
    ioa::Almanac_t almanac;
    fixture.link.Push(ioa::RecordsPacket_t(3).Write());
    push(5, 11);
    push(200, 12);
    push(31, 13);
    fixture.link.Push(ioa::TransferCompletePacket_t(1).Write());
    // The queued transfer comes first; the unit's own answer queues behind it.
    channel.ReceiveAlmanac(almanac);
    EXPECT_EQ(almanac[5].week, 11);
    EXPECT_EQ(almanac[31].week, 13);
    EXPECT_EQ(almanac[0].week, 0);

    Unit_t other(config);
    ioa::Channel_t second(other.link);
    other.link.Push(ioa::RecordsPacket_t(33).Write());
    EXPECT_THROW(second.ReceiveAlmanac(almanac), ioa::Exception_t);

    Unit_t third(config);
    ioa::Channel_t thirdChannel(third.link);
    third.link.Push(ioa::TransferCompletePacket_t(2).Write());
    EXPECT_THROW(thirdChannel.ExpectTransferComplete(1), ioa::Exception_t);

    sim::UnitConfig_t noAlmanac;
    noAlmanac.protocols = "A100 D110 A800 D800";
    Unit_t fourth(noAlmanac);
    ioa::Channel_t fourthChannel(fourth.link);
    EXPECT_THROW(fourthChannel.ReceiveAlmanac(almanac), ioa::ProtocolNotSupportedException_t);
    EXPECT_TRUE(fourth.unit.GetCommands().empty());
}

TEST(IoaChannel, ClockAndUnitIdExchanges)
{
    Unit_t fixture(sim::UnitConfig_t{});
    ioa::Channel_t channel(fixture.link);
    EXPECT_EQ(channel.GetUnitId(), 3456789012u);
    const glo::Time_t before;
    const glo::Time_t unitTime = channel.GetDateTime().ToTime();
    EXPECT_LE(std::abs(glo::Time_t::Difference(unitTime, before).GetSeconds()), 2.0);
    fixture.link.sent.clear();
    channel.SetDateTime(ioa::TimeData_t(before));
    ASSERT_EQ(fixture.link.sent.size(), 2u);
    EXPECT_EQ(fixture.link.sent[0].id, 14);
    EXPECT_EQ(fixture.link.sent[1], ioa::ClockSetPacket_t(0).Write());
}

} // namespace
