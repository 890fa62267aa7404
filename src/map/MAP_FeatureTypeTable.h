#ifndef MAP_FEATURETYPETABLE_H
#define MAP_FEATURETYPETABLE_H
// MAP_FeatureTypeTable.h - the feature classes: map object (type, subtype) pairs sorted into the
// point, line and area classes that label layout, fonts and priorities follow.

#include <cstddef>
#include <cstdint>
#include <map>

namespace map {

class FeatureTypeTable_t {
public:
    struct Row_t {
        int featureClass;
        std::uint16_t type;
        std::uint8_t subtype;
    };

    // Later rows overwrite earlier ones of the same pair.
    FeatureTypeTable_t(const Row_t* rows, std::size_t count, int defaultClass);

    // The exact pair, else the type with subtype 0, else the default class.
    int Find(std::uint16_t type, std::uint8_t subtype) const;
    std::size_t RowCount() const noexcept { return rowCount_; }

private:
    std::map<std::uint32_t, int> classes_;
    int default_;
    std::size_t rowCount_;
};

const FeatureTypeTable_t& GetFeatureTypeTable();  // points
const FeatureTypeTable_t& GetLineTypeTable();
const FeatureTypeTable_t& GetAreaTypeTable();

} // namespace map

#endif
