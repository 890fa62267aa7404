/*
 * Checks which maps of a product count as installed, how boxes and polylines select among them,
 * and when a product's notice is due. The fixture writes two products with the same four maps, one
 * as a partial and one as a complete install, and stacks a registry, a product directory and an
 * availability cache on them. Its tests then ask the cache directly or pass it to the search
 * functions. The notice test builds its own installation from a table of header values.
 */
#include "tdb/TDB_MapAvailability.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_ProductNotice.h"
#include "tdb/TDB_Registry.h"
#include "tdb/TDB_Utilities.h"

#include "support/SUP_ProductFile.h"
#include "support/SUP_ProductRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using support::LeafRecord_t;
using support::ProductFile_t;
using support::ProductHeader_t;
using Maps = std::vector<std::uint32_t>;

constexpr std::uint32_t kPartial = 0x00030001;
constexpr std::uint32_t kComplete = 0x00030002;
// 2^31 / 180 is 11930464.7. The products below are 32-bit: 179 degrees still fit, 180 would give
// 2147483700 and overflow.
constexpr std::int32_t kDegree = 11930465;  // semicircles, rounded

// Takes whole degrees in the order north, east, south, west. The parent is left for the caller to
// set.
LeafRecord_t MapAt(std::uint32_t id, std::int32_t north, std::int32_t east, std::int32_t south, std::int32_t west)
{
    LeafRecord_t leaf;
    leaf.id = id;
    leaf.box = {north * kDegree, east * kDegree, south * kDegree, west * kDegree};
    leaf.sizes = {1000};
    return leaf;
}

// Maps 7 (a band from 0 to 10 E), 8 (20 to 30 E), 12345 and 77 (both 40 to 50 E), below one region.
std::string ProductWithMaps(std::uint32_t code)
{
    ProductHeader_t header;
    header.code = code;
    ProductFile_t file(header);
    file.Composite(1, 0, {});
    for (const LeafRecord_t& leaf : {MapAt(7, 10, 10, 0, 0), MapAt(8, 10, 30, 0, 20), MapAt(77, 10, 50, 0, 40),
                                     MapAt(12345, 10, 50, 0, 40)}) {
        // The elements of a braced list are const, so the parent is set on a copy. It names the
        // composite with id 1 added above.
        LeafRecord_t child = leaf;
        child.parent = 1;
        file.Leaf(child);
    }
    return file.Signed();
}

class Availability : public ::testing::Test {
protected:
    // The members depend on one another in declaration order: the folder must exist before the
    // installation, and the registry, directory and cache each take the one before. Reordering the
    // declarations would break construction and the reverse order of destruction.
    Availability() : install_(dir_.Path())
    {
        const auto partial = install_.AddProduct("Partial", ProductWithMaps(kPartial), true);
        install_.AddProduct("Complete", ProductWithMaps(kComplete));
        // Two of these names count as maps: leading zeros and the case of the extension do not
        // matter, so 00077.IMG is map 77. A name without a number and another extension do not
        // count.
        for (const char* name : {"12345.img", "00077.IMG", "readme.img", "8.txt"})
            support::WriteFile(*partial.loc + "/" + name, "");
        registry_ = std::make_unique<tdb::Registry_t>(install_.MakerMachineKey(), install_.AppSettingsKey());
        products_ = std::make_unique<tdb::ProductDir_t>(*registry_);
        cache_ = std::make_unique<tdb::MapAvailabilityCache_t>(*products_);
    }

    const tdb::Product_t& Product(std::uint32_t code) const { return products_->GetProduct(code); }

    support::TempDir_t dir_;
    support::ProductInstallation_t install_;
    std::unique_ptr<tdb::Registry_t> registry_;
    std::unique_ptr<tdb::ProductDir_t> products_;
    std::unique_ptr<tdb::MapAvailabilityCache_t> cache_;
};

TEST_F(Availability, PartialInstallsHaveTheMapsOfTheirFolder)
{
    // Map 0 counts as available although the folder holds no image for it.
    for (std::uint32_t map : {12345u, 77u, 0u}) EXPECT_TRUE(cache_->IsMapAvailable(kPartial, map)) << map;
    // Maps 7 and 8 are in the product file but have no image; 8.txt does not help map 8.
    for (std::uint32_t map : {12346u, 8u, 7u}) EXPECT_FALSE(cache_->IsMapAvailable(kPartial, map)) << map;
    // A complete install is not checked map by map: 99999 is not even in its product file.
    for (std::uint32_t map : {7u, 99999u}) EXPECT_TRUE(cache_->IsMapAvailable(kComplete, map)) << map;
    EXPECT_FALSE(cache_->IsMapAvailable(0, 7));

    // A product that is not installed throws and keeps an entry without maps.
    EXPECT_THROW(cache_->GetEntry(0x00990001), tdb::ProductDir_t::ProductNotFound_t);
    // The same call does not throw the second time, because the failed one left its entry in the
    // cache.
    EXPECT_FALSE(cache_->GetEntry(0x00990001).allMaps);
    EXPECT_TRUE(cache_->GetEntry(0x00990001).maps.empty());
}

