#include "tdb/TDB_Region.h"
#include "tdb/TDB_RegionDir.h"

#include "support/SUP_ProductFile.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using support::Box_t;
using support::LeafRecord_t;

std::string Composite(std::uint32_t id, std::uint32_t parent, const std::string& description = "Region")
{
    return support::OldRecord('B', support::CompositePayload(id, parent, Box_t{100, 200, 50, 150}, description));
}

std::string Leaf(const LeafRecord_t& leaf) { return support::OldRecord('L', support::LeafPayload(leaf)); }

LeafRecord_t LeafOf(std::uint32_t id, std::uint32_t parent, std::vector<std::uint32_t> sizes)
{
    LeafRecord_t leaf;
    leaf.id = id;
    leaf.parent = parent;
    leaf.sizes = std::move(sizes);
    return leaf;
}

// Reads a run of region records into a directory of the given product key.
struct Read_t {
    explicit Read_t(const std::string& bytes, std::uint32_t key = 1) : stream(bytes, std::ios_base::in)
    {
        dir->SetProductKey(key);
        dir->Read(stream);
    }
    bin::basic_stringstream stream;
    glo::SmartPtr_t<tdb::RegionDir_t> dir{new tdb::RegionDir_t};
};

TEST(BoundingBox, IntersectsAcrossEdgesAndTheMeridian)
{
    // Edge cases of the box test: touching edges count, arcs wrap at 180 degrees.
    struct Case_t {
        const char* label;
        tdb::BoundingBox_t a, b;
        bool expected;
    };
    const std::int32_t kMin = INT32_MIN;
    const Case_t cases[] = {
        {"touching at the north edge", {100, 50, 0, 10}, {200, 50, 100, 10}, true},
        {"one semicircle apart in latitude", {100, 50, 0, 10}, {200, 50, 101, 10}, false},
        {"across 180 degrees, narrow box inside", {10, kMin + 100, -10, INT32_MAX - 100}, {10, kMin + 60, -10, kMin + 50}, true},
        {"narrow box inside, asked the other way", {10, kMin + 60, -10, kMin + 50}, {10, kMin + 100, -10, INT32_MAX - 100}, true},
        {"disjoint longitudes", {10, 100, -10, 0}, {10, 300, -10, 200}, false},
        {"sharing one meridian", {10, 100, -10, 0}, {10, 300, -10, 100}, true},
        {"wide box holds narrow one without an edge inside it", {10, 1000, -10, 0}, {10, 600, -10, 500}, true},
    };
    for (const Case_t& c : cases) EXPECT_EQ(c.a.Intersects(c.b), c.expected) << c.label;
}

TEST(RegionDir, ReadsATreeWithSizesAndChildren)
{
    LeafRecord_t named = LeafOf(12, 1, {1000, 24});
    named.box = Box_t{100, 200, 50, 150};
    named.names = {"12.TRE", "12.RGN"};
    named.firstPair = {3, 4};
    named.valueC = 77;
    named.pairs = {{5, 6}, {7, 8}};
    const std::string bytes = Composite(1, 0) + Composite(2, 1) + Leaf(named) + Leaf(LeafOf(13, 2, {500})) +
                              Leaf(LeafOf(20, 0, {2000})) + "C";  // a record of another kind ends the run
    Read_t read(bytes);
    const tdb::RegionDir_t& dir = *read.dir;

    EXPECT_TRUE(dir.IsOwning());
    EXPECT_EQ(dir.Count(), 5u);
    EXPECT_EQ(read.stream.peek(), 'C');
    // Top level: composite 1 (its leaves 1024 and 500 below it) and leaf 20.
    EXPECT_EQ(dir.GetSize(), 1024u + 500u + 2000u);
    EXPECT_EQ(dir.GetRegion(1).GetSize(), 1524u);
    EXPECT_EQ(dir.GetRegion(2).GetSize(), 500u);

    const auto& top = dynamic_cast<const tdb::CompositeRegion_t&>(dir.GetRegion(1));
    EXPECT_FALSE(top.GetChildren().IsOwning());
    ASSERT_EQ(top.GetChildren().Count(), 2u);
    EXPECT_EQ(top.GetChildren().begin()->first, 2u);

    const auto& leaf = dynamic_cast<const tdb::LeafRegion_t&>(dir.GetRegion(12));
    EXPECT_EQ(leaf.GetProductKey(), 1u);
    EXPECT_EQ(leaf.GetParentId(), 1u);
    EXPECT_EQ(leaf.GetBoundingBox(), tdb::BoundingBox_t(100, 200, 50, 150));
    EXPECT_EQ(leaf.GetValueC(), 77u);
    using Pair = tdb::LeafRegion_t::Pair_t;
    EXPECT_EQ(leaf.GetPairs(), (std::vector<Pair>{{3, 4}, {5, 6}, {7, 8}}));
    ASSERT_EQ(leaf.GetSubfiles().size(), 2u);
    EXPECT_EQ(leaf.GetSubfiles()[1].name, "12.RGN");
    EXPECT_EQ(leaf.GetSubfiles()[1].size, 24u);

    std::ostringstream dump;
    leaf.Dump(dump);
    dir.GetRegion(2).Dump(dump);
    EXPECT_EQ(dump.str(),
              "Map\t12\t1\t100\t200\t50\t150\t1024\t0\t77\t0\t3,4; 5,6; 7,8; \t12.TRE,1000; 12.RGN,24; \n"
              "Region\t2\t1\t100\t200\t50\t150\t\t\n");
}

