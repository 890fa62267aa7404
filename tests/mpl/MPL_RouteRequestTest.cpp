// The route request's work buffer and the engine's answers, over a scripted engine.

#include "mpl/MPL_RouteRequest.h"

#include "mpl/MPL_Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Stub map source that makes every map look present and every road the same: one piece named
// "Main" with no links at either end. The tests read no map data, so the outcomes depend on the
// statuses the scripted engine returns.
class RrNoMaps_t : public mpl::RouteMapsIntf_t {
public:
    bool HasMap(std::uint32_t) const override { return true; }
    void OpenRouting(std::uint32_t) override {}
    NodeData_t ReadNode(std::uint32_t, std::uint32_t, std::uint32_t) override { return {}; }
    LineData_t ReadLine(std::uint32_t, std::uint32_t) override { return {0, "Main"}; }
    std::uint16_t PieceOfLine(std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    std::shared_ptr<const mpl::RouteRoad_t> LoadRoad(std::uint32_t, std::uint32_t roadId) override
    {
        // The name and the two shape points are what the expected text "Head north on Main" is
        // made from, so changing either one changes that text.
        return std::make_shared<const mpl::RouteRoad_t>(mpl::RouteRoad_t{roadId, 1, {{2, 0, 1, {{0, 0}, {0, 10}}}}, "Main"});
    }
    std::uint32_t CountRoadLinks(std::uint32_t, std::uint32_t, std::uint32_t) override { return 0; }
    std::vector<mpl::RouteNodeLink_t> GetNodeLinks(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override
    {
        return {};
    }
    mpl::RoadSign_t ReadRoadSign(std::uint32_t, const mpl::RouteNodeLink_t&) override { return {{}, 0}; }
};

// Answers the scripted statuses in turn, writing over the whole buffer as the engine may (an
// attempt's buffer smaller than the size it was given fails under the address sanitizer).
mpl::RouteEngineRun_t RrScript(std::vector<int> statuses, int& calls)
{
    // The statuses are captured by value because the returned function outlives this parameter,
    // while the counter stays the caller's and must live until the run is over.
    return [statuses, &calls](std::uint8_t* buffer, std::size_t size, mpl::RoadLocation_t& start,
                              mpl::RoadLocation_t& end) {
        std::fill(buffer, buffer + size, std::uint8_t{0});
        // An attempt beyond the script makes at() throw std::out_of_range, so an unexpected retry
        // fails the test instead of repeating the last status.
        const int status = statuses.at(static_cast<std::size_t>(calls++));
        if (status == 0) {
            // An empty result: header only, records right behind it.
            buffer[32] = 36;
            // Both ends are on the same node, and they are filled in only for status 0, as the
            // other statuses bring no result to read.
            start.firstNode = end.firstNode = 5;
            start.lengthToFirst = 1000;
        }
        return status;
    };
}

TEST(MplRouteRequest, WorkBufferGrowsOnDemand)
{
    constexpr std::size_t kKiB = 1024;
    struct Case_t {
        std::vector<int> statuses;
        mpl::RouteOutcome_t outcome;
        // Every buffer size tried, in order, including that of the last attempt.
        std::vector<std::size_t> sizes;
        bool largestFirst = false;
    };
    // Statuses 2 and 8 ask for a larger buffer, and 5, 6 and 7 end the request without a route.
    // For example, {2, 8, 0} fails at 512 KiB, doubles to 1024 KiB, fails again and succeeds at
    // 2048 KiB. Four failures use up the sizes and give kOutOfWorkMemory. With largestFirst the
    // only attempt is at 4096 KiB, so a single 2 is already final.
    const Case_t cases[] = {
        {{0}, mpl::RouteOutcome_t::kRoute, {4096 * kKiB}, true},
        {{2}, mpl::RouteOutcome_t::kOutOfWorkMemory, {4096 * kKiB}, true},
        {{2, 2, 2, 2}, mpl::RouteOutcome_t::kOutOfWorkMemory, {512 * kKiB, 1024 * kKiB, 2048 * kKiB, 4096 * kKiB}},
        {{8, 2, 8, 2}, mpl::RouteOutcome_t::kOutOfWorkMemory, {512 * kKiB, 1024 * kKiB, 2048 * kKiB, 4096 * kKiB}},
        {{2, 8, 0}, mpl::RouteOutcome_t::kRoute, {512 * kKiB, 1024 * kKiB, 2048 * kKiB}},
        {{5}, mpl::RouteOutcome_t::kNoRoute, {512 * kKiB}},
        {{2, 6}, mpl::RouteOutcome_t::kNoRoute, {512 * kKiB, 1024 * kKiB}},
        {{7}, mpl::RouteOutcome_t::kNoRoute, {512 * kKiB}},
    };
    for (const Case_t& c : cases) {
        RrNoMaps_t maps;
        int calls = 0;
        const mpl::RouteAnswer_t answer = mpl::RunRouteRequest(RrScript(c.statuses, calls), maps, c.largestFirst);
        EXPECT_EQ(answer.outcome, c.outcome);
        EXPECT_EQ(answer.bufferSizes, c.sizes);
        // Together with the throwing at() this pins the exact number of attempts: none beyond the
        // script and no status left unused.
        EXPECT_EQ(calls, static_cast<int>(c.statuses.size()));
        if (c.outcome == mpl::RouteOutcome_t::kRoute) {
            // Fatal, because the next check indexes the first node. The two nodes are there even
            // though the engine's result holds no records.
            ASSERT_EQ(answer.route.nodes.size(), 2u);
            EXPECT_EQ(answer.route.nodes[0].text, "Head north on Main") << "texts made";
        } else {
            EXPECT_TRUE(answer.route.nodes.empty());
            EXPECT_EQ(answer.route.nodeBehindStart, 0u);
            EXPECT_EQ(answer.route.cost + answer.route.length, 0u);
        }
    }
}

TEST(MplRouteRequest, OtherStatusesAndEngineExceptions)
{
    // The statuses that are neither success, nor a call for more memory, nor a missing route: they
    // must come out as an exception carrying the number, after one attempt.
    for (int status : {1, 3, 4, 9, 200}) {
        RrNoMaps_t maps;
        int calls = 0;
        try {
            mpl::RunRouteRequest(RrScript({status}, calls), maps);
            // Reached only when nothing was thrown; it is not fatal, so the remaining statuses are
            // still tried.
            ADD_FAILURE() << status;
        } catch (const mpl::MdbException_t& e) {
            EXPECT_EQ(e.GetStatus(), status);
            EXPECT_EQ(std::string(e.what()), "Error code: " + std::to_string(status) + "\n");
        }
    }
    RrNoMaps_t maps;
    // The return type is spelled out because a body that only throws would be deduced as void.
    const mpl::RouteEngineRun_t throwing = [](std::uint8_t*, std::size_t, mpl::RoadLocation_t&, mpl::RoadLocation_t&) -> int {
        throw glo::Terminate_t(__FILE__, __LINE__);
    };
    EXPECT_THROW(mpl::RunRouteRequest(throwing, maps), glo::Terminate_t);
}

// A leg calculated while another one runs (a callback of the engine's that routes) gets a
// buffer of its own, leg after leg, and after an engine's exception the next leg still gets a
// whole one (should buffers ever be kept between legs, they must not be shared).
TEST(MplRouteRequest, ALegInsideAnotherGetsABufferOfItsOwn)
{
    constexpr std::size_t kLargest = 8 * mpl::kRouteBufferUnit;
    std::uint8_t* outer = nullptr;
    std::uint8_t* inner = nullptr;
    bool outerKept = false;
    // Status 5 ends a leg at once, so each run calls its function a single time and the recorded
    // pointer belongs to that one attempt.
    const mpl::RouteEngineRun_t innerLeg = [&](std::uint8_t* buffer, std::size_t size, mpl::RoadLocation_t&, mpl::RoadLocation_t&) {
        inner = buffer;
        std::fill(buffer, buffer + size, std::uint8_t{0x55});
        return 5;
    };
    const mpl::RouteEngineRun_t outerLeg = [&](std::uint8_t* buffer, std::size_t size, mpl::RoadLocation_t&, mpl::RoadLocation_t&) {
        outer = buffer;
        // The fill has to come before the nested run: the inner leg writes 0x55 over its whole
        // buffer, so any shared byte no longer reads 0xAA in the scan below. That also finds a
        // partial overlap, which comparing the two start addresses would miss.
        std::fill(buffer, buffer + size, std::uint8_t{0xAA});
        const mpl::RouteBufferRun_t nested = mpl::RunWithGrowingBuffer(innerLeg, true);
        EXPECT_EQ(nested.size, kLargest);
        outerKept = std::all_of(buffer, buffer + size, [](std::uint8_t b) { return b == 0xAA; });
        return 5;
    };
    // The second round repeats the nesting after both buffers of the first have been used, which
    // is when a kept buffer could be handed out twice.
    for (int leg = 0; leg < 2; ++leg) {
        const mpl::RouteBufferRun_t run = mpl::RunWithGrowingBuffer(outerLeg, true);
        EXPECT_EQ(run.size, kLargest);
        EXPECT_NE(outer, inner) << leg;
        EXPECT_TRUE(outerKept) << leg;
    }
    const mpl::RouteEngineRun_t throwing = [](std::uint8_t*, std::size_t, mpl::RoadLocation_t&, mpl::RoadLocation_t&) -> int {
        throw glo::Terminate_t(__FILE__, __LINE__);
    };
    EXPECT_THROW(mpl::RunWithGrowingBuffer(throwing, true), glo::Terminate_t);
    // The inner leg writes to the full size it is given, so this run uses the whole buffer and
    // doesn't merely report its size.
    const mpl::RouteBufferRun_t after = mpl::RunWithGrowingBuffer(innerLeg, true);
    EXPECT_EQ(after.size, kLargest);
}

} // namespace
