// MAP_PointSymbol.cpp - the point symbol table.

#include "map/MAP_PointSymbol.h"

#include <algorithm>
#include <map>
#include <vector>

namespace map {

namespace {

// Chooses the image number for a map point and works out where to draw it. A table keyed by point
// type holds a default image and optional subtype exceptions; it is built on first use and only
// read afterwards. FeatureIconFor asks the marine source first, then the category pictures, and
// falls back to the table through SymbolImageFor. PointSymbol_t::Place stores that choice with the
// image's top left corner.
struct SymbolEntry_t {
    // Used for subtypes that have no pair of their own.
    int image = 1;
    std::vector<std::pair<std::uint8_t, int>> pairs;  // sorted by subtype
};

using SymbolPairs_t = std::vector<std::pair<std::uint8_t, int>>;

// Both ends are included: (14, 18, 83) gives five pairs, 14 to 18. The counter is an int, so a
// last value of 255 still ends the loop.
SymbolPairs_t SymbolRange(int first, int last, int image)
{
    SymbolPairs_t p;
    for (int s = first; s <= last; ++s) p.emplace_back(std::uint8_t(s), image);
    return p;
}

SymbolPairs_t SymbolJoin(std::initializer_list<SymbolPairs_t> parts)
{
    SymbolPairs_t all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::map<std::uint16_t, SymbolEntry_t> BuildSymbolTable()
{
    std::map<std::uint16_t, SymbolEntry_t> t;
    // Assignment replaces an entry, so a type listed twice would keep only the later line.
    const auto plain = [&](std::initializer_list<std::uint16_t> types, int image) {
        for (auto ty : types) t[ty] = SymbolEntry_t{image, {}};
    };
    const auto paired = [&](std::initializer_list<std::uint16_t> types, int image, const SymbolPairs_t& pairs) {
        for (auto ty : types) t[ty] = SymbolEntry_t{image, pairs};
    };
    // Held with image 0, these types look up as 0, whereas a type not in the table gives 1.
    plain({0x14, 0x15, 0x1E, 0x1F, 0x28, 0x105, 0x106}, 0);
    plain({0x43}, 2);
    plain({0x48}, 3);
    plain({0x4B}, 4);
    plain({0x49}, 5);
    plain({0x46}, 6);
    plain({0x44}, 14);
    plain({0x2A, 0x45, 0x10B}, 15);
    plain({0x4A}, 25);
    plain({0x47}, 27);
    plain({0x55}, 28);
    plain({0x57}, 29);
    plain({0x50}, 30);
    plain({0x41}, 31);
    plain({0x40}, 32);
    plain({0x22, 0x4E}, 33);
    plain({0x4D}, 34);
    plain({0x51}, 35);
    plain({0x52}, 36);
    plain({0x4F}, 37);
    plain({0x53}, 38);
    plain({0x42}, 39);
    plain({0x54}, 40);
    plain({0x5E}, 44);
    plain({0x5D}, 45);
    plain({0x4C}, 63);
    plain({0x20, 0x21, 0x23, 0x26, 0x27}, 64);
    plain({0x24}, 74);
    plain({0x25}, 75);
    plain({0x29, 0x31, 0x65}, 76);
    plain({0x1D}, 80);
    plain({0x108}, 113);
    plain({0x101}, 114);
    plain({0x12}, 135);

    SymbolPairs_t cities;
    // Subtypes 1 to 22 become images 41 to 62; subtype 0 and those above 22 fall back to 47.
    for (int s = 1; s <= 22; ++s) cities.emplace_back(std::uint8_t(s), 40 + s);
    paired({0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B}, 47, cities);
    paired({0x1C}, 69, {{0, 69}, {1, 65}, {2, 66}, {3, 67}, {4, 72}, {5, 68}, {6, 68}, {7, 69}, {8, 73}, {9, 70}, {10, 71}});
    paired({0x2B, 0x10C}, 16, {{3, 3}});
    paired({0x2C, 0x10D}, 76, {{1, 9}, {2, 18}, {3, 24}, {4, 144}, {5, 21}, {6, 5}, {7, 23}, {8, 145}});
    paired({0x2D, 0x10E}, 76, {{1, 13}, {2, 6}, {3, 17}, {5, 32}, {7, 146}, {10, 147}});
    paired({0x2E, 0x10F}, 7, {{1, 22}, {5, 19}});
    paired({0x2F, 0x110}, 76, {{1, 14}, {2, 11}, {3, 10}, {4, 8}, {5, 20}, {6, 12}, {7, 149}, {8, 26}, {9, 2},
                               {10, 150}, {11, 34}, {12, 33}, {15, 79}, {22, 137}});
    paired({0x30, 0x111}, 76, {{2, 4}, {3, 148}});
    paired({0x59}, 8, {{4, 81}});
    paired({0x64}, 76, {{14, 5}});
    paired({0x66}, 76, {{22, 143}});
    // The joined parts cover subtypes 0 to 24 without a gap; higher ones get the default 88.
    paired({0x102}, 88,
           SymbolJoin({SymbolRange(0, 5, 88), {{6, 83}, {7, 98}, {8, 88}, {9, 90}, {10, 93}, {11, 88}, {12, 100}, {13, 95}},
                       SymbolRange(14, 18, 83),
                       {{19, 85}, {20, 86}, {21, 83}, {22, 95}, {23, 92}, {24, 97}}}));
    paired({0x103}, 87, {{1, 0}, {2, 0}, {4, 110}, {6, 111}, {10, 120}, {12, 141}, {13, 142}});
    paired({0x104}, 129, {{1, 129}, {2, 133}, {3, 104}, {4, 132}, {5, 107}, {6, 102}, {7, 105}, {8, 131}, {9, 112},
                          {10, 130}, {11, 122}, {12, 103}, {13, 130}, {14, 136}});
    paired({0x107}, 1, {{1, 109}, {2, 125}, {3, 134}, {4, 124}, {5, 121}, {6, 123}, {7, 126}, {8, 127}, {9, 82},
                        {10, 128}, {11, 106}, {12, 108}});
    paired({0x109}, 1, {{2, 77}, {3, 78}});
    // SymbolImageFor searches by halving and needs ascending subtypes, so a list may be written in
    // whatever order.
    for (auto& e : t) std::sort(e.second.pairs.begin(), e.second.pairs.end());
    return t;
}

const std::map<std::uint16_t, SymbolEntry_t>& SymbolTable()
{
    // A function static is initialised once, even when several threads make the first call
    // together.
    static const auto table = BuildSymbolTable();
    return table;
}

} // namespace

std::size_t SymbolTableTypeCount() { return SymbolTable().size(); }

int SymbolImageFor(std::uint16_t type, std::uint8_t subtype)
{
    const auto& t = SymbolTable();
    const auto it = t.find(type);
    if (it == t.end()) return 1;
    const auto& pairs = it->second.pairs;
    // Paired with the smallest int, the key sorts before each real pair of that subtype, so the
    // search lands on its first pair. Type 0x2B with subtype 3 finds image 3; subtype 4 runs to
    // the end and takes the default 16.
    const auto p = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(subtype, -2147483647 - 1));
    return p != pairs.end() && p->first == subtype ? p->second : it->second.image;
}

int FeatureIconFor(const PointSymbolInput_t& point, const MarineImageSource_t& marine)
{
    // Both an empty source and a source that returns nothing fall through to the choices below.
    if (marine)
        if (const auto own = marine(point)) return *own;
    if (point.type == 0x101 && point.extendedKind == 7) {
        // The flag wins over the category. Without it, category 1 gives 115 and 8 gives 140, while
        // 9 and above lie outside the array and give 1.
        if (point.flag) return 117;
        static const int kCategoryImages[] = {1, 115, 116, 117, 118, 119, 138, 139, 140};
        return point.category < std::size(kCategoryImages) ? kCategoryImages[point.category] : 1;
    }
    return SymbolImageFor(point.type, point.subtype);
}

void PointSymbol_t::Place(const PointSymbolInput_t& point, IntPoint_t at, int w, int h, const MarineImageSource_t& marine)
{
    // Halves are whole pixels: an image 15 wide at x 100 starts at 93 and covers 93 to 107.
    x = at.x - w / 2;
    y = at.y - h / 2;
    image = FeatureIconFor(point, marine);
}

} // namespace map
