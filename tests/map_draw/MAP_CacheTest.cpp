// The map cache: which maps are opened and closed, their names, order and levels, the screen
// regions they cover, the exclusive pass of outline products, and the failures of opening.

#include "map/draw/MAP_Cache.h"

#include "dsk/DSK_Exceptions.h"
#include "win/WIN_File.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using map::Cache_t;
using map::CacheMapInfo_t;
using map::IntRect_t;

geo::Position_t CacheDeg(double lat, double lon)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(lat);
    p.SetLongitudeDegrees(lon);
    return p;
}

struct CacheSelection_t : map::ProductSelection_t {
    bool HasProduct() const override { return true; }
    void AddListener(map::ProductSelectionListener_t*) override {}
    void RemoveListener(map::ProductSelectionListener_t*) override {}
};

struct CacheFakeMap_t : map::CacheMap_t {
    CacheMapInfo_t info;
    std::vector<std::vector<geo::Position_t>> areas;
    const CacheMapInfo_t& Info() const override { return info; }
    std::vector<std::vector<geo::Position_t>> CoverageAreas() override { return areas; }
};

struct CacheFakeSource_t : map::CacheSource_t {
    struct MapPlan_t {
        CacheMapInfo_t info;
        std::vector<std::vector<geo::Position_t>> areas;
        enum { kOpens, kCannot, kMissing, kDeclined } outcome = kOpens;
    };
    std::map<std::string, MapPlan_t> maps;
    std::map<int, std::vector<geo::Position_t>> outlines;
    std::vector<std::string> opened;
    bool overlay = false, outline = false;

    std::unique_ptr<map::CacheMap_t> Open(const std::string& name) override
    {
        opened.push_back(name);
        const MapPlan_t& s = maps.at(name);
        if (s.outcome == MapPlan_t::kMissing) throw win::FileNotFound_t(__FILE__, __LINE__, "/maps/" + name + ".img");
        if (s.outcome == MapPlan_t::kDeclined) throw dsk::MediaUnavailable_t(__FILE__, __LINE__, "/media/card");
        if (s.outcome == MapPlan_t::kCannot) return nullptr;
        auto m = std::make_unique<CacheFakeMap_t>();
        m->info = s.info;
        m->areas = s.areas;
        return m;
    }
    bool OverlayProduct() const override { return overlay; }
    bool OutlineProduct() const override { return outline; }
    std::vector<geo::Position_t> Outline(int id) const override
    {
        const auto it = outlines.find(id);
        return it == outlines.end() ? std::vector<geo::Position_t>{} : it->second;
    }
};

struct CacheFixture_t : testing::Test {
    CacheSelection_t selection;
    map::CosProjector_t projector{selection, 0.001 * 2147483648.0 / 180.0, CacheDeg(47.1, 9.5), IntRect_t{0, 0, 640, 480}, 0};
    CacheFakeSource_t source;
    std::vector<std::string> warnings;
    Cache_t cache{source, [this](const std::string& t) { warnings.push_back(t); }};

    // The projector builds its transformation when its scale is set.
    CacheFixture_t() { projector.SetScale(0.001 * 2147483648.0 / 180.0); }

    // The positions of a screen rectangle's corners.
    std::vector<geo::Position_t> Area(int l, int t, int r, int b) const
    {
        return {projector.ScreenToPosition({l, t}), projector.ScreenToPosition({r, t}), projector.ScreenToPosition({r, b}),
                projector.ScreenToPosition({l, b})};
    }
    void AddMap(int id, std::uint8_t layer, std::vector<std::uint8_t> levels, std::vector<std::vector<geo::Position_t>> areas,
                int reported = 0, std::uint32_t number = 0)
    {
        CacheFakeSource_t::MapPlan_t s;
        s.info.layer = layer;
        s.info.levels = std::move(levels);
        s.info.engineNumber = number ? number : std::uint32_t(id);
        s.info.reportedLevel = reported;
        s.areas = std::move(areas);
        source.maps[Cache_t::MapName(id)] = s;
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (const auto& e : cache.Entries()) ids.push_back(e->mapId);
        return ids;
    }
};

