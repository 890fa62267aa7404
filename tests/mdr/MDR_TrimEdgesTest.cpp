// The whole trim's edges: progress ends at 100 and a refusal at any report stops it; the header
// is 426 bytes with sections 13 to 16 empty and every empty section placed where the trim was;
// an index without regions keeps none; section 10's entries grow a byte from 128 kept points.
#include "mdr/MDR_Trimmer.h"

#include "support/SUP_MapSearch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

using support::Bytes_t;
using support::MemImage_t;

namespace {

struct EdgeSource_t {
    std::shared_ptr<MemImage_t> image = std::make_shared<MemImage_t>();
    MDB_mdr_type mdr;
    explicit EdgeSource_t(support::SearchIndexContent_t content)
    {
        content.perMapBlocks = true;
        image->Put("INDEX.MDR", support::BuildSearchIndex(content));
        if (MDB_mdr_open(&mdr, "INDEX", nullptr, MemImage_t::Location(image)) != MDB_OK) throw std::runtime_error("open");
    }
    ~EdgeSource_t() { MDB_mdr_close(&mdr); }
};

struct EdgeOutput_t {
    std::string path;
    EdgeOutput_t()
    {
        char name[] = "/tmp/mdr-edge-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
    }
    ~EdgeOutput_t() { std::remove(path.c_str()); }
    Bytes_t Read() const
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes_t(std::istreambuf_iterator<char>(in), {});
    }
};

// The trimmed file opened by the engine.
struct EdgeTrimmed_t {
    std::shared_ptr<MemImage_t> image = std::make_shared<MemImage_t>();
    MDB_mdr_type mdr;
    Bytes_t bytes;
    explicit EdgeTrimmed_t(const EdgeOutput_t& out) : bytes(out.Read())
    {
        image->Put("T.MDR", bytes);
        if (MDB_mdr_open(&mdr, "T", nullptr, MemImage_t::Location(image)) != MDB_OK) throw std::runtime_error("open trimmed");
    }
    ~EdgeTrimmed_t() { MDB_mdr_close(&mdr); }
};

struct EdgeCalls_t {
    std::vector<std::uint32_t> percents;
    std::size_t refuseAt = ~std::size_t(0);
};

bool EdgeRecord(std::uint32_t percent, void* user)
{
    auto* c = static_cast<EdgeCalls_t*>(user);
    c->percents.push_back(percent);
    return c->percents.size() - 1 != c->refuseAt;
}

} // namespace

TEST(MdrTrimEdges, ProgressEndsAtOneHundredAndStopsWhenRefused)
{
    EdgeSource_t s(support::SampleSearchContent());
    EdgeCalls_t all;
    {
        EdgeOutput_t out;
        mdr::Trimmer_t t(s.mdr);
        t.Trim(out.path, {101, 103}, &EdgeRecord, &all);
    }
    ASSERT_GT(all.percents.size(), 3u);
    EXPECT_EQ(all.percents.front(), 0u);
    EXPECT_EQ(all.percents.back(), 100u);
    for (std::uint32_t p : all.percents) EXPECT_LE(p, 100u);
    for (std::size_t refuse : {std::size_t(0), all.percents.size() / 2, all.percents.size() - 1}) {
        EdgeCalls_t c;
        c.refuseAt = refuse;
        EdgeOutput_t out;
        mdr::Trimmer_t t(s.mdr);
        EXPECT_THROW(t.Trim(out.path, {101, 103}, &EdgeRecord, &c), mdr::Abort_t) << refuse;
        EXPECT_EQ(c.percents.size(), refuse + 1);
    }
}

