// MAP_FeatureTypeTable.cpp - the built-in class rows of points, lines and areas.

#include "map/MAP_FeatureTypeTable.h"

#include <vector>

namespace map {

namespace {

using FeatureRows_t = std::vector<FeatureTypeTable_t::Row_t>;

// A row with subtype 0 does double duty: it is the entry for that exact pair and the one Find
// falls back to for subtypes of the type that have no row. Leaving out the subtype thus sets the
// class for the whole type.
void FeatureAdd(FeatureRows_t& rows, int c, unsigned type, unsigned subtype = 0)
{
    rows.push_back({c, static_cast<std::uint16_t>(type), static_cast<std::uint8_t>(subtype)});
}

// Both ends are included, and each type gets its subtype 0 row.
void FeatureAddRange(FeatureRows_t& rows, int c, unsigned first, unsigned last)
{
    for (unsigned t = first; t <= last; ++t) FeatureAdd(rows, c, t);
}

// Types that get no row here end in the default class of the table; point type 0xe, for example,
// is found as class 36.
FeatureRows_t PointFeatureRows()
{
    FeatureRows_t r;
    FeatureAdd(r, 0, 0);
    for (int n = 1; n <= 12; ++n) {
        FeatureAdd(r, n, n);
        // Classes 1 to 12 can be reached in two ways, by the plain type n or by type 0x114 with
        // subtype n.
        FeatureAdd(r, n, 0x114, n);
    }
    FeatureAdd(r, 13, 0xd);
    // Subtype 0 makes class 13 the fallback of type 0x114: subtype 5 is class 5 from the loop
    // above, but subtype 20 has no row and becomes 13.
    FeatureAdd(r, 13, 0x114);
    FeatureAdd(r, 14, 0x12);
    FeatureAdd(r, 15, 0x14);
    FeatureAdd(r, 16, 0x15);
    FeatureAddRange(r, 17, 0x16, 0x1b);
    FeatureAdd(r, 18, 0x1c);
    FeatureAdd(r, 19, 0x1d);
    FeatureAdd(r, 20, 0x1e);
    FeatureAdd(r, 21, 0x1f);
    FeatureAddRange(r, 22, 0x20, 0x27);
    FeatureAdd(r, 23, 0x28);
    FeatureAddRange(r, 24, 0x29, 0x31);
    FeatureAddRange(r, 24, 0x10b, 0x111);
    // Types 0x40 to 0x49 are divided between classes 25 and 26 without forming ranges, hence the
    // two lists. A type must stay in just one of them, since the later row would win.
    for (unsigned t : {0x43u, 0x47u, 0x48u, 0x49u}) FeatureAdd(r, 25, t);
    for (unsigned t : {0x40u, 0x41u, 0x42u, 0x44u, 0x45u, 0x46u}) FeatureAdd(r, 26, t);
    FeatureAddRange(r, 26, 0x4a, 0x58);
    // The range is split around 0x59, which has class 27 to itself.
    FeatureAddRange(r, 26, 0x5a, 0x61);
    FeatureAdd(r, 27, 0x59);
    FeatureAdd(r, 28, 0x62);
    FeatureAdd(r, 29, 0x63);
    FeatureAddRange(r, 30, 0x64, 0x66);
    FeatureAdd(r, 31, 0x103);
    FeatureAdd(r, 32, 0x104);
    FeatureAdd(r, 33, 0x105);
    FeatureAdd(r, 34, 0x106);
    FeatureAdd(r, 35, 0x109);
    return r;
}

// Most line classes pair a plain type with a subtype of 0x48 to 0x4c. Whether an unlisted subtype
// finds a class depends on the type's subtype 0 row: 0x4a with 4 falls back to class 15, but 0x4b
// has no such row, so 0x4b with 5 gets the default.
FeatureRows_t LineFeatureRows()
{
    FeatureRows_t r;
    FeatureAdd(r, 0, 0);
    FeatureAdd(r, 0, 0x40);
    FeatureAdd(r, 1, 1);
    FeatureAdd(r, 1, 0x48);
    for (int n = 2; n <= 7; ++n) {
        FeatureAdd(r, n, n);
        // The subtype runs one behind the class, because subtype 0 of 0x48 is already class 1:
        // class 2 is subtype 1 and class 7 is subtype 6.
        FeatureAdd(r, n, 0x48, n - 1);
    }
    // Each triple is class, type, subtype.
    const unsigned pairs[][3] = {
        {8, 0x8, 0},     {8, 0x48, 7},    {8, 0x9, 0},     {8, 0x48, 8},    {9, 0xa, 0},     {9, 0x48, 9},
        {10, 0xb, 0},    {10, 0x48, 10},  {11, 0xc, 0},    {11, 0x48, 11},  {12, 0x14, 0},   {12, 0x4c, 0},
        {13, 0x15, 0},   {13, 0x4a, 3},   {14, 0x16, 0},   {14, 0x48, 12},  {15, 0x18, 0},   {15, 0x4a, 0},
        {16, 0x19, 0},   {16, 0x4b, 1},   {17, 0x1a, 0},   {17, 0x4c, 1},   {17, 0x1b, 0},   {17, 0x48, 13},
        {18, 0x1c, 0},   {18, 0x4b, 2},   {18, 0x1d, 0},   {18, 0x4b, 3},   {18, 0x1e, 0},   {18, 0x4b, 4},
        {19, 0x1f, 0},   {19, 0x4a, 1},   {20, 0x20, 0},   {20, 0x49, 0},   {21, 0x21, 0},   {21, 0x49, 1},
        {22, 0x22, 0},   {22, 0x49, 2},   {23, 0x23, 0},   {23, 0x49, 3},   {24, 0x24, 0},   {24, 0x49, 4},
        {25, 0x25, 0},   {25, 0x49, 5},   {26, 0x26, 0},   {26, 0x4a, 2},   {27, 0x27, 0},   {27, 0x4c, 2},
        {28, 0x28, 0},   {28, 0x4c, 3},   {28, 0x29, 0},   {28, 0x4c, 4},   {29, 0x4c, 5},   {30, 0x2b, 0},
        {30, 0x4a, 5},   {31, 0x41, 0},   {32, 0x43, 0},   {33, 0x44, 0},   {34, 0x45, 0},   {35, 0x46, 0},
        {36, 0x47, 0},
    };
    for (const auto& p : pairs) FeatureAdd(r, static_cast<int>(p[0]), p[1], p[2]);
    return r;
}

// Here too the subtype 0 rows decide the fallback: 0x89 with 3 becomes class 2 and 0x8b with 17
// becomes class 19, while 0x8a has no such row and its unlisted subtypes get the default.
FeatureRows_t AreaFeatureRows()
{
    FeatureRows_t r;
    const unsigned pairs[][3] = {
        {0, 0, 0},       {0, 0x80, 0},    {1, 1, 0},       {1, 2, 0},       {1, 3, 0},       {1, 0x88, 0},
        {2, 4, 0},       {2, 5, 0},       {2, 6, 0},       {2, 7, 0},       {2, 8, 0},       {2, 9, 0},
        {2, 0xa, 0},     {2, 0xb, 0},     {2, 0xc, 0},     {2, 0x13, 0},    {2, 0x89, 0},    {3, 0xd, 0},
        {3, 0x89, 10},   {4, 0xe, 0},     {4, 0x89, 11},   {5, 0x14, 0},    {5, 0x8a, 1},    {6, 0x15, 0},
        {6, 0x8a, 2},    {6, 0x1e, 0},    {6, 0x8a, 5},    {7, 0x16, 0},    {7, 0x8a, 3},    {7, 0x1f, 0},
        {7, 0x8a, 6},    {8, 0x20, 0},    {8, 0x8a, 7},    {9, 0x17, 0},    {9, 0x8a, 4},    {9, 0x18, 0},
        {9, 0x89, 12},   {9, 0x19, 0},    {9, 0x89, 13},   {9, 0x1a, 0},    {9, 0x89, 14},   {10, 0x89, 15},
        {11, 0x28, 0},   {11, 0x8b, 1},   {12, 0x32, 0},   {12, 0x8b, 2},   {13, 0x42, 0},   {13, 0x8b, 9},
        {14, 0x43, 0},   {14, 0x8b, 10},  {15, 0x44, 0},   {15, 0x8b, 11},  {16, 0x3c, 0},   {16, 0x8b, 3},
        {16, 0x46, 0},   {16, 0x8b, 12},  {17, 0x3d, 0},   {17, 0x8b, 4},   {17, 0x47, 0},   {17, 0x8b, 13},
        {18, 0x3e, 0},   {18, 0x8b, 5},   {18, 0x48, 0},   {18, 0x8b, 14},  {19, 0x3f, 0},   {19, 0x8b, 6},
        {19, 0x49, 0},   {19, 0x8b, 15},  {19, 0x8b, 0},   {20, 0x40, 0},   {20, 0x8b, 7},   {21, 0x41, 0},
        {21, 0x8b, 8},   {22, 0x4a, 0},   {22, 0x8d, 0},   {23, 0x4b, 0},   {23, 0x8d, 1},   {24, 0x4c, 0},
        {24, 0x8b, 16},  {25, 0x4d, 0},   {25, 0x8c, 0},
    };
    for (const auto& p : pairs) FeatureAdd(r, static_cast<int>(p[0]), p[1], p[2]);
    for (int n = 26; n <= 31; ++n) {
        // Class 26 is type 0x4e or 0x8c with subtype 1; class 31 is type 0x53 or 0x8c with subtype
        // 6.
        FeatureAdd(r, n, 0x4e + (n - 26));
        FeatureAdd(r, n, 0x8c, n - 25);
    }
    for (const auto& [c, t] : {std::pair{32, 0x81u}, {33, 0x83u}, {34, 0x84u}, {35, 0x85u}, {36, 0x86u}, {37, 0x87u}})
        FeatureAdd(r, c, t);
    return r;
}

} // namespace

// The rows are copied into the map, so the array need not outlive the call. The row count keeps
// the number passed in, including rows that overwrite an earlier pair.
FeatureTypeTable_t::FeatureTypeTable_t(const Row_t* rows, std::size_t count, int defaultClass)
    : default_(defaultClass), rowCount_(count)
{
    // The type fills the upper 16 bits of the key and the subtype the lower ones, so pairs cannot
    // collide: type 0x48 with subtype 7 gives 0x480007.
    for (std::size_t i = 0; i < count; ++i)
        classes_[std::uint32_t(rows[i].type) * 65536u + rows[i].subtype] = rows[i].featureClass;
}

int FeatureTypeTable_t::Find(std::uint16_t type, std::uint8_t subtype) const
{
    auto it = classes_.find(std::uint32_t(type) * 65536u + subtype);
    if (it != classes_.end()) return it->second;
    // For subtype 0 this repeats the lookup that just failed, and the default is returned.
    it = classes_.find(std::uint32_t(type) * 65536u);
    return it != classes_.end() ? it->second : default_;
}

// Built on the first call and shared from then on. The default 36 is one above the highest point
// class with a row, so a caller can tell an unlisted type from a listed one.
const FeatureTypeTable_t& GetFeatureTypeTable()
{
    static const FeatureRows_t rows = PointFeatureRows();
    static const FeatureTypeTable_t table(rows.data(), rows.size(), 36);
    return table;
}

const FeatureTypeTable_t& GetLineTypeTable()
{
    // Must be declared before the table, whose constructor reads it.
    static const FeatureRows_t rows = LineFeatureRows();
    static const FeatureTypeTable_t table(rows.data(), rows.size(), 37);
    return table;
}

// Listed area classes end at 37, so 38 marks an area without a row.
const FeatureTypeTable_t& GetAreaTypeTable()
{
    static const FeatureRows_t rows = AreaFeatureRows();
    static const FeatureTypeTable_t table(rows.data(), rows.size(), 38);
    return table;
}

} // namespace map