TEST_F(Availability, MapsInABoxOrAlongAPolyline)
{
    // Reaches from 10 W to 60 E and from the equator to 10 N, so it covers all four maps; what is
    // missing from the result is missing for availability alone.
    const tdb::BoundingBox_t everything(10 * kDegree, 60 * kDegree, 0, -10 * kDegree);
    Maps maps;
    tdb::FindMapsInBox(everything, Product(kPartial), maps, *cache_);
    EXPECT_EQ(maps, (Maps{77, 12345}));  // 7 and 8 are not installed
    maps.clear();
    // The box runs from 5 E to 25 E: it cuts map 7 (0 to 10 E) and map 8 (20 to 30 E) and ends
    // before the maps at 40 E.
    tdb::FindMapsInBox(tdb::BoundingBox_t(5 * kDegree, 25 * kDegree, 4 * kDegree, 5 * kDegree), Product(kComplete),
                       maps, *cache_);
    EXPECT_EQ(maps, (Maps{7, 8}));

    maps.clear();
    tdb::FindAvailableMaps(Product(kComplete), maps, *cache_);
    EXPECT_EQ(maps, (Maps{7, 8, 77, 12345}));
    maps.clear();
    tdb::FindAvailableMaps(Product(0), maps, *cache_);
    EXPECT_TRUE(maps.empty());

    // Two segments that both cross map 7 give it once.
    const geo::Polyline_t inside{{1 * kDegree, 1 * kDegree}, {2 * kDegree, 2 * kDegree}, {3 * kDegree, 1 * kDegree}};
    maps.clear();
    tdb::FindMapsAlongPolyline(inside, Product(kComplete), maps, *cache_);
    EXPECT_EQ(maps, (Maps{7}));

    // An L-shaped line: up the meridian of 5 E beyond the band, then east above it. Its box covers
    // every map, yet only map 7 lies under a segment's box.
    const geo::Polyline_t bend{{1 * kDegree, 5 * kDegree}, {20 * kDegree, 5 * kDegree}, {20 * kDegree, 45 * kDegree}};
    maps.clear();
    // The second segment's box is flat at 20 N, above the maps' north edge at 10 N.
    tdb::FindMapsAlongPolyline(bend, Product(kComplete), maps, *cache_);
    EXPECT_EQ(maps, (Maps{7}));

    // One point makes no segment, which the function treats as a broken precondition.
    EXPECT_THROW(tdb::FindMapsAlongPolyline(geo::Polyline_t{{0, 0}}, Product(kComplete), maps, *cache_),
                 glo::Assert_t);
}

TEST(ProductNotice, LinesAndWhenTheNoticeIsDue)
{
    support::TempDir_t dir;
    support::ProductInstallation_t install(dir.Path());
    struct Case_t {
        const char* label;
        std::uint8_t restrictionFlag, routingFlag;
        std::uint32_t firstA, firstB, secondA, secondB;
        Maps common, navigation;  // string ids of the lines
    };
    using namespace tdb::notice;
    // A pair yields its line when both halves are nonzero, so (3, 0) yields none. A routing flag
    // of 0 adds a line for the navigation program and none for the common one.
    const Case_t cases[] = {
        {"nothing to tell", 0, 1, 0, 0, 0, 0, {}, {}},
        {"half a pair", 0, 1, 3, 0, 0, 0, {}, {}},
        {"not for routing", 0, 0, 0, 0, 0, 0, {}, {kNoRoutingLine}},
        {"everything", 1, 0, 1, 2, 3, 4,
         {kRestrictionFlagLine, kFirstPairLine, kSecondPairLine},
         {kRestrictionFlagLine, kFirstPairLine, kSecondPairLine, kNoRoutingLine}},
    };
    // Codes follow the row order, from 0x00100001 to 0x00100004. The second loop restarts from the
    // same base to find each row's product again.
    std::uint32_t code = 0x00100000;
    for (const Case_t& c : cases) {
        ProductHeader_t h;
        h.code = ++code;
        h.restrictionFlag = c.restrictionFlag;
        h.routingFlag = c.routingFlag;
        h.firstA = c.firstA;
        h.firstB = c.firstB;
        h.secondA = c.secondA;
        h.secondB = c.secondB;
        install.AddProduct(c.label, ProductFile_t(h).Signed());
    }
    const tdb::Registry_t registry(install.MakerMachineKey(), install.AppSettingsKey());
    const tdb::ProductDir_t products(registry);
    code = 0x00100000;
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        const tdb::Product_t& product = products.GetProduct(++code);
        EXPECT_EQ(tdb::GetRestrictionLines(product, tdb::NoticeProgram_t::Common), c.common);
        EXPECT_EQ(tdb::GetRestrictionLines(product, tdb::NoticeProgram_t::Navigation), c.navigation);
        // A notice is due exactly when the product has lines for that program.
        EXPECT_EQ(tdb::IsProductNoticeDue(product, registry, tdb::NoticeProgram_t::Common), !c.common.empty());
        EXPECT_EQ(tdb::IsProductNoticeDue(product, registry, tdb::NoticeProgram_t::Navigation),
                  !c.navigation.empty());
    }

    // Ticking "do not show again" turns the notice off for that product only.
    tdb::StoreProductNoticeChoice(code, true, registry);
    // After the loop the code is that of the last row, "everything". The code before it is "not
    // for routing", whose notice is due for navigation through its routing line.
    EXPECT_FALSE(tdb::IsProductNoticeDue(products.GetProduct(code), registry, tdb::NoticeProgram_t::Navigation));
    EXPECT_TRUE(tdb::IsProductNoticeDue(products.GetProduct(code - 1), registry, tdb::NoticeProgram_t::Navigation));
    tdb::StoreProductNoticeChoice(code, false, registry);
    EXPECT_TRUE(tdb::IsProductNoticeDue(products.GetProduct(code), registry, tdb::NoticeProgram_t::Navigation));
}

} // namespace