TEST(MdrTrimEdges, HeaderAndPlacesOfEmptySections)
{
    EdgeSource_t s(support::SampleSearchContent());
    EdgeOutput_t out;
    {
        mdr::Trimmer_t t(s.mdr);
        t.Trim(out.path, {102}, nullptr, nullptr);
    }
    EdgeTrimmed_t tr(out);
    ASSERT_GE(tr.bytes.size(), 426u);
    EXPECT_EQ(tr.bytes[0] | tr.bytes[1] << 8, 426);
    EXPECT_EQ(std::string(tr.bytes.begin() + 2, tr.bytes.begin() + 12), "VELMOR MDR");
    mdr::Header_t h;
    std::copy(tr.bytes.begin(), tr.bytes.begin() + 426, h.Bytes().begin());
    // Every section lies in the file and the sections follow one another from 426 on; an empty
    // one stands where the next begins (or at the end), a dropped one at 0.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;
    for (int sec = 1; sec <= 29; ++sec) {
        if (sec >= 13 && sec <= 16) {
            EXPECT_EQ(h.Offset(sec), 0u) << sec;
            EXPECT_EQ(h.Length(sec), 0u) << sec;
            continue;
        }
        EXPECT_GE(h.Offset(sec), 426u) << sec;
        EXPECT_LE(std::uint64_t(h.Offset(sec)) + h.Length(sec), tr.bytes.size()) << sec;
        placed.emplace_back(h.Offset(sec), h.Length(sec));
    }
    std::sort(placed.begin(), placed.end());
    std::uint64_t at = 426;
    for (const auto& [offset, length] : placed) {
        EXPECT_EQ(offset, at);
        at = offset + length;
    }
    EXPECT_EQ(at, tr.bytes.size());
    EXPECT_EQ(h.Length(2), 0u);  // no pass keeps a type of kind 0
    EXPECT_EQ(h.Flags(1), 0u);
    EXPECT_EQ(h.RecSize(1), 4);
}

TEST(MdrTrimEdges, WithoutRegionsNoneAreKept)
{
    support::SearchIndexContent_t c = support::SampleSearchContent();
    c.regions.clear();
    for (auto& city : c.cities) {
        city.region = 0;
        city.country = 1;
    }
    EdgeSource_t s(c);
    EdgeOutput_t out;
    mdr::Trimmer_t t(s.mdr);
    EXPECT_TRUE(t.NoRegionData());
    EXPECT_FALSE(t.NoCountryData());
    t.Trim(out.path, {101, 102}, nullptr, nullptr);
    EdgeTrimmed_t tr(out);
    for (int sec : {21, 23, 27, 28}) EXPECT_EQ(tr.mdr.sec[sec].length, 0u) << sec;
    EXPECT_EQ(tr.mdr.sec[21].flags, 0u);
    EXPECT_EQ(tr.mdr.sec[28].flags, 0u);
    EXPECT_GT(tr.mdr.sec[29].length, 0u);
    // Countries are kept, without a regions field.
    EXPECT_EQ(tr.mdr.sec[29].flags & 0x8, 0u);
}

TEST(MdrTrimEdges, CategoryEntriesGrowFromOneHundredTwentyEightPoints)
{
    for (std::uint32_t points : {127u, 128u}) {
        support::SearchIndexContent_t c = support::SampleSearchContent();
        c.pois.clear();
        for (std::uint32_t i = 0; i < points; ++i)
            c.pois.push_back({"Point " + std::to_string(1000 + i), 1, 2, static_cast<std::uint8_t>(i % 3), -1, 0x00010000u + i, 0x400 + i});
        // One point in another map, which the trim drops.
        c.pois.push_back({"Zeta", 2, 2, 0, -1, 0x00010001, 0x900});
        EdgeSource_t s(c);
        EdgeOutput_t out;
        {
            mdr::Trimmer_t t(s.mdr);
            t.Trim(out.path, {101}, nullptr, nullptr);
        }
        EdgeTrimmed_t tr(out);
        EXPECT_EQ(tr.mdr.sec[11].count, points);
        const std::uint32_t entry = points < 0x80 ? 2 : 3;
        EXPECT_EQ(tr.mdr.sec[10].length, points * entry) << points;
        // The first entry starts a name: the flag is the reference's top bit.
        const std::uint32_t at = tr.mdr.sec[10].offset;
        const std::uint32_t ref = entry == 2 ? tr.bytes[at + 1] : tr.bytes[at + 1] | tr.bytes[at + 2] << 8;
        EXPECT_EQ(ref, (entry == 2 ? 0x80u : 0x8000u) | 1u) << points;
        EXPECT_EQ(tr.mdr.sec[19].rec_size, points < 0x80 ? 1 : 2) << points;
    }
}
