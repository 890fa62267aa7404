// Speed negotiation on the serial link against the simulated unit on an in-memory line that
// garbles what is sent above its highest working speed or at rates the two ends do not share.

#include "ios/IOS_SerialLink.h"

#include "SIM_MemoryPort.h"
#include "SIM_SerialUnit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

struct SpeedLine_t {
    explicit SpeedLine_t(sim::UnitConfig_t config, std::uint32_t highest = 0xFFFFFFFFu)
    {
        auto ends = sim::MemoryPort_t::MakePair();
        ends.first->SetHighestWorkingSpeed(highest);
        hostPort = ends.first.get();
        unitPort = ends.second.get();
        link = std::make_unique<ios::SerialLink_t>(abort, std::move(ends.first), "memory");
        unit = std::make_unique<sim::SerialUnit_t>(sim::Unit_t(std::move(config)), std::move(ends.second), 100000);
        // The long pauses are shortened (the unit goes back to 9600 after half a second of
        // silence, which the shortened pause still gives it); what was asked is kept.
        link->delay = [this](std::uint32_t ms) {
            waits.push_back(ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint32_t>(ms, 600)));
        };
    }
    thr::Event_t abort;
    sim::MemoryPort_t* hostPort = nullptr;
    sim::MemoryPort_t* unitPort = nullptr;
    std::unique_ptr<ios::SerialLink_t> link;
    std::unique_ptr<sim::SerialUnit_t> unit;
    std::vector<std::uint32_t> waits;
};

TEST(IosSpeed, RatesMatchTheNearestStandardOneOrFallTo9600)
{
    SpeedLine_t line({});
    const struct {
        std::uint32_t given, matched;
    } rows[] = {{115200, 115200}, {57000, 57600}, {50000, 9600}, {16800, 9600}, {14400, 14400}, {9700, 9600}, {300, 300}};
    for (const auto& row : rows) EXPECT_EQ(line.link->MatchRate(row.given), row.matched) << row.given;
}

TEST(IosSpeed, TheRequestedRateHoldsWhenTheLineCarriesIt)
{
    SpeedLine_t line({});
    line.link->ChangeBaudRate(115200);
    EXPECT_EQ(line.link->GetRate(), 115200u);
    EXPECT_EQ(line.hostPort->GetSpeed(), 115200u);
    EXPECT_EQ(line.unitPort->GetSpeed(), 115200u);
    EXPECT_EQ(line.waits, std::vector<std::uint32_t>({14}));  // 140000 / 9600 before the change
    line.link->SetRate(9600);
    EXPECT_EQ(line.waits.back(), 1u);  // 140000 / 115200
}

TEST(IosSpeed, FailedPingsFallBackRateByRate)
{
    // The line carries 57600 at most: 115200 fails, 57600 is asked for at 9600 and holds.
    SpeedLine_t line({}, 57600);
    line.link->ChangeBaudRate(115200);
    EXPECT_EQ(line.link->GetRate(), 57600u);
    EXPECT_EQ(line.unitPort->GetSpeed(), 57600u);
    EXPECT_EQ(line.waits, std::vector<std::uint32_t>({14, 5500, 1, 14}));

    // Three failed rates in all: back to 9600 after the long pause.
    SpeedLine_t slow({}, 19200);
    slow.link->ChangeBaudRate(115200);
    EXPECT_EQ(slow.link->GetRate(), 9600u);
    EXPECT_EQ(slow.hostPort->GetSpeed(), 9600u);
}

TEST(IosSpeed, AnAnswerFarFromEveryRateOrNoAnswerChangesNothing)
{
    sim::UnitConfig_t far;
    far.acceptedRate = 50000;
    SpeedLine_t line(far);
    line.link->ChangeBaudRate(115200);
    EXPECT_EQ(line.link->GetRate(), 9600u);
    EXPECT_TRUE(line.waits.empty());

    SpeedLine_t silent({});
    silent.unit->SetPresent(false);
    silent.link->timeout = 100;
    silent.link->ChangeBaudRate(115200);
    EXPECT_EQ(silent.link->GetRate(), 9600u);
    EXPECT_EQ(silent.hostPort->GetSpeed(), 9600u);
}

} // namespace
