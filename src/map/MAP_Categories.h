#ifndef MAP_CATEGORIES_H
#define MAP_CATEGORIES_H
// MAP_Categories.h - category filters (object type to admitted subtypes) and the built-in
// tables of the map display: the area and line drawing orders, the area tables of the nearest
// search derived from them, the line filters of the nearest searches and of the map window.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

namespace map {

class CategoryFilter_t {
public:
    static constexpr std::uint32_t kAllSubtypes = 0xFFFFFFFFu;
    struct Row_t {
        std::uint16_t type;
        std::uint32_t subtypes = kAllSubtypes;  // bit n admits subtype n
    };

    CategoryFilter_t() = default;
    // Rows inserted in order; a row of a type already present adds its bits.
    CategoryFilter_t(std::uint32_t mode, std::initializer_list<Row_t> rows);

    void Add(const Row_t& row);
    // Without rows every object; mode 1 admits only listed rows, another mode refuses them
    // (the bit of a subtype is its number modulo 32).
    bool Admits(std::uint16_t type, std::uint8_t subtype) const;

    std::uint32_t Mode() const noexcept { return mode_; }
    const std::map<std::uint16_t, std::uint32_t>& Rows() const noexcept { return rows_; }

private:
    std::uint32_t mode_ = 1;
    std::map<std::uint16_t, std::uint32_t> rows_;
};

// Subtype bit sets from lists of subtypes.
std::uint32_t SubtypeBits(std::initializer_list<unsigned> subtypes);

struct CategoryOrder_t {
    const CategoryFilter_t* filters;
    std::size_t count;
};
// Drawn first to last (13 area filters, 6 line filters).
CategoryOrder_t AreaDrawOrder();
CategoryOrder_t LineDrawOrder();
// The area filters the nearest search tries in order (the drawing order reversed, without its
// first and twelfth entries), and the filter of its listed areas.
CategoryOrder_t NearestAreaPriority();
const CategoryFilter_t& NearestAreaFilter();
// The line filters of the nearest line search (and route avoidances) and of the junction
// searches.
const CategoryFilter_t& NearestCategoriesForAvoidances();
const CategoryFilter_t& NearestCategoriesForGuidance();
// The three two-row line filters of the map window's drawing (index 0 to 2).
const CategoryFilter_t& WindowLineFilter(int index);

} // namespace map

#endif
