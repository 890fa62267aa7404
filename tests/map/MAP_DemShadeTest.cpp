// Relief shading: normals, the light, the pixel formula and the buffer edges.

#include "map/MAP_DemShade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using map::ShadeVector_t;

TEST(MapDemShade, LightVerticalScaleAndFlatGround)
{
    EXPECT_EQ(map::ShadeLight(), (ShadeVector_t{-137, 137, 193}));
    EXPECT_EQ(map::VerticalScaleFor(13), 3328);
    EXPECT_EQ(map::VerticalScaleFor(24), 256);
    const ShadeVector_t flat = map::ScaleToLength256({0, 0, 3328 * 256 / 3328});
    EXPECT_EQ(flat, (ShadeVector_t{0, 0, 256}));
    EXPECT_EQ(map::ShadeDelta(map::ShadeLight(), flat), -12);
    // Facing the light gives 0, facing away -96.
    EXPECT_EQ(map::ShadeDelta(map::ShadeLight(), map::ShadeLight()), 0);
    const ShadeVector_t l = map::ShadeLight();
    EXPECT_EQ(map::ShadeDelta(l, {-l.x, -l.y, -l.z}), -96);
}

TEST(MapDemShade, ScalingKeepsDirectionForLongShortAndExtremeVectors)
{
    const ShadeVector_t cases[] = {{3000, -4000, 0}, {5, 7, 3}, {INT32_MIN + 1, INT32_MAX, 1}, {31, 0, 0}};
    for (const ShadeVector_t& v : cases) {
        const ShadeVector_t n = map::ScaleToLength256(v);
        const double len = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        EXPECT_NEAR(len, 256, 40) << v.x << "," << v.y << "," << v.z;
        const double vlen = std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
        EXPECT_NEAR(n.x / len, v.x / vlen, 0.02);
        EXPECT_NEAR(n.y / len, v.y / vlen, 0.02);
    }
    EXPECT_EQ(map::ScaleToLength256({0, 0, 0}), (ShadeVector_t{0, 0, 0}));
}

TEST(MapDemShade, BlockShadesOnlyUsablePixelsInsideTheBuffer)
{
    // A 4 x 3 buffer: one black pixel, the rest grey 100 and one of 250, one of 10.
    std::vector<std::uint32_t> px(12, 0x646464u);
    px[5] = 0;
    px[6] = 0xFAFAFAu;
    px[7] = 0x0A0A0Au;
    // A 6 x 3 block placed one column left of the buffer: it spills over both side edges, and
    // a column past the right edge must not land on the next row.
    const int w = 6, h = 3;
    std::vector<std::int32_t> gx(w * h, 0), gy(w * h, 0);
    gx[1] = map::kNoDemSample;  // buffer (0, 0): no data
    // Steep away from the light at buffer (3, 1), i.e. block column 4, row 1.
    gx[1 * w + 4] = 300000;
    gy[1 * w + 4] = -300000;
    map::DemBlock_t block{-1, 0, w, h, 3328, gx.data(), gy.data()};
    map::ShadeBlock({px.data(), 4, 3}, 0, 0, block, 3328, map::ShadeLight());
    EXPECT_EQ(px[0], 0x646464u) << "no data";
    EXPECT_EQ(px[1], 0x585858u) << "flat: 100 - 12";
    EXPECT_EQ(px[5], 0u) << "black stays black";
    EXPECT_EQ(px[6], 0xEEEEEEu) << "250 - 12";
    EXPECT_EQ(px[7] & 0xFF, 0u) << "steep slope away: 10 - 90-odd held at 0";
    EXPECT_EQ(px[4], 0x585858u) << "row 1 column 0 shaded once, not again by the previous row's spill";
}

} // namespace
