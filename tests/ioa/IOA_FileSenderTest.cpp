// The region upload over a serial line to the simulated unit: what arrives in the unit's memory,
// which bytes go at all, the unit's refusals and a cancel.

#include "ioa/upload/IOA_FileSender.h"

#include "SIM_MemoryPort.h"
#include "SIM_SerialUnit.h"
#include "ios/IOS_SerialLink.h"
#include "iol/IOL_Exception.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace {

struct Line_t {
    explicit Line_t(sim::UnitConfig_t config = {})
    {
        auto ends = sim::MemoryPort_t::MakePair();
        link = std::make_unique<ios::SerialLink_t>(abort, std::move(ends.first), "memory");
        unit = std::make_unique<sim::SerialUnit_t>(sim::Unit_t(std::move(config)), std::move(ends.second), 100000);
    }
    template <class F>
    auto Unit(F f)
    {
        return unit->WithUnit(f);
    }
    // Waits (briefly) for what a best-effort send left the unit to do.
    bool WaitForComplete()
    {
        for (int i = 0; i < 200; ++i) {
            if (Unit([](sim::Unit_t& u) { return u.regionComplete; })) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    thr::Event_t abort;
    std::unique_ptr<ios::SerialLink_t> link;
    std::unique_ptr<sim::SerialUnit_t> unit;
    ioa::Progress_t progress{0, ioa::Phase_t::kStart};
};

std::string Image(std::size_t n, std::uint32_t seed)
{
    std::string bytes(n, '\xFF');
    std::uint32_t x = seed;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Long runs of 0xFF between data, as in a real image.
        if ((x >> 16) % 5 != 0) bytes[i] = static_cast<char>(x >> 24);
        if (i % 3000 > 2200) bytes[i] = '\xFF';
    }
    return bytes;
}

// The unit keeps the region in a file: its own temporary one, or the one it was given, which
// holds the image as sent (read back from the disk here).
TEST(IoaFileSender, TheImageArrivesInTheUnitsMemory)
{
    const support::TempDir_t dir;
    for (const std::size_t length : {0u, 1u, 250u, 251u, 70000u}) {
        sim::UnitConfig_t config;
        if (length % 2 == 0) config.regionFile = dir / ("region-" + std::to_string(length));
        Line_t line(config);
        std::istringstream file(Image(length, 7));
        ioa::FileSender_t(*line.link).Send(12, file, line.progress);
        std::vector<std::uint8_t> memory = line.Unit([](sim::Unit_t& u) { return u.RegionImage(); });
        const std::string path = line.Unit([](sim::Unit_t& u) { return u.RegionPath(); });
        memory.resize(length, 0xFF);
        const std::string image = Image(length, 7);
        EXPECT_EQ(std::string(memory.begin(), memory.end()), image) << length;
        std::ifstream in(path, std::ios::binary);
        std::string onDisk{std::istreambuf_iterator<char>(in), {}};
        onDisk.resize(length, '\xFF');
        EXPECT_EQ(onDisk, image) << path;
        if (!config.regionFile.empty()) EXPECT_EQ(path, config.regionFile);
        EXPECT_EQ(line.Unit([](sim::Unit_t& u) { return *u.region; }), 12);
        EXPECT_TRUE(line.Unit([](sim::Unit_t& u) { return u.regionComplete; }));
        EXPECT_EQ(line.progress.GetTotal(), length);
        EXPECT_EQ(line.progress.GetDone(), length);
        EXPECT_EQ(file.tellg(), static_cast<std::streamoff>(length == 0 ? 0 : length)) << "read once";
    }
}

TEST(IoaFileSender, RunsOfFFAreLeftOutAndSpansSplitAt64KiB)
{
    struct Row_t {
        const char* what;
        std::string image;
        std::vector<std::pair<std::uint32_t, std::size_t>> packets;
    } rows[] = {
        {"a chunk of 0xFF of even length", std::string(250, '\xFF'), {}},
        {"an odd last chunk of 0xFF sends its last byte", std::string(251, '\xFF'), {{250, 1}}},
        {"0xFF at the start: from the even offset before the data", std::string(3, '\xFF') + std::string(247, 'a'), {{2, 248}}},
        {"0xFF at the end", std::string(245, 'a') + std::string(5, '\xFF'), {{0, 246}}},
        {"a span across 64 KiB", std::string(65500, '\xFF') + std::string(250, 'b'), {{65500, 36}, {65536, 214}}},
    };
    for (const Row_t& row : rows) {
        Line_t line;
        std::istringstream file(row.image);
        ioa::FileSender_t(*line.link).Send(1, file, line.progress);
        EXPECT_EQ(line.Unit([](sim::Unit_t& u) { return u.regionPackets; }), row.packets) << row.what;
    }
}

TEST(IoaFileSender, TheUnitsRefusalsAndACancelCloseTheRegion)
{
    struct Row_t {
        const char* what;
        sim::UnitConfig_t config;
        int code;
    } rows[] = {
        {"the region refused", [] { sim::UnitConfig_t c; c.regionStatus = 4; return c; }(), 2},
        {"a status in the middle", [] { sim::UnitConfig_t c; c.statusAfterPackets = 2; return c; }(), 1},
        {"an image larger than the unit holds", [] { sim::UnitConfig_t c; c.regionImageLimit = 1000; return c; }(), 1},
    };
    for (const Row_t& row : rows) {
        Line_t line(row.config);
        std::istringstream file(std::string(2000, 'x'));
        int code = -1;
        try {
            ioa::FileSender_t(*line.link).Send(1, file, line.progress);
        } catch (const iol::Abort_t& e) {
            code = e.GetCode();
        }
        EXPECT_EQ(code, row.code) << row.what;
        EXPECT_TRUE(line.WaitForComplete()) << row.what;
        EXPECT_LE(line.Unit([](sim::Unit_t& u) { return u.RegionImage().size(); }), row.config.regionImageLimit) << row.what;
    }
    // An image that cannot be read to the length it gave (a file cut short while it is sent):
    // reason 0, which the transfer tells as an image that could not be read, and the region is
    // closed.
    struct CutShort_t : std::stringbuf {
        using std::stringbuf::stringbuf;
        bool atEnd = false;  // sought to the end: the position there is the length it gives
        pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) override
        {
            if (off == 0 && (dir == std::ios::end || (dir == std::ios::cur && atEnd))) {
                atEnd = true;
                return pos_type(2000);
            }
            atEnd = false;
            return std::stringbuf::seekoff(off, dir, which);
        }
        pos_type seekpos(pos_type at, std::ios::openmode which) override
        {
            atEnd = false;
            return std::stringbuf::seekpos(at, which);
        }
    } shortBuffer(std::string(600, 'x'));
    {
        Line_t cut;
        std::istream file(&shortBuffer);
        int code = -1;
        try {
            ioa::FileSender_t(*cut.link).Send(1, file, cut.progress);
        } catch (const iol::Abort_t& e) {
            code = e.GetCode();
        }
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(cut.WaitForComplete());
    }
    Line_t line;
    line.abort.Set();
    std::istringstream file(std::string(2000, 'x'));
    EXPECT_THROW(ioa::FileSender_t(*line.link).Send(1, file, line.progress), glo::Terminate_t);
    EXPECT_TRUE(line.WaitForComplete());
    // The cancel stays set: every later wait of the worker (its calls to the dialog) ends too.
    EXPECT_TRUE(line.abort.Wait(0));
}

