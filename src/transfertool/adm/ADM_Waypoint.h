#ifndef ADM_WAYPOINT_H
#define ADM_WAYPOINT_H
// ADM_Waypoint.h - the waypoint record of the card's waypoint files and of route points: its
// fields by descriptor id, reading and writing through a descriptor table, and its conversion to
// and from a database key and waypoint.
#include "ADM_Descriptor.h"

#include "geo/GEO_Position.h"
#include "transfertool/iov/IOV_Codes.h"
#include "transfertool/iov/IOV_Text.h"

#include <array>
#include <utility>

namespace adm {

// Key types 8 to 12: waypoints taken from the maps, named on the card by their second name.
inline bool IsMapType(std::int32_t type)
{
    return type >= udb::WaypointId_t::kMapPoint && type <= udb::WaypointId_t::kMapLine;
}

class Waypoint_t {
public:
    using Bytes_t = std::array<std::uint8_t, 8>;

    void Read(dsk::FileIntf_t& file, const DescriptorTable_t& table);
    void Write(dsk::FileIntf_t& file, const DescriptorTable_t& table) const;
    static Waypoint_t FromUdb(const udb::WaypointId_t& key, const udb::Waypoint_t& waypoint);
    std::pair<udb::WaypointId_t, udb::Waypoint_t> ToUdb() const;
    void GrowTextWidths(DescriptorTable_t& table) const;

    std::uint8_t recordForm = 0;
    WaypointClass_t wptClass;
    geo::Position_t position;
    std::string name;
    std::string comment;
    iov::Smbl102_t symbol;
    DisplayOption_t display;
    float depth = iov::UnsetFloat();
    std::string secondName;
    std::string address;
    std::string crossRoad;
    std::uint16_t subclassValue = 0;
    std::uint8_t subclassByte = 0;
    std::uint32_t olderFirst = 0;
    std::uint32_t olderSecond = 0xFFFFFFFFu;
    Bytes_t olderBytes = Filled();
    std::uint32_t subclassFirst = 0;
    std::uint32_t subclassSecond = 0xFFFFFFFFu;
    Bytes_t subclassBytes = Filled();
    float proximity = iov::UnsetFloat();
    float temperature = iov::UnsetFloat();
    std::uint32_t time = 0xFFFFFFFFu;

private:
    static Bytes_t Filled();
    bool ReadField(dsk::FileIntf_t& file, const Descriptor_t& d);
    void ReadSubclass(dsk::FileIntf_t& file, const Descriptor_t& d);
    void WriteField(dsk::FileIntf_t& file, const Descriptor_t& d) const;
};

} // namespace adm

#endif