TEST_F(CacheFixture_t, KeepsOpensAndClosesByTheWantedSet)
{
    EXPECT_EQ(Cache_t::MapName(7), "00000007");
    EXPECT_EQ(Cache_t::MapName(12345678), "12345678");
    for (int id : {3, 7, 9}) AddMap(id, 0, {24}, {Area(0, 0, 100, 100)});
    cache.Update({3, 7}, projector);
    EXPECT_EQ(source.opened, (std::vector<std::string>{"00000003", "00000007"}));
    cache.Update({3, 7}, projector);
    EXPECT_EQ(source.opened.size(), 2u);
    cache.Update({7, 9}, projector);
    EXPECT_EQ(source.opened.back(), "00000009");
    EXPECT_EQ(Ids(), (std::vector<int>{7, 9}));
    // Frozen: nothing opened or closed, only the regions.
    cache.SetFrozen(true);
    cache.Update({3}, projector);
    EXPECT_EQ(Ids(), (std::vector<int>{7, 9}));
    EXPECT_EQ(source.opened.size(), 3u);
}

TEST_F(CacheFixture_t, LevelsAndDrawingOrder)
{
    EXPECT_EQ(Cache_t::ChooseLevel({24, 22, 20}, 23), 22);
    EXPECT_EQ(Cache_t::ChooseLevel({24, 22, 20}, 10), 20);
    EXPECT_EQ(Cache_t::ChooseLevel({24, 22, 20}, 24), 24);
    EXPECT_EQ(Cache_t::ChooseLevel({}, 24), 0);
    // Layer first, then level, then chart date, then the engine's number.
    AddMap(1, 5, {24}, {Area(0, 0, 10, 10)}, 0, 40);
    AddMap(2, 1, {24}, {Area(0, 0, 10, 10)}, 0, 50);
    AddMap(3, 1, {20}, {Area(0, 0, 10, 10)}, 0, 60);
    AddMap(4, 1, {24}, {Area(0, 0, 10, 10)}, 0, 10);
    source.maps["00000004"].info.chartDate = 100;
    AddMap(5, 1, {24}, {Area(0, 0, 10, 10)}, 0, 5);
    for (int id : {1, 2, 3, 4, 5}) cache.AddMap(id, projector, 24);
    EXPECT_EQ(Ids(), (std::vector<int>{3, 5, 2, 4, 1}));
    EXPECT_EQ(cache.Entries()[0]->level, 20);
}

TEST_F(CacheFixture_t, RegionsAndTheUncoveredRest)
{
    AddMap(1, 0, {24}, {Area(0, 0, 320, 480)});
    AddMap(2, 0, {24}, {Area(-100, -100, 200, 100), Area(600, 400, 900, 700)});
    cache.AddMap(1, projector, 24);
    cache.AddMap(2, projector, 24);
    cache.UpdateRegions(projector, 24);
    const auto& second = *cache.Entries()[1];
    ASSERT_EQ(second.mapId, 2);
    EXPECT_TRUE(second.visible.Contains({10, 10}));
    EXPECT_TRUE(second.visible.Contains({630, 470}));
    EXPECT_FALSE(second.visible.Contains({-5, 10}));   // clipped to the screen
    EXPECT_TRUE(second.coverage.Contains({-5, 10}));   // the coverage reaches 10 pixels beyond
    EXPECT_FALSE(second.coverage.Contains({-15, 10}));
    EXPECT_FALSE(cache.Uncovered().Contains({10, 10}));
    EXPECT_TRUE(cache.Uncovered().Contains({500, 200}));
    EXPECT_FALSE(cache.Uncovered().Contains({630, 470}));
    // Maps of an overlay product never count as covering.
    source.overlay = true;
    cache.UpdateRegions(projector, 24);
    EXPECT_TRUE(cache.Uncovered().Contains({10, 10}));
}

