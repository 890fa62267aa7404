#include "udb/UDB_Map.h"

namespace udb {

namespace {
constexpr std::size_t kMapSetNameBytes = 50;
}

void Map_t::Write(basic_ostream& out) const
{
    bin::WriteU32(out, productId);
    bin::WriteU32(out, mapId);
    bin::WriteZString(out, text1);
    bin::WriteZString(out, name);
    bin::WriteZString(out, text2);
    for (std::uint32_t v : values) bin::WriteU32(out, v);
    bin::WriteU32(out, 0);
}

void Map_t::Read(basic_istream& in)
{
    if (!in.good()) return;
    Map_t map;
    bin::ReadU32(in, map.productId);
    bin::ReadU32(in, map.mapId);
    bin::ReadZString(in, map.text1);
    bin::ReadZString(in, map.name);
    bin::ReadZString(in, map.text2);
    if (!in.good()) return;
    // Values until a 0 or the end of the payload.
    for (;;) {
        std::uint32_t value = 0;
        bin::ReadU32(in, value);
        if (!in.good()) {
            in.clear(in.rdstate() & ~(std::ios_base::failbit | std::ios_base::eofbit));
            break;
        }
        if (value == 0) break;
        map.values.push_back(value);
    }
    *this = map;
}

void MapSet_t::UpdateName(const Maps_t& maps)
{
    if (!automatic) return;
    name.clear();
    bool firstEntry = true;
    for (const Map_t& m : maps) {
        if (name.size() >= kMapSetNameBytes) break;
        if (!firstEntry) name += ", ";
        name += m.name;
        firstEntry = false;
    }
    if (name.size() > kMapSetNameBytes) name.resize(kMapSetNameBytes);
}

void MapSet_t::Write(basic_ostream& out) const
{
    bin::WriteZString(out, name);
    bin::WriteLE<std::uint8_t>(out, automatic ? 1 : 0);
}

void MapSet_t::Read(basic_istream& in)
{
    if (!in.good()) return;
    MapSet_t set;
    bin::ReadZString(in, set.name);
    std::uint8_t flag = 0;
    bin::ReadLE(in, flag);
    set.automatic = flag != 0;
    if (in.good()) *this = set;
}

void ActiveRoute_t::Write(basic_ostream& out) const
{
    key.Write(out);
    bin::WriteLE(out, value);
}

void ActiveRoute_t::Read(basic_istream& in)
{
    if (!in.good()) return;
    ActiveRoute_t route;
    route.key.Read(in);
    bin::ReadLE(in, route.value);
    if (in.good()) *this = route;
}

} // namespace udb
