/*
 * Builds map descriptions in memory: a small hand-written one with varied object forms, and one of
 * a requested size filled from a seeded generator. Both nest 24-bit subdivisions as children under
 * 20-bit parents, and only the parents stand in the description's own list, so counting objects
 * means walking that tree. No state is kept between calls; the same arguments give the same map.
 */
#include "support/SUP_MapSamples.h"

namespace support {

namespace {

// A linear congruential step that wraps modulo 2^64. The shift keeps the top 31 bits, since the
// low bits of such a generator repeat in short cycles.
struct Rng_t {
    std::uint64_t state;
    std::uint32_t Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(state >> 33);
    }
    // Both bounds are included and hi must not be below lo: Range(2, 12) adds a remainder of 0 to
    // 10 to 2.
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<std::uint32_t>(hi - lo + 1)); }
};

std::uint64_t Count(const MapSubdiv_t& s)
{
    std::uint64_t n = s.points.size() + s.indexed.size() + s.lines.size() + s.areas.size();
    for (const MapSubdiv_t& c : s.children) n += Count(c);
    return n;
}

} // namespace

MapDesc_t SmallSampleMap(std::uint8_t extraBits, std::uint8_t refineForm)
{
    MapDesc_t d;
    d.levels = {{1, 20}, {0, 24}};
    d.extraBits = extraBits;
    d.refineForm = refineForm;
    MapSubdiv_t top;
    top.lat = 0x100000;
    top.lon = 0x200000;
    top.halfWidth = 0x800;
    top.halfHeight = 0x800;
    top.points.push_back({0x10, 3, -4, 0x77});
    MapShape_t coast;
    coast.type = 0x15;
    coast.deltas = {{40, 3}, {-2, 50}};
    top.lines.push_back(coast);
    MapSubdiv_t a;
    a.lat = 0x100000;
    a.lon = 0x1FC000;
    a.halfWidth = 0x4000;
    a.halfHeight = 0x4000;
    a.indexed.push_back({0x2F, 1, 2, 0x101, false, -1, 1, -1});
    a.points.push_back({0x30, 100, 200, 0x200, false, 5, -2, 2});
    a.points.push_back({0x31, -100, -200, 0x201, true});
    MapShape_t road;
    road.type = 0x06;
    road.direction = true;
    road.label = 0x1234;
    // 40000 does not fit a signed 16-bit number, and {0, 0} repeats a point. Four deltas make five
    // points, hence five refine pairs.
    road.deltas = {{5, -1}, {300, 2}, {-7, 40000}, {0, 0}};
    road.refine = {{1, 0}, {0, 1}, {-1, -1}, {1, 1}, {0, 0}};
    a.lines.push_back(road);
    MapShape_t flagged;
    flagged.type = 0x01;
    flagged.flagBits = true;
    flagged.deltas = {{3, 3}, {4, 4}};
    flagged.pointFlags = {1, 0, 1};
    flagged.refine = {{1, 1}, {1, 1}, {1, 1}};
    a.lines.push_back(flagged);
    MapShape_t lake;
    lake.type = 0x3C;
    lake.label = 0x55;
    lake.deltas = {{100, 0}, {0, 100}, {-100, 0}};
    lake.refine = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
    a.areas.push_back(lake);
    // Copied once a is complete, so b repeats its points and area and then drops the lines. The
    // map's objects total 2 + 6 + 4 = 12.
    MapSubdiv_t b = a;
    b.lon = 0x204000;
    b.lines.clear();
    top.children = {a, b};
    d.subdivs.push_back(top);
    return d;
}

MapDesc_t GeneratedMap(std::uint32_t detailed, std::uint32_t objectsPer, std::uint32_t seed)
{
    Rng_t rng{seed * 2654435761ull + 1};
    MapDesc_t d;
    d.levels = {{1, 20}, {0, 24}};
    const std::uint32_t perParent = 16;
    // Rounds up: 20 detailed subdivisions need (20 + 15) / 16 = 2 parents, the second with 4
    // children; 0 gives an empty map.
    const std::uint32_t parents = (detailed + perParent - 1) / perParent;
    std::uint32_t made = 0;
    for (std::uint32_t p = 0; p < parents; ++p) {
        MapSubdiv_t parent;
        parent.lat = static_cast<std::int32_t>((p / 64) * 0x10000) - 0x200000;
        parent.lon = static_cast<std::int32_t>((p % 64) * 0x10000) - 0x200000;
        parent.halfWidth = 0x800;
        parent.halfHeight = 0x800;
        for (std::uint32_t c = 0; c < perParent && made < detailed; ++c, ++made) {
            MapSubdiv_t s;
            // Centres at -0x6000, -0x2000, 0x2000 and 0x6000 with a half size of 0x2000 fill the
            // 0x10000 spacing of the parents without overlap.
            s.lat = parent.lat + static_cast<std::int32_t>((c / 4) * 0x4000) - 0x6000;
            s.lon = parent.lon + static_cast<std::int32_t>((c % 4) * 0x4000) - 0x6000;
            s.halfWidth = 0x2000;
            s.halfHeight = 0x2000;
            for (std::uint32_t o = 0; o < objectsPer; ++o) {
                // Kinds 0 to 3 are points, 4 to 7 lines, 8 and 9 areas. All draws share one
                // sequence, so an added or moved draw changes the objects after it.
                const std::uint32_t kind = rng.Next() % 10;
                if (kind < 4) {
                    MapPoint_t pt;
                    pt.type = static_cast<std::uint8_t>(rng.Range(1, 0x7F));
                    pt.dlon = static_cast<std::int16_t>(rng.Range(-0x1F00, 0x1F00));
                    pt.dlat = static_cast<std::int16_t>(rng.Range(-0x1F00, 0x1F00));
                    pt.label = rng.Next() & 0x3FFFFF;
                    if (kind == 0) pt.subtype = rng.Range(0, 0x3F);
                    s.points.push_back(pt);
                    continue;
                }
                MapShape_t sh;
                sh.type = static_cast<std::uint8_t>(rng.Range(1, 0x3F));
                sh.label = rng.Next() & 0x3FFFFF;
                sh.dlon = static_cast<std::int16_t>(rng.Range(-0x1000, 0x1000));
                sh.dlat = static_cast<std::int16_t>(rng.Range(-0x1000, 0x1000));
                const int n = kind < 8 ? rng.Range(2, 12) : rng.Range(3, 10);
                // The braces fix the order of the two draws. Twelve steps of 200 from a start at
                // 0x1000 reach 4096 + 2400 = 6496, inside the half size of 8192.
                for (int i = 0; i < n; ++i) sh.deltas.push_back({rng.Range(-200, 200), rng.Range(-200, 200)});
                (kind < 8 ? s.lines : s.areas).push_back(sh);
            }
            parent.children.push_back(s);
        }
        d.subdivs.push_back(parent);
    }
    return d;
}

// For a generated map this is detailed * objectsPer, as its parents hold no objects of their own.
std::uint64_t ObjectCount(const MapDesc_t& desc)
{
    std::uint64_t n = 0;
    for (const MapSubdiv_t& s : desc.subdivs) n += Count(s);
    return n;
}

} // namespace support
