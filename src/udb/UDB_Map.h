#ifndef UDB_MAP_H
#define UDB_MAP_H
// UDB_Map.h - the map entries of a database, its map-set record and the active-route value, with
// their payloads ('L': u32 product, u32 map, Z text1, Z name, Z text2, u32 values ending in 0;
// 'V': Z name, u8 automatic; '0': route key, u8 value).

#include "udb/UDB_Key.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace udb {

class Map_t : public Key_t {
public:
    Map_t() = default;
    Map_t(std::uint32_t product, std::uint32_t map, const std::string& mapName)
        : mapId(map), name(mapName), productId(product)
    {
    }
    std::string GetText() const override { return "Map: " + name; }
    bool operator<(const Map_t& o) const
    {
        return productId != o.productId ? productId < o.productId : mapId < o.mapId;
    }
    bool operator==(const Map_t& o) const
    {
        return mapId == o.mapId && name == o.name && productId == o.productId && text1 == o.text1 &&
               text2 == o.text2 && values == o.values;
    }
    void Write(basic_ostream& out) const;
    void Read(basic_istream& in);

    std::uint32_t mapId = 0;
    std::string name;
    std::uint32_t productId = 0;
    std::string text1;
    std::string text2;
    std::vector<std::uint32_t> values;
};

using Maps_t = std::set<Map_t>;

struct MapSet_t {
    // While automatic, the name is the entries' names joined by ", ", cut to 50 bytes.
    void UpdateName(const Maps_t& maps);
    bool operator==(const MapSet_t& o) const { return name == o.name && automatic == o.automatic; }
    bool operator!=(const MapSet_t& o) const { return !(*this == o); }
    void Write(basic_ostream& out) const;
    void Read(basic_istream& in);

    std::string name;
    bool automatic = true;
};

struct ActiveRoute_t {
    bool operator==(const ActiveRoute_t& o) const
    {
        return Name_t::IsEquivalent(key.name, o.key.name) && key.name.GetText() == o.key.name.GetText() &&
               value == o.value;
    }
    void Write(basic_ostream& out) const;
    void Read(basic_istream& in);

    RouteId_t key;
    std::uint8_t value = 0;
};

} // namespace udb

#endif