TEST_F(CacheFixture_t, OutlineProductsGiveEachPartOfTheScreenToOneMap)
{
    source.outline = true;
    AddMap(1, 0, {24}, {Area(0, 0, 640, 480)}, 20, 1);
    AddMap(2, 0, {24}, {Area(0, 0, 640, 480)}, 20, 2);   // later in drawing order, covers all
    AddMap(3, 0, {24}, {Area(0, 0, 640, 480)}, 30, 0);   // reports a level above the current value
    source.outlines[3] = Area(0, 0, 640, 480);
    for (int id : {1, 2, 3}) cache.AddMap(id, projector, 24);
    cache.UpdateRegions(projector, 24);
    ASSERT_EQ(Ids(), (std::vector<int>{1, 2, 3}));
    const auto& e = cache.Entries();
    EXPECT_FALSE(e[2]->shown);  // never drawn at this level value, whatever it covers
    EXPECT_TRUE(e[1]->shown);
    EXPECT_FALSE(e[1]->exposed);
    EXPECT_FALSE(e[0]->shown);
    // The top map covering only the left half: the one below shows in the right half.
    source.maps.clear();
    Cache_t other(source, [](const std::string&) {});
    AddMap(1, 0, {24}, {Area(0, 0, 640, 480)}, 20, 1);
    AddMap(2, 0, {24}, {Area(0, 0, 320, 480)}, 20, 2);
    other.AddMap(1, projector, 24);
    other.AddMap(2, projector, 24);
    other.UpdateRegions(projector, 24);
    const auto& lower = *other.Entries()[0];
    ASSERT_TRUE(lower.shown);
    ASSERT_TRUE(lower.exposed);
    EXPECT_TRUE(lower.exposed->Contains({500, 200}));
    EXPECT_FALSE(lower.exposed->Contains({100, 200}));
    // Below its reported level a map of an outline product is drawn as its outline.
    AddMap(4, 0, {24}, {Area(0, 0, 10, 10)}, 30, 4);
    source.outlines[4] = Area(0, 0, 640, 480);
    other.AddMap(4, projector, 24);
    other.UpdateRegions(projector, 24);
    for (const auto& x : other.Entries())
        if (x->mapId == 4) {
            EXPECT_TRUE(x->visible.Contains({600, 400}));
        }
}

TEST_F(CacheFixture_t, OpeningFailures)
{
    AddMap(1, 0, {24}, {Area(0, 0, 640, 480)});
    AddMap(2, 0, {24}, {Area(0, 0, 640, 480)});
    source.maps["00000002"].outcome = CacheFakeSource_t::MapPlan_t::kCannot;
    AddMap(3, 0, {24}, {Area(0, 0, 640, 480)});
    source.maps["00000003"].outcome = CacheFakeSource_t::MapPlan_t::kDeclined;
    AddMap(4, 0, {24}, {Area(0, 0, 640, 480)});
    // A map that cannot be opened is skipped silently; a declined medium stops the adding and
    // the regions are still worked out.
    cache.Update({1, 2, 3, 4}, projector);
    EXPECT_EQ(Ids(), (std::vector<int>{1}));
    EXPECT_EQ(source.opened, (std::vector<std::string>{"00000001", "00000002", "00000003"}));
    EXPECT_FALSE(cache.Uncovered().Contains({100, 100}));
    EXPECT_TRUE(warnings.empty());
    // A missing file warns once with its path and ends the update before the regions.
    source.maps["00000003"].outcome = CacheFakeSource_t::MapPlan_t::kMissing;
    cache.UpdateRegions(projector, 24);
    cache.Update({3, 4}, projector);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("00000003"), std::string::npos);
    EXPECT_NE(warnings[0].find("a map file is missing"), std::string::npos);  // string 4402
    EXPECT_TRUE(Ids().empty());
}

} // namespace