// A host may name any offset: beyond the unit's room (its image limit, or its map memory when
// that is smaller) the packet is refused and nothing is grown; within it, the bytes before the
// packet read as erased memory.
TEST(IoaFileSender, TheUnitRefusesDataBeyondItsImageLimit)
{
    sim::UnitConfig_t limited, small;
    limited.regionImageLimit = 4096;
    small.regionMemory = 4096;
    const std::uint8_t bytes[2] = {1, 2};
    const struct Row_t {
        std::uint32_t offset;
        bool stored;
    } rows[] = {{4094, true}, {4095, false}, {200u << 20, false}, {0xFFFFFFF0u, false}};
    for (const sim::UnitConfig_t& config : {limited, small})
        for (const Row_t& row : rows) {
            sim::Unit_t unit(config);
            const auto answer = unit.Handle(ioa::RgnData_t(row.offset, bytes, 2).Write());
            EXPECT_EQ(answer.empty(), row.stored) << row.offset;
            if (!answer.empty()) EXPECT_EQ(answer[0], ioa::RgnStatus_t(3).Write()) << row.offset;
            const std::vector<std::uint8_t> image = unit.RegionImage();
            ASSERT_EQ(image.size(), row.stored ? 4096u : 0u) << row.offset;
            if (row.stored) {
                EXPECT_TRUE(std::all_of(image.begin(), image.end() - 2, [](std::uint8_t b) { return b == 0xFF; }));
                EXPECT_EQ(image[4094], 1);
                EXPECT_EQ(image[4095], 2);
            }
        }
}

TEST(IoaFileSender, RegionPacketsAreChecked)
{
    ioa::RgnStatus_t status;
    for (const std::int16_t bad : {12, -1}) {
        const iol::Frame_t frame = ioa::RgnStatus_t(0).Write();
        std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(bad), static_cast<std::uint8_t>(bad >> 8)};
        EXPECT_THROW(status.Read(iol::Frame_t(74, bytes)), iol::BadFrame_t) << bad;
    }
    ioa::RgnData_t data;
    EXPECT_THROW(data.Read(iol::Frame_t(36, std::vector<std::uint8_t>{1, 2, 3})), iol::BadFrame_t);
    data.Read(ioa::RgnData_t(0x01020304, reinterpret_cast<const std::uint8_t*>("ab"), 2).Write());
    EXPECT_EQ(data.offset, 0x01020304u);
    EXPECT_EQ(data.data, std::vector<std::uint8_t>({'a', 'b'}));
}

} // namespace