TEST(RegionDir, LeafOptionalGroupsMayBeAbsent)
{
    LeafRecord_t noSubfiles = LeafOf(1, 0, {});
    LeafRecord_t shortLeaf = LeafOf(2, 0, {10, 20});
    shortLeaf.optionalGroups = 0;
    shortLeaf.valueB = 9;
    LeafRecord_t noNames = LeafOf(3, 0, {5});
    noNames.optionalGroups = 1;
    noNames.firstPair = {1, 2};
    Read_t read(Leaf(noSubfiles) + Leaf(shortLeaf) + Leaf(noNames));

    const auto& empty = dynamic_cast<const tdb::LeafRegion_t&>(read.dir->GetRegion(1));
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_TRUE(empty.GetSubfiles().empty());

    const auto& cut = dynamic_cast<const tdb::LeafRegion_t&>(read.dir->GetRegion(2));
    EXPECT_EQ(cut.GetSize(), 30u);
    EXPECT_EQ(cut.GetValueB(), 9);
    EXPECT_EQ(cut.GetValueC(), 0u);
    EXPECT_TRUE(cut.GetPairs().empty());
    ASSERT_EQ(cut.GetSubfiles().size(), 2u);
    EXPECT_EQ(cut.GetSubfiles()[0].name, "");

    const auto& unnamed = dynamic_cast<const tdb::LeafRegion_t&>(read.dir->GetRegion(3));
    EXPECT_EQ(unnamed.GetPairs().size(), 1u);
    EXPECT_EQ(unnamed.GetSubfiles()[0].name, "");
}

TEST(RegionDir, BadRunsAreErrors)
{
    // The payload of a leaf claiming 65535 subfiles in a record of a few bytes: refused before
    // anything is allocated for them.
    std::string hugeCount = support::CompositePayload(5, 0, Box_t{}, "Big");
    support::PutU16(hugeCount, 0);
    support::PutU16(hugeCount, 0xFFFF);
    support::PutU32(hugeCount, 1);
    LeafRecord_t manyPairs = LeafOf(6, 0, {1});
    std::string pairsPayload = support::LeafPayload(manyPairs);
    pairsPayload.erase(pairsPayload.size() - 2);  // drop the pair count of 0 ...
    support::PutU16(pairsPayload, 40000);          // ... and claim 40000 pairs
    pairsPayload += "ab";
    std::string noNul = support::CompositePayload(7, 0, Box_t{}, "Cut");
    noNul.pop_back();

    struct Case_t {
        const char* label;
        std::string bytes;
    };
    const Case_t cases[] = {
        {"parent further on", Leaf(LeafOf(10, 1, {1})) + Composite(1, 0)},
        {"leaf with the id of a composite", Composite(1, 0) + Leaf(LeafOf(1, 0, {1}))},
        {"child of a leaf", Leaf(LeafOf(1, 0, {1})) + Composite(2, 1)},
        {"region is its own parent", Composite(3, 3)},
        {"description without its end", support::OldRecord('B', noNul)},
        {"more subfiles than the record holds", support::OldRecord('L', hugeCount)},
        {"more pairs than the record holds", support::OldRecord('L', pairsPayload)},
        {"record longer than the file", Composite(1, 0).substr(0, 10)},
    };
    for (const Case_t& c : cases) EXPECT_THROW(Read_t{c.bytes}, glo::Exception_t) << c.label;
}

TEST(RegionDir, MissesNameTheProductAndRegion)
{
    Read_t plain(Composite(1, 0), 42);
    try {
        plain.dir->GetRegion(9);
        FAIL() << "no exception";
    } catch (const tdb::RegionDir_t::RegionNotFound_t& e) {
        EXPECT_STREQ(e.what(), "\nProduct ID: 42\nRegion ID: 9");
    }
    Read_t fernmark(Composite(1, 0), tdb::RegionDir_t::kFernmarkProductKey);
    EXPECT_THROW(fernmark.dir->GetRegion(5622024), tdb::RegionDir_t::NeedFernmarkBasemapPatch_t);
    EXPECT_THROW(fernmark.dir->GetRegion(5622024), tdb::RegionDir_t::RegionNotFound_t);
    EXPECT_THROW(fernmark.dir->GetRegion(5622025), tdb::RegionDir_t::RegionNotFound_t);
    EXPECT_EQ(tdb::RegionDir_t().GetSize(), 0u);
}

} // namespace
