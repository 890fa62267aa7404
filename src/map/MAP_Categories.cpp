// MAP_Categories.cpp - the built-in category tables.

#include "map/MAP_Categories.h"

#include "glo/GLO_Exception.h"

#include <array>

namespace map {

// The modulo keeps the shift below 32, where it would be undefined, and makes subtypes 32 apart
// share a bit. {0, 1, 4} gives 0x13, and 33 sets the same bit as 1.
std::uint32_t SubtypeBits(std::initializer_list<unsigned> subtypes)
{
    std::uint32_t bits = 0;
    for (const unsigned s : subtypes) bits |= 1u << (s % 32);
    return bits;
}

// Rows go through Add and not straight into the map, so two rows of one type merge instead of the
// second being dropped.
CategoryFilter_t::CategoryFilter_t(std::uint32_t mode, std::initializer_list<Row_t> rows) : mode_(mode)
{
    for (const Row_t& r : rows) Add(r);
}

// A type not yet present starts with an empty mask, so its first row simply stores its bits.
void CategoryFilter_t::Add(const Row_t& row) { rows_[row.type] |= row.subtypes; }

bool CategoryFilter_t::Admits(std::uint16_t type, std::uint8_t subtype) const
{
    // This test comes before the mode is looked at: a mode 1 filter without rows admits
    // everything, not nothing.
    if (rows_.empty()) return true;
    const auto it = rows_.find(type);
    // The shift binds tighter than the mask. For a row 129 with {4} the bits are 0x10, so subtype
    // 4 is listed, and so is 36, which falls on the same bit.
    const bool listed = it != rows_.end() && (it->second >> (subtype % 32) & 1u) != 0;
    return mode_ == 1 ? listed : !listed;
}

namespace {

using CatRow_t = CategoryFilter_t::Row_t;

// For rows limited to some subtypes; a row written as a bare {1} keeps the default mask and takes
// in every subtype.
CatRow_t CatSub(std::uint16_t type, std::initializer_list<unsigned> subtypes) { return {type, SubtypeBits(subtypes)}; }

const std::array<CategoryFilter_t, 13>& CatAreaDrawOrder()
{
    // One type can be spread over several steps by subtype: 129 is drawn first for subtype 4,
    // third for 0 to 3 and last for 5. NearestAreaPriority picks entries by index, so inserting or
    // moving one here changes that table as well.
    static const std::array<CategoryFilter_t, 13> order = {
        CategoryFilter_t(1, {CatSub(129, {4})}),
        CategoryFilter_t(1, {CatSub(131, {0, 1, 2, 3, 4, 5, 6, 7})}),
        CategoryFilter_t(1, {CatSub(129, {0, 1, 2, 3})}),
        CategoryFilter_t(1, {{1}, {2}, {3}, {136}}),
        CategoryFilter_t(1, {{20}, {21}, {22}, {23}, {24}, {25}, {26}, {30}, {31}, {32}, {138}, CatSub(137, {12, 13, 14})}),
        CategoryFilter_t(1, {{80}, CatSub(140, {3})}),
        CategoryFilter_t(1, {{4}, {5}, {6}, {7}, {8}, {9}, {10}, {11}, {12}, {13}, {19},
                             CatSub(137, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}),
        CategoryFilter_t(1, {{40}, {50}, {60}, {61}, {62}, {63}, {64}, {65}, {66}, {67}, {68}, {70}, {71}, {72}, {73},
                             {76}, {139}}),
        CategoryFilter_t(1, {{14}, CatSub(137, {11})}),
        CategoryFilter_t(1, {CatSub(137, {15})}),
        CategoryFilter_t(1, {CatSub(134, {1, 10, 18})}),
        CategoryFilter_t(1, {{77}, {78}, {79}, {81}, {82}, {83}, CatSub(140, {0, 1, 2, 4, 5, 6}), CatSub(135, {1, 2, 3})}),
        CategoryFilter_t(1, {CatSub(129, {5})}),
    };
    return order;
}

const std::array<CategoryFilter_t, 6>& CatLineDrawOrder()
{
    // Type 72 is split so that its low subtypes come late: 3 to 13 in the second step, then 2, 1
    // and finally 0 together with type 1.
    static const std::array<CategoryFilter_t, 6> order = {
        CategoryFilter_t(1, {{28}, {29}, {30}, CatSub(75, {2, 3, 4})}),
        CategoryFilter_t(1, {{0},  {4},  {5},  {6},  {7},  {8},  {9},  {10}, {11}, {12}, {20}, {21}, {22},
                             {24}, {25}, {26}, {27}, {31}, {32}, {33}, {34}, {35}, {36}, {37}, {38}, {39},
                             {40}, {41}, {42}, {43}, {64}, {65}, {67}, {68}, {69}, {70},
                             CatSub(72, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), {73}, {74}, CatSub(75, {1}), {76}}),
        CategoryFilter_t(1, {{71}}),
        CategoryFilter_t(1, {{3}, CatSub(72, {2})}),
        CategoryFilter_t(1, {{2}, CatSub(72, {1})}),
        CategoryFilter_t(1, {{1}, CatSub(72, {0})}),
    };
    return order;
}

} // namespace

// The result points into a static array that lives until the program ends, so the caller frees
// nothing and may keep it.
CategoryOrder_t AreaDrawOrder() { return {CatAreaDrawOrder().data(), CatAreaDrawOrder().size()}; }
CategoryOrder_t LineDrawOrder() { return {CatLineDrawOrder().data(), CatLineDrawOrder().size()}; }

CategoryOrder_t NearestAreaPriority()
{
    // The filters are copied because CategoryOrder_t describes one contiguous run. Counted from
    // zero, d[11] and d[0] are the entries left out.
    static const std::array<CategoryFilter_t, 11> priority = [] {
        const auto& d = CatAreaDrawOrder();
        // Entries 13, 11, 10, ..., 2 of the drawing order (1-based).
        return std::array<CategoryFilter_t, 11>{d[12], d[10], d[9], d[8], d[7], d[6], d[5], d[4], d[3], d[2], d[1]};
    }();
    return {priority.data(), priority.size()};
}

const CategoryFilter_t& NearestAreaFilter()
{
    // For type 134 this lists the subtypes from 0 to 17 except 1 and 10, the ones that the area
    // drawing order gives a step of their own.
    static const CategoryFilter_t f(1, {{77}, {78}, {79}, {81}, {82}, {83}, CatSub(140, {0, 1, 2, 4, 5, 6}), {132}, {133},
                                        CatSub(135, {1, 2, 3, 4}),
                                        CatSub(134, {0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17}),
                                        CatSub(129, {4})});
    return f;
}

const CategoryFilter_t& NearestCategoriesForAvoidances()
{
    static const CategoryFilter_t f = [] {
        // With no rows yet this filter would admit everything; the first Add turns it into a list
        // of what is admitted.
        CategoryFilter_t c(1, {});
        // Both ends of the range are included. The cast is needed because braces refuse to narrow
        // an unsigned to the 16-bit type.
        for (unsigned t = 0; t <= 12; ++t) c.Add({std::uint16_t(t)});
        for (unsigned t = 20; t <= 43; ++t) c.Add({std::uint16_t(t)});
        c.Add({64});
        c.Add(CatSub(65, {0, 2, 3, 4, 5, 6, 7, 8, 9}));
        for (unsigned t = 67; t <= 70; ++t) c.Add({std::uint16_t(t)});
        c.Add(CatSub(71, {1, 2, 6, 7}));
        for (unsigned t = 72; t <= 76; ++t) c.Add({std::uint16_t(t)});
        return c;
    }();
    return f;
}

const CategoryFilter_t& NearestCategoriesForGuidance()
{
    static const CategoryFilter_t f = [] {
        CategoryFilter_t c(1, {});
        for (unsigned t = 1; t <= 12; ++t) c.Add({std::uint16_t(t)});
        // Narrower than the avoidance filter, which takes type 72 with every subtype and also
        // admits type 0.
        c.Add(CatSub(72, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        return c;
    }();
    return f;
}

const CategoryFilter_t& WindowLineFilter(int index)
{
    static const std::array<CategoryFilter_t, 3> filters = {
        CategoryFilter_t(1, {{32}, CatSub(73, {0})}),
        CategoryFilter_t(1, {{33}, CatSub(73, {1})}),
        CategoryFilter_t(1, {{34}, CatSub(73, {2})}),
    };
    // Checked before the cast below, which would turn a negative index into a huge one.
    glo::Assert(index >= 0 && index < 3, "MAP_Categories", 1);
    return filters[std::size_t(index)];
}

} // namespace map
